#pragma once
// The claim report windows by insurer ("Informe siniestros compañías"), by sub-agent
// ("Informe siniestros sub/agentes") and by provider ("Informe siniestros proveedores"):
// criteria, the claims selected in a chosen order, the policy, receipts and claim of the
// selected row, and their print dialog. One window with the party of each as a declaration.

#include "platform/db/Database.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TComboCodigo;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace report {
class Report;
}
namespace ui {
class DBGrid;
}

enum class ParteInformeSin { Compania, Subagente, Proveedor };

// What sets the insurer, sub-agent and provider windows apart.
struct DeclaracionInformeSin
{
    QString nombre, titulo;
    int ayuda = 0;
    ParteInformeSin parte = ParteInformeSin::Compania;
    QString etiquetaParte;  // "C&ompañía" / "S&ub/agente" / "&Proveedor"
    QString lineaParte;     // "And sin.Compania=" / "And sin.Subagente=" / ...
    QString lineaTipo;      // "And prd.Tipo" / "And sin.Tipo"
    QString tituloImprimir; // the print dialog's caption
    QStringList informes;   // the kinds of the print dialog
    int ordenes = 7;        // the entries of "Ordenado" (the provider's adds "Proveedor")
};

class TFormSinInforme : public QWidget
{
    Q_OBJECT
public:
    TFormSinInforme(const DeclaracionInformeSin &decl, QWidget *parent = nullptr);
    ~TFormSinInforme() override;

    const DeclaracionInformeSin &declaracion() const { return m_decl; }
    db::Query &consulta() const { return *m_consulta; }
    bool Seleccionada() const;
    int NumeroSiniestros() const { return m_numero; }

    void Nuevo();
    void Selecciona();
    // Re-sorts an open selection by the window's order; the criteria stay.
    void CambiaOrden();
    // Replaces the order line (grouped lists put their group first) and reopens the query.
    void OrdenaPor(const QString &lineaOrden);
    QString LineaOrden(int orden) const;
    void Poliza();
    void Recibos();
    void Siniestro();
    void Imprimir();

    // The criteria as the lists' legends print them.
    QString Situacion() const;
    QString Tipo() const;
    QString FechaTexto(int i) const; // 0..5: loss from/to, opening from/to, closing from/to
    QString ClaveTexto() const;
    int ParteCodigo() const;
    QString ParteNombre() const;

    TComboCodigo *ComboParte, *ComboClave;
    QComboBox *ComboTipo, *ComboSit, *ComboOrden;
    QLineEdit *EditFecha[6];
    ui::DBGrid *Grid;
    QLabel *LabelRiesgo, *LabelMatRef, *LabelLugar, *LabelNumero;
    QPushButton *ButtonCerrar, *ButtonImprimir, *ButtonAyuda, *ButtonSeleccionar, *ButtonNuevo,
        *ButtonPoliza, *ButtonRecibos, *ButtonSiniestro;
    db::DataSource *Fuente;

private:
    void muestraActual();
    DeclaracionInformeSin m_decl;
    std::unique_ptr<db::Query> m_consulta;
    db::Params m_params;
    int m_numero = 0;
};

class TFormSinCompania : public TFormSinInforme
{
    Q_OBJECT
public:
    explicit TFormSinCompania(QWidget *parent = nullptr);
};

class TFormSinSubAgente : public TFormSinInforme
{
    Q_OBJECT
public:
    explicit TFormSinSubAgente(QWidget *parent = nullptr);
};

class TFormSinProveedor : public TFormSinInforme
{
    Q_OBJECT
public:
    explicit TFormSinProveedor(QWidget *parent = nullptr);
};

// The print dialog of the claim report windows: the kind of list, the window's order, print
// and preview.
class TFormSinCiaImprimir : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSinCiaImprimir(TFormSinInforme &ventana, QWidget *parent = nullptr);
    // Prints (printer set-up first) or previews the chosen kind; the window gets its order
    // and its grid back whatever happens.
    void Imprime(bool previsualizar);

    QComboBox *ComboInforme, *ComboOrden;
    QPushButton *ButtonCerrar, *ButtonImprimir, *ButtonAyuda, *ButtonPrevisualizar;
    // Tests: receives the report, not yet prepared, instead of the printer or the preview.
    std::function<void(report::Report &)> Destino;

private:
    TFormSinInforme &m_ventana;
};

using TFormSinSubImprimir = TFormSinCiaImprimir;
using TFormSinProImprimir = TFormSinCiaImprimir;
