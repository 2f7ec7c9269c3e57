// The import wizard offscreen: the pages and their buttons through a whole run, an
// unrecognised file, an insurer assigned by the user, the refusals, and the incident report
// printed to PDF.

#include "import/FormVenCadenix.h"
#include "DatosCadenix.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "import/QRCadenixLisError.h"
#include "platform/db/Database.h"
#include "platform/report/PreparedReport.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/Maquetacion.h"
#include "support/QtPrint.h"
#include "support/VentanasTest.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

using test::eur;

// A record of policy number numero (positions 4-12) and receipt recibo.
QString linea(const QString &numero, const QString &recibo)
{
    // The other fields keep their defaults. With cia "G" and ramo "01", the number 000012345 is
    // the policy the application knows as G01000012345.
    test::Linea1475 l;
    l.poliza = numero;
    l.recibo = recibo;
    return l.texto();
}

// Gives each test one stored policy that the records of linea() can match, a window tied to the
// test's own Tramonta.ini, and optional pictures of the pages.
class FormVenCadenixTest : public test::CadenixFixture
{
protected:
    void SetUp() override
    {
        test::CadenixFixture::SetUp();
        // When the base skipped or failed, d may not exist yet, and poliza() would go through a
        // null pointer.
        if (IsSkipped() || HasFatalFailure())
            return;
        // This is "G" + "01" + "000012345": a record with that number finds its policy, while
        // 000099999 or 000088888 becomes an incident.
        poliza("G01000012345");
    }

    std::unique_ptr<TFormVenCadenix> ventana()
    {
        auto f = std::make_unique<TFormVenCadenix>();
        // The unique_ptr owns the window; if closing it deleted it too, it would be destroyed
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // Set before the window is used, so that the insurer assignments are read from and written
        // to the test's directory.
        f->Maestro().ArchivoIni = ini();
        // The window has to be shown, even offscreen: isVisible() is false for each child of a
        // hidden window, and the tests check which buttons and labels are visible.
        f->show();
        return f;
    }

    void graba(QWidget &w, const QString &nombre)
    {
        // Pictures are saved only when the variable names a directory; the outcome of a test does
        // not depend on them.
        const QString dir = qEnvironmentVariable("TRAMONTA_GRABA");
        if (!dir.isEmpty())
            w.grab().save(dir + "/" + nombre + ".png");
    }
};

// Goes through the wizard by its buttons alone, with one record that can be imported and one whose
// policy is missing, to show that an incident leaves out its own record and not the rest.
TEST_P(FormVenCadenixTest, AWholeRun)
{
    const QString ruta =
        fichero("generali.txt", {linea("000012345", "R1"), linea("000099999", "R2")});
    auto f = ventana();
    EXPECT_EQ(f->windowTitle(), "Cadenix");
    EXPECT_EQ(f->Pagina(), 0);
    EXPECT_FALSE(f->BitBtnAnt->isVisible());
    graba(*f, "cadenix0");
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 1);
    // Next stays disabled until a file has been recognised, so the page cannot be left without
    // one.
    EXPECT_FALSE(f->BitBtnSig->isEnabled());
    // The hook answers the path at once, so the click on the button below needs no user and no
    // dialog.
    f->EligeFichero = [&](QWidget *) { return ruta; };
    f->BitBtnExa->click();
    EXPECT_EQ(f->LabelEntEmi->text(), "Generali");
    EXPECT_EQ(f->LabelNumReg->text(), "Recibos");
    EXPECT_EQ(f->LabelEst->text(), "Disponible");
    EXPECT_TRUE(f->BitBtnSig->isEnabled());
    graba(*f, "cadenix1");
    f->BitBtnSig->click();

    EXPECT_EQ(f->Pagina(), 2);
    // The file holds receipts and no policies, so only the receipts option can be taken.
    EXPECT_FALSE(f->RadioButtonPol->isEnabled());
    EXPECT_TRUE(f->RadioButtonRec->isChecked());
    EXPECT_EQ(f->LabelCia->text(), "12 Generali Prueba");
    EXPECT_EQ(f->MaskEditFecCar->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // A fixed date in place of today's, so that the stored row can be compared with it at the end.
    f->MaskEditFecCar->setText("15/06/2025");
    graba(*f, "cadenix2");
    f->BitBtnSig->click();

    EXPECT_EQ(f->Pagina(), 3);
    EXPECT_EQ(f->BitBtnSig->text(), "Anali&zar");
    // The analysis runs within the click: the next line already finds the page of the incidents,
    // with no waiting.
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 4); // one incident
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(f->DBGridInc->model()->rowCount(), 1);
    // Where the record is, then its message as the check wrote it.
    EXPECT_EQ(f->DBGridInc->model()->index(0, 0).data().toString(), QStringLiteral("Línea 2"));
    EXPECT_EQ(f->DBGridInc->model()->index(0, 1).data().toString(),
              QStringLiteral("Póliza nº G01000099999 compañía nº 12 no encontrada."));
    graba(*f, "cadenix4");
    // With one good record left, Next leads on from the incidents to the import.
    f->BitBtnSig->click();

    EXPECT_EQ(f->Pagina(), 5);
    EXPECT_EQ(f->BitBtnSig->text(), "&Importar");
    EXPECT_TRUE(f->LabelImpRec->isVisible());
    EXPECT_FALSE(f->LabelImpPol->isVisible());
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 6);
    EXPECT_FALSE(f->BitBtnSig->isVisible());
    EXPECT_EQ(f->BitBtnAnt->text(), "&Inicio");
    graba(*f, "cadenix6");
    const db::ResultSet rec = app().Base().select("SELECT RecCia, FecCargo FROM Recibo");
    // Fatal, because the lines below read the first row. The single row also shows that R2, the
    // record with the incident, was not stored.
    ASSERT_EQ(rec.rows.size(), 1);
    EXPECT_EQ(rec.rows[0].value(0).toString(), "R1");
    // The charge date stored is the one typed in the wizard, not the record's own 20250301.
    EXPECT_EQ(rec.rows[0].value(1).toDate(), Fecha(6, 15));
    EXPECT_TRUE(mensajes.empty());
    f->BitBtnAnt->click();
    EXPECT_EQ(f->Pagina(), 0);
}

