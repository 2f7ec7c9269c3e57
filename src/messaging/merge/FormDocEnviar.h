#pragma once
// "Enviar documento combinado": a template of the documents folders merged with the records
// of one merge record type and sent, one merged document per record, to a printer or by
// e-mail, each sending noted in the communications register when asked.

#include "messaging/merge/EnvioDocumento.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDDoc;

class TFormDocEnviar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDocEnviar(QWidget *parent = nullptr);
    ~TFormDocEnviar() override;

    int Tipo = 0;
    int Clave = 0;
    QString Filtro;
    int LimiteImpresionMs = 180000; // a print that takes longer is ended and reported

    // Fills the recipient kinds from the tables the type's record opens, selects the type's
    // folder and its first template.
    void Prepara();
    void LlenaDocumentos();
    void ActualizaControles();
    void Abrir();  // "&Abrir"
    void Enviar(); // "En&v."

    QComboBox *ComboBoxDir, *ComboBoxDoc, *ComboBoxEnviarA, *ComboBoxImpresora, *ComboBoxEnv;
    QLineEdit *EditCop, *EditPar, *EditAsu;
    QCheckBox *CheckBoxSel, *CheckBoxAnt, *CheckBoxGua;
    QRadioButton *RadioButtonInd, *RadioButtonGru;
    QPushButton *BitBtnCerrar, *BitBtnWord, *BitBtnEnv;

private:
    QString RutaPlantilla() const;
    std::unique_ptr<TDDoc> m_ddoc;
    QStringList m_prefijos; // the recipient kinds' tables, as listed
};

// Opens the window modally for a record of a merge record type; filtro is the caller's list
// filter (empty: none, "Enviar a todos" disabled).
void EnviarDocumentoCombinado(int tipo, int clave, const QString &filtro, QWidget *padre = nullptr);
