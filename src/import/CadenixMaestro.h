#pragma once
// TCadenixMaestro, the import master behind the import wizard: it recognises an insurer's
// file among the known formats (the first detector that answers yes wins), assigns the
// broker's insurer to it (remembered per format in [Cadenix] of Tramonta.ini, or by the
// issuer's DGS code for EIAC files), and runs the check and import passes of the format's
// reader.

#include "import/CadenixLector.h"

#include <QDate>
#include <QString>
#include <vector>

class QProgressBar;
class TDCnt;
namespace db {
class Database;
}

// A format the master knows: its code, display name, content and passes.
struct TFormatoCadenix
{
    const char *codigo;
    const char *nombre;
    const char *contenido;
    bool polizas;
    bool recibos;
};
// Every format, by code; nullptr for an unknown code.
const TFormatoCadenix *FormatoCadenix(const QString &codigo);
// The format codes in the order their detectors are tried.
QStringList OrdenDetectoresCadenix();

class TCadenixMaestro
{
public:
    // On DApp's databases and the posting module DCnt.
    TCadenixMaestro();
    TCadenixMaestro(db::Database &base, db::Database &tmp, TDCnt *cnt);

    QString Fichero;
    QString CodigoFormato;
    QString NombreFormato;
    QString Contenido;
    QString CodigoCompania;
    QString NombreCompania;
    QString CodigoDGS;
    int Importables = 0;
    bool PolizasPosibles = false;
    bool RecibosPosibles = false;
    bool PolizasElegidas = false;
    bool RecibosElegidos = false;

    // The last import: receipts created and the records that failed, with their reasons.
    int Importados = 0;
    std::vector<TFalloCadenix> Fallos;

    QString ArchivoIni; // Tramonta.ini of the data directory
    int codigoMediador;
    QDate hoy = QDate::currentDate();

    // Recognises the file and assigns its insurer. False for a file no detector knows, and
    // for a format whose reader is not built yet (no pass is offered for either).
    bool IdentificarFichero(const QString &ruta);
    // The format of the file only (the detectors): sets the format's fields.
    bool DetectaFormato(const QString &ruta);
    void AsignarCompania();
    void GuardarAsignacion();
    // Rebuilds the incident table and runs the chosen check pass; true when there are
    // incidents.
    bool AnalizarFichero(QProgressBar *barra);
    // Tests the fiscal year of the charge date (the message shown, false, when it has none
    // or it is not open) and runs the chosen import pass.
    bool ImportarFichero(QProgressBar *barra, const QDate &cargo);
    int ContarIncidencias();

private:
    std::unique_ptr<TCadenixLector> lector(QProgressBar *barra);

    db::Database &m_base;
    db::Database &m_tmp;
    TDCnt *m_cnt;
};
