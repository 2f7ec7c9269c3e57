#pragma once
// The settlement engine that the insurer, provider and sub-agent settlements share: the
// header with its number, the building from the receipts, claim payments and advances, the
// manual inclusions and exclusions, the totals, the verification, settling and reversing
// with their journal entry, the deletion and the payment lines with theirs. A kind of
// settlement is the same code with its differences declared in a TipoLiquidacion and, where
// a rule differs in shape, in an override of the virtual hooks.
//
// No widgets: windows call it and show what it answers; refusals are texts (empty when
// allowed) or db::Error exceptions carrying the message to show.

#include "accounting/core/DCnt.h"
#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// What "&Prel." takes, as the selection dialog gives it; kept until the next acceptance.
struct CriteriosLiquidacion
{
    bool cobrador = true, cobradoCia = true, remesaBanco = true; // collected receipts
    bool anulados = true;
    bool siniestros = true, soloPagados = false;
    bool anticipos = true, anticiposParte = false, soloAnticiposIncluidos = false;
    bool porEfecto = false; // date kind "efecto" instead of "situación"
    QDate desde, hasta;     // invalid: no limit
    bool excluirCobrados = true, excluirAnulados = true, excluirSiniestros = true,
         excluirAnticipos = true;
    int compania = 0; // only this insurer's items, 0 for all (a provider's settlement)
};

// The four detail pages of a settlement.
enum class PaginaLiquidacion { Cobrados, Anulados, Siniestros, Anticipos };

// Totals of a settlement header and the amounts derived from them.
struct TotalesLiquidacion
{
    int NC = 0, NA = 0, NS = 0;
    Money CTot, CIr, CCom, ATot, STot;
    Money Descuento; // advances (insurer, provider) or payments on account (sub-agent)
    Money Cobrado;   // collected through the bank (sub-agent only)
    Money Importe;   // realised payment lines
    Money SalPdt;
    // CTot - CCom + CIr - STot - Descuento - Cobrado, in the working currency.
    Money Liquidar() const;
    Money Total() const; // Liquidar + SalPdt
    Money Saldo() const; // Total - Importe
};

// A settlement header as stored.
struct CabeceraLiquidacion
{
    int Codigo = 0;
    int Parte = 0;
    QDate Fecha, FeLiq;
    QString Sit;
    int Pago = 0;
    TotalesLiquidacion Totales;
};

// A payment (or collection) line of a settlement.
struct LineaLiquidacion
{
    int Codigo = 0; // 0: a new line
    int Liq = 0;
    QDate Fecha;
    QString Concepto;
    Money Importe;
    QString Cuenta;
    QString Sit = QStringLiteral("P"); // "P" pending, "R" realised (posted)
};

// The declared differences of a kind of settlement.
struct TipoLiquidacion
{
    QString Cabecera, Cobrados, Anulados, Siniestros, Lineas; // tables
    QString Parte;           // party field of the header: "Cia", "Pro", "Sub"
    QString TablaParte;      // "Compania", "Proveedo", "Subagent"
    QString NombreParte;     // name column of the party table
    TTercero Tercero;        // whose data fills a new sub-account
    QString Descuento;       // "Anticipo" or "Entrega": table, header and row field
    QString TDLiquidacion;   // "SCL"
    QString TDLinea;         // "SCP"
    int EnlaceDocumento = 0; // link kind of the document store
    QString ConceptoLinea;   // "Pago compañía"
    QString NoExiste;        // "Liquidación compañía no existe"
    QString Descuentos = QStringLiteral("anticipos"); // the progress texts of "&Prel."
    QString TieneLineas = QStringLiteral("Imposible eliminar. Liquidación tiene pagos.");
    // The header keeps what the bank collected of the receipts (Cobrado), which the party
    // does not owe again.
    bool CobradoBanco = false;
    // With "only those of included receipts", one without a receipt is still taken.
    bool DescuentoSinReciboSiempre = true;
    QString SitPago = QStringLiteral("SitA"); // the claim payment's situation settled
    // The party's settlement sub-account prefix among the year's posting accounts.
    QString TCuentasContables::*PrefijoLiquida = nullptr;
    // The entry of a settled settlement and of a realised line; true on failure.
    std::function<bool(TDCnt &, const CabeceraLiquidacion &)> Contabiliza;
    std::function<bool(TDCnt &, int parte, const LineaLiquidacion &)> ContabilizaLinea;
    // The field of a receipt and of a claim that names the party ("Compania", "Proveedor"),
    // and the endings of the verification's errors for an item of another party.
    QString CampoParteRecibo = QStringLiteral("Compania");
    QString AjenoCobrado, AjenoAnulado, AjenoSiniestro;
};

