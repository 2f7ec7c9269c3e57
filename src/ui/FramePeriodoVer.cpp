/*
 * Turns a choice of mode and period, or two typed limits, into an SQL condition on a date field
 * and a legend. Changes run one way: the mode refills the periods, the period sets m_desde and
 * m_hasta, and recalcula writes the texts from them. Those two variants hold dates or whole years
 * depending on the mode, and an invalid one means no limit on that side. Typed limits take effect
 * only through Valida, so it has to be called, and return true, before the condition is used.
 */
#include "FramePeriodoVer.h"

#include "MarcosFiltro.h"
#include "core/Fechas.h"
#include "platform/db/Dialect.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kIndicar = QStringLiteral("Indicar valores ...");

// Monday of the week of a date.
QDate lunes(const QDate &d)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
    // Sunday 6.
    return d.addDays(1 - d.dayOfWeek());
}

// The day-of-year number the conditions compare: (month - 1) * 31 + day.
int numeroDia(const QDate &d)
{
    // 15/03 gives 2 * 31 + 15 = 77. Short months leave gaps (29/02 is 60, 01/03 is 63), so the
    // numbers keep the order of the days but their differences are not day counts.
    return (d.month() - 1) * 31 + d.day();
}

// "dd/mm": the day and month, in a leap year so that 29/02 is a day.
bool diaMes(const QString &texto, QDate *fecha)
{
    // Exactly two parts are needed. Blanks around each are dropped, and a day the month lacks,
    // such as 31/04, is refused by the date check at the end.
    const QStringList partes = texto.split(QLatin1Char('/'));
    if (partes.size() != 2)
        return false;
    bool okD = false, okM = false;
    const int dia = partes[0].trimmed().toInt(&okD), mes = partes[1].trimmed().toInt(&okM);
    *fecha = QDate(2000, mes, dia);
    return okD && okM && fecha->isValid();
}

} // namespace

TFramePeriodoVer::TFramePeriodoVer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FramePeriodoVer"));
    auto *rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setHorizontalSpacing(4);
    rejilla->setVerticalSpacing(2);
    LabelMas = new QLabel(m_caption, this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    ComboBoxMas = new QComboBox(this);
    ComboBoxMas->setObjectName(QStringLiteral("ComboBoxMas"));
    ComboBoxPer = new QComboBox(this);
    ComboBoxPer->setObjectName(QStringLiteral("ComboBoxPer"));
    ComboBoxPer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LabelDesde = new QLabel(QStringLiteral("Desde"), this);
    LabelHasta = new QLabel(QStringLiteral("Hasta"), this);
    LabelTex = new QLabel(this);
    LabelTex->setObjectName(QStringLiteral("LabelTex"));
    MaskEditD = new QLineEdit(this);
    MaskEditD->setObjectName(QStringLiteral("MaskEditD"));
    MaskEditH = new QLineEdit(this);
    MaskEditH->setObjectName(QStringLiteral("MaskEditH"));
    const int ancho =
        MaskEditD->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12;
    MaskEditD->setFixedWidth(ancho);
    MaskEditH->setFixedWidth(ancho);
    rejilla->addWidget(LabelMas, 0, 0, 1, 4);
    rejilla->addWidget(ComboBoxMas, 1, 0, 1, 2);
    rejilla->addWidget(ComboBoxPer, 1, 2, 1, 2);
    rejilla->addWidget(LabelDesde, 2, 0);
    rejilla->addWidget(MaskEditD, 2, 1);
    rejilla->addWidget(LabelHasta, 2, 2);
    rejilla->addWidget(MaskEditH, 2, 3);
    rejilla->addWidget(LabelTex, 3, 0, 1, 4);
    rejilla->setColumnStretch(4, 1);
    // currentIndexChanged also fires for changes made by code, which is why the methods that
    // refill the combos block signals first.
    connect(ComboBoxMas, &QComboBox::currentIndexChanged, this,
            [this](int i) { alCambiarModo(i); });
    connect(ComboBoxPer, &QComboBox::currentIndexChanged, this,
            [this](int i) { alCambiarPeriodo(i); });
    // Last, since it runs the whole chain and touches all the widgets created above. The empty
    // field name is harmless to the condition: mode 0 is selected and recalcula writes none for
    // it.
    Configura(m_caption, QString(), Nacimiento, false);
}

