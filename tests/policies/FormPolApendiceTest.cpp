// The policy appendices report: the statement its criteria build, the counters and states,
// the policy's right on both ways to the policy, and the detailed list grouped and ordered.

#include "policies/FormPolApendice.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/Action.h"
#include "platform/ui/MdiHelpers.h"
#include "policies/QRPolApe.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/VentanasInforme.h"
#include "support/VentanasTest.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"
#include "ui/MarcosFiltro.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Exercises the policy appendices window against a test database, once for each dialect the suite
// is instantiated with. SetUp stores two policies and five appendices; a test then opens the
// window with ventana(), sets criteria on its frames, calls Analizar and reads the rows back from
// the query that Mas() returns. Messages go to an answer hook that keeps them in mensajes, where
// the tests look for refusals. The printed lists are not handed their grouping: they take it from
// the options dialog, which has to be accepted before the list is made. The last test goes through
// the main window instead.
class FormPolApendiceTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here before the data is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each message is stored and answered with Ok, so a test can count and read them. The
        // lambda holds this, which is why TearDown removes the hook.
        ui::setAnswerHook([this](const ui::MessageRequest &m) {
            mensajes.push_back(m);
            return int(ui::Ok);
        });
        d = std::make_unique<test::DatosRecibos>();
        cia = d->compania({.nombre = "Aseguradora Alfa"});
        prov = d->proveedor({.nombre = "Proveedor Uno"});
        // Zoe is stored before Ana, so that an order by name differs from the order of insertion.
        zoe = d->cliente(QStringLiteral("Zoe Pardo"));
        ana = d->cliente(QStringLiteral("Ana Ruiz"));
        d->inserta("Poliza", {{"Codigo", 1},
                              {"Poliza", "PA"},
                              {"Compania", cia},
                              {"Tomador", zoe},
                              {"Sit", "V"},
                              {"Proveedor", prov}});
        // The cancelled policy has provider 0, which the "without provider" criterion
        // (p.Proveedor<1) must find.
        d->inserta("Poliza", {{"Codigo", 2},
                              {"Poliza", "PB"},
                              {"Compania", cia},
                              {"Tomador", ana},
                              {"Sit", "A"},
                              {"Proveedor", 0}});
        // Codes, states and receipt dates run in different orders: by receipt date the appendices
        // come 2, 3, 1, 4, 5. A sort that fell back to the code would therefore show.
        apendice(1, 1, "P", QDate(2024, 3, 1));
        apendice(2, 2, "T", QDate(2024, 1, 10));
        apendice(3, 1, "T", QDate(2024, 2, 1));
        apendice(4, 2, "P", QDate(2024, 5, 1));
        apendice(5, 99, "P", QDate(2024, 6, 1)); // its policy no longer exists
    }
    void TearDown() override
    {
        // The hook goes first because it points at this fixture; the window goes before the base
        // class takes down what it set up.
        ui::setAnswerHook(nullptr);
        v.reset();
        test::AppTest::TearDown();
    }

    // The code is also the day of January in Fecha, so it must lie between 1 and 31. "Cambio n" is
    // the text by which the list test finds appendix n in the printed trace.
    void apendice(int codigo, int poliza, const char *sit, const QDate &recibido)
    {
        d->inserta("PolApe", {{"Codigo", codigo},
                              {"Poliza", poliza},
                              {"Fecha", QDate(2024, 1, codigo)},
                              {"Concepto", QStringLiteral("Cambio %1").arg(codigo)},
                              {"Recibido", recibido},
                              {"Sit", sit}});
    }
    TFormPolApendice *ventana()
    {
        // The global pointer and v name the same window, and v owns it. Without WA_DeleteOnClose
        // switched off, closing the window would delete it and v would delete it again.
        v.reset(FormPolApendice = new TFormPolApendice);
        v->setAttribute(Qt::WA_DeleteOnClose, false);
        return v.get();
    }
    // Gives the codes in the order of the window's rows, and an empty list if the query is closed.
    // A test must have called ventana() first, since v is used unchecked.
    QList<int> codigos() const
    {
        QList<int> out;
        db::Query &q = v->Mas();
        if (q.Active())
            for (q.First(); !q.Eof(); q.Next())
                out << q.FieldByName(QStringLiteral("Codigo")).AsInteger();
        return out;
    }

    // Declared before v, so that the window is destroyed before the data helper when the fixture
    // goes.
    std::unique_ptr<test::DatosRecibos> d;
    std::unique_ptr<TFormPolApendice> v;
    int cia = 0, prov = 0, zoe = 0, ana = 0;
};

