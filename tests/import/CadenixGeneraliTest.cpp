// The readers of the 1475-character layout end to end through the import master: the
// layout's fields, the check pass with its incidents, the import pass that updates each
// policy and creates its receipt with its entries, the records that fail listed, the insurer
// assignment and the fiscal-year test.

#include "import/readers/CadenixGenerali.h"
#include "DatosCadenix.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "import/CadenixMaestro.h"
#include "import/CadenixTablas.h"
#include "platform/sys/IniFile.h"
#include "receipts/MotorRecibo.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/QtPrint.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

using test::eur;
using test::Linea1475;

TEST(CadenixGenerali, TheLayoutsFields)
{
    Linea1475 l;
    l.comisiones[0] = "-00000000001500";
    l.extorno = "s"; // only an upper-case S is a refund
    l.agente = "00012";
    l.cobrador = "00034";
    TCadenixGenerali g;
    const TRegistroCadenix r = g.LeerRecibo(l.texto());
    EXPECT_EQ(r.texto("RecCia"), "123456789X");
    EXPECT_EQ(r.texto("PolCia"), "G01000012345");
    EXPECT_EQ(r.texto("AplCia"), "APL001");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.fecha("FecVto"), QDate(2026, 3, 1));
    EXPECT_EQ(r.entero("NumAge"), 12);
    EXPECT_EQ(r.dinero("ComFac"), eur(-15));
    EXPECT_EQ(r.dinero("ComAb1"), eur(5));
    EXPECT_EQ(r.dinero("RetFac"), eur(2.25));
    EXPECT_EQ(r.dinero("Total"), eur(328));
    EXPECT_EQ(r.dinero("Recargo"), eur(5));
    EXPECT_FALSE(r.logico("Extorno"));
    EXPECT_TRUE(r.logico("CobCia")); // agent and collector differ
    EXPECT_EQ(g.Registro.first(), "RecCia=123456789X");
    EXPECT_TRUE(g.Registro.contains("FecEfe=01/03/2025"));
    EXPECT_TRUE(g.Registro.contains("ComFac=-15"));
    EXPECT_TRUE(g.Registro.contains("RetFac=2,25"));
    EXPECT_EQ(g.Registro.last(), "CobCia=True");
    EXPECT_EQ(g.Registro.size(), 27);

    // La Estrella and Vitalicio read nine characters of receipt number.
    TCadenixEstrella e;
    EXPECT_EQ(e.LeerRecibo(l.texto()).texto("RecCia"), "123456789");
    EXPECT_EQ(e.Nombre, "La Estrella Seguros");
    EXPECT_EQ(e.TablaRecibos().column("RecCia")->size, 9);

    // A field that does not convert ends the pass with the conversion's message.
    Linea1475 mala;
    mala.cargo = "00000000";
    try {
        g.LeerRecibo(mala.texto());
        ADD_FAILURE() << "no error";
    } catch (const std::exception &ex) {
        EXPECT_EQ(QString::fromUtf8(ex.what()), "'00/00/0000' no es una fecha válida");
    }
    mala = Linea1475();
    mala.total = "00000000000ABCD";
    EXPECT_THROW(g.LeerRecibo(mala.texto()), std::exception);
}

class CadenixGeneraliTest : public test::CadenixFixture
{
protected:
    QString fichero(const QStringList &lineas)
    {
        return CadenixFixture::fichero("recibos.txt", lineas);
    }

    std::unique_ptr<TCadenixMaestro> maestro()
    {
        auto m = std::make_unique<TCadenixMaestro>(app().Base(), app().DBTemp(), &cnt());
        m->ArchivoIni = ini();
        m->hoy = Fecha(6, 1);
        return m;
    }
};

