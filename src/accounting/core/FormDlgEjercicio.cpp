/*
 * Shows the sets of books held in the Empresa table as a grid and runs the year operations on the
 * selected row. Refresca reads the table into m_filas and fills the grid in the same order, so a
 * grid row number is also an index into m_filas, which is how actual() finds the selected set. The
 * closing, reopening and converting operations ask for a refusal reason first, then for the user's
 * consent, then shut the posting books through cierraLibros, work, and reread the list. The books
 * stay shut until done() opens them again as the window closes. The small dialogs only collect and
 * check input; the work itself is called from the window.
 */
#include "accounting/core/FormDlgEjercicio.h"

#include "accounting/core/CierreEjercicio.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormCfgContabilidad.h"
#include "accounting/core/PlanContable.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/FormMedidor.h"
#include "core/TrabajoEnCurso.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString kCierraVentanas =
    QStringLiteral("Para realizar este proceso cierre todas las ventanas activas.");

// The stretch goes in before the buttons, so it takes the spare width and pushes them to the right
// edge in the order given.
QHBoxLayout *filaBotones(std::initializer_list<QPushButton *> botones)
{
    auto *b = new QHBoxLayout;
    b->addStretch();
    for (QPushButton *x : botones)
        b->addWidget(x);
    return b;
}

// The help topic of the fiscal years window and of its dialogs.
const QString kTemaAyuda = QStringLiteral("ejercicios-contables");

