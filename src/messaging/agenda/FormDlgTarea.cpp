/*
 * Edits one row of tblTarea in a modal dialog. The openers at the end check the user's rights, let
 * the dialog load or insert its row, run it and, after "Guardar y nueva", start again on the same
 * client and record. Most widgets write straight into the row through dsMas, but the lead
 * drop-down is bound to no field: its choice becomes FechaHoraAviso only when the row is posted.
 * For that the rules compare the row with m_leido, a snapshot taken once the row is loaded and
 * before the user can touch it. Guardar posts inside a transaction, and the BeforePost rules can
 * refuse the post by throwing.
 */
#include "messaging/agenda/FormDlgTarea.h"

#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateTimeEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "ui/CamposRegistro.h"
#include "ui/FrameDBComboBoxHor.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

using namespace campos;

// The tasks are the user's agenda ("Mis tareas").
constexpr int kAreaTareas = 102;

// These boxes are filled by hand in muestraPaneles and have no field behind them, so text typed
// into them would go nowhere.
QLineEdit *soloLectura(QWidget *padre)
{
    auto *e = new QLineEdit(padre);
    e->setReadOnly(true);
    return e;
}

// Edit and Insert both count as pending changes; saving, rejecting, closing and destroying the
// dialog use this to tell whether there is anything to post or cancel.
bool editando(const db::Dataset &ds)
{
    return ds.State() == db::DatasetState::Edit || ds.State() == db::DatasetState::Insert;
}

} // namespace

TFormDlgTarea::TFormDlgTarea(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgTarea"));
    setWindowTitle(QStringLiteral("Tarea"));
    Mas = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("tblTarea"));
    // These defaults are set during the Insert of NuevaTarea, which then writes the caller's
    // client, link and record over them.
    Mas->OnNewRecord = [this](db::Dataset &ds) {
        const QDateTime ahora = Ahora();
        // Seconds are cut off: at 10:07:42 the task starts at 10:07:00 and, with the 15 minutes
        // added below, ends at 10:22:00.
        const QDateTime inicio(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
        // Zero means "no number yet"; reglasAlGuardar replaces it with a real one at the save.
        campo(ds, "IDTarea").SetAsInteger(0);
        campo(ds, "FechaHoraInicio").SetAsDateTime(inicio);
        campo(ds, "FechaHoraFin").SetAsDateTime(inicio.addSecs(15 * 60));
        campo(ds, "Estado").SetAsString(QStringLiteral("P"));
        // IDUsuario is the owner and IDUsuario1 the assigned user. Both start as the current user,
        // but the form lets only the assigned one be changed.
        campo(ds, "IDUsuario").SetAsInteger(UsuarioActual);
        campo(ds, "IDUsuario1").SetAsInteger(UsuarioActual);
        campo(ds, "Aviso").SetAsBoolean(false);
        // Zero stands for "none" in these three; muestraPaneles hides the client or record panel
        // on it.
        for (const char *c : {"IDCliente", "IDEnlace", "ID"})
            campo(ds, c).SetAsInteger(0);
    };
    // Hooked to the table rather than to the button, so the rules run on every Post of Mas.
    Mas->BeforePost = [this](db::Dataset &) { reglasAlGuardar(); };
    GuardaDerechos(*Mas, {.area = kAreaTareas});
    dsMas = new db::DataSource(Mas.get(), this);
    // Without permission 2 on the area the bound controls may not put the row into edit on their
    // own.
    dsMas->SetAutoEdit(TienePermiso(kAreaTareas, 2));
    construye();
}

TFormDlgTarea::~TFormDlgTarea()
{
    // A pending edit is cancelled first, so that closing the table never meets a half-changed row.
    if (Mas && Mas->Active()) {
        if (editando(*Mas))
            Mas->Cancel();
        Mas->Close();
    }
}

