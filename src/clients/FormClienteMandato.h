#pragma once
// The bank mandate dialog "Datos bancarios": one account and direct-debit mandate of a
// client, its kind, payment type, holder and IBAN, and the openers other windows use.

#include <QDialog>
#include <memory>

class TComboBusqueda;
class TFrameDBEditLU;
class QLabel;
class QPushButton;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
} // namespace ui

class TFormClienteMandato : public QDialog
{
    Q_OBJECT
public:
    explicit TFormClienteMandato(QWidget *parent = nullptr);
    ~TFormClienteMandato() override;

    std::unique_ptr<db::Table> Mas;
    db::DataSource *dsMas = nullptr;

    // A new mandate of no client (the mandate list shows the dialog afterwards).
    void Nuevo();
    // A new mandate of a client: its name and NIF become holder and NIF.
    void Inserta(int cliente);
    // Positions on a mandate with the client locked; false when it does not exist.
    bool Abrir(int mandato);
    // A new mandate of a client with the holder and NIF given; the client stays locked.
    void NuevoDeCliente(int cliente, const QString &titular, const QString &nif);
    // Copies the account data of another mandate into the new one.
    void CopiaDe(int mandato);

    // Saves and closes (false, with the message shown, when a check refuses it).
    bool Aceptar();
    // The mandate number accepted, 0 until "Aceptar".
    int Resultado() const { return m_resultado; }
    // A remittance already sent this mandate.
    bool UsadoEnRemesa() const;
    // Date, payment type and "Firmado" are for the direct-debit kinds only.
    void MuestraCamposTipo();

    ui::DBEdit *DBEditNumero = nullptr, *DBEditNif = nullptr, *DBEditTitular = nullptr,
               *DBEditCuenta = nullptr;
    TFrameDBEditLU *FrameCliente = nullptr;
    ui::DBComboBox *DBComboBoxTipo = nullptr, *DBComboBoxTipoPago = nullptr;
    ui::DBDateEdit *DBDateEditFecha = nullptr;
    ui::DBCheckBox *DBCheckBoxFirmado = nullptr, *DBCheckBoxCancelado = nullptr;
    TComboBusqueda *FrameEntidad = nullptr;
    QPushButton *ButtonAceptar = nullptr, *ButtonCancelar = nullptr;

    void done(int r) override;

private:
    void AntesDeGuardar();
    void Bloquea();
    QLabel *m_etiquetaFecha = nullptr, *m_etiquetaPago = nullptr;
    int m_resultado = 0;
};

// The display name of a mandate: the account followed by its kind's suffix (" N19").
QString NombreMandato(int tipo, const QString &cuenta);
// The bank entity of an account: the number in its characters 5 to 8, 0 when none.
int EntidadDeCuenta(const QString &cuenta);

// Openers: a new mandate of a client, or an existing one; both answer the number accepted,
// 0 when cancelled (or, for AbreMandato, when the number does not exist).
int NuevoMandatoCliente(int cliente);
int AbreMandato(int mandato);
// A new mandate of a client copied from another of its mandates.
int DuplicaMandato(int cliente, const QString &titular, const QString &nif, int desde);
