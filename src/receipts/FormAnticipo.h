#pragma once
// Advances: money that the broker pays in advance to an insurer or a provider, against a
// receipt or in general, each posted as "SAN". The window lists every advance; the dialog
// adds or changes an advance of a receipt and moves the receipt's advanced amount.

#include "receipts/FormMovimientoCaja.h"

class TComboCodigo;
class TFrameDBLookupComboBox;

class TFormAnticipo : public TFormMovimientoCaja
{
    Q_OBJECT
public:
    explicit TFormAnticipo(QWidget *parent = nullptr);

    TComboCodigo *ComboCompania = nullptr, *ComboProveedor = nullptr;

    QString TextoFiltro() const override;

protected:
    void ConstruyeFiltros(QGridLayout *l) override;
    QList<ui::GridColumn> Columnas() const override;
    void CamposCalculados(db::Table &t) override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ConfiguraCampos(db::Table &t) override;
    void CompruebaGuardar(db::Dataset &ds) override;
    bool Contabiliza(db::Dataset &ds) override;
    void LimpiaFiltros() override;
    void Imprime(int codigo, const QString &filtro) override;
    void Elipsis(const QString &campo) override;
};

class TFormDialogoAnticipo : public TFormDialogoMovimiento
{
    Q_OBJECT
public:
    explicit TFormDialogoAnticipo(QWidget *parent = nullptr);

    TFrameDBLookupComboBox *FrameCompania = nullptr, *FrameProveedor = nullptr;
    void SoloLecturaPartes(bool on);

protected:
    void ConstruyeLookups(QGridLayout *l) override;
    void NuevoRegistro(db::Dataset &ds) override;
    bool CompruebaRecibo() override;
    void CompruebaCampos() override;
    void ActualizaRecibo() override;
    bool Contabiliza() override;

private:
    int m_compania = 0, m_proveedor = 0; // the receipt's, when found
    bool m_recibo = false;
};

extern QPointer<TFormAnticipo> FormAnticipo;

void VentanaAnticipos(int codigo);
int AbreAnticipo(int codigo);
int NuevoAnticipoRecibo(int recibo, int compania, int proveedor, Money importe);
int AbreAnticipoRecibo(int codigo);
