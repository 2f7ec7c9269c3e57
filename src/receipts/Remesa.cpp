/*
 * Moves bank charges (RecBanD) through the life of a remittance (RecBan) and keeps the receipts
 * behind them in step. Charges enter as "P", one by one or by a selection; the collection pass
 * turns them to "C" and adds them to the receipt's Cobrado, and a return turns them to "D" and
 * takes the amount back. Exclusion undoes whatever the charge had done before deleting it. The
 * methods share the database and an optional accounting object, whose entries are confirmed after
 * the database commit and cancelled when the write throws. Long passes work in pages, each
 * committed by itself, except the selection, which is one transaction.
 */
#include "Remesa.h"

#include "accounting/core/AsientoRemesa.h"
#include "accounting/core/DCnt.h"
#include "core/Moneda.h"
#include "core/Nif.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/ClaimRow.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/GroupedWrite.h"
#include "platform/db/WholeUnit.h"
#include "receipts/CicloCobAnu.h"

#include <QHash>

#include <QRegularExpression>
#include <memory>
#include <optional>

namespace {

QVariant v(Money m)
{
    return QVariant::fromValue(m);
}

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

// An invalid date becomes a null parameter, so the column is emptied.
QVariant fechaONulo(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Total - Entrega - Cobrado in the working currency.
Money saldo(Money total, Money entrega, Money cobrado)
{
    // The result can be negative, and callers test for that: Total 100, Entrega 20 and Cobrado 90
    // give -10.
    return MonedaAEuros(EurosAMoneda(total) - EurosAMoneda(entrega) - EurosAMoneda(cobrado));
}

// Rows a long pass reads and writes per page: each page's charges and receipts commit
// together, and a pass over thousands of charges neither pays a round trip per row nor
// holds them all in memory.
constexpr int kLote = 500;

} // namespace

// A zero code or an invalid date means no condition at all. The texts use the alias r, so the
// query they are added to must name Recibo that way. Both ends of a date range are included, and a
// receipt with a null date drops out as soon as one end is given.
void CondicionSeleccion::agregaComunes(int subagente, int compania, const QDate &efectoDesde,
                                       const QDate &efectoHasta, const QDate &cargoDesde,
                                       const QDate &cargoHasta)
{
    if (subagente != 0)
        agrega(QStringLiteral(" And r.SubAgente = :sub"), QStringLiteral(":sub"), subagente);
    if (compania != 0)
        agrega(QStringLiteral(" And r.Compania = :cia"), QStringLiteral(":cia"), compania);
    if (efectoDesde.isValid())
        agrega(QStringLiteral(" And r.Efecto >= :efd"), QStringLiteral(":efd"), efectoDesde);
    if (efectoHasta.isValid())
        agrega(QStringLiteral(" And r.Efecto <= :efh"), QStringLiteral(":efh"), efectoHasta);
    if (cargoDesde.isValid())
        agrega(QStringLiteral(" And r.FecCargo >= :fcd"), QStringLiteral(":fcd"), cargoDesde);
    if (cargoHasta.isValid())
        agrega(QStringLiteral(" And r.FecCargo <= :fch"), QStringLiteral(":fch"), cargoHasta);
}

CondicionSeleccion CondicionRecibosRemesa(const CriteriosSeleccion &c)
{
    CondicionSeleccion r;
    r.agregaComunes(c);
    // This condition needs Poliza in the query under the alias p, besides r for the receipt.
    if (!c.entidad.trimmed().isEmpty())
        r.agrega(QStringLiteral(" And p.Entidad = :ent"), QStringLiteral(":ent"),
                 c.entidad.trimmed().toInt());
    // The three markers are bound in every case, so the statement keeps one shape. A type that was
    // not chosen is bound as a blank, which stands in for its code: with production alone the list
    // is 'P', ' ', ' '.
    r.sql += QStringLiteral(" And r.TipRec IN (:t1, :t2, :t3)");
    r.params.push_back(
        {QStringLiteral(":t1"), c.produccion ? QStringLiteral("P") : QStringLiteral(" ")});
    r.params.push_back(
        {QStringLiteral(":t2"), c.cartera ? QStringLiteral("C") : QStringLiteral(" ")});
    r.params.push_back(
        {QStringLiteral(":t3"), c.suplementos ? QStringLiteral("S") : QStringLiteral(" ")});
    return r;
}

// The value 0, which a charge carries until AsignaTiposSecuencia gives it a type, falls in the
// default and shows as an empty text.
QString TextoPagoMandato(int pagoMandato)
{
    switch (pagoMandato) {
    case 1:
        return texto("Único");
    case 2:
        return QStringLiteral("Primero");
    case 3:
        return QStringLiteral("Recurrente");
    case 4:
        return texto("Último");
    default:
        return {};
    }
}

// cnt may be null. Operations that need an accounting entry deleted then refuse, and recording a
// return throws, while the rest work on the database alone.
TRemesa::TRemesa(db::Database &base, TDCnt *cnt) : m_base(base), m_cnt(cnt) {}

// Builds the 20-digit account number by padding each part with zeros: 12, 34, 5 and 678 give 0012
// 0034 05 0000000678 without the spaces. The account arrives as a double, which holds a ten-digit
// whole number exactly, and is cast to an integer so that no exponent or decimals reach the text.
QString TRemesa::CuentaCcc(int entidad, int sucursal, int control, double cuenta)
{
    return QStringLiteral("%1%2%3%4")
        .arg(entidad, 4, 10, QLatin1Char('0'))
        .arg(sucursal, 4, 10, QLatin1Char('0'))
        .arg(control, 2, 10, QLatin1Char('0'))
        .arg(static_cast<qint64>(cuenta), 10, 10, QLatin1Char('0'));
}

// Corrects the control digits and then the IBAN prefix of the current record. It sets fields and
// does not post them, so saving is left to the caller.
void TRemesa::CompletaCuenta(db::Dataset &rb)
{
    auto f = [&rb](const char *n) -> db::Field & { return rb.FieldByName(QString::fromLatin1(n)); };
    const QString ent = QStringLiteral("%1").arg(f("Entidad").AsInteger(), 4, 10, QLatin1Char('0'));
    const QString suc =
        QStringLiteral("%1").arg(f("Sucursal").AsInteger(), 4, 10, QLatin1Char('0'));
    const QString cta = QStringLiteral("%1").arg(static_cast<qint64>(f("Cuenta").AsFloat()), 10, 10,
                                                 QLatin1Char('0'));
    const QString dc = DigitosCuenta(ent, suc, cta);
    // An empty result from DigitosCuenta leaves the stored control digits as they are. Fields are
    // set only on a real difference, so a correct account is not marked as changed by this.
    if (!dc.isEmpty() && dc.toInt() != f("Control").AsInteger())
        f("Control").SetAsInteger(dc.toInt());
    // Control is read again from the field here, so the correction above must come first;
    // otherwise the IBAN digits would be worked out over the old control digits.
    const QString ccc = CuentaCcc(f("Entidad").AsInteger(), f("Sucursal").AsInteger(),
                                  f("Control").AsInteger(), f("Cuenta").AsFloat());
    // The comparison at the end is with the stored text and not with this capital version, so "es"
    // followed by correct digits is still rewritten in capitals.
    QString pdc = f("Pdc").AsString().toUpper();
    const QString iban = DigitosIban(pdc.left(2), ccc);
    if (!iban.isEmpty() && iban != pdc)
        pdc = iban;
    if (pdc != f("Pdc").AsString())
        f("Pdc").SetAsString(pdc);
}

// Each amount is converted to the working currency before it is added, and each sum is converted
// back once at the end. Charges of 10 in "P", 20 in "C" and 5 in "D" give a count of 3, a total of
// 35, 20 collected and 5 returned; pending ones show up in the total alone.
TotalesRemesa TRemesa::Totales(int remesa)
{
    TotalesRemesa t;
    const db::ResultSet rs =
        m_base.select(QStringLiteral("SELECT Importe, Sit FROM RecBanD WHERE RecBan = :r"),
                      {{QStringLiteral(":r"), remesa}});
    Money total, cobrado, devuelto;
    for (int i = 0; i < rs.rows.size(); ++i) {
        const Money m = EurosAMoneda(rs.money(i, 0));
        const QString sit = rs.rows[i].value(1).toString();
        total += m;
        if (sit == QLatin1String("C"))
            cobrado += m;
        else if (sit == QLatin1String("D"))
            devuelto += m;
    }
    t.numero = rs.rows.size();
    t.total = MonedaAEuros(total);
    t.cobrado = MonedaAEuros(cobrado);
    t.devuelto = MonedaAEuros(devuelto);
    return t;
}

QString TRemesa::Situacion(int remesa)
{
    return m_base
        .scalar(QStringLiteral("SELECT Sit FROM RecBan WHERE Codigo = :c"),
                {{QStringLiteral(":c"), remesa}})
        .toString();
}

// Returns an empty text when the remittance can be finished, or else the message to show.
// Collected and returned charges both count as resolved, so "C", "D", "P" is refused for its one
// pending charge.
QString TRemesa::CompruebaTerminar(int remesa)
{
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Count(*), SUM(CASE WHEN Sit = 'P' THEN 1 ELSE 0 END) FROM RecBanD "
                       "WHERE RecBan = :r"),
        {{QStringLiteral(":r"), remesa}});
    // The count is tested first because SUM over no rows is null, which would read as 0 pending
    // and let an empty remittance through.
    if (rs.rows.isEmpty() || rs.rows[0].value(0).toInt() == 0)
        return texto("No se puede terminar remesa, no se han incluido recibos.");
    if (rs.rows[0].value(1).toInt() > 0)
        return texto("No se puede terminar remesa, existen recibos pendientes.");
    return {};
}

