/*
 * Replaces one policy with another, in steps the caller runs in order. The two checks each answer
 * a message and write nothing, and ReemplazaPoliza does not call them, so they have to run before
 * it. ReemplazaPoliza reads the old row, then inside one transaction inserts the new policy, marks
 * the old one, and copies guarantees, detail rows and document rows under the new code. File
 * copies are only noted down during the transaction and done after the commit, because a rollback
 * cannot undo a copied file.
 */
#include "policies/ReemplazoPoliza.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Fechas.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

db::Database &base()
{
    return DApp->Base();
}

// Columns copied as they are from the replaced policy.
const char *const kCopiados[] = {
    "SubAgente",   "Cobrador",   "CobCia",       "CobBan",       "IDClienteMandato",
    "Proveedor",   "Inspector",  "IDPatrimonio", "NBM",          "Bon",
    "ViaCobro",    "DirCobro",   "PosCobro",     "PobCobro",     "PrvCobro",
    "IDPaisCobro", "Pdc",        "Entidad",      "Sucursal",     "Control",
    "Cuenta",      "NomTitular", "ApeTitular",   "NifTitular",   "AviCobro",
    "Tomador",     "ConHab",     "ConOca",       "Beneficiario", "RefPrestamo",
    "VtoPrestamo", "Via",        "Direccion",    "Postal",       "Poblacion",
    "Provincia",   "IDPais",     "Telefono",     "Fax",          "Correoa",
    "Uso",         "IndRev",     "Cobro"};

// A file copy put off until after the commit. Neither field is a path: origen packs the old
// document id and the date of its row, as in "12|2024-03-05", and destino is the new id as text.
// RutaDocumento turns both into paths later.
struct CopiaArchivo
{
    QString origen, destino;
};

} // namespace

// The checks run in a fixed order and the first that fails gives the message. A null ReeS or
// IDPatrimonio reads as 0, so it counts as not replaced, or as lacking the insured object.
QString CompruebaPolizaAReemplazar(int codigo)
{
    const db::ResultSet r =
        base().select(QStringLiteral("SELECT Codigo, Sit, ReeS, IDPatrimonio FROM Poliza "
                                     "WHERE Codigo = :c"),
                      {{QStringLiteral("c"), codigo}});
    if (r.rows.isEmpty())
        return QStringLiteral("Póliza a reemplazar no encontrada.");
    const auto &f = r.rows.first();
    if (f[1].toString() != QLatin1String("V"))
        return QStringLiteral("Póliza seleccionada no está vigente.");
    // Needed besides the test of Sit: a replacement made without anular leaves the old policy at
    // 'V', and only its ReeS then tells that it already has a successor.
    if (f[2].toInt() != 0)
        return QStringLiteral("Póliza seleccionada ya ha sido reemplazada.");
    if (f[3].toInt() == 0)
        return QStringLiteral("Póliza seleccionada, falta patrimonio/riesgo.");
    return {};
}

// Zero is the unchosen value of compania and ramo, as in the defaults of DatosReemplazo. A number
// made only of spaces counts as missing, since it is trimmed again when written.
QString CompruebaDatosReemplazo(const DatosReemplazo &d)
{
    if (d.poliza.trimmed().isEmpty())
        return QStringLiteral("No se ha especificado un Número para la nueva póliza.");
    if (d.compania == 0)
        return QStringLiteral("No se ha especificado la Aseguradora para la nueva póliza.");
    if (d.ramo == 0)
        return QStringLiteral("No se ha especificado el Producto para la nueva póliza.");
    return {};
}