// The dialogs' "&Aceptar", "&Cancelar" and, when asked for, "Ayuda", at the bottom right.
void botonesDialogo(QDialog *d, QVBoxLayout *v, QPushButton **aceptar, QPushButton **cancelar,
                    QPushButton **ayuda = nullptr)
{
    *aceptar = new QPushButton(QStringLiteral("&Aceptar"));
    *cancelar = new QPushButton(QStringLiteral("&Cancelar"));
    if (ayuda) {
        *ayuda = new QPushButton(QStringLiteral("Ayuda"));
        v->addLayout(filaBotones({*aceptar, *cancelar, *ayuda}));
    } else {
        v->addLayout(filaBotones({*aceptar, *cancelar}));
    }
    // The signal is tied to QDialog::accept, but the call is virtual: a dialog that overrides
    // accept(), as the new year one does, still gets its checks run from this button.
    QObject::connect(*aceptar, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(*cancelar, &QPushButton::clicked, d, &QDialog::reject);
    if (ayuda)
        QObject::connect(*ayuda, &QPushButton::clicked, d, [d] { AbreAyuda(d, kTemaAyuda); });
}

// Word wrap lets a long explanation break over several lines instead of forcing the dialog as wide
// as the sentence.
QLabel *texto(const QString &t)
{
    auto *l = new QLabel(t);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------
// New year

TFormDlgEjercicioNuevo::TFormDlgEjercicioNuevo(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Crear nuevo ejercicio contable"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    EditAnio = new QLineEdit;
    // In a Qt mask the digit 0 allows a figure without requiring it, so an empty or short year can
    // still be typed; Comprueba is what turns those away.
    EditAnio->setInputMask(QStringLiteral("0000;_"));
    ui::fitToMask(EditAnio);
    ComboContabilidad = new QComboBox;
    ComboContabilidad->addItems({QStringLiteral("Automática"), QStringLiteral("Manual")});
    ComboContabilidad->setCurrentIndex(0);
    ComboPlan = new QComboBox;
    ComboPlan->addItems(
        {QStringLiteral("PGC 1990"), QStringLiteral("PCG 2008 PYMES"), QStringLiteral("PCG 2008")});
    // No plan is chosen at the start, so the user has to pick one: index -1 is refused by
    // Comprueba.
    ComboPlan->setCurrentIndex(-1);
    f->addRow(QStringLiteral("Año"), EditAnio);
    f->addRow(QStringLiteral("Contabilidad"), ComboContabilidad);
    f->addRow(QStringLiteral("Plan general contable"), ComboPlan);
    v->addLayout(f);
    botonesDialogo(this, v, &ButtonAceptar, &ButtonCancelar, &ButtonAyuda);
    resize(360, 150);
}

// Checks run in a fixed order and the first failure wins: number, lower limit, plan chosen, plan
// against year. For example, "1985" stops at the 1990 limit whatever the plan, and "2005" with
// plan index 2 passes the first three and fails the last, since that index is chart type 2 and
// 2005 is before 2008.
QString TFormDlgEjercicioNuevo::Comprueba(const QString &anio, int plan, bool *enPlan)
{
    // Cleared first so that the caller gets a defined value on every path; it turns true only when
    // no plan is chosen. A 2008 chart with too early a year leaves it false, which sends the focus
    // to the year.
    if (enPlan)
        *enPlan = false;
    bool ok = false;
    const int a = anio.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("Año especificado no válido.");
    if (a < 1990)
        return QStringLiteral("Año no puede ser menor de 1990.");
    if (plan < 0) {
        if (enPlan)
            *enPlan = true;
        return QStringLiteral("Elija un Plan contable para crear el nuevo ejercicio.");
    }
    // Type 1 is the only chart allowed before 2008. The negative index was refused above, so the 0
    // that TipoPlan gives for an unknown index does not come from an empty choice here.
    if (TipoPlan(plan) != 1 && a < 2008)
        return QStringLiteral("PCG 2008 sólo se puede utilizar para ejercicio 2008 y sucesivos.");
    return {};
}

// The cases follow the order in which the constructor fills ComboPlan, and the types do not run in
// that order: index 1 gives 3 and index 2 gives 2. Reordering the list means changing this switch
// too.
int TFormDlgEjercicioNuevo::TipoPlan(int plan)
{
    switch (plan) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// Gives 0 when the text is not a number; after an accepted dialog that cannot happen, because
// accept() has run the same conversion through Comprueba.
int TFormDlgEjercicioNuevo::Anio() const
{
    return EditAnio->text().trimmed().toInt();
}

bool TFormDlgEjercicioNuevo::Manual() const
{
    return ComboContabilidad->currentIndex() == 1;
}

int TFormDlgEjercicioNuevo::IDTipo() const
{
    return TipoPlan(ComboPlan->currentIndex());
}

// Keeps the dialog open on a failed check, with the focus on the field to correct. QDialog::accept
// is reached only with valid input, so callers can read Anio, IDTipo and Manual without checking
// again.
void TFormDlgEjercicioNuevo::accept()
{
    bool enPlan = false;
    const QString error = Comprueba(EditAnio->text(), ComboPlan->currentIndex(), &enPlan);
    if (!error.isEmpty()) {
        ui::error(error, this);
        (enPlan ? static_cast<QWidget *>(ComboPlan) : EditAnio)->setFocus();
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------
// Closing and conversion dialogs

TFormDlgEjercicioCierre::TFormDlgEjercicioCierre(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Cierre ejercicio contable"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(texto(QStringLiteral(
        "Utilice esta opción para cerrar el ejercicio seleccionado. Este proceso realiza estas "
        "tareas: Asiento de regularización, asiento de cierre y asiento de apertura.")));
    botonesDialogo(this, v, &ButtonAceptar, &ButtonCancelar);
    resize(420, 140);
}

TFormDlgEjercicioConvertir::TFormDlgEjercicioConvertir(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Convertir ejercicio contable"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(texto(
        QStringLiteral("Utilice esta opción para convertir ejercicios al nuevo PGC 2008/PYME.")));
    v->addWidget(new QLabel(QStringLiteral("PGC 2008")));
    ListPlan = new QListWidget;
    ListPlan->addItems({QStringLiteral("PGC 2008"), QStringLiteral("PGC 2008 PYMES")});
    ListPlan->setCurrentRow(1);
    ListPlan->setMaximumHeight(60);
    v->addWidget(ListPlan);
    botonesDialogo(this, v, &ButtonAceptar, &ButtonCancelar, &ButtonAyuda);
    resize(420, 200);
}

// Row 0 gives 2 and anything else gives 3, including no current row (-1), which agrees with the
// row preselected by the constructor.
int TFormDlgEjercicioConvertir::IDTipo() const
{
    return ListPlan->currentRow() == 0 ? 2 : 3;
}

// ---------------------------------------------------------------------------------------
// The window

