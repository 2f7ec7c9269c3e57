/*
 * Turns the charges of a bank remittance into a Norma 19 or SEPA file. Both generators run in the
 * same order: inicia refuses a remittance or charges that cannot go out, TRemesa's collection pass
 * runs, cargosCobrados pages through the charges in situation C, and a record writer makes their
 * lines, which Salida stores page by page. finaliza then puts the file in place, and only after
 * that marks the remittance as sent and lists the charges left out. The order matters: the checks
 * come before any receipt is collected, and the charges are read after it.
 */
#include "FicheroRemesa.h"

#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "core/Nif.h"
#include "platform/sys/Cp1252.h"
#include "receipts/MotorRecibo.h"
#include "receipts/Norma19.h"
#include "receipts/Remesa.h"
#include "receipts/Sepa.h"

#include <QSaveFile>

#include "platform/db/GroupedWrite.h"

#include <memory>

namespace {

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

// Drops every blank and uppercases the rest, so an account typed in groups of four compares and
// measures like a compact one.
QString sinBlancos(const QString &s)
{
    QString r;
    for (const QChar c : s)
        if (!c.isSpace())
            r += c.toUpper();
    return r;
}

// The 20-digit domestic account of a Spanish IBAN (or of a 20-digit account); empty when
// the text is neither.
QString CuentaDomestica(const QString &cuenta)
{
    const QString c = sinBlancos(cuenta);
    // Dropping "ES" and the two check digits of a 24-character IBAN leaves the 20 digits of the
    // account.
    if (c.size() == 24 && c.startsWith(QLatin1String("ES")) && IbanValido(c))
        return c.mid(4);
    // The 20 digits are bank (4), branch (4), control (2) and account (10); the control pair must
    // equal the one computed from the other three.
    if (c.size() == 20 && DigitosCuenta(c.left(4), c.mid(4, 4), c.mid(10)) == c.mid(8, 2))
        return c;
    return {};
}

// Indexed by a charge's PagoMandato, 1 to 4. Slot 0 only keeps the numbers aligned; GeneraSepa
// rejects a value outside 1 to 4 before it indexes.
const char *const kSecuencias[] = {"", "OOFF", "FRST", "RCUR", "FNAL"};

// Charges read and written per page of a file.
constexpr int kPagina = 500;

} // namespace

// The identity starts from the configuration, but these are public fields, so a caller may change
// them, or the date and time, before generating. The database is held by reference and must
// outlive this object.
TFicheroRemesa::TFicheroRemesa(db::Database &base, TDCnt *cnt)
    : nif(NifMediador), nombre(NombreTitular), empresa(NombreComercial),
      telefono(DatosMembrete.Telefono1), email(DatosMembrete.Email), m_base(base), m_cnt(cnt)
{
}

QString TFicheroRemesa::NombreNorma19(int remesa)
{
    return QStringLiteral("Rb%1").arg(remesa, 6, 10, QLatin1Char('0'));
}

// A type that is neither kSepaCore1 nor kSepaB2B gets the RBC prefix, matching the default writer
// chosen in GeneraSepa.
QString TFicheroRemesa::NombreSepa(int tipoMandato, int remesa)
{
    const QString base = tipoMandato == kSepaCore1 ? QStringLiteral("RB1")
                         : tipoMandato == kSepaB2B ? QStringLiteral("RBB")
                                                   : QStringLiteral("RBC");
    return base + QStringLiteral("%1.txt").arg(remesa, 6, 10, QLatin1Char('0'));
}

