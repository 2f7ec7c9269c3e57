// The EIAC import passes end to end on a real data directory: every risk class once, objects
// found again by a later file, policies with drivers, a replaced policy and guarantees,
// receipts with each commission case, and a second import of the same file adding nothing.

#include "DatosEiac.h"
#include "core/DApp.h"
#include "import/CadenixTablas.h"
#include "import/eiac/CadenixEiac.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/QtPrint.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// Runs TCadenixEiac over XML files written to the test data directory and checks what it leaves in
// two databases: the main one, with policies, clients, objects, mandates and receipts, and the
// temporary one, with the incidents of the check. Small builders return one policy or receipt as
// text, and the tests join them, sometimes after replacing a fragment, into a file. The check has
// to run before the import, because a record it refuses is one the import skips. Tests that expect
// an exception from the import rewrite the file between the two passes, so that the check still
// sees good data. The period and year rules are tested apart, with no database.
constexpr int kCia = 12;
// Serves both as the reader's Entorno.codigoMediador and as the code of the subagent one test
// records, so the collector expected for a policy with no collection data is this same number.
constexpr int kMediador = 1;

// Holds what the database tests share: the insurer they import for, a two-pass import and two
// readers of single columns. The tests read results back through SQL and not through the reader,
// so a wrong value in memory cannot hide a wrong row.
class CadenixEiacImportacionTest : public test::EiacTest
{
protected:
    void SetUp() override
    {
        test::EiacTest::SetUp();
        // GTEST_SKIP or a fatal failure in the base set-up returns from that function alone.
        // Without this test the lines below would go on and use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Created here and not as a plain member, since a member would be built before the base
        // set-up has run.
        d = std::make_unique<test::DatosRecibos>();
        // The 19 matters later: a receipt without commission is expected to take it as its
        // withholding rate.
        d->compania({.codigo = kCia, .retencion = 19});
    }

    // Checks and imports the file's policies and receipts with a reader of each phase.
    void importa(const QString &objetos, const QString &nombre = "eiac.xml")
    {
        // Check and import get the same path, so both read the same content unless a test writes
        // the file again between them.
        const QString ruta =
            test::FicheroEiac(dirDatos() + "/" + nombre, test::ProcesosEiac(objetos));
        // Check first, import second, with a new reader on each turn. A refusal found by the first
        // reader therefore has to reach the second one from outside the object, which the tests
        // with wrong values depend on: their records are skipped by a reader that never checked
        // them.
        for (const bool comprueba : {true, false}) {
            TCadenixEiac l;
            l.Entorno.base = &base();
            l.Entorno.tmp = &app().DBTemp();
            l.Entorno.codigoMediador = kMediador;
            if (comprueba) {
                // Both calls read the whole file, one for its policies and one for its receipts. A
                // file with one kind only is fine: the other call adds no incident and no row.
                l.ComprobarPolizas(ruta, QString::number(kCia));
                l.ComprobarRecibos(ruta, QString::number(kCia));
            } else {
                // A fixed date in place of today's keeps whatever is derived from it the same on
                // any day the test runs. Policies go in before receipts, as a receipt needs its
                // policy recorded.
                l.ImportarPolizas(ruta, QString::number(kCia), QDate(2025, 6, 1));
                l.ImportarRecibos(ruta, QString::number(kCia), QDate(2025, 6, 1));
            }
        }
    }
    // Reads one column of a policy by its stored number, which for a policy with an application is
    // "P1/2" and not "P1". The column name is spliced in because SQL cannot bind one; the number
    // is bound. With no such policy the result is an invalid QVariant, while an empty column gives
    // a null one.
    QVariant poliza(const QString &numero, const QString &campo)
    {
        return base().scalar(QStringLiteral("SELECT %1 FROM Poliza WHERE Poliza = ?").arg(campo),
                             {{QString(), numero}});
    }
    // Reads one column of the insured object a policy points at. The join goes through the
    // policy's IDPatrimonio, so a policy with no object gives no value and the expected text then
    // fails to match.
    QVariant objeto(const QString &numero, const QString &campo)
    {
        return base().scalar(QStringLiteral("SELECT p.%1 FROM Patrimo p, Poliza q WHERE "
                                            "q.IDPatrimonio = p.IDPatrimonio AND q.Poliza = ?")
                                 .arg(campo),
                             {{QString(), numero}});
    }

    // Stays empty if SetUp returned early; GoogleTest does not run the test body in that case, so
    // the tests use it without asking.
    std::unique_ptr<test::DatosRecibos> d;
};

// The policyholder; each risk of a test has its own, so that objects found again are its own.
const QString kTomador = QString::fromUtf8(
    "<Tomador><PersonaFisica><IdPersona>%NIF%</IdPersona><Apellido1>Gil</Apellido1>"
    "<Nombre>Ana</Nombre><Sexo>MU</Sexo><EstadoCivil>CA</EstadoCivil><FechaNacimiento>1980-01-02"
    "</FechaNacimiento><Domicilio><ClaseVia>CL</ClaseVia><NombreVia>Sol</NombreVia>"
    "<CodigoPostal>28001</CodigoPostal><Provincia>28</Provincia><Poblacion>Madrid</Poblacion>"
    "</Domicilio></PersonaFisica></Tomador>");

// Builds a valid policy: one year from 2025-01-01, net 100.50, total 110.25. The risk goes in
// after its IdRiesgo, so it may bring siblings such as FechaFin or DatosCoberturas; extra goes in
// last. %NIF% is filled in before arg() runs, and the four texts are placed by one call, so a %
// inside them is not taken for a marker. Tests change other values by replacing exact fragments:
// if the wording here changes, those replacements silently do nothing.
QString polizaEiac(const QString &numero, const QString &riesgo, const QString &extra = {},
                   const QString &nif = QStringLiteral("11111111H"))
{
    return QStringLiteral(
               "<Poliza><DatosPoliza><IdPoliza>%1</IdPoliza><DatosRamo><RamoEntidad>R1"
               "</RamoEntidad><ModalidadRamo>01</ModalidadRamo><DescripcionRamo>Varios"
               "</DescripcionRamo></DatosRamo></DatosPoliza><SituacionPoliza>VI</SituacionPoliza>"
               "<FraccionPago>SE</FraccionPago><Fechas><FechaEfectoInicial>2025-01-01"
               "</FechaEfectoInicial><FechaEfectoActual>2025-01-01</FechaEfectoActual>"
               "<FechaVencimiento>2026-01-01</FechaVencimiento></Fechas>%2"
               "<DatosRiesgos><Riesgo><IdRiesgo>ACC-1</IdRiesgo>%3</Riesgo></DatosRiesgos>"
               "<DatosImportes><Importes><PrimaNeta>100.50</PrimaNeta><PrimaTotal>110.25"
               "</PrimaTotal></Importes></DatosImportes>%4</Poliza>")
        .arg(numero, QString(kTomador).replace("%NIF%", nif), QString(riesgo).replace("%NIF%", nif),
             extra);
}

// Has no enclosing element, because the risks wrap the same address under different names:
// SituacionRiesgo, Domicilio or DomicilioObra. Class, street and the further data give the "CL
// Mayor 1" expected in the descriptions.
const QString kDireccion = QStringLiteral(
    "<ClaseVia>CL</ClaseVia><NombreVia>Mayor</NombreVia><OtrosDatosVia>1</OtrosDatosVia>"
    "<CodigoPostal>28001</CodigoPostal><Provincia>28</Provincia><Poblacion>Madrid</Poblacion>");

