#include "core/Busqueda.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"
#include "upgrade/ReestructuraTabla.h"

#include <QRandomGenerator>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Cliente
{
    int codigo;
    const char *nombre, *marca, *nif, *email;
};

// Names with accents, quotes, wildcards, a backslash, words at either end, and one without a
// name.
const Cliente kClientes[] = {
    {1, "García López, José", "Ferretería El Clavo", "12345678Z", "jose@correo.es"},
    {2, "GARCIA LOPEZ JOSE", nullptr, "87654321X", nullptr},
    {3, "Àngela Núñez \"La Rubia\"", "Ángela", "11111111H", "angela@núñez.es"},
    {4, "Pérez", "50% DESCUENTO_X", nullptr, "p_erez@correo.es"},
    {5, "José Ángel de la Fuente", nullptr, "22222222J", nullptr},
    {6, "O'Brien Patrick", "O'BRIEN", "X1234567L", "ob@correo.ie"},
    {7, "Ab", "Zapatería del Sol", nullptr, nullptr},
    {8, nullptr, "Sin nombre", "33333333P", nullptr},
    {9, "Lopezgarcía Ana", nullptr, nullptr, "ana.lopez@correo.es"},
    {10, "Barra\\Invertida", nullptr, nullptr, nullptr}};

class BusquedaTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().ensureSchema(db::Scope::Data);
        EXPECT_EQ(CreaIndicesPalabras(db()), QString());
        for (const Cliente &c : kClientes)
            inserta(c);
    }

    void inserta(const Cliente &c)
    {
        auto v = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        db().exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Marca, Nif, Email) "
                                 "VALUES (:c, :n, :m, :f, :e)"),
                  {{QStringLiteral("c"), c.codigo},
                   {QStringLiteral("n"), v(c.nombre)},
                   {QStringLiteral("m"), v(c.marca)},
                   {QStringLiteral("f"), v(c.nif)},
                   {QStringLiteral("e"), v(c.email)}});
    }

    QList<int> codigos(const QString &tabla, const QString &clave, const QString &donde,
                       const db::Params &params)
    {
        QList<int> r;
        for (const auto &f : db().select(QStringLiteral("SELECT mas.%1 FROM %2 mas WHERE %3 ORDER "
                                                        "BY mas.%1")
                                             .arg(clave, tabla, donde),
                                         params)
                                 .rows)
            r << f[0].toInt();
        return r;
    }

    // The rows of a condition found through the word index and by the plain condition alone:
    // on SQLite with and without the narrowing to the rows its FTS5 table finds, on PostgreSQL
    // with the trigram index forced and with no bitmap scan (the only way it reads a GIN
    // index). `usaIndice` tells whether the index was read.
    struct Encontradas
    {
        QList<int> conIndice, sinIndice;
        bool usaIndice = false;
    };
    Encontradas busca(const QString &tabla, const QString &clave,
                      const QList<PalabrasEnColumna> &busquedas, const QString &condicion,
                      const db::Params &params)
    {
        Encontradas e;
        if (dialect() == db::Dialect::SQLite) {
            db::Params p = params;
            const QString acota = AcotaPalabras(db(), tabla, busquedas, p, "indice");
            e.usaIndice = !acota.isEmpty();
            e.conIndice = codigos(tabla, clave,
                                  acota.isEmpty() ? condicion
                                                  : acota + QStringLiteral(" AND (") + condicion +
                                                        QLatin1Char(')'),
                                  p);
            e.sinIndice = codigos(tabla, clave, condicion, params);
            return e;
        }
        db::Params ninguno;
        EXPECT_EQ(AcotaPalabras(db(), tabla, busquedas, ninguno, "indice"), QString());
        db().exec(QStringLiteral("SET enable_seqscan = off"));
        QString plan;
        for (const auto &f :
             db().select(QStringLiteral("EXPLAIN SELECT mas.%1 FROM %2 mas WHERE %3")
                             .arg(clave, tabla, condicion),
                         params)
                 .rows)
            plan += f[0].toString() + QLatin1Char('\n');
        e.usaIndice = plan.contains(QStringLiteral("_tri"));
        e.conIndice = codigos(tabla, clave, condicion, params);
        db().exec(QStringLiteral("RESET enable_seqscan"));
        db().exec(QStringLiteral("SET enable_bitmapscan = off"));
        e.sinIndice = codigos(tabla, clave, condicion, params);
        db().exec(QStringLiteral("RESET enable_bitmapscan"));
        return e;
    }

    // The client list's word search: every word in the name, or in the brand, or the whole
    // text at the tax number's start or inside the e-mail.
    Encontradas buscaClientes(const QStringList &palabras, const QString &entero)
    {
        db::Params params;
        const db::Dialect d = dialect();
        const QStringList partes{
            QLatin1Char('(') +
                CondicionPalabrasColumna(d, QStringLiteral("mas.Cliente"), palabras, "n", params) +
                QLatin1Char(')'),
            QLatin1Char('(') +
                CondicionPalabrasColumna(d, QStringLiteral("mas.Marca"), palabras, "m", params) +
                QLatin1Char(')'),
            LikePalabras(d, ColumnaPalabras(d, QStringLiteral("mas.Nif")),
                         db::sql::likePrefix(entero), QStringLiteral("inicio"), params),
            LikePalabras(d, ColumnaPalabras(d, QStringLiteral("mas.Email")),
                         db::sql::likeContains(entero), QStringLiteral("dentro"), params)};
        const QList<PalabrasEnColumna> busquedas{{QStringLiteral("mas.Cliente"), palabras},
                                                 {QStringLiteral("mas.Marca"), palabras},
                                                 {QStringLiteral("mas.Nif"), {entero}, true},
                                                 {QStringLiteral("mas.Email"), {entero}}};
        return busca(QStringLiteral("Cliente"), QStringLiteral("Codigo"), busquedas,
                     partes.join(QStringLiteral(" OR ")), params);
    }

    // A list's statement ordered by name and paged by key, with the client list's word search
    // (every word in the name or in the brand, or the whole text inside the e-mail): its rows
    // as the list reads them (on PostgreSQL, through the keys CandidatosPalabras gives when
    // they are at most `limite`) and by the condition alone.
    struct Lista
    {
        QList<int> leidas, condicion;
        bool porClaves = false;
    };
    Lista leeLista(const QStringList &palabras, const QString &entero, int limite)
    {
        const QString consulta = QStringLiteral(
            "SELECT mas.Codigo, mas.Cliente, (SELECT COUNT(*) FROM Poliza p WHERE p.Tomador = "
            "mas.Codigo) AS Polizas FROM Cliente mas");
        const QString orden = QStringLiteral(" ORDER BY mas.Cliente, mas.Codigo");
        auto lee = [&](const QString &donde, const db::Params &params) {
            QList<int> r;
            for (const auto &f :
                 db().select(consulta + QLatin1Char(' ') + donde + orden, params).rows)
                r << f[0].toInt();
            return r;
        };
        const db::Dialect d = dialect();
        db::Params params;
        const QString donde =
            QStringLiteral("WHERE (") +
            CondicionPalabrasColumna(d, QStringLiteral("mas.Cliente"), palabras, "n", params) +
            QStringLiteral(") OR (") +
            CondicionPalabrasColumna(d, QStringLiteral("mas.Marca"), palabras, "m", params) +
            QStringLiteral(") OR ") +
            LikePalabras(d, ColumnaPalabras(d, QStringLiteral("mas.Email")),
                         db::sql::likeContains(entero), QStringLiteral("dentro"), params);
        Lista l;
        l.condicion = lee(donde, params);
        const QString claves = CandidatosPalabras(db(), consulta, donde, params,
                                                  QStringLiteral("mas.Codigo"), limite);
        l.porClaves = claves != donde;
        l.leidas = lee(claves, l.porClaves ? db::Params{} : params);
        return l;
    }

    static QStringList textos(const db::ResultSet &r)
    {
        QStringList t;
        for (const auto &f : r.rows) {
            QStringList v;
            for (const QVariant &x : f)
                v << (x.isNull() ? QStringLiteral("<null>") : x.toString());
            t << v.join(QLatin1Char('|'));
        }
        return t;
    }

    // The folded texts the SQLite index holds, and those of the table: equal when in step.
    void enPaso(const char *donde)
    {
        SCOPED_TRACE(donde);
        if (dialect() == db::Dialect::SQLite) {
            for (const TablaPalabras &t : TablasPalabras()) {
                QStringList plegados;
                for (const QString &c : t.campos)
                    plegados << ColumnaBusqueda(c);
                const auto tabla =
                    db().select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                    .arg(t.clave, plegados.join(QStringLiteral(", ")), t.tabla));
                const auto indice =
                    db().select(QStringLiteral("SELECT rowid, %1 FROM %2_Pal ORDER BY rowid")
                                    .arg(t.campos.join(QStringLiteral(", ")), t.tabla));
                EXPECT_EQ(textos(indice), textos(tabla)) << t.tabla.toStdString();
            }
        }
        // On both: a search through the index finds what the plain condition finds.
        for (const QStringList &p :
             {QStringList{QStringLiteral("GARCIA")}, QStringList{QStringLiteral("CAMBIADO")},
              QStringList{QStringLiteral("NUEVO")}}) {
            const Encontradas e = buscaClientes(p, p.first());
            EXPECT_EQ(e.conIndice, e.sinIndice) << p.first().toStdString();
        }
        db::Params params;
        const QStringList palabra{QStringLiteral("RIESGO")};
        const Encontradas e =
            busca(QStringLiteral("Patrimo"), QStringLiteral("IDPatrimonio"),
                  {{QStringLiteral("mas.Patrimonio"), palabra}},
                  CondicionPalabrasColumna(dialect(), QStringLiteral("mas.Patrimonio"), palabra,
                                           "p", params),
                  params);
        EXPECT_EQ(e.conIndice, e.sinIndice);
    }
};

