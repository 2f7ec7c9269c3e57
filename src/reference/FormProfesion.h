#pragma once
// Professions and activities that client records refer to.

#include "reference/FormMaestro.h"

class TFormProfesion : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormProfesion(QWidget *parent = nullptr);
};

void VentanaProfesiones();
int NuevaProfesion();
int AbreProfesion(int codigo);
