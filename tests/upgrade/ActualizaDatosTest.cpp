/*
 * Exercises the upgrade of a data directory from the version noted in Tramonta.ini to the one
 * asked for, on SQLite or PostgreSQL. Two plain tests check the rules that pick a step and a
 * cancellation class. The fixture tests take the current tables back to an older form, note that
 * version, call Ejecuta and then look at the data, the noted version and the log. The version has
 * to be noted before Ejecuta, which chooses its steps by it. The last test goes through the
 * window's button instead, to check what it refuses.
 */
#include "BaseEnIni.h"
#include "support/AppTest.h"

#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "upgrade/ActualizaDatos.h"
#include "upgrade/FormDlgActualiza.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

// A file that cannot be opened reads as empty text, the same as an empty file, so a check that
// some line is absent also passes when there is no file.
QString Lee(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// A step runs when its version is above the data's and not above the program's. The versions are
// decimal numbers: step 8.10 on data of 8.1 does not run, since both are 8.1, though as text, or
// part by part, 8.10 would come later. A step equal to the program's version does run, as 8.34 on
// data of 8.33 shows.
TEST(PasosActualizacion, RuleComparesVersionsAsNumbers)
{
    struct Caso
    {
        const char *paso, *version, *versionBD;
        bool corre;
    };
    const Caso casos[] = {
        {"7.88", "8.34", "", true},      // missing: 0
        {"7.92", "8.34", "abc", true},   // unreadable: 0
        {"8.10", "8.34", "8.1", false},  // 8.10 is 8.1
        {"8.25", "8.30", "8.1", true},   //
        {"8.32", "8.30", "8.10", false}, // above the program's version
        {"8.34", "8.34", "8.33", true},  //
        {"8.34", "9.00", "8.34", false}, // already there
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TActualizaDatos::PasoCorre(QString::fromLatin1(c.paso),
                                             QString::fromLatin1(c.version),
                                             QString::fromLatin1(c.versionBD)),
                  c.corre)
            << c.paso << " " << c.version << " " << c.versionBD;
}

// The code and its exact text are looked at before the kind. Code 2 with its known text gives 10
// although its kind is N, while code 12 with a small "r" in "reemplazada" is not recognised and
// its kind A gives 10 instead of 1. For texts that are not recognised, the cases expect 10 for
// kind A and 1 for kind N.
TEST(PasosActualizacion, CancellationClassOfAMotive)
{
    struct Caso
    {
        int codigo;
        const char *motivo, *tipo;
        int clase;
    };
    const Caso casos[] = {
        {1, "Aministrativo sustituido", "A", 10},
        {1, "Administrativo sustituido", "N", 1}, // edited text: by its kind
        {1, "Administrativo sustituido", "A", 10},
        {2, "Administrativo mal emitido", "N", 10},
        {6, "Impago recibo", "", 3},
        {7, "Poliza reemplazada", "", 1},
        {10, "Anulación por competencia", "", 7},
        {12, "Póliza Reemplazada", "", 1},
        {12, "Póliza reemplazada", "A", 10}, // letter case counts
        {40, "Cambio de compañía", "N", 1},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TActualizaDatos::ClaseAnulacion(c.codigo, QString::fromUtf8(c.motivo),
                                                  QString::fromLatin1(c.tipo)),
                  c.clase)
            << c.codigo << " " << c.motivo;
}

// Fixture that begins with the current tables and lets a test take them back to an older version.
// The tables and the version note are separate things: haceAntigua changes the first and
// ponVersionBD the second, and a test has to keep the two in agreement for the steps to find what
// they expect.
class ActualizaDatosTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip in the base SetUp leaves only that function, so this one has to stop by itself
        // before it asks m_env for the location.
        if (IsSkipped())
            return;
        // The upgrade reaches the data as the start does: through Tramonta.ini.
        ApuntaIniABase(ini_(), m_env->location());
    }

    QString ini_() const { return dirDatos() + QStringLiteral("/Tramonta.ini"); }
    db::Database &base() { return DApp->Base(); }

    // Read from the file on each call, so it shows what the upgrade wrote there, whatever the
    // global VersionBD holds.
    QString versionBD()
    {
        return sys::IniFile(ini_()).readString(QStringLiteral("Aplicacion"),
                                               QStringLiteral("VersionBD"));
    }
    // An empty text stands for data that has no version noted. The rule for the steps counts it as
    // 0, so the steps up to the version asked for all run.
    void ponVersionBD(const QString &v)
    {
        sys::IniFile(ini_()).writeString(QStringLiteral("Aplicacion"), QStringLiteral("VersionBD"),
                                         v);
    }

    // The tables as a data directory of that version had them: later fields and indexes
    // missing, the guarantee name of 30 characters, a provider settlement's claim number of
    // 12, the indexes later versions removed.
    void haceAntigua(int version)
    {
        // The version is a whole number here, 787 for 7.87, while the ini file holds the text with
        // its point.
        for (const db::TableDef *def : db::Catalog::instance().tables(db::Scope::Data)) {
            const db::TableDef antes = def->asOf(version);
            // A table that gained fields is dropped and made again in its old form, which loses
            // its rows, so haceAntigua has to come before a test inserts its data. A table with
            // the same number of fields stays and loses only the indexes that came after the
            // version.
            if (antes.columns.size() != def->columns.size()) {
                base().dropTable(def->name);
                base().createTable(antes);
            } else
                for (const db::IndexDef &ix : def->indexes)
                    if (ix.since > version)
                        base().dropIndex(def->name, ix.name);
        }
        // A changed width does not alter the number of fields, so the comparison above misses it
        // and the two narrower fields are set by hand.
        if (version < 832)
            base().alterColumn(QStringLiteral("Garantia"),
                               {QStringLiteral("Garantia"), db::FieldType::String, 30});
        if (version < 835)
            base().alterColumn(QStringLiteral("ProLiqRB"),
                               {QStringLiteral("SinCia"), db::FieldType::String, 12});
        // Made with plain SQL under names of the form Table_Index, which is the form hayIndice
        // looks for, so that a test can check they are gone after the upgrade.
        if (version < 792) {
            base().exec(QStringLiteral("CREATE INDEX Usuario_NOMUNI ON Usuario (Nombre)"));
            base().exec(QStringLiteral(
                "CREATE INDEX MenPredefinido_SMSMensaje ON MenPredefinido (IDTipo)"));
        }
    }

    // Perito and Telefono1 are looked for as "perito_telefono1". The comparison is exact, so it
    // relies on indexNames giving its names in lower case.
    bool hayIndice(const QString &tabla, const QString &indice)
    {
        return base().indexNames(tabla).contains((tabla + QLatin1Char('_') + indice).toLower());
    }
    QVariant valor(const QString &sql) { return base().scalar(sql); }
    // The width the database declares for ProLiqRB.SinCia.
    int anchoSinCia()
    {
        // PostgreSQL turns unquoted names into lower case, so its catalogue has to be asked for
        // them that way. The schema is part of the condition because the same table may exist in
        // others.
        if (base().dialect() == db::Dialect::PostgreSQL)
            return valor(QStringLiteral("SELECT character_maximum_length FROM "
                                        "information_schema.columns WHERE table_schema = '%1' "
                                        "AND table_name = 'proliqrb' AND column_name = 'sincia'")
                             .arg(base().location().schema.toLower()))
                .toInt();
        // SQLite has no separate width to ask for, just the type as it was written in the table's
        // declaration.
        const QString tipo = valor(QStringLiteral("SELECT type FROM pragma_table_info('ProLiqRB') "
                                                  "WHERE lower(name) = 'sincia'"))
                                 .toString();
        // From a type such as VARCHAR(12), the text after the parenthesis is "12)", and without
        // its last character it gives 12. A type with no width gives 0, since what is left is not
        // a number.
        return tipo.mid(tipo.indexOf(QLatin1Char('(')) + 1).chopped(1).toInt();
    }
};

