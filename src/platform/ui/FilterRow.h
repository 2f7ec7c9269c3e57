#pragma once
// The filter row under a record window's list page: a range of numbers, a type, a range of
// dates, then "Aplicar Filtro" and "Quitar Filtro" (enabled while a filter is applied).

#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

struct FilterRow
{
    // The row's captions: before the numbers, the types offered (after an empty one) with
    // their tip, before the dates; dateMask gives the dates a dd/mm/yyyy mask.
    struct Captions
    {
        QString number;
        QStringList types;
        QString typesTip;
        QString date;
        bool dateMask = false;
    };
    // What the row holds, trimmed; the type as shown.
    struct Values
    {
        QString desde, hasta, tipo, fechaDesde, fechaHasta;
    };

    // Adds the row to layout. apply and remove run when their buttons are clicked; an error
    // they raise is reported over owner.
    static FilterRow add(QBoxLayout *layout, QWidget *owner, const Captions &captions,
                         std::function<void()> apply, std::function<void()> remove);

    Values values() const;
    // Empties the fields, leaves no type and disables "Quitar Filtro".
    void clear() const;

    QLineEdit *numberFrom = nullptr, *numberTo = nullptr;
    QComboBox *type = nullptr;
    QLineEdit *dateFrom = nullptr, *dateTo = nullptr;
    QPushButton *apply = nullptr, *remove = nullptr;
};

} // namespace ui