// An EIAC policy file: the insurer found by its DGS code, the policy pass offered and run.
TEST_P(FormVenCadenixTest, EiacPolicies)
{
    // The same code as in the CodigoDGS element of the file; it has to be stored before the file
    // is identified.
    app().Base().exec("UPDATE Compania SET CodDGS = 'C0072' WHERE Codigo = 12");
    const QString ruta = dirDatos() + "/eiac.xml";
    {
        // The inner block closes the file, and so flushes it, before the window reads it.
        QFile x(ruta);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        // The first policy is the one SetUp stored and needs only its number to become an
        // incident; the second is new and carries the product, dates and policyholder from which
        // it is created.
        x.write(QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcesosEIAC><Cabecera><Emisor>"
                    "<CodigoDGS>C0072</CodigoDGS></Emisor></Cabecera><Objetos>"
                    "<Poliza><DatosPoliza><IdPoliza>G01000012345</IdPoliza></DatosPoliza></Poliza>"
                    "<Poliza><DatosPoliza><IdPoliza>EIAC-1</IdPoliza><DatosRamo><RamoEntidad>A"
                    "</RamoEntidad><ModalidadRamo>1</ModalidadRamo><DescripcionRamo>Autos"
                    "</DescripcionRamo></DatosRamo></DatosPoliza><Fechas><FechaEfectoInicial>"
                    "2025-01-01</FechaEfectoInicial><FechaEfectoActual>2025-01-01"
                    "</FechaEfectoActual><FechaVencimiento>2026-01-01</FechaVencimiento></Fechas>"
                    "<Tomador><PersonaJuridica><IdPersona>B12345678</IdPersona><RazonSocial>"
                    "Transportes Ñandú S.L.</RazonSocial></PersonaJuridica></Tomador></Poliza>"
                    "</Objetos></ProcesosEIAC>")
                    .toUtf8());
    }
    auto f = ventana();
    f->MuestraPagina(1);
    // Setting the path is enough for the file to be identified: the labels are checked right
    // after, without the examine button.
    f->EditFic->setText(ruta);
    EXPECT_EQ(f->LabelEntEmi->text(), "Fichero EIAC");
    EXPECT_EQ(f->LabelNumReg->text(), QStringLiteral("Pólizas"));
    EXPECT_EQ(f->LabelEst->text(), "Disponible");
    graba(*f, "cadenix_eiac1");
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 2);
    EXPECT_TRUE(f->RadioButtonPol->isChecked());
    EXPECT_EQ(f->LabelCia->text(), "12 Generali Prueba");
    f->MaskEditFecCar->setText("15/06/2025");
    // The first click goes from the options to the analysis page and the second runs the analysis.
    f->BitBtnSig->click();
    f->BitBtnSig->click();
    ASSERT_EQ(f->Pagina(), 4); // the policy already there
    EXPECT_EQ(f->DBGridInc->model()->rowCount(), 1);
    graba(*f, "cadenix_eiac4");
    // The first click goes from the incidents to the import page and the second imports.
    f->BitBtnSig->click();
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 6);
    graba(*f, "cadenix_eiac6");
    // The join on Tomador shows that the policyholder was stored and linked to the new policy, and
    // that its accented letters came through from UTF-8.
    EXPECT_EQ(app()
                  .Base()
                  .scalar("SELECT c.Cliente FROM Poliza p, Cliente c WHERE c.Codigo = p.Tomador "
                          "AND p.Poliza = 'EIAC-1'")
                  .toString(),
              QStringLiteral("Transportes Ñandú S.L."));
    // Each message the window gave is reported with its text, so a failure tells what went wrong
    // and not just that something did.
    for (const auto &m : mensajes)
        ADD_FAILURE() << m.text.toStdString();
}

