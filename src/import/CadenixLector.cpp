#include "import/CadenixLector.h"

#include "import/CadenixComprobarRegistro.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "import/CrearReciboDePoliza.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/HourglassGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressBar>
#include <map>

// ---- The contract and the registry ----

TCadenixLector::~TCadenixLector() = default;

void TCadenixLector::ComprobarPolizas(const QString &, const QString &) {}

bool TCadenixLector::ImportarPolizas(const QString &, const QString &, const QDate &)
{
    return false;
}

void TCadenixLector::IniciaBarra(int maximo)
{
    if (!Entorno.barra)
        return;
    Entorno.barra->setMinimum(0);
    Entorno.barra->setMaximum(qMax(maximo, 1));
    Entorno.barra->setValue(0);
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
        m_ultimoPaso = ahora;
        QCoreApplication::processEvents();
    }
}

namespace {

std::map<QString, CreaLector> &lectores()
{
    static std::map<QString, CreaLector> m;
    return m;
}

} // namespace

RegistroLectorCadenix::RegistroLectorCadenix(const char *codigoFormato, CreaLector crea)
{
    lectores()[QString::fromLatin1(codigoFormato)] = std::move(crea);
}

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
TCampoCadenix Entero(const char *nombre, int posicion, int longitud)
{
    return de(nombre, db::FieldType::Integer, posicion, longitud, TConversionCadenix::Entero);
}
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
TCampoCadenix Marca(const char *nombre, int posicion, const char *marca)
{
    TCampoCadenix c = de(nombre, db::FieldType::Boolean, posicion, int(qstrlen(marca)),
                         TConversionCadenix::Marca);
    c.marca = QString::fromLatin1(marca);
    return c;
}
TCampoCadenix Calculado(const char *nombre, db::FieldType tipo, int ancho)
{
    return de(nombre, tipo, 0, 0, TConversionCadenix::Calculado, ancho);
}
TCampoCadenix Cero(TCampoCadenix c)
{
    c.siFalla = TFalloCampo::Cero;
    return c;
}

} // namespace campo

// ---- Conversions ----

namespace {

[[noreturn]] void noEsFecha(const QString &texto)
{
    throw db::Error(QStringLiteral("'%1' no es una fecha válida").arg(texto));
}

QDate fechaTexto(int dia, int mes, int anio)
{
    return anio >= 1 && anio <= 9999 ? QDate(anio, mes, dia) : QDate();
}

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

QVariant ConvierteCampoCadenix(const TCampoCadenix &c, const QString &linea)
{
    const QString pieza = PiezaFija(linea, c.posicion, c.longitud);
    const bool cero = c.siFalla == TFalloCampo::Cero;
    switch (c.conversion) {
    case TConversionCadenix::Texto:
        return pieza;
    case TConversionCadenix::TextoRecortado:
        return pieza.trimmed();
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
            double div = 1;
            for (int i = 0; i < c.decimales; ++i)
                div *= 10;
            return QVariant::fromValue(Money::fromDouble(v / div));
        }
        if (cero)
            return QVariant::fromValue(Money());
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(pieza));
    }
    case TConversionCadenix::FechaAAAAMMDD:
    case TConversionCadenix::FechaDDMMAAAA:
    case TConversionCadenix::FechaAAMMDD: {
        QString d, m, a;
        if (c.conversion == TConversionCadenix::FechaAAAAMMDD) {
            a = pieza.mid(0, 4), m = pieza.mid(4, 2), d = pieza.mid(6, 2);
        } else if (c.conversion == TConversionCadenix::FechaDDMMAAAA) {
            d = pieza.mid(0, 2), m = pieza.mid(2, 2), a = pieza.mid(4, 4);
        } else {
            a = pieza.mid(0, 2), m = pieza.mid(2, 2), d = pieza.mid(4, 2);
        }
        const QString texto = d + QLatin1Char('/') + m + QLatin1Char('/') + a;
        QDate f;
        if (digitos(d.trimmed()) && digitos(m.trimmed()) && digitos(a.trimmed())) {
            int anio = a.trimmed().toInt();
            if (a.trimmed().size() <= 2) {
                // The hundred years that begin 50 years before this one.
                const int desde = QDate::currentDate().year() - 50;
                anio += desde / 100 * 100;
                if (anio < desde)
                    anio += 100;
            }
            f = fechaTexto(d.trimmed().toInt(), m.trimmed().toInt(), anio);
        }
        if (f.isValid())
            return f;
        if (cero)
            return QVariant();
        noEsFecha(texto);
    }
    case TConversionCadenix::Marca:
        return pieza == c.marca;
    case TConversionCadenix::Calculado:
        return QVariant();
    }
    return QVariant();
}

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

