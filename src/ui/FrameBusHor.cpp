/*
 * Lets the user pick a sort field and moves a table to the nearest match as text is typed.
 * Configura fills the box and applies the first order; later picks go through eligeOrden, and each
 * change of the text goes through busca. The search relies on the order set last, so the order has
 * to be applied first.
 */
#include "ui/FrameBusHor.h"

#include "platform/db/Table.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FormLis.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFrameBusHor::TFrameBusHor(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    LabelBusca = new QLabel(QStringLiteral("&Buscar"));
    ComboBoxBus = new QComboBox;
    ComboBoxBus->setToolTip(QStringLiteral("Fijar orden y criterio de búsqueda"));
    ComboBoxBus->setFocusPolicy(Qt::ClickFocus);
    LabelBusca->setBuddy(ComboBoxBus);
    EditBus = new QLineEdit;
    EditBus->setToolTip(QStringLiteral("Escriba el argumento para buscar registros"));
    // The filter sees Escape before the edit box does.
    EditBus->installEventFilter(this);
    lay->addWidget(LabelBusca);
    lay->addWidget(ComboBoxBus);
    lay->addWidget(EditBus, 1);
    // activated fires only on a user's choice, not on setCurrentIndex, which is why Configura
    // calls eligeOrden itself.
    connect(ComboBoxBus, &QComboBox::activated, this, [this](int i) { eligeOrden(i); });
    connect(EditBus, &QLineEdit::textChanged, this, [this](const QString &t) { busca(t); });
}

void TFrameBusHor::Configura(db::Table *tabla, const QStringList &campos)
{
    m_tabla = tabla;
    m_campos = campos;
    ComboBoxBus->clear();
    for (const QString &c : campos) {
        const db::Field *f = tabla->FindField(c);
        // Items are added in the order of campos, so a box index is also an index into m_campos. A
        // field that is not found, or has no label, is shown by its name.
        ComboBoxBus->addItem(f && !f->DisplayLabel().isEmpty() ? f->DisplayLabel() : c);
    }
    if (!campos.isEmpty()) {
        ComboBoxBus->setCurrentIndex(0);
        eligeOrden(0);
    }
}

void TFrameBusHor::eligeOrden(int indice)
{
    if (!m_tabla || indice < 0 || indice >= m_campos.size())
        return;
    m_campo = m_campos.at(indice);
    ui::guarded(this, [&] {
        if (indice == 0)
            m_tabla->SetIndexFieldNames(m_campo);
        else
            OrdenaTabla(*m_tabla, m_campo);
    });
}

// Does nothing on a closed or empty table. It also runs when Escape clears the box, since clear()
// emits textChanged.
void TFrameBusHor::busca(const QString &texto)
{
    if (!m_tabla || !m_tabla->Active() || m_tabla->IsEmpty())
        return;
    ui::guarded(this, [&] { m_tabla->FindNearest({texto}); });
}

bool TFrameBusHor::eventFilter(QObject *o, QEvent *e)
{
    // Escape clears a typed search (back to the first row); on an empty box it is the
    // window's, which closes.
    if (o == EditBus && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && !EditBus->text().isEmpty()) {
        // Returning true consumes the key, so the window does not close on the same press.
        EditBus->clear();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
