// The EIAC reader: its work tables, the check passes and the searches of the broker's rows
// that every step shares.

#include "import/eiac/CadenixEiac.h"

#include "import/CadenixAltas.h"
#include "import/CadenixComprobarRegistro.h"
#include "import/CadenixTablas.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/ui/HourglassGuard.h"

#include <typeinfo>

namespace {

const RegistroLectorCadenix reg("39", [] { return std::make_unique<TCadenixEiac>(); });

const QChar kSeparador(0x1f);

// Whether the values of the record read as the import reads them (lee reads them); otherwise
// its incident, and nothing of the record is imported.
bool ValoresLegibles(TCadenixComprobarRegistro &comprueba, const QStringList &registro, bool poliza,
                     const QString &referencia, const std::function<void()> &lee)
{
    try {
        lee();
        return true;
    } catch (const db::Error &e) {
        if (typeid(e) != typeid(db::Error))
            throw;
        comprueba.AnotarIncidencia(poliza ? 4 : 5, referencia,
                                   QStringLiteral("Valor no válido: ") + e.message() +
                                       QLatin1Char('.'),
                                   poliza ? QStringLiteral("La póliza no será importada.")
                                          : QStringLiteral("El recibo no será importado."),
                                   registro);
        return false;
    }
}

} // namespace

QString TextoColumna(const QString &tabla, const QString &campo, const QString &texto)
{
    // Asked for every text of every object of a file: each column's width is looked up once.
    thread_local QHash<QString, int> anchos;
    QString clave = tabla;
    clave += kSeparador;
    clave += campo;
    auto it = anchos.constFind(clave);
    if (it == anchos.constEnd()) {
        const db::TableDef *t = db::Catalog::instance().find(tabla);
        const db::ColumnDef *c = t ? t->column(campo) : nullptr;
        it = anchos.insert(clave, c && c->type == db::FieldType::String ? c->size : 0);
    }
    return TextoAncho(texto, *it).toString();
}

QString UbicacionEiac(const TFicheroEiac &fichero)
{
    QString u = QStringLiteral("Registro %1").arg(fichero.Numero());
    if (const int linea = fichero.Linea())
        u += QStringLiteral(", línea %1").arg(linea);
    return u;
}

void ErrorEnObjetoEiac(const db::Error &e, const QString &ubicacion, const QString &numero)
{
    // The engine's errors keep their kind; what the file holds is a plain error.
    if (typeid(e) != typeid(db::Error))
        throw;
    QString donde = ubicacion;
    if (!numero.isEmpty())
        donde += QStringLiteral(", ") + numero;
    throw db::Error(donde + QStringLiteral(": ") + e.message());
}

QString ValorGarantiaEiac(const QString &importe)
{
    QString v = importe;
    // The file writes "." for decimals; the program's amounts in text use the comma.
    if (!v.contains(QLatin1Char(',')))
        v.replace(QLatin1Char('.'), QLatin1Char(','));
    return v + QStringLiteral("€");
}

// The keys of one table's rows, folded, with the lowest code of each.
struct TCadenixEiac::Indice
{
    QHash<QString, int> codigos;
};

TCadenixEiac::TCadenixEiac() : TCadenixLector(QStringLiteral("Fichero EIAC")) {}

TCadenixEiac::~TCadenixEiac() = default;

TAltasCadenix &TCadenixEiac::altas()
{
    if (!m_altas || &m_altas->base() != Entorno.base)
        m_altas = std::make_unique<TAltasCadenix>(base());
    return *m_altas;
}

void TCadenixEiac::OlvidaBusquedas()
{
    m_indices.clear();
    m_siguientes.clear();
}

int TCadenixEiac::siguiente(const QString &tabla, const QString &campo)
{
    if (!m_ensayo)
        return altas().Siguiente(tabla, campo);
    auto it = m_siguientes.find(tabla);
    if (it == m_siguientes.end())
        it = m_siguientes.insert(tabla, altas().Siguiente(tabla, campo));
    return *it;
}

QString TCadenixEiac::clave(const QString &tabla, const QStringList &campos,
                            const QVariantList &valores)
{
    QString k;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const QVariant &v = valores.at(i);
        if (i)
            k += kSeparador;
        if (v.userType() == QMetaType::QString)
            k += TextoColumna(tabla, campos.at(i), v.toString()).toUpper();
        else if (!v.isNull())
            k += QString::number(v.toLongLong());
    }
    return k;
}

