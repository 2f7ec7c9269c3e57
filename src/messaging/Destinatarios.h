#pragma once
// The recipients of the sending dialogs: the kinds offered for each record, the one
// preselected from the record, and the contact data read for a recipient.

#include <QString>
#include <QStringList>

// What a sending dialog knows of the record it sends about ("Cli", "Pol", ... "Col").
struct RegistroMensaje
{
    QString prefijo;      // as the caller gives it ("Col" for a sub-agent)
    QString tablaDDoc;    // merge table ("Sub")
    QString enlace;       // register link field ("Sub")
    int tipoMensaje = 0;  // type of the predefined messages
    int preseleccion = 0; // recipient type chosen at first
    QStringList tipos;    // "Cliente=1", ...
};
// False for a prefix no record has.
bool DatosRegistroMensaje(const QString &prefijo, RegistroMensaje *out);

// The recipient of a type preselected from the record (0: none).
int PreseleccionaDestinatario(const QString &prefijo, int tipo, int clave);

// A recipient's table, key and caption; empty table for an unknown type.
struct TablaDestinatario
{
    QString tabla, clave, mostrado, titulo;
};
TablaDestinatario TablaDeDestinatario(int tipo);

struct ContactoDestinatario
{
    QString persona;   // contact person (none for insurers)
    QString direccion; // mobile or e-mail address
    QString nombre;    // the recipient's name
    bool existe = false;
};
// The contact data of recipient id of a type; correo reads the e-mail in place of the mobile.
ContactoDestinatario LeeContacto(int tipo, int id, bool correo);