void TFormDlgTarea::construye()
{
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);

    DateTimeInicio = new ui::DBDateTimeEdit(dsMas, QStringLiteral("FechaHoraInicio"), this);
    DateTimeInicio->setObjectName(QStringLiteral("DateTimeInicio"));
    DateTimeFin = new ui::DBDateTimeEdit(dsMas, QStringLiteral("FechaHoraFin"), this);
    DateTimeFin->setObjectName(QStringLiteral("DateTimeFin"));
    g->addWidget(new QLabel(QStringLiteral("Fecha / hora inicio"), this), 0, 0);
    g->addWidget(DateTimeInicio, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha / hora fin"), this), 0, 2);
    g->addWidget(DateTimeFin, 0, 3);

    ComboTarea = new ui::DBComboEdit(dsMas, QStringLiteral("Tarea"), this);
    ComboTarea->setObjectName(QStringLiteral("ComboTarea"));
    ComboTarea->setMinimumWidth(420);
    auto *lTarea = new QLabel(QStringLiteral("&Tarea"), this);
    lTarea->setBuddy(ComboTarea);
    g->addWidget(lTarea, 1, 0);
    g->addWidget(ComboTarea, 1, 1, 1, 3);
    ButtonPredefinidas = new QPushButton(QStringLiteral("Configurar tareas predefinidas"), this);
    ButtonPredefinidas->setObjectName(QStringLiteral("ButtonPredefinidas"));
    // Buttons in a QDialog are auto-default, so Enter on this one would press it; switched off,
    // Enter goes to the default button, Guardar.
    ButtonPredefinidas->setAutoDefault(false);
    connect(ButtonPredefinidas, &QPushButton::clicked, this,
            &TFormDlgTarea::ConfiguraTareasPredefinidas);
    g->addWidget(ButtonPredefinidas, 2, 1, 1, 3, Qt::AlignLeft);

    CheckAviso =
        new ui::DBCheckBox(QStringLiteral("Programar aviso"), dsMas, QStringLiteral("Aviso"), this);
    CheckAviso->setObjectName(QStringLiteral("CheckAviso"));
    ComboBoxAviso = new QComboBox(this);
    ComboBoxAviso->setObjectName(QStringLiteral("ComboBoxAviso"));
    // The text is the key of a lead: muestraPlazo looks it up with findText and avisoDelPlazo
    // hands it to CalculaAviso, so no separate value is stored with the item.
    for (const PlazoTarea &p : PlazosAviso())
        ComboBoxAviso->addItem(p.texto);
    // The activated signal comes only from a choice by the user, so the setCurrentIndex of
    // muestraPlazo does not turn a task just opened into a changed one.
    connect(ComboBoxAviso, &QComboBox::activated, this, [this] {
        // A new lead is a change of the task.
        ui::guarded(this, [&] {
            // The drop-down has no field that would start the edit. Without this call Guardar
            // would find nothing pending and close without recalculating the alarm.
            if (Mas->Active() && !editando(*Mas))
                Mas->Edit();
        });
    });
    auto *fila = new QHBoxLayout;
    fila->addWidget(CheckAviso);
    fila->addWidget(ComboBoxAviso);
    fila->addWidget(new QLabel(QStringLiteral("antes de la hora de inicio"), this));
    fila->addStretch();
    g->addLayout(fila, 3, 1, 1, 3);

    FrameEstado = new TFrameDBComboBoxHor(this);
    FrameEstado->setObjectName(QStringLiteral("FrameEstado"));
    FrameEstado->Configura(dsMas, QStringLiteral("Estado"), QStringLiteral("Estado"),
                           EstadosTarea());
    g->addWidget(FrameEstado, 4, 0, 1, 2);

    // Builds both user lookups alike, offering only users whose Bloqueo is false; they differ in
    // the field they write.
    auto usuario = [this](const char *nombre, const char *c, const char *rotulo) {
        auto *f = new TFrameDBLookupComboBox(this);
        f->setObjectName(QString::fromLatin1(nombre));
        f->Configura(dsMas, QStringLiteral("Usuario"), QString::fromLatin1(c),
                     QString::fromUtf8(rotulo), QStringLiteral("Codigo"),
                     {QStringLiteral("Nombre"), QStringLiteral("Codigo")},
                     {QStringLiteral("Nombre")});
        f->EstableceFiltro(QStringLiteral("Bloqueo = 'false'"));
        return f;
    };
    FrameUsuario = usuario("FrameUsuario", "IDUsuario1", "Usuario asignado");
    FramePropietario = usuario("FramePropietario", "IDUsuario", "Usuario propietario");
    FramePropietario->SoloLectura(true);
    g->addWidget(FrameUsuario, 5, 0, 1, 2);
    g->addWidget(FramePropietario, 5, 2, 1, 2);

    // The client and the record the task concerns, read-only.
    PanelCliente = new QGroupBox(QStringLiteral("Cliente"), this);
    PanelCliente->setObjectName(QStringLiteral("PanelCliente"));
    auto *gc = new QGridLayout(PanelCliente);
    FrameCliente = new TFrameDBEditLU(PanelCliente);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    FrameCliente->Configura(
        QStringLiteral("Cliente"), QStringLiteral("Cliente"), QStringLiteral("IDCliente"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, dsMas, true,
        0);
    FrameCliente->SoloLectura(true);
    gc->addWidget(FrameCliente, 0, 0, 1, 3);
    EditTelefonos = soloLectura(PanelCliente);
    EditMovil = soloLectura(PanelCliente);
    EditCorreo = soloLectura(PanelCliente);
    gc->addWidget(new QLabel(QStringLiteral("Teléfonos"), PanelCliente), 1, 0);
    gc->addWidget(new QLabel(QStringLiteral("Móvil"), PanelCliente), 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Correo electrónico"), PanelCliente), 1, 2);
    gc->addWidget(EditTelefonos, 2, 0);
    gc->addWidget(EditMovil, 2, 1);
    gc->addWidget(EditCorreo, 2, 2);
    v->addWidget(PanelCliente);

    PanelEnlace = new QWidget(this);
    PanelEnlace->setObjectName(QStringLiteral("PanelEnlace"));
    auto *ge = new QGridLayout(PanelEnlace);
    ge->setContentsMargins(0, 0, 0, 0);
    LabelNumero = new QLabel(PanelEnlace);
    EditNumero = soloLectura(PanelEnlace);
    EditRiesgo = soloLectura(PanelEnlace);
    ge->addWidget(LabelNumero, 0, 0);
    ge->addWidget(new QLabel(QStringLiteral("Patrimonio/Riesgo asegurado"), PanelEnlace), 0, 1);
    ge->addWidget(EditNumero, 1, 0);
    ge->addWidget(EditRiesgo, 1, 1);
    ge->setColumnStretch(1, 1);
    v->addWidget(PanelEnlace);

    v->addWidget(new QLabel(QStringLiteral("Notas"), this));
    MemoNota = new ui::DBMemo(dsMas, QStringLiteral("Nota"), this);
    MemoNota->setObjectName(QStringLiteral("MemoNota"));
    MemoNota->setMinimumHeight(90);
    v->addWidget(MemoNota, 1);

    auto *botones = new QHBoxLayout;
    ButtonGuardar = new QPushButton(QStringLiteral("&Guardar"), this);
    ButtonGuardar->setDefault(true);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    ButtonGuardarNueva = new QPushButton(QStringLiteral("G&uardar y nueva"), this);
    // With auto-default off, moving the focus to Cancelar or "Guardar y nueva" does not make that
    // button the one Enter presses from elsewhere.
    for (QPushButton *b : {ButtonGuardar, ButtonCancelar, ButtonGuardarNueva})
        b->setAutoDefault(false);
    ButtonGuardar->setDefault(true);
    botones->addStretch();
    botones->addWidget(ButtonGuardar);
    botones->addWidget(ButtonCancelar);
    botones->addWidget(ButtonGuardarNueva);
    v->addLayout(botones);
    connect(ButtonGuardar, &QPushButton::clicked, this, [this] { alGuardar(false); });
    connect(ButtonGuardarNueva, &QPushButton::clicked, this, [this] { alGuardar(true); });
    connect(ButtonCancelar, &QPushButton::clicked, this, &TFormDlgTarea::reject);

    // The lead follows the alarm; a new start pushes a passed end along.
    auto habilita = [this] { ComboBoxAviso->setEnabled(Mas->Active() && marcado(*Mas, "Aviso")); };
    // The tick is read from the row, not from the check box, so the drop-down is right whether the
    // user, the code or a cancel changed it. Active is tested first because a closed table has no
    // row to read.
    connect(dsMas, &db::DataSource::dataChanged, this, habilita);
    connect(dsMas, &db::DataSource::stateChanged, this, habilita);
    connect(dsMas, &db::DataSource::fieldChanged, this, habilita);
}

// Narrows the table to the single key id..id, so an empty table means that the task does not
// exist. The start's handler is hooked only after loading, and the snapshot of the alarm is taken
// last, from the loaded row.
bool TFormDlgTarea::AbreTarea(int id)
{
    Mas->SetRange({id}, {id});
    if (!Mas->Active())
        Mas->Open();
    if (Mas->IsEmpty())
        return false;
    campo(*Mas, "FechaHoraInicio").OnChange = [this](db::Field &) { alCambiarInicio(); };
    muestraPaneles();
    muestraPlazo();
    return true;
}

void TFormDlgTarea::NuevaTarea(int cliente, int enlace, int id, const QString &tarea)
{
    // The range asks for number -1 alone, so the table opens without reading the existing tasks
    // before the new row is inserted.
    Mas->SetRange({-1}, {-1});
    if (!Mas->Active())
        Mas->Open();
    Mas->Insert();
    // An empty text leaves the field as Insert left it instead of writing an empty string.
    if (!tarea.isEmpty())
        campo(*Mas, "Tarea").SetAsString(tarea);
    campo(*Mas, "IDCliente").SetAsInteger(cliente);
    campo(*Mas, "IDEnlace").SetAsInteger(enlace);
    campo(*Mas, "ID").SetAsInteger(id);
    // Hooked after Insert, so the default start does not set off alCambiarInicio while the
    // defaults are still being filled in.
    campo(*Mas, "FechaHoraInicio").OnChange = [this](db::Field &) { alCambiarInicio(); };
    muestraPaneles();
    muestraPlazo();
}

void TFormDlgTarea::muestraPlazo()
{
    // The task's own lead: the one its alarm was set with. An alarm no lead gives (one
    // postponed from the notices) leaves the drop-down empty, and a task without alarm is
    // offered ten minutes.
    const db::Field &fecha = campo(*Mas, "FechaHoraAviso");
    // The snapshot must be complete before the user can edit, since avisoCambiado measures later
    // changes against it. A null alarm date is kept as an invalid QDateTime, which the checks
    // below read as "no alarm was set".
    m_leido.aviso = marcado(*Mas, "Aviso");
    m_leido.inicio = campo(*Mas, "FechaHoraInicio").AsDateTime();
    m_leido.fecha = fecha.IsNull() ? QDateTime() : fecha.AsDateTime();
    const QString plazo = m_leido.aviso && m_leido.fecha.isValid()
                              ? PlazoDeAviso(m_leido.inicio, m_leido.fecha)
                              : QStringLiteral("10 minutos");
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) leaves the
    // drop-down empty. avisoDelPlazo later takes that -1 as an alarm without a matching lead.
    ComboBoxAviso->setCurrentIndex(ComboBoxAviso->findText(plazo));
    m_leido.plazo = ComboBoxAviso->currentIndex();
}

// Tells whether the alarm time has to be worked out again. A task read without tick or alarm date
// always counts as changed. With an alarm read for a 10:00 start, reopening and editing only the
// notes gives false, while moving the start to 11:00 or picking another lead gives true.
bool TFormDlgTarea::avisoCambiado() const
{
    return !m_leido.aviso || !m_leido.fecha.isValid() ||
           campo(*Mas, "FechaHoraInicio").AsDateTime() != m_leido.inicio ||
           ComboBoxAviso->currentIndex() != m_leido.plazo;
}

// Gives the alarm for a start that may have moved. Read with start 10:00 and an alarm postponed to
// 10:05, the distance is 300 seconds; moving the start to 12:00 then gives 12:05.
QDateTime TFormDlgTarea::avisoDelPlazo(const QDateTime &inicio) const
{
    // A chosen lead wins over the old distance, and without an alarm read there is no distance to
    // keep.
    if (ComboBoxAviso->currentIndex() >= 0 || !m_leido.fecha.isValid())
        return CalculaAviso(inicio, ComboBoxAviso->currentText());
    // An alarm no lead gives keeps its distance from the start.
    return inicio.addSecs(m_leido.inicio.secsTo(m_leido.fecha));
}

// Moves the end only when it is empty or would fall before the start, and then to ten minutes
// after it. For a task from 10:00 to 10:15, a start of 10:05 leaves the end alone, while a start
// of 11:00 moves it to 11:10.
void TFormDlgTarea::alCambiarInicio()
{
    const QDateTime inicio = campo(*Mas, "FechaHoraInicio").AsDateTime();
    db::Field &fin = campo(*Mas, "FechaHoraFin");
    if (fin.IsNull() || fin.AsDateTime() < inicio)
        fin.SetAsDateTime(inicio.addSecs(10 * 60));
}

// Reads the client and record numbers from the current row, so it must run after the row is loaded
// or filled in. It is not repeated while the dialog is open, as neither number can be changed
// there.
void TFormDlgTarea::muestraPaneles()
{
    const int cliente = entero(*Mas, "IDCliente");
    PanelCliente->setVisible(cliente != 0);
    if (cliente != 0) {
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral("SELECT Telefono1, Telefono2, Movil, Email FROM Cliente "
                           "WHERE Codigo = :c"),
            {{QStringLiteral(":c"), cliente}});
        // A client that is not found gives an empty list. QVariantList::value returns an invalid
        // variant beyond the end, so the boxes are blanked rather than an index failing.
        const QVariantList f =
            r.rows.isEmpty() ? QVariantList{} : QVariantList(r.rows[0].begin(), r.rows[0].end());
        QStringList tel;
        // Empty numbers are left out before joining, so a client with one telephone shows no stray
        // " / ".
        for (int i : {0, 1})
            if (!f.value(i).toString().isEmpty())
                tel << f.value(i).toString();
        EditTelefonos->setText(tel.join(QStringLiteral(" / ")));
        EditMovil->setText(f.value(2).toString());
        EditCorreo->setText(f.value(3).toString());
    }
    const int id = entero(*Mas, "ID");
    PanelEnlace->setVisible(id != 0);
    if (id != 0) {
        // The record number means something only together with the link kind, which is why both
        // are passed.
        const DatosEnlaceTarea d = LeeEnlaceTarea(entero(*Mas, "IDEnlace"), id);
        LabelNumero->setText(d.etiqueta);
        EditNumero->setText(d.numero);
        EditRiesgo->setText(d.riesgo);
    }
    ComboBoxAviso->setEnabled(marcado(*Mas, "Aviso"));
}