QString TCadenixEiac::claveDeFila(const QString &tabla, const QStringList &campos,
                                  const QVector<QVariant> &fila)
{
    // The row's fields after its code, texts as texts (a NULL one is empty).
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    QVariantList valores;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const db::ColumnDef *c = def ? def->column(campos.at(i)) : nullptr;
        const bool texto =
            c && (c->type == db::FieldType::String || c->type == db::FieldType::Memo);
        const QVariant v = fila.value(int(i) + 1);
        valores << (texto ? QVariant(v.toString()) : v);
    }
    return clave(tabla, campos, valores);
}

TCadenixEiac::Indice &TCadenixEiac::indice(const QString &tabla, const QString &codigo,
                                           const QStringList &campos)
{
    const QString nombre = tabla + kSeparador + campos.join(kSeparador);
    auto it = m_indices.find(nombre);
    if (it != m_indices.end())
        return **it;
    // Read once: the pass then answers from memory and adds what it creates.
    auto ind = std::make_shared<Indice>();
    const db::ResultSet rs =
        base().select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                          .arg(codigo, campos.join(QStringLiteral(", ")), tabla));
    // Rows read in code order: keep the first code of every key.
    QHash<QString, int> primeros;
    for (const auto &f : rs.rows) {
        const QString k = claveDeFila(tabla, campos, f);
        if (!primeros.contains(k))
            primeros.insert(k, f.value(0).toInt());
    }
    ind->codigos = std::move(primeros);
    return **m_indices.insert(nombre, ind);
}

namespace {

// Every spelling of a text that differs from it in case only, at most `tope` of them (none
// when there would be more).
QStringList Grafias(const QString &texto, int tope)
{
    QStringList g{QString()};
    for (const QChar c : texto) {
        QString formas(c);
        for (const QChar o : {c.toUpper(), c.toLower()})
            if (!formas.contains(o))
                formas += o;
        if (g.size() * formas.size() > tope)
            return {};
        QStringList siguiente;
        for (const QString &p : g)
            for (const QChar o : formas)
                siguiente << p + o;
        g = std::move(siguiente);
    }
    return g;
}

} // namespace

int TCadenixEiac::busca(const QString &tabla, const QString &codigo, const QStringList &campos,
                        const QVariantList &valores)
{
    // The tables that grow with the business (a million policies, their clients, mandates and
    // insured objects) are searched through their indexes, a few rows at a time, not read
    // whole: a client's rows by the client, a number by its spellings in either case.
    QString donde;
    db::Params p;
    if (campos.size() > 1 && campos.first() == QLatin1String("IDCliente") &&
        !valores.first().isNull()) {
        // No row is stored under a client that the policy being tried only pretends to add.
        if (m_ensayo && m_clientesEnsayo.contains(valores.first().toInt()))
            return 0;
        donde = QStringLiteral("IDCliente = ?");
        p.push_back({QString(), valores.first()});
    } else if (campos.size() == 1 && valores.first().userType() == QMetaType::QString &&
               (tabla == QLatin1String("Poliza") || tabla == QLatin1String("Cliente"))) {
        const QString v = TextoColumna(tabla, campos.first(), valores.first().toString());
        const QStringList grafias = Grafias(v, 64);
        if (v.isEmpty()) {
            donde = QStringLiteral("%1 IS NULL OR %1 = ''").arg(campos.first());
        } else if (!grafias.isEmpty()) {
            QStringList marcas;
            for (const QString &g : grafias) {
                marcas << QStringLiteral("?");
                p.push_back({QString(), g});
            }
            donde = QStringLiteral("%1 IN (%2)").arg(campos.first(), marcas.join(QLatin1Char(',')));
        }
    }
    if (donde.isEmpty())
        return indice(tabla, codigo, campos).codigos.value(clave(tabla, campos, valores), 0);
    const QString k = clave(tabla, campos, valores);
    const db::ResultSet rs =
        base().select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1")
                          .arg(codigo, campos.join(QStringLiteral(", ")), tabla, donde),
                      p);
    for (const auto &f : rs.rows)
        if (claveDeFila(tabla, campos, f) == k)
            return f.value(0).toInt();
    return 0;
}

void TCadenixEiac::anota(const QString &tabla, const QStringList &campos,
                         const QVariantList &valores, int codigo)
{
    const QString nombre = tabla + kSeparador + campos.join(kSeparador);
    const auto it = m_indices.find(nombre);
    if (it == m_indices.end())
        return; // read from the table at its first search
    const QString k = clave(tabla, campos, valores);
    if (!(*it)->codigos.contains(k))
        (*it)->codigos.insert(k, codigo);
}

