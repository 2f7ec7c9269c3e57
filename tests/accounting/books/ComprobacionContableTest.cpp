// The management and accounting check: documents compared with their entries, wrong or
// missing entries posted again, the journal cleaned, and the report of what was done.

#include "accounting/books/ComprobacionContable.h"
#include "accounting/books/FormComContabilidad.h"
#include "accounting/core/AsientoRemesa.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "platform/db/ExclusiveHold.h"
#include "support/ContabilidadFixture.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>
#include <tuple>

namespace {

class ComprobacionContableTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(12, QStringLiteral("Aseguradora Norte"));
        Subagente(5, QStringLiteral("Luis Pérez"));
        // The report window's text is kept instead of shown.
        ui::setModalHook([this](QDialog &d) {
            if (auto *m = d.findChild<QPlainTextEdit *>())
                informe = m->toPlainText().split('\n');
        });
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        MonedaPesetas = false;
        TComprobacionContable::Pagina = 50000;
        ContabilidadFixture::TearDown();
    }

    db::Database &seg() { return app().Base(); }

    void Confirma(bool fallo)
    {
        ASSERT_FALSE(fallo);
        cnt().ConfirmaApuntes();
    }
    // A receipt, posted unless told otherwise.
    void Recibo(int codigo, double total, bool contabiliza = true, bool cobCia = false)
    {
        seg().exec(
            "INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, Efecto, "
            "FecCargo, Total, CobBan, CobCia) VALUES (:c, 12, 0, 5, 0, :f, :f, :t, :no, "
            ":cc)",
            {{":c", codigo}, {":f", Fecha(3, 1)}, {":t", total}, {":no", false}, {":cc", cobCia}});
        if (contabiliza)
            Confirma(cnt().ContabilizaRecibo(codigo, 12, 0, 5, 0, Fecha(3, 1), Euros(total), false,
                                             false));
    }
    void Entrega(int codigo, double importe, int recibo, bool contabiliza = true)
    {
        seg().exec("INSERT INTO Entrega (Codigo, Fecha, Concepto, Importe, Subagente, Recibo, "
                   "Cuenta) VALUES (:c, :f, 'Entrega', :i, 5, :r, '5700000001')",
                   {{":c", codigo}, {":f", Fecha(4, 2)}, {":i", importe}, {":r", recibo}});
        if (contabiliza)
            Confirma(cnt().ContabilizaEntrega(codigo, 5, 0, Fecha(4, 2), "Entrega", Euros(importe),
                                              "5700000001"));
    }
    void Liquidacion(int codigo, double cobrados, double comision)
    {
        seg().exec("INSERT INTO CiaLiq (Codigo, Cia, FeLiq, Sit, CTot, ATot, CIr, CCom, STot, "
                   "Anticipo) VALUES (:c, 12, :f, 'T', :t, 0, 0, :com, 0, 0)",
                   {{":c", codigo}, {":f", Fecha(5, 3)}, {":t", cobrados}, {":com", comision}});
        Confirma(cnt().ContabilizaLiqCompania(codigo, 12, Fecha(5, 3), Euros(cobrados), Euros(0),
                                              Euros(0), Euros(comision), Euros(0),
                                              Euros(cobrados - comision), Euros(0)));
    }
    // The entry's lines' amounts, D or H, in order.
    QList<double> Importes(const QString &td, int nd)
    {
        QList<double> v;
        if (auto a = Asiento(td, nd))
            for (const auto &l : a->lineas)
                v << (l.d - l.h).toDouble();
        return v;
    }
    bool Verifica(bool soloModificados = false, const QList<int> &grupos = {}, int anio = kAnio)
    {
        TFormComContabilidad f;
        f.EditEjercicio->setText(QString::number(anio));
        f.CheckBoxMod->setChecked(soloModificados);
        if (!grupos.isEmpty())
            for (int i = 0; i < f.CheckListBoxVer->count(); ++i)
                f.CheckListBoxVer->item(i)->setCheckState(grupos.contains(i) ? Qt::Checked
                                                                             : Qt::Unchecked);
        informe.clear();
        return f.Verificar();
    }

    // The report's lines under a step's heading, up to the next heading.
    QStringList Seccion(const QString &titulo) const
    {
        const int i = informe.indexOf("··· " + titulo + " ···");
        if (i < 0)
            return {"(sin sección " + titulo + ")"};
        QStringList r;
        for (int k = i + 1; k < informe.size() && !informe[k].startsWith("··· "); ++k)
            r << informe[k];
        return r;
    }
    // An entry's lines as "account D H", to compare a re-posting with the first posting.
    QStringList Apuntes(const QString &td, int nd, int anio = kAnio)
    {
        QStringList v;
        if (auto a = Asiento(td, nd, anio))
            for (const auto &l : a->lineas)
                v << l.cuenta + " " + l.d.toString(4) + " " + l.h.toString(4);
        return v;
    }
    bool Marcado(const QString &td, int nd)
    {
        return Libros()
            .scalar("SELECT Veri FROM Asi WHERE TD = :td AND ND = :nd", {{":td", td}, {":nd", nd}})
            .toBool();
    }

    // How a case breaks a document's entry: the entry taken away, lines given another
    // amount on the side they hold, a zero line added. The monthly totals then follow the
    // lines, as a recompute leaves them.
    struct Rotura
    {
        bool sinAsiento = false;
        std::vector<std::pair<int, double>> importes = {};
        int quita = -1; // a line taken away
        bool lineaDeMas = false;
    };
    void Rompe(const QString &td, int nd, const Rotura &r, int anio = kAnio)
    {
        const auto a = Asiento(td, nd, anio);
        if (!a)
            return;
        db::Database &b = Libros(anio);
        if (r.sinAsiento) {
            b.exec("DELETE FROM Asiento WHERE Asiento = :a", {{":a", a->codigo}});
            b.exec("DELETE FROM Asi WHERE Codigo = :a", {{":a", a->codigo}});
        }
        for (const auto &[i, v] : r.importes)
            b.exec(a->lineas[size_t(i)].d.isZero() ? "UPDATE Asiento SET H = :v WHERE Codigo = :c"
                                                   : "UPDATE Asiento SET D = :v WHERE Codigo = :c",
                   {{":v", v}, {":c", a->lineas[size_t(i)].codigo}});
        if (r.quita >= 0)
            b.exec("DELETE FROM Asiento WHERE Codigo = :c",
                   {{":c", a->lineas[size_t(r.quita)].codigo}});
        if (r.lineaDeMas)
            b.exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES (:a, :f, "
                   ":c, 'x', 0, 0)",
                   {{":a", a->codigo}, {":f", a->fecha}, {":c", a->lineas[0].cuenta}});
        RecalculaSaldos(b, false);
    }

    // What the check does with one broken document: nothing, its entry posted again, or
    // posted again and still wrong (or impossible to post).
    enum Resultado { Bien, Corregido, Manual };
    // Runs the check on the group alone and compares its part of the report; a corrected
    // entry must come back as the first posting wrote it.
    void Comprueba(int grupo, const QString &titulo, const QString &etiqueta, int codigo,
                   Resultado r, const QString &td, int nd, const QStringList &antes,
                   int anio = kAnio)
    {
        const QStringList roto = Apuntes(td, nd, anio);
        ASSERT_TRUE(Verifica(false, {grupo}, anio));
        QStringList esperado;
        if (r == Manual)
            esperado << etiqueta + QString::number(codigo) + " verificar manualmente";
        if (r != Bien)
            esperado << "Contabilidad - Corregido 1 asiento";
        EXPECT_EQ(Seccion(titulo).join('\n').toStdString(), esperado.join('\n').toStdString());
        // Corrected: as the first posting wrote it; left alone: as it was.
        if (r != Manual) {
            EXPECT_EQ(Apuntes(td, nd, anio), r == Corregido ? antes : roto);
        }
    }
    // The bank sub-account of remittances, payment lines, claim payments and due dates.
    void Banco()
    {
        if (!ExisteCuenta(kBanco)) {
            ASSERT_TRUE(
                cnt().AnadeSubcuenta(kBanco, "Banco Prueba", {}, {}, {}, {}, {}, {}, {}, {}, 0, 0));
            cnt().ConfirmaApuntes();
        }
    }
    static constexpr const char *kBanco = "5720000001";

    QStringList informe;
};