struct Caso
{
    const char *nombre;
    QStringList palabras; // as the lists split the text (folded, a quoted phrase one word)
    const char *entero;   // the whole text, folded
    QList<int> esperados;
    bool indice; // whether the index can serve it
};

TEST_P(BusquedaTest, ElIndiceEncuentraLoQueLaCondicionSola)
{
    const Caso casos[] = {
        {"una palabra, con y sin acentos", {"GARCIA"}, "GARCIA", {1, 2, 9}, true},
        {"varias palabras en cualquier orden", {"JOSE", "GARCIA"}, "JOSE GARCIA", {1, 2}, true},
        {"al principio y al final del texto", {"PEREZ"}, "PEREZ", {4}, true},
        {"al final", {"FUENTE"}, "FUENTE", {5}, true},
        {"una frase entre comillas", {"LA RUBIA"}, "LA RUBIA", {3}, true},
        {"comillas dentro del texto", {"\"LA"}, "NUNEZ \"LA", {3}, true},
        {"apóstrofo", {"O'BRIEN"}, "O'BRIEN", {6}, true},
        {"comodines tomados como tales", {"50%"}, "50%", {4}, true},
        {"guion bajo tomado como tal", {"O_X"}, "P_E", {4}, true},
        {"comienzo del NIF", {"123"}, "12345", {1}, true},
        {"dentro del correo, acentos plegados", {"NUÑEZ.ES"}, "NUÑEZ.ES", {3}, true},
        {"dentro del correo", {"CORREO.IE"}, "CORREO.IE", {6}, true},
        {"barra invertida tomada como tal", {"A\\I"}, "A\\I", {10}, true},
        {"una letra", {"A"}, "A", {1, 2, 3, 5, 6, 7, 9, 10}, false},
        {"dos letras", {"AB"}, "AB", {7}, false},
        {"dos letras y una palabra", {"DE", "FUENTE"}, "DE FUENTE", {5}, true},
        {"ninguna coincidencia", {"XYZZY"}, "XYZZY", {}, true},
        {"dos puntos, que no son un parámetro", {"X:NIF"}, "X:NIF", {}, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Encontradas e = buscaClientes(c.palabras, QString::fromUtf8(c.entero));
        EXPECT_EQ(e.sinIndice, c.esperados);
        EXPECT_EQ(e.conIndice, e.sinIndice);
        // A word of one or two letters leaves every row to the plain condition.
        if (dialect() == db::Dialect::SQLite || c.indice) {
            EXPECT_EQ(e.usaIndice, c.indice);
        }
    }
}

// On a search's database, words the index finds in more rows than the limit are left to the
// plain condition (walking the list's order finds their page at once); fewer are narrowed.
TEST_P(BusquedaTest, PalabrasDemasiadoComunesNoSeAcotan)
{
    const QList<PalabrasEnColumna> garcia{{QStringLiteral("mas.Cliente"), {"GARCIA"}}};
    for (const int limite : {2, 3}) {
        SCOPED_TRACE(limite);
        db::Params p{{QStringLiteral("otro"), 1}};
        const QString acota = AcotaPalabras(db(), QStringLiteral("Cliente"), garcia, p,
                                            QStringLiteral("indice"), limite);
        // "García" is in three names.
        const bool acotada = dialect() == db::Dialect::SQLite && limite >= 3;
        EXPECT_EQ(!acota.isEmpty(), acotada);
        EXPECT_EQ(p.size(), acotada ? 2 : 1);
        if (acotada)
            EXPECT_EQ(codigos(QStringLiteral("Cliente"), QStringLiteral("Codigo"), acota,
                              db::Params(p.begin() + 1, p.end())),
                      QList<int>({1, 2, 9}));
    }
}

// A word the index finds in more rows than the limit, beside a rarer one, is left to the plain
// condition: the index looks for the rarer words only (reading a word in every row took it
// hundreds of milliseconds at a million rows), and the rows found are the condition's. When
// every word is that common, they are looked for together, as before.
TEST_P(BusquedaTest, LaPalabraComunLaCompruebaLaCondicion)
{
    if (dialect() != db::Dialect::SQLite)
        GTEST_SKIP() << "the index narrows a search on SQLite only";
    struct Caso
    {
        const char *nombre;
        QStringList palabras;
        QStringList buscadas; // the words the index's query holds
        QList<int> esperados;
    };
    // "García" and "López" are in three names each (1, 2, 9), "José" in three (1, 2, 5), "Ana"
    // in one (9).
    const Caso casos[] = {
        {"una común y una rara", {"GARCIA", "ANA"}, {"ANA"}, {9}},
        {"dos comunes y una rara", {"LOPEZ", "GARCIA", "ANA"}, {"ANA"}, {9}},
        {"todas comunes", {"GARCIA", "JOSE"}, {"GARCIA", "JOSE"}, {1, 2}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        db::Params params;
        const QString condicion = CondicionPalabrasColumna(
            dialect(), QStringLiteral("mas.Cliente"), c.palabras, "n", params);
        db::Params p = params;
        const QString acota = AcotaPalabras(db(), QStringLiteral("Cliente"),
                                            {{QStringLiteral("mas.Cliente"), c.palabras}}, p,
                                            QStringLiteral("indice"), 2);
        // Together, even the common ones are in two rows at most: within the limit.
        ASSERT_FALSE(acota.isEmpty());
        ASSERT_EQ(p.size(), params.size() + 1);
        const QString termino = p.last().second.toString();
        for (const QString &w : c.palabras)
            EXPECT_EQ(termino.contains(QLatin1Char('"') + w + QLatin1Char('"')),
                      c.buscadas.contains(w))
                << qPrintable(termino);
        EXPECT_EQ(codigos(QStringLiteral("Cliente"), QStringLiteral("Codigo"),
                          acota + QStringLiteral(" AND (") + condicion + QLatin1Char(')'), p),
                  c.esperados);
        EXPECT_EQ(codigos(QStringLiteral("Cliente"), QStringLiteral("Codigo"), condicion, params),
                  c.esperados);
    }
}

// A list's statement ordered by name and paged by key: its rows read through the keys of the
// word search's rows (on PostgreSQL, when they are at most the limit) are those the condition
// finds, in the same order, whichever way the page is read.
TEST_P(BusquedaTest, LaListaPorClavesEncuentraLoQueLaCondicion)
{
    struct CasoLista
    {
        const char *nombre;
        QStringList palabras;
        const char *entero;
        int limite;
        bool porClaves; // on PostgreSQL
    };
    const CasoLista casos[] = {
        {"menos filas que el límite", {"GARCIA"}, "GARCIA", 10, true},
        {"tantas filas como el límite", {"GARCIA"}, "GARCIA", 3, true},
        {"más filas que el límite: recorre el orden", {"GARCIA"}, "GARCIA", 2, false},
        {"ninguna fila", {"XYZZY"}, "XYZZY", 10, true},
        {"el planificador espera más filas: recorre el orden", {"XYZZY"}, "XYZZY", 0, false},
        {"varias columnas, una letra", {"A"}, "A", 100, true},
        {"varias columnas, más que el límite", {"A"}, "A", 5, false},
    };
    const db::Dialect d = dialect();
    // The keys are read with settings of their own (no parallel workers, no JIT compiler): the
    // session's are as they were after each search.
    const bool pg = d == db::Dialect::PostgreSQL;
    if (pg)
        db().select(QStringLiteral("SELECT set_config('max_parallel_workers_per_gather', '3', "
                                   "false), set_config('jit', 'on', false)"));
    auto ajustes = [&] {
        return pg ? textos(db().select(QStringLiteral(
                        "SELECT current_setting('max_parallel_workers_per_gather'), "
                        "current_setting('jit')")))
                  : QStringList();
    };
    const QStringList ajustesAntes = ajustes();
    for (const CasoLista &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Lista l = leeLista(c.palabras, QString::fromUtf8(c.entero), c.limite);
        EXPECT_EQ(l.porClaves, d == db::Dialect::PostgreSQL && c.porClaves);
        EXPECT_EQ(l.leidas, l.condicion);
        EXPECT_EQ(ajustes(), ajustesAntes);
    }
    const QString consulta = QStringLiteral("SELECT mas.Codigo FROM Cliente mas");
    // Another condition is left as it is.
    db::Params params;
    const QString numero = QStringLiteral("WHERE ") +
                           EmpiezaPorBusqueda(d, QStringLiteral("mas.Nif"), QStringLiteral("1"),
                                              params, QStringLiteral("nif"));
    EXPECT_EQ(CandidatosPalabras(db(), consulta, numero, params, QStringLiteral("mas.Codigo"), 10),
              numero);
}

// Texts with digits, "%" and "º": the list shows the rows the condition finds, on both
// databases (the pattern's own "%3" or "%1" is not a marker of the statement being made).
TEST_P(BusquedaTest, LasCifrasEncuentranLoQueLaCondicion)
{
    const Cliente cifras[] = {
        {41, "Calle Mayor 3ºB", nullptr, nullptr, nullptr},
        {42, "Plaza Real 3ºB", nullptr, nullptr, nullptr},
        {43, "4001ºB Torre", nullptr, nullptr, nullptr},
        {44, "Piso 1 izquierda", nullptr, nullptr, nullptr},
        {45, "García 2", nullptr, nullptr, nullptr},
        {46, "Ana 0049", nullptr, nullptr, "0049@correo.es"},
        {47, "5 Caminos", "6 Hermanos", nullptr, nullptr},
        {48, "7% de 8", "9_9 %1", nullptr, nullptr},
    };
    for (const Cliente &c : cifras)
        inserta(c);
    struct CasoCifras
    {
        const char *tecleado;
        QList<int> esperados; // by key
    };
    const CasoCifras casos[] = {
        {"3ºB", {41, 42}},
        {"3", {41, 42}},
        {"calle 3ºb", {41}},
        {"1", {43, 44, 48}},
        {"2", {45}},
        {"0049", {46}},
        {"0", {4, 43, 46}},
        {"4", {43, 46}},
        {"5", {4, 47}},
        {"6", {47}},
        {"7", {48}},
        {"8", {48}},
        {"9", {46, 48}},
        {"%1", {48}},
        {"%3 1", {}},
        {"7% 8", {48}},
    };
    for (const CasoCifras &c : casos) {
        SCOPED_TRACE(c.tecleado);
        const QString entero = TextoBusqueda(QString::fromUtf8(c.tecleado));
        const QStringList palabras = entero.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const Lista l = leeLista(palabras, entero, 100);
        QList<int> claves = l.condicion;
        std::sort(claves.begin(), claves.end());
        EXPECT_EQ(claves, c.esperados);
        EXPECT_EQ(l.leidas, l.condicion);
        const Encontradas e = buscaClientes(palabras, entero);
        EXPECT_EQ(e.conIndice, e.sinIndice);
    }
}

TEST_P(BusquedaTest, GuardarCambiarYBorrarMantienenElIndice)
{
    enPaso("al crearlo");
    {
        db::Table t(&db(), QStringLiteral("Cliente"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Codigo")).SetValue(20);
        t.FieldByName(QStringLiteral("Cliente")).SetValue(QStringLiteral("Nuevo García"));
        t.Post();
        enPaso("alta de un cliente");
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), 1));
        t.Edit();
        t.FieldByName(QStringLiteral("Cliente")).SetValue(QStringLiteral("Cambiado Núñez"));
        t.FieldByName(QStringLiteral("Marca")).SetValue(QVariant());
        t.Post();
        enPaso("cambio de un cliente");
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), 2));
        t.Delete();
        enPaso("baja de un cliente");
    }
    // A policy saved with its insured object, then the object changed and deleted.
    {
        db::Transaction tr(db());
        db().exec(QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, Patrimonio, Direccion, "
                                 "MatRef) VALUES (1, 'Riesgo Vivienda', 'Calle Mayor', "
                                 "'1234ABC')"));
        db().exec(QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Tomador, IDPatrimonio) "
                                 "VALUES (1, 'P1', 20, 1)"));
        tr.commit();
    }
    enPaso("póliza con su patrimonio");
    db().exec(QStringLiteral("UPDATE Patrimo SET Patrimonio = 'Otro riesgo' WHERE "
                             "IDPatrimonio = 1"));
    db().exec(QStringLiteral("UPDATE Patrimo SET IDPatrimonio = 2 WHERE IDPatrimonio = 1"));
    enPaso("cambio del patrimonio y de su clave");
    db().exec(QStringLiteral("DELETE FROM Patrimo WHERE IDPatrimonio = 2"));
    enPaso("baja del patrimonio");
    // A unit of work rolled back leaves nothing in the index either.
    {
        db::Transaction tr(db());
        db().exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente) VALUES (30, 'Nuevo "
                                 "Pérez')"));
        db().exec(QStringLiteral("UPDATE Cliente SET Cliente = 'Nuevo' WHERE Codigo = 3"));
        db().exec(QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, Patrimonio) VALUES (5, "
                                 "'Riesgo nuevo')"));
    }
    enPaso("unidad de trabajo deshecha");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Cliente WHERE Codigo = 30")).toInt(),
              0);
}

