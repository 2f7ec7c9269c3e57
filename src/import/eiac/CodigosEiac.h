#pragma once
// The two-letter codes of EIAC files turned into the values of the insured-object lists, or
// into the texts of its note. Codes are compared whole and case-sensitively; a code that is
// not listed gives the list's "No especificado" (0) or the empty text.

#include <QString>

int ClaseVehiculoEiac(const QString &codigo);
int UsoVehiculoEiac(const QString &codigo);
int CombustibleEiac(const QString &codigo);
int ZonaEiac(const QString &codigo);
int ClaseComunidadEiac(const QString &codigo);
int ClaseInmuebleEiac(const QString &codigo);
int UsoInmuebleEiac(const QString &codigo);
int SexoEiac(const QString &codigo);
int ClaseObraEiac(const QString &codigo);
void MedioTransporteEiac(const QString &codigo, QString &texto);
void ClaseEmbarcacionEiac(const QString &codigo, QString &texto);
