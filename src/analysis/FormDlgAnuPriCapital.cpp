/*
 * Runs the rebuild of annual premiums and capitals as a modal dialog with one bar per phase. One
 * button both starts and stops the job: its handler runs the whole rebuild on the interface
 * thread, and the engine reports back through avance, which lets pending events in. A click during
 * the run therefore re-enters the same handler, which only records the answer in m_cancelar, and
 * avance hands that back to the engine.
 */
#include "FormDlgAnuPriCapital.h"

#include "AnuPriCapital.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/DApp.h"
#include "core/TrabajoEnCurso.h"
#include "core/TrataExcepcion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

TFormDlgAnuPriCapital::TFormDlgAnuPriCapital(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgAnuPriCapital"));
    setWindowTitle(QStringLiteral("Actualizar anualidades de primas y capitales"));
    auto *rejilla = new QGridLayout;
    const char *const fases[] = {"Anualizar primas", "Ajustar anualidad", "Actualizar capitales"};
    for (int i = 0; i < 3; ++i) {
        LabelFase[i] = new QLabel(QString::fromUtf8(fases[i]), this);
        QFont f = LabelFase[i]->font();
        f.setBold(true);
        LabelFase[i]->setFont(f);
        ProgressBar[i] = new QProgressBar(this);
        ProgressBar[i]->setTextVisible(false);
        ProgressBar[i]->setRange(0, 1);
        ProgressBar[i]->setValue(0);
        LabelContador[i] = new QLabel(QStringLiteral("0/0"), this);
        LabelContador[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LabelContador[i]->setMinimumWidth(110);
        rejilla->addWidget(LabelFase[i], i * 2, 0, 1, 2);
        rejilla->addWidget(ProgressBar[i], i * 2 + 1, 0);
        rejilla->addWidget(LabelContador[i], i * 2 + 1, 1);
    }
    buttonActualizar = new QPushButton(QStringLiteral("&Actualizar"), this);
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(buttonActualizar);
    botones->addWidget(ButtonCerrar);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(rejilla);
    todo->addStretch(1);
    todo->addLayout(botones);
    resize(460, 260);

    connect(buttonActualizar, &QPushButton::clicked, this, [this] { buttonActualizarClick(); });
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// Progress callback of the engine; the result tells it whether to go on. The maximum is raised to
// at least 1 because Qt shows a range of 0 to 0 as a busy bar, while the counter still prints the
// real figures, such as 0/0.
bool TFormDlgAnuPriCapital::avance(int fase, int posicion, int maximo)
{
    ProgressBar[fase]->setRange(0, qMax(1, maximo));
    ProgressBar[fase]->setValue(posicion);
    LabelContador[fase]->setText(QStringLiteral("%1/%2").arg(posicion).arg(maximo));
    // A click on the button now asks whether to stop; no statement is open between slices.
    QCoreApplication::processEvents();
    return !m_cancelar;
}

void TFormDlgAnuPriCapital::buttonActualizarClick()
{
    // Reached from inside avance while the engine waits for it to return. Answering no leaves
    // m_cancelar false and the run continues.
    if (m_activo) {
        m_cancelar = ui::confirm(QStringLiteral("¿Cancelar proceso?"), this);
        return;
    }
    // Held from the question on: a close that comes with the answer waits for the job.
    std::optional<TrabajoEnCurso> enCurso(std::in_place, this);
    // Declining leaves here, and the destructor of enCurso releases the hold.
    if (!ui::confirm(QStringLiteral("¿Iniciar proceso?"), this))
        return;
    m_cancelar = false;
    ButtonCerrar->setEnabled(false);
    m_activo = true;
    buttonActualizar->setText(QStringLiteral("Ca&ncelar"));
    for (int i = 0; i < 3; ++i) {
        ProgressBar[i]->setValue(0);
        LabelContador[i]->clear();
    }

    TAnuPriCapital motor(DApp->Base());
    motor.Lote = Lote;
    // Must be set before the first phase, since this callback is the only place where the run lets
    // clicks through.
    motor.Avance = [this](int f, int p, int m) { return avance(f, p, m); };
    std::exception_ptr error;
    bool cerrar = true;
    {
        ui::HourglassGuard reloj;
        int fase = -1;
        try {
            motor.Borra();
            fase = TAnuPriCapital::FaseAnualizar;
            // Each phase starts only if the one before returned true. A false return is no error,
            // so cerrar stays true and the dialog closes afterwards.
            if (motor.AnualizarPrimas()) {
                fase = TAnuPriCapital::FaseAjustar;
                if (motor.AjustarAnualidad()) {
                    fase = TAnuPriCapital::FaseCapitales;
                    motor.ActualizarCapitales();
                }
            }
        } catch (...) {
            // Kept rather than shown here, so that the message comes once the hourglass is gone
            // and the buttons are back in their idle state.
            error = std::current_exception();
            // A failure while emptying or annualising leaves the dialog open to try again.
            cerrar = fase >= TAnuPriCapital::FaseAjustar;
        }
    }
    enCurso.reset();
    ui::info(QStringLiteral("Proceso finalizado"), this);
    buttonActualizar->setText(QStringLiteral("&Actualizar"));
    m_activo = false;
    ButtonCerrar->setEnabled(true);
    if (error)
        TrataExcepcion(error, this);
    if (cerrar)
        accept();
}

namespace {

const RegistroAccion regAnuPriCapital("ActionAnuPriCapital", [](TAnfitrion &f) {
    // The dialog lives on the stack, so it must be run modally and is gone when the action
    // returns.
    TFormDlgAnuPriCapital d(f.Ventana());
    ui::EjecutaModal(d);
});

} // namespace
