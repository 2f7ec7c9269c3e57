#pragma once
// The fiscal years window ("Ejercicios contables"): the sets of books of Empresa, and where a
// year is created, made the working one, configured, deleted, closed, reopened and converted
// to the 2008 chart; with its three small dialogs.

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace db {
class Database;
}

// "Crear nuevo ejercicio contable".
class TFormDlgEjercicioNuevo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgEjercicioNuevo(QWidget *owner = nullptr);

    // The first failing check's message, empty when the year may be created; plan is the
    // index in the plan list (-1 none). *enPlan: the focus goes to the plan.
    static QString Comprueba(const QString &anio, int plan, bool *enPlan = nullptr);
    // The chart type of a plan index: "PGC 1990" 1, "PCG 2008 PYMES" 3, "PCG 2008" 2.
    static int TipoPlan(int plan);

    int Anio() const;
    bool Manual() const;
    int IDTipo() const;

    QLineEdit *EditAnio;
    QComboBox *ComboContabilidad, *ComboPlan;
    QPushButton *ButtonAceptar, *ButtonCancelar, *ButtonAyuda;

protected:
    void accept() override;
};

// "Cierre ejercicio contable".
class TFormDlgEjercicioCierre : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgEjercicioCierre(QWidget *owner = nullptr);
    QPushButton *ButtonAceptar, *ButtonCancelar;
};

// "Convertir ejercicio contable".
class TFormDlgEjercicioConvertir : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgEjercicioConvertir(QWidget *owner = nullptr);
    int IDTipo() const; // 2 PGC 2008, 3 PGC 2008 PYMES
    QListWidget *ListPlan;
    QPushButton *ButtonAceptar, *ButtonCancelar, *ButtonAyuda;
};

class TFormDlgEjercicio : public QDialog
{
    Q_OBJECT
public:
    TFormDlgEjercicio(db::Database &dbseg, QWidget *owner = nullptr);

    struct Fila
    {
        int codigo = 0, ejercicio = 0, idTipo = 0;
        QString empresa, cif, sit;
        bool manual() const { return codigo > 9998; }
    };

    void Refresca();
    // Selects the row of a set; false when absent.
    bool Selecciona(int codigo);
    const std::vector<Fila> &Filas() const { return m_filas; }

    void Nuevo();
    void Activar();
    void Abrir();
    void Eliminar();
    void CerrarEjercicio();
    void InvertirCierre();
    void Convertir();

    QTableWidget *Grid;
    QPushButton *ButtonNuevo, *ButtonAbrir, *ButtonEliminar, *ButtonActivar, *ButtonCierre,
        *ButtonInvertir, *ButtonConvertir, *ButtonCerrar, *ButtonAyuda;

protected:
    void done(int r) override;

private:
    const Fila *actual() const;
    // True when the set codigo is closed, read now (another workstation may have closed or
    // reopened it since the list was read).
    bool cerrado(int codigo);
    void habilita();
    void activa(int anio, bool manual);
    // Refuses while accounting windows are open; otherwise closes the posting module's books.
    bool cierraLibros();

    db::Database &m_seg;
    std::vector<Fila> m_filas;
    bool m_librosCerrados = false;
};