// An EIAC receipts file of three receipts of one policy, one a line; the second's effect date
// as given.
QString recibosEiac(const QString &ruta, const QString &efecto2)
{
    // The line end after each receipt matters: the tests expect the line number of the receipt
    // with the wrong date.
    auto recibo = [](const char *numero, const QString &efecto) {
        return QStringLiteral(
                   "<Recibo><DatosPoliza><IdPoliza>G01000012345</IdPoliza></DatosPoliza>"
                   "<DatosRecibo><IdRecibo>%1</IdRecibo><ClaseRecibo>SU</ClaseRecibo><Fechas>"
                   "<FechaEfectoActual>%2</FechaEfectoActual><FechaVencimiento>2026-03-01"
                   "</FechaVencimiento></Fechas><SituacionRecibo>PE</SituacionRecibo>"
                   "<DatosImportes><Importes><PrimaNeta>10.00</PrimaNeta><PrimaTotal>11.00"
                   "</PrimaTotal></Importes></DatosImportes></DatosRecibo></Recibo>\n")
            .arg(QString::fromLatin1(numero), efecto);
    };
    // WriteOnly alone truncates, so a second call with the same path replaces the file; a test
    // relies on this to change it after the analysis.
    QFile x(ruta);
    EXPECT_TRUE(x.open(QIODevice::WriteOnly));
    x.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProcesosEIAC><Cabecera>"
                            "<Emisor><CodigoDGS>C0072</CodigoDGS></Emisor></Cabecera><Objetos>\n") +
             recibo("RF-1", "2025-03-01") + recibo("RF-2", efecto2) + recibo("RF-3", "2025-03-01") +
             QStringLiteral("</Objetos></ProcesosEIAC>"))
                .toUtf8());
    return ruta;
}

// The receipts of the file in the table, each with how many times it is there.
QStringList recibosGrabados(db::Database &base)
{
    // A receipt stored twice would show as "RF-1 x2", where a plain list of distinct numbers would
    // hide it.
    QStringList r;
    for (const auto &f :
         base.select("SELECT RecCia, COUNT(*) FROM Recibo GROUP BY RecCia ORDER BY RecCia").rows)
        r << f.value(0).toString() + " x" + f.value(1).toString();
    return r;
}

