#pragma once
// The verb buttons of a browse window over one table: new, modify, show and delete the
// current record through a modal record dialog, print, close, and a record counter.

#include "platform/report/Report.h"

#include <QList>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;

namespace db {
class DataSource;
}

class TFrameBotVer : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameBotVer(QWidget *parent = nullptr);

    // The record dialog is made per use with the host window as owner.
    using CreaFicha = std::function<QDialog *(QWidget *owner)>;
    // Binds the frame to the host's data source; the buttons of new (bit 1), modify (2),
    // delete (3) and print (4) of the area stay disabled for good without their bit.
    // informes: the host's reports, offered by "En&viar".
    void Configura(db::DataSource *fuente, CreaFicha ficha, const QString &campoNombre, int area,
                   const QList<report::ReportClass> &informes);

    void Nuevo();
    void Modificar();
    void Mostrar();
    void Eliminar();
    void Enviar();

    QPushButton *BitBtnCer, *BitBtnNue, *BitBtnMod, *BitBtnMos, *BitBtnEli, *BitBtnImp;
    QLabel *LabelReg;

private:
    void muestraFicha(int estado);
    void habilita();

    db::DataSource *m_fuente = nullptr;
    CreaFicha m_ficha;
    QString m_campoNombre;
    QList<report::ReportClass> m_informes;
    bool m_nuevo = false, m_modificar = false, m_eliminar = false, m_imprimir = false;
};
