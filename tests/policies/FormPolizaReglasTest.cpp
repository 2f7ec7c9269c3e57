#include "policies/FormPoliza.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "policies/FormPolNueva.h"
#include "policies/ImportesPoliza.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

using test::espera;

// The save, delete and amount rules of the policy window, driven as a user would.
class ReglasPolizaTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
        dr_ = std::make_unique<test::DatosRecibos>();
        cia = dr().compania({.nombre = "Mutua Norte"});
        ramo = dr().producto({.compania = cia, .nombre = "Hogar"});
        tom = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva", .nif = "12345678Z"});
        DApp->Base().exec("UPDATE Cliente SET Via = 'CL', Direccion = 'Mayor 1', Postal = "
                          "'28001', IDPais = 1, Provincia = 28, Poblacion = 1");
        pat = test::patrimonio({.cliente = tom, .tipo = "I"});
        sub = dr().subagente({.nombre = "Colaborador Uno"});
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        MdiTest::TearDown();
    }
    std::vector<int> areas() const override { return {22, 121, 67, 114, 59, 64, 35, 48, 31}; }
    test::DatosRecibos &dr() { return *dr_; }

    // A new individual policy window for the holder.
    TFormPoliza *nueva(int tomador = 0)
    {
        modales.push_back([](QDialog &d) {
            auto &f = dynamic_cast<TFormPolNueva &>(d);
            f.RadioGroupTipo->button(0)->setChecked(true);
            f.BitBtnAce->click();
        });
        NuevaPoliza(tomador);
        return ultima<TFormPoliza>();
    }
    // Every field a proposal needs.
    void llena(TFormPoliza *f)
    {
        db::Table &m = *f->Mas;
        m.FieldByName("Compania").SetAsInteger(cia);
        m.FieldByName("Ramo").SetAsInteger(ramo);
        m.FieldByName("Tomador").SetAsInteger(tom);
        m.FieldByName("IDPatrimonio").SetAsInteger(pat);
        m.FieldByName("SubAgente").SetAsInteger(sub);
        m.FieldByName("Cobrador").SetAsInteger(sub);
    }
    QStringList errores() const
    {
        for (auto it = mensajes.rbegin(); it != mensajes.rend(); ++it)
            if (it->text == "No se puede guardar Póliza, revise los errores:")
                return it->content.split('\n');
        return {};
    }
    // A stored policy with the parties a save requires.
    int poliza(test::PolizaPrueba p)
    {
        p.compania = cia;
        p.ramo = ramo;
        p.tomador = tom;
        p.subAgente = p.cobrador = sub;
        const int pol = dr().poliza(p);
        DApp->Base().exec("UPDATE Poliza SET IDPatrimonio = :p WHERE Codigo = :c",
                          {{"p", pat}, {"c", pol}});
        return pol;
    }
    static QVariant campo(int codigo, const QString &c)
    {
        return DApp->Base().scalar("SELECT " + c + " FROM Poliza WHERE Codigo = :c",
                                   {{"c", codigo}});
    }
    static int cuenta(const QString &sql, const db::Params &p = {})
    {
        return DApp->Base().scalar("SELECT COUNT(*) FROM " + sql, p).toInt();
    }

    std::deque<std::function<void(QDialog &)>> modales;
    std::unique_ptr<test::DatosRecibos> dr_;
    int cia = 0, ramo = 0, tom = 0, pat = 0, sub = 0;
};

TEST_P(ReglasPolizaTest, PolizaVaciaListaSeisErroresEnOrdenYNoGuardaNada)
{
    TFormPoliza *f = nueva();
    ASSERT_NE(f, nullptr);
    const int antes = cuenta("Poliza");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(errores(),
              QStringList({"Falta indicar Compañía.", "Falta indicar Producto.",
                           "Falta indicar Tomador.", "Falta indicar Patrimonio/Riesgo asegurado.",
                           "Falta indicar Subagente.", "Falta indicar forma de cobro."}));
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 0);
    EXPECT_EQ(cuenta("Poliza"), antes);

    // A vehicle product: the object's owner and registration and the usual driver, between
    // the insured object and the sub-agent; a bank collection without mandate.
    const int auto_ = dr().producto({.compania = cia, .nombre = "Auto", .tipo = "A"});
    f->Mas->FieldByName("Compania").SetAsInteger(cia);
    f->Mas->FieldByName("Ramo").SetAsInteger(auto_);
    f->Mas->FieldByName("Tomador").SetAsInteger(tom);
    f->Mas->FieldByName("IDPatrimonio").SetAsInteger(pat);
    f->Mas->FieldByName("CobBan").SetAsBoolean(true);
    f->Mas->FieldByName("Poliza").SetAsString("AU-1");
    f->Mas->FieldByName("ForPago").SetAsString("U");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(errores(),
              QStringList({"Falta indicar Propietario en Patrimonio/Riesgo asegurado.",
                           "Falta indicar Matrícula en Patrimonio/Riesgo asegurado.",
                           "Falta indicar Conductor habitual.", "Falta indicar Subagente.",
                           "No se ha seleccionado Mandato bancario.",
                           "Póliza vigente con forma de pago único. Falta Fecha vto póliza."}));
    f->Cancelar();
    espera();
}

