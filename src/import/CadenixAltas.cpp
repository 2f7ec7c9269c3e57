/*
 * Finds or adds the rows an imported policy needs, with two ways of writing them. Inserta is the
 * common end: between EmpiezaPasada and TerminaPasada on SQLite it goes through EscribeNativo and
 * statements kept for the pass, otherwise through the engine with the INSERT text that forma
 * keeps. Both ways cut and clean texts alike. BuscaOCreaCliente and BuscaOCreaPatrimonio look
 * first, then take the next number from Siguiente and insert; that number is not reserved, so
 * reading it and inserting belong in one transaction.
 */
#include "import/CadenixAltas.h"

#include "import/CadenixTablas.h"
#include "platform/db/Catalog.h"
#include "platform/db/ChangeNotices.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/LiteStatement.h"

TAltasCadenix::TAltasCadenix(db::Database &base) : m_base(base) {}

namespace {

// The width a text is cut to in that column of the table (0: not a text, or not declared).
int ancho(const db::TableDef *tabla, const QString &columna)
{
    const db::ColumnDef *col = tabla ? tabla->column(columna) : nullptr;
    return col && col->type == db::FieldType::String ? col->size : 0;
}

// The parameters carry no name and are matched by position to the ? marks, so the order of campos
// counts. Without a table no text is cut to a width.
db::Params parametros(const TCamposCadenix &campos, const db::TableDef *tabla = nullptr)
{
    db::Params p;
    // Texts as the tables keep them: cut to the column's width, no trailing blanks, an empty
    // one as NULL.
    for (const auto &c : campos) {
        p.push_back({QString(), c.second.userType() == QMetaType::QString
                                    ? TextoAncho(c.second.toString(), ancho(tabla, c.first))
                                    : c.second});
    }
    return p;
}

} // namespace

int TAltasCadenix::Siguiente(const QString &tabla, const QString &campo)
{
    // MAX over an empty table is NULL, which toInt turns into 0, so the first code is 1; with 41
    // as the highest the answer is 42. Asking twice without inserting in between gives the same
    // code twice.
    return m_base.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(campo, tabla)).toInt() + 1;
}

const TAltasCadenix::Forma &TAltasCadenix::forma(const QString &tabla,
                                                 const TCamposCadenix &campos)
{
    // An import adds thousands of rows of a few shapes: each shape's statement and widths
    // are worked out once.
    QString clave = tabla;
    // The key looks like "Cliente,Nif,Codigo". The order of the fields is part of it, since the ?
    // marks and the widths follow that order.
    for (const auto &c : campos) {
        clave += QLatin1Char(',');
        clave += c.first;
    }
    auto it = m_formas.constFind(clave);
    if (it != m_formas.constEnd())
        return *it;
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    Forma f;
    QStringList nombres, marcas;
    for (const auto &c : campos) {
        nombres << c.first;
        marcas << QStringLiteral("?");
        f.anchos.push_back(ancho(def, c.first));
    }
    f.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    // The reference points into m_formas, where a later insert may move the entries: use it before
    // asking for another shape.
    return *m_formas.insert(clave, std::move(f));
}

// A statement that writes one table, prepared once per pass on SQLite: its parameters' column
// types and text widths.
struct TAltasCadenix::Sentencia
{
    std::unique_ptr<db::LiteStatement> sentencia;
    std::vector<db::FieldType> tipos;
    std::vector<int> anchos;
};

void TAltasCadenix::EmpiezaPasada()
{
    // Null when the base is not on SQLite; EscribeNativo then answers false and the rows go
    // through the engine.
    m_paseNativo = db::LiteStatement::handleOf(m_base);
}

void TAltasCadenix::TerminaPasada()
{
    // Dropping the entries destroys the prepared statements. The shapes and the remembered codes
    // are not tied to the pass and stay.
    m_paseNativo = nullptr;
    m_sentencias.clear();
}

