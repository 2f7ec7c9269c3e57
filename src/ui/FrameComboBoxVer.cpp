/*
 * Offers a fixed list of choices and turns the selected one into an SQL fragment and a readable
 * legend. Configura loads the list without touching Condicion or Leyenda, so Limpia has to follow
 * it to select the default and rebuild both.
 */
#include "FrameComboBoxVer.h"

#include "platform/db/Dialect.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TFrameComboBoxVer::TFrameComboBoxVer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameComboBoxVer"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(2, 2, 2, 2);
    caja->setSpacing(1);
    LabelMas = new QLabel(this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    ComboBoxMas = new QComboBox(this);
    ComboBoxMas->setObjectName(QStringLiteral("ComboBoxMas"));
    ComboBoxMas->setMaxVisibleItems(20);
    caja->addWidget(LabelMas);
    caja->addWidget(ComboBoxMas);
    connect(ComboBoxMas, &QComboBox::currentIndexChanged, this, [this] { ComboBoxMasChange(); });
}

void TFrameComboBoxVer::Configura(const QString &caption, const QString &campo,
                                  const QStringList &pares, const QString &defecto)
{
    LabelMas->setText(caption);
    m_campo = campo;
    m_defecto = defecto;
    m_codigos.clear();
    // Filling the combo moves its current index; the blocker keeps ComboBoxMasChange from running
    // on a half-built list.
    const QSignalBlocker bloqueo(ComboBoxMas);
    ComboBoxMas->clear();
    for (const QString &par : pares) {
        const int igual = par.indexOf(QLatin1Char('='));
        // A pair without "=" gives -1 here, and then the whole string serves as both code and
        // text.
        m_codigos << par.left(igual);
        ComboBoxMas->addItem(par.mid(igual + 1));
    }
}

void TFrameComboBoxVer::Limpia()
{
    {
        const QSignalBlocker bloqueo(ComboBoxMas);
        // An unknown default gives index -1, which means no condition.
        ComboBoxMas->setCurrentIndex(ComboBoxMas->findText(m_defecto));
    }
    ComboBoxMasChange();
}

void TFrameComboBoxVer::ComboBoxMasChange()
{
    Condicion.clear();
    Leyenda.clear();
    const int i = ComboBoxMas->currentIndex();
    if (i <= 0 || i >= m_codigos.size())
        return;
    Condicion =
        QStringLiteral(" AND ") + m_campo + QLatin1Char('=') + db::sql::quoted(m_codigos[i]);
    Leyenda = LabelMas->text() + QStringLiteral(": ") + ComboBoxMas->itemText(i);
}
