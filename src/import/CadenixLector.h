#pragma once
// The readers of insurers' data files. Every format has one reader class behind one contract
// (the check pass fills the work table and the incidents, the import pass turns the accepted
// rows into policy updates and receipts), registered by its format code:
//
//   static RegistroLectorCadenix reg("23", [] { return std::make_unique<TCadenixGenerali>(); });
//
// A receipt file of fixed or delimited records needs only a TLectorRecibosDef: its fields
// (position, length, conversion, error or zero), its record filter, what it hands to the
// checker and what it writes into the policy before the receipt is created. The passes, the
// work table, the Field=Value list and the progress are TCadenixLectorRecibos's.

#include "platform/db/Catalog.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProgressBar;
class TDCnt;
class TCadenixComprobarRegistro;
namespace db {
class Database;
class Transaction;
}

// A pass that only reads a SQLite database (the data directory's while checking, the work
// tables' while importing) reads it in transactions of a page of objects: outside one, SQLite
// takes its lock and looks at the file again for every statement, a few system calls that
// cost more than a look-up through an index. Nothing for PostgreSQL.
class LecturasEnPaginasCadenix
{
public:
    // `lee`: the database read; `escribe`: the one the pass writes (the same: nothing).
    LecturasEnPaginasCadenix(db::Database &lee, const db::Database &escribe);
    ~LecturasEnPaginasCadenix();
    LecturasEnPaginasCadenix(const LecturasEnPaginasCadenix &) = delete;
    LecturasEnPaginasCadenix &operator=(const LecturasEnPaginasCadenix &) = delete;
    // After each object: a page read ends and the next begins.
    void siguiente();

private:
    db::Database *m_base; // none: not SQLite
    std::unique_ptr<db::Transaction> m_lectura;
    int m_objetos = 0;
};

// What the passes of a reader work with; the import master fills it.
struct TEntornoCadenix
{
    db::Database *base = nullptr;  // DBSEG
    db::Database *tmp = nullptr;   // DBTMP, the work tables
    TDCnt *cnt = nullptr;          // posting; none: receipts without entries
    QProgressBar *barra = nullptr; // BarraProgreso of the running pass
    int codigoMediador = 0;
    QDate hoy = QDate::currentDate();
};

// The work rows an import pass reads at a time.
constexpr int kRegistrosPorPagina = 500;

// A record of the import pass that was not imported, and why.
struct TFalloCadenix
{
    QString referencia;
    QString motivo;
};

class TCadenixLector
{
public:
    explicit TCadenixLector(const QString &nombre) : Nombre(nombre) {}
    virtual ~TCadenixLector();
    TCadenixLector(const TCadenixLector &) = delete;
    TCadenixLector &operator=(const TCadenixLector &) = delete;

    QString Nombre;       // the format's display name
    QStringList Registro; // the Field=Value list of the last record read
    TEntornoCadenix Entorno;
    // The import pass: receipts created, records that failed.
    int Importados = 0;
    std::vector<TFalloCadenix> Fallos;

    virtual bool TienePolizas() const { return false; }
    // Receipt passes; the import's result is true when every accepted record was imported.
    virtual void ComprobarRecibos(const QString &fichero, const QString &compania) = 0;
    virtual bool ImportarRecibos(const QString &fichero, const QString &compania,
                                 const QDate &cargo) = 0;
    // Policy passes of the formats that carry policies.
    virtual void ComprobarPolizas(const QString &fichero, const QString &compania);
    virtual bool ImportarPolizas(const QString &fichero, const QString &compania,
                                 const QDate &cargo);

protected:
    // The progress bar: reset with its maximum, one step per record; pending window
    // messages run between steps.
    void IniciaBarra(int maximo);
    void AvanzaBarra();

private:
    qint64 m_ultimoPaso = 0;
};

using CreaLector = std::function<std::unique_ptr<TCadenixLector>()>;

struct RegistroLectorCadenix
{
    RegistroLectorCadenix(const char *codigoFormato, CreaLector crea);
};
// The reader of a format code; none when the format's reader is not built.
std::unique_ptr<TCadenixLector> CreaLectorCadenix(const QString &codigoFormato);
bool LectorCadenixDisponible(const QString &codigoFormato);

// How a field's piece of the line becomes its value.
enum class TConversionCadenix {
    Texto,                  // as it stands (the table drops trailing blanks)
    TextoRecortado,         // blanks trimmed at both ends
    TextoSinBlancosDelante, // leading blanks removed
    Entero,                 // an integer ("00123" is 123)
    Importe,                // a signed decimal number over 10^decimales
    FechaAAAAMMDD,          // year, month, day
    FechaAAMMDD,            // two-digit year in the hundred years that begin 50 years back
    FechaDDMMAAAA,
    FechaDDMMAA, // two-digit year as FechaAAMMDD
    Marca,       // true when the piece is exactly the mark
    Calculado,   // not in the line: the reader's own rule sets it
    ImporteComa, // a regional decimal number: "," the only decimal mark, no implied decimals
    FechaTexto,  // day/month/year text; an empty piece is no date
    Real,        // a floating-point number over 10^decimales
};

