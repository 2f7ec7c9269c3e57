#pragma once
// TFormVenCadenix ("Cadenix"), the import wizard: choose an insurer's file, see whether it is
// recognised, choose policies or receipts and the charge date, confirm or assign the
// insurer, analyse, read and print the incidents, import, and start again. The import master
// does the work.

#include "import/CadenixMaestro.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}
namespace report {
class DatasetRows;
}

class TFormVenCadenix : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenCadenix(QWidget *owner = nullptr);
    ~TFormVenCadenix() override;

    QStackedWidget *PageControlMas;
    QPushButton *BitBtnAyu, *BitBtnCer, *BitBtnSig, *BitBtnAnt;
    QLineEdit *EditFic;
    QPushButton *BitBtnExa;
    QLabel *LabelEntEmi, *LabelNumReg, *LabelEst;
    QRadioButton *RadioButtonPol, *RadioButtonRec;
    QLineEdit *MaskEditFecCar;
    QLabel *LabelCia;
    QPushButton *BitBtnAsi;
    QProgressBar *ProgressBarAna;
    ui::DBGrid *DBGridInc;
    QPushButton *BitBtnEnv;
    QLabel *LabelImpPol, *LabelImpRec;
    QProgressBar *ProgressBarImp;

    TCadenixMaestro &Maestro() { return *m_maestro; }
    int Pagina() const;
    void MuestraPagina(int pagina);

    void EditFicChange();
    void BitBtnExaClick();
    void BitBtnAsiClick();
    void MaskEditFecCarExit();
    void BitBtnSigClick();
    void BitBtnAntClick();
    void BitBtnEnvClick();

    // The open dialog and the insurer pick list (tests answer them).
    std::function<QString(QWidget *)> EligeFichero;
    std::function<bool(QString &codigo, QString &nombre)> EligeCompania;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // A new page with its bold title and explanations; its layout, for the controls.
    QVBoxLayout *pagina(const QString &titulo, const QStringList &textos);
    // Runs a pass with the window disabled; false when it ended with an error (reported).
    bool mientrasOcupado(const std::function<void()> &trabajo);
    void muestraFallos();

    std::unique_ptr<TCadenixMaestro> m_maestro;
    std::unique_ptr<db::Query> m_inc; // cdsInc
    db::DataSource *m_dsInc;
    std::unique_ptr<report::DatasetRows> m_filasInc;
};

extern QPointer<TFormVenCadenix> FormVenCadenix;
void VentanaCadenix();
