// The published charts of accounts load into their template tables.

#include "accounting/core/PlanContable.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Loads the chart files listed by PlanesContables() into their template tables with
// CargaPlanContable and compares the rows with known titles, sizes and parent codes. The
// parameterised tests share the connection of the base fixture, on which SetUp builds the data
// schema, and each of them loads the charts it reads. A malformed, missing or repeating file has
// to raise db::Error and leave the table empty. The last test needs no fixture: it creates a whole
// data directory twice and counts its rows against the lines of the resources.
class PlanContableTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // The base can leave m_db null; without a connection there is nothing to build the schema
        // on.
        if (!m_db)
            return;
        db().ensureSchema(db::Scope::Data);
    }

    // The table name goes into the text because SQL cannot bind an identifier; the account is
    // bound. The checks on absent accounts rely on getting an empty text when no row matches.
    QString titulo(const QString &tabla, const QString &cuenta)
    {
        return db()
            .scalar(QStringLiteral("SELECT Titulo FROM %1 WHERE Cuenta = :c").arg(tabla),
                    {{QStringLiteral(":c"), cuenta}})
            .toString();
    }
    // The statement runs as it is given, so callers build it only from literals and the table
    // names of the catalog.
    int cuenta(const QString &sql) { return db().scalar(sql).toInt(); }
};

// One expected row. The texts are UTF-8 literals, so titles with accents have to be read with
// fromUtf8 before comparing.
struct Titulo
{
    const char *tabla;
    const char *cuenta;
    const char *titulo;
};

