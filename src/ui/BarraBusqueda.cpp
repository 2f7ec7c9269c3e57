/*
 * Drives one dataset from a strip of move buttons, a search text and an order list. Buttons and
 * Alt shortcuts share one guarded path that asks the pending-edit prompt before moving, while
 * searching and ordering are handed to the window's callbacks. An event filter asks the same
 * prompt when focus enters the text or the list during an edit.
 */
#include "ui/BarraBusqueda.h"

#include "platform/db/Dataset.h"
#include "platform/ui/ErrorReport.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TBarraBusqueda::TBarraBusqueda(QWidget *anfitrion, db::Dataset *ds, const QStringList &ordenes,
                               std::function<bool()> puedeMover)
    : QWidget(anfitrion), m_ds(ds), m_puedeMover(std::move(puedeMover))
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto boton = [&](const char *t, const char *pista) {
        auto *b = new QPushButton(QString::fromUtf8(t), this);
        b->setToolTip(QString::fromUtf8(pista));
        b->setMaximumWidth(32);
        h->addWidget(b);
        return b;
    };
    BotonPrimero = boton("|<", "Primero");
    BotonAnterior = boton("<", "Anterior");
    BotonSiguiente = boton(">", "Siguiente");
    BotonUltimo = boton(">|", "Último");
    auto *lb = new QLabel(QStringLiteral("&Buscar"), this);
    h->addWidget(lb);
    h->addWidget(EditBuscar = new QLineEdit(this), 1);
    lb->setBuddy(EditBuscar);
    h->addWidget(ComboOrden = new QComboBox(this));
    ComboOrden->addItems(ordenes);

    connect(BotonPrimero, &QPushButton::clicked, this,
            [this] { mueve([this] { m_ds->First(); }); });
    connect(BotonAnterior, &QPushButton::clicked, this,
            [this] { mueve([this] { m_ds->Prior(); }); });
    connect(BotonSiguiente, &QPushButton::clicked, this,
            [this] { mueve([this] { m_ds->Next(); }); });
    connect(BotonUltimo, &QPushButton::clicked, this, [this] { mueve([this] { m_ds->Last(); }); });
    const std::pair<int, QPushButton *> atajos[] = {{Qt::Key_Home, BotonPrimero},
                                                    {Qt::Key_PageUp, BotonAnterior},
                                                    {Qt::Key_PageDown, BotonSiguiente},
                                                    {Qt::Key_End, BotonUltimo}};
    for (const auto &[tecla, b] : atajos) {
        auto *a = new QAction(anfitrion);
        a->setShortcut(QKeySequence(Qt::ALT | tecla));
        // Limits the shortcut to focus inside the host window, so several open windows with their
        // own strip don't compete for the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Going through click makes a disabled button disable its shortcut too.
        connect(a, &QAction::triggered, b, &QPushButton::click);
        anfitrion->addAction(a);
    }
    // textEdited fires for typing only, so the clear() done on a change of order starts no search.
    connect(EditBuscar, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!t.isEmpty() && alBuscar && m_ds->Active())
            // A text that matches nothing leaves the record where it is.
            ui::guarded(this, [&] { alBuscar(t); });
    });
    // Connected after the items were added: the initial selection of the first order doesn't call
    // alOrdenar, and the window has to apply that order itself.
    connect(ComboOrden, &QComboBox::currentIndexChanged, this, [this](int i) {
        EditBuscar->clear();
        if (alOrdenar && i >= 0)
            ui::guarded(this, [&] { alOrdenar(i); });
    });
    EditBuscar->installEventFilter(this);
    ComboOrden->installEventFilter(this);
}

void TBarraBusqueda::mueve(const std::function<void()> &f)
{
    ui::guarded(this, [&] {
        // The prompt is asked only on an open dataset, and without a prompt the move goes ahead.
        if (m_ds->Active() && (!m_puedeMover || m_puedeMover()))
            f();
    });
}

bool TBarraBusqueda::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && m_puedeMover && m_ds->Active() && m_ds->Editing()) {
        // Starts as false so that a prompt that fails with an error counts as a Cancel.
        bool sigue = false;
        ui::guarded(this, [&] { sigue = m_puedeMover(); });
        if (!sigue && focoAlCancelar)
            focoAlCancelar->setFocus();
    }
    // The focus event is not swallowed, even after a Cancel; the widget still receives it.
    return QWidget::eventFilter(o, e);
}