// Runs the steps from data with no version up to 8.36, with rows laid out beforehand so that each
// conversion can be told by its result. A new step inside that range may change the texts and
// values expected here.
TEST_P(ActualizaDatosTest, OlderDataIsBroughtToTheNewestStep)
{
    haceAntigua(787);
    // Agrees with the tables of 7.87 made above: the first step expected in the log is 7.88.
    ponVersionBD(QString());
    base().exec(
        QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Sexo, Estado, Talla, Via, "
                       "Direccion, Postal) VALUES (5, 'Ana', 'M', 'C', 170, 'CL', 'Mayor 1', "
                       "'28001')"));
    base().exec(QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Tipo, Patrimonio) "
                               "VALUES (1, 5, 'P', 'Ana')"));
    // Client 99 does not exist, so this person has nobody to take the sex, marital status or
    // address from.
    base().exec(QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Tipo, Patrimonio) "
                               "VALUES (2, 99, 'P', 'Luis')"));
    // Motive 2 has the text known for its code and gives class 10 to policy 10 and receipt 20.
    // Motive 1 has a text of the office's own, so its kind N gives class 1 to policy 11. Motive 7,
    // on policy 12, has no row here and leaves class 0.
    base().exec(QStringLiteral("INSERT INTO Motivo (Codigo, Tipo, Motivo) VALUES "
                               "(2, 'A', 'Administrativo mal emitido'), (1, 'N', 'Mi motivo')"));
    base().exec(
        QStringLiteral("INSERT INTO Poliza (Codigo, Motivo) VALUES (10, 2), (11, 1), (12, 7)"));
    base().exec(QStringLiteral("INSERT INTO Recibo (Codigo, Motivo) VALUES (20, 2)"));
    base().exec(QStringLiteral("INSERT INTO Garantia (Codigo, Garantia) VALUES (1, 'Robo')"));

    TActualizaDatos actualiza(dirDatos());
    QStringList textos;
    // Set before Ejecuta, since the texts arrive while it runs.
    actualiza.Texto = [&](const QString &t) { textos << t; };
    actualiza.Ejecuta(QStringLiteral("8.36"));

    EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
    EXPECT_EQ(versionBD(), QStringLiteral("8.36"));
    // The global is brought up to date along with the file, so the program can go on without
    // reading it again.
    EXPECT_EQ(VersionBD, QStringLiteral("8.36"));
    // The start of the log fixes the order: the opening line, the first step's start and then that
    // step's first change. Lines end in CR LF, which the searches below include so that a line has
    // to end where expected.
    const QString log = Lee(dirDatos() + QStringLiteral("/actual.txt"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Init DB\r\nActualización: 7.88 Inicio\r\nTabla "
                                              "Perito, añadir índice Telefono1\r\n")));
    for (const char *linea : {"Tabla Patrimo: Copia fin", "Actualización: 7.88 Fin",
                              "Patrimonio. Añadir VehiculoBastidor", "Actualización: 8.27 Fin",
                              "Patrimoio. Tipo Persona, Descripcion = Clase + Civil",
                              "Recibo. Actualizar MotivoAnula según motivo.db",
                              "Actualización: 8.34 Fin", "Actualización: 8.35 Fin",
                              "Actualización: 8.36 Fin"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linea) + QStringLiteral("\r\n"))) << linea;
    // This file is for the errors of a run, so a run without them must not create it.
    EXPECT_FALSE(QFile::exists(dirDatos() + QStringLiteral("/ActualError.txt")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Actualizando tabla Patrimo")));
    const QStringList copias =
        QDir(dirDatos() + QStringLiteral("/bk")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The whole run puts its copies in one folder. ASSERT is needed here because the next check
    // takes the first name of the list.
    ASSERT_EQ(copias.size(), 1);
    EXPECT_TRUE(QFile::exists(dirDatos() + QStringLiteral("/bk/") + copias[0] +
                              QStringLiteral("/Patrimo.db")));

    EXPECT_TRUE(hayIndice(QStringLiteral("Perito"), QStringLiteral("Telefono1")));
    EXPECT_TRUE(hayIndice(QStringLiteral("Poliza"), QStringLiteral("VtoRecibo")));
    EXPECT_FALSE(hayIndice(QStringLiteral("Usuario"), QStringLiteral("NOMUNI")));
    EXPECT_FALSE(hayIndice(QStringLiteral("MenPredefinido"), QStringLiteral("SMSMensaje")));
    // The person completed from the client, the one without a client as it was.
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Patrimo WHERE IDPatrimonio = 1")),
              QStringLiteral("Mujer Casado/a Ana"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT PersonaAltura FROM Patrimo WHERE IDPatrimonio = 1")).toInt(),
        170);
    EXPECT_EQ(valor(QStringLiteral("SELECT Direccion FROM Patrimo WHERE IDPatrimonio = 1")),
              QStringLiteral("Mayor 1"));
    // The description is made of class, marital status and name. Client 5 has M and C, which give
    // "Mujer" and "Casado/a" before "Ana"; without a client both words become "No especificado"
    // and the name is still the person's own.
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Patrimo WHERE IDPatrimonio = 2")),
              QStringLiteral("No especificado No especificado Luis"));
    EXPECT_EQ(valor(QStringLiteral("SELECT InmuZona FROM Patrimo WHERE IDPatrimonio = 2")).toInt(),
              0);
    // A NULL is not equal to 0 and its row would not be counted, so 3 shows that the policies
    // already there hold a real 0 in both fields.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT Count(*) FROM Poliza WHERE ReeA = 0 AND ReeS = 0")).toInt(),
        3);
    // Cancellation classes and details.
    const db::ResultSet p = base().select(
        QStringLiteral("SELECT Codigo, MotivoAnula, DetalleAnula FROM Poliza ORDER BY Codigo"));
    // The rows are read by position below: policies 10, 11 and 12, in the order of their codes.
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.rows[0][1].toInt(), 10);
    EXPECT_EQ(p.rows[0][2].toString(), QStringLiteral("Administrativo mal emitido"));
    EXPECT_EQ(p.rows[1][1].toInt(), 1);
    EXPECT_EQ(p.rows[2][1].toInt(), 0); // motive not in the table
    EXPECT_TRUE(p.rows[2][2].toString().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT MotivoAnula FROM Recibo WHERE Codigo = 20")).toInt(),
              10);
    EXPECT_EQ(valor(QStringLiteral("SELECT MotivoAnula FROM Motivo WHERE Codigo = 1")).toInt(), 1);
    // The guarantee name takes 80 characters now and kept its rows.
    const QString largo(80, QLatin1Char('x'));
    base().exec(QStringLiteral("INSERT INTO Garantia (Codigo, Garantia) VALUES (2, :g)"),
                {{QStringLiteral(":g"), largo}});
    EXPECT_EQ(valor(QStringLiteral("SELECT Garantia FROM Garantia WHERE Codigo = 2")), largo);
    EXPECT_EQ(valor(QStringLiteral("SELECT Garantia FROM Garantia WHERE Codigo = 1")),
              QStringLiteral("Robo"));
    // The name's index has to be there after the field is widened, whatever way the database
    // changes the width.
    EXPECT_TRUE(hayIndice(QStringLiteral("Garantia"), QStringLiteral("Garantia")));
}

