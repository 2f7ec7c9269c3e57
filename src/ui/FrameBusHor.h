#pragma once
// The search strip of a browse window over one table: a search-by box naming the order and
// an incremental search text that moves to the nearest record in that order.

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class Table;
}

class TFrameBusHor : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameBusHor(QWidget *parent = nullptr);

    // The host's table and the fields offered, shown by their display labels; the first is
    // chosen at once. The first orders by its field, the others by the index of their name.
    void Configura(db::Table *tabla, const QStringList &campos);
    // The field of the order chosen.
    QString Campo() const { return m_campo; }

    QLabel *LabelBusca;
    QComboBox *ComboBoxBus;
    QLineEdit *EditBus;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void eligeOrden(int indice);
    void busca(const QString &texto);

    db::Table *m_tabla = nullptr;
    QStringList m_campos;
    QString m_campo;
};
