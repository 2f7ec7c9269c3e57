#pragma once
// The maker's web pages (on-line help by topic, support, suggestions), the remote-support
// program, and opening any address or file with the desktop's own programs.

#include <QString>

class QWidget;

// The maker's web site, ending in "/" ([Aplicacion] WebFabricante of Tramonta.ini).
QString WebFabricante();
// The remote-support program beside the main program ([Aplicacion] SoporteRemoto).
QString ProgramaSoporteRemoto();

// The help page of a topic slug ("clientes", "polizas").
QString DireccionAyuda(const QString &tema);
// The page of a help-menu action (ActionAyuMediador, ActionAyuCasopractico, ActionAyuConsulta,
// ActionAyuActualizacion, ActionAyuSugerencia); empty for any other name. The suggestions
// page carries the version, the user and the firm's phone and e-mail, percent-encoded.
QString DireccionPaginaAyuda(const QString &accion);

// Opens the help page of a topic; failures (no browser) are ignored.
void AbreAyuda(QWidget *padre, const QString &tema);
// Opens a web address with the desktop's program for it; failures are ignored. A file's path
// goes through AbreFichero, which tells why it cannot be opened.
void AbreEnlace(QWidget *padre, const QString &direccion);
// Opens a file with the desktop's program for it; when the file is missing or no program
// opens it, says so in a message and answers false.
bool AbreFichero(QWidget *padre, const QString &ruta);