TEST_P(ComprobacionContableTest, CompleteCheckRepairsAndCleans)
{
    Recibo(1, 100);             // right
    Recibo(2, 50);              // wrong amount below
    Recibo(3, 70, false);       // never posted
    Recibo(4, 30, false, true); // collected by the insurer
    Confirma(cnt().ContabilizaRecibo(4, 12, 0, 5, 0, Fecha(3, 1), Euros(30), false, false));
    Entrega(1, 20, 0);          // right
    Entrega(2, -15, 0);         // negative: passes
    Entrega(3, 40, 0, false);   // missing
    Entrega(4, 10, 777, false); // its receipt is gone
    Entrega(5, 0, 0);           // nothing to post
    Liquidacion(1, 200, 20);
    Confirma(cnt().ContabilizaRecibo(9, 12, 0, 5, 0, Fecha(6, 1), Euros(9), false, false));
    db::Database &b = dbemp();
    // Receipt 2's insurer entry changed by hand on both lines (still balanced).
    const qint64 src2 = Asiento("SRC", 2)->codigo;
    b.exec("UPDATE Asiento SET D = 55 WHERE Asiento = :a AND D <> 0", {{":a", src2}});
    b.exec("UPDATE Asiento SET H = 55 WHERE Asiento = :a AND H <> 0", {{":a", src2}});
    // The settlement's entry unbalanced.
    const qint64 scl = Asiento("SCL", 1)->codigo;
    b.exec("UPDATE Asiento SET D = D + 1 WHERE Codigo = (SELECT MIN(Codigo) FROM Asiento WHERE "
           "Asiento = :a)",
           {{":a", scl}});
    // Receipt 9 does not exist: its SRS header is removed by hand, leaving its lines.
    b.exec("DELETE FROM Asi WHERE TD = 'SRS' AND ND = 9");
    // A manual header without lines.
    b.exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) VALUES (900, 'N', :f, 'vacío')",
           {{":f", Fecha(7, 1)}});
    // Receipt 1's insurer entry written twice: the first header is its entry, the copy goes
    // as unclaimed. Read a header a page, the two come in pages of their own.
    TComprobacionContable::Pagina = 1;
    const auto src1 = Asiento("SRC", 1);
    b.exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo, TD, ND) VALUES (901, 'A', :f, "
           "'copia', 'SRC', 1)",
           {{":f", src1->fecha}});
    const qint64 copia = b.lastInsertId();
    for (const auto &l : src1->lineas)
        b.exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES (:a, :f, :c, "
               "'copia', :d, :h)",
               {{":a", copia},
                {":f", l.fecha},
                {":c", l.cuenta},
                {":d", QVariant::fromValue(l.d)},
                {":h", QVariant::fromValue(l.h)}});
    // The totals follow the hand edits, as a recompute leaves them.
    RecalculaSaldos(dbemp(), false);

    EXPECT_TRUE(Verifica());
    EXPECT_EQ(Textos().last(), "Comprobación finalizada correctamente.");
    const QStringList esperado = {
        "··· INFORME COMPROBACIÓN ···",
        "··· Preparar diario de asientos ···",
        "··· Asientos sin apuntes ···",
        "Contabilidad - Eliminado 1 asiento",
        "··· Recibos facturados ···",
        "Contabilidad - Corregidos 2 asientos",
        "··· Entregas a cuenta ···",
        "Entrega nº 4 verificar manualmente",
        "Contabilidad - Corregidos 2 asientos",
        "··· Anticipos ···",
        "··· Liquidaciones compañías ···",
        "Contabilidad - Corregido 1 asiento",
    };
    ASSERT_GE(informe.size(), esperado.size());
    EXPECT_EQ(informe.mid(0, esperado.size()).join('\n').toStdString(),
              esperado.join('\n').toStdString());
    EXPECT_TRUE(informe.contains("Contabilidad - Eliminados 4 asientos"))
        << informe.join('\n').toStdString();
    EXPECT_TRUE(informe.contains("Contabilidad - Eliminados 10 apuntes sin asiento"))
        << informe.join('\n').toStdString();
    EXPECT_FALSE(informe.join('\n').contains("    Asiento Nº")) << informe.join('\n').toStdString();

    EXPECT_EQ(CuentaAsientos("SRC", 1), 1);
    EXPECT_EQ(Asiento("SRC", 1)->codigo, src1->codigo);
    EXPECT_EQ(Importes("SRC", 2).size(), 2);
    EXPECT_EQ(std::abs(Importes("SRC", 2)[0]), 50.0);
    EXPECT_EQ(CuentaAsientos("SRC", 3), 1);
    EXPECT_EQ(CuentaAsientos("SRS", 3), 1);
    EXPECT_EQ(CuentaAsientos("SRC", 4), 0); // unclaimed, removed
    EXPECT_EQ(CuentaAsientos("SRC", 9), 0);
    EXPECT_EQ(CuentaAsientos("SEN", 3), 1);
    EXPECT_EQ(CuentaAsientos("SEN", 4), 0);
    EXPECT_EQ(Importes("SEN", 2).size(), 2);
    EXPECT_EQ(Lineas(), Libros()
                            .scalar("SELECT Count(*) FROM Asiento a WHERE EXISTS (SELECT 1 "
                                    "FROM Asi c WHERE c.Codigo = a.Asiento)")
                            .toInt());
    ExpectTodosCuadran();

    // Run again: nothing left to do but the manual line of the payment without its receipt.
    EXPECT_TRUE(Verifica());
    EXPECT_EQ(informe.filter("Corregid").size(), 1) << informe.join('\n').toStdString();
    EXPECT_EQ(informe.filter("verificar manualmente"),
              QStringList{"Entrega nº 4 verificar manualmente"});
}

