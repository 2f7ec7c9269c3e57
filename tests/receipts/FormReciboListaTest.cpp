// The receipt list: its modes, a criterion change closing the list, and the saved receipt
// filters over the rows held (on the receipt's own columns).

#include "receipts/FormReciboLista.h"

#include "core/DApp.h"
#include "platform/ui/DBGrid.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Action.h"
#include "platform/db/Table.h"
#include "receipts/FiltroRecibo.h"
#include "receipts/ProcesoCobAnu.h"
#include "receipts/QRRec.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace {

using test::espera;

// Fixture for tests that drive the receipt list as a window. It holds the list under test, the
// sample receipts and a queue of handlers for the modal dialogs; datos() and abre() are called by
// the tests themselves, data first, so that a test can add rows of its own before the window
// opens.
class FormReciboListaTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        test::MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Gives each modal dialog to the handler at the front of the queue. The handler is moved
        // out and popped before it runs, so a dialog opened from inside it takes the next entry
        // and not the same one again. With an empty queue the hook leaves the dialog alone.
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture's members go.
        ui::setModalHook(nullptr);
        // The list goes before the base fixture is torn down. In a test that did not call abre()
        // the pointer is still null, and deleting null does nothing.
        delete lista;
        test::MdiTest::TearDown();
    }
    std::vector<int> areas() const override { return {22, 35, 39, 48, 59}; }

    // Two policies with two receipts each: r1 and r2 on PA-77 (Ana), r3 and r123 on PJ-1 (Juan).
    // The values overlap on purpose of the search cases, so a change here shifts the expected
    // lists of several tests.
    void datos()
    {
        d = std::make_unique<test::DatosRecibos>();
        const int cia = d->compania({.nombre = "Aseguradora Norte"});
        const int ana = d->cliente("GARCIA LOPEZ, ANA");
        const int juan = d->cliente("Pérez Ruiz, Juan");
        const int pa = d->poliza({.poliza = "PA-77", .compania = cia, .tomador = ana});
        const int pj = d->poliza({.poliza = "PJ-1", .compania = cia, .tomador = juan});
        auto recibo = [&](int pol, const char *recCia, QDate efecto, const char *sitS,
                          double prima) {
            // The expiry is one year after the effect date: r2 takes effect on 1 March 2010 and so
            // is the one found by expiry 01/03/2011.
            const int r = d->recibo({.poliza = pol,
                                     .efecto = efecto,
                                     .vto = efecto.addYears(1),
                                     .prima = test::eur(prima)});
            DApp->Base().exec("UPDATE Recibo SET RecCia = :r, SitS = :s WHERE Codigo = :c",
                              {{"r", recCia}, {"s", sitS}, {"c", r}});
            return r;
        };
        // r1 and r3 share the effect date, which lets one date find two receipts. The "123" at the
        // start of r1's RecCia meets the code 123 given to r123 below, so a search for 123 has to
        // look at both numbers.
        r1 = recibo(pa, "123-X", QDate(2009, 2, 1), "P", 100);
        r2 = recibo(pa, "9000", QDate(2010, 3, 1), "C", 200);
        r3 = recibo(pj, "12A", QDate(2009, 2, 1), "L", 300);
        r123 = d->recibo({.codigo = 123, .poliza = pj, .efecto = QDate(2011, 1, 1)});
    }
    TFormVenLista *abre()
    {
        lista = new TFormVenLista(DeclaracionReciboLista());
        lista->resize(1400, 900);
        lista->show();
        espera();
        return lista;
    }
    // Codes of the rows the list holds, taken from its own code filter and sorted, so the
    // comparisons do not depend on the grid's order. Expected lists must be ascending too; the
    // literals in these tests count on r1 < r2 < r3 < 123.
    QList<int> codigos() const
    {
        QList<int> l;
        for (const QVariant &v : lista->FiltroCodigos().values)
            l << v.toInt();
        std::sort(l.begin(), l.end());
        return l;
    }

    std::deque<std::function<void(QDialog &)>> modales;
    std::unique_ptr<test::DatosRecibos> d;
    TFormVenLista *lista = nullptr;
    int r1 = 0, r2 = 0, r3 = 0, r123 = 0;
};

