#pragma once
// The code combos of the report windows: a labelled list of fixed choices, each publishing
// a list of quoted codes (or, for the collection form, a whole condition) and its text.
// Item 0 means no filter.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

// The shared shape: label, drop-down list and the item -> Valores table.
class TFrameFilHorCombo : public QWidget
{
    Q_OBJECT
public:
    // Selects item 0 and empties both results.
    void Limpia();

    QString Valores; // "'P','V'"; for the collection form "AND Cobrador <> 0" and the like
    QString Texto;   // the chosen item's text

    QLabel *LabelMas = nullptr;
    QComboBox *ComboBoxMas = nullptr;

protected:
    // items: text and Valores of each item (item 0 publishes nothing); inicial: the item
    // selected at creation, -1 for none until Limpia.
    TFrameFilHorCombo(const QString &nombre, const QString &etiqueta,
                      const QList<QPair<QString, QString>> &items, int inicial, QWidget *parent);
    TFrameFilHorCombo(const QString &nombre, const QString &etiqueta, QWidget *parent);
    virtual QString valoresDe(int item) const;

private:
    void alCambiar(int item);
    QList<QPair<QString, QString>> m_items;
};

// Claim state.
class TFrameFilHorSinEstado : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilHorSinEstado(QWidget *parent = nullptr);
};

// Payment periodicity.
class TFrameFilHorPerPago : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilHorPerPago(QWidget *parent = nullptr);
};

// Policy state.
class TFrameFilHorEstPoliza : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilHorEstPoliza(QWidget *parent = nullptr);
};

// Receipt billing kind.
class TFrameFilHorTipRecibo : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilHorTipRecibo(QWidget *parent = nullptr);
};

// Receipt state (hosts relabel it per side).
class TFrameFilHorEstRecibo : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilHorEstRecibo(QWidget *parent = nullptr);
};

// Collection form: Valores is a condition of its own, appended unchanged by the host.
class TFrameFilHorForCobro : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilHorForCobro(QWidget *parent = nullptr);
};

// A combo whose items the host sets, each ending in its one-letter code: Valores is that
// letter (the host compares it itself).
class TFrameFilComboBox : public TFrameFilHorCombo
{
    Q_OBJECT
public:
    explicit TFrameFilComboBox(QWidget *parent = nullptr);

protected:
    QString valoresDe(int item) const override;
};
