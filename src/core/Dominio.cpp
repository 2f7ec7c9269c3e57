/*
 * Answers small questions about clients, insured objects and policies, mostly with one short
 * SELECT on the DBSEG connection whose first row becomes a bool, a date or a number. The private
 * helpers carry that path: baseDatos() finds the connection or throws, primeraFila() runs the
 * statement, and texto() and entero() turn NULL or a missing row into "" and 0, so an unknown code
 * reads like an empty field. Query results are not cached; the fixed lists are built once. A few
 * functions also change things: they fill postal fields, set a claim's agenda date, create
 * document folders or delete a document.
 */
#include "Dominio.h"

#include "core/Configuracion.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/sys/Paths.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#ifndef TRAMONTA_VERSION
// Stands in when the build defines no version, so VersionPrograma() still has numbers to split.
#define TRAMONTA_VERSION "0.0.0"
#endif

namespace {

// The data directory's database (DBSEG).
db::Database &baseDatos()
{
    // Looked up on each call and not kept, so the connection must be registered under this name
    // before the first query that goes through here.
    db::Database *base = db::Database::byName(QStringLiteral("DBSEG"));
    if (!base)
        throw db::Error(QString::fromUtf8("No hay conexión con la base de datos."));
    return *base;
}

// The first row of a statement, empty when there is none.
QVector<QVariant> primeraFila(const QString &sql, const db::Params &params)
{
    // Callers must test for an empty vector before indexing it. When a statement has no ORDER BY,
    // the engine decides which matching row comes first.
    const db::ResultSet rs = baseDatos().select(sql, params);
    return rs.rows.isEmpty() ? QVector<QVariant>() : rs.rows.first();
}

// The column name is pasted into the SQL because a bound parameter cannot stand for an identifier,
// so pass fixed names, as the callers here do. A missing client gives an invalid QVariant, which
// texto() and entero() treat like NULL.
QVariant valorCliente(int cliente, const QString &columna)
{
    const auto fila =
        primeraFila(QStringLiteral("SELECT %1 FROM Cliente WHERE Codigo = :codigo").arg(columna),
                    {{QStringLiteral(":codigo"), cliente}});
    return fila.isEmpty() ? QVariant() : fila.first();
}

QString texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// NULL, a missing row and a stored 0 all come out as 0, which is why the predicates below can test
// "!= 0" to mean "has a value".
int entero(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Same contract as valorCliente(), keyed on Patrimo.IDPatrimonio.
QVariant valorPatrimonio(int patrimonio, const QString &columna)
{
    const auto fila = primeraFila(
        QStringLiteral("SELECT %1 FROM Patrimo WHERE IDPatrimonio = :codigo").arg(columna),
        {{QStringLiteral(":codigo"), patrimonio}});
    return fila.isEmpty() ? QVariant() : fila.first();
}

// Only the existence of a row matters; the selected column is not read.
bool clienteTienePatrimonio(int cliente, const QString &tipo)
{
    return !primeraFila(QStringLiteral("SELECT Tipo FROM Patrimo WHERE IDCliente = :cliente "
                                       "AND Tipo = :tipo"),
                        {{QStringLiteral(":cliente"), cliente}, {QStringLiteral(":tipo"), tipo}})
                .isEmpty();
}

// The statement must name its parameter :codigo and return the count as its single value.
int contador(const QString &sql, int codigo)
{
    return baseDatos().scalar(sql, {{QStringLiteral(":codigo"), codigo}}).toInt();
}

// A LIKE pattern that matches the text literally, then anything.
QString empiezaPor(const QString &texto)
{
    // The pattern works only in a statement that declares ESCAPE '!', as the town search in
    // RellenaPostal() does.
    return db::sql::likePrefix(texto);
}

} // namespace

// Codes are unique but names are not: "Carretera" appears with both CA and CR, so go from code to
// name and not the other way. Keep every code two characters long, because SeleccionaTipoVia()
// cuts it from the end of the list text by length.
const QVector<TipoVia> &TiposVia()
{
    static const QVector<TipoVia> tipos = {
        {"Alameda", "AL"},   {"Apartamento", "AP"}, {"Avenida", "AV"},      {"Barrio", "BO"},
        {"Bloque", "BL"},    {"Calle", "CL"},       {"Camino", "CM"},       {"Carretera", "CA"},
        {"Carretera", "CR"}, {"Caserio", "CS"},     {"Chalet", "CH"},       {"Colonia", "CO"},
        {"Cuesta", "CT"},    {"Edificio", "ED"},    {"Glorieta", "GL"},     {"Grupo", "GR"},
        {"Lugar", "LG"},     {"Manzana", "MZ"},     {"Mercado", "MC"},      {"Municipio", "MN"},
        {"Parque", "PQ"},    {"Pasaje", "PJ"},      {"Paseo", "PS"},        {"Plaza", "PA"},
        {"Poblado", "PB"},   {"Polígono", "PG"},    {"Prolongación", "PR"}, {"Rambla", "RB"},
        {"Ronda", "RD"},     {"Travesía", "TR"},    {"Urbanización", "UR"},
    };
    return tipos;
}

// The whole text must be the code: "cl" matches CL, but "Calle" does not.
bool EsTipoVia(const QString &texto)
{
    for (const TipoVia &t : TiposVia())
        if (texto.compare(QLatin1String(t.codigo), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Upper-casing comes first, so the table needs capitals only. The two strings are matched by
// position and must keep the same length and order: "Núñez" becomes "NÚÑEZ" and then "NUÑEZ".
QString MayusculasSinAcentos(const QString &texto)
{
    QString s = QLocale(QLocale::Spanish, QLocale::Spain).toUpper(texto);
    static const QString acentos = QString::fromUtf8("ÁÉÍÓÚ");
    static const QString simples = QStringLiteral("AEIOU");
    for (int i = 0; i < acentos.size(); ++i)
        s.replace(acentos[i], simples[i]);
    return s;
}

// Each item is quoted as a whole, the form that NombreDeValor() takes apart: looking up "2" here
// gives "Mujer".
const QString &ListaSexo()
{
    static const QString l = QStringLiteral("\"No especificado=0\",\"Hombre=1\",\"Mujer=2\"");
    return l;
}

const QString &ListaEstadoCivil()
{
    static const QString l = QStringLiteral(
        "\"No especificado=0\",\"Casado/a=1\",\"Separado/a=2\",\"Solteo/a=3\",\"Viudo/a=4\","
        "\"Divorciado/a=5\"");
    return l;
}

// Splits the list into items first and then looks for the value. With the list
// "Hombre=1","Mujer=2" and the value 1, the quotes are dropped, the items become Hombre=1 and
// Mujer=2, and the answer is Hombre. The comparison is of text, so "01" would not match, and
// blanks around an item are kept.
QString NombreDeValor(const QString &lista, const QString &valor)
{
    // Items are separated by commas outside double quotes; quotes only group.
    QStringList items;
    QString actual;
    bool comillas = false;
    for (QChar c : lista) {
        if (c == '"')
            comillas = !comillas;
        else if (c == ',' && !comillas) {
            items << actual;
            actual.clear();
        } else
            actual += c;
    }
    // The last item has no comma after it, so it is added here.
    items << actual;
    for (const QString &item : items) {
        // The first "=" divides the item, so a value may contain another one but a name may not.
        // Items without "=" are passed over, among them the single empty item that an empty list
        // produces.
        const int igual = item.indexOf('=');
        if (igual < 0)
            continue;
        if (item.mid(igual + 1) == valor)
            return item.left(igual);
    }
    return {};
}

// Missing parts keep their 0 and extra ones are ignored: "3.2" gives 3, 2, 0, 0. A part that is
// not a number also becomes 0.
Version VersionPrograma()
{
    Version v;
    const QStringList partes = QStringLiteral(TRAMONTA_VERSION).split('.');
    int *campos[] = {&v.mayor, &v.menor, &v.revision, &v.compilacion};
    for (int i = 0; i < 4 && i < partes.size(); ++i)
        *campos[i] = partes[i].toInt();
    return v;
}

QString TextoVersion()
{
    const Version v = VersionPrograma();
    return QStringLiteral("(%1.%2.%3.%4)")
        .arg(v.mayor)
        .arg(v.menor)
        .arg(v.revision)
        .arg(v.compilacion);
}

// The kind decides which arguments are used; the others are ignored. Empty parts still leave their
// separating blank, so a 'V' with class "Turismo", no plate and name "Ana" gives two blanks in the
// middle. A kind outside the cases, such as the 'R' tested by PatrimonioEsOtro(), gives an empty
// text.
QString ComponeNombrePatrimonio(QChar tipo, const QString &clase, const QString &matricula,
                                const QString &estadoCivil, const QString &nombre,
                                const QString &direccion)
{
    const QString dos = QStringLiteral("%1 %2");
    const QString tres = QStringLiteral("%1 %2 %3");
    switch (tipo.unicode()) {
    case 'P':
        return tres.arg(clase, estadoCivil, nombre);
    case 'T':
    case 'O':
    case 'B':
    case 'C':
    case 'S':
    case 'L':
        return dos.arg(clase, nombre);
    case 'V':
    case 'E':
    case 'M':
    case 'A':
    case 'D':
        return tres.arg(clase, matricula, nombre);
    case 'I':
        return dos.arg(clase, direccion);
    default:
        return {};
    }
}

TFormVia::TFormVia(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tipo de via"));
    setObjectName(QStringLiteral("FormVia"));
    ListBoxVia = new QListWidget(this);
    ListBoxVia->setObjectName(QStringLiteral("ListBoxVia"));
    // The row text is the name, a tab and the code, with the code last because SeleccionaTipoVia()
    // reads it back from the end.
    for (const TipoVia &t : TiposVia())
        ListBoxVia->addItem(QString::fromUtf8(t.nombre) + '\t' + QLatin1String(t.codigo));
    // Once sorted, a row number no longer matches the index in TiposVia(), so the choice must be
    // read from the item's text.
    ListBoxVia->setSortingEnabled(true);
    ListBoxVia->sortItems();
    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    aceptar->setDefault(true);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(aceptar);
    botones->addWidget(cerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBoxVia);
    layout->addLayout(botones);
}

// The dialog lives on the stack, so its list can still be read after it closes and is destroyed on
// return.
QString SeleccionaTipoVia(QWidget *parent)
{
    TFormVia form(parent);
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return {};
    // Accepting does not prove that something was chosen: there may be no current item, or one
    // that has the focus without being selected.
    QListWidgetItem *item = form.ListBoxVia->currentItem();
    if (!item || !item->isSelected())
        return {};
    return item->text().right(2);
}

// Searches from the most exact source to the least, with pais == 0 meaning "not found yet". For
// 28013 it tries a client with exactly that code, then towns whose code begins with 28013, then
// towns beginning with 280. The dataset is touched only at the end, once the three values are
// settled.
void RellenaPostal(db::Dataset &tabla, const QString &postal, const QString &campoPais,
                   const QString &campoProvincia, const QString &campoPoblacion)
{
    if (postal.size() < 3)
        return;
    ui::HourglassGuard reloj;
    int pais = 0, provincia = 0, poblacion = 0;
    const auto cliente = primeraFila(
        QStringLiteral("SELECT Codigo, Postal, IDPais, Provincia, Poblacion FROM Cliente "
                       "WHERE Postal = :postal"),
        {{QStringLiteral(":postal"), postal}});
    // A client found without a country leaves pais at 0, so the town searches still run and
    // replace its province and town if they succeed.
    if (!cliente.isEmpty()) {
        pais = entero(cliente[2]);
        provincia = entero(cliente[3]);
        poblacion = entero(cliente[4]);
    }
    // The join brings in the country, which the town row reaches through its province. The
    // captured values change only when a town with a nonzero code is found.
    auto buscaPoblacion = [&](const QString &codigo) {
        const auto fila =
            primeraFila(QStringLiteral("SELECT pob.Codigo, pob.Postal, pob.Provincia, prv.IDPais "
                                       "FROM Poblacio pob "
                                       "INNER JOIN Provinci prv ON prv.Codigo = pob.Provincia "
                                       "WHERE pob.Postal LIKE :postal ESCAPE '!'"),
                        {{QStringLiteral(":postal"), empiezaPor(codigo)}});
        if (!fila.isEmpty() && entero(fila[0]) != 0) {
            pais = entero(fila[3]);
            provincia = entero(fila[2]);
            poblacion = entero(fila[0]);
        }
    };
    if (pais == 0)
        buscaPoblacion(postal);
    // A three-character code has already been tried whole, so it is not searched again.
    if (pais == 0 && postal.size() > 3)
        buscaPoblacion(postal.left(3));

    const QString campos[] = {campoPais, campoProvincia, campoPoblacion};
    const int valores[] = {pais, provincia, poblacion};
    for (int i = 0; i < 3; ++i) {
        db::Field &f = tabla.FieldByName(campos[i]);
        // Without a country the province and town are cleared too; otherwise values left over from
        // an incomplete client would be stored alone.
        const int nuevo = pais != 0 ? valores[i] : 0;
        // Assigning only on a difference spares fields that already hold the right value from a
        // needless change.
        if (f.AsInteger() != nuevo)
            f.SetAsInteger(nuevo);
    }
}

bool ClienteTieneNif(int cliente)
{
    return !texto(valorCliente(cliente, QStringLiteral("Nif"))).isEmpty();
}

bool ClienteTieneTipo(int cliente)
{
    return entero(valorCliente(cliente, QStringLiteral("IDTipo"))) != 0;
}

bool ClienteEsParticular(int cliente)
{
    // The answer rests on this fixed IDTipo key, so renumbering the client types would change it.
    // A client without a type reads as 0 and fails.
    return entero(valorCliente(cliente, QStringLiteral("IDTipo"))) == 17;
}

bool ClienteEsParticularOAutonomo(int cliente)
{
    const int tipo = entero(valorCliente(cliente, QStringLiteral("IDTipo")));
    return tipo == 17 || tipo == 18;
}

// The checks go by position: columns 0 to 2 are texts that must not be empty, 3 to 5 are codes
// that must not be 0. Keep the SELECT in that order. An unknown client counts as incomplete.
bool ClienteDireccionCompleta(int cliente)
{
    const auto fila =
        primeraFila(QStringLiteral("SELECT Via, Direccion, Postal, IDPais, Provincia, Poblacion "
                                   "FROM Cliente WHERE Codigo = :codigo"),
                    {{QStringLiteral(":codigo"), cliente}});
    if (fila.isEmpty())
        return false;
    for (int i = 0; i < 3; ++i)
        if (texto(fila[i]).isEmpty())
            return false;
    for (int i = 3; i < 6; ++i)
        if (entero(fila[i]) == 0)
            return false;
    return true;
}

bool ClienteEsPersonaFisica(int cliente)
{
    return entero(valorCliente(cliente, QStringLiteral("PerFisJur"))) == 1;
}

// NULL and an unknown client both convert to a null QDate, so callers must check isValid() before
// calculating with it.
QDate FechaNacimientoCliente(int cliente)
{
    return valorCliente(cliente, QStringLiteral("FechaNac")).toDate();
}

QDate FechaCarnetCliente(int cliente)
{
    return valorCliente(cliente, QStringLiteral("FechaCar")).toDate();
}

bool ClienteTienePatrimonioPersona(int cliente)
{
    return clienteTienePatrimonio(cliente, QStringLiteral("P"));
}

bool ClienteTienePatrimonioOrganizacion(int cliente)
{
    return clienteTienePatrimonio(cliente, QStringLiteral("O"));
}

bool PatrimonioTienePropietario(int patrimonio)
{
    return entero(valorPatrimonio(patrimonio, QStringLiteral("IDPropietario"))) != 0;
}

bool PatrimonioTieneMatricula(int patrimonio)
{
    return !texto(valorPatrimonio(patrimonio, QStringLiteral("MatRef"))).isEmpty();
}

bool PatrimonioEsOtro(int patrimonio)
{
    return texto(valorPatrimonio(patrimonio, QStringLiteral("Tipo"))) == QLatin1String("R");
}

// Certificates are policies too: rows of Poliza whose Colectiva holds this policy's Codigo.
bool ColectivaTieneCertificados(int poliza)
{
    return contador(QStringLiteral("SELECT count(*) AS Contador FROM Poliza "
                                   "WHERE Colectiva = :codigo"),
                    poliza) != 0;
}

bool PolizaTieneRecibos(int poliza)
{
    return contador(QStringLiteral("SELECT count(*) AS Contador FROM Recibo "
                                   "WHERE Poliza = :codigo"),
                    poliza) != 0;
}

// Narrower than PolizaTieneRecibos(): receipts whose SitA is not 'P', NULL included, do not count.
bool PolizaTieneRecibosPendientes(int poliza)
{
    return contador(QStringLiteral("SELECT count(*) AS Contador FROM Recibo "
                                   "WHERE Poliza = :codigo AND SitA = 'P'"),
                    poliza) != 0;
}

// Leaving out propia keeps a stored policy from being reported as its own duplicate. With several
// matches, the lowest Codigo is returned.
int BuscaPolizaDuplicada(int propia, int compania, const QString &clase, const QString &poliza,
                         const QString &certificado)
{
    QString sql = QStringLiteral("SELECT Codigo FROM Poliza WHERE Codigo <> :propia "
                                 "AND Compania = :compania AND Clase = :clase "
                                 "AND Poliza = :poliza");
    db::Params params = {{QStringLiteral(":propia"), propia},
                         {QStringLiteral(":compania"), compania},
                         {QStringLiteral(":clase"), clase},
                         {QStringLiteral(":poliza"), poliza}};
    // With no certificate given, the column is not compared at all, so a policy with the same
    // number matches whatever its certificate.
    if (!certificado.isEmpty()) {
        sql += QStringLiteral(" AND Certificado = :certificado");
        params.append({QStringLiteral(":certificado"), certificado});
    }
    const auto fila = primeraFila(sql + QStringLiteral(" ORDER BY Codigo"), params);
    return fila.isEmpty() ? 0 : entero(fila.first());
}

// Example: tasks on 1 March (finished, "T") and 5 March (open) stop the loop at 5 March; with
// desde at 10 March, the later date wins and 10 March is stored.
void ActualizaAgendaSiniestro(int siniestro, const QDateTime &desde)
{
    const db::ResultSet tareas = baseDatos().select(
        QStringLiteral("SELECT FechaHoraInicio, Estado FROM tblTarea "
                       "WHERE IDEnlace = 3 AND ID = :siniestro ORDER BY FechaHoraInicio"),
        {{QStringLiteral(":siniestro"), siniestro}});
    QDateTime agenda;
    for (const auto &fila : tareas.rows) {
        // Assigned before the state is tested, so that when all tasks are finished the last start
        // read remains. A NULL state is not "T" and stops the loop as unfinished.
        agenda = fila[0].toDateTime();
        if (texto(fila[1]) != QLatin1String("T"))
            break;
    }
    // A null start counts as the earliest date.
    if (desde.isValid() && (!agenda.isValid() || agenda < desde))
        agenda = desde;
    baseDatos().exec(
        QStringLiteral("UPDATE Siniestr SET FechaHoraAgenda = :agenda WHERE Codigo = :codigo"),
        {{QStringLiteral(":agenda"), agenda.isValid() ? QVariant(agenda) : QVariant()},
         {QStringLiteral(":codigo"), siniestro}});
}

// The day of the year is not padded: document 123 of 5 February 2024 is looked for in 2024/36 as
// 00000123 plus an extension.
QString RutaDocumento(int numero, const QDate &fecha)
{
    const QString carpeta = sys::joinPath(sys::joinPath(DirArchivex, QString::number(fecha.year())),
                                          QString::number(fecha.dayOfYear()));
    sys::createFolder(carpeta);
    const QString base =
        sys::joinPath(carpeta, QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')));
    // The order is the priority: if both a .jpg and a .pdf exist for the number, the .jpg is
    // returned.
    static const char *const extensiones[] = {".jpg", ".jpeg", ".eml", ".msg",  ".tif", ".pdf",
                                              ".doc", ".docx", ".xls", ".xlsx", ".bmp"};
    // The extension is compared without regard to case (".PDF" is found as ".pdf"), and
    // the file's name is answered as it is written.
    const QString nombre = QFileInfo(base).fileName();
    const QStringList presentes =
        QDir(carpeta).entryList({nombre + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    // The wildcard also lets through names such as 00000123.old.pdf; the length test rejects them,
    // because the name must be exactly the number plus the extension.
    for (const char *ext : extensiones)
        for (const QString &f : presentes)
            if (f.size() == nombre.size() + qsizetype(qstrlen(ext)) &&
                f.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
                return sys::joinPath(carpeta, f);
    return base;
}

void EliminaDocumento(db::Database &base, int numero, const QDate &fecha)
{
    // Found before the transaction starts, since the lookup needs only the number and the date.
    const QString ruta = RutaDocumento(numero, fecha);
    db::Transaction t(base);
    base.exec(QStringLiteral("DELETE FROM tblDocumento WHERE IDDocumento = :id"),
              {{QStringLiteral("id"), numero}});
    // With no file on disk, ruta is the bare path without an extension, so the removal is skipped.
    // A failed removal throws before commit() is reached.
    if (QFileInfo::exists(ruta) && !QFile::remove(ruta))
        throw db::Error(QStringLiteral("No se puede eliminar el fichero del documento ") +
                        QDir::toNativeSeparators(ruta) + QLatin1Char('.'));
    t.commit();
}
