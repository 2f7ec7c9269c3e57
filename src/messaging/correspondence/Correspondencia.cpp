/*
 * Runs the SQL behind the correspondence batches: a batch is a row of Correspo, and its recipients
 * are rows of CorDet tied to it by Cor. Recipients hold a copy of the client's data, so the first
 * copy and the later refresh share the same source expressions and joins and fill the same fields.
 * The bulk removals and marks are single statements filtered by the batch number; refreshing,
 * removing duplicates, creating and deleting a batch run inside a transaction. The last functions
 * only build filter and display texts and touch no table.
 */
#include "messaging/correspondence/Correspondencia.h"

#include "core/DApp.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/sys/Formats.h"

#include <QStringList>

namespace {

db::Database &base()
{
    return DApp->Base();
}

// The client's data as a recipient row copies them, names resolved through their codes.
// Column order: the copied fields of kCopiados.
const char *const kCopiados[] = {"Nombre",    "Apellidos", "Nif",       "Persona",
                                 "Via",       "Direccion", "Postal",    "Telefono1",
                                 "Telefono2", "Fax",       "Movil",     "Email",
                                 "Profesion", "Pais",      "Provincia", "Poblacion"};
// The loops also index kOrigen with this count, so both arrays must keep the same length and
// order: entry 12 is "Profesion" here and "f.Profesion" there. A field added to one alone would
// shift or overrun the other.
constexpr int kNumCopiados = int(sizeof(kCopiados) / sizeof(kCopiados[0]));

// The client with its names resolved through their codes.
const char *const kDesdeClientes = "FROM Cliente c\n"
                                   "LEFT OUTER JOIN Profesio f ON f.Codigo = c.Profesion\n"
                                   "LEFT OUTER JOIN tblPais pa ON pa.IDPais = c.IDPais\n"
                                   "LEFT OUTER JOIN Provinci pr ON pr.Codigo = c.Provincia\n"
                                   "LEFT OUTER JOIN Poblacio po ON po.Codigo = c.Poblacion\n";
// Where each copied field comes from, in the order of kCopiados.
const char *const kOrigen[] = {"c.Nombre",    "c.Apellidos", "c.Nif",        "c.Persona",
                               "c.Via",       "c.Direccion", "c.Postal",     "c.Telefono1",
                               "c.Telefono2", "c.Fax",       "c.Movil",      "c.Email",
                               "f.Profesion", "pa.Pais",     "pr.Provincia", "po.Poblacion"};

// donde is appended right after the joins, so it has to be a complete WHERE clause or empty. In
// each row value 0 is the client's code and the copied fields start at 1.
QString consultaClientes(const QString &donde)
{
    QStringList columnas{QStringLiteral("c.Codigo")};
    for (const char *o : kOrigen)
        columnas << QString::fromLatin1(o);
    return QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QLatin1Char('\n') +
           QString::fromLatin1(kDesdeClientes) + donde;
}

// A value as the recipient column holds it: texts cut to its width (a client's tax id and
// the reference names are wider), empty as NULL.
QVariant ajusta(const char *columna, const QVariant &v)
{
    // Looked up once and kept. When the catalogue has no CorDet, or no such column, the text goes
    // through uncut.
    static const db::TableDef *def = db::Catalog::instance().find(QStringLiteral("CorDet"));
    QString s = v.toString().trimmed();
    // A null that still carries the string type, so the parameter stays a text one.
    if (s.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    // Trimmed again after the cut because the cut can fall just behind a space: "Calle Mayor" at
    // width 6 gives "Calle " and then "Calle".
    if (const db::ColumnDef *c = def ? def->column(QString::fromLatin1(columna)) : nullptr)
        if (c->size > 0 && s.size() > c->size)
            s = s.left(c->size).trimmed();
    return s;
}

// Pairs a row of consultaClientes with the placeholders of asignaciones: value 1 goes to "Nombre",
// value 16 to "Poblacion". The shift by one skips the client's code.
db::Params valoresCopiados(const QVector<QVariant> &fila)
{
    db::Params p;
    for (int i = 0; i < kNumCopiados; ++i)
        p.append({QString::fromLatin1(kCopiados[i]), ajusta(kCopiados[i], fila.value(i + 1))});
    return p;
}

// Gives "Nombre = :Nombre, Apellidos = :Apellidos, ..."; both places of %1 take the same name,
// which is what valoresCopiados calls its parameters.
QString asignaciones()
{
    QStringList l;
    for (const char *c : kCopiados)
        l << QStringLiteral("%1 = :%1").arg(QString::fromLatin1(c));
    return l.join(QStringLiteral(", "));
}

} // namespace

// The insert takes its values from a SELECT, so the client is never read into the program. A
// policy, receipt or claim not given is stored as 0, which the window reads as none.
int AnadeClienteCorrespondencia(int lote, int cliente, int poliza, int recibo, int siniestro)
{
    // One statement per recipient: a list or a report adds thousands in a row. Each text is
    // cut to the recipient's width and an empty one kept as NULL, as the dataset layer does.
    static const QString sql = [] {
        const db::TableDef *def = db::Catalog::instance().find(QStringLiteral("CorDet"));
        QStringList columnas, valores;
        // Columns and values grow in the same pass, so they stay paired by position in the INSERT.
        for (int i = 0; i < kNumCopiados; ++i) {
            const QString col = QString::fromLatin1(kCopiados[i]);
            columnas << col;
            // A width that is unknown or zero falls back to 255. The text is cut before it is
            // trimmed, so a cut ending in a blank leaves none, and a text of blanks only becomes
            // '' and then NULL.
            const int ancho = def && def->column(col) ? def->column(col)->size : 0;
            valores << QStringLiteral("NULLIF(RTRIM(SUBSTR(%1, 1, %2)), '')")
                           .arg(QString::fromLatin1(kOrigen[i]))
                           .arg(ancho > 0 ? ancho : 255);
        }
        return QStringLiteral("INSERT INTO CorDet (Cor, Medio, Enviado, Cliente, Poliza, Recibo, "
                              "Siniestro, %1)\n"
                              "SELECT :cor, 'C', :env, c.Codigo, :pol, :rec, :sin, %2\n")
                   .arg(columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))) +
               QString::fromLatin1(kDesdeClientes) + QStringLiteral("WHERE c.Codigo = :cli");
    }();
    // One parameter list serves both inserts below, so they must go on using the same placeholder
    // names.
    const db::Params p{{QStringLiteral("cor"), lote},      {QStringLiteral("env"), false},
                       {QStringLiteral("pol"), poliza},    {QStringLiteral("rec"), recibo},
                       {QStringLiteral("sin"), siniestro}, {QStringLiteral("cli"), cliente}};
    db::Database &b = base();
    // Zero rows can only mean that the WHERE found no client: the outer joins keep a client whose
    // country, town, province or profession code is unknown, with that name NULL.
    if (b.execUnguarded(sql, p) == 0)
        // A client that does not exist: its code and nothing else.
        b.execUnguarded(QStringLiteral("INSERT INTO CorDet (Cor, Medio, Enviado, Cliente, "
                                       "Poliza, Recibo, Siniestro) VALUES (:cor, 'C', :env, "
                                       ":cli, :pol, :rec, :sin)"),
                        p);
    // The code of whichever of the two inserts added the row.
    return int(b.lastInsertId());
}