// Checks the 8.35 step alone: the claim number of a provider settlement grows from 12 to 18
// characters. Existing rows, NULL ones included, and the table's indexes must come through the
// change, which a table rebuilt carelessly would lose.
TEST_P(ActualizaDatosTest, AProviderSettlementKeepsItsRowsAndTakesAWholeClaimNumber)
{
    haceAntigua(834);
    ponVersionBD(QStringLiteral("8.34"));
    // The first number has exactly 12 characters, so it fills the old width; the second is NULL
    // and must not turn into empty text.
    base().exec(QStringLiteral("INSERT INTO ProLiqRB (Liq, Pago, SinCia) VALUES (1, 10, "
                               "'SIN-12345678'), (1, 11, NULL)"));
    const QString largo = QStringLiteral("SIN-2025-000123459");
    // Eighteen characters fill the new width exactly and are six more than the old one takes.
    ASSERT_EQ(largo.size(), 18);
    EXPECT_EQ(anchoSinCia(), 12);
    // The old width refuses it where the database keeps widths.
    if (base().dialect() == db::Dialect::PostgreSQL)
        EXPECT_ANY_THROW(base().exec(
            QStringLiteral("INSERT INTO ProLiqRB (Liq, Pago, SinCia) VALUES (2, 12, :s)"),
            {{QStringLiteral(":s"), largo}}));

    TActualizaDatos actualiza(dirDatos());
    actualiza.Ejecuta(QStringLiteral("8.35"));
    EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
    EXPECT_EQ(versionBD(), QStringLiteral("8.35"));
    for (const char *linea :
         {"Actualización: 8.35 Inicio", "ProLiqRB. Tamaño SinCia 18 A",
          "Tabla AviCobDe, añadir índice AvisoRecibo", "Actualización: 8.35 Fin"})
        EXPECT_TRUE(actualiza.Anotaciones.contains(QString::fromUtf8(linea))) << linea;
    // The data is at 8.34 already, so the step of that version must not start again.
    EXPECT_FALSE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: 8.34 Inicio")));

    const db::ResultSet filas =
        base().select(QStringLiteral("SELECT Liq, Pago, SinCia FROM ProLiqRB ORDER BY Pago"));
    ASSERT_EQ(filas.rows.size(), 2);
    EXPECT_EQ(filas.rows[0][2].toString(), QStringLiteral("SIN-12345678"));
    EXPECT_TRUE(filas.rows[1][2].isNull());
    // SQLite stores a long text whatever the declared width, so the insert below proves little
    // there and the declaration has to be checked as well.
    EXPECT_EQ(anchoSinCia(), 18);
    base().exec(QStringLiteral("INSERT INTO ProLiqRB (Liq, Pago, SinCia) VALUES (2, 12, :s)"),
                {{QStringLiteral(":s"), largo}});
    EXPECT_EQ(valor(QStringLiteral("SELECT SinCia FROM ProLiqRB WHERE Pago = 12")), largo);
    // The table's indexes survive the change, and the notice index is there.
    EXPECT_TRUE(hayIndice(QStringLiteral("ProLiqRB"), QStringLiteral("Pago")));
    EXPECT_TRUE(hayIndice(QStringLiteral("ProLiqRB"), QStringLiteral("LiqPol")));
    EXPECT_TRUE(hayIndice(QStringLiteral("AviCobDe"), QStringLiteral("AvisoRecibo")));
}

