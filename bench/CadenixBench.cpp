// The import of an insurer's receipt file of 50,000 records (the 1475-character layout)
// through the import master — the check pass into the work table and the import pass that
// updates each policy and creates its receipt with its entries, each record its own unit
// committed a page at a time — beside a raw program doing the same reads and writes with statements
// prepared once: the file's lines cut into the same fields, the insurer's policies and receipt
// numbers read once, the same work rows written, then per record the same policy update, policy
// read, receipt code, receipt row, entry headers, lines and account totals, committed a page of
// records at a time. At the durability the program has (SQLite's own synchronous setting; run
// PostgreSQL on a server with fsync on). Same run, printed as ratios. SQLite always; PostgreSQL as
// well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/PlanContable.h"
#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "import/CadenixMaestro.h"
#include "import/CadenixTablas.h"
#include "import/readers/CadenixGenerali.h"
#include "platform/db/Database.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

// Measures the Cadenix import against a hand-written twin on the same data. preparaDatos builds
// the policies and the file, mide runs the check and import passes of TCadenixMaestro, and the
// rows they wrote are moved into an Escrito. crudoComprobacion then fills the work table again
// from the file, and crudoImportacion reads that table and replays the saved rows. The order is
// fixed: the raw import needs both the engine's rows and the raw check's work table. DCnt and
// CodigoMediador are globals that mide sets before the engine runs.
constexpr int kAnio = 2025;
constexpr int kMediador = 1;
constexpr int kCompania = 12;

int registros()
{
    return bench::filas(50000);
}

using bench::falla;
using bench::Preparada;
using bench::tomaYVacia;

// Pads to nine digits: 42 gives 000000042, so the policy number G01000000042 has the 12 characters
// that the check pass cuts from the start of a line.
QString numero(int i)
{
    return QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0'));
}

