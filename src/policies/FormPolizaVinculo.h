#pragma once
// The policy link window: a named group of policies, its member policies and the annual
// premium of those in force.

#include "ui/FormRegistro.h"

class QLineEdit;

namespace db {
class Query;
}
namespace ui {
class DBDateEdit;
class DBGrid;
class DBMemo;
} // namespace ui

// Keeps one link and its members; members are written at once, outside the link's save.
class TFormPolizaVinculo : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormPolizaVinculo(QWidget *parent = nullptr);
    ~TFormPolizaVinculo() override;

    // Brings the window of that link forward or opens it; code 0 opens a new link.
    static void CreaConCodigo(QWidget *owner, int codigo);

    std::unique_ptr<db::Query> qMas; // the members, with their policy, holder and insurer
    db::DataSource *dsDet = nullptr;
    QWidget *TabSheetPolizas = nullptr;
    ui::DBGrid *DBGridDet = nullptr;
    ui::DBEdit *DBEditTitulo = nullptr;
    ui::DBDateEdit *DBDateEditFecha = nullptr;
    ui::DBMemo *DBMemoNota = nullptr;
    QLineEdit *EditPrimas = nullptr; // "Primas en vigor"
    ui::Action *ActionIncluir = nullptr, *ActionExcluir = nullptr, *ActionExcluirTodas = nullptr,
               *ActionAbrirPoliza = nullptr;

    // The annual total of the members in force.
    double PrimasEnVigor() const;

    void IncluirPoliza(int poliza); // 0: asks for one
    void ExcluirPoliza();
    void ExcluirTodas();
    void AbrirPoliza();

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    QList<CampoRequerido> Requeridos() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    void RefrescaListas() override;
    void CierraListas() override;
    void AntesDeBorrar() override;
    void DespuesDeConfirmar(bool nuevo) override;
    QList<report::ReportClass> Informes() override;
    QWidget *PrimerControl() override;
    QString TextoTitulo() override;
    void showEvent(QShowEvent *e) override;

private:
    void abreMiembros();
    void calculaPrimas();
    void habilitaMiembros();
    int vinculo() const;
    bool m_mostrada = false;
};

// Openers of the link window.
void NuevoVinculoPoliza();
void AbreVinculoPoliza(int codigo);
int NuevoVinculoPolizaModal();
int AbreVinculoPolizaModal(int codigo);