TFormDlgEjercicio::TFormDlgEjercicio(db::Database &dbseg, QWidget *owner)
    : QDialog(owner), m_seg(dbseg)
{
    setWindowTitle(QStringLiteral("Ejercicios contables"));
    auto *h = new QHBoxLayout(this);
    Grid = new QTableWidget(0, 6);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Contabilidad"), QStringLiteral("Ejercicio"),
                                     QStringLiteral("Tipo"), QStringLiteral("Empresa"),
                                     QStringLiteral("Nif"), QStringLiteral("Estado")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    h->addWidget(Grid, 1);
    auto *v = new QVBoxLayout;
    // Adds the button to the column at once, so the order of the calls below is the order on
    // screen, and the stretch between them keeps the last two at the bottom. A null hint leaves
    // the button without a tooltip.
    auto boton = [&](const char *t, const char *pista) {
        auto *b = new QPushButton(QString::fromUtf8(t));
        if (pista)
            b->setToolTip(QString::fromUtf8(pista));
        v->addWidget(b);
        return b;
    };
    ButtonNuevo = boton("&Nuevo", "Crear ejercicio nuevo");
    ButtonAbrir = boton("&Abrir", "Abrir configuración del ejercicio");
    ButtonEliminar = boton("&Eliminar", "Eliminar ejercicio");
    ButtonActivar = boton("Ac&tivar", "Activar ejercicio");
    ButtonCierre = boton("Cerrar ejercicio", nullptr);
    ButtonInvertir = boton("Invertir cierre", nullptr);
    ButtonConvertir = boton("Convertir a PCG 2008", nullptr);
    v->addStretch();
    ButtonCerrar = boton("&Cerrar", nullptr);
    ButtonAyuda = boton("Ayuda", nullptr);
    h->addLayout(v);

    connect(ButtonNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(ButtonAbrir, &QPushButton::clicked, this, [this] { Abrir(); });
    connect(ButtonEliminar, &QPushButton::clicked, this, [this] { Eliminar(); });
    connect(ButtonActivar, &QPushButton::clicked, this, [this] { Activar(); });
    connect(ButtonCierre, &QPushButton::clicked, this, [this] { CerrarEjercicio(); });
    connect(ButtonInvertir, &QPushButton::clicked, this, [this] { InvertirCierre(); });
    connect(ButtonConvertir, &QPushButton::clicked, this, [this] { Convertir(); });
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonAyuda, &QPushButton::clicked, this, [this] { AbreAyuda(this, kTemaAyuda); });
    connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { habilita(); });
    resize(900, 420);
    // Must come last: it selects a row and calls habilita(), which needs the grid and the buttons
    // to exist.
    Refresca();
}

// Rereads the sets from the database and tries to keep the same set selected. Pointers obtained
// from actual() before this call are no longer valid after it, because m_filas is emptied and
// filled again.
void TFormDlgEjercicio::Refresca()
{
    // The code is kept by value, since the row it comes from is about to be cleared. A code
    // survives rows being added, removed or moved, where a row number would not.
    const int antes = actual() ? actual()->codigo : 0;
    const db::ResultSet rs = m_seg.select(QStringLiteral(
        "SELECT Codigo, Ejercicio, IDTipo, Empresa, CIf, Sit FROM Empresa ORDER BY Ejercicio, "
        "Codigo"));
    m_filas.clear();
    for (const auto &r : rs.rows)
        m_filas.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(),
                           r.value(3).toString(), r.value(4).toString(), r.value(5).toString()});
    Grid->setRowCount(int(m_filas.size()));
    for (int i = 0; i < int(m_filas.size()); ++i) {
        // Row i of the grid must show m_filas[i]; actual() and Selecciona() both depend on that
        // match, so the grid cannot be sorted or filtered on its own.
        const Fila &f = m_filas[i];
        const QStringList celdas = {
            f.codigo < 10000 ? QStringLiteral("Automática") : QStringLiteral("Manual"),
            QString::number(f.ejercicio),
            NombrePlan(f.idTipo),
            f.empresa,
            f.cif,
            f.sit == QLatin1String("A") ? QStringLiteral("Abierto") : QStringLiteral("Cerrado")};
        for (int c = 0; c < celdas.size(); ++c) {
            auto *item = new QTableWidgetItem(celdas[c]);
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(i, c, item);
        }
    }
    Grid->resizeColumnsToContents();
    // When the earlier set is gone, for instance just deleted, or nothing was selected, the first
    // row is taken; an empty list is left without a selection.
    if (!Selecciona(antes) && !m_filas.empty())
        Grid->selectRow(0);
    habilita();
}