// Reads the clients first and then runs one UPDATE per client. The count is of rows: a client with
// three rows in the batch is read once and adds 3. A postal address put in by
// DireccionClienteCorrespondencia is replaced by the main one here.
int ActualizaClientesCorrespondencia(int lote)
{
    const db::ResultSet rs =
        base().select(consultaClientes(QStringLiteral(
                          "WHERE c.Codigo IN (SELECT d.Cliente FROM CorDet d WHERE d.Cor = :l)")),
                      {{QStringLiteral("l"), lote}});
    // The updates are committed together after the last client, not one by one.
    db::Transaction t(base());
    int n = 0;
    const QString sql = QStringLiteral("UPDATE CorDet SET ") + asignaciones() +
                        QStringLiteral(" WHERE Cor = :lote AND Cliente = :cliente");
    for (const auto &fila : rs.rows) {
        db::Params p = valoresCopiados(fila);
        p.append({QStringLiteral("lote"), lote});
        // Value 0 is the c.Codigo that consultaClientes puts in front of the copied fields.
        p.append({QStringLiteral("cliente"), fila.value(0)});
        n += base().execUnguarded(sql, p);
    }
    t.commit();
    return n;
}

// fila is the Codigo of a CorDet row, not a batch number or a position in the grid.
bool DireccionClienteCorrespondencia(int fila, bool correo)
{
    // Both lists give the same five columns in the same order, so r[0] to r[4] below mean the same
    // for either address.
    const QString pre = correo ? QStringLiteral("c.ViaCorreo, c.DirCorreo, c.PosCorreo, "
                                                "po.Poblacion, pr.Provincia")
                               : QStringLiteral("c.Via, c.Direccion, c.Postal, po.Poblacion, "
                                                "pr.Provincia");
    // The town and province names have to be joined through the codes of the address chosen above.
    const QString pob = correo ? QStringLiteral("c.PobCorreo") : QStringLiteral("c.Poblacion");
    const QString prv = correo ? QStringLiteral("c.PrvCorreo") : QStringLiteral("c.Provincia");
    const db::ResultSet rs = base().select(
        QStringLiteral("SELECT %1 FROM CorDet d INNER JOIN Cliente c ON c.Codigo = d.Cliente\n"
                       "LEFT OUTER JOIN Poblacio po ON po.Codigo = %2\n"
                       "LEFT OUTER JOIN Provinci pr ON pr.Codigo = %3\n"
                       "WHERE d.Codigo = :f")
            .arg(pre, pob, prv),
        {{QStringLiteral("f"), fila}});
    // The inner join gives nothing when the recipient row is missing or when its client is.
    if (rs.rows.isEmpty())
        return false;
    const auto &r = rs.rows.first();
    // These three are written in every case, so one that is empty in the client becomes NULL in
    // the row. The SET list may still grow, which is why the WHERE is added last.
    QString sql = QStringLiteral("UPDATE CorDet SET Via = :Via, Direccion = :Direccion, "
                                 "Postal = :Postal");
    db::Params p{{QStringLiteral("Via"), ajusta("Via", r[0])},
                 {QStringLiteral("Direccion"), ajusta("Direccion", r[1])},
                 {QStringLiteral("Postal"), ajusta("Postal", r[2])},
                 {QStringLiteral("f"), fila}};
    // A name whose code is not found leaves the old one.
    if (!r[3].isNull()) {
        sql += QStringLiteral(", Poblacion = :Poblacion");
        p.append({QStringLiteral("Poblacion"), ajusta("Poblacion", r[3])});
    }
    if (!r[4].isNull()) {
        sql += QStringLiteral(", Provincia = :Provincia");
        p.append({QStringLiteral("Provincia"), ajusta("Provincia", r[4])});
    }
    base().exec(sql + QStringLiteral(" WHERE Codigo = :f"), p);
    return true;
}

