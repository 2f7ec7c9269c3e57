#pragma once
// Payment methods: one MDI window, at most one at a time, that tests the user's rights when
// an operation starts. The settlement windows also drive it to show or create a method.

#include <QPointer>
#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
class Table;
} // namespace db

namespace ui {
class DBEdit;
class DBGrid;
class DBMemo;
} // namespace ui

class TFormPago : public QWidget
{
    Q_OBJECT
public:
    explicit TFormPago(QWidget *parent = nullptr);
    ~TFormPago() override;

    std::unique_ptr<db::Table> PagTabla;
    db::Table *Pag = nullptr;
    db::DataSource *dsPag = nullptr;
    ui::DBEdit *DBEditCodigo = nullptr, *DBEditForma = nullptr;
    ui::DBMemo *DBMemoDescripcion = nullptr;
    ui::DBGrid *DBGridPag = nullptr;
    QLineEdit *EditBusca = nullptr;
    QPushButton *BitBtnCerrar = nullptr, *BitBtnNuevo = nullptr, *BitBtnArchivar = nullptr,
                *BitBtnEliminar = nullptr, *BitBtnAyuda = nullptr;

    // Moves to a method (after the pending-edit prompt); false when the prompt was refused.
    bool Abrir(int codigo);
    void BitBtnNuevoClick();
    bool Archivar(); // saves and says so
    bool Eliminar();
    // Pending-edit prompt: Yes saves, No discards; false when the user goes back.
    bool PreguntaGuardar();
    bool InsertadoAqui() const { return m_insertadoAqui; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool guarda();
    void cambioEstado();
    bool m_insertadoAqui = false; // inserted here and not left since
    bool m_insertando = false;
    bool m_mostrado = false;
};

// The single window, while it exists.
extern QPointer<TFormPago> FormPago;

// The main window's action: restores and raises the window, or creates it.
TFormPago *VentanaFormasPago();