// The insurer, two sub-agents, a product, n policies G01<nine digits> and the file of n
// records, one per policy.
void preparaDatos(db::Database &b, int n, const QString &fichero)
{
    b.ensureSchema(db::Scope::Data);
    CreaIndicesBusqueda(b); // as a data directory has them
    for (const PlanContable &p : PlanesContables())
        if (p.idTipo == TipoPlanPorDefecto(kAnio))
            CargaPlanContable(b, p.tabla, p.recurso);
    if (!CreaEjercicio(b, kAnio, TipoPlanPorDefecto(kAnio), false))
        falla("No se pudo crear el ejercicio.");
    b.exec(QStringLiteral(
               "INSERT INTO Compania (Codigo, Compania, Cif, ViaSocial, DirSocial, PosSocial, "
               "PobSocial, PrvSocial, Retencion) VALUES (:c, 'Generali', 'A11111111', "
               "'CL', 'Mayor 1', '28001', 7, 28, 15)"),
           {{QStringLiteral(":c"), kCompania}});
    // The policies below belong to sub-agent 5, while kMediador is the code mide puts in
    // CodigoMediador, so both rows have to exist.
    for (int s : {kMediador, 5})
        b.exec(QStringLiteral("INSERT INTO Subagent (Codigo, Subagente, Nif, Via, Direccion, "
                              "Postal, Poblacion, Provincia, Estado, Comision, GruCom, Ret) "
                              "VALUES (:c, 'Colaborador', '12345678Z', 'PZ', 'Sol 3', '41001', "
                              "41, 41, 'A', 'G', 1, 15)"),
               {{QStringLiteral(":c"), s}});
    b.exec(QStringLiteral("INSERT INTO Ramo (Codigo, Ramo, Compania, Estado, PNT) VALUES (1, "
                          "'Hogar', :c, 'A', 'P')"),
           {{QStringLiteral(":c"), kCompania}});
    // Keyed by product 1 and commission group 1, the pair that crudoImportacion looks up for each
    // record.
    b.exec(QStringLiteral("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, "
                          "A8) VALUES (1, 1, 'C', 50, 40, 30, 30, 30, 30, 30, 30)"));
    const bool lite = b.dialect() == db::Dialect::SQLite;
    // SQLite needs the recursive series in front of the INSERT and PostgreSQL takes
    // generate_series after the SELECT. Either way the text holds %1 once, so the chained arg
    // calls fill the same places in both dialects.
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                               : QString();
    const QString desde =
        lite ? QStringLiteral("FROM g") : QStringLiteral("FROM generate_series(1, %1) AS g(i)");
    // Must give the same text as numero(). For i = 42 SQLite builds 00000000042 and keeps the last
    // nine characters, 000000042.
    const QString numeroSql = lite ? QStringLiteral("'G01' || substr('000000000' || i, -9)")
                                   : QStringLiteral("'G01' || lpad(i::text, 9, '0')");
    b.exec((serie +
            QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Clase, Compania, Ramo, "
                           "Tomador, SubAgente, Cobrador, Sit, ForPago, FecAlta, "
                           "CobCia, CobBan) SELECT i, %2, 'I', %3, 1, 0, 5, 0, 'V', 'A', "
                           "%4, 0, 0 ") +
            desde)
               .arg(n)
               .arg(numeroSql)
               .arg(kCompania)
               .arg(lite ? QStringLiteral("'2024-01-01'") : QStringLiteral("DATE '2024-01-01'")));
    // The rows have just been loaded in bulk; ANALYZE gives the PostgreSQL planner statistics for
    // them before anything is timed.
    if (!lite)
        b.exec(QStringLiteral("ANALYZE"));

    QFile f(fichero);
    if (!f.open(QIODevice::WriteOnly))
        falla("No se pudo escribir el fichero.");
    // One line is reused for the whole file. Fields that are never set stay as zeros and read as
    // amount 0, and the N at 391 holds for each record.
    QString l(1475, QLatin1Char('0'));
    // Positions count from 1, as in the layout. A text replaces as many characters as it has, so
    // the line stays 1475 long only while no field runs past its end.
    auto pon = [&](int pos, const QString &t) { l.replace(pos - 1, t.size(), t); };
    pon(391, QStringLiteral("N"));
    for (int i = 1; i <= n; ++i) {
        pon(1, QStringLiteral("G01"));
        pon(4, numero(i));
        pon(13, QStringLiteral("APL001"));
        pon(19, QStringLiteral("R%1").arg(i, 9, 10, QLatin1Char('0')));
        // Record 13 gets 20250214: month 1 + 13 % 12 = 2, day 1 + 13 % 28 = 14. Days stop at 28,
        // so the date is valid in each month.
        pon(29, QStringLiteral("2025%1%2")
                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        pon(37, QStringLiteral("20250301"));
        pon(45, QStringLiteral("20260101"));
        pon(56, QStringLiteral("00012"));
        // Each fourth record differs here from the field at 56, which makes the last column of the
        // raw work row true for it.
        pon(64, i % 4 == 0 ? QStringLiteral("00034") : QStringLiteral("00012"));
        pon(69, QStringLiteral("%1").arg(1500 + i % 300, 15, 10, QLatin1Char('0')));
        pon(99, QStringLiteral("%1").arg(225, 15, 10, QLatin1Char('0')));
        // Amounts are whole cents. The field at 1247 is the sum of those at 1187 and 1202: record
        // 7 has 300.07 + 20.00 = 320.07.
        pon(1187, QStringLiteral("%1").arg(30000 + i % 997, 15, 10, QLatin1Char('0')));
        pon(1202, QStringLiteral("%1").arg(2000, 15, 10, QLatin1Char('0')));
        pon(1247, QStringLiteral("%1").arg(32000 + i % 997, 15, 10, QLatin1Char('0')));
        f.write(sys::toCp1252(l) + "\r\n");
    }
}

// The rows the engine wrote: receipts, entry headers and entry lines. The raw import writes these
// back instead of working them out, so it needs no accounting rules of its own.
struct Escrito
{
    db::ResultSet recibos, cabeceras, lineas;
};