TEST_P(CadenixGeneraliTest, CheckAndImportThroughTheMaster)
{
    const int p1 = poliza("G01000012345");
    const int p2 = poliza("X-G01000022222");
    const int p3 = poliza("G01000033333");
    Linea1475 uno;
    uno.comisiones[1] = "000000000000400"; // 1 of the 20 in the last of the five columns
    uno.comisiones[4] = "000000000000100";
    Linea1475 otra; // no such policy
    otra.poliza = "000099999";
    otra.recibo = "R2";
    Linea1475 extorno; // a refund the insurer collects
    extorno.poliza = "000022222";
    extorno.recibo = "R3";
    extorno.extorno = "S";
    extorno.cobrador = "00034";
    Linea1475 borrada; // its policy goes between the passes
    borrada.poliza = "000033333";
    borrada.recibo = "R4";
    const QString corta = uno.texto().left(1474);
    const QString ruta =
        fichero({uno.texto(), otra.texto(), corta, extorno.texto(), borrada.texto()});

    auto m = maestro();
    ASSERT_TRUE(m->IdentificarFichero(ruta));
    EXPECT_EQ(m->CodigoFormato, "23");
    EXPECT_EQ(m->CodigoCompania, "12");
    EXPECT_EQ(m->NombreCompania, "Generali Prueba");
    m->RecibosElegidos = true;
    QProgressBar barra;
    EXPECT_TRUE(m->AnalizarFichero(&barra));
    EXPECT_EQ(barra.maximum(), 5); // every line counts
    EXPECT_EQ(barra.value(), 5);
    EXPECT_EQ(m->ContarIncidencias(), 1);
    EXPECT_EQ(m->Importables, 3);
    // Analysing again replaces the incidents.
    EXPECT_TRUE(m->AnalizarFichero(&barra));
    EXPECT_EQ(m->ContarIncidencias(), 1);
    const db::ResultSet inc = app().DBTemp().select(
        "SELECT Tipo, Referencia, Mensaje, Registro, Ubicacion FROM tblCadenixInforme");
    EXPECT_EQ(inc.rows[0].value(1).toString(), "R2");
    EXPECT_EQ(inc.rows[0].value(2).toString(),
              QStringLiteral("Póliza nº G01000099999 compañía nº 12 no encontrada."));
    EXPECT_TRUE(inc.rows[0].value(3).toString().startsWith("RecCia=R2\r\nCia=G\r\n"));
    EXPECT_EQ(inc.rows[0].value(4).toString(), "Línea 2");
    // The line cut short is no record: passed over without a row or an incident.
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 4);

    app().Base().exec("DELETE FROM Poliza WHERE Codigo = :c", {{":c", p3}});
    m->ImportarFichero(&barra, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 2);
    ASSERT_EQ(m->Fallos.size(), 1u);
    EXPECT_EQ(m->Fallos[0].referencia, "R4");

    // The policy carries the file's receipt; the receipt takes it from the policy.
    const db::ResultSet pol = app().Base().select(
        "SELECT RecCia, EfeRecibo, VtoRecibo, Prima, Total, Comision, Impuesto, RecExt, "
        "Consorcio FROM Poliza WHERE Codigo = :c",
        {{":c", p1}});
    const FilaResultado p(pol, 0);
    EXPECT_EQ(p.texto("RecCia"), "123456789X");
    EXPECT_EQ(p.fecha("EfeRecibo"), QDate(2025, 3, 1));
    EXPECT_EQ(p.fecha("VtoRecibo"), QDate(2026, 3, 1));
    EXPECT_EQ(p.dinero("Prima"), eur(300));
    EXPECT_EQ(p.dinero("Total"), eur(328));
    EXPECT_EQ(p.dinero("Comision"), eur(20));
    EXPECT_EQ(p.dinero("Impuesto"), eur(20));
    EXPECT_EQ(p.dinero("RecExt"), eur(5));
    EXPECT_EQ(p.dinero("Consorcio"), eur(3));

    const db::ResultSet rec = app().Base().select(
        "SELECT Codigo, Poliza, RecCia, TipRec, ForPago, ComA, IRA, RetA, CobCia, FecCargo "
        "FROM Recibo ORDER BY Codigo");
    ASSERT_EQ(rec.rows.size(), 2);
    const FilaResultado r1(rec, 0), r2(rec, 1);
    EXPECT_EQ(r1.entero("Poliza"), p1);
    EXPECT_EQ(r1.texto("TipRec"), "C");
    EXPECT_EQ(r1.dinero("ComA"), eur(20));
    EXPECT_EQ(r1.dinero("IRA"), eur(3)); // the file's withholdings, summed
    EXPECT_DOUBLE_EQ(r1.real("RetA"), 15);
    EXPECT_FALSE(r1.logico("CobCia"));
    EXPECT_EQ(r1.fecha("FecCargo"), Fecha(6, 15));
    EXPECT_TRUE(Asiento("SRC", r1.entero("Codigo")).has_value());
    EXPECT_EQ(r2.entero("Poliza"), p2);
    EXPECT_EQ(r2.texto("TipRec"), "E");
    EXPECT_EQ(r2.texto("ForPago"), "U");
    EXPECT_TRUE(r2.logico("CobCia"));
    EXPECT_FALSE(Asiento("SRC", r2.entero("Codigo")).has_value());
    ExpectTodosCuadran();
}