TEST_P(BusquedaTest, SeRehaceSiPerdioSusDisparadores)
{
    if (dialect() != db::Dialect::SQLite)
        GTEST_SKIP() << "PostgreSQL keeps its indexes with the table";
    // A table rebuilt loses its triggers: rows written meanwhile are not in the index until
    // it is made again.
    db().exec(QStringLiteral("DROP TRIGGER Cliente_Pal_u"));
    db().exec(QStringLiteral("UPDATE Cliente SET Cliente = 'Cambiado' WHERE Codigo = 4"));
    EXPECT_EQ(CreaIndicesPalabras(db()), QString());
    enPaso("rehecho");
    const Encontradas e = buscaClientes({QStringLiteral("CAMBIADO")}, QStringLiteral("CAMBIADO"));
    EXPECT_EQ(e.conIndice, QList<int>{4});
}

// A package's field change rebuilds the table on SQLite: the word index keeps in step with
// the rows written afterwards, without regenerating anything.
TEST_P(BusquedaTest, UnaTablaReestructuradaConservaSuIndice)
{
    for (const char *cambio : {"Cliente,Cliente,1,0,80,M,", "Cliente.db,Telefono1,1,0,30,M,",
                               "Cliente,Poblacion,1,0,60,M,"}) {
        SCOPED_TRACE(cambio);
        ReestructuraTabla(db(), QString::fromLatin1(cambio));
        enPaso("tabla reestructurada");
    }
    db().exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Telefono1) VALUES (20, "
                             "'Nuevo Cambiado', '600111222')"));
    db().exec(QStringLiteral("UPDATE Cliente SET Cliente = 'Cambiado' WHERE Codigo = 4"));
    db().exec(QStringLiteral("DELETE FROM Cliente WHERE Codigo = 9"));
    enPaso("escrita después");
    const Encontradas e = buscaClientes({QStringLiteral("CAMBIADO")}, QStringLiteral("CAMBIADO"));
    EXPECT_EQ(e.conIndice, QList<int>({4, 20}));
    EXPECT_EQ(e.usaIndice, true);
    EXPECT_EQ(buscaClientes({QStringLiteral("GARCIA")}, QStringLiteral("GARCIA")).conIndice,
              QList<int>({1, 2}));
}

