/*
 * Lets the user type or pick a date range and publishes it as SQL literals plus a legend. The
 * event filter drives it: gaining focus records the edit the menu will work on, and leaving an
 * edit runs alSalir, which checks the order of the dates and then calls Valida to rebuild the
 * results. The menu actions only change an edit's text, so the published values follow when that
 * edit is left or the host calls Valida.
 */
#include "FrameFilHorFecha.h"

#include "MarcosFiltro.h"
#include "core/Fechas.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRow.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
const QString kHint =
    QStringLiteral("Pulse tecla de 'menú contextual' o haga clic con botón derecho de ratón");
} // namespace

TFrameFilHorFecha::TFrameFilHorFecha(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameFilHorFecha"));
    auto *rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setHorizontalSpacing(1);
    rejilla->setVerticalSpacing(1);
    LabelMas = new QLabel(QStringLiteral("Fecha"), this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    rejilla->addWidget(LabelMas, 0, 0, 1, 4);

    pmMas = new QMenu(this);
    ActionHoy = pmMas->addAction(QStringLiteral("&Hoy"));
    ActionHoy->setToolTip(QStringLiteral("Inserta fecha actual"));
    ActionHoy->setShortcut(Qt::Key_Return);
    ActionCalendario = pmMas->addAction(QStringLiteral("&Calendario"));
    ActionCalendario->setToolTip(QStringLiteral("Mostrar calendario"));
    ActionCalendario->setShortcut(Qt::SHIFT | Qt::Key_Return);
    for (QAction *a : {ActionHoy, ActionCalendario}) {
        // Together with addAction on the frame, this makes Return and Shift+Return work without
        // opening the menu, but only while the focus is inside this frame, so several date frames
        // in one window do not compete for the keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(ActionHoy, &QAction::triggered, this, [this] {
        if (QLineEdit *e = editActivo())
            e->setText(sys::formatDate(QDate::currentDate()));
    });
    connect(ActionCalendario, &QAction::triggered, this, [this] {
        if (QLineEdit *e = editActivo())
            e->setText(SeleccionaFechaTexto(TextoMascara(e), this));
    });

    int columna = 0;
    // Builds both halves with the same code. The second string is the object name suffix and also
    // decides which pair of members receives the widgets.
    for (const auto &[texto, nombre] : {std::pair{QStringLiteral("De"), QStringLiteral("D")},
                                        {QStringLiteral("A"), QStringLiteral("A")}}) {
        auto *boton = new QToolButton(this);
        boton->setObjectName(QStringLiteral("SpeedButton") + nombre);
        boton->setText(texto);
        boton->setAutoRaise(true);
        // A click must not take the focus from the edit, or it would count as leaving it and start
        // the validation.
        boton->setFocusPolicy(Qt::NoFocus);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("MaskEdit") + nombre);
        // The digits are optional, so a partly filled date can be left in the edit. The text() of
        // a blank masked edit still holds the slashes, which is why emptiness is tested through
        // TextoMascara.
        edit->setInputMask(QStringLiteral("00/00/0000;_"));
        edit->setToolTip(kHint);
        ui::fitToMask(edit);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        edit->installEventFilter(this);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit] {
            m_ultimo = edit;
            pmMas->popup(QCursor::pos());
        });
        connect(boton, &QToolButton::clicked, this, [this, edit] {
            edit->setFocus();
            // Set explicitly because setFocus sends no FocusIn when the edit already has the
            // focus.
            m_ultimo = edit;
            pmMas->popup(edit->mapToGlobal(QPoint(edit->width(), 0)));
        });
        rejilla->addWidget(boton, 1, columna++);
        rejilla->addWidget(edit, 1, columna++);
        (nombre == QLatin1String("D") ? SpeedButtonD : SpeedButtonA) = boton;
        (nombre == QLatin1String("D") ? MaskEditD : MaskEditA) = edit;
    }
}

// The focused edit wins; otherwise the last one entered or clicked is used, and "De" if there was
// none yet.
QLineEdit *TFrameFilHorFecha::editActivo() const
{
    if (MaskEditA->hasFocus())
        return MaskEditA;
    if (MaskEditD->hasFocus())
        return MaskEditD;
    return m_ultimo ? m_ultimo : MaskEditD;
}

// Clears everything first, so a failure leaves no old values. If "A" is the wrong one, the results
// of "De" are already filled in, so use them only after true. It parses the dates but does not
// compare them; that is done in alSalir.
bool TFrameFilHorFecha::Valida()
{
    De.clear();
    A.clear();
    DeTexto.clear();
    ATexto.clear();
    Texto.clear();
    QDate fecha;
    const QString d = TextoMascara(MaskEditD);
    if (!d.isEmpty()) {
        if (!sys::parseDate(d, &fecha)) {
            MaskEditD->setFocus();
            ui::info(QStringLiteral("La fecha < ") + d + QStringLiteral(" > es incorrecta."), this);
            return false;
        }
        De = FechaSQL(fecha);
        DeTexto = d;
        Texto = DeTexto + QLatin1Char('-');
        // Must come before "A" is read below, so that the copied date is parsed and published like
        // a typed one. With only "De" filled as d, the legend becomes "d-d".
        if (TextoMascara(MaskEditA).isEmpty())
            MaskEditA->setText(d);
    }
    const QString a = TextoMascara(MaskEditA);
    if (!a.isEmpty()) {
        if (!sys::parseDate(a, &fecha)) {
            MaskEditA->setFocus();
            ui::info(QStringLiteral("La fecha < ") + a + QStringLiteral(" > es incorrecta."), this);
            return false;
        }
        A = FechaSQL(fecha);
        ATexto = a;
        // Only "A" was given: the leading dash marks the open start, as in "-a".
        if (Texto.isEmpty())
            Texto = QStringLiteral("-");
        Texto += ATexto;
    }
    return true;
}

void TFrameFilHorFecha::Limpia()
{
    De.clear();
    A.clear();
    DeTexto.clear();
    ATexto.clear();
    Texto.clear();
    MaskEditD->clear();
    MaskEditA->clear();
}

// Compares only when both texts parse, and strictly, so equal dates pass. A reversed range returns
// before Valida, and the results keep their earlier values.
void TFrameFilHorFecha::alSalir(QLineEdit *edit)
{
    QLineEdit *otro = edit == MaskEditD ? MaskEditA : MaskEditD;
    QDate este, aquel;
    if (sys::parseDate(TextoMascara(edit), &este) && sys::parseDate(TextoMascara(otro), &aquel)) {
        // The test depends on which edit was left: "De" is wrong when later than the other date,
        // "A" when earlier.
        const bool alReves = edit == MaskEditD ? este > aquel : este < aquel;
        if (alReves) {
            edit->setFocus();
            ui::error(edit == MaskEditD
                          ? QStringLiteral("Fecha 'De' no puede ser mayor que fecha 'A'.")
                          : QStringLiteral("Fecha 'A' no puede ser menor que fecha 'De'."),
                      this);
            return;
        }
    }
    Valida();
}

bool TFrameFilHorFecha::eventFilter(QObject *o, QEvent *e)
{
    if (o == MaskEditD || o == MaskEditA) {
        if (e->type() == QEvent::FocusIn)
            m_ultimo = static_cast<QLineEdit *>(o);
        else if (SaleDelControl(e))
            alSalir(static_cast<QLineEdit *>(o));
    }
    // The event goes on to the edit as usual; the filter only observes.
    return QWidget::eventFilter(o, e);
}
