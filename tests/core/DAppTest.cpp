/*
 * Tests the helpers that count, read, number and save records through DApp, on each database
 * dialect of the suite. Two tables declared here enter the catalogue at start-up, one for shared
 * data and one private to the workstation. GuardaConCodigo is the main subject: it assigns the
 * highest code plus one, runs the caller's save and tries again if another workstation took that
 * number. To prove it under real concurrency, this program starts itself twice, each child running
 * only the disabled test, with the database passed in environment variables.
 */
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <iostream>

namespace {

// A namespace-level object, so the table is declared before the tests run. Codigo is the key: that
// is what turns two records with the same number into an error that GuardaConCodigo can notice.
const db::CatalogRegistration tablaPrueba([] {
    db::TableDef t;
    t.name = QStringLiteral("TstCodigo");
    t.col("Codigo", db::FieldType::Integer)
        .col("Nombre", db::FieldType::String, 20)
        .col("Grupo", db::FieldType::Integer)
        .col("FecBaja", db::FieldType::Date)
        .key({"Codigo"});
    return t;
});

// A workstation of the test below: saves new records numbered by GuardaConCodigo.
TEST(GuardaConCodigoPuesto, DISABLED_Guarda)
{
    // The variable is set by the parent test. When disabled tests are run by hand it is missing,
    // and there is no database to open.
    if (qEnvironmentVariableIsEmpty("TRAMONTA_GCC_PUESTO"))
        GTEST_SKIP();
    const QString conexion = qEnvironmentVariable("TRAMONTA_GCC_CONEXION");
    const QString lugar = qEnvironmentVariable("TRAMONTA_GCC_LUGAR");
    db::Database base(QStringLiteral("DBSEG"));
    // An empty connection means SQLite, with lugar as the folder; otherwise lugar is the
    // PostgreSQL schema. The parent test fills both variables by the same rule.
    base.open(conexion.isEmpty() ? db::Location::sqlite(lugar)
                                 : db::Location::postgres(conexion, lugar));
    db::Table t(&base, "TstCodigo");
    t.Open();
    for (int i = 0; i < 15; ++i) {
        t.Insert();
        t.FieldByName("Nombre").SetAsString(qEnvironmentVariable("TRAMONTA_GCC_PUESTO"));
        GuardaConCodigo(t, "TstCodigo", "Codigo", [&] { t.Post(); });
    }
    // Reached only if no save threw an exception. The parent looks for this word to know that the
    // child finished its work.
    std::cout << "HECHO" << std::endl;
}

// A scratch table of a report: private to the workstation.
const db::CatalogRegistration tablaTemporal([] {
    db::TableDef t;
    t.name = QStringLiteral("TstTemporal");
    t.scope = db::Scope::Private;
    t.col("Cuenta", db::FieldType::String, 12).col("Saldo", db::FieldType::Currency);
    return t;
});

class DAppTest : public test::AppTest
{
protected:
    // Inserts by SQL, without going through db::Table or GuardaConCodigo, so a test can choose the
    // codes. With baja the record gets a date in FecBaja; without it, the field is null.
    void inserta(int codigo, const QString &nombre, int grupo, bool baja = false)
    {
        DApp->Base().exec("INSERT INTO TstCodigo (Codigo, Nombre, Grupo, FecBaja) VALUES (:c, :n, :g, :f)",
                          {{"c", codigo}, {"n", nombre}, {"g", grupo},
                           {"f", baja ? QVariant(QDate(2024, 1, 1)) : QVariant()}});
    }
};

TEST_P(DAppTest, SiguienteCodigoEsElMayorMasUno)
{
    EXPECT_EQ(SiguienteCodigo("TstCodigo", "Codigo"), 1);
    inserta(3, "a", 1);
    inserta(41, "b", 1);
    EXPECT_EQ(SiguienteCodigo("TstCodigo", "Codigo"), 42); // even with 1, 2, 4... free
}

TEST_P(DAppTest, CuentaRegistrosConYSinLineaExtra)
{
    inserta(1, "a", 7);
    inserta(2, "b", 7, true);
    inserta(3, "c", 8);
    EXPECT_EQ(DApp->CuentaRegistros("TstCodigo", "Grupo", 7), 2);
    // The extra text is added to the condition on Grupo: of the two records in group 7, number 2
    // has a date and drops out.
    EXPECT_EQ(DApp->CuentaRegistros("TstCodigo", "Grupo", 7, "AND FecBaja is null"), 1);
    EXPECT_EQ(DApp->CuentaRegistrosDonde("TstCodigo", "WHERE Grupo <> 7"), 1);
    DApp->BorraRegistros("TstCodigo", "Grupo", 7);
    EXPECT_EQ(CuentaFilas("TstCodigo"), 1);
}

TEST_P(DAppTest, UnValorConComillasEsSoloUnDato)
{
    // Pasted into the SQL text, the quote would end the literal early. Finding the record again
    // shows that the value travels as a parameter.
    inserta(1, "O'Brien; DROP", 1);
    EXPECT_TRUE(ExisteRegistro("TstCodigo", "Nombre", "O'Brien; DROP"));
    EXPECT_EQ(LeeEntero("TstCodigo", "Nombre", "O'Brien; DROP", "Codigo"), 1);
    EXPECT_EQ(CuentaFilas("TstCodigo"), 1);
}

TEST_P(DAppTest, LecturasDeUnValor)
{
    inserta(5, "Cinco", 2);
    EXPECT_EQ(LeeTexto("TstCodigo", "Codigo", 5, "Nombre"), "Cinco");
    // A record that does not exist reads as empty text or 0, so these functions cannot tell it
    // from an empty field; ExisteRegistro can.
    EXPECT_EQ(LeeTexto("TstCodigo", "Codigo", 6, "Nombre"), "");
    EXPECT_EQ(LeeEntero("TstCodigo", "Codigo", 6, "Grupo"), 0);
    EXPECT_DOUBLE_EQ(LeeReal("TstCodigo", "Codigo", 5, "Grupo"), 2.0);
    EXPECT_EQ(LeeTextoDonde("TstCodigo", "Nombre", "Grupo = :g", {{"g", 2}}), "Cinco");
    EXPECT_TRUE(ExisteRegistroY("TstCodigo", "Codigo", 5, "Grupo", 2));
    EXPECT_FALSE(ExisteRegistroY("TstCodigo", "Codigo", 5, "Grupo", 3));
}

TEST_P(DAppTest, ExisteRegistroConMuchasFilas)
{
    for (int n : {1, 256})
        EXPECT_FALSE(ExisteRegistro("TstCodigo", "Grupo", n));
    db::Transaction t(DApp->Base());
    // The number 256 is deliberate: its low byte is zero, so a count cut down to one byte would
    // say that there are no records.
    for (int i = 1; i <= 256; ++i)
        inserta(i, QString::number(i), 9);
    t.commit();
    EXPECT_TRUE(ExisteRegistro("TstCodigo", "Grupo", 9));
    EXPECT_TRUE(ExisteRegistro("TstCodigo", "Grupo", 9, "AND Codigo > :m", {{"m", 255}}));
    EXPECT_FALSE(ExisteRegistro("TstCodigo", "Grupo", 9, "AND Codigo > :m", {{"m", 256}}));
}

TEST_P(DAppTest, SiguienteCodigoTabla)
{
    db::Table t(&DApp->Base(), "TstCodigo");
    t.Open();
    struct Caso {
        QString dado;
        int esperado;
    };
    // Empty text, zero and text that is no number all ask for the next code. A valid number such
    // as 57 is kept, even though the table is empty and the next code would be 1.
    for (const Caso &c : {Caso{"", 1}, Caso{"0", 1}, Caso{"x", 1}, Caso{"57", 57}})
        EXPECT_EQ(SiguienteCodigoTabla(t, c.dado), c.esperado) << c.dado.toStdString();
    inserta(9, "a", 1);
    EXPECT_EQ(SiguienteCodigoTabla(t, ""), 10);
}

TEST_P(DAppTest, GuardaConCodigoNumeraYRespetaElTecleado)
{
    db::Table t(&DApp->Base(), "TstCodigo");
    t.Open();
    inserta(41, "otra", 1);
    t.Insert();
    t.FieldByName("Nombre").SetAsString("nueva");
    GuardaConCodigo(t, "TstCodigo", "Codigo", [&] { t.Post(); });
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 42);

