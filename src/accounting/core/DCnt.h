#pragma once
// TDCnt, the posting module: every business document writes its journal entries through
// it, into the automatic set of books of the document's own year (DBGESEMP).
//
// The entries of a document, their lines and the monthly totals of their accounts are
// written inside one unit of work that the first posting or deletion opens on DBGESEMP and
// that ConfirmaApuntes commits or CancelaApuntes rolls back. A caller that saves its own
// document on the same connection inside that unit (or opens its own transaction around
// both) commits the document and its entries together:
//
//   if (DCnt->ContabilizaRecibo(...))   // true: failure (the message was shown)
//       throw db::Abort{};              //   the unit, if any, is already rolled back
//   ... save the receipt ...
//   DCnt->ConfirmaApuntes();            // on any error instead: DCnt->CancelaApuntes()
//
// TApuntesEnCurso does the last two steps as a guard. Entry numbers and totals are taken
// inside the unit, which holds the set's numbering lock until it ends, so that two
// workstations posting at once never share a number nor lose an increment. Every entry the
// module writes balances, or the unit is rolled back and the error reaches the caller.

#include "core/Ejercicio.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
class Dataset;
class DataSource;
class Table;
} // namespace db

// The posting accounts of a set of books, copied from its Empresa row.
struct TCuentasContables
{
    QString CtaRboFactura; // a whole sub-account
    // Five-digit prefixes of the parties' sub-accounts.
    QString CtaCiaFactura, CtaCiaLiquida, CtaCiaSiniestro, CtaCiaAnticipo, CtaCiaRetencion,
        CtaCiaComision;
    QString CtaProFactura, CtaProLiquida, CtaProSiniestro, CtaProAnticipo, CtaProRetencion,
        CtaProComision;
    QString CtaSubFactura, CtaSubLiquida, CtaSubRemesa, CtaSubSiniestro, CtaSubEntrega,
        CtaSubRetencion, CtaSubComision;

    // The Empresa column names, in table order.
    static const QStringList &Campos();
    QString &Campo(int i);
};

// One line of an entry as a posting writes it.
struct TApunte
{
    QString Cuenta;
    QString Concepto;
    Money D;
    Money H;
};

// The parties whose data fills a new sub-account.
enum class TTercero { Compania, Proveedor, Subagente };

class TDCnt
{
public:
    // dbseg: the data database; the module's own database takes the name nombreBase.
    explicit TDCnt(db::Database &dbseg, const QString &nombreBase = QStringLiteral("DBGESEMP"));
    ~TDCnt(); // rolls back a unit still open

    TDCnt(const TDCnt &) = delete;
    TDCnt &operator=(const TDCnt &) = delete;

    db::Database &BasGesEmp() { return *m_base; } // DBGESEMP
    db::Database &BaseDatos() { return m_seg; }   // DBSEG

    // Empresa.Codigo of the open set; 0 before the first opening.
    int CodigoActivo = 0;
    // The open set's attributes (Nivel, Sit, Manual ...) and its posting accounts.
    TEjercicioAbierto DatosEjercicio;
    TCuentasContables Cuentas;
    // Accounting windows open on the working set's tables (and the settlement windows).
    int VentanasAbiertas = 0;
    int &VentanasContables = VentanasAbiertas;

    // The module's datasets on DBGESEMP, closed until a user opens them (the consistency
    // check): headers; the lines of the current header (master DSAsi); all lines; invoices;
    // due dates. A line saved or deleted through Ast or aAst moves the monthly totals of its
    // account inside the unit of work; a new one takes the current header's date.
    std::unique_ptr<db::Table> Asi, Ast, aAst, Fac, Vto;
    std::unique_ptr<db::DataSource> DSAsi;

    // A batch posting many documents (TSilencioContable): the failure messages are kept in
    // Errores instead of shown, for the batch to list with the document they belong to.
    bool Silencioso = false;
    QStringList Errores;

    // Results below are true for failure (the message was shown, or kept while quiet),
    // unless told otherwise.