// Data of 8.35 gains the indexes on the fold of the numbers the lists search by their start;
// rows written afterwards are found through them.
TEST_P(ActualizaDatosTest, TheNumberSearchesGainIndexesOnTheFold)
{
    haceAntigua(835);
    ponVersionBD(QStringLiteral("8.35"));
    const std::pair<const char *, const char *> indices[] = {
        {"Siniestr", "SinCiaBus"}, {"Siniestr", "MatRefBus"}, {"Poliza", "PolizaBus"}};
    // Dropped by name whatever haceAntigua has left. If one were still there, finding it after the
    // upgrade would prove nothing, so the test stops.
    for (const auto &[tabla, indice] : indices) {
        base().dropIndex(QString::fromLatin1(tabla), QString::fromLatin1(indice));
        ASSERT_FALSE(hayIndice(QString::fromLatin1(tabla), QString::fromLatin1(indice))) << indice;
    }
    // Written before the indexes exist: the upgrade has to take these rows in as it makes them.
    base().exec(QStringLiteral("INSERT INTO Siniestr (Codigo, SinCia, MatRef) VALUES "
                               "(1, 'sc-100', '1234-BCD'), (2, 'HX-9', 'ábc-1')"));

    TActualizaDatos actualiza(dirDatos());
    actualiza.Ejecuta(QStringLiteral("8.36"));
    EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
    EXPECT_EQ(versionBD(), QStringLiteral("8.36"));
    EXPECT_FALSE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: 8.35 Inicio")));
    for (const auto &[tabla, indice] : indices)
        EXPECT_TRUE(hayIndice(QString::fromLatin1(tabla), QString::fromLatin1(indice))) << indice;

    // Inserted and changed after the upgrade.
    base().exec(QStringLiteral("INSERT INTO Siniestr (Codigo, SinCia) VALUES (3, 'SC-200')"));
    // The fold takes "ç" as "c", so from here on record 2 answers to "sc-" and no longer to "hx".
    base().exec(QStringLiteral("UPDATE Siniestr SET SinCia = 'Sç-300' WHERE Codigo = 2"));
    const db::Dialect d = base().dialect();
    // Runs a search with the condition that EmpiezaPorBusqueda writes, which also fills the
    // parameters, and gives the codes found in order. On the way it asks the database for its
    // plan, because the right rows would come back from a full scan too.
    auto busca = [&](const char *campo, const char *texto) {
        db::Params p;
        const QString sql =
            QStringLiteral("SELECT Codigo FROM Siniestr WHERE ") +
            EmpiezaPorBusqueda(d, QString::fromLatin1(campo), QString::fromUtf8(texto), p,
                               QStringLiteral("t"));
        QList<int> codigos;
        for (const auto &r : base().select(sql + QStringLiteral(" ORDER BY Codigo"), p).rows)
            codigos << r[0].toInt();
        // The plan reads the index (PostgreSQL is told not to scan a table this small).
        QString explica = sql;
        // The plan is asked for with the values written into the statement as quoted text. This is
        // a plain replacement, so a value must not contain a quote, and a parameter's name must
        // not be the start of another's.
        for (const auto &[nombre, valor] : p)
            explica.replace(QLatin1Char(':') + nombre, QLatin1Char('\'') + valor.toString() + QLatin1Char('\''));
        if (d == db::Dialect::PostgreSQL)
            base().exec(QStringLiteral("SET enable_seqscan = off"));
        QString plan;
        // In SQLite a bare EXPLAIN lists the program of the statement, and QUERY PLAN is what
        // names the indexes. All the columns are joined because the databases give the plan in
        // different ones.
        for (const auto &r : base().select(QStringLiteral("EXPLAIN ") +
                                           (d == db::Dialect::SQLite ? QStringLiteral("QUERY PLAN ")
                                                                     : QString()) +
                                           explica)
                                 .rows)
            for (const QVariant &v : r)
                plan += v.toString() + QLatin1Char(' ');
        // The setting lasts as long as the session, so it is put back for the queries that follow.
        if (d == db::Dialect::PostgreSQL)
            base().exec(QStringLiteral("RESET enable_seqscan"));
        // The index name comes from the field: SinCia gives "siniestr_sinciabus". A field searched
        // here therefore needs an index named after it with "Bus" at the end.
        EXPECT_TRUE(plan.contains(QStringLiteral("siniestr_") + QString::fromLatin1(campo).toLower() +
                                      QStringLiteral("bus"),
                                  Qt::CaseInsensitive))
            << campo << " " << texto << ": " << plan.toStdString();
        return codigos;
    };
    // Finds "sc-100", "Sç-300" and "SC-200", so neither case nor the cedilla matters, and rows
    // from before and after the upgrade are both there.
    EXPECT_EQ(busca("SinCia", "sc-"), (QList<int>{1, 2, 3}));
    EXPECT_EQ(busca("SinCia", "SC-3"), (QList<int>{2}));
    // Record 2 was "HX-9" until the UPDATE; an index not kept up to date would still give it.
    EXPECT_EQ(busca("SinCia", "hx"), (QList<int>{}));
    EXPECT_EQ(busca("MatRef", "ABC"), (QList<int>{2}));
    EXPECT_EQ(busca("MatRef", "1234-bcd"), (QList<int>{1}));
}