// One risk as it stands in the file and the object expected from it.
struct ClaseCaso
{
    // May hold %NIF%, which becomes the policyholder's own number, to describe an insured person
    // who is the policyholder.
    QString riesgo;
    const char *tipo;
    QString descripcion;
    // Columns of Patrimo and their expected values, compared as text: 10 matches a number or a
    // string, but a bool has to read back as "true" or "false".
    std::vector<std::pair<const char *, QVariant>> campos;
    bool buscado = true; // a later file finds the object again
};

// Imports one policy for each case, then a second file with new numbers for the same policyholders
// and risks. The first half checks how a risk is translated into an object, the second that the
// object is reused and not copied.
TEST_P(CadenixEiacImportacionTest, CadaClaseDeRiesgo)
{
    const QString sit = "<SituacionRiesgo>" + kDireccion + "</SituacionRiesgo>";
    auto u = [](const char *t) { return QString::fromUtf8(t); };
    // The cases also pin down the fallbacks. With no reference in the risk, MatRef is the
    // IdRiesgo, "ACC-1"; an animal's own "CHIP1" comes before it. A bare year such as 1975 becomes
    // 1 January of that year. A missing Remolque is stored as true, and only the explicit false
    // gives false. An accessory with no content still adds its "=" to the note. A health risk with
    // no person takes the marital state and not the sex from the policyholder, hence "No
    // especificado Casado/a".
    const std::vector<ClaseCaso> casos = {
        {u("<RiesgoAccidentes><Persona><IdPersona>X9</IdPersona></Persona><Convenio>Conv"
           "</Convenio></RiesgoAccidentes>"),
         "T",
         "No especificado Conv",
         {{"MatRef", "ACC-1"}}},
        {u("<RiesgoAutos><Vehiculo><Matricula>1234ABC</Matricula><Marca>Seat</Marca><Modelo>"
           "Ibiza</Modelo><ClaseVehiculo>TU</ClaseVehiculo><UsoVehiculo>PA</UsoVehiculo>"
           "<Combustible>DI</Combustible><Valor>12500.50</Valor></Vehiculo><Accesorios><A>"
           "<DescripcionAccesorio>Radio</DescripcionAccesorio><Valor>300</Valor></A><A/>"
           "</Accesorios></RiesgoAutos>"),
         "V",
         "Turismo 1234ABC Seat Ibiza",
         {{"Clase", 10},
          {"Uso", 1},
          {"VehiculoCombustible", 2},
          {"Valor", 12500.5},
          {"VehiculoRemolque", true},
          {"Nota", "Accesorios\nRadio=300\n="},
          {"Direccion", "CL Sol"}, // the policyholder's, as the client keeps it
          {"Postal", "28001"}}},
        {"<RiesgoComercios>" + sit +
             u("<Actividad><IdActividad>4711</IdActividad><DescripcionActividad>Ultramarinos"
               "</DescripcionActividad></Actividad><Zona>PO</Zona><Antiguedad>1975</Antiguedad>"
               "<MedidasProteccion><M><IdMedida>1</IdMedida></M></MedidasProteccion>"
               "</RiesgoComercios>"),
         "I",
         "No especificado CL Mayor 1",
         {{"Patrimonio", "CNAE 4711 Ultramarinos"},
          {"InmuZona", 1},
          {"FechaCreado", QDate(1975, 1, 1)},
          {"Nota", u("Medidas de protección\nId Medida: 1\nDescripción: \nId Submedida: \n"
                     "Valor submedida:")}}}, // no trailing blank kept
        {"<RiesgoComunidades><ClaseComunidad>EW</ClaseComunidad>" + sit +
             "<NumeroViviendas>12</NumeroViviendas></RiesgoComunidades>",
         "I",
         "Edificio viviendas CL Mayor 1",
         {{"Clase", 3}, {"InmuVivienda", 12}}},
        {"<RiesgoHogar><ClaseInmueble>PI</ClaseInmueble><UsoInmueble>HA</UsoInmueble>" + sit +
             "</RiesgoHogar>",
         "I",
         "Piso CL Mayor 1",
         {{"Clase", 7}, {"Uso", 1}}},
        {u("<RiesgoAsistenciaSanitaria><Persona><IdPersona>%NIF%</IdPersona><Sexo>MU</Sexo>"
           "</Persona></RiesgoAsistenciaSanitaria>"),
         "P",
         "Mujer Casado/a",
         {{"Clase", 2}, {"PersonaCivil", 1}, {"FechaCreado", QDate(1980, 1, 2)}}},
        {u("<RiesgoAsistenciaViaje/>"), "T", "", {}, false},
        {u("<RiesgoCaucion><Empresa><Ambito>Nacional</Ambito><NumeroEmpleados>5"
           "</NumeroEmpleados><Actividad><IdActividad>12</IdActividad><DescripcionActividad>"
           "Obras</DescripcionActividad></Actividad></Empresa></RiesgoCaucion>"),
         "O",
         " Obras",
         {{"Patrimonio", "Obras"},
          {"OrganizaEmpleado", 5},
          {"Nota", u("Ámbito: Nacional\nCNAE: 12")}}},
        {"<RiesgoConstruccion><ClaseObra>GA</ClaseObra><Ubicacion>UR</Ubicacion>"
         "<DomicilioObra>" +
             kDireccion +
             "</DomicilioObra><Licencia>L-1</Licencia><FechaInicioObra>2025-01-10"
             "</FechaInicioObra></RiesgoConstruccion>",
         "I",
         "Aparcamiento CL Mayor 1",
         {{"Clase", 14},
          {"InmuZona", 3},
          {"Nota", "Licencia obra: L-1"},
          {"FechaCreado", QDate(2025, 1, 10)}}},
        {u("<RiesgoCredito><Actividad><IdActividad>99</IdActividad><DescripcionActividad>"
           "Comercio</DescripcionActividad></Actividad></RiesgoCredito>"),
         "O",
         " Comercio",
         {{"Nota", "CNAE: 99"}}},
        {u("<RiesgoDecesos><Persona><IdPersona>11111111H</IdPersona><TipoIdentificacion>CI"
           "</TipoIdentificacion></Persona></RiesgoDecesos>"),
         "T",
         "",
         {{"Clase", 0}}},
        {u("<RiesgoDefensaJuridica><Vehiculo><Matricula>M-1</Matricula><Marca>Honda</Marca>"
           "<Modelo>CBR</Modelo><ClaseVehiculo>MT</ClaseVehiculo><Valor>100</Valor>"
           "<Remolque>false</Remolque></Vehiculo></RiesgoDefensaJuridica>"),
         "V",
         "Motocicleta M-1 Honda CBR",
         {{"Clase", 7}, {"Patrimonio", "Honda CBR"}, {"VehiculoRemolque", false}}},
        {"<RiesgoIncendios><Domicilio>" + kDireccion +
             "</Domicilio><ClaseRiesgo>Nave</ClaseRiesgo></RiesgoIncendios>",
         "I",
         " CL Mayor 1",
         {{"Patrimonio", "Nave"}}},
        {u("<RiesgoIndustriales><ClaseInmueble>GA</ClaseInmueble><Antiguedad>1998</Antiguedad>"
           "<SuperficieConstruida>250</SuperficieConstruida></RiesgoIndustriales>"),
         "I",
         "Aparcamiento",
         {{"Clase", 14}, {"FechaCreado", QDate(1998, 1, 1)}, {"InmuSuperficie", 250}}},
        {u("<RiesgoPerdidasDiversas><Actividad><DescripcionActividad>Fábrica"
           "</DescripcionActividad></Actividad></RiesgoPerdidasDiversas>"),
         "O",
         u(" Fábrica"),
         {}},
        {u("<RiesgoRC><Animal><IdAnimal>CHIP1</IdAnimal><ClaseAnimal>Perro</ClaseAnimal>"
           "<RazaAnimal>Mastín</RazaAnimal><Peligroso>true</Peligroso></Animal></RiesgoRC>"),
         "S",
         u(" Perro Mastín"),
         {{"MatRef", "CHIP1"}, {"Nota", u("Peligroso: Sí")}, {"ServivoPeligroso", "true"}}},
        {u("<RiesgoSalud/>"), "P", "No especificado Casado/a", {{"Clase", 0}, {"PersonaCivil", 1}}},
        {u("<RiesgoTransportes><Mercancia>Fruta</Mercancia><MedioTransporte>XX</MedioTransporte>"
           "<Embarcacion><Nombre>Sirena</Nombre><ClaseEmbarcacion>VE</ClaseEmbarcacion>"
           "</Embarcacion></RiesgoTransportes>"),
         "B",
         " Fruta",
         {{"Clase", 6},
          {"Nota", u("Medio transporte: \nEmbarcación\nNombre: Sirena\nClase embarcación: "
                     "Velero")}}},
        {u("<RiesgoVida><Persona><Sexo>HO</Sexo></Persona></RiesgoVida>"),
         "P",
         "Hombre No especificado",
         {{"Clase", 1}}},
        {"<OtrosDanos><Domicilio>" + kDireccion +
             u("</Domicilio><Agrario><Termino>Lorca</Termino></Agrario></OtrosDanos>"),
         "I",
         " CL Mayor 1",
         {{"Nota", u("Término: Lorca")}}},
        {u("<OtrosMultirriesgos><ClaseInmueble>UU</ClaseInmueble><Rehabilitaciones><R>"
           "<Antiguedad>2001</Antiguedad><Descripcion>Tejado</Descripcion></R>"
           "</Rehabilitaciones></OtrosMultirriesgos>"),
         "I",
         "Chalet",
         {{"Clase", 2}, {"Nota", u("Rehabilitaciones\nAño 2001 Tejado")}}},
        {u("<OtrosRiesgos><NombreRiesgo>Cosa</NombreRiesgo><DescripcionRiesgo>Rara"
           "</DescripcionRiesgo></OtrosRiesgos><FechaFin>2026-01-01</FechaFin>"),
         "R",
         "",
         {{"Patrimonio", "Cosa Rara"}, {"Estado", "C"}}},
        {u("<FechaInicio>2025-02-01</FechaInicio>"),
         "R",
         "",
         {{"FechaAlta", QDate(2025, 2, 1)}, {"Estado", "A"}},
         false},
    };
    // Each policy also brings a mandate without a holder: it and the object both take the
    // policyholder's own data.
    auto fichero = [&](const char *prefijo) {
        QString objetos;
        // Case i gets the number prefijo + (i + 1), the policyholder NIF(i + 1) and the account
        // ES(i + 1). A3 and B3 thus share policyholder and risk, while A3 and A4 have different
        // policyholders, so a match between cases cannot pass for a match between files.
        for (size_t i = 0; i < casos.size(); ++i)
            objetos += polizaEiac(prefijo + QString::number(i + 1), casos[i].riesgo, {},
                                  QStringLiteral("NIF%1").arg(i + 1))
                           .replace("</SituacionPoliza>",
                                    QStringLiteral("</SituacionPoliza><GestionCobro><ClaseGestion>"
                                                   "CO</ClaseGestion><DatosFormaPago>"
                                                   "<DatosCuentaCorriente><IBAN>ES%1</IBAN>"
                                                   "</DatosCuentaCorriente></DatosFormaPago>"
                                                   "</GestionCobro>")
                                        .arg(i + 1));
        return objetos;
    };
    importa(fichero("A"));
    // Stops here if a policy is missing, since the loop below would then report a long run of
    // empty values instead of the cause.
    ASSERT_EQ(cuenta("Poliza"), int(casos.size()));
    // One client a policy: the insured persons named in some risks with other numbers, such as X9,
    // are not recorded as clients.
    EXPECT_EQ(cuenta("Cliente"), int(casos.size()));
    for (size_t i = 0; i < casos.size(); ++i) {
        const ClaseCaso &c = casos[i];
        const QString n = "A" + QString::number(i + 1);
        SCOPED_TRACE(c.riesgo.toStdString());
        EXPECT_EQ(objeto(n, "Tipo").toString(), c.tipo);
        EXPECT_EQ(objeto(n, "Descripcion").toString(), c.descripcion);
        for (const auto &[campo, valor] : c.campos)
            EXPECT_EQ(objeto(n, campo).toString(), valor.toString()) << campo;
        // Follows the policy to its mandate and its policyholder in one row, so the mandate's name
        // and date can be set against the client's own.
        const db::ResultSet m = base().select(
            "SELECT m.Nif, m.Titular, m.FechaMandato, c.Cliente, c.Fecha FROM CliMan m, Poliza "
            "q, Cliente c WHERE m.IDClienteMandato = q.IDClienteMandato AND c.Codigo = "
            "q.Tomador AND q.Poliza = ?",
            {{QString(), n}});
        ASSERT_EQ(m.rows.size(), 1);
        EXPECT_EQ(m.rows[0].value(0).toString(), QStringLiteral("NIF%1").arg(i + 1));
        EXPECT_EQ(m.rows[0].value(1).toString(), m.rows[0].value(3).toString());
        EXPECT_EQ(m.rows[0].value(2).toDate(), m.rows[0].value(4).toDate());
        // Needed beside the comparison above, because two missing dates would also be equal.
        EXPECT_TRUE(m.rows[0].value(2).toDate().isValid());
    }

    // A later file with other policies of the same risks finds the objects again.
    const int objetos = cuenta("Patrimo");
    // Same cases under the numbers B1, B2 and so on; the client and object of each are already
    // recorded by now.
    importa(fichero("B"), "otro.xml");
    int nuevos = 0;
    for (size_t i = 0; i < casos.size(); ++i) {
        const QVariant a = poliza("A" + QString::number(i + 1), "IDPatrimonio");
        const QVariant b = poliza("B" + QString::number(i + 1), "IDPatrimonio");
        // Equality is tested both ways: a case marked as not found again has to get a different
        // object, so an import that reused too much fails as well.
        EXPECT_EQ(a == b, casos[i].buscado) << casos[i].riesgo.toStdString();
        // Two cases are not found again, the empty travel risk and the one with a start date
        // alone, so this ends at 2.
        nuevos += casos[i].buscado ? 0 : 1;
    }
    EXPECT_EQ(cuenta("Patrimo"), objetos + nuevos);
}

