#pragma once
// The insured-object record window: an object of one of fourteen kinds belonging to a
// client, its kind's panel of data, its composed description, the policies that cover it and
// its stored documents; a person or organisation object writes its data back to the client.

#include "ui/FormRegistro.h"

#include <QMap>

class TFrameDBEditLU;
class QGroupBox;
class QLabel;
namespace db {
class Query;
}
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBText;
} // namespace ui

class TFormPatrimonio : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormPatrimonio(QWidget *parent = nullptr);
    ~TFormPatrimonio() override;

    TFrameDBEditLU *FrameCliente = nullptr, *FramePropietario = nullptr;
    ui::DBComboBox *DBComboBoxTipo = nullptr, *DBComboBoxClase = nullptr,
                   *DBComboBoxEstado = nullptr, *DBComboBoxUso = nullptr,
                   *DBComboBoxCivil = nullptr;
    ui::DBEdit *DBEditPatrimonio = nullptr, *DBEditMatRef = nullptr, *DBEditValor = nullptr,
               *DBEditDescripcion = nullptr;
    ui::DBDateEdit *DBDateEditAlta = nullptr, *DBDateEditCreado = nullptr,
                   *DBDateEditCaduca = nullptr, *DBDateEditIT = nullptr;
    QLabel *LabelPatrimonio = nullptr, *LabelMatRef = nullptr, *LabelClase = nullptr,
           *LabelCreado = nullptr;
    // The kind panels by name: "persona", "organizacion", "vehiculo", "inmueble",
    // "embarcacion", "direccion".
    QMap<QString, QGroupBox *> Paneles;
    std::unique_ptr<db::Query> qPol;
    ui::DBGrid *DBGridPol = nullptr;
    QWidget *TabSheetPolizas = nullptr;

    // Data of the client copied into the object (its kind, client or both changed).
    void RellenaDesdeCliente();
    void MuestraPanelesTipo();
    void ComponeDescripcion();
    // A new object copied from another (no generated key, no dates of its own).
    void CopiaDe(int patrimonio);
    // Whether a control of the window shows now for its kind.
    bool Visible(QWidget *w) const;

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ReglasEntidad() override;
    void DespuesDeGuardar() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    QWidget *PrimerControl() override;
    QString TextoTitulo() override;

private:
    void ConstruyeCabecera();
    void ConstruyePaneles();
    void ConstruyePolizas();
    void Estado();
    QString NombreCliente();
    bool m_rellenando = false;
    int m_clienteNombre = -1;
    QString m_nombreCliente;
};

// Openers of the insured-object window.
void NuevoPatrimonio();
void AbrePatrimonio(int id);
void DuplicaPatrimonio(int id);
int NuevoPatrimonioModal(int cliente, const QString &tipo);
int AbrePatrimonioModal(int id);

// The classes of an object kind as "text=value" pairs in the order shown.
QStringList ClasesPatrimonio(QChar tipo);
// The "text=value" list of an attribute column ("VehiculoCombustible"); empty for a column
// without one.
QStringList AtributoPatrimonio(const QString &campo);
