// The policyholder report: the statement of each list for its filters (bound), the annual
// premium, the total in the display currency, the result's reset, and the printed lists.

#include "clients/FormInfTomador.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Query.h"
#include "platform/report/PreparedReport.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/ComboCodigo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::eur;
using L = TFormInfTomador;

// An amount of 100 is multiplied by a factor that depends on the payment code: T gives 400, S 200,
// C 300, B 600, M 1200, while U and A both leave it at 100. The empty code and the unknown X give
// 0, so a policy with either adds nothing to a total.
TEST(FormInfTomador, AnnualPremiumByPaymentForm)
{
    struct Caso
    {
        const char *forPago;
        double esperado;
    };
    for (const Caso &c :
         {Caso{"T", 400}, Caso{"U", 100}, Caso{"A", 100}, Caso{"S", 200}, Caso{"C", 300},
          Caso{"B", 600}, Caso{"M", 1200}, Caso{"", 0}, Caso{"X", 0}})
        EXPECT_EQ(L::ImporteAnual(eur(100), QString::fromLatin1(c.forPago)), eur(c.esperado))
            << c.forPago;
}

// Every test starts from the rows SetUp stores: one holder with two policies, at different
// insurers, and a second holder with one. Receipts and claims are left to each test, so a list of
// those is empty until the test inserts some.
class FormInfTomadorTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        test::MdiTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here. Going on would use a database and a window area that may not have
        // been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        ciaA = d->compania({.nombre = "Aseguradora Alfa"});
        ciaB = d->compania({.nombre = "Aseguradora Beta"});
        ramo = d->producto({.compania = ciaA, .nombre = "Hogar"});
        tomador = d->cliente(QStringLiteral("Ana O'Brien"));
        otro = d->cliente(QStringLiteral("Otro Tomador"));
        // Registered in March, after P-2 in January, though it is created first. A list ordered by
        // FecAlta therefore gives pol2 before pol1, which tells it apart from one in order of
        // creation.
        pol1 = d->poliza({.poliza = "P-1",
                          .compania = ciaA,
                          .ramo = ramo,
                          .tomador = tomador,
                          .sit = "V",
                          .forPago = "T",
                          .fecAlta = QDate(2024, 3, 5),
                          .total = eur(100)});
        pol2 = d->poliza({.poliza = "P-2",
                          .compania = ciaB,
                          .ramo = ramo,
                          .tomador = tomador,
                          .sit = "S",
                          .forPago = "A",
                          .fecAlta = QDate(2024, 1, 10),
                          .total = eur(50)});
        // Only P-2 gets a cancellation date. 30 June 2024 lies inside the range from 01/06 to
        // 31/07 that a later filter uses.
        DApp->Base().exec(
            QStringLiteral("UPDATE Poliza SET FecBaja=:b WHERE Codigo=:c"),
            {{QStringLiteral(":b"), QDate(2024, 6, 30)}, {QStringLiteral(":c"), pol2}});
        // Belongs to the other holder, with an insurer and a product that P-1 also has. It would
        // show up in the policy lists if the holder condition were lost; its code isn't kept
        // because no test expects it.
        d->poliza({.poliza = "P-3", .compania = ciaA, .ramo = ramo, .tomador = otro});
        // The sub-window made by addSubWindow takes the form as its child, so v is a plain pointer
        // that the fixture must not delete.
        v = new TFormInfTomador;
        m_area->addSubWindow(v)->show();
    }

    // A receipt of the holder's first policy.
    void recibo(int codigo, const QString &sitA, const QDate &efecto, double total)
    {
        // Each receipt hangs from pol1 and its insurer, and falls due exactly one year after it
        // takes effect: one effective on 1 March 2024 has Vto 1 March 2025. Only the code,
        // situation, date and total vary.
        d->inserta("Recibo", {{"Codigo", codigo},
                              {"Poliza", pol1},
                              {"Compania", ciaA},
                              {"Ramo", ramo},
                              {"Tomador", tomador},
                              {"Efecto", efecto},
                              {"Vto", efecto.addYears(1)},
                              {"SitA", sitA},
                              {"Total", total}});
    }

    // Reads the codes in the order the window's own query holds them, so that a comparison checks
    // both the rows and their order.
    QList<int> codigos() const
    {
        QList<int> out;
        db::Query &q = v->Consulta();
        // With no open query the list is empty, the same as for a query without rows; a test that
        // must tell them apart asks Abierta().
        if (!q.Active())
            return out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("Codigo")).AsInteger();
        // The cursor belongs to the window, so it goes back to the first row instead of staying
        // past the end.
        q.First();
        return out;
    }
    // Cuts the column and join part off the statement, leaving the conditions and the order.
    // Without a WHERE, indexOf gives -1 and mid returns the whole text, so the comparison fails
    // with the full statement on view.
    QString condiciones() const
    {
        const QString s = v->Sentencia();
        return s.mid(s.indexOf(QStringLiteral("WHERE")));
    }

    std::unique_ptr<test::DatosRecibos> d;
    TFormInfTomador *v = nullptr;
    int ciaA = 0, ciaB = 0, ramo = 0, tomador = 0, otro = 0, pol1 = 0, pol2 = 0;
};

