/*
 * Brings an insurer's file into the broker's data in two stages that meet in work tables. A check
 * pass splits the file into records, converts them by the format's declared layout, judges them
 * against the broker's data and writes them as work rows whose first column holds the verdict. The
 * import then walks those rows, passes over the ones judged out and writes the others a page at a
 * time, so the check has to run first. A format supplies declarations and small functions that are
 * called at fixed points, and a registry finds its reader by the format's code. The listing of the
 * current record and its place in the file are shared state, from which incidents and error
 * messages take their text.
 */
#include "import/CadenixLector.h"

#include "accounting/core/DCnt.h"
#include "core/Fechas.h"
#include "import/CadenixComprobarRegistro.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "import/CrearReciboDePoliza.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/PagedUnits.h"
#include "platform/sys/Formats.h"
#include "platform/ui/HourglassGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressBar>
#include <QSet>
#include <algorithm>
#include <limits>
#include <map>

// ---- The contract and the registry ----

TCadenixLector::~TCadenixLector() = default;

// A format that brings no policies inherits this: nothing is read and no work table is made.
void TCadenixLector::ComprobarPolizas(const QString &, const QString &) {}

// The counterpart for the import: nothing is written and the answer is false.
bool TCadenixLector::ImportarPolizas(const QString &, const QString &, const QDate &)
{
    return false;
}

// Prepares the bar for maximo steps of AvanzaBarra. Without a bar in Entorno both do nothing, so
// the passes call them without asking.
void TCadenixLector::IniciaBarra(int maximo)
{
    if (!Entorno.barra)
        return;
    Entorno.barra->setMinimum(0);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so an empty file
    // still gets a range of 1.
    Entorno.barra->setMaximum(qMax(maximo, 1));
    Entorno.barra->setValue(0);
    // Zero is far in the past for the clock of AvanzaBarra, so the first step of a new pass lets
    // messages run at once.
    m_ultimoPaso = 0;
}

void TCadenixLector::AvanzaBarra()
{
    if (!Entorno.barra)
        return;
    Entorno.barra->setValue(Entorno.barra->value() + 1);
    // Pending messages run a few times a second: often enough for the bar to move and the
    // other windows to answer, seldom enough not to slow a file of many thousand lines.
    const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
    if (ahora - m_ultimoPaso >= 30) {
        // Noted before the messages run, so that a step made from inside one of them within 30 ms
        // does not run messages again.
        m_ultimoPaso = ahora;
        // Handlers of other windows can run here, in the middle of a pass; what the pass relies on
        // has to survive them.
        QCoreApplication::processEvents();
    }
}

namespace {

// The map lives inside the function so that it is built on first use. A registration made while
// static objects are being constructed, in whatever order that happens, finds it ready.
std::map<QString, CreaLector> &lectores()
{
    static std::map<QString, CreaLector> m;
    return m;
}

} // namespace

// Stores a format's factory under its code; a second registration of the same code replaces the
// first.
RegistroLectorCadenix::RegistroLectorCadenix(const char *codigoFormato, CreaLector crea)
{
    lectores()[QString::fromLatin1(codigoFormato)] = std::move(crea);
}

// A new reader owned by the caller, or null when the code is not registered. The code is compared
// exactly, case included.
std::unique_ptr<TCadenixLector> CreaLectorCadenix(const QString &codigoFormato)
{
    const auto it = lectores().find(codigoFormato);
    return it == lectores().end() ? nullptr : it->second();
}

bool LectorCadenixDisponible(const QString &codigoFormato)
{
    return lectores().count(codigoFormato) > 0;
}

// ---- Field declarations ----

namespace campo {

namespace {
// The common start of the declarations below. posicion counts from 1, since CamposQueFaltan takes
// posicion + longitud - 1 as the last character. ancho is the width of a text column in the work
// table and means nothing for the other types.
TCampoCadenix de(const char *nombre, db::FieldType tipo, int posicion, int longitud,
                 TConversionCadenix conversion, int ancho = 0)
{
    TCampoCadenix c;
    c.nombre = QString::fromLatin1(nombre);
    c.tipo = tipo;
    c.posicion = posicion;
    c.longitud = longitud;
    c.conversion = conversion;
    c.ancho = ancho;
    return c;
}
} // namespace

// The piece as it stands, blanks included. Without ancho the work column is as wide as the piece:
// a longitud of 10 gives width 10. A text taken from a column and declared with longitud 0
// therefore needs its ancho.
TCampoCadenix Texto(const char *nombre, int posicion, int longitud, int ancho)
{
    return de(nombre, db::FieldType::String, posicion, longitud, TConversionCadenix::Texto,
              ancho > 0 ? ancho : longitud);
}
TCampoCadenix TextoRecortado(const char *nombre, int posicion, int longitud, int ancho)
{
    return de(nombre, db::FieldType::String, posicion, longitud, TConversionCadenix::TextoRecortado,
              ancho > 0 ? ancho : longitud);
}
TCampoCadenix TextoSinBlancosDelante(const char *nombre, int posicion, int longitud, int ancho)
{
    return de(nombre, db::FieldType::String, posicion, longitud,
              TConversionCadenix::TextoSinBlancosDelante, ancho > 0 ? ancho : longitud);
}
TCampoCadenix Entero(const char *nombre, int posicion, int longitud)
{
    return de(nombre, db::FieldType::Integer, posicion, longitud, TConversionCadenix::Entero);
}
// decimales is the number of implied decimals, by which the conversion divides; the file holds the
// digits without a separator.
TCampoCadenix Importe(const char *nombre, int posicion, int longitud, int decimales)
{
    TCampoCadenix c =
        de(nombre, db::FieldType::Currency, posicion, longitud, TConversionCadenix::Importe);
    c.decimales = decimales;
    return c;
}
TCampoCadenix FechaAAAAMMDD(const char *nombre, int posicion)
{
    return de(nombre, db::FieldType::Date, posicion, 8, TConversionCadenix::FechaAAAAMMDD);
}
TCampoCadenix FechaAAMMDD(const char *nombre, int posicion)
{
    return de(nombre, db::FieldType::Date, posicion, 6, TConversionCadenix::FechaAAMMDD);
}
TCampoCadenix FechaDDMMAAAA(const char *nombre, int posicion)
{
    return de(nombre, db::FieldType::Date, posicion, 8, TConversionCadenix::FechaDDMMAAAA);
}
TCampoCadenix FechaDDMMAA(const char *nombre, int posicion)
{
    return de(nombre, db::FieldType::Date, posicion, 6, TConversionCadenix::FechaDDMMAA);
}
// The length is that of the mark itself, so the two cannot disagree in a declaration.
TCampoCadenix Marca(const char *nombre, int posicion, const char *marca)
{
    TCampoCadenix c = de(nombre, db::FieldType::Boolean, posicion, int(qstrlen(marca)),
                         TConversionCadenix::Marca);
    c.marca = QString::fromLatin1(marca);
    return c;
}
// A field with no place in the file: lee passes over it, and the layout's calcula or a later step
// of the format gives it its value. A text needs its ancho here, for there is no length to take it
// from.
TCampoCadenix Calculado(const char *nombre, db::FieldType tipo, int ancho)
{
    return de(nombre, tipo, 0, 0, TConversionCadenix::Calculado, ancho);
}
// Position and length stay at 0 because the piece is taken whole from the record's column.
TCampoCadenix ImporteComa(const char *nombre, int columna)
{
    TCampoCadenix c = de(nombre, db::FieldType::Currency, 0, 0, TConversionCadenix::ImporteComa);
    c.columna = columna;
    return c;
}
TCampoCadenix FechaTexto(const char *nombre, int columna)
{
    TCampoCadenix c = de(nombre, db::FieldType::Date, 0, 0, TConversionCadenix::FechaTexto);
    c.columna = columna;
    return c;
}
TCampoCadenix Real(const char *nombre, int posicion, int longitud, int decimales)
{
    TCampoCadenix c =
        de(nombre, db::FieldType::Float, posicion, longitud, TConversionCadenix::Real);
    c.decimales = decimales;
    return c;
}
// Wraps another declaration: a piece that does not convert gives zero, or no value for a date,
// where it would otherwise throw and end the pass. Texts and marks do not fail, so for them it
// changes nothing.
TCampoCadenix Cero(TCampoCadenix c)
{
    c.siFalla = TFalloCampo::Cero;
    return c;
}
// n counts from 1. A columna above 0 wins over the position when the record is read.
TCampoCadenix Columna(int n, TCampoCadenix c)
{
    c.columna = n;
    return c;
}
// Moves an existing declaration to a fixed position. columna goes back to 0, or the piece would
// still be taken from the column.
TCampoCadenix EnPosicion(int posicion, int longitud, TCampoCadenix c)
{
    c.columna = 0;
    c.posicion = posicion;
    c.longitud = longitud;
    return c;
}
// A blank piece becomes no value before the conversion sees it, so a blank number or date is not
// an error.
TCampoCadenix VacioNulo(TCampoCadenix c)
{
    c.vacioNulo = true;
    return c;
}

} // namespace campo