// Only the client is compared, not the policy, receipt or claim. With rows 5, 8 and 9 for client
// 40, rows 8 and 9 each find a lower Codigo and go, while 5 finds none and stays.
int ExcluyeDuplicadosCorrespondencia(int lote)
{
    db::Transaction t(base());
    const int borradas =
        base().exec(QStringLiteral("DELETE FROM CorDet\n"
                                   "WHERE Cor = :c AND Cliente <> 0 AND EXISTS (\n"
                                   "  SELECT 1 FROM CorDet p\n"
                                   "  WHERE p.Cor = CorDet.Cor AND p.Cliente = CorDet.Cliente\n"
                                   "    AND p.Codigo < CorDet.Codigo)"),
                    {{QStringLiteral("c"), lote}});
    t.commit();
    return borradas;
}

// Both tests are needed, since in SQL a NULL mobile does not compare equal to ''.
int ExcluyeSinMovilCorrespondencia(int lote)
{
    return base().exec(
        QStringLiteral("DELETE FROM CorDet WHERE Cor = :c AND (Movil IS NULL OR Movil = '')"),
        {{QStringLiteral("c"), lote}});
}

int ExcluyeTodosCorrespondencia(int lote)
{
    return base().exec(QStringLiteral("DELETE FROM CorDet WHERE Cor = :c"),
                       {{QStringLiteral("c"), lote}});
}

