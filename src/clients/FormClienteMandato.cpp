/*
 * Edits one row of the CliMan table, a client's bank mandate, in a modal dialog. The openers at
 * the end build the dialog, load or insert the row under ui::guarded, and only then show it. While
 * it is open, field handlers derive some values from others: the client fills holder and Nif, the
 * account fills the bank, the kind sets the payment type. Aceptar() moves pending control text
 * into the fields and posts, and AntesDeGuardar() checks and completes the row on the way. Field
 * handlers, controls and locks all work on the one table, Mas, reached by the controls through
 * dsMas.
 */
#include "clients/FormClienteMandato.h"
#include "ui/AvisoTablas.h"

#include "core/DApp.h"
#include "core/Nif.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "ui/DespachoTablas.h"
#include "ui/FormRegistro.h"
#include "ui/FrameDBEditLU.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kArea = 15;

// Each entry is the shown text and the number stored in IDTipoMandato. The order is that of the
// list on screen, so entries may be moved, but the numbers are also tested in the handlers below
// and index the suffixes in NombreMandato().
const QStringList kTipos{QStringLiteral("IBAN=5"),
                         QStringLiteral("Norma 19=1"),
                         QStringLiteral("Cuenta genérica=6"),
                         QStringLiteral("SEPA B2B=3"),
                         QStringLiteral("SEPA Core=4"),
                         QStringLiteral("SEPA Core 1=2")};

QString campo(const char *n)
{
    return QString::fromLatin1(n);
}

} // namespace

// Builds the text stored in ClienteMandato: the account plus a suffix for the kind. Kind 4 adds "
// CORE" and kind 2 adds " COR1"; a kind outside 1 to 6 returns the account alone.
QString NombreMandato(int tipo, const QString &cuenta)
{
    // Indexed by kind, so position matters: the empty entry 0 keeps kind 1 at index 1. A new kind
    // needs its entry here and a wider range check below.
    static const char *const sufijos[] = {"", " N19", " COR1", " B2B", " CORE", " IBAN", " GEN"};
    return cuenta + (tipo >= 1 && tipo <= 6 ? QString::fromLatin1(sufijos[tipo]) : QString());
}

// Takes the four characters after the first four, the country code and check digits of an IBAN.
// "ES0012345678" gives 1234. Text that does not convert to a number, or an empty account, gives 0,
// which AntesDeGuardar() refuses as a bank.
int EntidadDeCuenta(const QString &cuenta)
{
    bool ok = false;
    const int e = cuenta.mid(4, 4).toInt(&ok);
    return ok ? e : 0;
}