namespace {

// The client's columns a policy's mandate and insured object take, in filaCliente's order.
const char *const kColumnasFilaCliente[] = {
    "Nif", "Cliente",   "Fecha",  "Nombre",    "Sexo",      "Estado", "FechaNac",
    "Via", "Direccion", "Postal", "Poblacion", "Provincia", "IDPais"};

} // namespace

const db::ResultSet &TCadenixEiac::filaCliente(int cliente)
{
    if (!m_filaCliente || m_filaCliente->first != cliente) {
        QStringList columnas;
        for (const char *c : kColumnasFilaCliente)
            columnas << QLatin1String(c);
        m_filaCliente.emplace(
            cliente, base().select(QStringLiteral("SELECT %1 FROM Cliente WHERE Codigo = ?")
                                       .arg(columnas.join(QStringLiteral(", "))),
                                   {{QString(), cliente}}));
    }
    return m_filaCliente->second;
}

void TCadenixEiac::recuerdaFilaCliente(const std::vector<std::pair<QString, QVariant>> &campos)
{
    // The row as a read of it gives it back: texts cut to their columns' widths without
    // trailing blanks, an empty one and a column not written as NULL.
    auto valor = [&](const QString &columna) -> QVariant {
        for (const auto &[campo, v] : campos)
            if (campo.compare(columna, Qt::CaseInsensitive) == 0) {
                if (v.userType() != QMetaType::QString)
                    return v;
                const QString t = TextoColumna(QStringLiteral("Cliente"), columna, v.toString());
                return t.isEmpty() ? QVariant() : QVariant(t);
            }
        return {};
    };
    const int codigo = valor(QStringLiteral("Codigo")).toInt();
    if (codigo == 0)
        return;
    QVector<QVariant> fila;
    for (const char *c : kColumnasFilaCliente)
        fila << valor(QLatin1String(c));
    db::ResultSet rs;
    rs.rows << fila;
    m_filaCliente.emplace(codigo, std::move(rs));
}

void TCadenixEiac::inserta(const QString &tabla,
                           const std::vector<std::pair<QString, QVariant>> &campos)
{
    if (tabla == QLatin1String("Cliente"))
        m_filaCliente.reset();
    if (m_ensayo) {
        // Nothing written; what follows in the policy reads the client as if it had been.
        if (tabla == QLatin1String("Cliente")) {
            recuerdaFilaCliente(campos);
            for (const auto &[campo, v] : campos)
                if (campo.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0)
                    m_clientesEnsayo.insert(v.toInt());
        }
        return;
    }
    altas().Inserta(tabla, campos);
    // A policy's mandate and insured object take the client just added from what was written.
    if (tabla == QLatin1String("Cliente"))
        recuerdaFilaCliente(campos);
}

void TCadenixEiac::actualiza(const QString &tabla, const QString &codigo, int valor,
                             const std::vector<std::pair<QString, QVariant>> &campos)
{
    if (campos.empty())
        return;
    if (tabla == QLatin1String("Cliente"))
        m_filaCliente.reset();
    if (m_ensayo)
        return;
    // Texts cut to their columns' widths, without trailing blanks, an empty one as NULL.
    QString clave = QStringLiteral("U,") + tabla + QLatin1Char(',') + codigo;
    QStringList asigna, columnas;
    std::vector<QVariant> valores;
    db::Params p;
    for (const auto &[campo, v] : campos) {
        clave += QLatin1Char(',');
        clave += campo;
        asigna << db::sql::identifier(db::Dialect::SQLite, campo) + QStringLiteral(" = ?");
        columnas << campo;
        valores.push_back(v);
        p.push_back({QString(), v.userType() == QMetaType::QString
                                    ? TextoAncho(TextoColumna(tabla, campo, v.toString()), 0)
                                    : v});
    }
    columnas << codigo;
    valores.push_back(valor);
    p.push_back({QString(), valor});
    if (altas().EscribeNativo(
            clave, tabla, columnas,
            [&] {
                return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(altas().TablaNativa(tabla), asigna.join(QStringLiteral(", ")),
                         db::sql::identifier(db::Dialect::SQLite, codigo));
            },
            valores))
        return;
    asigna.clear();
    for (const auto &[campo, v] : campos)
        asigna << campo + QStringLiteral(" = ?");
    base().exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(tabla, asigna.join(QStringLiteral(", ")), codigo),
                p);
}