// The check pass by hand: the same fields cut from the same lines, the insurer's numbers
// read once, the same work rows written in chunks of 5,000.
double crudoComprobacion(db::Database &b, db::Database &tmp, const QString &fichero,
                         const db::TableDef &tabla)
{
    // The clock starts before the file is read, so reading and decoding it count as part of the
    // raw check.
    QElapsedTimer t;
    t.start();
    QFile f(fichero);
    f.open(QIODevice::ReadOnly);
    const QStringList lineas = sys::fromCp1252(f.readAll()).split(QStringLiteral("\r\n"));
    QHash<QString, int> polizas;
    QSqlQuery q(b.connection());
    q.prepare(QStringLiteral("SELECT Codigo, Poliza FROM Poliza WHERE Compania = ?"));
    q.addBindValue(kCompania);
    q.exec();
    while (q.next())
        polizas.insert(q.value(1).toString(), q.value(0).toInt());
    QSet<QString> recibos;
    QSqlQuery r(b.connection());
    r.prepare(QStringLiteral("SELECT RecCia FROM Recibo WHERE Compania = ?"));
    r.addBindValue(kCompania);
    r.exec();
    while (r.next())
        recibos.insert(r.value(0).toString());

    // The insert names the columns in the order of tabla and the values are bound by position. The
    // order of the assignments to v below must therefore follow the table definition.
    RecreaTablaCadenix(tmp, tabla);
    QStringList nombres, huecos;
    for (const db::ColumnDef &c : tabla.columns) {
        nombres << c.name;
        huecos << QStringLiteral("?");
    }
    QSqlDatabase c = tmp.connection();
    Preparada ins(tmp,
                  QStringLiteral("INSERT INTO tblCadenixRecibo (%1) VALUES (%2)")
                      .arg(nombres.join(QStringLiteral(", ")), huecos.join(QStringLiteral(", "))));
    auto fecha = [](const QString &s) {
        return QDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    };
    // Cents to units: 000000000001507 becomes 15.07.
    auto importe = [](const QString &s) { return s.toDouble() / 100; };
    int enTramo = 0;
    c.transaction();
    // One slot per column. A column added to tabla needs its own assignment at the same place
    // below, or the values after it shift.
    QVector<QVariant> v(int(tabla.columns.size()));
    for (const QString &l : lineas) {
        // Also drops the empty text that split leaves after the final line end.
        if (l.size() != 1475)
            continue;
        const QString pol = l.mid(0, 12), rec = l.mid(18, 10).trimmed();
        // 0 marks a record that is not to be imported: its receipt number is already known, or the
        // hash has no such policy and value() returns 0. Real codes start at 1, so the two cannot
        // be confused.
        const int id = recibos.contains(rec) ? 0 : polizas.value(pol);
        int k = 0;
        v[k++] = id;
        v[k++] = rec;
        v[k++] = l.mid(0, 1);
        v[k++] = l.mid(1, 2);
        v[k++] = pol;
        v[k++] = l.mid(12, 6);
        v[k++] = fecha(l.mid(28, 8));
        v[k++] = fecha(l.mid(44, 8));
        v[k++] = fecha(l.mid(36, 8));
        v[k++] = l.mid(55, 5).toInt();
        v[k++] = l.mid(63, 5).toInt();
        for (int p : {69, 99, 134, 164, 199, 229, 264, 294, 329, 359})
            v[k++] = importe(l.mid(p - 1, 15));
        v[k++] = l.at(390) == QLatin1Char('S');
        // 1232 comes before 1217 because the values go in column order, not in file order; sorting
        // the list would swap two amounts.
        for (int p : {1187, 1202, 1232, 1217, 1247})
            v[k++] = importe(l.mid(p - 1, 15));
        v[k++] = l.mid(55, 5) != l.mid(63, 5);
        ins.fila(tmp, v);
        // With 50,000 records the tenth commit falls on the last one, and the commit after the
        // loop closes an empty transaction. With other sizes it saves the remainder.
        if (++enTramo == 5000) {
            c.commit();
            c.transaction();
            enTramo = 0;
        }
    }
    c.commit();
    return double(t.nsecsElapsed()) / 1e6;
}