    // Opens the automatic set of the working year (EjercicioActual).
    [[nodiscard]] bool AbreContabilidad();
    // Closes the module's books (a unit still open is rolled back).
    void CierraContabilidad();
    // Makes the set of Fecha's year the open one (the manual set when Manual). Refused while
    // a unit of another set is open.
    [[nodiscard]] bool ActivaEjercicioFecha(bool Manual, const QDate &Fecha);
    // True, with the message, when the open set is closed.
    [[nodiscard]] bool EjercicioCerrado();

    // A party's sub-account: the prefix, zeros up to Nivel digits and the code.
    QString SubcuentaTercero(const QString &prefijo, int codigo) const;
    // Adds a sub-account to the open set; true when added (the opposite sense).
    [[nodiscard]] bool AnadeSubcuenta(const QString &Cuenta, const QString &Titulo,
                                      const QString &Nif, const QString &Via,
                                      const QString &Direccion, const QString &Postal,
                                      const QString &Telefono1, const QString &Telefono2,
                                      const QString &Fax, const QString &Persona, int Poblacion,
                                      int Provincia);
    // Whether the account is a sub-account (a row with Aux set) of the open set.
    bool EsSubcuenta(const QString &Cuenta);
    // The party's sub-account of the prefix, created from the party's row when missing;
    // empty after the failure message.
    QString SubcuentaParte(TTercero tercero, int codigo, const QString &prefijo,
                           bool conPersona = true);

    // Deletes the entry of a source document in the books of Fecha's year.
    [[nodiscard]] bool EliminaAsientoDocumento(const QString &TD, int ND, const QDate &Fecha,
                                               bool Manual = false);

    // Commit or roll back the unit of work; nothing when none is open.
    void ConfirmaApuntes();
    void CancelaApuntes();
    bool ApuntesPendientes() const { return m_pendiente; }

    // Opens the window of an entry's source document when the user may.
    void AbreDocumentoOrigen(const QString &TD, int ND);

    // The receipt's invoice entries towards the insurer or provider ("SRC") and towards the
    // sub-agent or collector ("SRS"); removes both when collected by the insurer or 0.
    [[nodiscard]] bool ContabilizaRecibo(int Recibo, int Compania, int Proveedor, int SubAgente,
                                         int Cobrador, const QDate &Fecha, Money Importe,
                                         bool CobCia, bool CobBan);

    // Settlements: the entry of a settled settlement ("SCL", "SPL", "SSL"; the caller
    // removes an earlier one) and the entry of a realised payment or collection line ("SCP",
    // "SPP", "SSP"; an earlier one is removed here). Nothing is posted for a settlement
    // whose collected, cancelled and settled amounts are all 0.
    [[nodiscard]] bool ContabilizaLiqCompania(int Liquidacion, int Compania, const QDate &Fecha,
                                              Money Cobrados, Money Anulados, Money Retencion,
                                              Money Comision, Money Siniestros, Money Liquidar,
                                              Money Anticipos);
    [[nodiscard]] bool ContabilizaLiqProveedor(int Liquidacion, int Proveedor, const QDate &Fecha,
                                               Money Cobrados, Money Anulados, Money Retencion,
                                               Money Comision, Money Siniestros, Money Liquidar,
                                               Money Anticipos);
    [[nodiscard]] bool ContabilizaLiqSubagente(int Liquidacion, int SubAgente, const QDate &Fecha,
                                               Money Cobrados, Money Anulados, Money Retencion,
                                               Money Comision, Money Siniestros, Money Liquidar,
                                               Money Entregas, Money Cobrado);
    [[nodiscard]] bool ContabilizaTesLiqCompania(int Pago, int Compania, const QDate &Fecha,
                                                 const QString &Concepto, const QString &Cuenta,
                                                 Money Importe);
    [[nodiscard]] bool ContabilizaTesLiqProveedor(int Pago, int Proveedor, const QDate &Fecha,
                                                  const QString &Concepto, const QString &Cuenta,
                                                  Money Importe);
    [[nodiscard]] bool ContabilizaTesLiqSubagente(int Pago, int SubAgente, const QDate &Fecha,
                                                  const QString &Concepto, const QString &Cuenta,
                                                  Money Importe);