TEST_P(ReglasPolizaTest, AnulacionYFechasConElDiaCeroDeUnaFechaVacia)
{
    const int pol = poliza({.poliza = "A-1", .fecAlta = QDate(2024, 3, 1)});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    db::Table &m = *f->Mas;
    struct Caso
    {
        QString sit;
        QDate baja, efecto, vtoPoliza;
        int motivo;
        QStringList errores;
    };
    const QDate alta(2024, 3, 1);
    const Caso casos[] = {
        {"A",
         {},
         alta,
         {},
         0,
         {"Póliza anulada. Especifique Fecha de baja.",
          "Póliza anulada. Especifique Motivo de anulación."}},
        {"A",
         QDate(2024, 2, 1),
         alta,
         {},
         2,
         {"Póliza anulada. Fecha de baja no puede ser menor que Fecha de alta."}},
        // An empty effect is day 0, before any start date.
        {"V",
         {},
         {},
         QDate(2024, 1, 1),
         0,
         {"Fecha de alta no puede ser mayor que fecha de efecto.",
          "Fecha vto póliza no puede ser menor que Fecha de alta."}},
        {"P",
         {},
         QDate(2024, 4, 1),
         {},
         0,
         {"En propuestas fecha de alta debe ser igual a fecha de efecto."}},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        m.Edit();
        m.FieldByName("Sit").SetAsString(c.sit);
        if (c.baja.isValid())
            m.FieldByName("FecBaja").SetAsDate(c.baja);
        m.FieldByName("MotivoAnula").SetAsInteger(c.motivo);
        m.FieldByName("EfeRecibo").SetValue(c.efecto.isValid() ? QVariant(c.efecto) : QVariant());
        m.FieldByName("VtoPoliza")
            .SetValue(c.vtoPoliza.isValid() ? QVariant(c.vtoPoliza) : QVariant());
        EXPECT_FALSE(f->Guardar()) << c.sit.toStdString();
        EXPECT_EQ(errores(), c.errores) << c.sit.toStdString();
        EXPECT_EQ(m.State(), db::DatasetState::Edit);
        f->Cancelar();
    }
    // The proposal's dates in force are accepted: a policy number and no question box.
    m.Edit();
    m.FieldByName("EfeRecibo").SetAsDate(QDate(2024, 4, 1));
    EXPECT_TRUE(f->Guardar());
    // Leaving "cancelled" drops the cancellation data.
    DApp->Base().exec("UPDATE Poliza SET FecBaja = :b, MotivoAnula = 3 WHERE Codigo = :c",
                      {{"b", QDate(2024, 5, 1)}, {"c", pol}});
    f->Actualizar();
    m.Edit();
    EXPECT_TRUE(f->Guardar());
    EXPECT_TRUE(campo(pol, "FecBaja").isNull());
    EXPECT_EQ(campo(pol, "MotivoAnula").toInt(), 0);
}

