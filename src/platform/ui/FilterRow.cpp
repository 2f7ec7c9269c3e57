/*
 * Builds a row of filter fields with its two buttons and reads or empties it later. add() creates
 * the widgets and returns a FilterRow, a plain set of pointers that can be copied; the widgets
 * belong to the window's layout. The filtering itself is done by the callbacks, which get no
 * arguments, so the caller reads values() for what was typed.
 */
#include "FilterRow.h"

#include "ErrorReport.h"
#include "FieldRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

FilterRow FilterRow::add(QBoxLayout *layout, QWidget *owner, const Captions &captions,
                         std::function<void()> apply, std::function<void()> remove)
{
    FilterRow r;
    auto *fila = new QHBoxLayout;
    r.numberFrom = new QLineEdit;
    r.numberTo = new QLineEdit;
    r.type = new QComboBox;
    // The empty entry comes first, so index 0 means no type; clear() counts on that.
    r.type->addItem(QString());
    r.type->addItems(captions.types);
    r.type->setToolTip(captions.typesTip);
    r.dateFrom = new QLineEdit;
    r.dateTo = new QLineEdit;
    for (QLineEdit *e : {r.numberFrom, r.numberTo})
        e->setMaximumWidth(70);
    for (QLineEdit *e : {r.dateFrom, r.dateTo}) {
        if (captions.dateMask) {
            // The mask must be set before fitToMask(), which measures the mask it finds in the
            // edit.
            e->setInputMask(QStringLiteral("99/99/0000;_"));
            fitToMask(e);
        } else {
            e->setMaximumWidth(90);
        }
    }
    fila->addWidget(new QLabel(captions.number));
    fila->addWidget(r.numberFrom);
    fila->addWidget(r.numberTo);
    fila->addWidget(new QLabel(QStringLiteral("Tipo")));
    fila->addWidget(r.type);
    fila->addWidget(new QLabel(captions.date));
    fila->addWidget(r.dateFrom);
    fila->addWidget(r.dateTo);
    fila->addStretch();
    r.apply = new QPushButton(QStringLiteral("Aplicar Filtro"));
    r.remove = new QPushButton(QStringLiteral("Quitar Filtro"));
    // Nothing in the row enables it again: the caller does so through the returned pointer once a
    // filter is applied.
    r.remove->setEnabled(false);
    fila->addWidget(r.apply);
    fila->addWidget(r.remove);
    layout->addLayout(fila);
    // owner is also the connection's context, so the callback is no longer called once owner is
    // destroyed. guarded() keeps an exception from leaving the slot.
    QObject::connect(r.apply, &QPushButton::clicked, owner,
                     [owner, apply = std::move(apply)] { guarded(owner, apply); });
    QObject::connect(r.remove, &QPushButton::clicked, owner,
                     [owner, remove = std::move(remove)] { guarded(owner, remove); });
    return r;
}

FilterRow::Values FilterRow::values() const
{
    // A masked date left blank does not read as empty: QLineEdit drops the blanks but keeps the
    // separators, which gives "//".
    return {numberFrom->text().trimmed(), numberTo->text().trimmed(), type->currentText(),
            dateFrom->text().trimmed(), dateTo->text().trimmed()};
}

// Only the widgets change, not the pointers, hence const. It does not run the remove callback, so
// the list stays as filtered until the caller acts.
void FilterRow::clear() const
{
    for (QLineEdit *e : {numberFrom, numberTo, dateFrom, dateTo})
        e->clear();
    type->setCurrentIndex(0);
    remove->setEnabled(false);
}

} // namespace ui
