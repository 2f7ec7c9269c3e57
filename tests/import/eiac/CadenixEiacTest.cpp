// The EIAC reader against a real data directory: both check passes with their work rows and
// incidents, the parties found again on a later import, mandates, and the product and
// guarantee rows of a policy.

#include "import/eiac/CadenixEiac.h"
#include "DatosEiac.h"
#include "core/DApp.h"
#include "import/CadenixTablas.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/PagedUnits.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/QtPrint.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// The check passes take the insurer as text, so calls use QString::number(kCia). The expected
// messages spell out "compañía nº 12", so another value here breaks those literals.
constexpr int kCia = 12;

// Each test gets a fresh fixture, so a reader starts without anything an earlier test left in it.
// The tests seed or import rows, run the reader, and then judge it by the rows in the two
// databases rather than by its inner state.
class CadenixEiacTest : public test::EiacTest
{
protected:
    void SetUp() override
    {
        test::EiacTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, and a skip does the
        // same. Without this check the lines below would ask for app() after a setup that did not
        // finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The reader gets pointers to the application's own databases, so the tests see its rows
        // through base() and DBTemp() directly. The tblCadenix work tables are read from the
        // temporary one, clients, policies and products from the other.
        lector.Entorno.base = &app().Base();
        lector.Entorno.tmp = &app().DBTemp();
    }

    QVariant valor(const QString &sql, const db::Params &p = {}) { return base().scalar(sql, p); }
    // The path is the same on each call, so a test should not count on an earlier file once it has
    // asked for another.
    QString fichero(const QString &objetos)
    {
        return test::FicheroEiac(dirDatos() + "/eiac.xml", test::ProcesosEiac(objetos));
    }

    TCadenixEiac lector;
};

// A policy and a receipt with no more than the import needs: their numbers and dates.
QString poliza(const QString &numero)
{
    // The number goes into the XML unescaped. Tests rely on that: passing "<a/>" puts an element
    // where the reader expects plain text, which makes the record unreadable.
    return QStringLiteral("<Poliza><DatosPoliza><IdPoliza>%1</IdPoliza></DatosPoliza><Fechas>"
                          "<FechaEfectoInicial>2025-01-01</FechaEfectoInicial><FechaEfectoActual>"
                          "2025-01-01</FechaEfectoActual><FechaVencimiento>2026-01-01"
                          "</FechaVencimiento></Fechas></Poliza>")
        .arg(numero);
}

// The default "-" leaves the IdAplicacion element out altogether, while "0" or "x" writes it with
// that text. This keeps a missing application apart from one that is present but zero or not a
// number.
QString recibo(const QString &poliza, const QString &recibo, const QString &aplica = "-")
{
    // The three-argument arg() replaces all markers in one pass, so a percent sign inside a value
    // is not taken for a later marker.
    return QStringLiteral("<Recibo><DatosPoliza><IdPoliza>%1</IdPoliza>%2</DatosPoliza>"
                          "<DatosRecibo><IdRecibo>%3</IdRecibo><Fechas><FechaEfectoActual>"
                          "2025-01-01</FechaEfectoActual><FechaVencimiento>2026-01-01"
                          "</FechaVencimiento></Fechas></DatosRecibo></Recibo>")
        .arg(poliza,
             aplica == "-" ? QString()
                           : QStringLiteral("<IdAplicacion>%1</IdAplicacion>").arg(aplica),
             recibo);
}

