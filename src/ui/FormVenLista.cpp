#include "ui/FormVenLista.h"

#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/FormInicio.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/FormImprimir.h"
#include "ui/FormLis.h"
#include "ui/FormRegistro.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString entreComillas(const QString &texto)
{
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

TFormVenLista::TFormVenLista(const DeclaracionLista &decl, QWidget *owner)
    : QWidget(owner), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    m_tabla = std::make_unique<db::Table>(&DApp->Base(), decl.tabla);
    m_tabla->SetLockRecords(false);
    m_fuente = new db::DataSource(m_tabla.get(), this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    ToolBar2 = new QToolBar;
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar2->setIconSize(QSize(20, 20));
    auto accion = [&](const QString &texto, const char *nombre, QStyle::StandardPixmap icono,
                      int pista) {
        auto *a = new ui::Action(texto, this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setIcon(style()->standardIcon(icono));
        if (pista < decl.pistas.size())
            a->setToolTip(decl.pistas.at(pista));
        addAction(a);
        return a;
    };
    ActionNuevo = accion(QStringLiteral("&Nuevo"), "ActionNuevo", QStyle::SP_FileIcon, 0);
    ActionAbrir = accion(QStringLiteral("&Abrir"), "ActionAbrir", QStyle::SP_DialogOpenButton, 1);
    ActionActualizar =
        accion(QStringLiteral("Actuali&zar"), "ActionActualizar", QStyle::SP_BrowserReload, 6);
    ActionImprimir =
        accion(QStringLiteral("&Imprimir"), "ActionImprimir", QStyle::SP_FileDialogDetailedView, 2);
    ActionEnviar = accion(QStringLiteral("En&viar"), "ActionEnviar", QStyle::SP_ArrowForward, 3);
    ActionCerrar =
        accion(QStringLiteral("&Cerrar"), "ActionCerrar", QStyle::SP_DialogCloseButton, 4);
    ActionAyuda = accion(QStringLiteral("F1 Ayuda"), "ActionAyuda", QStyle::SP_DialogHelpButton, 5);
    ActionAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    ActionAyuda->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (ui::Action *a : {ActionNuevo, ActionAbrir, ActionActualizar, ActionImprimir, ActionEnviar,
                          ActionCerrar, ActionAyuda})
        ToolBar2->addAction(a);
    lay->addWidget(ToolBar2);

    auto *bus = new QHBoxLayout;
    auto *lBus = new QLabel(QStringLiteral("&Buscar"));
    ComboBoxBus = new QComboBox;
    QStringList modos;
    for (const ModoLista &m : decl.modos)
        modos << m.titulo;
    std::sort(modos.begin(), modos.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    ComboBoxBus->addItems(modos);
    EditBus = new QLineEdit;
    EditBus->installEventFilter(this);
    lBus->setBuddy(EditBus);
    bus->addWidget(lBus);
    bus->addWidget(ComboBoxBus);
    bus->addWidget(EditBus, 1);
    lay->addLayout(bus);

    // Names shown in the grid, computed from the row's codes.
    for (const NombreLista &n : decl.nombres)
        m_tabla->AddCalcField({n.campo, db::FieldType::String, n.tamano});
    if (!decl.nombres.isEmpty())
        m_tabla->OnCalcFields = [this](db::Dataset &ds) {
            for (const NombreLista &n : m_decl.nombres) {
                const QString valor = ds.FieldByName(n.origen).AsString();
                ds.FieldByName(n.campo).SetValue(n.textos.isEmpty()
                                                     ? m_buscados.value(n.campo).value(valor)
                                                     : n.textos.value(valor));
            }
        };
    cargaNombres();

    DBAdvGridMas = new ui::DBGrid(m_fuente);
    DBAdvGridMas->setColumns(decl.columnas);
    DBAdvGridMas->setToolTip(decl.pista + QStringLiteral("\nClic derecho con ratón para más "
                                                         "opciones."));
    DBAdvGridMas->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (ui::Action *a : {ActionNuevo, ActionAbrir, ActionActualizar, ActionImprimir, ActionEnviar})
        DBAdvGridMas->addAction(a);
    lay->addWidget(DBAdvGridMas, 1);

    connect(ComboBoxBus, &QComboBox::activated, this, [this](int i) { CambiaModo(i); });
    connect(EditBus, &QLineEdit::textEdited, this, [this] { reinicia(); });
    connect(DBAdvGridMas, &ui::DBGrid::activated, this, [this] { ActionAbrir->execute(); });
    connect(ActionNuevo, &QAction::triggered, this, [this] { Nuevo(); });
    connect(ActionAbrir, &QAction::triggered, this, [this] { Abrir(); });
    connect(ActionActualizar, &QAction::triggered, this, [this] { Actualizar(); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { Imprimir(); });
    connect(ActionCerrar, &QAction::triggered, this, [this] { close(); });
    connect(ActionAyuda, &QAction::triggered, this, [this] { AbreAyuda(this, m_decl.ayuda); });

    aplicaPermisos();
    habilitaAcciones(false);
    ui::guarded(this, [&] {
        m_tabla->Open();
        habilitaAcciones(true);
    });
    resize(900, 460);
}

TFormVenLista::~TFormVenLista()
{
    m_tabla->Close();
}

void TFormVenLista::aplicaPermisos()
{
    // Decided once, at creation; Actualizar, Cerrar and Ayuda are always offered.
    ActionNuevo->setVisible(TienePermiso(m_decl.area, 1));
    ActionAbrir->setVisible(TienePermiso(m_decl.area, 0));
    ActionImprimir->setVisible(!m_decl.informes.isEmpty() && TienePermiso(m_decl.area, 4));
    ActionEnviar->setVisible(m_decl.enviar && TienePermiso(m_decl.area, 5));
}

void TFormVenLista::habilitaAcciones(bool abierta)
{
    for (ui::Action *a : {ActionNuevo, ActionAbrir, ActionImprimir, ActionEnviar})
        a->setStateEnabled(abierta);
}

void TFormVenLista::cargaNombres()
{
    for (const NombreLista &n : m_decl.nombres) {
        if (!n.textos.isEmpty())
            continue;
        QHash<QString, QString> &mapa = m_buscados[n.campo];
        mapa.clear();
        for (const auto &r :
             DApp->Base()
                 .select(QStringLiteral("SELECT %1, %2 FROM %3").arg(n.clave, n.resultado, n.tabla))
                 .rows)
            mapa.insert(r.value(0).toString(), r.value(1).toString());
    }
}

void TFormVenLista::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    for (const ModoLista &m : m_decl.modos)
        if (m.porDefecto)
            CambiaModo(m.titulo);
    EditBus->setFocus();
}

const ModoLista &TFormVenLista::modo() const
{
    const QString titulo = ComboBoxBus->currentText();
    for (const ModoLista &m : m_decl.modos)
        if (m.titulo == titulo)
            return m;
    return m_decl.modos.first();
}

void TFormVenLista::CambiaModo(const QString &titulo)
{
    const int i = ComboBoxBus->findText(titulo);
    if (i >= 0)
        CambiaModo(i);
}

void TFormVenLista::CambiaModo(int indice)
{
    ComboBoxBus->setCurrentIndex(indice);
    EditBus->setText(QStringLiteral("Escriba ") + ComboBoxBus->currentText() +
                     QStringLiteral(" y pulse 'Intro'"));
    EditBus->selectAll();
    reinicia();
}

void TFormVenLista::reinicia()
{
    // The whole table shows again, in the order of the last search.
    ui::guarded(this, [&] {
        m_tabla->CancelRange();
        m_tabla->SetFiltered(false);
    });
}

bool TFormVenLista::Busca()
{
    const QString texto = EditBus->text();
    if (texto.isEmpty() || m_decl.modos.isEmpty())
        return false;
    const ModoLista &m = modo();
    bool hallado = false;
    const bool hecho = ui::guarded(this, [&] {
        m_tabla->CancelRange();
        m_tabla->SetFiltered(false);
        switch (m.tipo) {
        case BusquedaLista::Clave: {
            bool numero = false;
            const int clave = texto.trimmed().toInt(&numero);
            if (!numero)
                throw db::Error(QStringLiteral("'%1' no es un valor entero válido.").arg(texto));
            OrdenaTabla(*m_tabla, m_decl.clave);
            m_tabla->SetRange({clave}, {clave});
            break;
        }
        case BusquedaLista::Nombre:
            OrdenaTabla(*m_tabla, m.campo);
            m_tabla->SetRange({texto}, {texto + m.fin});
            break;
        case BusquedaLista::Prefijo:
            m_tabla->SetFilter(m.campo + QStringLiteral(" = ") +
                               entreComillas(texto + QLatin1Char('*')));
            m_tabla->SetFiltered(true);
            break;
        case BusquedaLista::Estado:
            m_tabla->SetFilter(QStringLiteral("Estado = ") +
                               entreComillas(texto.left(1).toUpper()));
            m_tabla->SetFilterOptions(db::FilterNoPartialCompare);
            m_tabla->SetFiltered(true);
            break;
        case BusquedaLista::Cercano: {
            db::Table rel(&DApp->Base(), m.relTabla);
            rel.SetLockRecords(false);
            rel.Open();
            OrdenaTabla(rel, m.relIndice);
            if (rel.IsEmpty())
                break;
            rel.FindNearest({texto});
            const QVariant codigo =
                rel.FieldByName(m.relClave.isEmpty() ? QStringLiteral("Codigo") : m.relClave)
                    .Value();
            OrdenaTabla(*m_tabla, m.campo);
            m_tabla->SetRange({codigo}, {codigo});
            break;
        }
        case BusquedaLista::PrimeraLetra:
            OrdenaTabla(*m_tabla, m.campo);
            m_tabla->SetRange({texto.left(1).toUpper()}, {texto.left(1).toUpper()});
            break;
        case BusquedaLista::Fecha:
            m_tabla->SetFilter(m.campo + QStringLiteral(" = ") + entreComillas(texto));
            m_tabla->SetFiltered(true);
            break;
        }
        if (m.tipo != BusquedaLista::Estado)
            m_tabla->SetFilterOptions(db::FilterNone);
        hallado = !m_tabla->IsEmpty();
    });
    if (!hecho) {
        reinicia();
        return false;
    }
    habilitaAcciones(true);
    if (hallado) {
        DBAdvGridMas->setFocus();
        return true;
    }
    reinicia();
    ui::error(m_decl.noEncontrado, this);
    EditBus->setFocus();
    return false;
}

report::CodeFilter TFormVenLista::FiltroCodigos() const
{
    report::CodeFilter f;
    f.field = m_decl.clave;
    ui::HourglassGuard reloj;
    const db::Bookmark marca = m_tabla->GetBookmark();
    m_tabla->DisableControls();
    try {
        for (m_tabla->First(); !m_tabla->Eof(); m_tabla->Next())
            f.values << qint64(m_tabla->FieldByName(m_decl.clave).AsInteger());
        if (marca.valid())
            m_tabla->GotoBookmark(marca);
    } catch (...) {
        m_tabla->EnableControls();
        throw;
    }
    m_tabla->EnableControls();
    return f;
}

int TFormVenLista::claveActual() const
{
    if (!m_tabla->Active() || m_tabla->IsEmpty())
        return 0;
    return m_tabla->FieldByName(m_decl.clave).AsInteger();
}

void TFormVenLista::Abrir()
{
    const int clave = claveActual();
    if (clave == 0)
        return;
    if (m_decl.abre) {
        m_decl.abre(clave);
    } else if (const AbridoresRegistro *a = AbridoresDe(m_decl.entidad); a && a->abre) {
        a->abre(clave);
    }
}

void TFormVenLista::Nuevo()
{
    if (m_decl.nuevo) {
        m_decl.nuevo();
    } else if (const AbridoresRegistro *a = AbridoresDe(m_decl.entidad); a && a->nuevo) {
        a->nuevo();
    }
}

void TFormVenLista::Imprimir()
{
    if (m_decl.informes.isEmpty())
        return;
    report::CodeFilter codigos;
    if (!ui::guarded(this, [&] { codigos = FiltroCodigos(); }))
        return;
    const QDateTime ahora = QDateTime::currentDateTime();
    TFormImprimir::CreateCodigos(this, ahora, ahora, codigos, QString(), m_decl.informes, nullptr);
}

void TFormVenLista::Actualizar()
{
    ui::guarded(this, [&] {
        cargaNombres();
        m_tabla->Refresh();
        habilitaAcciones(true);
    });
}

bool TFormVenLista::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditBus && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !EditBus->text().isEmpty()) {
            Busca();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void AbreLista(QPointer<TFormVenLista> &global, const DeclaracionLista &decl)
{
    if (!FormInicio)
        return;
    FormInicio->AbreUnica(global, [&decl] { return new TFormVenLista(decl); });
}