// One window runs all the cases one after another. Each fixes its filters, then the statement, the
// codes, the row count and the tab are compared, so a filter left over from the case before would
// show as an extra condition.
TEST_P(FormInfTomadorTest, EachListReadsItsFiltersBoundAndInOrder)
{
    // Same policy, three situations and three months: the situation filter must drop 11, and the
    // date filter must drop 13.
    recibo(11, "P", QDate(2024, 2, 1), 10);
    recibo(12, "C", QDate(2024, 3, 1), 20);
    recibo(13, "L", QDate(2024, 4, 1), 30);
    // Claim 21 is closed and with ciaA, 22 is neither, so the claims case must return 21 alone.
    d->inserta("Siniestr", {{"Codigo", 21},
                            {"Poliza", pol1},
                            {"Tomador", tomador},
                            {"Compania", ciaA},
                            {"Sit", "C"},
                            {"FecAlta", QDate(2024, 5, 1)}});
    d->inserta("Siniestr", {{"Codigo", 22},
                            {"Poliza", pol2},
                            {"Tomador", tomador},
                            {"Compania", ciaB},
                            {"Sit", "A"},
                            {"FecAlta", QDate(2024, 5, 2)}});
    struct Caso
    {
        const char *nombre;
        int lista;
        // Sets the filters of one case on the window. It runs after the reset and after the holder
        // is chosen, so it only has to touch what that case adds.
        std::function<void(TFormInfTomador &)> fija;
        const char *condiciones;
        QList<int> esperados;
    };
    // A lambda can't capture a member of the fixture by name, only through this; local copies let
    // the cases capture the codes by value.
    const int cia = ciaA, ciab = ciaB;
    const QList<Caso> casos = {
        {"holder only, oldest first",
         L::Polizas,
         [](TFormInfTomador &) {},
         "WHERE t.Codigo=:c0\nORDER BY p.FecAlta",
         {pol2, pol1}},
        {"a from-date alone",
         L::Polizas,
         [](TFormInfTomador &w) { w.Fecha[L::Polizas][0]->setText("05/03/2024"); },
         "WHERE t.Codigo=:c0\nAND p.FecAlta>=:c1\nORDER BY p.FecAlta",
         {pol1}},
        {"situation, cancellation dates and insurer in that order",
         L::Polizas,
         [ciab](TFormInfTomador &w) {
             // The situation goes into the statement as a literal, while dates and insurer are
             // bound. That is why the numbering runs on from :c0 for the holder to :c1 for the
             // first date, with no number spent on Sit.
             w.ComboBoxSit[L::Polizas]->setCurrentIndex(3); // S
             // Positions 2 and 3 are the two ends of the cancellation range; 0 and 1 are those of
             // the registration date. The dates are numbered before the insurer, whatever order
             // the boxes are filled in.
             w.Fecha[L::Polizas][2]->setText("01/06/2024");
             w.Fecha[L::Polizas][3]->setText("31/07/2024");
             w.DBLookupComboBoxCia[L::Polizas]->PonCodigo(ciab);
         },
         "WHERE t.Codigo=:c0\nAND p.Sit='S'\nAND p.FecBaja>=:c1\nAND p.FecBaja<=:c2\n"
         "AND p.Compania=:c3\nORDER BY p.FecAlta",
         {pol2}},
        {"an incomplete date adds nothing",
         L::Polizas,
         [](TFormInfTomador &w) { w.Fecha[L::Polizas][1]->setText("31/12"); },
         "WHERE t.Codigo=:c0\nORDER BY p.FecAlta",
         {pol2, pol1}},
        {"collected and settled receipts",
         L::Recibos,
         [](TFormInfTomador &w) { w.ComboBoxSit[L::Recibos]->setCurrentIndex(6); },
         "WHERE t.Codigo=:c0\nAND (r.SitA='C' OR r.SitA='L')\nORDER BY r.Efecto",
         {12, 13}},
        {"receipts by effect and due dates",
         L::Recibos,
         [](TFormInfTomador &w) {
             // Both limits include their own day. Receipt 11 takes effect on 1 February 2024
             // itself and 12 falls due on 1 March 2025 itself, so both stay; 13 falls due on 1
             // April 2025 and is left out.
             w.Fecha[L::Recibos][0]->setText("01/02/2024");
             w.Fecha[L::Recibos][3]->setText("01/03/2025");
         },
         "WHERE t.Codigo=:c0\nAND r.Efecto>=:c1\nAND r.Vto<=:c2\nORDER BY r.Efecto",
         {11, 12}},
        {"closed claims of an insurer",
         L::Siniestros,
         [cia](TFormInfTomador &w) {
             w.ComboBoxSit[L::Siniestros]->setCurrentIndex(2);
             w.DBLookupComboBoxCia[L::Siniestros]->PonCodigo(cia);
         },
         "WHERE t.Codigo=:c0\nAND s.Sit='C'\nAND s.Compania=:c1\nORDER BY s.FecAlta",
         {21}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        v->EligeLista(c.lista);
        // Clears what the previous case set. It must come before the holder and the filters, or it
        // would undo the ones this case is about to use.
        v->Nuevo();
        v->DBLookupComboBoxTom->PonCodigo(tomador);
        c.fija(*v);
        ASSERT_TRUE(v->Seleccionar());
        EXPECT_EQ(condiciones(), QString::fromUtf8(c.condiciones));
        EXPECT_EQ(codigos(), c.esperados);
        EXPECT_EQ(v->LabelN->text(), QString::number(c.esperados.size()));
        // A run that finds rows moves to the second tab; Nuevo goes back to the first.
        EXPECT_EQ(v->Carpeta->currentIndex(), 1);
    }
    // Checked once after the loop: none of the runs may have shown a message.
    EXPECT_TRUE(mensajes.empty());
}

// The steps share one window and build on each other: no holder, then a holder without claims,
// then a good run that is emptied in two ways. The messages pile up, which is why the second check
// expects two.
TEST_P(FormInfTomadorTest, ErrorsAndTheResultsReset)
{
    // No holder: the message, nothing opened.
    EXPECT_FALSE(v->Seleccionar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Debe especificar un tomador.");
    EXPECT_FALSE(v->Abierta());

    // Nothing found: the list's own message, the results stay reset.
    v->DBLookupComboBoxTom->PonCodigo(tomador);
    // SetUp stores no claims, so this list is empty for any holder.
    v->EligeLista(L::Siniestros);
    EXPECT_FALSE(v->Seleccionar());
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, "No se han encontrado siniestros.");
    // After a run without rows the selection button stays enabled, so the user can change the
    // filters and try again, while printing has nothing to work on.
    EXPECT_TRUE(v->ButtonSel->isEnabled());
    EXPECT_FALSE(v->ButtonImprimir->isEnabled());

    // A run disables "Se&l."; changing the situation empties the result and enables it again.
    v->EligeLista(L::Polizas);
    ASSERT_TRUE(v->Seleccionar());
    EXPECT_FALSE(v->ButtonSel->isEnabled());
    for (QPushButton *b : {v->ButtonImprimir, v->ButtonCliente, v->ButtonPoliza, v->ButtonRecibos,
                           v->ButtonSiniestros})
        EXPECT_TRUE(b->isEnabled());
    v->ComboBoxSit[L::Polizas]->setCurrentIndex(2);
    EXPECT_FALSE(v->Abierta());
    EXPECT_TRUE(v->ButtonSel->isEnabled());
    EXPECT_FALSE(v->ButtonPoliza->isEnabled());

    // "&Nuev." always resets, even when the filters were already empty.
    v->ComboBoxSit[L::Polizas]->setCurrentIndex(0);
    ASSERT_TRUE(v->Seleccionar());
    v->Nuevo();
    EXPECT_FALSE(v->Abierta());
    EXPECT_EQ(v->LabelN->text(), "0");
    EXPECT_EQ(v->Carpeta->currentIndex(), 0);
}

TEST_P(FormInfTomadorTest, TheHolderBoxReadsOnlyTheRowsTheTypedNameOffers)
{
    // Twenty names are more than the 15 the box offers, so the limit can be seen. The zero padding
    // makes the order by name the same as the order by number.
    for (int i = 1; i <= 20; ++i)
        d->cliente(QStringLiteral("Garcia %1").arg(i, 2, 10, QLatin1Char('0')));
    TComboCodigo *caja = v->DBLookupComboBoxTom;
    auto *completa = caja->findChild<QCompleter *>();
    ASSERT_NE(completa, nullptr);
    auto nombres = [caja] {
        QStringList out;
        for (const auto &f : caja->Sugerencias())
            out << f.second;
        return out;
    };
    // Clears the old text and sends the new one key by key, so the box reacts to each letter as it
    // would to a user.
    auto escribe = [caja](const QString &texto) {
        caja->lineEdit()->clear();
        QTest::keyClicks(caja, texto);
    };
    // Nothing is read ahead: the box holds its empty row alone.
    EXPECT_EQ(caja->count(), 1);

    // The first rows by name that start with the text, whatever its case; still none held.
    escribe(QStringLiteral("gar"));
    const QStringList gar = nombres();
    ASSERT_EQ(gar.size(), 15);
    EXPECT_EQ(gar.first(), QStringLiteral("Garcia 01"));
    EXPECT_EQ(gar.last(), QStringLiteral("Garcia 15"));
    EXPECT_EQ(caja->count(), 1);
    EXPECT_EQ(caja->Codigo(), 0);
    // The pictures have fixed names, so only the SQLite run writes them and runs on other
    // databases don't replace them.
    if (GetParam() == db::Dialect::SQLite) {
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(carpeta);
        EXPECT_TRUE(v->grab().save(carpeta + "/FormInfTomadorTecleo.png"));
        EXPECT_TRUE(completa->popup()->grab().save(carpeta + "/FormInfTomadorSugerencias.png"));
    }

    // A row picked from the list becomes the holder.
    escribe(QStringLiteral("garcia 1"));
    // The text fits Garcia 10 to Garcia 19, ten names; Garcia 01 has a zero after the space and
    // doesn't start with it. Row 2, counted from 0, is therefore Garcia 12.
    ASSERT_EQ(nombres().size(), 10);
    // Emits the completer's signal in place of a click on the popup. Passing an index selects the
    // overload that carries the row, not the one that carries only its text.
    Q_EMIT completa->activated(completa->completionModel()->index(2, 0));
    EXPECT_EQ(caja->currentText(), QStringLiteral("Garcia 12"));
    const int garcia12 = caja->Codigo();
    EXPECT_NE(garcia12, 0);
    EXPECT_EQ(v->TomadorNombre(), QStringLiteral("Garcia 12"));

    // Editing the chosen name empties the holder and the results.
    caja->PonCodigo(tomador);
    ASSERT_TRUE(v->Seleccionar());
    // One deleted letter is enough: the text no longer is the chosen name, so the code must drop
    // to 0 and the next run is refused for lack of a holder.
    QTest::keyClick(caja, Qt::Key_Backspace);
    EXPECT_EQ(caja->Codigo(), 0);
    EXPECT_FALSE(v->Abierta());
    mensajes.clear();
    EXPECT_FALSE(v->Seleccionar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Debe especificar un tomador.");

    // Leaving the box with a text only one row starts with chooses it; with several, none.
    auto sale = [caja, completa] {
        completa->popup()->hide(); // as Tab does before the focus moves
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        // sendEvent delivers before it returns, so the code can be checked straight after, and the
        // event may live on the stack.
        QApplication::sendEvent(caja, &e);
    };
    escribe(QStringLiteral("Ana O'"));
    EXPECT_EQ(nombres(), QStringList{QStringLiteral("Ana O'Brien")});
    sale();
    EXPECT_EQ(caja->Codigo(), tomador);
    // Nine names, Garcia 01 to Garcia 09, start with this text, so leaving the box can't settle on
    // one.
    escribe(QStringLiteral("Garcia 0"));
    sale();
    EXPECT_EQ(caja->Codigo(), 0);

    // Typed text is taken literally: quotes, wildcards and SQL find nothing and change
    // nothing.
    for (const char *t : {"%", "_", "' OR 1=1 --", "1 OR 1=1", "Garcia'"}) {
        escribe(QString::fromLatin1(t));
        EXPECT_TRUE(nombres().isEmpty()) << t;
    }
    // The two holders from SetUp plus the twenty added here.
    EXPECT_EQ(DApp->Base().scalar(QStringLiteral("SELECT COUNT(*) FROM Cliente")).toInt(), 22);

    // A code set by the program shows its row; Escape clears it.
    caja->PonCodigo(garcia12);
    EXPECT_EQ(caja->currentText(), QStringLiteral("Garcia 12"));
    // The empty row and the row of the code just set; the other names are still not loaded.
    EXPECT_EQ(caja->count(), 2);
    QTest::keyClick(caja, Qt::Key_Escape);
    EXPECT_EQ(caja->Codigo(), 0);
    EXPECT_TRUE(caja->currentText().isEmpty());
}

TEST_P(FormInfTomadorTest, TotalsAddEachRowInTheDisplayCurrency)
{
    // Policies add their annual premium: 100 x 4 + 50 x 1.
    v->DBLookupComboBoxTom->PonCodigo(tomador);
    ASSERT_TRUE(v->Seleccionar());
    EXPECT_EQ(v->Total(), eur(450));
    // The list is ordered by date and starts with P-2, so the cursor has to be moved to P-1 before
    // its fields are read.
    v->Consulta().Locate(QStringLiteral("Codigo"), pol1);
    EXPECT_EQ(v->Consulta().FieldByName(QStringLiteral("Importe")).AsMoney(), eur(400));
    EXPECT_EQ(v->Consulta().FieldByName(QStringLiteral("lCia")).AsString(), "Aseguradora Alfa");

    // In pesetas three receipts of 0,01 EUR are 2 pesetas each: 6, not the 5 of 0,03 EUR.
    recibo(31, "P", QDate(2024, 1, 1), 0.01);
    recibo(32, "P", QDate(2024, 2, 1), 0.01);
    recibo(33, "P", QDate(2024, 3, 1), 0.01);
    // The display currency is a global flag. The destructor puts it back to euros even when a
    // failed ASSERT leaves the test early, so the tests that follow don't inherit pesetas.
    struct Peseta
    {
        Peseta() { MonedaPesetas = true; }
        ~Peseta() { MonedaPesetas = false; }
    } peseta;
    v->EligeLista(L::Recibos);
    ASSERT_TRUE(v->Seleccionar());
    EXPECT_EQ(v->LabelTot->text(), "6 Pts");

    // Claims never add.
    d->inserta("Siniestr", {{"Codigo", 41}, {"Poliza", pol1}, {"Tomador", tomador}});
    v->EligeLista(L::Siniestros);
    ASSERT_TRUE(v->Seleccionar());
    // With no total for claims the label keeps only the unit, without a 0 before it.
    EXPECT_EQ(v->LabelTot->text(), " Pts");
}

TEST_P(FormInfTomadorTest, PrintedListsWithTheHolderTotalsAndCriteria)
{
    recibo(11, "P", QDate(2024, 2, 1), 10.5);
    recibo(12, "C", QDate(2024, 3, 1), 20);
    v->DBLookupComboBoxTom->PonCodigo(tomador);
    DApp->Base().exec(QStringLiteral("UPDATE Cliente SET Nif='12345678Z' WHERE Codigo=:c"),
                      {{QStringLiteral(":c"), tomador}});
    v->EligeLista(L::Recibos);
    v->Fecha[L::Recibos][0]->setText("01/02/2024");
    ASSERT_TRUE(v->Seleccionar());
    QTemporaryDir dir;
    TFormInfTomImprimir dlg(*v, v);
    EXPECT_EQ(dlg.windowTitle(), "Informe tomador · Imprimir");
    EXPECT_EQ(dlg.ListBoxInf->item(0)->text(), "Listado recibos");
    QString texto, titulo;
    // Takes the place of the real output: keeps the report's title, writes the prepared pages to a
    // PDF in the temporary folder and reads the text back. Each printing overwrites titulo and
    // texto, so the checks refer to the last one.
    dlg.Destino = [&](report::Report &r) {
        titulo = r.title;
        const QString pdf = dir.filePath(QStringLiteral("tomador.pdf"));
        r.prepared()->writePdf(pdf);
        texto = test::textoPdf(pdf);
    };
    // Unticked: no criteria, whatever the filters.
    dlg.EditCom->setText("Para revisar");
    dlg.Imprime(true);
    EXPECT_EQ(titulo, "Informe tomador · Recibos");
    // The total 30,50 is 10.5 plus 20 with a decimal comma; both receipts take effect on or after
    // the filter's date.
    for (const char *t : {"Informe tomador - Recibos", "Ana O'Brien", "12345678Z", "Nº Rbo.",
                          "TOTAL RECIBOS", "30,50", "Leyenda", "Para revisar", "Aseguradora Alfa"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("F. Efecto:"));
    dlg.CheckBoxSel->setChecked(true);
    // The end of the range was left empty and prints as the blank date mask, so the reader sees an
    // open range.
    EXPECT_EQ(v->Criterios(), " F. Efecto: 01/02/2024-__/__/____");
    dlg.Imprime(true);
    EXPECT_TRUE(texto.contains("F. Efecto: 01/02/2024-__/__/____")) << texto.toStdString();

    // The policies' criteria: situation, insurer, then the cancellation dates.
    v->EligeLista(L::Polizas);
    v->ComboBoxSit[L::Polizas]->setCurrentIndex(3);
    v->DBLookupComboBoxCia[L::Polizas]->PonCodigo(ciaB);
    v->Fecha[L::Polizas][2]->setText("01/06/2024");
    // The order differs from the statement's, where the cancellation dates come before the
    // insurer. Changing one doesn't call for changing the other.
    EXPECT_EQ(v->Criterios(),
              " Sit.: Suspendida Compañía: Aseguradora Beta F. Baja: 01/06/2024-__/__/____");
    ASSERT_TRUE(v->Seleccionar());
    TFormInfTomImprimir pol(*v, v);
    // The copy still refers to the same local variables, so this dialog's printing also ends up in
    // texto.
    pol.Destino = dlg.Destino;
    pol.Imprime(true);
    for (const char *t : {"Informe tomador - Propuestas y pólizas", "P-2", "Comentario"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
}

// TEST_P bodies run only for the values the suite is instantiated with; here the parameter is a
// database dialect, as the comparison with GetParam() shows.
TRAMONTA_APP_TEST_SUITE(FormInfTomadorTest);

} // namespace