// Documents are read a page at a time in the order of their date and code, the journal by
// pages of its headers: across pages the documents are posted again and reported in that
// order, and every unbalanced entry is found.
TEST_P(ComprobacionContableTest, PagesKeepTheOrderOfDateAndCode)
{
    // Receipts out of their codes' order by charge date; only the last one posted.
    const std::pair<int, QDate> recibos[] = {
        {1, Fecha(6, 1)}, {2, Fecha(3, 1)}, {3, Fecha(5, 1)}, {4, Fecha(3, 1)}};
    for (const auto &[c, f] : recibos)
        seg().exec("INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, "
                   "Efecto, FecCargo, Total, CobBan, CobCia) VALUES (:c, 12, 0, 5, 0, :f, :f, 10, "
                   ":no, :no)",
                   {{":c", c}, {":f", f}, {":no", false}});
    Confirma(cnt().ContabilizaRecibo(1, 12, 0, 5, 0, Fecha(6, 1), Euros(10), false, false));
    // Two payments whose receipts are gone, the later code dated first.
    for (const auto &[c, f] : {std::pair{4, Fecha(4, 2)}, std::pair{6, Fecha(2, 2)}})
        seg().exec("INSERT INTO Entrega (Codigo, Fecha, Concepto, Importe, Subagente, Recibo, "
                   "Cuenta) VALUES (:c, :f, 'Entrega', 10, 5, 777, '5700000001')",
                   {{":c", c}, {":f", f}});
    // Manual entries, the first and third unbalanced, each in a page of headers of its own.
    db::Database &b = dbemp();
    for (const auto &[n, d, h] :
         {std::tuple{901, 5.0, 0.0}, std::tuple{902, 5.0, 5.0}, std::tuple{903, 0.0, 7.0}}) {
        b.exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) VALUES (:n, 'N', :f, 'manual')",
               {{":n", n}, {":f", Fecha(7, 1)}});
        const qint64 cab = b.lastInsertId();
        b.exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES (:a, :f, "
               "'5700000001', 'manual', :d, :h)",
               {{":a", cab}, {":f", Fecha(7, 1)}, {":d", d}, {":h", h}});
    }
    RecalculaSaldos(dbemp(), false);
    TComprobacionContable::Pagina = 2;

    EXPECT_TRUE(Verifica());
    EXPECT_EQ(Seccion("Recibos facturados"), QStringList{"Contabilidad - Corregidos 3 asientos"});
    EXPECT_LT(Asiento("SRC", 2)->codigo, Asiento("SRC", 4)->codigo);
    EXPECT_LT(Asiento("SRC", 4)->codigo, Asiento("SRC", 3)->codigo);
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(Marcado("SRC", r) && Marcado("SRS", r)) << r;
    EXPECT_EQ(
        Seccion("Entregas a cuenta").join('\n').toStdString(),
        QStringList({"Entrega nº 6 verificar manualmente", "Entrega nº 4 verificar manualmente",
                     "Contabilidad - Corregidos 2 asientos"})
            .join('\n')
            .toStdString());
    EXPECT_EQ(Seccion("Asientos descuadrados e incorrectos"),
              QStringList({"    Asiento Nº 901 descuadrado.", "    Asiento Nº 903 descuadrado."}));
}

