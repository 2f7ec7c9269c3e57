/*
 * Places the receipt selection fields in a grid and gives their contents back as codes and dates.
 * Both combos keep the code as item data behind the name, and this object filters their key
 * presses: Enter starts a search, Escape clears the choice.
 */
#include "receipts/CamposSeleccionRecibos.h"

#include "core/DApp.h"
#include "platform/ui/FieldRow.h"
#include "ui/Selecciona.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

void llena(QComboBox *c, const QString &sql)
{
    // The empty entry must come first: its 0 means no choice, and Escape goes back to index 0.
    c->addItem(QString(), 0);
    for (const auto &f : DApp->Base().select(sql).rows)
        c->addItem(f.value(1).toString(), f.value(0).toInt());
}

QLineEdit *editFecha()
{
    auto *e = new QLineEdit;
    e->setInputMask(QStringLiteral("99/99/0000;_"));
    ui::fitToMask(e);
    return e;
}

} // namespace

TCamposSeleccionRecibos::TCamposSeleccionRecibos(QGridLayout *g, const QStringList &estados,
                                                 QObject *parent)
    : QObject(parent)
{
    // The states are the program's own letters, never typed text.
    QStringList sql, filtro;
    // Builds the condition twice, for the combo's query and for the search: states "A" and "B"
    // give "Estado='A' Or Estado='B'". The list needs at least one state, or the query's WHERE
    // would have no condition.
    for (const QString &e : estados) {
        sql << QStringLiteral("Estado = '%1'").arg(e);
        filtro << QStringLiteral("Estado='%1'").arg(e);
    }
    m_filtroSubagente = filtro.join(QStringLiteral(" Or "));
    ComboSubagente = new QComboBox;
    llena(ComboSubagente, QStringLiteral("SELECT Codigo, Subagente FROM Subagent WHERE ") +
                              sql.join(QStringLiteral(" OR ")) +
                              QStringLiteral(" ORDER BY Subagente"));
    ComboCompania = new QComboBox;
    llena(ComboCompania, QStringLiteral("SELECT Codigo, Compania FROM Compania ORDER BY Compania"));
    for (QComboBox *c : {ComboSubagente, ComboCompania}) {
        c->setMinimumWidth(280);
        c->installEventFilter(this);
    }
    g->addWidget(new QLabel(QStringLiteral("Sub/agente o cobrador")), 0, 0);
    g->addWidget(ComboSubagente, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Compañía")), 1, 0);
    g->addWidget(ComboCompania, 1, 1, 1, 3);
    EditEfectoDesde = editFecha();
    EditEfectoHasta = editFecha();
    EditCargoDesde = editFecha();
    EditCargoHasta = editFecha();
    g->addWidget(new QLabel(QStringLiteral("F. efecto")), 2, 0);
    g->addWidget(EditEfectoDesde, 2, 1);
    g->addWidget(EditEfectoHasta, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha Cargo")), 3, 0);
    g->addWidget(EditCargoDesde, 3, 1);
    g->addWidget(EditCargoHasta, 3, 2);
}

int TCamposSeleccionRecibos::subagente() const
{
    return ComboSubagente->currentData().toInt();
}

int TCamposSeleccionRecibos::compania() const
{
    return ComboCompania->currentData().toInt();
}

QDate TCamposSeleccionRecibos::fecha(const QLineEdit *e)
{
    // An untouched field reads "//", which does not parse and gives an invalid date, meaning none
    // was entered.
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

// Answering true consumes the key, so a surrounding dialog does not also accept on Enter or close
// on Escape.
bool TCamposSeleccionRecibos::eventFilter(QObject *o, QEvent *e)
{
    auto *c = qobject_cast<QComboBox *>(o);
    if (!c || e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent *>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        const int actual = c->currentData().toInt();
        const int elegido = c == ComboSubagente
                                ? SeleccionaSubAgenteFiltro(actual, m_filtroSubagente)
                                : SeleccionaCompania(actual);
        // A search left without a choice gives 0, and a code that is not in the combo gives -1
        // from findData; both leave the current entry as it was.
        const int i = elegido != 0 ? c->findData(elegido) : -1;
        if (i >= 0)
            c->setCurrentIndex(i);
        return true;
    }
    if (k == Qt::Key_Escape) {
        c->setCurrentIndex(0);
        return true;
    }
    return false;
}
