/*
 * Runs the check of a year's accounting entries from a dialog with group selection, progress bars
 * and a stop button. Verificar() validates the year, takes the data for itself, asks for
 * confirmation, switches the currency mode and hands the work to TComprobacionContable. That
 * object works on the interface thread and calls back to move the bars and to poll detener(),
 * which is where pending clicks are processed. m_enCurso marks a run in progress and m_detener a
 * pending request to stop. After the run, fin() puts everything back and shows the report.
 */
#include "accounting/books/FormComContabilidad.h"

#include "accounting/books/ComprobacionContable.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/Database.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <optional>

TFormComContabilidad::TFormComContabilidad(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Comprobar gestión y contabilidad"));
    auto *v = new QVBoxLayout(this);

    auto *anio = new QHBoxLayout;
    anio->addWidget(new QLabel(QStringLiteral("Especifique que ejercicio va a procesar")));
    EditEjercicio = new QLineEdit(QString::number(QDate::currentDate().year()));
    // Accepts fewer than four digits so the year can be typed and deleted freely; Verificar()
    // insists on all four.
    EditEjercicio->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    EditEjercicio->setMaxLength(4);
    EditEjercicio->setFixedWidth(60);
    anio->addWidget(EditEjercicio);
    anio->addStretch();
    v->addLayout(anio);
    CheckBoxMod = new QCheckBox(QStringLiteral("Sólo asientos modificados"));
    v->addWidget(CheckBoxMod);

    auto *etiqueta = new QLabel(QStringLiteral("&Marque aquellos grupos de asientos que desea "
                                               "verificar"));
    v->addWidget(etiqueta);
    auto *lista = new QHBoxLayout;
    CheckListBoxVer = new QListWidget;
    etiqueta->setBuddy(CheckListBoxVer);
    // Verificar() reads these items by position, so their order must stay that of Grupos().
    for (const QString &g : TComprobacionContable::Grupos()) {
        auto *it = new QListWidgetItem(g, CheckListBoxVer);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    // Gives Incluir and Excluir a current item to act on from the start.
    CheckListBoxVer->setCurrentRow(0);
    lista->addWidget(CheckListBoxVer, 1);
    auto *marcas = new QVBoxLayout;
    ButtonIncluir = new QPushButton(QStringLiteral("&Incluir"));
    ButtonExcluir = new QPushButton(QStringLiteral("&Excluir"));
    ButtonIncluirTodos = new QPushButton(QStringLiteral("Incluir &todos"));
    ButtonExcluirTodos = new QPushButton(QStringLiteral("E&xcluir todos"));
    ButtonExcluirTodos->setToolTip(QStringLiteral("Exluir todos"));
    for (QPushButton *b : {ButtonIncluir, ButtonExcluir, ButtonIncluirTodos, ButtonExcluirTodos})
        marcas->addWidget(b);
    marcas->addStretch();
    lista->addLayout(marcas);
    v->addLayout(lista);

    auto *barras = new QGridLayout;
    barras->addWidget(new QLabel(QStringLiteral("Total")), 0, 0);
    ProgressTotal = new QProgressBar;
    barras->addWidget(ProgressTotal, 0, 1);
    LabelParcial = new QLabel(QStringLiteral("Parcial"));
    barras->addWidget(LabelParcial, 1, 0);
    ProgressParcial = new QProgressBar;
    barras->addWidget(ProgressParcial, 1, 1);
    barras->setColumnStretch(1, 1);
    v->addLayout(barras);
    for (QProgressBar *b : {ProgressTotal, ProgressParcial}) {
        // The range is 0 to 1 because Qt shows a bar with range 0 to 0 as busy. Animate relies on
        // exactly that during a run.
        b->setRange(0, 1);
        b->setValue(0);
    }
    Animate = new QProgressBar;
    Animate->setRange(0, 1);
    Animate->setTextVisible(false);
    Animate->setMaximumHeight(8);
    v->addWidget(Animate);

    auto *botones = new QHBoxLayout;
    ButtonVerificar = new QPushButton(QStringLiteral("&Verificar"));
    ButtonVerificar->setToolTip(QStringLiteral("Verificar asientos"));
    ButtonDetener = new QPushButton(QStringLiteral("&Detener"));
    ButtonDetener->setToolTip(QStringLiteral("Detener proceso"));
    ButtonDetener->setEnabled(false);
    ButtonAyuda = new QPushButton(QStringLiteral("F1 A&yuda"));
    ButtonAyuda->setToolTip(QStringLiteral("Ayuda"));
    ButtonAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    ButtonCerrar->setToolTip(QStringLiteral("Cierra el cuadro de diálogo"));
    botones->addStretch();
    for (QPushButton *b : {ButtonVerificar, ButtonDetener, ButtonAyuda, ButtonCerrar})
        botones->addWidget(b);
    v->addLayout(botones);

    connect(ButtonIncluir, &QPushButton::clicked, this, [this] { marca(true, false); });
    connect(ButtonExcluir, &QPushButton::clicked, this, [this] { marca(false, false); });
    connect(ButtonIncluirTodos, &QPushButton::clicked, this, [this] { marca(true, true); });
    connect(ButtonExcluirTodos, &QPushButton::clicked, this, [this] { marca(false, true); });
    connect(ButtonVerificar, &QPushButton::clicked, this, [this] { Verificar(); });
    // Only raises the flag. During a run this click is delivered by the processEvents() call in
    // detener(), which then asks the user.
    connect(ButtonDetener, &QPushButton::clicked, this, [this] { m_detener = true; });
    connect(ButtonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("82640")); });
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 480);
}

