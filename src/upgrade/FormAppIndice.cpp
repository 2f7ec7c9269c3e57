/*
 * Shows the dialog that rebuilds the indexes of the data tables, with optional compacting, and
 * runs the job from its own button. The click handler opens a separate connection, takes the data
 * exclusively, asks the user, and only then hands that connection to TRegeneraIndices. The job
 * runs inside the click, reporting through callbacks that fill the labels and bars and pump events
 * so the window repaints. The settings file follows along: Actual is 2 while the dialog exists and
 * 0 afterwards, and Iniciar becomes 1 after a completed run.
 */
#include "FormAppIndice.h"

#include "RegeneraIndices.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/TrabajoEnCurso.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Database.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Flushes at once so the value does not wait in memory: if the program ends without running the
// dialog's destructor, the 2 written by the constructor stays in the file.
void EscribeActual(const QString &valor)
{
    sys::IniFile ini(ArchivoConfiguracion());
    ini.writeString(QStringLiteral("Configuracion"), QStringLiteral("Actual"), valor);
    ini.flush();
}

QLabel *Negrita(const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TFormAppIndice::TFormAppIndice(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAppIndice"));
    setWindowTitle(QStringLiteral("Regenerar índices"));

    LabelInd = new QLabel(this);
    LabelNumInd = new QLabel(this);
    LabelNumInd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(Negrita(QStringLiteral("Índices de"), this));
    cabecera->addWidget(LabelInd, 1);
    cabecera->addWidget(LabelNumInd);

    auto *barras = new QGridLayout;
    // Each bar takes two grid rows, title above and bar below: fila 2 uses rows 4 and 5. The range
    // 0 to 1 at value 0 draws an empty bar, where 0 to 0 would draw Qt's busy animation.
    auto barra = [this, barras](const QString &titulo, int fila) {
        auto *b = new QProgressBar(this);
        b->setTextVisible(false);
        b->setRange(0, 1);
        b->setValue(0);
        barras->addWidget(Negrita(titulo, this), fila * 2, 0);
        barras->addWidget(b, fila * 2 + 1, 0);
        return b;
    };
    MedGen = barra(QStringLiteral("Generales"), 0);
    MedPol = barra(QStringLiteral("Pólizas"), 1);
    MedRec = barra(QStringLiteral("Recibos"), 2);
    MedSin = barra(QStringLiteral("Siniestros"), 3);
    MedMed = barra(QStringLiteral("Mediador"), 4);
    MedCon = barra(QStringLiteral("Contabilidad"), 5);

    Animate = new QProgressBar(this);
    Animate->setRange(0, 0); // plays by itself while shown
    Animate->setTextVisible(false);
    Animate->setMaximumHeight(8);
    Animate->hide();
    CheckBoxCom = new QCheckBox(QStringLiteral("Com&pactar ficheros de datos"), this);
    QFont f = CheckBoxCom->font();
    f.setBold(true);
    CheckBoxCom->setFont(f);

    BitBtnAyu = new QPushButton(QStringLiteral("F1 A&yuda"), this);
    BitBtnAyu->setToolTip(QStringLiteral("Ayuda"));
    BitBtnAyu->setShortcut(QKeySequence(Qt::Key_F1));
    BitBtnInd = new QPushButton(QStringLiteral("&Regenerar"), this);
    BitBtnInd->setToolTip(QStringLiteral("Regenerar índices"));
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnCer->setToolTip(QStringLiteral("Cerrar ventana"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(BitBtnAyu);
    botones->addStretch();
    botones->addWidget(BitBtnInd);
    botones->addWidget(BitBtnCer);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(cabecera);
    layout->addLayout(barras);
    layout->addWidget(Animate);
    layout->addWidget(CheckBoxCom);
    layout->addLayout(botones);
    setMinimumWidth(480);

    connect(BitBtnAyu, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("82670")); });
    connect(BitBtnInd, &QPushButton::clicked, this, &TFormAppIndice::BitBtnIndClick);
    connect(BitBtnCer, &QPushButton::clicked, this, &QDialog::reject);

    EscribeActual(QStringLiteral("2"));
}

TFormAppIndice::~TFormAppIndice()
{
    // An exception leaving a destructor would end the program, so a failed write stops here.
    try {
        EscribeActual(QStringLiteral("0"));
    } catch (...) {
        // A settings file that cannot be written is found again at the next start.
    }
}

void TFormAppIndice::BitBtnIndClick()
{
    // A connection of its own (the program's are closed meanwhile), holding the data alone
    // for the whole rebuild: no workstation logs in while it runs.
    db::Database base(QStringLiteral("DBINDICE"));
    // Optional because the hold can only be taken once base is open. Declared after base, it is
    // destroyed first, so the hold goes before its connection on every return.
    std::optional<db::ExclusiveHold> exclusivo;
    try {
        base.open(TDApp::UbicacionDatos(DirDatos));
        exclusivo.emplace(base);
    } catch (const db::DataInUse &e) {
        if (e.held())
            ui::error(e.message(), this);
        else
            ui::error(QStringLiteral("Para realizar este proceso no debe haber ningún usuario "
                                     "utilizando la aplicación Tramonta"),
                      this);
        return;
    } catch (...) {
        TrataExcepcion(std::current_exception(), this);
        return;
    }
    // Held from the question on: a close that comes with the answer waits for the job.
    const TrabajoEnCurso enCurso(this);
    // Asked with the data already held, so an accepted run cannot then be refused for other users.
    // Cancel returns before any control is disabled, leaving nothing to restore.
    if (ui::message(ui::Icon::Information, QStringLiteral("¿Regenerar índices de ficheros?"),
                    ui::Ok | ui::Cancel, this) != ui::Ok)
        return;
    BitBtnInd->setEnabled(false);
    BitBtnCer->setEnabled(false);
    CheckBoxCom->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Compactar = CheckBoxCom->isChecked();
    // Undoes the disabling and the wait cursor however the try block ends. As it lives inside that
    // block, unwinding runs it before the catch body, so the error is shown with the normal
    // cursor.
    struct Restaura
    {
        TFormAppIndice *f;
        ~Restaura()
        {
            f->BitBtnInd->setEnabled(true);
            f->BitBtnCer->setEnabled(true);
            f->CheckBoxCom->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    // Indexed by TRegeneraIndices::Grupo below, so the order here must match that enumeration.
    QProgressBar *barras[] = {MedGen, MedPol, MedRec, MedSin, MedMed, MedCon};
    // Clears the marks an earlier interrupted run may have left in this same window.
    for (QProgressBar *b : barras)
        QuitaInterrumpido(b);
    // Declared outside the try so that the catch can still ask which section was running.
    TRegeneraIndices regenera(base);
    try {
        Restaura restaura{this};
        regenera.Compactar = Compactar;
        // Lets the window repaint while clicks and keys stay queued, so the user cannot re-enter
        // the handler halfway through.
        auto repinta = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        regenera.Texto = [this, repinta](const QString &t) {
            LabelInd->setText(t);
            repinta();
        };
        regenera.Barra = [barras](TRegeneraIndices::Grupo g, int posicion, int maximo) {
            // A section with maximo 0 gets the range 0 to 1, which keeps the bar from turning into
            // a busy indicator.
            barras[g]->setRange(0, std::max(maximo, 1));
            barras[g]->setValue(posicion);
        };
        regenera.Contador = [this, repinta](int hechas, int total) {
            LabelNumInd->setText(QStringLiteral("%1/%2").arg(hechas).arg(total));
            repinta();
        };
        regenera.Compactando = [this, repinta](bool si) {
            Animate->setVisible(si);
            repinta();
        };
        regenera.Ejecuta();
        if (!regenera.Aviso.isEmpty())
            ui::warning(regenera.Aviso, this);
        // Reached only when Ejecuta returns normally, with or without an Aviso; a run cut short
        // leaves Iniciar as it was.
        sys::IniFile ini(ArchivoConfiguracion());
        ini.writeString(QStringLiteral("Configuracion"), QStringLiteral("Iniciar"),
                        QStringLiteral("1"));
        ini.flush();
    } catch (...) {
        // Cut: the section that was running says so; those that had ended stay full and
        // those not reached stay empty, so that the window shows how far the run got.
        Animate->hide();
        // NumGrupos means that no section was running, and it must not be used as an index into
        // barras.
        if (regenera.EnCurso() != TRegeneraIndices::NumGrupos)
            MarcaInterrumpido(barras[regenera.EnCurso()]);
        LabelInd->setText(QStringLiteral("Proceso interrumpido."));
        LabelNumInd->clear();
        TrataExcepcion(std::current_exception(), this);
        return;
    }
    ui::info(QStringLiteral("Proceso completado."), this);
}

void AbreRegeneraIndices(QWidget *owner)
{
    // Lives on the stack, so its destructor writes Actual back to 0 as soon as the modal loop
    // ends.
    TFormAppIndice f(owner);
    ui::EjecutaModal(f);
}

namespace {

// "&Mantenimiento ficheros": with every child window closed and the program's connections
// closed, the clock stopped and the task notices closed for as long as it runs.
const RegistroAccion regManFichero("ActionManFichero", [](TAnfitrion &f) {
    f.EjecutaExclusivo([&f] { AbreRegeneraIndices(f.Ventana()); });
});

} // namespace