TEST_P(CadenixEiacTest, PasadasDeComprobacion)
{
    test::DatosRecibos d;
    d.compania({.codigo = kCia});
    const int ramo = d.producto({.compania = kCia});
    const int p100 = d.poliza({.poliza = "100", .compania = kCia, .ramo = ramo});
    const int p200 = d.poliza({.poliza = "200/12", .compania = kCia, .ramo = ramo});
    const int r = d.recibo({.poliza = p100});
    // The fourth receipt in the file bears this same number, R-9, and so must be refused as
    // already present even though its policy exists.
    base().exec("UPDATE Recibo SET RecCia = 'R-9' WHERE Codigo = ?", {{QString(), r}});

    const QString largo = QStringLiteral("1234567890ABCDEFGHIJ"); // 20 characters
    // Places among the objects count from 1 and include the unknown element: 0100 is 1, 555 is 2,
    // Otro is 3, the long policy 4, and the receipts R-1, R-2, R-3 and R-9 are 5 to 8. The
    // incidents below quote these places, so inserting an object shifts them.
    const QString ruta = fichero(poliza("0100") + poliza("555") + "<Otro/>" + poliza(largo) +
                                 recibo("100", "R-1", "0") + recibo("200", "R-2", "12") +
                                 recibo("300", "R-3") + recibo("100", "R-9", "x"));
    QProgressBar barra;
    lector.Entorno.barra = &barra;

    lector.ComprobarPolizas(ruta, QString::number(kCia));
    EXPECT_EQ(barra.value(), 3); // policies only
    const db::ResultSet pol = app().DBTemp().select(
        "SELECT id, Correcto, PolCia, Aplica, FecAlta FROM tblCadenixPoliza ORDER BY id");
    ASSERT_EQ(pol.rows.size(), 3);
    EXPECT_FALSE(pol.rows[0].value(1).toBool()); // 0100 is policy 100
    EXPECT_TRUE(pol.rows[1].value(1).toBool());
    // The work row keeps only the first 18 of the 20 characters. Its row therefore cannot match
    // the whole number when PolizaAceptada looks for it.
    EXPECT_EQ(pol.rows[2].value(2).toString(), largo.left(18));
    // The import looks a policy up by its whole number: a longer one is not found.
    EXPECT_TRUE(lector.PolizaAceptada("555"));
    EXPECT_FALSE(lector.PolizaAceptada(largo));
    // This policy does have a work row, but one marked as not correct, so a row alone does not
    // make a policy accepted.
    EXPECT_FALSE(lector.PolizaAceptada("0100"));

    lector.ComprobarRecibos(ruta, QString::number(kCia));
    EXPECT_EQ(barra.value(), 8); // every child of Objetos
    // Sorting by receipt number gives R-1, R-2, R-3, R-9, which here is also the order in the
    // file.
    const db::ResultSet rec = app().DBTemp().select(
        "SELECT IDPoliza, PolCia, Aplica, RecCia FROM tblCadenixRecibo ORDER BY RecCia");
    ASSERT_EQ(rec.rows.size(), 4);
    EXPECT_EQ(rec.rows[0].value(0).toInt(), p100); // application 0 left out
    EXPECT_EQ(rec.rows[0].value(1).toString(), "100");
    // The application is left out of the policy number looked up, but the work row still records
    // the "0" that the file gave.
    EXPECT_EQ(rec.rows[0].value(2).toString(), "0");
    EXPECT_EQ(rec.rows[1].value(0).toInt(), p200); // "200" + "/12"
    EXPECT_EQ(rec.rows[1].value(1).toString(), "200/12");
    EXPECT_EQ(rec.rows[2].value(0).toInt(), 0); // policy 300 missing
    // A zero policy code marks a receipt that will not be imported, whatever the cause: R-3 lacks
    // its policy, while R-9 has one. The application "x" is not joined to the number either, so
    // PolCia stays "100" and not "100/x".
    EXPECT_EQ(rec.rows[3].value(0).toInt(), 0); // receipt already there
    EXPECT_EQ(rec.rows[3].value(1).toString(), "100");

    // The table holds the incidents of both passes: one from the policies and two from the
    // receipts. The receipt pass must therefore leave the earlier policy incident in place.
    const db::ResultSet inc = app().DBTemp().select(
        "SELECT Tipo, Referencia, Mensaje, Registro, Ubicacion FROM tblCadenixInforme ORDER BY "
        "Tipo, Referencia");
    ASSERT_EQ(inc.rows.size(), 3);
    EXPECT_EQ(inc.rows[0].value(0).toInt(), 4);
    // Each names its place among the objects and its line, beside its message.
    EXPECT_EQ(inc.rows[0].value(2).toString(),
              QString::fromUtf8("Póliza nº 0100 compañía nº 12 ya existe."));
    EXPECT_EQ(inc.rows[0].value(4).toString(), QString::fromUtf8("Registro 1, línea 2"));
    // Registro holds the work row as lines of name=value, and a false Correcto is written with
    // nothing after the equals sign. The split accepts either kind of line ending.
    EXPECT_EQ(inc.rows[0].value(3).toString().split(QRegularExpression("\\r?\\n")).first(),
              "Correcto=");
    EXPECT_EQ(inc.rows[1].value(2).toString(),
              QString::fromUtf8("Póliza nº 300 compañía nº 12 no encontrada."));
    EXPECT_EQ(inc.rows[1].value(4).toString(), QString::fromUtf8("Registro 7, línea 2"));
    // Only the opening of this message is compared, so what follows it may change without breaking
    // the test.
    EXPECT_TRUE(inc.rows[2].value(2).toString().startsWith(
        QString::fromUtf8("Recibo nº R-9 ya existe en compañía nº 12 y no será importado.")));
    EXPECT_EQ(inc.rows[2].value(4).toString(), QString::fromUtf8("Registro 8, línea 2"));
    EXPECT_TRUE(inc.rows[2].value(3).toString().contains("Aplica=x"));
}

