/*
 * Lets the user type a range of whole numbers and turns it into an SQL fragment. Configura() sets
 * the label and the column, Valida() checks both edits and fills Condicion, and Limpia() empties
 * everything. Condicion is not updated while typing, so the owner has to call Valida() just before
 * reading it.
 */
#include "FrameEnteroEditVer.h"

#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFrameEnteroEditVer::TFrameEnteroEditVer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameEnteroEditVer"));
    auto *rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setSpacing(2);
    LabelMas = new QLabel(QStringLiteral("Nº entero"), this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    EditD = new QLineEdit(this);
    EditD->setObjectName(QStringLiteral("EditD"));
    EditH = new QLineEdit(this);
    EditH->setObjectName(QStringLiteral("EditH"));
    EditD->setMaximumWidth(80);
    EditH->setMaximumWidth(80);
    rejilla->addWidget(LabelMas, 0, 0, 1, 4);
    rejilla->addWidget(new QLabel(QStringLiteral("Desde"), this), 1, 0);
    rejilla->addWidget(EditD, 1, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Hasta"), this), 1, 2);
    rejilla->addWidget(EditH, 1, 3);
    // The empty fifth column takes the spare width, which keeps labels and edits together on the
    // left.
    rejilla->setColumnStretch(4, 1);
}

void TFrameEnteroEditVer::Configura(const QString &caption, const QString &campo)
{
    LabelMas->setText(caption);
    m_campo = campo;
    // A condition built for the previous column must not survive the change.
    Limpia();
}

void TFrameEnteroEditVer::Limpia()
{
    Condicion.clear();
    EditD->clear();
    EditH->clear();
}

// Clears Condicion before checking, so a false result never leaves an earlier range behind. Two
// empty edits are valid and mean no condition.
bool TFrameEnteroEditVer::Valida()
{
    Condicion.clear();
    const QString d = EditD->text().trimmed(), h = EditH->text().trimmed();
    if (d.isEmpty() && h.isEmpty())
        return true;
    const QString caption = LabelMas->text();
    bool okD = false, okH = false;
    // An empty text does not convert, so filling in just one of the two edits is rejected here as
    // well.
    const qlonglong desde = d.toLongLong(&okD);
    if (!okD) {
        EditD->setFocus();
        ui::error(QStringLiteral("El valor <Desde> no es válido para ") + caption +
                      QStringLiteral("."),
                  this);
    }
    const qlonglong hasta = h.toLongLong(&okH);
    if (!okH) {
        EditH->setFocus();
        ui::error(QStringLiteral("El valor <Hasta> no es válido para ") + caption +
                      QStringLiteral("."),
                  this);
    }
    // Both edits are checked before returning, so two wrong values give two messages and the focus
    // ends on the second.
    if (!okD || !okH)
        return false;
    // Equal limits pass: 5 and 5 select exactly the value 5.
    if (desde > hasta) {
        EditD->setFocus();
        ui::error(QStringLiteral("El valor <Desde> no puede ser mayor que el valor <Hasta> para ") +
                      caption + QStringLiteral("."),
                  this);
        return false;
    }
    // The converted numbers, not the typed text, go into the statement.
    Condicion = QStringLiteral(" AND ") + m_campo + QStringLiteral(">=") + QString::number(desde) +
                QStringLiteral(" AND ") + m_campo + QStringLiteral("<=") + QString::number(hasta);
    return true;
}
