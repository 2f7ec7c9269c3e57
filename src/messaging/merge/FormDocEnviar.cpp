/*
 * Drives the dialog that sends a template merged with one or several records, by printer or
 * e-mail. EnviarDocumentoCombinado sets Tipo, Clave and Filtro, calls Prepara to open the record
 * and fill the choices, and runs the dialog. Enviar checks the input, copies it into
 * OpcionesEnvioDocumento and lets EnviaDocumentoCombinado loop over the records; its callback
 * saves each merged copy and prints or mails it. The two statics at the end register the dialog at
 * program start, for calls from elsewhere in the program.
 */
#include "messaging/merge/FormDocEnviar.h"

#include "clients/FormVenCliGestion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/FormMedidor.h"
#include "messaging/DDoc.h"
#include "messaging/EnvioCorreo.h"
#include "messaging/merge/Combina.h"
#include "messaging/merge/FormDocumento.h"
#include "platform/docx/Docx.h"
#include "platform/net/Smtp.h"
#include "platform/report/PrintJob.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"
#include "ui/TrabajoFondo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Shown in the combo and also compared with its current text, so the choice is known by these
// constants.
const QString kImpresora = QStringLiteral("Impresora");
const QString kCorreo = QStringLiteral("Correo electrónico");

// The tables whose records can receive the document, in the order they are offered.
const QStringList kDestinatarios = {"Cli", "Cia", "Sub", "Cob", "Ins",    "Pro",    "Per",   "Tal",
                                    "Prp", "Hab", "Oca", "Ben", "CiaCon", "PerCon", "TalCon"};

// The merge record type whose master is that table; 0 when none.
int TipoDeTabla(const QString &tabla)
{
    // Tries the types from 1 to 23 and returns the first whose master lies in the table, ignoring
    // case in the table name. Types without a prefix are passed over.
    for (int tipo = 1; tipo <= 23; ++tipo) {
        const QString prefijo = TDDoc::PrefijoDeTipo(tipo);
        for (const TablaDDoc &t : TablasDDoc())
            if (!prefijo.isEmpty() && prefijo == QLatin1String(t.prefijo) &&
                tabla.compare(QLatin1String(t.tabla), Qt::CaseInsensitive) == 0)
                return tipo;
    }
    return 0;
}

// Added to the error that stopped a sending: how many of its documents had already gone.
QString TextoSalidosAntesDelError(int salidos, int total, bool impresora)
{
    if (salidos <= 0)
        return {};
    const QString hecho = impresora ? QStringLiteral("impreso") : QStringLiteral("enviado");
    // The leading space joins this to the error text. With 3 of 10 printed it reads "Antes del
    // error se habían impreso 3 de los 10 documentos."
    return (salidos == 1 ? QStringLiteral(" Antes del error se había %1 1 de los %2 documentos.")
                               .arg(hecho)
                               .arg(total)
                         : QStringLiteral(" Antes del error se habían %1 %2 de los %3 documentos.")
                               .arg(hecho)
                               .arg(salidos)
                               .arg(total));
}

} // namespace

