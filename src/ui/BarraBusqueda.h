#pragma once
// The search strip of the browse-and-edit windows that walk one table a record at a time:
// first, previous, next and last (also Alt+Home, Alt+PgUp, Alt+PgDn, Alt+End on the host
// window), the "&Buscar" text and the order list. Moving first asks the window's
// pending-edit prompt; the order and the search are the window's.

#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace db {
class Dataset;
}

class TBarraBusqueda : public QWidget
{
    Q_OBJECT
public:
    // anfitrion: the window whose Alt shortcuts move; puedeMover: the pending-edit prompt.
    TBarraBusqueda(QWidget *anfitrion, db::Dataset *ds, const QStringList &ordenes,
                   std::function<bool()> puedeMover);

    QPushButton *BotonPrimero, *BotonAnterior, *BotonSiguiente, *BotonUltimo;
    QLineEdit *EditBuscar;
    QComboBox *ComboOrden;

    // What the window does on a new order (the search text has been emptied) and on a
    // typed search text (not empty).
    std::function<void(int orden)> alOrdenar;
    std::function<void(const QString &texto)> alBuscar;
    // Entering the search text or the order list runs the prompt; on its Cancel the focus
    // goes here.
    QWidget *focoAlCancelar = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void mueve(const std::function<void()> &f);
    db::Dataset *m_ds;
    std::function<bool()> m_puedeMover;
};
