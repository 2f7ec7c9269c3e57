/*
 * Shows the main window's due alarms in a grid and lets the user postpone one or open the task,
 * record or client behind it. The window keeps no list of its own: grid, labels, buttons and
 * actions all work on the current row of the table from m_inicio.Avisos(). A change of row or
 * state in that table reaches Actualiza through the data source, which redraws the captions and
 * enables the buttons. Posponer and Mostrar end in relee, because they can change which alarms are
 * due; IrA and Contacto only open something and leave the list as it is.
 */
#include "messaging/agenda/FormVenTareaAviso.h"

#include "core/Anfitrion.h"
#include "core/Permisos.h"
#include "messaging/agenda/AccionesTarea.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/CamposRegistro.h"
#include "ui/FormRegistro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace campos;

// Area numbers handed to TienePermiso: the first guards Contacto, the other three guard the link
// kinds in IrA.
constexpr int kAreaClientes = 15, kAreaPolizas = 22, kAreaRecibos = 35, kAreaSiniestros = 48;

// Looks up the openers registered under the entity name, so this window needs no knowledge of the
// record forms. With no openers for the name, or none that is modal, nothing happens.
void abreModal(const char *entidad, int codigo)
{
    if (const AbridoresRegistro *a = AbridoresDe(QString::fromLatin1(entidad)); a && a->abreModal)
        a->abreModal(codigo);
}

// Registers the factory for this window under its name. The frame flags can only be set after
// MuestraHija, since that call returns the subwindow around the widget.
RegistroVentanaInicio regAviso("FormVenTareaAviso", [](TAnfitrion &f) -> QWidget * {
    auto *w = new TFormVenTareaAviso(f);
    // System menu and minimise only.
    if (QMdiSubWindow *s = f.MuestraHija(w))
        s->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint);
    return w;
});

} // namespace

TFormVenTareaAviso::TFormVenTareaAviso(TAnfitrion &inicio, QWidget *parent)
    : QWidget(parent), m_inicio(inicio)
{
    setObjectName(QStringLiteral("FormVenTareaAviso"));
    setWindowTitle(QStringLiteral("Avisos"));
    resize(560, 340);
    auto *v = new QVBoxLayout(this);
    LabelTarea = new QLabel(this);
    LabelTarea->setObjectName(QStringLiteral("LabelTarea"));
    LabelTarea->setWordWrap(true);
    QFont negrita = LabelTarea->font();
    negrita.setBold(true);
    LabelTarea->setFont(negrita);
    LabelInicio = new QLabel(this);
    LabelInicio->setObjectName(QStringLiteral("LabelInicio"));
    v->addWidget(LabelTarea);
    v->addWidget(LabelInicio);

    // The data source is a child of this window, but the table is only borrowed from m_inicio and
    // is not freed here.
    m_fuente = new db::DataSource(m_inicio.Avisos(), this);
    DBGridAvi = new ui::DBGrid(m_fuente, this);
    DBGridAvi->setObjectName(QStringLiteral("DBGridAvi"));
    DBGridAvi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridAvi->setColumns({{QStringLiteral("Tarea"), QStringLiteral("Tarea"), 340},
                           {QStringLiteral("Vence"), QStringLiteral("Vence en"), 160}});
    DBGridAvi->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(DBGridAvi, 1);
    connect(DBGridAvi, &ui::DBGrid::activated, this, &TFormVenTareaAviso::Mostrar);

    auto *b = new QHBoxLayout;
    ComboBoxPosponer = new QComboBox(this);
    ComboBoxPosponer->setObjectName(QStringLiteral("ComboBoxPosponer"));
    // Entries go in the order of PlazosPosponer(), because Posponer uses the combo index to look
    // the period up again. Sorting or filtering the combo alone would postpone by the wrong
    // period.
    for (const PlazoTarea &p : PlazosPosponer())
        ComboBoxPosponer->addItem(p.texto);
    auto boton = [&](const char *nombre, const char *texto, const char *pista) {
        auto *p = new QPushButton(QString::fromUtf8(texto), this);
        p->setObjectName(QString::fromLatin1(nombre));
        p->setToolTip(QString::fromUtf8(pista));
        return p;
    };
    ButtonPosponer = boton("ButtonPosponer", "&Posponer", "Posponer el aviso seleccionado");
    ButtonPosponer->setDefault(true);
    ButtonIrA = boton("ButtonIrA", "&Ir a ...", "Ir a documento relacionado");
    ButtonMostrar =
        boton("ButtonMostrar", "&Mostrar", "Mostrar ventana de diálogo con la tarea seleccionada");
    ButtonContacto = boton("ButtonContacto", "Contacto", "Abrir contacto relacionado");
    b->addWidget(ButtonPosponer);
    b->addWidget(ComboBoxPosponer);
    b->addStretch();
    b->addWidget(ButtonIrA);
    b->addWidget(ButtonMostrar);
    b->addWidget(ButtonContacto);
    v->addLayout(b);
    connect(ButtonPosponer, &QPushButton::clicked, this, &TFormVenTareaAviso::Posponer);
    connect(ButtonIrA, &QPushButton::clicked, this, &TFormVenTareaAviso::IrA);
    connect(ButtonMostrar, &QPushButton::clicked, this, &TFormVenTareaAviso::Mostrar);
    connect(ButtonContacto, &QPushButton::clicked, this, &TFormVenTareaAviso::Contacto);

    connect(m_fuente, &db::DataSource::dataChanged, this, &TFormVenTareaAviso::Actualiza);
    connect(m_fuente, &db::DataSource::stateChanged, this, &TFormVenTareaAviso::Actualiza);
    // The window steps aside (minimised) whenever another window takes the focus.
    if (m_inicio.AreaMDI())
        connect(m_inicio.AreaMDI(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *s) {
            // Looked up at each activation, because the widget is not yet inside a subwindow while
            // the constructor runs.
            QMdiSubWindow *propia = ui::mdiSubWindowOf(this);
            if (!propia)
                return;
            if (s == propia) {
                // Minimising needs an earlier activation of this window, so a notice that has just
                // appeared without the focus stays visible. The flag is cleared on leaving, so
                // each activation leads to one minimising at most. A null s, meaning that no
                // subwindow is active, changes nothing.
                m_activa = true;
            } else if (s && m_activa) {
                m_activa = false;
                if (!propia->isMinimized())
                    propia->showMinimized();
            }
        });
    // First fill, so that captions and buttons are right before any signal from the data source
    // arrives.
    Actualiza();
}