TEST_P(ReglasPolizaTest, NuevaPropuestaTomaCodigoGarantiasYPrimasDelProducto)
{
    dr().poliza({.codigo = 40, .poliza = "OTRA"});
    for (int g : {1, 2})
        dr().inserta("RamGar", {{"Ramo", ramo}, {"Garantia", g}, {"Valor", QString("V%1").arg(g)}});
    for (int p : {1, 2})
        dr().inserta("RamPri", {{"Ramo", ramo}, {"Prima", p}});
    TFormPoliza *f = nueva(tom);
    ASSERT_NE(f, nullptr);
    llena(f);
    f->Mas->FieldByName("Prima").SetAsFloat(120);
    ASSERT_TRUE(f->Guardar()) << errores().join(" | ").toStdString();
    const int n = f->CodigoVentana();
    EXPECT_EQ(n, 41);
    EXPECT_EQ(campo(n, "Sit").toString(), "P");
    EXPECT_EQ(cuenta("PolGar WHERE Poliza = :p", {{"p", n}}), 2);
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p", {{"p", n}}), 2);
    // The breakdown's sums are the premium: 0 for rows just added.
    EXPECT_EQ(campo(n, "Prima").toDouble(), 0.0);
    EXPECT_EQ(campo(n, "Total").toDouble(), 0.0);
    // A proposal is not asked for its first receipt.
    for (const auto &r : mensajes)
        EXPECT_FALSE(r.text.contains("no tiene recibos")) << r.text.toStdString();

    // One premium type is no breakdown: the premium stays as typed.
    DApp->Base().exec("DELETE FROM RamPri WHERE Prima = 2");
    f->Cancelar();
    TFormPoliza *g = nueva(tom);
    llena(g);
    g->Mas->FieldByName("Prima").SetAsFloat(120);
    ASSERT_TRUE(g->Guardar());
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p", {{"p", g->CodigoVentana()}}), 0);
    EXPECT_EQ(campo(g->CodigoVentana(), "Prima").toDouble(), 120.0);
}

TEST_P(ReglasPolizaTest, NumeroDuplicadoPreguntaYEsUnErrorMas)
{
    const int otra = dr().poliza({.poliza = "DUP-1", .compania = cia, .ramo = ramo});
    TFormPoliza *f = nueva(tom);
    llena(f);
    f->Mas->FieldByName("Poliza").SetAsString("DUP-1");
    respuestas = {ui::No};
    EXPECT_FALSE(f->Guardar());
    const QString t = "Ya existe póliza nº DUP-1 en compañía Mutua Norte";
    ASSERT_GE(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[mensajes.size() - 2].text, t + ". ¿Ver póliza existente?");
    EXPECT_EQ(errores(), QStringList{t});
    // Another class is another number.
    DApp->Base().exec("UPDATE Poliza SET Clase = 'C' WHERE Codigo = :c", {{"c", otra}});
    EXPECT_TRUE(f->Guardar());
}