// Runs five sets of criteria through one window and compares the conditions, the legend and the
// rows of each, then the counters and the two refusals.
TEST_P(FormPolApendiceTest, CriteriaBuildTheStatementAndCountByState)
{
    const struct
    {
        const char *nombre;
        // Sets the criteria of the case on a window that Nuevo has just emptied.
        std::function<void(TFormPolApendice &)> fija;
        const char *condicion, *leyenda;
        QList<int> esperados;
    } casos[] = {
        {"only the upper bound of the receipt date",
         [](TFormPolApendice &w) {
             // The bound is inclusive: appendix 3 was received on 1 February itself and stays,
             // with appendix 2 of 10 January.
             w.FrameFilHorFechaRecibido->MaskEditA->setText("01/02/2024");
             w.FrameFilHorFechaRecibido->Valida();
         },
         " WHERE ap.Codigo>=0 AND ap.Recibido<=:c0",
         "F. RECIBIDO APÉNDICE: -01/02/2024",
         {2, 3}},
        {"without provider alone is a condition",
         [](TFormPolApendice &w) { w.ComboBoxPolPro->setCurrentIndex(2); },
         " WHERE ap.Codigo>=0 AND p.Proveedor<1",
         "Pólizas sin proveedor",
         {2, 4}},
        {"providers: one legend line and one condition",
         [this](TFormPolApendice &w) {
             // The list box gets the real provider code, while the legend expected is the text put
             // in Textos.
             ListaCodigos::Pon(w.FrameFilHorMulBDProveedor->ListBoxMas, QString::number(prov),
                               "Proveedor Uno");
             w.FrameFilHorMulBDProveedor->Textos = QStringLiteral("1=Proveedor Uno");
         },
         " WHERE ap.Codigo>=0 AND p.Proveedor IN (:c0)",
         "PROVEEDOR/ES:1=Proveedor Uno",
         {1, 3}},
        {"pending appendices of cancelled policies",
         [](TFormPolApendice &w) {
             // Appendices 2 and 4 belong to the cancelled policy, but 2 is finished, so 4 alone is
             // left.
             w.ComboBoxEstado->setCurrentIndex(1);
             w.FrameFilHorEstPoliza->ComboBoxMas->setCurrentIndex(4); // A
         },
         " WHERE ap.Codigo>=0 AND ap.Sit='P' AND p.Sit IN (:c0)",
         "Apéndices pendientes\nESTADO PÓLIZA: Anulada (A)",
         {4}},
        {"appendix numbers; a policy gone leaves its columns empty",
         [](TFormPolApendice &w) {
             // Appendix 5 is in the range and must appear although policy 99 does not exist: the
             // policy's columns are joined without dropping the row. In the provider case above
             // the same appendix is left out, because its null provider is not less than 1.
             w.FrameFilHorValEnteroApendice->EditD->setText("4");
             w.FrameFilHorValEnteroApendice->EditA->setText("9");
             w.FrameFilHorValEnteroApendice->Valida();
         },
         " WHERE ap.Codigo>=0 AND ap.Codigo>=:c0 AND ap.Codigo<=:c1",
         "Nº APËNDICE:del 4 al 9",
         {4, 5}},
    };
    TFormPolApendice *w = ventana();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The window is shared by the cases, so the criteria of the one before must be cleared or
        // they would add to the conditions.
        w->Nuevo();
        c.fija(*w);
        ASSERT_TRUE(w->Analizar());
        QString s = w->Sentencia();
        // The order is cut off and the text compared from its first WHERE, which leaves just the
        // conditions.
        s.truncate(s.lastIndexOf(QStringLiteral(" ORDER BY")));
        EXPECT_EQ(s.mid(s.indexOf(" WHERE")).toStdString(), std::string(c.condicion));
        EXPECT_EQ(w->MemoLey->toPlainText(), QString::fromUtf8(c.leyenda));
        EXPECT_EQ(codigos(), c.esperados);
    }
    // The result of the last case, appendices 4 and 5, is still open here and the checks below
    // read it.
    db::Query &q = w->Mas();
    ASSERT_TRUE(q.Locate(QStringLiteral("Codigo"), 5));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("IDPoliza")).IsNull());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("EstadoPoliza")).AsString().isEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("Estado")).AsString(), QStringLiteral("Pendiente"));
    ASSERT_TRUE(q.Locate(QStringLiteral("Codigo"), 4));
    EXPECT_EQ(q.FieldByName(QStringLiteral("EstadoPoliza")).AsString(), QStringLiteral("Anulada"));
    // Rows, pending and finished: appendices 4 and 5 are both pending, hence 2, 2 and 0.
    EXPECT_EQ(
        (QStringList{w->LabelNum->text(), w->LabelTotales[0]->text(), w->LabelTotales[1]->text()}),
        (QStringList{"2", "2", "0"}));

    // Nothing set: nothing runs; nothing found: the result stays closed.
    w->Nuevo();
    mensajes.clear();
    EXPECT_FALSE(w->Analizar());
    // Finished appendices from number 4 on: 4 and 5 are both pending, so the query runs and finds
    // none.
    w->ComboBoxEstado->setCurrentIndex(2);
    w->FrameFilHorValEnteroApendice->EditD->setText("4");
    w->FrameFilHorValEnteroApendice->Valida();
    EXPECT_FALSE(w->Analizar());
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text,
              QStringLiteral("No se han fijado condiciones para realizar la consulta."));
    EXPECT_EQ(mensajes[1].text,
              QStringLiteral("No se han encontrado apéndices para las condiciones especificadas."));
    EXPECT_FALSE(w->ActionApendice->isEnabled());
}