// Without its index table (or trigram index) a search answers by its plain condition, and the
// index is made again, with its progress, by the next CreaIndicesPalabras.
TEST_P(BusquedaTest, SinLaTablaDelIndiceBuscaSinEl)
{
    const bool lite = dialect() == db::Dialect::SQLite;
    db().exec(QStringLiteral("UPDATE Cliente SET Cliente = 'Cambiado' WHERE Codigo = 4"));
    db().exec(lite ? QStringLiteral("DROP TABLE Cliente_Pal")
                   : QStringLiteral("DROP INDEX Cliente_Cliente_Tri"));
    for (const char *texto : {"GARCIA", "CAMBIADO", "XYZZY"}) {
        SCOPED_TRACE(texto);
        const Encontradas e = buscaClientes({QString::fromLatin1(texto)}, QString::fromLatin1(texto));
        EXPECT_EQ(e.conIndice, e.sinIndice);
        if (lite)
            EXPECT_FALSE(e.usaIndice);
    }
    QStringList rehechas;
    EXPECT_EQ(CreaIndicesPalabras(db(), [&](const QString &t) { rehechas << t; }), QString());
    EXPECT_EQ(rehechas, QStringList{QStringLiteral("Cliente")});
    enPaso("rehecho");
    const Encontradas e = buscaClientes({QStringLiteral("CAMBIADO")}, QStringLiteral("CAMBIADO"));
    EXPECT_EQ(e.conIndice, QList<int>{4});
    EXPECT_TRUE(e.usaIndice);
}

