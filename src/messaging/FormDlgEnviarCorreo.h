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
class QTabWidget;
class QTreeWidget;
class TDDoc;
class TPanelDestinatario;
class TPanelPredefinido;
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

    TPanelDestinatario *Destinatario = nullptr;
    TPanelPredefinido *Predefinido = nullptr;
    QComboBox *ComboTipoDestino, *ComboPredefinido, *ComboContacto, *ComboDestino;
    QLabel *LabelPrueba;
    QLineEdit *EditCopia, *EditOculto, *EditAsunto, *EditPrueba;
    QPlainTextEdit *MemoMensaje, *MemoPrevio;
    QTreeWidget *ListaDocumentos;
    QTabWidget *PaginasDestino;
    QPushButton *BitBtnEnviar, *BitBtnPrueba, *BitBtnConfigurar, *BitBtnCancelar;
    std::unique_ptr<TDDoc> Doc;

private:
    void CambiaTexto();
    void CargaDocumentos();
    bool Comprueba(bool prueba); // settings and the fields the sending needs
    bool Envia(bool prueba);

    RegistroMensaje m_reg;
    QVariant m_clave;
    bool m_valido = false;
};

// The dialog over a record, modal.
void EnviaCorreoRegistro(QWidget *owner, const QString &prefijo, const QString &campoClave,
                         const QVariant &clave);
