#pragma once
// Languages: the language of a client and the default one of a country.

#include "reference/FormMaestro.h"

class TFormVenIdioma : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormVenIdioma(QWidget *parent = nullptr);
};

void VentanaIdiomas();
int NuevoIdioma();
int AbreIdioma(int codigo);
