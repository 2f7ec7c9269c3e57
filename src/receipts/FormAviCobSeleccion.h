#pragma once
// The receipt selection of a payment notice "Aviso de cobro · Selección".

#include "receipts/AvisoCobro.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TCamposSeleccionRecibos;

class TFormAviCobSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAviCobSeleccion(QWidget *parent = nullptr);

    // The condition of the criteria filled; false (with the message) when no receipt type is
    // ticked.
    bool Aceptar();
    CondicionSeleccion Condicion() const { return m_condicion; }

    QComboBox *ComboSubagente, *ComboCompania;
    QLineEdit *EditEfectoDesde, *EditEfectoHasta, *EditCargoDesde, *EditCargoHasta;
    QCheckBox *CheckAviCobro, *CheckCobCia, *CheckCobBan;
    QCheckBox *CheckProduccion, *CheckCartera, *CheckExtornos, *CheckSuplementos;
    QPushButton *BAceptar, *BCerrar;

private:
    TCamposSeleccionRecibos *m_campos;
    CondicionSeleccion m_condicion;
};

// Shows the selection; the condition, empty when it was closed without "&Acept.".
CondicionSeleccion SeleccionaRecibosAviso(QWidget *parent = nullptr);
