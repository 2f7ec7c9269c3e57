#pragma once
// The proposal and policy report windows by sub-agent or collector, insurer, provider and
// inspector: one analysis over the policies with their insured object, holder, product,
// parties and bank mandate, the same criteria with the centre party of each window first,
// counters by situation and motive, and the actions on the current policy. Each member is a
// declaration (MiembroPolInforme); the window is one.

#include "ui/FormInformeCriterios.h"

#include <QDate>
#include <QPointer>

class QComboBox;
class QLineEdit;
class TFrameFilHorBD;
class TFrameFilHorEstPoliza;
class TFrameFilHorForCobro;
class TFrameFilHorFecha;
class TFrameFilHorMulBD;
class TFrameFilHorPerPago;
class TFrameFilHorSinEstado;
class TFrameFilHorValEntero;
class TFrameMultiSelPobProvincia;
class TFrameMultiSelTipRamProducto;

// Which member of the family a window is.
enum class FamiliaPolInforme { Subagente, Compania, Proveedor, Inspector };

// A multi-selection of a member's criteria page: its frame, what it looks up, its legend
// prefix and the column compared.
struct MultiPolInforme
{
    const char *objeto, *campoCodigo, *campoNombre, *tabla, *caption, *leyenda, *columna;
};

// What tells the members apart.
struct MiembroPolInforme
{
    FamiliaPolInforme familia;
    const char *nombre, *titulo, *accion;
    int area;
    const char *ayuda;
    const char *condicionBase;
    MultiPolInforme registro;          // the one-record frame (first condition)
    MultiPolInforme centro;            // the centre multi-selection (second condition)
    QList<MultiPolInforme> trasVtoRbo; // after "VTO. RBO."
    MultiPolInforme trasPropuesta;     // after "F. PROPUESTA"
    bool polPro;                       // "Pólizas de proveedor"
    bool leyendasMinusculas;           // the provider window's legend texts
    bool ordenaPrimeraColumna;
    const char *contadorVigor;
    const char *separacion, *separacionCodigo, *totalSeccion, *casillaSeparado;
};

const MiembroPolInforme &MiembroPol(FamiliaPolInforme familia);

// Modes of the sub-agent window.
enum ModoPolSubCob { PolModoSubagente = 0, PolModoCobrador = 1, PolModoSubagenteCobrador = 2 };

class TFormPolInforme : public TFormInformeCriterios
{
    Q_OBJECT
public:
    TFormPolInforme(FamiliaPolInforme familia, QWidget *owner = nullptr);

    FamiliaPolInforme Familia() const { return m_miembro.familia; }
    const MiembroPolInforme &Miembro() const { return m_miembro; }
    // The sub-agent window's mode as the rows were read.
    int ModoLectura() const { return m_modoLectura; }
    // The day the cycle-expiry criterion counts from; today while not set.
    QDate HoyCiclo;

    TFrameFilHorBD *FrameFilHorBD = nullptr;             // the centre party, one record
    TFrameFilHorMulBD *FrameFilHorMulBDCentro = nullptr; // the centre party, several
    TFrameMultiSelTipRamProducto *FrameMultiSelTipRamProducto = nullptr;
    TFrameFilHorFecha *FrameFilHorFechaAlta = nullptr, *FrameFilHorFechaBaja = nullptr,
                      *FrameFilHorFechaEfectoRecibo = nullptr, *FrameFilHorFechaVtoRecibo = nullptr,
                      *FrameFilHorFechaCargo = nullptr, *FrameFilHorFechaPropuesta = nullptr,
                      *FrameFilHorFechaVtoPoliza = nullptr,
                      *FrameFilHorFechaAltaSiniestro = nullptr,
                      *FrameFilHorFechaBajaSiniestro = nullptr;
    TFrameFilHorEstPoliza *FrameFilHorEstPoliza = nullptr;
    TFrameFilHorForCobro *FrameFilHorForCobro = nullptr;
    QList<TFrameFilHorMulBD *> FramesTrasVtoRbo; // in the member's order
    TFrameFilHorMulBD *FrameFilHorMulBDTrasPropuesta = nullptr;
    TFrameFilHorPerPago *FrameFilHorPerPago = nullptr;
    TFrameMultiSelPobProvincia *FrameMultiSelPobProvincia = nullptr;
    TFrameFilHorMulBD *FrameFilHorMulBDBanco = nullptr, *FrameFilHorMulBDClaRiesgo = nullptr,
                      *FrameFilHorMulBDUsoRiesgo = nullptr;
    TFrameFilHorValEntero *FrameFilHorValEnteroPropuesta = nullptr;
    TFrameFilHorSinEstado *FrameFilHorSinEstado = nullptr;
    QComboBox *ComboBoxSubCob = nullptr; // the sub-agent window only
    QComboBox *ComboBoxVtoCiclo = nullptr, *ComboBoxProduccion = nullptr, *ComboBoxAviCob = nullptr,
              *ComboBoxPolPro = nullptr, *ComboBoxVin = nullptr, *ComboBoxAnula = nullptr,
              *ComboBoxMotivoAnula = nullptr, *ComboBoxSin = nullptr;
    QLineEdit *MaskEditCicloAnual = nullptr;

    ui::Action *ActionPoliza = nullptr, *ActionRecibo = nullptr, *ActionSiniestro = nullptr,
               *ActionCobAnuComision = nullptr, *ActionGesCliente = nullptr,
               *ActionCliente = nullptr, *ActionCorrespondencia = nullptr;

    void ComboBoxSubCobChange();
    void ComboBoxSinChange();
    void ComboBoxVtoCicloChange();

private:
    void creaCriterios();
    void creaAcciones();
    void criterioCiclo(ConsultaCriterios &c) const;
    DeclaracionInforme declaracion() const;
    void calcula(db::Dataset &ds) const;
    // A calculated field as SQL giving what calcula gives.
    QString calculoSql(const QString &campo) const;
    void formatos();

    const MiembroPolInforme &m_miembro;
    mutable CamposFila m_campos;
    int m_modoLectura = PolModoSubagente;
    QDateTime m_ahora;
};

#define TRAMONTA_FORMPOLINFORME(Clase, familia)                                                    \
    class Clase : public TFormPolInforme                                                           \
    {                                                                                              \
    public:                                                                                        \
        explicit Clase(QWidget *owner = nullptr)                                                   \
            : TFormPolInforme(FamiliaPolInforme::familia, owner)                                   \
        {                                                                                          \
        }                                                                                          \
    };
TRAMONTA_FORMPOLINFORME(TFormPolSubagente, Subagente)
TRAMONTA_FORMPOLINFORME(TFormPolCompania, Compania)
TRAMONTA_FORMPOLINFORME(TFormPolProveedor, Proveedor)
TRAMONTA_FORMPOLINFORME(TFormPolInspector, Inspector)
#undef TRAMONTA_FORMPOLINFORME

extern QPointer<TFormPolSubagente> FormPolSubagente;
extern QPointer<TFormPolCompania> FormPolCompania;
extern QPointer<TFormPolProveedor> FormPolProveedor;
extern QPointer<TFormPolInspector> FormPolInspector;

// The open window of a member of the family, nullptr when none.
TFormPolInforme *VentanaPolInforme(FamiliaPolInforme familia);

// Whole days from a date to a moment, without sign (the time of day counts).
int DiasTranscurridos(const QDate &desde, const QDateTime &ahora);
// Whole years of 365.25 days from a date to a moment, truncated.
int AniosVida(const QDate &alta, const QDateTime &ahora);
