#include "LookupComun.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Action.h"

#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QToolButton>

AccionesLookup CreaAccionesLookup(QWidget *marco, QToolButton *boton)
{
    auto accion = [marco](const char *nombre, const QString &texto, const QKeySequence &atajo) {
        auto *a = new ui::Action(texto, marco);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setShortcut(atajo);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        marco->addAction(a);
        return a;
    };
    AccionesLookup a;
    a.nuevo = accion("ActionNuevo", QStringLiteral("Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_N));
    a.abrir = accion("ActionAbrir", QStringLiteral("Abrir"), QKeySequence(Qt::CTRL | Qt::Key_A));
    a.vaciar =
        accion("ActionVaciar", QStringLiteral("Vaciar"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    a.buscarUltimo = accion("ActionBuscarUltimo", QStringLiteral("Buscar último"),
                            QKeySequence(Qt::CTRL | Qt::Key_U));
    a.buscarUltimo->setToolTip(QStringLiteral("Buscar último registro"));
    a.buscar =
        accion("ActionBuscar", QStringLiteral("Búsqueda extendida"), QKeySequence(Qt::Key_Return));
    a.menu = new QMenu(marco);
    a.menu->setObjectName(QStringLiteral("pmMas"));
    for (QAction *x : {static_cast<QAction *>(a.nuevo), static_cast<QAction *>(a.abrir),
                       static_cast<QAction *>(a.vaciar), static_cast<QAction *>(a.buscarUltimo),
                       static_cast<QAction *>(a.buscar)})
        a.menu->addAction(x);
    QMenu *menu = a.menu;
    QObject::connect(boton, &QToolButton::clicked, marco, [menu] { menu->popup(QCursor::pos()); });
    return a;
}

void TituloAccionesLookup(const AccionesLookup &a, const QString &caption)
{
    static const QStringList femenino{"Población", "Provincia", "Profesión", "Nacionalidad",
                                      "Entidad",   "Clave",     "Compañía"};
    if (femenino.contains(caption)) {
        a.nuevo->setText(QStringLiteral("Nueva ") + caption);
        a.buscarUltimo->setText(QStringLiteral("Buscar última ") + caption);
    } else {
        a.nuevo->setText(QStringLiteral("Nuevo ") + caption);
        a.buscarUltimo->setText(QStringLiteral("Buscar último ") + caption);
    }
    a.buscar->setText(QStringLiteral("Búsqueda extendida ") + caption);
    a.abrir->setText(QStringLiteral("Abrir ") + caption);
}

bool CaptionDePersona(const QString &caption)
{
    static const QStringList personas{"Tomador",
                                      "Propietario",
                                      "Beneficiario",
                                      "Conductor habitual",
                                      "Conductor ocasional",
                                      "Proveedor",
                                      "Inspector",
                                      "Subagente",
                                      "Cobrador"};
    return personas.contains(caption);
}

ComboLookup::ComboLookup(QWidget *parent) : QComboBox(parent)
{
    auto *vista = new QTableView(this);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->horizontalHeader()->hide();
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setStretchLastSection(true);
    vista->setMinimumWidth(520);
    setView(vista);
    // After the list's own filter, so that this one sees the keys first.
    vista->installEventFilter(this);
    // Room for the longest name of the list as it is now: the list is read again, and the
    // record's own row added, after the window is shown.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void ComboLookup::showPopup()
{
    if (alAbrir)
        alAbrir();
    QComboBox::showPopup();
}

void ComboLookup::hidePopup()
{
    // A click or Return closes the list before the row is taken, and the focus coming back
    // may read the list again (the window's rule on entering the field): the row the list
    // closes on stays its current one, else the pick would find no row and be lost.
    const auto clave = [this](const QModelIndex &i) {
        return i.isValid() ? model()->index(i.row(), 0).data(Qt::UserRole) : QVariant();
    };
    const QVariant elegida = clave(view()->currentIndex());
    QComboBox::hidePopup();
    if (elegida.isValid() && clave(view()->currentIndex()) != elegida)
        for (int i = 0; i < model()->rowCount(); ++i)
            if (model()->index(i, 0).data(Qt::UserRole) == elegida) {
                view()->setCurrentIndex(model()->index(i, modelColumn()));
                break;
            }
    if (alCerrar)
        alCerrar();
}

bool ComboLookup::eventFilter(QObject *o, QEvent *e)
{
    // While the list is open its keys are the list's: Return takes the row and nothing else.
    // Unclaimed, a key would go on to the shortcuts of the frame around the box (Return is
    // its extended search, fired over the row just taken).
    if (o == view() && e->type() == QEvent::ShortcutOverride && view()->isVisible())
        e->accept();
    return QComboBox::eventFilter(o, e);
}

db::Field *CampoAnfitrion(const db::DataSource *fuente, const QString &campo)
{
    if (!fuente || !fuente->dataset() || !fuente->dataset()->Active())
        return nullptr;
    return fuente->dataset()->FindField(campo);
}

bool EscribeEleccion(const std::function<bool()> &edita, const std::function<void()> &escribe,
                     const std::function<void()> &muestra)
{
    try {
        if (edita()) {
            escribe();
            return true;
        }
    } catch (...) {
        muestra();
        throw;
    }
    muestra();
    return false;
}

const QString &TiposPatrimonio()
{
    static const QString tipos = QStringLiteral(
        "No especificado=N,Persona=P,Terceros=T,Organización=O,Vehículo=V,Inmueble=I,"
        "Embarcación=E,Maquinaria=M,Aeronave=A,Evento=C,Objeto=B,Ser vivo=S,Documento=D,"
        "Capital=L,Otro=R");
    return tipos;
}

int AnadeFilaLookup(QStandardItemModel &modelo, const QString &tabla, const QString &campoClave,
                    const QStringList &columnas, int codigo)
{
    if (codigo == 0 || !DApp)
        return -1;
    db::Database &base = DApp->Base();
    const QStringList reales = base.columnNames(tabla);
    const bool patrimonio = tabla == QLatin1String("Patrimo");
    auto esReal = [&](const QString &c) { return reales.contains(c, Qt::CaseInsensitive); };
    QStringList leidas{campoClave};
    for (const QString &c : columnas)
        if (esReal(c) && !leidas.contains(c, Qt::CaseInsensitive))
            leidas << c;
    if (patrimonio && !leidas.contains(QStringLiteral("Tipo"), Qt::CaseInsensitive))
        leidas << QStringLiteral("Tipo");
    // Names come from the program's own declarations, the code is bound.
    const db::ResultSet r =
        base.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :codigo")
                        .arg(leidas.join(QStringLiteral(", ")), tabla, campoClave),
                    {{QStringLiteral("codigo"), codigo}});
    if (r.rows.size() != 1)
        return -1;
    const auto texto = [&](const QString &c) {
        const int i = r.columnIndex(c);
        return i < 0 ? QString() : r.rows.first().value(i).toString();
    };
    QList<QStandardItem *> fila;
    for (const QString &c : columnas.isEmpty() ? QStringList{campoClave} : columnas) {
        QString t = texto(c);
        if (patrimonio && (c.compare(QLatin1String("Tipo"), Qt::CaseInsensitive) == 0 ||
                           c == QLatin1String("TipoNombre")))
            t = NombreDeValor(TiposPatrimonio(), texto(QStringLiteral("Tipo")));
        fila << new QStandardItem(t);
    }
    fila.first()->setData(codigo, Qt::UserRole);
    modelo.appendRow(fila);
    return modelo.rowCount() - 1;
}
