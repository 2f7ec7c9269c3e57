// The rebuild of the annual premiums table: annualisation, networks, collected part, empty
// columns, capitals, stopping between slices, and the dialog's run.

#include "analysis/AnuPriCapital.h"
#include "analysis/FormDlgAnuPriCapital.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Stores policies and receipts, runs TAnuPriCapital over them and compares the rows of
// tblPolizaAnual with figures worked out by hand. SetUp fixes which sub-agent is the own office,
// poliza and recibo add the input, Ejecuta rebuilds the table and fila reads one row back as text.
// The input has to be in place before Ejecuta, since the checks read what that run stored. A row's
// year is the policy's start year plus the receipt's Emision less one: Emision 2 on a policy of
// 2020 lands in 2021.
constexpr int kMediador = 1;
constexpr int kAuxiliar = 2;
constexpr int kCorredor = 3;

class AnuPriCapitalTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here before any data is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Makes sub-agent 1 the own office. It must be set before the engine runs, as the split by
        // networks depends on it.
        CodigoMediador = kMediador;
        d = std::make_unique<test::DatosRecibos>();
        // Leaves no sub-agent but the three below, so that code 99, used later, really has no
        // record.
        base().exec(QStringLiteral("DELETE FROM Subagent"));
        // The broker's own office is typed as an auxiliary: its receipts are still its own.
        d->inserta("Subagent", {{"Codigo", kMediador}, {"Subagente", "Oficina"}, {"Tipo", "E"}});
        d->inserta("Subagent", {{"Codigo", kAuxiliar}, {"Subagente", "Aux"}, {"Tipo", "E"}});
        d->inserta("Subagent", {{"Codigo", kCorredor}, {"Subagente", "Corr"}, {"Tipo", "C"}});
    }
    db::Database &base() { return DApp->Base(); }

    void poliza(int codigo, QDate fecAlta = QDate(2020, 3, 1))
    {
        d->inserta("Poliza", {{"Codigo", codigo},
                              {"Poliza", QStringLiteral("P%1").arg(codigo)},
                              {"FecAlta", fecAlta}});
    }
    // The defaults give a counted annual receipt of the first policy year, sold by the own office,
    // so a test names only what differs. Designated initialisers must follow the order of
    // declaration, so moving a field here breaks the calls.
    struct R
    {
        int poliza;
        QString forPago = QStringLiteral("A");
        double total = 100, prima = 0, consorcio = 0;
        QString sitA = QStringLiteral("P");
        QString tipRec = QStringLiteral("C");
        int emision = 1;
        int sub = kMediador;
        bool cobCia = false;
        QDate efecto = QDate(2020, 3, 1);
    };
    void recibo(const R &r)
    {
        // Codes run from 1 within each test. The commission is a tenth of the premium, which is
        // why a premium of 90 is expected to show a Comision of 9.
        d->inserta("Recibo", {{"Codigo", ++m_recibo},
                              {"Poliza", r.poliza},
                              {"TipRec", r.tipRec},
                              {"ForPago", r.forPago},
                              {"Emision", r.emision},
                              {"Subagente", r.sub},
                              {"CobCia", r.cobCia},
                              {"SitA", r.sitA},
                              {"Efecto", r.efecto},
                              {"Total", r.total},
                              {"Prima", r.prima},
                              {"Bonifica", 0.0},
                              {"Consorcio", r.consorcio},
                              {"Impuesto", 0.0},
                              {"RecExt", 0.0},
                              {"ComA", r.prima / 10}});
    }
    // The columns asked of the policy's row of a year, as text ("" for empty).
    QStringList fila(int poliza, int ejercicio, const QStringList &campos)
    {
        const db::ResultSet rs = base().select(
            QStringLiteral("SELECT %1 FROM tblPolizaAnual WHERE IDPoliza = :p AND Ejercicio = "
                           ":e")
                .arg(campos.join(QStringLiteral(", "))),
            {{QStringLiteral(":p"), poliza}, {QStringLiteral(":e"), ejercicio}});
        // Gives the count as text, such as "0 filas", so that a missing or doubled row shows up in
        // the failed comparison instead of being indexed below.
        if (rs.rows.size() != 1)
            return {QStringLiteral("%1 filas").arg(rs.rows.size())};
        QStringList out;
        for (int i = 0; i < campos.size(); ++i) {
            const QVariant v = rs.rows[0][i];
            // Empty is tested before the type, which keeps an empty column ("") apart from a
            // stored zero ("0"); several tests rest on that difference.
            if (!v.isValid() || v.isNull())
                out << QString();
            else if (v.typeId() == QMetaType::QDate)
                out << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::Double) {
                QString t = rs.money(0, i).toString(4);
                // Four decimals with the tail cut: 15.0004 stays whole, while 100.0000 loses its
                // zeros down to the point and then the point itself. Stopping at the point keeps
                // the zeros of 100.
                while (t.endsWith(QLatin1Char('0')))
                    t.chop(1);
                if (t.endsWith(QLatin1Char('.')))
                    t.chop(1);
                out << t.replace(QLatin1Char('.'), QLatin1Char(','));
            } else
                out << v.toString();
        }
        return out;
    }
    int filas()
    {
        return base().scalar(QStringLiteral("SELECT COUNT(*) FROM tblPolizaAnual")).toInt();
    }

    // Created in SetUp, after the base class has done its own set-up; it stays null if that ended
    // early.
    std::unique_ptr<test::DatosRecibos> d;
    int m_recibo = 0;
};

