/*
 * Builds a dialog that sends one e-mail about one record and registers an opener for it in the
 * table of link services. Opening the record fills a document object, Doc, whose Reg map is the
 * shared state: the recipient panel receives a pointer to it, edits to subject and text write
 * their resolved versions into it, and the sending step adds the addresses. Both send buttons
 * follow the same path of checks, question, snapshot of the form and delivery, and differ in which
 * fields they demand and in whether success closes the dialog. The record must be opened before
 * the recipients and the attachable documents are loaded.
 */
#include "FormDlgEnviarCorreo.h"

#include "DDoc.h"
#include "EnvioCorreo.h"
#include "Marcadores.h"
#include "PanelDestinatario.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormConfiguracion.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "ui/FormRegistro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The stored documents of a record: its link kind in the store.
int enlaceDe(const QString &tabla)
{
    // Keyed by the record's table prefix, not by the prefix the caller passed. A prefix that is
    // not listed yields 0, the default value of an int. The numbers must agree with the
    // IDDocumentoEnlace values that CargaDocumentos compares in its query and its labels.
    static const QHash<QString, int> e{{"Cli", 1}, {"Pol", 8},  {"Rec", 9}, {"Sin", 14},
                                       {"Pro", 5}, {"Ins", 17}, {"Cia", 2}, {"Sub", 4},
                                       {"Per", 6}, {"Tal", 7}};
    return e.value(tabla);
}

} // namespace

