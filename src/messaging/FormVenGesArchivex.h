#pragma once
// "Gestión ARCHIVEX": the whole document store searched by number or title; opens, files,
// deletes the documents found and goes to the records they are linked to.

#include "ListaArchivex.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFormVenGesArchivex : public TListaArchivex
{
    Q_OBJECT
public:
    explicit TFormVenGesArchivex(QWidget *parent = nullptr);

    void Buscar();     // Enter in the search edit
    void Cerrar();     // the result closes (text or mode changed)
    void Actualizar(); // an open result is read again
    void Eliminar();
    void IrA();
    void Acciones() override; // enabled states on the current row's area

    int Area = 0; // documents area of the row shown; kind 18 keeps the previous one

    QComboBox *ComboBusca = nullptr;
    QLineEdit *EditBusca = nullptr;
    QPushButton *BitBtnDigitalizar = nullptr, *BitBtnImportar = nullptr, *BitBtnDocumento = nullptr,
                *BitBtnAbrir = nullptr, *BitBtnEliminar = nullptr, *BitBtnIrA = nullptr,
                *BitBtnCerrar = nullptr, *BitBtnAyuda = nullptr;

private:
    QString m_buscado; // the search of the open result
    int m_modo = 0;
    void Lee();
};

extern QPointer<TFormVenGesArchivex> FormVenGesArchivex;
