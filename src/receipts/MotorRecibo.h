#pragma once
// The receipt engine: creates the next premium receipt of a policy with its premium
// breakdown and the commissions and withholdings of the insurer side, the sub-agent and the
// collector, and saves it. A plain class without widgets, so that windows, batch runs and
// tests use it alike; TDApp::CreaRecibo is a thin call to it.

#include "core/Configuracion.h"
#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace db {
class Database;
}
class TDCnt;

// A premium row of the receipt (RecPri), copied from one of the policy's premium items.
struct PrimaRecibo
{
    int prima = 0;
    Money importe, bonifica;
};

// The new receipt as the engine computes it, before it has a code. Empty texts are stored
// as empty (null) fields.
struct ReciboNuevo
{
    int poliza = 0;
    int tomador = 0, subAgente = 0, inspector = 0, cobrador = 0, compania = 0, proveedor = 0;
    int ramo = 0;
    QString recCia;
    Money prima, bonifica, consorcio, impuesto, recExt, total;
    bool cobCia = false, cobBan = false;
    std::optional<int> nbm; // empty: no bonus-malus level
    double bon = 0;
    QString forPago;
    QDate efecto, vto, fecCargo;
    int emision = 0; // the policy year, uncapped
    QString tipRec;
    QString ca, cs;
    double porA = 0, retA = 0, porS = 0, retS = 0, porC = 0, retC = 0;
    Money comA, ira, comS, irs, comC, irc;
    QString sitA, sitS, sitC;
    QDate fSitA, fSitS, fSitC;
    QVector<PrimaRecibo> primas; // written only for a policy of two or more premium items
};

// One row of a result read by column name; absent columns and nulls read as empty.
class FilaResultado
{
public:
    FilaResultado(const db::ResultSet &rs, int row) : m_rs(rs), m_row(row) {}
    QVariant valor(const char *c) const
    {
        const int i = m_rs.columnIndex(QString::fromLatin1(c));
        return i < 0 ? QVariant() : m_rs.rows[m_row].value(i);
    }
    int entero(const char *c) const { return valor(c).toInt(); }
    double real(const char *c) const { return valor(c).toDouble(); }
    Money dinero(const char *c) const { return Money::fromDouble(valor(c).toDouble()); }
    QString texto(const char *c) const { return valor(c).toString(); }
    bool logico(const char *c) const { return valor(c).toBool(); }
    QDate fecha(const char *c) const { return valor(c).toDate(); }
    bool nulo(const char *c) const { return !valor(c).isValid() || valor(c).isNull(); }

private:
    const db::ResultSet &m_rs;
    int m_row;
};

// The receipt's parties, amounts and period as its policy's row holds them (the columns
// Codigo, Tomador ... VtoRecibo of Poliza), charged on hoy.
ReciboNuevo ReciboDePoliza(const FilaResultado &p, const QDate &hoy);

class MotorRecibo
{
public:
    explicit MotorRecibo(db::Database &base);

    // What the engine takes from the settings; tests and batch runs may set them.
    int codigoMediador = CodigoMediador;
    bool pesetas = MonedaPesetas;
    QDate hoy = QDate::currentDate();
    // The posting module; none: receipts are saved without entries.
    TDCnt *contabilidad;

    // Creates, saves and posts the next receipt of the policy; its code, or 0 when the
    // policy or its product does not exist (then nothing is written). The receipt, its
    // premium rows and its entries are written together or not at all. A posting that the
    // posting module refuses (fiscal year missing or closed, a sub-account it cannot add)
    // keeps the receipt without entries; the module has told the user why.
    int CreaRecibo(int poliza);

    // The receipt the engine would create for the policy now, without writing anything;
    // empty when the policy or its product does not exist.
    std::optional<ReciboNuevo> Prepara(int poliza);
    // Writes a prepared receipt with the next free code, its premium rows and its entries,
    // as CreaRecibo does, and answers the code.
    int Guarda(const ReciboNuevo &r);

    // The commission base named by a CA/CS code: "P" the premium, "N" the premium with its
    // bonus, "T" the total, "C" the insurer-side commission; any other code gives 0.
    Money Base(const QString &codigo, const ReciboNuevo &r) const;

private:
    void ladoCompania(ReciboNuevo &r, int anualidad, const QString &lados, Money comisionPoliza,
                      Money fijo);
    void ladoSubagente(ReciboNuevo &r, int anualidad, const QString &lados);
    void ladoCobrador(ReciboNuevo &r, const QString &lados);
    // Writes the receipt with the code given (0: the next free one) and its premium rows in
    // one transaction; answers the code.
    int escribe(const ReciboNuevo &r, int codigo);

    db::Database &m_base;
};

// The commission tables' part of a receipt's sides, shared by the engine and the receipt
// window's recalculation. anualidad is the policy year already clamped to 1 ... 8; amounts
// are computed in the working currency (pesetas) and answered in euros.

// Insurer side from the product's premium rows (RamPri), when the receipt has fewer than two
// premium items: the first row's percentage of the year on base, plus the fixed amount.
// hay is false (and the rest 0) when the product has no row.
struct ComisionTabla
{
    bool hay = false;
    double por = 0;
    Money com;
};
ComisionTabla ComisionPrimeraPrima(db::Database &base, int ramo, int anualidad, Money baseCom,
                                   Money fijo, bool pesetas);
// The same with two or more premium items: each item with a row earns the row's percentage
// on its premium and bonus (an item of 0 and 0 earns nothing), and the percentage answered
// is the sum of the rows' percentages over the number of items. No fixed amount is added.
ComisionTabla ComisionPorPrimas(db::Database &base, int ramo, int anualidad,
                                const QVector<PrimaRecibo> &primas, bool pesetas);
// The insurer-side withholding: the provider's when there is one, else the insurer's; 0
// when the row is missing.
double RetencionCompania(db::Database &base, int proveedor, int compania);

// What the sub-agent side takes from the sub-agent and the product's group rows (RamCom).
struct ComisionColaborador
{
    bool existe = false; // the sub-agent row exists
    bool fila = false;   // a group row was found (or the percentages are fixed)
    QString cs;          // the base code: the row's PNCT, "C" for fixed percentages
    double por = 0, ret = 0;
};
ComisionColaborador LeeComisionSubagente(db::Database &base, int ramo, int anualidad,
                                         int subAgente);

// What the collector side takes from the collector and the product's group row.
struct ComisionCobro
{
    bool existe = false; // the collector row exists
    bool fila = false;   // the group row exists
    bool aplica = false; // ApliComCob of the row
    int gruCom = 0;
    double por = 0, ret = 0; // ComCob of the row, Ret of the collector
    Money maximo, minimo;
};
ComisionCobro LeeComisionCobrador(db::Database &base, int ramo, int cobrador);
// The collector's commission bounded by the row's maximum and minimum (0: no bound).
Money AcotaComisionCobrador(Money com, const ComisionCobro &c);

class QWidget;

// What the policy window runs after saving a policy: a policy in force without receipts
// asks "Póliza vigente no tiene recibos. ¿Facturar recibo ahora?" and, on yes, creates its
// first receipt. Answers the new receipt's code, 0 when nothing was created.
int FacturaReciboAhora(int poliza, QWidget *parent = nullptr);