// Builds all the widgets first, then connects the signals, and only then reads the record. The
// widgets exist even when the prefix is not recognised, so the object can be destroyed normally,
// but callers must ask Valido() before showing it.
TFormDlgEnviarCorreo::TFormDlgEnviarCorreo(QWidget *owner, const QString &prefijo,
                                           const QString &campoClave, const QVariant &clave)
    : QDialog(owner), m_clave(clave)
{
    setObjectName(QStringLiteral("FormDlgEnviarCorreo"));
    setWindowTitle(QStringLiteral("Enviar correo electrónico"));
    resize(980, 720);
    // Fills m_reg, which supplies the table, the link field and the message type used below. A
    // false result stops the constructor before the database is read.
    m_valido = DatosRegistroMensaje(prefijo, &m_reg);

    // Doc has to exist before the recipient panel, which is given the address of Doc->Reg.
    // Replacing Doc later would leave the panel with a dangling pointer.
    Doc = std::make_unique<TDDoc>();
    Destinatario = new TPanelDestinatario(this, m_reg, clave.toInt(), &Doc->Reg, true);
    Predefinido = new TPanelPredefinido(this, m_reg.tipoMensaje, false);
    // These members are shortcuts to widgets created by the two panels, so a change made through
    // either name affects the same combo.
    ComboTipoDestino = Destinatario->ComboTipoDestino;
    ComboContacto = Destinatario->ComboContacto;
    ComboDestino = Destinatario->ComboDestino;
    ComboPredefinido = Predefinido->ComboPredefinido;
    EditCopia = new QLineEdit;
    EditCopia->setObjectName(QStringLiteral("EditCopia"));
    EditOculto = new QLineEdit;
    EditOculto->setObjectName(QStringLiteral("EditOculto"));
    EditCopia->setMaxLength(255);
    EditOculto->setMaxLength(255);

    PaginasDestino = new QTabWidget;
    auto *para = new QWidget;
    auto *gp = new QGridLayout(para);
    Destinatario->Coloca(gp, 0, QStringLiteral("Correo electrónico"));
    auto *copia = new QWidget;
    auto *gc = new QGridLayout(copia);
    gc->addWidget(new QLabel(QStringLiteral("Con copia")), 0, 0);
    gc->addWidget(EditCopia, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Con copia oculta")), 1, 0);
    gc->addWidget(EditOculto, 1, 1);
    gc->setRowStretch(2, 1);
    PaginasDestino->addTab(para, QStringLiteral("Para"));
    PaginasDestino->addTab(copia, QStringLiteral("Copia"));

    EditAsunto = new QLineEdit;
    EditAsunto->setObjectName(QStringLiteral("EditAsunto"));
    MemoMensaje = new QPlainTextEdit;
    MemoMensaje->setObjectName(QStringLiteral("MemoMensaje"));
    MemoPrevio = new QPlainTextEdit;
    MemoPrevio->setObjectName(QStringLiteral("MemoPrevio"));
    MemoPrevio->setReadOnly(true);
    auto *mensaje = new QGroupBox(QStringLiteral("Mensaje"));
    auto *gm = new QGridLayout(mensaje);
    gm->addWidget(new QLabel(QStringLiteral("Predefinido")), 0, 0);
    gm->addWidget(ComboPredefinido, 0, 1);
    gm->addWidget(Predefinido->BitBtnNuevo, 0, 2);
    gm->addWidget(Predefinido->BitBtnAbrir, 0, 3);
    gm->addWidget(new QLabel(QStringLiteral("Asunto")), 1, 0);
    gm->addWidget(EditAsunto, 1, 1, 1, 3);
    gm->addWidget(new QLabel(QStringLiteral("Texto")), 2, 0, Qt::AlignTop);
    gm->addWidget(MemoMensaje, 2, 1, 1, 3);
    gm->addWidget(new QLabel(QStringLiteral("Previsualización texto mensaje")), 3, 0, 1, 4);
    gm->addWidget(MemoPrevio, 4, 0, 1, 4);
    gm->setColumnStretch(1, 1);

    ListaDocumentos = new QTreeWidget;
    ListaDocumentos->setObjectName(QStringLiteral("ListaDocumentos"));
    ListaDocumentos->setRootIsDecorated(false);
    // Datos reads the identifier from column 0 and the document name from column 3, so reordering
    // these columns means changing it too.
    ListaDocumentos->setHeaderLabels({QStringLiteral("Id"), QStringLiteral("Enlace"),
                                      QStringLiteral("Clase"), QStringLiteral("Documento")});
    ListaDocumentos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *docs = new QGroupBox(QStringLiteral("Documentos adjuntos"));
    (new QVBoxLayout(docs))->addWidget(ListaDocumentos);

    LabelPrueba = new QLabel(QStringLiteral("Correo electrónico"));
    EditPrueba = new QLineEdit;
    EditPrueba->setObjectName(QStringLiteral("EditPrueba"));
    BitBtnPrueba = BotonMensajeria("BitBtnPrueba", "Enviar &prueba");
    BitBtnConfigurar = BotonMensajeria("BitBtnConfigurar", "Confi&gurar");
    BitBtnEnviar = BotonMensajeria("BitBtnEnviar", "En&viar");
    BitBtnCancelar = BotonMensajeria("BitBtnCancelar", "&Cancelar");
    auto *botones = new QHBoxLayout;
    botones->addWidget(BitBtnConfigurar);
    botones->addWidget(LabelPrueba);
    botones->addWidget(EditPrueba, 1);
    botones->addWidget(BitBtnPrueba);
    botones->addStretch();
    botones->addWidget(BitBtnEnviar);
    botones->addWidget(BitBtnCancelar);

    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(PaginasDestino);
    izquierda->addWidget(docs, 1);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->addLayout(izquierda, 2);
    cuerpo->addWidget(mensaje, 3);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cuerpo, 1);
    l->addLayout(botones);

    Predefinido->Rellena(EditAsunto, MemoMensaje);
    // Connected before Predefinido->Carga(), so any text change made from there on also refreshes
    // the resolved values in Doc->Reg.
    connect(EditAsunto, &QLineEdit::textChanged, this, [this] { CambiaTexto(); });
    connect(MemoMensaje, &QPlainTextEdit::textChanged, this, [this] { CambiaTexto(); });
    connect(BitBtnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(BitBtnPrueba, &QPushButton::clicked, this, [this] { EnviarPrueba(); });
    connect(BitBtnConfigurar, &QPushButton::clicked, this,
            [this] { AbreConfiguracion(this, true); });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Who may configure, test and keep predefined messages.
    const bool configura = TienePermiso(2, 0);
    // The casts give the braced list a single element type; without them the mix of button, label
    // and edit pointers cannot be deduced. The test address, its label and its button are hidden
    // together with the configuration button.
    for (QWidget *w :
         {static_cast<QWidget *>(BitBtnConfigurar), static_cast<QWidget *>(LabelPrueba),
          static_cast<QWidget *>(EditPrueba), static_cast<QWidget *>(BitBtnPrueba)})
        w->setVisible(configura);
    // With an unknown prefix m_reg names no usable table, so neither the record nor the lists are
    // loaded.
    if (!m_valido)
        return;

    // Starting values for the register row. Medio is what tells the two dialogs apart here: 3 for
    // e-mail, 4 in the SMS dialog.
    Doc->Reg.insert(QStringLiteral("ES"), QStringLiteral("S"));
    Doc->Reg.insert(QStringLiteral("Tipo"), 3);
    Doc->Reg.insert(QStringLiteral("Medio"), 3);
    Doc->Reg.insert(QStringLiteral("Estado"), QStringLiteral("P"));
    // The order matters: CargaDocumentos reads policy fields through Doc, so Abre must come first.
    // An exception in one step skips the ones after it.
    ui::guarded(this, [&] {
        Doc->Abre(m_reg.tablaDDoc, campoClave, clave);
        Doc->Reg.insert(m_reg.enlace, clave.toInt());
        Destinatario->Inicia();
        Predefinido->Carga();
        CargaDocumentos();
    });
    PaginasDestino->setCurrentIndex(0);
    ComboPredefinido->setFocus();
}

// Defined here because the header only forward-declares TDDoc, and unique_ptr needs the complete
// type to delete it.
TFormDlgEnviarCorreo::~TFormDlgEnviarCorreo() = default;

// Resolves the placeholders of both fields whenever either one changes. The edits keep the raw
// text with its placeholders, while Doc->Reg and the preview receive the resolved text, which is
// what gets checked and sent.
void TFormDlgEnviarCorreo::CambiaTexto()
{
    if (!Doc)
        return;
    Doc->Reg.insert(QStringLiteral("Asunto"),
                    ResuelveMarcadores(*Doc, EditAsunto->text(), true, this));
    const QString texto = ResuelveMarcadores(*Doc, MemoMensaje->toPlainText(), true, this);
    Doc->Reg.insert(QStringLiteral("Comentario"), texto);
    MemoPrevio->setPlainText(texto);
}

// Lists the documents that can be attached. For most records these are the ones linked to the
// record itself; for a policy the query also takes in those of its estate, its policyholder and
// its two drivers.
void TFormDlgEnviarCorreo::CargaDocumentos()
{
    ListaDocumentos->clear();
    const int enlace = enlaceDe(m_reg.tablaDDoc);
    const int clave = m_clave.toInt();
    // Each condition has its own parentheses so that the OR branches added for a policy can follow
    // it without changing its meaning.
    QString donde = QStringLiteral("WHERE (IDDocumentoEnlace = :e AND IDEnlace = :k)");
    db::Params p{{QStringLiteral("e"), enlace}, {QStringLiteral("k"), clave}};
    int tomador = 0, habitual = 0, ocasional = 0;
    // The three client numbers are kept in locals because they serve twice: as query parameters
    // and, further down, to name the role of each document's owner.
    if (m_reg.tablaDDoc == QLatin1String("Pol")) {
        tomador = Doc->Texto(QStringLiteral("PolCodTom")).toInt();
        habitual = Doc->Texto(QStringLiteral("PolCodConHab")).toInt();
        ocasional = Doc->Texto(QStringLiteral("PolCodConOca")).toInt();
        donde += QStringLiteral("\nOR (IDDocumentoEnlace = 18 AND IDEnlace = :pat)"
                                "\nOR (IDDocumentoEnlace = 1 AND IDEnlace = :tom)"
                                "\nOR (IDDocumentoEnlace = 1 AND IDEnlace = :hab)"
                                "\nOR (IDDocumentoEnlace = 1 AND IDEnlace = :oca)"
                                "\nORDER BY mas.IDEnlace");
        // These parameters are added only along with the text that uses them; for other records
        // the statement has just :e and :k.
        p << qMakePair(QStringLiteral("pat"),
                       QVariant(Doc->Texto(QStringLiteral("PolIDPatrimonio")).toInt()))
          << qMakePair(QStringLiteral("tom"), QVariant(tomador))
          << qMakePair(QStringLiteral("hab"), QVariant(habitual))
          << qMakePair(QStringLiteral("oca"), QVariant(ocasional));
    }
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT mas.IDDocumento, mas.FechaHora, mas.Documento, "
                       "mas.IDDocumentoEnlace, mas.IDEnlace,\ncla.DocumentoClase\n"
                       "FROM tblDocumento mas\nINNER JOIN tblDocumentoClase cla ON "
                       "cla.IDDocumentoClase = mas.IDDocumentoClase\n") +
            donde,
        p);
    for (const auto &r : rs.rows) {
        // Columns are read by position, so this loop depends on the order of the SELECT list: 3 is
        // the link kind, 4 the linked record, 5 the class name.
        const int tipo = r[3].toInt(), id = r[4].toInt();
        // Stays empty for records other than policies, whose documents all belong to the record
        // itself. For a policy the first match wins: with policyholder 12, usual driver 12 and
        // occasional driver 30, a document of client 12 shows "Tomador" and one of client 30
        // "Conductor ocasional".
        QString texto;
        if (tipo == 8)
            texto = QStringLiteral("Póliza");
        else if (tipo == 18)
            texto = QStringLiteral("Patrimonio");
        else if (tipo == 1 && m_reg.tablaDDoc == QLatin1String("Pol"))
            texto = id == tomador    ? QStringLiteral("Tomador")
                    : id == habitual ? QStringLiteral("Conductor habitual")
                                     : QStringLiteral("Conductor ocasional");
        auto *it = new QTreeWidgetItem(ListaDocumentos,
                                       {r[0].toString(), texto, r[5].toString(), r[2].toString()});
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once the item has a check state, so this is needed as well as
        // the flag. Nothing is attached until the user ticks it.
        it->setCheckState(0, Qt::Unchecked);
        // The date and time travel as a hidden value on column 0, so Datos gets them back as a
        // QDateTime without parsing any displayed text.
        it->setData(0, Qt::UserRole, r[1]);
    }
}