// The same receipt twice in one file is accepted once.
TEST_P(CadenixEiacTest, SameReceiptTwiceInAFileIsAcceptedOnce)
{
    test::DatosRecibos d;
    d.compania({.codigo = kCia});
    const int ramo = d.producto({.compania = kCia});
    const int p100 = d.poliza({.poliza = "100", .compania = kCia, .ramo = ramo});
    // No receipt is seeded in the data directory, so the second R-1 can only be refused because
    // the pass remembers the numbers it has already met in this file.
    lector.ComprobarRecibos(fichero(recibo("100", "R-1") + recibo("100", "R-1")),
                            QString::number(kCia));
    // Both receipts get a work row. Descending order puts the accepted one first, since a real
    // policy code is above the zero of the refused one.
    const db::ResultSet rec =
        app().DBTemp().select("SELECT IDPoliza FROM tblCadenixRecibo ORDER BY IDPoliza DESC");
    ASSERT_EQ(rec.rows.size(), 2);
    EXPECT_EQ(rec.rows[0].value(0).toInt(), p100);
    EXPECT_EQ(rec.rows[1].value(0).toInt(), 0);
    EXPECT_EQ(app().DBTemp().scalar("SELECT Mensaje FROM tblCadenixInforme").toString(),
              QString::fromUtf8("Recibo nº R-1 repetido en el fichero (ya leído en registro 1, "
                                "línea 2) y no será importado de nuevo."));
    EXPECT_EQ(app().DBTemp().scalar("SELECT Ubicacion FROM tblCadenixInforme").toString(),
              QString::fromUtf8("Registro 2, línea 2"));
}

// The check passes read the data directory in transactions of a page of records. Each page
// must find what the first did, and no pass, whole or broken off, may leave one open (the
// other programs could not write).
TEST_P(CadenixEiacTest, ChecksReadInPagesAndLeaveNoTransactionOpen)
{
    test::DatosRecibos d;
    d.compania({.codigo = kCia});
    const int ramo = d.producto({.compania = kCia});
    const int p100 = d.poliza({.poliza = "100", .compania = kCia, .ramo = ramo});
    // Two full pages and one record more make a pass cross a page boundary twice. The policy check
    // below also needs number 100 to be among 1 to n, which holds for a page size of 50 or more: 2
    // * 50 + 1 is 101, while 2 * 49 + 1 is only 99.
    const int n = 2 * db::PagedUnits::kPerPage + 1;
    QString objetos;
    // Receipts and policies alternate, so each pass has to step over records of the other kind on
    // every page.
    for (int i = 1; i <= n; ++i)
        objetos += recibo("100", QStringLiteral("R-%1").arg(i)) + poliza(QString::number(i));
    lector.ComprobarPolizas(fichero(objetos), QString::number(kCia));
    EXPECT_FALSE(base().inTransaction());
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixPoliza WHERE Correcto = ?",
                                    {{QString(), false}}),
              1); // only 100 is there already
    // All n receipts belong to policy 100, so a lookup that stopped working after the first page
    // would show up as a count below n.
    lector.ComprobarRecibos(fichero(objetos), QString::number(kCia));
    EXPECT_FALSE(base().inTransaction());
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo WHERE IDPoliza = ?",
                                    {{QString(), p100}}),
              n);

    // Broken off past the first page: the rows before stay, and nothing is left open.
    EXPECT_THROW(
        lector.ComprobarRecibos(fichero(objetos + recibo("<a/>", "R-0")), QString::number(kCia)),
        db::Error);
    EXPECT_FALSE(base().inTransaction());
    // The complete pass before this one also left n rows. Finding n and not 2n shows that a pass
    // starts by clearing the work table, and that the unreadable last receipt added no row.
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), n);
}

