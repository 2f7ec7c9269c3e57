#pragma once
// The one-value criterion of the query-builder windows: a fixed list of code=text pairs; any
// item but the first gives " AND field='code'" and a legend "caption: text".

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;

class TFrameComboBoxVer : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameComboBoxVer(QWidget *parent = nullptr);

    // pares: "code=text" in the order shown; defecto: the text of the item Limpia selects.
    void Configura(const QString &caption, const QString &campo, const QStringList &pares,
                   const QString &defecto);
    void Limpia();
    // A change of the selected item: recomputes the condition and the legend.
    void ComboBoxMasChange();

    QString Condicion, Leyenda;

    QLabel *LabelMas = nullptr;
    QComboBox *ComboBoxMas = nullptr;

private:
    QString m_campo, m_defecto;
    QStringList m_codigos;
};
