#pragma once
// A claim payment: what was paid in the course of a claim, whether it is reclaimed from the
// insurer or provider and credited to the claim's sub-agent (each side pending or settled),
// its "SPS" journal entry, and its window.

#include "ui/FormRegistro.h"

class TFrameDBLookupComboBox;
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
} // namespace ui

class TFormSiniestroPago : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormSiniestroPago(QWidget *parent = nullptr);

    // The save; when the entry is refused the payment is written again without it and the
    // user is told.
    bool Guardar() override;

    // The side's situation after a flag changed: "P" when on, "N" when off; a settled side
    // ("L") keeps its situation.
    static QString SituacionLado(const QString &actual, bool marcado);

    TFrameDBLookupComboBox *FrameSiniestro = nullptr;
    ui::DBCheckBox *CheckPagado = nullptr, *CheckRecobrar = nullptr, *CheckAbonar = nullptr;
    ui::DBDateEdit *DateFecPago = nullptr, *DateFecA = nullptr, *DateFecS = nullptr;
    ui::DBEdit *DBEditConcepto = nullptr, *DBEditImporte = nullptr, *DBEditCuenta = nullptr;
    ui::DBComboBox *ComboSitA = nullptr, *ComboSitS = nullptr;
    // The delete question: the claim window's payments tab asks its own.
    QString PreguntaBorrar = QStringLiteral("¿Eliminar Pago de siniestro?");

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ReglasEntidad() override;
    void AntesDeEscribir() override;
    void DespuesDeGuardar() override;
    QList<RelacionBorrado> Relaciones() override;
    bool ConfirmaBorrado() override;
    void AntesDeBorrar() override;
    QWidget *PrimerControl() override;

private:
    void Habilita();
    bool m_ejercicio = false;       // the payment's year is open for its entry
    bool m_sinAsiento = false;      // this write leaves the entry out
    bool m_noContabilizado = false; // the entry was refused
};

// Opens the payment window on a new payment of a claim, or on a payment (an open window of
// it is brought forward).
void NuevoPagoSiniestro(int siniestro);
void AbrePagoSiniestro(int pago);
// Deletes a payment under the window's rules (settled sides, register, its entry), asking
// pregunta (the window's own question when empty); true when it was deleted.
bool EliminaPagoSiniestro(int pago, QWidget *parent = nullptr, const QString &pregunta = {});
