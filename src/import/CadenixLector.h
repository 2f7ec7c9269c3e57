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
namespace db {
class Database;
}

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
    Texto,          // as it stands (the table drops trailing blanks)
    TextoRecortado, // blanks trimmed at both ends
    Entero,         // an integer ("00123" is 123)
    Importe,        // a signed decimal number over 10^decimales
    FechaAAAAMMDD,  // year, month, day
    FechaAAMMDD,    // two-digit year in the hundred years that begin 50 years back
    FechaDDMMAAAA,
    Marca,     // true when the piece is exactly the mark
    Calculado, // not in the line: the reader's own rule sets it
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
    QString marca; // TConversionCadenix::Marca
};

// Field declarations, one per line of a reader's layout.
namespace campo {
TCampoCadenix Texto(const char *nombre, int posicion, int longitud, int ancho = 0);
TCampoCadenix TextoRecortado(const char *nombre, int posicion, int longitud, int ancho = 0);
TCampoCadenix Entero(const char *nombre, int posicion, int longitud);
TCampoCadenix Importe(const char *nombre, int posicion, int longitud, int decimales = 2);
TCampoCadenix FechaAAAAMMDD(const char *nombre, int posicion);
TCampoCadenix FechaAAMMDD(const char *nombre, int posicion);
TCampoCadenix FechaDDMMAAAA(const char *nombre, int posicion);
TCampoCadenix Marca(const char *nombre, int posicion, const char *marca);
TCampoCadenix Calculado(const char *nombre, db::FieldType tipo, int ancho = 0);
// The same field with a piece that does not convert read as 0.
TCampoCadenix Cero(TCampoCadenix c);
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
} // namespace poliza

// The declaration of a receipt file reader.
struct TLectorRecibosDef
{
    QString nombre;                    // display name
    std::vector<TCampoCadenix> campos; // the work table after IDPoliza, in table order
    QStringList ordenLectura; // the order the line's fields are converted; empty: table order
    // Which lines are records (all when not given).
    std::function<bool(const QString &linea)> esRegistro;
    // Fields computed from the others, after the line's.
    std::function<void(TRegistroCadenix &)> calcula;
    // What the checker is given.
    QString campoPoliza = QStringLiteral("PolCia");
    QString campoCertificado; // none: the format has no certificates
    QString campoRecibo = QStringLiteral("RecCia");
    bool registroVacio = false; // the Field=Value list stays empty
    // The import: the policy's fields, then the receipt's type, collection flag (none: the
    // policy's own CobCia) and insurer-side withholding.
    std::vector<TAsignaPoliza> asignaPoliza;
    std::function<QString(const TRegistroCadenix &)> tipoRecibo;
    std::function<std::optional<bool>(const TRegistroCadenix &)> cobro;
    std::function<Money(const TRegistroCadenix &)> retencion;
};

// The conversion of one field's piece; throws db::Error with the conversion's message.
QVariant ConvierteCampoCadenix(const TCampoCadenix &c, const QString &linea);
// The text of a value as its field shows it (the Field=Value list).
QString TextoCampoCadenix(const TCampoCadenix &c, const QVariant &v);

class TCadenixLectorRecibos : public TCadenixLector
{
public:
    explicit TCadenixLectorRecibos(TLectorRecibosDef def);

    const TLectorRecibosDef &Definicion() const { return m_def; }
    // The work table of this format.
    db::TableDef TablaRecibos() const;
    void CrearTablaRecibos();
    // Parses a line into a record as the work table stores it, and rebuilds Registro.
    TRegistroCadenix LeerRecibo(const QString &linea);

    void ComprobarRecibos(const QString &fichero, const QString &compania) override;
    bool ImportarRecibos(const QString &fichero, const QString &compania,
                         const QDate &cargo) override;

private:
    TLectorRecibosDef m_def;
    std::vector<int> m_orden; // indexes of the line's fields in conversion order
};