TFormClienteMandato::TFormClienteMandato(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormClienteMandato"));
    setWindowTitle(QStringLiteral("Datos bancarios"));
    // The table and its data source come first because every control below is bound to dsMas when
    // it is built.
    Mas = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("CliMan"));
    dsMas = new db::DataSource(Mas.get(), this);

    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    DBEditNumero = new ui::DBEdit(dsMas, campo("IDClienteMandato"), this);
    DBEditNumero->setFieldReadOnly(true);
    DBEditNumero->setMaximumWidth(100);
    ui::addFieldRow(g, 0, QStringLiteral("Nº Mandato"), DBEditNumero, 0);
    FrameCliente = new TFrameDBEditLU(this);
    FrameCliente->Configura(QStringLiteral("Cliente"), QStringLiteral("Cliente"),
                            campo("IDCliente"), campo("Codigo"), campo("Cliente"),
                            {campo("Cliente"), campo("Nif"), campo("Codigo")}, dsMas, true, 0);
    g->addWidget(FrameCliente, 1, 0, 1, 4);
    DBEditNif = new ui::DBEdit(dsMas, campo("Nif"), this);
    DBEditNif->setMaximumWidth(120);
    ui::addFieldRow(g, 2, QStringLiteral("Nif o Cif"), DBEditNif, 0);
    DBEditTitular = new ui::DBEdit(dsMas, campo("Titular"), this);
    ui::addFieldRow(g, 3, QStringLiteral("Titular"), DBEditTitular, 0, 3);
    DBComboBoxTipo = new ui::DBComboBox(dsMas, campo("IDTipoMandato"), this);
    DBComboBoxTipo->setNameValueItems(kTipos);
    ui::addFieldRow(g, 4, QStringLiteral("Tipo"), DBComboBoxTipo, 0);
    DBComboBoxTipoPago = new ui::DBComboBox(dsMas, campo("IDTipoPago"), this);
    DBComboBoxTipoPago->setNameValueItems(
        {QStringLiteral("Recurrente=2"), QStringLiteral("Único=1")});
    m_etiquetaPago = ui::addFieldRow(g, 4, QStringLiteral("Tipo pago"), DBComboBoxTipoPago, 2);
    DBDateEditFecha = new ui::DBDateEdit(dsMas, campo("FechaMandato"), this);
    m_etiquetaFecha = ui::addFieldRow(g, 5, QStringLiteral("F. Mandato"), DBDateEditFecha, 0);
    auto *marcas = new QHBoxLayout;
    DBCheckBoxFirmado =
        new ui::DBCheckBox(QStringLiteral("Firmado"), dsMas, campo("Firmado"), this);
    DBCheckBoxCancelado =
        new ui::DBCheckBox(QStringLiteral("Cancelado"), dsMas, campo("Cancelado"), this);
    marcas->addWidget(DBCheckBoxFirmado);
    marcas->addWidget(DBCheckBoxCancelado);
    marcas->addStretch();
    g->addLayout(marcas, 5, 2, 1, 2);
    DBEditCuenta = new ui::DBEdit(dsMas, campo("NumeroCuenta"), this);
    DBEditCuenta->setMinimumWidth(DBEditCuenta->fontMetrics().horizontalAdvance(
                                      QStringLiteral("ES00 0000 0000 0000 0000 0000")) +
                                  16);
    ui::addFieldRow(g, 6, QStringLiteral("Número cuenta bancaria"), DBEditCuenta, 0, 3);
    FrameEntidad = new TComboBusqueda(dsMas, campo("Entidad"), QStringLiteral("Entidad"),
                                      campo("Entidad"), campo("Nombre"), this);
    ui::addFieldRow(g, 7, QStringLiteral("Nombre entidad bancaria"), FrameEntidad, 0, 3);
    g->setColumnStretch(3, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    ButtonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    ButtonAceptar->setDefault(true);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(ButtonAceptar);
    botones->addWidget(ButtonCancelar);
    v->addLayout(botones);
    connect(ButtonAceptar, &QPushButton::clicked, this, [this] {
        if (Aceptar())
            accept();
    });
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Changing the client overwrites holder and Nif with those of the client's record. When no
    // record matches, two null values are written instead, so nothing of the previous client stays
    // behind.
    Mas->FieldByName(campo("IDCliente")).OnChange = [this](db::Field &f) {
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral("SELECT Cliente, Nif FROM Cliente WHERE Codigo = :c"),
            {{QStringLiteral("c"), f.AsInteger()}});
        const QVariantList fila = r.rows.isEmpty() ? QVariantList{{}, {}} : r.rows.first();
        Mas->FieldByName(campo("Titular")).SetValue(fila.value(0));
        Mas->FieldByName(campo("Nif")).SetValue(fila.value(1));
    };
    // Keeps the account in upper case and the bank in step with it. For "es00..." the first pass
    // only writes "ES00..." and returns; the nested call that write causes finds nothing to change
    // and sets the bank. A bank picked by hand is therefore replaced as soon as the account
    // changes.
    Mas->FieldByName(campo("NumeroCuenta")).OnChange = [this](db::Field &f) {
        const QString mayus = f.AsString().toUpper();
        if (mayus != f.AsString()) {
            f.SetAsString(mayus); // comes back here once more
            return;
        }
        Mas->FieldByName(campo("Entidad")).SetAsInteger(EntidadDeCuenta(mayus));
    };
    // Kinds 1 to 4 start as recurrent (2), which the user may still change. Kinds 5 and 6 hold 0,
    // which is no entry of the payment list, and their payment control is hidden by
    // MuestraCamposTipo().
    Mas->FieldByName(campo("IDTipoMandato")).OnChange = [this](db::Field &f) {
        MuestraCamposTipo();
        const int t = f.AsInteger();
        if (t >= 1 && t <= 4)
            Mas->FieldByName(campo("IDTipoPago")).SetAsInteger(2);
        else if (t == 5 || t == 6)
            Mas->FieldByName(campo("IDTipoPago")).SetAsInteger(0);
    };
    // The number stays 0 until Aceptar() saves the row through GuardaConCodigo(). A new mandate
    // starts as kind 2, recurrent, dated today, with no client.
    Mas->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(campo("IDClienteMandato")).SetAsInteger(0);
        ds.FieldByName(campo("FechaMandato")).SetAsDate(QDate::currentDate());
        ds.FieldByName(campo("Firmado")).SetAsBoolean(false);
        ds.FieldByName(campo("Cancelado")).SetAsBoolean(false);
        ds.FieldByName(campo("IDTipoMandato")).SetAsInteger(2);
        ds.FieldByName(campo("IDTipoPago")).SetAsInteger(2);
        ds.FieldByName(campo("IDCliente")).SetAsInteger(0);
    };
    Mas->BeforePost = [this](db::Dataset &) { AntesDeGuardar(); };
    // A mandate belongs to its client: changing one is changing the client. Without that
    // right the dialog only shows.
    GuardaDerechos(*Mas, {.area = kArea, .nuevo = 2, .modificar = 2, .borrar = 2});
    dsMas->SetAutoEdit(TienePermiso(kArea, 2));
    Mas->AfterScroll = [this](db::Dataset &) { Bloquea(); };
    // When the user has written the Nif, it is replaced by what LetraNif() returns. An empty
    // result leaves the typed text as it is, and an equal one is not written again.
    connect(DBEditNif, &ui::DBEdit::fieldWritten, this, [this] {
        db::Field &f = Mas->FieldByName(campo("Nif"));
        const QString nif = LetraNif(f.AsString());
        if (!nif.isEmpty() && nif != f.AsString())
            f.SetAsString(nif);
    });
}

