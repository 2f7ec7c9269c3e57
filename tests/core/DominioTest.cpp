/*
 * Tests the business rules shared by the program, from plain text functions to queries that answer
 * yes or no about a client, an insured object or a policy given its code. Other tests cover the
 * street-type dialog, the agenda date of a claim, the path of a document and the filling of an
 * address from its postal code. The database fixtures create only the tables their queries use.
 * The dialog is modal, so its actions are queued before it opens.
 */
#include "core/Dominio.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Dominio, EsTipoVia)
{
    // Upper or lower case makes no difference, but the whole code must match: CLL is refused
    // although it begins with CL.
    EXPECT_TRUE(EsTipoVia(QStringLiteral("cl")));
    EXPECT_TRUE(EsTipoVia(QStringLiteral("UR")));
    EXPECT_FALSE(EsTipoVia(QStringLiteral("CLL")));
    EXPECT_FALSE(EsTipoVia(QString()));
    // The dialog test below expects the same number of rows, so a new street type changes both.
    EXPECT_EQ(TiposVia().size(), 31);
}

TEST(Dominio, MayusculasSinAcentos)
{
    // Only the acute accents go: ñ and ü are kept.
    EXPECT_EQ(MayusculasSinAcentos(QString::fromUtf8("José Ángel Núñez")),
              QString::fromUtf8("JOSE ANGEL NUÑEZ"));
    EXPECT_EQ(MayusculasSinAcentos(QString::fromUtf8("pingüino íó")),
              QString::fromUtf8("PINGÜINO IO"));
}

TEST(Dominio, NombreDeValor)
{
    // The list has name=value entries separated by commas, and the search goes from value to name.
    // Quotes enclose entries with blanks or commas, so "Otro, varios=10" is a single entry. A
    // value not in the list gives empty text.
    const QString lista = QStringLiteral("\"No especificado=0\",Hombre=1,Mujer=2");
    EXPECT_EQ(NombreDeValor(lista, QStringLiteral("2")), QStringLiteral("Mujer"));
    EXPECT_EQ(NombreDeValor(lista, QStringLiteral("0")), QStringLiteral("No especificado"));
    EXPECT_EQ(NombreDeValor(lista, QStringLiteral("3")), QString());
    EXPECT_EQ(NombreDeValor(QStringLiteral("\"Otro, varios=10\",X=1"), QStringLiteral("10")),
              QStringLiteral("Otro, varios"));
}

