// The monthly receipt batch: 20,000 policies marked for generation get their receipt with its
// premium items and its two invoice entries through GeneraRecibos, beside a raw program that
// writes the same rows (receipts, items, entry headers and lines, account totals, the cleared
// mark) with statements prepared once, committing each policy's rows together as the batch
// does. Same run, printed as a ratio. SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text.

#include "accounting/core/DCnt.h"
#include "accounting/core/PlanContable.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "receipts/GeneraRecibos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

constexpr int kAnio = 2025;
constexpr int kMediador = 1;
constexpr int kCompania = 12;
constexpr int kProductos = 20;

int polizas()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 20000;
}

void falla(const char *que)
{
    std::fprintf(stderr, "%s\n", que);
    std::exit(1);
}

// Parties, products with their commission rows, and n policies marked for generation: a
// third with two premium items, sub-agents paid by group or fixed, some with a collector.
void preparaDatos(db::Database &b, int n)
{
    b.ensureSchema(db::Scope::Data);
    for (const PlanContable &p : PlanesContables())
        if (p.idTipo == TipoPlanPorDefecto(kAnio))
            CargaPlanContable(b, p.tabla, p.recurso);
    if (!CreaEjercicio(b, kAnio, TipoPlanPorDefecto(kAnio), false))
        falla("No se pudo crear el ejercicio.");
    b.exec(QStringLiteral(
               "INSERT INTO Compania (Codigo, Compania, Cif, ViaSocial, DirSocial, PosSocial, "
               "PobSocial, PrvSocial, Retencion) VALUES (:c, 'Aseguradora Norte', 'A11111111', "
               "'CL', 'Mayor 1', '28001', 7, 28, 0)"),
           {{QStringLiteral(":c"), kCompania}});
    struct Sub
    {
        int codigo;
        const char *nombre, *comision;
        int gruCom;
    };
    for (const Sub &s : {Sub{kMediador, "Oficina", "N", 0}, Sub{5, "Luis Pérez", "G", 1},
                         Sub{6, "Ana Gil", "F", 0}, Sub{8, "Juan Cobrador", "N", 3}})
        b.exec(QStringLiteral("INSERT INTO Subagent (Codigo, Subagente, Nif, Via, Direccion, "
                              "Postal, Poblacion, Provincia, Estado, Comision, GruCom, Ret, "
                              "ComisionPro, ComisionCar) VALUES (:c, :n, '12345678Z', 'PZ', "
                              "'Sol 3', '41001', 41, 41, 'A', :com, :g, 15, 20, 10)"),
               {{QStringLiteral(":c"), s.codigo},
                {QStringLiteral(":n"), QString::fromUtf8(s.nombre)},
                {QStringLiteral(":com"), QString::fromLatin1(s.comision)},
                {QStringLiteral(":g"), s.gruCom}});
    for (int r = 1; r <= kProductos; ++r) {
        b.exec(QStringLiteral("INSERT INTO Ramo (Codigo, Ramo, Compania, Estado, PNT, FijPol) "
                              "VALUES (:r, :n, :c, 'A', 'P', 5)"),
               {{QStringLiteral(":r"), r},
                {QStringLiteral(":n"), QStringLiteral("Producto %1").arg(r)},
                {QStringLiteral(":c"), kCompania}});
        for (int prima = 1; prima <= 2; ++prima)
            b.exec(QStringLiteral("INSERT INTO RamPri (Ramo, Prima, A1, A2, A3) VALUES (:r, :p, "
                                  "10, 8, 6)"),
                   {{QStringLiteral(":r"), r}, {QStringLiteral(":p"), prima}});
        for (int g = 1; g <= 3; ++g)
            b.exec(QStringLiteral("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, ComCob) VALUES "
                                  "(:r, :g, 'C', 50, 40, 2)"),
                   {{QStringLiteral(":r"), r}, {QStringLiteral(":g"), g}});
    }
    const bool lite = b.dialect() == db::Dialect::SQLite;
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                               : QString();
    const QString desde =
        lite ? QStringLiteral("FROM g") : QStringLiteral("FROM generate_series(1, %1) AS g(i)");
    // Effect dates over the year; policies started one to three years before.
    const QString efecto = lite ? QStringLiteral("date('2025-01-01', '+' || (i % 300) || ' days')")
                                : QStringLiteral("DATE '2025-01-01' + (i % 300)");
    const QString vto = lite ? QStringLiteral("date('2026-01-01', '+' || (i % 300) || ' days')")
                             : QStringLiteral("DATE '2026-01-01' + (i % 300)");
    const QString alta = lite ? QStringLiteral("date('2022-01-01', '+' || (i % 900) || ' days')")
                              : QStringLiteral("DATE '2022-01-01' + (i % 900)");
    b.exec((serie +
            QStringLiteral(
                "INSERT INTO Poliza (Codigo, Poliza, Clase, Compania, Ramo, Tomador, SubAgente, "
                "Cobrador, Proveedor, Inspector, Sit, Recibo, ForPago, FecAlta, EfeRecibo, "
                "VtoRecibo, Prima, Bonifica, Consorcio, Impuesto, RecExt, Total, Comision, "
                "CobCia, CobBan, GenRec) SELECT i, 'P' || i, 'I', %2, 1 + i % %3, i, "
                "CASE WHEN i % 2 = 0 THEN 5 ELSE 6 END, CASE WHEN i % 5 = 0 THEN 8 ELSE 0 END, "
                "0, 0, 'V', 'T', 'A', %4, %5, %6, 300 + i % 97, 0, 1.5, 30, 0, 331.5 + i % 97, "
                "0, 0, 0, 1 ") +
            desde)
               .arg(n)
               .arg(kCompania)
               .arg(kProductos)
               .arg(alta, efecto, vto));
    b.exec((serie +
            QStringLiteral("INSERT INTO PolPri (Poliza, Prima, Importe, Bonifica) "
                           "SELECT i, k.p, 150 + k.p, 0 FROM (SELECT 1 "
                           "AS p UNION ALL SELECT 2) k, ") +
            (lite ? QStringLiteral("g WHERE i % 3 = 0")
                  : QStringLiteral("generate_series(1, %1) AS g(i) WHERE i % 3 = 0")))
               .arg(n));
    if (!lite)
        b.exec(QStringLiteral("ANALYZE"));
}

