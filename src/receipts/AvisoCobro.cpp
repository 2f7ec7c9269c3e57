/*
 * Fills and deletes payment notices. CondicionRecibosAviso turns the criteria into SQL text with
 * bound values, which AnadeRecibosAviso appends to its joins, first to count and then to insert.
 * Adding many receipts or just one goes through the same INSERT text, inside a transaction that
 * claims the notice's row before looking for duplicates.
 */
#include "AvisoCobro.h"

#include "platform/db/ClaimRow.h"
#include "platform/db/Database.h"

CondicionSeleccion CondicionRecibosAviso(const CriteriosAviso &c)
{
    CondicionSeleccion r;
    r.agregaComunes(c);
    // A partially checked box adds neither text nor value, so placeholders and parameters stay
    // matched.
    auto marca = [&](Qt::CheckState e, const QString &campo, const QString &nombre) {
        if (e != Qt::PartiallyChecked)
            r.agrega(QStringLiteral(" And ") + campo + QStringLiteral(" = ") + nombre, nombre,
                     e == Qt::Checked);
    };
    marca(c.aviCobro, QStringLiteral("p.AviCobro"), QStringLiteral(":avi"));
    marca(c.cobCia, QStringLiteral("r.CobCia"), QStringLiteral(":cobcia"));
    marca(c.cobBan, QStringLiteral("r.CobBan"), QStringLiteral(":cobban"));
    r.sql += QStringLiteral(" And r.TipRec IN (:t1, :t2, :t3, :t4)");
    // The SQL keeps its four placeholders whatever is chosen; a type left out is bound to a blank.
    // With only cartera chosen the list is (' ', 'C', ' ', ' ').
    auto tipo = [&](const char *n, bool si, const char *letra) {
        r.params.push_back(
            {QString::fromLatin1(n), si ? QString::fromLatin1(letra) : QStringLiteral(" ")});
    };
    tipo(":t1", c.produccion, "P");
    tipo(":t2", c.cartera, "C");
    tipo(":t3", c.extornos, "E");
    tipo(":t4", c.suplementos, "S");
    return r;
}

namespace {

// The notice row of each receipt chosen, with its holder's data copied (empty when the holder
// is missing).
QString insercion(const QString &desde)
{
    return QStringLiteral(
               "INSERT INTO AviCobDe (Aviso, Recibo, Apellidos, Nombre, Nif, Via, Direccion, "
               "Postal, Poblacion, Provincia) "
               "SELECT :aviso, r.Codigo, c.Apellidos, c.Nombre, substr(c.Nif, 1, 9), c.Via, "
               "c.Direccion, c.Postal, substr(pb.Poblacion, 1, 40), pv.Provincia ") +
           desde;
}

const QString kEnlaceCliente =
    QStringLiteral(" LEFT OUTER JOIN Cliente c ON c.Codigo = r.Tomador"
                   " LEFT OUTER JOIN Poblacio pb ON pb.Codigo = c.Poblacion"
                   " LEFT OUTER JOIN Provinci pv ON pv.Codigo = c.Provincia");

// Begins with " And ", so it must follow a WHERE, and it needs the alias r and a bound :aviso.
const QString kNoEnAviso = QStringLiteral(
    " And NOT EXISTS (SELECT 1 FROM AviCobDe d WHERE d.Aviso = :aviso AND d.Recibo = r.Codigo)");

// Takes the notice for the open transaction: a selection into it on another workstation
// waits for this one, and its "not yet in the notice" then sees what this one added. False
// when the notice is gone.
bool tomaAviso(db::Database &b, int aviso)
{
    // The column is set to itself, so claiming the row changes no data.
    return db::claimRow(b, QStringLiteral("AviCob"), QStringLiteral("Codigo = Codigo"),
                        QStringLiteral("Codigo = :a"), {{QStringLiteral(":a"), aviso}});
}

} // namespace

int AnadeRecibosAviso(db::Database &b, int aviso, const CondicionSeleccion &condicion)
{
    const QString desde =
        QStringLiteral(" FROM Recibo r INNER JOIN Poliza p ON p.Codigo = r.Poliza") +
        kEnlaceCliente + QStringLiteral(" WHERE 1 = 1") + condicion.sql;
    // Counts receipts already in the notice too: with 5 found and 2 of them present, 3 rows are
    // added and the answer is 5. This statement has no :aviso, which is why that value is added to
    // a copy of the parameters afterwards.
    const int n = b.scalar(QStringLiteral("SELECT Count(*)") + desde, condicion.params).toInt();
    if (n == 0)
        return 0;
    db::Params p = condicion.params;
    p.push_back({QStringLiteral(":aviso"), aviso});
    db::Transaction tx(b);
    if (!tomaAviso(b, aviso))
        return 0;
    b.exec(insercion(desde + kNoEnAviso) + QStringLiteral(" ORDER BY r.Codigo"), p);
    tx.commit();
    return n;
}

bool IncluyeReciboAviso(db::Database &b, int aviso, int recibo)
{
    const db::Params p{{QStringLiteral(":aviso"), aviso}, {QStringLiteral(":rec"), recibo}};
    db::Transaction tx(b);
    if (!tomaAviso(b, aviso))
        return false;
    // The count of inserted rows is the answer: 0 when the receipt does not exist or the notice
    // already has it.
    const int n = b.exec(insercion(QStringLiteral(" FROM Recibo r") + kEnlaceCliente +
                                   QStringLiteral(" WHERE r.Codigo = :rec") + kNoEnAviso),
                         p);
    tx.commit();
    return n > 0;
}

void EliminaAviso(db::Database &b, int aviso)
{
    const db::Params p{{QStringLiteral(":a"), aviso}};
    db::Transaction tx(b);
    // The rows go before their notice, so none is ever left pointing to a deleted one.
    b.exec(QStringLiteral("DELETE FROM AviCobDe WHERE Aviso = :a"), p);
    b.exec(QStringLiteral("DELETE FROM AviCob WHERE Codigo = :a"), p);
    tx.commit();
}

QString TextoNumeroRecibos(int n)
{
    if (n <= 0)
        return {};
    if (n == 1)
        return QStringLiteral("1 Recibo");
    return QString::number(n) + QStringLiteral(" Recibos");
}
