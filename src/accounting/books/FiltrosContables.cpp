/*
 * Three group boxes collect the limits of a book's selection, and a few helpers complete, list and
 * read sub-account codes. Every frame gets its two rows from fila(), which makes the frame the
 * event filter of its own edits; when SaleDelControl accepts an event, the frame runs Valida().
 * Valida() shows the message itself and returns the focus to the edit at fault, so callers only
 * need its result. The date frame also leaves its outcome in FechaD/FechaA and
 * FechaSqlD/FechaSqlA. ComboSubcuentas and CuentaElegida belong together: one stores the code as
 * item data, the other reads it back.
 */
#include "FiltrosContables.h"

#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/FocusEntry.h"
#include "ui/MarcosFiltro.h"
#include "ui/Selecciona.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// "De" and "A" rows of a frame.
QLineEdit *fila(QGroupBox *g, QGridLayout *l, int r, const QString &etiqueta, const QString &nombre)
{
    auto *e = new QLineEdit(g);
    e->setObjectName(nombre);
    l->addWidget(new QLabel(etiqueta, g), r, 0);
    l->addWidget(e, r, 1);
    // The group box filters its own edits; without this the eventFilter overrides below would see
    // no events from them.
    e->installEventFilter(g);
    return e;
}

QString mensajeRango(const QString &titulo, const QString &de, const QString &a)
{
    return titulo + QStringLiteral("\n    De:    ") + de + QStringLiteral("\n    \tA:    ") + a;
}

} // namespace

// With nivel 10, "430-5" has 5 characters, so its dash becomes 10 - 5 + 1 = 6 zeros and gives
// "4300000005". The extra 1 makes up for the dash itself, which disappears. "430" gets 10 - 3 - 1
// = 6 zeros and a final 1. Only the first dash is replaced, at most 12 zeros are added in the
// second form, and a text already nivel long comes back unchanged. Empty text would also be
// filled, so the account frame tests for it first.
QString CompletaCuenta(const QString &texto, int nivel)
{
    const int largo = int(texto.size());
    if (texto.contains(QLatin1Char('-'))) {
        QString r = texto;
        const int guion = int(r.indexOf(QLatin1Char('-')));
        return r.replace(guion, 1, QString(std::max(0, nivel - largo + 1), QLatin1Char('0')));
    }
    if (largo < nivel)
        return texto + QString(std::min(12, nivel - largo - 1), QLatin1Char('0')) +
               QLatin1Char('1');
    return texto;
}

// Falls back to 10 digits when the open year gives no positive level.
QString CompletaCuenta(const QString &texto)
{
    return CompletaCuenta(texto, EjercicioAbierto.Nivel > 0 ? EjercicioAbierto.Nivel : 10);
}

TFrameFilFecConta::TFrameFilFecConta(QWidget *parent) : QGroupBox(QStringLiteral("Fecha"), parent)
{
    setObjectName(QStringLiteral("FrameFilFecConta"));
    auto *l = new QGridLayout(this);
    MaskEditD = fila(this, l, 0, QStringLiteral("De"), QStringLiteral("MaskEditD"));
    MaskEditA = fila(this, l, 1, QStringLiteral("A"), QStringLiteral("MaskEditA"));
    for (QLineEdit *e : {MaskEditD, MaskEditA}) {
        e->setInputMask(QStringLiteral("99/99;_"));
        e->setMaxLength(5);
        ui::fitToMask(e);
    }
    LabelAnioD = new QLabel(this);
    LabelAnioD->setObjectName(QStringLiteral("LabelAnioD"));
    LabelAnioA = new QLabel(this);
    LabelAnioA->setObjectName(QStringLiteral("LabelAnioA"));
    l->addWidget(LabelAnioD, 0, 2);
    l->addWidget(LabelAnioA, 1, 2);
}

// Only the value 1 moves the year back; Valida() turns any other value into 0.
int TFrameFilFecConta::anio() const
{
    return EjercicioActual - (EjercicioAnterior == 1 ? 1 : 0);
}

void TFrameFilFecConta::showEvent(QShowEvent *e)
{
    // The owner may set EjercicioAnterior after building the frame.
    const QString t = QStringLiteral("/") + QString::number(anio());
    LabelAnioD->setText(t);
    LabelAnioA->setText(t);
    QGroupBox::showEvent(e);
}