// What no text column holds is dropped from the text typed (a NUL, a surrogate without its
// pair); a search of more words than any statement takes is refused with a message.
TEST_P(BusquedaTest, LoQueNingunaColumnaGuardaNoSeBusca)
{
    const QString nul(QChar(0));
    const QString alta(QChar(0xD800)), baja(QChar(0xDC00));
    const QString emoji = QString::fromUtf8("😀");
    struct CasoRaro
    {
        QString tecleado, comparado;
        QList<int> esperados;
    };
    const CasoRaro casos[] = {
        {QStringLiteral("gar") + nul + QStringLiteral("cía"), QStringLiteral("GARCIA"), {1, 2, 9}},
        {nul + QStringLiteral("garcia ") + nul, QStringLiteral("GARCIA "), {1, 2, 9}},
        {QStringLiteral("garc") + alta + QStringLiteral("ia"), QStringLiteral("GARCIA"), {1, 2, 9}},
        {baja + QStringLiteral("garcia") + alta, QStringLiteral("GARCIA"), {1, 2, 9}},
        {alta + alta + baja + QStringLiteral("perez"), alta + baja + QStringLiteral("PEREZ"), {}},
        {emoji + QStringLiteral("perez"), emoji + QStringLiteral("PEREZ"), {}},
        {nul + alta + baja + baja, alta + baja, {}},
    };
    for (const CasoRaro &c : casos) {
        SCOPED_TRACE(c.comparado.toStdString());
        const QString entero = TextoBusqueda(c.tecleado);
        EXPECT_EQ(entero, c.comparado);
        const QStringList palabras = entero.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const Encontradas e = buscaClientes(palabras, entero);
        EXPECT_EQ(e.sinIndice, c.esperados);
        EXPECT_EQ(e.conIndice, e.sinIndice);
        // Written into the statement or bound, untouched by the caller.
        db::Params params;
        const QString condicion =
            LikePalabras(dialect(), ColumnaPalabras(dialect(), QStringLiteral("mas.Cliente")),
                         db::sql::likeContains(c.tecleado.toUpper()), QStringLiteral("p"), params);
        EXPECT_NO_THROW(codigos(QStringLiteral("Cliente"), QStringLiteral("Codigo"), condicion,
                                params));
    }
    EXPECT_EQ(TextoBusqueda(nul), QString());

    // As many words as a search takes, repeated or inside one another too, and far more.
    QStringList muchas{QStringLiteral("GARCIA"), QStringLiteral("GAR"), QStringLiteral("GARCIA")};
    for (int i = 1; muchas.size() < kMaxPalabras + 2; ++i)
        muchas << QStringLiteral("GARCIA");
    for (int i = 0; i < kMaxPalabras - 2; ++i)
        muchas << QStringLiteral("Q%1X").arg(i);
    const Encontradas e = buscaClientes(muchas, muchas.join(QLatin1Char(' ')));
    EXPECT_EQ(e.sinIndice, QList<int>());
    EXPECT_EQ(e.conIndice, e.sinIndice);
    muchas.clear();
    for (int i = 0; i < 5000; ++i)
        muchas << QStringLiteral("Q%1X").arg(i);
    try {
        buscaClientes(muchas, muchas.join(QLatin1Char(' ')));
        ADD_FAILURE() << "se buscaron 5000 palabras";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("La búsqueda tiene demasiadas palabras (5000). "
                                              "Escriba como mucho 64."));
    }
}

