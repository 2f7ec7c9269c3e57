/*
 * Runs a report over a real database table through the whole path: filtered lists, preview window,
 * and a PDF read back as text. The fixture fills the user table with 70 known rows; the report
 * reads them through DatasetRows and opens and closes the table in its own BeforePrint and
 * AfterPrint hooks, so the test does not open it. A filter set on dataSet() applies to the next
 * prepare(), and the last, unfiltered pages are the ones written as PDF.
 */
#include "platform/report/DatasetRows.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPrinter.h"
#include "ui/FormPrevisualizar.h"

#include "platform/db/Catalog.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include "QtPrint.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The user list over the users table, as report classes of the subsystems declare theirs.
class TQRUsuLis : public Report
{
public:
    explicit TQRUsuLis(db::Database *database) : m_table(database, "Usuario"), m_rows(m_table)
    {
        title = "Listado usuarios";
        description = QStringList{"Listado"};
        printDateTime = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
        setDataSet(&m_rows);
        // Both hooks capture this, so the report has to stay where it was built for as long as it
        // may be prepared.
        BeforePrint = [this](Report &) { m_table.Open(); };
        AfterPrint = [this](Report &) { m_table.Close(); };

        Band &ph = addBand(BandType::PageHeader, 22, "QRBandCab");
        ph.label(0, 0, 120, 7, "Nombre del Titular").named("QRLabelEmp").bold().size(13);
        ph.label(0, 9, 120, 6, "Usuarios").bold().size(11);
        ph.sysData(140, 0, 50, 5, SysDataKind::Date).prefix("Fecha: ").right();
        ph.sysData(140, 6, 50, 5, SysDataKind::PageNumberOfCount).prefix("Página: ").right();
        ph.hline(0, 18, 190).pen(0.4);
        Band &ch = addBand(BandType::ColumnHeader, 7);
        ch.label(0, 1, 15, 5, "Nº").bold();
        ch.label(17, 1, 30, 5, "Usuario").bold();
        ch.label(49, 1, 70, 5, "Nombre").bold();
        ch.label(121, 1, 40, 5, "Puesto").bold();
        ch.label(163, 1, 27, 5, "Móvil").bold();
        ch.hline(0, 6.5, 190);
        Band &d = addBand(BandType::Detail, 5.5);
        d.field(0, 0.5, 15, 5, "Codigo");
        d.field(17, 0.5, 30, 5, "Nombre");
        // Worked out per row: user 2 gives "Nombre2 Muñoz".
        d.expression(49, 0.5, 70, 5, "Nom + ' ' + Apellidos");
        d.field(121, 0.5, 40, 5, "Puesto");
        d.field(163, 0.5, 27, 5, "Movil");
        Band &s = addBand(BandType::Summary, 8);
        s.hline(0, 1, 190);
        // COUNT follows the filter: 1 for a single user, 70 for the whole table.
        s.expression(0, 2, 80, 5, "'Usuarios: ' + COUNT").bold();
    }

private:
    // Must stay before m_rows: members are built in declaration order, and the constructor hands
    // this table to m_rows.
    db::Table m_table;
    DatasetRows m_rows;
};

class UsuarioReportTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base SetUp() returns from that method alone, so it is tested here
        // before the database is touched.
        if (IsSkipped())
            return;
        db().createTable(*db::Catalog::instance().find("Usuario"));
        // Odd codes are García López and even ones Muñoz, and the phone pads the code to six
        // digits, so user 2 has 600000002. At 5.5 mm a row, 70 users take 385 mm, which brings
        // about the second page expected below.
        for (int i = 1; i <= 70; ++i)
            db().exec("INSERT INTO Usuario (Codigo, Nombre, Nom, Apellidos, Puesto, Movil) "
                      "VALUES (:c, :n, :nom, :ape, :p, :m)",
                      {{":c", i},
                       {":n", QStringLiteral("USU%1").arg(i)},
                       {":nom", QStringLiteral("Nombre%1").arg(i)},
                       {":ape", i % 2 ? QStringLiteral("García López") : QStringLiteral("Muñoz")},
                       {":p", i == 1 ? QStringLiteral("Gerencia") : QStringLiteral("Oficina")},
                       {":m", QStringLiteral("600%1").arg(i, 6, 10, QLatin1Char('0'))}});
    }
};

} // namespace

TEST_P(UsuarioReportTest, PreviewsAndPrintsTheUserList)
{
    TQRUsuLis r(&db());
    r.setCaption("QRLabelEmp", "Correduría Ejemplo, S.L.");

    // The print windows' filter of a record window: one user.
    r.dataSet()->setCodeFilter(CodeFilter::parse("Codigo=2"));
    // The trace has a line per band with its texts joined by bars; a band name, if given, follows
    // the type, and drawn lines leave no mark.
    EXPECT_EQ(r.prepare()->trace(), "Página 1\n"
                                    "PageHeader QRBandCab: Correduría Ejemplo, S.L. | Usuarios | "
                                    "Fecha: 06/05/2024 | Página: 1 / 1\n"
                                    "ColumnHeader: Nº | Usuario | Nombre | Puesto | Móvil\n"
                                    "Detail: 2 | USU2 | Nombre2 Muñoz | Oficina | 600000002\n"
                                    "Summary: Usuarios: 1\n");

    // A list window's filter, then none: every user.
    r.dataSet()->setCodeFilter(CodeFilter::parse("Codigo=3 OR Codigo=70"));
    EXPECT_EQ(r.prepare()->trace().count("Detail: "), 2);
    // An empty filter lifts the earlier one rather than matching nothing.
    r.dataSet()->setCodeFilter(CodeFilter());
    auto pages = r.prepare();
    ASSERT_EQ(pages->pageCount(), 2);
    r.tag = r.pageCount();

    TFormPrevisualizar *preview = Previsualiza(ImpresoraDe(r));
    EXPECT_EQ(preview->windowTitle(), "Listado usuarios");
    EXPECT_EQ(preview->LabelPagina->text(), "1 / 2");
    // Pictures are saved for one dialect, as their file names do not depend on it and another run
    // would overwrite them.
    if (dialect() == db::Dialect::SQLite) {
        preview->resize(1000, 800);
        preview->ButtonAncho->click();
        const QString shots = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(shots);
        EXPECT_TRUE(preview->grab().save(shots + "/usuarios_preview.png"));
        EXPECT_TRUE(pages->pageImage(0, 110).save(shots + "/usuarios_page1.png"));
    }
    preview->close();

    const QString pdf = dir() + "/usuarios.pdf";
    ReportPrinter printer(pages, -1);
    printer.setOutputFile(pdf);
    printer.print();
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Página: 1 / 2"));
    EXPECT_TRUE(text.contains("Página: 2 / 2"));
    EXPECT_TRUE(text.contains("Nombre1 García López"));
    EXPECT_TRUE(text.contains("Usuarios: 70"));
}

TRAMONTA_DB_TEST_SUITE(UsuarioReportTest);
