#pragma once
// The payment notice window "Avisos de cobro": a notice with its receipts (each with the
// holder's address of the moment it was added), the list of notices, the receipt selection
// and the printing.

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TListaCabeceras;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

class TFormAviCobro : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAviCobro(QWidget *parent = nullptr);
    ~TFormAviCobro() override;

    std::unique_ptr<db::Table> Mas;
    db::DataSource *dsMas = nullptr;

    int Codigo() const; // the current notice, 0 when new or none
    // Opens on the first notice; a new one in an empty table.
    void Abre();
    bool Posiciona(int aviso);
    int FilaActual() const; // the current row's AviCobDe code, 0 without rows
    bool RecienCreado() const { return m_recienCreado; }

    bool PreguntaGuardar();
    void Nuevo();
    bool Guardar();
    bool Eliminar();
    void Selecciona();
    void Incluir(int recibo = 0); // 0: the receipt picker asks
    void Excluir();
    void ExcluirTodos();
    void Mueve(int como); // 0 first, 1 previous, 2 next, 3 last

    QTabWidget *Paginas = nullptr;
    QComboBox *ComboBusca = nullptr;
    QLineEdit *EditBusca = nullptr;
    ui::DBEdit *EditCodigo = nullptr, *EditTitulo = nullptr;
    ui::DBDateEdit *EditFecha = nullptr;
    ui::DBComboBox *ComboSit = nullptr;
    ui::DBMemo *MemoNota = nullptr;
    QLabel *LabelNumero = nullptr;
    QTableWidget *GridRecibos = nullptr;
    TListaCabeceras *GridLista = nullptr;
    QMenu *MenuRecibos = nullptr;
    QPushButton *BCerrar, *BAyuda, *BNuevo, *BArchivar, *BEliminar, *BImprimir, *BEnviar;

signals:
    void cerrado();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void despuesDeMover();
    void cargaRecibos();
    void cargaLista();
    void busca(const QString &texto);
    // The notice may change: just created here, or the modify permission.
    bool puedeCambiar();
    bool m_recienCreado = false;
};

extern QPointer<TFormAviCobro> FormAviCobro;

void VentanaAvisosCobro();