// A date that is no date is an incident of its receipt in the analysis; the rest of the file
// is imported whole.
TEST_P(FormVenCadenixTest, EiacDateThatIsNoDateIsAnIncident)
{
    app().Base().exec("UPDATE Compania SET CodDGS = 'C0072' WHERE Codigo = 12");
    // 30 February is well formed as text but not in the calendar; only the second receipt has it.
    const QString ruta = recibosEiac(dirDatos() + "/recibos.xml", "2026-02-30");
    auto f = ventana();
    f->MuestraPagina(1);
    f->EditFic->setText(ruta);
    f->BitBtnSig->click();
    ASSERT_EQ(f->Pagina(), 2);
    EXPECT_TRUE(f->RadioButtonRec->isChecked());
    f->MaskEditFecCar->setText("15/06/2025");
    f->BitBtnSig->click();
    f->BitBtnSig->click();
    ASSERT_EQ(f->Pagina(), 4);
    ASSERT_EQ(f->DBGridInc->model()->rowCount(), 1);
    EXPECT_EQ(f->DBGridInc->model()->index(0, 0).data().toString(), "Registro 2, línea 4");
    EXPECT_EQ(f->DBGridInc->model()->index(0, 1).data().toString(),
              QStringLiteral("Valor no válido: elemento FechaEfectoActual: '2026-02-30' no es una "
                             "fecha y hora válida."));
    graba(*f, "cadenix_eiac_fecha");
    // From the incidents to the import page, and then the import itself.
    f->BitBtnSig->click();
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 6);
    // RF-3 comes after the wrong record and is stored nevertheless; RF-2 is missing.
    EXPECT_EQ(recibosGrabados(app().Base()), (QStringList{"RF-1 x1", "RF-3 x1"}));
    for (const auto &m : mensajes)
        ADD_FAILURE() << m.text.toStdString();
}

// An import stopped by a record (the file changed on disk after its analysis) and started
// again, as the window offers: the receipts the first run stored are not stored twice, and a
// run after the file is mended stores the rest.
TEST_P(FormVenCadenixTest, EiacImportRunAgainStoresEachReceiptOnce)
{
    app().Base().exec("UPDATE Compania SET CodDGS = 'C0072' WHERE Codigo = 12");
    // All the dates are good at first, so the analysis finds nothing and the window gets to the
    // import page.
    const QString ruta = recibosEiac(dirDatos() + "/recibos.xml", "2025-03-01");
    auto f = ventana();
    f->MuestraPagina(1);
    f->EditFic->setText(ruta);
    f->BitBtnSig->click();
    f->MaskEditFecCar->setText("15/06/2025");
    f->BitBtnSig->click();
    // Without incidents the analysis skips page 4 and goes straight to 5.
    f->BitBtnSig->click();
    ASSERT_EQ(f->Pagina(), 5); // no incident

    // The file changes under the open window and is not analysed again, so it is the import itself
    // that meets the wrong date.
    recibosEiac(ruta, "2026-02-30");
    // The first round stores RF-1 and stops at RF-2; the second meets RF-1 already stored and must
    // stop at the same place without adding it again.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        f->BitBtnSig->click();
        EXPECT_EQ(f->Pagina(), 5);
        // The window stays on the import page with its button enabled, which is what lets the user
        // try again.
        EXPECT_TRUE(f->BitBtnSig->isEnabled());
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text,
                  QStringLiteral("Registro 2, línea 4, recibo nº RF-2: elemento FechaEfectoActual: "
                                 "'2026-02-30' no es una fecha y hora válida"));
        // Emptied so that the next round again finds exactly one message, its own.
        mensajes.clear();
        // RF-1 stays although the run failed, and RF-3, after the wrong record, was not reached.
        EXPECT_EQ(recibosGrabados(app().Base()), QStringList{"RF-1 x1"});
    }

    // The same window goes on with the mended file and no new analysis: only RF-2 and RF-3 are
    // added.
    recibosEiac(ruta, "2025-03-01");
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 6);
    EXPECT_EQ(recibosGrabados(app().Base()), (QStringList{"RF-1 x1", "RF-2 x1", "RF-3 x1"}));
    for (const auto &m : mensajes)
        ADD_FAILURE() << m.text.toStdString();
    ExpectTodosCuadran();
}

// Analyses the file through the window, its policies or its receipts, and answers the
// incidents as the grid lists them; the window is left on the import's page.
QStringList analiza(TFormVenCadenix &f, const QString &ruta, bool polizas)
{
    // Starts from the file page whatever page the window is on, so one window can analyse several
    // files in turn.
    f.MuestraPagina(1);
    f.EditFic->setText(ruta);
    f.BitBtnSig->click();
    (polizas ? f.RadioButtonPol : f.RadioButtonRec)->click();
    f.MaskEditFecCar->setText("15/06/2025");
    // One click leaves the options and the next runs the analysis.
    f.BitBtnSig->click();
    f.BitBtnSig->click();
    QStringList incidencias;
    // Page 4 appears only when there are incidents. The click that leaves it reaches the import
    // page only if some record can be imported; otherwise the window stays here, and importa()
    // fails on its first check.
    if (f.Pagina() == 4) {
        const QAbstractItemModel &m = *f.DBGridInc->model();
        for (int i = 0; i < m.rowCount(); ++i)
            incidencias << m.index(i, 0).data().toString() + QStringLiteral(" — ") +
                               m.index(i, 1).data().toString();
        f.BitBtnSig->click();
    }
    return incidencias;
}

