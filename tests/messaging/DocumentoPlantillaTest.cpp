// The template designer (fields offered by a record kind, errors and their correction) and
// the templates manager (folders side by side, copying, duplicating, folders).

#include "messaging/merge/FormDocComponer.h"
#include "messaging/merge/FormDocumento.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/docx/Docx.h"
#include "platform/report/ReportPrinter.h"
#include "support/AppTest.h"
#include "support/LibreOfficeFalso.h"
#include "support/PlantillaDocx.h"
#include "support/ServidorCups.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QStringList textos(QTreeWidget *l)
{
    QStringList r;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        r << l->topLevelItem(i)->text(0) + "=" + l->topLevelItem(i)->text(1);
    return r;
}

QStringList campos(const docx::Documento &d)
{
    QStringList r;
    for (int i = 1; i <= d.NumeroCampos(); ++i)
        r << d.NombreCampo(i) + "=" + d.ResultadoCampo(i);
    return r;
}

class DocumentoPlantilla : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DirDocumentos = dirDatos() + "/Documentos";
        QDir().mkpath(DirDocumentos + "/Clientes");
        QDir().mkpath(DirDocumentos + "/Polizas");
    }
    QString plantilla(const QString &ruta, const QStringList &nombres)
    {
        QString cuerpo;
        int n = 0;
        for (const QString &c : nombres)
            cuerpo += test::parrafoDocx(test::campoDocx(c, c, n++));
        test::escribeDocx(ruta, cuerpo);
        return ruta;
    }
};

// Obsolete risk fields of a policy template: both are errors; correcting all renames the
// first to the insured object's field and deletes the second. A register field is never an
// error; a client field in an insurer's template is.
TEST_P(DocumentoPlantilla, DesignerListsAndCorrectsErrors)
{
    const QString ruta = plantilla(DirDocumentos + "/Polizas/Carta.docx",
                                   {"PolPoliza", "PolRiesgo1", "PolCodPrp", "RegAsunto", "Nada"});
    docx::Documento doc(ruta);
    TFormDocComponer d(nullptr, doc);
    EXPECT_EQ(d.LabelDoc->text(), "Carta.docx");
    EXPECT_TRUE(d.ComboBoxTip->findText("Membrete") >= 0);
    EXPECT_EQ(d.ComboBoxTip->findText("No"), -1);
    d.EligeTipo(QString::fromUtf8("Propuesta y póliza"));
    EXPECT_EQ(textos(d.ListViewDoc), QStringList({"PolPoliza=Poliza", "RegAsunto=Asunto"}));
    EXPECT_EQ(
        textos(d.ListViewErr),
        QStringList({"PolRiesgo1=No disponible", "PolCodPrp=No disponible", "Nada=No disponible"}));
    EXPECT_GE(d.Carpeta->indexOf(d.TabErrores), 0);
    // The tables the type opens, its first one's fields with those in the template ticked.
    const auto pol = d.ListViewTab->findItems("Pol", Qt::MatchExactly);
    ASSERT_EQ(pol.size(), 1);
    EXPECT_FALSE(d.ListViewTab->findItems("Pat", Qt::MatchExactly).isEmpty()); // its chain
    d.ListViewTab->setCurrentItem(pol[0]);
    const auto ticked = d.ListViewCmp->findItems("PolPoliza", Qt::MatchExactly);
    ASSERT_EQ(ticked.size(), 1);
    EXPECT_EQ(ticked[0]->checkState(0), Qt::Checked);
    EXPECT_TRUE(d.ListViewCmp->findItems("PolCobCodPob", Qt::MatchExactly).isEmpty()); // hidden

    respuestas = {ui::Yes};
    mensajes.clear();
    d.CorregirTodos();
    ASSERT_GE(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text,
              QString::fromUtf8("Se van ha corregir todos los campos con error del documento "
                                "'Carta.docx', tomando en cuenta que el documento es del tipo "
                                "'Propuesta y póliza' ¿Continuar?"));
    EXPECT_EQ(mensajes[1].text, QString::fromUtf8("No se ha podido corregir este campo. Corrija "
                                                  "este error manualmente."));
    EXPECT_EQ(mensajes.back().text, QString::fromUtf8("Corrección finalizada."));
    EXPECT_EQ(campos(doc), QStringList({"PolPoliza=PolPoliza", "PatPatrimonio=PatPatrimonio",
                                        "RegAsunto=RegAsunto", "Nada=Nada"}));
    EXPECT_EQ(textos(d.ListViewErr), QStringList({"Nada=No disponible"}));

    d.EligeTipo(QString::fromUtf8("Compañía"));
    EXPECT_TRUE(textos(d.ListViewErr).contains("PolPoliza=Poliza"));

    // Ticking a field adds it with its name shown; clearing it deletes it.
    d.EligeTipo(QString::fromUtf8("Propuesta y póliza"));
    d.MarcaCampo("PolFecAlta", true);
    EXPECT_EQ(campos(doc).last(), "PolFecAlta=PolFecAlta");
    d.MarcaCampo("PolFecAlta", false);
    EXPECT_FALSE(campos(doc).join(",").contains("PolFecAlta"));

    // Closing unsaved asks; Cancel stays, No leaves the file as it was.
    respuestas = {ui::Cancel};
    d.reject();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    respuestas = {ui::No};
    mensajes.clear();
    d.reject();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, QString::fromUtf8("Documentos modificado. ¿Guardar cambios?"));
    EXPECT_EQ(campos(docx::Documento(ruta)).size(), 5);
}