bool TFormDlgEjercicio::Selecciona(int codigo)
{
    for (int i = 0; i < int(m_filas.size()); ++i)
        if (m_filas[i].codigo == codigo) {
            Grid->selectRow(i);
            return true;
        }
    return false;
}

// The pointer goes straight into m_filas and lasts only until the next Refresca. It is null with
// no current row, or with a row beyond the list, so callers test it before use.
const TFormDlgEjercicio::Fila *TFormDlgEjercicio::actual() const
{
    const int i = Grid ? Grid->currentRow() : -1;
    return i >= 0 && i < int(m_filas.size()) ? &m_filas[i] : nullptr;
}

// Runs on every selection change and after a reread. Only the conversion depends on the row: 2007
// leaves its button disabled, 2008 enables it. The other refusals are told when the button is
// pressed.
void TFormDlgEjercicio::habilita()
{
    const Fila *f = actual();
    ButtonConvertir->setEnabled(f && f->ejercicio > 2007);
}

// Makes a set the working one. With a running host the change goes through it; without one the
// year is opened directly on the DBEMP database, and nothing is done if that is not there either.
void TFormDlgEjercicio::activa(int anio, bool manual)
{
    if (AnfitrionActual())
        AnfitrionActual()->AbreEjercicio(anio, manual);
    else if (db::Database *emp = db::Database::byName(QStringLiteral("DBEMP")))
        ::AbreEjercicio(m_seg, *emp, anio, manual);
}

// Asks the database instead of looking at Fila::sit, which is only as fresh as the last Refresca.
bool TFormDlgEjercicio::cerrado(int codigo)
{
    return m_seg
               .scalar(QStringLiteral("SELECT Sit FROM Empresa WHERE Codigo = :c"),
                       {{QStringLiteral(":c"), codigo}})
               .toString() == QLatin1String("C");
}

// Called before work that must not share the books with the posting module. Open accounting
// windows are counted by DCnt, and one is enough to refuse; without a DCnt there is nothing to
// shut.
bool TFormDlgEjercicio::cierraLibros()
{
    if (DCnt && DCnt->VentanasAbiertas != 0) {
        ui::error(kCierraVentanas, this);
        return false;
    }
    if (DCnt)
        DCnt->CierraContabilidad();
    // Remembered until done(), which opens the books again. Operations that follow in the same
    // window find them already shut, and this stays set even if the user then answers no or the
    // work fails.
    m_librosCerrados = true;
    return true;
}

// Accepting, rejecting and closing the dialog all end here, so this is the one place where the
// books are given back. A refused close returns before touching them, leaving the window open.
void TFormDlgEjercicio::done(int r)
{
    // Under the year's close the books stay as the close has them.
    if (TrabajoEnCurso::RehusaCierre(this))
        return;
    // The posting module works again on the working year.
    if (m_librosCerrados && DCnt) {
        // Lowered before the attempt, so a failed reopening is not tried again by this window.
        m_librosCerrados = false;
        try {
            (void)DCnt->AbreContabilidad();
        } catch (const db::ConnectionError &) {
            // Closing the window is no work of its own: with no server the books open at the
            // next posting, and the failure that closed them was told already.
            TrataExcepcionDeFondo(std::current_exception());
        }
    }
    QDialog::done(r);
}

