#pragma once
// Predefined messages: reusable subjects and texts of the SMS and e-mail dialogs, by message
// type, with merge placeholders ("[CliNombre]") inserted from the field chooser. The full
// window keeps them all; the sending dialogs open it on one message, new or existing.

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TDDoc;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBMemo;
} // namespace ui

// The plural shown for a message type ("Clientes"); empty for a type outside the set.
QString NombreTipoMensaje(int tipo);
// The merge record kind whose tables the field chooser opens for a message type.
QString ClaseTipoMensaje(int tipo);
// Whether another message of the type (not numero) has this description, ignoring case.
bool DescripcionMensajeRepetida(const QString &descripcion, int tipo, int numero);

class TFormMensajePredefinido : public QDialog
{
    Q_OBJECT
public:
    enum class Modo { Lista, Nuevo, Abrir };
    // tipo: the type of a new message (Nuevo); numero: the message opened (Abrir).
    TFormMensajePredefinido(QWidget *owner, Modo modo, int tipo = 1, int numero = 0);
    ~TFormMensajePredefinido() override;

    db::Table &Men() const { return *m_men; }
    int Resultado = 0; // the message accepted

    bool Guardar(); // false when refused (the row stays in edit)
    void Nuevo();
    void Duplicar();
    void Eliminar();
    void Buscar();
    void Exportar(const QString &archivo);
    // The chooser's field added to the active page's text as "[Campo]".
    void AnadeCampo(const QString &campo);
    void CargaFicheros(); // the chooser's tables for the current type

    QLineEdit *EditBuscar;
    QPushButton *BitBtnBuscar;
    QWidget *PanelLista, *BarraHerramientas, *PanelBotones, *PanelEdicion;
    QPushButton *BtnNuevo, *BtnDuplicar, *BtnGuardar, *BtnCancelar, *BtnEliminar, *BtnExportar,
        *BtnCerrar;
    QPushButton *BitBtnAceptar, *BitBtnGuardar, *BitBtnCancelar, *BitBtnAnadir;
    ui::DBGrid *GridLista;
    ui::DBEdit *EditDescripcion, *EditCorreoAsunto, *EditSMSAsunto;
    ui::DBComboBox *ComboTipo, *ComboActivo;
    ui::DBMemo *MemoCorreo, *MemoSMS;
    QTabWidget *Paginas;
    QComboBox *ComboFichero;
    QTreeWidget *ListaCampos;
    std::function<QString(QWidget *)> PideArchivo; // the CSV file; empty cancels

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construye();
    void habilita();
    bool PreguntaGuardar();
    void QuitaFiltro();
    void CargaCampos();
    std::unique_ptr<db::Table> m_men;
    db::DataSource *m_ds;
    std::unique_ptr<TDDoc> m_doc;
    Modo m_modo;
    int m_tipoNuevo;
    int m_tipoCargado = -1;
};

// The full window (main window's action), modal.
void VentanaMensajePredefinido();
// A new message of the type; the number accepted, 0 when none.
int NuevoMensajePredefinido(int tipo);
// The message numero (none when 0); the number accepted, 0 when none.
int AbreMensajePredefinido(int numero);