// "Eliminar todos" leaves no form field; saving keeps it so.
TEST_P(DocumentoPlantilla, DesignerDeletesAllFields)
{
    const QString ruta = plantilla(DirDocumentos + "/Clientes/Cinco.docx",
                                   {"CliNombre", "CliApellidos", "CliNif", "X1", "X2"});
    docx::Documento doc(ruta);
    TFormDocComponer d(nullptr, doc);
    d.EligeTipo("Cliente - Tomador");
    d.EliminarTodos();
    EXPECT_EQ(doc.NumeroCampos(), 0);
    EXPECT_EQ(d.Carpeta->indexOf(d.TabErrores), -1);
    d.Guardar();
    EXPECT_EQ(docx::Documento(ruta).NumeroCampos(), 0);
}

// The manager: "Documentos" first; copying three files of which the second exists and the
// answer is No copies the first only; a duplicate's proposed name, its cancelled prompt and a
// name that is not one path component; a folder holding templates is not removed.
TEST_P(DocumentoPlantilla, ManagerCopiesDuplicatesAndFolders)
{
    for (const char *n : {"A.docx", "B.docx", "C.docx"})
        plantilla(DirDocumentos + "/Clientes/" + n, {"CliNombre"});
    plantilla(DirDocumentos + "/Polizas/B.docx", {"PolPoliza"});
    TFormDocumento w;
    EXPECT_EQ(w.ComboBoxIzq->itemText(0), "Documentos");
    EXPECT_EQ(ListaCarpetasDocumentos(),
              QStringList({"Documentos", "Documentos\\Clientes", "Documentos\\Polizas"}));
    w.EligeCarpeta(0, 1);
    w.EligeCarpeta(1, 2);
    ASSERT_EQ(w.ListBoxIzq->count(), 3);
    EXPECT_FALSE(w.BitBtnCopiar->isEnabled());
    w.ListBoxIzq->selectAll();
    EXPECT_TRUE(w.BitBtnCopiar->isEnabled());
    EXPECT_FALSE(w.BitBtnDuplicar->isEnabled());
    respuestas = {ui::Yes, ui::No};
    mensajes.clear();
    w.Copiar(false);
    EXPECT_EQ(mensajes[0].text, QString::fromUtf8("¿Copiar fichero/s de <Documentos\\Clientes> "
                                                  "a <Documentos\\Polizas>?"));
    EXPECT_EQ(ListaDocumentos(w.CarpetaB), QStringList({"A.docx", "B.docx"}));
    EXPECT_EQ(docx::Documento(w.CarpetaB + "/B.docx").NombreCampo(1), "PolPoliza");

    QStringList propuestas;
    QString respuesta;
    w.PideTexto = [&](const QString &, const QString &, const QString &valor) {
        propuestas << valor;
        return respuesta;
    };
    w.ListBoxIzq->clearSelection();
    w.ListBoxIzq->item(2)->setSelected(true);
    w.Duplicar(); // cancelled: nothing made
    EXPECT_EQ(propuestas, QStringList({"Copia de C"}));
    EXPECT_EQ(ListaDocumentos(w.CarpetaA).size(), 3);
    respuesta = "../Fuera";
    mensajes.clear();
    w.Duplicar();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_FALSE(QFile::exists(DirDocumentos + "/Fuera.docx"));
    respuesta = "Copia de C";
    w.Duplicar();
    EXPECT_TRUE(QFile::exists(w.CarpetaA + "/Copia de C.docx"));

    respuesta = "Nueva";
    w.CrearDirectorio();
    EXPECT_TRUE(QDir(DirDocumentos + "/Nueva").exists());
    w.EligeCarpeta(0, w.ComboBoxIzq->findText("Documentos\\Clientes"));
    respuestas = {ui::Yes};
    mensajes.clear();
    w.EliminarDirectorio();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, QStringLiteral("El directorio no ha sido eliminado.  Para "
                                               "eliminar un directorio este debe estar vacio."));
    EXPECT_TRUE(QDir(DirDocumentos + "/Clientes").exists());
    w.EligeCarpeta(0, w.ComboBoxIzq->findText("Documentos\\Nueva"));
    respuestas = {ui::Yes};
    w.EliminarDirectorio();
    EXPECT_FALSE(QDir(DirDocumentos + "/Nueva").exists());

    // Moving deletes what was copied from the source.
    w.EligeCarpeta(0, w.ComboBoxIzq->findText("Documentos\\Clientes"));
    w.EligeCarpeta(1, w.ComboBoxDer->findText("Documentos"));
    w.ListBoxIzq->findItems("C.docx", Qt::MatchExactly)[0]->setSelected(true);
    respuestas = {ui::Yes};
    w.Copiar(true);
    EXPECT_TRUE(QFile::exists(DirDocumentos + "/C.docx"));
    EXPECT_FALSE(QFile::exists(DirDocumentos + "/Clientes/C.docx"));
}