// ---- Conversions ----

namespace {

[[noreturn]] void noEsFecha(const QString &texto)
{
    throw db::Error(QStringLiteral("'%1' no es una fecha válida").arg(texto));
}

// A year outside 1 to 9999 gives an invalid date, as does a day its month does not have; the
// caller tests isValid.
QDate fechaTexto(int dia, int mes, int anio)
{
    return anio >= 1 && anio <= 9999 ? QDate(anio, mes, dia) : QDate();
}

// An empty text answers false, which is how a blank day, month or amount comes to be refused.
bool digitos(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// A decimal number: blanks around, a leading sign, digits with one optional separator.
bool decimal(const QString &pieza, double *v)
{
    QString s = pieza.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    QString sinSigno =
        s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? s.mid(1) : s;
    sinSigno.remove(QLatin1Char('.'));
    if (!digitos(sinSigno) || s.count(QLatin1Char('.')) > 1)
        return false;
    *v = s.toDouble(&ok);
    return ok;
}

} // namespace

// Takes the three parts as texts, with blanks around them allowed. Each part must be digits alone,
// so a signed number is refused. A wrong date throws, and the message shows the parts as they
// came, in the order day/month/year.
QDate FechaCadenix(const QString &d, const QString &m, const QString &a)
{
    QDate f;
    if (digitos(d.trimmed()) && digitos(m.trimmed()) && digitos(a.trimmed())) {
        int anio = a.trimmed().toInt();
        if (a.trimmed().size() <= 2) {
            // The hundred years that begin 50 years before this one.
            const int desde = QDate::currentDate().year() - 50;
            // If the current year were 2030, desde would be 1980 and the century added 1900: "85"
            // gives 1985 and stays, "20" gives 1920, which falls before 1980 and moves to 2020.
            anio += desde / 100 * 100;
            if (anio < desde)
                anio += 100;
        }
        f = fechaTexto(d.trimmed().toInt(), m.trimmed().toInt(), anio);
    }
    if (!f.isValid())
        noEsFecha(d + QLatin1Char('/') + m + QLatin1Char('/') + a);
    return f;
}

// The way in for fields at a fixed position: it cuts the piece and leaves the rest to the
// conversion that columns use too.
QVariant ConvierteCampoCadenix(const TCampoCadenix &c, const QString &linea)
{
    return ConviertePiezaCadenix(c, PiezaFija(linea, c.posicion, c.longitud));
}

// Converts one piece by its declaration into the type of its work column, or into no value. Texts
// are not cut to their width here; lee does that once the whole record is built. A piece that
// fails throws unless the field was declared with Cero.
QVariant ConviertePiezaCadenix(const TCampoCadenix &c, const QString &pieza)
{
    const bool cero = c.siFalla == TFalloCampo::Cero;
    if (c.vacioNulo && pieza.trimmed().isEmpty())
        return QVariant();
    switch (c.conversion) {
    case TConversionCadenix::Texto:
        return pieza;
    case TConversionCadenix::TextoRecortado:
        return pieza.trimmed();
    case TConversionCadenix::TextoSinBlancosDelante: {
        qsizetype i = 0;
        while (i < pieza.size() && pieza.at(i) == QLatin1Char(' '))
            ++i;
        return pieza.mid(i);
    }
    // An empty piece is no value, but a piece of blanks goes on to toInt, fails there and gives 0
    // or the error, as siFalla says.
    case TConversionCadenix::Entero: {
        if (pieza.isEmpty())
            return QVariant();
        bool ok = false;
        const int v = pieza.trimmed().toInt(&ok);
        if (ok)
            return v;
        if (cero)
            return 0;
        throw db::Error(QStringLiteral("'%1' no es un valor entero válido").arg(pieza));
    }
    case TConversionCadenix::Importe: {
        double v = 0;
        if (decimal(pieza, &v)) {
            // "0012345" with decimales 2 is 12345 / 100 = 123.45. A piece with its own separator
            // is divided as well, so a field written that way has to be declared with 0 decimals.
            double div = 1;
            for (int i = 0; i < c.decimales; ++i)
                div *= 10;
            return QVariant::fromValue(Money::fromDouble(v / div));
        }
        if (cero)
            return QVariant::fromValue(Money());
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(pieza));
    }
    // Four orders of the same three parts. "20241301" as AAAAMMDD is cut into year 2024, month 13
    // and day 01, which FechaCadenix refuses as '01/13/2024'.
    case TConversionCadenix::FechaAAAAMMDD:
    case TConversionCadenix::FechaDDMMAAAA:
    case TConversionCadenix::FechaAAMMDD:
    case TConversionCadenix::FechaDDMMAA: {
        QString d, m, a;
        if (c.conversion == TConversionCadenix::FechaAAAAMMDD) {
            a = pieza.mid(0, 4), m = pieza.mid(4, 2), d = pieza.mid(6, 2);
        } else if (c.conversion == TConversionCadenix::FechaDDMMAAAA) {
            d = pieza.mid(0, 2), m = pieza.mid(2, 2), a = pieza.mid(4, 4);
        } else if (c.conversion == TConversionCadenix::FechaDDMMAA) {
            d = pieza.mid(0, 2), m = pieza.mid(2, 2), a = pieza.mid(4, 2);
        } else {
            a = pieza.mid(0, 2), m = pieza.mid(2, 2), d = pieza.mid(4, 2);
        }
        try {
            return FechaCadenix(d, m, a);
        } catch (const db::Error &) {
            // No date can stand for zero, so the field is left without a value.
            if (cero)
                return QVariant();
            throw;
        }
    }
    // A blank piece is a missing date and no error. The fixed-position dates above differ: blanks
    // fail there unless the field was declared with VacioNulo or Cero.
    case TConversionCadenix::FechaTexto: {
        if (pieza.trimmed().isEmpty())
            return QVariant();
        QDate f;
        if (sys::parseDate(pieza, &f))
            return f;
        if (cero)
            return QVariant();
        noEsFecha(pieza);
    }
    case TConversionCadenix::ImporteComa: {
        // The regional form only: a "." is not a decimal mark here.
        double v = 0;
        // The point is tested first because decimal would take "12.50" as twelve and a half. Here
        // "12,50" converts, while "12.50" and "1.234,56" are both refused.
        if (!pieza.contains(QLatin1Char('.')) && decimal(pieza, &v))
            return QVariant::fromValue(Money::fromDouble(v));
        if (cero)
            return QVariant::fromValue(Money());
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(pieza));
    }
    case TConversionCadenix::Real: {
        double v = 0;
        if (decimal(pieza, &v)) {
            for (int i = 0; i < c.decimales; ++i)
                v /= 10;
            return v;
        }
        if (cero)
            return 0.0;
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(pieza));
    }
    // Compared whole, with case and blanks; a piece that differs is false and no error.
    case TConversionCadenix::Marca:
        return pieza == c.marca;
    case TConversionCadenix::Calculado:
        return QVariant();
    }
    return QVariant();
}