const TipoLiquidacion &TipoLiqCompania();

// A collected or cancelled receipt of a settlement as its totals see it.
struct ReciboLiquidado
{
    Money Total, Cobrado;
    bool CobCia = false, CobBan = false;
    int SubAgente = 0, Cobrador = 0;
};

// The engine over one kind of settlement, on the data database.
class TLiquidacion
{
public:
    using Progreso = std::function<void(const QString &mensaje)>;

    TLiquidacion(const TipoLiquidacion &tipo, db::Database &base);
    virtual ~TLiquidacion();

    const TipoLiquidacion &Tipo() const { return m_tipo; }
    db::Database &Base() { return m_base; }

    // Header. Crea numbers a new settlement (codigo > 0 is kept; a clash of a generated
    // number with another workstation's is numbered again) and answers its number.
    int Crea(int parte, const QDate &fecha = QDate::currentDate(), int codigo = 0);
    bool Existe(int liq);
    CabeceraLiquidacion Lee(int liq); // throws db::Error when missing

    // Building ("&Prel."): the exclusions asked for, then the four inclusions.
    void Prel(int liq, const CriteriosLiquidacion &c, const Progreso &progreso = {});
    virtual int IncluyeRecibosCobrados(int liq, const CriteriosLiquidacion &c);
    virtual int IncluyeRecibosAnulados(int liq, const CriteriosLiquidacion &c);
    virtual int IncluyePagosSiniestro(int liq, const CriteriosLiquidacion &c);
    int IncluyeAnticipos(int liq, const CriteriosLiquidacion &c);

    // Manual inclusion of one item; the refusal text, empty when it was included. The
    // settlement must be pending.
    virtual QString IncluyeCobrado(int liq, int recibo);
    virtual QString IncluyeAnulado(int liq, int recibo);
    virtual QString IncluyePago(int liq, int pago);
    virtual QString IncluyeAnticipo(int liq, int anticipo);
    // Exclusion: one row (its Codigo; the advance's code on the advances page) or all.
    void Excluye(int liq, PaginaLiquidacion pagina, int codigoFila);
    void ExcluyeTodos(int liq, PaginaLiquidacion pagina);
    // The refusal of a change of rows; empty while the settlement is pending.
    QString CompruebaAbierta(int liq);

    // The totals recomputed and stored.
    virtual TotalesLiquidacion CalculaLiquidacion(int liq);
    // Sets Importe to the realised lines' sum and stores it.
    Money CalculaPagos(int liq);

    // Verification before settling: the report lines; *errores tells whether any line is
    // an error (the rows of an error-free section are refreshed from their records).
    virtual QStringList VerificaLiquidacion(int liq, bool *errores);
    // The balance of the party's settlement sub-account in the books of fecha's year;
    // false when that year does not open or the sub-account does not exist.
    bool SaldoContable(TDCnt &cnt, int parte, const QDate &fecha, Money *saldo);