// Imports from the import's page; pressed again, the same analysis is imported once more.
void importa(TFormVenCadenix &f)
{
    // The fatal check returns from this function only; the caller goes on with its own checks.
    ASSERT_EQ(f.Pagina(), 5);
    f.BitBtnSig->click();
    EXPECT_EQ(f.Pagina(), 6);
}

// Each stored number of the insurer with the policy it is on ("number > policy").
QStringList recibosDePolizas(db::Database &base)
{
    // Each receipt is listed with the policy it points to, so one stored on the wrong policy shows
    // up as well as one missing or repeated.
    QStringList r;
    for (const auto &f : base.select("SELECT r.RecCia, p.Poliza FROM Recibo r, Poliza p WHERE "
                                     "p.Codigo = r.Poliza ORDER BY r.RecCia")
                             .rows)
        r << f.value(0).toString() + " > " + f.value(1).toString();
    return r;
}

// Counts the whole policy table by number, sorted, so that a policy stored twice shows as "x2" and
// one created by mistake as an extra entry.
QStringList polizasGrabadas(db::Database &base)
{
    QStringList r;
    for (const auto &f :
         base.select("SELECT Poliza, COUNT(*) FROM Poliza GROUP BY Poliza ORDER BY Poliza").rows)
        r << f.value(0).toString() + " x" + f.value(1).toString();
    return r;
}

// The numbers of the files below (policies 000000000001, 000000000003 and 000000700111, their
// receipts 5, 7 and 126) over an insurer that holds PC-700111, PC-700113 and receipt R-125:
// the analysis of the policies gave only 000000700111 as there; each file is imported twice
// and stores each new number once, each receipt on its own policy.
void ImportaDosVecesMismosNumeros(TFormVenCadenix &f, db::Database &base, const QString &recibos)
{
    // Five policies: the three held before and the two new ones. 000000700111 is not among them,
    // since it is the stored PC-700111 and must not be created under the file's spelling.
    const QStringList polizas{"000000000001 x1", "000000000003 x1", "G01000012345 x1",
                              "PC-700111 x1", "PC-700113 x1"};
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        importa(f);
        // Back to the import page without a new analysis, so the second round imports the same
        // records over what the first one stored.
        f.MuestraPagina(5);
        EXPECT_EQ(polizasGrabadas(base), polizas);
    }
    // The receipts can only be analysed after the policies are imported: 000000000001 and
    // 000000000003 did not exist before, and their receipts would have been incidents.
    EXPECT_EQ(analiza(f, recibos, false), QStringList());
    // The file's receipt for 000000700111 goes to PC-700111, beside R-125, which keeps its number.
    const QStringList enSuPoliza{"000000000005 > 000000000001", "000000000007 > 000000000003",
                                 "000000000126 > PC-700111", "R-125 > PC-700111"};
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        importa(f);
        f.MuestraPagina(5);
        EXPECT_EQ(recibosDePolizas(base), enSuPoliza);
    }
    // Importing receipts must leave the policies as they were.
    EXPECT_EQ(polizasGrabadas(base), polizas);
}

// A file's number is the stored number only when it is the same number: the insurer's
// PC-700111 is 000000700111, not 000000000001; its receipt R-125 is not 5.
TEST_P(FormVenCadenixTest, InsurerLineFileMatchesOnlyTheSameNumbers)
{
    // The fixture assigns the insurer only under key 23; this file needs the assignment under 5.
    sys::IniFile(ini()).writeString("Cadenix", "5", QString::number(kCia));
    // The stored numbers end like the file's: 700111 in 1, 700113 in 3 and 125 in 5. A comparison
    // by the last digits would take 000000000001 for PC-700111.
    const int pc1 = poliza("PC-700111");
    poliza("PC-700113");
    // The receipt is created first, on PC-700111, and its code is then used to give it the
    // insurer's number R-125.
    app().Base().exec("UPDATE Recibo SET RecCia = 'R-125' WHERE Codigo = :r",
                      {{":r", d->recibo({.poliza = pc1})}});
    // Each record holds both a policy and its receipt, so this one file serves for both analyses.
    const QString ruta =
        fichero("groupama.txt", {test::LineaGroupama("000000000001", "000000000005", "20250201"),
                                 test::LineaGroupama("000000000003", "000000000007", "20250201",
                                                     {{128, "33333333P"}, {277, "GARAJE"}}),
                                 test::LineaGroupama("000000700111", "000000000126", "20250201")});
    auto f = ventana();
    // Only the third record is already there; the first two must be offered as new.
    EXPECT_EQ(analiza(*f, ruta, true),
              QStringList{QStringLiteral("Línea 3 — Póliza nº 000000700111 compañía nº 12 ya "
                                         "existe.")});
    ImportaDosVecesMismosNumeros(*f, app().Base(), ruta);
    for (const auto &m : mensajes)
        ADD_FAILURE() << m.text.toStdString();
    ExpectTodosCuadran();
}

