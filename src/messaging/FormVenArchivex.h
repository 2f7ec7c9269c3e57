#pragma once
// "ARCHIVEX - <record window>": the documents filed for one receipt, remittance, settlement,
// claim, payment or advance, with their actions under the documents area of that kind.

#include "ListaArchivex.h"

class QPushButton;

class TFormVenArchivex : public TListaArchivex
{
    Q_OBJECT
public:
    TFormVenArchivex(int enlace, int idEnlace, int area, QWidget *parent = nullptr);

    int Area = 0;
    int IDDocumentoEnlace = 0;
    int IDEnlace = 0;

    void Actualizar(); // "Actuali&zar": the list read again
    void Acciones() override;
    void Enviar();

    QPushButton *BitBtnDigitalizar = nullptr, *BitBtnImportar = nullptr, *BitBtnAbrir = nullptr,
                *BitBtnDocumento = nullptr, *BitBtnEliminar = nullptr, *BitBtnEnviar = nullptr,
                *BitBtnActualizar = nullptr, *BitBtnCerrar = nullptr;
};

// A new browser over the documents of one record, shown beside its record window (owner),
// captioned "ARCHIVEX - " and the owner's caption. Link kinds 9 to 16, areas 122 to 129.
TFormVenArchivex *MuestraArchivex(QWidget *owner, int enlace, int idEnlace);
void MuestraArchivexRecibo(QWidget *owner, int recibo);
void MuestraArchivexRemesa(QWidget *owner, int remesa);
void MuestraArchivexLiqCompania(QWidget *owner, int liquidacion);
void MuestraArchivexLiqSubagente(QWidget *owner, int liquidacion);
void MuestraArchivexLiqProveedor(QWidget *owner, int liquidacion);
void MuestraArchivexSiniestro(QWidget *owner, int siniestro);
void MuestraArchivexEntrega(QWidget *owner, int entrega);
void MuestraArchivexAnticipo(QWidget *owner, int anticipo);