    // Settling: the receipts and claim payments marked settled, the header terminated and
    // the entry posted, all in one unit of work. True on failure (the message was shown):
    // nothing changed.
    bool Liquida(int liq, TDCnt &cnt);
    // Reversing: the marks undone, the header pending and the entry removed, in one unit.
    bool Invierte(int liq, TDCnt &cnt);
    // The entry of a terminated settlement posted again in place of the one it has, if any,
    // changing nothing else. True on failure.
    bool ContabilizaDeNuevo(int liq, TDCnt &cnt);
    // Deleting: the refusal text, or empty when allowed; Elimina deletes the rows, frees
    // the advances and deletes the header in one transaction.
    QString MotivoNoEliminar(int liq);
    void Elimina(int liq);

    // Payment lines, each saved or deleted together with its entry. True on failure (the
    // message was shown); bad input throws db::Error with its message.
    bool GuardaLinea(LineaLiquidacion &linea, TDCnt &cnt);
    bool EliminaLinea(int codigo, TDCnt &cnt, bool recalcula = true);
    LineaLiquidacion LeeLinea(int codigo); // throws db::Error when missing
    // Posts a realised line again; true on failure.
    bool RehaceAsiento(int codigo, TDCnt &cnt);
    // A typed account with "-" filled with zeros up to the sub-account length.
    static QString CompletaCuenta(const QString &cuenta, int nivel);

protected:
    // The party conditions of the inclusion queries (receipts r, claims s, advances).
    virtual QString CondicionRecibos() const;
    virtual QString CondicionSiniestros() const;
    virtual QString CondicionAnticipos() const;
    // Manual inclusion checks of a chosen receipt, claim or advance against the party.
    virtual QString RechazoRecibo(int parte, int compania, int proveedor) const;
    virtual QString RechazoSiniestro(int parte, int compania, int proveedor) const;
    virtual QString RechazoAnticipo(int parte, int compania, int proveedor) const;

    // Whether a receipt's premium counts in CTot (collected) or ATot (cancelled).
    virtual bool CuentaPrima(const ReciboLiquidado &r, int parte, bool cobrado) const;
    // Settling (liquidar) or reversing the marks of the receipts of a page of the settlement
    // (cobrados: the collected page) and of its claim payments, once their records are
    // locked: set-based statements over the settlement's rows, each writing only an item
    // still in the situation it leaves, so that one another workstation changed meanwhile
    // is not marked wrongly. Reversing leaves an item that another terminated settlement of
    // the party also holds: that one settled it. Answer how many items they wrote.
    virtual int MarcaRecibos(int liq, int parte, bool cobrados, bool liquidar, const QDate &feLiq);
    int MarcaPagos(int liq, int parte, bool liquidar);
    // The condition, over the receipt r, that it has a side this settlement settles still
    // pending (collected "C" or cancelled "A" as the page says).
    virtual QString ReciboPendiente(int parte, bool cobrados, db::Params &p) const;
    // The condition, over the item of the UPDATE (its Codigo, in campo of the page's rows),
    // that no other terminated settlement of the party holds it on that page.
    QString NoLiquidadoPorOtra(const QString &pagina, const char *campo, const QString &item,
                               int liq, int parte, db::Params &p) const;
    // Writes the rows of sql (read a page at a time by its first column, the item's code,
    // keyed by clave) that the page destino (its item in campo) does not hold yet, each made
    // by fila (nothing: not taken), in one transaction; answers how many.
    int IncluyeFilas(
        const QString &sql, const db::Params &p, const QString &clave, const QString &destino,
        const char *campo, int liq, const QStringList &columnas,
        const std::function<std::optional<QVariantList>(const db::ResultSet &, int)> &fila);
    void guardaTotales(int liq, const TotalesLiquidacion &t);

private:
    QString tabla(PaginaLiquidacion p) const;
    // The manual inclusion of a collected (cobrado) or cancelled receipt.
    QString incluyeRecibo(int liq, int recibo, bool cobrado);
    void marca(int liq, bool liquidar, const QDate &feLiq);

    const TipoLiquidacion &m_tipo;
    db::Database &m_base;
};