// The same for an EIAC file of policies and one of receipts.
TEST_P(FormVenCadenixTest, EiacFileMatchesOnlyTheSameNumbers)
{
    app().Base().exec("UPDATE Compania SET CodDGS = 'C0072' WHERE Codigo = 12");
    // The two stored policies have to be created before the lambda poliza below, which hides the
    // fixture's method from there on.
    const int pc1 = poliza("PC-700111");
    poliza("PC-700113");
    app().Base().exec("UPDATE Recibo SET RecCia = 'R-125' WHERE Codigo = :r",
                      {{":r", d->recibo({.poliza = pc1})}});
    auto escribe = [&](const QString &nombre, const QString &objetos) {
        const QString ruta = dirDatos() + "/" + nombre;
        QFile x(ruta);
        EXPECT_TRUE(x.open(QIODevice::WriteOnly));
        x.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProcesosEIAC>"
                                "<Cabecera><Emisor><CodigoDGS>C0072</CodigoDGS></Emisor>"
                                "</Cabecera><Objetos>\n") +
                 objetos + QStringLiteral("</Objetos></ProcesosEIAC>"))
                    .toUtf8());
        return ruta;
    };
    // The number goes into the policyholder's name too, and each policy is given its own identity
    // number, so the policies do not share a holder.
    auto poliza = [](const char *numero, const char *nif) {
        return QStringLiteral(
                   "<Poliza><DatosPoliza><IdPoliza>%1</IdPoliza><DatosRamo><RamoEntidad>A"
                   "</RamoEntidad><ModalidadRamo>1</ModalidadRamo><DescripcionRamo>Autos"
                   "</DescripcionRamo></DatosRamo></DatosPoliza><Fechas><FechaEfectoInicial>"
                   "2025-01-01</FechaEfectoInicial><FechaEfectoActual>2025-01-01"
                   "</FechaEfectoActual><FechaVencimiento>2026-01-01</FechaVencimiento></Fechas>"
                   "<Tomador><PersonaJuridica><IdPersona>%2</IdPersona><RazonSocial>Transportes "
                   "%1</RazonSocial></PersonaJuridica></Tomador></Poliza>\n")
            .arg(QString::fromLatin1(numero), QString::fromLatin1(nif));
    };
    auto recibo = [](const char *poliza, const char *numero) {
        return QStringLiteral(
                   "<Recibo><DatosPoliza><IdPoliza>%1</IdPoliza></DatosPoliza><DatosRecibo>"
                   "<IdRecibo>%2</IdRecibo><ClaseRecibo>SU</ClaseRecibo><Fechas>"
                   "<FechaEfectoActual>2025-03-01</FechaEfectoActual><FechaVencimiento>"
                   "2026-03-01</FechaVencimiento></Fechas><SituacionRecibo>PE</SituacionRecibo>"
                   "<DatosImportes><Importes><PrimaNeta>10.00</PrimaNeta><PrimaTotal>11.00"
                   "</PrimaTotal></Importes></DatosImportes></DatosRecibo></Recibo>\n")
            .arg(QString::fromLatin1(poliza), QString::fromLatin1(numero));
    };
    // The order counts: the known policy goes third, and the incident names it by its record
    // number.
    const QString polizasXml = escribe("polizas.xml", poliza("000000000001", "B11111111") +
                                                          poliza("000000000003", "B33333333") +
                                                          poliza("000000700111", "B77777777"));
    // One receipt for each policy, the last for the one the insurer holds as PC-700111.
    const QString recibosXml = escribe("recibos.xml", recibo("000000000001", "000000000005") +
                                                          recibo("000000000003", "000000000007") +
                                                          recibo("000000700111", "000000000126"));
    auto f = ventana();
    EXPECT_EQ(analiza(*f, polizasXml, true),
              QStringList{QStringLiteral("Registro 3, línea 5 — Póliza nº 000000700111 compañía "
                                         "nº 12 ya existe.")});
    // The policies analysed just above are imported first, and then the receipts come from their
    // own file.
    ImportaDosVecesMismosNumeros(*f, app().Base(), recibosXml);
    for (const auto &m : mensajes)
        ADD_FAILURE() << m.text.toStdString();
    ExpectTodosCuadran();
}

