#pragma once
// The claim-payment report windows by insurer ("Informe siniestros compañías · Pagos"), by
// sub-agent and by provider: criteria on the claim, the payment and its two settlement sides,
// the payments selected with their number and total, the policy, receipts and claim of the
// current payment, and their print dialog with the summary and detail reports. One window; each
// member is a declaration of its main entity and of the entities of its lower row.

#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QCheckBox>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TComboCodigo;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace report {
class Report;
}
namespace ui {
class DBGrid;
}

enum class EntidadSinPago { Compania, Subagente, Proveedor };

// What an entity is in the payments' statement and reports.
struct DatosEntidadSinPago
{
    QString tabla, campoNombre; // its table and name field
    QString columna;            // the claim's column ("s.Compania")
    QString campo, campoFila;   // the result row's code and name fields
    QString telefono;           // the telephone field of its table
    QString etiqueta, leyenda;  // "Sub/Agente", "Sub/Agente: "
};
const DatosEntidadSinPago &DatosEntidad(EntidadSinPago e);

// What sets the insurer, sub-agent and provider members apart.
struct DeclaracionSinPago
{
    QString nombre, titulo;
    int ayuda = 0;
    EntidadSinPago principal = EntidadSinPago::Compania;
    QString etiquetaPrincipal;      // "Co&mpañía", "Sub/&agente", "Pro&veedor"
    EntidadSinPago inferiores[2];   // the lower row, before "Compañía causantes/perjud."
    QString filtroSubagente;        // the sub-agent drop-down's restriction
    QString tituloImprimir;         // the print dialog's caption
    QString separado;               // "&Separado por compañía"
    QString tituloTrabajo;          // the print job's title
    QString tituloCabecera;         // the page header's title
    QString pieEntidad;             // "TOTAL COMPAÑÏA"
    QString leyendaAbr, leyendaDet; // the main entity's legend piece in each report
    QString claseAbr, claseDet;
    double cabeceraDet = 30; // the detail report's page header height in mm
};

// A check box that starts greyed and, once clicked, toggles between ticked and unticked.
class TCheckBoxGris : public QCheckBox
{
    Q_OBJECT
public:
    explicit TCheckBoxGris(const QString &texto, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
};

class TFormSinPago : public QWidget
{
    Q_OBJECT
public:
    TFormSinPago(const DeclaracionSinPago &decl, QWidget *parent = nullptr);
    ~TFormSinPago() override;

    const DeclaracionSinPago &declaracion() const { return m_decl; }
    db::Query &consulta() const { return *m_consulta; }
    bool Seleccionada() const;
    Money TotalPagos() const { return m_total; }
    QString CampoOrden() const { return m_campoOrden; }

    void Nuevo();
    void Selecciona();
    // Discards the result: a criterion changed.
    void AnulaConsulta();
    // Replaces the statement's last line (its order) and reopens it.
    void OrdenaPor(const QString &lineaOrden);
    void Poliza();
    void Recibos();
    void Siniestro();
    void Imprimir();

    // The criteria legend of the reports; the main entity's piece as the report names it.
    QString Leyenda(const QString &piezaPrincipal) const;
    // The entity whose code is in the main entity drop-down (0 when none).
    int PrincipalCodigo() const;

    TComboCodigo *ComboPrincipal, *ComboPrd, *ComboCla, *ComboInf[2], *ComboCC, *ComboUR, *ComboCR,
        *ComboPob, *ComboPrv;
    QComboBox *ComboRam; // text codes of two or four digits
    QComboBox *ComboTip, *ComboSit, *ComboSR, *ComboSA, *ComboOrden;
    // Loss, opening, closing, payment, recovery and credit dates, each from and to.
    QLineEdit *EditFecha[12];
    TCheckBoxGris *CheckBoxPag, *CheckBoxLes;
    QCheckBox *CheckBoxR, *CheckBoxA;
    QTabWidget *Paginas;
    ui::DBGrid *DBGridPag;
    QLabel *LabelNumero, *LabelTotal;
    QPushButton *ButtonCerrar, *ButtonNuevo, *ButtonSeleccionar, *ButtonImprimir, *ButtonPoliza,
        *ButtonRecibos, *ButtonSiniestro, *ButtonAyuda;
    db::DataSource *Fuente;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void modo();
    void formatea();
    void filtraAlEntrar(QObject *o);
    QString filtroTipo() const;
    QString filtroProducto() const;
    QString codigoGrupo() const;
    void vigila(QWidget *w);

    DeclaracionSinPago m_decl;
    std::unique_ptr<db::Query> m_consulta;
    db::Params m_params;
    Money m_total;
    QString m_campoOrden;
    bool m_cargando = false;
};

class TFormSinCiaPago : public TFormSinPago
{
    Q_OBJECT
public:
    explicit TFormSinCiaPago(QWidget *parent = nullptr);
};

class TFormSinSubPago : public TFormSinPago
{
    Q_OBJECT
public:
    explicit TFormSinSubPago(QWidget *parent = nullptr);
};

class TFormSinProPago : public TFormSinPago
{
    Q_OBJECT
public:
    explicit TFormSinProPago(QWidget *parent = nullptr);
};

// The print dialog of the payment windows: summary or detail, separation by the main entity,
// a grouping level, a comment and the criteria legend.
class TFormSinCIaPagImprimir : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSinCIaPagImprimir(TFormSinPago &ventana, QWidget *parent = nullptr);
    // Sorts the payments as the report needs them, prints (printer set-up first) or
    // previews; the grid comes back whatever happens.
    void Imprime(bool previsualizar);
    // The sort prefix of the separation and the grouping, empty when none.
    QString Prefijo() const;
    int Agrupacion() const; // 0 "Ninguno" ... 9 "Provincia sntro."
    bool Separado() const;
    bool Detallado() const;

    QRadioButton *RadioAbr, *RadioDet;
    QCheckBox *CheckBoxSep, *CheckBoxSel;
    QRadioButton *RadioAgr[10];
    QLineEdit *EditCom;
    QPushButton *ButtonCerrar, *ButtonImprimir, *ButtonPrevisualizar;
    // Tests: receives the report, not yet prepared, instead of the printer or the preview.
    std::function<void(report::Report &)> Destino;

private:
    TFormSinPago &m_ventana;
};

using TFormSinSubPagImprimir = TFormSinCIaPagImprimir;
using TFormSinProPagImprimir = TFormSinCIaPagImprimir;