TEST_P(CadenixEiacTest, ComprobacionDeFicheroMalFormado)
{
    const QString ruta = dirDatos() + "/malo.xml";
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ProcesosEIAC><Objetos><Poliza></Objetos>");
    // Closing flushes the buffered bytes to disk; the reader opens the file by its path and could
    // otherwise find it empty.
    f.close();
    EXPECT_THROW(lector.ComprobarPolizas(ruta, QString::number(kCia)), db::Error);
    // A record whose number holds elements ends the pass, naming it; the rows read before it
    // stay.
    const QString otra = fichero(poliza("1") + poliza("<a/>") + poliza("3"));
    // EXPECT_THROW would check only the type of the error. Catching it by hand lets the test
    // compare the text, and ADD_FAILURE reports the case where nothing was thrown.
    try {
        lector.ComprobarPolizas(otra, QString::number(kCia));
        ADD_FAILURE() << "sin error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Registro 2, línea 2: Element does not contain a single text node");
    }
    // Only policy 1 is left: the second record broke the pass and the third was never reached.
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixPoliza").toInt(), 1);
}

// The markers are, in order, the identity number, first surname, given name, street and town. The
// text holds accented letters as UTF-8 bytes, so it must go through QString::fromUtf8 before arg()
// is applied.
const char *kTomador =
    "<Tomador><PersonaFisica><IdPersona>%1</IdPersona><Apellido1>%2</Apellido1>"
    "<Apellido2>Núñez</Apellido2><Nombre>%3</Nombre><Sexo>MU</Sexo><EstadoCivil>VI</EstadoCivil>"
    "<FechaNacimiento>1970-05-02</FechaNacimiento><Domicilio><ClaseVia>CL</ClaseVia>"
    "<NombreVia>%4</NombreVia><OtrosDatosVia>3</OtrosDatosVia><CodigoPostal>28001</CodigoPostal>"
    "<Provincia>28</Provincia><Poblacion>%5</Poblacion></Domicilio></PersonaFisica></Tomador>";