// By now the opener has loaded or inserted the row, so the link kind that selects the predefined
// texts is known; in the constructor it would not be.
void TFormDlgTarea::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    CargaTareasPredefinidas();
    ComboTarea->setFocus();
}

void TFormDlgTarea::CargaTareasPredefinidas()
{
    ComboTarea->setItems(LeeTareasPredefinidas(Mas->Active() ? entero(*Mas, "IDEnlace") : 0));
}

void TFormDlgTarea::ConfiguraTareasPredefinidas()
{
    TFormTareaPredefinida f(Mas->Active() ? entero(*Mas, "IDEnlace") : 0, this);
    ui::EjecutaModal(f);
    // Read again whether the editor was accepted or cancelled; after a cancel it simply gives the
    // same list.
    CargaTareasPredefinidas();
}

// Runs before every Post and may change fields or throw; a throw stops the Post and leaves the row
// in edit for the user to correct. The checks come before the number and the claim's date, so a
// task refused by them takes no number and touches no claim.
void TFormDlgTarea::reglasAlGuardar()
{
    // A finished task loses its alarm. This must come before the tick is tested below, which then
    // clears the alarm date as well.
    if (texto(*Mas, "Estado") == QLatin1String("T"))
        campo(*Mas, "Aviso").SetAsBoolean(false);
    // Blanks alone count as no text; the text itself is stored as typed, untrimmed.
    if (texto(*Mas, "Tarea").trimmed().isEmpty()) {
        ComboTarea->setFocus();
        throw db::Error(QStringLiteral("Falta indicar Tarea."));
    }
    const QDateTime inicio = campo(*Mas, "FechaHoraInicio").AsDateTime();
    // Equal start and end are accepted; only an end before the start is refused.
    if (inicio > campo(*Mas, "FechaHoraFin").AsDateTime())
        throw db::Error(QStringLiteral("Hora de fin no puede ser menor que hora de inicio."));
    if (!marcado(*Mas, "Aviso")) {
        campo(*Mas, "FechaHoraAviso").Clear();
    } else if (!avisoCambiado()) {
        // Neither the tick, the start nor the lead changed: the alarm stays as it was read,
        // postponed or not, and whether or not its time has passed.
        campo(*Mas, "FechaHoraAviso").SetAsDateTime(m_leido.fecha);
    } else {
        // For a new or changed alarm the result must not lie in the past: a task at 10:00 with ten
        // minutes' lead gives 09:50, refused at 09:55. The date is already in the field when the
        // error is thrown, but the next try calculates from m_leido and the drop-down, so the
        // refused value has no effect on it.
        const QDateTime aviso = avisoDelPlazo(inicio);
        campo(*Mas, "FechaHoraAviso").SetAsDateTime(aviso);
        if (aviso < Ahora())
            throw db::Error(QStringLiteral("Hora de aviso no puede ser menor que hora actual."));
    }
    // Only a new task still has zero here, so a task that was opened keeps its number. When saving
    // through Guardar, the number is taken inside the same transaction that writes the row.
    if (entero(*Mas, "IDTarea") == 0)
        campo(*Mas, "IDTarea")
            .SetAsInteger(SiguienteCodigo(QStringLiteral("tblTarea"), QStringLiteral("IDTarea")));
    // For a task linked to a claim, the start is also written to the claim's agenda; under Guardar
    // both are committed or neither.
    if (entero(*Mas, "IDEnlace") == TareaSiniestro)
        ActualizaAgendaSiniestro(entero(*Mas, "ID"), inicio);
}

