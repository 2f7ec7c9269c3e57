#pragma once
// The opposing party of a claim: its insurer and handler, its policy and claim numbers, its
// risk, its policyholder and driver, its account of the loss and its workshop and adjuster;
// kept in a modal window opened from the claim.

#include "ui/FormRegistro.h"

class QGroupBox;
class QLabel;
namespace ui {
class DBEdit;
}

class TFormSiniestroContrario : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormSiniestroContrario(QWidget *parent = nullptr);

    // "Apellidos, Nombre", or the surnames alone without a first name.
    static QString NombreCompleto(const QString &apellidos, const QString &nombre);
    // Copies the policyholder into the driver when a new party of a motor claim has no
    // driver yet (entering the driver's group).
    void CopiaTomadorAConductor();
    QString TipoProducto() const; // the claim's product kind

    QGroupBox *GroupTomador = nullptr, *GroupConductor = nullptr;
    QLabel *LabelMatRef = nullptr, *LabelTaller = nullptr;
    ui::DBEdit *DBEditPoliza = nullptr, *DBEditNifTom = nullptr, *DBEditNifCond = nullptr;

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    bool ConfirmaBorrado() override;
    QString TextoTitulo() override;
    QWidget *PrimerControl() override;

private:
    void SegunTipo();
};

// The party window, modal: a new party of a claim (its code after the first save, else 0),
// or a party by its code.
int NuevoSiniestroContrario(int siniestro);
int AbreSiniestroContrario(int codigo);
// Deletes a party under the window's rules (register guard, questions); true when deleted.
bool EliminaSiniestroContrario(int codigo, QWidget *parent = nullptr);