TEST(Dominio, ComponeNombrePatrimonio)
{
    const QString clase = QStringLiteral("Turismo"), mat = QStringLiteral("1234ABC"),
                  civil = QStringLiteral("Casado"), nombre = QStringLiteral("Ana"),
                  dir = QStringLiteral("Calle Mayor 1");
    const struct
    {
        char tipo;
        const char *texto;
    } casos[] = {
        {'P', "Turismo Casado Ana"},
        {'T', "Turismo Ana"},
        {'L', "Turismo Ana"},
        {'V', "Turismo 1234ABC Ana"},
        {'D', "Turismo 1234ABC Ana"},
        {'I', "Turismo Calle Mayor 1"},
        {'N', ""},
        {'R', ""},
        {'Z', ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ComponeNombrePatrimonio(QChar(c.tipo), clase, mat, civil, nombre, dir),
                  QString::fromLatin1(c.texto))
            << c.tipo;
    // An empty first part still leaves its joining blank, hence the space at the start.
    EXPECT_EQ(ComponeNombrePatrimonio('V', QString(), mat, civil, nombre, dir),
              QStringLiteral(" 1234ABC Ana"));
}

TEST(Dominio, TextoVersion)
{
    const Version v = VersionPrograma();
    EXPECT_EQ(TextoVersion(), QStringLiteral("(%1.%2.%3.%4)")
                                  .arg(v.mayor)
                                  .arg(v.menor)
                                  .arg(v.revision)
                                  .arg(v.compilacion));
    EXPECT_GT(v.mayor + v.menor + v.revision + v.compilacion, 0);
}

// Runs f on the next active modal dialog once it is shown.
template <typename F> void alMostrarse(F f)
{
    // SeleccionaTipoVia does not return until its dialog closes, so the action has to be queued
    // beforehand; the timer fires in the event loop that the dialog runs. f is captured by copy
    // because alMostrarse has ended by then.
    QTimer::singleShot(0, [f] {
        auto *form = qobject_cast<TFormVia *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        f(form);
    });
}

TEST(Dominio, SeleccionaTipoVia)
{
    alMostrarse([](TFormVia *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tipo de via"));
        ASSERT_EQ(form->ListBoxVia->count(), 31);
        EXPECT_TRUE(form->ListBoxVia->item(0)->text().startsWith(QStringLiteral("Alameda\t")));
        // Each row holds the name, a tab and the code. Matching the whole text avoids other types
        // whose name merely contains Calle.
        const auto encontrados =
            form->ListBoxVia->findItems(QStringLiteral("Calle\tCL"), Qt::MatchExactly);
        ASSERT_EQ(encontrados.size(), 1);
        form->ListBoxVia->setCurrentItem(encontrados[0]);
        form->accept();
    });
    EXPECT_EQ(SeleccionaTipoVia(), QStringLiteral("CL"));

    alMostrarse([](TFormVia *form) {
        // A row is chosen before rejecting, to show that a cancelled dialog returns nothing even
        // with a selection.
        form->ListBoxVia->setCurrentRow(3);
        form->reject();
    });
    EXPECT_EQ(SeleccionaTipoVia(), QString());

    // Accepting with no row chosen also gives empty text, so callers cannot take acceptance as
    // proof of a code.
    alMostrarse([](TFormVia *form) { form->accept(); });
    EXPECT_EQ(SeleccionaTipoVia(), QString());
}

} // namespace

#include "core/Configuracion.h"
#include "platform/db/Catalog.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DominioBD : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function. Without this check the code
        // below would go on to use a database that is not there.
        if (IsSkipped())
            return;
        for (const char *t : {"Cliente", "Patrimo", "Poliza", "Recibo", "tblTarea", "Siniestr",
                              "Poblacio", "Provinci"})
            db().createTable(*db::Catalog::instance().find(QLatin1String(t)));
    }
};

TEST_P(DominioBD, ClientPredicates)
{
    // Client 1 is complete, client 2 lacks the tax number, the birth date and the town, and client
    // 3 has type 0. Code 99, used below, does not exist and must answer no instead of failing.
    db().exec("INSERT INTO Cliente (Codigo, Nif, IDTipo, PerFisJur, FechaNac, Via, Direccion, "
              "Postal, IDPais, Provincia, Poblacion) VALUES (1, '12345678Z', 17, 1, :nac, 'CL', "
              "'Mayor 1', '28001', 1, 28, 5)",
              {{":nac", QDate(1980, 6, 15)}});
    db().exec("INSERT INTO Cliente (Codigo, IDTipo, PerFisJur, Via, Direccion, Postal, IDPais, "
              "Provincia) VALUES (2, 18, 2, 'CL', 'Mayor 2', '28001', 1, 28)");
    db().exec("INSERT INTO Cliente (Codigo, IDTipo) VALUES (3, 0)");

    EXPECT_TRUE(ClienteTieneNif(1));
    EXPECT_FALSE(ClienteTieneNif(2));
    EXPECT_FALSE(ClienteTieneNif(99));
    EXPECT_TRUE(ClienteTieneTipo(2));
    EXPECT_FALSE(ClienteTieneTipo(3));
    EXPECT_TRUE(ClienteEsParticular(1));
    EXPECT_FALSE(ClienteEsParticular(2));
    // Type 17 meets both predicates and type 18 only this wider one; type 0 meets neither.
    EXPECT_TRUE(ClienteEsParticularOAutonomo(1));
    EXPECT_TRUE(ClienteEsParticularOAutonomo(2));
    EXPECT_FALSE(ClienteEsParticularOAutonomo(3));
    EXPECT_TRUE(ClienteDireccionCompleta(1));
    EXPECT_FALSE(ClienteDireccionCompleta(2)); // no town
    EXPECT_FALSE(ClienteDireccionCompleta(99));
    EXPECT_TRUE(ClienteEsPersonaFisica(1));
    EXPECT_FALSE(ClienteEsPersonaFisica(2));
    EXPECT_EQ(FechaNacimientoCliente(1), QDate(1980, 6, 15));
    // A null date in the record comes back as an invalid QDate, which callers must check before
    // calculating an age.
    EXPECT_EQ(FechaNacimientoCliente(2), QDate());
    EXPECT_EQ(FechaCarnetCliente(1), QDate());
}

