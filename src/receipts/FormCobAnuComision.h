#pragma once
// The collections, cancellations and commissions batch: receipts found by number, policy,
// insurer receipt or holder are stepped through the cycle of situations one by one, and a
// consulted set of receipts is collected, cancelled or put back to pending at once. No
// journal entries are written here.

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace db {
class DataSource;
class Query;
class Table;
} // namespace db

namespace ui {
class DBGrid;
}

class TFormCobAnuComision : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCobAnuComision(QWidget *owner = nullptr);
    ~TFormCobAnuComision() override;

    // Search modes, in the order of ComboBoxBus.
    enum Modo { PorRecibo, PorPoliza, PorRecCia, PorTomador };
    // A choice of ComboBoxBus: the receipts' order and an empty search edit.
    void PonModo(int modo);
    // Finds the receipts of the search edit's text in the current mode; false (after the
    // message) when there are none.
    bool BuscaRecibos();
    // Space on the grid: the current receipt's next situations.
    void SiguienteSituacion();
    // Enter on the grid: saves the receipt with the batch's rules; false when refused.
    bool Guarda(bool refrescaPrima = true);
    // Escape on the grid: drops the pending changes.
    void Descarta();
    // Leaving the grid with pending changes: asks to save them; false to stay (Cancel).
    bool ConfirmaCambios();
    void MuestraRecibosPoliza();
    void MuestraRecibosTomador();
    // The insurer side's collected date of the current receipt.
    QDate FechaCobroCompania();

    // Global tab: the consultation's lines run as the global query; false when nothing
    // was found.
    bool Consulta(const QStringList &lineas);
    void Consultar(); // "Cons&ultar"
    void CambiaProceso(int indice);
    void Procesa(); // "Proces&ar"

    // The dialogs on the current receipt and the re-invoicing.
    void ModificaFechas();
    void RevisaComisiones();
    void FacturaReciboDevuelto();

    // The current receipt's policy (of the tab shown), 0 when none.
    int PolizaActual() const;
    void AbrePoliza();
    void AbreRecibo();
    void AbreSiniestros();

    db::Table &Rec() { return *m_rec; }
    db::Query &Glo() { return *m_glo; }
    db::DataSource *DSRec;
    db::DataSource *DSGlo;

    QDate Hoy = QDate::currentDate();

    QTabWidget *PageControl;
    QComboBox *ComboBoxBus;
    QLineEdit *EditBus;
    ui::DBGrid *DBGridRec, *DBGridGlo;
    QMenu *PopupMenu;
    QAction *MRecMosRecPoliza, *MRecMosTomador, *MRecModFecha, *MRedRevComision, *MRecDupRecibo;
    QPushButton *BitBtnCon, *BitBtnPro;
    QComboBox *ComboBoxPro, *ComboBoxMotivo;
    QLineEdit *MaskEditFecSit;
    QCheckBox *CheckBoxAnu;
    QPushButton *BitBtnPol, *BitBtnRec, *BitBtnSin, *BitBtnAyu, *BitBtnCer;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void ActivaBotones(bool on);
    void activaGlobal(bool on);
    void cambiaPestana(int indice);
    void muestraRecibos(const QString &campo, int modo);
    void calcula();
    QString nombre(const QString &tabla, const QString &campo, int codigo);
    QWidget *creaDetalle();

    std::unique_ptr<db::Table> m_rec;
    std::unique_ptr<db::Query> m_glo;
    QHash<QString, QString> m_nombres; // lookups of the grid, "tabla:campo:código"
    int m_modo = PorRecibo;
    int m_pestana = 0;
    bool m_ocupado = false; // saving or asking: focus changes ask nothing
};

// The window while it is open; null otherwise.
extern QPointer<TFormCobAnuComision> FormCobAnuComision;

// Openers: the main window's action; the receipts of the nearest policy number; a receipt.
void VentanaCobAnuComision();
void CobAnuComisionPoliza(const QString &poliza);
void CobAnuComisionRecibo(const QString &recibo);