void TFormDlgEjercicio::Nuevo()
{
    TFormDlgEjercicioNuevo d(this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    ui::guarded(this, [&] {
        if (AnfitrionActual())
            AnfitrionActual()->CreaEjercicio(d.Anio(), d.IDTipo(), d.Manual());
        else
            ::CreaEjercicio(m_seg, d.Anio(), d.IDTipo(), d.Manual());
    });
    // The list is reread whether or not the creation worked. If the new set is absent, Selecciona
    // finds nothing and the selection made by Refresca stands.
    Refresca();
    Selecciona(CodigoEjercicio(d.Anio(), d.Manual()));
}

void TFormDlgEjercicio::Activar()
{
    const Fila *f = actual();
    if (!f)
        return;
    // The window closes only if the change of year succeeded; otherwise it stays open with the
    // same row.
    if (ui::guarded(this, [&] { activa(f->ejercicio, f->manual()); })) {
        // The books were not shut by cierraLibros here; the flag is raised only so that done(),
        // reached through accept(), opens them.
        if (DCnt)
            m_librosCerrados = true; // opened again on the new working year
        accept();
    }
}

// Configures an automatic set only. Kind and state are tested before the dialog is built, and a
// set found closed makes the list reread, since its row may have been out of date.
void TFormDlgEjercicio::Abrir()
{
    const Fila *f = actual();
    if (!f)
        return;
    if (f->manual()) {
        ui::error(QStringLiteral("Opción disponible sólo para ejercicios < A >."), this);
        return;
    }
    const int codigo = f->codigo;
    // The year as it stands now; the dialog's changes are refused again in their unit.
    if (cerrado(codigo)) {
        ui::error(QStringLiteral("Imposible continuar. Ejercicio cerrado."), this);
        Refresca();
        return;
    }
    ui::guarded(this, [&] {
        TFormCfgContabilidad d(m_seg, codigo, this);
        ui::EjecutaModal(d);
    });
}

void TFormDlgEjercicio::Eliminar()
{
    if (m_filas.empty()) {
        ui::error(QStringLiteral("No existen ejercicios contables."), this);
        return;
    }
    const Fila *f = actual();
    if (!f || !cierraLibros())
        return;
    // A copy, not the pointer: the questions below run their own event loop, and the copy holds
    // whatever happens to m_filas meanwhile.
    const Fila fila = *f;
    // Year and kind are compared together, because an automatic and a manual set may share a year.
    // With 2020 automatic as the working set, 2020 manual can still be deleted.
    if (fila.ejercicio == EjercicioActual && fila.manual() == DatosEjercicio.Manual) {
        ui::error(QStringLiteral("Ejercicio activo. Imposible modificar."), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("Se va ha eliminar el ejercicio seleccionado. ¿Continuar?"),
                     this) ||
        !ui::confirm(QStringLiteral("Confirmar eliminación. ¿Continuar?"), this))
        return;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        EliminaEjercicio(m_seg, fila.ejercicio, fila.manual());
    });
    Refresca();
}

// Closes the selected automatic year and moves the work on to the next one. The order matters:
// reasons for refusal, question, books shut, currency set, then the close itself.
void TFormDlgEjercicio::CerrarEjercicio()
{
    const Fila *f = actual();
    if (!f)
        return;
    if (f->manual()) {
        ui::error(QStringLiteral("Seleccione ejercicio < Automático >."), this);
        return;
    }
    const int anio = f->ejercicio;
    // A year that may not be closed, closed already among them (the row may be stale), is
    // refused before the question, in words that say why; the list then shows the years as they
    // are.
    if (!EjecutaHerramientaEjercicio(this, [&] {
            // The reason is thrown as an exception so that a refusal takes the same route as a
            // failure of the work: the runner returns false and nothing further is started.
            if (const QString porque = TCierreEjercicio(m_seg).Rechazo(anio); !porque.isEmpty())
                throw TRechazoEjercicio(porque);
        })) {
        Refresca();
        return;
    }
    // Held from the question on: a close that comes with the answer waits for the job.
    std::optional<TrabajoEnCurso> enCurso(std::in_place, this);
    {
        TFormDlgEjercicioCierre d(this);
        if (ui::EjecutaModal(d) != QDialog::Accepted)
            return;
    }
    if (!cierraLibros())
        return;
    // The year's amounts are worked in its own currency, which stays the working one.
    const bool pesetas = anio < 2002;
    // The currency is changed only when it differs from the year's: 2001 needs pesetas, 2002 does
    // not. With a host the change is made through it, otherwise the global is set directly.
    if (MonedaPesetas != pesetas) {
        if (AnfitrionActual())
            AnfitrionActual()->CambiaMoneda();
        else
            MonedaPesetas = pesetas;
    }
    bool hecho = false;
    {
        // This block ends before the result is told, so the progress window and the hourglass are
        // gone by the time the message appears.
        ProgresoPaso med(this, 0, QStringLiteral("Cierre ejercicio ") + QString::number(anio));
        ui::HourglassGuard reloj;
        TCierreEjercicio cierre(m_seg);
        cierre.Progreso = [&med](int pos, int max, const QString &t) {
            // The progress window may not exist, so it is fetched and tested at each step; the
            // close goes on without it.
            if (TFormMed *m = med.get()) {
                m->Med->setMaximum(max);
                m->Med->setValue(pos);
                m->Mensaje(t);
            }
        };
        hecho = EjecutaHerramientaEjercicio(this, [&] {
            cierre.Cierra(anio);
            // In the same run as the close, so it is skipped if Cierra throws. Closing 2023 leaves
            // 2024 automatic as the working set.
            activa(anio + 1, false);
        });
    }
    // The job ends here, before the reread and the final message, so that it no longer holds back
    // a close of the window.
    enCurso.reset();
    Refresca();
    if (hecho) {
        Selecciona(CodigoEjercicio(anio, false));
        ui::info(QStringLiteral("Ejercicio cerrado."), this);
    }
}