ResultadoReemplazo ReemplazaPoliza(const DatosReemplazo &d)
{
    db::Database &b = base();
    QStringList columnas;
    // The same list gives the columns of this SELECT and of the INSERT further down, so a name
    // added to kCopiados is both read and written without other changes.
    for (const char *c : kCopiados)
        columnas << QString::fromLatin1(c);
    const db::ResultSet ant =
        b.select(QStringLiteral("SELECT FecAlta, ") + columnas.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM Poliza WHERE Codigo = :c"),
                 {{QStringLiteral("c"), d.anterior}});
    // Thrown before the transaction opens, so there is nothing to undo.
    if (ant.rows.isEmpty())
        throw db::Error(QStringLiteral("Póliza a reemplazar no encontrada."));
    const QVector<QVariant> &viejo = ant.rows.first();
    const QDate altaAnterior = viejo[0].toDate();

    ResultadoReemplazo res;
    QList<CopiaArchivo> copias;
    {
        db::Transaction t(b);
        const int nueva = SiguienteCodigo(QStringLiteral("Poliza"), QStringLiteral("Codigo"));
        // Both texts come from integers and are joined straight into the INSERT ... SELECT
        // statements below, which take no parameters.
        const QString n = QString::number(nueva);
        const QString o = QString::number(d.anterior);
        // ForPago holds a single letter: an empty choice becomes 'A', and of a longer text only
        // the first character counts.
        const QChar pago = d.forPago.isEmpty() ? QLatin1Char('A') : d.forPago.at(0);

        // The new policy: what the user chose, the fixed values of a replacement and the
        // parties, collection and address of the replaced one.
        db::Params p;
        QStringList campos, valores;
        // Keeps column names, placeholders and values in step. Each column may be given only once,
        // so a column set by hand here must stay out of kCopiados, or the INSERT would name it
        // twice.
        auto pon = [&](const QString &campo, const QVariant &v) {
            campos << campo;
            valores << QLatin1Char(':') + campo;
            p.append({campo, v});
        };
        pon(QStringLiteral("Codigo"), nueva);
        pon(QStringLiteral("Poliza"), d.poliza.trimmed());
        pon(QStringLiteral("Compania"), d.compania);
        pon(QStringLiteral("Ramo"), d.ramo);
        pon(QStringLiteral("FecAlta"), d.fecAlta);
        pon(QStringLiteral("ForPago"), QString(pago));
        pon(QStringLiteral("Clase"), QStringLiteral("I"));
        pon(QStringLiteral("Recibo"), QStringLiteral("T"));
        // 'V' is the state CompruebaPolizaAReemplazar asks for. With ReeS at 0 as well, the new
        // policy can itself be replaced later.
        pon(QStringLiteral("Sit"), QStringLiteral("V"));
        pon(QStringLiteral("Emision"), 1);
        pon(QStringLiteral("GenRec"), 0);
        pon(QStringLiteral("MotivoAnula"), 0);
        pon(QStringLiteral("FecPro"), d.fecAlta);
        pon(QStringLiteral("FecCargo"), QDate::currentDate());
        pon(QStringLiteral("HorAlta"), QTime::currentTime());
        // Written as 0 and not left null. The old policy's amounts are not in kCopiados, so none
        // of them reaches the new row.
        for (const char *c : {"Prima", "Total", "Bonifica", "Consorcio", "RecExt", "Impuesto"})
            pon(QString::fromLatin1(c), 0.0);
        pon(QStringLiteral("EfeRecibo"), d.fecAlta);
        // Uses the letter already settled in pago, so the due date agrees with the stored ForPago
        // even when the choice came empty.
        pon(QStringLiteral("VtoRecibo"), SiguienteVencimiento(pago, d.fecAlta));
        // ReeA points back to the replaced policy; the UPDATE below sets that policy's ReeS to the
        // new code, which makes the link readable from both ends.
        pon(QStringLiteral("ReeA"), d.anterior);
        pon(QStringLiteral("ReeS"), 0);
        // FecAlta takes position 0 of the row read, so each copied column sits one place further
        // on: columnas[0], SubAgente, is viejo[1].
        for (int i = 0; i < columnas.size(); ++i)
            pon(columnas[i], viejo[i + 1]);
        b.exec(QStringLiteral("INSERT INTO Poliza (") + campos.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") + valores.join(QStringLiteral(", ")) +
                   QLatin1Char(')'),
               p);

        // The replaced policy points to its successor and ends.
        QDate baja = altaAnterior;
        if (d.anular) {
            const db::ResultSet vto =
                b.select(QStringLiteral("SELECT Vto FROM Recibo WHERE (SitA IN ('C', 'L') OR "
                                        "SitS IN ('C', 'L')) AND Poliza = :c ORDER BY Vto DESC"),
                         {{QStringLiteral("c"), d.anterior}});
            // The newest Vto comes first, so one row is enough. With receipts ending 2021-12-31
            // and 2022-12-31 the policy ends on 2022-12-31; without such a receipt, or without a
            // valid date in the first row, baja keeps the old policy's start date.
            if (!vto.rows.isEmpty() && vto.rows.first()[0].toDate().isValid())
                baja = vto.rows.first()[0].toDate();
            // The text is cut to 80 characters, the length of DetalleAnula in the Poliza table,
            // and an empty one is stored as null.
            b.exec(QStringLiteral("UPDATE Poliza SET ReeS = :n, FecBaja = :b, Sit = 'A', "
                                  "MotivoAnula = 1, Motivo = 0, DetalleAnula = :d "
                                  "WHERE Codigo = :c"),
                   {{QStringLiteral("n"), nueva},
                    {QStringLiteral("b"), baja},
                    {QStringLiteral("d"),
                     d.detalleAnula.isEmpty() ? QVariant() : QVariant(d.detalleAnula.left(80))},
                    {QStringLiteral("c"), d.anterior}});
        } else {
            // Sit is left alone here, so the old policy keeps its state and ReeS alone marks it as
            // replaced.
            b.exec(QStringLiteral("UPDATE Poliza SET ReeS = :n, FecBaja = :b WHERE Codigo = :c"),
                   {{QStringLiteral("n"), nueva},
                    {QStringLiteral("b"), baja},
                    {QStringLiteral("c"), d.anterior}});
        }

        // Guarantees: the new product's list, valued as on the old policy where both have it.
        const db::ResultSet ramGar =
            b.select(QStringLiteral("SELECT Garantia, Valor FROM RamGar WHERE Ramo = :r"),
                     {{QStringLiteral("r"), d.ramo}});
        QHash<int, QVariant> antiguos;
        const db::ResultSet polGar =
            b.select(QStringLiteral("SELECT Garantia, Valor FROM PolGar WHERE Poliza = :c "
                                    "ORDER BY Codigo"),
                     {{QStringLiteral("c"), d.anterior}});
        // A guarantee may appear twice on a policy. insert overwrites, and the rows come in Codigo
        // order, so the latest row's value wins.
        for (const auto &f : polGar.rows)
            antiguos.insert(f[0].toInt(), f[1]);
        for (const auto &f : ramGar.rows) {
            const int garantia = f[0].toInt();
            // If the product lists 3 = "100" and 5 = "50" and the old policy had 5 = "80" and 7 =
            // "10", the new one gets 3 = "100" and 5 = "80"; 7 is dropped. Testing contains, and
            // not the value, keeps an old null as null.
            const QVariant valor = antiguos.contains(garantia) ? antiguos.value(garantia) : f[1];
            b.exec(QStringLiteral("INSERT INTO PolGar (Poliza, Garantia, Valor) "
                                  "VALUES (:p, :g, :v)"),
                   {{QStringLiteral("p"), nueva},
                    {QStringLiteral("g"), garantia},
                    {QStringLiteral("v"), valor}});
        }

        // Insured persons, premium types and additional risks; their own keys are new.
        b.exec(QStringLiteral("INSERT INTO PolAse (Poliza, FecAlta, FecBaja, Nif, Asegurado, "
                              "Apellidos, Nombre, FecNac, Capital) SELECT ") +
               n +
               QStringLiteral(", FecAlta, FecBaja, Nif, Asegurado, Apellidos, Nombre, FecNac, "
                              "Capital FROM PolAse WHERE Poliza = ") +
               o + QStringLiteral(" ORDER BY Codigo"));
        // Only the premium type is carried over; Importe and Bonifica are left out, in line with
        // the zero amounts of the new policy.
        b.exec(QStringLiteral("INSERT INTO PolPri (Poliza, Prima) SELECT ") + n +
               QStringLiteral(", Prima FROM PolPri WHERE Poliza = ") + o +
               QStringLiteral(" ORDER BY Codigo"));
        // There is no condition on FecBaja, so risks that have already ended are copied too, with
        // their dates.
        b.exec(QStringLiteral("INSERT INTO PolRie (Poliza, FecAlta, FecBaja, Riesgo, Valor, "
                              "Motivo) SELECT ") +
               n +
               QStringLiteral(", FecAlta, FecBaja, Riesgo, Valor, Motivo FROM PolRie "
                              "WHERE Poliza = ") +
               o + QStringLiteral(" ORDER BY Codigo"));

        // Documents: new rows now, their files once the rows have committed.
        const QDateTime ahora = QDateTime::currentDateTime();
        // All new document rows share the time in ahora, and its date also builds the target
        // paths, so row and file agree even if midnight passes meanwhile.
        for (int id : d.documentos) {
            const db::ResultSet doc =
                b.select(QStringLiteral("SELECT FechaHora, Documento, IDDocumentoClase, Nota "
                                        "FROM tblDocumento WHERE IDDocumento = :i AND "
                                        "IDDocumentoEnlace = 8 AND IDEnlace = :c"),
                         {{QStringLiteral("i"), id}, {QStringLiteral("c"), d.anterior}});
            // An id that no longer exists or is not attached to the replaced policy is passed
            // over: no row, no file and no entry among the failures.
            if (doc.rows.isEmpty())
                continue;
            const auto &f = doc.rows.first();
            const int nuevoId =
                SiguienteCodigo(QStringLiteral("tblDocumento"), QStringLiteral("IDDocumento"));
            b.exec(QStringLiteral("INSERT INTO tblDocumento (IDDocumento, FechaHora, IDUsuario, "
                                  "Documento, IDDocumentoClase, IDDocumentoEnlace, IDEnlace, "
                                  "Nota) VALUES (:i, :f, :u, :d, :k, 8, :e, :n)"),
                   {{QStringLiteral("i"), nuevoId},
                    {QStringLiteral("f"), ahora},
                    {QStringLiteral("u"), UsuarioActual},
                    {QStringLiteral("d"), f[1]},
                    {QStringLiteral("k"), f[2]},
                    {QStringLiteral("e"), nueva},
                    {QStringLiteral("n"), f[3]}});
            // The old file's path depends on the date of the old row, which the new row does not
            // keep, so that date travels with the id.
            copias.append({QString::number(id) + QLatin1Char('|') +
                               f[0].toDateTime().date().toString(Qt::ISODate),
                           QString::number(nuevoId)});
        }
        t.commit();
        res.nueva = nueva;
        // The files follow the committed rows; a file that cannot be copied is reported.
        for (const CopiaArchivo &c : copias) {
            // An ISO date contains no '|', so section 0 is the id and section 1 the date.
            const int viejoId = c.origen.section(QLatin1Char('|'), 0, 0).toInt();
            const QDate fecha =
                QDate::fromString(c.origen.section(QLatin1Char('|'), 1, 1), Qt::ISODate);
            const QString origen = RutaDocumento(viejoId, fecha);
            const QFileInfo fi(origen);
            bool ok = fi.isFile();
            if (ok) {
                QString destino = RutaDocumento(c.destino.toInt(), ahora.date());
                // The extension comes from the old file only when the new path has none: for a
                // source ending in ".pdf", a target without suffix gets ".pdf".
                if (!fi.suffix().isEmpty() && QFileInfo(destino).suffix().isEmpty())
                    destino += QLatin1Char('.') + fi.suffix();
                // QFile::copy refuses to overwrite, so a file already at the target path has to go
                // first.
                if (QFile::exists(destino))
                    QFile::remove(destino);
                ok = QFile::copy(origen, destino);
            }
            // The replacement is already committed, so a failure stops nothing: the source path is
            // noted and the loop goes on with the next file.
            if (!ok)
                res.archivosFallidos << origen;
        }
    }
    return res;
}