TEST_P(ComprobacionContableTest, OnlyModifiedSkipsMarkedReceiptsAndStopAsked)
{
    Recibo(1, 100);
    Entrega(1, 20, 0);
    EXPECT_TRUE(Verifica()); // marks every entry
    // Both entries changed behind the module's back, marks kept: only the payment is caught.
    for (const char *td : {"SRC", "SEN"}) {
        const qint64 a = Asiento(td, 1)->codigo;
        dbemp().exec("UPDATE Asiento SET D = 7 WHERE Asiento = :a AND D <> 0", {{":a", a}});
        dbemp().exec("UPDATE Asiento SET H = 7 WHERE Asiento = :a AND H <> 0", {{":a", a}});
    }
    RecalculaSaldos(dbemp(), false);
    EXPECT_TRUE(Verifica(true));
    EXPECT_FALSE(informe.contains("··· Preparar diario de asientos ···"));
    EXPECT_EQ(informe.filter("Corregid"), QStringList{"Contabilidad - Corregido 1 asiento"});
    EXPECT_EQ(std::abs(Importes("SRC", 1)[0]), 7.0);
    EXPECT_EQ(std::abs(Importes("SEN", 1)[0]), 20.0);
    // A receipt re-posted through the module is checked again.
    Confirma(cnt().ContabilizaRecibo(1, 12, 0, 5, 0, Fecha(3, 1), Euros(8), false, false));
    EXPECT_TRUE(Verifica(true, {0}));
    EXPECT_EQ(informe.filter("Corregid"), QStringList{"Contabilidad - Corregido 1 asiento"});
    EXPECT_EQ(std::abs(Importes("SRC", 1)[0]), 100.0);
    ExpectTodosCuadran();
}

// A two-line entry is right only when its second line matches its first: a counterpart of
// another amount is posted again.
TEST_P(ComprobacionContableTest, SecondLineComparedWithTheFirst)
{
    Recibo(1, 100);
    const qint64 a = Asiento("SRC", 1)->codigo;
    dbemp().exec("UPDATE Asiento SET H = 90 WHERE Asiento = :a AND H <> 0", {{":a", a}});
    RecalculaSaldos(dbemp(), false);
    EXPECT_TRUE(Verifica());
    EXPECT_EQ(informe.filter("Corregid"), QStringList{"Contabilidad - Corregido 1 asiento"});
    EXPECT_EQ(Importes("SRC", 1), (QList<double>{100, -100}));
    ExpectTodosCuadran();
}

// The broker's own receipt, without sub-agent or collector, has no sub-agent side: its
// missing entry is no fault to repair.
TEST_P(ComprobacionContableTest, ReceiptWithoutSubAgentHasNoSubAgentEntry)
{
    seg().exec("INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, Efecto, "
               "FecCargo, Total, CobBan, CobCia) VALUES (1, 12, 0, 0, 0, :f, :f, 100, :no, :no)",
               {{":f", Fecha(3, 1)}, {":no", false}});
    Confirma(cnt().ContabilizaRecibo(1, 12, 0, 0, 0, Fecha(3, 1), Euros(100), false, false));
    EXPECT_TRUE(Asiento("SRC", 1).has_value());
    EXPECT_FALSE(Asiento("SRS", 1).has_value());
    std::array<bool, TComprobacionContable::kGrupos> grupos{};
    grupos[0] = true;
    TComprobacionContable c(cnt(), kAnio, false, grupos, false);
    c.Ejecuta();
    EXPECT_TRUE(c.Informe.filter("Corregid").isEmpty()) << c.Informe.join('\n').toStdString();
    EXPECT_FALSE(Asiento("SRS", 1).has_value());
    ExpectTodosCuadran();
}

TEST_P(ComprobacionContableTest, StopsBetweenDocumentsWhenConfirmed)
{
    for (int i = 1; i <= 3; ++i)
        Recibo(i, 10 * i, false);
    std::array<bool, TComprobacionContable::kGrupos> grupos{};
    grupos[0] = true;
    TComprobacionContable c(cnt(), kAnio, false, grupos, false);
    int preguntas = 0;
    c.Detener = [&] { return ++preguntas == 4; }; // after the first receipt's two passes
    EXPECT_FALSE(c.Ejecuta());
    EXPECT_EQ(CuentaAsientos("SRC", 1), 1);
    EXPECT_EQ(CuentaAsientos("SRC", 2), 0);
    EXPECT_EQ(c.Informe.last(), "Contabilidad - Corregido 1 asiento");
}