TEST_P(DominioBD, InsuredObjectPredicates)
{
    db().exec("INSERT INTO Patrimo (IDPatrimonio, IDCliente, IDPropietario, Tipo, MatRef) "
              "VALUES (1, 10, 4, 'P', NULL)");
    db().exec("INSERT INTO Patrimo (IDPatrimonio, IDCliente, IDPropietario, Tipo, MatRef) "
              "VALUES (2, 11, 0, 'R', '1234ABC')");
    EXPECT_TRUE(ClienteTienePatrimonioPersona(10));
    EXPECT_FALSE(ClienteTienePatrimonioOrganizacion(10));
    EXPECT_FALSE(ClienteTienePatrimonioPersona(11));
    EXPECT_TRUE(PatrimonioTienePropietario(1));
    // An owner of 0 counts as no owner, just as a null plate counts as no plate.
    EXPECT_FALSE(PatrimonioTienePropietario(2));
    EXPECT_FALSE(PatrimonioTieneMatricula(1));
    EXPECT_TRUE(PatrimonioTieneMatricula(2));
    EXPECT_FALSE(PatrimonioEsOtro(1));
    EXPECT_TRUE(PatrimonioEsOtro(2));
}

TEST_P(DominioBD, PolicyPredicates)
{
    // Both policies share company, class and number and differ in the certificate, which is what
    // the search for duplicates below turns on.
    db().exec("INSERT INTO Poliza (Codigo, Compania, Clase, Poliza, Certificado, Colectiva) "
              "VALUES (1, 5, 'P', 'AB-1', NULL, 0)");
    db().exec("INSERT INTO Poliza (Codigo, Compania, Clase, Poliza, Certificado, Colectiva) "
              "VALUES (2, 5, 'P', 'AB-1', '0001', 1)");
    db().exec("INSERT INTO Recibo (Codigo, Poliza, SitA) VALUES (1, 1, 'C')");
    db().exec("INSERT INTO Recibo (Codigo, Poliza, SitA) VALUES (2, 2, 'P')");
    EXPECT_TRUE(ColectivaTieneCertificados(1));
    EXPECT_FALSE(ColectivaTieneCertificados(2));
    EXPECT_TRUE(PolizaTieneRecibos(1));
    // Policy 1 has a receipt in state C, which counts as a receipt but not as a pending one; the
    // receipt of policy 2 is in state P.
    EXPECT_FALSE(PolizaTieneRecibosPendientes(1));
    EXPECT_TRUE(PolizaTieneRecibosPendientes(2));
    EXPECT_FALSE(PolizaTieneRecibos(3));

    // The first argument is the policy to leave out of the search, 0 for none, so that a record
    // being edited does not find itself. An empty certificate is not compared: leaving out policy
    // 1 finds policy 2 despite its 0001. The result is the code found, or 0.
    EXPECT_EQ(BuscaPolizaDuplicada(0, 5, "P", "AB-1", ""), 1);
    EXPECT_EQ(BuscaPolizaDuplicada(1, 5, "P", "AB-1", ""), 2);
    EXPECT_EQ(BuscaPolizaDuplicada(1, 5, "P", "AB-1", "0001"), 2);
    EXPECT_EQ(BuscaPolizaDuplicada(1, 5, "P", "AB-1", "0002"), 0);
    EXPECT_EQ(BuscaPolizaDuplicada(0, 6, "P", "AB-1", ""), 0);
    // The percent sign is taken literally; as a pattern it would match AB-1.
    EXPECT_EQ(BuscaPolizaDuplicada(0, 5, "P", "AB-%", ""), 0);
    EXPECT_EQ(BuscaPolizaDuplicada(0, 5, "P", "AB'1", ""), 0);
}