// The manager's "Imprimir" on the current printer: a printer that prints says nothing more; a
// stopped one takes the job and keeps it, and the user is told.
TEST_P(DocumentoPlantilla, ManagerPrintingOnAStoppedPrinterSaysItWaits)
{
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cumple);
    plantilla(DirDocumentos + "/Clientes/A.docx", {"CliNombre"});
    TFormDocumento w;
    w.EligeCarpeta(0, w.ComboBoxIzq->findText("Documentos\\Clientes"));
    ASSERT_EQ(w.ListBoxIzq->count(), 1);
    w.ListBoxIzq->item(0)->setSelected(true);
    const auto restaura = qScopeGuard([] { report::setCurrentPrinterIndex(-1); });
    struct Caso
    {
        const char *impresora;
        QStringList avisos;
    } casos[] = {
        {"Oficina", {}},
        {"Parada",
         {"La impresora Parada está detenida: el documento enviado espera en su cola y no se "
          "imprimirá hasta que se reanude la impresora."}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.impresora);
        const int indice = int(report::installedPrinters().indexOf(c.impresora));
        ASSERT_GE(indice, 0);
        report::setCurrentPrinterIndex(indice);
        mensajes.clear();
        w.Imprimir();
        QStringList vistos;
        for (const auto &m : mensajes)
            vistos << m.text;
        EXPECT_EQ(vistos, c.avisos);
        EXPECT_EQ(cups.trabajos(c.impresora).size(), 1);
    }
    EXPECT_EQ(cups.pendientes("Parada"), 1);
}

TRAMONTA_APP_TEST_SUITE(DocumentoPlantilla);

} // namespace