    // A typed code that exists gives the duplicate-key error and keeps the record.
    t.Insert();
    t.FieldByName("Codigo").SetAsInteger(41);
    t.FieldByName("Nombre").SetAsString("repetida");
    EXPECT_THROW(GuardaConCodigo(t, "TstCodigo", "Codigo", [&] { t.Post(); }), db::KeyViolation);
    EXPECT_EQ(t.State(), db::DatasetState::Insert);
    t.Cancel();
}

TEST_P(DAppTest, GuardaConCodigoReintentaSiOtroPuestoTomaElNumero)
{
    // SQLite takes the write lock when the transaction begins, so another workstation
    // waits instead of clashing; on PostgreSQL both can read the same highest code.
    if (GetParam() == db::Dialect::SQLite)
        GTEST_SKIP() << "SQLite serializa las escrituras";
    // A second connection is needed to play the other workstation: its insert must be committed
    // apart from the transaction in which GuardaConCodigo saves.
    db::Database otro("OTRO");
    otro.open(m_env->location());
    db::Table t(&DApp->Base(), "TstCodigo");
    t.Open();
    t.Insert();
    t.FieldByName("Nombre").SetAsString("nueva");
    int llamadas = 0;
    GuardaConCodigo(t, "TstCodigo", "Codigo", [&] {
        // On the first call code 1 is already chosen when the other connection saves its own
        // record 1, so Post meets a duplicate key. The second call runs with the code worked out
        // again, 2, and llamadas ends at 2.
        if (llamadas++ == 0) // another workstation saves code 1 first
            otro.exec("INSERT INTO TstCodigo (Codigo, Nombre) VALUES (1, 'del otro puesto')");
        t.Post();
    });
    EXPECT_EQ(llamadas, 2);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);
    EXPECT_EQ(CuentaFilas("TstCodigo"), 2);
}

