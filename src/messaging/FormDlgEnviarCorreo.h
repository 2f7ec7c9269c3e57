#pragma once
// "Enviar correo electrónico": one e-mail about one record, to a recipient chosen among the
// record's related people and firms, with the record's stored documents attached.

#include "Destinatarios.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class TDDoc;
struct DatosCorreo;

class TFormDlgEnviarCorreo : public QDialog
{
    Q_OBJECT
public:
    // prefijo: "Cli", "Pol", "Rec", "Sin", "Pro", "Ins", "Cia", "Sub" (or "Col"), "Per", "Tal".
    TFormDlgEnviarCorreo(QWidget *owner, const QString &prefijo, const QString &campoClave,
                         const QVariant &clave);
    ~TFormDlgEnviarCorreo() override;

    bool Valido() const { return m_valido; }
    void Enviar();       // "En&viar"
    void EnviarPrueba(); // "Enviar &prueba"
    DatosCorreo Datos(bool prueba) const;

    QComboBox *ComboTipoDestino, *ComboPredefinido, *ComboContacto, *ComboDestino;
    QSpinBox *EditDestinatario;
    QLabel *LabelDestinatario, *LabelPrueba;
    QLineEdit *EditCopia, *EditOculto, *EditAsunto, *EditPrueba;
    QPlainTextEdit *MemoMensaje, *MemoPrevio;
    QTreeWidget *ListaDocumentos;
    QTabWidget *PaginasDestino;
    QPushButton *BitBtnEnviar, *BitBtnPrueba, *BitBtnConfigurar, *BitBtnNuevo, *BitBtnAbrir,
        *BitBtnCancelar;
    std::unique_ptr<TDDoc> Doc;

private:
    void CambiaTipo();
    void CambiaDestinatario();
    void CambiaPredefinido();
    void CambiaTexto();
    void CargaPredefinidos();
    void CargaDocumentos();
    bool Comprueba(bool prueba); // settings and the fields the sending needs
    bool Envia(bool prueba);

    RegistroMensaje m_reg;
    QVariant m_clave;
    QString m_nombreDestinatario;
    bool m_valido = false;
};

// The dialog over a record, modal.
void EnviaCorreoRegistro(QWidget *owner, const QString &prefijo, const QString &campoClave,
                         const QVariant &clave);