// PostgreSQL looks up a page of records' policies and receipts ahead of them. Across pages
// each record still gets its own policy, a receipt already there or read before in the file
// is refused, and a broken line is passed over in its place, in the file's order.
TEST_P(CadenixGeneraliTest, RecordsOverSeveralPagesOfLookUps)
{
    std::vector<int> polizas;
    {
        db::Transaction t(app().Base());
        for (int i = 1; i <= 260; ++i)
            polizas.push_back(poliza(
                QStringLiteral("G01%1").arg(i, 9, 10, QLatin1Char('0')).toLatin1().constData()));
        t.commit();
    }
    d->recibo({.poliza = polizas[0]});
    app().Base().exec("UPDATE Recibo SET RecCia = 'EXISTE'");
    QStringList lineas;
    for (int i = 1; i <= 520; ++i) {
        Linea1475 l;
        l.poliza = QStringLiteral("%1").arg(i == 260 ? 999999 : i % 260 + 1, 9, 10,
                                            QLatin1Char('0'));
        l.recibo = i == 300 ? QStringLiteral("EXISTE")
                            : QStringLiteral("R%1").arg(i == 400 ? 5 : i);
        lineas << (i == 251 ? l.texto().left(1400) : l.texto());
    }
    auto m = maestro();
    ASSERT_TRUE(m->IdentificarFichero(fichero(lineas)));
    m->RecibosElegidos = true;
    EXPECT_TRUE(m->AnalizarFichero(nullptr));
    EXPECT_EQ(m->Importables, 516);
    // The line cut short (251) is passed over; the others' incidents name their lines apart.
    const db::ResultSet inc =
        app().DBTemp().select("SELECT Ubicacion, Mensaje FROM tblCadenixInforme ORDER BY 2");
    ASSERT_EQ(inc.rows.size(), 3);
    const char *esperadas[][2] = {
        {"Línea 260", "Póliza nº G01000999999 compañía nº 12 no encontrada."},
        {"Línea 300", "Recibo nº EXISTE ya existe en compañía nº 12"},
        {"Línea 400", "Recibo nº R5 repetido en el fichero (ya leído en línea 5)"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inc.rows[i].value(0).toString(), QString::fromUtf8(esperadas[i][0]));
        EXPECT_TRUE(inc.rows[i].value(1).toString().startsWith(QString::fromUtf8(esperadas[i][1])))
            << inc.rows[i].value(1).toString().toStdString();
    }
    int vistas = 0;
    for (const auto &f :
         app().DBTemp().select("SELECT RecCia, IDPoliza FROM tblCadenixRecibo").rows) {
        const int i = f.value(0).toString().mid(1).toInt();
        if (f.value(1).toInt() == 0)
            continue;
        ++vistas;
        EXPECT_EQ(f.value(1).toInt(), polizas[size_t(i % 260)]) << i;
    }
    EXPECT_EQ(vistas, 516);
}

