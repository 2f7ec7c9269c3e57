/*
 * Binds a drop-down of readable names to a coded database field. Configura does the work twice
 * over: it gives the field a text callback that maps value to name, and it hands the same pairs to
 * the combo for editing.
 */
#include "FrameDBComboBoxHor.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBComboBox.h"

#include <QLabel>
#include <QVBoxLayout>

TFrameDBComboBoxHor::TFrameDBComboBoxHor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBComboBoxHor"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(1);
    LabelEti = new QLabel(this);
    LabelEti->setObjectName(QStringLiteral("LabelEti"));
    AdvDBComboBoxMas = new ui::DBComboBox(this);
    AdvDBComboBoxMas->setObjectName(QStringLiteral("AdvDBComboBoxMas"));
    AdvDBComboBoxMas->setMaxVisibleItems(16);
    caja->addWidget(LabelEti);
    caja->addWidget(AdvDBComboBoxMas);
    setMinimumWidth(129);
}

void TFrameDBComboBoxHor::Configura(db::DataSource *fuente, const QString &campo,
                                    const QString &caption, const QStringList &pares)
{
    m_campo = campo;
    m_pares = pares;
    // The field shows the name of its value (the last pair that has it; none: nothing).
    if (fuente && fuente->dataset())
        if (db::Field *f = fuente->dataset()->FindField(campo)) {
            // The callback keeps its own copy of the pairs, because the field can call it after
            // this frame is gone.
            const QStringList lista = pares;
            f->OnGetText = [lista](const db::Field &c) {
                const QString valor = c.AsString();
                QString nombre;
                for (const QString &p : lista) {
                    // For "Activo=A" the sign is at 6, so the value "A" is compared and "Activo"
                    // returned. The pair "=" matches an empty value and gives an empty name.
                    const int igual = p.indexOf('=');
                    if (igual >= 0 && p.mid(igual + 1) == valor)
                        nombre = p.left(igual);
                }
                return nombre;
            };
        }
    LabelEti->setText(caption);
    AdvDBComboBoxMas->setNameValueItems(pares);
    AdvDBComboBoxMas->setDataSource(fuente);
    AdvDBComboBoxMas->setDataField(campo);
}

void TFrameDBComboBoxHor::SoloLectura(bool flag)
{
    // The style sheet sets the background explicitly in both states, so switching back restores
    // white.
    AdvDBComboBoxMas->setEnabled(!flag);
    AdvDBComboBoxMas->setStyleSheet(flag ? QStringLiteral("QComboBox { background: silver; }")
                                         : QStringLiteral("QComboBox { background: white; }"));
}