// A finished remittance (T) is refused for both formats. One already sent (E) is refused only for
// Norma 19, so a SEPA file can be generated again.
QString TFicheroRemesa::CompruebaSituacion(int remesa)
{
    const QString sit = TRemesa(m_base, m_cnt).Situacion(remesa);
    if (sit == QLatin1String("T"))
        return texto("Remesa terminada. Imposible continuar.");
    const int tipo =
        m_base
            .scalar(QStringLiteral("SELECT IDTipoMandato FROM RecBan WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), remesa}})
            .toInt();
    if (tipo == kNorma19 && sit == QLatin1String("E"))
        return texto("Remesa enviada al cobro. Imposible continuar.");
    return {};
}

QString TFicheroRemesa::compruebaCargos(int remesa, bool sepa)
{
    // Everything a charge needs in the file is checked before any receipt is collected.
    QStringList errores;
    // The outer joins keep a charge whose receipt, mandate or client is missing, so it can be
    // reported instead of dropping out of the result. The 8 is the position of d.Codigo, the
    // paging key, in the select list, counted from 0.
    db::readPages(
        m_base,
        QStringLiteral("SELECT d.Recibo, r.Codigo, m.IDClienteMandato, m.NumeroCuenta, "
                       "m.FechaMandato, m.IDTipoPago, d.PagoMandato, cl.Codigo, d.Codigo "
                       "FROM RecBanD d "
                       "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "LEFT OUTER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                       "LEFT OUTER JOIN Cliente cl ON cl.Codigo = r.Tomador "
                       "WHERE d.RecBan = :r AND (d.Sit = 'P' OR d.Sit = 'C')"),
        {{QStringLiteral(":r"), remesa}}, QStringLiteral("d.Codigo"), 8, kPagina,
        [&](const db::ResultSet &rs) {
            for (const auto &f : rs.rows) {
                const QString rec = texto("Recibo nº ") + QString::number(f.value(0).toInt()) +
                                    QStringLiteral(": ");
                // Without a receipt or a mandate the remaining columns have nothing to check, so
                // the charge gets this one message. The later checks do not skip, and one receipt
                // can collect several messages.
                if (f.value(1).isNull()) {
                    errores << rec + texto("no existe.");
                    continue;
                }
                if (f.value(2).isNull()) {
                    errores << rec + texto("mandato bancario no existe.");
                    continue;
                }
                // GeneraNorma19 joins the client with an inner join: without this check such a
                // charge would be collected and then be absent from the file.
                if (!sepa && f.value(7).isNull())
                    errores << rec + texto("tomador no existe.");
                const QString cuenta = f.value(3).toString();
                // SEPA needs a valid IBAN, while Norma 19 needs an account that CuentaDomestica
                // can reduce to 20 digits.
                if (sepa ? !IbanValido(sinBlancos(cuenta)) : CuentaDomestica(cuenta).isEmpty())
                    errores << rec + texto("cuenta bancaria del mandato no válida (") + cuenta +
                                   QStringLiteral(").");
                if (sepa && !f.value(4).toDate().isValid())
                    errores << rec + texto("mandato sin fecha de firma.");
                // A charge that already has a sequence number in PagoMandato passes whatever the
                // mandate's payment type is; with 0 there, the type must be 1 or 2.
                if (sepa && f.value(6).toInt() == 0 && f.value(5).toInt() != 1 &&
                    f.value(5).toInt() != 2)
                    errores << rec + texto("mandato sin tipo de pago (único o recurrente).");
            }
            return true;
        });
    if (errores.isEmpty())
        return {};
    return texto("No se puede generar la remesa, revise los recibos:\n") +
           errores.join(QLatin1Char('\n'));
}

// Meant to run after the collection pass: whatever is not at C by then was left out of the file,
// either returned (D) or not collected.
QStringList TFicheroRemesa::excluidos(int remesa)
{
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Recibo, Sit FROM RecBanD WHERE RecBan = :r AND Sit <> 'C' "
                       "ORDER BY Codigo"),
        {{QStringLiteral(":r"), remesa}});
    QStringList l;
    for (const auto &f : rs.rows)
        l << texto("Recibo nº ") + QString::number(f.value(0).toInt()) +
                 (f.value(1).toString() == QLatin1String("D")
                      ? texto(": devuelto.")
                      : texto(": no cobrado (recibo no pendiente o saldo menor que el cargo)."));
    return l;
}

namespace {

// Every line ends in CRLF, the last one included, so the blocks of successive pages can be written
// one after another.
QByteArray bytesDe(const QStringList &lineas)
{
    QByteArray datos;
    for (const QString &l : lineas)
        datos += sys::toCp1252(l) + "\r\n";
    return datos;
}

QString noSeEscribe(const QString &destino, const QSaveFile &f)
{
    return texto("No se ha podido escribir el fichero ") + destino + QStringLiteral(": ") +
           f.errorString();
}

} // namespace

