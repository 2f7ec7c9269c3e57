#pragma once
// Small domain helpers shared by the record windows: street types and their picker, the
// upper case without accents of name searches, name=value lists, the program version and
// the description of an insured object.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QVector>

class QListWidget;

namespace db {
class Dataset;
class Database;
} // namespace db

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
// Value lists of an insured person: sex (Patrimo.Clase) and civil status (PersonaCivil).
const QString &ListaSexo();
const QString &ListaEstadoCivil();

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

// Fills the integer country, province and town fields of the dataset's current record
// (being edited) from a postal code: a client with that code, else a town with a code
// beginning so, else a town with its first three characters. Codes shorter than three
// characters change nothing; a code found nowhere clears the three fields.
void RellenaPostal(db::Dataset &tabla, const QString &postal, const QString &campoPais,
                   const QString &campoProvincia, const QString &campoPoblacion);

// One-question predicates on a client (Cliente.Codigo).
bool ClienteTieneNif(int cliente);
bool ClienteTieneTipo(int cliente);
bool ClienteEsParticular(int cliente);
bool ClienteEsParticularOAutonomo(int cliente);
bool ClienteDireccionCompleta(int cliente);
bool ClienteEsPersonaFisica(int cliente);
QDate FechaNacimientoCliente(int cliente); // null when not given
QDate FechaCarnetCliente(int cliente);     // null when not given

// Predicates on insured objects (Patrimo).
bool ClienteTienePatrimonioPersona(int cliente);
bool ClienteTienePatrimonioOrganizacion(int cliente);
bool PatrimonioTienePropietario(int patrimonio);
bool PatrimonioTieneMatricula(int patrimonio);
bool PatrimonioEsOtro(int patrimonio);

// Predicates on a policy (Poliza.Codigo).
bool ColectivaTieneCertificados(int poliza);
bool PolizaTieneRecibos(int poliza);
bool PolizaTieneRecibosPendientes(int poliza);
// Another policy with the same insurer, class, number and (when given) certificate;
// its Codigo, or 0.
int BuscaPolizaDuplicada(int propia, int compania, const QString &clase, const QString &poliza,
                         const QString &certificado);

// Sets the claim's next agenda date from its tasks: the start of the first task not
// finished (of the last one when all are), never earlier than desde; null when there are
// no tasks and desde is null.
void ActualizaAgendaSiniestro(int siniestro, const QDateTime &desde);

// The file of a stored document: DirArchivex/<year>/<day of year>/<number, 8 digits> plus
// the first extension found on disk (none when no file exists). Creates the folder.
QString RutaDocumento(int numero, const QDate &fecha);
// Removes a stored document: its row, then its file, in one transaction, so that a file that
// cannot be removed keeps its row and a file already missing does not. Throws with the reason.
void EliminaDocumento(db::Database &base, int numero, const QDate &fecha);
