#pragma once
// Payments on account: money that a sub-agent or collector hands to the broker, against a
// receipt or in general, each posted as "SEN". The window lists every payment; the dialog
// adds or changes a payment of a receipt and moves the receipt's paid amount and situations.

#include "receipts/FormMovimientoCaja.h"

class QCheckBox;
class TComboCodigo;
class TFrameDBLookupComboBox;

class TFormEntrega : public TFormMovimientoCaja
{
    Q_OBJECT
public:
    explicit TFormEntrega(QWidget *parent = nullptr);

    QCheckBox *CheckBoxLiq = nullptr; // three states: grey no condition
    TComboCodigo *ComboSubagente = nullptr, *ComboCliente = nullptr;

    QString TextoFiltro() const override;

protected:
    void ConstruyeFiltros(QGridLayout *l) override;
    QList<ui::GridColumn> Columnas() const override;
    void CamposCalculados(db::Table &t) override;
    void NuevoRegistro(db::Dataset &ds) override;
    void CompruebaGuardar(db::Dataset &ds) override;
    bool Contabiliza(db::Dataset &ds) override;
    void LimpiaFiltros() override;
    void Imprime(int codigo, const QString &filtro) override;
    void Elipsis(const QString &campo) override;
    bool BuscaEspecial(const QString &indice, const QString &texto) override;
};

class TFormDialogoEntrega : public TFormDialogoMovimiento
{
    Q_OBJECT
public:
    explicit TFormDialogoEntrega(QWidget *parent = nullptr);

    TFrameDBLookupComboBox *FrameCliente = nullptr, *FrameCobrador = nullptr;
    void SoloLecturaPartes(bool on);

protected:
    void ConstruyeLookups(QGridLayout *l) override;
    void NuevoRegistro(db::Dataset &ds) override;
    bool CompruebaRecibo() override;
    void CompruebaCampos() override;
    void ActualizaRecibo() override;
    bool Contabiliza() override;

private:
    int m_subAgente = 0, m_cobrador = 0; // the receipt's, when found
    bool m_recibo = false;
};

// The window that is open (MDI or modal), for the list report's legend.
extern QPointer<TFormEntrega> FormEntrega;

// Single MDI window, positioned on a payment (0: none).
void VentanaEntregas(int codigo);
// A modal instance positioned on a payment; returns 0.
int AbreEntrega(int codigo);
// The dialog on a new payment of a receipt; returns the modal result.
int NuevaEntregaRecibo(int recibo, int cliente, int subagente, Money importe);
int AbreEntregaRecibo(int codigo);