// Plain TEST, as both functions work on two dates and need neither fixture nor database.
TEST(CadenixEiacReglas, PeriodoYAnualidad)
{
    const QDate inicio(2025, 1, 1);
    // The days are those of whole months, 91 for a quarter or 182 for a half year. The sign does
    // not count, so -91 is still "T". A length that fits no fraction, such as 152 days or 0, falls
    // to "A", the same letter as a full year.
    const std::pair<int, const char *> periodos[] = {{30, "M"},  {61, "B"},  {91, "T"},
                                                     {122, "C"}, {152, "A"}, {182, "S"},
                                                     {365, "A"}, {-91, "T"}, {0, "A"}};
    for (const auto &[dias, letra] : periodos)
        EXPECT_EQ(ForPagoEiac(inicio, inicio.addDays(dias)), letra) << dias;
    // The next year begins 30 days before the anniversary: 334 days are still year 1 and 335 are
    // year 2, and 700 (730 less 30) are year 3. A date before the start counts as year 1.
    const std::pair<int, int> anos[] = {{-1, 1}, {0, 1}, {334, 1}, {335, 2}, {400, 2}, {700, 3}};
    for (const auto &[dias, emision] : anos)
        EXPECT_EQ(EmisionEiac(inicio, inicio.addDays(dias)), emision) << dias;
}