TEST_P(FormReciboListaTest, CadaModoEncuentraSusRecibos)
{
    datos();
    abre();
    EXPECT_EQ(lista->ComboBoxBus->currentText(), "Nº recibo cía/Nº recibo");
    struct Caso
    {
        const char *modo, *texto;
        QList<int> recibos;
    };
    // The texts differ from the stored values where the search must be tolerant: "12a" finds
    // "12A", "pa-" finds PA-77 by its beginning, and "lópez garcía" finds "GARCIA LOPEZ, ANA" in
    // spite of accents, case and word order. "cobrado" finds r2, stored as "C", and not r3, stored
    // as "L". The last case covers an empty result.
    const Caso casos[] = {
        {"Nº recibo cía/Nº recibo", "123", {r1, r123}},
        {"Nº recibo cía/Nº recibo", "12a", {r3}},
        {"Estado (Pendiente/Cobrado/Anulado)", "cobrado", {r2}},
        {"Fecha efecto", "01/02/2009", {r1, r3}},
        {"Fecha vto", "01/03/2011", {r2}},
        {"Nº póliza cía", "pa-", {r1, r2}},
        {"Tomador", "lópez garcía", {r1, r2}},
        {"Tomador", "nadie", {}},
    };
    for (const Caso &c : casos) {
        lista->CambiaModo(QString::fromUtf8(c.modo));
        lista->EditBus->setText(QString::fromUtf8(c.texto));
        // Emptied before each search, so that the message at position 0 below belongs to this
        // search.
        mensajes.clear();
        const bool hallado = lista->Busca();
        QList<int> esperados = c.recibos;
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(codigos(), esperados) << c.modo << " " << c.texto;
        EXPECT_EQ(hallado, !esperados.isEmpty());
        if (!hallado)
            EXPECT_EQ(mensajes.at(0).text,
                      "No se han encontrado recibos para el argumento especificado.");
    }
    // The shown state is the sub-agent side's: "L" reads "Cobrado".
    lista->CambiaModo(QStringLiteral("Nº recibo cía/Nº recibo"));
    // Only r3 has this number, so it is the current row when the fields are read.
    lista->EditBus->setText("12A");
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(lista->datos().FieldByName("EstadoNombre").AsString(), "Cobrado");
    EXPECT_EQ(lista->datos().FieldByName("Cobrado").AsString(), "");
    EXPECT_TRUE(lista->ActionAbrir->isEnabled());
    // The picture is a by-product for looking at; the result of save() is not checked, so the test
    // does not depend on it.
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    lista->grab().save(carpeta + "/FormReciboLista.png");
    // Typing another criterion closes the list.
    QTest::keyClick(lista->EditBus, Qt::Key_X);
    // The rows answered the old criterion, so they go as soon as the text changes, and opening is
    // disabled with them because no current receipt is left.
    EXPECT_FALSE(lista->datos().Active());
    EXPECT_FALSE(lista->ActionAbrir->isEnabled());
}

TEST_P(FormReciboListaTest, FiltroGuardadoSobreLasFilasListadas)
{
    datos();
    // Premium is a column the list does not show: the filter reads the receipt's own.
    d->inserta("RecFil",
               {{"Codigo", 1}, {"Nombre", "Cobrados o caros"}, {"Fecha", QDate(2024, 1, 1)}});
    // The three conditions read as (SitS = C and Efecto >= 1/1/2010) or Prima > 250. r2 passes by
    // the first pair, r3 by its premium of 300, while r1 (P, 100) fails both. Grouped the other
    // way, C and (date or premium), r3 would be lost, so the expected result also fixes the
    // precedence.
    for (const QVariantMap &c :
         {QVariantMap{{"Cmp", "Sit. S"}, {"Cnd", "="}, {"Crt", "C"}},
          QVariantMap{{"Op", "Y"}, {"Cmp", "Efecto"}, {"Cnd", ">="}, {"Crt", "01/01/2010"}},
          QVariantMap{{"Op", "O"}, {"Cmp", "Prima"}, {"Cnd", ">"}, {"Crt", "250"}}}) {
        QVariantMap fila = c;
        // Ties the condition to the filter header inserted above with Codigo 1.
        fila.insert("Filtro", 1);
        d->inserta("RecFilDe", fila);
    }
    abre();
    // Choosing this mode fills the list by itself; no call to Busca() is needed.
    lista->CambiaModo(QStringLiteral("(Todos)"));
    EXPECT_EQ(codigos(), (QList<int>{r1, r2, r3, r123}));
    // Queued before ActivarFiltro(), which opens the dialog and returns only when it is closed.
    // The cast to a reference throws if some other dialog comes up, so the test cannot pass on the
    // wrong one.
    modales.push_back([](QDialog &dlg) {
        auto &f = dynamic_cast<TFormFiltroGuardado &>(dlg);
        EXPECT_EQ(f.windowTitle(), "Filtro Recibos");
        EXPECT_EQ(f.BitBtnFiltrar->toolTip(), "Aplñicar Filtro");
        f.MuestraFiltro(1);
        f.BitBtnFiltrar->click();
    });
    lista->ActivarFiltro();
    EXPECT_EQ(codigos(), (QList<int>{r2, r3}));
    EXPECT_TRUE(lista->ActionQuitarFiltro->isEnabled());
    lista->QuitarFiltro();
    // Removing the filter brings back the rows of the current mode without a new search.
    EXPECT_EQ(codigos(), (QList<int>{r1, r2, r3, r123}));
    EXPECT_FALSE(lista->ActionQuitarFiltro->isEnabled());
}