TEST_P(CadenixEiacTest, PersonasEncontradasDeNuevo)
{
    // The reference data of a new data directory: Spain, its provinces and their capitals.
    const int paises = cuenta("tblPais"), poblaciones = cuenta("Poblacio");
    const QDate alta(2025, 3, 1);
    auto tomador = [&](const char *nif, const char *ape, const char *nombre, const char *via,
                       const char *pueblo) {
        return test::XmlEiac(QString::fromUtf8(kTomador).arg(
            QString::fromUtf8(nif), QString::fromUtf8(ape), QString::fromUtf8(nombre),
            QString::fromUtf8(via), QString::fromUtf8(pueblo)));
    };
    // The number ends in a small z here and a capital Z in the second import, so that finding the
    // client again depends on ignoring case.
    const auto t1 = tomador("12345678z", "Álvarez", "María", "Mayor", "Alcalá de Henares");
    const int c = lector.ImportarPersona(t1.raiz(), alta);
    ASSERT_GT(c, 0);
    const db::ResultSet rs = base().select(
        "SELECT Nif, Apellidos, Nombre, Cliente, Direccion, Postal, IDPais, Provincia, Poblacion, "
        "IDTipo, PerFisJur, Sexo, Estado, FechaNac, Fecha, IDNacionalidad FROM Cliente WHERE "
        "Codigo = ?",
        {{QString(), c}});
    ASSERT_EQ(rs.rows.size(), 1);
    const auto &f = rs.rows[0];
    EXPECT_EQ(f.value(1).toString(), QString::fromUtf8("Álvarez Núñez"));
    EXPECT_EQ(f.value(3).toString(), QString::fromUtf8("Álvarez Núñez, María"));
    // The street type, street name and remaining address data are joined with single spaces.
    EXPECT_EQ(f.value(4).toString(), "CL Mayor 3");
    // The XML names no country, and the client is still given Spain. The unchanged count of
    // tblPais shows that the existing row was found and no second one added.
    EXPECT_EQ(f.value(6).toInt(), lector.BuscarPais(QString::fromUtf8("ESPAÑA")));
    EXPECT_EQ(cuenta("tblPais"), paises);
    EXPECT_EQ(f.value(7).toInt(), 28);
    EXPECT_EQ(f.value(9).toInt(), 17);
    EXPECT_EQ(f.value(10).toInt(), 1);
    EXPECT_EQ(f.value(11).toString(), "M");
    EXPECT_EQ(f.value(12).toString(), "V");
    EXPECT_EQ(f.value(13).toDate(), QDate(1970, 5, 2));
    EXPECT_EQ(f.value(14).toDate(), alta);
    // Without a nationality in the file, the client gets the same country as in the address.
    EXPECT_EQ(f.value(15).toInt(), f.value(6).toInt());

    // A later import, by a new reader, finds the client and the town again in another case;
    // the client is left as it was.
    TCadenixEiac otro;
    // Copying Entorno gives the new reader the same databases but nothing that the first one may
    // have remembered, so each match has to come from the stored rows.
    otro.Entorno = lector.Entorno;
    const auto t2 = tomador("12345678Z", "ÁLVAREZ", "Otra", "Menor", "ALCALÁ DE HENARES");
    EXPECT_EQ(otro.ImportarPersona(t2.raiz(), alta), c);
    EXPECT_EQ(otro.BuscarPoblacion(28, QString::fromUtf8("alcalá de henares")), f.value(8).toInt());
    EXPECT_EQ(valor("SELECT Direccion FROM Cliente WHERE Codigo = ?", {{QString(), c}}).toString(),
              "CL Mayor 3");
    EXPECT_EQ(cuenta("Cliente"), 1);
    // The first import added the town once and the two other spellings added nothing. This count
    // has to be taken before the lookups below, which ask for towns not yet stored.
    EXPECT_EQ(cuenta("Poblacio"), poblaciones + 1);

    // Towns agree on their first 35 characters; unknown provinces are 0, nothing added.
    const QString largo = QString(35, 'a');
    // The two names differ only in their 36th character, beyond the part that is compared, so both
    // lookups must give the same code.
    EXPECT_EQ(otro.BuscarPoblacion(0, largo + "X"), otro.BuscarPoblacion(0, largo + "Y"));
    EXPECT_EQ(otro.BuscarProvincia(f.value(6).toInt(), "99"), 0);
    // Provinces are found by number, as with 28 above. A name gives 0 even when it is that of a
    // real province.
    EXPECT_EQ(otro.BuscarProvincia(f.value(6).toInt(), "Madrid"), 0);
    // An empty country name is accepted and must lead to the same code each time, not to a new row
    // per call.
    EXPECT_EQ(otro.BuscarPais(""), otro.BuscarPais(""));
}

// An identity number of "NO" stands for no number. A natural person with it yields no client,
// while a company does get one; an empty number or an empty policyholder yields 0 for both kinds.
TEST_P(CadenixEiacTest, ReglaDelNo)
{
    const QDate alta(2025, 3, 1);
    struct Caso
    {
        const char *xml;
        bool cliente;
    };
    const Caso casos[] = {
        {"<Tomador><PersonaFisica><IdPersona>NO</IdPersona></PersonaFisica></Tomador>", false},
        {"<Tomador><PersonaFisica><IdPersona/></PersonaFisica></Tomador>", false},
        {"<Tomador><PersonaJuridica><IdPersona/></PersonaJuridica></Tomador>", false},
        {"<Tomador/>", false},
        {"<Tomador><PersonaJuridica><IdPersona>NO</IdPersona><RazonSocial>Talleres Sur "
         "S.L.</RazonSocial></PersonaJuridica></Tomador>",
         true},
        {"<Tomador><PersonaJuridica><IdPersona>NO</IdPersona><RazonSocial>Otra "
         "S.A.</RazonSocial></PersonaJuridica></Tomador>",
         true},
    };
    int juridica = 0;
    for (const Caso &c : casos) {
        const test::XmlEiac x(QString::fromUtf8(c.xml));
        const int codigo = lector.ImportarPersona(x.raiz(), alta);
        EXPECT_EQ(codigo != 0, c.cliente) << c.xml;
        if (c.cliente) {
            if (!juridica)
                juridica = codigo;
            // The two companies have different names but share the number "NO", and the number is
            // what identifies a client. The second one therefore returns the code of the first.
            EXPECT_EQ(codigo, juridica); // every company without a number is one client
        }
    }
    EXPECT_EQ(cuenta("Cliente"), 1);
    const db::ResultSet rs =
        base().select("SELECT Nif, Cliente, IDTipo, PerFisJur, Sexo, Estado FROM Cliente");
    EXPECT_EQ(rs.rows[0].value(0).toString(), "NO");
    // The shared client keeps the name of the company that created it; "Otra S.A." does not
    // replace it.
    EXPECT_EQ(rs.rows[0].value(1).toString(), "Talleres Sur S.L.");
    // Companies get type 37 and person kind 2, where the natural person in the test above got 17
    // and 1.
    EXPECT_EQ(rs.rows[0].value(2).toInt(), 37);
    EXPECT_EQ(rs.rows[0].value(3).toInt(), 2);
    EXPECT_EQ(rs.rows[0].value(4).toString(), "N");
}

