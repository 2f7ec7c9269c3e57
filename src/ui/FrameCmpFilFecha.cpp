/*
 * Turns two masked edits into a date range, published both as QDate values and as SQL literals.
 * Leaving either edit runs Valida through the event filter, and a window can also call it directly
 * before it reads the results. Valida clears the results first and fills them edit by edit, so
 * they count only when it returned true.
 */
#include "FrameCmpFilFecha.h"

#include "MarcosFiltro.h"
#include "core/Fechas.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TFrameCmpFilFecha::TFrameCmpFilFecha(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameCmpFilFecha"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(2, 2, 2, 2);
    fila->setSpacing(3);
    LabelFecha = new QLabel(QStringLiteral("Fecha"), this);
    fila->addWidget(LabelFecha);
    for (const QString &nombre : {QStringLiteral("D"), QStringLiteral("A")}) {
        fila->addWidget(new QLabel(
            nombre == QLatin1String("D") ? QStringLiteral("De") : QStringLiteral("A"), this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("MaskEdit") + nombre);
        // With this mask text() still yields the slashes for a blank edit, so Valida tests for
        // emptiness through TextoMascara.
        edit->setInputMask(QStringLiteral("00/00/0000;_"));
        ui::fitToMask(edit);
        edit->installEventFilter(this);
        fila->addWidget(edit);
        (nombre == QLatin1String("D") ? MaskEditD : MaskEditA) = edit;
    }
    fila->addStretch();
}

bool TFrameCmpFilFecha::Valida()
{
    De.clear();
    A.clear();
    FechaDe = QDate();
    FechaA = QDate();
    // A blank edit is accepted and leaves its result null. Since MaskEditD is read first, a lone
    // 05/03/2024 there is copied into MaskEditA before that one is read, and both ends become the
    // same day.
    const auto lee = [this](QLineEdit *edit, QLineEdit *otro, QDate &fecha, QString &literal) {
        const QString t = TextoMascara(edit);
        if (t.isEmpty())
            return true;
        if (!sys::parseDate(t, &fecha)) {
            fecha = QDate();
            edit->setFocus();
            ui::error(QStringLiteral("La fecha < ") + t + QStringLiteral(" > es incorrecta."),
                      this);
            return false;
        }
        literal = FechaSQL(fecha);
        if (TextoMascara(otro).isEmpty())
            otro->setText(t);
        return true;
    };
    if (!lee(MaskEditD, MaskEditA, FechaDe, De) || !lee(MaskEditA, MaskEditD, FechaA, A))
        return false;
    // "A" alone was copied into "De": the results say what the edits now show.
    if (!FechaDe.isValid() && FechaA.isValid()) {
        FechaDe = FechaA;
        De = A;
    }
    // Equal dates pass as a one-day range; 10/05/2024 to 01/05/2024 is refused.
    if (FechaDe.isValid() && FechaA.isValid() && FechaDe > FechaA) {
        ui::error(QStringLiteral("Rango de fechas incorrecto."), this);
        return false;
    }
    return true;
}

bool TFrameCmpFilFecha::eventFilter(QObject *o, QEvent *e)
{
    if ((o == MaskEditD || o == MaskEditA) && SaleDelControl(e))
        Valida();
    return QWidget::eventFilter(o, e);
}