// ---- Work tables and check passes ----

db::TableDef TCadenixEiac::TablaRecibos()
{
    db::TableDef t;
    t.name = kTablaCadenixRecibo;
    t.scope = db::Scope::Private;
    t.col(QStringLiteral("IDPoliza"), db::FieldType::Integer)
        .col(QStringLiteral("PolCia"), db::FieldType::String, 61)
        .col(QStringLiteral("Aplica"), db::FieldType::String, 20)
        .col(QStringLiteral("RecCia"), db::FieldType::String, 40)
        .col(QStringLiteral("FecEfe"), db::FieldType::Date)
        .col(QStringLiteral("CobCia"), db::FieldType::Boolean);
    // The import looks each receipt up by its number.
    t.index(QStringLiteral("RecCia"), {QStringLiteral("RecCia")});
    return t;
}

db::TableDef TCadenixEiac::TablaPolizas()
{
    db::TableDef t;
    t.name = kTablaCadenixPoliza;
    t.scope = db::Scope::Private;
    t.col(QStringLiteral("id"), db::FieldType::AutoInc, 0, true)
        .col(QStringLiteral("Correcto"), db::FieldType::Boolean)
        .col(QStringLiteral("PolCia"), db::FieldType::String, 18)
        .col(QStringLiteral("Aplica"), db::FieldType::String, 18)
        .col(QStringLiteral("FecAlta"), db::FieldType::Date);
    t.key({QStringLiteral("id")});
    t.index(QStringLiteral("FecAlta"), {QStringLiteral("FecAlta")});
    // The import looks each policy up by its number.
    t.index(QStringLiteral("PolCia"), {QStringLiteral("PolCia")});
    return t;
}

void TCadenixEiac::CrearTablaRecibos()
{
    RecreaTablaCadenix(*Entorno.tmp, TablaRecibos());
}

void TCadenixEiac::CrearTablaPolizas()
{
    RecreaTablaCadenix(*Entorno.tmp, TablaPolizas());
}

TCadenixEiac::FilaRecibo TCadenixEiac::LeerRecibo(const TNodoEiac &recibo)
{
    FilaRecibo f;
    const TNodoEiac poliza = recibo.Hijo(QStringLiteral("DatosPoliza"));
    f.polCia = TextoAncho(poliza.Texto(QStringLiteral("IdPoliza")), 61).toString();
    if (poliza.Tiene(QStringLiteral("IdAplicacion")))
        f.aplica = TextoAncho(poliza.Texto(QStringLiteral("IdAplicacion")), 20).toString();
    f.recCia = TextoAncho(recibo.Texto(QStringLiteral("DatosRecibo/IdRecibo")), 40).toString();
    Registro = {QStringLiteral("PolCia=") + f.polCia, QStringLiteral("Aplica=") + f.aplica,
                QStringLiteral("RecCia=") + f.recCia, QStringLiteral("FecEfe="),
                QStringLiteral("CobCia=")};
    return f;
}

QString TCadenixEiac::LeerPoliza(const TNodoEiac &poliza)
{
    const QString polCia =
        TextoAncho(poliza.Texto(QStringLiteral("DatosPoliza/IdPoliza")), 18).toString();
    Registro = {QStringLiteral("Correcto="), QStringLiteral("PolCia=") + polCia,
                QStringLiteral("Aplica="), QStringLiteral("FecAlta=")};
    return polCia;
}