TEST_P(ComprobacionContableTest, StartGuards)
{
    TFormComContabilidad f;
    for (const char *anio : {"", "25", "1999"}) {
        f.EditEjercicio->setText(anio);
        EXPECT_FALSE(f.Verificar());
    }
    EXPECT_EQ(Textos().size(), 3);
    EXPECT_EQ(Textos().first(), "No se han encontrados los ficheros del ejercicio especificado. "
                                "Imposible continuar");
    respuestas = {ui::Cancel};
    f.EditEjercicio->setText(QString::number(kAnio));
    EXPECT_FALSE(f.Verificar());
    EXPECT_EQ(Textos().last(), "¿Iniciar proceso de comprobación?");
    PonSituacion(kAnio, "C");
    EXPECT_FALSE(f.Verificar());
    EXPECT_EQ(Textos().last(), "No se puede realizar verificación, ejercicio contable cerrado.");
    PonSituacion(kAnio, "A");

    // Another session on the data refuses the start; alone, the data is held for the run and
    // given back before the report is read.
    {
        db::Database otra(QStringLiteral("DBOTRA"));
        otra.open(seg().location());
        EXPECT_FALSE(f.Verificar());
        EXPECT_EQ(Textos().last(), "Para realizar este proceso no debe haber ningún usuario "
                                   "utilizando la aplicación Tramonta");
    }
    Recibo(1, 100, false);
    bool fuera = false, retenido = true;
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        if (r.text == "¿Iniciar proceso de comprobación?") {
            db::Database tarde(QStringLiteral("DBTARDE"));
            EXPECT_THROW(tarde.open(seg().location()), db::DataInUse);
            fuera = !tarde.isOpen();
        }
        return int(ui::Ok);
    });
    ui::setModalHook([&](QDialog &) { retenido = db::holdsExclusive(seg()); });
    EXPECT_TRUE(f.Verificar());
    EXPECT_TRUE(fuera);
    EXPECT_FALSE(retenido);
    EXPECT_FALSE(db::holdsExclusive(seg()));
    db::Database despues(QStringLiteral("DBDESPUES"));
    despues.open(seg().location());
    EXPECT_TRUE(despues.isOpen());
}

// Remittances and their returned charges: each case a remittance of a collected charge of
// 100 and a returned one of 40 with expenses of 2 (entry: bank 138, expenses 2, sub-agent
// 100 and 40; the return: sub-agent 40, expenses 3, bank 43), broken one way.
TEST_P(ComprobacionContableTest, RemittancesAndReturnsBrokenOneWayEach)
{
    Banco();
    // Remittance n: charges n*10+1 (collected) and n*10+2 (returned), of receipts of the same
    // codes.
    auto remesa = [&](int n, const char *sit, double c1, double c2) {
        seg().exec("INSERT INTO RecBan (Codigo, Titulo, Imputa, Sit, Gasto, Cta) VALUES (:c, "
                   "'Remesa', :f, :s, 2, :b)",
                   {{":c", n}, {":f", Fecha(3, 10)}, {":s", sit}, {":b", kBanco}});
        const double importes[] = {c1, c2};
        for (int k = 1; k <= 2; ++k) {
            const int r = n * 10 + k;
            seg().exec("INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, "
                       "Efecto, FecCargo, Total, CobBan, CobCia) VALUES (:r, 12, 0, 5, 0, :f, :f, "
                       ":t, :si, :no)",
                       {{":r", r},
                        {":f", Fecha(3, 1)},
                        {":t", importes[k - 1]},
                        {":si", true},
                        {":no", false}});
            seg().exec("INSERT INTO RecBanD (Codigo, RecBan, Recibo, Importe, Sit, ImpDev, FecDev) "
                       "VALUES (:r, :n, :r, :t, :s, :g, :f)",
                       {{":r", r},
                        {":n", n},
                        {":t", importes[k - 1]},
                        {":s", k == 1 ? "C" : "D"},
                        {":g", k == 1 ? 0.0 : 3.0},
                        {":f", k == 1 ? QVariant() : QVariant(Fecha(4, 5))}});
        }
        Confirma(ContabilizaRemesa(cnt(), n));
        Confirma(ContabilizaRemesaDevuelta(cnt(), n * 10 + 2, 5,
                                           "Rbo nº " + QString::number(n * 10 + 2), kBanco,
                                           Fecha(4, 5), Euros(c2), Euros(3)));
    };

    struct Caso
    {
        const char *nombre;
        const char *sit;
        double c1, c2;
        Rotura rotura;
        bool sinRecibo;
        Resultado r;
    };
    const Caso remesas[] = {
        {"bien", "T", 100, 40, {}, false, Bien},
        {"sin asiento", "T", 100, 40, {.sinAsiento = true}, false, Corregido},
        {"primera línea", "T", 100, 40, {.importes = {{0, 130}, {2, 92}}}, false, Corregido},
        {"gastos", "T", 100, 40, {.importes = {{1, 3}, {2, 101}}}, false, Corregido},
        {"falta un cargo", "T", 100, 40, {.importes = {{2, 140}}, .quita = 3}, false, Corregido},
        {"descuadrado", "T", 100, 40, {.importes = {{2, 99}}}, false, Corregido},
        {"pendiente", "P", 100, 40, {.sinAsiento = true}, false, Bien},
        {"cargos a 0", "T", 0, 0, {}, false, Bien},
        // Its re-posting leaves the charge out, so its entry never matches the charges.
        {"recibo borrado", "T", 100, 40, {.sinAsiento = true}, true, Manual},
    };
    int n = 0;
    for (const Caso &k : remesas) {
        SCOPED_TRACE(k.nombre);
        remesa(++n, k.sit, k.c1, k.c2);
        const QStringList antes = Apuntes("SCB", n);
        Rompe("SCB", n, k.rotura);
        if (k.sinRecibo)
            seg().exec("DELETE FROM Recibo WHERE Codigo = :r", {{":r", n * 10 + 2}});
        Comprueba(9, "Remesas bancos", "Remesa banco nº ", n, k.r, "SCB", n, antes);
        if (k.r == Bien && !antes.isEmpty() && !k.rotura.sinAsiento) {
            EXPECT_TRUE(Marcado("SCB", n));
        }
    }
    EXPECT_EQ(Apuntes("SCB", 1).size(), 4);

    struct Devuelto
    {
        const char *nombre;
        double importe;
        Rotura rotura;
        const char *sit;
        bool sinRemesa;
        Resultado r;
    };
    const Devuelto devueltos[] = {
        {"bien", 40, {}, "D", false, Bien},
        {"sin asiento", 40, {.sinAsiento = true}, "D", false, Corregido},
        {"descuadrado", 40, {.importes = {{0, 39}}}, "D", false, Corregido},
        {"cobrado", 40, {.sinAsiento = true}, "C", false, Bien},
        // Posted with no entry: nothing to correct.
        {"de 0", 0, {}, "D", false, Bien},
        {"remesa borrada", 40, {.sinAsiento = true}, "D", true, Manual},
    };
    for (const Devuelto &k : devueltos) {
        SCOPED_TRACE(k.nombre);
        remesa(++n, "T", 100, k.importe);
        const int d = n * 10 + 2;
        const QStringList antes = Apuntes("SDB", d);
        Rompe("SDB", d, k.rotura);
        seg().exec("UPDATE RecBanD SET Sit = :s WHERE Codigo = :d", {{":s", k.sit}, {":d", d}});
        if (k.sinRemesa)
            seg().exec("DELETE FROM RecBan WHERE Codigo = :n", {{":n", n}});
        Comprueba(10, "Remesas bancos. Devoluciones", "Remesa banco devuelto nº ", d, k.r, "SDB", d,
                  antes);
    }
    ExpectTodosCuadran();
}