    // A payment on account ("SEN"): the receiving account debited, the payments-on-account
    // sub-account of the collector (when given, else the sub-agent) credited; an advance
    // ("SAN"): the insurer's, or the provider's when given, advances sub-account debited, the
    // paying account credited. A negative amount swaps the sides; 0 removes the entry. Both
    // are rewritten in place.
    [[nodiscard]] bool ContabilizaEntrega(int Entrega, int SubAgente, int Cobrador,
                                          const QDate &Fecha, const QString &Concepto,
                                          Money Importe, const QString &Cuenta);
    [[nodiscard]] bool ContabilizaAnticipo(int Anticipo, int Compania, int Proveedor,
                                           const QDate &Fecha, Money Importe,
                                           const QString &Cuenta);

    // A claim payment reclaimed from the insurer, or the provider when the insurer is 0
    // ("SPS"): the party's claim sub-account debited, the paying account credited. The
    // caller removes the payment's earlier entry first; nothing is posted for 0.
    [[nodiscard]] bool ContabilizaPagoSiniestro(int Pago, int Compania, int Proveedor,
                                                const QDate &Fecha, const QString &Cuenta,
                                                const QString &Concepto, Money Importe);
    // The same payment credited to the claim's sub-agent's claim sub-account instead.
    [[nodiscard]] bool ContabilizaPagoSiniestroAbono(int Pago, int Compania, int Proveedor,
                                                     int SubAgente, const QDate &Fecha,
                                                     const QString &Concepto, Money Importe);

    // An invoice's entry, re-posted by the consistency check: its old entry (TD, ND) goes and
    // a new one comes, with the invoice's own type, every line's Doc "TD ND".
    [[nodiscard]] bool ContabilizaFactura(const QString &TD, int ND, const QString &Tipo,
                                          const QString &CliPro, const QString &Concepto,
                                          const QString &Cuenta, const QString &CueRet,
                                          const QDate &Fecha, Money Total, double Ret, Money Bas1,
                                          Money Bas2, Money Bas3, double Iva1, double Iva2,
                                          double Iva3);
    // A due date's "VT" entry; the caller removes an earlier one.
    [[nodiscard]] bool ContabilizaVencimiento(int Vencimiento, const QString &Teso,
                                              const QDate &Fecha, const QString &Cuenta,
                                              const QString &Concepto, const QString &CP,
                                              Money Importe);
    // A treasury movement: the ordinary two-line entry of that Codigo, edited, or created
    // when none has it (its Codigo left in *nuevo); an amount of 0 deletes it. GI "I" income
    // (the treasury sub-account debited), anything else expense. Only set "A" is posted: "B"
    // returns true without a message. A closed year is refused.
    [[nodiscard]] bool ContabilizaTesoreria(const QString &Teso, const QString &Cuenta,
                                            const QDate &Fecha, const QString &Concepto,
                                            const QString &GI, const QString &Doc, Money Importe,
                                            qint64 Codigo, const QString &Libro,
                                            qint64 *nuevo = nullptr);
    [[nodiscard]] bool EliminaAsientoTesoreria(qint64 Codigo, const QString &Libro,
                                               const QDate &Fecha);

    // What the postings share, for the posting kinds written in other files.

