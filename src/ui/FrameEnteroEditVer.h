#pragma once
// The integer-range criterion of the query-builder windows: "Desde" and "Hasta" both given,
// published as " AND field>=n AND field<=m".

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

class TFrameEnteroEditVer : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameEnteroEditVer(QWidget *parent = nullptr);

    void Configura(const QString &caption, const QString &campo);
    void Limpia();
    // True when the condition may be used: both edits empty, or two whole numbers in order.
    bool Valida();

    QString Condicion;

    QLabel *LabelMas = nullptr;
    QLineEdit *EditD = nullptr;
    QLineEdit *EditH = nullptr;

private:
    QString m_campo;
};
