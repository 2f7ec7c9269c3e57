#include "DApp.h"

#include "Busqueda.h"
#include "Configuracion.h"
#include "DocumentoRegCom.h"
#include "EjercicioCierre.h"
#include "platform/db/ConexionPostgres.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/HourglassGuard.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

TDApp *DApp = nullptr;

TDApp::TDApp()
    : m_base(std::make_unique<db::Database>(QStringLiteral("DBSEG"))),
      m_temp(std::make_unique<db::Database>(QStringLiteral("DBTMP")))
{
}

TDApp::~TDApp()
{
    if (DApp == this)
        DApp = nullptr;
}

QString MensajeConexionConClave(const QString &fichero)
{
    return QStringLiteral("La conexión [BaseDatos] Conexion de %1 lleva una contraseña. "
                          "Ese fichero lo comparte toda la oficina: quite la contraseña de la "
                          "conexión y guárdela en el fichero ~/.pgpass de cada usuario (modo "
                          "0600).")
        .arg(fichero);
}

// A connection text in [BaseDatos] that carries a password is refused (db::ConnectionError,
// MensajeConexionConClave): that file is shared by the whole office.
db::Location TDApp::UbicacionDatos(const QString &dirDatos)
{
    sys::IniFile ini(dirDatos + QStringLiteral("/Tramonta.ini"));
    const QString tipo = ini.readString(QStringLiteral("BaseDatos"), QStringLiteral("Tipo"));
    if (tipo.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        // The connection text names server, database and user; the password comes from the
        // user's libpq password file, never from this shared file.
        const QString conexion =
            ini.readString(QStringLiteral("BaseDatos"), QStringLiteral("Conexion"));
        if (db::connectionHasPassword(conexion))
            throw db::ConnectionError(MensajeConexionConClave(ini.path()));
        const QString esquema = ini.readString(QStringLiteral("BaseDatos"),
                                               QStringLiteral("Esquema"), QStringLiteral("datos"));
        return db::Location::postgres(conexion, esquema);
    }
    return db::Location::sqlite(dirDatos);
}

bool TDApp::Conecta()
{
    return ConectaA(UbicacionDatos(DirDatos), db::Location::sqlite(DirPrivado));
}

bool TDApp::ConectaA(const db::Location &datos, const db::Location &privado)
{
    // A save never fails for a word index whose table is missing.
    VigilaIndicesPalabras();
    m_base->open(datos);
    m_temp->open(privado);
    // The workstation's scratch tables are declared in the catalog like any other.
    m_temp->ensureSchema(db::Scope::Private);
    // A workstation alone removes what dead sessions left behind: their locks, and the
    // next year's books of a year closing that stopped before it committed.
    if (m_base->isOpen() && CuentaUsuariosBDE() == 1) {
        BorraBloqueos();
        if (m_base->tableExists(QStringLiteral("Empresa")))
            RecuperaCierresInterrumpidos(*m_base);
    }
    return m_base->isOpen();
}

int TDApp::CuentaUsuariosBDE()
{
    return m_base->sessionCount();
}

void TDApp::BorraBloqueos()
{
    m_base->clearStaleLocks();
}

int TDApp::CuentaRegistros(const QString &table, const QString &field, const QVariant &value,
                           const QString &extra, const db::Params &extraParams)
{
    ui::HourglassGuard hourglass;
    QString sql =
        QStringLiteral("SELECT Count(*) as Contador\nFROM %1\nWHERE %2 = :valor").arg(table, field);
    if (!extra.isEmpty())
        sql += '\n' + extra;
    db::Params p = extraParams;
    p.prepend({QStringLiteral("valor"), value});
    return m_base->scalar(sql, p).toInt();
}

int TDApp::CuentaRegistrosDonde(const QString &table, const QString &whereClause,
                                const db::Params &params)
{
    ui::HourglassGuard hourglass;
    QString sql = QStringLiteral("SELECT Count(*) as Contador\nFROM ") + table;
    if (!whereClause.isEmpty())
        sql += '\n' + whereClause;
    return m_base->scalar(sql, params).toInt();
}

void TDApp::BorraRegistros(const QString &table, const QString &field, const QVariant &value)
{
    ui::HourglassGuard hourglass;
    m_base->exec(QStringLiteral("DELETE FROM %1\nWHERE %2 = :valor").arg(table, field),
                 {{QStringLiteral("valor"), value}});
}

