// The situation cycle of the collections batch, the insurer side's collected date and the
// consultation's condition lines.

#include "receipts/CicloCobAnu.h"

#include <gtest/gtest.h>

namespace {

// Four different dates, so a result tells which one was used. The collected date is later than
// today and the charge date earlier.
const QDate kAntes(2020, 1, 1);  // every side's date before the step
const QDate kHoy(2024, 6, 10);   // 'h'
const QDate kCargo(2024, 5, 1);  // 'g'
const QDate kCobro(2024, 6, 20); // 'c'

QDate fecha(char c)
{
    switch (c) {
    case 'h':
        return kHoy;
    case 'g':
        return kCargo;
    case 'c':
        return kCobro;
    default:
        return kAntes; // '-': unchanged
    }
}

// A dash in the tables stands for a side with no situation, which the code under test receives as
// an empty string.
QString sit(char c)
{
    return c == '-' ? QString() : QString(QChar::fromLatin1(c));
}

// One step of the cycle: the three sides before, the number of the rule that must apply, and the
// sides and dates after it. Each text has one character per side, in the order A, S, C.
struct Caso
{
    const char *antes; // A, S, C; '-' empty
    int regla;
    const char *despues; // A, S, C
    const char *fechas;  // of A, S, C: h today, g charge, c collected, - unchanged
};

TEST(CicloCobAnu, PrimeraReglaQueCoincide)
{
    // In "PPP" with "chh" the three sides pass to C, side A with the collected date and the other
    // two with today's. "LPP" with "-hh" leaves the L side and its date alone while S and C move.
    // Steps back to P take the charge date.
    const Caso casos[] = {
        {"PPP", 1, "CCC", "chh"},
        {"PP-", 1, "CC-", "ch-"},
        {"CCC", 2, "AAA", "hhh"},
        {"CC-", 2, "AA-", "hh-"},
        {"AAA", 3, "PCC", "ghh"},
        {"AA-", 3, "PC-", "gh-"},
        {"PCC", 4, "CPP", "hgg"},
        {"PC-", 4, "CP-", "hg-"},
        {"CPP", 5, "PPP", "g--"},
        {"CP-", 5, "PP-", "g--"},
        {"LPP", 6, "LCC", "-hh"},
        {"LP-", 6, "LC-", "-h-"},
        {"LCC", 7, "LPP", "-gg"},
        {"LC-", 7, "LP-", "-g-"},
        {"PLC", 8, "CLC", "h--"},
        {"PL-", 8, "CL-", "h--"},
        {"CLC", 9, "PLC", "g--"},
        {"CL-", 9, "PL-", "g--"},
        {"PCL", 10, "CCL", "c--"},
        {"CCL", 11, "PCL", "g--"},
        {"P--", 12, "C--", "c--"},
        {"C--", 13, "A--", "h--"},
        {"A--", 14, "P--", "g--"},
        {"-PP", 15, "-CC", "-hh"},
        {"-P-", 15, "-C-", "-h-"},
        {"-CC", 16, "-AA", "-hh"},
        {"-C-", 16, "-A-", "-h-"},
        {"-AA", 17, "-PP", "-gg"},
        {"-A-", 17, "-P-", "-g-"},
        // No rule: every side that is neither settled nor empty goes back to pending.
        {"PPC", 18, "PPP", "ggg"},
        {"BPC", 18, "BPP", "-gg"},
        {"LLB", 18, "LLB", "---"},
        {"P-P", 18, "P-P", "g-g"},
        {"CAP", 18, "PPP", "ggg"},
        {"---", 18, "---", "---"},
        {"LCL", 18, "LPL", "-g-"},
        {"-PC", 18, "-PP", "-gg"},
        {"PLL", 18, "PLL", "g--"},
    };
    for (const Caso &c : casos) {
        LadosRecibo l{sit(c.antes[0]), sit(c.antes[1]), sit(c.antes[2]), kAntes, kAntes, kAntes};
        // Changes the sides in place and returns the number of the rule applied, so both the
        // return value and the six fields need checking. Rule 18 is the fallback: "CAP" matches no
        // other row and becomes "PPP".
        const int regla = SiguienteSituacion(l, {kHoy, kCargo, kCobro});
        // Names the starting sides in any failure below, since the comparisons themselves do not
        // say which case they belong to.
        SCOPED_TRACE(c.antes);
        EXPECT_EQ(regla, c.regla);
        EXPECT_EQ(l.sitA, sit(c.despues[0]));
        EXPECT_EQ(l.sitS, sit(c.despues[1]));
        EXPECT_EQ(l.sitC, sit(c.despues[2]));
        // A side the rule does not touch must keep its earlier date, which is why all three start
        // at kAntes.
        EXPECT_EQ(l.fSitA, fecha(c.fechas[0]));
        EXPECT_EQ(l.fSitS, fecha(c.fechas[1]));
        EXPECT_EQ(l.fSitC, fecha(c.fechas[2]));
    }
}

// Chains single steps to show that the rules feed one another and close into cycles, which the
// table of separate steps cannot show.
TEST(CicloCobAnu, VueltasCompletas)
{
    // Takes the sides by value, so each call starts from its own copy. Five steps bring three
    // pending sides back to the start, through rules 1 to 5.
    auto vuelta = [](LadosRecibo l) {
        QStringList pasos;
        for (int i = 0; i < 5; ++i) {
            SiguienteSituacion(l, {kHoy, kCargo, kCobro});
            pasos << (l.sitA.isEmpty() ? "-" : l.sitA) + (l.sitS.isEmpty() ? "-" : l.sitS) +
                         (l.sitC.isEmpty() ? "-" : l.sitC);
        }
        return pasos.join(' ');
    };
    EXPECT_EQ(vuelta({"P", "P", "P"}), "CCC AAA PCC CPP PPP");
    EXPECT_EQ(vuelta({"P", "P", ""}), "CC- AA- PC- CP- PP-");
    // Settled with the insurer: only the sub-agent and collector sides toggle.
    EXPECT_EQ(vuelta({"L", "P", "P"}), "LCC LPP LCC LPP LCC");
    // With side A alone the cycle has three steps, rules 12, 13 and 14, so the five steps end at
    // A, in the middle of the second round.
    EXPECT_EQ(vuelta({"P", "", ""}), "C-- A-- P-- C-- A--");
}

// The result is the effect date plus the insurer's days, or today if that is earlier. 1 June plus
// 30 days is 1 July, after 10 June, so it stands; 1 April plus 10 days is 11 April, so today is
// used.
TEST(CicloCobAnu, FechaCobroCompania)
{
    struct
    {
        QDate efecto;
        // Empty for an unknown insurer, which is not the same as 0 days. With 0 the effect date of
        // 1 July stands; with no value the result is today even for an effect date in September.
        std::optional<int> liqDia;
        QDate esperada;
    } casos[] = {
        {QDate(2024, 6, 1), 30, QDate(2024, 7, 1)},  // later than today
        {QDate(2024, 5, 1), 40, QDate(2024, 6, 10)}, // equal: that same date
        {QDate(2024, 4, 1), 10, kHoy},               // earlier: today
        {QDate(2024, 7, 1), 0, QDate(2024, 7, 1)},   // no days: the effect date
        {QDate(2024, 1, 1), 0, kHoy},
        {QDate(2024, 9, 1), std::nullopt, kHoy}, // unknown insurer
        {QDate(), 15, kHoy},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FechaCobroCompania(kHoy, c.efecto, c.liqDia), c.esperada)
            << c.efecto.toString(Qt::ISODate).toStdString();
}

// The field just edited decides which others are derived: Por gives com and ir, Com gives por and
// ir, Ret gives ir, and IR gives ret.
TEST(CicloCobAnu, RecalculaComision)
{
    // With Por, 10% of 200.25 is 20.025, rounded to 20.03, and 15% of that is 3.0045, rounded to
    // 3. With Com, 30 out of 200 is 15%. With IR, 6 out of 40 is 15%. A base or commission of zero
    // gives a percentage of 0 and no division.
    struct
    {
        CampoComision campo;
        ComisionLado antes;
        double base;
        ComisionLado despues;
    } casos[] = {
        {CampoComision::Por,
         {10, 15, {}, {}},
         200.25,
         {10, 15, Money::fromDouble(20.03), Money::fromDouble(3)}},
        {CampoComision::Com,
         {0, 20, Money::fromDouble(30), {}},
         200,
         {15, 20, Money::fromDouble(30), Money::fromDouble(6)}},
        {CampoComision::Com,
         {5, 20, Money::fromDouble(30), {}},
         0,
         {0, 20, Money::fromDouble(30), Money::fromDouble(6)}},
        {CampoComision::Ret,
         {5, 10, Money::fromDouble(30), {}},
         0,
         {5, 10, Money::fromDouble(30), Money::fromDouble(3)}},
        {CampoComision::IR,
         {5, 10, Money::fromDouble(40), Money::fromDouble(6)},
         0,
         {5, 15, Money::fromDouble(40), Money::fromDouble(6)}},
        {CampoComision::IR, {5, 10, {}, Money::fromDouble(6)}, 0, {5, 0, {}, Money::fromDouble(6)}},
    };
    for (const auto &c : casos) {
        ComisionLado l = c.antes;
        RecalculaComision(l, c.campo, Money::fromDouble(c.base), false);
        // Percentages are doubles and are compared with a tolerance; the amounts are Money,
        // already rounded, and must match exactly.
        EXPECT_DOUBLE_EQ(l.por, c.despues.por);
        EXPECT_DOUBLE_EQ(l.ret, c.despues.ret);
        EXPECT_EQ(l.com, c.despues.com) << l.com.toDouble();
        EXPECT_EQ(l.ir, c.despues.ir) << l.ir.toDouble();
    }
}

// Without criteria both halves still hold r.Codigo<>0. It gives each bracket a first condition, so
// every line added after it can begin with AND.
TEST(ConsultaCobAnu, SinCriterios)
{
    EXPECT_EQ(LineasConsultaCobAnu({}),
              QStringList({"AND ((", "r.Codigo<>0", ") Or (", "r.Codigo<>0", "))"}));
}

// Sets most criteria to fix the order of the lines. Those on the receipt and on side A come before
// the brackets. The sub-agent's are written twice, once against the Subagente and S columns and
// once against Cobrador and C, so code 5 matches in either role.
TEST(ConsultaCobAnu, TodosLosCriteriosEnOrden)
{
    CriteriosConsultaCobAnu c;
    // Dates arrive already quoted and go into the text as they are, while the situations get their
    // quotes when the line is built.
    c.efectoDe = "'2024-01-01'";
    c.efectoA = "'2024-12-31'";
    c.vtoA = "'2025-06-30'";
    c.cargoDe = "'2024-02-01'";
    // The value 2 becomes the condition on CobCia; below, 1 becomes the one on Cobrador and 0 adds
    // no line.
    c.formaCobro = 2;
    c.producto = 7;
    c.compania = 12;
    c.proveedor = 3;
    c.fSitADe = "'2024-03-01'";
    c.sitA = "C";
    c.subagente = 5;
    c.fSitSA = "'2024-04-30'";
    c.sitS = "C";
    EXPECT_EQ(LineasConsultaCobAnu(c), QStringList({"AND r.Efecto>='2024-01-01'",
                                                    "AND r.Efecto<='2024-12-31'",
                                                    "AND r.Vto<='2025-06-30'",
                                                    "AND r.FecCargo>='2024-02-01'",
                                                    "AND r.CobCia = 1",
                                                    "AND r.Ramo=7",
                                                    "AND r.Compania=12",
                                                    "AND r.Proveedor=3",
                                                    "AND r.FSitA>='2024-03-01'",
                                                    "AND r.SitA='C'",
                                                    "AND ((",
                                                    "r.Codigo<>0",
                                                    "AND r.Subagente=5",
                                                    "AND r.FSitS<='2024-04-30'",
                                                    "AND r.SitS='C'",
                                                    ") Or (",
                                                    "r.Codigo<>0",
                                                    "AND r.Cobrador=5",
                                                    "AND r.FSitC<='2024-04-30'",
                                                    "AND r.SitC='C'",
                                                    "))"}));
    c = {};
    c.formaCobro = 1;
    EXPECT_EQ(LineasConsultaCobAnu(c).first(), "AND r.Cobrador <> 0");
    c.formaCobro = 0;
    c.sitA = "X"; // not one of the dialog's situations
    // Five lines is the size of the result without criteria, so the unknown situation was dropped
    // and not written into the condition.
    EXPECT_EQ(LineasConsultaCobAnu(c).size(), 5);
}

} // namespace