// The rows the batch wrote, read back so that the raw program writes the very same ones.
struct Filas
{
    db::ResultSet recibos, items, cabeceras, lineas;
};

QVariant almacenado(db::Database &b, const QVariant &v)
{
    // As the database keeps it: dates as ISO text in SQLite, Booleans as 0/1.
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QDate && b.dialect() == db::Dialect::SQLite)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v;
}

// A plain INSERT of every column of a result, prepared once.
struct Insercion
{
    QSqlQuery q;
    Insercion(db::Database &b, const QString &tabla, const db::ResultSet &rs) : q(b.connection())
    {
        QStringList nombres, huecos;
        for (const db::ColumnInfo &c : rs.columns) {
            nombres << c.name;
            huecos << QStringLiteral("?");
        }
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(tabla, nombres.join(QStringLiteral(", ")),
                                huecos.join(QStringLiteral(", ")))))
            falla("No se pudo preparar una inserción.");
    }
    void fila(db::Database &b, const QVector<QVariant> &v)
    {
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, almacenado(b, v[i]));
        if (!q.exec())
            falla(qPrintable(q.lastError().text()));
    }
};

double crudo(db::Database &b, const QString &libros, const Filas &f)
{
    QSqlDatabase c = b.connection();
    Insercion recibo(b, QStringLiteral("Recibo"), f.recibos);
    Insercion item(b, QStringLiteral("RecPri"), f.items);
    Insercion cabecera(b, libros + QStringLiteral(".Asi"), f.cabeceras);
    Insercion linea(b, libros + QStringLiteral(".Asiento"), f.lineas);
    QSqlQuery saldo[13];
    for (int mes = 1; mes <= 12; ++mes) {
        saldo[mes] = QSqlQuery(c);
        saldo[mes].prepare(QStringLiteral("UPDATE %1.Cuenta SET D%2 = ROUND(CAST(COALESCE(D%2, "
                                          "0) + ? AS NUMERIC), 4), H%2 = ROUND(CAST(COALESCE(H%2, "
                                          "0) + ? AS NUMERIC), 4) WHERE Cuenta = ?")
                               .arg(libros)
                               .arg(mes));
    }
    QSqlQuery marca(c);
    marca.prepare(QStringLiteral("UPDATE Poliza SET GenRec = 0 WHERE Codigo = ?"));

    // Items, headers and lines by the receipt they belong to.
    const int reciboItem = f.items.columnIndex(QStringLiteral("Recibo"));
    const int ndCab = f.cabeceras.columnIndex(QStringLiteral("ND"));
    const int codCab = f.cabeceras.columnIndex(QStringLiteral("Codigo"));
    const int asiLin = f.lineas.columnIndex(QStringLiteral("Asiento"));
    const int fechaLin = f.lineas.columnIndex(QStringLiteral("Fecha"));
    const int cuentaLin = f.lineas.columnIndex(QStringLiteral("Cuenta"));
    const int dLin = f.lineas.columnIndex(QStringLiteral("D"));
    const int hLin = f.lineas.columnIndex(QStringLiteral("H"));
    std::multimap<int, int> items, cabeceras;
    std::multimap<qint64, int> lineas;
    for (int i = 0; i < f.items.rows.size(); ++i)
        items.emplace(f.items.rows[i][reciboItem].toInt(), i);
    for (int i = 0; i < f.cabeceras.rows.size(); ++i)
        cabeceras.emplace(f.cabeceras.rows[i][ndCab].toInt(), i);
    for (int i = 0; i < f.lineas.rows.size(); ++i)
        lineas.emplace(f.lineas.rows[i][asiLin].toLongLong(), i);
    const int codRec = f.recibos.columnIndex(QStringLiteral("Codigo"));
    const int polRec = f.recibos.columnIndex(QStringLiteral("Poliza"));

    QElapsedTimer t;
    t.start();
    for (const auto &r : f.recibos.rows) {
        const int codigo = r[codRec].toInt();
        c.transaction();
        recibo.fila(b, r);
        for (auto [it, fin] = items.equal_range(codigo); it != fin; ++it)
            item.fila(b, f.items.rows[it->second]);
        for (auto [it, fin] = cabeceras.equal_range(codigo); it != fin; ++it) {
            const auto &cab = f.cabeceras.rows[it->second];
            cabecera.fila(b, cab);
            for (auto [l, lfin] = lineas.equal_range(cab[codCab].toLongLong()); l != lfin; ++l) {
                const auto &lin = f.lineas.rows[l->second];
                linea.fila(b, lin);
                QSqlQuery &s = saldo[lin[fechaLin].toDate().month()];
                s.bindValue(0, lin[dLin]);
                s.bindValue(1, lin[hLin]);
                s.bindValue(2, lin[cuentaLin]);
                if (!s.exec())
                    falla(qPrintable(s.lastError().text()));
            }
        }
        marca.bindValue(0, r[polRec]);
        if (!marca.exec())
            falla(qPrintable(marca.lastError().text()));
        c.commit();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void mide(const char *nombre, db::Database &b, int n)
{
    preparaDatos(b, n);
    db::Database dbemp(QStringLiteral("DBEMP"));
    ::AbreEjercicio(b, dbemp, kAnio, false);
    if (b.dialect() == db::Dialect::SQLite) {
        // Without waiting for the disk at each commit, as the throw-away PostgreSQL server
        // runs (fsync off): both sides commit as often, and what is compared is their work.
        b.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        b.exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(dbemp.schemaName()));
    }
    TDCnt cnt(b);
    DCnt = &cnt;
    if (cnt.AbreContabilidad())
        falla("No se pudo abrir la contabilidad.");
    CodigoMediador = kMediador;
    MonedaPesetas = false;

    GeneraRecibos g(b);
    g.codigoMediador = kMediador;
    g.pesetas = false;
    g.hoy = QDate(kAnio, 3, 15);
    QElapsedTimer t;
    t.start();
    const GeneraRecibos::Resultado res = g.Ejecuta();
    const double motor = double(t.nsecsElapsed()) / 1e6;
    if (res.generados != n) {
        std::fprintf(stderr, "%s: %d of %d receipts generated", nombre, res.generados, n);
        if (!res.fallos.isEmpty())
            std::fprintf(stderr, " (%s)", qPrintable(res.fallos.first().motivo));
        std::fprintf(stderr, "\n");
        std::exit(1);
    }

    // What the batch wrote, then the same rows again by the raw program on a clean slate.
    const QString libros = dbemp.schemaName();
    Filas f;
    f.recibos = b.select(QStringLiteral("SELECT * FROM Recibo ORDER BY Codigo"));
    f.items = b.select(QStringLiteral("SELECT * FROM RecPri ORDER BY Codigo"));
    f.cabeceras = dbemp.select(QStringLiteral("SELECT * FROM Asi ORDER BY Codigo"));
    f.lineas = dbemp.select(QStringLiteral("SELECT * FROM Asiento ORDER BY Codigo"));
    b.exec(QStringLiteral("DELETE FROM Recibo"));
    b.exec(QStringLiteral("DELETE FROM RecPri"));
    dbemp.exec(QStringLiteral("DELETE FROM Asiento"));
    dbemp.exec(QStringLiteral("DELETE FROM Asi"));
    b.exec(QStringLiteral("UPDATE Poliza SET GenRec = 1"));
    const double raw = crudo(b, libros, f);

    std::printf("%s: %d receipts, %lld entry lines; raw inserts %.0f ms, GeneraRecibos %.0f ms, "
                "ratio %.2fx\n",
                nombre, n, qint64(f.lineas.rows.size()), raw, motor, motor / raw);
    std::fflush(stdout);
    DCnt = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = polizas();
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        mide("SQLite", lite, n);
    }

    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        mide("PostgreSQL", pg, n);
        const QString anio = UbicacionEjercicio(pg.location(), kAnio, false).schema;
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(anio));
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