// Builds a pending receipt for a policy. An empty aplica leaves IdAplicacion out, while "0" writes
// it, which lets a test show that both find the same policy. All nine texts are placed by one
// arg() call, so a % in one of them is not expanded again. primas and comision are raw XML and may
// be empty or wrong on purpose.
QString reciboEiac(const QString &poliza, const QString &aplica, const QString &numero,
                   const QString &clase, const QString &efecto, const QString &vto,
                   const QString &primas, const QString &comision, const QString &extra = {})
{
    return QStringLiteral(
               "<Recibo><DatosPoliza><IdPoliza>%1</IdPoliza>%2</DatosPoliza><DatosRecibo>"
               "<IdRecibo>%3</IdRecibo><ClaseRecibo>%4</ClaseRecibo><Fechas><FechaEfectoActual>"
               "%5</FechaEfectoActual><FechaVencimiento>%6</FechaVencimiento></Fechas>"
               "<SituacionRecibo>PE</SituacionRecibo><DatosImportes><Importes>%7</Importes>"
               "</DatosImportes><DatosComisiones>%8</DatosComisiones>%9</DatosRecibo></Recibo>")
        .arg(poliza,
             aplica.isEmpty() ? QString()
                              : QStringLiteral("<IdAplicacion>%1</IdAplicacion>").arg(aplica),
             numero, clase, efecto, vto, primas, comision, extra);
}

// One commission with its gross and net amounts; the withholding expected of a receipt is the
// difference between them. The amounts are text, so that a test can pass "x" or blanks.
QString me(const char *bruta, const char *liquida)
{
    return QStringLiteral("<C><ClaseComision>ME</ClaseComision><ComisionBruta>%1</ComisionBruta>"
                          "<ComisionLiquida>%2</ComisionLiquida></C>")
        .arg(bruta, liquida);
}