    // Opens the unit of work when none is open.
    void IniciaApuntes();
    // Writes the entry (TD, ND) rewriting it in place: an existing header keeps its number,
    // its two lines are rewritten (any other count gets the lines added). Returns the
    // header's Codigo. Throws, with nothing of the entry left, when it would not balance.
    qint64 EscribeAsientoEnSitio(const QString &TD, int ND, const QDate &Fecha,
                                 const QString &Titulo, const std::vector<TApunte> &lineas,
                                 const QString &Tipo = QStringLiteral("A"));
    // Inserts a new entry (Doc: the lines' reference, DocLinea when empty). Returns its Codigo.
    qint64 EscribeAsientoNuevo(const QString &TD, int ND, const QDate &Fecha, const QString &Titulo,
                               const std::vector<TApunte> &lineas,
                               const QString &Tipo = QStringLiteral("A"),
                               const QString &Doc = QString());
    // Adds (signo 1) or takes off (-1) a line's amounts from the month of fecha of its
    // account; throws when the account is not in the chart, or the set is closed.
    void ActualizaSaldo(const QString &cuenta, const QDate &fecha, Money d, Money h, int signo);
    // The line reference of a document: the code and the number, cut to 8 characters.
    static QString DocLinea(const QString &TD, int ND);
    // Rolls the unit back (after a failure inside a posting).
    void AnulaApuntes();

private:
    // A failure message: shown, or kept in Errores while quiet.
    void avisa(const QString &texto);
    void enlazaLineas(db::Dataset &ds);
    void lineaAntesDeGuardar(db::Dataset &ds);
    void lineaAntesDeBorrar(db::Dataset &ds);
    // Takes the numbering lock of the open set for the unit that has just begun.
    void bloqueaNumeracion();
    // Reads the Empresa row of a set; false when missing.
    bool cargaEjercicio(int codigo);
    void abreBase(int ejercicio, bool manual);
    qint64 buscaCabecera(const QString &TD, int ND);
    // Inside the unit, which holds the numbering lock: numero is the next entry number when
    // already known (0: read it), and is left at the one after the header inserted.
    qint64 insertaCabecera(const QString &TD, int ND, const QDate &Fecha, const QString &Titulo,
                           const QString &Tipo, int &numero);
    // The lines of a header in one statement, and their accounts' monthly totals.
    void insertaLineas(qint64 cabecera, const QDate &fecha, const QString &doc,
                       const std::vector<TApunte> &lineas);
    // ActualizaSaldo for lines of one date, one statement for all their accounts.
    // signo < 0 takes the lines off (an account gone from the chart is left alone).
    void actualizaSaldos(const std::vector<TApunte> &lineas, const QDate &fecha, int signo = 1);
    void compruebaCuadre(qint64 cabecera, const QString &TD, int ND);
    // Throws, naming the account, when a line's account is not a sub-account of the open
    // set: a line on a group account or on none would unbalance the trial balance.
    void compruebaSubcuentas(const std::vector<TApunte> &lineas);
    // EscribeAsientoEnSitio inside the open unit, the header already looked up (cab: its
    // Codigo, -1 none) and numero as for insertaCabecera; doc: the lines' reference (DocLinea when
    // none).
    qint64 escribeEnSitio(const QString &TD, int ND, const QDate &Fecha, const QString &Titulo,
                          const std::vector<TApunte> &lineas, const QString &Tipo, qint64 cab,
                          int &numero, const QString *doc = nullptr);
    // Deletes an entry header and its lines, their amounts off the totals, inside the unit.
    void eliminaCabecera(qint64 cab);
    // The message of a closed set; true when sit is closed.
    bool avisaCerrado(const QString &sit);
    // CompruebaEjercicioAbierto on the open set, once a unit of work.
    void compruebaAbierto();

    db::Database &m_seg;
    std::unique_ptr<db::Database> m_base;
    // Sub-accounts of the open set seen to exist (Aux set), so that a batch posting thousands of
    // documents to the same parties asks once; forgotten when a unit rolls back or the set
    // changes.
    QSet<QString> m_subcuentas;
    int m_subcuentasDe = 0;
    bool m_pendiente = false;
    bool m_abiertoComprobado = false; // the open unit's set was seen open
    int m_codigoPendiente = 0; // the set the open unit writes to
};

extern TDCnt *DCnt; // the one instance, created by the main window