// A piece that does not convert: the conversion error ends the pass, or the value is 0
// (empty date, 0 amount).
enum class TFalloCampo { Error, Cero };

struct TCampoCadenix
{
    QString nombre;
    db::FieldType tipo = db::FieldType::String;
    int ancho = 0; // text width in the work table
    int posicion = 0;
    int longitud = 0;
    TConversionCadenix conversion = TConversionCadenix::Texto;
    TFalloCampo siFalla = TFalloCampo::Error;
    int decimales = 2;
    QString marca;          // TConversionCadenix::Marca
    int columna = 0;        // of a split line, from 1: the piece is that item (position unused)
    bool vacioNulo = false; // a blank piece leaves the field empty instead of converting
};

// Field declarations, one per line of a reader's layout.
namespace campo {
TCampoCadenix Texto(const char *nombre, int posicion, int longitud, int ancho = 0);
TCampoCadenix TextoRecortado(const char *nombre, int posicion, int longitud, int ancho = 0);
TCampoCadenix TextoSinBlancosDelante(const char *nombre, int posicion, int longitud, int ancho = 0);
TCampoCadenix Entero(const char *nombre, int posicion, int longitud);
TCampoCadenix Importe(const char *nombre, int posicion, int longitud, int decimales = 2);
TCampoCadenix FechaAAAAMMDD(const char *nombre, int posicion);
TCampoCadenix FechaAAMMDD(const char *nombre, int posicion);
TCampoCadenix FechaDDMMAAAA(const char *nombre, int posicion);
TCampoCadenix FechaDDMMAA(const char *nombre, int posicion);
TCampoCadenix Marca(const char *nombre, int posicion, const char *marca);
TCampoCadenix Calculado(const char *nombre, db::FieldType tipo, int ancho = 0);
TCampoCadenix ImporteComa(const char *nombre, int columna);
TCampoCadenix FechaTexto(const char *nombre, int columna);
TCampoCadenix Real(const char *nombre, int posicion, int longitud, int decimales);
// The same field with a piece that does not convert read as 0.
TCampoCadenix Cero(TCampoCadenix c);
// The same field taken from item n (from 1) of a split line.
TCampoCadenix Columna(int n, TCampoCadenix c);
// The same field taken from a fixed position of the line.
TCampoCadenix EnPosicion(int posicion, int longitud, TCampoCadenix c);
// The same field left empty when its piece is blank.
TCampoCadenix VacioNulo(TCampoCadenix c);
} // namespace campo

// One record's values, by field name.
class TRegistroCadenix
{
public:
    explicit TRegistroCadenix(const std::vector<TCampoCadenix> *campos);
    QVariant valor(const QString &nombre) const;
    void pon(const QString &nombre, const QVariant &v);
    QString texto(const QString &nombre) const;
    int entero(const QString &nombre) const;
    Money dinero(const QString &nombre) const;
    bool logico(const QString &nombre) const;
    QDate fecha(const QString &nombre) const;
    // Sum of amounts, left to right.
    Money suma(const QStringList &nombres) const;

    const std::vector<TCampoCadenix> &campos() const { return *m_campos; }
    QVector<QVariant> valores;
    // What the record was read from (empty when read back from a work table): the line and,
    // for a reader that splits its lines, the items.
    QString linea;
    QStringList items;
    // Item n (from 1); a missing item is the list-index error that ends the pass.
    QString item(int n) const;

private:
    int indice(const QString &nombre) const;
    const std::vector<TCampoCadenix> *m_campos;
};

// A policy field the import writes from the record.
struct TAsignaPoliza
{
    QString campo;
    std::function<QVariant(const TRegistroCadenix &)> valor;
};
namespace poliza {
TAsignaPoliza Copia(const char *campoPoliza, const char *campoRegistro);
TAsignaPoliza Suma(const char *campoPoliza, const QStringList &camposRegistro);
TAsignaPoliza Menos(const char *campoPoliza, const char *campoRegistro); // minus the amount
TAsignaPoliza Fijo(const char *campoPoliza, const QVariant &valor);
// The receipt number and dates every reader writes (RecCia, EfeRecibo from FecEfe, VtoRecibo
// from FecVto), then the others given.
std::vector<TAsignaPoliza> Recibo(std::initializer_list<TAsignaPoliza> otras);
// The premium parts the file does not carry, cleared.
std::vector<TAsignaPoliza> Ceros(const QStringList &campos);
} // namespace poliza