// Builds the controls and connects them. Nothing that depends on the record is filled here, as
// Tipo, Clave and Filtro are set afterwards and used by Prepara.
TFormDocEnviar::TFormDocEnviar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDocEnviar"));
    setWindowTitle(QStringLiteral("Enviar documento combinado"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    auto combo = [this](const char *nombre) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nombre));
        return c;
    };
    auto linea = [this](const char *nombre) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nombre));
        return e;
    };
    ComboBoxDir = combo("ComboBoxDir");
    ComboBoxDoc = combo("ComboBoxDoc");
    ComboBoxEnviarA = combo("ComboBoxEnviarA");
    ComboBoxImpresora = combo("ComboBoxImpresora");
    ComboBoxEnv = combo("ComboBoxEnv");
    EditCop = linea("EditCop");
    EditPar = linea("EditPar");
    EditAsu = linea("EditAsu");
    EditCop->setText(QStringLiteral("1"));
    CheckBoxSel = new QCheckBox(QStringLiteral("Enviar a todos"), this);
    CheckBoxAnt = new QCheckBox(QStringLiteral("Anotar envío"), this);
    CheckBoxGua = new QCheckBox(QStringLiteral("Guardar documento"), this);
    RadioButtonInd = new QRadioButton(QStringLiteral("Individual"), this);
    RadioButtonInd->setToolTip(
        QStringLiteral("Guarda tantas copias del documento enviado para cada envío"));
    RadioButtonGru = new QRadioButton(QStringLiteral("En grupo"), this);
    RadioButtonGru->setToolTip(
        QStringLiteral("Guarda 1 copia del documento envíado para todos los envíos."));
    RadioButtonInd->setChecked(true);

    // Filled before the signals are connected, so LlenaDocumentos does not run until Prepara.
    ComboBoxDir->addItems(ListaCarpetasDocumentos());
    // No fax service here: the documents go by e-mail or to a printer.
    ComboBoxEnviarA->addItems({kCorreo, kImpresora});
    ComboBoxImpresora->addItems(report::installedPrinters());
    ComboBoxImpresora->setCurrentIndex(report::currentPrinterIndex());

    f->addRow(QStringLiteral("Directorio"), ComboBoxDir);
    f->addRow(QStringLiteral("Documento"), ComboBoxDoc);
    auto *destino = new QHBoxLayout;
    destino->addWidget(ComboBoxEnviarA);
    destino->addWidget(ComboBoxImpresora, 1);
    f->addRow(QStringLiteral("Enviar a"), destino);
    f->addRow(QStringLiteral("Copia/s"), EditCop);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(CheckBoxSel);
    marcas->addWidget(CheckBoxAnt);
    marcas->addWidget(RadioButtonInd);
    marcas->addWidget(RadioButtonGru);
    marcas->addWidget(CheckBoxGua);
    marcas->addStretch(1);
    f->addRow(QString(), marcas);
    f->addRow(QStringLiteral("Para: (Fax/correo)"), EditPar);
    f->addRow(QStringLiteral("Enviar a:"), ComboBoxEnv);
    f->addRow(QStringLiteral("Asunto"), EditAsu);
    v->addLayout(f);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    BitBtnWord = new QPushButton(QStringLiteral("&Abrir"), this);
    BitBtnWord->setToolTip(QStringLiteral("Abrir documento"));
    BitBtnEnv = new QPushButton(QStringLiteral("En&v."), this);
    BitBtnEnv->setToolTip(QStringLiteral("Enviar documento/s"));
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    b->addWidget(BitBtnWord);
    b->addWidget(BitBtnEnv);
    b->addWidget(BitBtnCerrar);
    v->addLayout(b);

    connect(ComboBoxDir, &QComboBox::currentIndexChanged, this, &TFormDocEnviar::LlenaDocumentos);
    // Ticking the register box also proposes how to file the sending: as a group when sending to
    // all, otherwise one by one. The user can still change it.
    for (QCheckBox *c : {CheckBoxSel, CheckBoxAnt})
        connect(c, &QCheckBox::toggled, this, [this, c] {
            if (c == CheckBoxAnt && CheckBoxAnt->isChecked())
                (CheckBoxSel->isChecked() ? RadioButtonGru : RadioButtonInd)->setChecked(true);
            ActualizaControles();
        });
    connect(ComboBoxEnviarA, &QComboBox::currentIndexChanged, this,
            &TFormDocEnviar::ActualizaControles);
    // Anything that is not a number from 1 to 999 goes back to one copy.
    connect(EditCop, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = EditCop->text().toInt(&ok);
        if (!ok || n < 1 || n > 999)
            EditCop->setText(QStringLiteral("1"));
    });
    connect(BitBtnWord, &QPushButton::clicked, this, &TFormDocEnviar::Abrir);
    connect(BitBtnEnv, &QPushButton::clicked, this, &TFormDocEnviar::Enviar);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 330);
}

TFormDocEnviar::~TFormDocEnviar() = default;