// Prepares policies, a subagent and a collector, imports two policies twice, then five receipts
// twice. The receipts rely on policies left by the first part, and some checks on a policy hold
// only before the receipts refresh it, so the order of the blocks matters.
TEST_P(CadenixEiacImportacionTest, PolizasYRecibosDeExtremoAExtremo)
{
    // The policy that P1 says it replaces. Its code is kept so that the link can be checked from
    // both ends.
    const int anterior = d->poliza({.poliza = "OLD-7", .compania = kCia});
    // Two rates, 10 for the first year and 5 for later ones, and a withholding of 15. They are
    // distinct so that a receipt shows which one was applied.
    d->subagente(
        {.codigo = kMediador, .comision = "F", .ret = 15, .comisionPro = 10, .comisionCar = 5});
    const int ramoCob = d->producto({.compania = kCia});
    const int cobrador = d->subagente({.codigo = 40, .gruCom = 2, .ret = 10});
    // A rate of 5 with a minimum of 3.00 and a maximum of 0. The 0 acts as a real bound here and
    // not as "no maximum", which is what the receipt R4 shows.
    d->comisionGrupo({.ramo = ramoCob,
                      .gruCom = 2,
                      .comCob = 5,
                      .minCob = test::eur(3),
                      .maxCob = test::eur(0)});
    // Recorded directly and not imported, as it is the one policy that needs this collector and
    // branch; the receipt R4 is charged to it.
    d->poliza({.poliza = "COB-1",
               .compania = kCia,
               .ramo = ramoCob,
               .subAgente = kMediador,
               .cobrador = cobrador,
               .fecAlta = QDate(2025, 1, 1)});

    // The number also serves as first name, so the drivers differ in name as well as in identity.
    auto conductor = [](const char *clase, const char *nif) {
        return QStringLiteral("<Conductor><ClaseConductor>%1</ClaseConductor><FechaPermiso>"
                              "2000-01-01</FechaPermiso><DatosConductor><IdPersona>%2"
                              "</IdPersona><Apellido1>Conductor</Apellido1><Nombre>%2</Nombre>"
                              "</DatosConductor></Conductor>")
            .arg(clase, nif);
    };
    // Two drivers of class OC check which one is kept, and two coverages check the two sources of
    // a guarantee's value: insured capital for the first, exact excess for the second. The second
    // has an empty start date, to be filled from the policy.
    const QString riesgoAutos =
        "<RiesgoAutos><Vehiculo><Matricula>0000BBB</Matricula><Valor>9000</Valor></Vehiculo>"
        "<Conductores>" +
        conductor("HA", "D1") + conductor("OC", "D2") + conductor("OC", "D3") +
        "</Conductores></RiesgoAutos><DatosCoberturas><C><DescripcionCobertura>Daños propios"
        "</DescripcionCobertura><CapitalAsegurado>9000.00</CapitalAsegurado><FechaInicio>"
        "2025-01-01</FechaInicio></C><C><DescripcionCobertura>Lunas</DescripcionCobertura>"
        "<DatosFranquicias><ValorExacto>60</ValorExacto></DatosFranquicias><FechaInicio/></C>"
        "</DatosCoberturas>";
    QString p1 = polizaEiac(
        "P1", riesgoAutos,
        "<DatosPolizaReemplazada><DatosPolizaReemplazada><IdPoliza>OLD-7</IdPoliza>"
        "</DatosPolizaReemplazada></DatosPolizaReemplazada><DatosAnulacion><MotivoAnulacion>RP"
        "</MotivoAnulacion><DetalleAnulacion>Sustituida</DetalleAnulacion></DatosAnulacion>");
    // The application becomes part of the stored number, so from here on this policy is looked up
    // as "P1/2".
    p1.replace("<IdPoliza>P1</IdPoliza>", "<IdPoliza>P1</IdPoliza><IdAplicacion>2</IdAplicacion>");
    // Makes the policy cancelled and adds its collection data in the same replacement, since both
    // sit at this point of the template.
    p1.replace("<SituacionPoliza>VI</SituacionPoliza>", "<SituacionPoliza>AN</SituacionPoliza>"
                                                        "<GestionCobro><ClaseGestion>CO"
                                                        "</ClaseGestion><DatosFormaPago>"
                                                        "<DatosCuentaCorriente><IBAN>ES11"
                                                        "</IBAN></DatosCuentaCorriente>"
                                                        "</DatosFormaPago></GestionCobro>");
    p1.replace("<FraccionPago>SE</FraccionPago>", "<FraccionPago>EX</FraccionPago>");
    // Another policyholder and no collection data, so P2 shows the values a policy gets without
    // them: no mandate, and the mediator as collector.
    const QString polizas = p1 + polizaEiac("P2", "<RiesgoVida/>", {}, "22222222J");
    // Both rounds run check and import in full; the counts below are taken after the second.
    for (int vez = 0; vez < 2; ++vez)
        importa(polizas);
    ASSERT_EQ(cuenta("Poliza"), 4); // OLD-7, COB-1, P1/2, P2: the second import adds nothing
    // One object for each imported policy; the two recorded by the test have none.
    EXPECT_EQ(cuenta("Patrimo"), 2);
    EXPECT_EQ(cuenta("CliMan"), 1);
    const int p1Codigo = poliza("P1/2", "Codigo").toInt();
    // The replacement is written on both sides: the new policy names the old one in ReeA, and the
    // old one, which is not in the file, gets the new code in ReeS.
    EXPECT_EQ(poliza("P1/2", "ReeA").toInt(), anterior);
    EXPECT_EQ(d->lee("Poliza", anterior, "ReeS").toInt(), p1Codigo);
    EXPECT_EQ(poliza("P1/2", "Sit").toString(), "A");
    EXPECT_EQ(poliza("P1/2", "MotivoAnula").toInt(), 1);
    // From the EX put in place of SE. A receipt changes this value further down, so it has to be
    // checked before the receipts are imported.
    EXPECT_EQ(poliza("P1/2", "ForPago").toString(), "U");
    // With collection data of class CO the policy is marked CobCia and has no collector, whereas
    // P2, without such data, gets the mediator.
    EXPECT_EQ(poliza("P1/2", "Cobrador").toInt(), 0);
    EXPECT_TRUE(poliza("P1/2", "CobCia").toBool());
    EXPECT_EQ(poliza("P1/2", "FecCargo").toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(poliza("P1/2", "Prima").toDouble(), 100.5);
    EXPECT_NE(poliza("P1/2", "IDClienteMandato").toInt(), 0);
    EXPECT_EQ(poliza("P2", "IDClienteMandato").toInt(), 0);
    EXPECT_EQ(poliza("P2", "Cobrador").toInt(), kMediador);
    // ConHab and ConOca hold client codes, so the driver's number is read from the client recorded
    // for him.
    auto nifDe = [&](const QVariant &codigo) {
        return base()
            .scalar("SELECT Nif FROM Cliente WHERE Codigo = ?", {{QString(), codigo}})
            .toString();
    };
    EXPECT_EQ(nifDe(poliza("P1/2", "ConHab")), "D1");
    // The file gives D2 and then D3 with class OC; the policy has room for one and the last stays.
    EXPECT_EQ(nifDe(poliza("P1/2", "ConOca")), "D3");
    const db::ResultSet g =
        base().select("SELECT Valor, FechaInicio FROM PolGar WHERE Poliza = ? ORDER BY Codigo",
                      {{QString(), p1Codigo}});
    // Still two after a second import, so the guarantees are not added again to a policy already
    // recorded.
    ASSERT_EQ(g.rows.size(), 2);
    // The value is stored as text: the decimal point of 9000.00 becomes a comma and the 60 keeps
    // no decimals.
    EXPECT_EQ(g.rows[0].value(0).toString(), QString::fromUtf8("9000,00€"));
    EXPECT_EQ(g.rows[1].value(0).toString(), QString::fromUtf8("60€"));
    EXPECT_EQ(g.rows[1].value(1).toDate(), QDate(2025, 1, 1));

    // Shared by the five receipts. The charge CO comes twice, 1 and then 2.5, to show that the
    // last one counts and not the sum of 3.5.
    const QString primas = "<PrimaNeta>200</PrimaNeta><PrimaTotal>1000</PrimaTotal>"
                           "<DatosCargos><G><ClaseCargo>CO</ClaseCargo><Importe>1</Importe></G>"
                           "<G><ClaseCargo>CO</ClaseCargo><Importe>2.5</Importe></G><G>"
                           "<ClaseCargo>IP</ClaseCargo><Importe>4</Importe></G></DatosCargos>";
    // Each receipt covers a case: R1 a commission with withholding, R2 none, R3 equal gross and
    // net in the third year, R4 a collector, R5 a number of 21 characters. R1 runs from 1 January
    // to 2 April, 91 days.
    const QString recibos =
        reciboEiac("P1", "2", "R1", "CA", "2025-01-01", "2025-04-02", primas, me("100", "85")) +
        reciboEiac("P2", "", "R2", "EX", "2025-01-01", "2026-01-01", primas, {}) +
        reciboEiac("P2", "0", "R3", "SU", "2026-12-02", "2027-01-01", primas, me("50", "50")) +
        reciboEiac("COB-1", "", "R4", "XX", "2025-01-01", "2026-01-01", primas, {}) +
        reciboEiac("P2", "", "R5-0123456789ABCDEFGH", "XX", "2025-01-01", "2026-01-01", primas, {});
    for (int vez = 0; vez < 2; ++vez)
        importa(recibos, "recibos.xml");
    ASSERT_EQ(cuenta("Recibo"), 5); // a longer number too is found again by its stored width
    auto rec = [&](const char *numero, const char *campo) {
        return base().scalar(QStringLiteral("SELECT %1 FROM Recibo WHERE RecCia = ?").arg(campo),
                             {{QString(), numero}});
    };
    // A renewal refreshes its policy: 91 days are a quarter.
    EXPECT_EQ(poliza("P1/2", "ForPago").toString(), "T");
    EXPECT_EQ(poliza("P1/2", "RecCia").toString(), "R1");
    // The second CO charge. Before this receipt the policy had the amounts of its own record.
    EXPECT_EQ(poliza("P1/2", "Consorcio").toDouble(), 2.5);
    EXPECT_EQ(poliza("P1/2", "Comision").toDouble(), 100.0);
    EXPECT_EQ(rec("R1", "TipRec").toString(), "C");
    EXPECT_EQ(rec("R1", "ForPago").toString(), "T");
    // Gross 100 less net 85 is 15, which is 15 per cent of the gross. PorA sets the gross against
    // the net premium: 100 of 200 is 50 per cent.
    EXPECT_EQ(rec("R1", "IRA").toDouble(), 15.0);
    EXPECT_EQ(rec("R1", "RetA").toDouble(), 15.0);
    EXPECT_EQ(rec("R1", "PorA").toDouble(), 50.0);
    EXPECT_EQ(rec("R1", "RecExt").toDouble(), 4.0);
    EXPECT_EQ(rec("R1", "Emision").toInt(), 1);
    EXPECT_EQ(rec("R1", "CS").toString(), "C");
    // Year 1 takes the subagent's rate of 10 on the commission of 100, which is 10.00; his
    // withholding of 15 per cent on that is 1.50.
    EXPECT_EQ(rec("R1", "ComS").toDouble(), 10.0);
    EXPECT_EQ(rec("R1", "IRS").toDouble(), 1.5);
    // A refund leaves its policy alone; without a commission the insurer's withholding.
    EXPECT_EQ(rec("R2", "TipRec").toString(), "E");
    // The period of 365 days would give "A" by ForPagoEiac, so here the class EX decides and not
    // the dates.
    EXPECT_EQ(rec("R2", "ForPago").toString(), "U");
    EXPECT_EQ(rec("R2", "RetA").toDouble(), 19.0);
    EXPECT_EQ(rec("R2", "IRA").toDouble(), 0.0);
    // P2 also has R3 and R5 in the same file, so this shows that the classes SU and XX do not
    // refresh the policy either.
    EXPECT_TRUE(poliza("P2", "RecCia").isNull());
    // Equal gross and net: no withholding at all; the third year takes the portfolio rate.
    EXPECT_EQ(rec("R3", "TipRec").toString(), "S");
    // Null and not 0, which tells this case apart from R2, where the rate is the insurer's and the
    // amount is 0.
    EXPECT_TRUE(rec("R3", "RetA").isNull());
    EXPECT_TRUE(rec("R3", "IRA").isNull());
    // From the policy's start on 2025-01-01 to 2026-12-02 there are 700 days, the first day of
    // year 3.
    EXPECT_EQ(rec("R3", "Emision").toInt(), 3);
    EXPECT_EQ(rec("R3", "PorS").toDouble(), 5.0);
    // The collector's 50.00 bounded by a maximum of 0, raised to the minimum of 3.00.
    EXPECT_EQ(rec("R4", "ComC").toDouble(), 3.0);
    // The 50.00 was 5 per cent of the total of 1000. The rate stored is worked back from the final
    // amount: 3.00 of 1000 is 0.3 per cent. The withholding is the collector's 10 per cent of
    // 3.00, also 0.30.
    EXPECT_DOUBLE_EQ(rec("R4", "PorC").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(rec("R4", "IRC").toDouble(), 0.3);
    // The class XX is not known to the import, which leaves the type empty and still records the
    // receipt.
    EXPECT_TRUE(rec("R4", "TipRec").isNull());
}

// Shows that a policy is stored whole or not at all: the failing one takes its client with it,
// those before it stay and those after it are not reached.
TEST_P(CadenixEiacImportacionTest, CadaPolizaUnaUnidad)
{
    // The second policy's due date is no date by the time the import reads the file (it
    // changed on disk after the check): its client goes with it, the first stays. The import
    // run again stores nothing of the first a second time.
    const QString ruta = dirDatos() + "/m.xml";
    // Rewrites the same path with three policies, of which only M2 changes. M3 is valid and comes
    // after it, so its absence shows that the import stops at the error.
    auto fichero = [&](const char *vencimiento) {
        QString m2 = polizaEiac("M2", "<RiesgoVida/>", {}, "NIF-MALO");
        m2.replace("<FechaVencimiento>2026-01-01",
                   QStringLiteral("<FechaVencimiento>") + vencimiento);
        test::FicheroEiac(ruta, test::ProcesosEiac(polizaEiac("M1", "<RiesgoVida/>") + m2 +
                                                   polizaEiac("M3", "<RiesgoVida/>", {}, "NIF-3")));
    };
    fichero("2026-01-01");
    // The same reader does the check and both imports, unlike in importa, so its counter can be
    // read after each one.
    TCadenixEiac l;
    l.Entorno.base = &base();
    l.Entorno.tmp = &app().DBTemp();
    l.ComprobarPolizas(ruta, QString::number(kCia));
    // Has to come after the check; otherwise M2 would be an incident there and the import would
    // skip it without an error.
    fichero("2026/01/01");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        try {
            l.ImportarPolizas(ruta, QString::number(kCia), QDate(2025, 6, 1));
            // Reached only if the import returns normally, which would otherwise let the test pass
            // unnoticed.
            ADD_FAILURE() << "sin error";
        } catch (const db::Error &e) {
            // The three policies are written with no line break between them, so record 2 shares
            // its line with the others.
            EXPECT_EQ(e.message(), "Registro 2, línea 2, póliza nº M2: elemento FechaVencimiento: "
                                   "'2026/01/01' no es una fecha y hora válida");
        }
        // M1 alone. On the second turn it is found again, so the counts stay at 1.
        EXPECT_EQ(cuenta("Poliza"), 1);
        EXPECT_EQ(cuenta("Cliente"), 1);
        EXPECT_EQ(cuenta("Patrimo"), 1);
        // Counts the policies added by the last call and not a running total: 1 for M1, then 0,
        // although the same reader is used.
        EXPECT_EQ(l.Importados, vez == 1 ? 1 : 0);
        // The pass left no transaction open on either database (it reads the work rows in
        // one).
        EXPECT_FALSE(base().inTransaction());
        EXPECT_FALSE(app().DBTemp().inTransaction());
    }

    // No object without a policyholder; a vehicle's value may be missing, not malformed.
    const test::XmlEiac sinValor(
        "<R><Riesgo><RiesgoAutos><Vehiculo><Matricula>X</Matricula></Vehiculo></RiesgoAutos>"
        "</Riesgo></R>");
    // Client 0 stands for no policyholder; the call gives back 0 and not the code of an object.
    EXPECT_EQ(l.ImportarRiesgo(sinValor.raiz().Hijos(), 0, QDate(2025, 1, 1)), 0);
    // M1's client is the only one left, so the minimum is simply its code.
    const int cliente = base().scalar("SELECT MIN(Codigo) FROM Cliente").toInt();
    const int id = l.ImportarRiesgo(sinValor.raiz().Hijos(), cliente, QDate(2025, 1, 1));
    // A missing value is stored as null, not as 0, so it can be told from a vehicle worth nothing.
    EXPECT_TRUE(base()
                    .scalar("SELECT Valor FROM Patrimo WHERE IDPatrimonio = ?", {{QString(), id}})
                    .isNull());
    const test::XmlEiac coma(
        "<R><Riesgo><RiesgoAutos><Vehiculo><Matricula>Y</Matricula><Valor>12,5</Valor>"
        "</Vehiculo></RiesgoAutos></Riesgo></R>");
    try {
        l.ImportarRiesgo(coma.raiz().Hijos(), cliente, QDate(2025, 1, 1));
        ADD_FAILURE() << "sin error";
    } catch (const db::Error &e) {
        // ImportarRiesgo is called directly, so the message has neither record nor policy; those
        // come in when the error passes through ImportarPolizas.
        EXPECT_EQ(e.message(), QString::fromUtf8("'12,5' no es un valor decimal válido"));
    }
}

// Policies and clients already recorded, in another case, are found again through their
// indexes and not added twice: numbers of few letters by their spellings, one of many letters,
// one of other letters than ASCII.
TEST_P(CadenixEiacImportacionTest, NumerosGrabadosEnOtraGrafia)
{
    // The recorded policies belong to this insurer while importa reads the file for kCia, so the
    // numbers have to match without the insurer being the same.
    d->compania({.codigo = 13});
    // Recorded spelling first, then the one in the file. "ab-12" has 2 letters and so 4 spellings
    // by case; "abcdefghijk" has 11 and so 2048, too many to list one by one in a query.
    const char *const grabados[][2] = {
        {"ab-12", "AB-12"}, {"ñu-7", "ÑU-7"}, {"abcdefghijk", "ABCDEFGHIJK"}, {"x1", "X1"}};
    QString objetos;
    int n = 0;
    for (const auto &[grabado, fichero] : grabados) {
        d->poliza({.poliza = QString::fromUtf8(grabado), .compania = 13});
        // Gives 00000001h, 00000002h and so on, recorded in lower case; the file brings the same
        // number in capitals. The increment happens here, so the client's code below is already
        // 101 on the first turn.
        const QString nif = QStringLiteral("%1h").arg(++n, 8, 10, QLatin1Char('0'));
        base().exec("INSERT INTO Cliente (Codigo, Nif, Cliente) VALUES (?, ?, 'Ya')",
                    {{QString(), 100 + n}, {QString(), nif}});
        objetos += polizaEiac(QString::fromUtf8(fichero), "<RiesgoVida/>", {}, nif.toUpper());
    }
    // Counted before the import and compared after it, so the test does not depend on what other
    // rows the tables hold.
    const int polizas = cuenta("Poliza"), clientes = cuenta("Cliente");
    importa(objetos);
    EXPECT_EQ(cuenta("Poliza"), polizas);
    EXPECT_EQ(cuenta("Cliente"), clientes);
    EXPECT_EQ(cuenta("Patrimo"), int(std::size(grabados))); // each client's object is new
}

// A file of one object a line: the incidents of the check and the error of the import name the
// object's place, its line and, once read, its number; the receipts before the error stay.
TEST_P(CadenixEiacImportacionTest, ErroresNombranSuRegistro)
{
    d->poliza({.poliza = "P9", .compania = kCia});
    // The third receipt's date is no date by the time the import reads the file (it changed
    // on disk after the check).
    const QString ruta = dirDatos() + "/lineas.xml";
    auto fichero = [&](const char *efecto) {
        test::FicheroEiac(
            ruta,
            test::ProcesosEiac(
                "\n" + reciboEiac("P9", "", "R1", "CA", "2025-01-01", "2026-01-01", {}, {}) + "\n" +
                reciboEiac("NOPE", "", "R2", "CA", "2025-01-01", "2026-01-01", {}, {}) + "\n" +
                reciboEiac("P9", "", "R3", "CA", efecto, "2026-01-01", {}, {}) + "\n"));
    };
    // Valid on purpose: the check should report the unknown policy and let the third receipt
    // through.
    fichero("2025-02-01");
    TCadenixEiac l;
    l.Entorno.base = &base();
    l.Entorno.tmp = &app().DBTemp();
    l.ComprobarRecibos(ruta, QString::number(kCia));
    EXPECT_EQ(app().DBTemp().scalar("SELECT Mensaje FROM tblCadenixInforme").toString(),
              "Póliza nº NOPE compañía nº 12 no encontrada.");
    EXPECT_EQ(app().DBTemp().scalar("SELECT Ubicacion FROM tblCadenixInforme").toString(),
              "Registro 2, línea 4");
    fichero("2025-02-30");
    try {
        // The second receipt is skipped because of its incident but keeps its place in the count,
        // so the error speaks of record 3.
        l.ImportarRecibos(ruta, QString::number(kCia), QDate(2025, 6, 1));
        ADD_FAILURE() << "sin error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Registro 3, línea 5, recibo nº R3: elemento FechaEfectoActual: "
                               "'2025-02-30' no es una fecha y hora válida");
    }
    // The first receipt was stored before the error and is not undone by it: receipts, like
    // policies, are stored one by one.
    EXPECT_EQ(cuenta("Recibo"), 1);
    EXPECT_EQ(base().scalar("SELECT RecCia FROM Recibo").toString(), "R1");
    EXPECT_FALSE(base().inTransaction());
    EXPECT_FALSE(app().DBTemp().inTransaction());
}

