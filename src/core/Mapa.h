#pragma once
// Web maps of an address, opened in the desktop's browser.

#include <QString>
#include <QStringList>

class QWidget;

// The web map search of an address: the map service ([Aplicacion] ServicioMapas of
// Tramonta.ini, an https address by default), "/maps/search/?api=1&query=" and the parts,
// each percent-encoded, joined by "+".
QString DireccionMapa(const QStringList &partes);
// Opens an http or https address with the desktop's browser; false (nothing opened) for any
// other kind of address.
bool AbreWeb(QWidget *padre, const QString &direccion);