QString TFormVenTareaAviso::Titulo(int avisos)
{
    if (avisos == 0)
        return QStringLiteral("Avisos");
    if (avisos == 1)
        return QStringLiteral("1 Aviso");
    return QString::number(avisos) + QStringLiteral(" Avisos");
}

// Each show event puts the postponement back to the first entry, "5 minutos", so a long period
// chosen for an earlier alarm is not applied to the next by accident.
void TFormVenTareaAviso::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    ComboBoxPosponer->setCurrentIndex(0);
}

// Fields are read only when the table is open and has a row; otherwise the texts are emptied and
// the four buttons disabled. It can run at any time, including before the window has its
// subwindow, in which case only the widget's own title is set.
void TFormVenTareaAviso::Actualiza()
{
    db::Table &t = *m_inicio.Avisos();
    const bool hay = t.Active() && !t.IsEmpty();
    const QString titulo = Titulo(hay ? t.RecordCount() : 0);
    setWindowTitle(titulo);
    if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
        s->setWindowTitle(titulo);
    LabelTarea->setText(hay ? texto(t, "Tarea") : QString());
    LabelInicio->setText(
        QStringLiteral("Hora de inicio: ") +
        (hay ? campo(t, "FechaHoraInicio").AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
             : QString()));
    ButtonPosponer->setEnabled(hay);
    ButtonMostrar->setEnabled(hay);
    // A link kind or client of 0 means the task has none, so there is nothing for the button to
    // open.
    ButtonIrA->setEnabled(hay && entero(t, "IDEnlace") != 0);
    ButtonContacto->setEnabled(hay && entero(t, "IDCliente") != 0);
}

// Rereads the due alarms and then updates the window. A closed table is not refreshed, but the
// texts and buttons are still brought up to date.
void TFormVenTareaAviso::relee()
{
    ui::guarded(this, [&] {
        if (m_inicio.Avisos()->Active())
            m_inicio.Avisos()->Refresh();
    });
    Actualiza();
}

void TFormVenTareaAviso::Posponer()
{
    db::Table &t = *m_inicio.Avisos();
    if (!t.Active() || t.IsEmpty())
        return;
    // The index matches the list that filled the combo: index 2 is "15 minutos". The new alarm
    // time counts from m_inicio.Ahora(), not from the task's start or its former alarm.
    const PlazoTarea plazo = PlazosPosponer().value(ComboBoxPosponer->currentIndex());
    // The alarm leaves the list at once and comes back when its new time is reached.
    ui::guarded(this, [&] {
        t.Edit();
        campo(t, "FechaHoraAviso").SetAsDateTime(plazo.despues(m_inicio.Ahora()));
        t.Post();
    });
    relee();
}

void TFormVenTareaAviso::Mostrar()
{
    db::Table &t = *m_inicio.Avisos();
    if (!t.Active() || t.IsEmpty())
        return;
    // The key is copied before opening the task, so the call does not depend on the table staying
    // on this row. The list is reread afterwards, as the task's alarm may have been edited
    // meanwhile.
    const int id = entero(t, "IDTarea");
    ui::guarded(this, [&] { AbreTarea(id); });
    relee();
}

// IDEnlace selects the kind of record and ID is its key within that kind, so the same ID means
// different records under different kinds. A kind outside the three cases opens nothing.
void TFormVenTareaAviso::IrA()
{
    db::Table &t = *m_inicio.Avisos();
    if (!t.Active() || t.IsEmpty())
        return;
    const int id = entero(t, "ID");
    ui::guarded(this, [&] {
        switch (entero(t, "IDEnlace")) {
        case TareaPoliza:
            if (TienePermiso(kAreaPolizas, 0))
                abreModal("Poliza", id);
            break;
        case TareaRecibo:
            if (TienePermiso(kAreaRecibos, 0))
                abreModal("Recibo", id);
            else
                ui::error(QStringLiteral("No tiene permisos suficientes para ver Recibo."), this);
            break;
        case TareaSiniestro:
            if (TienePermiso(kAreaSiniestros, 0))
                abreModal("Siniestro", id);
            else
                ui::error(QStringLiteral("No tiene permisos suficientes para ver Siniestro."),
                          this);
            break;
        default:
            break;
        }
    });
}

// Without an alarm or the permission for clients it returns silently. It does not test IDCliente
// itself; Actualiza keeps the button disabled when that is 0, and other callers must check it
// first.
void TFormVenTareaAviso::Contacto()
{
    db::Table &t = *m_inicio.Avisos();
    if (!t.Active() || t.IsEmpty() || !TienePermiso(kAreaClientes, 0))
        return;
    AbreClienteTarea(this, entero(t, "IDCliente"));
}