// The payment lines of the three settlement families: the same cases for each.
TEST_P(ComprobacionContableTest, SettlementPaymentLinesBrokenOneWayEach)
{
    Banco();
    Proveedor(7, QStringLiteral("Talleres Sur"));
    struct Clase
    {
        int grupo;
        const char *cabecera, *lineas, *parte;
        int codParte;
        const char *td, *titulo, *etiqueta;
    };
    const Clase clases[] = {
        {6, "CiaLiq", "CiaLiqTe", "Cia", 12, "SCP", "Pagos liq. compañías",
         "Pago liq. compañía nº "},
        {7, "SubLiq", "SubLiqTe", "Sub", 5, "SSP", "Pagos liq. sub/agentes y cobradores",
         "Pago liq. sub/agente o cobrador nº "},
        {8, "ProLiq", "ProLiqTe", "Pro", 7, "SPP", "Pagos liq. proveedores",
         "Pago liq. proveedor nº "},
    };
    struct Caso
    {
        const char *nombre;
        double importe;
        const char *sit;
        Rotura rotura;
        bool sinLiquidacion;
        Resultado r;
    };
    const Caso casos[] = {
        {"bien", 30, "R", {}, false, Bien},
        // The entry holds the amount's opposite: the signed test takes it.
        {"negativo", -30, "R", {}, false, Bien},
        {"primera línea en negativo", 30, "R", {.importes = {{0, -30}, {1, -30}}}, false, Bien},
        {"sin asiento", 30, "R", {.sinAsiento = true}, false, Corregido},
        {"otro importe", 30, "R", {.importes = {{0, 31}, {1, 31}}}, false, Corregido},
        {"línea de más", 30, "R", {.lineaDeMas = true}, false, Corregido},
        {"pendiente", 30, "P", {.sinAsiento = true}, false, Bien},
        {"sin liquidación", 30, "R", {.sinAsiento = true}, true, Manual},
    };
    int n = 0;
    for (const Clase &c : clases)
        for (const Caso &k : casos) {
            SCOPED_TRACE(std::string(c.lineas) + " " + k.nombre);
            ++n;
            seg().exec(QString("INSERT INTO %1 (Codigo, %2, FeLiq, Sit) VALUES (:c, :p, :f, 'T')")
                           .arg(c.cabecera, c.parte),
                       {{":c", n}, {":p", c.codParte}, {":f", Fecha(5, 3)}});
            seg().exec(QString("INSERT INTO %1 (Codigo, Liq, Fecha, Concepto, Importe, Cuenta, "
                               "Sit) VALUES (:c, :c, :f, 'Pago', :i, :b, :s)")
                           .arg(c.lineas),
                       {{":c", n},
                        {":f", Fecha(5, 10)},
                        {":i", k.importe},
                        {":b", kBanco},
                        {":s", k.sit}});
            const QDate f = Fecha(5, 10);
            const Money i = Euros(k.importe);
            Confirma(c.grupo == 6   ? cnt().ContabilizaTesLiqCompania(n, 12, f, "Pago", kBanco, i)
                     : c.grupo == 7 ? cnt().ContabilizaTesLiqSubagente(n, 5, f, "Pago", kBanco, i)
                                    : cnt().ContabilizaTesLiqProveedor(n, 7, f, "Pago", kBanco, i));
            const QStringList antes = Apuntes(c.td, n);
            Rompe(c.td, n, k.rotura);
            if (k.sinLiquidacion)
                seg().exec(QString("DELETE FROM %1 WHERE Codigo = :c").arg(c.cabecera),
                           {{":c", n}});
            Comprueba(c.grupo, c.titulo, c.etiqueta, n, k.r, c.td, n, antes);
        }
    ExpectTodosCuadran();
}