void TFramePeriodoVer::Configura(const QString &caption, const QString &campo, int tipo,
                                 bool conHora)
{
    m_tipo = tipo;
    {
        // Refilling would otherwise fire alCambiarModo midway, with the old field and caption
        // still in place. The position in the combo is what the other methods call the mode: 0
        // none, 1 day and month, 2 years, 3 full dates. recalcula also compares the texts
        // "Cumpleaños" and "Expedido", so those cannot be reworded here alone.
        const QSignalBlocker bloqueo(ComboBoxMas);
        ComboBoxMas->clear();
        if (tipo == Nacimiento)
            ComboBoxMas->addItems({"Ninguna", "Cumpleaños", "Edad", "Fechas"});
        else if (tipo == Carnet)
            ComboBoxMas->addItems({"Ninguna", "Expedido", "Antiguedad", "Fechas"});
        else
            ComboBoxMas->addItems({"Ninguna", "Alta", "Antiguedad", "Fechas"});
    }
    m_caption = caption;
    m_campo = campo;
    m_conHora = conHora;
    LabelMas->setText(caption);
    Limpia();
}

void TFramePeriodoVer::Limpia()
{
    Condicion.clear();
    Leyenda.clear();
    MaskEditD->clear();
    MaskEditH->clear();
    LabelTex->clear();
    {
        // Blocked and then called by hand, so the chain runs exactly once, even when index 0 was
        // already selected and no signal would come.
        const QSignalBlocker bloqueo(ComboBoxMas);
        ComboBoxMas->setCurrentIndex(0);
    }
    alCambiarModo(0);
}

// Prepares masks, hint and period list for a mode. Old typed values are cleared first because they
// would not fit the new mask. A "0" in a mask allows a digit without requiring one, so incomplete
// values can still be typed and leeValor has to reject them.
void TFramePeriodoVer::alCambiarModo(int modo)
{
    MaskEditD->clear();
    MaskEditH->clear();
    QString mascara = QStringLiteral("00/00/0000;_"), hint;
    QStringList periodos;
    if (modo == 1) {
        mascara = QStringLiteral("00/00;_");
        hint = QStringLiteral("Indicar día y mes");
        // These texts are also the keys that alCambiarPeriodo compares, so a new entry needs a
        // matching branch there; without one it would set no limits and give no condition.
        periodos =
            QStringList{"Hoy",           "Ayer",          "Antes de ayer", "Mañana",
                        "Pasado mañana", "Semana pasada", "Esta semana",   "Semana que viene"};
        // Whole months are offered only for this type, whose mode 1 is compared as real dates with
        // their year.
        if (m_tipo == Alta)
            periodos << "Este mes"
                     << "Mes que viene"
                     << "Mes pasado";
        periodos << kIndicar;
    } else if (modo == 2) {
        mascara = QStringLiteral("000;_");
        if (m_tipo == Nacimiento) {
            hint = QStringLiteral("Indicar edad");
            periodos = QStringList{"18 años o más", "Menores de 18 años", kIndicar};
        } else if (m_tipo == Carnet) {
            hint = QStringLiteral("Indicar edad");
            periodos = QStringList{"10 años o más", "Menos de 10 años", "2 años o más",
                                   "Menos de 2 años", kIndicar};
        } else {
            hint = QStringLiteral("Indicar antiguedad");
            periodos = QStringList{"1 año",  "2 años",       "3 años", "4 años",
                                   "5 años", "6 años o más", kIndicar};
        }
    } else if (modo == 3) {
        hint = QStringLiteral("Indicar fechas (día, mes y año)");
        periodos = QStringList{kIndicar};
    }
    MaskEditD->setInputMask(mascara);
    MaskEditH->setInputMask(mascara);
    LabelTex->setText(hint);
    {
        // Clearing and filling would fire alCambiarPeriodo for intermediate states; it is called
        // once below instead. The first period is preselected, so choosing a mode gives a result
        // at once.
        const QSignalBlocker bloqueo(ComboBoxPer);
        ComboBoxPer->clear();
        ComboBoxPer->addItems(periodos);
        ComboBoxPer->setEnabled(!periodos.isEmpty());
        ComboBoxPer->setCurrentIndex(periodos.isEmpty() ? -1 : 0);
    }
    // The results follow what the combos now show.
    alCambiarPeriodo(ComboBoxPer->currentIndex());
}

QDate TFramePeriodoVer::hoy() const
{
    // A valid m_hoy replaces the system date for each relative period and age calculated here.
    return m_hoy.isValid() ? m_hoy : QDate::currentDate();
}

bool TFramePeriodoVer::indicarValores() const
{
    return ComboBoxPer->currentText() == kIndicar;
}

