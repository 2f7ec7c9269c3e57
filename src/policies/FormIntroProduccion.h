#pragma once
// Fast production entry ("Introducir Producción"): proposals turned into policies in force one
// after another, with the data of their first receipt, without the policy window. Only the
// policy row and its guarantee and premium rows are written; the policy is marked for the
// receipt generation (GenRec), which creates the receipt later.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TComboBusqueda;
namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

class TFormIntroProduccion : public QWidget
{
    Q_OBJECT
public:
    explicit TFormIntroProduccion(QWidget *owner = nullptr);
    ~TFormIntroProduccion() override;

    std::unique_ptr<db::Table> tPol, tGar, tPri;
    db::DataSource *dsPol = nullptr;
    QComboBox *ComboBoxBus = nullptr; // "Nº Propuesta", "Tomador"
    QLineEdit *EditBus = nullptr;
    ui::DBEdit *DBEditPoliza = nullptr;
    TComboBusqueda *ComboNBM = nullptr; // "Niv. B/M"
    ui::DBGrid *DBGridPol = nullptr, *DBGridGar = nullptr, *DBGridPri = nullptr;
    QLabel *LabelProducto = nullptr, *LabelPorcentaje = nullptr, *LabelComision = nullptr;
    QPushButton *BitBtnArch = nullptr, *BitBtnCancelar = nullptr, *BitBtnPol = nullptr;

    // Enter in the search edit: the proposal of the number, or the holder's first proposal;
    // false, with the warning, when the row found is not a proposal.
    bool Busca();
    // "&Arch.": the policy with its premium and guarantee rows, in one unit of work.
    bool Guardar();
    void Cancelar();
    // The insurer's commission shown (a guide only, computed as the receipt generation will).
    void CalculaComision();
    bool PreguntaGuardar();

    // The guarantee grid's keys: Ctrl+Enter on a guarantee opens its record, on a value the
    // proposed values; End sets the row's guarantee to the one created last.
    void AbreGarantiaFila();
    void EligeValorGarantia();
    void PonUltimaGarantia();
    // While editing, whether the typed policy number belongs to another policy (shown blue).
    bool PolizaRepetida() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void reglas();
    void MarcaPolizaRepetida();
    bool m_sumando = false;
    QStringList m_valoresGarantia; // garval.txt
};

extern QPointer<TFormIntroProduccion> FormIntroProduccion;
// Opens the window, or brings the open one forward.
void VentanaIntroProduccion();