void TCadenixEiac::ComprobarRecibos(const QString &fichero, const QString &compania)
{
    ui::HourglassGuard reloj;
    TCadenixComprobarRegistro comprueba(base(), *Entorno.tmp);
    TFicheroEiac doc(fichero);
    // The bar counts the objects: a read of the file ahead, only when there is a bar.
    IniciaBarra(Entorno.barra ? TFicheroEiac::Cuenta(fichero) : 0);
    CrearTablaRecibos();
    db::BulkWriter w(*Entorno.tmp, kTablaCadenixRecibo,
                     {QStringLiteral("IDPoliza"), QStringLiteral("PolCia"),
                      QStringLiteral("Aplica"), QStringLiteral("RecCia")});
    LecturasEnPaginasCadenix lecturas(base(), *Entorno.tmp);
    try {
        while (doc.Siguiente()) {
            const TNodoEiac hijo = doc.Objeto();
            if (hijo.EsDeNombre("Recibo")) {
                const QString ubicacion = UbicacionEiac(doc);
                comprueba.Ubicacion(ubicacion);
                FilaRecibo f;
                try {
                    f = LeerRecibo(hijo);
                } catch (const db::Error &e) {
                    ErrorEnObjetoEiac(e, ubicacion);
                }
                QString numero = f.polCia;
                if (EnteroEiacOCero(f.aplica) != 0)
                    numero += QLatin1Char('/') + f.aplica;
                numero = TextoAncho(numero, 61).toString();
                // The receipt number as the receipts keep it: a longer one is found again.
                const QString recibo =
                    TextoColumna(QStringLiteral("Recibo"), QStringLiteral("RecCia"), f.recCia);
                const bool legibles = ValoresLegibles(comprueba, Registro, false, recibo, [&] {
                    LeeImportesReciboEiac(hijo.Hijo(QStringLiteral("DatosRecibo")));
                });
                int poliza = legibles ? comprueba.BuscarPolizaRecibo(Registro, numero, QString(),
                                                                     recibo, compania)
                                      : 0;
                // The same receipt twice in the file is imported once.
                if (poliza != 0 &&
                    comprueba.ReciboRepetido(Registro, recibo, Registro.join(QLatin1Char('\n'))))
                    poliza = 0;
                w.add({poliza, TextoAncho(numero, 0), TextoAncho(f.aplica, 0),
                       TextoAncho(f.recCia, 0)});
                lecturas.siguiente();
            }
            AvanzaBarra();
        }
    } catch (...) {
        // The rows read before the failure stay, with their incidents.
        w.finish();
        throw;
    }
    w.finish();
}

void TCadenixEiac::ComprobarPolizas(const QString &fichero, const QString &compania)
{
    ui::HourglassGuard reloj;
    TCadenixComprobarRegistro comprueba(base(), *Entorno.tmp);
    TFicheroEiac doc(fichero);
    IniciaBarra(Entorno.barra ? TFicheroEiac::Cuenta(fichero) : 0);
    CrearTablaPolizas();
    db::BulkWriter w(*Entorno.tmp, kTablaCadenixPoliza,
                     {QStringLiteral("Correcto"), QStringLiteral("PolCia")});
    LecturasEnPaginasCadenix lecturas(base(), *Entorno.tmp);
    // The tries find the rows an earlier policy of the file would have added; none is there.
    OlvidaBusquedas();
    struct Olvida
    {
        TCadenixEiac &l;
        ~Olvida() { l.OlvidaBusquedas(); }
    } olvida{*this};
    try {
        while (doc.Siguiente()) {
            const TNodoEiac hijo = doc.Objeto();
            if (!hijo.EsDeNombre("Poliza"))
                continue;
            const QString ubicacion = UbicacionEiac(doc);
            comprueba.Ubicacion(ubicacion);
            QString polCia;
            try {
                polCia = LeerPoliza(hijo);
            } catch (const db::Error &e) {
                ErrorEnObjetoEiac(e, ubicacion);
            }
            // A policy already recorded is not imported; any other is tried whole.
            const bool correcto = ValoresLegibles(comprueba, Registro, true, polCia,
                                                  [&] { LeeImportesPolizaEiac(hijo); }) &&
                                  comprueba.ComprobarPolizaDuplicada(Registro, polCia, compania) &&
                                  ValoresLegibles(comprueba, Registro, true, polCia,
                                                  [&] { EnsayaPoliza(hijo, compania); });
            w.add({correcto, TextoAncho(polCia, 0)});
            lecturas.siguiente();
            AvanzaBarra();
        }
    } catch (...) {
        w.finish();
        throw;
    }
    w.finish();
}

bool TCadenixEiac::PolizaAceptada(const QString &numero)
{
    // The first row of the number decides; looked up by its index, one policy at a time.
    const db::ResultSet rs = Entorno.tmp->select(
        numero.isEmpty()
            ? QStringLiteral("SELECT Correcto FROM tblCadenixPoliza WHERE PolCia IS NULL ORDER BY "
                             "id LIMIT 1")
            : QStringLiteral("SELECT Correcto FROM tblCadenixPoliza WHERE PolCia = ? ORDER BY id "
                             "LIMIT 1"),
        numero.isEmpty() ? db::Params() : db::Params{{QString(), numero}});
    return !rs.rows.isEmpty() && rs.rows[0].value(0).toBool();
}