// A bank file written as its records are made: a remittance of many charges never holds
// them all. Nothing replaces the destination until the last record is written.
class TFicheroRemesa::Salida
{
public:
    // m_ok stays false after the first failure. Later writes are then skipped and the reason comes
    // out of termina, so the generators need not test each write.
    explicit Salida(const QString &destino) : m_destino(destino), m_f(destino)
    {
        m_ok = m_f.open(QIODevice::WriteOnly);
    }
    void escribe(const QStringList &lineas)
    {
        if (!m_ok || lineas.isEmpty())
            return;
        const QByteArray b = bytesDe(lineas);
        m_ok = m_f.write(b) == b.size();
    }
    // Empty when the file is in place; otherwise why not.
    QString termina()
    {
        // Only commit replaces the destination. A Salida destroyed without it, after an error or
        // an early return, discards the temporary file and leaves the former file as it was.
        if (m_ok && m_f.commit())
            return {};
        return noSeEscribe(m_destino, m_f);
    }

private:
    QString m_destino;
    QSaveFile m_f;
    bool m_ok = false;
};

bool TFicheroRemesa::Escribe(const QString &destino, const QStringList &lineas, QString *error)
{
    const QByteArray datos = bytesDe(lineas);
    QSaveFile f(destino);
    // The steps run in order and stop at the first failure, so commit is not reached after a
    // failed or short write. error may be null when the caller does not want the reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit()) {
        if (error)
            *error = noSeEscribe(destino, f);
        return false;
    }
    return true;
}

QString TFicheroRemesa::finaliza(int remesa, Salida &salida, ResultadoFicheroRemesa &r)
{
    // The file must be in place before the remittance becomes E; if it cannot be written, the
    // remittance keeps its situation, although the collection pass has already run.
    if (QString error = salida.termina(); !error.isEmpty())
        return error;
    m_base.exec(QStringLiteral("UPDATE RecBan SET Sit = 'E' WHERE Codigo = :c"),
                {{QStringLiteral(":c"), remesa}});
    r.excluidos = excluidos(remesa);
    return {};
}

