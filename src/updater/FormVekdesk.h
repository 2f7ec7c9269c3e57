#pragma once
// The updater's window and its update run: refusals while the program or its data are in use,
// the backup question, the service's offer, the download, the installation and the version
// recorded for the main program.

#include "updater/ConfigProxy.h"
#include "updater/Instalacion.h"
#include "upgrade/ServicioActualizacion.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr int kVersionActualizador = 5;
inline const QString kTituloActualizador = QStringLiteral("Kestovanda Vekaria v5.6c");

struct OpcionesVekdesk
{
    QString ficheroProxy;     // empty: FicheroProxy()
    QString carpetaInstancia; // where the main program keeps its single-instance lock
    QString clavePublica;     // empty: the key the program was built with
};

class TFormVekdesk : public QDialog
{
    Q_OBJECT
public:
    explicit TFormVekdesk(const TContextoActualizador &contexto, OpcionesVekdesk opciones = {},
                          QWidget *parent = nullptr);
    ~TFormVekdesk() override; // FormDestroy

    void BitBtnActClick();
    void BitBtnSalClick();
    void BitBtnConClick();
    void ActualizaProgreso(qint64 valor, qint64 total);
    // 1 after a stream the decoder could not read; the program ends with it.
    int CodigoSalida() const { return m_codigoSalida; }

    TConfigProxy ConfigProxy;
    RespuestaActualizacion Respuesta;

    QLabel *LabelApp, *LabelCon, *LabelDes, *LabelDesRec, *LabelIns;
    QProgressBar *Med;
    QPushButton *BitBtnCon, *BitBtnAct, *BitBtnSal;

private:
    void MuestraError(const QString &texto);
    bool FicheroEnUso();
    bool BloqueosEnUso();
    bool CompruebaServidor();
    bool DescargaActualizacion();
    void actualiza();
    void negrita(QLabel *l, bool si);
    void repinta();
    void escribeActual(const QString &valor);
    // What identifies the installation to the service: its number, name and the version its
    // settings file records.
    TInstalacionActualizable instalacion() const;

    TContextoActualizador m_contexto;
    OpcionesVekdesk m_opciones;
    TServicioActualizacion m_servicio;
    TProxiesAplicados m_proxies;
    qint64 m_tamano = 0; // of the file being downloaded
    int m_codigoSalida = 0;
};