// Works from the text shown and not from the index, because the same position means different
// periods in different modes.
void TFramePeriodoVer::alCambiarPeriodo(int)
{
    const QString p = ComboBoxPer->currentText();
    const QDate h = hoy();
    // Both limits are dropped first, so a period that sets only one leaves the other side open.
    m_desde = m_hasta = QVariant();
    const auto dia = [this](const QDate &d) { m_desde = m_hasta = d; };
    const auto rango = [this](const QDate &d, const QDate &a) {
        m_desde = d;
        m_hasta = a;
    };
    // The year texts near the end of this chain are read by word position: "18 años o más" sets
    // m_desde to 18, "Menores de 18 años" sets m_hasta to 17. The "Menores de" and "Menos de" test
    // must stay ahead of the one for a final "años", which they would also match and which reads
    // the first word as the number.
    if (p == QLatin1String("Hoy"))
        dia(h);
    else if (p == QStringLiteral("Mañana"))
        dia(h.addDays(1));
    else if (p == QLatin1String("Ayer"))
        dia(h.addDays(-1));
    else if (p == QStringLiteral("Pasado mañana"))
        dia(h.addDays(2));
    else if (p == QLatin1String("Antes de ayer"))
        dia(h.addDays(-2));
    else if (p == QLatin1String("Esta semana"))
        rango(lunes(h), lunes(h).addDays(6));
    else if (p == QLatin1String("Semana pasada"))
        rango(lunes(h.addDays(-7)), lunes(h.addDays(-7)).addDays(6));
    else if (p == QLatin1String("Semana que viene"))
        rango(lunes(h.addDays(7)), lunes(h.addDays(7)).addDays(6));
    else if (p == QLatin1String("Este mes") || p == QLatin1String("Mes pasado") ||
             p == QLatin1String("Mes que viene")) {
        const int salto = p == QLatin1String("Este mes")     ? 0
                          : p == QLatin1String("Mes pasado") ? -1
                                                             : 1;
        // Moves from the first of the month, so a day such as the 31st is never cut to fit a
        // shorter month. On 31/03/2024 "Mes pasado" gives 01/02/2024 to 29/02/2024.
        const QDate primero = QDate(h.year(), h.month(), 1).addMonths(salto);
        rango(primero, primero.addMonths(1).addDays(-1));
    } else if (p.contains(QStringLiteral("o más")))
        m_desde = p.section(QLatin1Char(' '), 0, 0).toInt();
    else if (p.startsWith(QLatin1String("Menores de")) || p.startsWith(QLatin1String("Menos de")))
        m_hasta = p.section(QLatin1Char(' '), 2, 2).toInt() - 1;
    else if (p.endsWith(QStringLiteral("año")) || p.endsWith(QStringLiteral("años")))
        m_desde = p.section(QLatin1Char(' '), 0, 0).toInt();

    // With this entry both limits are still invalid here, so recalcula leaves Condicion empty
    // until Valida reads the edits.
    const bool typed = p == kIndicar;
    for (QWidget *w :
         std::initializer_list<QWidget *>{MaskEditD, MaskEditH, LabelDesde, LabelHasta})
        w->setEnabled(typed);
    recalcula();
}

void TFramePeriodoVer::recalcula()
{
    Condicion.clear();
    const int modo = ComboBoxMas->currentIndex();
    const QString textoModo = ComboBoxMas->currentText();
    // Written before the mode is tested, so the legend names the mode even for "Ninguna", when
    // there is no condition.
    Leyenda = m_caption + QStringLiteral(": ") + textoModo + QLatin1Char(' ') +
              (indicarValores()
                   ? TextoMascara(MaskEditD) + QStringLiteral(" - ") + TextoMascara(MaskEditH)
                   : ComboBoxPer->currentText());
    if (modo <= 0)
        return;
    const db::Dialect d = DialectoDatos();
    const bool hayD = m_desde.isValid(), hayH = m_hasta.isValid();
    if (textoModo == QStringLiteral("Cumpleaños") || textoModo == QLatin1String("Expedido")) {
        // The same formula as numeroDia, computed by the database, so that days are compared
        // whatever their year.
        const QString expr = QStringLiteral("(") + db::sql::month(d, m_campo) +
                             QStringLiteral("-1) * 31 + ") + db::sql::day(d, m_campo);
        const QString nD = hayD ? QString::number(numeroDia(m_desde.toDate())) : QString();
        const QString nH = hayH ? QString::number(numeroDia(m_hasta.toDate())) : QString();
        // From 29/12 to 04/01 the numbers are 370 and 4. No day is both at least 370 and at most
        // 4, so the two tests are joined with OR, in brackets to keep them together among the
        // other AND conditions.
        if (hayD && hayH && nD.toInt() > nH.toInt()) {
            // A week across the new year: the days to the end of December or from January.
            Condicion = QStringLiteral(" AND (") + nD + QStringLiteral(" <= ") + expr +
                        QStringLiteral(" OR ") + nH + QStringLiteral(" >= ") + expr +
                        QStringLiteral(")");
            return;
        }
        // In the normal order, both limits are inclusive; a single day has the same number on both
        // sides, which amounts to equality.
        if (hayD)
            Condicion += QStringLiteral(" AND ") + nD + QStringLiteral(" <= ") + expr;
        if (hayH)
            Condicion += QStringLiteral(" AND ") + nH + QStringLiteral(" >= ") + expr;
    } else if (modo == 2) {
        // Whole years before today.
        if (hayD)
            Condicion += QStringLiteral(" AND ") + m_campo + QStringLiteral("<=") +
                         FechaSQL(hoy().addYears(-m_desde.toInt()), d);
        // One year more than the limit and a strict comparison, so that the last age counts in
        // full. With today 10/05/2024 and a limit of 17, the date must be after 10/05/2006; "18
        // años o más" takes that day and earlier ones, so the two groups meet without overlap.
        if (hayH)
            Condicion += QStringLiteral(" AND ") + m_campo + QStringLiteral(">") +
                         FechaSQL(hoy().addYears(-(m_hasta.toInt() + 1)), d);
    } else {
        if (hayD)
            Condicion += QStringLiteral(" AND ") + m_campo + QStringLiteral(">=") +
                         (m_conHora ? FechaHoraSQL(QDateTime(m_desde.toDate(), QTime(0, 0, 0)), d)
                                    : FechaSQL(m_desde.toDate(), d));
        // For a field with a time the limit is the last second of the day; midnight would leave
        // out nearly all of the final day.
        if (hayH)
            Condicion +=
                QStringLiteral(" AND ") + m_campo + QStringLiteral("<=") +
                (m_conHora ? FechaHoraSQL(QDateTime(m_hasta.toDate(), QTime(23, 59, 59)), d)
                           : FechaSQL(m_hasta.toDate(), d));
    }
}

