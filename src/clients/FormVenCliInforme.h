#pragma once
// The client report ("Informe clientes"): the clients that meet any combination of about thirty
// criteria (personal data, kind, sub-agent, address, contact means, dates and their policies),
// with a summary and the legend of the criteria used; opens a client's management window,
// puts the clients into a correspondence batch, exports the grid and prints a grouped list.

#include "platform/report/Report.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class ConsultaInforme;
class TFrameBotInforme;
class TFrameComboBoxVer;
class TFrameEnteroEditVer;
class TFrameMultiSelBase;
class TFrameMultiSelVer;
class TFrameMultiSelVerC;
class TFramePeriodoVer;
class TFrameStringGridVer;
class CamposFila;
class ConsultaCriterios;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace report {
class DatasetRows;
}
namespace ui {
class DBGrid;
}

class TFormVenCliInforme : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenCliInforme(QWidget *parent = nullptr);
    ~TFormVenCliInforme() override;

    // "Anali&zar": false when a frame refused its values, no criterion was set or nothing
    // was found (after the message).
    bool Analizar();
    void Limpiar();
    void Abrir();
    void Correspondencia();
    void Enviar();
    void Exportar(const QString &archivo = {});
    void Ordena(const QString &campo);
    // Enables the policy criteria by the "Clientes" item.
    void DependenciasPoliza();

    // The statement and its values as the last analysis ran them.
    QString Sentencia() const;
    QStringList Leyenda() const;
    db::Query &Mas() const { return *m_mas; }
    bool Abierto() const;
    // The rows the result shows, counted by the database.
    int Filas() const;

    // The whole years from a date to another: the days between divided by 365.25.
    static int AniosEntre(const QDate &desde, const QDate &hasta);

    // Asks where the export goes; empty cancels (tests replace it).
    std::function<QString(QWidget *)> PideArchivo;

    TFrameBotInforme *FrameBotInforme = nullptr;
    QScrollArea *ScrollBoxCri = nullptr;
    TFrameComboBoxVer *FrameClientes = nullptr, *FrameNumPolizas = nullptr,
                      *FrameSoloOMas = nullptr, *FrameFelicitacion = nullptr,
                      *FramePublicidad = nullptr, *FrameSexo = nullptr, *FrameEstCivil = nullptr;
    TFrameMultiSelVer *FrameConRamo = nullptr, *FrameSinRamo = nullptr, *FrameSubagente = nullptr,
                      *FrameProfesion = nullptr, *FramePoblacion = nullptr,
                      *FrameProvincia = nullptr, *FramePais = nullptr, *FrameNacionalidad = nullptr,
                      *FrameIdioma = nullptr, *FrameCompania = nullptr, *FrameProducto = nullptr;
    TFrameMultiSelVerC *FrameTipo = nullptr;
    TFramePeriodoVer *FrameNacimiento = nullptr, *FrameCarnet = nullptr, *FrameAlta = nullptr;
    QLineEdit *EditPostal = nullptr;
    TFrameEnteroEditVer *FrameNumCliente = nullptr;
    // Dirección correcta, Dirección postal correcta, Tienen Teléfono 1 ... Tienen Nif.
    TFrameComboBoxVer *FrameSiNo[8] = {};
    ui::DBGrid *DBGridMas = nullptr;
    QPlainTextEdit *MemoLey = nullptr;
    TFrameStringGridVer *FrameStringGridVer = nullptr;
    QDateTime FechaConsulta;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void construye();
    void cierra();
    void marcaOrden();
    // Opens the last analysis's statement in the order chosen.
    void abre();
    // The keys' statement of a page in the order chosen (a calculated field when given).
    void ponClaves(const QString &calculado);
    // A calculated field as SQL giving what the code gives.
    QString calculoSql(const QString &campo) const;
    void registros(ConsultaCriterios &c, TFrameMultiSelBase *f, const QString &columna);
    // The policy criterion; true when it set the live-policy count as well.
    bool polizas(ConsultaCriterios &c);
    void cuentaPolizas(ConsultaCriterios &c);

    std::unique_ptr<db::Query> m_mas;
    ConsultaInforme *m_consulta = nullptr; // m_mas
    // The live-policy count as the statement groups it, and as a page's keys take it client
    // by client; empty when the analysis sets none.
    QPair<QString, QString> m_cuentaPorCliente;
    db::DataSource *m_fuente = nullptr;
    std::unique_ptr<report::DatasetRows> m_filas;
    QString m_base;
    QString m_orden = QStringLiteral("Cliente");
    std::unique_ptr<CamposFila> m_camposCalc;
    QDate m_hoy;
    std::unique_ptr<ConsultaCriterios> m_condiciones; // of the last analysis
};

// "Opciones de informe": how the printed client list is grouped.
class TFormVenCliInfEnvOpcion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormVenCliInfEnvOpcion(QWidget *owner = nullptr);
    ~TFormVenCliInfEnvOpcion() override;

    void done(int r) override;

    QString TituloGrupo, CampoGrupo, CampoNombre, CampoCodigo;
    QButtonGroup *RadioGroupAgr = nullptr;
    QPushButton *BitBtnAce = nullptr, *BitBtnCan = nullptr;
};

// The dialog of the sending in progress, read by the list; null outside a sending.
extern QPointer<TFormVenCliInfEnvOpcion> FormVenCliInfEnvOpcion;

// "Informe clientes" / "Abreviado": one line per client, grouped as the options say.
class TQRCliInfAbreviado : public report::Report
{
public:
    TQRCliInfAbreviado();

private:
    void antesDeImprimir();
    QString m_titulo, m_campo, m_nombre, m_codigo;
    int m_grupo = 0, m_total = 0;
};
