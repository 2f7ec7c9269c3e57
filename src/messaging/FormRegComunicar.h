#pragma once
// The communications register: every message, e-mail and document sent, with its stored
// documents and e-mail copy; browsed, opened and deleted here.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

// The display texts of the register's code sets; empty for a code outside them.
QString TextoMedioComunicado(int medio);
QString TextoTipoComunicado(int tipo);
QString TextoEstadoComunicado(const QString &estado);
// "00000012" plus the extension: the register's files of a number.
QString FicheroRegCom(int numero, const QString &extension);

class TFormRegComunicar : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRegComunicar(QWidget *parent = nullptr);
    ~TFormRegComunicar() override;

    // Opens the register; positions on codigo when not 0 (false: no row has it).
    bool Abre(int codigo);
    void Relee();

    void AbrirCorreo();  // "&Abrir": the row's .eml copy with the desktop's program
    void Eliminar();     // "&Elimin."
    void VerDocumento(); // the merged document of the row, in the documents panel

    std::unique_ptr<db::Query> qRegCom, qRegComD;
    db::DataSource *dsRegCom = nullptr, *dsRegComD = nullptr;
    ui::DBGrid *DBGridMas = nullptr, *DBGridDoc = nullptr;
    QLabel *LabelHora = nullptr, *LabelDestino = nullptr, *LabelAsunto = nullptr;
    QPlainTextEdit *MemoComentario = nullptr;
    QPushButton *BitBtnAbrir = nullptr, *BitBtnEliminar = nullptr, *BitBtnCerrar = nullptr;
    QLabel *EnlaceDocumento = nullptr; // "Ver documento", shown when the file exists

signals:
    void cerrado();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Movido();
};

extern QPointer<TFormRegComunicar> FormRegComunicar; // the MDI instance

// The register as the single MDI window, positioned on codigo (0: none).
void VentanaRegComunicar(int codigo);
// A separate modal register positioned on codigo; the record windows open their rows so.
void AbreRegComunicarModal(int codigo);