TEST_P(AnuPriCapitalTest, ReceiptsAddUpAndPartYearsAreBroughtToTwelveMonths)
{
    // 1: a single-payment receipt counts twelve months; 2: six months with a consortium
    // surcharge; 3: three monthly receipts, one cancelled and one settled-cancelled
    // skipped; 4: two annual receipts of one year; 5: supplements and refunds only;
    // 6 and 7: quarterly pairs whose scaling ends on a half ten-thousandth.
    for (int p = 1; p <= 7; ++p)
        poliza(p);
    recibo({.poliza = 1, .forPago = "U", .total = 100, .prima = 90});
    // The surcharge is not scaled: (100 - 10) * 12 / 6 + 10 gives the 190 expected below, where
    // scaling the whole total would give 200.
    recibo({.poliza = 2, .forPago = "S", .total = 100, .prima = 80, .consorcio = 10});
    // Dates run backwards from May to March, so the expected Fecha of 1 March is the earliest date
    // and not that of the first receipt stored.
    for (int m = 0; m < 3; ++m)
        recibo({.poliza = 3,
                .forPago = "M",
                .total = 11,
                .prima = 10,
                .sitA = m == 1 ? "L" : "C",
                .efecto = QDate(2020, 5 - m, 1)});
    recibo({.poliza = 3, .forPago = "M", .total = 500, .prima = 500, .sitA = "A"});
    // Dated 2019 on purpose: if this receipt were counted, the row's Fecha would move back to that
    // year as well.
    recibo({.poliza = 3,
            .forPago = "M",
            .total = 500,
            .prima = 500,
            .sitA = "B",
            .efecto = QDate(2019, 1, 1)});
    // Two annual receipts make 24 months. Amounts are not scaled down, so 150 stays 150.
    recibo({.poliza = 4, .total = 100, .prima = 100});
    recibo({.poliza = 4, .total = 50, .prima = 50});
    // These kinds add their amounts but no months. With Mes at 0 there is nothing to divide by,
    // and 30 - 10 stays 20.
    recibo({.poliza = 5, .total = 30, .prima = 30, .tipRec = "S"});
    recibo({.poliza = 5, .total = -10, .prima = -10, .tipRec = "E"});
    // Each "C" receipt brings four months, so a pair has 8. The sum is scaled, not each receipt:
    // rounding 7.50015 and 7.5003 apart would add up to 15.0005 instead of 15.0004.
    recibo({.poliza = 6, .forPago = "C", .total = 5.0001, .prima = 5.0001});
    recibo({.poliza = 6, .forPago = "C", .total = 5.0002, .prima = 5.0002});
    recibo({.poliza = 7, .forPago = "C", .total = 5.0001, .prima = 5.0001});
    recibo({.poliza = 7, .forPago = "C", .total = 5, .prima = 5});

    TAnuPriCapital motor(base());
    ASSERT_TRUE(motor.Ejecuta());

    const QStringList c{"Mes", "Total", "Prima", "Consorcio", "Comision", "Fecha"};
    EXPECT_EQ(fila(1, 2020, c), QStringList({"12", "100", "90", "0", "9", "2020-03-01"}));
    EXPECT_EQ(fila(2, 2020, c), QStringList({"6", "190", "160", "10", "16", "2020-03-01"}));
    EXPECT_EQ(fila(3, 2020, c), QStringList({"3", "132", "120", "0", "12", "2020-03-01"}));
    EXPECT_EQ(fila(4, 2020, c), QStringList({"24", "150", "150", "0", "15", "2020-03-01"}));
    EXPECT_EQ(fila(5, 2020, c), QStringList({"0", "20", "20", "0", "2", "2020-03-01"}));
    // 10.0003 / 8 * 12 = 15.00045 and 10.0001 / 8 * 12 = 15.00015: halves go to even.
    EXPECT_EQ(fila(6, 2020, {"Mes", "Prima"}), QStringList({"8", "15,0004"}));
    // Together with policy 6 this pins the rounding: half up would give 15.0005 there, and cutting
    // off would give 15.0001 here.
    EXPECT_EQ(fila(7, 2020, {"Mes", "Prima"}), QStringList({"8", "15,0002"}));
    EXPECT_EQ(filas(), 7);
}