TEST_P(CadenixEiacTest, ConductoresYMandatos)
{
    const QDate alta(2025, 3, 1);
    // The driver's personal data sit in DatosConductor, one level below the licence data. The
    // empty second surname, the sex code XX and the missing marital status are there to test
    // values that cannot be taken over.
    const test::XmlEiac conductor(QString::fromUtf8(
        "<Conductor><ClaseConductor>HA</ClaseConductor><FechaPermiso>1995-06-01</FechaPermiso>"
        "<TipoPermiso>B</TipoPermiso><DatosConductor><IdPersona>X1</IdPersona>"
        "<Apellido1>Ruiz</Apellido1><Apellido2/><Nombre>Luis</Nombre><Sexo>XX</Sexo>"
        "<Domicilio><NombreVia>Sol</NombreVia></Domicilio></DatosConductor></Conductor>"));
    const int c = lector.ImportarConductor(conductor.raiz(), alta);
    const db::ResultSet rs = base().select(
        "SELECT Cliente, Sexo, Estado, FechaCar, TipoCarnet, Provincia, Poblacion FROM Cliente "
        "WHERE Codigo = ?",
        {{QString(), c}});
    ASSERT_EQ(rs.rows.size(), 1);
    // The two spaces after the comma are part of the stored name. The same exact text is expected
    // again after the second import and as the holder of the mandate.
    EXPECT_EQ(rs.rows[0].value(0).toString(), "Ruiz,  Luis");
    // An unknown sex code is stored as null, as is a marital status that the file does not give.
    EXPECT_TRUE(rs.rows[0].value(1).isNull());
    EXPECT_TRUE(rs.rows[0].value(2).isNull());
    EXPECT_EQ(rs.rows[0].value(3).toDate(), QDate(1995, 6, 1));
    EXPECT_EQ(rs.rows[0].value(4).toString(), "B");
    EXPECT_TRUE(rs.rows[0].value(5).isNull()); // the address names no province

    // An existing client keeps his name and gets the new licence data.
    const test::XmlEiac otra(QString::fromUtf8(
        "<Conductor><FechaPermiso>2001-01-02</FechaPermiso><DatosConductor><IdPersona>x1"
        "</IdPersona><Apellido1>Otro</Apellido1></DatosConductor></Conductor>"));
    // The number matches in another case, so the same client comes back. Unlike ImportarPersona,
    // which leaves a known client untouched, this call overwrites his licence date while ignoring
    // the new surname.
    EXPECT_EQ(lector.ImportarConductor(otra.raiz(), alta), c);
    EXPECT_EQ(valor("SELECT FechaCar FROM Cliente WHERE Codigo = ?", {{QString(), c}}).toDate(),
              QDate(2001, 1, 2));
    EXPECT_EQ(valor("SELECT Cliente FROM Cliente WHERE Codigo = ?", {{QString(), c}}).toString(),
              "Ruiz,  Luis");

    // Mandates: by client and account; without a holder the client's own data.
    const test::XmlEiac cuenta1(QString::fromUtf8(
        "<DatosCuentaCorriente><IBAN>ES7620770024003102575766</IBAN><Entidad>2077</Entidad>"
        "</DatosCuentaCorriente>"));
    const int m = lector.ImportarMandato(cuenta1.raiz(), c);
    ASSERT_GT(m, 0);
    // Importing the same account for the same client again returns the existing mandate and does
    // not add one.
    EXPECT_EQ(lector.ImportarMandato(cuenta1.raiz(), c), m);
    const db::ResultSet man = base().select(
        "SELECT Nif, Titular, ClienteMandato, Entidad, FechaMandato, IDTipoMandato FROM CliMan "
        "WHERE IDClienteMandato = ?",
        {{QString(), m}});
    EXPECT_EQ(man.rows[0].value(0).toString(), "X1");
    EXPECT_EQ(man.rows[0].value(1).toString(), "Ruiz,  Luis");
    EXPECT_EQ(man.rows[0].value(2).toString(), "ES7620770024003102575766 IBAN");
    EXPECT_EQ(man.rows[0].value(3).toInt(), 2077);
    // ImportarMandato is given no date, yet the mandate bears the one with which its client was
    // registered.
    EXPECT_EQ(man.rows[0].value(4).toDate(), alta);
    EXPECT_EQ(man.rows[0].value(5).toInt(), 5);
    // This is the same IBAN as before, now with a holder of its own and for another client. Since
    // a mandate is identified by client and account together, it must become a second one.
    const test::XmlEiac cuenta2(QString::fromUtf8(
        "<DatosCuentaCorriente><IBAN>ES7620770024003102575766</IBAN><Titular><PersonaFisica>"
        "<IdPersona>Y2</IdPersona><Nombre>Ana</Nombre><Apellido1>Gil</Apellido1><Apellido2>Paz"
        "</Apellido2></PersonaFisica></Titular></DatosCuentaCorriente>"));
    // The root is called T here, so the reader goes by the person element inside and not by the
    // name around it. The temporary document lives until the end of the whole statement, which
    // covers the call that reads it.
    const int otroCliente = lector.ImportarPersona(
        test::XmlEiac("<T><PersonaJuridica><IdPersona>B1</IdPersona></PersonaJuridica></T>").raiz(),
        alta);
    const int m2 = lector.ImportarMandato(cuenta2.raiz(), otroCliente);
    EXPECT_NE(m2, m);
    // The holder's name is written given name first and without a comma, unlike the client's own
    // name, which is surname first.
    EXPECT_EQ(valor("SELECT Titular FROM CliMan WHERE IDClienteMandato = ?", {{QString(), m2}})
                  .toString(),
              "Ana Gil Paz");
    // No mandate for a policy without a policyholder.
    EXPECT_EQ(lector.ImportarMandato(cuenta1.raiz(), 0), 0);
    EXPECT_EQ(cuenta("CliMan"), 2);
}