// Data of 8.36 gains the indexes on the end of the numbers the import's checks search.
TEST_P(ActualizaDatosTest, TheImportChecksGainIndexesOnTheEndOfTheNumbers)
{
    // The tables stay in their current form here, and the two indexes dropped below are all that
    // is taken back.
    ponVersionBD(QStringLiteral("8.36"));
    const std::pair<const char *, const char *> indices[] = {{"Poliza", "PolizaFin"},
                                                             {"Recibo", "RecCiaFin"}};
    for (const auto &[tabla, indice] : indices) {
        base().dropIndex(QString::fromLatin1(tabla), QString::fromLatin1(indice));
        ASSERT_FALSE(hayIndice(QString::fromLatin1(tabla), QString::fromLatin1(indice))) << indice;
    }
    TActualizaDatos actualiza(dirDatos());
    actualiza.Ejecuta(QStringLiteral("8.37"));
    EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
    EXPECT_EQ(versionBD(), QStringLiteral("8.37"));
    EXPECT_FALSE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: 8.36 Inicio")));
    // One line in the log stands for both indexes, so each of them is also looked for in the
    // database.
    EXPECT_TRUE(actualiza.Anotaciones.contains(QStringLiteral(
        "Poliza y Recibo, añadir índices de búsqueda por el final del número")));
    for (const auto &[tabla, indice] : indices)
        EXPECT_TRUE(hayIndice(QString::fromLatin1(tabla), QString::fromLatin1(indice))) << indice;
}

// Data of 8.37 gains the index on the upper case of the plate or reference, and data of 8.38
// the one on the upper case of the policy's number; a search by the start of each reads its
// index and finds what the old comparison found.
TEST_P(ActualizaDatosTest, TheSearchesByTheStartInUpperCaseGainTheirIndexes)
{
    struct Paso
    {
        const char *desde, *hasta, *tabla, *clave, *campo, *indice;
    };
    // Each row names the data's version, the step to run and the table, key, field and index it
    // concerns. The two share the checks, since they differ only in those names.
    const Paso pasos[] = {{"8.37", "8.38", "Patrimo", "IDPatrimonio", "MatRef", "MatRefMay"},
                          {"8.38", "8.39", "Poliza", "Codigo", "Poliza", "PolizaMay"}};
    const db::Dialect d = base().dialect();
    for (const Paso &paso : pasos) {
        SCOPED_TRACE(paso.hasta);
        const QString tabla = QString::fromLatin1(paso.tabla),
                      clave = QString::fromLatin1(paso.clave),
                      campo = QString::fromLatin1(paso.campo),
                      indice = QString::fromLatin1(paso.indice);
        // Noted again on each turn, so that the step of that turn is the one to run.
        ponVersionBD(QString::fromLatin1(paso.desde));
        base().dropIndex(tabla, indice);
        ASSERT_FALSE(hayIndice(tabla, indice));
        TActualizaDatos actualiza(dirDatos());
        actualiza.Ejecuta(QString::fromLatin1(paso.hasta));
        EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
        EXPECT_EQ(versionBD(), QString::fromLatin1(paso.hasta));
        EXPECT_FALSE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: %1 Inicio")
                                                        .arg(QLatin1String(paso.desde))));
        EXPECT_TRUE(hayIndice(tabla, indice));

        // The values are chosen to show a wrong pattern. If "_" stood for any character, "1234_"
        // would also find "1234abc" and "12345"; if "%" were a wildcard, "12%" would find four
        // rows and not just "12%4". The NULL row must never appear.
        base().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, '1234abc'), (2, '1234_X'), "
                                   "(3, 'ÉX-1'), (4, '12345'), (5, NULL), (6, '12%4')")
                        .arg(tabla, clave, campo));
        // Works as the search of the fold test does, but with the condition from
        // EmpiezaPorMayusculas, which puts aside case and nothing else. It checks the plan on each
        // call, so each text tried below has to go through the index.
        auto busca = [&](const char *texto) {
            db::Params p;
            const QString sql =
                QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(clave, tabla) +
                EmpiezaPorMayusculas(d, campo, QString::fromUtf8(texto), p, QStringLiteral("t"));
            QList<int> codigos;
            for (const auto &r : base().select(sql + QStringLiteral(" ORDER BY ") + clave, p).rows)
                codigos << r[0].toInt();
            // The plan reads the index (PostgreSQL is told not to scan a table this small).
            QString explica = sql;
            // The condition brings its own parameters, as many as the database's form of it needs,
            // so they are all written in by name.
            for (const auto &[nombre, valor] : p)
                explica.replace(QLatin1Char(':') + nombre,
                                QLatin1Char('\'') + valor.toString() + QLatin1Char('\''));
            if (d == db::Dialect::PostgreSQL)
                base().exec(QStringLiteral("SET enable_seqscan = off"));
            QString plan;
            for (const auto &r :
                 base()
                     .select(
                         QStringLiteral("EXPLAIN ") +
                         (d == db::Dialect::SQLite ? QStringLiteral("QUERY PLAN ") : QString()) +
                         explica)
                     .rows)
                for (const QVariant &v : r)
                    plan += v.toString() + QLatin1Char(' ');
            if (d == db::Dialect::PostgreSQL)
                base().exec(QStringLiteral("RESET enable_seqscan"));
            // The name is made from the step's own table and index, such as Patrimo_MatRefMay, so
            // a plan that used another index would fail.
            EXPECT_TRUE(plan.contains(tabla + QLatin1Char('_') + indice, Qt::CaseInsensitive))
                << texto << ": " << plan.toStdString();
            return codigos;
        };
        // Case aside; "_" and "%" are characters like any other; accents are kept.
        EXPECT_EQ(busca("1234"), (QList<int>{1, 2, 4}));
        EXPECT_EQ(busca("1234A"), (QList<int>{1}));
        EXPECT_EQ(busca("1234_"), (QList<int>{2}));
        EXPECT_EQ(busca("12%"), (QList<int>{6}));
        // Upper case covers accented letters too, so "éx" finds "ÉX-1", while "ex" must not: here
        // an accent makes a different letter, unlike in the search on the fold.
        EXPECT_EQ(busca("éx"), (QList<int>{3}));
        EXPECT_EQ(busca("ex"), (QList<int>{}));
    }
}