// Rebuilds both dates from the edits. The SQL texts are cleared first, so a side that is empty or
// not a date leaves its text empty. FechaD and FechaA are not cleared, so a caller must test the
// text before using the date.
bool TFrameFilFecConta::Valida()
{
    if (EjercicioAnterior != 1)
        EjercicioAnterior = 0;
    FechaSqlD.clear();
    FechaSqlA.clear();
    bool ok = true;
    const int anio = this->anio();
    const auto lado = [&](QLineEdit *edit, QLineEdit *otro, QDate &fecha, QString &sql) {
        if (TextoMascara(edit).isEmpty())
            return;
        // The mask holds only day and month, so the year is joined on before parsing: "31/03" in
        // 2024 is read as "31/03/2024". This also makes 29/02 valid only in a leap year.
        const QString t = edit->text();
        fecha = QDate::fromString(t + QLatin1Char('/') + QString::number(anio),
                                  QStringLiteral("dd/MM/yyyy"));
        // A "De" typed alone is copied to "A", which the second call then reads, so the range
        // becomes that single day.
        if (TextoMascara(otro).isEmpty())
            otro->setText(t);
        if (!fecha.isValid()) {
            edit->setFocus();
            ui::info(QStringLiteral("La fecha < ") + t + QStringLiteral(" > es incorrecta."), this);
            ok = false;
            return;
        }
        // Month first and without leading zeros: 31 March 2024 gives "3/31/2024".
        sql = QStringLiteral("%1/%2/%3").arg(fecha.month()).arg(fecha.day()).arg(fecha.year());
    };
    lado(MaskEditD, MaskEditA, FechaD, FechaSqlD);
    lado(MaskEditA, MaskEditD, FechaA, FechaSqlA);
    return ok;
}

bool TFrameFilFecConta::eventFilter(QObject *o, QEvent *e)
{
    if ((o == MaskEditD || o == MaskEditA) && SaleDelControl(e))
        Valida();
    return QGroupBox::eventFilter(o, e);
}

TFrameCmpFilCta::TFrameCmpFilCta(QWidget *parent) : QGroupBox(QStringLiteral("Cuenta"), parent)
{
    setObjectName(QStringLiteral("FrameCmpFilCta"));
    auto *l = new QGridLayout(this);
    EditD = fila(this, l, 0, QStringLiteral("De"), QStringLiteral("EditD"));
    EditA = fila(this, l, 1, QStringLiteral("A"), QStringLiteral("EditA"));
    EditDT = new QLineEdit(this);
    EditAT = new QLineEdit(this);
    for (QLineEdit *e : {EditD, EditA})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000000000")) + 10);
    // Entering an empty "A" proposes the account of "De".
    ui::onEnter(EditA, [this] {
        if (EditA->text().isEmpty())
            EditA->setText(EditD->text());
    });
    int r = 0;
    for (QLineEdit *t : {EditDT, EditAT}) {
        // The titles are output of Valida(): they cannot be typed in, and the Tab key skips them.
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setBackgroundRole(QPalette::Button);
        t->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
        t->setMinimumWidth(200);
        l->addWidget(t, r++, 2);
    }
}

// Looks up each filled side in Cuenta and shows its title; an empty side passes without a query.
// The sides are checked in order and the first failure ends the check, so one message appears at a
// time.
bool TFrameCmpFilCta::Valida()
{
    db::Database *emp = db::Database::byName(QStringLiteral("DBEMP"));
    const auto busca = [&](QLineEdit *edit, QLineEdit *titulo) {
        const QString t = edit->text().trimmed();
        if (t.isEmpty())
            return true;
        // Without the DBEMP database the result is empty, and the account is reported as not
        // existing.
        const db::ResultSet r =
            emp ? emp->select(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = :c"),
                              {{":c", t}})
                : db::ResultSet{};
        if (r.rows.isEmpty()) {
            ui::error(QStringLiteral("Subcuenta < ") + t + QStringLiteral(" > no existe."), this);
            edit->setFocus();
            return false;
        }
        titulo->setText(r.rows[0][0].toString());
        return true;
    };
    if (!busca(EditD, EditDT) || !busca(EditA, EditAT))
        return false;
    const QString d = EditD->text().trimmed(), a = EditA->text().trimmed();
    // The codes are compared as text, which agrees with numeric order when both have the same
    // length, as completed accounts do.
    if (!d.isEmpty() && !a.isEmpty() && d > a) {
        ui::error(mensajeRango(QStringLiteral("Rango de cuentas incorrecto."), d, a), this);
        EditD->setFocus();
        return false;
    }
    return true;
}

bool TFrameCmpFilCta::eventFilter(QObject *o, QEvent *e)
{
    auto *edit = qobject_cast<QLineEdit *>(o);
    if (edit && (edit == EditD || edit == EditA)) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                QString elegida;
                // Enter opens the sub-account list on the typed text. The key is consumed even
                // when nothing is chosen, so it does not go on to the dialog's default button.
                SeleccionaSubCuenta(edit->text(), elegida);
                if (!elegida.isEmpty())
                    edit->setText(elegida);
                return true;
            }
        } else if (SaleDelControl(e) && !edit->text().trimmed().isEmpty()) {
            // Completion comes before the check because the chart is searched by the full code:
            // "430-5" must already read "4300000005".
            edit->setText(CompletaCuenta(edit->text().trimmed()));
            Valida();
        }
    }
    return QGroupBox::eventFilter(o, e);
}