// With nothing pending it returns true, so the save buttons then just close the dialog.
bool TFormDlgTarea::Guardar()
{
    if (!Mas->Active() || !editando(*Mas))
        return true;
    // Post writes the fields, not the widgets, so text still sitting in the memo has to be moved
    // into its field first.
    MemoNota->commit();
    m_guardando = true;
    const bool ok = ui::guarded(this, [&] {
        db::Transaction tr(DApp->Base());
        try {
            Mas->Post();
        } catch (...) {
            // A refused new task gets its number again at the next try.
            if (Mas->State() == db::DatasetState::Insert)
                campo(*Mas, "IDTarea").SetAsInteger(0);
            // Thrown on so that the commit below is skipped and guarded reports the error and
            // returns false.
            throw;
        }
        tr.commit();
    });
    m_guardando = false;
    return ok;
}

// GuardarYNueva is set only after a successful save, so a refused save leaves the dialog open and
// the opener starts nothing new.
void TFormDlgTarea::alGuardar(bool nueva)
{
    if (!Guardar())
        return;
    GuardarYNueva = nueva;
    accept();
}

void TFormDlgTarea::reject()
{
    // Any way of closing but the two saves drops the changes.
    if (Mas->Active() && editando(*Mas))
        Mas->Cancel();
    QDialog::reject();
}