// An amount that is not one ("5OO,00", "abc") is an incident naming the record and the
// element, and nothing of that record is imported: neither the receipt nor the refresh of
// its policy's amounts, nor the policy. An empty amount reads as 0.
TEST_P(CadenixEiacImportacionTest, ImportesQueNoLoSonSonIncidencias)
{
    d->poliza({.poliza = "P9", .compania = kCia});
    // Values other than 0 and unlike those in the file, so that a refresh of the policy by a
    // refused receipt would show.
    base().exec("UPDATE Poliza SET Prima = 300, Total = 330, Consorcio = 7, Comision = 30 "
                "WHERE Poliza = 'P9'");
    const char *const foto = "SELECT Prima, Total, Consorcio, Comision, RecCia FROM Poliza "
                             "WHERE Poliza = 'P9'";
    const db::ResultSet antes = base().select(foto);

    // comision is a switch and not the XML itself: any text in it adds a commission with "x" as
    // gross amount.
    struct Caso
    {
        const char *numero, *primas, *comision, *mensaje;
    };
    // The first has two wrong amounts and still expects one message, for the net premium: a record
    // is reported once, for the first value that fails.
    const Caso malos[] = {
        {"RE-9302", "<PrimaNeta>5OO,00</PrimaNeta><PrimaTotal>abc</PrimaTotal>", "",
         "Valor no válido: elemento PrimaNeta: '5OO,00' no es un valor decimal válido."},
        {"RE-9303", "<PrimaNeta>1</PrimaNeta><PrimaTotal>abc</PrimaTotal>", "",
         "Valor no válido: elemento PrimaTotal: 'abc' no es un valor decimal válido."},
        {"RE-9304",
         "<PrimaNeta>1</PrimaNeta><PrimaTotal>2</PrimaTotal><DatosCargos><G><ClaseCargo>CO"
         "</ClaseCargo><Importe>1,5</Importe></G></DatosCargos>",
         "",
         "Valor no válido: elemento Importe del cargo CO: '1,5' no es un valor decimal válido."},
        {"RE-9305", "<PrimaNeta>1</PrimaNeta><PrimaTotal>2</PrimaTotal>", "ME",
         "Valor no válido: elemento ComisionBruta: 'x' no es un valor decimal válido."},
    };
    // The good receipt, with an empty net premium and a commission of nothing and of blanks, which
    // also read as 0. Its class SU does not refresh the policy, so the later comparison of P9
    // holds even though this receipt is imported.
    QString recibos =
        reciboEiac("P9", "", "RE-9301", "SU", "2025-01-01", "2026-01-01",
                   "<PrimaNeta></PrimaNeta><PrimaTotal>50.00</PrimaTotal>", me("", "  "));
    // These have class CA, the one that refreshes its policy, so a refused receipt that still
    // touched P9 would be noticed.
    for (const Caso &c : malos)
        recibos += reciboEiac("P9", "", c.numero, "CA", "2025-01-01", "2026-01-01", c.primas,
                              *c.comision ? me("x", "1") : QString());
    importa(recibos, "recibos.xml");

    const db::ResultSet inc = app().DBTemp().select(
        "SELECT Tipo, Referencia, Mensaje, Detalle, Ubicacion FROM tblCadenixInforme ORDER BY "
        "Referencia");
    // The query sorts by reference, which is also the order of malos, so the rows can be compared
    // by position.
    ASSERT_EQ(inc.rows.size(), std::size(malos));
    for (size_t i = 0; i < std::size(malos); ++i) {
        const auto &f = inc.rows[int(i)];
        SCOPED_TRACE(malos[i].numero);
        // Incidents of receipts are of type 5 and those of policies of type 4.
        EXPECT_EQ(f.value(0).toInt(), 5);
        EXPECT_EQ(f.value(1).toString(), malos[i].numero);
        EXPECT_EQ(f.value(2).toString(), QString::fromUtf8(malos[i].mensaje));
        EXPECT_EQ(f.value(3).toString(), QString::fromUtf8("El recibo no será importado."));
        // The good receipt is record 1, so malos[0] is record 2. The comma in the pattern keeps 2
        // from matching 20.
        EXPECT_TRUE(f.value(4).toString().startsWith(QStringLiteral("Registro %1,").arg(i + 2)))
            << f.value(4).toString().toStdString();
    }
    ASSERT_EQ(cuenta("Recibo"), 1);
    EXPECT_EQ(base().scalar("SELECT RecCia FROM Recibo").toString(), "RE-9301");
    EXPECT_EQ(base().scalar("SELECT Prima FROM Recibo").toDouble(), 0.0);
    EXPECT_EQ(base().scalar("SELECT Total FROM Recibo").toDouble(), 50.0);
    // Compares the whole row, RecCia included, so neither the amounts nor the last receipt of the
    // policy may have changed.
    EXPECT_EQ(base().select(foto).rows, antes.rows);

    // A policy: its amount that is not one refuses it; an empty one is 0.
    app().DBTemp().exec("DELETE FROM tblCadenixInforme");
    // The wrong policy goes first and a valid one follows, so the import has to pass over the
    // first and go on.
    QString mala = polizaEiac("PB-1", "<RiesgoVida/>");
    mala.replace("<PrimaNeta>100.50</PrimaNeta>", "<PrimaNeta>abc</PrimaNeta>");
    QString vacia = polizaEiac("PE-1", "<RiesgoVida/>", {}, "22222222J");
    // The two ways to write an empty element, closed in itself and with no text, have to read
    // alike.
    vacia.replace("<PrimaNeta>100.50</PrimaNeta><PrimaTotal>110.25</PrimaTotal>",
                  "<PrimaNeta/><PrimaTotal></PrimaTotal>");
    importa(mala + vacia);
    const db::ResultSet incP = app().DBTemp().select(
        "SELECT Tipo, Referencia, Mensaje, Detalle, Ubicacion FROM tblCadenixInforme");
    ASSERT_EQ(incP.rows.size(), 1);
    EXPECT_EQ(incP.rows[0].value(0).toInt(), 4);
    EXPECT_EQ(incP.rows[0].value(1).toString(), "PB-1");
    EXPECT_EQ(incP.rows[0].value(2).toString(),
              QString::fromUtf8("Valor no válido: elemento PrimaNeta: 'abc' no es un valor "
                                "decimal válido."));
    EXPECT_EQ(incP.rows[0].value(3).toString(), QString::fromUtf8("La póliza no será importada."));
    EXPECT_TRUE(incP.rows[0].value(4).toString().startsWith("Registro 1,"));
    EXPECT_FALSE(poliza("PB-1", "Codigo").isValid());
    // Guards the two lines below: a policy that was not imported would also read as 0.0.
    ASSERT_TRUE(poliza("PE-1", "Codigo").isValid());
    EXPECT_EQ(poliza("PE-1", "Prima").toDouble(), 0.0);
    EXPECT_EQ(poliza("PE-1", "Total").toDouble(), 0.0);
}