TEST_P(AnuPriCapitalTest, NetworksCollectedPartYearsAndEmptyColumns)
{
    poliza(1);
    poliza(2, QDate());
    // Own office (typed "E" but own), an auxiliary in the second policy year, another
    // broker collected by the insurer, and a sub-agent without a record (own).
    recibo({.poliza = 1, .total = 100, .prima = 100, .sub = kMediador});
    recibo({.poliza = 1,
            .total = 60,
            .prima = 60,
            .emision = 2,
            .sub = kAuxiliar,
            .efecto = QDate(2021, 3, 1)});
    // Stored after the auxiliary's receipt but dated a month earlier, so the row's Fecha has to
    // come from this one.
    recibo({.poliza = 1,
            .total = 40,
            .prima = 40,
            .emision = 2,
            .sub = kCorredor,
            .cobCia = true,
            .efecto = QDate(2021, 2, 1)});
    recibo({.poliza = 2, .total = 70, .prima = 70, .emision = 3, .sub = 99});

    TAnuPriCapital motor(base());
    ASSERT_TRUE(motor.Ejecuta());

    const QStringList c{"Total",      "PropiaTotal", "AuxTotal", "OtroTotal",
                        "CobroTotal", "CobroPrima",  "Fecha"};
    EXPECT_EQ(fila(1, 2020, c), QStringList({"100", "100", "", "", "100", "100", "2020-03-01"}));
    // The total of 100 splits into 60 and 40 by network. The 40 collected by the insurer stays out
    // of the Cobro columns, and the own columns are empty, not zero.
    EXPECT_EQ(fila(1, 2021, c), QStringList({"100", "", "60", "40", "60", "60", "2021-02-01"}));
    // An undated start reads as year 1899: the third policy year is 1901.
    EXPECT_EQ(fila(2, 1901, {"PropiaTotal", "AuxTotal"}), QStringList({"70", ""}));
}

