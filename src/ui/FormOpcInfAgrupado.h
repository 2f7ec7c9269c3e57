#pragma once
// The options dialog of the report lists that group their rows: a box for one section per
// entity and a radio group of groupings, each a caption, the field grouped and sorted on,
// the field printed and the code printed after it. What is chosen is kept only when the
// dialog closes with OK, so the options accepted last stay in force.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QVBoxLayout;

// The order of a grouped list's rows: the separation field, the grouping field, then the
// window's order, without repeating a field.
QStringList OrdenAgrupado(const QString &separacion, const QString &agrupacion,
                          const QStringList &ventana);

// One item of the radio group and what it sets.
struct AgrupacionInforme
{
    const char *radio, *titulo, *campo, *texto, *codigo;
};

class TFormOpcInfAgrupado : public QDialog
{
    Q_OBJECT
public:
    // separacion: the section box is shown; columnas of the radio group.
    TFormOpcInfAgrupado(QWidget *owner, const QString &nombre, const QString &titulo,
                        const QList<AgrupacionInforme> &items, bool separacion, int columnas);

    // Stores the separation and the grouping of the chosen item (what OK does).
    virtual void Guarda();
    void done(int r) override;

    bool Separado = false;
    QString AgrTitulo, AgrCampo, AgrTexto, AgrCodigo;

    QCheckBox *CheckBoxSep = nullptr;
    QButtonGroup *RadioGroupAgr = nullptr;
    QPushButton *BitBtnAce = nullptr, *BitBtnCan = nullptr;

protected:
    QVBoxLayout *PaginaOpciones = nullptr; // the page "Opciones", for a dialog's own boxes

private:
    QList<AgrupacionInforme> m_items;
};
