#pragma once
// The receipt selection of a bank remittance "Recibos banco · Selección": sub-agent, insurer,
// effect and charge dates, the policy's bank entity and the receipt types; and the small
// destination dialog of the Norma 19 file.

#include "receipts/Remesa.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TCamposSeleccionRecibos;

class TFormRecBanSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRecBanSeleccion(QWidget *parent = nullptr);

    // The condition of the criteria filled; false (with the message) when none of the
    // receipt types is ticked.
    bool Aceptar();
    CondicionSeleccion Condicion() const { return m_condicion; }

    QComboBox *ComboSubagente, *ComboCompania;
    QLineEdit *EditEfectoDesde, *EditEfectoHasta, *EditCargoDesde, *EditCargoHasta, *EditEntidad;
    QCheckBox *CheckProduccion, *CheckCartera, *CheckSuplementos;
    QPushButton *BAceptar, *BCerrar, *BAyuda;

private:
    TCamposSeleccionRecibos *m_campos;
    CondicionSeleccion m_condicion;
};

// Shows the selection; the condition, empty when it was closed without "&Acept.".
CondicionSeleccion SeleccionaRecibosRemesa(QWidget *parent = nullptr);

// The destination dialog "Recibos domiciliados"; the path, empty unless "&Gen." closed it.
QString SeleccionaDestinoRemesa(const QString &propuesto, QWidget *parent = nullptr);