// A plain TEST, as the calculation needs neither window nor database. Each case fixes who
// collected the receipt and checks what each side has to settle.
TEST(LiquidaReciboInforme, CadaLadoSegunQuienCobra)
{
    auto eur = [](double v) { return test::eur(v); };
    struct Caso
    {
        const char *nombre;
        ImportesRecibo r;
        double cNetA, liqA, liqS, liqC;
    };
    // The amounts are the same in all cases, so only the collecting party explains a different
    // result. Net commissions: 10 - 1.5 = 8.5 for the agency and 4 - 0.6 = 3.4 for the sub-agent.
    // A side that holds the money owes the total less its net, 100 - 8.5 = 91.5 or 100 - 3.4 =
    // 96.6, and the collector 100 - 2 = 98; otherwise its net is owed to it and shows as negative.
    auto recibo = [&](bool cobCia, bool cobBan, int sub, int cob) {
        ImportesRecibo r;
        r.total = eur(100);
        r.comA = eur(10);
        r.ira = eur(1.5);
        r.comS = eur(4);
        r.irs = eur(0.6);
        r.comC = eur(2);
        r.cobCia = cobCia;
        r.cobBan = cobBan;
        r.subAgente = sub;
        r.cobrador = cob;
        return r;
    };
    const Caso casos[] = {
        // Collected by the insurer: every side is owed its net commission.
        {"compania", recibo(true, false, 5, 6), 8.5, -8.5, -3.4, 0},
        // By the bank: the sub-agent too; the collector settles nothing.
        {"banco", recibo(false, true, 5, 6), 8.5, 91.5, -3.4, 0},
        // By a collector other than the sub-agent: the total less his net.
        {"cobrador", recibo(false, false, 5, 6), 8.5, 91.5, 96.6, 98},
        // The collector is the sub-agent, or the office itself.
        {"mismo", recibo(false, false, 5, 5), 8.5, 91.5, 96.6, 0},
        {"oficina", recibo(false, false, 1, 1), 8.5, 91.5, 0, 0},
    };
    for (const Caso &c : casos) {
        // The second argument is the office's own code. Only the last case uses 1 as sub-agent and
        // collector, and there both of their sides come out as zero.
        const LiquidacionRecibo l = LiquidaReciboInforme(c.r, 1);
        EXPECT_EQ(l.cNetA, eur(c.cNetA)) << c.nombre;
        EXPECT_EQ(l.liqA, eur(c.liqA)) << c.nombre;
        EXPECT_EQ(l.liqS, eur(c.liqS)) << c.nombre;
        EXPECT_EQ(l.liqC, eur(c.liqC)) << c.nombre;
    }
}

