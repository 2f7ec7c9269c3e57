#pragma once
// Choosing a correspondence batch: the inclusion dialog "Incluir en correspondencia" (a new
// batch or a pending one) and the pick list "Correspondencia".

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct DeclaracionLis;

class TFormIncCorrespondencia : public QDialog
{
    Q_OBJECT
public:
    explicit TFormIncCorrespondencia(QWidget *parent = nullptr);

    int Resultado() const { return m_resultado; }
    void Acepta(); // "Co&rr."
    // The batches of the drop-down, by title.
    void CargaLotes();
    void ActualizaBoton();

    QRadioButton *RadioNueva, *RadioIncluir;
    QLineEdit *EditTitulo;
    QComboBox *ComboLote;
    QPushButton *BCorr, *BCerrar;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Modo();
    int m_resultado = 0;
};

// The inclusion dialog, modal: the batch number, 0 when closed.
int SeleccionaIncCorrespondencia();
// The pick list over every batch (standing on lote): the chosen number, 0 when closed.
int SeleccionaCorrespondencia(int lote);
// The same over the batches that pass an engine filter ("Sit='P'").
int SeleccionaCorrespondenciaFiltro(int lote, const QString &filtro);

namespace lis {
const DeclaracionLis &Correspondencia();
}