// Sets the tick of every item, or only of the current one; with no current item nothing changes.
void TFormComContabilidad::marca(bool incluir, bool todos)
{
    const Qt::CheckState estado = incluir ? Qt::Checked : Qt::Unchecked;
    if (todos) {
        for (int i = 0; i < CheckListBoxVer->count(); ++i)
            CheckListBoxVer->item(i)->setCheckState(estado);
    } else if (QListWidgetItem *it = CheckListBoxVer->currentItem()) {
        it->setCheckState(estado);
    }
}

// Polled by the running check. Processing events here keeps the window painted and lets a click on
// Detener arrive. The flag is lowered before the question, so after a No the check goes on and a
// later click can ask again.
bool TFormComContabilidad::detener()
{
    QApplication::processEvents();
    if (!m_detener)
        return false;
    m_detener = false;
    if (ui::message(ui::Icon::Question, QStringLiteral("¿Cancelar verificación?"), ui::Yes | ui::No,
                    this) != ui::Yes)
        return false;
    ButtonDetener->setEnabled(false);
    return true;
}

// Returns true only when the check ran to its end; refusals, a stop and errors all give false.
bool TFormComContabilidad::Verificar()
{
    // Events are processed during a run, so a second call could arrive in the middle of the first.
    if (m_enCurso)
        return false;
    // Four digits before the year names any books.
    const QString texto = EditEjercicio->text().trimmed();
    // "999" is refused for its length and "0000" for its value; both become 0, which counts as no
    // year.
    const int anio = texto.size() == 4 && texto.toInt() > 0 ? texto.toInt() : 0;
    db::Database &seg = DApp->Base();
    if (anio == 0 || !ExistenLibros(seg, anio, false)) {
        ui::info(QStringLiteral("No se han encontrados los ficheros del ejercicio especificado. "
                                "Imposible continuar"),
                 this);
        return false;
    }
    // The data alone for the whole run: no other workstation logs in or posts meanwhile.
    std::optional<db::ExclusiveHold> exclusivo;
    try {
        exclusivo.emplace(seg);
    } catch (const db::DataInUse &) {
        ui::error(QStringLiteral("Para realizar este proceso no debe haber ningún usuario "
                                 "utilizando la aplicación Tramonta"),
                  this);
        return false;
    }
    // Held from the question on: a close that comes with the answer waits for the job.
    const TrabajoEnCurso enCurso(this);
    if (ui::message(ui::Icon::Question, QStringLiteral("¿Iniciar proceso de comprobación?"),
                    ui::Ok | ui::Cancel, this) != ui::Ok)
        return false;
    // The year's money decides the rounding of every comparison (and of the re-postings);
    // the working currency comes back after the run.
    const bool moneda = MonedaPesetas;
    // 2001 is checked in pesetas, 2002 is not. The setting is global, hence the saved copy that
    // fin() writes back.
    MonedaPesetas = anio < 2002;
    if (AnfitrionActual())
        AnfitrionActual()->AplicaFormatoMoneda();

    std::array<bool, TComprobacionContable::kGrupos> grupos{};
    // Item i is group i, so the list needs at least kGrupos items: past the end item() returns
    // null.
    for (int i = 0; i < TComprobacionContable::kGrupos; ++i)
        grupos[size_t(i)] = CheckListBoxVer->item(i)->checkState() == Qt::Checked;
    TComprobacionContable c(*DCnt, anio, CheckBoxMod->isChecked(), grupos, MonedaPesetas);
    ProgressTotal->setRange(0, c.PasosTotales());
    ProgressTotal->setValue(0);
    ProgressParcial->setValue(0);

    // The flags are set before the work starts, and m_detener is cleared so that an old request
    // cannot stop the new run.
    m_enCurso = true;
    m_detener = false;
    ButtonDetener->setEnabled(true);
    ButtonVerificar->setEnabled(false);
    ButtonCerrar->setEnabled(false);
    Animate->setRange(0, 0);
    bool acabada = false;
    // Called once after the guarded block, whichever way that ended, so each change made for the
    // run is undone in one place. The currency comes back before the report opens, as the report
    // waits for the user.
    auto fin = [&] {
        Animate->setRange(0, 1);
        ButtonDetener->setEnabled(false);
        ButtonVerificar->setEnabled(true);
        ButtonCerrar->setEnabled(true);
        m_enCurso = false;
        MonedaPesetas = moneda;
        if (AnfitrionActual())
            AnfitrionActual()->AplicaFormatoMoneda();
        exclusivo.reset(); // the others may come back while the report is read
        if (!c.Informe.isEmpty())
            MuestraMensajeLista(QStringLiteral("Informe de comprobación"), c.Informe, this);
    };
    // A return in here leaves only this lambda: bien may then be true while acabada stays false,
    // and fin() still runs.
    const bool bien = ui::guarded(this, [&] {
        const db::ResultSet ej =
            seg.select(QStringLiteral("SELECT Sit FROM Empresa WHERE Codigo = :c"),
                       {{QStringLiteral(":c"), CodigoEjercicio(anio, false)}});
        if (ej.rows.isEmpty()) {
            ui::error(QStringLiteral("Ejercicio NO existe."), this);
            return;
        }
        // A true result counts as failure here. The year is activated by its first day, 1 January.
        if (DCnt->ActivaEjercicioFecha(false, QDate(anio, 1, 1))) {
            ui::error(QStringLiteral("Ejercicio NO activado."), this);
            return;
        }
        // Sit "C" marks a closed year, which is refused before any entry is checked.
        if (ej.rows[0].value(0).toString() == QLatin1String("C")) {
            ui::error(QStringLiteral("No se puede realizar verificación, ejercicio contable "
                                     "cerrado."),
                      this);
            return;
        }
        c.PasoTotal = [this] { ProgressTotal->setValue(ProgressTotal->value() + 1); };
        c.Parcial = [this](int pos, int max, const QString &t) {
            LabelParcial->setText(t);
            // A stage with nothing to do reports max 0, and the range becomes 0 to 1 so the bar
            // does not turn busy. The range goes first and the position is capped, since
            // QProgressBar ignores values outside its range: 12 of 10 shows as 10.
            ProgressParcial->setRange(0, qMax(1, max));
            ProgressParcial->setValue(qMin(pos, qMax(1, max)));
        };
        c.Detener = [this] { return detener(); };
        // When Ejecuta() returns false there is no closing message and acabada stays false. On
        // success the busy bar and Detener are switched off before the message, which waits for
        // the user.
        if (c.Ejecuta()) {
            Animate->setRange(0, 1);
            ButtonDetener->setEnabled(false);
            ui::info(QStringLiteral("Comprobación finalizada correctamente."), this);
            acabada = true;
        }
    });
    fin();
    return bien && acabada;
}

namespace {
// The dialog lives only for the modal call, so each opening starts with the current year and all
// groups ticked.
RegistroAccion regComprobar("ActionComContabilidad", [](TAnfitrion &f) {
    TFormComContabilidad d(f.Ventana());
    ui::EjecutaModal(d);
});
} // namespace