TEST_P(FormReciboListaTest, FichaYListadoEnPdf)
{
    datos();
    // With a total of 100 this makes the net commission 10 - 1.5 = 8.5 and the amount to settle
    // 91.5, the "8,50" and "91,50" looked for in the printed card.
    DApp->Base().exec("UPDATE Recibo SET CobBan = 1, ComA = 10, IRA = 1.5 WHERE Codigo = :c",
                      {{"c", r1}});
    // The account is stored on the policy, which r1 and r2 share, so the bank mark set on r1 alone
    // decides which of the two shows it.
    DApp->Base().exec("UPDATE Poliza SET Entidad = 21, Sucursal = 418, Control = 45, Cuenta = "
                      "'0200051332' WHERE Codigo = (SELECT Poliza FROM Recibo WHERE Codigo = :c)",
                      {{"c", r1}});
    abre();
    lista->CambiaModo(QStringLiteral("Nº póliza cía"));
    lista->EditBus->setText("PA-");
    ASSERT_TRUE(lista->Busca());
    QTemporaryDir dir;
    // Prints the list with the chosen model and returns the text of the PDF. The handler must be
    // queued before the action runs; it relies on PDF being the last destination in the combo box,
    // and replaces the file prompt so that no file dialog appears.
    auto imprime = [&](int modelo, const QString &pdf) {
        modales.push_back([&, modelo, pdf](QDialog &dlg) {
            auto &p = dynamic_cast<TFormImprimir &>(dlg);
            p.ListBoxMod->setCurrentRow(modelo);
            p.ComboBoxDes->setCurrentIndex(p.ComboBoxDes->count() - 1);
            p.PideArchivoPdf = [pdf](QWidget *, const QString &) { return pdf; };
            p.ButtonEnviar->click();
        });
        lista->ActionImprimir->execute();
        return test::textoPdf(pdf);
    };
    const QString ficha = imprime(0, dir.filePath("ficha.pdf"));
    for (const char *t : {"Recibo", "123-X", "9000", "GARCIA LOPEZ, ANA", "PA-77",
                          "Agencia o Correduría", "Comisión Neta", "Liquidar", "8,50", "91,50"})
        EXPECT_TRUE(ficha.contains(QString::fromUtf8(t))) << t << "\n" << ficha.toStdString();
    // r3 belongs to the other policy and was not in the search result, so the print must leave it
    // out.
    EXPECT_FALSE(ficha.contains("12A"));
    const QString listado = imprime(1, dir.filePath("lista.pdf"));
    for (const char *t : {"Recibos", "Nº Rbo. Cía.", "123-X", "9000", "Aseguradora Norte"})
        EXPECT_TRUE(listado.contains(QString::fromUtf8(t))) << t << "\n" << listado.toStdString();
    // The bank account shows only for a bank-collected receipt.
    TQRRecFic r;
    // The rows are loaded in the order of the keys: first() is r1, collected by the bank, and
    // next() is r2. Entity 21 and branch 418 are padded with zeros to four digits.
    r.datos().Rec.loadKeys({r1, r2});
    r.datos().Rec.first();
    EXPECT_EQ(r.datos().Rec.value("NC").toString(), "0021.0418.45.0200051332");
    r.datos().Rec.next();
    EXPECT_EQ(r.datos().Rec.value("NC").toString(), "");
}

// The grid's sub-menu "&Buscar recibo en liquidación ..." finds the receipt in the insurer's
// or provider's, the sub-agent's and the collector's settlements.
TEST_P(FormReciboListaTest, BuscarReciboEnLiquidacion)
{
    datos();
    test::permisos(0xFFFF, {22, 35, 39, 41, 48, 59, 124, 125});
    DApp->Base().exec("INSERT INTO Subagent (Codigo, Subagente) VALUES (7, 'Luis'), (8, 'Eva')");
    DApp->Base().exec("UPDATE Recibo SET Subagente = 7, Cobrador = 8, SitC = 'P' WHERE Codigo = :c",
                      {{"c", r1}});
    // Settlement 4 belongs to sub-agent 7 and settlement 5 to 8, who is r1's collector. Both hold
    // r1, so each menu entry has exactly one settlement to find.
    DApp->Base().exec("INSERT INTO SubLiq (Codigo, Sub, Sit) VALUES (4, 7, 'P'), (5, 8, 'P')");
    DApp->Base().exec("INSERT INTO SubLiqAn (Liq, Recibo) VALUES (4, :r), (5, :r)", {{"r", r1}});
    abre();
    lista->CambiaModo(QStringLiteral("Nº póliza cía"));
    lista->EditBus->setText("PA-");
    ASSERT_TRUE(lista->Busca());
    // The search keeps r1 and r2, and the menu works on the current row; only r1 has settlements.
    ASSERT_TRUE(lista->datos().Locate("Codigo", r1));
    QAction *grupo = nullptr;
    for (QAction *a : lista->DBAdvGridMas->actions())
        if (a->text() == "&Buscar recibo en liquidación ...")
            grupo = a;
    ASSERT_TRUE(grupo && grupo->menu());
    QStringList textos;
    for (QAction *a : grupo->menu()->actions())
        textos << a->text();
    EXPECT_EQ(textos, QStringList({"Compañía o Proveedor", "Subagente", "Cobrador"}));
    // Each opens its party's settlement holding the receipt.
    int abiertas = 0;
    // Entries 1 and 2 are the sub-agent and the collector. Entry 0, the insurer or provider, is
    // not triggered, as no settlement of that kind was inserted.
    for (int i : {1, 2}) {
        modales.push_back([&](QDialog &) { ++abiertas; });
        grupo->menu()->actions().at(i)->trigger();
        espera();
    }
    EXPECT_EQ(abiertas, 2);
    EXPECT_TRUE(modales.empty());
}