// The text shown in an incident's listing of the record. Numbers get a decimal comma and up to 15
// significant digits, so 1234.5 is written "1234,5"; no value gives an empty text.
QString TextoCampoCadenix(const TCampoCadenix &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (c.tipo) {
    case db::FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::Currency:
    case db::FieldType::Float: {
        const double d = v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>()
                             ? v.value<Money>().toDouble()
                             : v.toDouble();
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case db::FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// ---- Records ----

TRegistroCadenix::TRegistroCadenix(const std::vector<TCampoCadenix> *campos)
    : valores(int(campos->size())), m_campos(campos)
{
}

// The place of a field in valores. When no name matches exactly, a second search ignores case; a
// name the layout lacks throws, so a misspelt one in a format shows as soon as it is asked for.
int TRegistroCadenix::indice(const QString &nombre) const
{
    // The declared spelling first: the readers ask by it many times a record.
    for (size_t i = 0; i < m_campos->size(); ++i)
        if ((*m_campos)[i].nombre == nombre)
            return int(i);
    for (size_t i = 0; i < m_campos->size(); ++i)
        if ((*m_campos)[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    throw db::Error(QStringLiteral("Campo %1 no encontrado.").arg(nombre));
}

// n counts from 1, as in Columna. With 5 pieces, 5 is the last one and 6 throws instead of reading
// past the list.
QString TRegistroCadenix::item(int n) const
{
    if (n < 1 || n > items.size())
        throw db::Error(
            QStringLiteral("falta la columna %1 (el registro tiene %2)").arg(n).arg(items.size()));
    return items.at(n - 1);
}

QVariant TRegistroCadenix::valor(const QString &nombre) const
{
    return valores.at(indice(nombre));
}

void TRegistroCadenix::pon(const QString &nombre, const QVariant &v)
{
    valores[indice(nombre)] = v;
}

QString TRegistroCadenix::texto(const QString &nombre) const
{
    return valor(nombre).toString();
}

int TRegistroCadenix::entero(const QString &nombre) const
{
    return valor(nombre).toInt();
}

// A record just converted holds Money, but a row read back from the work table may hold a plain
// number. No value counts as 0.
Money TRegistroCadenix::dinero(const QString &nombre) const
{
    const QVariant v = valor(nombre);
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>();
    return Money::fromDouble(v.toDouble());
}

bool TRegistroCadenix::logico(const QString &nombre) const
{
    return valor(nombre).toBool();
}

// Both forms of an empty date come back as an invalid QDate, so a caller has one test to make.
QDate TRegistroCadenix::fecha(const QString &nombre) const
{
    const QDate f = valor(nombre).toDate();
    return EsFechaVaciaCadenix(f) ? QDate() : f;
}

// 30/12/1899 is day zero of the OLE date count, the date that a stored 0 turns into.
bool EsFechaVaciaCadenix(const QDate &fecha)
{
    return !fecha.isValid() || fecha == QDate(1899, 12, 30);
}

// Fields without a value add 0; a name the layout lacks throws.
Money TRegistroCadenix::suma(const QStringList &nombres) const
{
    Money s;
    for (const QString &n : nombres)
        s += dinero(n);
    return s;
}

namespace poliza {

// The name is copied into the lambda because it is called long after this function returns. The
// field is looked up when a receipt is imported, so a wrong name throws then and not when the
// format is declared.
TAsignaPoliza Copia(const char *campoPoliza, const char *campoRegistro)
{
    const QString de = QString::fromLatin1(campoRegistro);
    return {QString::fromLatin1(campoPoliza),
            [de](const TRegistroCadenix &r) { return r.valor(de); }};
}

TAsignaPoliza Suma(const char *campoPoliza, const QStringList &camposRegistro)
{
    return {QString::fromLatin1(campoPoliza), [camposRegistro](const TRegistroCadenix &r) {
                return QVariant::fromValue(r.suma(camposRegistro));
            }};
}

// For an amount the policy keeps with the opposite sign: 12,50 in the record is assigned as
// -12,50.
TAsignaPoliza Menos(const char *campoPoliza, const char *campoRegistro)
{
    const QString de = QString::fromLatin1(campoRegistro);
    return {QString::fromLatin1(campoPoliza),
            [de](const TRegistroCadenix &r) { return QVariant::fromValue(-r.dinero(de)); }};
}

TAsignaPoliza Fijo(const char *campoPoliza, const QVariant &valor)
{
    return {QString::fromLatin1(campoPoliza), [valor](const TRegistroCadenix &) { return valor; }};
}

// RecCia, FecEfe and FecVto of the record go into the policy ahead of the format's own
// assignments. A layout without one of these three fields throws when a receipt is imported.
std::vector<TAsignaPoliza> Recibo(std::initializer_list<TAsignaPoliza> otras)
{
    std::vector<TAsignaPoliza> a = {Copia("RecCia", "RecCia"), Copia("EfeRecibo", "FecEfe"),
                                    Copia("VtoRecibo", "FecVto")};
    a.insert(a.end(), otras);
    return a;
}

// Assigns a Money zero whatever the record holds, so that these policy fields do not keep an
// earlier amount.
std::vector<TAsignaPoliza> Ceros(const QStringList &campos)
{
    std::vector<TAsignaPoliza> a;
    for (const QString &c : campos)
        a.push_back({c, [](const TRegistroCadenix &) { return QVariant::fromValue(Money()); }});
    return a;
}

} // namespace poliza

namespace recibo {

std::function<QString(const TRegistroCadenix &)> Tipo(const char *campo)
{
    const QString c = QString::fromLatin1(campo);
    return [c](const TRegistroCadenix &r) { return r.texto(c); };
}

std::function<QString(const TRegistroCadenix &)> TipoFijo(const char *tipo)
{
    const QString t = QString::fromLatin1(tipo);
    return [t](const TRegistroCadenix &) { return t; };
}

// The optional returned always holds a value: a mark that is absent is a definite false. A format
// that declares no cobro at all passes nullopt to Crea instead.
std::function<std::optional<bool>(const TRegistroCadenix &)> Cobro(const char *campo)
{
    const QString c = QString::fromLatin1(campo);
    return [c](const TRegistroCadenix &r) { return std::optional<bool>(r.logico(c)); };
}

std::function<Money(const TRegistroCadenix &)> Retencion(const char *campo)
{
    const QString c = QString::fromLatin1(campo);
    return [c](const TRegistroCadenix &r) { return r.dinero(c); };
}

} // namespace recibo

// "PN" gives PN1, PN2 and PN3, ready for Suma or for a list of summed fields.
QStringList Grupos3(const char *prefijo)
{
    const QString p = QString::fromLatin1(prefijo);
    return {p + QLatin1Char('1'), p + QLatin1Char('2'), p + QLatin1Char('3')};
}

// Replaces the record's CobCia with the one stored in the policy. The layout must have that field,
// or pon throws.
void CobroDePoliza(TRegistroCadenix &r, db::Database &base, int poliza)
{
    r.pon(QStringLiteral("CobCia"),
          base.scalar(QStringLiteral("SELECT CobCia FROM Poliza WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), poliza}})
              .toBool());
}

QString ForPagoDePoliza(db::Database &base, int poliza)
{
    return base
        .scalar(QStringLiteral("SELECT ForPago FROM Poliza WHERE Codigo = :c"),
                {{QStringLiteral(":c"), poliza}})
        .toString();
}

// Only a text of one character is looked up. An empty or longer one, or a character that gives no
// months, returns otro.
int MesesForPago(const QString &forPago, int otro)
{
    const int meses = forPago.size() == 1 ? MesesPeriodicidad(forPago.at(0)) : 0;
    return meses > 0 ? meses : otro;
}

// Has the shape of asignaSegunPoliza. An empty ForPago in the file adds no assignment, so the
// policy keeps the one it has.
std::vector<std::pair<QString, QVariant>> ForPagoSiLoHay(db::Database &, int,
                                                         const TRegistroCadenix &r)
{
    std::vector<std::pair<QString, QVariant>> a;
    if (!r.texto(QStringLiteral("ForPago")).isEmpty())
        a.emplace_back(QStringLiteral("ForPago"), r.valor(QStringLiteral("ForPago")));
    return a;
}

bool ReciboProduccionOCartera(const TRegistroCadenix &r)
{
    const QString t = r.texto(QStringLiteral("TipRec"));
    return t == QLatin1String("P") || t == QLatin1String("C");
}

// Sets the layout's record test, replacing an earlier one. The length must be exactly one of
// longitudes: with 200 and 250, a line of 199 characters is passed over without a row or an
// incident. ademas, when given, must agree as well.
void RegistrosPorLongitud(TDisenoCadenix &d, std::vector<int> longitudes,
                          std::function<bool(const QString &linea)> ademas)
{
    d.esRegistro = [longitudes = std::move(longitudes),
                    ademas = std::move(ademas)](const QString &l) {
        return std::find(longitudes.begin(), longitudes.end(), l.size()) != longitudes.end() &&
               (!ademas || ademas(l));
    };
}

// ---- The receipt reader ----

TCadenixLectorRecibos::TCadenixLectorRecibos(TLectorRecibosDef def)
    : TCadenixLectorRecibos(std::move(def), TDisenoCadenix())
{
}

// def.nombre is read before def is moved away, because a base is initialised ahead of the members.
TCadenixLectorRecibos::TCadenixLectorRecibos(TLectorRecibosDef def, TDisenoCadenix polizas)
    : TCadenixLector(def.nombre), m_def(std::move(def)), m_polizas(std::move(polizas))
{
    // Each Lectura keeps a pointer to its layout, so it is made from the members and not from the
    // parameters. The pointers go on meaning this object: a reader copied or moved elsewhere would
    // still point into the old one.
    m_lecturaRecibos = lectura(m_def);
    m_lecturaPolizas = lectura(m_polizas);
}

// Turns the layout's reading order into indexes once, so that lee need not search by name for
// every line.
TCadenixLectorRecibos::Lectura TCadenixLectorRecibos::lectura(const TDisenoCadenix &d)
{
    Lectura l{&d, {}};
    if (d.ordenLectura.isEmpty()) {
        for (size_t i = 0; i < d.campos.size(); ++i)
            l.orden.push_back(int(i));
    } else {
        // Names must match exactly. A field left out of the list is not read from the line. Since
        // lee stops at the first piece that fails, this order also decides which field the error
        // names.
        for (const QString &n : d.ordenLectura)
            for (size_t i = 0; i < d.campos.size(); ++i)
                if (d.campos[i].nombre == n)
                    l.orden.push_back(int(i));
    }
    return l;
}

namespace {

// The verdict column comes first and the layout's fields follow in their order. columnasTrabajo
// has to give the same order, because the values of a record are written to these columns, and
// read back, by position.
db::TableDef tablaTrabajo(const QString &nombre, const QString &primero, db::FieldType tipo,
                          const std::vector<TCampoCadenix> &campos)
{
    db::TableDef t;
    t.name = nombre;
    t.scope = db::Scope::Private;
    t.col(primero, tipo);
    for (const TCampoCadenix &c : campos)
        t.col(c.nombre, c.tipo, c.tipo == db::FieldType::String ? c.ancho : 0);
    return t;
}

QStringList columnasTrabajo(const QString &primero, const std::vector<TCampoCadenix> &campos)
{
    QStringList columnas{primero};
    for (const TCampoCadenix &c : campos)
        columnas << c.nombre;
    return columnas;
}

} // namespace

// IDPoliza holds the Codigo of the receipt's policy; 0 marks a row that the import passes over.
db::TableDef TCadenixLectorRecibos::TablaRecibos() const
{
    return tablaTrabajo(kTablaCadenixRecibo, QStringLiteral("IDPoliza"), db::FieldType::Integer,
                        m_def.campos);
}

void TCadenixLectorRecibos::CrearTablaRecibos()
{
    RecreaTablaCadenix(*Entorno.tmp, TablaRecibos());
}

// Correcto holds the answer of ComprobarPolizaDuplicada; RecorrePolizas hands on the rows where it
// is true.
db::TableDef TCadenixLectorRecibos::TablaPolizas() const
{
    return tablaTrabajo(kTablaCadenixPoliza, QStringLiteral("Correcto"), db::FieldType::Boolean,
                        m_polizas.campos);
}

void TCadenixLectorRecibos::CrearTablaPolizas()
{
    RecreaTablaCadenix(*Entorno.tmp, TablaPolizas());
}

// Names the fields that the record is too short to hold. necesita, when given, receives the length
// or the number of columns that the required fields reach, counting those that are present too,
// for the incident's message.
QStringList TCadenixLectorRecibos::CamposQueFaltan(const TDisenoCadenix &d,
                                                   const TRegistroCadenix &r, int *necesita) const
{
    QStringList faltan;
    int largo = 0;
    for (const TCampoCadenix &c : d.campos) {
        if (c.conversion == TConversionCadenix::Calculado)
            continue;
        // Of a column it is asked only that it exists; whether an empty one will do is left to the
        // conversion.
        if (c.columna > 0) {
            largo = qMax(largo, c.columna);
            if (c.columna > r.items.size())
                faltan << c.nombre;
            continue;
        }
        // A free text or a mark at the end may come without its trailing blanks; every
        // number and date, and the receipt and policy numbers, must be whole in the line.
        const bool clave = c.nombre == m_def.campoRecibo || c.nombre == m_def.campoPoliza ||
                           c.nombre == m_def.campoCertificado;
        const bool libre = !clave && (c.tipo == db::FieldType::String ||
                                      c.conversion == TConversionCadenix::Marca);
        if (c.longitud <= 0 || libre)
            continue;
        // posicion 21 with longitud 8 ends at 28: a line of 28 characters holds the field, one of
        // 27 lacks it.
        const int fin = c.posicion + c.longitud - 1;
        largo = qMax(largo, fin);
        if (fin > r.linea.size())
            faltan << c.nombre;
    }
    if (necesita)
        *necesita = largo;
    return faltan;
}

// Builds a record in three steps: the pieces converted in the order of l, then calcula, which can
// use them, then the values brought to the form the work table keeps. The first failure throws
// db::Error. With lista false Registro is left alone, so that reading ahead does not disturb the
// listing of the record being judged.
TRegistroCadenix TCadenixLectorRecibos::lee(const Lectura &l, const QString &linea, bool lista)
{
    const TDisenoCadenix &d = *l.diseno;
    // Emptied before the reading, so that a failure does not leave the previous record's listing
    // behind.
    if (lista)
        Registro.clear();
    TRegistroCadenix r(&d.campos);
    r.linea = linea;
    if (d.divide)
        r.items = d.divide(linea);
    // In a pass, a piece that does not convert names where it is: the line, the field and
    // the value.
    auto situa = [this](const QString &campo, const db::Error &e) {
        if (m_ubicacion.isEmpty())
            return e.message();
        // Builds, for example, "Línea 12, campo FecEfe: '01/13/2024' no es una fecha válida".
        QString donde = m_ubicacion;
        if (!campo.isEmpty())
            donde += QStringLiteral(", campo ") + campo;
        return donde + QStringLiteral(": ") + e.message();
    };
    for (int i : l.orden) {
        const TCampoCadenix &c = d.campos[size_t(i)];
        if (c.conversion == TConversionCadenix::Calculado)
            continue;
        try {
            r.valores[i] = c.columna > 0 ? ConviertePiezaCadenix(c, r.item(c.columna))
                                         : ConvierteCampoCadenix(c, linea);
        } catch (const db::Error &e) {
            throw db::Error(situa(c.nombre, e));
        }
    }
    if (d.calcula) {
        // calcula works on the record as a whole, so its errors name the place but no field.
        try {
            d.calcula(r);
        } catch (const db::Error &e) {
            throw db::Error(situa(QString(), e));
        }
    }
    // As the work table keeps them: texts cut to their width, without trailing blanks; an
    // empty date, whatever gave it, as no date.
    for (size_t i = 0; i < d.campos.size(); ++i) {
        // This comes after calcula, so that its values are cut too, and before the judgement, so
        // that the numbers looked up are the same ones the import reads back from the work table.
        const TCampoCadenix &c = d.campos[i];
        if (c.tipo == db::FieldType::String)
            r.valores[int(i)] = TextoAncho(r.valores[int(i)].toString(), c.ancho);
        else if (c.tipo == db::FieldType::Date && EsFechaVaciaCadenix(r.valores[int(i)].toDate()))
            r.valores[int(i)] = QVariant();
    }
    if (lista)
        ListaRegistro(d, r);
    return r;
}

// Fills the shared Registro with one "name=value" text per field, which the incidents of this
// record carry. A layout with registroVacio leaves it empty.
void TCadenixLectorRecibos::ListaRegistro(const TDisenoCadenix &d, const TRegistroCadenix &r)
{
    Registro.clear();
    if (!d.registroVacio)
        for (size_t i = 0; i < d.campos.size(); ++i)
            Registro << d.campos[i].nombre + QLatin1Char('=') +
                            TextoCampoCadenix(d.campos[i], r.valores[int(i)]);
}

TRegistroCadenix TCadenixLectorRecibos::LeerRecibo(const QString &linea)
{
    return lee(m_lecturaRecibos, linea);
}

TRegistroCadenix TCadenixLectorRecibos::LeerPoliza(const QString &linea)
{
    return lee(m_lecturaPolizas, linea);
}

// Holds a read transaction on lee when it is SQLite and not the database being written; otherwise
// m_base is null and the object does nothing. With one database for both, the transaction would
// take in the pass's own writes.
LecturasEnPaginasCadenix::LecturasEnPaginasCadenix(db::Database &lee, const db::Database &escribe)
    : m_base(lee.dialect() == db::Dialect::SQLite && &lee != &escribe ? &lee : nullptr)
{
    if (m_base)
        m_lectura = std::make_unique<db::Transaction>(*m_base);
}

LecturasEnPaginasCadenix::~LecturasEnPaginasCadenix()
{
    // Only reads: nothing to keep or undo, whatever ended the pass.
    try {
        // An exception that left a destructor would end the program, so a commit that fails here
        // is dropped.
        if (m_lectura)
            m_lectura->commit();
    } catch (...) {
    }
}

// Called once per line. At each multiple of kPerPage the transaction is renewed, so that its locks
// and its view of the data do not last as long as the whole file.
void LecturasEnPaginasCadenix::siguiente()
{
    if (!m_base || ++m_objetos % db::PagedUnits::kPerPage != 0)
        return;
    m_lectura->commit();
    // The old transaction is destroyed before the new one begins; the assignment below alone would
    // open the second while the first still stood.
    m_lectura.reset();
    m_lectura = std::make_unique<db::Transaction>(*m_base);
}

namespace {

// The records of a file: its lines, or what the layout loads instead, then the layout's
// selection; with where each is in the file.
struct Registros
{
    QStringList lineas;
    std::vector<int> numeros; // of each record: its line in the file, or its place among them
    bool sonLineas = true;    // the numbers are the file's lines
};

// Loads the whole file, drops the header, applies the layout's selection, and then works out which
// number to show for each record left.
Registros registrosDe(const TDisenoCadenix &d, const QString &fichero)
{
    Registros r;
    const QStringList todas = d.carga ? d.carga(fichero) : LeeLineasCadenix(fichero);
    const QStringList leidas = d.cabecera > 0 ? todas.mid(d.cabecera) : todas;
    r.lineas = d.lineas ? d.lineas(leidas) : leidas;
    r.sonLineas = !d.carga;
    r.numeros.reserve(size_t(r.lineas.size()));
    // A selection that keeps lines as they are (a header dropped, blank lines passed over)
    // finds each record again among the file's lines; one that builds its records from
    // pieces of lines is counted by records.
    qsizetype j = qMin<qsizetype>(qMax(0, d.cabecera), todas.size());
    for (qsizetype i = 0; i < r.lineas.size(); ++i) {
        if (r.sonLineas) {
            // Take a header of one line and the lines "H", "", "A", "B", of which A and B are
            // kept. The search starts at index 1, passes the blank line, finds A at index 2 and
            // numbers it 3, then B gets 4. It only moves forward, so records out of the file's
            // order are not found.
            while (j < todas.size() && todas.at(j) != r.lineas.at(i))
                ++j;
            if (j < todas.size()) {
                r.numeros.push_back(int(++j));
                continue;
            }
            // One record not found ends the numbering by lines for the whole file: the earlier
            // ones are renumbered 1, 2, 3 and so on, and the places will read "Registro" in place
            // of "Línea".
            r.sonLineas = false;
            r.numeros.clear();
            for (qsizetype k = 0; k < i; ++k)
                r.numeros.push_back(int(k + 1));
        }
        r.numeros.push_back(int(i + 1));
    }
    return r;
}

// What a check pass does with each record read.
struct Pasada
{
    // The record of a line, at a place of the file ("Línea 12"); none: the line is passed
    // over without a row.
    std::function<std::optional<TRegistroCadenix>(const QString &, const QString &)> lee;
    // The work row's first column, after the record's own checks.
    std::function<QVariant(TRegistroCadenix &)> juzga;
    // The row a record adds to (its amounts already summed in), or -1 for a new row.
    std::function<int(TRegistroCadenix &, int nuevaFila)> suma;
    // Told the lines about to be read and judged, a page at a time (none: each line is read
    // and judged as it comes).
    std::function<void(const std::vector<QString> &)> anticipa;
};

// Lines told ahead to a pass's anticipa at a time.
constexpr size_t kLineasAnticipadas = 250;

// The check pass of either work table: each record read, judged, and written with the
// judgement as its first column. Rows that records add to are written at the end.
void pasadaComprobacion(const TDisenoCadenix &d, const QString &fichero, const QString &tabla,
                        const QStringList &columnas, const Pasada &p,
                        const std::function<void(int)> &iniciaBarra,
                        const std::function<void()> &avanza, db::Database &base,
                        db::Database &tmp)
{
    // Every line after the header is read: the file goes by one line at a time, counted first
    // for the bar, so that memory does not grow with the file. A selection of lines needs them
    // all at once.
    const bool porLineas = !d.carga && !d.lineas;
    std::optional<Registros> registros;
    int total = 0;
    if (porLineas)
        RecorreLineasCadenix(fichero, 0, [&](const QString &, qint64) {
            ++total;
            return true;
        });
    else
        registros = registrosDe(d, fichero);
    // total counts the header too; a file with fewer lines than its header gives 0 steps and not a
    // negative number.
    iniciaBarra(porLineas ? qMax(0, total - d.cabecera) : int(registros->lineas.size()));
    db::BulkWriter w(tmp, tabla, columnas);
    LecturasEnPaginasCadenix lecturas(base, tmp);
    // Rows that later records may still add to. It is used when p.suma is given, and then it grows
    // with the rows of the file.
    std::vector<QVariantList> retenidas;
    // Writes the rows held back and closes the writer. It runs once, at the normal end or on the
    // way out of an error.
    auto termina = [&] {
        for (const QVariantList &f : retenidas)
            w.add(f);
        w.finish();
    };
    QVariantList fila;
    auto procesa = [&](const QString &linea, const QString &ubicacion) {
        if (!d.esRegistro || d.esRegistro(linea)) {
            std::optional<TRegistroCadenix> r = p.lee(linea, ubicacion);
            if (r) {
                // Asked before juzga, so that the judgement and its incidents see the summed
                // amounts. It is told the index that a new row would take in retenidas.
                const int destino = p.suma ? p.suma(*r, int(retenidas.size())) : -1;
                const QVariant juicio = p.juzga(*r);
                fila.clear();
                fila << juicio;
                for (const QVariant &v : r->valores)
                    fila << v;
                // A record that suma answers with -1 must add exactly one row, or the indexes suma
                // has remembered would point to other rows. One that joins an earlier row replaces
                // it whole, its verdict included.
                if (!p.suma)
                    w.add(fila);
                else if (destino < 0)
                    retenidas.push_back(fila);
                else
                    retenidas[size_t(destino)] = fila;
            }
        }
        lecturas.siguiente();
        avanza();
    };
    // With anticipa, lines wait in a page until it is told them; they are then read and judged
    // in the file's order, as without it.
    std::vector<QString> pendientes, ubicaciones;
    auto vacia = [&] {
        if (pendientes.empty())
            return;
        p.anticipa(pendientes);
        for (size_t i = 0; i < pendientes.size(); ++i)
            procesa(pendientes[i], ubicaciones[i]);
        pendientes.clear();
        ubicaciones.clear();
    };
    auto llega = [&](const QString &linea, const QString &ubicacion) {
        if (!p.anticipa) {
            procesa(linea, ubicacion);
            return;
        }
        pendientes.push_back(linea);
        ubicaciones.push_back(ubicacion);
        if (pendientes.size() == kLineasAnticipadas)
            vacia();
    };
    try {
        if (porLineas) {
            const QString donde = QStringLiteral("Línea %1");
            int numero = 0;
            RecorreLineasCadenix(fichero, std::numeric_limits<int>::max(),
                                 [&](const QString &linea, qint64) {
                                     // A file grown since it was counted is read to the count.
                                     if (++numero > total)
                                         return false;
                                     // Header lines count in the number but are not handed on:
                                     // with a cabecera of 1, the first record is "Línea 2".
                                     if (numero > d.cabecera)
                                         llega(linea, donde.arg(numero));
                                     return true;
                                 });
        } else {
            const QStringList &lineas = registros->lineas;
            const QString donde =
                registros->sonLineas ? QStringLiteral("Línea %1") : QStringLiteral("Registro %1");
            for (qsizetype n = 0; n < lineas.size(); ++n)
                llega(lineas.at(n), donde.arg(registros->numeros[size_t(n)]));
        }
        // The last page is seldom full and still waits here: of 620 lines, two pages of 250 have
        // gone and 120 remain.
        vacia();
    } catch (...) {
        // The rows read before the error stay in the work table, with their incidents.
        termina();
        throw;
    }
    termina();
}

} // namespace

std::optional<TRegistroCadenix>
TCadenixLectorRecibos::leeEntero(const Lectura &l, const QString &linea, const QString &ubicacion,
                                 TCadenixComprobarRegistro &comprueba, bool polizas)
{
    // Set before the reading, because lee names this place in its errors and comprueba writes it
    // into the incidents.
    m_ubicacion = ubicacion;
    comprueba.Ubicacion(ubicacion);
    const TDisenoCadenix &d = *l.diseno;
    // A record cut short is not read: what it lacks would be imported as blanks and zeros.
    TRegistroCadenix corto(&d.campos);
    corto.linea = linea;
    if (d.divide)
        corto.items = d.divide(linea);
    int necesita = 0;
    const QStringList faltan = CamposQueFaltan(d, corto, &necesita);
    // The layout's own test runs only when nothing is missing, so it can count on the required
    // pieces being there.
    const QString defecto = faltan.isEmpty() && d.defecto ? d.defecto(corto) : QString();
    if (faltan.isEmpty() && defecto.isEmpty())
        return lee(l, linea);
    // Its reference: the receipt's or policy's number, when the record holds it whole.
    auto pieza = [&](const QString &nombre) {
        if (faltan.contains(nombre))
            return QString();
        // The raw piece without conversion, so that another wrong value in the record cannot throw
        // here. A calculated field has no piece and gives an empty text.
        for (const TCampoCadenix &c : d.campos)
            if (c.nombre == nombre && c.conversion != TConversionCadenix::Calculado)
                return (c.columna > 0 ? corto.items.value(c.columna - 1)
                                      : PiezaFija(linea, c.posicion, c.longitud))
                    .trimmed();
        return QString();
    };
    // The policy layout has to call its number PolCia; ComprobarPolizas asks for it by the same
    // name.
    QString referencia = polizas ? pieza(QStringLiteral("PolCia")) : pieza(m_def.campoRecibo);
    // Without a receipt number, the policy's number still lets the user find the record.
    if (referencia.isEmpty() && !polizas)
        referencia = pieza(m_def.campoPoliza);
    const bool porColumnas = d.divide != nullptr;
    const QString noSera = polizas ? QStringLiteral("La póliza no será importada.")
                                   : QStringLiteral("El recibo no será importado.");
    Registro.clear();
    // The line itself takes the place of the field listing, for the record has not been converted.
    // The control character 0x1f does not show on screen, so it is written as a semicolon.
    const QStringList registro{QStringLiteral("Registro=") +
                               QString(linea).replace(QChar(0x1f), QLatin1Char(';'))};
    if (!defecto.isEmpty()) {
        // Type 4 is for policies and 5 for receipts, the same types that the checker's own
        // incidents have.
        comprueba.AnotarIncidencia(polizas ? 4 : 5, referencia,
                                   QStringLiteral("Valor no válido: ") + defecto + QLatin1Char('.'),
                                   noSera, registro);
        return std::nullopt;
    }
    const QString mensaje =
        QStringLiteral("Registro incompleto: tiene %1 %2 y el formato necesita %3.")
            .arg(porColumnas ? corto.items.size() : linea.size())
            .arg(porColumnas ? QStringLiteral("columnas") : QStringLiteral("caracteres"))
            .arg(necesita);
    comprueba.AnotarIncidencia(polizas ? 4 : 5, referencia, mensaje,
                               noSera + QStringLiteral(" Faltan: ") +
                                   faltan.join(QStringLiteral(", ")) + QLatin1Char('.'),
                               registro);
    return std::nullopt;
}

// Check pass of the receipts. It leaves one row per record read, or per group of summed records,
// with IDPoliza 0 where the receipt is not to be imported. The functions of p share comprueba,
// vistas, sumado and sumas for the length of the pass, and for each record they run in the order
// lee, suma, juzga.
void TCadenixLectorRecibos::ComprobarRecibos(const QString &fichero, const QString &compania)
{
    ui::HourglassGuard reloj;
    TCadenixComprobarRegistro comprueba(*Entorno.base, *Entorno.tmp);
    CrearTablaRecibos();
    Pasada p;
    QSet<QString> vistas; // the keys of the records read, for a format that reads each once
    p.lee = [&](const QString &l, const QString &donde) -> std::optional<TRegistroCadenix> {
        const QString clave = m_def.claveUnica ? m_def.claveUnica(l) : QString();
        // The key comes from the raw line, so a record already read is dropped before it is
        // converted, with no row and no incident.
        if (m_def.claveUnica && vistas.contains(clave))
            return std::nullopt;
        std::optional<TRegistroCadenix> r = leeEntero(m_lecturaRecibos, l, donde, comprueba, false);
        // Only a record read takes its key: a broken line must not hide a whole one.
        if (r && m_def.claveUnica)
            vistas.insert(clave);
        return r;
    };
    bool sumado = false; // the record went into the row of an earlier one of its receipt
    p.juzga = [&](TRegistroCadenix &r) -> QVariant {
        // The format may change the very numbers looked up below, and for that reason it gets no
        // look-up ahead.
        if (m_def.antesDeBuscar)
            m_def.antesDeBuscar(r, *Entorno.base);
        int poliza = comprueba.BuscarPolizaRecibo(
            Registro, r.texto(m_def.campoPoliza),
            m_def.campoCertificado.isEmpty() ? QString() : r.texto(m_def.campoCertificado),
            r.texto(m_def.campoRecibo), compania);
        // The same receipt twice in the file is imported once.
        if (poliza != 0 && !sumado &&
            comprueba.ReciboRepetido(Registro, r.texto(m_def.campoRecibo), r.linea))
            poliza = 0;
        // Back to false for the next record; suma sets it just before juzga is called for the same
        // record.
        sumado = false;
        // Called for rejected receipts as well, with poliza 0.
        if (m_def.despuesDeBuscar)
            m_def.despuesDeBuscar(r, *Entorno.base, poliza);
        if (poliza != 0 && m_def.aviso) {
            // An empty message means there is nothing to warn of. A warning does not stop the
            // receipt: its policy stays in the row.
            const auto [mensaje, detalle] = m_def.aviso(r, *Entorno.base, poliza);
            if (!mensaje.isEmpty())
                comprueba.AnotarIncidencia(5, r.texto(m_def.campoRecibo), mensaje, detalle,
                                           Registro);
        }
        return poliza;
    };
    // PostgreSQL: a page of records' policies and receipts looked up together. Each line is
    // read here once more for its numbers, without incidents (the pass reads it again in turn
    // and names what is wrong); a number read wrong here only goes unanswered. Not where the
    // format changes the record before its look-up.
    if (Entorno.base->dialect() == db::Dialect::PostgreSQL && !m_def.antesDeBuscar)
        p.anticipa = [&](const std::vector<QString> &lineas) {
            std::vector<TCadenixComprobarRegistro::Siguiente> siguientes;
            siguientes.reserve(lineas.size());
            for (const QString &l : lineas) {
                if (m_def.esRegistro && !m_def.esRegistro(l))
                    continue;
                try {
                    const TRegistroCadenix r = lee(m_lecturaRecibos, l, false);
                    siguientes.push_back(
                        {r.texto(m_def.campoPoliza),
                         m_def.campoCertificado.isEmpty() ? QString()
                                                          : r.texto(m_def.campoCertificado),
                         r.texto(m_def.campoRecibo)});
                } catch (const db::Error &) {
                    // Named when the pass reads the line in turn.
                }
            }
            comprueba.Anticipa(siguientes, compania);
        };
    // Records of one receipt add their amounts into its first row.
    QHash<QString, std::pair<int, TRegistroCadenix>> sumas;
    if (m_def.claveSuma)
        p.suma = [&](TRegistroCadenix &r, int nueva) {
            const QString clave = m_def.claveSuma(r);
            const auto it = sumas.find(clave);
            if (it == sumas.end()) {
                // nueva is the index its row will take in retenidas as soon as the record is
                // judged.
                sumas.insert(clave, {nueva, r});
                return -1;
            }
            // A running total: records of 10,00, 5,00 and 2,00 leave 15,00 and then 17,00. Fields
            // outside sumados are not added up; the row takes them from the latest record.
            for (const QString &n : m_def.sumados)
                r.pon(n, QVariant::fromValue(r.dinero(n) + it->second.dinero(n)));
            it->second = r;
            // The listing made by lee shows the amounts of this record alone, so it is made again
            // with the sums.
            ListaRegistro(m_def, r);
            // Makes juzga pass over the test for repeated receipts, which would otherwise reject
            // this record for having the number of the first one.
            sumado = true;
            return it->first;
        };
    pasadaComprobacion(
        m_def, fichero, kTablaCadenixRecibo,
        columnasTrabajo(QStringLiteral("IDPoliza"), m_def.campos), p,
        [this](int n) { IniciaBarra(n); }, [this] { AvanzaBarra(); }, *Entorno.base, *Entorno.tmp);
    // Records read singly after the pass give the plain error again, without the place of the last
    // line.
    m_ubicacion.clear();
}

// Check pass of the policies. It takes the same path with no sums, warnings or look-ups ahead, so
// each row is written as soon as it is judged.
void TCadenixLectorRecibos::ComprobarPolizas(const QString &fichero, const QString &compania)
{
    ui::HourglassGuard reloj;
    TCadenixComprobarRegistro comprueba(*Entorno.base, *Entorno.tmp);
    CrearTablaPolizas();
    Pasada p;
    p.lee = [&](const QString &l, const QString &donde) -> std::optional<TRegistroCadenix> {
        return leeEntero(m_lecturaPolizas, l, donde, comprueba, true);
    };
    p.juzga = [&](TRegistroCadenix &r) -> QVariant {
        return comprueba.ComprobarPolizaDuplicada(Registro, r.texto(QStringLiteral("PolCia")),
                                                  compania);
    };
    pasadaComprobacion(
        m_polizas, fichero, kTablaCadenixPoliza,
        columnasTrabajo(QStringLiteral("Correcto"), m_polizas.campos), p,
        [this](int n) { IniciaBarra(n); }, [this] { AvanzaBarra(); }, *Entorno.base, *Entorno.tmp);
    m_ubicacion.clear();
}

// Hands the accepted policies to haz, which does the writing, and moves the bar for rejected rows
// too. orden is placed in the SQL as text, so it has to be a list of the work table's columns;
// when empty, the rows go in the order of their row id.
void TCadenixLectorRecibos::RecorrePolizas(const QString &orden,
                                           const std::function<void(const TRegistroCadenix &)> &haz)
{
    db::Database &tmp = *Entorno.tmp;
    IniciaBarra(tmp.scalar(QStringLiteral("SELECT COUNT(*) FROM tblCadenixPoliza")).toInt());
    QString columnas = QStringLiteral("Correcto");
    for (const TCampoCadenix &c : m_polizas.campos)
        columnas += QStringLiteral(", ") + c.nombre;
    const int nCampos = int(m_polizas.campos.size());
    const QString fila = QString::fromLatin1(db::kRowIdColumn);
    // The row id comes last in the order, so that policies with equal values in orden keep a fixed
    // order among themselves.
    const QString todas = QStringLiteral("SELECT %1, %2 FROM tblCadenixPoliza ORDER BY %3")
                              .arg(columnas, fila, orden.isEmpty() ? fila : orden + ", " + fila);
    // The work table is small beside what each row writes: read whole, in the order asked.
    const db::ResultSet rs = tmp.select(todas);
    // Each policy is its own unit, committed a page of policies at a time.
    db::PagedUnits paginas(*Entorno.base);
    for (const auto &f : rs.rows) {
        if (f.value(0).toBool()) {
            TRegistroCadenix r(&m_polizas.campos);
            // Correcto is at 0, so field i of the layout is at i + 1.
            for (int i = 0; i < nCampos; ++i)
                r.valores[i] = f.value(i + 1);
            haz(r);
            // Counted when haz has finished with the policy, so that a page ends between two
            // policies and not inside one.
            paginas.next();
        }
        AvanzaBarra();
    }
    paginas.finish();
}

// Creates the receipts from the rows that ComprobarRecibos left; the file is not read again. The
// answer is true when no receipt failed, even if none was imported, and Importados and Fallos hold
// the detail.
bool TCadenixLectorRecibos::ImportarRecibos(const QString &, const QString &, const QDate &cargo)
{
    ui::HourglassGuard reloj;
    db::Database &tmp = *Entorno.tmp;
    db::Database &base = *Entorno.base;
    Importados = 0;
    Fallos.clear();
    IniciaBarra(tmp.scalar(QStringLiteral("SELECT COUNT(*) FROM tblCadenixRecibo")).toInt());

    TCreaReciboPoliza crea(base, Entorno.cnt);
    crea.codigoMediador = Entorno.codigoMediador;
    crea.hoy = Entorno.hoy;

    QString columnas = QStringLiteral("IDPoliza");
    for (const TCampoCadenix &c : m_def.campos)
        columnas += QStringLiteral(", ") + c.nombre;
    const QString lee = QStringLiteral("SELECT %1, %2 FROM tblCadenixRecibo WHERE %2 > :u "
                                       "ORDER BY %2 LIMIT %3")
                            .arg(columnas, QString::fromLatin1(db::kRowIdColumn),
                                 QString::number(kRegistrosPorPagina));
    const int nCampos = int(m_def.campos.size());

    // The rows in file order, a page at a time; each receipt is its own unit, committed a page
    // of receipts at a time.
    db::PagedUnits paginas(base);
    // Each page asks for the rows after this id, which starts below the first one. Paging by id
    // costs the same for the last page as for the first, which skipping a count of rows would not.
    qint64 ultimo = -1;
    for (;;) {
        const db::ResultSet rs = tmp.select(lee, {{QStringLiteral(":u"), ultimo}});
        if (rs.rows.isEmpty())
            break;
        for (const auto &f : rs.rows) {
            // The columns are IDPoliza, the fields and the row id: with 12 fields the id is at 13.
            // It is noted for rejected rows as well, or a page made up of them would be read again
            // without end.
            ultimo = f.value(nCampos + 1).toLongLong();
            const int poliza = f.value(0).toInt();
            TRegistroCadenix r(&m_def.campos);
            for (int i = 0; i < nCampos; ++i)
                r.valores[i] = f.value(i + 1);
            // Runs ahead of importa, so that the format's test sees the record as this step leaves
            // it.
            if (poliza != 0 && m_def.antesDeImportar)
                m_def.antesDeImportar(base, poliza, r);
            // A row that importa refuses is neither counted as imported nor listed as a failure.
            if (poliza != 0 && (!m_def.importa || m_def.importa(r))) {
                // The policy takes the file's values in the receipt's own transaction.
                auto actualiza = [&] {
                    std::vector<std::pair<QString, QVariant>> asigna;
                    for (const TAsignaPoliza &a : m_def.asignaPoliza)
                        asigna.emplace_back(a.campo, a.valor(r));
                    // These follow the fixed assignments, since they may depend on what the policy
                    // holds at this moment.
                    if (m_def.asignaSegunPoliza)
                        for (auto &a : m_def.asignaSegunPoliza(base, poliza, r))
                            asigna.push_back(std::move(a));
                    QString sql = QStringLiteral("UPDATE Poliza SET ");
                    db::Params p;
                    for (size_t i = 0; i < asigna.size(); ++i) {
                        // The column names come from the format and go into the text; the values
                        // go as parameters by position. Both must therefore be added in the same
                        // order, with Codigo last.
                        sql += (i ? QStringLiteral(", ") : QString()) + asigna[i].first +
                               QStringLiteral(" = ?");
                        p.push_back({QString(), asigna[i].second});
                    }
                    sql += QStringLiteral(" WHERE Codigo = ?");
                    p.push_back({QString(), poliza});
                    // False when no policy has that Codigo any longer, for instance because it was
                    // deleted after the check.
                    return base.exec(sql, p) > 0;
                };
                // The type comes from tipoSegunPoliza if the format has it, then from tipoRecibo,
                // and is otherwise empty. Without cobro the format leaves the collection unsaid
                // (nullopt), and without retencion the amount is 0. actualiza is passed on and not
                // called here.
                const auto res =
                    crea.Crea(poliza,
                              m_def.tipoSegunPoliza ? m_def.tipoSegunPoliza(base, poliza, r)
                              : m_def.tipoRecibo    ? m_def.tipoRecibo(r)
                                                    : QString(),
                              m_def.cobro ? m_def.cobro(r) : std::nullopt, cargo,
                              m_def.retencion ? m_def.retencion(r) : Money(), actualiza);
                // A receipt found already stored is neither an import nor a failure, so a run
                // started again after a stop can still end in true.
                if (res.recibo != 0) {
                    ++Importados;
                } else if (!res.yaGrabado) {
                    const QString recibo = r.texto(m_def.campoRecibo);
                    // A receipt without a number is listed under its policy's number, so that the
                    // user can tell which one failed.
                    Fallos.push_back(
                        {recibo.isEmpty() ? r.texto(m_def.campoPoliza) : recibo, res.motivo});
                }
                paginas.next();
            }
            AvanzaBarra();
        }
    }
    // The last page is seldom full, so what it holds is settled here.
    paginas.finish();
    return Fallos.empty();
}
