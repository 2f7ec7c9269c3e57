/*
 * Builds a window with two linked grids, where the projects table follows the department under the
 * cursor through a master-detail link. Permission checks and required fields hang on the table
 * events, so typing in a grid and using its menu meet the same rules. An event stops an operation
 * by throwing, and the menu commands, the order box and the search box therefore run inside
 * ui::guarded. The flag m_justoInsertado ties both tables together: posting a new department sets
 * it, and moving to another department or cancelling clears it.
 */
#include "accounting/core/FormDptPry.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Empties itself when the window is destroyed, which WA_DeleteOnClose makes happen on closing.
QPointer<TFormDptPry> FormDptPry;

namespace {

// Rights asked in this area: 1 adds a department, 2 modifies one or touches its projects, 3
// deletes a department.
constexpr int kArea = 77;

QString c(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

TFormDptPry::TFormDptPry(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormDptPry"));
    setWindowTitle(QStringLiteral("Analítica · Departamentos y proyectos"));
    setAttribute(Qt::WA_DeleteOnClose);
    db::Database *libros = db::Database::byName(QStringLiteral("DBEMP"));
    m_dpt = std::make_unique<db::Table>(libros, c("ConDpt"));
    m_dsDpt = new db::DataSource(m_dpt.get(), this);
    m_pry = std::make_unique<db::Table>(libros, c("ConPry"));
    // Projects are matched by ConPry.Dpt = ConDpt.Codigo, so the detail shows the current
    // department's rows.
    m_pry->SetMasterSource(m_dsDpt, c("Codigo"), c("Dpt"));
    m_dsPry = new db::DataSource(m_pry.get(), this);

    m_dpt->BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
    };
    m_dpt->BeforeEdit = [this](db::Dataset &) {
        if (!m_justoInsertado && !Autorizado(kArea, 2))
            throw db::Abort{};
    };
    auto requeridos = [](db::Dataset &ds) {
        if (ds.FieldByName(c("Codigo")).IsNull())
            throw db::Error(QStringLiteral("Falta indicar el número."));
        if (ds.FieldByName(c("Nombre")).AsString().isEmpty())
            throw db::Error(QStringLiteral("Falta indicar el nombre."));
    };
    m_dpt->BeforePost = [this, requeridos](db::Dataset &ds) {
        requeridos(ds);
        // Reached after the required fields pass, so a rejected new department does not gain the
        // exemption from right 2.
        if (ds.State() == db::DatasetState::Insert)
            m_justoInsertado = true;
    };
    m_dpt->AfterScroll = [this](db::Dataset &) { m_justoInsertado = false; };
    m_dpt->AfterCancel = [this](db::Dataset &) { m_justoInsertado = false; };
    // A department that was just created takes its projects without the modify right.
    auto modifica = [this](db::Dataset &) {
        if (!m_justoInsertado && !Autorizado(kArea, 2))
            throw db::Abort{};
    };
    m_pry->BeforeInsert = modifica;
    m_pry->BeforeEdit = modifica;
    m_pry->BeforePost = requeridos;
    // Cancelling a project also ends the exemption: the next insert or edit asks for right 2
    // again.
    m_pry->AfterCancel = [this](db::Dataset &) { m_justoInsertado = false; };

    auto *v = new QVBoxLayout(this);
    auto *busca = new QHBoxLayout;
    auto *lb = new QLabel(QStringLiteral("&Buscar"));
    EditBuscar = new QLineEdit;
    lb->setBuddy(EditBuscar);
    ComboOrden = new QComboBox;
    ComboOrden->addItems({QStringLiteral("Nº Depart."), QStringLiteral("Nombre")});
    busca->addWidget(lb);
    busca->addWidget(EditBuscar, 1);
    busca->addWidget(ComboOrden);
    v->addLayout(busca);
    // Builds label, grid and context menu for either table; dpt decides which pair of commands the
    // menu runs.
    auto grid = [&](const char *rotulo, db::DataSource *ds, const char *num, bool dpt) {
        auto *l = new QLabel(QString::fromUtf8(rotulo));
        auto *g = new ui::DBGrid(ds);
        g->setColumns({{c("Codigo"), QString::fromUtf8(num), 70},
                       {c("Nombre"), QStringLiteral("Nombre"), 280}});
        g->setEditable(true);
        l->setBuddy(g);
        v->addWidget(l);
        v->addWidget(g, 1);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        auto *menu = new QMenu(this);
        connect(menu->addAction(QStringLiteral("&Insertar")), &QAction::triggered, this,
                [this, dpt] {
                    ui::guarded(this, [&] { dpt ? InsertaDepartamento() : InsertaProyecto(); });
                });
        connect(menu->addAction(QStringLiteral("&Eliminar")), &QAction::triggered, this,
                [this, dpt] {
                    ui::guarded(this, [&] { dpt ? EliminaDepartamento() : EliminaProyecto(); });
                });
        connect(g, &QWidget::customContextMenuRequested, this,
                [g, menu](const QPoint &p) { menu->popup(g->viewport()->mapToGlobal(p)); });
        return g;
    };
    GridDpt = grid("&Departamentos", m_dsDpt, "Nº Dpt.", true);
    GridPry = grid("&Proyectos", m_dsPry, "Nº Pry.", false);
    auto *barra = new QHBoxLayout;
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"));
    auto *impr = new QPushButton(QStringLiteral("&Impr."));
    impr->setVisible(false);
    auto *ayuda = new QPushButton(QStringLiteral("A&yud."));
    barra->addWidget(cerrar);
    barra->addWidget(impr);
    barra->addWidget(ayuda);
    barra->addStretch();
    v->addLayout(barra);
    // Inside an MDI area the frame has to be closed, or it would stay open around a closed widget.
    connect(cerrar, &QPushButton::clicked, this, [this] {
        if (QMdiSubWindow *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
            s->close();
        else
            close();
    });
    connect(ayuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("90300")); });
    connect(ComboOrden, &QComboBox::currentIndexChanged, this,
            [this](int i) { ui::guarded(this, [&] { Ordena(i); }); });
    connect(EditBuscar, &QLineEdit::textEdited, this,
            [this](const QString &t) { ui::guarded(this, [&] { Busca(t); }); });
    // The master opens first, so the projects have a current department to follow.
    m_dpt->Open();
    m_pry->Open();
    resize(520, 460);
}

