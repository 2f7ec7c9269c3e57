// The document report: the conditions and their legend, the whole last day of the date range,
// the classes picked through their list, the CSV export and the abbreviated list.

#include "core/DApp.h"
#include "core/Permisos.h"
#include "messaging/FormVenDocInforme.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Action.h"
#include "support/VentanasTest.h"
#include "ui/FormLisBusca.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills the database with two classes and five documents that the tests share, and reads back
// which documents a filter left. The expected lists in the tests depend on the numbers, classes
// and dates set here.
class ArchivexInformeTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A skip in the base set-up returns only from that method, so it has to be checked before
        // the database is used.
        if (IsSkipped())
            return;
        test::permisos(kPermisoTotal, {113, 121, 122, 130});
        DApp->Base().exec("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) "
                          "VALUES (1, 'Contratos'), (2, 'Facturas')");
        struct Doc
        {
            int id, clase, enlace;
            QDateTime fecha;
        };
        // Documents 15 and 20 lie on either side of the end of 10 March, at 15:30 that day and at
        // midnight of the next, to test the upper limit of a date range. Classes alternate so that
        // a class condition and a date condition select different sets.
        for (const Doc &d :
             {Doc{5, 1, 8, {{2025, 3, 1}, {9, 0}}}, Doc{10, 2, 9, {{2025, 3, 5}, {10, 0}}},
              Doc{15, 1, 8, {{2025, 3, 10}, {15, 30}}}, Doc{20, 1, 9, {{2025, 3, 11}, {0, 0}}},
              Doc{25, 2, 8, {{2025, 3, 12}, {8, 0}}}})
            DApp->Base().exec(
                "INSERT INTO tblDocumento (IDDocumento, FechaHora, IDUsuario, Documento, "
                "IDDocumentoClase, IDDocumentoEnlace, IDEnlace) VALUES (:i, :f, 1, :d, :c, :e, 7)",
                {{"i", d.id},
                 {"f", d.fecha},
                 {"d", QStringLiteral("Documento %1").arg(d.id)},
                 {"c", d.clase},
                 {"e", d.enlace}});
    }
    // Gives the document numbers in the order of the query, or an empty list when no query is
    // open. It leaves the dataset at its end, so a caller needing a row must move to it again.
    QList<int> encontrados(TFormVenDocInforme &f)
    {
        QList<int> ids;
        if (!f.qDoc->Active())
            return ids;
        for (f.qDoc->First(); !f.qDoc->Eof(); f.qDoc->Next())
            ids << f.qDoc->FieldByName("IDDocumento").AsInteger();
        return ids;
    }
    // With no message yet it gives an empty string, so a comparison fails cleanly where reading
    // the last element would be undefined.
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
};

TEST_P(ArchivexInformeTest, ConditionsAndTheirLegend)
{
    TFormVenDocInforme f;
    // With no condition filled in the filter is refused, not taken as a request for every
    // document.
    EXPECT_FALSE(f.AplicarFiltro());
    EXPECT_EQ(ultimo(), "No se han fijado condiciones para realizar la consulta.");

    f.FrameNumero->EditD->setText("10");
    f.FrameNumero->EditA->setText("20");
    ASSERT_TRUE(f.AplicarFiltro());
    EXPECT_TRUE(f.Sentencia().contains("WHERE mas.IDDocumento>=10 AND mas.IDDocumento<=20"))
        << f.Sentencia().toStdString();
    // Both limits are included: 10 and 20 are found, 5 and 25 are not.
    EXPECT_EQ(encontrados(f), (QList<int>{10, 15, 20}));
    EXPECT_EQ(f.Area, 113 + 9);

    // The range's last day counts whole: 15:30 on the 10th is in, midnight of the 11th out.
    f.QuitarFiltro();
    f.FrameFecha->MaskEditD->setText("05/03/2025");
    f.FrameFecha->MaskEditA->setText("10/03/2025");
    ASSERT_TRUE(f.AplicarFiltro());
    EXPECT_EQ(encontrados(f), (QList<int>{10, 15}));

    // Classes through their pick list.
    test::alMostrarse<TFormLisBusca>([](TFormLisBusca &l) {
        l.EditBus->setText("Contr");
        l.buscar();
        l.BitBtnAceptar->click();
    });
    // The handler above has to be in place first, since triggering the action is what shows the
    // pick list.
    f.FrameClase->ActionIncluir->trigger();
    ASSERT_TRUE(f.AplicarFiltro());
    // The date range is still set and the conditions add up: class 1 has 5, 15 and 20, the dates
    // allow 10 and 15, and only 15 meets both.
    EXPECT_EQ(encontrados(f), (QList<int>{15}));
    // The class comes first although the dates were entered earlier, so the legend does not follow
    // the order of entry. Each class shows its number and name.
    EXPECT_EQ(f.Leyenda,
              (QStringList{"CLASE/S: 1=Contratos", "F. DOCUMENTO: 05/03/2025-10/03/2025"}));

    f.QuitarFiltro();
    // A lower limit alone is a valid condition. The highest number is 25, so nothing is found,
    // which gives a different message from having no conditions and leaves printing disabled.
    f.FrameNumero->EditD->setText("30");
    EXPECT_FALSE(f.AplicarFiltro());
    EXPECT_EQ(ultimo(), "No se han encontrado documentos para las condiciones especificadas.");
    EXPECT_FALSE(f.ActionImprimir->isEnabled());
}

TEST_P(ArchivexInformeTest, ExportAndAbbreviatedList)
{
    TFormVenDocInforme f;
    // The range covers all five documents; some condition is needed because an empty filter is
    // refused.
    f.FrameNumero->EditD->setText("1");
    f.FrameNumero->EditA->setText("99");
    ASSERT_TRUE(f.AplicarFiltro());
    QTemporaryDir dir;
    const QString csv = dir.filePath("documentos.csv");
    // Supplies the file name in place of asking the user for it.
    f.PideArchivo = [&](QWidget *) { return csv; };
    f.Exportar();
    QFile fichero(csv);
    ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(fichero.readAll());
    EXPECT_EQ(texto.count('\n'), 6) << "the titles and five documents";
    // Texts are quoted and separated by semicolons, and class 2 is written by its name.
    EXPECT_TRUE(texto.contains("\"Documento 25\";\"Facturas\"")) << texto.toStdString();

    // The report reads its rows from the window's own dataset, so the window must outlive it and
    // the filter must still be applied.
    report::DatasetRows filas(*f.qDoc);
    TQRArchivexLisAbreviado r(&filas, f.Leyenda.join("; "));
    // The pages must be prepared before they are handed to the printer below.
    r.prepare();
    const QString pdf = dir.filePath("documentos.pdf");
    report::ReportPrinter p(r.prepared(), -1);
    p.setOutputFile(pdf);
    p.print();
    const QString listado = test::textoPdf(pdf);
    // The "Condiciones" text shows that the legend given to the constructor reaches the page. The
    // literals hold accented letters, hence the conversion from UTF-8.
    for (const char *t : {"Informe Archivex", "Abreviado", "ID Doc.", "Fecha/Hora", "Contratos",
                          "Póliza", "Condiciones: Nº DOCUMENTO:", "TOTAL INFORME"})
        EXPECT_TRUE(listado.contains(QString::fromUtf8(t))) << t << "\n" << listado.toStdString();
}

TRAMONTA_APP_TEST_SUITE(ArchivexInformeTest);

} // namespace