TEST_P(PlanContableTest, CargaLosTresPlanesConSusTitulosPublicados)
{
    for (const PlanContable &p : PlanesContables()) {
        SCOPED_TRACE(p.tabla.toStdString());
        // The loader returns how many accounts it wrote. As the table starts empty, the same
        // number must come out of the count.
        const int n = CargaPlanContable(db(), p.tabla, p.recurso);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(p.tabla)), n);
        // Nine groups in the 2008 charts; the 1990 plan develops groups 1 to 7.
        const int grupos = cuenta(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Cuenta IN ('1','2','3','4','5','6',"
                           "'7','8','9')")
                .arg(p.tabla));
        EXPECT_EQ(grupos, p.idTipo == 1 ? 7 : 9);
    }

    // Samples picked where the charts differ as well as where they agree: 129 has one title in
    // 2008 and another in 1990, and the customers' advances are 438 in one and 437 in the other. A
    // resource loaded into the wrong table would fail here.
    const Titulo titulos[] = {
        {"tblCuenta2008", "1", "Financiación básica"},
        {"tblCuenta2008", "100", "Capital social"},
        {"tblCuenta2008", "129", "Resultado del ejercicio"},
        {"tblCuenta2008", "430", "Clientes"},
        {"tblCuenta2008", "4300", "Clientes (euros)"},
        {"tblCuenta2008", "438", "Anticipos de clientes"},
        {"tblCuenta2008", "472", "Hacienda Pública, IVA soportado"},
        {"tblCuenta2008", "4751", "Hacienda Pública, acreedora por retenciones practicadas"},
        {"tblCuenta2008", "477", "Hacienda Pública, IVA repercutido"},
        {"tblCuenta2008", "570", "Caja, euros"},
        {"tblCuenta2008", "572", "Bancos e instituciones de crédito c/c vista, euros"},
        {"tblCuenta2008", "623", "Servicios de profesionales independientes"},
        {"tblCuenta2008", "626", "Servicios bancarios y similares"},
        {"tblCuenta2008", "700", "Ventas de mercaderías"},
        {"tblCuenta2008", "705", "Prestaciones de servicios"},
        {"tblCuenta2008", "7600",
         "Ingresos de participaciones en instrumentos de patrimonio, "
         "empresas del grupo"},
        {"tblCuenta2008P", "100", "Capital social"},
        {"tblCuenta2008P", "430", "Clientes"},
        {"tblCuenta2008P", "572", "Bancos e instituciones de crédito c/c vista, euros"},
        {"tblCuenta2008P", "700", "Ventas de mercaderías"},
        {"tblCuenta2008P", "830", "Impuesto sobre beneficios"},
        {"tblCuenta1990", "1", "Financiación básica"},
        {"tblCuenta1990", "100", "Capital social"},
        {"tblCuenta1990", "129", "Pérdidas y ganancias"},
        {"tblCuenta1990", "430", "Clientes"},
        {"tblCuenta1990", "437", "Anticipos de clientes"},
        {"tblCuenta1990", "570", "Caja, pesetas"},
        {"tblCuenta1990", "572", "Bancos e instituciones de crédito c/c vista, pesetas"},
        {"tblCuenta1990", "700", "Ventas de mercaderías"},
        // The broker's accounts that the default posting settings name.
        {"tblCuenta2008", "40010", "Facturación recibos compañías"},
        {"tblCuenta2008", "43830", "Entregas a cuenta sub/agentes y cobradores"},
        {"tblCuenta2008P", "62330", "Comisiones sub/agentes y cobradores"},
        {"tblCuenta1990", "43730", "Entregas a cuenta sub/agentes y cobradores"},
        {"tblCuenta1990", "5615000001", "Facturación recibos seguros"},
    };
    for (const Titulo &t : titulos)
        EXPECT_EQ(titulo(t.tabla, t.cuenta), QString::fromUtf8(t.titulo))
            << t.tabla << " " << t.cuenta;

    // What the full plan has and the plan for small firms leaves out.
    EXPECT_EQ(titulo("tblCuenta2008", "133"),
              QStringLiteral("Ajustes por valoración en activos financieros disponibles para "
                             "la venta"));
    // Absent accounts are part of the check: a small firms' table filled from the full plan would
    // have a title for 133.
    EXPECT_TRUE(titulo("tblCuenta2008P", "133").isEmpty());
    EXPECT_TRUE(titulo("tblCuenta2008P", "580").isEmpty());
    // 1990 numbering differs: 438 exists only from 2008.
    EXPECT_TRUE(titulo("tblCuenta1990", "438").isEmpty());

    // Plausible sizes; every plan has its accounts of 3 digits and sub-accounts of 10 that
    // take postings, and only those are auxiliary.
    EXPECT_GT(cuenta("SELECT COUNT(*) FROM tblCuenta2008"),
              cuenta("SELECT COUNT(*) FROM tblCuenta2008P"));
    // Strict lower bounds and not exact counts, so a chart can gain or lose a few accounts without
    // touching the test, while a load cut halfway still fails.
    EXPECT_GT(cuenta("SELECT COUNT(*) FROM tblCuenta2008"), 800);
    EXPECT_GT(cuenta("SELECT COUNT(*) FROM tblCuenta2008P"), 700);
    EXPECT_GT(cuenta("SELECT COUNT(*) FROM tblCuenta1990"), 600);
    for (const PlanContable &p : PlanesContables()) {
        // The two counts work as a pair. Each underscore in LIKE stands for exactly one character,
        // so if both give 5, no auxiliary account has a length other than ten.
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Aux = 1").arg(p.tabla)), 5);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Aux = 1 AND "
                                        "Cuenta LIKE '__________'")
                             .arg(p.tabla)),
                  5);
    }
}

// Every account hangs from an account of the same plan one digit shorter.
TEST_P(PlanContableTest, CadaCuentaCuelgaDeSuCuentaSuperior)
{
    for (const PlanContable &p : PlanesContables()) {
        CargaPlanContable(db(), p.tabla, p.recurso);
        db::ResultSet rs = db().select(QStringLiteral("SELECT Cuenta FROM %1").arg(p.tabla));
        // All codes are collected before any is checked: the query has no order, so a parent may
        // come after its child.
        QSet<QString> todas;
        for (const auto &r : rs.rows)
            todas.insert(r[0].toString());
        // One-digit groups are the roots and have no parent to look for. Of the rest, 4751 needs
        // 475, while 40010 is accepted under 4001 or directly under 400, and 5615000001 under 561.
        for (const QString &c : todas) {
            if (c.size() == 1)
                continue;
            // The broker's five-digit groups hang directly from their three-digit account.
            const bool tienePadre = todas.contains(c.left(c.size() - 1)) ||
                                    (c.size() >= 5 && todas.contains(c.left(3)));
            EXPECT_TRUE(tienePadre) << p.tabla.toStdString() << " " << c.toStdString();
        }
    }
}

