#pragma once
// The small text, date and code routines that the insurer file detectors and readers share:
// the file as lines, pieces of fixed-width and delimited lines, date tests, name splitting,
// the client type of a company and the import's rounding.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// The file as text lines, read byte for byte in the Windows code page: lines end at CR, LF
// or CR LF, no empty line follows a final line break, and the text ends at the first NUL.
// Throws db::Error when the file cannot be read.
QStringList LeeLineasCadenix(const QString &ruta);
// The same lines one at a time without holding the file: each is handed with its first
// ancho characters and its whole length; haz answers false to stop. Throws db::Error when
// the file cannot be read.
void RecorreLineasCadenix(const QString &ruta, int ancho,
                          const std::function<bool(const QString &inicio, qint64 largo)> &haz);

// The piece at a 1-based position and length, blanks trimmed at both ends; a piece past the
// end of the line is shorter or empty.
QString CampoFijo(const QString &linea, int posicion, int longitud);
// The same piece untrimmed.
QString PiezaFija(const QString &linea, int posicion, int longitud);

// A line split as a delimited list: quoted items with '"' (a doubled quote stands for one),
// unquoted items end at the delimiter or at a character from code 1 to 32, blanks between
// items skipped, a delimiter right at the end adds one empty item.
QStringList ListaDelimitada(const QString &linea, QChar delimitador = QLatin1Char(';'));
// The line with every delimiter quoted, split as a delimited list: each item is the exact
// text between two delimiters, blanks kept, an empty field an empty item.
QStringList ListaPuntoComa(const QString &linea, QChar delimitador = QLatin1Char(';'));
// Item n (from 0) of the line with every delimiter quoted: the exact text between two
// delimiters, blanks kept; empty past the last item.
QString CampoPuntoComa(const QString &linea, int n, QChar delimitador = QLatin1Char(';'));
// As CampoPuntoComa, then trailing blanks removed and every full stop.
QString CampoDelimitado(const QString &linea, QChar delimitador, int n);
// Field n (from 1) of a comma-separated line with quoted fields (see the source).
QString CampoCsvComillas(const QString &linea, int n);

QString QuitaSeparadores(const QString &texto); // every "-", ".", blank removed
QString QuitaSignos(const QString &texto);      // every blank, ".", "/", "-" removed
// A two-digit year widened: above 9 gets 1900 added, 0 to 9 get 2000.
int AnioCuatroCifras(int anio);
// The payment periodicity letter that the span of two dates gives ("M", "B", "T", "C", "S";
// "A" for anything else).
QString ForPagoEntreFechas(const QDate &efecto, const QDate &vencimiento);
// Lower case, trimmed, the first runs of two to five blanks made one, words capitalised.
QString NombrePropio(const QString &texto);
// "Surname, Name": the surname part and the name part; a company name stays whole.
QString ParteApellidos(const QString &texto);
QString ParteNombre(const QString &texto);
// The client type of a company by its legal-form suffix; 0 for none.
int TipoClienteSociedad(const QString &nombre);

// Date tests of the detectors: the digits at a 1-based position make a valid date.
bool EsFechaAAAAMMDD(const QString &linea, int posicion);
bool EsFechaDDMMAAAA(const QString &linea, int posicion);
bool EsFechaDDMMAA(const QString &linea, int posicion); // the year taken as it stands
bool EsFechaAAMMDD(const QString &linea, int posicion);
// Day, month and year taken from three pieces at the given positions.
bool EsFechaPiezas(const QString &linea, int dia, int mes, int anio, int longitudAnio);
// A piece read as an integer: blanks around allowed, 0 when it is not one.
int EnteroPieza(const QString &texto);
// A text that converts with the regional day/month/year order.
bool EsFechaRegional(const QString &texto);
// A text that converts as a regional decimal number.
bool EsNumeroRegional(const QString &texto, double *valor = nullptr);

// Halves to the even cent, and a rate to a whole percentage with halves to the even number.
Money RedondeaCentimosPar(Money importe);
double RedondeaEnteroPar(double valor);
