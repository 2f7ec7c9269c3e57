// The import of an Allianz policy file of 10,000 policies through the import master (the
// check pass into the policy work table, then the policy import that finds or creates each
// policy's towns, clients, guarantees and insured object and adds the policy, each policy
// its own unit, committed a page at a time) beside a raw program doing the same reads and
// writes with statements prepared once: the same lines split, the same look-ups by key, the
// next codes, and the rows the import wrote inserted again, a page of policies per commit. At
// the durability the program has (SQLite's own synchronous setting; run PostgreSQL on a server
// with fsync on). Same run, printed as ratios. SQLite always;
// PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "core/Configuracion.h"
#include "import/CadenixMaestro.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "platform/db/Database.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kCompania = 12;

using bench::falla;
using bench::Preparada;

// n policies, two per policyholder; every other holder insures a car (the second policy
// finds the first's vehicle), the others a home; eight guarantees from a list of twenty.
void preparaDatos(db::Database &b, int n, const QString &carpeta)
{
    b.ensureSchema(db::Scope::Data);
    b.exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania) VALUES (:c, 'Allianz')"),
           {{QStringLiteral(":c"), kCompania}});
    QFile ramos(QDir(carpeta).filePath(QStringLiteral("ramosc.csv")));
    if (!ramos.open(QIODevice::WriteOnly))
        falla("No se pudo escribir ramosc.csv.");
    ramos.write("0201;\"HOGAR\"\r\n1201;AUTOS\r\n");
    QFile f(QDir(carpeta).filePath(QStringLiteral("polizas.csv")));
    if (!f.open(QIODevice::WriteOnly))
        falla("No se pudo escribir el fichero.");
    QStringList cab;
    for (int c = 1; c <= 64; ++c)
        cab << QStringLiteral("C%1").arg(c);
    cab[10] = QStringLiteral("\"TLF TOMADOR\"");
    cab[13] = QStringLiteral("\"FH NACIMIENTO TOMADOR\"");
    cab[62] = QStringLiteral("BIC");
    f.write(sys::toCp1252(cab.join(QLatin1Char(';'))) + "\r\n");
    for (int i = 1; i <= n; ++i) {
        const int titular = (i + 1) / 2;
        const bool autos = titular % 2 == 0;
        QStringList c(64, QStringLiteral("\"\""));
        const QString nif = QStringLiteral("%1T").arg(titular, 8, 10, QLatin1Char('0'));
        const QString postal = QStringLiteral("%1%2")
                                   .arg(1 + titular % 50, 2, 10, QLatin1Char('0'))
                                   .arg(titular % 997, 3, 10, QLatin1Char('0'));
        c[2] = QStringLiteral("C1");
        c[3] = autos ? QStringLiteral("1201") : QStringLiteral("0201");
        c[4] = QStringLiteral("P%1").arg(i, 9, 10, QLatin1Char('0'));
        c[5] = QStringLiteral("0");
        c[6] = QStringLiteral("\"APELLIDO%1 OTRO, NOMBRE\"").arg(titular);
        c[7] = QStringLiteral("\"CALLE MAYOR %1\"").arg(i);
        c[8] = postal;
        c[9] = QStringLiteral("\"PUEBLO %1\"").arg(titular % 200);
        c[10] = QStringLiteral("6%1").arg(titular, 8, 10, QLatin1Char('0'));
        c[11] = nif;
        c[13] = QStringLiteral("15/05/1970");
        for (int k = 15; k <= 23; ++k)
            c[k] = c[k - 9];
        c[24] = QStringLiteral("01/01/2025");
        c[25] = QStringLiteral("%1/%2/2025").arg(1 + i % 28).arg(1 + i % 12);
        c[26] = QStringLiteral("01/01/2026");
        c[29] = QStringLiteral("A");
        c[35] = autos ? QStringLiteral("AUTOS") : QStringLiteral("HOGAR");
        c[36] = autos ? QStringLiteral("\"%1 BCD     SEAT IBIZA               1.4\"")
                            .arg(titular % 10000, 4, 10, QLatin1Char('0'))
                      : QStringLiteral("\"PISO %1\"").arg(titular);
        c[38] = QStringLiteral("100,50");
        c[40] = QStringLiteral("20,00");
        c[42] = QStringLiteral("0");
        for (int g = 0; g < 8; ++g) {
            c[43 + 2 * g] = QStringLiteral("\"GARANTIA %1\"").arg((i + g) % 20);
            c[44 + 2 * g] = QString::number(1000 * (g + 1));
        }
        c[59] = QStringLiteral("000000000");
        c[60] = QStringLiteral("0");
        f.write(sys::toCp1252(c.join(QLatin1Char(';'))) + "\r\n");
    }
}

struct Escrito
{
    db::ResultSet ramos, poblaciones, clientes, garantias, ramGar, patrimonios, polizas, polGar;
};

// The rows of a result by their first column.
QHash<int, int> porCodigo(const db::ResultSet &rs)
{
    QHash<int, int> m;
    for (int i = 0; i < rs.rows.size(); ++i)
        m.insert(rs.rows[i][0].toInt(), i);
    return m;
}

