#pragma once
// Portfolio renewal entry: the next receipt of each in-force policy is entered in the policy
// row (its period moved one payment period forward and the policy marked for generation)
// before the receipts are generated. Also the list report of the selection and its print
// dialog.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"
#include "receipts/RenovacionCartera.h"
#include "ui/ComboCodigo.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace db {
class DataSource;
class Query;
class Table;
} // namespace db
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
} // namespace ui

// A premium item of the policy and the product's agency percentages per premium type.
struct ItemPrimaCartera
{
    int prima = 0;
    Money importe, bonifica;
};
struct PorcentajesPrima
{
    int prima = 0;
    double anos[8] = {};
};

// The insurer-side commission shown while a renewal is entered; never stored.
struct ComisionPrevia
{
    Money importe;
    double porcentaje = 0;
};

// The commission preview of the next receipt: bases by the product's PNT on the stored
// amounts; an agreed commission gives its own percentage; otherwise the product's rows for
// the policy year (1 to 8). Empty when an agreed commission has no base to relate to.
std::optional<ComisionPrevia> ComisionPreviaCartera(const QString &pnt, Money prima, Money bonifica,
                                                    Money total, Money comision, Money fijPol,
                                                    int anualidad,
                                                    const QVector<ItemPrimaCartera> &items,
                                                    const QVector<PorcentajesPrima> &porcentajes);

class TFormIntroCartera : public QWidget
{
    Q_OBJECT
public:
    explicit TFormIntroCartera(QWidget *owner = nullptr);
    ~TFormIntroCartera() override;

    enum TipoSeleccion { PorCompania, PorProveedor, PorProducto };

    // Stage 1: the policies in force of the chosen insurer, provider or product whose next
    // receipt falls due in the range. Answers how many (errors shown, answering 0).
    int SeleccionaCartera();
    void CierraSeleccion();
    bool SeleccionAbierta() const;
    // Stage 2: finds a policy of the selection by the search mode and text.
    bool BuscaPoliza(const QString &texto);
    // Saves the edited policy with its premium items and guarantees.
    bool Archiva();
    // Renews every selected policy without changing amounts; answers how many.
    int IntroAuto();
    // Asks to save a pending edit; false: the user cancelled.
    bool PreguntaGuardar();

    // Edits the current premium item / guarantee through their dialog (the policy enters
    // edit state); a guarantee code 0 asks for a new row.
    bool EditaPrima(Money importe, Money bonifica);
    bool EditaGarantia(int garantia, const QString &valor, bool nueva);
    void CalculaComisionCompania();
    void MuestraNumeroPolizas();

    // Stage 1 controls.
    QComboBox *ComboBoxCiaPro;
    TComboCodigo *ComboCodigo;
    QLabel *LabelCodigo, *LabelNum;
    QLineEdit *MaskEditFecDe, *MaskEditFecA;
    QCheckBox *CheckBoxCobCia, *CheckBoxCobBan;
    QPushButton *ButtonSel;
    // Stage 2 controls.
    QComboBox *ComboBoxBus, *ComboBoxOrd;
    QLineEdit *EditBus;
    ui::DBGrid *GridPol, *GridPri, *GridGar;
    QWidget *PanelRecibo;
    ui::DBDateEdit *DBEditEfe, *DBEditVto;
    ui::DBEdit *DBEditRecCia, *DBEditPrima, *DBEditBonifica, *DBEditImpuesto, *DBEditRecExt,
        *DBEditConsorcio, *DBEditTotal, *DBEditComision, *DBEditBon;
    ui::DBComboBox *DBComboNBM;
    ui::DBCheckBox *DBCheckAviCobro;
    QLineEdit *EditComCia, *EditPorCia;
    QTabWidget *Notebook;
    QPushButton *ButtonArch, *ButtonAuto, *ButtonPol, *ButtonRec, *ButtonImp, *ButtonAyuda,
        *ButtonCerrar;

    db::Query &Pol() const { return *m_pol; }
    db::Table &APol() const { return *m_apol; }
    db::Table &PPri() const { return *m_ppri; }
    db::Table &PGar() const { return *m_pgar; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construyePanel();
    void cargaCombo();
    void alCambiarCriterio();
    void habilita();
    void renuevaPoliza();
    void sumaDesglosePrima();
    void sumaTotal();
    void editaPoliza();
    bool sinSeleccion();
    QString campoOrden() const;
    void cargaNiveles();
    void imprime();

    std::unique_ptr<db::Query> m_pol;
    std::unique_ptr<db::Table> m_apol, m_ppri, m_pgar;
    db::DataSource *m_dsPol, *m_dsAPol, *m_dsPPri, *m_dsPGar;
    std::function<void()> m_garantiaNueva;
    QStringList m_camposTotal; // the parts of the total
    bool m_renovando = false;
    bool m_preguntando = false;
    bool m_calculando = false;
    QString m_ultimoImporte;
    QHash<int, QDate> m_vtoGuardado; // the due date of each policy saved here

    friend class TFormIntCarImprimir;
};

extern QPointer<TFormIntroCartera> FormIntroCartera;
// The main window's action: creates the window or brings the open one to the front.
void VentanaIntroCartera();

// The selection's list report ("Listado introducir cartera").
class TQRIntroCarLis : public report::Report
{
public:
    explicit TQRIntroCarLis(TFormIntroCartera &ventana);

private:
    report::MemoryRowSource m_filas;
};

// The print dialog of the window: one report type, its order, print and preview.
class TFormIntCarImprimir : public QDialog
{
    Q_OBJECT
public:
    explicit TFormIntCarImprimir(TFormIntroCartera &ventana);
    QComboBox *ComboBoxTip, *ComboBoxOrd, *ComboBoxDis;
    QPushButton *ButtonImp, *ButtonPrev, *ButtonCerrar;
    bool Ejecuta(bool previsualizar);
    // Asks where the PDF goes when printing to a file; replaceable in tests.
    std::function<QString(QWidget *, const QString &)> PideArchivoPdf;

private:
    TFormIntroCartera &m_ventana;
};
void ImprimeIntroCartera(TFormIntroCartera &ventana);