// Two ways in which the wizard holds the user back: a file that no format recognises, and a known
// format with no insurer assigned to it.
TEST_P(FormVenCadenixTest, UnrecognisedFileAndUserAssignment)
{
    auto f = ventana();
    f->MuestraPagina(1);
    f->EditFic->setText(fichero("raro.txt", {"nada que ver", "con ningún formato"}));
    EXPECT_EQ(f->LabelEst->text(), "No disponible");
    EXPECT_FALSE(f->BitBtnSig->isEnabled());
    // Setting the path already gives the message; fatal, because the lines below read the first
    // one.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.startsWith("El fichero no ha podido ser identificado."));
    EXPECT_TRUE(
        mensajes[0].text.contains(QStringLiteral("\t· Formato de fichero no implementado.")));
    EXPECT_TRUE(mensajes[0].text.endsWith("contactar con KESTOVANDA Soporte."));

    // Without a stored insurer, Next waits for the user's choice, which is stored.
    sys::IniFile(ini()).writeString("Cadenix", "23", "0");
    f->EditFic->setText(fichero("g.txt", {linea("000012345", "R1")}));
    f->BitBtnSig->click();
    EXPECT_EQ(f->LabelCia->text(), "No asignada");
    EXPECT_FALSE(f->BitBtnSig->isEnabled());
    // The hook answers the choice through its two references and returns true for an insurer
    // chosen.
    f->EligeCompania = [](QString &codigo, QString &nombre) {
        codigo = "12";
        nombre = "Generali Prueba";
        return true;
    };
    f->BitBtnAsi->click();
    EXPECT_EQ(f->LabelCia->text(), "12 Generali Prueba");
    EXPECT_TRUE(f->BitBtnSig->isEnabled());
    // The choice is kept under the format's own key, in place of the 0 written above.
    EXPECT_EQ(sys::IniFile(ini()).readString("Cadenix", "23"), "12");

    // A charge date that is not one goes back to today.
    f->MaskEditFecCar->setText("31/02/2025");
    // Called directly, because setting the text does not move the focus out of the field.
    f->MaskEditFecCarExit();
    // The last message, because the one about the unrecognised file is still in the list.
    EXPECT_EQ(mensajes.back().text, "ERROR: Valor no válido para la fecha de cargo");
    EXPECT_EQ(f->MaskEditFecCar->text(), QDate::currentDate().toString("dd/MM/yyyy"));
}