void TDApp::AnotaComunicado(const QString &direccion, const QString &campoEnlace, int idEnlace,
                            int tipo, int medio, const QString &asunto, const QString &comentario,
                            const QString &destino, const QString &estado,
                            const QString &campoExtra, int idExtra)
{
    // One statement: adding a row never reads the register.
    const db::TableDef *def = db::Catalog::instance().find(QStringLiteral("RegCom"));
    db::Params valores;
    QStringList columnas;
    auto pon = [&](const QString &campo, const QVariant &valor) {
        const db::ColumnDef *c = def ? def->column(campo) : nullptr;
        if (!c)
            throw db::Error(QStringLiteral("No se encuentra el campo '%1'.").arg(campo));
        QVariant v = valor;
        if (v.typeId() == QMetaType::QString) {
            // As a field would keep it: cut to its width, no trailing blanks, empty is null.
            QString texto = v.toString();
            if (c->size > 0 && texto.size() > c->size) {
                texto.truncate(c->size);
                if (!texto.isEmpty() && texto.back().isHighSurrogate())
                    texto.chop(1);
            }
            while (texto.endsWith(QLatin1Char(' ')))
                texto.chop(1);
            v = texto.isEmpty() ? QVariant() : QVariant(texto);
        }
        columnas << c->name;
        valores.append({QStringLiteral(":a%1").arg(valores.size()), v});
    };
    pon(QStringLiteral("Codigo"), 0);
    pon(QStringLiteral("Fecha"), QDate::currentDate());
    pon(QStringLiteral("Hora"), QTime::currentTime());
    pon(campoEnlace, idEnlace);
    pon(QStringLiteral("Usuario"), UsuarioActual);
    pon(QStringLiteral("ES"), direccion);
    pon(QStringLiteral("Tipo"), tipo);
    pon(QStringLiteral("Medio"), medio);
    pon(QStringLiteral("Asunto"), asunto);
    pon(QStringLiteral("Comentario"), comentario);
    pon(QStringLiteral("Destino"), destino);
    pon(QStringLiteral("Estado"), estado);
    if (!campoExtra.isEmpty())
        pon(campoExtra, idExtra);
    QStringList marcas;
    for (const auto &v : valores)
        marcas << v.first;
    const QString sql =
        QStringLiteral("INSERT INTO RegCom (%1) VALUES (%2)")
            .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    // The code is taken inside the inserting transaction; a clash with another workstation
    // takes the next one.
    for (int intento = 0;; ++intento) {
        db::Transaction tr(*m_base);
        valores[0].second = SiguienteCodigo("RegCom", "Codigo");
        try {
            m_base->exec(sql, valores);
            tr.commit();
            break;
        } catch (const db::KeyViolation &) {
            if (intento >= 20)
                throw;
        }
    }
}

void TDApp::BorraComunicado(int codigo)
{
    ui::HourglassGuard hourglass;
    int ndoc = 0;
    bool compartido = false;
    {
        // The rows go first and in one unit; the file only once they are gone.
        db::Transaction t(*m_base);
        ndoc = m_base
                   ->scalar(QStringLiteral("SELECT NDoc FROM RegCom\nWHERE Codigo = :c"),
                            {{QStringLiteral("c"), codigo}})
                   .toInt();
        // A document sent to a group is kept by every row of the group: it goes with the last.
        compartido =
            ndoc != 0 &&
            m_base->scalar(QStringLiteral("SELECT COUNT(*) FROM RegCom\nWHERE NDoc = :n AND "
                                          "Codigo <> :c"),
                           {{QStringLiteral("n"), ndoc}, {QStringLiteral("c"), codigo}})
                    .toInt() > 0;
        if (ndoc != 0 && !compartido)
            m_base->exec(QStringLiteral("DELETE FROM RegComD\nWHERE NDoc = :n"),
                         {{QStringLiteral("n"), ndoc}});
        m_base->exec(QStringLiteral("DELETE FROM RegCom\nWHERE Codigo = :c"),
                     {{QStringLiteral("c"), codigo}});
        t.commit();
    }
    if (ndoc != 0 && !compartido) {
        const QString file = QDir(DirRegCom).filePath(NombreDocumentoRegCom(ndoc));
        if (QFile::exists(file))
            QFile::remove(file); // a file that cannot be removed is left behind
    }
}

int SiguienteCodigo(const QString &table, const QString &field)
{
    // MAX of no rows is NULL, which reads as 0.
    const QVariant v =
        DApp->Base().scalar(QStringLiteral("SELECT MAX (%1) as Num FROM %2").arg(field, table));
    return v.toInt() + 1;
}