// Data of 8.39 gains the word searches' index, with the rows it already holds, its progress
// shown table by table.
TEST_P(ActualizaDatosTest, TheWordSearchesGainTheirIndex)
{
    ponVersionBD(QStringLiteral("8.39"));
    const db::Dialect d = base().dialect();
    const QString esquema = base().schemaName();
    // Takes the word index away in the form each database gives it: in SQLite a table named after
    // the searched one with "_Pal", kept by triggers, and in PostgreSQL an index for each field.
    for (const TablaPalabras &t : TablasPalabras()) {
        if (d == db::Dialect::SQLite) {
            // The triggers have to go as well as the table. One left behind would act on the
            // INSERT below and fail, as the table it writes to is gone.
            for (const char *s : {"_i", "_u", "_d"})
                base().exec(QStringLiteral("DROP TRIGGER IF EXISTS %1_Pal%2")
                                .arg(t.tabla, QLatin1String(s)));
            base().exec(QStringLiteral("DROP TABLE IF EXISTS %1_Pal").arg(t.tabla));
        } else {
            for (const QString &c : t.campos)
                base().exec(
                    QStringLiteral("DROP INDEX IF EXISTS %1.%2_%3_Tri").arg(esquema, t.tabla, c));
        }
    }
    // Written before the upgrade, with no index to keep.
    base().exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente) VALUES (7, 'García')"));
    TActualizaDatos actualiza(dirDatos());
    int posicion = 0, maximo = 0;
    // Keeps the last pair received. Both start at 0, so if the upgrade never called this, the
    // check of the maximum against the number of tables would fail.
    actualiza.Progreso = [&](int p, int m) {
        posicion = p;
        maximo = m;
    };
    actualiza.Ejecuta(QStringLiteral("8.40"));
    EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
    // Warnings are a list apart from the errors: a run can finish with the version raised and
    // still have something to tell, so both are checked.
    EXPECT_TRUE(actualiza.Avisos.isEmpty()) << actualiza.Avisos.join('|').toStdString();
    EXPECT_EQ(versionBD(), QStringLiteral("8.40"));
    EXPECT_FALSE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: 8.39 Inicio")));
    for (const TablaPalabras &t : TablasPalabras())
        EXPECT_TRUE(actualiza.Anotaciones.contains(
            QStringLiteral("%1, añadir índice de búsqueda por palabras").arg(t.tabla)))
            << t.tabla.toStdString();
    EXPECT_EQ(maximo, TablasPalabras().size());
    EXPECT_EQ(posicion, maximo);
    if (d == db::Dialect::SQLite) {
        // The row number in the word table is the client's code, which is how a word found leads
        // back to the client. "GARCIA" finding "García" shows that the older row was taken in and
        // that case and accents are put aside.
        EXPECT_EQ(base()
                      .scalar(QStringLiteral("SELECT rowid FROM Cliente_Pal WHERE Cliente_Pal "
                                             "MATCH '\"GARCIA\"'"))
                      .toInt(),
                  7);
    } else {
        qsizetype columnas = 0;
        for (const TablaPalabras &t : TablasPalabras())
            columnas += t.campos.size();
        // The backslash makes the underscore a plain character, where LIKE would otherwise take it
        // for any one. The count has to match the fields of all the tables exactly, so a leftover
        // index would fail as well as a missing one.
        EXPECT_EQ(base()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                                             ":s AND indexname LIKE '%\\_tri'"),
                              {{QStringLiteral("s"), esquema.toLower()}})
                      .toInt(),
                  columnas);
    }
}