TEST_P(ReglasPolizaTest, ReemplazoEnlazadoAlGuardarYDesenlazadoAlBorrar)
{
    const int vieja = dr().poliza({.codigo = 12, .poliza = "R-12"});
    TFormPoliza *f = nueva(tom);
    llena(f);
    f->Mas->FieldByName("ReeA").SetAsInteger(vieja);
    ASSERT_TRUE(f->Guardar());
    const int n = f->CodigoVentana();
    EXPECT_EQ(campo(vieja, "ReeS").toInt(), n);
    dr().inserta("PolGar", {{"Poliza", n}, {"Garantia", 7}});
    dr().inserta("tblTarea", {{"IDTarea", 1}, {"IDEnlace", 1}, {"ID", n}, {"Tarea", "Llamar"}});
    f->tApe->Append();
    f->tApe->FieldByName("Concepto").SetAsString("Alta");
    f->tApe->Post();
    ASSERT_TRUE(f->Guardar());

    // Two confirmations: either No keeps everything.
    for (const std::deque<int> &r : {std::deque<int>{ui::No}, std::deque<int>{ui::Yes, ui::No}}) {
        respuestas = r;
        EXPECT_FALSE(f->Eliminar());
        EXPECT_EQ(cuenta("Poliza WHERE Codigo = :c", {{"c", n}}), 1);
        EXPECT_EQ(campo(vieja, "ReeS").toInt(), n);
    }
    mensajes.clear();
    respuestas = {ui::Yes, ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    ASSERT_GE(mensajes.size(), 3u);
    EXPECT_EQ(mensajes[0].text, "¿Eliminar Póliza?");
    EXPECT_EQ(mensajes[1].text, "¿Está seguro?");
    EXPECT_EQ(mensajes[2].text, "Póliza eliminada.");
    EXPECT_EQ(cuenta("Poliza WHERE Codigo = :c", {{"c", n}}), 0);
    EXPECT_EQ(campo(vieja, "ReeS").toInt(), 0);
    // Nothing left for the next policy that gets this code.
    EXPECT_EQ(cuenta("PolGar WHERE Poliza = :c", {{"c", n}}), 0);
    EXPECT_EQ(cuenta("PolApe WHERE Poliza = :c", {{"c", n}}), 0);
    EXPECT_EQ(cuenta("tblTarea WHERE IDEnlace = 1 AND ID = :c", {{"c", n}}), 0);
    EXPECT_EQ(cuenta("tblTarea"), 1);
    espera();
}

TEST_P(ReglasPolizaTest, BorradoImpedidoPorRelacionesYCertificados)
{
    const int pol = dr().poliza({.poliza = "DOC-1"});
    test::documento(50, 8, pol, "Condiciones");
    test::documento(51, 2, pol, "De un cliente"); // another link: not this policy's
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Eliminar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              "Operación cancelada. La propuesta o póliza seleccionada está relacionada con "
              "registros en:\r\r\t· Archivex.\r\rPara eliminar el registro seleccionado, "
              "tendrá que eliminar primero los registros relacionados.");
    EXPECT_EQ(cuenta("Poliza WHERE Codigo = :c", {{"c", pol}}), 1);

    const int col = dr().poliza({.poliza = "COL-1"});
    DApp->Base().exec("UPDATE Poliza SET Clase = 'C' WHERE Codigo = :c", {{"c", col}});
    DApp->Base().exec("UPDATE Poliza SET Clase = 'A', Colectiva = :c WHERE Codigo = :p",
                      {{"c", col}, {"p", pol}});
    AbrePoliza(col);
    TFormPoliza *c = ultima<TFormPoliza>();
    mensajes.clear();
    EXPECT_FALSE(c->Eliminar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Póliza colectiva no se puede eliminar, tiene certificados.");
}

TEST_P(ReglasPolizaTest, AvisosTrasGuardarConLaEdadDe36525Dias)
{
    // The age counts to tomorrow, a year being 365.25 days.
    struct Caso
    {
        QDate nacimiento, hoy;
        int edad;
    };
    const Caso casos[] = {
        {QDate(2006, 6, 16), QDate(2024, 6, 15), 18}, // 18 tomorrow, five leap days between
        {QDate(2006, 6, 17), QDate(2024, 6, 15), 17},
        {QDate(2000, 1, 1), QDate(2024, 6, 15), 24},
        {QDate(), QDate(2024, 6, 15), 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(EdadConductor(c.nacimiento, c.hoy), c.edad)
            << c.nacimiento.toString().toStdString();

    const int auto_ = dr().producto({.compania = cia, .nombre = "Auto", .tipo = "A"});
    const int joven = test::cliente(
        {.apellidos = "Joven", .nif = "00000000T", .fechaNac = QDate::currentDate().addYears(-17)});
    const int sinDatos = test::cliente({.apellidos = "Empresa", .tipo = 5});
    const int coche = test::patrimonio(
        {.cliente = tom, .tipo = "V", .matRef = "1234ABC", .propietario = sinDatos});
    TFormPoliza *f = nueva(tom);
    llena(f);
    db::Table &m = *f->Mas;
    m.FieldByName("Ramo").SetAsInteger(auto_);
    m.FieldByName("IDPatrimonio").SetAsInteger(coche);
    m.FieldByName("ConHab").SetAsInteger(joven);
    m.FieldByName("ConOca").SetAsInteger(sinDatos);
    ASSERT_TRUE(f->Guardar()) << errores().join(" | ").toStdString();
    const auto &aviso = mensajes.back();
    EXPECT_EQ(aviso.text, "Atención, revise los siguientes avisos:");
    EXPECT_EQ(aviso.content.split('\n'),
              QStringList({"Propietario. Falta Nif.", "Conductor habitual. Menor de 18 años.",
                           "Conductor habitual. Falta fecha carnet de conducir.",
                           "Conductor ocasional. Falta Nif.",
                           "Conductor ocasional. No es persona física.",
                           "Conductor ocasional. Falta fecha nacimiento.",
                           "Conductor ocasional. Falta fecha carnet de conducir."}));
}

TEST_P(ReglasPolizaTest, PrimerReciboPreguntadoTrasConfirmarYSegunPermisos)
{
    TFormPoliza *f = nueva(tom);
    llena(f);
    f->Mas->FieldByName("Poliza").SetAsString("V-1");
    bool enTransaccion = true;
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        if (r.text.contains("¿Facturar recibo ahora?"))
            enTransaccion = DApp->Base().inTransaction();
        return int(ui::No);
    });
    ASSERT_TRUE(f->Guardar());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Póliza vigente no tiene recibos. ¿Facturar recibo ahora?");
    EXPECT_FALSE(enTransaccion);
    const int n = f->CodigoVentana();
    EXPECT_EQ(cuenta("Recibo WHERE Poliza = :p", {{"p", n}}), 0);

    // Without either receipt right: only the information.
    DApp->Base().exec("UPDATE Permiso SET Permiso = 1 WHERE Acceso = 35");
    LimpiaPermisos();
    CargaPermisos(1);
    mensajes.clear();
    f->Mas->Edit();
    ASSERT_TRUE(f->Guardar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Póliza vigente no tiene recibos.");

    // With a receipt: no question.
    dr().recibo({.poliza = n});
    mensajes.clear();
    f->Mas->Edit();
    ASSERT_TRUE(f->Guardar());
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(ReglasPolizaTest, FalloAlAplicarDetallesNoDejaNadaEscrito)
{
    const int vieja = dr().poliza({.codigo = 12, .poliza = "R-12"});
    const int pol = poliza({.poliza = "F-1", .prima = Money::fromInt(10)});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    f->Mas->Edit();
    f->Mas->FieldByName("Nota").SetAsString("cambiada");
    f->Mas->FieldByName("ReeA").SetAsInteger(vieja);
    f->tRie->Append();
    f->tRie->FieldByName("Riesgo").SetAsString("Joyas");
    f->tRie->Post();
    f->tApe->Append();
    f->tApe->FieldByName("Concepto").SetAsString("Alta");
    f->tApe->Post();
    DApp->Base().exec("DROP TABLE PolApe"); // the last of the four cannot be written
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit);
    EXPECT_TRUE(campo(pol, "Nota").isNull());
    EXPECT_EQ(campo(vieja, "ReeS").toInt(), 0);
    EXPECT_EQ(cuenta("PolRie"), 0);
    f->Cancelar();
}

TEST_P(ReglasPolizaTest, TotalDelPeriodoEnComaFija)
{
    TFormPoliza *f = nueva(tom);
    db::Table &m = *f->Mas;
    m.FieldByName("Prima").SetAsFloat(100);
    m.FieldByName("Bonifica").SetAsFloat(-10);
    m.FieldByName("Consorcio").SetAsFloat(1.5);
    m.FieldByName("Impuesto").SetAsFloat(5.4);
    m.FieldByName("RecExt").SetAsFloat(0);
    EXPECT_EQ(m.FieldByName("Total").AsMoney(), Money::fromRaw(969000));
    f->Cancelar();
    espera();
}

TEST_P(ReglasPolizaTest, PeriodoActualDelUltimoReciboDeCarteraCobrado)
{
    const int pol = poliza({.poliza = "P-1", .prima = Money::fromInt(7)});
    struct Recibo
    {
        QString tipRec, sitA, forPago;
        QDate efecto;
        int total;
    };
    const Recibo recibos[] = {
        {"C", "C", "M", QDate(2024, 5, 1), 50},
        {"E", "C", "M", QDate(2024, 6, 1), 20}, // a refund
        {"C", "A", "M", QDate(2024, 7, 1), 60}, // cancelled
        {"P", "C", "M", QDate(2024, 4, 1), 40}, // earlier
    };
    for (const Recibo &r : recibos)
        dr().recibo({.poliza = pol,
                     .tipRec = r.tipRec,
                     .forPago = r.forPago,
                     .sitA = r.sitA,
                     .efecto = r.efecto,
                     .vto = r.efecto.addMonths(1),
                     .prima = Money::fromInt(r.total)});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    f->Mas->Edit();
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(campo(pol, "EfeRecibo").toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(campo(pol, "VtoRecibo").toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(campo(pol, "Total").toDouble(), 50.0);
    EXPECT_EQ(campo(pol, "TotalAnual").toDouble(), 600.0);
    EXPECT_EQ(campo(pol, "PrimaAnual").toDouble(), 600.0);

    // Only cancelled receipts: the policy keeps its amounts and dates.
    const int otra = poliza({.poliza = "P-2", .prima = Money::fromInt(7)});
    dr().recibo({.poliza = otra, .sitA = "B", .prima = Money::fromInt(30)});
    AbrePoliza(otra);
    TFormPoliza *g = ultima<TFormPoliza>();
    g->Mas->Edit();
    ASSERT_TRUE(g->Guardar());
    EXPECT_EQ(campo(otra, "Total").toDouble(), 7.0);
    EXPECT_EQ(campo(otra, "EfeRecibo").toDate(), QDate(2024, 1, 1));
}

TRAMONTA_APP_TEST_SUITE(ReglasPolizaTest);

} // namespace