TEST_P(PlanContableTest, UnFicheroIncorrectoNoEscribeNada)
{
    QTemporaryDir tmp;
    struct Caso
    {
        const char *nombre;
        const char *texto;
    };
    // Each text breaks one rule. Several put a good row 100 before the bad one, so an empty table
    // afterwards shows that the good row was not kept either. The last has a header and no
    // accounts, which is refused too.
    const Caso casos[] = {
        {"sin cabecera", "100;Capital social;0\n"},
        {"cuenta con letras", "Cuenta;Titulo;Aux\n100;Capital social;0\n10A;Mal;0\n"},
        {"sin título", "Cuenta;Titulo;Aux\n100;Capital social;0\n101;;0\n"},
        {"auxiliar no 0 ni 1", "Cuenta;Titulo;Aux\n100;Capital social;si\n"},
        {"columnas de más", "Cuenta;Titulo;Aux\n100;Capital;social;0\n"},
        {"vacío", "# sólo un comentario\nCuenta;Titulo;Aux\n"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = tmp.filePath(QStringLiteral("plan.csv"));
        // Every case writes the same path; Truncate keeps the tail of a longer earlier text out of
        // the next case.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.texto);
        // Closing flushes the text to disk before the loader opens the path by itself.
        f.close();
        EXPECT_THROW(CargaPlanContable(db(), QStringLiteral("tblCuenta2008"), ruta), db::Error);
        // No case cleans the table, so a row left by one would also make the following ones fail.
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM tblCuenta2008"), 0);
    }
    // A file that does not exist gives the same error type as a malformed one.
    EXPECT_THROW(CargaPlanContable(db(), QStringLiteral("tblCuenta2008"), tmp.filePath("no.csv")),
                 db::Error);
    // Only a chart table of the catalog is filled.
    EXPECT_THROW(CargaPlanContable(db(), QStringLiteral("Cliente"), PlanesContables()[1].recurso),
                 db::Error);
}

TEST_P(PlanContableTest, UnaCuentaRepetidaDeshaceLaCarga)
{
    QTemporaryDir tmp;
    const QString ruta = tmp.filePath(QStringLiteral("plan.csv"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each line is well formed on its own; only the third account repeats the code of the first.
    // Neither 100 nor 101 may remain.
    f.write("Cuenta;Titulo;Aux\n100;Capital social;0\n101;Fondo social;0\n100;Otra vez;0\n");
    f.close();
    EXPECT_THROW(CargaPlanContable(db(), QStringLiteral("tblCuenta2008"), ruta), db::Error);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM tblCuenta2008"), 0);
}

// TEST_P bodies run only for an instantiated suite; the plain TEST below needs none.
TRAMONTA_DB_TEST_SUITE(PlanContableTest);

// A new data directory holds the three charts, filled once.
TEST(PlanContable, UnaInstalacionNuevaTieneLosTresPlanes)
{
    QTemporaryDir tmp;
    const QString datos = tmp.path() + "/Datos";
    DatosInstalacion d;
    d.clave = "secreta";
    CreaDirectorioDatos(datos, d);
    // The second call finds the directory that the first one made. The row counts below must still
    // be those of a single load.
    CreaDirectorioDatos(datos, d);

    // Declared after tmp, so it is destroyed first and the database is closed before the temporary
    // directory is removed.
    db::Database base("PLANES_TEST");
    base.open(db::Location::sqlite(datos));
    for (const PlanContable &p : PlanesContables()) {
        QFile f(p.recurso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int lineas = 0;
        // Blank lines and # comments do not count, nor does the empty piece that split leaves
        // after a final newline. A comment, the header and two accounts give 2 lines here plus the
        // header, 3 in all, and 3 - 1 = 2 rows.
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.trimmed().isEmpty() && !l.startsWith('#'))
                ++lineas;
        EXPECT_EQ(base.scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(p.tabla)).toInt(),
                  lineas - 1) // less the header line
            << p.tabla.toStdString();
    }
    // A title with accents shows that the text came through the installation in the right
    // encoding, which the counts cannot tell.
    EXPECT_EQ(base.scalar("SELECT Titulo FROM tblCuenta2008P WHERE Cuenta = '572'").toString(),
              QStringLiteral("Bancos e instituciones de crédito c/c vista, euros"));
}

} // namespace