TEST_P(FormPolApendiceTest, BothWaysToThePolicyNeedThePolicyListsRight)
{
    // With these permissions the analysis still works, but the export action is hidden and both
    // ways to the policy answer with a refusal.
    test::permisos(0xFFFF, {131});
    TFormPolApendice *w = ventana();
    w->ComboBoxEstado->setCurrentIndex(1);
    ASSERT_TRUE(w->Analizar());
    EXPECT_FALSE(w->ActionExportar->isVisible());
    // The messages are cleared for each action, so each has to give its own refusal, and just one.
    for (ui::Action *a : {w->ActionApendice, w->ActionPoliza}) {
        mensajes.clear();
        a->trigger();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, QStringLiteral("No autorizado a realizar esta operación"));
    }
}

TEST_P(FormPolApendiceTest, BothStatesSortByPagesThroughTheirSql)
{
    TFormPolApendice *w = ventana();
    db::Query &q = w->Mas();
    // One row a page, set before the analysis, makes the five rows span several pages and the sort
    // has to be done by the database.
    q.SetPageSize(1);
    w->FrameFilHorValEnteroApendice->EditD->setText("1");
    w->FrameFilHorValEnteroApendice->EditA->setText("5");
    w->FrameFilHorValEnteroApendice->Valida();
    ASSERT_TRUE(w->Analizar());
    // Appendix 5's policy is gone: no policy state, first.
    const struct
    {
        const char *campo;
        // Estado puts Pendiente (1, 4, 5) before Terminado (2, 3); EstadoPoliza puts Anulada (2,
        // 4) before Vigor (1, 3). Equal states follow the code.
        QList<int> esperados;
    } casos[] = {{"Estado", {1, 4, 5, 2, 3}}, {"EstadoPoliza", {5, 2, 4, 1, 3}}};
    for (const auto &c : casos) {
        w->Ordena(QString::fromLatin1(c.campo));
        EXPECT_TRUE(q.Paged()) << c.campo;
        QList<int> orden;
        for (q.First(); !q.Eof(); q.Next())
            orden << q.FieldByName(QStringLiteral("Codigo")).AsInteger();
        EXPECT_EQ(orden, c.esperados) << c.campo;
        EXPECT_EQ(
            test::DiferenciasCalculado(q, QString::fromLatin1(c.campo), QStringLiteral("Codigo")),
            QStringList());
    }
}

