#pragma once
// The users' address book: people and firms that are not clients, each public or private to
// the user who created it. A private contact of another user is never read.

#include "reference/FormMaestro.h"

#include <QPointer>

class TFrameDBLookupComboBox;

class TFormContacto : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormContacto(QWidget *parent = nullptr);
    ui::DBEdit *DBEditNombre = nullptr, *DBEditApellido = nullptr, *DBEditNif = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ComprobacionesCampos() override;
    QWidget *ControlInicial() override;
    void AplicaBusqueda(const QString &texto) override;
    QString FiltroFijo() const override;

private:
    // Whether another contact holds the record's NIF.
    bool NifRepetido() const;
};

// The privacy condition of the list for a user: public contacts and the user's own.
QString FiltroPrivacidadContactos(int usuario);

// The single contacts window among the main window's children: opened, or brought forward.
extern QPointer<TFormContacto> FormContacto;
TFormContacto *VentanaContactos();