// The counterpart of CerrarEjercicio: it undoes the close and makes the reopened year itself the
// working one, not the year after.
void TFormDlgEjercicio::InvertirCierre()
{
    const Fila *f = actual();
    if (!f)
        return;
    if (f->manual()) {
        ui::error(QStringLiteral("Seleccione ejercicio < A >."), this);
        return;
    }
    const int anio = f->ejercicio;
    // The year's state as it stands now, whatever the row shows.
    if (!EjecutaHerramientaEjercicio(this, [&] {
            // Thrown inside the runner for the same reason as in CerrarEjercicio: a refusal comes
            // back as false, before the user is asked anything.
            if (const QString porque = TCierreEjercicio(m_seg).RechazoInversion(anio);
                !porque.isEmpty())
                throw TRechazoEjercicio(porque);
        })) {
        Refresca();
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Invertir cierre del ejercicio?"), this) || !cierraLibros())
        return;
    bool hecho = false;
    {
        ui::HourglassGuard reloj;
        hecho = EjecutaHerramientaEjercicio(this, [&] {
            TCierreEjercicio(m_seg).Invierte(anio);
            activa(anio, false);
        });
    }
    Refresca();
    if (hecho) {
        Selecciona(CodigoEjercicio(anio, false));
        ui::info(QStringLiteral("Cierre de ejercicio invertido."), this);
    }
}

// Moves an automatic year to one of the 2008 charts. The year limit is tested again here because
// the method is public and can be called without the button that habilita() controls.
void TFormDlgEjercicio::Convertir()
{
    const Fila *f = actual();
    if (!f || f->ejercicio <= 2007)
        return;
    // The conversion renames the automatic set's accounts: never a manual set's row.
    if (f->manual()) {
        ui::error(QStringLiteral("Opción disponible sólo para ejercicios < A >."), this);
        return;
    }
    const int anio = f->ejercicio;
    // A closed year, or one on a 2008 chart already, is refused before the question; the list
    // then shows the years as they are.
    if (!EjecutaHerramientaEjercicio(this, [&] {
            RehusaEjercicioCerrado(m_seg, anio, RechazoConvertir(anio));
            if (const QString porque = RechazoConvertirPlan(m_seg, anio); !porque.isEmpty())
                throw TRechazoEjercicio(porque);
        })) {
        Refresca();
        return;
    }
    int idTipo = 0;
    {
        TFormDlgEjercicioConvertir d(this);
        if (ui::EjecutaModal(d) != QDialog::Accepted)
            return;
        // Read while the dialog still exists; it is destroyed at the end of this block, before the
        // work begins.
        idTipo = d.IDTipo();
    }
    if (!cierraLibros())
        return;
    bool hecho = false;
    {
        ui::HourglassGuard reloj;
        hecho = EjecutaHerramientaEjercicio(this, [&] {
            ConvierteEjercicio2008(m_seg, anio, idTipo);
            // Only when the converted set is the working one is it opened again, so that the
            // session takes up the new chart. Converting 2010 while working in 2012 leaves 2012 in
            // place.
            if (EjercicioActual == anio && !DatosEjercicio.Manual)
                activa(anio, false);
        });
    }
    Refresca();
    if (hecho)
        ui::info(QStringLiteral("Proceso realizado."), this);
}

namespace {
// Registered when the program loads, but DApp is read only when the action runs, so the database
// need not be ready at registration.
RegistroAccion regAccion("ActionConEjercicio", [](TAnfitrion &f) {
    TFormDlgEjercicio d(DApp->Base(), f.Ventana());
    ui::EjecutaModal(d);
});
} // namespace