bool TAltasCadenix::EscribeNativo(const QString &clave, const QString &tabla,
                                  const QStringList &columnas, const std::function<QString()> &sql,
                                  const std::vector<QVariant> &valores)
{
    if (!m_paseNativo)
        return false;
    // The key must stand for the table, the columns and their order: once it is known, sql and
    // columnas are no longer looked at, and the values are bound to the statement first prepared
    // under it.
    auto it = m_sentencias.find(clave);
    if (it == m_sentencias.end()) {
        auto s = std::make_shared<Sentencia>();
        const db::TableDef *def = db::Catalog::instance().find(tabla);
        for (const QString &c : columnas) {
            const db::ColumnDef *col = def ? def->column(c) : nullptr;
            s->tipos.push_back(col ? col->type : db::FieldType::Unknown);
            s->anchos.push_back(ancho(def, c));
        }
        s->sentencia = std::make_unique<db::LiteStatement>(m_paseNativo, sql(), tabla);
        it = m_sentencias.insert(clave, s);
    }
    Sentencia &s = **it;
    // Texts as the tables keep them: cut to the column's width, no trailing blanks, an empty
    // one as NULL.
    for (size_t i = 0; i < valores.size(); ++i) {
        const QVariant &v = valores[i];
        // SQLite numbers its parameters from 1, so value 0 goes to parameter 1. tipos and anchos
        // have one entry per column, so valores may not be longer than the columnas of the first
        // call.
        s.sentencia->bind(int(i) + 1, db::batchValue(db::Dialect::SQLite, s.tipos[i],
                                                     v.userType() == QMetaType::QString
                                                         ? TextoAncho(v.toString(), s.anchos[i])
                                                         : v));
    }
    s.sentencia->run();
    // The row went straight to the library, past the engine, so the change to the table is
    // announced here.
    db::noteTableChange(m_base, tabla);
    return true;
}

QString TAltasCadenix::TablaNativa(const QString &tabla) const
{
    return db::sql::identifier(db::Dialect::SQLite, m_base.schemaName()) + QLatin1Char('.') +
           db::sql::identifier(db::Dialect::SQLite, tabla);
}

void TAltasCadenix::Inserta(const QString &tabla, const TCamposCadenix &campos)
{
    if (m_paseNativo) {
        // The leading "I," keeps inserts apart from other kinds of statement that a caller of
        // EscribeNativo may prepare for the same table and fields.
        QString clave = QStringLiteral("I,") + tabla;
        QStringList columnas;
        std::vector<QVariant> valores;
        for (const auto &c : campos) {
            clave += QLatin1Char(',');
            clave += c.first;
            columnas << c.first;
            valores.push_back(c.second);
        }
        const auto sql = [&] {
            QStringList nombres, marcas;
            for (const QString &c : columnas) {
                nombres << db::sql::identifier(db::Dialect::SQLite, c);
                marcas << QStringLiteral("?");
            }
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(TablaNativa(tabla), nombres.join(QStringLiteral(", ")),
                     marcas.join(QStringLiteral(", ")));
        };
        if (EscribeNativo(clave, tabla, columnas, sql, valores))
            return;
    }
    const Forma &f = forma(tabla, campos);
    // Texts as the tables keep them: cut to the column's width, no trailing blanks, an empty
    // one as NULL.
    db::Params p;
    p.reserve(qsizetype(campos.size()));
    for (size_t i = 0; i < campos.size(); ++i) {
        const QVariant &v = campos[i].second;
        p.push_back({QString(), v.userType() == QMetaType::QString
                                    ? TextoAncho(v.toString(), f.anchos[i])
                                    : v});
    }
    m_base.exec(f.sql, p);
}

std::optional<int> TAltasCadenix::Entero(const QString &sql, const TCamposCadenix &params)
{
    // No row gives none, while a NULL in the first column gives 0; a caller that must tell NULL
    // from 0 cannot do it through this method.
    const db::ResultSet rs = m_base.select(sql, parametros(params));
    if (rs.rows.isEmpty())
        return std::nullopt;
    return rs.rows[0].value(0).toInt();
}

int TAltasCadenix::IdiomaEspanol()
{
    // The 0 for a missing language is remembered as well, so the table is not searched again. Of
    // several matches the lowest IDIdioma is taken.
    if (!m_idioma)
        m_idioma = Entero(QStringLiteral("SELECT IDIdioma FROM tblIdioma WHERE Idioma LIKE ? "
                                         "ORDER BY IDIdioma"),
                          {{QString(), QStringLiteral("Español")}})
                       .value_or(0);
    return *m_idioma;
}

int TAltasCadenix::Recuerda(const QString &clave, const std::function<int()> &busca)
{
    const auto it = m_recuerdos.constFind(clave);
    if (it != m_recuerdos.constEnd())
        return *it;
    // Run before anything is stored, so busca may itself call Recuerda for another key, and when
    // it throws nothing is remembered.
    const int v = busca();
    m_recuerdos.insert(clave, v);
    return v;
}

