#pragma once
// The document classes of the store and the pick lists of classes and of link kinds.

#include "reference/FormMaestro.h"

struct DeclaracionBusca;

class TFormClaseArchivex : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormClaseArchivex(QWidget *parent = nullptr);
};

// The main window's list of classes.
void VentanaArchivexClase();
// The class or link kind chosen in its pick list; 0 when none.
int SeleccionaArchivexClase();
int SeleccionaArchivexEnlace();

namespace lis {
const DeclaracionBusca &ArchivexClase();
const DeclaracionBusca &ArchivexEnlace();
} // namespace lis
