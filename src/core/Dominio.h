#pragma once
// Small domain helpers shared by the record windows: street types and their picker, the
// upper case without accents of name searches, name=value lists, the program version and
// the description of an insured object.

#include <QChar>
#include <QDialog>
#include <QString>
#include <QVector>

class QListWidget;

// A street type: two-letter code and its name.
struct TipoVia
{
    const char *nombre;
    const char *codigo;
};
// The 31 street types.
const QVector<TipoVia> &TiposVia();

// True when the text is one of the street-type codes, in any case.
bool EsTipoVia(const QString &texto);
// Upper case with the acute accents dropped (Ü and Ñ stay).
QString MayusculasSinAcentos(const QString &texto);
// The name of the first "name=value" pair of a comma-separated list whose value is
// exactly the given one; "" when none.
QString NombreDeValor(const QString &lista, const QString &valor);

// The program's version numbers and their text "(1.2.3.4)".
struct Version
{
    int mayor = 0, menor = 0, revision = 0, compilacion = 0;
};
Version VersionPrograma();
QString TextoVersion();

// The description stored in an insured object's Descripcion, by its kind (Patrimo.Tipo).
QString ComponeNombrePatrimonio(QChar tipo, const QString &clase, const QString &matricula,
                                const QString &estadoCivil, const QString &nombre,
                                const QString &direccion);

// TFormVia: the street-type picker, names sorted with their codes.
class TFormVia : public QDialog
{
    Q_OBJECT

public:
    explicit TFormVia(QWidget *parent = nullptr);
    QListWidget *ListBoxVia = nullptr;
};

// Shows the street-type picker; the chosen code, or "" when cancelled or none chosen.
QString SeleccionaTipoVia(QWidget *parent = nullptr);