// With its only record rejected, the wizard must not go on to the import; the incidents page is
// also checked here for messages that are cut off.
TEST_P(FormVenCadenixTest, NothingImportableStaysOnTheIncidents)
{
    auto f = ventana();
    f->MuestraPagina(1);
    f->EditFic->setText(fichero("g.txt", {linea("000099999", "R1")}));
    f->BitBtnSig->click();
    f->BitBtnSig->click();
    f->BitBtnSig->click();
    ASSERT_EQ(f->Pagina(), 4);
    // Each message reads whole at the wizard's own size: wrapped in its column, its row as
    // tall as the wrapped lines.
    // A message as long as the report keeps (200 characters).
    app().DBTemp().exec(
        QStringLiteral("INSERT INTO tblCadenixInforme (Tipo, Referencia, Mensaje, Ubicacion) "
                       "VALUES (5, 'R2', :m, 'Registro 12345, línea 123456')"),
        {{QStringLiteral(":m"),
          QStringLiteral("Recibo nº R2 de la póliza nº G01000012345: el importe total no "
                         "coincide con la suma de prima neta, consorcio, impuestos y recargo "
                         "externo; revise el recibo en la compañía y en el fichero, por favor.")}});
    // The row above went straight into the table, so the page is shown again for the grid to take
    // it in.
    f->MuestraPagina(4);
    test::espera();
    graba(*f, "incidencias");
    EXPECT_EQ(test::ProblemasVentana(f.get()), QStringList{});
    const QAbstractItemModel *m = f->DBGridInc->model();
    // Without rows the loops below would pass without checking anything.
    ASSERT_GT(m->rowCount(), 0);
    // The place, whole in its column, and the message beside it.
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_LE(f->DBGridInc->fontMetrics().horizontalAdvance(m->index(r, 0).data().toString()),
                  f->DBGridInc->columnWidth(0) - 8);
    // The 8 pixels allow for the margins of the cell, as for the first column above.
    const int ancho = f->DBGridInc->columnWidth(1) - 8;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString texto = m->index(r, 1).data().toString();
        // Only the width limits the rectangle, as 10000 is far taller than any message here; its
        // height is then what the wrapped text needs.
        const QRect cabe = f->DBGridInc->fontMetrics().boundingRect(QRect(0, 0, ancho, 10000),
                                                                    Qt::TextWordWrap, texto);
        // Word wrap cannot break a single long word, which would make the text wider than its
        // column.
        EXPECT_LE(cabe.width(), f->DBGridInc->viewport()->width()) << texto.toStdString();
        EXPECT_GE(f->DBGridInc->rowHeight(r), cabe.height()) << texto.toStdString();
    }
    f->BitBtnSig->click();
    EXPECT_EQ(f->Pagina(), 4);
    EXPECT_EQ(mensajes.back().text, QStringLiteral("No se puede importar ningún dato. Todos los "
                                                   "registros presentan alguna incidencia."));
    // Back from the incidents leads to the analysis page.
    f->BitBtnAnt->click();
    EXPECT_EQ(f->Pagina(), 3);
}

// Runs the import's own analysis without the wizard, hands its incidents to the report and reads
// the printed text back from the PDF.
TEST_P(FormVenCadenixTest, IncidentReportToPdf)
{
    TCadenixMaestro m(app().Base(), app().DBTemp(), &cnt());
    m.ArchivoIni = ini();
    ASSERT_TRUE(m.IdentificarFichero(fichero(
        "g.txt", {linea("000099999", "R1"), linea("000088888", "R2"), linea("000012345", "R3")})));
    // The choice the wizard takes from its receipts option; it has to be made before the analysis.
    m.RecibosElegidos = true;
    // True although two records have incidents: these do not count as a failure of the analysis.
    ASSERT_TRUE(m.AnalizarFichero(nullptr));

    TQRCadenixLisError r;
    const db::ResultSet inc = app().DBTemp().select(
        "SELECT Tipo, Referencia, Mensaje, Detalle, Ubicacion FROM tblCadenixInforme");
    // The fields are in the order of the SELECT, because each row is added by position and not by
    // name.
    r.clientDataSet()->setFields({"Tipo", "Referencia", "Mensaje", "Detalle", "Ubicacion"});
    for (const auto &fila : inc.rows)
        r.clientDataSet()->addRow(QVariantList(fila.begin(), fila.end()));
    // The captions go in before prepare(), which makes the pages that are then counted and
    // printed.
    r.setCaption("QRLabelCnd", "Incidencias de fichero aseguradora Generali asignados a "
                               "compañía 12 Generali Prueba en Tramonta");
    r.setCaption("QRLabelUsu", "Usuario: Ana");
    r.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    const QString pdf = dirDatos() + "/incidencias.pdf";
    r.prepared()->writePdf(pdf);
    const QString texto = test::textoPdf(pdf);
    EXPECT_TRUE(texto.contains("Informe incidencias Cadenix"));
    EXPECT_TRUE(texto.contains("Referencia"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Póliza nº G01000088888 compañía nº")));
    // Each incident names where its record is.
    EXPECT_TRUE(texto.contains(QStringLiteral("Ubicación")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Línea 2")));
    EXPECT_TRUE(texto.contains("asignados a compañía 12 Generali Prueba en Tramonta"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página: 1 / 1")));
    const QString dir = qEnvironmentVariable("TRAMONTA_GRABA");
    if (!dir.isEmpty())
        r.prepared()->pageImage(0, 100).save(dir + "/cadenix_informe.png");
}

// TEST_P only defines the cases; they run once the suite is instantiated with its parameters, and
// nothing else here does that.
TRAMONTA_APP_TEST_SUITE(FormVenCadenixTest);

} // namespace
