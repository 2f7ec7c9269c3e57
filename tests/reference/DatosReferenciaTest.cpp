/*
 * Checks the rows that a new installation starts with, such as provinces, towns, countries and the
 * regulator's lines. One test loads them into emptied tables of a running application, the other
 * creates a whole data directory and looks inside its database. Loading fills a table only when it
 * is empty, so a repeat adds nothing and an office's own rows are kept. The expected counts are
 * exact, so adding or removing a reference row means changing them here too.
 */
#include "reference/DatosReferencia.h"

#include "core/inicio/NuevaInstalacion.h"
#include "platform/sys/IniFile.h"
#include "support/TestDb.h"

#include "core/DApp.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"
#include "ui/FormRegistro.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class DatosReferenciaTest : public test::AppTest
{
protected:
    // A null result reads as 0.
    int entero(const QString &sql) { return DApp->Base().scalar(sql).toInt(); }
    QString texto(const QString &sql) { return DApp->Base().scalar(sql).toString(); }
};

// Loads twice over emptied tables, then checks counts, sample names and the links between tables.
TEST_P(DatosReferenciaTest, TablasVaciasSeLlenanUnaVez)
{
    db::Database &b = DApp->Base();
    // Emptied first, so the result does not depend on rows the fixture may have left there.
    for (const char *t :
         {"tblIdioma", "tblPais", "Provinci", "Poblacio", "tblRamoDGS", "Motivo", "Pago"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    // One row of the office's own is enough to keep the load out of this table, so its count must
    // still be 1 at the end.
    b.exec("INSERT INTO Pago (Codigo, Forma) VALUES (9, 'Propia')");
    CargaDatosReferencia(b);
    CargaDatosReferencia(b); // again: nothing doubles
    struct Caso
    {
        const char *sql;
        const char *esperado;
    };
    // Expected values are written as text, so counts and names can share one table of cases.
    const Caso casos[] = {
        {"SELECT Count(*) FROM Provinci", "52"},
        {"SELECT Count(*) FROM Poblacio", "52"},
        {"SELECT Provincia FROM Provinci WHERE Codigo = 38", "S.C. de Tenerife"},
        {"SELECT Count(*) FROM Provinci WHERE IDPais <> 1", "0"},
        {"SELECT Poblacion FROM Poblacio WHERE Postal = '20001'", "Donostia/San Sebastián"},
        {"SELECT Pais FROM tblPais WHERE IDPais = 1", "España"},
        {"SELECT Idioma FROM tblIdioma WHERE IDIdioma = (SELECT IDIdioma FROM tblPais WHERE "
         "IDPais = 1)",
         "Español"},
        // The regulator's lines: the non-life 1 to 19, life 23 and 24, as the statistical
        // report counts them.
        {"SELECT Count(*) FROM tblRamoDGS", "21"},
        {"SELECT Count(*) FROM tblRamoDGS WHERE IDRamoDGS BETWEEN 1 AND 19", "19"},
        {"SELECT RamoDGS FROM tblRamoDGS WHERE IDRamoDGS = 23", "Vida riesgo"},
        {"SELECT RamoDGS FROM tblRamoDGS WHERE IDRamoDGS = 24", "Vida ahorro"},
        {"SELECT Count(*) FROM tblRamoDGS WHERE RamoDGS LIKE '%Vida%' AND IDRamoDGS NOT IN (23, "
         "24)",
         "0"},
        {"SELECT MotivoAnula FROM Motivo WHERE Motivo = 'Impago'", "3"},
        {"SELECT Count(*) FROM Pago", "1"}, // a table with rows is left alone
    };
    for (const Caso &c : casos)
        EXPECT_EQ(texto(c.sql), QString::fromUtf8(c.esperado)) << c.sql;
    // Every town has its province, every country's language exists.
    EXPECT_EQ(entero("SELECT Count(*) FROM Poblacio pob LEFT JOIN Provinci prv ON prv.Codigo = "
                     "pob.Provincia WHERE prv.Codigo IS NULL"),
              0);
    // The left join keeps countries without a matching language as rows with a null, so 0 means
    // there are none.
    EXPECT_EQ(entero("SELECT Count(*) FROM tblPais p LEFT JOIN tblIdioma i ON i.IDIdioma = "
                     "p.IDIdioma WHERE i.IDIdioma IS NULL"),
              0);

    // A new user typing 28046 gets Madrid.
    db::Table cli(&b, "Cliente");
    cli.Open();
    cli.Insert();
    cli.FieldByName("Postal").SetAsString("28046");
    // Starts from the postal code in the first field and fills the country, province and town
    // named after it. The province expected, 28, is the first two digits of 28046.
    BuscaPostal(cli, {"Postal", "IDPais", "Provincia", "Poblacion"});
    EXPECT_EQ(cli.FieldByName("Provincia").AsInteger(), 28);
    EXPECT_EQ(cli.FieldByName("Poblacion").AsInteger(), 28);
    EXPECT_EQ(cli.FieldByName("IDPais").AsInteger(), 1);
    // The row served only for the lookup and is dropped without being stored.
    cli.Cancel();
}

TRAMONTA_APP_TEST_SUITE(DatosReferenciaTest);

// Works on the bare database without the application, since the test creates the data directory
// itself.
class DirectorioNuevoTest : public test::DbTest
{
};

// A new data directory, on either database, starts with the reference rows.
TEST_P(DirectorioNuevoTest, TraeLosDatosDeReferencia)
{
    // The fixture's own connection is closed while the directory is created and opened again
    // afterwards, so the checks read what the creation stored.
    db().close();
    const QString datos = env().dir() + "/Datos";
    QDir().mkpath(datos);
    // With PostgreSQL the directory needs an ini file naming the test's connection and schema
    // before it is created. The inner block also ends the IniFile's life before that call.
    if (dialect() == db::Dialect::PostgreSQL) {
        sys::IniFile ini(datos + "/Tramonta.ini");
        ini.writeString("BaseDatos", "Tipo", "PostgreSQL");
        ini.writeString("BaseDatos", "Conexion", env().location().connection);
        ini.writeString("BaseDatos", "Esquema", env().location().schema);
    }
    DatosInstalacion d;
    d.clave = "secreta";
    CreaDirectorioDatos(datos, d);
    db().open(env().location());
    struct Caso
    {
        const char *tabla;
        int filas;
    };
    // Besides the tables of the first test, these include the products and guarantees needed to
    // record a first policy.
    for (const Caso c :
         {Caso{"Provinci", 52}, Caso{"Poblacio", 52}, Caso{"tblPais", 75}, Caso{"tblIdioma", 25},
          Caso{"tblRamoDGS", 21}, Caso{"Motivo", 8}, Caso{"Pago", 5},
          // What a new office records its first product with.
          Caso{"Prima", 1}, Caso{"Grupo", 13}, Caso{"Garantia", 16}, Caso{"GruGar", 28}})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(c.tabla)).toInt(),
                  c.filas)
            << c.tabla;
    EXPECT_EQ(db().scalar("SELECT Poblacion FROM Poblacio WHERE Postal LIKE '280%'").toString(),
              "Madrid");
    // Every branch maps to the regulator's branch and brings its usual guarantees.
    EXPECT_EQ(db().scalar("SELECT Count(*) FROM Grupo WHERE Codigo LIKE '____' AND "
                          "(IDRamoDGS IS NULL OR IDRamoDGS = 0)")
                  .toInt(),
              0);
    // The pattern of four underscores used around here matches codes of exactly four characters,
    // such as this one, so groups with shorter or longer codes are not checked.
    EXPECT_EQ(db().scalar("SELECT Count(*) FROM GruGar WHERE Grupo = '1001'").toInt(), 8);
    // Each to a line the regulator has; life to its life line.
    EXPECT_EQ(db().scalar("SELECT Count(*) FROM Grupo g LEFT JOIN tblRamoDGS r ON r.IDRamoDGS = "
                          "g.IDRamoDGS WHERE g.Codigo LIKE '____' AND r.IDRamoDGS IS NULL")
                  .toInt(),
              0);
    EXPECT_EQ(db().scalar("SELECT IDRamoDGS FROM Grupo WHERE Grupo = 'Vida riesgo'").toInt(), 23);
}

TRAMONTA_DB_TEST_SUITE(DirectorioNuevoTest);

} // namespace
