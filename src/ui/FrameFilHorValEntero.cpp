/*
 * Turns two typed whole numbers into a from/to pair of number texts and a legend for a filter.
 * Leaving either edit passes through eventFilter to alSalir, which compares the pair and, unless
 * it is reversed, lets Valida rewrite De, A and Texto. Valida itself checks only that each text is
 * a number. Read the results after it returns true, since a failed call can leave them partly
 * filled.
 */
#include "FrameFilHorValEntero.h"

#include "MarcosFiltro.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// False for empty text, decimals and values beyond 64 bits; *n is then 0.
bool entero(const QString &texto, qlonglong *n)
{
    bool ok = false;
    *n = texto.toLongLong(&ok);
    return ok;
}
} // namespace

TFrameFilHorValEntero::TFrameFilHorValEntero(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameFilHorValEntero"));
    auto *rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setSpacing(1);
    LabelMas = new QLabel(QStringLiteral("Número"), this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    EditD = new QLineEdit(this);
    EditD->setObjectName(QStringLiteral("EditD"));
    EditA = new QLineEdit(this);
    EditA->setObjectName(QStringLiteral("EditA"));
    for (QLineEdit *e : {EditD, EditA}) {
        e->setMaximumWidth(80);
        e->installEventFilter(this);
    }
    rejilla->addWidget(LabelMas, 0, 0, 1, 2);
    rejilla->addWidget(EditD, 1, 0);
    rejilla->addWidget(EditA, 1, 1);
}

bool TFrameFilHorValEntero::Valida()
{
    Texto.clear();
    De.clear();
    A.clear();
    qlonglong n = 0;
    const QString d = EditD->text().trimmed();
    if (!d.isEmpty()) {
        if (!entero(d, &n)) {
            EditD->setFocus();
            ui::error(QStringLiteral("Valor < ") + d +
                          QStringLiteral(" > no es un número entero válido."),
                      this);
            return false;
        }
        // Written from the parsed value, so "007" is published as "7".
        De = QString::number(n);
        Texto = QStringLiteral("del ") + De;
        // A lone first number is a range of one: "5" with a blank second edit gives "del 5 al 5".
        if (EditA->text().trimmed().isEmpty())
            EditA->setText(EditD->text());
    }
    const QString a = EditA->text().trimmed();
    if (!a.isEmpty()) {
        if (!entero(a, &n)) {
            EditA->setFocus();
            ui::error(QStringLiteral("Valor < ") + a +
                          QStringLiteral(" > no es un número entero válido."),
                      this);
            return false;
        }
        A = QString::number(n);
        Texto += QStringLiteral(" al ") + A;
    }
    return true;
}

void TFrameFilHorValEntero::Limpia()
{
    De.clear();
    A.clear();
    Texto.clear();
    EditD->clear();
    EditA->clear();
}

void TFrameFilHorValEntero::alSalir(QLineEdit *edit)
{
    QLineEdit *otro = edit == EditD ? EditA : EditD;
    qlonglong este = 0, aquel = 0;
    // The comparison needs two readable numbers and a nonzero one in the other edit; otherwise
    // Valida alone decides. With 7 and 5, leaving either edit returns the focus to it and skips
    // Valida, so the published results stay as they were.
    if (entero(edit->text().trimmed(), &este) && entero(otro->text().trimmed(), &aquel) &&
        aquel != 0) {
        const bool alReves = edit == EditD ? este > aquel : este < aquel;
        if (alReves) {
            edit->setFocus();
            ui::error(edit == EditD
                          ? QStringLiteral("Número 'De' no puede ser mayor que número 'A'.")
                          : QStringLiteral("Número 'A' no puede ser menor que número 'De'."),
                      this);
            return;
        }
    }
    Valida();
}

bool TFrameFilHorValEntero::eventFilter(QObject *o, QEvent *e)
{
    // The event is only observed and still goes on to the base class, so the edit handles its own
    // loss of focus.
    if (SaleDelControl(e) && (o == EditD || o == EditA))
        alSalir(static_cast<QLineEdit *>(o));
    return QWidget::eventFilter(o, e);
}
