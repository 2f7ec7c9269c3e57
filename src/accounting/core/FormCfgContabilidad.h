#pragma once
// The posting accounts of an automatic set of books ("Configurar cuentas de asientos
// automáticos"): the 20 settings of its Empresa row; a changed one moves the year's posted
// lines (all but the opening entry's) to the new account, in one unit of work with the row.

#include <QDialog>
#include <QStringList>
#include <vector>

class QLineEdit;
class QPushButton;

class TTrasladoLineas;

namespace db {
class Database;
}

// The 20 settings of a set, in the order of Empresa's columns (TCuentasContables::Campos()).
QStringList LeeCuentasAutomaticas(db::Database &dbseg, int codigo);
// True when a value is repeated among the 20 (two empty settings count as a repeat).
bool CuentasRepetidas(const QStringList &valores);
// The title of a setting's group account ("Facturación recibos compañías").
QString TituloCuentaAutomatica(const QString &campo);

// Writes the new settings of set codigo and renames the year's lines of every changed one, their
// accounts' monthly totals rebuilt, as one unit of work (TrasladaLineas); a closed set throws
// TRechazoEjercicio (RechazoCambiarCuentas); on any error nothing is changed and it propagates.
void AplicaCuentasAutomaticas(db::Database &dbseg, int codigo, const QStringList &antes,
                              const QStringList &despues);

class TFormCfgContabilidad : public QDialog
{
    Q_OBJECT
public:
    TFormCfgContabilidad(db::Database &dbseg, int codigo, QWidget *owner = nullptr);

    // The apply step: true when the changes were written (or there were none).
    bool Aplica();
    // The books' two steps of a rename, on the set of the unit of traslado.
    static void SustituyePrefijo(TTrasladoLineas &traslado, const QString &viejo,
                                 const QString &nuevo, const QString &titulo, int nivel);
    static void AseguraCuenta(db::Database &libro, const QString &cuenta, bool aux,
                              const QString &titulo);

    std::vector<QLineEdit *> Edits; // in Empresa's column order
    QPushButton *ButtonCancelar, *ButtonAplicar, *ButtonAceptar;

protected:
    void done(int r) override;

private:
    void valida(int i);
    void refresca();
    bool modificado() const;

    db::Database &m_seg;
    int m_codigo;
    QStringList m_guardadas; // as stored
    QStringList m_validas;   // the last accepted value of each edit
};

// Opens the dialog on set Codigo.
void ConfiguraCuentasAutomaticas(int Codigo, QWidget *owner = nullptr);
