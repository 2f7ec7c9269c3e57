#pragma once
// Update files (".upd"): for every installed file of one folder, the checksums of its old and
// new version and a difference stream that rebuilds the new file from the old one. Every level
// is guarded by a CRC-32, and an installed file is only replaced, by one rename, by a rebuilt
// copy that passed every checksum.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <stdexcept>

class QIODevice;

// The texts of the two exceptions, by their number.
enum class ErrorActualizacion {
    FicheroNoEncontrado = 1, // update file missing
    LecturaCambios = 2,
    EtiquetaIncorrecta = 3,
    DestinoNoEncontrado = 6,
    NoSePuedeAbrir = 7,
    YaActualizado = 8,
    VersionInesperada = 9,
    CambiosInvalidos = 10,
    ErrorAplicando = 11,
    FallaCrc = 12,
    NoSeBorra = 13,
    NoSeReemplaza = 14,
    Escritura = 100, // not one of the texts: the new file could not be written
};

// The update file as a whole cannot be used.
class EUpdateFileError : public std::runtime_error
{
public:
    EUpdateFileError(ErrorActualizacion codigo, const QString &texto)
        : std::runtime_error(texto.toStdString()), codigo(codigo)
    {
    }
    ErrorActualizacion codigo;
};

// One entry of an update file cannot be applied; the others are tried.
class EDifferenceError : public std::runtime_error
{
public:
    explicit EDifferenceError(const QString &texto,
                              ErrorActualizacion codigo = ErrorActualizacion::ErrorAplicando)
        : std::runtime_error(texto.toStdString()), codigo(codigo)
    {
    }
    ErrorActualizacion codigo;
};

// Progress of a long file: (value, total).
using ProgresoActualizacion = std::function<void(qint64 valor, qint64 total)>;

// The ID label every update file begins with.
inline constexpr char kEtiquetaActualizacion[] = "Update-32  1.01";

// New versions of installed files written beside them and put in place together: every old
// file is moved aside, the new one renamed into its place, and the old ones dropped only once
// all are in (and whatever else belongs to the same change has succeeded). A failure puts back
// what was already replaced. What is not confirmed is discarded when the object goes.
class TCambiosPreparados
{
public:
    TCambiosPreparados() = default;
    TCambiosPreparados(const TCambiosPreparados &) = delete;
    TCambiosPreparados &operator=(const TCambiosPreparados &) = delete;
    ~TCambiosPreparados();

    void Anade(const QString &destino, const QString &preparado);
    bool Contiene(const QString &destino) const;
    // Keeps on disk (ruta) an account of what Confirma moves, of the table field changes
    // (campos, on the data directory dirDatos) that commit with it and of the version the
    // settings file ficheroIni records once all is done, until Termina or the changes are put
    // back: the next start finishes an installation a crash cut short, version included, or
    // puts everything back (RecuperaInstalacion).
    void Diario(const QString &ruta, const QString &dirDatos, const QStringList &campos,
                const QString &ficheroIni = {}, const QString &version = {});
    int Cuantos() const { return int(m_cambios.size()); }
    // Puts every file in place, keeping the old ones aside. False when a file could not be
    // put in place; every target then holds its old file again.
    bool Confirma();
    // After Confirma: the old files back in place.
    void Deshaz();
    // After Confirma: the old files dropped (also done when the object goes).
    void Termina();
    // After Confirma: the old files and the journal kept as they are, for the next start to
    // finish the change.
    void Conserva();
    // Before Confirma: the prepared files dropped.
    void Descarta();

    // The steps after Confirma that belong to the same change (for AntesDePaso).
    void Paso();

    // Tests stop the process here: called before the n-th rename (from 1), with the number
    // after the last once every file is in place, and then at each Paso.
    static inline std::function<void(int n)> AntesDePaso;

private:
    struct Cambio
    {
        QString destino, preparado, respaldo;
    };
    void vuelve(int hechos);
    bool escribeDiario(bool colocado);
    void quitaDiario();
    QVector<Cambio> m_cambios;
    bool m_confirmado = false;
    QString m_diario, m_dirDatos, m_ficheroIni, m_version;
    QStringList m_campos;
};

// The account an installation keeps while it puts its files in place: its changes
// (destino, preparado, respaldo; respaldo empty for a file that did not exist), its table
// field changes, the version to record in the settings file (none when empty) and whether
// every file was in place. False when it cannot be read.
struct DiarioInstalacion
{
    struct Cambio
    {
        QString destino, preparado, respaldo;
    };
    QVector<Cambio> cambios;
    QString dirDatos;
    QStringList campos;
    QString ficheroIni, version;
    bool colocado = false;
};
bool LeeDiarioInstalacion(const QString &ruta, DiarioInstalacion *d);

// Rebuilds the new file from the old one with a difference stream, appending to nuevo.
// Throws EDifferenceError("CRC Error") on a checksum mismatch, an unknown block kind, or a
// block that reaches outside its bytes; EDifferenceError with ErrorActualizacion::Escritura
// when nuevo does not take every byte.
void AplicaDiferencia(QIODevice &diferencia, QIODevice &viejo, QIODevice &nuevo,
                      const ProgresoActualizacion &progreso = {});

// Applies one update file to the files of a folder. Answers false when the file could not be
// used or an entry failed; entries already at the new version count as applied. With
// preparados the rebuilt files stay beside their targets, registered there, for the caller to
// put in place; without it each is put in place as soon as it passed its checks. grave tells
// whether a failure was more than the update file's or an installed file's: an entry naming
// a file outside the folder, or a new file that could not be written (or memory ran out).
bool AplicaFicheroActualizacion(const QString &carpeta, const QString &fichero,
                                const ProgresoActualizacion &progreso = {},
                                TCambiosPreparados *preparados = nullptr, bool *grave = nullptr);

// True when the path, links resolved, is this running program's own file.
bool EsProgramaPropio(const QString &ruta);

// The free temporary name in a folder: "$UpdTmp$.~aa", then ~ab ... ~az, ~ba ...
QString NombreTemporalActualizacion(const QString &carpeta);

// A name an update may write in a folder: one plain name (no folder part, not "." or ".."),
// whose path, links resolved, stays inside the folder. Empty when refused.
QString RutaDentroDe(const QString &carpeta, const QString &nombre);