// Needs Tipo, Clave and Filtro set, and must run before the dialog is shown. It opens the record,
// proposes the folder of the master table and offers as recipients only the tables found open with
// this record.
void TFormDocEnviar::Prepara()
{
    m_ddoc = std::make_unique<TDDoc>();
    m_ddoc->AbreTipo(Tipo, Clave);
    const QString maestra = TDDoc::PrefijoDeTipo(Tipo);
    const int carpeta =
        ComboBoxDir->findText(QStringLiteral("Documentos\\") + TDDoc::NombreTipo(maestra));
    // findText gives -1 when the folder is missing, which leaves no folder chosen and the document
    // list empty.
    ComboBoxDir->setCurrentIndex(carpeta);
    // Without a filter there is just the record itself, so there is no "all" to send to.
    CheckBoxSel->setEnabled(!Filtro.isEmpty());
    ComboBoxEnviarA->setCurrentText(kImpresora);
    m_prefijos.clear();
    ComboBoxEnv->clear();
    for (const QString &p : kDestinatarios)
        if (m_ddoc->Abierta(p)) {
            // m_prefijos runs parallel to the combo: Enviar uses the combo's index to find the
            // prefix, so both must be filled together.
            m_prefijos << p;
            ComboBoxEnv->addItem(TDDoc::NombreTipo(p));
        }
    // Called here as well, because setting the folder to the index it already had emits no signal.
    LlenaDocumentos();
    ActualizaControles();
}

void TFormDocEnviar::LlenaDocumentos()
{
    ComboBoxDoc->clear();
    if (ComboBoxDir->currentIndex() < 0)
        return;
    ComboBoxDoc->addItems(ListaDocumentos(RutaCarpetaDocumentos(ComboBoxDir->currentText())));
}

// With no document chosen this is just the folder's path and a slash, so callers test the combo's
// text before using it.
QString TFormDocEnviar::RutaPlantilla() const
{
    return RutaCarpetaDocumentos(ComboBoxDir->currentText()) + QLatin1Char('/') +
           ComboBoxDoc->currentText();
}

// Enables what the current choice uses. Subject and recipient matter for e-mail or when the
// sending is registered, copies and printer only for printing, and a typed address only for e-mail
// to a single record.
void TFormDocEnviar::ActualizaControles()
{
    const bool impresora = ComboBoxEnviarA->currentText() == kImpresora;
    const bool anotar = CheckBoxAnt->isChecked();
    ComboBoxImpresora->setVisible(impresora);
    EditCop->setEnabled(impresora);
    EditPar->setEnabled(!impresora && !CheckBoxSel->isChecked());
    ComboBoxEnv->setEnabled(!impresora || anotar);
    EditAsu->setEnabled(!impresora || anotar);
    CheckBoxGua->setEnabled(anotar);
    RadioButtonInd->setEnabled(anotar);
    RadioButtonGru->setEnabled(anotar);
}

// Opens the template itself, not a merged copy. An empty folder and a missing choice get different
// messages.
void TFormDocEnviar::Abrir()
{
    if (ComboBoxDoc->currentText().isEmpty()) {
        ui::error(ComboBoxDoc->count() == 0
                      ? QStringLiteral("No hay ningún documento en la carpeta ") +
                            ComboBoxDir->currentText() + QLatin1Char('.')
                      : QStringLiteral("Elija el documento que quiere abrir."),
                  this);
        ComboBoxDir->setFocus();
        return;
    }
    AbreFichero(this, RutaPlantilla());
}