// What a receipt takes from its record's fields: its type, a fixed type, the collection
// flag and the insurer-side withholding.
namespace recibo {
std::function<QString(const TRegistroCadenix &)> Tipo(const char *campo);
std::function<QString(const TRegistroCadenix &)> TipoFijo(const char *tipo);
std::function<std::optional<bool>(const TRegistroCadenix &)> Cobro(const char *campo);
std::function<Money(const TRegistroCadenix &)> Retencion(const char *campo);
} // namespace recibo
// The amount fields n = 1 to 3 of a record's groups ("PriNet" gives PriNet1..PriNet3).
QStringList Grupos3(const char *prefijo);

// How a file's lines become records and a record's fields are read.
struct TDisenoCadenix
{
    std::vector<TCampoCadenix> campos; // the work table after its first field, in table order
    QStringList ordenLectura; // the order the line's fields are converted; empty: table order
    // The file's records when they are not its text lines (a table of another format).
    std::function<QStringList(const QString &fichero)> carga;
    // The lines that are read (a header or trailer dropped); all when not given. The progress
    // counts these.
    std::function<QStringList(QStringList lineas)> lineas;
    // Lines at the start of the file that are no records (a header), passed over. Without a
    // selection of lines the file is read one line at a time, never held whole.
    int cabecera = 0;
    // Which of them are records (all when not given).
    std::function<bool(const QString &linea)> esRegistro;
    // The items of a line for the fields taken by column; none: fixed positions.
    std::function<QStringList(const QString &linea)> divide;
    // Fields computed from the others, after the line's.
    std::function<void(TRegistroCadenix &)> calcula;
    bool registroVacio = false; // the Field=Value list stays empty
    // What makes a whole record unreadable (a value its source holds that is no value of its
    // kind); empty: nothing. Such a record is an incident and none of it is imported.
    std::function<QString(const TRegistroCadenix &)> defecto;
};
// Records told by their length: only the lines of one of those lengths (that also meet
// `ademas`, when given) are records; every other line, a broken one included, is passed over
// without a message.
void RegistrosPorLongitud(TDisenoCadenix &d, std::vector<int> longitudes,
                          std::function<bool(const QString &linea)> ademas = {});
// The collection flag CobCia of the record set from its policy's (false without one).
void CobroDePoliza(TRegistroCadenix &r, db::Database &base, int poliza);
// The policy's payment period ForPago (empty without one).
QString ForPagoDePoliza(db::Database &base, int poliza);
// The months of a payment period letter (A 12, S 6, C 4, T 3, B 2, M 1); otro for the rest.
int MesesForPago(const QString &forPago, int otro);
// The record's ForPago for the policy, when the record has one (asignaSegunPoliza).
std::vector<std::pair<QString, QVariant>> ForPagoSiLoHay(db::Database &base, int poliza,
                                                         const TRegistroCadenix &r);
// A record whose TipRec is production "P" or portfolio "C" (the import's filter of the
// formats that list supplements and refunds too).
bool ReciboProduccionOCartera(const TRegistroCadenix &r);

// The declaration of a receipt file reader.
struct TLectorRecibosDef : TDisenoCadenix
{
    QString nombre; // display name
    // What the checker is given, after the reader's own completion of the record (which may
    // look at the broker's data).
    std::function<void(TRegistroCadenix &, db::Database &base)> antesDeBuscar;
    QString campoPoliza = QStringLiteral("PolCia");
    QString campoCertificado; // none: the format has no certificates
    QString campoRecibo = QStringLiteral("RecCia");
    // What the record takes from the policy found (0: none), after the checker.
    std::function<void(TRegistroCadenix &, db::Database &base, int poliza)> despuesDeBuscar;
    // A warning about an importable record (its message and detail; an empty message is
    // none), written as an incident of the receipt.
    std::function<std::pair<QString, QString>(const TRegistroCadenix &, db::Database &base,
                                              int poliza)>
        aviso;
    // A format that reads each receipt once: the key of a line; a line of a key already read
    // is passed over, without a row or an incident.
    std::function<QString(const QString &linea)> claveUnica;
    // A format whose records of one receipt add up: their key, and the amounts summed into
    // the receipt's one row.
    std::function<QString(const TRegistroCadenix &)> claveSuma;
    QStringList sumados;
    // The import: which accepted rows are imported (all when not given); the policy's fields,
    // then the receipt's type, collection flag (none: the policy's own CobCia) and
    // insurer-side withholding.
    std::function<bool(const TRegistroCadenix &)> importa;
    // What an accepted row takes from its policy before it is imported.
    std::function<void(db::Database &base, int poliza, TRegistroCadenix &)> antesDeImportar;
    std::vector<TAsignaPoliza> asignaPoliza;
    // Policy fields whose new value depends on the policy's current one, read inside the
    // receipt's transaction.
    std::function<std::vector<std::pair<QString, QVariant>>(db::Database &base, int poliza,
                                                            const TRegistroCadenix &)>
        asignaSegunPoliza;
    std::function<QString(const TRegistroCadenix &)> tipoRecibo;
    // The receipt's type when it depends on the policy (in place of tipoRecibo).
    std::function<QString(db::Database &base, int poliza, const TRegistroCadenix &)>
        tipoSegunPoliza;
    std::function<std::optional<bool>(const TRegistroCadenix &)> cobro;
    std::function<Money(const TRegistroCadenix &)> retencion;
};

