/*
 * Replaces one sub-account by another in the entries of the working year's books. Both fields are
 * brought to ten digits, when editing ends and again on the button, and Sustituir then checks them
 * from the cheapest test to the dearest: different from each other, both existing, year not
 * closed. Only after that does it ask the user and call SustituyeSubcuenta. Every refusal returns
 * false and leaves the dialog open with what was typed.
 */
#include "accounting/core/FormDlgSubcuentaSustituir.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/Modal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Always ten digits, whatever the year's length of a sub-account.
constexpr int kLargo = 10;
} // namespace

TFormDlgSubcuentaSustituir::TFormDlgSubcuentaSustituir(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Sustituir subcuenta"));
    auto *v = new QVBoxLayout(this);
    for (const char *t :
         {"Sustituir subcuenta permite realizar cambios masivos de las subcuentas en todos los "
          "asientos del ejercicio activo.",
          "Introduzca Subcuenta origen y Subcuenta destino y haga clic en 'Sustituir' para "
          "cambiar todos los asientos."}) {
        auto *l = new QLabel(QString::fromUtf8(t));
        l->setWordWrap(true);
        v->addWidget(l);
    }
    auto *f = new QFormLayout;
    EditOrigen = new QLineEdit;
    EditDestino = new QLineEdit;
    f->addRow(QStringLiteral("Subcuenta origen"), EditOrigen);
    f->addRow(QStringLiteral("Subcuenta destino"), EditDestino);
    v->addLayout(f);
    auto *b = new QHBoxLayout;
    BotonSustituir = new QPushButton(QStringLiteral("&Sustituir"));
    BotonSustituir->setToolTip(QStringLiteral("Sustituir subcuenta"));
    BotonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BotonCerrar->setToolTip(QStringLiteral("Cerrar ventana"));
    BotonAyuda = new QPushButton(QStringLiteral("Ayuda"));
    BotonAyuda->setToolTip(
        QStringLiteral("Cierra ventana de diálogo y cancela los cambios realizados"));
    b->addStretch();
    for (QPushButton *x : {BotonSustituir, BotonCerrar, BotonAyuda})
        b->addWidget(x);
    v->addLayout(b);
    // Expands the short form as soon as a field is left, so the user sees the full number before
    // pressing the button.
    for (QLineEdit *e : {EditOrigen, EditDestino})
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(ExpandeGuion(e->text().trimmed(), kLargo)); });
    connect(BotonSustituir, &QPushButton::clicked, this, [this] { Sustituir(); });
    connect(BotonCerrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BotonAyuda, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns true only when the replacement was carried out; a failed check, a no to the question and
// a failure in the work all give false.
bool TFormDlgSubcuentaSustituir::Sustituir()
{
    // Done again here so that the checks do not depend on the fields having finished their
    // editing.
    for (QLineEdit *e : {EditOrigen, EditDestino})
        e->setText(ExpandeGuion(e->text().trimmed(), kLargo));
    const QString origen = EditOrigen->text(), destino = EditDestino->text();
    // Compared after the expansion, so two ways of writing the same sub-account count as equal. It
    // needs no database and therefore comes first.
    if (origen == destino) {
        ui::error(QStringLiteral("Subcuenta origen y subcuenta destino han de ser diferentes."),
                  this);
        return false;
    }
    db::Database &libros = *db::Database::byName(QStringLiteral("DBEMP"));
    // The set's code is taken from where the open books are, so the closed-year test concerns the
    // very books that will be changed.
    const int codigo = CodigoEjercicioDe(libros.location());
    if (!ExisteCuenta(libros, origen, true)) {
        ui::error(QStringLiteral("Subcuenta origen no existe."), this);
        return false;
    }
    if (!ExisteCuenta(libros, destino, true)) {
        ui::error(QStringLiteral("Subcuenta destino no existe."), this);
        return false;
    }
    // A closed year is told before the question, as the year stands now; the unit reads it
    // again under the year's lock.
    if (!EjecutaHerramientaEjercicio(
            this, [&] { RehusaEjercicioCerrado(libros, codigo, RechazoCambiarCuentas(codigo)); }))
        return false;
    if (!ui::confirm(QStringLiteral("¿Desea realizar el proceso?"), this))
        return false;
    bool hecho = false;
    {
        // The hourglass lasts only for this block and is gone before the final message is shown.
        ui::HourglassGuard reloj;
        // Disabled so that a second replacement cannot be started from the button while this one
        // runs; both buttons come back whether or not it succeeded.
        BotonSustituir->setEnabled(false);
        BotonCerrar->setEnabled(false);
        hecho =
            EjecutaHerramientaEjercicio(this, [&] { SustituyeSubcuenta(libros, origen, destino); });
        BotonSustituir->setEnabled(true);
        BotonCerrar->setEnabled(true);
    }
    if (hecho)
        ui::info(QStringLiteral("Proceso finalizado correctamente."), this);
    return hecho;
}

namespace {
// The host is not used: the dialog is created without an owner and finds the books by name when
// the button is pressed.
RegistroAccion regAccion("ActionConSubcuentaSustituir", [](TAnfitrion &) {
    TFormDlgSubcuentaSustituir d;
    ui::EjecutaModal(d);
});
} // namespace