// Reads one edit according to the mode: a date in modes 1 and 3, a number of years in mode 2. Use
// valor only when the result is true, because it may have been written on failure too.
bool TFramePeriodoVer::leeValor(QLineEdit *edit, QVariant &valor) const
{
    const QString t = TextoMascara(edit);
    const int modo = ComboBoxMas->currentIndex();
    if (modo == 1) {
        QDate d;
        if (!diaMes(t, &d))
            return false;
        // The date carries the year 2000 given by diaMes; only its day and month are used
        // afterwards.
        if (m_tipo != Alta) { // a day of any year
            valor = d;
            return true;
        }
        // A registration day typed without a year: the current year (the last day of February
        // when 29/02 is not a day of it).
        QDate enAnio(hoy().year(), d.month(), d.day());
        if (!enAnio.isValid())
            enAnio = QDate(hoy().year(), d.month(), 1).addMonths(1).addDays(-1);
        valor = enAnio;
        return true;
    }
    if (modo == 2) {
        bool ok = false;
        const int n = t.toInt(&ok);
        valor = n;
        // An empty edit does not convert, so both ages have to be filled in; 0 is accepted.
        return ok && n >= 0;
    }
    QDate d;
    valor = QVariant();
    if (!sys::parseDate(t, &d))
        return false;
    valor = d;
    return true;
}

// Checks and applies typed limits. For a listed period there is nothing to read, since
// alCambiarPeriodo has already set the results. A false return leaves m_desde, m_hasta and the
// condition as they were, so the caller must not go on with them.
bool TFramePeriodoVer::Valida()
{
    if (!indicarValores())
        return true;
    QVariant d, h;
    const bool okD = leeValor(MaskEditD, d);
    // The second edit is read only if the first is good, so okD alone tells which one to point at.
    if (!okD || !leeValor(MaskEditH, h)) {
        QLineEdit *mal = okD ? MaskEditH : MaskEditD;
        mal->setFocus();
        ui::error(m_caption + (okD ? QStringLiteral(": El valor <Hasta> no es válido.")
                                   : QStringLiteral(": El valor <Desde> no es válido.")),
                  this);
        return false;
    }
    bool alReves = false;
    // The texts are parsed again because leeValor may have moved 29/02 to 28/02: in 2025, 29/02 to
    // 28/02 would look like a single day, but here it is refused as reversed. A typed range across
    // the new year, such as 28/12 to 04/01, is refused as well.
    if (ComboBoxMas->currentIndex() == 1) {
        // Day and month compared within one leap year.
        QDate a, b;
        diaMes(TextoMascara(MaskEditD), &a);
        diaMes(TextoMascara(MaskEditH), &b);
        alReves = a > b;
    } else if (ComboBoxMas->currentIndex() == 2) {
        alReves = d.toInt() > h.toInt();
    } else {
        alReves = d.toDate() > h.toDate();
    }
    if (alReves) {
        MaskEditD->setFocus();
        ui::error(m_caption + QStringLiteral(": El valor <Desde> no puede ser mayor que el valor "
                                             "<Hasta>."),
                  this);
        return false;
    }
    if (ComboBoxMas->currentIndex() > 0) {
        // Stored only after every check has passed; recalcula then writes the condition from these
        // limits and the legend from the typed texts.
        m_desde = d;
        m_hasta = h;
        recalcula();
    }
    return true;
}
