/*
 * Runs a desk calculator whose display label is itself the current number: valorPantalla reads it
 * back and MuestraValor writes results to it. Buttons and keyboard both end in Tecla, which edits
 * the display text or hands an operator to operador. Operators have no precedence: each one first
 * completes the pending one, with the display as the right-hand operand, then becomes the pending
 * one itself. m_estado tells whether the next digit starts a number or extends it, and a division
 * by zero locks the keys until C. CalculaEnCampo takes the display text as its result once the
 * dialog is accepted.
 */
#include "Calcula.h"

#include "Moneda.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Counts every character shown, sign and decimal separator included, for typed numbers and results
// alike.
constexpr int kMaxPantalla = 14;
constexpr QChar kEscape(0x1b);

// Read at each use, because LeeConfiguracion can change the separator while the program runs.
QChar separadorDecimal()
{
    return sys::formats().decimalSeparator;
}

} // namespace

TFormCalculadora::TFormCalculadora(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calculadora"));
    setObjectName(QStringLiteral("FormCalculadora"));

    LabelRes = new QLabel(QStringLiteral("0"), this);
    LabelRes->setObjectName(QStringLiteral("LabelRes"));
    LabelRes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelRes->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont f = LabelRes->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    LabelRes->setFont(f);

    // texto is the button's face and tecla the character Tecla receives; they differ where the
    // face is no plain key, as "€" sends 'E' and "±" sends '#'. The last two cells of row 5 are
    // left for Copiar and Pegar.
    struct Boton
    {
        const char *texto;
        QChar tecla;
        const char *pista;
        int fila, columna;
    };
    const Boton botones[] = {
        {"Esc", kEscape, nullptr, 0, 0},
        {"P", 'P', "Convertir Euros en Pesetas", 0, 1},
        {"€", 'E', "Convertir Pesetas en Euros", 0, 2},
        {"±", '#', nullptr, 0, 3},
        {"7", '7', nullptr, 1, 0},
        {"8", '8', nullptr, 1, 1},
        {"9", '9', nullptr, 1, 2},
        {"/", '/', nullptr, 1, 3},
        {"4", '4', nullptr, 2, 0},
        {"5", '5', nullptr, 2, 1},
        {"6", '6', nullptr, 2, 2},
        {"*", '*', nullptr, 2, 3},
        {"1", '1', nullptr, 3, 0},
        {"2", '2', nullptr, 3, 1},
        {"3", '3', nullptr, 3, 2},
        {"-", '-', nullptr, 3, 3},
        {"0", '0', nullptr, 4, 0},
        {".", '.', nullptr, 4, 1},
        {"%", '%', nullptr, 4, 2},
        {"+", '+', nullptr, 4, 3},
        {"C", 'C', nullptr, 5, 0},
        {"=", '=', nullptr, 5, 1},
    };
    auto *rejilla = new QGridLayout;
    for (const Boton &b : botones) {
        auto *boton = new QPushButton(QString::fromUtf8(b.texto), this);
        // The keys go to the window's handler, never to a focused button.
        boton->setFocusPolicy(Qt::NoFocus);
        // Qt makes a dialog's buttons auto-default, candidates for the Enter key; here Enter
        // stands for '='.
        boton->setAutoDefault(false);
        if (b.pista)
            boton->setToolTip(QString::fromUtf8(b.pista));
        // Copied for the lambda, since the table b refers to is gone when the constructor returns.
        const QChar tecla = b.tecla;
        connect(boton, &QPushButton::clicked, this, [this, tecla] { Tecla(tecla); });
        rejilla->addWidget(boton, b.fila, b.columna);
    }
    auto *copiar = new QPushButton(QStringLiteral("Copiar"), this);
    auto *pegar = new QPushButton(QStringLiteral("Pegar"), this);
    for (QPushButton *b : {copiar, pegar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    connect(copiar, &QPushButton::clicked, this, &TFormCalculadora::Copiar);
    connect(pegar, &QPushButton::clicked, this, &TFormCalculadora::Pegar);
    rejilla->addWidget(copiar, 5, 2);
    rejilla->addWidget(pegar, 5, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelRes);
    layout->addLayout(rejilla);
    // No button takes the focus, so the dialog itself must, or keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
}

QString TFormCalculadora::Pantalla() const
{
    return LabelRes->text();
}

void TFormCalculadora::ponPantalla(const QString &texto)
{
    LabelRes->setText(texto);
}

double TFormCalculadora::valorPantalla() const
{
    QString t = Pantalla();
    t.replace(separadorDecimal(), QChar('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Leaves m_estado alone: after "=" and then "±", the next digit still starts a new number.
bool TFormCalculadora::MuestraValor(double valor)
{
    // 1e14 already needs 15 digits; it also keeps the fixed-point rounding in range.
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e14) {
        QApplication::beep();
        return false;
    }
    QString texto = Money::fromDouble(valor).roundedTo(2).toString(2);
    // Always two decimals here, so the zeros stop at the point: "12.50" becomes "12.5", and
    // "100.00" becomes "100." and then "100".
    while (texto.endsWith('0'))
        texto.chop(1);
    if (texto.endsWith('.'))
        texto.chop(1);
    // A small negative value rounds to "-0.00", which the trimming above leaves as "-0".
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    texto.replace(QChar('.'), separadorDecimal());
    // 123456789012.5 just fits with 14 characters; 123456789012.25 needs 15 and is refused, the
    // display staying as it was.
    if (texto.size() > kMaxPantalla) {
        QApplication::beep();
        return false;
    }
    ponPantalla(texto);
    return true;
}

// The switch looks at the operator left pending, not at op, the one just pressed. With none
// pending, or after '=', nothing is computed and the display simply becomes the left operand.
void TFormCalculadora::operador(QChar op)
{
    const double v = valorPantalla();
    switch (m_pendiente.unicode()) {
    // The display holds the percentage and m_basePorcentaje the amount it was taken from: after
    // "200 * 16 %" shows 32, '+' gives 232 and '-' gives 168.
    case '%':
        if (op == '+')
            MuestraValor(v + m_basePorcentaje);
        else if (op == '-')
            MuestraValor(m_basePorcentaje - v);
        m_basePorcentaje = 0;
        // The '+' or '-' has been used up by the percentage; left pending, it would be applied
        // again to the next number.
        op = '=';
        break;
    case '*':
        if (op == '%') {
            MuestraValor(v * m_operando / 100.0);
            // Kept before m_operando is overwritten below with the percentage itself.
            m_basePorcentaje = m_operando;
        } else {
            MuestraValor(v * m_operando);
        }
        break;
    case '+':
        MuestraValor(v + m_operando);
        break;
    case '-':
        MuestraValor(m_operando - v);
        break;
    case '/':
        if (v != 0)
            MuestraValor(m_operando / v);
        else
            m_estado = Error;
        break;
    default:
        break;
    }
    // The operand is read back from the display, so a chain goes on with the rounded figure: 10 /
    // 3 shows 3,33 and then * 3 gives 9,99. After an error nothing is stored, as only C can
    // follow.
    if (m_estado != Error) {
        m_estado = Nuevo;
        m_operando = valorPantalla();
        m_pendiente = op;
    }
}

void TFormCalculadora::Tecla(QChar key)
{
    // Tested before the error state, so Escape closes the dialog even then.
    if (key == kEscape) {
        reject();
        return;
    }
    key = key.toUpper();
    if (key == '\r' || key == '\n')
        key = '=';
    if (key == separadorDecimal())
        key = '.';
    // Space is held back too, so the text "Error" is never accepted as a result for a field.
    if (m_estado == Error && key != 'C')
        return;

    QString texto = Pantalla();
    switch (key.unicode()) {
    // Going to Tecleando lets the next digits extend what remains, even when it was a result.
    case '\b':
        texto.chop(1);
        ponPantalla(texto.isEmpty() ? QStringLiteral("0") : texto);
        m_estado = Tecleando;
        break;
    // Accepts the display as it stands, without applying a pending operator: "200 + 5" and space
    // gives 5.
    case ' ':
        accept();
        return;
    case '#':
        MuestraValor(-valorPantalla());
        break;
    case '.':
        // A number holds one separator at most; a second one is ignored without a beep.
        if (!texto.contains(separadorDecimal())) {
            if (texto.size() < kMaxPantalla)
                ponPantalla(texto + separadorDecimal());
            else
                QApplication::beep();
        }
        m_estado = Tecleando;
        break;
    case 'C':
        m_estado = Nuevo;
        ponPantalla(QStringLiteral("0"));
        m_operando = 0;
        m_pendiente = QChar();
        m_basePorcentaje = 0;
        break;
    case 'E':
        MuestraValor(valorPantalla() / CambioPeseta);
        break;
    case 'P':
        MuestraValor(valorPantalla() * CambioPeseta);
        break;
    case '%':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
        operador(key);
        break;
    default:
        if (key.isDigit() && key.unicode() < 128) {
            // A lone "0" is replaced, so "0" and "7" show "7"; "0," is kept and extended.
            if (m_estado == Nuevo || texto == QLatin1String("0"))
                texto.clear();
            if (texto.size() < kMaxPantalla)
                ponPantalla(texto + key);
            else
                QApplication::beep();
            m_estado = Tecleando;
        }
        break;
    }
    // operador only sets the state; the text is put here, after the switch, over the divisor.
    if (m_estado == Error)
        ponPantalla(QStringLiteral("Error"));
}

void TFormCalculadora::Copiar()
{
    QApplication::clipboard()->setText(Pantalla());
}

void TFormCalculadora::Pegar()
{
    const QString texto = QApplication::clipboard()->text().trimmed();
    Money valor;
    if (!LeeImporte(texto, &valor)) {
        ui::error(QStringLiteral("'%1' no es un valor numérico válido.").arg(texto), this);
        return;
    }
    // Pasted amounts obey the limits of results: rounded to two decimals, and refused with a beep
    // when too long.
    MuestraValor(valor.toDouble());
}

void TFormCalculadora::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    // Drops the other modifiers, such as the keypad's, so that Insert works from either place.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (k == Qt::Key_Insert && mods == Qt::ShiftModifier) {
        Pegar();
    } else if (k == Qt::Key_Insert && mods == Qt::ControlModifier) {
        Copiar();
    } else if (k == Qt::Key_Escape) {
        Tecla(kEscape);
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        Tecla('=');
    } else if (k == Qt::Key_Backspace) {
        Tecla('\b');
    } else if (!event->text().isEmpty()) {
        // Only the first character of the event's text counts. Keys without text, such as the
        // arrows, go to QDialog below.
        Tecla(event->text().at(0));
    } else {
        QDialog::keyPressEvent(event);
    }
}

void MuestraCalculadora(QWidget *parent)
{
    TFormCalculadora form(parent);
    ui::EjecutaModal(form);
}

void CalculaEnCampo(ui::DBEdit &campo)
{
    TFormCalculadora form(campo.window());
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return;
    db::Field *campoDatos = campo.field();
    // An edit bound to no field discards the result.
    if (!campoDatos)
        return;
    db::Dataset &ds = campoDatos->dataset();
    // The dataset must be in edit state before the field's text is set.
    if (!ds.Editing())
        ds.Edit();
    campoDatos->SetText(form.Pantalla());
}