// A NULL mark counts as not sent. Rows already marked are left out, so the answer counts real
// changes.
int MarcaEnviadosCorrespondencia(int lote)
{
    return base().exec(
        QStringLiteral("UPDATE CorDet SET Enviado = :t WHERE Cor = :c AND "
                       "(Enviado IS NULL OR Enviado = :f)"),
        {{QStringLiteral("t"), true}, {QStringLiteral("f"), false}, {QStringLiteral("c"), lote}});
}

// Rows and batch must go together: NuevaCorrespondencia gives out the highest number plus one, so
// rows left behind by the last batch would turn up in the next one.
void EliminaCorrespondencia(int lote)
{
    db::Transaction t(base());
    ExcluyeTodosCorrespondencia(lote);
    base().exec(QStringLiteral("DELETE FROM Correspo WHERE Codigo = :c"),
                {{QStringLiteral("c"), lote}});
    t.commit();
}

int NuevaCorrespondencia(const QString &titulo)
{
    db::Transaction t(base());
    // MAX over an empty table is NULL, which reads as 0 and gives 1; a highest number of 17 gives
    // 18.
    const int codigo =
        base().scalar(QStringLiteral("SELECT MAX(Codigo) FROM Correspo")).toInt() + 1;
    // The title is trimmed before the cut, so leading blanks do not use up any of the 60
    // characters.
    base().exec(QStringLiteral("INSERT INTO Correspo (Codigo, Fecha, Titulo, Sit) "
                               "VALUES (:c, :f, :t, 'P')"),
                {{QStringLiteral("c"), codigo},
                 {QStringLiteral("f"), QDate::currentDate()},
                 {QStringLiteral("t"), titulo.trimmed().left(60)}});
    t.commit();
    return codigo;
}

QString TextoNumeroClientes(int n)
{
    if (n <= 0)
        return QString();
    return n == 1 ? QStringLiteral("1 Cliente") : QString::number(n) + QStringLiteral(" Clientes");
}

// "5" and "9" with both dates blank give "Codigo>=5 AND Codigo<=9". Either end of a range may be
// missing.
QString FiltroListaCorrespondencia(const QString &desde, const QString &hasta,
                                   const QString &fechaDesde, const QString &fechaHasta)
{
    // Only numbers and dates read back reach the filter: the text typed never does.
    QStringList partes;
    // toInt refuses an empty text, "12a" and a number too large for an int, and the part is then
    // dropped without a message.
    auto codigo = [&](const QString &t, const char *op) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (ok)
            partes << QStringLiteral("Codigo%1%2").arg(QString::fromLatin1(op)).arg(n);
    };
    // The date is written out again as dd/MM/yyyy, however it was typed.
    auto fecha = [&](const QString &t, const char *op) {
        QDate d;
        if (!t.trimmed().isEmpty() && sys::parseDate(t.trimmed(), &d) && d.isValid())
            partes << QStringLiteral("Fecha%1'%2'")
                          .arg(QString::fromLatin1(op), d.toString(QStringLiteral("dd/MM/yyyy")));
    };
    codigo(desde, ">=");
    codigo(hasta, "<=");
    fecha(fechaDesde, ">=");
    fecha(fechaHasta, "<=");
    return partes.join(QStringLiteral(" AND "));
}

// These letters are the ones the window's medium menu stores; a NULL medium arrives as an empty
// text and stays empty.
QString TextoMedioCorrespondencia(const QString &medio)
{
    if (medio == QLatin1String("C"))
        return QStringLiteral("Correo postal");
    if (medio == QLatin1String("F"))
        return QStringLiteral("Fax");
    if (medio == QLatin1String("E"))
        return QString::fromUtf8("Correo electrónico");
    if (medio == QLatin1String("M"))
        return QStringLiteral("Parlex SMS");
    return QString();
}
