#include "reference/DatosReferencia.h"

#include "core/DApp.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"
#include "ui/FormRegistro.h"

#include <gtest/gtest.h>

namespace {

class DatosReferenciaTest : public test::AppTest
{
protected:
    int entero(const QString &sql) { return DApp->Base().scalar(sql).toInt(); }
    QString texto(const QString &sql) { return DApp->Base().scalar(sql).toString(); }
};

TEST_P(DatosReferenciaTest, TablasVaciasSeLlenanUnaVez)
{
    db::Database &b = DApp->Base();
    for (const char *t :
         {"tblIdioma", "tblPais", "Provinci", "Poblacio", "tblRamoDGS", "Motivo", "Pago"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    b.exec("INSERT INTO Pago (Codigo, Forma) VALUES (9, 'Propia')");
    CargaDatosReferencia(b);
    CargaDatosReferencia(b); // again: nothing doubles
    struct Caso
    {
        const char *sql;
        const char *esperado;
    };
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
        {"SELECT Count(*) FROM tblRamoDGS", "20"},
        {"SELECT MotivoAnula FROM Motivo WHERE Motivo = 'Impago'", "3"},
        {"SELECT Count(*) FROM Pago", "1"}, // a table with rows is left alone
    };
    for (const Caso &c : casos)
        EXPECT_EQ(texto(c.sql), QString::fromUtf8(c.esperado)) << c.sql;
    // Every town has its province, every country's language exists.
    EXPECT_EQ(entero("SELECT Count(*) FROM Poblacio pob LEFT JOIN Provinci prv ON prv.Codigo = "
                     "pob.Provincia WHERE prv.Codigo IS NULL"),
              0);
    EXPECT_EQ(entero("SELECT Count(*) FROM tblPais p LEFT JOIN tblIdioma i ON i.IDIdioma = "
                     "p.IDIdioma WHERE i.IDIdioma IS NULL"),
              0);

    // A new user typing 28046 gets Madrid.
    db::Table cli(&b, "Cliente");
    cli.Open();
    cli.Insert();
    cli.FieldByName("Postal").SetAsString("28046");
    BuscaPostal(cli, {"Postal", "IDPais", "Provincia", "Poblacion"});
    EXPECT_EQ(cli.FieldByName("Provincia").AsInteger(), 28);
    EXPECT_EQ(cli.FieldByName("Poblacion").AsInteger(), 28);
    EXPECT_EQ(cli.FieldByName("IDPais").AsInteger(), 1);
    cli.Cancel();
}

TRAMONTA_APP_TEST_SUITE(DatosReferenciaTest);

} // namespace
