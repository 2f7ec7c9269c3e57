#include "core/Busqueda.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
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
            const QString acota = AcotaPalabras(dialect(), tabla, busquedas, p, "indice");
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
        EXPECT_EQ(AcotaPalabras(dialect(), tabla, busquedas, ninguno, "indice"), QString());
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
    const QString consulta = QStringLiteral(
        "SELECT mas.Codigo, mas.Cliente, (SELECT COUNT(*) FROM Poliza p WHERE p.Tomador = "
        "mas.Codigo) AS Polizas FROM Cliente mas");
    const QString orden = QStringLiteral(" ORDER BY mas.Cliente, mas.Codigo");
    auto lee = [&](const QString &donde, const db::Params &params) {
        QList<int> r;
        for (const auto &f : db().select(consulta + QLatin1Char(' ') + donde + orden, params).rows)
            r << f[0].toInt();
        return r;
    };
    const db::Dialect d = dialect();
    for (const CasoLista &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString entero = QString::fromUtf8(c.entero);
        db::Params params;
        const QString donde =
            QStringLiteral("WHERE (") +
            CondicionPalabrasColumna(d, QStringLiteral("mas.Cliente"), c.palabras, "n", params) +
            QStringLiteral(") OR (") +
            CondicionPalabrasColumna(d, QStringLiteral("mas.Marca"), c.palabras, "m", params) +
            QStringLiteral(") OR ") +
            LikePalabras(d, ColumnaPalabras(d, QStringLiteral("mas.Email")),
                         db::sql::likeContains(entero), QStringLiteral("dentro"), params);
        const QString claves = CandidatosPalabras(db(), consulta, donde, params,
                                                  QStringLiteral("mas.Codigo"), c.limite);
        EXPECT_EQ(claves != donde, d == db::Dialect::PostgreSQL && c.porClaves)
            << claves.toStdString();
        EXPECT_EQ(lee(claves, claves == donde ? params : db::Params{}), lee(donde, params));
    }
    // Another condition is left as it is.
    db::Params params;
    const QString numero = QStringLiteral("WHERE ") +
                           EmpiezaPorBusqueda(d, QStringLiteral("mas.Nif"), QStringLiteral("1"),
                                              params, QStringLiteral("nif"));
    EXPECT_EQ(CandidatosPalabras(db(), consulta, numero, params, QStringLiteral("mas.Codigo"), 10),
              numero);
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