// The import by hand: per policy line, in one transaction, the same look-ups by key and the
// rows the import wrote for it, taken in the order of the policies.
double crudo(db::Database &b, const QString &fichero, const Escrito &e)
{
    QElapsedTimer t;
    t.start();
    bench::Insercion insRamo(b, QStringLiteral("Ramo"), e.ramos);
    for (const auto &r : e.ramos.rows)
        insRamo.fila(b, r);
    bench::Insercion insPob(b, QStringLiteral("Poblacio"), e.poblaciones);
    bench::Insercion insCli(b, QStringLiteral("Cliente"), e.clientes);
    bench::Insercion insGar(b, QStringLiteral("Garantia"), e.garantias);
    bench::Insercion insRamGar(b, QStringLiteral("RamGar"), e.ramGar);
    bench::Insercion insPat(b, QStringLiteral("Patrimo"), e.patrimonios);
    bench::Insercion insPol(b, QStringLiteral("Poliza"), e.polizas);
    bench::Insercion insPolGar(b, QStringLiteral("PolGar"), e.polGar);
    Preparada cliente(b, QStringLiteral("SELECT Codigo FROM Cliente WHERE Nif = ?"));
    Preparada pueblo(b, QStringLiteral("SELECT Codigo FROM Poblacio WHERE Provincia = ? AND "
                                       "UPPER(Poblacion) = UPPER(?)"));
    Preparada ramo(b, QStringLiteral("SELECT Codigo FROM Ramo WHERE Compania = ? AND "
                                     "UPPER(CodRCia) = UPPER(?)"));
    Preparada garantia(b, QStringLiteral("SELECT Codigo FROM Garantia WHERE UPPER(Garantia) = "
                                         "UPPER(?)"));
    Preparada ramGar(b, QStringLiteral("SELECT Codigo FROM RamGar WHERE Ramo = ? AND "
                                       "Garantia = ?"));
    Preparada patrimonio(b, QStringLiteral("SELECT IDPatrimonio FROM Patrimo WHERE IDCliente = ? "
                                           "AND UPPER(Tipo) = UPPER(?) AND UPPER(MatRef) = "
                                           "UPPER(?)"));
    Preparada poliza(b, QStringLiteral("SELECT Codigo FROM Poliza WHERE Poliza = ?"));
    Preparada maximo(b, QStringLiteral("SELECT MAX(Codigo) FROM Cliente"));

    const QHash<int, int> pob = porCodigo(e.poblaciones), cli = porCodigo(e.clientes),
                          gar = porCodigo(e.garantias), pat = porCodigo(e.patrimonios);
    QHash<int, QVector<int>> garantiasDe; // policy code -> its PolGar rows
    for (int i = 0; i < e.polGar.rows.size(); ++i)
        garantiasDe[e.polGar.rows[i][e.polGar.columnIndex(QStringLiteral("Poliza"))].toInt()] << i;
    QHash<int, QVector<int>> ramGarDe;
    for (int i = 0; i < e.ramGar.rows.size(); ++i)
        ramGarDe[e.ramGar.rows[i][e.ramGar.columnIndex(QStringLiteral("Garantia"))].toInt()] << i;
    const int cTom = e.polizas.columnIndex(QStringLiteral("Tomador"));
    const int cPat = e.polizas.columnIndex(QStringLiteral("IDPatrimonio"));
    const int cPob = e.clientes.columnIndex(QStringLiteral("Poblacion"));
    const int cGar = e.polGar.columnIndex(QStringLiteral("Garantia"));
    QSet<int> hechos[4]; // towns, clients, guarantees, objects written

    QFile f(fichero);
    f.open(QIODevice::ReadOnly);
    QStringList lineas = sys::fromCp1252(f.readAll()).split(QStringLiteral("\r\n"));
    lineas.removeFirst();
    QSqlDatabase c = b.connection();
    int k = 0;
    bench::PaginaCruda pagina(c);
    for (const QString &l : lineas) {
        if (l.isEmpty())
            continue;
        const QStringList items = ListaDelimitada(l);
        const auto &p = e.polizas.rows[k++];
        const int codigo = p[0].toInt();
        const int tomador = p[cTom].toInt();
        const auto &cr = e.clientes.rows[cli.value(tomador)];
        pueblo.fila(b, {items.at(8).left(2).toInt(), items.at(9)});
        pueblo.q.next();
        cliente.fila(b, {items.at(11)});
        cliente.q.next();
        if (k <= 2) { // the two branches, read once each
            ramo.fila(b, {kCompania, items.at(3)});
            ramo.q.next();
        }
        if (!hechos[1].contains(tomador)) {
            const int t = cr[cPob].toInt();
            if (pob.contains(t) && !hechos[0].contains(t)) {
                insPob.fila(b, e.poblaciones.rows[pob.value(t)]);
                hechos[0].insert(t);
            }
            maximo.fila(b, {});
            maximo.q.next();
            insCli.fila(b, cr);
            hechos[1].insert(tomador);
        }
        // Each guarantee read, and offered by the branch, once.
        for (int g : garantiasDe.value(codigo)) {
            const int cg = e.polGar.rows[g][cGar].toInt();
            if (hechos[2].contains(cg))
                continue;
            garantia.fila(b, {items.at(43)});
            garantia.q.next();
            ramGar.fila(b, {1, cg});
            ramGar.q.next();
            insGar.fila(b, e.garantias.rows[gar.value(cg)]);
            for (int rg : ramGarDe.value(cg))
                insRamGar.fila(b, e.ramGar.rows[rg]);
            hechos[2].insert(cg);
        }
        patrimonio.fila(b, {tomador, QStringLiteral("V"), items.at(36)});
        patrimonio.q.next();
        const int objeto = p[cPat].toInt();
        if (!hechos[3].contains(objeto)) {
            maximo.fila(b, {});
            maximo.q.next();
            insPat.fila(b, e.patrimonios.rows[pat.value(objeto)]);
            hechos[3].insert(objeto);
        }
        poliza.fila(b, {items.at(4)});
        poliza.q.next();
        maximo.fila(b, {});
        maximo.q.next();
        insPol.fila(b, p);
        for (int g : garantiasDe.value(codigo))
            insPolGar.fila(b, e.polGar.rows[g]);
        pagina.siguiente();
    }
    pagina.fin();
    return double(t.nsecsElapsed()) / 1e6;
}