// A date that is no date and a whole number that is none are incidents of their record in the
// check, named as the import would meet them, wherever in the record the import reads them
// (the policy's dates, its mandate, its insured object); nothing of such a record is imported,
// the rest of the file is, whole.
TEST_P(CadenixEiacImportacionTest, FechasYEnterosQueNoLoSonSonIncidencias)
{
    d->poliza({.poliza = "P9", .compania = kCia});
    // Passed as extra, so it lands at the end of the policy and not after its situation as in
    // other tests; the mandate is expected all the same. Entidad has to be a whole number, which
    // "21A0" is not.
    auto cuentaBancaria = [](const char *entidad) {
        return QStringLiteral("<GestionCobro><DatosFormaPago><DatosCuentaCorriente><IBAN>"
                              "ES9121000418450200051332</IBAN><Entidad>%1</Entidad>"
                              "</DatosCuentaCorriente></DatosFormaPago></GestionCobro>")
            .arg(QString::fromLatin1(entidad));
    };
    QString vence = polizaEiac("PE-3", "<RiesgoVida/>", {}, "33333333P");
    vence.replace("<FechaVencimiento>2026-01-01", "<FechaVencimiento>2026/01/01");
    // Good and wrong records alternate, and the wrong ones fail in different parts: the mandate in
    // PE-2, the dates in PE-3 and the insured object in PE-4. PE-5 shows that the import goes on
    // after them.
    const QString polizas =
        polizaEiac("PE-1", "<RiesgoVida/>", cuentaBancaria("2100"), "11111111H") +
        polizaEiac("PE-2", "<RiesgoVida/>", cuentaBancaria("21A0"), "22222222J") + vence +
        polizaEiac("PE-4",
                   "<RiesgoAutos><Vehiculo><Matricula>1234ABC</Matricula><Cilindrada>1.6"
                   "</Cilindrada></Vehiculo></RiesgoAutos>",
                   {}, "44444444A") +
        polizaEiac("PE-5", "<RiesgoVida/>", {}, "55555555K");
    const QString recibos =
        reciboEiac("P9", "", "RF-1", "SU", "2025-01-01", "2026-01-01",
                   "<PrimaNeta>10.00</PrimaNeta><PrimaTotal>11.00</PrimaTotal>", {}) +
        reciboEiac("P9", "", "RF-2", "SU", "2026-02-30", "2026-01-01",
                   "<PrimaNeta>10.00</PrimaNeta><PrimaTotal>11.00</PrimaTotal>", {}) +
        reciboEiac("P9", "", "RF-3", "SU", "2025-01-01", "2026-01-01",
                   "<PrimaNeta>10.00</PrimaNeta><PrimaTotal>11.00</PrimaTotal>", {});
    // Policies and receipts share one file here, and the record count runs on from one kind to the
    // other: after five policies RF-2 is the second receipt, so record 7.
    importa(polizas + recibos);

    struct Caso
    {
        const char *referencia;
        int tipo;
        const char *mensaje, *detalle, *ubicacion;
    };
    // The value of the vehicle's field is reported by the name of its column, VehiculoCilindrada,
    // while the others are reported by the name of their XML element.
    const Caso casos[] = {
        {"PE-2", 4, "Valor no válido: elemento Entidad: '21A0' no es un valor entero válido.",
         "La póliza no será importada.", "Registro 2"},
        {"PE-3", 4,
         "Valor no válido: elemento FechaVencimiento: '2026/01/01' no es una fecha y hora "
         "válida.",
         "La póliza no será importada.", "Registro 3"},
        {"PE-4", 4,
         "Valor no válido: '1.6' no es un valor entero válido para el campo "
         "'VehiculoCilindrada'.",
         "La póliza no será importada.", "Registro 4"},
        {"RF-2", 5,
         "Valor no válido: elemento FechaEfectoActual: '2026-02-30' no es una fecha y hora "
         "válida.",
         "El recibo no será importado.", "Registro 7"},
    };
    const db::ResultSet inc = app().DBTemp().select(
        "SELECT Referencia, Tipo, Mensaje, Detalle, Ubicacion FROM tblCadenixInforme ORDER BY "
        "Referencia");
    ASSERT_EQ(inc.rows.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        const auto &f = inc.rows[int(i)];
        SCOPED_TRACE(casos[i].referencia);
        EXPECT_EQ(f.value(0).toString(), casos[i].referencia);
        EXPECT_EQ(f.value(1).toInt(), casos[i].tipo);
        EXPECT_EQ(f.value(2).toString(), QString::fromUtf8(casos[i].mensaje));
        EXPECT_EQ(f.value(3).toString(), QString::fromUtf8(casos[i].detalle));
        EXPECT_TRUE(f.value(4).toString().startsWith(casos[i].ubicacion))
            << f.value(4).toString().toStdString();
    }
    // Compares the rows themselves and not a count, so that a wrong policy stored in place of a
    // good one fails too.
    EXPECT_EQ(
        base().select("SELECT Poliza FROM Poliza WHERE Poliza LIKE 'PE-%' ORDER BY Poliza").rows,
        (QVector<QVector<QVariant>>{{"PE-1"}, {"PE-5"}}));
    // The policyholders of the refused policies must not be left behind as clients without a
    // policy.
    EXPECT_EQ(base()
                  .select("SELECT Nif FROM Cliente WHERE Nif IN ('11111111H', '22222222J', "
                          "'33333333P', '44444444A', '55555555K') ORDER BY Nif")
                  .rows,
              (QVector<QVector<QVariant>>{{"11111111H"}, {"55555555K"}}));
    // PE-1's mandate; the one of PE-2 is refused along with its policy.
    EXPECT_EQ(cuenta("CliMan"), 1);
    // The vehicle's registration is valid and only its engine size is wrong, so an object stored
    // before the failure would be found by it.
    EXPECT_EQ(base().scalar("SELECT COUNT(*) FROM Patrimo WHERE MatRef = '1234ABC'").toInt(), 0);
    EXPECT_EQ(base().select("SELECT RecCia FROM Recibo ORDER BY RecCia").rows,
              (QVector<QVector<QVariant>>{{"RF-1"}, {"RF-3"}}));
}

// TEST_P only defines a pattern: without an instantiation of the suite its tests do not run.
// CadenixEiacReglas is made of plain TEST and does not need one.
TRAMONTA_APP_TEST_SUITE(CadenixEiacImportacionTest);

} // namespace