TEST_P(AnuPriCapitalTest, CapitalGoesToThePolicysFirstRowOnly)
{
    d->inserta("Garantia", {{"Codigo", 1}, {"Garantia", "Continente"}, {"Capital", true}});
    d->inserta("Garantia", {{"Codigo", 2}, {"Garantia", "Asistencia"}, {"Capital", false}});
    poliza(1);
    poliza(2);
    poliza(3); // no counted receipt: its capital is stored nowhere
    // Only guarantee 1 is marked as capital: 12500.75 + 1000 + 0 + 0 gives 13500.75. The 9.999 of
    // guarantee 2 must not be added.
    for (const auto &[garantia, valor] : std::vector<std::pair<int, QString>>{
             {1, "12.500,75"}, {1, "1.000 EUR"}, {1, "sin valor"}, {1, " "}, {2, "9.999"}})
        d->inserta("PolGar", {{"Poliza", 1}, {"Garantia", garantia}, {"Valor", valor}});
    d->inserta("PolGar", {{"Poliza", 3}, {"Garantia", 1}, {"Valor", "500"}});
    // The later year is stored first, so the row that gets the capital is chosen by year and not
    // by order of entry.
    recibo({.poliza = 1, .emision = 2, .efecto = QDate(2021, 3, 1)});
    recibo({.poliza = 1, .emision = 1, .efecto = QDate(2020, 3, 1)});
    recibo({.poliza = 2});

    TAnuPriCapital motor(base());
    ASSERT_TRUE(motor.Ejecuta());
    EXPECT_EQ(fila(1, 2020, {"CapitalTotal"}), QStringList({"13500,75"}));
    EXPECT_EQ(fila(1, 2021, {"CapitalTotal"}), QStringList({""}));
    // A policy without guarantees gets a stored zero, unlike the later rows of a policy, which
    // stay empty.
    EXPECT_EQ(fila(2, 2020, {"CapitalTotal"}), QStringList({"0"}));
    // The sum is returned even though policy 3 has no row to hold it, and asking for it adds none.
    EXPECT_EQ(motor.ActualizarCapitales(3), Money::fromInt(500));
    EXPECT_EQ(filas(), 3);

    // Points group thousands, the comma marks decimals and text after the number is dropped. A
    // second comma makes the whole value 0.
    for (const auto &[texto, valor] : std::vector<std::pair<QString, double>>{
             {"12.500,75", 12500.75}, {"1.000 EUR", 1000}, {"abc", 0}, {"1,2,3", 0}, {",5", 0.5}})
        EXPECT_EQ(TAnuPriCapital::ValorCapital(texto), Money::fromDouble(valor))
            << texto.toStdString();
}

TEST_P(AnuPriCapitalTest, StoppingLeavesThePoliciesDoneUnadjustedAndWithoutCapital)
{
    d->inserta("Garantia", {{"Codigo", 1}, {"Garantia", "Continente"}, {"Capital", true}});
    for (int p = 1; p <= 3; ++p) {
        poliza(p);
        d->inserta("PolGar", {{"Poliza", p}, {"Garantia", 1}, {"Valor", "1000"}});
        recibo({.poliza = p, .forPago = "S", .total = 50, .prima = 50});
    }
    TAnuPriCapital motor(base());
    // With one policy per slice, Avance is asked while policy 3 is still to do.
    motor.Lote = 1;
    std::vector<int> fases;
    // Returning false asks the engine to stop; here that happens once two policies are annualised.
    motor.Avance = [&](int fase, int pos, int max) {
        fases.push_back(fase);
        return !(fase == TAnuPriCapital::FaseAnualizar && pos == 2);
    };
    EXPECT_FALSE(motor.Ejecuta());
    EXPECT_EQ(filas(), 2);
    // The half-yearly 50 would have become 100 if the scaling had been reached.
    EXPECT_EQ(fila(2, 2020, {"Total", "CapitalTotal"}), QStringList({"50", ""}));
    EXPECT_EQ(std::count(fases.begin(), fases.end(), 1), 0);
}

TEST_P(AnuPriCapitalTest, DialogAsksRunsAndClosesWithItsMessage)
{
    poliza(1);
    recibo({.poliza = 1, .forPago = "T", .total = 25, .prima = 25});
    // A row of a policy that does not exist: it must outlive a refusal and be gone after a real
    // run.
    base().exec(QStringLiteral("INSERT INTO tblPolizaAnual (IDPoliza, Ejercicio) VALUES (9, 1)"));

    TFormDlgAnuPriCapital f;
    // The answer has to be ready before the click, because the question is asked while the click
    // is being handled.
    respuestas = {ui::No};
    f.buttonActualizar->click();
    EXPECT_EQ(filas(), 1); // declined: the old rows stay
    respuestas = {ui::Yes};
    f.buttonActualizar->click();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QStringLiteral("Proceso finalizado"));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // A "T" receipt counts three months, so 25 * 12 / 3 makes 100.
    EXPECT_EQ(fila(1, 2020, {"Total"}), QStringList({"100"}));
    EXPECT_EQ(f.LabelContador[2]->text(), QStringLiteral("1/1"));
    // The one row left is policy 1's, so the stale row of policy 9 was cleared by the rebuild.
    EXPECT_EQ(filas(), 1);
}

TRAMONTA_APP_TEST_SUITE(AnuPriCapitalTest);

} // namespace