// Takes a snapshot of the form for the sender. Addresses come from the widgets, trimmed, but
// subject and text come from Doc->Reg, where CambiaTexto left them resolved; reading the edits
// instead would send raw placeholders.
DatosCorreo TFormDlgEnviarCorreo::Datos(bool prueba) const
{
    DatosCorreo d;
    d.prueba = prueba;
    d.direccionPrueba = EditPrueba->text().trimmed();
    d.contacto = ComboContacto->currentText().trimmed();
    d.nombreDestinatario = Destinatario->NombreDestinatario;
    d.destino = ComboDestino->currentText().trimmed();
    d.copia = EditCopia->text().trimmed();
    d.oculto = EditOculto->text().trimmed();
    d.asunto = Doc->Reg.value(QStringLiteral("Asunto")).toString();
    d.comentario = Doc->Reg.value(QStringLiteral("Comentario")).toString();
    for (int i = 0; i < ListaDocumentos->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = ListaDocumentos->topLevelItem(i);
        // Only ticked rows become attachments. Each carries its identifier, its date and time, and
        // its name.
        if (it->checkState(0) == Qt::Checked)
            d.adjuntos << AdjuntoCorreo{it->text(0).toInt(), it->data(0, Qt::UserRole).toDateTime(),
                                        it->text(3)};
    }
    return d;
}