// The column's fold of the word searches is the text's, character by character, on both
// databases ("ß" and "ﬁ" are two letters, "İ" keeps its dot), so that the same text finds the
// same rows on either.
TEST_P(BusquedaTest, ElPliegueEsElMismoLetraALetra)
{
    const bool lite = dialect() == db::Dialect::SQLite;
    // Every letter of the alphabets with case, the ligatures, the full-width forms and some
    // beyond the first plane.
    const QString rangos = QStringLiteral(
        "(c BETWEEN 1 AND 12287 OR c BETWEEN 42560 AND 43007 OR c BETWEEN 64256 AND 64335 OR "
        "c BETWEEN 65280 AND 65519 OR c BETWEEN 66560 AND 66639 OR c BETWEEN 125184 AND 125251)");
    const QString letras =
        lite ? QStringLiteral("WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n "
                              "WHERE c < 125251) SELECT c, %1 FROM (SELECT c, char(c) AS t FROM "
                              "n WHERE %2) x")
             : QStringLiteral("SELECT c, %1 FROM (SELECT c, chr(c) AS t FROM generate_series(1, "
                              "125251) c WHERE %2) x");
    int distintas = 0;
    for (const auto &f :
         db().select(letras.arg(ColumnaPalabras(dialect(), QStringLiteral("t")), rangos)).rows) {
        const char32_t c = f[0].toUInt();
        const QString esperada = TextoBusqueda(QString::fromUcs4(&c, 1));
        if (f[1].toString() != esperada && ++distintas <= 10)
            ADD_FAILURE() << "U+" << QString::number(c, 16).toStdString() << ": "
                          << f[1].toString().toStdString() << " / " << esperada.toStdString();
    }
    EXPECT_EQ(distintas, 0);

    const Cliente letrasRaras[] = {
        {51, "Hauptstraße 5", nullptr, nullptr, nullptr},
        {52, "STRASSE MAYOR", nullptr, nullptr, nullptr},
        {53, "ﬁnca La Rosa", nullptr, nullptr, nullptr},
        {54, "Finca El Pino", nullptr, nullptr, nullptr},
        {55, "İstanbul Ticaret", nullptr, nullptr, nullptr},
        {56, "Istanbul Bazar", nullptr, nullptr, nullptr},
        {57, "GROẞE Straẞe", nullptr, nullptr, nullptr},
    };
    for (const Cliente &c : letrasRaras)
        inserta(c);
    struct CasoLetras
    {
        const char *tecleado;
        QList<int> esperados;
    };
    const CasoLetras casos[] = {
        {"straße", {51, 52, 57}}, {"STRASSE", {51, 52, 57}}, {"strasse mayor", {52}},
        {"große", {57}},          {"ﬁnca", {53, 54}},        {"FINCA", {53, 54}},
        {"ﬁ", {53, 54}},          {"İstanbul", {55}},       {"istanbul", {56}},
        {"İSTANBUL", {55}},
    };
    for (const CasoLetras &c : casos) {
        SCOPED_TRACE(c.tecleado);
        const QString entero = TextoBusqueda(QString::fromUtf8(c.tecleado));
        const Encontradas e =
            buscaClientes(entero.split(QLatin1Char(' '), Qt::SkipEmptyParts), entero);
        EXPECT_EQ(e.sinIndice, c.esperados);
        EXPECT_EQ(e.conIndice, e.sinIndice);
        if (entero.size() >= 3) {
            EXPECT_TRUE(e.usaIndice);
        }
    }
}

