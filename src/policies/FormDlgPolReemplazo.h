#pragma once
// The replacement dialog: the replaced policy's summary, the new policy's number, insurer,
// product, start date and payment, the choice to cancel the old one and the documents to copy.

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFrameDBLookupComboBox;
namespace db {
class DataSource;
class Table;
} // namespace db

class TFormDlgPolReemplazo : public QDialog
{
    Q_OBJECT
public:
    TFormDlgPolReemplazo(int anterior, QWidget *parent = nullptr);
    ~TFormDlgPolReemplazo() override;

    // Performs the replacement; false when a check refused it or it failed.
    bool Acepta();
    int Nueva() const { return m_nueva; }

    QLineEdit *EditPoliza = nullptr, *EditDetalle = nullptr;
    TFrameDBLookupComboBox *FrameCompania = nullptr, *FrameRamo = nullptr;
    QDateEdit *DateEditAlta = nullptr;
    QComboBox *ComboBoxForPago = nullptr;
    QCheckBox *CheckBoxAnuPol = nullptr;
    QListWidget *ListaDocumentos = nullptr;
    QLabel *LabelAnterior = nullptr;
    QPushButton *BitBtnAce = nullptr, *BitBtnCan = nullptr;
    // Opens the new policy when the replacement is done; tests replace it.
    static std::function<void(int)> &AbreNueva();

private:
    void MuestraAnterior();
    int m_anterior;
    int m_nueva = 0;
    std::unique_ptr<db::Table> m_pol;
    db::DataSource *m_ds = nullptr;
};