// Does the sending for both buttons and reports the outcome. It checks nothing itself, so
// Comprueba must have passed first.
bool TFormDlgEnviarCorreo::Envia(bool prueba)
{
    const DatosCorreo d = Datos(prueba);
    // The addressing fields are copied into the register values before the call, because
    // EnviaCorreo receives the document as well as the snapshot. A test run writes them too.
    Doc->Reg.insert(QStringLiteral("Contacto"), d.contacto);
    Doc->Reg.insert(QStringLiteral("Destino"), d.destino);
    Doc->Reg.insert(QStringLiteral("DestinoCopia"), d.copia);
    Doc->Reg.insert(QStringLiteral("DestinoOculto"), d.oculto);
    bool ok = false;
    {
        // The inner block ends the guard's life before the result message appears, so the wait
        // cursor does not cover the message box.
        ui::HourglassGuard reloj;
        ok = ui::guarded(this, [&] { EnviaCorreo(*Doc, d); });
    }
    if (ok)
        ui::info(QStringLiteral("Envío realizado correctamente."), this);
    else
        ui::error(QStringLiteral("Envío no realizado."), this);
    return ok;
}

// Missing mail settings end the check at once, since no field could make up for them. Field errors
// are gathered instead and shown in one message, so the user can correct them all in one go.
bool TFormDlgEnviarCorreo::Comprueba(bool prueba)
{
    if (!ConfiguracionCorreoCompleta()) {
        ui::error(QStringLiteral("Configuración para enviar mensaje de correo electrónico "
                                 "incompleta. Vaya a Menú principal -> Utilidades -> "
                                 "Configuración."),
                  this);
        return false;
    }
    QStringList errores;
    // Contact and address are not required for a test, which goes to the address in EditPrueba;
    // EnviarPrueba checks that one.
    if (!prueba && ComboContacto->currentText().trimmed().isEmpty())
        errores << QStringLiteral("Falta indicar Contacto.");
    if (!prueba && ComboDestino->currentText().trimmed().isEmpty())
        errores << QStringLiteral("Falta indicar Correo electrónico.");
    // The resolved value is tested, so a subject made up of a single placeholder that resolves to
    // blank counts as missing.
    if (Doc->Reg.value(QStringLiteral("Asunto")).toString().trimmed().isEmpty())
        errores << QStringLiteral("Falta indicar Asunto.");
    if (Doc->Reg.value(QStringLiteral("Comentario")).toString().trimmed().isEmpty())
        errores << QStringLiteral("Falta indicar Mensaje.");
    if (!errores.isEmpty()) {
        ui::message(ui::Icon::Error,
                    prueba ? QStringLiteral("No se puede enviar correo de prueba, revise los "
                                            "errores:")
                           : QStringLiteral("No se puede enviar correo, revise los errores:"),
                    ui::Ok, this, {}, errores.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

void TFormDlgEnviarCorreo::Enviar()
{
    // Short-circuit evaluation asks the question only when the checks have passed.
    if (!Comprueba(false) ||
        !ui::confirm(QStringLiteral("¿Enviar mensaje de correo electrónico?"), this))
        return;
    // After a failure the dialog stays open with everything the user typed, ready for another
    // attempt.
    if (Envia(false))
        accept();
}

// The test address is checked after the common fields and before the question. The dialog stays
// open whatever the result, so the real message can still be sent afterwards.
void TFormDlgEnviarCorreo::EnviarPrueba()
{
    if (!Comprueba(true))
        return;
    if (EditPrueba->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introduzca dirección de correo electrónico para enviar prueba."),
                  this);
        EditPrueba->setFocus();
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Enviar mensaje prueba de correo electrónico?"), this))
        return;
    Envia(true);
}

// The dialog lives on the stack and is run only if its prefix was recognised; otherwise the call
// returns without showing it.
void EnviaCorreoRegistro(QWidget *owner, const QString &prefijo, const QString &campoClave,
                         const QVariant &clave)
{
    TFormDlgEnviarCorreo d(owner, prefijo, campoClave, clave);
    if (d.Valido())
        ui::EjecutaModal(d);
}

namespace {

// The constant exists only for its initialiser, which installs the opener during static
// initialisation. Code that goes through ServiciosDeEnlace can then open this dialog without
// including its header.
const bool servicio = [] {
    ServiciosDeEnlace().enviaCorreo = [](QWidget *padre, const QString &prefijo,
                                         const QString &campo, const QVariant &clave) {
        EnviaCorreoRegistro(padre, prefijo, campo, clave);
    };
    return true;
}();

} // namespace
