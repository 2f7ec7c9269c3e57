/*
 * Shows two folder panels side by side and lets the user copy, move, duplicate, delete, open,
 * print or design the .docx documents in them. A panel is addressed by 0 (A, left) or 1 (B,
 * right), so 1 - p is the opposite one. Choosing a folder stores its path and refills its list;
 * the current selection then decides which panel an action works on and which buttons are enabled.
 * Actions change the disk first and then reread the affected lists, so the lists show what is
 * really there. A registered action opens the window through the application host.
 */
#include "messaging/merge/FormDocumento.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "messaging/merge/FormDocComponer.h"
#include "platform/docx/Docx.h"
#include "platform/report/PrintJob.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/Modal.h"
#include "ui/TrabajoFondo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

// Being a QPointer, it returns to null by itself when the window is destroyed, which
// WA_DeleteOnClose makes happen on closing.
QPointer<TFormDocumento> FormDocumento;

namespace {
// Duplicar strips this from the proposed name and adds it again to the answer, so the user types
// the name without an extension.
const QString kExtension = QStringLiteral(".docx");
}

// Gives the root entry plus one entry for each direct subfolder; deeper levels are not listed.
// "Documentos" is a prefix of all the others and so sorts first, which is why index 0 can be used
// elsewhere as the root folder.
QStringList ListaCarpetasDocumentos()
{
    QStringList carpetas{QStringLiteral("Documentos")};
    for (const QString &c :
         QDir(DirDocumentos).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        carpetas << QStringLiteral("Documentos\\") + c;
    carpetas.sort(Qt::CaseInsensitive);
    return carpetas;
}

// Turns a combo entry into a path: "Documentos\Cartas" becomes DirDatos + "/Documentos/Cartas".
// The entries are listed from DirDocumentos but resolved from DirDatos, so both settings must lead
// to the same tree.
QString RutaCarpetaDocumentos(const QString &entrada)
{
    QString c = entrada;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return DirDatos + QLatin1Char('/') + c;
}

// Names come back with their extension and without the path. QDir matches name filters without
// regard to case by default, so "CARTA.DOCX" is listed too.
QStringList ListaDocumentos(const QString &carpeta)
{
    QStringList docs = QDir(carpeta).entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    docs.sort(Qt::CaseInsensitive);
    return docs;
}

// Refuses blank names, "." and "..", and anything with a slash or backslash, so the answer names
// an entry of the chosen folder and not a path elsewhere. The check is made on the trimmed text,
// so callers must trim again before they use the name.
bool NombreDocumentoValido(const QString &nombre)
{
    const QString n = nombre.trimmed();
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") &&
           !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\'));
}

// The order matters: both panels and every button must exist before the first EligeCarpeta,
// because that call clears the opposite list and updates all the buttons.
TFormDocumento::TFormDocumento(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormDocumento"));
    setWindowTitle(QStringLiteral("Documentos combinados"));
    setAttribute(Qt::WA_DeleteOnClose);
    FormDocumento = this;
    // Cancelling returns an empty string, the same as accepting a blank field; callers treat both
    // as giving up.
    PideTexto = [this](const QString &titulo, const QString &rotulo, const QString &valor) {
        QInputDialog d(this);
        d.setWindowTitle(titulo);
        d.setLabelText(rotulo);
        d.setTextValue(valor);
        d.setOkButtonText(QStringLiteral("&Aceptar"));
        d.setCancelButtonText(QStringLiteral("&Cancelar"));
        if (ui::EjecutaModal(d) != QDialog::Accepted)
            return QString();
        return d.textValue();
    };

    auto *v = new QVBoxLayout(this);
    auto *paneles = new QHBoxLayout;
    v->addLayout(paneles, 1);
    auto boton = [this](const QString &t, const QString &pista) {
        auto *b = new QPushButton(t);
        b->setToolTip(pista);
        return b;
    };
    // Builds one panel and stores its combo and list in the members passed by reference. The slots
    // capture n by value because they run long after this lambda's arguments are gone, and they
    // look the lists up when clicked, since panel B does not exist yet while A is being built.
    auto panel = [&](const char *titulo, QComboBox *&c, QListWidget *&l, const QString &sel,
                     const QString &des, int n) {
        auto *g = new QVBoxLayout;
        g->addWidget(new QLabel(QString::fromUtf8(titulo)));
        c = new QComboBox;
        c->setObjectName(n == 0 ? QStringLiteral("ComboBoxIzq") : QStringLiteral("ComboBoxDer"));
        g->addWidget(c);
        l = new QListWidget;
        l->setObjectName(n == 0 ? QStringLiteral("ListBoxIzq") : QStringLiteral("ListBoxDer"));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setSortingEnabled(true);
        g->addWidget(l, 1);
        auto *h = new QHBoxLayout;
        QPushButton *bs = boton(sel, QStringLiteral("Seleccionar todos los documentos"));
        QPushButton *bd = boton(des, QStringLiteral("Deseleccionar todos los documentos"));
        h->addWidget(bs);
        h->addWidget(bd);
        h->addStretch();
        g->addLayout(h);
        connect(c, &QComboBox::activated, this, [this, n](int i) { EligeCarpeta(n, i); });
        // Pressing an item in one list drops the selection of the other, so that the actions have
        // a single source panel.
        connect(l, &QListWidget::itemPressed, this, [this, n] {
            lista(1 - n)->clearSelection();
            ActualizaBotones();
        });
        connect(l, &QListWidget::itemSelectionChanged, this, [this] { ActualizaBotones(); });
        connect(bs, &QPushButton::clicked, this, [this, n] {
            lista(1 - n)->clearSelection();
            lista(n)->selectAll();
            ActualizaBotones();
        });
        connect(bd, &QPushButton::clicked, this, [this, n] {
            lista(n)->clearSelection();
            ActualizaBotones();
        });
        return g;
    };
    paneles->addLayout(panel("Directorio A", ComboBoxIzq, ListBoxIzq, QStringLiteral("&Sel. todo"),
                             QStringLiteral("Des. &todo"), 0),
                       1);
    auto *centro = new QVBoxLayout;
    BitBtnCopiar =
        boton(QStringLiteral("Co&piar <->"), QStringLiteral("Copiar documento/s de A -> B"));
    BitBtnMover =
        boton(QStringLiteral("&Mover <->"), QStringLiteral("Mover documento/s de A -> B"));
    BitBtnDuplicar = boton(QStringLiteral("D&uplicar"), QStringLiteral("Duplicar documento"));
    BitBtnEliminar = boton(QStringLiteral("&Eliminar"), QStringLiteral("Eliminar documento/s"));
    BitBtnCrearDir =
        boton(QStringLiteral("Crear dir."), QStringLiteral("Crear un nuevo directorio"));
    BitBtnEliminarDir = boton(QStringLiteral("Elim. dir."), QStringLiteral("Eliminar directorio"));
    centro->addStretch();
    for (QPushButton *b : {BitBtnCopiar, BitBtnMover, BitBtnDuplicar, BitBtnEliminar})
        centro->addWidget(b);
    centro->addSpacing(12);
    centro->addWidget(BitBtnCrearDir);
    centro->addWidget(BitBtnEliminarDir);
    centro->addStretch();
    paneles->addLayout(centro);
    paneles->addLayout(panel("Directorio B", ComboBoxDer, ListBoxDer, QStringLiteral("Sel. todo"),
                             QStringLiteral("Des. todo"), 1),
                       1);
    auto *abajo = new QHBoxLayout;
    BitBtnAbrir = boton(QStringLiteral("&Abrir"), QStringLiteral("Abrir documento en Word"));
    BitBtnImprimir = boton(QStringLiteral("&Imprimir"), QStringLiteral("Imprimir documento"));
    BitBtnDisenar = boton(QString::fromUtf8("&Diseñar"), QString::fromUtf8("Diseñar documento"));
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar"));
    for (QPushButton *b : {BitBtnAbrir, BitBtnImprimir, BitBtnDisenar})
        abajo->addWidget(b);
    abajo->addStretch();
    abajo->addWidget(BitBtnCerrar);
    v->addLayout(abajo);

    // Takes f by value because the connection outlives this call. Each action runs inside
    // ui::guarded, which also receives whatever an action does not catch itself.
    auto conecta = [this](QPushButton *b, auto f) {
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, [&] { f(); }); });
    };
    conecta(BitBtnCopiar, [this] { Copiar(false); });
    conecta(BitBtnMover, [this] { Copiar(true); });
    conecta(BitBtnDuplicar, [this] { Duplicar(); });
    conecta(BitBtnEliminar, [this] { Eliminar(); });
    conecta(BitBtnCrearDir, [this] { CrearDirectorio(); });
    conecta(BitBtnEliminarDir, [this] { EliminarDirectorio(); });
    conecta(BitBtnAbrir, [this] { Abrir(); });
    conecta(BitBtnImprimir, [this] { Imprimir(); });
    conecta(BitBtnDisenar, [this] { Disenar(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QWidget::close);

    llenaCarpetas();
    for (int p : {0, 1})
        EligeCarpeta(p, 0);
    resize(720, 430);
}

// Refilling the combos changes neither the stored paths nor the lists: activated is emitted for
// user choices, not for changes made by code. Callers must therefore follow with EligeCarpeta for
// both panels.
void TFormDocumento::llenaCarpetas()
{
    const QStringList carpetas = ListaCarpetasDocumentos();
    for (QComboBox *c : {ComboBoxIzq, ComboBoxDer}) {
        c->clear();
        c->addItems(carpetas);
    }
}

void TFormDocumento::llenaLista(int panel)
{
    QListWidget *l = lista(panel);
    l->clear();
    l->addItems(ListaDocumentos(carpeta(panel)));
}

// The path is derived from the combo's text, so the index has to be set first, and the list is
// read from that path, so it comes last. Neither panel keeps a selection afterwards.
void TFormDocumento::EligeCarpeta(int panel, int indice)
{
    combo(panel)->setCurrentIndex(indice);
    carpeta(panel) = RutaCarpetaDocumentos(combo(panel)->currentText());
    llenaLista(panel);
    lista(1 - panel)->clearSelection();
    ActualizaBotones();
}

// Returns the panel to act on, A being looked at first, or -1 when nothing is selected. Callers
// must test for -1 before using it as a panel number.
int TFormDocumento::panelConSeleccion() const
{
    for (int p : {0, 1})
        if (!lista(p)->selectedItems().isEmpty())
            return p;
    return -1;
}

// An empty result means either no selection or several documents; listed names end in .docx, so a
// real one is never empty. A non-empty result also guarantees that panelConSeleccion is 0 or 1.
QString TFormDocumento::unicoSeleccionado() const
{
    const int p = panelConSeleccion();
    if (p < 0 || lista(p)->selectedItems().size() != 1)
        return QString();
    return lista(p)->selectedItems().first()->text();
}

void TFormDocumento::ActualizaBotones()
{
    const bool alguno = panelConSeleccion() >= 0;
    const bool uno = !unicoSeleccionado().isEmpty();
    // These three accept several documents at once; the group below needs exactly one.
    for (QPushButton *b : {BitBtnCopiar, BitBtnMover, BitBtnEliminar})
        b->setEnabled(alguno);
    for (QPushButton *b : {BitBtnDuplicar, BitBtnAbrir, BitBtnImprimir, BitBtnDisenar})
        b->setEnabled(uno);
}

// Works from the panel with the selection towards the other, in either direction. A move is a copy
// followed by deleting the originals that were copied.
void TFormDocumento::Copiar(bool mover)
{
    const int origen = panelConSeleccion();
    if (origen < 0)
        return;
    const int destino = 1 - origen;
    // Entries are unique within a combo, so equal texts mean that both panels show the same
    // folder.
    if (ComboBoxIzq->currentText() == ComboBoxDer->currentText()) {
        ui::error(mover ? QStringLiteral("Fichero no se puede mover sobre si mismo.")
                        : QStringLiteral("Fichero no se puede copiar sobre si mismo."),
                  this);
        return;
    }
    const QString pregunta = (mover ? QStringLiteral("¿Mover fichero/s de <")
                                    : QStringLiteral("¿Copiar fichero/s de <")) +
                             combo(origen)->currentText() + QStringLiteral("> a <") +
                             combo(destino)->currentText() + QStringLiteral(">?");
    if (!ui::confirm(pregunta, this))
        return;
    QStringList existentes;
    for (int i = 0; i < lista(destino)->count(); ++i)
        existentes << lista(destino)->item(i)->text();
    QStringList copiados;
    for (int i = 0; i < lista(origen)->count(); ++i) {
        QListWidgetItem *it = lista(origen)->item(i);
        if (!it->isSelected())
            continue;
        const QString nombre = it->text();
        const QString hacia = carpeta(destino) + QLatin1Char('/') + nombre;
        if (existentes.contains(nombre)) {
            // Declining ends the whole run, not just this file, yet what was already copied
            // stands. Moving A, B and C when B exists and is declined moves A and leaves B and C
            // where they were.
            if (!ui::confirm(QStringLiteral("Fichero ya existe. ¿Sobrescribir?"), this))
                break;
            // QFile::copy does not overwrite an existing file, so the old one has to go first.
            QFile::remove(hacia);
        }
        if (QFile::copy(carpeta(origen) + QLatin1Char('/') + nombre, hacia))
            copiados << nombre;
    }
    // Only names whose copy succeeded are removed from the source, so a failed copy leaves its
    // original in place.
    if (mover)
        for (const QString &n : copiados)
            QFile::remove(carpeta(origen) + QLatin1Char('/') + n);
    llenaLista(destino);
    if (mover)
        llenaLista(origen);
    ActualizaBotones();
}

void TFormDocumento::Duplicar()
{
    const int p = panelConSeleccion();
    const QString nombre = unicoSeleccionado();
    if (nombre.isEmpty())
        return;
    // For "Carta.docx" the base is "Carta" and the proposed name "Copia de Carta".
    QString base = nombre;
    if (base.endsWith(kExtension, Qt::CaseInsensitive))
        base.chop(kExtension.size());
    const QString respuesta = PideTexto(QStringLiteral("Duplicar fichero"),
                                        QStringLiteral("Nombre para el nuevo fichero"),
                                        QStringLiteral("Copia de ") + base);
    // Cancelling the prompt cancels the copy.
    if (respuesta.trimmed().isEmpty())
        return;
    if (!NombreDocumentoValido(respuesta)) {
        ui::error(QStringLiteral("Nombre de fichero no válido."), this);
        return;
    }
    const QString nuevo = carpeta(p) + QLatin1Char('/') + respuesta.trimmed() + kExtension;
    if (QFileInfo::exists(nuevo)) {
        if (!ui::confirm(QStringLiteral("Fichero ya existe. ¿Sobrescribir?"), this))
            return;
        QFile::remove(nuevo);
    }
    QFile::copy(carpeta(p) + QLatin1Char('/') + nombre, nuevo);
    llenaLista(p);
    // When both panels show the same folder, the other list must be reread as well or it would
    // miss the new file.
    if (combo(0)->currentText() == combo(1)->currentText())
        llenaLista(1 - p);
    ActualizaBotones();
}

void TFormDocumento::Eliminar()
{
    const int p = panelConSeleccion();
    if (p < 0)
        return;
    const QList<QListWidgetItem *> sel = lista(p)->selectedItems();
    const QString pregunta =
        sel.size() == 1
            ? QStringLiteral("Eliminar fichero '") + sel.first()->text() + QLatin1Char('\'')
            : QStringLiteral("Se van ha eliminar los ficheros seleccionados. ¿Continuar?");
    if (!ui::confirm(pregunta, this))
        return;
    // The items in sel belong to the list and are destroyed when it is refilled, so all the files
    // are removed before llenaLista runs.
    for (QListWidgetItem *it : sel)
        QFile::remove(carpeta(p) + QLatin1Char('/') + it->text());
    llenaLista(p);
    if (combo(0)->currentText() == combo(1)->currentText())
        llenaLista(1 - p);
    ActualizaBotones();
}

void TFormDocumento::CrearDirectorio()
{
    const QString nombre =
        PideTexto(QStringLiteral("Crear directorio"), QStringLiteral("Nombre"), QString());
    if (nombre.trimmed().isEmpty())
        return;
    if (!NombreDocumentoValido(nombre)) {
        ui::error(QStringLiteral("Nombre de directorio no válido."), this);
        return;
    }
    // The new folder is created directly under the root, whichever folders the panels show. Both
    // panels then return to the root entry, and the new one appears in the combos.
    QDir(DirDocumentos).mkdir(nombre.trimmed());
    llenaCarpetas();
    for (int p : {0, 1})
        EligeCarpeta(p, 0);
}

// Acts on the folder shown in panel A, regardless of any selection or of panel B.
void TFormDocumento::EliminarDirectorio()
{
    if (!ui::confirm(QStringLiteral("Eliminar directorio '") + ComboBoxIzq->currentText() +
                         QLatin1Char('\''),
                     this))
        return;
    // rmdir removes empty directories only, so a folder that still holds files or subfolders ends
    // in the message.
    if (!QDir().rmdir(CarpetaA))
        ui::error(QStringLiteral("El directorio no ha sido eliminado.  Para eliminar un "
                                 "directorio este debe estar vacio."),
                  this);
    llenaCarpetas();
    for (int p : {0, 1})
        EligeCarpeta(p, 0);
}

void TFormDocumento::Abrir()
{
    const QString nombre = unicoSeleccionado();
    if (nombre.isEmpty())
        return;
    AbreFichero(this, carpeta(panelConSeleccion()) + QLatin1Char('/') + nombre);
}

void TFormDocumento::Imprimir()
{
    const QString nombre = unicoSeleccionado();
    if (nombre.isEmpty())
        return;
    const QStringList impresoras = report::installedPrinters();
    const int actual = report::currentPrinterIndex();
    // An index outside the list, such as -1, gives an empty name, which is reported below as
    // having no printer.
    const QString impresora =
        actual >= 0 && actual < impresoras.size() ? impresoras.at(actual) : QString();
    if (impresora.isEmpty()) {
        ui::error(QStringLiteral("No hay ninguna impresora instalada."), this);
        return;
    }
    const QString ruta = carpeta(panelConSeleccion()) + QLatin1Char('/') + nombre;
    // Held in a QPointer because the dialog may be destroyed while the print runs; hence the null
    // tests before each close.
    QPointer<QProgressDialog> progreso =
        CreaProgresoCancelable(this, windowTitle(), QStringLiteral("Imprimiendo ") + nombre, 0);
    bool impreso = false;
    try {
        EjecutaFueraDelHilo(progreso, [&](const std::function<bool()> &cancelado) {
            docx::Espera espera;
            // Passes the cancel test to the print wait; a cancelled print arrives as
            // docx::Cancelado, which is swallowed without a message because the user asked for it.
            espera.cancelado = cancelado;
            docx::Imprime(ruta, impresora, 1, espera);
        });
        // Reached only if the print did not throw, so the stopped printer notice is skipped after
        // a cancellation or an error.
        impreso = true;
    } catch (const docx::Cancelado &) {
    } catch (const docx::Error &e) {
        // The progress window is closed before the message so that the two are not on screen
        // together.
        if (progreso)
            progreso->close();
        ui::error(QString::fromUtf8(e.what()), this);
    }
    if (progreso)
        progreso->close();
    // A stopped printer took the document but keeps it in its queue: the user is told.
    if (impreso) {
        const QString detenida = report::stoppedPrinterNotice(impresora);
        if (!detenida.isEmpty())
            ui::warning(detenida, this);
    }
}

void TFormDocumento::Disenar()
{
    const QString nombre = unicoSeleccionado();
    if (nombre.isEmpty())
        return;
    // Declared outside the block so the document outlives loading, and before the dialog, which
    // receives it by reference and is destroyed first. The block ends the hourglass before the
    // dialog opens.
    std::unique_ptr<docx::Documento> doc;
    {
        const ui::HourglassGuard reloj;
        doc = std::make_unique<docx::Documento>(carpeta(panelConSeleccion()) + QLatin1Char('/') +
                                                nombre);
    }
    TFormDocComponer d(this, *doc);
    ui::EjecutaModal(d);
}

namespace {
// Registered during static initialization, before any window exists. The host is looked up when
// the action runs, and without one nothing opens.
RegistroAccion regAccion("ActionDocumento", [](TAnfitrion &) {
    if (AnfitrionActual())
        AnfitrionActual()->AbreUnica(FormDocumento, [] { return new TFormDocumento; });
});
} // namespace
