#pragma once
// The claims of one policy, or of one plate or reference, in a modal list ordered by loss
// date; the chosen claim opens from it.

#include <QDate>
#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;
class QTableWidget;

// One claim of the list as it is shown.
struct FilaSiniestroLista
{
    int idSiniestro = 0;
    QString sinCia, clave, sit, estado, agente, lugar, matRef, riesgo;
    QDate fecAlta, fecBaja, fecSin;
};

class TFormDlgPolLisSiniestro : public QDialog
{
    Q_OBJECT
public:
    // condicion: the statement's WHERE line, its value bound as :v.
    TFormDlgPolLisSiniestro(const QString &titulo, const QString &condicion, const QVariant &valor,
                            QWidget *parent = nullptr);

    const QVector<FilaSiniestroLista> &Filas() const { return m_filas; }
    int SiniestroSeleccionado() const; // 0 when none

    QLineEdit *EditSiniestro = nullptr, *EditSinCia = nullptr, *EditAgente = nullptr,
              *EditFechas = nullptr;
    QTableWidget *Rejilla = nullptr;
    QPushButton *BitBtnAbrir = nullptr, *BitBtnCancelar = nullptr;

private:
    void muestraFila();
    QVector<FilaSiniestroLista> m_filas;
};

// The claims of a policy ("Póliza no tiene ningún siniestro." without any), and the claims
// whose plate or reference is the text (the list shows even when empty).
void MuestraSiniestrosPoliza(int poliza);
void MuestraSiniestrosMatricula(const QString &matricula);
