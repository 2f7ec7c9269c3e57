/*
 * Turns the choice in a labelled drop-down list into a ready-made SQL fragment and a legend. The
 * derived constructors only hand a name, a label, a table of text and fragment pairs and a start
 * index to the base, which does the rest. Each change of the current item runs alCambiar, which
 * asks the virtual valoresDe for the fragment and stores it in Valores next to the item's text.
 * Filling the list and Limpia work with the combo's signals blocked, so they set or leave the
 * results themselves instead of going through alCambiar.
 */
#include "FrameFilHorCombos.h"

#include "platform/db/Dialect.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

// Connects the signal while the combo is still empty, so code that fills it later triggers
// alCambiar unless it blocks signals. The lambda calls alCambiar at signal time, after
// construction, and so reaches an overridden valoresDe.
TFrameFilHorCombo::TFrameFilHorCombo(const QString &nombre, const QString &etiqueta,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(nombre);
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(2, 2, 2, 2);
    caja->setSpacing(1);
    LabelMas = new QLabel(etiqueta, this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    ComboBoxMas = new QComboBox(this);
    ComboBoxMas->setObjectName(QStringLiteral("ComboBoxMas"));
    ComboBoxMas->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    caja->addWidget(LabelMas);
    caja->addWidget(ComboBoxMas);
    connect(ComboBoxMas, &QComboBox::currentIndexChanged, this, [this](int i) { alCambiar(i); });
}

TFrameFilHorCombo::TFrameFilHorCombo(const QString &nombre, const QString &etiqueta,
                                     const QList<QPair<QString, QString>> &items, int inicial,
                                     QWidget *parent)
    : TFrameFilHorCombo(nombre, etiqueta, parent)
{
    m_items = items;
    {
        // While blocked, alCambiar does not run and both results stay empty whatever inicial is.
        // That fits the values passed here, 0 and -1, which both mean no filter.
        const QSignalBlocker bloqueo(ComboBoxMas);
        for (const auto &item : items)
            ComboBoxMas->addItem(item.first);
        // Needed even for -1: the first item added to an empty combo becomes current by itself, so
        // index 0 would otherwise stay selected.
        ComboBoxMas->setCurrentIndex(inicial);
    }
}

// Clears the results directly because the blocked combo sends no change signal; other listeners of
// the combo are not told either. An empty combo gets -1.
void TFrameFilHorCombo::Limpia()
{
    const QSignalBlocker bloqueo(ComboBoxMas);
    ComboBoxMas->setCurrentIndex(ComboBoxMas->count() > 0 ? 0 : -1);
    Valores.clear();
    Texto.clear();
}

// Answers an index outside the table with an empty string. A frame built without a table therefore
// needs an override to publish anything.
QString TFrameFilHorCombo::valoresDe(int item) const
{
    return item >= 0 && item < m_items.size() ? m_items[item].second : QString();
}

void TFrameFilHorCombo::alCambiar(int item)
{
    // Covers both item 0 and -1, which the combo reports when nothing is selected. In the policy
    // state list, item 5 passes this test and publishes 'P','V' with the text "Propuesta y vigor
    // (P+V)".
    if (item <= 0) {
        Valores.clear();
        Texto.clear();
        return;
    }
    Valores = valoresDe(item);
    Texto = ComboBoxMas->itemText(item);
}

TFrameFilHorSinEstado::TFrameFilHorSinEstado(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilHorSinEstado"), QStringLiteral("Estado siniestro"),
                        {{"Todo", ""}, {"Abiertos (A)", "'A'"}, {"Cerrado (C)", "'C'"}}, -1, parent)
{
}

TFrameFilHorPerPago::TFrameFilHorPerPago(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilHorPerPago"), QStringLiteral("Período de pago"),
                        {{"Todos", ""},
                         {"Anual", "'A'"},
                         {"Semestral", "'S'"},
                         {"Cuatrimestral", "'C'"},
                         {"Trimestral", "'T'"},
                         {"Bimensual", "'B'"},
                         {"Mensual", "'M'"},
                         {"Único", "'U'"}},
                        0, parent)
{
}

TFrameFilHorEstPoliza::TFrameFilHorEstPoliza(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilHorEstPoliza"), QStringLiteral("Estado póliza"),
                        {{"Todo", ""},
                         {"Propuesta (P)", "'P'"},
                         {"Vigor (V)", "'V'"},
                         {"Suspendida (S)", "'S'"},
                         {"Anulada (A)", "'A'"},
                         {"Propuesta y vigor (P+V)", "'P','V'"}},
                        -1, parent)
{
}

TFrameFilHorTipRecibo::TFrameFilHorTipRecibo(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilHorTipRecibo"), QStringLiteral("Facturación"),
                        {{"Todo", ""},
                         {"P Producción", "'P'"},
                         {"C Cartera", "'C'"},
                         {"P+C Producción + cartera", "'P','C'"},
                         {"S Suplementos", "'S'"},
                         {"E Extornos", "'E'"}},
                        -1, parent)
{
}

TFrameFilHorEstRecibo::TFrameFilHorEstRecibo(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilHorEstRecibo"), QStringLiteral("Estado"),
                        {{"Todo", ""},
                         {"P Pendiente", "'P'"},
                         {"C Cobrado", "'C'"},
                         {"A Anulado", "'A'"},
                         {"L Liquidado", "'L'"},
                         {"B Baja", "'B'"},
                         {"P+C Pendiente + cobrado", "'P','C'"},
                         {"P+C+L Pendiente + cobrado + liquidado", "'P','C','L'"},
                         {"P+C+A Pendiente + cobrado + anulado", "'P','C','A'"},
                         {"C+L Cobrado + liquidado", "'C','L'"},
                         {"C+A Cobrado + anulado", "'C','A'"},
                         {"A+B Anulado + baja", "'A','B'"},
                         {"B+L Baja + liquidado", "'B','L'"}},
                        0, parent)
{
}

namespace {
// Flags are 0/1 integers in both databases, so they are compared with the dialect's literal.
QList<QPair<QString, QString>> itemsForCobro()
{
    // Read when the frame is built, and the conditions keep these literals for the frame's whole
    // life.
    const QString si = db::sql::boolLiteral(true), no = db::sql::boolLiteral(false);
    // Each condition brings its own AND, so it must follow an existing condition. The last one
    // wraps its OR in parentheses; without them the OR would also bypass the conditions placed
    // before it.
    return {{"Todo", ""},
            {"Cobro manual", "AND Cobrador <> 0"},
            {"Cobro compañía", "AND CobCia = " + si},
            {"Cobro compañía No banco", "AND CobBan = " + no + " AND CobCia = " + si},
            {"Cobro remesa banco", "AND CobBan = " + si + " AND CobCia = " + no},
            {"Cobro manual y remesa banco",
             "AND (Cobrador <> 0 OR (CobBan = " + si + " AND CobCia = " + no + "))"}};
}
} // namespace

TFrameFilHorForCobro::TFrameFilHorForCobro(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilHorForCobro"), QStringLiteral("Forma de cobro"),
                        itemsForCobro(), -1, parent)
{
}

TFrameFilComboBox::TFrameFilComboBox(QWidget *parent)
    : TFrameFilHorCombo(QStringLiteral("FrameFilComboBox"), QStringLiteral("Etiqueta"), parent)
{
}

// Ignores the base table and takes the last character of the item's text, unquoted: "Pendiente P"
// gives P. Item 0 never gets here, since alCambiar treats it as no filter whatever its text ends
// in.
QString TFrameFilComboBox::valoresDe(int item) const
{
    const QString texto = ComboBoxMas->itemText(item);
    return texto.isEmpty() ? QString() : texto.right(1);
}