// Data of 8.40 had the regulator's life line as 20 "Vida", which the statistical report took
// for non-life: the life lines become 23 and 24, and the groups on the old life line go to
// 23. A line 20 the office made its own, and a name it gave to 23, are kept.
TEST_P(ActualizaDatosTest, TheLifeLinesTakeTheRegulatorsCodes)
{
    using Filas = QStringList; // "IDRamoDGS|RamoDGS" or "Codigo|IDRamoDGS", in code order
    // Each case gives the lines and groups before the step and those expected after it, written as
    // text so that a whole table can be compared at once.
    struct Caso
    {
        const char *que;
        Filas lineas, grupos, lineasDespues, gruposDespues;
    };
    const Caso casos[] = {
        {"as the installation brought them",
         {"10|RC vehículos terrestres automóviles", "19|Decesos", "20|Vida"},
         {"1001|10", "40|0", "4001|20", "4002|20"},
         {"10|RC vehículos terrestres automóviles", "19|Decesos", "23|Vida riesgo",
          "24|Vida ahorro"},
         {"1001|10", "40|0", "4001|23", "4002|23"}},
        {"a line 20 of the office's own",
         {"19|Decesos", "20|Mascotas"},
         {"9001|20"},
         {"19|Decesos", "20|Mascotas", "23|Vida riesgo", "24|Vida ahorro"},
         {"9001|20"}},
        {"a line 23 named by the office",
         {"20| vida ", "23|Vida individual"},
         {"4001|20", "4003|23"},
         {"23|Vida individual", "24|Vida ahorro"},
         {"4001|23", "4003|23"}},
        {"already brought", // a second run changes nothing
         {"19|Decesos", "23|Vida riesgo", "24|Vida ahorro"},
         {"4001|23", "4002|24"},
         {"19|Decesos", "23|Vida riesgo", "24|Vida ahorro"},
         {"4001|23", "4002|24"}},
    };
    // Joins the rows into one text, so that a failure prints the whole table. The caller's
    // statement has to give two columns and set the order.
    auto filas = [&](const QString &sql) {
        Filas f;
        for (const auto &r : base().select(sql).rows)
            f << r[0].toString() + QLatin1Char('|') + r[1].toString();
        return f.join(QStringLiteral("; ")).toStdString();
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // The database serves all the cases: the version goes back to 8.40 and both tables are
        // emptied, or the step would not run or would find the rows of the case before.
        ponVersionBD(QStringLiteral("8.40"));
        base().exec(QStringLiteral("DELETE FROM tblRamoDGS"));
        base().exec(QStringLiteral("DELETE FROM Grupo"));
        // The text is cut at its first bar: "20| vida " gives 20 and " vida ", blanks included,
        // which the third case depends on. The code is used as the order too.
        for (const QString &l : c.lineas)
            base().exec(QStringLiteral("INSERT INTO tblRamoDGS (IDRamoDGS, RamoDGS, Orden) "
                                       "VALUES (:i, :n, :i)"),
                        {{QStringLiteral(":i"), l.section(QLatin1Char('|'), 0, 0).toInt()},
                         {QStringLiteral(":n"), l.section(QLatin1Char('|'), 1)}});
        for (const QString &g : c.grupos)
            base().exec(QStringLiteral("INSERT INTO Grupo (Codigo, Grupo, IDRamoDGS) VALUES (:c, "
                                       ":c, :i)"),
                        {{QStringLiteral(":c"), g.section(QLatin1Char('|'), 0, 0)},
                         {QStringLiteral(":i"), g.section(QLatin1Char('|'), 1).toInt()}});

        TActualizaDatos actualiza(dirDatos());
        actualiza.Ejecuta(QStringLiteral("8.41"));
        EXPECT_TRUE(actualiza.Errores.isEmpty()) << actualiza.Errores.join('|').toStdString();
        EXPECT_EQ(versionBD(), QStringLiteral("8.41"));
        EXPECT_FALSE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: 8.40 Inicio")));
        EXPECT_TRUE(actualiza.Anotaciones.contains(QStringLiteral("Actualización: 8.41 Fin")));
        EXPECT_EQ(filas(QStringLiteral("SELECT IDRamoDGS, RamoDGS FROM tblRamoDGS ORDER BY "
                                       "IDRamoDGS")),
                  c.lineasDespues.join(QStringLiteral("; ")).toStdString());
        EXPECT_EQ(filas(QStringLiteral("SELECT Codigo, IDRamoDGS FROM Grupo ORDER BY Codigo")),
                  c.gruposDespues.join(QStringLiteral("; ")).toStdString());
        // A line added by the upgrade gets its code as its order, the same as the lines inserted
        // above.
        EXPECT_EQ(
            valor(QStringLiteral("SELECT Orden FROM tblRamoDGS WHERE IDRamoDGS = 24")).toInt(), 24);
    }
    // An empty list is left to the reference rows laid over the data after the steps: it
    // gets them all.
    ponVersionBD(QStringLiteral("8.40"));
    base().exec(QStringLiteral("DELETE FROM tblRamoDGS"));
    TActualizaDatos actualiza(dirDatos());
    actualiza.Ejecuta(QStringLiteral("8.41"));
    EXPECT_EQ(versionBD(), QStringLiteral("8.41"));
    // The count shows the complete list, which would fail if the step had left just the two life
    // lines in it.
    EXPECT_EQ(valor(QStringLiteral("SELECT Count(*) FROM tblRamoDGS")).toInt(), 21);
    EXPECT_EQ(valor(QStringLiteral("SELECT RamoDGS FROM tblRamoDGS WHERE IDRamoDGS = 23")),
              QStringLiteral("Vida riesgo"));
}

// A step is done whole or not at all. When it throws, the exception leaves Ejecuta, the changes it
// had made in the database are undone and the version stays, so the same step can run again from
// its beginning.
TEST_P(ActualizaDatosTest, AStepStoppedByAFailureLeavesNothingAndRunsAgain)
{
    haceAntigua(828);
    ponVersionBD(QStringLiteral("8.28"));
    // Something the step does not expect: the field it adds halfway is there already.
    base().addColumn(QStringLiteral("Poliza"),
                     {QStringLiteral("DetalleAnula"), db::FieldType::String, 80});

    TActualizaDatos primera(dirDatos());
    EXPECT_ANY_THROW(primera.Ejecuta(QStringLiteral("8.34")));
    EXPECT_EQ(versionBD(), QStringLiteral("8.28"));
    // Neither field may remain, or the second run would fail on adding a field that exists, just
    // as this one did on DetalleAnula.
    EXPECT_FALSE(
        base().columnNames(QStringLiteral("Patrimo")).contains(QStringLiteral("InmuZona")));
    EXPECT_FALSE(
        base().columnNames(QStringLiteral("Poliza")).contains(QStringLiteral("MotivoAnula")));
    // The log is a file and is not undone with the database. Its last line tells how far the step
    // got: MotivoAnula was noted and the next field, DetalleAnula, stopped it.
    EXPECT_TRUE(Lee(dirDatos() + QStringLiteral("/actual.txt"))
                    .endsWith(QStringLiteral("Poliza. Añadir MotivoAnula INTEGER\r\n")));

    base().exec(QStringLiteral("ALTER TABLE Poliza DROP COLUMN DetalleAnula"));
    // The second run reads 8.28 from the file and does the step from the start, now that the field
    // in its way is gone.
    TActualizaDatos segunda(dirDatos());
    segunda.Ejecuta(QStringLiteral("8.34"));
    EXPECT_TRUE(segunda.Errores.isEmpty());
    EXPECT_EQ(versionBD(), QStringLiteral("8.34"));
    EXPECT_TRUE(base().columnNames(QStringLiteral("Patrimo")).contains(QStringLiteral("InmuZona")));
}