TEST_P(DominioBD, ActualizaAgendaSiniestro)
{
    db().exec("INSERT INTO Siniestr (Codigo) VALUES (1)");
    db().exec("INSERT INTO Siniestr (Codigo) VALUES (2)");
    auto agenda = [this](int codigo) {
        return db().scalar("SELECT FechaHoraAgenda FROM Siniestr WHERE Codigo = :c",
                           {{":c", codigo}});
    };
    // Without tasks and without a date: null.
    db().exec("UPDATE Siniestr SET FechaHoraAgenda = :d",
              {{":d", QDateTime(QDate(2020, 1, 1), QTime(9, 0))}});
    // The claim was given a date from 2020 just before, so the null shows that an old date is
    // really erased.
    ActualizaAgendaSiniestro(1, QDateTime());
    EXPECT_TRUE(agenda(1).isNull());

    const QDateTime t1(QDate(2021, 3, 1), QTime(10, 0)), t2(QDate(2021, 3, 5), QTime(12, 30)),
        t3(QDate(2021, 3, 9), QTime(8, 15));
    int id = 0;
    // Link type 3 ties a task to a claim. Other values, such as the 2 used below, point to
    // something else that may have the same number.
    auto tarea = [&](int claim, const QDateTime &inicio, const char *estado, int enlace = 3) {
        db().exec("INSERT INTO tblTarea (IDTarea, IDEnlace, ID, FechaHoraInicio, Estado) "
                  "VALUES (:i, :e, :s, :f, :st)",
                  {{":i", ++id}, {":e", enlace}, {":s", claim}, {":f", inicio}, {":st", estado}});
    };
    tarea(1, t1, "T");
    tarea(1, t3, "P");
    tarea(1, t2, "P");
    tarea(1, t1.addDays(-30), "P", 2); // linked to something else
    ActualizaAgendaSiniestro(1, QDateTime());
    // Of the tasks of claim 1, t1 is finished, and t3 and t2 are pending and were inserted out of
    // order, so the earliest pending one is t2. The task 30 days before t1 would win if the link
    // type were ignored.
    EXPECT_EQ(agenda(1).toDateTime(), t2); // the first unfinished one
    ActualizaAgendaSiniestro(1, t3);
    EXPECT_EQ(agenda(1).toDateTime(), t3); // never earlier than the given date

    tarea(2, t1, "T");
    tarea(2, t2, "T");
    ActualizaAgendaSiniestro(2, QDateTime());
    EXPECT_EQ(agenda(2).toDateTime(), t2); // all finished: the last one
}

TRAMONTA_DB_TEST_SUITE(DominioBD);

