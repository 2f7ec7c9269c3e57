#pragma once
// The rows every receipt selection dialog begins with, on rows 0 to 3 of its grid:
// "Sub/agente o cobrador" and "Compañía" drop-downs (Enter opens their pick list, Escape
// empties them) and the "F. efecto" and "Fecha Cargo" ranges.

#include <QDate>
#include <QObject>

class QComboBox;
class QGridLayout;
class QLineEdit;

class TCamposSeleccionRecibos : public QObject
{
public:
    // estados: the sub-agent states offered ("A", or "A" and "M").
    TCamposSeleccionRecibos(QGridLayout *g, const QStringList &estados, QObject *parent);

    // Fills the six criteria every selection shares (an incomplete date is open).
    template <class Criterios> void Lee(Criterios &c) const
    {
        c.subagente = subagente();
        c.compania = compania();
        c.efectoDesde = fecha(EditEfectoDesde);
        c.efectoHasta = fecha(EditEfectoHasta);
        c.cargoDesde = fecha(EditCargoDesde);
        c.cargoHasta = fecha(EditCargoHasta);
    }

    QComboBox *ComboSubagente, *ComboCompania;
    QLineEdit *EditEfectoDesde, *EditEfectoHasta, *EditCargoDesde, *EditCargoHasta;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int subagente() const;
    int compania() const;
    static QDate fecha(const QLineEdit *e);
    QString m_filtroSubagente; // the pick list's filter: "Estado='A' Or Estado='M'"
};