// The import pass by hand: per accepted work row the policy update, the policy read, the
// receipt code and the rows the engine wrote for it, a page of rows per transaction.
double crudoImportacion(db::Database &b, db::Database &tmp, const QString &libros, const Escrito &e)
{
    QSqlDatabase c = b.connection();
    Preparada actualiza(b,
                        QStringLiteral("UPDATE Poliza SET RecCia = ?, EfeRecibo = ?, "
                                       "VtoRecibo = ?, Prima = ?, Total = ?, Comision = ?, "
                                       "Impuesto = ?, RecExt = ?, Consorcio = ? WHERE Codigo = ?"));
    // The outer joins matter: the policies have collector 0 and holder 0, and an inner join would
    // lose the policy row. The result is fetched but not used, since only the cost of the read is
    // wanted.
    Preparada lee(
        b, QStringLiteral("SELECT po.*, cia.Retencion, pro.Retencion, sub.Ret, sub.GruCom, "
                          "sub.Comision, cob.Ret, ins.IDInspector, prd.PNT FROM Poliza po "
                          "LEFT OUTER JOIN Cliente cli ON cli.Codigo = po.Tomador "
                          "LEFT OUTER JOIN Compania cia ON cia.Codigo = po.Compania "
                          "LEFT OUTER JOIN Proveedo pro ON pro.Codigo = po.Proveedor "
                          "LEFT OUTER JOIN Ramo prd ON prd.Codigo = po.Ramo "
                          "LEFT OUTER JOIN Subagent sub ON sub.Codigo = po.Subagente "
                          "LEFT OUTER JOIN Subagent cob ON cob.Codigo = po.Cobrador "
                          "LEFT OUTER JOIN tblInspector ins ON ins.IDInspector = po.Inspector "
                          "WHERE po.Codigo = ?"));
    Preparada comision(b, QStringLiteral("SELECT PNCT, A1 FROM RamCom WHERE Ramo = ? AND "
                                         "GruCom = ?"));
    // This maximum and the next are read per record for their cost alone; the codes actually
    // written come from the saved rows.
    Preparada maximo(b, QStringLiteral("SELECT MAX(Codigo) FROM Recibo"));
    Preparada numeroAsiento(b, QStringLiteral("SELECT MAX(Asiento) FROM %1.Asi").arg(libros));
    bench::Insercion recibo(b, QStringLiteral("Recibo"), e.recibos);
    bench::AsientosCrudos asientos(b, libros, e.cabeceras, e.lineas);
    // From policy code to its row in e.recibos. The file has one record per policy, so one receipt
    // for each is enough; a second would replace the first.
    QHash<int, int> reciboDePoliza;
    const int codRec = e.recibos.columnIndex(QStringLiteral("Codigo"));
    const int polRec = e.recibos.columnIndex(QStringLiteral("Poliza"));
    for (int i = 0; i < e.recibos.rows.size(); ++i)
        reciboDePoliza.insert(e.recibos.rows[i][polRec].toInt(), i);

    // Preparing the statements and building the map stay outside the timing; reading the work
    // table is inside it.
    QElapsedTimer t;
    t.start();
    const db::ResultSet trabajo = tmp.select(QStringLiteral(
        "SELECT IDPoliza, RecCia, FecEfe, FecVto, PriNet, Total, ComFac, ComAb1, ComAb2, ComAb3, "
        "ComAb4, Impuesto, Recargo, Consorcio FROM tblCadenixRecibo"));
    bench::PaginaCruda pagina(c);
    // Plans made again every 500 work rows (PostgreSQL), as the program's connection does
    // while the tables it writes grow.
    const bool replanifica = b.dialect() == db::Dialect::PostgreSQL;
    QSqlQuery descarta(c);
    int fila = 0;
    for (const auto &w : trabajo.rows) {
        // The counter moves only on PostgreSQL and includes rows skipped below. Plans are dropped
        // at rows 0, 500, 1000 and so on, 100 times for 50,000 rows.
        if (replanifica && fila++ % 500 == 0 && !descarta.exec(QStringLiteral("DISCARD PLANS")))
            falla(qPrintable(descarta.lastError().text()));
        const int poliza = w[0].toInt();
        if (poliza == 0)
            continue;
        // value() would give row 0 for a policy without a receipt. mide rules that out by stopping
        // unless the engine imported n records.
        const auto &r = e.recibos.rows[reciboDePoliza.value(poliza)];
        // Columns 6 to 10 are ComFac and ComAb1 to ComAb4; the policy keeps their sum as its
        // Comision.
        double com = 0;
        for (int k = 6; k <= 10; ++k)
            com += w[k].toDouble();
        actualiza.fila(b, {w[1], w[2], w[3], w[4], w[5], com, w[11], w[12], w[13], poliza});
        lee.fila(b, {poliza});
        lee.q.next();
        comision.fila(b, {1, 1});
        comision.q.next();
        maximo.fila(b, {});
        maximo.q.next();
        numeroAsiento.fila(b, {});
        numeroAsiento.q.next();
        recibo.fila(b, r);
        asientos.escribe(r[codRec].toInt());
        pagina.siguiente();
    }
    pagina.fin();
    return double(t.nsecsElapsed()) / 1e6;
}