TEST(Dominio, RutaDocumento)
{
    QTemporaryDir tmp;
    // DirArchivex is global, so the test puts the old value back at the end.
    const QString antes = DirArchivex;
    DirArchivex = tmp.path();
    // The folder is the year and the day of the year: 5 February is day 31 + 5 = 36.
    const QString carpeta = tmp.path() + "/2021/36";
    // With no file yet, the path comes back without an extension, the number padded to eight
    // digits. The call also creates the folder, as the next check shows.
    EXPECT_EQ(RutaDocumento(42, QDate(2021, 2, 5)), carpeta + "/00000042");
    EXPECT_TRUE(QDir(carpeta).exists());
    for (const char *ext : {".pdf", ".tif", ".xlsx"}) {
        QFile f(carpeta + "/00000042" + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With several files for the same number, the tif is chosen over the pdf and the xlsx.
    EXPECT_EQ(RutaDocumento(42, QDate(2021, 2, 5)), carpeta + "/00000042.tif");
    // Eight digits are a minimum: a longer number is kept whole. 2020 was a leap year, so its last
    // day is 366.
    EXPECT_EQ(RutaDocumento(123456789, QDate(2020, 12, 31)), tmp.path() + "/2020/366/123456789");
    DirArchivex = antes;
}

} // namespace

namespace {

// Keeps one insured object open for editing while RellenaPostal writes into its fields. Two
// provinces with one town each are the places that a postal code can lead to.
class RellenaPostalBD : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        for (const char *t : {"Cliente", "Patrimo", "Poblacio", "Provinci"})
            db().createTable(*db::Catalog::instance().find(QLatin1String(t)));
        db().exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 1)");
        db().exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (8, 'Barcelona', 1)");
        db().exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
                  "VALUES (100, 28, '28001', 'Madrid')");
        db().exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
                  "VALUES (200, 8, '08830', 'Sant Boi')");
        // No province or town here uses 7, so a field that still holds it was left untouched.
        db().exec("INSERT INTO Patrimo (IDPatrimonio, IDPais, IDProvincia, IDPoblacion) "
                  "VALUES (1, 7, 7, 7)");
        tabla = std::make_unique<db::Table>(&db(), QStringLiteral("Patrimo"));
        tabla->Open();
        tabla->Edit();
    }

    void TearDown() override
    {
        // The pointer is empty when SetUp was skipped. The table uses the database, so it has to
        // be released before the base class closes it.
        if (tabla) {
            tabla->Cancel();
            tabla.reset();
        }
        test::DbTest::TearDown();
    }

    // Nothing is posted or cancelled between calls, so within one test each call starts from the
    // values left by the one before.
    std::tuple<int, int, int> rellena(const QString &postal)
    {
        RellenaPostal(*tabla, postal, "IDPais", "IDProvincia", "IDPoblacion");
        return {tabla->FieldByName("IDPais").AsInteger(),
                tabla->FieldByName("IDProvincia").AsInteger(),
                tabla->FieldByName("IDPoblacion").AsInteger()};
    }

    std::unique_ptr<db::Table> tabla;
};

TEST_P(RellenaPostalBD, FromATownWhenNoClientHasTheCode)
{
    // The town with 28001 is number 100; it gives province 28, and the province gives country 1.
    EXPECT_EQ(rellena("28001"), std::make_tuple(1, 28, 100));
    // Five digits found nowhere: the first three.
    EXPECT_EQ(rellena("08899"), std::make_tuple(1, 8, 200));
    // Three digits are enough to search by prefix: 088 finds the town with 08830. The code 08899
    // above ends in the same place after being cut to 088.
    EXPECT_EQ(rellena("088"), std::make_tuple(1, 8, 200));
}

TEST_P(RellenaPostalBD, AClientWithTheCodeComesFirst)
{
    // Country 2, province 3 and town 4 appear in no other table here, so getting them proves that
    // they were copied from the client and not looked up through the towns.
    db().exec("INSERT INTO Cliente (Codigo, Postal, IDPais, Provincia, Poblacion) "
              "VALUES (1, '28001', 2, 3, 4)");
    EXPECT_EQ(rellena("28001"), std::make_tuple(2, 3, 4));
}

TEST_P(RellenaPostalBD, ShortOrUnknownCodes)
{
    EXPECT_EQ(rellena("28"), std::make_tuple(7, 7, 7)); // too short: nothing changes
    // A code long enough to search but found nowhere clears the three fields, so no remains of the
    // former address stay beside the new code.
    EXPECT_EQ(rellena("99999"), std::make_tuple(0, 0, 0));
    // The code is matched literally: no wildcards.
    tabla->FieldByName("IDPais").SetAsInteger(5);
    // As a pattern, 28% would match 28001 and bring back town 100.
    EXPECT_EQ(rellena("28%"), std::make_tuple(0, 0, 0));
    // The earlier call left zeros, so the country is set again to show that the next one clears it
    // too.
    tabla->FieldByName("IDPais").SetAsInteger(5);
    EXPECT_EQ(rellena("2_0%1"), std::make_tuple(0, 0, 0));
    EXPECT_EQ(rellena("O'Donnell"), std::make_tuple(0, 0, 0));
}

TRAMONTA_DB_TEST_SUITE(RellenaPostalBD);

} // namespace