TEST_P(DAppTest, GuardaConCodigoDesdeDosProgramasALaVez)
{
    const db::Location datos = m_env->location();
    QProcess puestos[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("TRAMONTA_GCC_PUESTO", QStringLiteral("puesto%1").arg(i + 1));
        e.insert("TRAMONTA_GCC_CONEXION", datos.connection);
        e.insert("TRAMONTA_GCC_LUGAR", datos.dialect == db::Dialect::SQLite ? datos.folder
                                                                           : datos.schema);
        puestos[i].setProcessEnvironment(e);
        // Joins the error output to the normal one, so that a child's failure appears whole in the
        // message of the check below.
        puestos[i].setProcessChannelMode(QProcess::MergedChannels);
    }
    // Both children are started before either is waited for; otherwise they would run one after
    // the other and never compete for a number.
    for (QProcess &p : puestos)
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=GuardaConCodigoPuesto.DISABLED_Guarda",
                 "--gtest_also_run_disabled_tests"});
    for (QProcess &p : puestos) {
        ASSERT_TRUE(p.waitForFinished(-1));
        const QByteArray salida = p.readAll();
        EXPECT_TRUE(salida.contains("HECHO")) << salida.constData();
    }
    EXPECT_EQ(CuentaFilas("TstCodigo"), 30);
    // Two children save 15 records each. With 30 rows, 30 different codes and a highest code of
    // 30, the numbers run from 1 to 30 without gaps or repeats.
    EXPECT_EQ(DApp->Base().scalar("SELECT Count(DISTINCT Codigo) FROM TstCodigo").toInt(), 30);
    EXPECT_EQ(DApp->Base().scalar("SELECT MAX(Codigo) FROM TstCodigo").toInt(), 30);
}

TEST_P(DAppTest, TablasPrivadasEnLaBaseDelPuesto)
{
    EXPECT_TRUE(DApp->DBTemp().tableExists("TstTemporal"));
    EXPECT_FALSE(DApp->Base().tableExists("TstTemporal"));
    // The workstation's own database is SQLite even when the shared data are on PostgreSQL.
    EXPECT_EQ(DApp->DBTemp().dialect(), db::Dialect::SQLite);
}

TEST_P(DAppTest, PreguntaGuardar)
{
    db::Table t(&DApp->Base(), "TstCodigo");
    t.Open();
    EXPECT_TRUE(PreguntaGuardar(t)); // browsing: no box
    EXPECT_TRUE(mensajes.empty());

    // boton is the answer given to the box and respuesta whether the caller may go on; filas and
    // editando describe the table afterwards.
    struct Caso {
        int boton;
        bool respuesta;
        int filas;
        bool editando;
    };
    const Caso casos[] = {{ui::Cancel, false, 0, true},
                          {ui::Close, false, 0, true},
                          {ui::No, true, 0, false},
                          {ui::Yes, true, 1, false}};
    for (const Caso &c : casos) {
        // Cancel and Close leave the new record being edited, so the next round uses the same one.
        // No discards it, and the round for Yes has to insert it again.
        if (!t.Editing()) {
            t.Insert();
            t.FieldByName("Codigo").SetAsInteger(1);
        }
        respuestas = {c.boton};
        mensajes.clear();
        EXPECT_EQ(PreguntaGuardar(t), c.respuesta) << c.boton;
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_TRUE(mensajes[0].text.startsWith("Registro nuevo, pulse"));
        EXPECT_EQ(mensajes[0].buttons, ui::Yes | ui::No | ui::Cancel);
        EXPECT_EQ(CuentaFilas("TstCodigo"), c.filas);
        EXPECT_EQ(t.Editing(), c.editando);
    }
    t.Edit();
    EXPECT_TRUE(TextoPreguntaGuardar(false).startsWith("Registro modificado, pulse"));
    t.Cancel();
}

TRAMONTA_APP_TEST_SUITE(DAppTest);

} // namespace