// Back in front, the list shows what was saved meanwhile in other windows: a row it holds
// saved elsewhere is read again alone, a batch job's change of its table reads the list
// again on the same row, and a change of a table it does not show reads nothing.
TEST_P(FormReciboListaTest, AlVolverMuestraLoGuardadoEnOtraVentana)
{
    datos();
    abre();
    QWidget otra;
    otra.show();
    QStringList leidas;
    // Records the SELECT statements that mention a receipt table or column, which is how the test
    // tells a silent return to the window from one that reads again.
    DApp->Base().setTrace([&](const QString &sql, const db::Params &) {
        if (sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive) &&
            sql.contains("recibo", Qt::CaseInsensitive))
            leidas << sql;
    });
    // Removes the trace on leaving the test, also when an ASSERT returns early. It is declared
    // after leidas and so is destroyed before it; the trace writes to leidas by reference.
    struct Fin
    {
        ~Fin() { DApp->Base().setTrace({}); }
    } fin;
    // Goes to the other window and back. The record is emptied in between, so it holds only what
    // coming back to the list has read.
    auto vuelve = [&] {
        QApplication::setActiveWindow(&otra);
        espera();
        leidas.clear();
        QApplication::setActiveWindow(lista);
        espera();
    };
    // Looks up the state shown for a receipt. It moves the list's current row, which matters to
    // the checks of the row further down.
    auto estado = [&](int recibo) {
        db::Dataset &l = lista->datos();
        return l.Locate("Codigo", recibo) ? l.FieldByName("EstadoNombre").AsString() : QString();
    };
    lista->CambiaModo(QStringLiteral("Tomador"));
    lista->EditBus->setText("garcia");
    ASSERT_TRUE(lista->Busca());
    ASSERT_EQ(codigos(), (QList<int>{r1, r2}));
    EXPECT_EQ(estado(r1), "Pendiente");
    vuelve();
    EXPECT_TRUE(leidas.isEmpty());

    DApp->Base().exec("DELETE FROM Siniestr");
    vuelve();
    EXPECT_TRUE(leidas.isEmpty());

    {
        // Saved through a Table and not by plain SQL, to stand for another window that edits and
        // posts one row.
        db::Table rec(&DApp->Base(), "Recibo");
        rec.Open();
        ASSERT_TRUE(rec.Locate("Codigo", r2));
        rec.Edit();
        rec.FieldByName("SitS").SetAsString("A");
        rec.Post();
    }
    vuelve();
    // One statement and no more: the changed row is read alone and the rest of the list is left as
    // it is.
    EXPECT_EQ(leidas.size(), 1);
    EXPECT_EQ(estado(r2), "Anulado");

    // estado() may have moved the cursor, so the row that must survive the reload is chosen again
    // here.
    lista->datos().Locate("Codigo", r2);
    ProcesoCobAnu p(DApp->Base());
    EXPECT_EQ(p.Procesa({r1}, CambioCobAnu::Cobrado, QDate(2024, 5, 2), 0, false).procesados, 1);
    vuelve();
    EXPECT_FALSE(leidas.isEmpty());
    // Checked before estado(r1), which would move the cursor away from r2.
    EXPECT_EQ(lista->datos().FieldByName("Codigo").AsInteger(), r2);
    EXPECT_EQ(estado(r1), "Cobrado");
    EXPECT_EQ(codigos(), (QList<int>{r1, r2}));
}

TRAMONTA_APP_TEST_SUITE(FormReciboListaTest);

} // namespace
