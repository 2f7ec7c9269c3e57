#pragma once
// The dialogs that the collections batch opens on its current receipt: the situation dates
// and the commissions and withholdings, both editing the batch's receipt in place (saved
// with the batch's rules), and the choices of re-invoicing a returned receipt.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace db {
class DataSource;
}
namespace ui {
class DBEdit;
}

// "Fechas de situación": the three sides' situation dates; a side that does not apply or is
// settled cannot be edited. Enter opens the date picker.
class TFormCobAnuComFecha : public QDialog
{
    Q_OBJECT
public:
    TFormCobAnuComFecha(db::DataSource *recibo, QWidget *owner = nullptr);

    ui::DBEdit *EditFSit[3]; // A, S, C
    QPushButton *BitBtnAce;

private:
    db::DataSource *m_ds;
};

// "Comisiones y retenciones": percentage, commission, withholding percentage and amount of
// each side; leaving a changed value recomputes its side.
class TFormCobAnuComComision : public QDialog
{
    Q_OBJECT
public:
    TFormCobAnuComComision(db::DataSource *recibo, QWidget *owner = nullptr);

    // The side (0 A, 1 S, 2 C) after a change of one of its values (0 Por, 1 Com, 2 Ret,
    // 3 IR), as leaving its edit does.
    void Recalcula(int lado, int campo);

    QGroupBox *Grupo[3];
    ui::DBEdit *Edit[3][4];
    QPushButton *BitBtnAce;

private:
    db::DataSource *m_ds;
    bool m_calculando = false;
};

// "Facturar recibo devuelto compañía": what the re-invoicing writes.
class TFormCobAnuComDuplicar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCobAnuComDuplicar(QWidget *owner = nullptr);

    QCheckBox *CheckBoxNuevo; // "Generar recibo para nuevo cobro."
    QCheckBox *CheckBoxAbrir; // "Abrir recibo al terminar"
    QPushButton *BitBtnGen, *BitBtnCer;
};
