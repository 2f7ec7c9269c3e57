#pragma once
// The window that keeps the saved filters of one kind of record (a name, a date and ordered
// conditions) and hands back the conditions of the chosen one, and the dialog that edits one
// condition. Each kind is a declaration: its tables, its fields and their fixed values.

#include "core/FiltroGuardado.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

struct DeclaracionFiltro
{
    QString nombre; // object name ("FormSinFiltro")
    QString titulo; // caption ("Filtro Siniestros")
    const DefinicionFiltro *def = nullptr;
};

class TFormFiltroGuardado : public QDialog
{
    Q_OBJECT
public:
    explicit TFormFiltroGuardado(const DeclaracionFiltro &decl, QWidget *parent = nullptr);

    // The conditions of the filter applied with "&Filtrar"; empty when left otherwise.
    QList<CondicionFiltro> resultado() const { return m_resultado; }
    bool filtrado() const { return m_filtrado; }
    int filtroActual() const { return m_codigo; }

    // What the buttons and the grid's menu do.
    void Nuevo();
    bool Archiva(bool avisa = true);
    void Elimina();
    void EligeFiltro(int codigo);
    void InsertaCondicion();
    void ModificaCondicion();
    void EliminaCondicion();
    void EliminaTodas();
    void Filtrar();
    // Saves (nuevo: adds) a condition and puts the first one's connector right.
    void GuardaCondicion(const CondicionFiltro &c, int fila);

    QComboBox *ComboFiltros;
    QLineEdit *EditCodigo, *EditNombre, *EditFecha;
    QTableWidget *GridDetalle;
    QPushButton *ButtonCerrar, *ButtonNuevo, *ButtonArchivar, *ButtonEliminar, *ButtonAyuda,
        *ButtonFiltrar;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool preguntaGuardar();
    void cargaFiltros();
    void cargaCondiciones();
    QList<int> m_filas; // the condition rows' Codigo, in grid order
    DeclaracionFiltro m_decl;
    int m_codigo = 0;
    bool m_sucio = false, m_filtrado = false, m_cargando = false;
    QList<CondicionFiltro> m_resultado;
};

// One condition: connector, field, comparison and the criterion in the control of its field.
class TFormFilDetalle : public QDialog
{
    Q_OBJECT
public:
    TFormFilDetalle(const DeclaracionFiltro &decl, const CondicionFiltro &c, bool primera,
                    QWidget *parent = nullptr);
    CondicionFiltro condicion() const;
    // Shows the control of the field chosen, emptied.
    void ConfiguraCriterio();

    QComboBox *ComboOp, *ComboCampo, *ComboCondicion;
    QComboBox *ComboCriterio; // fixed values or a reference table's names
    QLineEdit *EditCriterio;  // free text or a date
    QPushButton *ButtonAceptar, *ButtonCerrar;

private:
    const DeclaracionFiltro &m_decl;
};