// The engine goes first because the raw passes need what it wrote. The checks between the passes
// are not timed, as the clock is read before them and restarted after.
void mide(const char *nombre, db::Database &b, db::Database &tmp, const QString &carpeta, int n)
{
    const QString fichero = QDir(carpeta).filePath(QStringLiteral("generali.txt"));
    preparaDatos(b, n, fichero);
    db::Database dbemp(QStringLiteral("DBEMP"));
    ::AbreEjercicio(b, dbemp, kAnio, false);
    TDCnt cnt(b);
    DCnt = &cnt;
    if (cnt.AbreContabilidad())
        falla("No se pudo abrir la contabilidad.");
    CodigoMediador = kMediador;

    // The company code goes into the ini before the file is identified, and the run stops if
    // identification leaves CodigoCompania empty.
    const QString ini = QDir(carpeta).filePath(QStringLiteral("Tramonta.ini"));
    sys::IniFile(ini).writeString(QStringLiteral("Cadenix"), QStringLiteral("23"),
                                  QString::number(kCompania));
    TCadenixMaestro m(b, tmp, &cnt);
    m.ArchivoIni = ini;
    // A fixed day inside the year of the books, so the result does not depend on when the
    // benchmark is run.
    m.hoy = QDate(kAnio, 3, 15);
    if (!m.IdentificarFichero(fichero) || m.CodigoCompania.isEmpty())
        falla("Fichero no identificado.");
    m.RecibosElegidos = true;
    QElapsedTimer t;
    bench::Pico pico;
    t.start();
    m.AnalizarFichero(nullptr);
    const double comprobacion = double(t.nsecsElapsed()) / 1e6;
    // A rejected record would leave the engine less work than the raw program, and the ratio would
    // compare unequal loads.
    if (m.Importables != n)
        falla("No todos los registros son importables.");
    t.restart();
    m.ImportarFichero(nullptr, QDate(kAnio, 3, 1));
    const double importacion = double(t.nsecsElapsed()) / 1e6;
    // Read before the engine's rows are copied out and the raw passes run, so their memory stays
    // out of the figure.
    const double picoMotor = pico.mb();
    if (m.Importados != n) {
        std::fprintf(stderr, "%s: %d of %d imported (%s)\n", nombre, m.Importados, n,
                     m.Fallos.empty() ? "" : qPrintable(m.Fallos.front().motivo));
        std::exit(1);
    }

    // What the import wrote, then the same by hand on a clean slate.
    const QString libros = dbemp.schemaName();
    Escrito e;
    // Receipts are in the data database, entries in that of the year. Poliza is not reset: the raw
    // update finds its row by code and sets the same columns whatever they hold.
    e.recibos = tomaYVacia(b, QStringLiteral("Recibo"));
    e.lineas = tomaYVacia(dbemp, QStringLiteral("Asiento"));
    e.cabeceras = tomaYVacia(dbemp, QStringLiteral("Asi"));
    // Has to come before crudoImportacion, which reads the work table this call fills.
    const double crudoC = crudoComprobacion(b, tmp, fichero, TCadenixGenerali().TablaRecibos());
    const double crudoI = crudoImportacion(b, tmp, libros, e);

    // The whole ratio divides the summed times and is not a mean of the two. With a check of 100
    // ms raw against 150 and an import of 900 against 990, it is 1140 / 1000 = 1.14x.
    std::printf("%s: %d records, %lld entry lines\n"
                "  check:  raw %.0f ms, Cadenix %.0f ms, ratio %.2fx\n"
                "  import: raw %.0f ms, Cadenix %.0f ms, ratio %.2fx\n"
                "  whole:  raw %.0f ms, Cadenix %.0f ms, ratio %.2fx\n"
                "  Cadenix peak memory %.0f MB; durability: %s\n",
                nombre, n, qint64(e.lineas.rows.size()), crudoC, comprobacion,
                comprobacion / crudoC, crudoI, importacion, importacion / crudoI, crudoC + crudoI,
                comprobacion + importacion, (comprobacion + importacion) / (crudoC + crudoI),
                picoMotor, qPrintable(bench::durabilidad(b, libros)));
    std::fflush(stdout);
    // cnt is local to this function, so the global must not keep pointing at it after the return.
    DCnt = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, since Qt picks its platform plugin there;
    // offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the passes show the hourglass
    QApplication app(argc, argv);
    const int n = registros();
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    db::Database tmp(QStringLiteral("DBTMP"));
    tmp.open(db::Location::scratch(privado));
    tmp.ensureSchema(db::Scope::Private);
    {
        // The block ends this database before the PostgreSQL one is made under the same name,
        // DBSEG.
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        mide("SQLite", lite, tmp, dir.path(), n);
    }

    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        // Eight hexadecimal digits, padded with zeros: 1a2b gives bench00001a2bdatos. The random
        // part keeps runs on one server from sharing a schema.
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        mide("PostgreSQL", pg, tmp, dir.path(), n);
        // Unlike the SQLite files, which go with the temporary directory, schemas stay on the
        // server until dropped. The books of the year have their own, so there are two to drop.
        const QString anio = UbicacionEjercicio(pg.location(), kAnio, false).schema;
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(anio));
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