TEST_P(FormPolApendiceTest, GroupedByHolderTheListFollowsTheNameThenTheWindowsOrder)
{
    TFormPolApendice *w = ventana();
    w->FrameFilHorValEnteroApendice->EditD->setText("1");
    w->FrameFilHorValEnteroApendice->EditA->setText("4");
    w->FrameFilHorValEnteroApendice->Valida();
    ASSERT_TRUE(w->Analizar());
    // The window's order is now 2, 3, 1, 4, which the list must keep inside each holder.
    w->Ordena(QStringLiteral("Recibido"));

    TFormPolApeOpcInfEnviar o;
    EXPECT_EQ(o.RadioGroupAgr->buttons().size(), 5);
    o.RadioGroupAgr->button(4)->setChecked(true); // Tomador
    o.accept();
    report::DatasetRows filas(w->Mas());
    TQRPolApeLisDetallado lista;
    // The list prints from its own copy of the rows, so filas can serve the second list below; the
    // copy must be made before prepare.
    filas.copyRowsTo(*lista.clientDataSet());
    lista.prepare();
    const QString t = lista.prepared()->trace();
    if (qEnvironmentVariableIsSet("TRAZA"))
        qDebug().noquote() << t;
    // Ana (appendices 2 in January, 4 in May) before Zoe (3 in February, 1 in March).
    QList<int> orden;
    // Holds the position of each text in the trace. An absent text gives -1, so ascending
    // positions with a first one of at least 0 also prove that all four were printed.
    for (const char *c : {"Cambio 2", "Cambio 4", "Cambio 3", "Cambio 1"})
        orden << int(t.indexOf(QString::fromLatin1(c)));
    EXPECT_TRUE(std::is_sorted(orden.begin(), orden.end())) << t.toStdString();
    EXPECT_GE(orden.first(), 0);
    EXPECT_TRUE(t.contains(QStringLiteral("GroupHeader QRGroupAgr: Tomador Ana Ruiz %1").arg(ana)));
    EXPECT_TRUE(t.contains(
        QStringLiteral("TOTAL Tomador Ana Ruiz %1 | Nº | 2 | Pendientes | 1 | Terminados | 1")
            .arg(ana)));
    EXPECT_TRUE(
        t.contains(QStringLiteral("TOTAL INFORME | Nº | 4 | Pendientes | 2 | Terminados | 2")));
    QTemporaryDir dir;
    lista.prepared()->writePdf(dir.filePath(QStringLiteral("apendices.pdf")));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("apendices.pdf"))).size(), 1000);
    // The picture has one file name for all dialects, so one dialect writes it.
    if (GetParam() == db::Dialect::SQLite) {
        QDir().mkpath(QStringLiteral(TRAMONTA_BINARY_DIR "/shots"));
        lista.prepared()->pageImage(0, 110).save(
            QStringLiteral(TRAMONTA_BINARY_DIR "/shots/QRPolApeLisDetallado.png"));
    }

    // Without a grouping: neither group band, the window's order.
    o.RadioGroupAgr->button(0)->setChecked(true);
    o.accept();
    TQRPolApeLisDetallado sin;
    filas.copyRowsTo(*sin.clientDataSet());
    sin.prepare();
    const QString s = sin.prepared()->trace();
    EXPECT_FALSE(s.contains(QStringLiteral("TOTAL Tomador")));
    // By receipt date the order is 2, 3, 1, 4, so appendix 3 comes before 1 although its holder is
    // the same.
    EXPECT_LT(s.indexOf(QStringLiteral("Cambio 3")), s.indexOf(QStringLiteral("Cambio 1")));
    EXPECT_LT(s.indexOf(QStringLiteral("Cambio 1")), s.indexOf(QStringLiteral("Cambio 4")));
}

TEST_P(FormPolApendiceTest, OpenedOnceFromTheMainWindow)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    test::permisos(0xFFFF, {131});
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    TFormInicio inicio;
    inicio.resize(1400, 900);
    inicio.show();
    ASSERT_TRUE(inicio.EjecutaAccion(QStringLiteral("ActionInfPolApendice")));
    // The second call must find the window already open: one subwindow is expected below.
    ASSERT_TRUE(inicio.EjecutaAccion(QStringLiteral("ActionInfPolApendice")));
    QMdiSubWindow *s = ui::findMdiChild(inicio.MDIArea, QStringLiteral("FormPolApendice"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(inicio.MDIArea->subWindowList().size(), 1);
    auto *w = qobject_cast<TFormPolApendice *>(s->widget());
    s->showMaximized();
    test::espera();
    EXPECT_TRUE(w->grab().save(carpeta + "/FormPolApendice1.png"));
    EXPECT_TRUE(test::RotulosCortados(w).isEmpty())
        << test::RotulosCortados(w).join(", ").toStdString();
    w->ComboBoxEstado->setCurrentIndex(1);
    ASSERT_TRUE(w->Analizar());
    test::espera();
    EXPECT_TRUE(w->grab().save(carpeta + "/FormPolApendice2.png"));
    TFormPolApeOpcInfEnviar o;
    o.show();
    test::espera();
    EXPECT_TRUE(o.grab().save(carpeta + "/FormPolApeOpcInfEnviar.png"));
    // This window was not made by ventana(), so closing it deletes it. The wait lets the pending
    // events run, after which the global pointer must be null.
    s->close();
    test::espera();
    EXPECT_TRUE(FormPolApendice.isNull());
}

// Parameterised tests need this instantiation to run; GetParam gives the database dialect.
TRAMONTA_APP_TEST_SUITE(FormPolApendiceTest);

} // namespace