// Claim payments: only those reclaimed from the insurer have an entry, tested with the
// amount itself (no opposite), and one credited to the sub-agent is posted against the
// sub-agent's claim sub-account.
TEST_P(ComprobacionContableTest, ClaimPaymentsBrokenOneWayEach)
{
    Banco();
    struct Caso
    {
        const char *nombre;
        double importe;
        bool recobrar, abonar;
        Rotura rotura;
        bool sinSiniestro;
        Resultado r;
    };
    const Caso casos[] = {
        {"bien", 250, true, false, {}, false, Bien},
        {"sin asiento", 250, true, false, {.sinAsiento = true}, false, Corregido},
        {"otro importe", 250, true, false, {.importes = {{0, 260}, {1, 260}}}, false, Corregido},
        {"primera línea en negativo",
         250,
         true,
         false,
         {.importes = {{0, -250}, {1, -250}}},
         false,
         Corregido},
        {"abonado al subagente", 250, true, true, {.sinAsiento = true}, false, Corregido},
        {"no se recobra", 250, false, false, {.sinAsiento = true}, false, Bien},
        // Posted with no entry: nothing to correct.
        {"de 0", 0, true, false, {}, false, Bien},
        {"sin siniestro", 250, true, false, {.sinAsiento = true}, true, Manual},
    };
    int n = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nombre);
        ++n;
        seg().exec("INSERT INTO Siniestr (Codigo, Compania, SubAgente, Proveedor) VALUES (:c, 12, "
                   "5, 0)",
                   {{":c", n}});
        seg().exec("INSERT INTO SinPag (Codigo, Siniestro, Concepto, Importe, FecPago, Recobrar, "
                   "Abonar, Cuenta) VALUES (:c, :c, 'Reparación', :i, :f, :r, :a, :b)",
                   {{":c", n},
                    {":i", k.importe},
                    {":f", Fecha(6, 1)},
                    {":r", k.recobrar},
                    {":a", k.abonar},
                    {":b", kBanco}});
        Confirma(k.abonar ? cnt().ContabilizaPagoSiniestroAbono(n, 12, 0, 5, Fecha(6, 1),
                                                                "Reparación", Euros(k.importe))
                          : cnt().ContabilizaPagoSiniestro(n, 12, 0, Fecha(6, 1), kBanco,
                                                           "Reparación", Euros(k.importe)));
        const QStringList antes = Apuntes("SPS", n);
        Rompe("SPS", n, k.rotura);
        if (k.sinSiniestro)
            seg().exec("DELETE FROM Siniestr WHERE Codigo = :c", {{":c", n}});
        Comprueba(11, "Pagos siniestros", "Pago siniestro nº ", n, k.r, "SPS", n, antes);
    }
    // The credited payment's counterpart is the sub-agent's, not the bank.
    EXPECT_NE(Asiento("SPS", 5)->lineas[1].cuenta, QString(kBanco));
    ExpectTodosCuadran();
}

// Invoices are found by their own TD and ND and only their balance is tested; a posting that
// fails with an error ends the run, with what was done so far and its message reported.
TEST_P(ComprobacionContableTest, InvoicesBrokenOneWayEach)
{
    for (const char *c : {"4300000001", "7000000001", "6000000001", "4770000001", "4720000001"})
        if (!ExisteCuenta(c))
            dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, 'Cuenta', 1)",
                         {{":c", c}});
    auto factura = [&](int n, const char *tipo, const QString &clipro) {
        const QString td = QString(tipo) == "R" ? "CFR" : "CFE";
        const QString cuenta = QString(tipo) == "R" ? "6000000001" : "7000000001";
        dbemp().exec("INSERT INTO Factura (Codigo, Tipo, Factura, Fecha, Bas1, Iva1, Total, "
                     "Cuenta, Concepto, CliPro, TD, ND) VALUES (:c, :t, 'F', :f, 100, 21, 121, "
                     ":cta, 'Servicios', :cp, :td, :nd)",
                     {{":c", n},
                      {":t", tipo},
                      {":f", Fecha(3, 10)},
                      {":cta", cuenta},
                      {":cp", clipro},
                      {":td", td},
                      {":nd", n + 500}});
        return td;
    };
    struct Caso
    {
        const char *nombre;
        const char *tipo;
        Rotura rotura;
        Resultado r;
    };
    const Caso casos[] = {
        {"emitida bien", "E", {}, Bien},
        {"recibida bien", "R", {}, Bien},
        {"emitida sin asiento", "E", {.sinAsiento = true}, Corregido},
        {"recibida descuadrada", "R", {.importes = {{0, 90}}}, Corregido},
    };
    int n = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nombre);
        const QString td = factura(++n, k.tipo, "4300000001");
        Confirma(cnt().ContabilizaFactura(td, n + 500, k.tipo, "4300000001", "Servicios",
                                          k.tipo == QString("R") ? "6000000001" : "7000000001", {},
                                          Fecha(3, 10), Euros(121), 0, Euros(100), {}, {}, 21, 0,
                                          0));
        const QStringList antes = Apuntes(td, n + 500);
        Rompe(td, n + 500, k.rotura);
        Comprueba(12, "Facturas emitidas y recibidas", "Factura nº ", n, k.r, td, n + 500, antes);
    }
    ExpectTodosCuadran();

    // An issued invoice on a customer sub-account that does not exist: the run ends there.
    factura(++n, "E", "4300000099");
    EXPECT_FALSE(Verifica(false, {12}));
    EXPECT_EQ(Seccion("Facturas emitidas y recibidas"),
              (QStringList{"    Imposible contabilizar factura emitida nº CFE505.",
                           "Contabilidad - Corregido 1 asiento"}));
    EXPECT_FALSE(informe.contains("··· Apuntes sin asiento ···"));
    EXPECT_TRUE(Textos().last().contains("4300000099")) << Textos().last().toStdString();
    EXPECT_EQ(CuentaAsientos("CFE", 505), 0);
    ExpectTodosCuadran();
}