// Takes the numbering lock of the set of books codigoEjercicio, open on db, for the
// transaction in progress (PostgreSQL: the set's Empresa row; SQLite: the write transaction).
// Answers the set's state as the lock read it ("A" open, "C" closed); empty when no row was
// read (SQLite).
QString BloqueaNumeracion(db::Database &db, int codigoEjercicio);
// The same lock, answering the set's state ("A" open, "C" closed; empty when it has no row) as
// it stands under it: a unit that writes in the set after seeing it open writes in an open set.
QString BloqueaEjercicio(db::Database &db, int codigoEjercicio);
// The words of a tool's refusal of a closed set (Empresa.Codigo codigo): no says what is refused
// up to the set's name ("No se puede convertir el ejercicio"), then "2025: el ejercicio está
// cerrado.".
QString RechazoEjercicioCerrado(const QString &no, int codigoEjercicio);
// The refusal of a tool that changes a set's books: takes the set's lock (BloqueaEjercicio) and,
// when the set is closed under it, throws TRechazoEjercicio with the tool's words rechazo. Outside
// a unit it reads the state as it stands, for the refusal before the tool's question.
void RehusaEjercicioCerrado(db::Database &db, int codigoEjercicio, const QString &rechazo);
// The next free entry number of the set open on db: the highest plus one, 2 in an empty set
// (1 is the opening entry). Read under the numbering lock.
int NumeroAsientoLibre(db::Database &db);
// Both: call it inside the inserting transaction.
int SiguienteNumeroAsiento(db::Database &db, int codigoEjercicio);
// Adds each account's amounts (one TApunte per account; negative to take them off) to the
// month's debit and credit totals of the set open on db. Returns the rows changed: fewer than
// the accounts when some are missing from the chart. A closed set is refused
// (CompruebaEjercicioAbierto).
int SumaSaldosMes(db::Database &db, int mes, const std::vector<TApunte> &porCuenta);

// The guard of a window's dataset over the chart of the set open on libros (its Cuenta rows): a
// closed set's accounts are not added, changed or deleted. CompruebaEjercicioAbierto ("Ejercicio
// cerrado.") runs when a row is put in insert or edit and again when it is saved or deleted,
// before the handlers the window set already.
void GuardaCuentasEjercicio(db::Dataset &ds, db::Database &libros);

// The guard of every write of a set's entries and account totals: throws db::Error
// "Ejercicio cerrado." when the set of books open on libros is closed, read now (another
// workstation may have closed it since this one loaded it). Inside a PostgreSQL transaction
// the set's Empresa row stays shared-locked until it ends, so that a closing waits for the
// write and the write for the closing. A database that is no set's passes.
void CompruebaEjercicioAbierto(db::Database &libros);

// Keeps the posting module quiet while it lives (see TDCnt::Silencioso), starting with no
// messages kept; the module speaks again afterwards.
class TSilencioContable
{
public:
    explicit TSilencioContable(TDCnt &cnt) : m_cnt(cnt), m_antes(cnt.Silencioso)
    {
        m_cnt.Silencioso = true;
        m_cnt.Errores.clear();
    }
    ~TSilencioContable() { m_cnt.Silencioso = m_antes; }
    TSilencioContable(const TSilencioContable &) = delete;
    TSilencioContable &operator=(const TSilencioContable &) = delete;

private:
    TDCnt &m_cnt;
    bool m_antes;
};

// Commits the module's unit of work when confirma() is called, rolls it back otherwise.
class TApuntesEnCurso
{
public:
    explicit TApuntesEnCurso(TDCnt &cnt) : m_cnt(cnt) {}
    ~TApuntesEnCurso();
    void confirma();
    TApuntesEnCurso(const TApuntesEnCurso &) = delete;
    TApuntesEnCurso &operator=(const TApuntesEnCurso &) = delete;

private:
    TDCnt &m_cnt;
    bool m_hecho = false;
};

// How an entry's source document is opened: the window's opener, given ND.
using AbridorDocumento = std::function<void(int ND)>;

namespace DocumentosOrigen {
// Registers the opener of a posting code ("SRC"); the permission area and the refusal
// message of each code are the module's.
void Registra(const QString &TD, AbridorDocumento abre);
bool Registrado(const QString &TD);
// The permission area of a code; 0 for a code that opens nothing.
int Area(const QString &TD);
} // namespace DocumentosOrigen

// A document kind's one-line registration of its opener:
//
//   static RegistroDocumentoOrigen reg("SRC", AbreRecibo);
struct RegistroDocumentoOrigen
{
    RegistroDocumentoOrigen(const char *TD, AbridorDocumento abre);
};