// The accion text is an infinitive placed inside the message ("incluir", "excluir"). Any situation
// other than "E" or "T", an empty one included, allows the change.
QString TRemesa::CompruebaCambioCargos(int remesa, const QString &accion)
{
    const QString sit = Situacion(remesa);
    if (sit == QLatin1String("E"))
        return texto("Remesa enviada al cobro. No se pueden ") + accion + texto(" recibos.");
    if (sit == QLatin1String("T"))
        return texto("Remesa terminada. No se pueden ") + accion + texto(" recibos.");
    return {};
}

// A receipt that does not exist has a balance of zero, which makes ModificaImporte refuse whatever
// amount is typed for it.
Money TRemesa::SaldoRecibo(int recibo)
{
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Total, Entrega, Cobrado FROM Recibo WHERE Codigo = :c"),
        {{QStringLiteral(":c"), recibo}});
    if (rs.rows.isEmpty())
        return {};
    return saldo(rs.money(0, 0), rs.money(0, 1), rs.money(0, 2));
}

// Adds one receipt as a pending charge for its whole balance. An empty text means it was inserted;
// any other is the reason it was not, and the first failed check decides which one the user sees.
QString TRemesa::Incluye(int remesa, int recibo)
{
    const QString cambio = CompruebaCambioCargos(remesa, QStringLiteral("incluir"));
    if (!cambio.isEmpty())
        return cambio;
    const int tipo =
        m_base
            .scalar(QStringLiteral("SELECT IDTipoMandato FROM RecBan WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), remesa}})
            .toInt();
    const db::ResultSet rs = m_base.select(
        QStringLiteral(
            "SELECT r.Codigo, r.Total, r.Cobrado, r.Entrega, r.SitS, r.CobBan, r.CobCia, "
            "p.IDClienteMandato, m.IDTipoMandato, m.Cancelado FROM Recibo r "
            "INNER JOIN Poliza p ON p.Codigo = r.Poliza "
            "INNER JOIN CliMan m ON m.IDClienteMandato = p.IDClienteMandato "
            "WHERE r.Codigo = :c"),
        {{QStringLiteral(":c"), recibo}});
    // The inner joins yield no row when the receipt, its policy or the mandate row is missing, so
    // a policy with a null mandate also ends here.
    if (rs.rows.isEmpty())
        return texto("No se puede incluir este recibo en remesa.");
    const QVector<QVariant> &f = rs.rows[0];
    const int mandato = f.value(7).toInt();
    if (mandato == 0)
        return texto("Póliza no tiene mandato bancario asignado.");
    // The mandate must be of the same type as the remittance, since all its charges are gathered
    // under one type.
    if (f.value(8).toInt() != tipo)
        return texto("Mandato bancario asignado en póliza no es válido para esta remesa.");
    if (f.value(9).toBool())
        return texto("Mandato bancario asignado en póliza está cancelado.");
    // The query returns Cobrado before Entrega, hence the indexes 1, 3, 2 to match the parameters
    // of saldo.
    const Money pendiente = saldo(rs.money(0, 1), rs.money(0, 3), rs.money(0, 2));
    if (pendiente <= Money())
        return texto("Recibo no tiene saldo pendiente.");
    if (f.value(4).toString() != QLatin1String("P"))
        return texto("Recibo NO está pendiente.");
    if (f.value(6).toBool())
        return texto("Recibo cobro compañía no se puede incluir en remesa de banco.");
    if (!f.value(5).toBool())
        return texto("Recibo no es cobro remesa banco.");
    // The amount is a copy of the balance at this moment and does not follow later changes of the
    // receipt. PagoMandato starts at 0, the value AsignaTiposSecuencia looks for.
    m_base.exec(
        QStringLiteral("INSERT INTO RecBanD (RecBan, Recibo, IDClienteMandato, Importe, Sit, "
                       "ImpDev, PagoMandato) VALUES (:r, :rec, :m, :i, 'P', :d, 0)"),
        {{QStringLiteral(":r"), remesa},
         {QStringLiteral(":rec"), recibo},
         {QStringLiteral(":m"), mandato},
         {QStringLiteral(":i"), v(pendiente)},
         {QStringLiteral(":d"), v(Money())}});
    return {};
}

// Removes one charge, first undoing its effect: a collected one gives its amount back to the
// receipt, and a returned one loses its accounting entry. A pending charge has neither and is
// simply deleted.
QString TRemesa::Excluye(int cargo)
{
    const db::ResultSet c = m_base.select(
        QStringLiteral(
            "SELECT RecBan, Recibo, Importe, Sit, FecDev FROM RecBanD WHERE Codigo = :c"),
        {{QStringLiteral(":c"), cargo}});
    if (c.rows.isEmpty())
        return texto("No se han seleccionado recibos.");
    const QString cambio =
        CompruebaCambioCargos(c.rows[0].value(0).toInt(), QStringLiteral("excluir"));
    if (!cambio.isEmpty())
        return cambio;
    const int recibo = c.rows[0].value(1).toInt();
    const Money importe = c.money(0, 2);
    const QString sit = c.rows[0].value(3).toString();
    const QDate fecDev = c.rows[0].value(4).toDate();

    db::ResultSet r;
    // The receipt is needed only for a collected charge, because a return already took its amount
    // off the receipt in CambiaEstadoCargo. Reading it before the transaction lets a missing
    // receipt stop the exclusion with nothing changed.
    if (sit == QLatin1String("C")) {
        r = m_base.select(QStringLiteral("SELECT Cobrado, SitS, SitA, FecCargo FROM Recibo "
                                         "WHERE Codigo = :c"),
                          {{QStringLiteral(":c"), recibo}});
        if (r.rows.isEmpty())
            return QStringLiteral(" "); // stops without a message
    }
    if (sit == QLatin1String("D") && fecDev.isValid()) {
        // EliminaAsientoDocumento reports failure with a true result. Without accounting the
        // charge is kept too, as its entry would be left with no document behind it.
        if (!m_cnt || m_cnt->EliminaAsientoDocumento(QStringLiteral("SDB"), cargo, fecDev))
            return texto("Asiento devolución NO descontabilizado.");
    }
    try {
        db::Transaction tx(m_base);
        if (sit == QLatin1String("C")) {
            const QDate fecCargo = r.rows[0].value(3).toDate();
            // Each side goes back to "P" only from "C". A side that has moved on to another
            // situation, such as the settled "L", keeps it and its date.
            const bool cambiaS = r.rows[0].value(1).toString() == QLatin1String("C");
            const bool cambiaA = r.rows[0].value(2).toString() == QLatin1String("C");
            // Only this charge's amount is taken off: with 100 collected and a charge of 40, the
            // receipt keeps 60 as collected.
            db::Params p{{QStringLiteral(":cob"), v(RestaEnMoneda(r.money(0, 0), importe))},
                         {QStringLiteral(":c"), recibo}};
            QString set = QStringLiteral("Cobrado = :cob");
            if (cambiaS) {
                set += QStringLiteral(", SitS = 'P', FSitS = :fs");
                p.push_back({QStringLiteral(":fs"), fechaONulo(fecCargo)});
            }
            if (cambiaA) {
                set += QStringLiteral(", SitA = 'P', FSitA = :fa");
                p.push_back({QStringLiteral(":fa"), fechaONulo(fecCargo)});
            }
            m_base.exec(QStringLiteral("UPDATE Recibo SET ") + set +
                            QStringLiteral(" WHERE Codigo = :c"),
                        p);
        }
        m_base.exec(QStringLiteral("DELETE FROM RecBanD WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), cargo}});
        tx.commit();
        // The accounting is confirmed after the commit, so a failed database write can still
        // cancel the entry's deletion in the handler below.
        if (m_cnt)
            m_cnt->ConfirmaApuntes();
    } catch (...) {
        if (m_cnt)
            m_cnt->CancelaApuntes();
        throw;
    }
    return {};
}

QString TRemesa::ExcluyeTodos(int remesa)
{
    const QString cambio = CompruebaCambioCargos(remesa, QStringLiteral("excluir"));
    if (!cambio.isEmpty())
        return cambio;
    if (m_base
            .scalar(QStringLiteral("SELECT Codigo FROM RecBanD WHERE RecBan = :r"),
                    {{QStringLiteral(":r"), remesa}})
            .isNull())
        return texto("No se han seleccionado recibos.");
    // A collected charge whose receipt is no longer collected stops the exclusion: the
    // charges before it are excluded, it and those after it stay.
    const db::ResultSet tope = m_base.select(
        QStringLiteral("SELECT d.Codigo, d.Recibo FROM RecBanD d "
                       "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "WHERE d.RecBan = :r AND d.Sit = 'C' AND (r.SitS IS NULL OR r.SitS <> 'C') "
                       "ORDER BY d.Codigo"),
        {{QStringLiteral(":r"), remesa}});
    QString parada;
    db::Params filtro{{QStringLiteral(":r"), remesa}};
    QString condicion = QStringLiteral("WHERE d.RecBan = :r");
    if (!tope.rows.isEmpty()) {
        parada = texto("Recibo nº ") + QString::number(tope.rows[0].value(1).toInt()) +
                 texto(" no está cobrado.");
        condicion += QStringLiteral(" AND d.Codigo < :tope");
        filtro.push_back({QStringLiteral(":tope"), tope.rows[0].value(0)});
    }

    // A page of charges at a time, each page one unit with the return entries it deletes:
    // the collected receipts given back their amounts in one statement, the charges deleted
    // in another. A receipt another workstation changed since the page was read keeps its
    // charge, listed at the end.
    db::GroupedUpdate recibos(
        m_base, QStringLiteral("Recibo"), QStringLiteral("Codigo"),
        {QStringLiteral("Cobrado"), QStringLiteral("SitS"), QStringLiteral("FSitS"),
         QStringLiteral("SitA"), QStringLiteral("FSitA")},
        {QStringLiteral("Cobrado"), QStringLiteral("SitS"), QStringLiteral("SitA")});
    QStringList cambiadosPorOtro;
    QString mensaje;
    db::readPages(
        m_base,
        QStringLiteral("SELECT d.Codigo, d.Recibo, d.Importe, d.Sit, d.FecDev, r.Codigo, "
                       "r.Cobrado, r.SitS, r.FSitS, r.SitA, r.FSitA, r.FecCargo "
                       "FROM RecBanD d LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo ") +
            condicion,
        filtro, QStringLiteral("d.Codigo"), 0, kLote, [&](const db::ResultSet &rs) {
            // The receipt as this page has left it so far. Two charges of 30 and 70 on a receipt
            // with 100 collected take it to 70 and then to 0; without this the second would start
            // from 100 again.
            struct Estado
            {
                Money cobrado;
                QVariant sitS, fSitS, sitA, fSitA;
            };
            QHash<int, Estado> escritos;
            QHash<int, QVector<qint64>> cargosDe; // charges that wait on their receipt
            QVector<qint64> libres;               // charges deleted whatever happens
            try {
                for (int i = 0; i < rs.rows.size(); ++i) {
                    const QVector<QVariant> &f = rs.rows[i];
                    const qint64 cargo = f.value(0).toLongLong();
                    const QString sit = f.value(3).toString();
                    const QDate fecDev = f.value(4).toDate();
                    if (sit == QLatin1String("D") && fecDev.isValid()) {
                        // A failed deletion of an entry drops the whole current page: its
                        // accounting changes are cancelled and its queued receipts discarded.
                        // Pages before it are already committed and stay excluded.
                        if (!m_cnt || m_cnt->EliminaAsientoDocumento(QStringLiteral("SDB"),
                                                                     int(cargo), fecDev)) {
                            if (m_cnt)
                                m_cnt->CancelaApuntes();
                            recibos.clear();
                            mensaje = texto("Asiento devolución NO descontabilizado.");
                            return false;
                        }
                    }
                    // A charge that is not collected, or whose receipt is gone, has no amount to
                    // give back, so its deletion does not depend on any receipt being written.
                    if (sit != QLatin1String("C") || f.value(5).isNull()) {
                        libres << cargo;
                        continue;
                    }
                    const int recibo = f.value(5).toInt();
                    Estado e{rs.money(i, 6), f.value(7), f.value(8), f.value(9), f.value(10)};
                    if (auto it = escritos.constFind(recibo); it != escritos.constEnd())
                        e = *it;
                    const QVariant fecCargo = fechaONulo(f.value(11).toDate());
                    e.cobrado = RestaEnMoneda(e.cobrado, rs.money(i, 2));
                    if (e.sitS.toString() == QLatin1String("C")) {
                        e.sitS = QStringLiteral("P");
                        e.fSitS = fecCargo;
                    }
                    if (e.sitA.toString() == QLatin1String("C")) {
                        e.sitA = QStringLiteral("P");
                        e.fSitA = fecCargo;
                    }
                    escritos.insert(recibo, e);
                    // The new values carry what earlier charges of the page did, while the last
                    // list holds the values read from the database, since those are what the row
                    // still contains until the page is sent.
                    recibos.add(recibo, {v(e.cobrado), e.sitS, e.fSitS, e.sitA, e.fSitA},
                                {f.value(6), f.value(7), f.value(9)});
                    cargosDe[recibo] << cargo;
                }
                db::WholeUnit unidad(m_base);
                db::Transaction tx(m_base);
                // The receipts go first because the result decides which charges may be deleted.
                // Deleting the charge of a receipt that was not written would leave its amount
                // collected with nothing to explain it.
                const QSet<qint64> cambiados = recibos.send();
                for (auto it = cargosDe.cbegin(); it != cargosDe.cend(); ++it) {
                    if (cambiados.contains(it.key()))
                        cambiadosPorOtro << QString::number(it.key());
                    else
                        for (qint64 c : it.value())
                            libres << c;
                }
                // Both statements belong to one transaction, so the amounts given back and the
                // deleted charges are saved together or not at all.
                db::deleteRows(m_base, QStringLiteral("RecBanD"), QStringLiteral("Codigo"), libres);
                tx.commit();
                if (m_cnt)
                    m_cnt->ConfirmaApuntes();
            } catch (...) {
                // The queue outlives the page, so its contents are discarded before the error goes
                // on to the caller.
                recibos.clear();
                if (m_cnt)
                    m_cnt->CancelaApuntes();
                throw;
            }
            return true;
        });
    // One message is returned at most: an accounting failure hides the stop at an uncollected
    // receipt, and that one hides the list of receipts changed by others.
    if (!mensaje.isEmpty())
        return mensaje;
    if (!parada.isEmpty())
        return parada;
    if (!cambiadosPorOtro.isEmpty())
        return texto("No se han excluido los recibos modificados por otro usuario: nº ") +
               cambiadosPorOtro.join(QStringLiteral(", ")) + QLatin1Char('.');
    return {};
}

// Changes the amount of a charge within the receipt's current balance, read again here and not
// taken from the charge. An empty text means it was saved.
QString TRemesa::ModificaImporte(int cargo, const QString &textoImporte)
{
    const db::ResultSet c =
        m_base.select(QStringLiteral("SELECT RecBan, Recibo FROM RecBanD WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), cargo}});
    if (c.rows.isEmpty())
        return texto("No se han seleccionado recibos.");
    const QString cambio =
        CompruebaCambioCargos(c.rows[0].value(0).toInt(), QStringLiteral("incluir"));
    if (!cambio.isEmpty())
        return cambio;
    const Money pendiente = SaldoRecibo(c.rows[0].value(1).toInt());
    Money importe;
    // The text is tried with LeeImporte first and with Money::parse after it; the amount is
    // refused only when neither can read it.
    if (!LeeImporte(textoImporte.trimmed(), &importe) &&
        !Money::parse(textoImporte.trimmed(), &importe))
        return texto("Importe no válido.");
    // Rounding comes before the limits, so they test the amount that is stored. Against a balance
    // of 50.00, 50.004 becomes 50.00 and is accepted, while 0.004 becomes zero and is refused.
    importe = importe.roundedCents();
    if (importe > pendiente)
        return texto("Importe no puede ser mayor que el saldo pendiente.");
    // A charge of nothing, or a negative one, would be sent to the bank as a debit.
    if (importe <= Money())
        return texto("Importe debe ser mayor que cero.");
    m_base.exec(QStringLiteral("UPDATE RecBanD SET Importe = :i WHERE Codigo = :c"),
                {{QStringLiteral(":i"), v(importe)}, {QStringLiteral(":c"), cargo}});
    return {};
}

// Fills an empty remittance with a charge for each selected receipt that has a balance. It returns
// the number of charges written, or kYaTieneCargos or kSinRecibos when there was nothing to do;
// avance may be empty.
int TRemesa::AnadeSeleccion(int remesa, const CondicionSeleccion &condicion,
                            const std::function<void(int, int)> &avance)
{
    const int tipo =
        m_base
            .scalar(QStringLiteral("SELECT IDTipoMandato FROM RecBan WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), remesa}})
            .toInt();
    db::Params p{{QStringLiteral(":cobcia"), false},
                 {QStringLiteral(":cobban"), true},
                 {QStringLiteral(":cancel"), false},
                 {QStringLiteral(":tipo"), tipo}};
    p += condicion.params;
    // The same text serves the count and the paged read, so the progress total and the rows come
    // from one condition. The selection's own conditions rely on the aliases r and p given here.
    const QString desde =
        QStringLiteral(" FROM Recibo r "
                       "INNER JOIN Poliza p ON p.Codigo = r.Poliza "
                       "INNER JOIN CliMan m ON m.IDClienteMandato = p.IDClienteMandato "
                       "WHERE r.SitS = 'P' And r.CobCia = :cobcia And r.CobBan = :cobban "
                       "AND m.Cancelado = :cancel AND m.IDTipoMandato = :tipo") +
        condicion.sql;
    // One selection of a remittance at a time: another workstation's is told whose it is.
    const db::HeldRecord seleccionando(m_base, QStringLiteral("RecBan"), QString::number(remesa));
    // The total only for the progress shown: the rows themselves are read a page at a time.
    const int n = avance ? m_base.scalar(QStringLiteral("SELECT Count(*)") + desde, p).toInt() : 0;
    // The selection is one unit: a failure leaves the remittance without any of its charges.
    db::WholeUnit unidad(m_base);
    db::Transaction tx(m_base);
    // The remittance is taken for this unit; charges found then are another workstation's
    // selection, committed since this one's window looked.
    db::claimRow(m_base, QStringLiteral("RecBan"), QStringLiteral("Codigo = Codigo"),
                 QStringLiteral("Codigo = :c"), {{QStringLiteral(":c"), remesa}});
    // Leaving here, or with kSinRecibos further down, skips the commit, so the unit ends without
    // writing charges.
    if (!m_base
             .scalar(QStringLiteral("SELECT Codigo FROM RecBanD WHERE RecBan = :r"),
                     {{QStringLiteral(":r"), remesa}})
             .isNull())
        return kYaTieneCargos;
    db::BulkWriter w(m_base, QStringLiteral("RecBanD"),
                     {QStringLiteral("RecBan"), QStringLiteral("Recibo"),
                      QStringLiteral("IDClienteMandato"), QStringLiteral("Importe"),
                      QStringLiteral("Sit"), QStringLiteral("ImpDev"),
                      QStringLiteral("PagoMandato")});
    w.setRowsPerStatement(kLote);
    int i = 0;
    const int leidos = db::readPages(
        m_base,
        QStringLiteral("SELECT r.Codigo, r.Total, r.Cobrado, r.Entrega, p.IDClienteMandato") +
            desde,
        p, QStringLiteral("r.Codigo"), 0, kLote, [&](const db::ResultSet &rs) {
            for (int f = 0; f < rs.rows.size(); ++f) {
                const Money s = saldo(rs.money(f, 1), rs.money(f, 3), rs.money(f, 2));
                // The query does not filter by balance, so receipts with nothing left to collect
                // are discarded here. They still advance the progress, which counts rows read and
                // not charges written.
                if (s > Money())
                    w.add({remesa, rs.rows[f].value(0), rs.rows[f].value(4),
                           QVariant::fromValue(s.toDouble()), QStringLiteral("P"), 0.0, 0});
                if (avance)
                    avance(++i, std::max(n, i));
            }
            return true;
        });
    // This result means that no receipt matched. When some matched but none had a balance, the
    // method goes on and returns the writer's count.
    if (leidos == 0)
        return kSinRecibos;
    // Rows still held by the writer must be sent before the commit to be part of the same
    // transaction.
    w.finish();
    tx.commit();
    return int(w.count());
}

// Gives the receipt of the first charge, by charge code, whose mandate is cancelled, or 0 when
// there is none.
int TRemesa::ReciboMandatoCancelado(int remesa)
{
    return m_base
        .scalar(QStringLiteral("SELECT d.Recibo FROM RecBanD d "
                               "INNER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                               "WHERE d.RecBan = :r AND m.Cancelado = :t ORDER BY d.Codigo"),
                {{QStringLiteral(":r"), remesa}, {QStringLiteral(":t"), true}})
        .toInt();
}

// The date is the effect date plus the insurer's LiqDia days, but not earlier than hoy. An effect
// of 1 March with 30 days gives 31 March when hoy is 10 March, and 15 April when hoy is 15 April.
// An unknown insurer or an invalid effect date gives hoy.
QDate TRemesa::FechaCobroCompania(int compania, const QDate &efecto)
{
    const db::ResultSet rs =
        m_base.select(QStringLiteral("SELECT LiqDia FROM Compania WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), compania}});
    if (rs.rows.isEmpty() || !efecto.isValid())
        return hoy;
    const QDate d = efecto.addDays(rs.rows[0].value(0).toInt());
    return hoy > d ? hoy : d;
}

// Collects the pending charges of a remittance: each amount is added to its receipt, and a receipt
// left with no balance becomes collected. Charges that cannot be applied stay "P", which later
// makes CompruebaTerminar refuse to finish the remittance.
void TRemesa::PasoCobro(int remesa)
{
    const QDate imputa = m_base
                             .scalar(QStringLiteral("SELECT Imputa FROM RecBan WHERE Codigo = :c"),
                                     {{QStringLiteral(":c"), remesa}})
                             .toDate();
    // A receipt is written only while it still holds what the page read; one changed by
    // another workstation meanwhile keeps its charges pending, listed with the file.
    db::GroupedUpdate recibos(
        m_base, QStringLiteral("Recibo"), QStringLiteral("Codigo"),
        {QStringLiteral("Cobrado"), QStringLiteral("SitS"), QStringLiteral("FSitS"),
         QStringLiteral("SitA"), QStringLiteral("FSitA")},
        {QStringLiteral("Cobrado"), QStringLiteral("SitS"), QStringLiteral("FSitS"),
         QStringLiteral("SitA"), QStringLiteral("FSitA"), QStringLiteral("Total"),
         QStringLiteral("Entrega")});
    // The charges are written without comparing earlier values; whether one is written at all
    // depends on its receipt having been accepted.
    db::GroupedUpdate cargos(
        m_base, QStringLiteral("RecBanD"), QStringLiteral("Codigo"),
        {QStringLiteral("Sit"), QStringLiteral("ImpDev"), QStringLiteral("FecDev")});
    QHash<int, std::optional<int>> liqDia; // of each insurer, read once
    const auto fechaCompania = [&](int compania, const QDate &efecto) {
        // An insurer that does not exist is remembered as an empty optional, so it is not looked
        // up again for each of its receipts.
        auto it = liqDia.find(compania);
        if (it == liqDia.end()) {
            const db::ResultSet rs =
                m_base.select(QStringLiteral("SELECT LiqDia FROM Compania WHERE Codigo = :c"),
                              {{QStringLiteral(":c"), compania}});
            it = liqDia.insert(compania, rs.rows.isEmpty()
                                             ? std::nullopt
                                             : std::optional<int>(rs.rows[0].value(0).toInt()));
        }
        // The leading :: calls the free function that takes the days already read, not the method
        // of the same name, which would query the insurer each time.
        return ::FechaCobroCompania(hoy, efecto, *it);
    };
    db::readPages(
        m_base,
        QStringLiteral("SELECT d.Codigo, d.Recibo, d.Importe, r.Codigo, r.SitS, r.SitA, r.Total, "
                       "r.Entrega, r.Cobrado, r.Compania, r.Efecto, r.FSitS, r.FSitA "
                       "FROM RecBanD d LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "WHERE d.RecBan = :r AND d.Sit = 'P'"),
        {{QStringLiteral(":r"), remesa}}, QStringLiteral("d.Codigo"), 0, kLote,
        [&](const db::ResultSet &rs) {
            // What this page has already given a receipt charged twice.
            struct Estado
            {
                QString sitS;
                QVariant fSitS, sitA, fSitA;
                Money cobrado;
            };
            QHash<int, Estado> escritos;
            QHash<int, QVector<int>> cargosDe;
            for (int i = 0; i < rs.rows.size(); ++i) {
                const QVector<QVariant> &f = rs.rows[i];
                if (!f.value(3).isValid() || f.value(3).isNull())
                    continue;
                const int recibo = f.value(3).toInt();
                Estado e{f.value(4).toString(), f.value(11), f.value(5), f.value(12),
                         rs.money(i, 8)};
                if (auto it = escritos.constFind(recibo); it != escritos.constEnd())
                    e = *it;
                // A receipt whose customer side is not pending takes no charge. This includes one
                // that an earlier charge of the page has just completed: its second charge is
                // skipped and stays pending.
                if (e.sitS != QLatin1String("P"))
                    continue;
                const Money importe = rs.money(i, 2);
                const Money cobrado = SumaEnMoneda(e.cobrado, importe);
                // The balance is worked out as if the charge were applied. With Total 100 and 80
                // already collected, a charge of 30 gives -10 and is skipped, one of 20 gives 0
                // and completes the receipt, and one of 10 raises Cobrado but leaves the receipt
                // pending.
                const Money pendiente = saldo(rs.money(i, 6), rs.money(i, 7), cobrado);
                if (pendiente < Money())
                    continue;
                if (pendiente.isZero()) {
                    // The insurer side follows only if it has a situation and is not settled ("L"
                    // or "B"). Its date comes from the insurer's days, while the customer side
                    // takes the remittance's Imputa date.
                    const QString sitA = f.value(5).toString();
                    if (!sitA.isEmpty() && sitA != QLatin1String("L") &&
                        sitA != QLatin1String("B")) {
                        e.sitA = QStringLiteral("C");
                        e.fSitA =
                            fechaONulo(fechaCompania(f.value(9).toInt(), f.value(10).toDate()));
                    }
                    e.sitS = QStringLiteral("C");
                    e.fSitS = fechaONulo(imputa);
                }
                e.cobrado = cobrado;
                escritos.insert(recibo, e);
                // Both lists must follow the column order given when recibos was built. The second
                // holds the page's own values, Total and Entrega among them, because the balance
                // above is valid only while those have not changed.
                recibos.add(recibo, {v(cobrado), e.sitS, e.fSitS, e.sitA, e.fSitA},
                            {f.value(8), f.value(4), f.value(11), f.value(5), f.value(12),
                             f.value(6), f.value(7)});
                cargosDe[recibo] << f.value(0).toInt();
            }
            if (recibos.pending() == 0)
                return true;
            // Each page's charges and their receipts commit together.
            db::WholeUnit unidad(m_base);
            db::Transaction tx(m_base);
            // Receipts are sent before charges so that a charge becomes "C" only if its amount
            // really reached the receipt.
            const QSet<qint64> cambiados = recibos.send();
            for (auto it = cargosDe.cbegin(); it != cargosDe.cend(); ++it)
                if (!cambiados.contains(it.key()))
                    for (int cargo : it.value())
                        cargos.add(cargo, {QStringLiteral("C"), v(Money()), QVariant()});
            cargos.send();
            tx.commit();
            return true;
        });
}

namespace {

// Derives the next type from the highest one the mandate has had. With tipoPago 1, 0 gives 1. With
// tipoPago 2, 0 gives 2, 2 gives 3, and 3 stays 3. Any other tipoPago returns the maximum
// unchanged, so a mandate with no earlier type stays at 0.
int tipoSecuencia(int maximo, int tipoPago)
{
    if (tipoPago == 1)
        return maximo == 0 ? 1 : maximo;
    if (tipoPago == 2) {
        if (maximo == 0)
            return 2;
        if (maximo == 2)
            return 3;
        return maximo;
    }
    return maximo;
}

} // namespace

// The maximum covers the mandate's charges in every remittance. A mandate without charges gives
// null, which reads as 0 and starts the sequence.
int TRemesa::SiguienteTipoSecuencia(int mandato, int tipoPago)
{
    const int m = m_base
                      .scalar(QStringLiteral("SELECT MAX(PagoMandato) AS PagoMandato FROM RecBanD "
                                             "WHERE IDClienteMandato = :m"),
                              {{QStringLiteral(":m"), mandato}})
                      .toInt();
    return tipoSecuencia(m, tipoPago);
}

// Gives a type to the charges that still have none, so running it again leaves those already
// assigned as they were. Remittances of type kNorma19 carry no sequence and are left alone.
void TRemesa::AsignaTiposSecuencia(int remesa)
{
    const int tipo =
        m_base
            .scalar(QStringLiteral("SELECT IDTipoMandato FROM RecBan WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), remesa}})
            .toInt();
    if (tipo == kNorma19)
        return;
    // PagoMandato is also the compared column, so a charge that was given a type after the page
    // was read is not overwritten.
    db::GroupedUpdate cargos(m_base, QStringLiteral("RecBanD"), QStringLiteral("Codigo"),
                             {QStringLiteral("PagoMandato")}, {QStringLiteral("PagoMandato")});
    db::readPages(
        m_base,
        QStringLiteral("SELECT d.Codigo, d.IDClienteMandato, m.IDTipoPago, d.PagoMandato "
                       "FROM RecBanD d "
                       "LEFT OUTER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                       "WHERE d.RecBan = :r AND (d.PagoMandato = 0 OR d.PagoMandato IS NULL)"),
        {{QStringLiteral(":r"), remesa}}, QStringLiteral("d.Codigo"), 0, kLote,
        [&](const db::ResultSet &rs) {
            // The highest type of each mandate of the page over every remittance, kept up to
            // date as the charges are given theirs, so that a second charge sees the first.
            QHash<int, int> maximos;
            QStringList marcas;
            db::Params p;
            for (const auto &f : rs.rows) {
                const int mandato = f.value(1).toInt();
                // A mandate repeated in the page gets one marker only; the 0 stored for it holds
                // until the query below brings its maximum.
                if (maximos.contains(mandato))
                    continue;
                maximos.insert(mandato, 0);
                marcas << QStringLiteral(":m%1").arg(p.size());
                p.push_back({marcas.last(), mandato});
            }
            const db::ResultSet mx = m_base.select(
                QStringLiteral("SELECT IDClienteMandato, MAX(PagoMandato) FROM RecBanD WHERE "
                               "IDClienteMandato IN (%1) GROUP BY IDClienteMandato")
                    .arg(marcas.join(QStringLiteral(", "))),
                p);
            for (const auto &f : mx.rows)
                maximos.insert(f.value(0).toInt(), f.value(1).toInt());
            for (const auto &f : rs.rows) {
                const int mandato = f.value(1).toInt();
                // Two new charges of one mandate with tipoPago 2 get 2 and 3, because the maximum
                // is raised after the first. A result of 0 means there is no type to give, and the
                // charge is not touched.
                const int nuevo = tipoSecuencia(maximos.value(mandato), f.value(2).toInt());
                if (nuevo == 0)
                    continue;
                cargos.add(f.value(0).toInt(), {nuevo}, {f.value(3)});
                maximos.insert(mandato, qMax(maximos.value(mandato), nuevo));
            }
            db::WholeUnit unidad(m_base);
            db::Transaction tx(m_base);
            cargos.send();
            tx.commit();
            return true;
        });
}

// Moves a charge to collected or returned and carries the change to its receipt and to the
// accounting. It returns false when nothing changes or a step is refused, and true once both rows
// are saved. The accounting is dealt with before the database, so a refusal there leaves receipt
// and charge untouched.
bool TRemesa::CambiaEstadoCargo(int cargo, const QString &sit, const QDate &fecDevDada,
                                Money impDev)
{
    const db::ResultSet c = m_base.select(
        QStringLiteral("SELECT RecBan, Recibo, Importe, Sit, FecDev, ImpDev FROM RecBanD "
                       "WHERE Codigo = :c"),
        {{QStringLiteral(":c"), cargo}});
    if (c.rows.isEmpty())
        return false;
    const int remesa = c.rows[0].value(0).toInt();
    const int recibo = c.rows[0].value(1).toInt();
    const Money importe = c.money(0, 2);
    const QString antes = c.rows[0].value(3).toString();
    const QDate fecAntes = c.rows[0].value(4).toDate();
    const Money impAntes = c.money(0, 5);
    // The date is settled before the comparison with the stored one: a return without a date takes
    // hoy, and a collected charge has none.
    QDate fecDev = fecDevDada;
    if (sit == QLatin1String("D") && !fecDev.isValid())
        fecDev = hoy;
    if (sit == QLatin1String("C"))
        fecDev = {};
    // The return's charges count too: a changed amount would otherwise be dropped.
    if (sit == antes && fecDev == fecAntes && (sit != QLatin1String("D") || impDev == impAntes))
        return false;
    if (sit != QLatin1String("C") && sit != QLatin1String("D"))
        return false;

    // Receipt and remittance are both read before any change, so a missing one ends the call with
    // no accounting touched.
    const db::ResultSet r = m_base.select(
        QStringLiteral("SELECT Cobrado, SitS, SitA, Total, Entrega, Efecto, SubAgente FROM Recibo "
                       "WHERE Codigo = :c"),
        {{QStringLiteral(":c"), recibo}});
    const db::ResultSet rb =
        m_base.select(QStringLiteral("SELECT Imputa, Cta FROM RecBan WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), remesa}});
    if (r.rows.isEmpty() || rb.rows.isEmpty())
        return false;
    Money cobrado = r.money(0, 0);
    QString sitS = r.rows[0].value(1).toString(), sitA = r.rows[0].value(2).toString();
    QVariant fSitS, fSitA; // invalid: unchanged
    const QDate imputa = rb.rows[0].value(0).toDate();
    const QDate efecto = r.rows[0].value(5).toDate();

    if (sit == QLatin1String("C")) {
        // The amount is added only when the charge was not already collected; otherwise saving it
        // again as "C" would count it twice.
        if (sit != antes)
            cobrado = SumaEnMoneda(cobrado, importe);
        // A balance of zero or less completes the receipt. With Total 100 and 60 collected, a
        // returned charge of 40 set back to "C" reaches 100, and each side still at "P" becomes
        // "C" with the Imputa date.
        if (saldo(r.money(0, 3), r.money(0, 4), cobrado) <= Money()) {
            if (sitS == QLatin1String("P")) {
                sitS = QStringLiteral("C");
                fSitS = fechaONulo(imputa);
            }
            if (sitA == QLatin1String("P")) {
                sitA = QStringLiteral("C");
                fSitA = fechaONulo(imputa);
            }
        }
        // A charge that had been returned has an entry for it, which must go before the charge
        // counts as collected. If it cannot be deleted, the charge stays returned.
        if (fecAntes.isValid()) {
            if (!m_cnt || m_cnt->EliminaAsientoDocumento(QStringLiteral("SDB"), cargo, fecAntes))
                return false;
        }
    } else {
        // Only a collected charge has its amount in Cobrado. Correcting the date or the charges of
        // an existing return therefore leaves Cobrado as it is.
        if (antes == QLatin1String("C"))
            cobrado = RestaEnMoneda(cobrado, importe);
        // A side at "C" becomes pending again, dated with the receipt's effect date. Other
        // situations, settled ones among them, are kept.
        if (sitS == QLatin1String("C")) {
            sitS = QStringLiteral("P");
            fSitS = fechaONulo(efecto);
        }
        if (sitA == QLatin1String("C")) {
            sitA = QStringLiteral("P");
            fSitA = fechaONulo(efecto);
        }
        if (!m_cnt)
            throw db::Error(texto("La contabilidad no está abierta."));
        // A return moved to another date leaves no entry behind in the old one's year.
        if (fecAntes.isValid() && fecAntes.year() != fecDev.year() &&
            m_cnt->EliminaAsientoDocumento(QStringLiteral("SDB"), cargo, fecAntes))
            return false;
        // Whatever the accounting has waiting, including the deletion just above, is confirmed
        // before the new return entry is made.
        m_cnt->ConfirmaApuntes();
        // A true result means the entry was not made, and the charge keeps its earlier state. The
        // entry receives both the charge's amount and impDev, the cost of the return.
        if (ContabilizaRemesaDevuelta(*m_cnt, cargo, r.rows[0].value(6).toInt(),
                                      texto("Rbo nº ") + QString::number(recibo),
                                      rb.rows[0].value(1).toString(), fecDev, importe, impDev))
            return false;
    }
    try {
        db::Transaction tx(m_base);
        db::Params p{{QStringLiteral(":cob"), v(cobrado)},
                     {QStringLiteral(":ss"), sitS.isEmpty() ? QVariant() : QVariant(sitS)},
                     {QStringLiteral(":sa"), sitA.isEmpty() ? QVariant() : QVariant(sitA)},
                     {QStringLiteral(":c"), recibo}};
        QString set = QStringLiteral("Cobrado = :cob, SitS = :ss, SitA = :sa");
        // The dates join the statement only when their side changed above; otherwise the stored
        // date is kept.
        if (fSitS.isValid()) {
            set += QStringLiteral(", FSitS = :fs");
            p.push_back({QStringLiteral(":fs"), fSitS});
        }
        if (fSitA.isValid()) {
            set += QStringLiteral(", FSitA = :fa");
            p.push_back({QStringLiteral(":fa"), fSitA});
        }
        m_base.exec(
            QStringLiteral("UPDATE Recibo SET ") + set + QStringLiteral(" WHERE Codigo = :c"), p);
        // The charge is updated in the same transaction as its receipt, so Cobrado and the
        // charge's situation cannot drift apart. A collected charge gets a zero ImpDev whatever
        // the caller passed.
        m_base.exec(QStringLiteral("UPDATE RecBanD SET Sit = :s, FecDev = :f, ImpDev = :i "
                                   "WHERE Codigo = :c"),
                    {{QStringLiteral(":s"), sit},
                     {QStringLiteral(":f"), fechaONulo(fecDev)},
                     {QStringLiteral(":i"), v(sit == QLatin1String("D") ? impDev : Money())},
                     {QStringLiteral(":c"), cargo}});
        tx.commit();
        // Confirming after the commit means that, if the database write throws, the accounting
        // entries still waiting are cancelled and the error reaches the caller.
        if (m_cnt)
            m_cnt->ConfirmaApuntes();
    } catch (...) {
        if (m_cnt)
            m_cnt->CancelaApuntes();
        throw;
    }
    return true;
}
