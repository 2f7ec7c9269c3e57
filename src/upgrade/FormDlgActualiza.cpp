/*
 * Shows the data-upgrade dialog and runs the upgrade from its button. The click must first pass
 * two gates, the disk test on the program's own path and the ticked box. Ejecuta then runs inside
 * the click handler, and its Texto and Progreso callbacks write to the labels and the bar and
 * repaint them. An exception or a filled Errores leaves the dialog open for another try; otherwise
 * the warnings are shown and the dialog is accepted.
 */
#include "FormDlgActualiza.h"

#include "ActualizaDatos.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/TrabajoEnCurso.h"
#include "core/TrataExcepcion.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

// Only the folder part of the path goes to the network test, not the file name.
bool EsDiscoLocal(const QString &ruta)
{
    return !EnRed(QFileInfo(ruta).absolutePath());
}

TFormDlgActualiza::TFormDlgActualiza(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgActualiza"));
    setWindowTitle(QStringLiteral("Actualizar Tramonta"));
    HTMLabel1 = new QLabel(this);
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setOpenExternalLinks(true);
    HTMLabel1->setWordWrap(true);
    // The address is escaped because it lands inside an href, and "contacto/" is joined straight
    // onto it, so WebFabricante() has to end in a slash.
    HTMLabel1->setText(
        QStringLiteral("<h3>Actualización</h3>"
                       "<p>Antes de realizar este proceso, haga las siguientes comprobaciones:</p>"
                       "<ol><li>Haga copia de seguridad de Tramonta antes de realizar este "
                       "proceso.</li>"
                       "<li>Desactive los sistemas de seguridad (antivirus, ...) temporalmente "
                       "para realizar este proceso</li>"
                       "<li>Compruebe que no hay ningún usuario utilizando Tramonta, desde otros "
                       "ordenadores o conexiones remotas.</li></ol>"
                       "<p>Si necesita ayuda <a href=\"%1contacto/\">contacte con nosotros</a></p>")
            .arg(WebFabricante().toHtmlEscaped()));
    CheckBoxConfirma =
        new QCheckBox(QStringLiteral("He leido y realizado todas las comprobaciones"), this);
    LabelTex = new QLabel(QStringLiteral("Actualización"), this);
    LabelMed = new QLabel(QStringLiteral("0/0"), this);
    LabelMed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AdvProgressMed = new QProgressBar(this);
    AdvProgressMed->setTextVisible(false);
    AdvProgressMed->setRange(0, 0);
    // A range of 0 to 0 makes Qt draw a moving busy bar; a maximum of 1 with value 0 shows an
    // empty one.
    AdvProgressMed->setMaximum(1);
    AdvProgressMed->setValue(0);
    BitBtnAct = new QPushButton(QStringLiteral("&Actualizar"), this);
    BitBtnCan = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnAct->setDefault(true);

    auto *progreso = new QHBoxLayout;
    progreso->addWidget(LabelTex, 1);
    progreso->addWidget(LabelMed);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BitBtnAct);
    botones->addWidget(BitBtnCan);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(HTMLabel1);
    layout->addWidget(CheckBoxConfirma);
    layout->addSpacing(8);
    layout->addLayout(progreso);
    layout->addWidget(AdvProgressMed);
    layout->addSpacing(8);
    layout->addLayout(botones);
    setMinimumWidth(520);
    setSizeGripEnabled(false);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtnAct, &QPushButton::clicked, this, &TFormDlgActualiza::BitBtnActClick);
    connect(BitBtnCan, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDlgActualiza::BitBtnActClick()
{
    if (!DiscoLocal(QCoreApplication::applicationFilePath())) {
        ui::error(QStringLiteral("Este proceso sólo se puede realizar desde el ordenador que hace "
                                 "de servidor."),
                  this);
        return;
    }
    if (!CheckBoxConfirma->isChecked()) {
        ui::error(QStringLiteral("Atención: Necesita marcar la casilla de verificación para "
                                 "continuar."),
                  this);
        return;
    }
    // Ejecuta holds up the event loop, so the callbacks must let the window repaint. User input
    // stays queued meanwhile, so a click cannot start a second run inside the first.
    auto repinta = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    AdvProgressMed->setValue(0);
    BitBtnAct->setEnabled(false);
    BitBtnCan->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Both ways out of the run call this before showing a message, or the buttons would stay
    // disabled under a wait cursor. Qt stacks override cursors, so each set needs exactly one
    // restore.
    auto fin = [this] {
        BitBtnAct->setEnabled(true);
        BitBtnCan->setEnabled(true);
        QApplication::restoreOverrideCursor();
    };

    TActualizaDatos actualiza(DirDatos);
    // Held while the upgrade runs; the dialog closes itself once it has ended.
    std::optional<TrabajoEnCurso> enCurso(std::in_place, this);
    actualiza.Texto = [this, repinta](const QString &t) {
        LabelTex->setText(t);
        repinta();
    };
    // The maximum goes first because setValue ignores a value outside the range. It is at least 1,
    // so 0 of 0 gives an empty bar and not a busy one; 5 of 3 gives a full bar while the label
    // still reads 5 / 3.
    actualiza.Progreso = [this, repinta](int posicion, int maximo) {
        AdvProgressMed->setMaximum(std::max(maximo, 1));
        AdvProgressMed->setValue(std::min(posicion, std::max(maximo, 1)));
        LabelMed->setText(QStringLiteral("%1 / %2").arg(posicion).arg(maximo));
        repinta();
    };
    try {
        actualiza.Ejecuta(VersionAplicacion);
    } catch (...) {
        fin();
        TrataExcepcion(std::current_exception(), this);
        return;
    }
    fin();
    enCurso.reset();
    // Errors gathered without an exception also keep the dialog from being accepted, and the
    // warnings are then not shown.
    if (!actualiza.Errores.isEmpty()) {
        ui::error(QStringLiteral("Se han encontrado algunos errores al realizar actualización. "
                                 "Contacte con Kestovanda en"),
                  this);
        LabelTex->setText(QStringLiteral("Se han encontrado errores al rrealizar actualización."));
        return;
    }
    for (const QString &aviso : actualiza.Avisos)
        ui::warning(aviso, this);
    ui::info(QStringLiteral("Actualización finalizada."), this);
    accept();
}