TEST_P(CadenixGeneraliTest, AConversionErrorKeepsTheRowsBefore)
{
    poliza("G01000012345");
    Linea1475 mala;
    mala.recibo = "R9";
    mala.vto = "2026  01";
    auto m = maestro();
    ASSERT_TRUE(m->IdentificarFichero(fichero({Linea1475().texto(), mala.texto()})));
    m->RecibosElegidos = true;
    try {
        m->AnalizarFichero(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Línea 2, campo FecVto: '01/  /2026' no es una fecha válida");
    }
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 1);
}

TEST_P(CadenixGeneraliTest, FiscalYearOfTheChargeDate)
{
    poliza("G01000012345");
    auto m = maestro();
    ASSERT_TRUE(m->IdentificarFichero(fichero({Linea1475().texto()})));
    m->RecibosElegidos = true;
    EXPECT_FALSE(m->AnalizarFichero(nullptr));
    EXPECT_FALSE(m->ImportarFichero(nullptr, QDate(2030, 1, 1)));
    PonSituacion(kAnio, "C");
    EXPECT_FALSE(m->ImportarFichero(nullptr, Fecha(6, 1)));
    EXPECT_EQ(Textos(), (QStringList{"Ejercicio contable 2030 no existe. ",
                                     "Ejercicio contable 2025 necesita abrirse para realizar "
                                     "este proceso."}));
    EXPECT_EQ(app().Base().scalar("SELECT COUNT(*) FROM Recibo").toInt(), 0);
}

TEST_P(CadenixGeneraliTest, InsurerAssignment)
{
    auto m = maestro();
    const QString ruta = fichero({Linea1475().texto()});
    // The stored code, and what is not one.
    for (const auto &[guardado, esperado] : std::vector<std::pair<QString, QString>>{
             {"12", "12"}, {"0", ""}, {"abc", ""}, {"77", ""}, {"12 OR 1=1", ""}}) {
        sys::IniFile(ini()).writeString("Cadenix", "23", guardado);
        ASSERT_TRUE(m->IdentificarFichero(ruta));
        EXPECT_EQ(m->CodigoCompania, esperado) << guardado.toStdString();
    }
    // The user's choice is stored for the format.
    m->CodigoCompania = "12";
    m->GuardarAsignacion();
    EXPECT_EQ(sys::IniFile(ini()).readString("Cadenix", "23"), "12");

    // EIAC files by the issuer's DGS code, first insurer by code; the choice stores it.
    Compania(20, "Segunda");
    app().Base().exec("UPDATE Compania SET CodDgs = 'C0072' WHERE Codigo IN (12, 20)");
    m->CodigoFormato = "39";
    m->CodigoDGS = "c0072";
    m->AsignarCompania();
    EXPECT_EQ(m->CodigoCompania, "12");
    m->CodigoDGS = "c0099";
    m->CodigoCompania = "20";
    m->GuardarAsignacion();
    EXPECT_EQ(d->lee("Compania", 20, "CodDgs").toString(), "C0099");
    EXPECT_EQ(d->lee("Compania", 12, "CodDgs").toString(), "C0072");

    // An EIAC receipt file offers the receipt pass only.
    EXPECT_TRUE(m->IdentificarFichero(CadenixFixture::fichero(
        "eiac.xml", {"<ProcesosEIAC><Objetos><Recibo/></Objetos></ProcesosEIAC>"})));
    EXPECT_EQ(m->CodigoFormato, "39");
    EXPECT_TRUE(m->RecibosPosibles);
    EXPECT_FALSE(m->PolizasPosibles);
}

TRAMONTA_APP_TEST_SUITE(CadenixGeneraliTest);

} // namespace