// An error that is listed does not stop the run as an exception does: Ejecuta returns, and the
// caller has to look at Errores. The version stays all the same, so the next run tries again.
TEST_P(ActualizaDatosTest, ListedErrorsKeepTheVersionAndTheirFileOutlivesACleanRun)
{
    haceAntigua(787);
    ponVersionBD(QString());
    // No folder can be made for the copies.
    QFile estorbo(dirDatos() + QStringLiteral("/bk"));
    // A plain file with the folder's name stops the folder from being made, in the same way on any
    // platform.
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();

    TActualizaDatos primera(dirDatos());
    primera.Ejecuta(QStringLiteral("8.10"));
    ASSERT_FALSE(primera.Errores.isEmpty());
    EXPECT_TRUE(
        primera.Errores.contains(QStringLiteral("Tabla Patrimo: no se ha podido copiar en BK")));
    // Still counted as 0 by the rule, so the second run begins with the first step again.
    EXPECT_TRUE(versionBD().isEmpty());
    // The later step was tried and left nothing behind.
    EXPECT_TRUE(primera.Anotaciones.contains(QStringLiteral("Actualización: 8.10 Inicio")));
    // Valor and Telefono1 are things the second run does add or could, so their absence here shows
    // that the work done beside the error was undone.
    EXPECT_FALSE(base().columnNames(QStringLiteral("Patrimo")).contains(QStringLiteral("Valor")));
    EXPECT_FALSE(hayIndice(QStringLiteral("Perito"), QStringLiteral("Telefono1")));
    const QString errores = Lee(dirDatos() + QStringLiteral("/ActualError.txt"));
    EXPECT_TRUE(
        errores.contains(QStringLiteral("Tabla Cliente: no se ha podido copiar en BK\r\n")));

    QFile::remove(dirDatos() + QStringLiteral("/bk"));
    TActualizaDatos segunda(dirDatos());
    segunda.Ejecuta(QStringLiteral("8.10"));
    EXPECT_TRUE(segunda.Errores.isEmpty());
    EXPECT_EQ(versionBD(), QStringLiteral("8.10"));
    // A clean run neither adds to this file nor removes it. Its presence therefore tells that some
    // run had errors, not that the last one did.
    EXPECT_EQ(Lee(dirDatos() + QStringLiteral("/ActualError.txt")), errores);
    EXPECT_FALSE(Lee(dirDatos() + QStringLiteral("/actual.txt"))
                     .contains(QStringLiteral("no se ha podido")));
    EXPECT_TRUE(base().columnNames(QStringLiteral("Patrimo")).contains(QStringLiteral("Valor")));
}

// The window checks the place and the confirmation before it starts the upgrade. Each refusal has
// to show its message and leave the version and the log as they were; the last part lets the same
// button go through.
TEST_P(ActualizaDatosTest, WindowRefusesBeforeAnyChange)
{
    ponVersionBD(QStringLiteral("8.33"));
    // The button takes the version to reach from the program's own, so it is set one step above
    // the data's.
    VersionAplicacion = QStringLiteral("8.34");
    struct Caso
    {
        bool local, marcada;
        const char *mensaje;
    };
    // Each case fails one condition and meets the other, so the message shows which check refused.
    const Caso casos[] = {
        {false, true,
         "Este proceso sólo se puede realizar desde el ordenador que hace de servidor."},
        {true, false, "Atención: Necesita marcar la casilla de verificación para continuar."},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        TFormDlgActualiza dlg;
        // Replaces the question about the disk, so that a computer other than the server can be
        // tried on this one.
        dlg.DiscoLocal = [&](const QString &) { return c.local; };
        dlg.CheckBoxConfirma->setChecked(c.marcada);
        dlg.BitBtnAct->click();
        // The first message is read next, so the test has to stop here if there is none. Exactly
        // one also means that a refusal does not go on to the end message.
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, QString::fromUtf8(c.mensaje));
        // Rejected is also the result of a dialog nobody has answered, so this shows that it was
        // not accepted, not that it closed.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(versionBD(), QStringLiteral("8.33"));
        // The log is begun by the upgrade itself, so its absence shows that the run never started.
        EXPECT_FALSE(QFile::exists(dirDatos() + QStringLiteral("/actual.txt")));
    }
    // Checked on this computer: the run, its end message and Accepted.
    mensajes.clear();
    // DiscoLocal is left as the window sets it, so this part needs the test's data directory to be
    // on a local disk.
    TFormDlgActualiza dlg;
    dlg.CheckBoxConfirma->setChecked(true);
    dlg.BitBtnAct->click();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("Actualización finalizada."));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The progress label keeps its last value after the run, with the position equal to the total.
    EXPECT_EQ(dlg.LabelMed->text(), QStringLiteral("1 / 1"));
    EXPECT_EQ(versionBD(), QStringLiteral("8.34"));
}

// Tests written with TEST_P run only when a suite gives them their parameter, so without this line
// none of the fixture's tests would be run.
TRAMONTA_APP_TEST_SUITE(ActualizaDatosTest);
