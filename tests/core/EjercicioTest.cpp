/*
 * Checks how a year of books is created and opened. CreaEjercicio must add a row to Empresa in the
 * data database and fill a folder or schema of the year's own with tables and a chart copied from
 * a template. AbreEjercicio then points a second connection at those tables and sets globals such
 * as EjercicioActual and EjercicioAbierto. The first fixture replaces the template charts with
 * two-row ones whose titles name their table, so a test can tell which was copied; the last
 * fixture uses the full charts. Both answer message boxes through a global hook, which has to be
 * removed afterwards.
 */
#include "core/Ejercicio.h"
#include "core/Configuracion.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>

namespace {

// GoogleTest builds a new fixture object for each test, so mensajes starts empty and dbemp starts
// unopened every time.
class EjercicioTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base set-up only leaves that function, so this one has to look for
        // it before it uses db().
        if (IsSkipped())
            return;
        // The template tables must exist before the loop below can empty and refill them.
        db().ensureSchema(db::Scope::Data);
        // A small chart in each template, told apart by their titles.
        for (const char *t : {"tblCuenta1990", "tblCuenta2008", "tblCuenta2008P"}) {
            const QString tabla = QString::fromLatin1(t);
            // Rows already in the template would upset the count of two expected later. The table
            // name is put into the text because SQL cannot bind an identifier; the values below
            // are bound.
            db().exec(QStringLiteral("DELETE FROM %1").arg(tabla));
            // One short root account without the Aux flag and one ten-digit account with it. In
            // tblCuenta1990 the root gets the title "tblCuenta1990 1", which is the text
            // tituloRaiz brings back.
            for (const auto &[cuenta, aux] : {std::pair{"1", false}, std::pair{"4300000001", true}})
                db().exec(QStringLiteral("INSERT INTO %1 (Cuenta, Titulo, Aux) VALUES (:c, :t, :a)")
                              .arg(tabla),
                          {{QStringLiteral(":c"), QString::fromLatin1(cuenta)},
                           {QStringLiteral(":t"), tabla + QLatin1Char(' ') + cuenta},
                           {QStringLiteral(":a"), aux}});
        }
        // These globals end up in the Empresa and CIf columns of each new row, where
        // CreatesRowTablesAndChart looks for them.
        NombreTitular = QStringLiteral("Correduría Prueba S.L.");
        NifMediador = QStringLiteral("B12345678");
        // Answers at once, so no dialog waits for a user, and keeps the text for
        // SecondCreationRefused. The lambda holds this, so it must not outlive the fixture.
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            mensajes.push_back(r.text);
            return int(ui::Ok);
        });
        // Only constructed here; AbreEjercicio is what opens it on a year.
        dbemp = std::make_unique<db::Database>(QStringLiteral("DBEMP"));
    }
    void TearDown() override
    {
        // The year's connection goes before the base tear-down deals with the main one. After a
        // skipped set-up the pointer is still null, and resetting it does nothing.
        dbemp.reset();
        ui::setAnswerHook(nullptr);
        test::DbTest::TearDown();
    }

    // Takes the row's code, not the year: set B of 2024 is 20241. A row that does not exist gives
    // a null value, which LibroBInexistenteNoCreaNada relies on. The column name goes into the
    // text unescaped, so pass only fixed names.
    QVariant empresa(int codigo, const QString &campo)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Empresa WHERE Codigo = :c").arg(campo),
                           {{QStringLiteral(":c"), codigo}});
    }
    // The chart a set of books received, read through its own database.
    QString tituloRaiz(int anio, bool libroB)
    {
        // A local connection that ends with the call, so it does not stay open on the year while
        // the test goes on.
        db::Database y(QStringLiteral("LECTOR"));
        y.open(UbicacionEjercicio(db().location(), anio, libroB));
        return y.scalar(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = '1'")).toString();
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment, ahead of the base class.
    std::unique_ptr<db::Database> dbemp;
    // Texts of the message boxes in the order they were raised.
    QStringList mensajes;
};

TEST_P(EjercicioTest, NamesAndCodes)
{
    // An ordinary set uses the year itself as its code, while set B gets a 1 appended: 2024
    // becomes 20241. Both can therefore share the Empresa table.
    EXPECT_EQ(CodigoEjercicio(2024, false), 2024);
    EXPECT_EQ(CodigoEjercicio(2024, true), 20241);
    // The folder has a two-digit suffix in both cases, 00 for the ordinary set and 01 for set B,
    // unlike the code.
    EXPECT_EQ(CarpetaEjercicio(2024, false), QStringLiteral("202400"));
    EXPECT_EQ(CarpetaEjercicio(2024, true), QStringLiteral("202401"));
    // The default type changes between 2007 and 2008, so both sides of the boundary are tested.
    EXPECT_EQ(TipoPlanPorDefecto(2007), 1);
    EXPECT_EQ(TipoPlanPorDefecto(2008), 3);
    EXPECT_EQ(PlantillaPlan(1), QStringLiteral("tblCuenta1990"));
    EXPECT_EQ(PlantillaPlan(3), QStringLiteral("tblCuenta2008P"));
}

TEST_P(EjercicioTest, CreatesRowTablesAndChart)
{
    ASSERT_TRUE(CreaEjercicio(db(), 2024, 3, false));
    EXPECT_EQ(empresa(2024, "Ejercicio").toInt(), 2024);
    EXPECT_EQ(empresa(2024, "Nivel").toInt(), 10);
    EXPECT_EQ(empresa(2024, "IDTipo").toInt(), 3);
    EXPECT_EQ(empresa(2024, "Sit").toString(), QStringLiteral("A"));
    EXPECT_EQ(empresa(2024, "Empresa").toString(), NombreTitular);
    EXPECT_EQ(empresa(2024, "CIf").toString(), NifMediador);
    EXPECT_EQ(empresa(2024, "FecIni").toDate(), QDate(2024, 1, 1));
    // The limit date starts out equal to the first day of the year, not the last.
    EXPECT_EQ(empresa(2024, "FecLim").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(empresa(2024, "FecFin").toDate(), QDate(2024, 12, 31));
    // The first set ever gets the default accounts.
    EXPECT_EQ(empresa(2024, "CtaRboFactura").toString(), QStringLiteral("5615000001"));
    EXPECT_EQ(empresa(2024, "CtaCiaComision").toString(), QStringLiteral("70510"));
    EXPECT_EQ(empresa(2024, "CtaSubEntrega").toString(), QStringLiteral("43830"));
    EXPECT_EQ(empresa(2024, "CtaSubComision").toString(), QStringLiteral("62330"));

    // The year's tables live in a folder or schema of their own, so they are read through a
    // separate connection.
    db::Database y(QStringLiteral("LECTOR"));
    y.open(UbicacionEjercicio(db().location(), 2024, false));
    for (const QString &t : TablasEjercicio())
        EXPECT_TRUE(y.tableExists(t)) << t.toStdString();
    // Exactly the two template rows: nothing lost and nothing added by the copy.
    EXPECT_EQ(y.scalar(QStringLiteral("SELECT Count(*) FROM Cuenta")).toInt(), 2);
    EXPECT_EQ(y.scalar(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = '1'")).toString(),
              QStringLiteral("tblCuenta2008P 1"));
    EXPECT_TRUE(
        y.scalar(QStringLiteral("SELECT Aux FROM Cuenta WHERE Cuenta = '4300000001'")).toBool());
    // The indexes came with the tables: a second row of one account is refused.
    EXPECT_THROW(y.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo) VALUES ('1', 'x')")),
                 db::KeyViolation);
    // Only SQLite leaves a file to look for; in PostgreSQL the year is a schema.
    if (dialect() == db::Dialect::SQLite)
        EXPECT_TRUE(QFile::exists(QDir(db().location().folder)
                                      .filePath(QStringLiteral("202400/") + db::kSqliteFileName)));
}

TEST_P(EjercicioTest, ChartByType)
{
    struct Caso
    {
        int anio, tipo;
        const char *titulo;
    };
    // The type that is passed in decides the template. Type 2 is tried only here, since the
    // defaults for a year are 1 or 3.
    for (const Caso &c : {Caso{2005, 1, "tblCuenta1990 1"}, Caso{2009, 2, "tblCuenta2008 1"},
                          Caso{2010, 3, "tblCuenta2008P 1"}}) {
        // Stops the test on failure, because the next line would open books that were not created.
        ASSERT_TRUE(CreaEjercicio(db(), c.anio, c.tipo, false));
        EXPECT_EQ(tituloRaiz(c.anio, false), QString::fromLatin1(c.titulo)) << c.anio;
    }
}

TEST_P(EjercicioTest, SecondCreationRefused)
{
    ASSERT_TRUE(CreaEjercicio(db(), 2024, 3, false));
    ASSERT_TRUE(CreaEjercicio(db(), 2024, 3, true));
    EXPECT_FALSE(CreaEjercicio(db(), 2024, 3, false));
    // Asks for type 1 although the set was made with type 3. It is refused all the same: year and
    // set identify the books, not the chart.
    EXPECT_FALSE(CreaEjercicio(db(), 2024, 1, true));
    // Comparing the whole list also shows that the two successful creations raised no message.
    EXPECT_EQ(mensajes, (QStringList{QStringLiteral("Ejercicio contable 2024 existe."),
                                     QStringLiteral("Ejercicio contable B 2024 existe.")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Count(*) FROM Empresa")).toInt(), 2);
}

TEST_P(EjercicioTest, ManualSetKeepsAccountsEmpty)
{
    ASSERT_TRUE(CreaEjercicio(db(), 2024, 3, true));
    EXPECT_EQ(empresa(20241, "Ejercicio").toInt(), 2024);
    // Set B gets no default accounts even when it is the first set ever created, yet its chart is
    // copied like the other's.
    EXPECT_TRUE(empresa(20241, "CtaRboFactura").isNull());
    EXPECT_TRUE(empresa(20241, "CtaSubComision").isNull());
    EXPECT_EQ(tituloRaiz(2024, true), QStringLiteral("tblCuenta2008P 1"));
}

TEST_P(EjercicioTest, AccountsOfTheEarliestEarlierYear)
{
    // Created with the later year first, so that the earliest year and the first row inserted are
    // not the same.
    ASSERT_TRUE(CreaEjercicio(db(), 2006, 1, false));
    ASSERT_TRUE(CreaEjercicio(db(), 2004, 1, false));
    db().exec(QStringLiteral("UPDATE Empresa SET CtaCiaFactura = '40099', CtaSubEntrega = '43799' "
                             "WHERE Codigo = 2004"));
    // Each year now has its own mark, 40099 in 2004 and 40066 in 2006. The set for 2007 must show
    // 40099, so the source is the earliest year rather than the nearest.
    db().exec(QStringLiteral("UPDATE Empresa SET CtaCiaFactura = '40066' WHERE Codigo = 2006"));
    ASSERT_TRUE(CreaEjercicio(db(), 2007, 1, false));
    EXPECT_EQ(empresa(2007, "CtaCiaFactura").toString(), QStringLiteral("40099"));
    EXPECT_EQ(empresa(2007, "CtaSubEntrega").toString(), QStringLiteral("43799"));
    // Before any earlier year: the defaults, with the payment-on-account account of its time.
    ASSERT_TRUE(CreaEjercicio(db(), 2003, 1, false));
    // 2003 gets 43730 where 2024 gets 43830, so this default depends on the year. The marks in
    // 2004 and 2006 are ignored because both come later.
    EXPECT_EQ(empresa(2003, "CtaSubEntrega").toString(), QStringLiteral("43730"));
    EXPECT_EQ(empresa(2003, "CtaCiaFactura").toString(), QStringLiteral("40010"));
}

TEST_P(EjercicioTest, FailedCreationLeavesNothing)
{
    // A chart whose template table is gone: the row and the folder must not stay.
    db().dropTable(QStringLiteral("tblCuenta1990"));
    // A failure part-way throws, whereas false is the answer for a year that already exists.
    EXPECT_THROW(CreaEjercicio(db(), 2005, 1, false), db::Error);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Count(*) FROM Empresa")).toInt(), 0);
    // The trace to look for is a folder in SQLite and a schema in PostgreSQL. PostgreSQL stores
    // unquoted names in lower case, hence toLower.
    if (dialect() == db::Dialect::SQLite)
        EXPECT_FALSE(
            QDir(QDir(db().location().folder).filePath(QStringLiteral("200500"))).exists());
    else
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT Count(*) FROM pg_namespace WHERE nspname = :s"),
                        {{QStringLiteral(":s"),
                          UbicacionEjercicio(db().location(), 2005, false).schema.toLower()}})
                .toInt(),
            0);
    // The year can be created once the template is back.
    db().ensureSchema(db::Scope::Data);
    // A row left by the failed attempt would make this return false.
    EXPECT_TRUE(CreaEjercicio(db(), 2005, 1, false));
}

TEST_P(EjercicioTest, OpeningCreatesTheMissingYear)
{
    // No row exists for 2025, so opening creates it with the default type, 3, and the default
    // accounts.
    AbreEjercicio(db(), *dbemp, 2025, false);
    EXPECT_EQ(empresa(2025, "IDTipo").toInt(), 3);
    EXPECT_EQ(empresa(2025, "CtaSubEntrega").toString(), QStringLiteral("43830"));
    EXPECT_EQ(EjercicioActual, 2025);
    EXPECT_EQ(EjercicioAbierto.IDTipo, 3);
    EXPECT_EQ(EjercicioAbierto.Nivel, 10);
    EXPECT_EQ(EjercicioAbierto.Sit, QStringLiteral("A"));
    EXPECT_EQ(EjercicioAbierto.FecFin, QDate(2025, 12, 31));
    EXPECT_FALSE(EjercicioAbierto.LibrosB);
    // DBEMP sees the year's chart first and the data tables behind it.
    EXPECT_EQ(
        dbemp->scalar(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = '1'")).toString(),
        QStringLiteral("tblCuenta2008P 1"));
    // Empresa belongs to the data tables, so finding it here shows that one connection reaches
    // both places.
    EXPECT_EQ(dbemp->scalar(QStringLiteral("SELECT Count(*) FROM Empresa")).toInt(), 1);

    // The same connection moves to another year without being closed first. The 1990 title read
    // below proves that Cuenta now comes from the 2006 books.
    AbreEjercicio(db(), *dbemp, 2006, false);
    EXPECT_EQ(empresa(2006, "IDTipo").toInt(), 1);
    EXPECT_EQ(EjercicioActual, 2006);
    EXPECT_EQ(
        dbemp->scalar(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = '1'")).toString(),
        QStringLiteral("tblCuenta1990 1"));

    // Year 0 stands for the current year.
    AbreEjercicio(db(), *dbemp, 0, false);
    EXPECT_EQ(EjercicioActual, QDate::currentDate().year());
}

TEST_P(EjercicioTest, OpeningTheManualSet)
{
    ASSERT_TRUE(CreaEjercicio(db(), 2024, 3, false));
    ASSERT_TRUE(CreaEjercicio(db(), 2024, 3, true));
    db::Database y(QStringLiteral("MARCA"));
    y.open(UbicacionEjercicio(db().location(), 2024, true));
    // Marks set B alone, so that the count of ConDpt tells the two sets apart after each opening.
    y.exec(QStringLiteral("INSERT INTO ConDpt (Codigo, Nombre) VALUES (1, 'Libro B')"));
    y.close();

    AbreEjercicio(db(), *dbemp, 2024, true);
    EXPECT_TRUE(EjercicioAbierto.LibrosB);
    EXPECT_TRUE(DatosEjercicio.Manual);
    // The working year stays 2024, not the code 20241; LibrosB and Manual carry the difference.
    EXPECT_EQ(EjercicioActual, 2024);
    EXPECT_EQ(dbemp->scalar(QStringLiteral("SELECT Nombre FROM ConDpt")).toString(),
              QStringLiteral("Libro B"));
    if (dialect() == db::Dialect::SQLite)
        EXPECT_TRUE(dbemp->location().folder.endsWith(QLatin1String("/202401")));

    AbreEjercicio(db(), *dbemp, 2024, false);
    EXPECT_FALSE(EjercicioAbierto.LibrosB);
    // The same connection no longer finds the mark, so the ordinary set has its own ConDpt.
    EXPECT_EQ(dbemp->scalar(QStringLiteral("SELECT Count(*) FROM ConDpt")).toInt(), 0);
}

// Opening a set B that does not exist says so, creates nothing and leaves the working year.
TEST_P(EjercicioTest, LibroBInexistenteNoCreaNada)
{
    // Gives the globals a known state, which the failed opening below must leave alone.
    AbreEjercicio(db(), *dbemp, 2024, false);
    const int filas = db().scalar(QStringLiteral("SELECT Count(*) FROM Empresa")).toInt();
    // Caught by hand rather than with EXPECT_THROW because the text of the error is compared too.
    try {
        AbreEjercicio(db(), *dbemp, 2024, true);
        ADD_FAILURE() << "se abrió un libro B que no existe";
    } catch (const db::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Ejercicio contable B 2024 no existe."));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Count(*) FROM Empresa")).toInt(), filas);
    EXPECT_TRUE(empresa(20241, QStringLiteral("Codigo")).isNull());
    if (dialect() == db::Dialect::SQLite)
        EXPECT_FALSE(
            QDir(QDir(db().location().folder).filePath(QStringLiteral("202401"))).exists());
    else
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT Count(*) FROM pg_namespace WHERE nspname = :s"),
                        {{QStringLiteral(":s"),
                          UbicacionEjercicio(db().location(), 2024, true).schema.toLower()}})
                .toInt(),
            0);
    EXPECT_EQ(EjercicioActual, 2024);
    EXPECT_FALSE(EjercicioAbierto.LibrosB);
}

// What an interrupted creation left behind (its folder or schema with a half-made table)
// is replaced by a whole year.
TEST_P(EjercicioTest, EjercicioAMedioHacerSeReemplaza)
{
    {
        // Removes the links to the data tables from the location, so that RESTO works in the
        // year's own folder or schema and nowhere else.
        db::Location l = UbicacionEjercicio(db().location(), 2027, false);
        l.attachFolder.clear();
        l.alsoSearch.clear();
        l.shared = false;
        // The folder or schema has to exist before a connection can work in it.
        if (l.dialect == db::Dialect::SQLite)
            QDir().mkpath(l.folder);
        else
            db().exec(QStringLiteral("CREATE SCHEMA %1").arg(l.schema));
        db::Database resto(QStringLiteral("RESTO"));
        resto.open(l);
        // This table lacks the Titulo column, so a creation that kept it could not hold the chart.
        resto.exec(QStringLiteral("CREATE TABLE Cuenta (Cuenta VARCHAR(10))"));
        resto.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta) VALUES ('roto')"));
    }
    // Empresa has no row for 2027, so the year does not count as existing although its folder or
    // schema is there.
    ASSERT_TRUE(CreaEjercicio(db(), 2027, 3, false));
    EXPECT_EQ(tituloRaiz(2027, false), QStringLiteral("tblCuenta2008P 1"));
    db::Database y(QStringLiteral("LECTOR2"));
    y.open(UbicacionEjercicio(db().location(), 2027, false));
    EXPECT_EQ(y.scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = 'roto'")).toInt(),
              0);
    for (const QString &t : TablasEjercicio())
        EXPECT_TRUE(y.tableExists(t)) << t.toStdString();
}

