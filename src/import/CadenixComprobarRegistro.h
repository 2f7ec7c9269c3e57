#pragma once
// TCadenixComprobarRegistro: the record checks of an import's check pass. It decides whether
// a file's policy is new and which broker's policy a file's receipt belongs to, and writes
// the incidents the user sees into the incident table.
//
// A stored number is the file's number when both are the same number once their leading
// zeros are set aside, whatever letters, signs or separators the office wrote before it
// (MismoNumeroCadenix), within the insurer, as stored (case and spaces kept). Each is looked
// up on its own through the index on the end of the insurer's numbers (FilasMismoNumeroCadenix),
// so that what a pass holds does not grow with the broker's data.

#include "platform/db/Database.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <vector>

class TCadenixComprobarRegistro
{
public:
    TCadenixComprobarRegistro(db::Database &base, db::Database &tmp);
    ~TCadenixComprobarRegistro();

    // Appends one row to the incident table, texts cut to their widths.
    void AnotarIncidencia(int tipo, const QString &referencia, const QString &mensaje,
                          const QString &detalle, const QStringList &registro);
    // True when no policy of the insurer has that number; otherwise the incident (type 4).
    bool ComprobarPolizaDuplicada(const QStringList &registro, const QString &poliza,
                                  const QString &compania);
    // The Codigo of the receipt's policy, or 0 when the receipt is not to be imported (policy
    // not found, or a receipt of that number already exists), with its incident (type 5); a
    // cancelled policy gives a warning and its code.
    int BuscarPolizaRecibo(const QStringList &registro, const QString &poliza,
                           const QString &certificado, const QString &recibo,
                           const QString &compania);

    // A receipt this pass has already accepted from the file (by its number without leading
    // zeros; by the whole record when it has no number): the incident and true. Otherwise the
    // receipt is remembered as accepted and the answer is false.
    bool ReciboRepetido(const QStringList &registro, const QString &recibo,
                        const QString &registroEntero);

    // Where in the file the record being checked is ("Línea 12"); the incidents written
    // keep it in a column of its own. Empty: they name no place.
    void Ubicacion(const QString &ubicacion) { m_ubicacion = ubicacion; }

    // Incidents written by this checker.
    int Incidencias() const { return m_incidencias; }

    // The numbers of the receipts about to be checked, as BuscarPolizaRecibo will be given
    // them.
    struct Siguiente
    {
        QString poliza, certificado, recibo;
    };
    // PostgreSQL: their policies and existing receipts looked up together, a few statements
    // for the lot where each record would send two of its own; BuscarPolizaRecibo then
    // answers them from what was read. Forgets what the previous call read. SQLite: nothing
    // (its look-ups cost no round trip).
    void Anticipa(const std::vector<Siguiente> &siguientes, const QString &compania);

private:
    struct Poliza
    {
        int codigo = 0; // 0: none
        QString sit;
    };
    static std::optional<int> codigoCompania(const QString &compania);
    // The oldest of the insurer's policies whose number is numero (and has the certificate,
    // or is numero/certificado).
    Poliza buscaPoliza(int compania, const QString &numero, const QString &certificado);
    // A receipt of the insurer of that number (none when it has no number or only zeros).
    bool hayRecibo(int compania, const QString &recibo);

    db::Database &m_base;
    db::Database &m_tmp;
    int m_incidencias = 0;
    QString m_ubicacion;
    QHash<QString, QString> m_aceptados; // receipt key -> where it was accepted
    // What Anticipa read for its insurer: policy by number and certificate, and whether a
    // receipt of that number exists.
    int m_ciaAnticipada = 0;
    QHash<QString, Poliza> m_polizasAnticipadas;
    QHash<QString, bool> m_recibosAnticipados;
};

// The number without its leading zeros.
QString SinCerosIzquierda(const QString &numero);

// Whether a stored number is the file's number: the stored one ends with the file's number
// without its leading zeros, and what comes before that end is no digit, or only zeros
// ("PC-700111", "0700111" and "AT-0700111" are 000700111; "1700111" is not). A file's number
// of only zeros, or none, is no stored number.
bool MismoNumeroCadenix(const QString &guardado, const QString &numero);

// The rows of the insurer (Compania) in tabla whose campo is the same number as numero
// (MismoNumeroCadenix): campo first, then columnas, with the condition ademas (its values in
// extra). Read through the index on the end of the insurer's numbers by its range (without the
// ends another digit than a zero comes before), then compared whole here.
db::ResultSet FilasMismoNumeroCadenix(db::Database &base, const QString &tabla,
                                      const QString &campo, int compania, const QString &numero,
                                      const QString &columnas = {}, const QString &ademas = {},
                                      const db::Params &extra = {});

// Whether the insurer already holds a receipt (a policy) of that number: the test every import
// makes at the moment it writes a record, inside the record's own transaction. The analysis
// said "ya existe" before the import began; a run stopped and started again, or another
// import of the same file, may have stored the record since. Another workstation writing the
// same number waits for this transaction (SQLite: its write lock; PostgreSQL: a lock on the
// number taken here). No number: false.
bool ReciboGrabadoCadenix(db::Database &base, int compania, const QString &recibo);
bool PolizaGrabadaCadenix(db::Database &base, int compania, const QString &poliza);