// The conversion of one field's piece; throws db::Error with the conversion's message.
QVariant ConviertePiezaCadenix(const TCampoCadenix &c, const QString &pieza);
// The same for a field at a fixed position of the line.
QVariant ConvierteCampoCadenix(const TCampoCadenix &c, const QString &linea);
// The date of a day/month/year text; an invalid one throws the conversion's message.
QDate FechaCadenix(const QString &dia, const QString &mes, const QString &anio);
// An insurer's file has one empty date: none, or the zero date 30/12/1899 that some files
// write for it. The records keep it as no date.
bool EsFechaVaciaCadenix(const QDate &fecha);
// The text of a value as its field shows it (the Field=Value list).
QString TextoCampoCadenix(const TCampoCadenix &c, const QVariant &v);

class TCadenixLectorRecibos : public TCadenixLector
{
public:
    explicit TCadenixLectorRecibos(TLectorRecibosDef def);
    // A format that also carries policies: their layout (the policy work table after its
    // Correcto field); the reader's ImportarPolizas turns them into the broker's records.
    TCadenixLectorRecibos(TLectorRecibosDef def, TDisenoCadenix polizas);

    const TLectorRecibosDef &Definicion() const { return m_def; }
    // The work table of this format.
    db::TableDef TablaRecibos() const;
    void CrearTablaRecibos();
    // Parses a line into a record as the work table stores it, and rebuilds Registro.
    TRegistroCadenix LeerRecibo(const QString &linea);

    void ComprobarRecibos(const QString &fichero, const QString &compania) override;
    bool ImportarRecibos(const QString &fichero, const QString &compania,
                         const QDate &cargo) override;

    bool TienePolizas() const override { return !m_polizas.campos.empty(); }
    db::TableDef TablaPolizas() const;
    void CrearTablaPolizas();
    TRegistroCadenix LeerPoliza(const QString &linea);
    // The Field=Value list of a record.
    void ListaRegistro(const TDisenoCadenix &d, const TRegistroCadenix &r);
    // The fields a record (its line and items) lacks: a split line without the field's item,
    // or a line that ends before a field the format needs (every number and date; the
    // receipt, policy and certificate numbers). necesita: the length or the number of
    // items that the layout needs.
    QStringList CamposQueFaltan(const TDisenoCadenix &d, const TRegistroCadenix &r,
                                int *necesita = nullptr) const;
    // The policy check pass: Correcto true for a policy the insurer's portfolio lacks.
    void ComprobarPolizas(const QString &fichero, const QString &compania) override;

protected:
    // The policy work table's rows with Correcto true, in the order given (an ORDER BY of
    // its columns; empty: file order), a page at a time; each handed with its record.
    void RecorrePolizas(const QString &orden,
                        const std::function<void(const TRegistroCadenix &)> &haz);

private:
    struct Lectura
    {
        const TDisenoCadenix *diseno;
        std::vector<int> orden; // indexes of the line's fields in conversion order
    };
    static Lectura lectura(const TDisenoCadenix &d);
    // lista: also the record's Field=Value list for its incidents (Registro).
    TRegistroCadenix lee(const Lectura &l, const QString &linea, bool lista = true);
    // The record of a line of the check pass at a place of the file; a record cut short is
    // not read: its incident is written and there is none.
    std::optional<TRegistroCadenix> leeEntero(const Lectura &l, const QString &linea,
                                              const QString &ubicacion,
                                              TCadenixComprobarRegistro &comprueba, bool polizas);

    TLectorRecibosDef m_def;
    TDisenoCadenix m_polizas;
    Lectura m_lecturaRecibos, m_lecturaPolizas;
    QString m_ubicacion; // where the record being read is ("Línea 12"); empty outside a pass
};