void TFormDlgTarea::closeEvent(QCloseEvent *e)
{
    // QDialog::closeEvent calls reject() on a visible dialog, which then finds nothing left to
    // cancel.
    if (Mas->Active() && editando(*Mas))
        Mas->Cancel();
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------------------------------

TFormTareaPredefinida::TFormTareaPredefinida(int enlace, QWidget *owner)
    : QDialog(owner), m_enlace(enlace)
{
    setObjectName(QStringLiteral("FormTareaPredefinida"));
    setWindowTitle(QStringLiteral("Tareas predefinidas"));
    resize(460, 380);
    auto *v = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    auto *l = new QLabel(QStringLiteral("Escriba &tareas predefinidas."), this);
    l->setBuddy(Memo);
    v->addWidget(l);
    v->addWidget(Memo, 1);
    auto *b = new QHBoxLayout;
    ButtonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    b->addStretch();
    b->addWidget(ButtonAceptar);
    b->addWidget(ButtonCancelar);
    v->addLayout(b);
    connect(ButtonAceptar, &QPushButton::clicked, this, &TFormTareaPredefinida::Aceptar);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // m_enlace picks the text of one link kind; Aceptar writes back under the same kind.
    Memo->setPlainText(LeeTextoTareasPredefinidas(m_enlace));
}

// The dialog closes only when the writing succeeded; after an error it stays open with the text
// still in the memo.
void TFormTareaPredefinida::Aceptar()
{
    if (ui::guarded(this, [&] { EscribeTareasPredefinidas(m_enlace, Memo->toPlainText()); }))
        accept();
}

// ---------------------------------------------------------------------------------------

namespace {

// The dialog's owner: the active window of the MDI area, else the main window.
QWidget *duenoDialogo()
{
    if (AnfitrionActual()) {
        // With no child window active there is no sub-window, and the main window becomes the
        // owner. Without a host the result may be null, which gives a dialog without parent.
        if (QMdiSubWindow *s = AnfitrionActual()->AreaMDI()->activeSubWindow())
            return s->widget();
        return VentanaPrincipal();
    }
    return QApplication::activeWindow();
}

// Builds the dialog, lets prepara load or insert the row, and runs it. When prepara returns false
// the dialog is destroyed without having been shown.
void ejecuta(const std::function<bool(TFormDlgTarea &)> &prepara)
{
    struct Siguiente
    {
        int cliente = 0, enlace = 0, id = 0;
    };
    // Filled from the dialog's row while the dialog still exists and used after the inner block
    // has destroyed it. Each "Guardar y nueva" thus nests one more call, but no second dialog
    // opens over the first.
    std::optional<Siguiente> siguiente;
    {
        TFormDlgTarea d(duenoDialogo());
        if (!prepara(d))
            return;
        ui::EjecutaModal(d);
        if (d.result() == QDialog::Accepted && d.GuardarYNueva && d.Mas->Active())
            siguiente = Siguiente{entero(*d.Mas, "IDCliente"), entero(*d.Mas, "IDEnlace"),
                                  entero(*d.Mas, "ID")};
    }
    // Client, link and record carry over to the next task; the text does not, and the user types
    // or picks a new one.
    if (siguiente)
        NuevaTareaEnlace(siguiente->cliente, siguiente->enlace, siguiente->id, {});
}

} // namespace

void AbreTarea(int id)
{
    if (!AutorizadoAbrir(kAreaTareas))
        return;
    ejecuta([id](TFormDlgTarea &d) {
        if (d.AbreTarea(id))
            return true;
        ui::error(QStringLiteral("Tarea no existe"), d.parentWidget());
        return false;
    });
}

void NuevaTareaCliente(int cliente, const QString &tarea)
{
    // Record 0 keeps the record panel hidden, so the task shows its client alone.
    NuevaTareaEnlace(cliente, TareaSinEnlace, 0, tarea);
}

void NuevaTareaEnlace(int cliente, int enlace, int id, const QString &tarea)
{
    // Checked again for every task started by "Guardar y nueva", because ejecuta comes back
    // through here.
    if (!Autorizado(kAreaTareas, 1))
        return;
    // Capturing by reference holds because ejecuta calls the function before it returns.
    ejecuta([&](TFormDlgTarea &d) {
        d.NuevaTarea(cliente, enlace, id, tarea);
        return true;
    });
}