void mide(const char *nombre, db::Database &b, db::Database &tmp, const QString &carpeta, int n)
{
    preparaDatos(b, n, carpeta);
    const QString antes[] = {"Ramo",   "Poblacio", "Cliente", "Garantia",
                             "RamGar", "Patrimo",  "Poliza",  "PolGar"};
    QHash<QString, int> filasAntes;
    for (const QString &t : antes)
        filasAntes[t] = b.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();
    CodigoMediador = 1;
    const QString ini = QDir(carpeta).filePath(QStringLiteral("Tramonta.ini"));
    sys::IniFile(ini).writeString(QStringLiteral("Cadenix"), QStringLiteral("3"),
                                  QString::number(kCompania));
    TCadenixMaestro m(b, tmp, nullptr);
    m.ArchivoIni = ini;
    const QString fichero = QDir(carpeta).filePath(QStringLiteral("polizas.csv"));
    if (!m.IdentificarFichero(fichero) || m.CodigoCompania.isEmpty())
        falla("Fichero no identificado.");
    m.PolizasElegidas = true;
    QElapsedTimer t;
    bench::Pico pico;
    t.start();
    m.AnalizarFichero(nullptr);
    if (m.Importables != n)
        falla("No todas las pólizas son importables.");
    // The policy import posts nothing: it runs without the posting module's check.
    auto lector = CreaLectorCadenix(QStringLiteral("3"));
    lector->Entorno.base = &b;
    lector->Entorno.tmp = &tmp;
    lector->Entorno.codigoMediador = 1;
    lector->ImportarPolizas(fichero, m.CodigoCompania, QDate(2025, 3, 1));
    const double cadenix = double(t.nsecsElapsed()) / 1e6;
    const double picoMotor = pico.mb();
    if (lector->Importados != n)
        falla("No todas las pólizas se importaron.");

    // What the import wrote, then the same by hand on a clean slate.
    Escrito e;
    db::ResultSet *destino[] = {&e.ramos,  &e.poblaciones, &e.clientes, &e.garantias,
                                &e.ramGar, &e.patrimonios, &e.polizas,  &e.polGar};
    for (int i = 0; i < 8; ++i) {
        const QString clave = antes[i] == QLatin1String("Patrimo") ? QStringLiteral("IDPatrimonio")
                                                                   : QStringLiteral("Codigo");
        const QString resto =
            (b.dialect() == db::Dialect::SQLite ? QStringLiteral("LIMIT -1 OFFSET %1")
                                                : QStringLiteral("OFFSET %1"))
                .arg(filasAntes[antes[i]]);
        *destino[i] =
            b.select(QStringLiteral("SELECT * FROM %1 ORDER BY %2 ").arg(antes[i], clave) + resto);
        b.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1 ORDER BY %2 ")
                   .arg(antes[i], clave) +
               resto + QLatin1Char(')'));
    }
    // The check pass by hand is the same split lines and look-ups: counted once, in the
    // import's raw side, which reads the file itself.
    const double raw = crudo(b, fichero, e);
    std::printf("%s: %d policies, %d clients, %d objects\n"
                "  raw %.0f ms, Cadenix %.0f ms, ratio %.2fx\n"
                "  Cadenix peak memory %.0f MB; durability: %s\n",
                nombre, n, int(e.clientes.rows.size()), int(e.patrimonios.rows.size()), raw,
                cadenix, cadenix / raw, picoMotor, qPrintable(bench::durabilidad(b)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the passes show the hourglass
    QApplication app(argc, argv);
    const int n = bench::filas(10000);
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    db::Database tmp(QStringLiteral("DBTMP"));
    tmp.open(db::Location::scratch(privado));
    tmp.ensureSchema(db::Scope::Private);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        mide("SQLite", lite, tmp, dir.path(), n);
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        mide("PostgreSQL", pg, tmp, dir.path(), n);
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