int TRegistroCadenix::indice(const QString &nombre) const
{
    for (size_t i = 0; i < m_campos->size(); ++i)
        if ((*m_campos)[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    throw db::Error(QStringLiteral("Campo %1 no encontrado.").arg(nombre));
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

QDate TRegistroCadenix::fecha(const QString &nombre) const
{
    return valor(nombre).toDate();
}

Money TRegistroCadenix::suma(const QStringList &nombres) const
{
    Money s;
    for (const QString &n : nombres)
        s += dinero(n);
    return s;
}

namespace poliza {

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

} // namespace poliza

// ---- The receipt reader ----

TCadenixLectorRecibos::TCadenixLectorRecibos(TLectorRecibosDef def)
    : TCadenixLector(def.nombre), m_def(std::move(def))
{
    if (m_def.ordenLectura.isEmpty()) {
        for (size_t i = 0; i < m_def.campos.size(); ++i)
            m_orden.push_back(int(i));
    } else {
        for (const QString &n : m_def.ordenLectura)
            for (size_t i = 0; i < m_def.campos.size(); ++i)
                if (m_def.campos[i].nombre == n)
                    m_orden.push_back(int(i));
    }
}

db::TableDef TCadenixLectorRecibos::TablaRecibos() const
{
    db::TableDef t;
    t.name = kTablaCadenixRecibo;
    t.scope = db::Scope::Private;
    t.col(QStringLiteral("IDPoliza"), db::FieldType::Integer);
    for (const TCampoCadenix &c : m_def.campos)
        t.col(c.nombre, c.tipo, c.tipo == db::FieldType::String ? c.ancho : 0);
    return t;
}

void TCadenixLectorRecibos::CrearTablaRecibos()
{
    RecreaTablaCadenix(*Entorno.tmp, TablaRecibos());
}

TRegistroCadenix TCadenixLectorRecibos::LeerRecibo(const QString &linea)
{
    Registro.clear();
    TRegistroCadenix r(&m_def.campos);
    for (int i : m_orden) {
        const TCampoCadenix &c = m_def.campos[size_t(i)];
        if (c.conversion != TConversionCadenix::Calculado)
            r.valores[i] = ConvierteCampoCadenix(c, linea);
    }
    if (m_def.calcula)
        m_def.calcula(r);
    // As the work table keeps them: texts cut to their width, without trailing blanks.
    for (size_t i = 0; i < m_def.campos.size(); ++i) {
        const TCampoCadenix &c = m_def.campos[i];
        if (c.tipo == db::FieldType::String)
            r.valores[int(i)] = TextoAncho(r.valores[int(i)].toString(), c.ancho);
    }
    if (!m_def.registroVacio)
        for (size_t i = 0; i < m_def.campos.size(); ++i)
            Registro << m_def.campos[i].nombre + QLatin1Char('=') +
                            TextoCampoCadenix(m_def.campos[i], r.valores[int(i)]);
    return r;
}

void TCadenixLectorRecibos::ComprobarRecibos(const QString &fichero, const QString &compania)
{
    ui::HourglassGuard reloj;
    TCadenixComprobarRegistro comprueba(*Entorno.base, *Entorno.tmp);
    const QStringList lineas = LeeLineasCadenix(fichero);
    IniciaBarra(int(lineas.size()));
    CrearTablaRecibos();

    QStringList columnas{QStringLiteral("IDPoliza")};
    for (const TCampoCadenix &c : m_def.campos)
        columnas << c.nombre;
    db::BulkWriter w(*Entorno.tmp, kTablaCadenixRecibo, columnas);
    QVariantList fila;
    try {
        for (const QString &linea : lineas) {
            if (!m_def.esRegistro || m_def.esRegistro(linea)) {
                const TRegistroCadenix r = LeerRecibo(linea);
                const int id = comprueba.BuscarPolizaRecibo(
                    Registro, r.texto(m_def.campoPoliza),
                    m_def.campoCertificado.isEmpty() ? QString() : r.texto(m_def.campoCertificado),
                    r.texto(m_def.campoRecibo), compania);
                fila.clear();
                fila << id;
                for (const QVariant &v : r.valores)
                    fila << v;
                w.add(fila);
            }
            AvanzaBarra();
        }
    } catch (...) {
        // The rows read before the error stay in the work table, with their incidents.
        w.finish();
        throw;
    }
    w.finish();
}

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

    QString actualiza = QStringLiteral("UPDATE Poliza SET ");
    for (size_t i = 0; i < m_def.asignaPoliza.size(); ++i)
        actualiza += (i ? QStringLiteral(", ") : QString()) + m_def.asignaPoliza[i].campo +
                     QStringLiteral(" = ?");
    actualiza += QStringLiteral(" WHERE Codigo = ?");

    QString columnas = QStringLiteral("IDPoliza");
    for (const TCampoCadenix &c : m_def.campos)
        columnas += QStringLiteral(", ") + c.nombre;
    const QString lee = QStringLiteral("SELECT %1, %2 FROM tblCadenixRecibo WHERE %2 > :u "
                                       "ORDER BY %2 LIMIT 500")
                            .arg(columnas, QString::fromLatin1(db::kRowIdColumn));
    const int nCampos = int(m_def.campos.size());

    // The rows in file order, a page at a time.
    qint64 ultimo = -1;
    for (;;) {
        const db::ResultSet rs = tmp.select(lee, {{QStringLiteral(":u"), ultimo}});
        if (rs.rows.isEmpty())
            break;
        for (const auto &f : rs.rows) {
            ultimo = f.value(nCampos + 1).toLongLong();
            const int poliza = f.value(0).toInt();
            if (poliza != 0) {
                TRegistroCadenix r(&m_def.campos);
                for (int i = 0; i < nCampos; ++i)
                    r.valores[i] = f.value(i + 1);
                db::Params p;
                for (const TAsignaPoliza &a : m_def.asignaPoliza)
                    p.push_back({QString(), a.valor(r)});
                p.push_back({QString(), poliza});
                // The policy takes the file's values in the receipt's own transaction.
                const auto res =
                    crea.Crea(poliza, m_def.tipoRecibo ? m_def.tipoRecibo(r) : QString(),
                              m_def.cobro ? m_def.cobro(r) : std::nullopt, cargo,
                              m_def.retencion ? m_def.retencion(r) : Money(),
                              [&] { return base.exec(actualiza, p) > 0; });
                if (res.recibo != 0) {
                    ++Importados;
                } else {
                    const QString recibo = r.texto(m_def.campoRecibo);
                    Fallos.push_back(
                        {recibo.isEmpty() ? r.texto(m_def.campoPoliza) : recibo, res.motivo});
                }
            }
            AvanzaBarra();
        }
    }
    return Fallos.empty();
}
