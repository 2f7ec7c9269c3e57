// The monthly receipt batch: 20,000 policies marked for generation get their receipt with its
// premium items and its two invoice entries through GeneraRecibos, beside a raw program that
// writes the same rows (receipts, items, entry headers and lines, account totals, the cleared
// mark) with statements prepared once (on SQLite straight on the library, bound natively)
// after the same reads of each policy, committing a page
// of policies at a time as the batch does, at the durability the program has (SQLite's own
// synchronous setting; run PostgreSQL on a server with fsync on). Same run, printed as a
// ratio. SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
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
    return bench::filas(20000);
}

using bench::falla;
using bench::tomaYVacia;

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

using bench::Insercion;

double crudo(db::Database &b, const QString &libros, const Filas &f)
{
    QSqlDatabase c = b.connection();
    // On SQLite straight on the library, as the engine's statements run.
    Insercion recibo(b, QStringLiteral("Recibo"), f.recibos, true);
    Insercion item(b, QStringLiteral("RecPri"), f.items, true);
    bench::AsientosCrudos asientos(b, libros, f.cabeceras, f.lineas, true);
    bench::Preparada marca(b, QStringLiteral("UPDATE Poliza SET GenRec = 0 WHERE Codigo = ?"),
                           true);

    // Items by the receipt they belong to.
    const int reciboItem = f.items.columnIndex(QStringLiteral("Recibo"));
    std::multimap<int, int> items;
    for (int i = 0; i < f.items.rows.size(); ++i)
        items.emplace(f.items.rows[i][reciboItem].toInt(), i);
    const int codRec = f.recibos.columnIndex(QStringLiteral("Codigo"));
    const int polRec = f.recibos.columnIndex(QStringLiteral("Poliza"));

    // The reads the batch must make for each policy: the policy, its product, the commission
    // rows of its sub-agent's group and the sub-agent; the next code once.
    bench::Preparada leePoliza(b, QStringLiteral("SELECT * FROM Poliza WHERE Codigo = ?"), true);
    bench::Preparada leeRamo(b, QStringLiteral("SELECT * FROM Ramo WHERE Codigo = ?"), true);
    bench::Preparada leeSub(b, QStringLiteral("SELECT * FROM Subagent WHERE Codigo = ?"), true);
    bench::Preparada leeCom(
        b, QStringLiteral("SELECT * FROM RamCom WHERE Ramo = ? AND GruCom = ?"), true);
    auto lee = [&](bench::Preparada &q, const QVector<QVariant> &v) { q.lee(b, v); };
    const int ramRec = f.recibos.columnIndex(QStringLiteral("Ramo"));
    const int subRec = f.recibos.columnIndex(QStringLiteral("SubAgente"));

    QElapsedTimer t;
    t.start();
    b.scalar(QStringLiteral("SELECT MAX(Codigo) FROM Recibo"));
    bench::PaginaCruda pagina(c);
    for (const auto &r : f.recibos.rows) {
        const int codigo = r[codRec].toInt();
        lee(leePoliza, {r[polRec]});
        lee(leeRamo, {r[ramRec]});
        lee(leeSub, {r[subRec]});
        lee(leeCom, {r[ramRec], 1});
        recibo.fila(b, r);
        for (auto [it, fin] = items.equal_range(codigo); it != fin; ++it)
            item.fila(b, f.items.rows[it->second]);
        asientos.escribe(codigo);
        marca.fila(b, {r[polRec]});
        pagina.siguiente();
    }
    pagina.fin();
    return double(t.nsecsElapsed()) / 1e6;
}

void mide(const char *nombre, db::Database &b, int n)
{
    preparaDatos(b, n);
    db::Database dbemp(QStringLiteral("DBEMP"));
    ::AbreEjercicio(b, dbemp, kAnio, false);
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
    bench::Pico pico;
    bench::PlanesServidor planesMotor(b);
    t.start();
    const GeneraRecibos::Resultado res = g.Ejecuta();
    const double motor = double(t.nsecsElapsed()) / 1e6;
    const double picoMotor = pico.mb();
    const QString servidorMotor = planesMotor.texto();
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
    f.recibos = tomaYVacia(b, QStringLiteral("Recibo"));
    f.items = tomaYVacia(b, QStringLiteral("RecPri"));
    f.lineas = tomaYVacia(dbemp, QStringLiteral("Asiento"));
    f.cabeceras = tomaYVacia(dbemp, QStringLiteral("Asi"));
    b.exec(QStringLiteral("UPDATE Poliza SET GenRec = 1"));
    bench::PlanesServidor planesCrudo(b);
    const double raw = crudo(b, libros, f);
    const QString servidorCrudo = planesCrudo.texto();

    std::printf("%s: %d receipts, %lld entry lines; raw reads and inserts %.0f ms, GeneraRecibos "
                "%.0f ms, ratio %.2fx; GeneraRecibos peak memory %.0f MB; durability: %s\n",
                nombre, n, qint64(f.lineas.rows.size()), raw, motor, motor / raw, picoMotor,
                qPrintable(bench::durabilidad(b, libros)));
    if (!servidorMotor.isEmpty())
        std::printf("%s server: GeneraRecibos %s; raw %s\n", nombre, qPrintable(servidorMotor),
                    qPrintable(servidorCrudo));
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