// An edit still open is cancelled before the table is closed. The data source is deleted by hand
// because, as a child of the dialog, it would otherwise live until the QObject base is destroyed,
// after the members are gone.
TFormClienteMandato::~TFormClienteMandato()
{
    if (Mas->Active()) {
        if (Mas->Editing())
            Mas->Cancel();
        Mas->Close();
    }
    // The controls let go of their source while both they and the table still exist.
    delete dsMas;
}

void TFormClienteMandato::Inserta(int cliente)
{
    // Nothing of the table is read for a new mandate.
    Mas->SetIndexFieldNames(campo("IDClienteMandato"));
    // The lower bound is above the upper one, so no row can match and the table opens empty.
    Mas->SetRange({1}, {0});
    Mas->Open();
    Mas->Insert();
    // Setting the client fires its OnChange, which also fills holder and Nif. With 0 the field is
    // left for the user to choose.
    if (cliente != 0)
        Mas->FieldByName(campo("IDCliente")).SetAsInteger(cliente);
    FrameEntidad->recarga();
    MuestraCamposTipo();
    Bloquea();
}

void TFormClienteMandato::Nuevo()
{
    Inserta(0);
}

// Loads one existing mandate by giving the range the same number at both ends. Returns false for
// number 0, before the table is opened, and for a number without a row; the caller must not show
// the dialog then.
bool TFormClienteMandato::Abrir(int mandato)
{
    FrameCliente->SoloLectura(true);
    if (mandato == 0)
        return false;
    Mas->SetIndexFieldNames(campo("IDClienteMandato"));
    Mas->SetRange({mandato}, {mandato});
    Mas->Open();
    if (Mas->IsEmpty())
        return false;
    FrameEntidad->recarga();
    MuestraCamposTipo();
    Bloquea();
    return true;
}