TFrameCmpFilAsiento::TFrameCmpFilAsiento(QWidget *parent)
    : QGroupBox(QStringLiteral("Nº Asiento"), parent)
{
    setObjectName(QStringLiteral("FrameCmpFilAsiento"));
    auto *l = new QGridLayout(this);
    EditD = fila(this, l, 0, QStringLiteral("De"), QStringLiteral("EditD"));
    EditA = fila(this, l, 1, QStringLiteral("A"), QStringLiteral("EditA"));
    for (QLineEdit *e : {EditD, EditA})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 10);
}

bool TFrameCmpFilAsiento::Valida()
{
    const QString d = EditD->text().trimmed(), a = EditA->text().trimmed();
    // With one side empty there is no order to compare, so the range is open on that side.
    if (d.isEmpty() || a.isEmpty())
        return true;
    bool okD = false, okA = false;
    // Compared as numbers, since as text "10" would sort before "9" and the range 9 to 10 would be
    // refused. If neither side reads as a number, "De" is the one named.
    const int nd = d.toInt(&okD), na = a.toInt(&okA);
    if (!okD || !okA) {
        // The number that does not read is named, and the dialog stays open.
        const QString malo = okD ? a : d;
        ui::error(QStringLiteral("'%1' no es un número de asiento válido.").arg(malo), this);
        (okD ? EditA : EditD)->setFocus();
        return false;
    }
    if (nd <= na)
        return true;
    ui::error(mensajeRango(QStringLiteral("Rango en nº de asiento incorrecto."), d, a), this);
    EditD->setFocus();
    return false;
}

bool TFrameCmpFilAsiento::eventFilter(QObject *o, QEvent *e)
{
    if ((o == EditD || o == EditA) && SaleDelControl(e))
        Valida();
    return QGroupBox::eventFilter(o, e);
}

namespace {

// Stands the drop-down on a sub-account: its item when listed, else the code as typed text.
void PonCuenta(QComboBox *cb, const QString &valor)
{
    const int i = cb->findData(valor);
    // The index is set first because it also rewrites the edit text; an unlisted code is written
    // over it afterwards.
    cb->setCurrentIndex(i >= 0 ? i : 0);
    if (i < 0 && !valor.isEmpty())
        cb->setEditText(valor);
}

} // namespace

// The combo is created without a parent, so the caller must place it in a layout or own it. An
// empty prefijo matches every code.
QComboBox *ComboSubcuentas(db::Database &libros, const QString &valor, const QString &prefijo)
{
    auto *cb = new QComboBox;
    cb->setEditable(true);
    // Room for the longest "code  title".
    cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cb->addItem(QString(), QString());
    const db::ResultSet cuentas = libros.select(
        QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta WHERE Aux = 1 ORDER BY Cuenta"));
    for (const auto &r : cuentas.rows) {
        const QString cta = r.value(0).toString();
        if (cta.startsWith(prefijo))
            cb->addItem(cta + QStringLiteral("  ") + r.value(1).toString(), cta);
    }
    PonCuenta(cb, valor);
    // Enter with the list closed opens the sub-account list on what was typed; Escape
    // empties the drop-down.
    class Teclas : public QObject
    {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The filter is a child of the combo: parent() is therefore the combo, and both are
            // destroyed together. While the list is open the keys are left to it.
            auto *combo = static_cast<QComboBox *>(parent());
            if (e->type() != QEvent::KeyPress || combo->view()->isVisible())
                return false;
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Escape) {
                combo->setCurrentIndex(0);
                combo->setEditText(QString());
                // Consumed, so that Escape empties the field and does not also close the dialog
                // around it.
                return true;
            }
            if (k != Qt::Key_Return && k != Qt::Key_Enter)
                return false;
            QString elegida;
            ui::guarded(combo, [&] { SeleccionaSubCuenta(CuentaElegida(combo), elegida); });
            if (!elegida.isEmpty())
                PonCuenta(combo, elegida);
            return true;
        }
    };
    auto *teclas = new Teclas(cb);
    cb->installEventFilter(teclas);
    // In an editable combo the typing happens in the inner line edit, so the filter has to watch
    // both objects.
    if (cb->lineEdit())
        cb->lineEdit()->installEventFilter(teclas);
    return cb;
}

QString CuentaElegida(const QComboBox *cb)
{
    // Typing over a chosen item can leave its data behind, so the data counts only while the text
    // still starts with it. With 4300000001 as data and "5700000001" typed, the test fails and the
    // first word of the text, "5700000001", is returned.
    const QString d = cb->currentData().toString();
    if (!d.isEmpty() && cb->currentText().startsWith(d))
        return d;
    return cb->currentText().section(QLatin1Char(' '), 0, 0).trimmed();
}