TAltasCadenix::Cliente TAltasCadenix::BuscaOCreaCliente(const QString &nif,
                                                        const TCamposCadenix &nuevo)
{
    Cliente c;
    // When several clients share the NIF the lowest code is taken. A client that is found is
    // returned as it stands: the fields offered for a new one are not written over it.
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Codigo, Via, Direccion, Postal, PerFisJur FROM Cliente WHERE "
                       "Nif = :n ORDER BY Codigo"),
        {{QStringLiteral(":n"), nif}});
    if (!rs.rows.isEmpty()) {
        const auto &f = rs.rows[0];
        c.codigo = f.value(0).toInt();
        c.via = f.value(1).toString();
        c.direccion = f.value(2).toString();
        c.postal = f.value(3).toString();
        c.perFisJur = f.value(4).toInt();
        return c;
    }
    c.nuevo = true;
    c.codigo = Siguiente(QStringLiteral("Cliente"), QStringLiteral("Codigo"));
    // Codigo is added here, so nuevo must not bring one: the INSERT would name the column twice.
    TCamposCadenix campos = nuevo;
    campos.emplace_back(QStringLiteral("Codigo"), c.codigo);
    Inserta(QStringLiteral("Cliente"), campos);
    // Taken from the fields given, not read back, so a text longer than its column is returned
    // here uncut. Fields not given stay empty or 0.
    for (const auto &[nombre, valor] : nuevo) {
        if (nombre == QLatin1String("Via"))
            c.via = valor.toString();
        else if (nombre == QLatin1String("Direccion"))
            c.direccion = valor.toString();
        else if (nombre == QLatin1String("Postal"))
            c.postal = valor.toString();
        else if (nombre == QLatin1String("PerFisJur"))
            c.perFisJur = valor.toInt();
    }
    return c;
}

int TAltasCadenix::BuscaOCreaPatrimonio(int cliente, const QString &tipo, const QString &matricula,
                                        const QString &descripcion, bool sinMayusculas,
                                        const TCamposCadenix &nuevo)
{
    // A plate decides alone: when there is one, the description is not compared, so the same plate
    // with another description is still the same object.
    const bool porMatricula = !matricula.isEmpty();
    const QString campo = porMatricula ? QStringLiteral("MatRef") : QStringLiteral("Descripcion");
    const QString valor = porMatricula ? matricula : descripcion;
    const QString compara = sinMayusculas
                                ? QStringLiteral("UPPER(Tipo) = UPPER(?) AND UPPER(%1) = UPPER(?)")
                                : QStringLiteral("Tipo = ? AND %1 = ?");
    // The three values follow the ? marks: client, kind, then plate or description. Of several
    // matches the lowest IDPatrimonio is taken.
    if (const auto id =
            Entero(QStringLiteral("SELECT IDPatrimonio FROM Patrimo WHERE IDCliente = ? AND ") +
                       compara.arg(campo) + QStringLiteral(" ORDER BY IDPatrimonio"),
                   {{QString(), cliente}, {QString(), tipo}, {QString(), valor}}))
        return *id;
    const int id = Siguiente(QStringLiteral("Patrimo"), QStringLiteral("IDPatrimonio"));
    // nuevo may hold neither the columns added next nor those of the zero list, or the INSERT
    // would name a column twice.
    TCamposCadenix campos = nuevo;
    campos.insert(campos.end(), {{QStringLiteral("IDCliente"), cliente},
                                 {QStringLiteral("Tipo"), tipo},
                                 {QStringLiteral("MatRef"), matricula},
                                 {QStringLiteral("Descripcion"), descripcion},
                                 {QStringLiteral("Estado"), QStringLiteral("A")},
                                 {QStringLiteral("VehiculoRemolque"), false},
                                 {QStringLiteral("IDPatrimonio"), id}});
    for (const char *cero :
         {"IDUsoPatrimonio", "Uso", "EmbarcaBandera", "EmbarcaZonaNavega", "InmuRegimen",
          "InmuZona", "OrganizaAmbito", "OrganizaTipoActividad", "OrganizaVolumen", "PersonaCivil",
          "PersonaLaboral", "PersonaEstudio", "VehiculoCombustible", "VehiculoAmbito"})
        campos.emplace_back(QString::fromLatin1(cero), 0);
    Inserta(QStringLiteral("Patrimo"), campos);
    return id;
}