TEST_P(CadenixEiacTest, RamoYGarantias)
{
    test::DatosRecibos d;
    d.compania({.codigo = kCia});
    d.compania({.codigo = 13});
    // The last argument defaults to the main insurer, so only the call that tests another one has
    // to name it.
    auto ramo = [&](const char *entidad, const char *modalidad, const char *dgs,
                    const QString &cia = QString::number(kCia)) {
        const test::XmlEiac x(QStringLiteral("<DatosRamo><RamoEntidad>%1</RamoEntidad>"
                                             "<ModalidadRamo>%2</ModalidadRamo>"
                                             "<DescripcionModalidad/><DescripcionRamo>Autos"
                                             "</DescripcionRamo><RamoDGS>%3</RamoDGS></DatosRamo>")
                                  .arg(entidad, modalidad, dgs));
        return lector.BuscarRamo(x.raiz(), cia);
    };
    const int r1 = ramo("ab", "01", "241");
    // The call also passes a different RamoDGS, 200, and still finds r1: a product is identified
    // by its entity and modality codes alone.
    EXPECT_EQ(ramo("AB", "01", "200", "13"), r1); // any insurer's product, any case
    // Without either code there is nothing to identify a product by, so the result is 0 even
    // though a RamoDGS is given.
    EXPECT_EQ(ramo("", "", "241"), 0);
    // The leading space is deliberate: "241" gives type A, but " 241" is not recognised as the
    // same code and ends up as type D below.
    const int r2 = ramo("CD", "02", " 241");
    EXPECT_EQ(valor("SELECT Tipo FROM Ramo WHERE Codigo = ?", {{QString(), r1}}).toString(), "A");
    EXPECT_EQ(valor("SELECT Tipo FROM Ramo WHERE Codigo = ?", {{QString(), r2}}).toString(), "D");
    // The description of the modality is empty in the XML, so the product takes its name from
    // DescripcionRamo.
    EXPECT_EQ(valor("SELECT Ramo FROM Ramo WHERE Codigo = ?", {{QString(), r1}}).toString(),
              "Autos");

    // The three covers of the first risk try a plain capital, a zero capital with an unreadable
    // start date, and an excess on a guarantee repeated in capitals. The second risk has one
    // cover, "Otra", which must leave no trace: three rows and two guarantees are expected.
    const test::XmlEiac riesgos(QString::fromUtf8(
        "<DatosRiesgos><Riesgo><DatosCoberturas>"
        "<Cobertura><DescripcionCobertura>Incendio</DescripcionCobertura>"
        "<CapitalAsegurado>150000.00</CapitalAsegurado><FechaInicio>2025-04-01</FechaInicio>"
        "<FechaFin>2026-04-01</FechaFin></Cobertura>"
        "<Cobertura><DescripcionCobertura>Robo</DescripcionCobertura>"
        "<CapitalAsegurado>0</CapitalAsegurado><FechaInicio>mal</FechaInicio></Cobertura>"
        "<Cobertura><DescripcionCobertura>INCENDIO</DescripcionCobertura>"
        "<CapitalAsegurado>1000</CapitalAsegurado><FechaInicio/>"
        "<DatosFranquicias><ValorExacto>300.5</ValorExacto></DatosFranquicias></Cobertura>"
        "</DatosCoberturas></Riesgo><Riesgo><DatosCoberturas><Cobertura><DescripcionCobertura>"
        "Otra</DescripcionCobertura></Cobertura></DatosCoberturas></Riesgo></DatosRiesgos>"));
    const QDate alta(2025, 3, 1);
    lector.GrabarCoberturas(riesgos.raiz().Hijos(), 77, r1, alta);
    // Writing the same covers for a second policy must reuse the guarantees and their links to the
    // product, which is what the two counts of 2 at the end check.
    lector.GrabarCoberturas(riesgos.raiz().Hijos(), 78, r1, alta);
    // Sorting by the row code returns the covers in the order they were written, so each row can
    // be matched to its place in the XML.
    const db::ResultSet g = base().select(
        "SELECT p.Valor, p.FechaInicio, p.FechaFin, g.Garantia, g.Capital FROM PolGar p, "
        "Garantia g WHERE g.Codigo = p.Garantia AND p.Poliza = 77 ORDER BY p.Codigo");
    ASSERT_EQ(g.rows.size(), 3);
    // Amounts are stored as text with a decimal comma and the euro sign, keeping the decimals of
    // the file: 150000.00 becomes "150000,00€" and 300.5 becomes "300,5€".
    EXPECT_EQ(g.rows[0].value(0).toString(), QString::fromUtf8("150000,00€"));
    EXPECT_EQ(g.rows[0].value(1).toDate(), QDate(2025, 4, 1));
    EXPECT_EQ(g.rows[0].value(2).toDate(), QDate(2026, 4, 1));
    // A capital of 0 is stored as null, not as "0€", and its guarantee is marked as having no
    // capital.
    EXPECT_TRUE(g.rows[1].value(0).isNull());
    // A start date that cannot be read falls back to the registration date passed in.
    EXPECT_EQ(g.rows[1].value(1).toDate(), alta);
    EXPECT_FALSE(g.rows[1].value(4).toBool());
    // When a cover has an excess, that amount is stored in place of its capital, here 300.5 and
    // not 1000.
    EXPECT_EQ(g.rows[2].value(0).toString(), QString::fromUtf8("300,5€")); // the excess
    EXPECT_EQ(g.rows[2].value(3).toString(), "Incendio"); // one guarantee for both cases
    EXPECT_TRUE(g.rows[2].value(4).toBool());
    EXPECT_EQ(cuenta("Garantia"), 2);
    EXPECT_EQ(cuenta("RamGar"), 2);

    const test::XmlEiac malFin(QString::fromUtf8(
        "<DatosRiesgos><Riesgo><DatosCoberturas><Cobertura><DescripcionCobertura>Robo"
        "</DescripcionCobertura><FechaFin>2026-13-01</FechaFin></Cobertura></DatosCoberturas>"
        "</Riesgo></DatosRiesgos>"));
    // Month 13 makes the end date invalid. Unlike a bad start date, which is replaced, this raises
    // an error, and the count below shows that no row of the cover stays behind.
    EXPECT_THROW(lector.GrabarCoberturas(malFin.raiz().Hijos(), 79, r1, alta), db::Error);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PolGar WHERE Poliza = 79").toInt(), 0);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters. This has to
// stay inside the unnamed namespace, where the fixture is declared.
TRAMONTA_APP_TEST_SUITE(CadenixEiacTest);

} // namespace