// Starts a mandate for a fixed client. Holder and Nif must be written after Inserta(), because
// setting the client there overwrites both from the client's record; the caller's values win only
// in this order.
void TFormClienteMandato::NuevoDeCliente(int cliente, const QString &titular, const QString &nif)
{
    Inserta(cliente);
    Mas->FieldByName(campo("Titular")).SetAsString(titular);
    Mas->FieldByName(campo("Nif")).SetAsString(nif);
    FrameCliente->SoloLectura(true);
}

// Needs a record already being inserted, so it runs after NuevoDeCliente(). The number, client,
// date and the signed and cancelled marks are not in the list, so the duplicate does not ask for
// them from the source mandate.
void TFormClienteMandato::CopiaDe(int mandato)
{
    CopiaCampos(*Mas, QStringLiteral("CliMan"), campo("IDClienteMandato"), mandato,
                {campo("IDTipoMandato"), campo("IDTipoPago"), campo("Entidad"),
                 campo("NumeroCuenta"), campo("Titular"), campo("Nif")});
    FrameEntidad->recarga();
    MuestraCamposTipo();
}

// Date, payment type and signed mark are hidden, labels included, for kinds 5 and 6. With the
// table closed the kind counts as 0 and they show.
void TFormClienteMandato::MuestraCamposTipo()
{
    const int t = Mas->Active() ? Mas->FieldByName(campo("IDTipoMandato")).AsInteger() : 0;
    const bool visible = t != 5 && t != 6;
    for (QWidget *w :
         std::initializer_list<QWidget *>{DBDateEditFecha, m_etiquetaFecha, DBComboBoxTipoPago,
                                          m_etiquetaPago, DBCheckBoxFirmado})
        w->setVisible(visible);
}

// A record being inserted, or one numbered 0, cannot have been used yet, so RecBanD is not queried
// for it.
bool TFormClienteMandato::UsadoEnRemesa() const
{
    const int id = Mas->FieldByName(campo("IDClienteMandato")).AsInteger();
    if (Mas->State() == db::DatasetState::Insert || id == 0)
        return false;
    return ExisteRegistro(QStringLiteral("RecBanD"), campo("IDClienteMandato"), id);
}

void TFormClienteMandato::Bloquea()
{
    // A mandate a remittance already sent keeps its number, date, kind and account.
    const bool usado = UsadoEnRemesa();
    DBEditNumero->setFieldReadOnly(true);
    DBDateEditFecha->setEnabled(!usado);
    DBComboBoxTipo->setFieldReadOnly(usado);
    DBComboBoxTipoPago->setFieldReadOnly(usado);
    DBEditCuenta->setFieldReadOnly(usado);
}

// Runs before each post. The first rule that fails throws, which stops the save and reaches the
// ui::guarded call in Aceptar(), so the dialog stays open with the edit intact.
void TFormClienteMandato::AntesDeGuardar()
{
    auto f = [this](const char *n) -> db::Field & { return Mas->FieldByName(campo(n)); };
    if (f("IDCliente").AsInteger() == 0)
        throw db::Error(QStringLiteral("Falta cliente para Datos bancarios."));
    if (f("NumeroCuenta").AsString().isEmpty())
        throw db::Error(QStringLiteral("Especifique Número cuenta bancaria."));
    if (f("Entidad").AsInteger() == 0)
        throw db::Error(QStringLiteral("Especifique Entidad."));
    const int tipo = f("IDTipoMandato").AsInteger();
    // Kind 6 is the generic account, which need not be an IBAN; every other kind must pass the
    // check.
    if (tipo != 6 && !IbanValido(f("NumeroCuenta").AsString()))
        throw db::Error(QStringLiteral("IBAN no válido."));
    // The kind may have been changed after these fields were filled, and they are hidden for kind
    // 6, so their leftovers are emptied here.
    if (tipo == 6) {
        f("FechaMandato").Clear();
        f("Firmado").SetAsBoolean(false);
        f("IDTipoPago").SetAsInteger(0);
    }
    if (f("Titular").AsString().isEmpty())
        throw db::Error(QStringLiteral("Especifique Titular de la cuenta."));
    // Composed last, once kind and account have passed the checks, so the stored name matches the
    // row being saved.
    f("ClienteMandato").SetAsString(NombreMandato(tipo, f("NumeroCuenta").AsString()));
}