TRAMONTA_DB_TEST_SUITE(EjercicioTest);

} // namespace

#include "accounting/core/PlanContable.h"

namespace {

// Has no set-up of its own, so the test body installs the message hook and creates the year's
// connection itself.
class EjercicioPlanReal : public test::DbTest
{
};

// The published charts: before 2008 the 1990 plan, from 2008 the plan for small and
// medium firms, each copied whole.
TEST_P(EjercicioPlanReal, YearsReceiveThePublishedCharts)
{
    db().ensureSchema(db::Scope::Data);
    // Loads a chart only into an empty template, so that accounts already there are not loaded
    // twice.
    for (const PlanContable &p : PlanesContables())
        if (db().scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(p.tabla)).toInt() == 0)
            CargaPlanContable(db(), p.tabla, p.recurso);
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    db::Database dbemp(QStringLiteral("DBEMP"));
    for (const auto &[anio, plantilla] :
         {std::pair{2007, "tblCuenta1990"}, std::pair{2008, "tblCuenta2008P"}}) {
        // Neither year exists yet, so opening creates each with its default type: 1 for 2007 and 3
        // for 2008.
        AbreEjercicio(db(), dbemp, anio, false);
        const int esperadas =
            db().scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(plantilla)))
                .toInt();
        // Without this, an empty template and an empty copy would pass as equal.
        EXPECT_GT(esperadas, 100) << plantilla;
        EXPECT_EQ(dbemp.scalar(QStringLiteral("SELECT Count(*) FROM Cuenta")).toInt(), esperadas)
            << anio;
        // Counted apart because equal totals would not reveal a flag lost in the copy.
        EXPECT_EQ(dbemp.scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Aux = 1")).toInt(),
                  db().scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE Aux = 1")
                                  .arg(QLatin1String(plantilla)))
                      .toInt())
            << anio;
        EXPECT_EQ(EjercicioAbierto.IDTipo, anio < 2008 ? 1 : 3);
    }
    // The hook is global and would otherwise stay in place for later tests.
    ui::setAnswerHook(nullptr);
}

TRAMONTA_DB_TEST_SUITE(EjercicioPlanReal);

} // namespace