// Only charges at C are read, so the collection pass must come first. Receipt and mandate are
// inner joins because compruebaCargos has already required them; policy, insured object, insurer
// and product may be missing and give empty columns. columnas and juntas are pasted into the SQL
// as they are, and a juntas that is not empty must end in a blank, since the next join follows it
// directly.
void TFicheroRemesa::cargosCobrados(int remesa, const QString &columnas, const QString &juntas,
                                    const std::function<bool(const db::ResultSet &)> &pagina)
{
    db::readPages(
        m_base,
        QStringLiteral(
            "SELECT d.Codigo AS Cargo, r.Codigo AS Recibo, d.Importe, m.Titular, m.Nif, "
            "m.NumeroCuenta, m.FechaMandato, m.IDClienteMandato, p.Poliza AS NumPoliza, "
            "c.Compania AS NomCompania, pr.Ramo AS NomRamo, pat.MatRef, pat.Patrimonio, ") +
            columnas +
            QStringLiteral(" FROM RecBanD d INNER JOIN Recibo r ON r.Codigo = d.Recibo ") + juntas +
            QStringLiteral("LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza "
                           "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio "
                           "LEFT OUTER JOIN Compania c ON c.Codigo = r.Compania "
                           "LEFT OUTER JOIN Ramo pr ON pr.Codigo = r.Ramo "
                           "INNER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                           "WHERE d.RecBan = :r AND d.Sit = 'C'"),
        {{QStringLiteral(":r"), remesa}}, QStringLiteral("d.Codigo"), 0, kPagina, pagina);
}

ResultadoFicheroRemesa TFicheroRemesa::inicia(int remesa, bool sepa)
{
    ResultadoFicheroRemesa r;
    r.error = CompruebaSituacion(remesa);
    // The charges are checked only when the situation allows the run, which also keeps the first
    // refusal from being overwritten.
    if (r.ok())
        r.error = compruebaCargos(remesa, sepa);
    return r;
}

ResultadoFicheroRemesa TFicheroRemesa::GeneraNorma19(int remesa, const QString &destino)
{
    ResultadoFicheroRemesa r = inicia(remesa, false);
    if (!r.ok())
        return r;
    TRemesa reglas(m_base, m_cnt);
    // The collection pass uses the same date as this run, even when the caller has set another
    // than today's.
    reglas.hoy = hoy;
    reglas.PasoCobro(remesa);

    const db::ResultSet rb = m_base.select(
        QStringLiteral(
            "SELECT Fecha, Imputa, Entidad, Sucursal, Control, Cuenta, Sufijo FROM RecBan "
            "WHERE Codigo = :c"),
        {{QStringLiteral(":c"), remesa}});
    if (rb.rows.isEmpty()) {
        r.error = texto("Remesa banco no existe");
        return r;
    }
    PresentadorNorma19 p;
    p.nif = nif;
    p.nombre = nombre;
    p.empresa = empresa;
    p.telefono = telefono;
    p.email = email;
    p.fecha = rb.rows[0].value(0).toDate();
    p.imputa = rb.rows[0].value(1).toDate();
    p.entidad = rb.rows[0].value(2).toInt();
    p.sucursal = rb.rows[0].value(3).toInt();
    p.control = rb.rows[0].value(4).toInt();
    // Read as a double because a ten-digit account can exceed a 32-bit int, while a double holds
    // it exactly.
    p.cuenta = rb.rows[0].value(5).toDouble();
    p.sufijo = rb.rows[0].value(6).toInt();
    TNorma19 n19(p);

    Salida salida(destino);
    salida.escribe(n19.Cabecera());
    cargosCobrados(
        remesa,
        QStringLiteral(
            "r.RecCia, r.Efecto, r.Vto, r.Prima, r.Bonifica, r.Impuesto, r.Consorcio, "
            "r.RecExt AS Ips, r.Total, r.Tomador, cl.Cliente, cl.Via, cl.Direccion, cl.Postal, "
            "po.Poblacion AS NomPoblacion, pv.Provincia AS NomProvincia"),
        QStringLiteral("INNER JOIN Cliente cl ON cl.Codigo = r.Tomador "
                       "LEFT OUTER JOIN Poblacio po ON po.Codigo = cl.Poblacion "
                       "LEFT OUTER JOIN Provinci pv ON pv.Codigo = cl.Provincia "),
        [&](const db::ResultSet &rs) {
            for (int i = 0; i < rs.rows.size(); ++i) {
                const FilaResultado f(rs, i);
                AdeudoNorma19 a;
                a.recibo = f.entero("Recibo");
                a.importe = f.dinero("Importe");
                a.titular = f.texto("Titular");
                a.recCia = f.texto("RecCia");
                a.efecto = f.fecha("Efecto");
                a.vto = f.fecha("Vto");
                a.prima = f.dinero("Prima");
                a.bonifica = f.dinero("Bonifica");
                a.impuesto = f.dinero("Impuesto");
                a.consorcio = f.dinero("Consorcio");
                a.ips = f.dinero("Ips");
                a.total = f.dinero("Total");
                // The mandate may hold an IBAN or a domestic account; compruebaCargos has already
                // made sure that this yields 20 digits.
                a.cuenta = CuentaDomestica(f.texto("NumeroCuenta"));
                a.tomador = f.entero("Tomador");
                a.cliente = f.texto("Cliente");
                a.poliza = f.texto("NumPoliza");
                a.compania = f.texto("NomCompania");
                a.matRef = f.texto("MatRef");
                a.patrimonio = f.texto("Patrimonio");
                a.via = f.texto("Via");
                a.direccion = f.texto("Direccion");
                a.postal = f.texto("Postal");
                a.poblacion = f.texto("NomPoblacion");
                a.provincia = f.texto("NomProvincia");
                n19.AnadeAdeudo(a);
            }
            // Hands the page's records to the file before the next page is read, which keeps
            // memory use bounded.
            salida.escribe(n19.TomaAdeudos());
            return true;
        });
    // The totals come last because they sum the charges added in all the pages.
    salida.escribe(n19.Totales());
    r.adeudos = n19.Adeudos();
    r.centimos = n19.Centimos();
    // The two counts are filled even if the file cannot be put in place, so a caller has to look
    // at ok() first.
    r.error = finaliza(remesa, salida, r);
    return r;
}

ResultadoFicheroRemesa TFicheroRemesa::GeneraSepa(int remesa, const QString &destino)
{
    ResultadoFicheroRemesa r = inicia(remesa, true);
    if (!r.ok())
        return r;
    // Read before the collection pass, so a remittance that does not exist ends the run with
    // nothing collected.
    const db::ResultSet rb = m_base.select(
        QStringLiteral("SELECT IDTipoMandato, Imputa, Entidad, Sucursal, Control, Cuenta, Sufijo, "
                       "Pdc FROM RecBan WHERE Codigo = :c"),
        {{QStringLiteral(":c"), remesa}});
    if (rb.rows.isEmpty()) {
        r.error = texto("Remesa banco no existe");
        return r;
    }
    TRemesa reglas(m_base, m_cnt);
    reglas.hoy = hoy;
    reglas.PasoCobro(remesa);
    // Follows the collection pass and precedes the reading of the charges, which take their
    // sequence from PagoMandato.
    reglas.AsignaTiposSecuencia(remesa);

    const FilaResultado b(rb, 0);
    std::unique_ptr<TSepaCore> w;
    switch (b.entero("IDTipoMandato")) {
    case kSepaCore1:
        w = std::make_unique<TSepaCore1>();
        break;
    case kSepaB2B:
        w = std::make_unique<TSepaB2B>();
        break;
    default:
        w = std::make_unique<TSepaCore>();
    }
    // Numeric columns lose their leading zeros, so they are padded back: bank 49 becomes 0049 and
    // suffix 1 becomes 001.
    const QString ent = QStringLiteral("%1").arg(b.entero("Entidad"), 4, 10, QLatin1Char('0'));
    const QString suc = QStringLiteral("%1").arg(b.entero("Sucursal"), 4, 10, QLatin1Char('0'));
    const QString sufijo = QStringLiteral("%1").arg(b.entero("Sufijo"), 3, 10, QLatin1Char('0'));
    const QDate imputa = b.fecha("Imputa");
    w->AnadeCabeceraPresentador(nif, sufijo, nombre, ent, suc, remesa, hoy, hora);
    w->AnadeCabeceraAcreedor(nif, nombre, imputa,
                             b.texto("Pdc").toUpper() +
                                 TRemesa::CuentaCcc(b.entero("Entidad"), b.entero("Sucursal"),
                                                    b.entero("Control"), b.real("Cuenta")));
    Salida salida(destino);
    salida.escribe(w->TomaLineas());
    int sinSecuencia = 0; // the receipt of a charge without a sequence type
    cargosCobrados(remesa, QStringLiteral("d.PagoMandato"), {}, [&](const db::ResultSet &rs) {
        for (int i = 0; i < rs.rows.size(); ++i) {
            const FilaResultado f(rs, i);
            const int pago = f.entero("PagoMandato");
            // Stops at the first charge without a usable sequence. Its receipt number is kept for
            // the message, and answering false ends the reading.
            if (pago < 1 || pago > 4) {
                sinSecuencia = f.entero("Recibo");
                return false;
            }
            QString concepto = texto("Póliza: ") + f.texto("NumPoliza") + QLatin1Char(' ') +
                               f.texto("NomRamo") + QLatin1Char(' ') + f.texto("NomCompania");
            // An empty reference is skipped so that the text does not get two blanks in a row.
            if (!f.texto("MatRef").isEmpty())
                concepto += QLatin1Char(' ') + f.texto("MatRef");
            concepto += QLatin1Char(' ') + f.texto("Patrimonio");
            // The amount goes in cents and the account without blanks, the same form in which
            // compruebaCargos validated it.
            w->AnadeAdeudo(QString::number(f.entero("Recibo")),
                           QString::number(f.entero("IDClienteMandato")), f.fecha("FechaMandato"),
                           CentimosDe(f.dinero("Importe")), concepto,
                           sinBlancos(f.texto("NumeroCuenta")), f.texto("Titular"),
                           QString::fromLatin1(kSecuencias[pago]));
        }
        salida.escribe(w->TomaLineas());
        return true;
    });
    // Returns without calling termina or finaliza, so no file replaces the destination and the
    // remittance is not marked as sent.
    if (sinSecuencia) {
        // The file is not left behind: the destination keeps what it had.
        r.error = texto("No se puede generar la remesa, revise los recibos:\nRecibo nº ") +
                  QString::number(sinSecuencia) + texto(": sin tipo de secuencia.");
        return r;
    }
    // Totals close from the inside out: the creditor's charges of the date, then the creditor,
    // then the whole file. The date is the one given in the creditor's header.
    w->AnadeTotalFecha(w->Acreedor(), imputa);
    w->AnadeTotalAcreedor(w->Acreedor());
    w->AnadeTotalGeneral();
    salida.escribe(w->TomaLineas());
    r.adeudos = w->AdeudosFichero();
    r.centimos = w->ImporteFichero();
    r.error = finaliza(remesa, salida, r);
    return r;
}
