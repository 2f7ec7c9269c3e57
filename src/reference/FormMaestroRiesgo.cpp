/*
 * Adds a kind drop-down to the shared code-table form: its entries come from TiposRiesgo() when
 * the record area is built, and a new row starts with the kind given to the constructor.
 */
#include "reference/FormMaestroRiesgo.h"

#include "platform/db/Dataset.h"
#include "ui/FrameDBComboBoxHor.h"

#include <QGridLayout>
#include <algorithm>

TFormMaestroRiesgo::TFormMaestroRiesgo(const ParametrosMaestro &p, const QString &tipoInicial,
                                       QWidget *parent)
    : TFormMaestro(p, parent), m_tipoInicial(tipoInicial)
{
}

void TFormMaestroRiesgo::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FrameTipo = new TFrameDBComboBoxHor(this);
    FrameTipo->setObjectName(QStringLiteral("FrameTipo"));
    QStringList tipos = TiposRiesgo();
    // Compares by the user's locale, so accented letters sort where a reader expects them instead
    // of after z.
    std::sort(tipos.begin(), tipos.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    FrameTipo->Configura(dsMas, QStringLiteral("Tipo"), QStringLiteral("Tipo"), tipos);
    rejilla->addWidget(FrameTipo, fila++, 0, 1, 3);
}

void TFormMaestroRiesgo::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Tipo")).SetAsString(m_tipoInicial);
}