// Runs in four steps: check the input, build the options, ask, send. A return before the question
// is accepted leaves the printer, the mail server and the register untouched.
void TFormDocEnviar::Enviar()
{
    const QString plantilla = RutaPlantilla();
    // The empty text is tested apart, since the path is then just the folder, which may well
    // exist.
    if (ComboBoxDoc->currentText().isEmpty() || !QFileInfo::exists(plantilla)) {
        ui::error(QStringLiteral("Fichero especificado no existe."), this);
        ComboBoxDir->setFocus();
        return;
    }
    const QString enviarA = ComboBoxEnviarA->currentText();
    // The register row stores a subject and links the recipient, so printing needs them too when
    // it is registered.
    if (enviarA != kImpresora || CheckBoxAnt->isChecked()) {
        if (EditAsu->text().trimmed().isEmpty()) {
            ui::error(QStringLiteral("Escriba un asunto para este envío."), this);
            EditAsu->setFocus();
            return;
        }
        if (ComboBoxEnv->currentIndex() < 0) {
            ui::error(QStringLiteral("Elija a quien enviará el documento."), this);
            ComboBoxEnv->setFocus();
            return;
        }
    }
    // Printing with no printer would only leave LibreOffice waiting: refused before anything.
    if (enviarA == kImpresora && ComboBoxImpresora->currentText().trimmed().isEmpty()) {
        ui::error(ComboBoxImpresora->count() == 0
                      ? QStringLiteral("No hay ninguna impresora instalada. Instale una o envíe "
                                       "el documento por correo electrónico.")
                      : QStringLiteral("Elija la impresora."),
                  this);
        ComboBoxEnviarA->setFocus();
        return;
    }
    if (enviarA == kCorreo && !ConfiguracionCorreoCompleta()) {
        ui::error(QStringLiteral("Falta la configuración del correo electrónico."), this);
        return;
    }
    OpcionesEnvioDocumento o;
    o.tipo = Tipo;
    o.todos = CheckBoxSel->isChecked();
    {
        ui::HourglassGuard reloj;
        // The keys are settled before the question, so the number it shows is the number of
        // records that will be tried, including those later skipped for lack of a destination.
        o.claves = o.todos ? ClavesEnvioDocumento(Tipo, Clave, Filtro) : QList<QVariant>{Clave};
    }
    o.plantilla = plantilla;
    o.carpeta = ComboBoxDir->currentText();
    o.destino = enviarA == kImpresora ? OpcionesEnvioDocumento::Impresora
                                      : OpcionesEnvioDocumento::Correo;
    o.anotar = CheckBoxAnt->isChecked();
    // Group and save count only together with anotar: EnviaDocumentoCombinado reads them inside
    // that branch, so a setting left in a disabled control does nothing.
    o.enGrupo = RadioButtonGru->isChecked();
    o.guardar = CheckBoxGua->isChecked();
    o.para = EditPar->text();
    o.asunto = EditAsu->text().trimmed();
    // value gives an empty prefix when no recipient is chosen, which the checks above allow only
    // for unregistered printing.
    o.destinatario = m_prefijos.value(ComboBoxEnv->currentIndex());
    o.dirRegCom = DirRegCom;
    // Bounded again here: toInt gives 0 for text that is not a number, and that becomes one copy.
    const int copias = qBound(1, EditCop->text().toInt(), 999);
    if (!ui::confirm(QStringLiteral("¡ATENCIÓN! Se va a enviar el documento <") +
                         ComboBoxDoc->currentText() + QStringLiteral("> a ") +
                         QString::number(o.claves.size()) +
                         QStringLiteral(" destino/s. ¿Continuar?"),
                     this))
        return;
    const QString impresora = ComboBoxImpresora->currentText();
    // Set as the current printer only once the user has agreed; the constructor reads the current
    // printer to propose one.
    if (ComboBoxImpresora->currentIndex() >= 0)
        report::setCurrentPrinterIndex(ComboBoxImpresora->currentIndex());
    // Stays empty when EnviaDocumentoCombinado throws, so salidos below keeps the count for the
    // error message.
    ResultadoEnvioDocumento r;
    bool hecho = false;
    // Documents that reached the printer or the mail server: an error further on does not
    // take them back, and the user is told how many went.
    int salidos = 0;
    {
        // Each print runs off the window's thread with "Cancelar"; the merge itself reads the
        // database here, one record at a time.
        QPointer<QProgressDialog> progreso = CreaProgresoCancelable(
            this, windowTitle(), QStringLiteral("Enviando documento"), int(o.claves.size()));
        // Holds the merged copy of the record being sent and is deleted with its content on every
        // way out of this block.
        QTemporaryDir trabajo;
        try {
            r = EnviaDocumentoCombinado(
                *m_ddoc, o,
                [&](const QString &destino, docx::Documento &doc) {
                    const QString copia =
                        doc.GuardaComo(QDir(trabajo.path()).filePath(QStringLiteral("Documento")));
                    // Cancel is looked at before each sending. Throwing is what ends the loop in
                    // EnviaDocumentoCombinado, which has no stop flag; documents already gone stay
                    // sent.
                    if (progreso && progreso->wasCanceled())
                        throw docx::Cancelado();
                    if (o.destino == OpcionesEnvioDocumento::Impresora) {
                        EjecutaFueraDelHilo(progreso, [&](const std::function<bool()> &cancelado) {
                            // A print under way is cancelled through espera.cancelado and limited
                            // in time by espera.limiteMs.
                            docx::Espera espera;
                            espera.limiteMs = LimiteImpresionMs;
                            espera.cancelado = cancelado;
                            docx::Imprime(copia, impresora, copias, espera);
                        });
                        // Counted only once the print has returned without throwing; the mail
                        // branch does the same after sendMail.
                        ++salidos;
                        return;
                    }
                    net::MailMessage m;
                    m.from = {NomUsuario + QLatin1Char(' ') + ApellidosUsuario,
                              ConfigCorreo.Direccion};
                    m.to = {{QString(), destino}};
                    m.subject = o.asunto;
                    QFile f(copia);
                    if (!f.open(QIODevice::ReadOnly))
                        throw docx::Error(QStringLiteral("No se puede leer ") + copia);
                    m.attachments = {{QStringLiteral("Documento.docx"), f.readAll(),
                                      QStringLiteral("application/vnd.openxmlformats-"
                                                     "officedocument.wordprocessingml.document")}};
                    net::sendMail(AjustesSmtp(), m);
                    ++salidos;
                },
                [&] {
                    if (progreso)
                        progreso->setValue(progreso->value() + 1);
                });
            hecho = true;
        } catch (const docx::Cancelado &) {
            // The progress window is closed before the message, so it does not stay in front of
            // it.
            if (progreso)
                progreso->close();
            ui::info(QStringLiteral("Envío cancelado."), this);
            return;
        } catch (const docx::Error &e) {
            if (progreso)
                progreso->close();
            ui::error(QString::fromUtf8(e.what()) +
                          TextoSalidosAntesDelError(salidos, int(o.claves.size()),
                                                    o.destino == OpcionesEnvioDocumento::Impresora),
                      this);
            return;
        } catch (...) {
            if (progreso)
                progreso->close();
            // Exceptions with no handler of their own above go to the general report.
            ui::reportException(std::current_exception(), this);
            return;
        }
        if (progreso)
            progreso->close();
    }
    if (!hecho)
        return;
    // Nothing was sent in this case: the field check comes before the loop over the records.
    if (!r.noDisponibles.isEmpty()) {
        ui::error(TextoNoCombinable(ComboBoxDoc->currentText()), this);
        return;
    }
    // A stopped printer took the documents but keeps them in its queue: the user is told.
    const QString detenida = o.destino == OpcionesEnvioDocumento::Impresora && salidos > 0
                                 ? report::stoppedPrinterNotice(impresora, salidos)
                                 : QString();
    if (detenida.isEmpty())
        ui::info(QStringLiteral("Envío finalizado."), this);
    else
        ui::warning(detenida, this);
    if (!r.problemas.isEmpty())
        MuestraMensajeLista(windowTitle(), r.problemas, this);
}

// Does nothing for a type without a master table. The dialog lives on the stack, and Prepara must
// follow the three assignments because it reads them.
void EnviarDocumentoCombinado(int tipo, int clave, const QString &filtro, QWidget *padre)
{
    if (TDDoc::PrefijoDeTipo(tipo).isEmpty())
        return;
    TFormDocEnviar w(padre);
    w.Tipo = tipo;
    w.Clave = clave;
    w.Filtro = filtro;
    w.Prepara();
    ui::EjecutaModal(w);
}

namespace {
// Runs at program start and installs a function that takes a table name instead of a type. A table
// that is no type's master gives 0 and opens nothing.
const bool regEnvio = [] {
    ServiciosDeEnlace().enviaCombinado = [](QWidget *padre, const QString &tabla,
                                            const QVariant &clave, const QString &filtro) {
        if (const int tipo = TipoDeTabla(tabla))
            EnviarDocumentoCombinado(tipo, clave.toInt(), filtro, padre);
    };
    return true;
}();
// The client's management window sends about the client.
const RegistroServicioGestion regGestion("EnviarDocumentoCombinado",
                                         [](const ArgumentosGestion &a) {
                                             EnviarDocumentoCombinado(1, a.id, QString());
                                         });
} // namespace
