#include "DApp.h"

#include "Configuracion.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/HourglassGuard.h"

#include <QDate>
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

db::Location TDApp::UbicacionDatos(const QString &dirDatos)
{
    sys::IniFile ini(dirDatos + QStringLiteral("/Tramonta.ini"));
    const QString tipo = ini.readString(QStringLiteral("BaseDatos"), QStringLiteral("Tipo"));
    if (tipo.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        // The connection text names server, database and user; the password comes from the
        // user's libpq password file, never from this shared file.
        const QString conexion =
            ini.readString(QStringLiteral("BaseDatos"), QStringLiteral("Conexion"));
        const QString esquema =
            ini.readString(QStringLiteral("BaseDatos"), QStringLiteral("Esquema"), QStringLiteral("datos"));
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
    m_base->open(datos);
    m_temp->open(privado);
    // The workstation's scratch tables are declared in the catalog like any other.
    m_temp->ensureSchema(db::Scope::Private);
    // A workstation alone removes what dead sessions left behind.
    if (m_base->isOpen() && CuentaUsuariosBDE() == 1)
        BorraBloqueos();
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
    QString sql = QStringLiteral("SELECT Count(*) as Contador\nFROM %1\nWHERE %2 = :valor")
                      .arg(table, field);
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
                            int tipo, int medio, const QString &asunto,
                            const QString &comentario, const QString &destino,
                            const QString &estado, const QString &campoExtra, int idExtra)
{
    db::Table t(m_base.get(), QStringLiteral("RegCom"));
    t.SetLockRecords(false);
    t.Open();
    t.Insert();
    t.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    t.FieldByName(QStringLiteral("Hora")).SetValue(QTime::currentTime());
    t.FieldByName(campoEnlace).SetAsInteger(idEnlace);
    t.FieldByName(QStringLiteral("Usuario")).SetAsInteger(UsuarioActual);
    t.FieldByName(QStringLiteral("ES")).SetAsString(direccion);
    t.FieldByName(QStringLiteral("Tipo")).SetAsInteger(tipo);
    t.FieldByName(QStringLiteral("Medio")).SetAsInteger(medio);
    t.FieldByName(QStringLiteral("Asunto")).SetAsString(asunto);
    t.FieldByName(QStringLiteral("Comentario")).SetAsString(comentario);
    t.FieldByName(QStringLiteral("Destino")).SetAsString(destino);
    t.FieldByName(QStringLiteral("Estado")).SetAsString(estado);
    if (!campoExtra.isEmpty())
        t.FieldByName(campoExtra).SetAsInteger(idExtra);
    // The code is taken inside the inserting transaction; a clash with another workstation
    // takes the next one.
    for (int intento = 0;; ++intento) {
        db::Transaction tr(*m_base);
        t.FieldByName(QStringLiteral("Codigo")).SetAsInteger(SiguienteCodigo("RegCom", "Codigo"));
        try {
            t.Post();
            tr.commit();
            break;
        } catch (const db::KeyViolation &) {
            if (intento >= 20)
                throw;
        }
    }
    t.Close();
}

void TDApp::BorraComunicado(int codigo)
{
    int ndoc = 0;
    {
        ui::HourglassGuard hourglass;
        ndoc = m_base->scalar(QStringLiteral("SELECT NDoc FROM RegCom\nWHERE Codigo = :c"),
                              {{QStringLiteral("c"), codigo}})
                   .toInt();
    }
    if (ndoc != 0) {
        ui::HourglassGuard hourglass;
        const db::ResultSet rs = m_base->select(
            QStringLiteral("SELECT NDoc\nFROM RegComD\nWHERE NDOc = :n"), {{QStringLiteral("n"), ndoc}});
        for (int i = 0; i < rs.rows.size(); ++i) {
            const QString file = DirRegCom + '/' +
                                 QStringLiteral("%1").arg(ndoc, 8, 10, QLatin1Char('0')) +
                                 QStringLiteral(".doc");
            if (QFile::exists(file))
                QFile::remove(file); // a file that cannot be removed is left; the row goes
        }
        m_base->exec(QStringLiteral("DELETE FROM RegComD\nWHERE NDoc = :n"), {{QStringLiteral("n"), ndoc}});
    }
    ui::HourglassGuard hourglass;
    m_base->exec(QStringLiteral("DELETE FROM RegCom\nWHERE Codigo = :c"), {{QStringLiteral("c"), codigo}});
}

int SiguienteCodigo(const QString &table, const QString &field)
{
    // MAX of no rows is NULL, which reads as 0.
    const QVariant v =
        DApp->Base().scalar(QStringLiteral("SELECT MAX (%1) as Num FROM %2").arg(field, table));
    return v.toInt() + 1;
}
