#pragma once
// "Documento ARCHIVEX": one row of the document store, new (on a file chosen or scanned) or
// existing; files the file under the store once the row has its number.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TFormVenArchivexDocumento : public QDialog
{
    Q_OBJECT
public:
    // A new row on the file (kind and linked id set, the file still to be copied).
    static TFormVenArchivexDocumento *CreateNuevo(QWidget *owner, const QString &fichero,
                                                  int enlace, int idEnlace, bool conservar);
    // An existing row by its number.
    static TFormVenArchivexDocumento *CreateDocumento(QWidget *owner, int documento);

    QString Fichero;
    bool ConservarFichero = true;
    bool FicheroPendiente = false;
    bool Insertando() const { return m_estado == Estado::Nuevo; }
    bool Editando() const { return m_estado != Estado::Consulta; }

    // Saves the row when changed and files a pending file; false (with its message shown) when
    // the row is refused or the copy fails.
    bool Archivar();
    // Copies the source under the store; a failed copy throws and the file stays pending.
    void ArchivaFichero();
    // The enlace's pick list (label "ID" or Enter in the id).
    void EligeEnlazado();
    void PonEnlace(int enlace); // changing the kind clears the id
    void PonIdEnlace(int id);   // shows its description, 0 when the record does not exist
    void SalirClase();          // an empty title takes the class name
    void Enviar();

    int IDDocumento = 0;
    QDateTime FechaHora;
    int IDUsuario = 0;

    QLineEdit *EditID = nullptr, *EditFecha = nullptr, *EditUsuario = nullptr,
              *EditDocumento = nullptr, *EditIdEnlace = nullptr;
    QComboBox *ComboClase = nullptr, *ComboEnlace = nullptr;
    QLabel *LabelId = nullptr;
    QListWidget *ListDescripcion = nullptr;
    QPlainTextEdit *EditNota = nullptr;
    QPushButton *BitBtnDocumento = nullptr, *BitBtnArchivar = nullptr, *BitBtnEnviar = nullptr,
                *BitBtnCerrar = nullptr, *BitBtnAyuda = nullptr;

    // The closing box of a changed row or a pending file; true when the window may close.
    bool PuedeCerrar();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    enum class Estado { Consulta, Nuevo, Editado };
    explicit TFormVenArchivexDocumento(QWidget *owner);
    void Modificado();
    void Botones();
    void Guarda();
    Estado m_estado = Estado::Consulta;
    bool m_cargando = false;
};

// The three description lines of a linked record; empty when it does not exist.
QStringList DescripcionEnlaceArchivex(int enlace, int id);
// The permission area of a kind's documents (114 for clients and insured objects).
int AreaDocumentosArchivex(int enlace);