TFormDptPry::~TFormDptPry()
{
    // The grids and data sources are children of this widget and outlive the tables held by
    // unique_ptr, so the grids let go before the tables close.
    GridDpt->setDataSource(nullptr);
    GridPry->setDataSource(nullptr);
    m_pry->Close();
    m_dpt->Close();
}

void TFormDptPry::InsertaDepartamento()
{
    m_dpt->Append();
    GridDpt->setFocus();
}

void TFormDptPry::InsertaProyecto()
{
    // A department still being typed is posted first, because its projects need a stored code to
    // hang from. If Post throws, no project row is started.
    if (m_dpt->Editing())
        m_dpt->Post();
    if (m_dpt->IsEmpty())
        return;
    m_pry->Append();
    GridPry->setFocus();
}

void TFormDptPry::EliminaDepartamento()
{
    // The right is checked before the question, so a user without it is not asked to confirm.
    if (m_dpt->IsEmpty() || !Autorizado(kArea, 3) ||
        !ui::confirm(QStringLiteral("¿Eliminar departamento?"), this))
        return;
    // Its projects go with it.
    db::Transaction t(*m_dpt->database());
    // Projects and department go in one transaction: if deleting the department fails, its
    // projects are not lost. The code is read here, while the row still exists.
    m_dpt->database()->exec(QStringLiteral("DELETE FROM ConPry WHERE Dpt = :d"),
                            {{QStringLiteral(":d"), m_dpt->FieldByName(c("Codigo")).AsInteger()}});
    m_dpt->Delete();
    t.commit();
    // The projects were removed by direct SQL, so the open table has to read its rows again.
    m_pry->Refresh();
}

void TFormDptPry::EliminaProyecto()
{
    // Deleting a project counts as modifying its department, hence right 2 and not 3.
    if (m_pry->IsEmpty() || !Autorizado(kArea, 2) ||
        !ui::confirm(QStringLiteral("¿Eliminar proyecto?"), this))
        return;
    m_pry->Delete();
}

void TFormDptPry::Ordena(int orden)
{
    // The old text belongs to the previous order. Clearing it from code does not emit textEdited,
    // so no search starts.
    EditBuscar->clear();
    // Codigo as second key gives departments with the same name a fixed order.
    m_dpt->SetIndexFieldNames(orden == 1 ? c("Nombre;Codigo") : c("Codigo"));
}

void TFormDptPry::Busca(const QString &texto)
{
    if (texto.isEmpty())
        return;
    // The value has to suit the active index: "12" is searched as the number 12 in code order and
    // as text in name order. Text that is not a number becomes 0.
    if (ComboOrden->currentIndex() == 1)
        m_dpt->FindNearest({texto});
    else
        m_dpt->FindNearest({texto.toInt()});
}

TFormDptPry *VentanaDptPry()
{
    if (!AnfitrionActual())
        return nullptr;
    return AnfitrionActual()->AbreUnica(FormDptPry, [] { return new TFormDptPry; });
}

namespace {
// Registered while the program's static objects are built, before any window exists.
RegistroAccion regAccion("ActionConDepartamento", [](TAnfitrion &) { VentanaDptPry(); });
} // namespace