// Returns true when the dialog may close. With no edit open there is nothing to save, and the
// current mandate's number becomes the result.
bool TFormClienteMandato::Aceptar()
{
    if (!Mas->Active())
        return false;
    if (!Mas->Editing()) {
        m_resultado = Mas->FieldByName(campo("IDClienteMandato")).AsInteger();
        return true;
    }
    // Asks the controls to hand over text still being typed. It has to come before the post, or
    // the last control edited could be saved with its old value.
    emit dsMas->updateRecord();
    // Read before posting, because a successful post ends the insert state.
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    const bool ok = ui::guarded(this, [&] {
        if (!nuevo) {
            Mas->Post();
            return;
        }
        // A new mandate always takes the next number, whatever the field shows.
        Mas->FieldByName(campo("IDClienteMandato")).SetAsInteger(0);
        // If the save fails while the row is still being inserted, the number goes back to 0 so
        // that a second try starts clean. The error is thrown on for ui::guarded to handle.
        try {
            GuardaConCodigo(*Mas, QStringLiteral("CliMan"), campo("IDClienteMandato"),
                            [&] { Mas->Post(); });
        } catch (...) {
            if (Mas->State() == db::DatasetState::Insert)
                Mas->FieldByName(campo("IDClienteMandato")).SetAsInteger(0);
            throw;
        }
    });
    if (!ok)
        return false;
    // Read after the post, since a new mandate has its final number only then.
    m_resultado = Mas->FieldByName(campo("IDClienteMandato")).AsInteger();
    AvisoTablas::Cambiada(QStringLiteral("CliMan"), this);
    return true;
}

// Cancelar, Esc and closing the window all arrive here through reject(), and Aceptar arrives
// through accept() with its row already posted.
void TFormClienteMandato::done(int r)
{
    // Only "Aceptar" saves: any other way out drops the edit.
    if (r != Accepted && Mas->Active() && Mas->Editing())
        ui::guarded(this, [&] { Mas->Cancel(); });
    QDialog::done(r);
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// May be null when no window of the application is active; the dialog then has no parent.
QWidget *padre()
{
    return QApplication::activeWindow();
}

// Gives the dispatcher a way to open a CliMan row by number and a way to create one from a host
// window. For a new one, the host's Tomador is taken as the client when it has that field,
// otherwise its IDCliente.
RegistroDespacho regDespacho("CliMan", {[](int id) { AbreMandato(id); },
                                        [](const Anfitrion &a) {
                                            return NuevoMandatoCliente(
                                                a.tiene(QStringLiteral("Tomador"))
                                                    ? a.entero(QStringLiteral("Tomador"))
                                                    : a.entero(QStringLiteral("IDCliente")));
                                        },
                                        kArea});

} // namespace

// The insert runs before the dialog is shown, so if it fails the function returns 0 and no window
// appears.
int NuevoMandatoCliente(int cliente)
{
    TFormClienteMandato d(padre());
    if (!ui::guarded(nullptr, [&] { d.Inserta(cliente); }))
        return 0;
    ui::EjecutaModal(d);
    return d.Resultado();
}

// Two outcomes give 0 without showing the dialog: an error while loading, and a load that ran but
// found no row, which is what hallado tells apart.
int AbreMandato(int mandato)
{
    TFormClienteMandato d(padre());
    bool hallado = false;
    if (!ui::guarded(nullptr, [&] { hallado = d.Abrir(mandato); }) || !hallado)
        return 0;
    ui::EjecutaModal(d);
    return d.Resultado();
}

// Both steps share one guard, so a failure in either returns 0. The copy comes second because it
// writes into the inserted record, and its list includes holder and Nif.
int DuplicaMandato(int cliente, const QString &titular, const QString &nif, int desde)
{
    TFormClienteMandato d(padre());
    if (!ui::guarded(nullptr, [&] {
            d.NuevoDeCliente(cliente, titular, nif);
            d.CopiaDe(desde);
        }))
        return 0;
    ui::EjecutaModal(d);
    return d.Resultado();
}