// On PostgreSQL, a database whose fold and trigram indexes an older version made (by the
// server's collation) gets both made again, with their progress, by CreaIndicesPalabras.
TEST_P(BusquedaTest, UnPliegueAntiguoSeRehaceConSusIndices)
{
    if (dialect() != db::Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite's fold is made by the program on every connection";
    const QString esquema = db().schemaName();
    db().exec(QStringLiteral("DROP FUNCTION %1.palabrasbusqueda(text) CASCADE").arg(esquema));
    db().exec(QStringLiteral("CREATE FUNCTION %1.palabrasbusqueda(text) RETURNS text LANGUAGE "
                             "plpgsql IMMUTABLE STRICT PARALLEL SAFE COST 1000 AS $f$ BEGIN "
                             "RETURN UPPER(LOWER(%1.sinacentos($1))); END $f$")
                  .arg(esquema));
    db().exec(QStringLiteral("CREATE INDEX Cliente_Cliente_Tri ON %1.Cliente USING gin "
                             "((palabrasbusqueda(Cliente)) gin_trgm_ops)")
                  .arg(esquema));
    inserta({51, "Hauptstraße 5", nullptr, nullptr, nullptr});
    QStringList rehechas;
    EXPECT_EQ(CreaIndicesPalabras(db(), [&](const QString &t) { rehechas << t; }), QString());
    EXPECT_TRUE(rehechas.contains(QStringLiteral("Cliente")));
    for (const char *texto : {"STRASSE", "GARCIA"}) {
        SCOPED_TRACE(texto);
        const QString t = QString::fromLatin1(texto);
        const Encontradas e = buscaClientes({t}, t);
        EXPECT_FALSE(e.sinIndice.isEmpty());
        EXPECT_EQ(e.conIndice, e.sinIndice);
        EXPECT_TRUE(e.usaIndice);
    }
    // Made once: the next time finds nothing to do.
    rehechas.clear();
    EXPECT_EQ(CreaIndicesPalabras(db(), [&](const QString &t) { rehechas << t; }), QString());
    EXPECT_EQ(rehechas, QStringList());
}

// On PostgreSQL the fold is never run by parallel workers (each compiled it again before its
// first row, some 300 ms a search at a million rows): one an earlier version made parallel
// safe is changed in place, its trigram indexes kept.
TEST_P(BusquedaTest, ElPliegueNoSeReparteEntreProcesos)
{
    if (dialect() != db::Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite's fold is made by the program on every connection";
    const QString esquema = db().schemaName();
    const QString paralela = QStringLiteral(
        "SELECT f.proparallel FROM pg_proc f JOIN pg_namespace n ON n.oid = f.pronamespace "
        "WHERE f.proname = 'palabrasbusqueda' AND n.nspname = :s");
    const db::Params p{{QStringLiteral("s"), esquema.toLower()}};
    EXPECT_EQ(db().scalar(paralela, p).toString(), QStringLiteral("u"));
    db().exec(QStringLiteral("ALTER FUNCTION %1.palabrasbusqueda(text) PARALLEL SAFE").arg(esquema));
    QStringList rehechas;
    EXPECT_EQ(CreaIndicesPalabras(db(), [&](const QString &t) { rehechas << t; }), QString());
    EXPECT_EQ(db().scalar(paralela, p).toString(), QStringLiteral("u"));
    EXPECT_EQ(rehechas, QStringList());
    const Encontradas e = buscaClientes({QStringLiteral("GARCIA")}, QStringLiteral("GARCIA"));
    EXPECT_EQ(e.conIndice, QList<int>({1, 2, 9}));
    EXPECT_TRUE(e.usaIndice);
}

TEST_P(BusquedaTest, SinLaExtensionLoDiceYBuscaSinIndice)
{
    if (dialect() != db::Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite always has its index";
    // A database without pg_trgm, reached by a user who may not create it.
    const QString sufijo = QString::number(QRandomGenerator::global()->generate(), 16);
    const QString base = QStringLiteral("tramonta_sinext_") + sufijo;
    const QString rol = QStringLiteral("tramonta_rol_") + sufijo;
    db::Database admin(QStringLiteral("ADMIN_SINEXT"));
    db::Location l =
        db::Location::postgres(test::TestDb::serverConnection(), QStringLiteral("public"));
    l.shared = false;
    admin.open(l);
    admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(rol));
    admin.exec(QStringLiteral("CREATE DATABASE %1").arg(base));
    {
        db::Database dueno(QStringLiteral("DUENO_SINEXT"));
        db::Location d = db::Location::postgres(test::TestDb::serverConnection() +
                                                    QStringLiteral(" dbname=") + base,
                                                QStringLiteral("public"));
        d.shared = false;
        dueno.open(d);
        dueno.exec(QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM PUBLIC").arg(base));
        dueno.exec(QStringLiteral("CREATE SCHEMA datos AUTHORIZATION %1").arg(rol));
    }
    {
        db::Database oficina(QStringLiteral("OFICINA_SINEXT"));
        db::Location o = db::Location::postgres(
            test::TestDb::serverConnection() + QStringLiteral(" dbname=%1 user=%2").arg(base, rol),
            QStringLiteral("datos"));
        o.shared = false;
        oficina.open(o);
        oficina.ensureSchema(db::Scope::Data);
        const QString aviso = CreaIndicesPalabras(oficina);
        EXPECT_TRUE(aviso.contains(QStringLiteral("CREATE EXTENSION pg_trgm;")))
            << aviso.toStdString();
        EXPECT_EQ(oficina
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE "
                                             "indexname LIKE '%\\_tri'"))
                      .toInt(),
                  0);
        // The searches answer as before, reading every row.
        oficina.exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente) VALUES (1, 'García "
                                    "López'), (2, 'Pérez')"));
        db::Params params;
        const QString condicion =
            CondicionPalabrasColumna(db::Dialect::PostgreSQL, QStringLiteral("Cliente"),
                                     {QStringLiteral("GARCIA")}, "w", params);
        EXPECT_EQ(
            oficina.scalar(QStringLiteral("SELECT Codigo FROM Cliente WHERE ") + condicion, params)
                .toInt(),
            1);
        // Inside a unit of work the refusal leaves it usable.
        db::Transaction t(oficina);
        EXPECT_FALSE(CreaIndicesPalabras(oficina).isEmpty());
        EXPECT_EQ(oficina.scalar(QStringLiteral("SELECT COUNT(*) FROM Cliente")).toInt(), 2);
        t.commit();
    }
    admin.exec(QStringLiteral("DROP DATABASE %1").arg(base));
    admin.exec(QStringLiteral("DROP ROLE %1").arg(rol));
}

TRAMONTA_DB_TEST_SUITE(BusquedaTest);

} // namespace