// Due dates: only those posted are tested, on their balance; one not posted keeps its entry
// unmarked, and a complete check then deletes it as unrelated.
TEST_P(ComprobacionContableTest, DueDatesBrokenOneWayEach)
{
    Banco();
    if (!ExisteCuenta("4300000001"))
        dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('4300000001', 'Cliente', "
                     "1)");
    struct Caso
    {
        const char *nombre;
        const char *cp;
        bool conta;
        Rotura rotura;
        Resultado r;
    };
    const Caso casos[] = {
        {"cobro bien", "C", true, {}, Bien},
        {"pago sin asiento", "P", true, {.sinAsiento = true}, Corregido},
        {"cobro descuadrado", "C", true, {.importes = {{1, 299}}}, Corregido},
        {"sin contabilizar", "C", false, {.importes = {{0, 1}}}, Bien},
    };
    int n = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nombre);
        ++n;
        dbemp().exec(
            "INSERT INTO ConVto (Codigo, Fecha, Concepto, Teso, Cuenta, Importe, Conta, "
            "CP) VALUES (:c, :f, 'Vencimiento', :b, '4300000001', 300, :co, :cp)",
            {{":c", n}, {":f", Fecha(7, 1)}, {":b", kBanco}, {":co", k.conta}, {":cp", k.cp}});
        Confirma(cnt().ContabilizaVencimiento(n, kBanco, Fecha(7, 1), "4300000001", "Vencimiento",
                                              k.cp, Euros(300)));
        const QStringList antes = Apuntes("VT", n);
        Rompe("VT", n, k.rotura);
        Comprueba(13, "Vencimientos contables", "Vencimiento contabilidad nº ", n, k.r, "VT", n,
                  antes);
        EXPECT_EQ(Marcado("VT", n), k.conta);
    }
    EXPECT_FALSE(informe.contains("··· Remesas bancos ···"));

    EXPECT_TRUE(Verifica());
    EXPECT_EQ(Seccion("Vencimientos contables"), QStringList());
    EXPECT_EQ(Seccion("Asientos no relacionados"),
              QStringList{"Contabilidad - Eliminado 1 asiento"});
    EXPECT_EQ(CuentaAsientos("VT", 4), 0);
    EXPECT_EQ(CuentaAsientos("VT", 1), 1);
    ExpectTodosCuadran();
}

// A year before 2002 is checked in whole pesetas: 16.639 pesetas are 100,001 euros, and a
// line of 100,005 euros is the same pesetas (though another cent), one of 100,008 a peseta
// more. Up to 2000 the receipts go by their effect date and belong to the year by their
// charge date. The working currency is given back after the run.
TEST_P(ComprobacionContableTest, YearBefore2002ComparesWholePesetas)
{
    CreaEjercicio(2000);
    struct Caso
    {
        const char *nombre;
        int anio;
        QDate cargo;
        Rotura rotura;
        Resultado r;
    };
    const Rotura linea5{.importes = {{0, 100.005}, {1, 100.005}}};
    const Caso casos[] = {
        {"misma peseta", 2000, QDate(2000, 3, 1), linea5, Bien},
        {"una peseta más",
         2000,
         QDate(2000, 3, 1),
         {.importes = {{0, 100.008}, {1, 100.008}}},
         Corregido},
        {"otro céntimo en euros", kAnio, Fecha(3, 1), linea5, Corregido},
        {"sin asientos, cargo en su año", 2000, QDate(2000, 3, 1), {.sinAsiento = true}, Corregido},
        {"sin asientos, cargo en 2001", 2000, QDate(2001, 3, 1), {.sinAsiento = true}, Bien},
    };
    int n = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nombre);
        ++n;
        const QDate efecto(k.anio, 3, 1);
        seg().exec("INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, Efecto, "
                   "FecCargo, Total, CobBan, CobCia) VALUES (:c, 12, 0, 5, 0, :e, :f, 100.001, "
                   ":no, :no)",
                   {{":c", n}, {":e", efecto}, {":f", k.cargo}, {":no", false}});
        Confirma(cnt().ContabilizaRecibo(n, 12, 0, 5, 0, efecto, Euros(100.001), false, false));
        const QStringList antes = Apuntes("SRS", n, k.anio);
        Rompe("SRC", n, k.rotura, k.anio);
        Rompe("SRS", n, k.rotura, k.anio);
        Comprueba(0, "Recibos facturados", "Recibo nº ", n, k.r, "SRS", n, antes, k.anio);
        EXPECT_FALSE(MonedaPesetas);
    }
}

TRAMONTA_APP_TEST_SUITE(ComprobacionContableTest);

} // namespace
