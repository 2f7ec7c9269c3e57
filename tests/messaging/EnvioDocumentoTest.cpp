#include "messaging/merge/EnvioDocumento.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/DocumentoRegCom.h"
#include "messaging/DDoc.h"
#include "messaging/FormRegComunicar.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/Database.h"
#include "platform/docx/Docx.h"
#include "support/AbridorFicheros.h"
#include "support/AppTest.h"
#include "support/LibreOfficeFalso.h"
#include "support/PlantillaDocx.h"
#include "support/ServidorCups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class EnvioDocumento : public test::AppTest
{
protected:
    QTemporaryDir dir;
    QString plantilla;
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DApp->Base().exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Email) VALUES "
                          "(3, 'Ruiz Luis', 'Luis', 'Ruiz', 'luis@example.com'), "
                          "(4, 'Gil Ana', 'Ana', 'Gil', NULL), "
                          "(5, 'Sanz Eva', 'Eva', 'Sanz', 'eva@example.com')");
        plantilla = dir.filePath("Carta.docx");
        test::escribeDocx(plantilla, test::parrafoDocx("<w:r><w:t>Hola </w:t></w:r>" +
                                                       test::campoDocx("CliNombre", "x|y", 0)));
        QDir(dir.path()).mkdir("reg");
    }
    OpcionesEnvioDocumento opciones()
    {
        OpcionesEnvioDocumento o;
        o.tipo = 1;
        o.claves = {3, 4, 5};
        o.plantilla = plantilla;
        o.carpeta = "Documentos\\Clientes";
        o.destinatario = "Cli";
        o.asunto = "Aviso";
        o.dirRegCom = dir.filePath("reg");
        return o;
    }
    int cuenta(const char *sql) { return DApp->Base().scalar(sql).toInt(); }
};

// E-mail in a group: the client without address is listed and skipped, the others get their
// merged letter; both rows carry the first row's number, one document line, one copy showing
// the field names.
TEST_P(EnvioDocumento, GroupEmailSkipsAClientWithoutAddressAndKeepsOneCopy)
{
    auto o = opciones();
    o.destino = OpcionesEnvioDocumento::Correo;
    o.todos = o.anotar = o.enGrupo = o.guardar = true;
    o.para = "ignorado@example.com";
    QStringList enviados;
    TDDoc ddoc;
    const auto r = EnviaDocumentoCombinado(ddoc, o, [&](const QString &d, docx::Documento &doc) {
        enviados << d + ":" + doc.ResultadoCampo(1);
    });
    EXPECT_EQ(enviados, QStringList({"luis@example.com:Luis", "eva@example.com:Eva"}));
    EXPECT_EQ(r.problemas,
              QStringList({"Cliente - Tomador nº 4, no tiene dirección de correo electrónico "
                           "para realizar envío."}));
    const int primero = cuenta("SELECT MIN(Codigo) FROM RegCom");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom WHERE Medio = 3 AND NDoc = "
                     "(SELECT MIN(Codigo) FROM RegCom) AND Cli IN (3, 5)"),
              2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegComD"), 1);
    const QString copia = dir.filePath(QString("reg/%1.docx").arg(primero, 8, 10, QChar('0')));
    EXPECT_EQ(test::textoDocx(copia), "Hola CliNombre\n");
}

// Printing one by one without a caller's list merges only the record given; each row is its
// own document; a template with a field of a table not open sends nothing.
TEST_P(EnvioDocumento, IndividualPrintingAndATemplateThatCannotBeMerged)
{
    auto o = opciones();
    o.claves = {4, 5};
    o.anotar = true;
    int veces = 0;
    TDDoc ddoc;
    auto r = EnviaDocumentoCombinado(ddoc, o, [&](const QString &d, docx::Documento &) {
        EXPECT_EQ(d, "Impresora");
        ++veces;
    });
    EXPECT_EQ(veces, 2);
    EXPECT_TRUE(r.problemas.isEmpty());
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom WHERE NDoc = Codigo AND Medio = 1"), 2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegComD"), 2);

    test::escribeDocx(plantilla, test::parrafoDocx(test::campoDocx("SinCodigo", "x", 0)));
    r = EnviaDocumentoCombinado(ddoc, o, [&](const QString &, docx::Documento &) { ++veces; });
    EXPECT_EQ(r.noDisponibles, QStringList({"SinCodigo"}));
    EXPECT_EQ(veces, 2);
}

// A caller's list filter selects the master's rows by a column of its own, the values bound
// (a list window passes the keys it lists); any other filter keeps the record given.
TEST_P(EnvioDocumento, ListFilterSelectsByAColumnOfTheMaster)
{
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Poliza, Tomador) VALUES "
                      "(7, 'P-7', 3), (8, 'P-8', 4), (9, 'P-9', 3)");
    EXPECT_EQ(ClavesEnvioDocumento(7, 7, "Tomador=3"), QList<QVariant>({7, 9}));
    EXPECT_EQ(ClavesEnvioDocumento(7, 7, "Tomador=3 OR 1=1"), QList<QVariant>({7}));
    EXPECT_EQ(ClavesEnvioDocumento(7, 8, "Codigo=9 OR Codigo=7 OR Codigo=99"),
              QList<QVariant>({7, 9}));
    EXPECT_EQ(ClavesEnvioDocumento(7, 8, "Codigo=7 OR Tomador=3"), QList<QVariant>({8}));
    EXPECT_EQ(ClavesEnvioDocumento(7, 8, "Tomador='3'' OR ''1''=''1'"), QList<QVariant>());
    EXPECT_EQ(ClavesEnvioDocumento(7, 8, "NoExiste=3"), QList<QVariant>({8}));
    EXPECT_EQ(ClavesEnvioDocumento(7, 8, ""), QList<QVariant>({8}));
}

// Without a caller's list "Enviar a todos" stays disabled; no fax; printing offers the client as
// the recipient kind; copies out of 1..999 go back to 1.
TEST_P(EnvioDocumento, WindowOverAClient)
{
    TFormDocEnviar w;
    w.Tipo = 1;
    w.Clave = 3;
    w.Prepara();
    EXPECT_FALSE(w.CheckBoxSel->isEnabled());
    EXPECT_EQ(w.ComboBoxEnviarA->currentText(), "Impresora");
    // There is no fax service: the destinations are e-mail and printer only.
    QStringList destinos;
    for (int i = 0; i < w.ComboBoxEnviarA->count(); ++i)
        destinos << w.ComboBoxEnviarA->itemText(i);
    EXPECT_EQ(destinos, QStringList({"Correo electrónico", "Impresora"}));
    EXPECT_EQ(w.ComboBoxEnv->itemText(0), "Cliente - Tomador");
    EXPECT_FALSE(w.EditAsu->isEnabled());
    w.EditCop->setText("abc");
    emit w.EditCop->editingFinished();
    EXPECT_EQ(w.EditCop->text(), "1");
    if (qEnvironmentVariableIsSet("TRAMONTA_GRAB"))
        w.grab().save(qEnvironmentVariable("TRAMONTA_GRAB"));
}

// "Abrir" hands the chosen template to the desktop's program for it, or says why it cannot:
// the folder holds no template, or no program on this machine opens it.
TEST_P(EnvioDocumento, OpenHandsTheTemplateToTheDesktopOrSaysWhyNot)
{
    const QString dirDocumentos = std::exchange(DirDocumentos, dirDatos() + "/Documentos");
    const auto restaura = qScopeGuard([&] { DirDocumentos = dirDocumentos; });
    ASSERT_TRUE(QDir().mkpath(DirDocumentos + "/Clientes"));
    ASSERT_TRUE(QDir().mkpath(DirDocumentos + "/Vacia"));
    const QString carta = DirDocumentos + "/Clientes/Carta.docx";
    ASSERT_TRUE(QFile::copy(plantilla, carta));
    TFormDocEnviar w;
    w.Tipo = 1;
    w.Clave = 3;
    w.Prepara();
    w.ComboBoxDir->setCurrentText("Documentos\\Clientes");
    ASSERT_EQ(w.ComboBoxDoc->currentText(), "Carta.docx");
    if (qEnvironmentVariableIsSet("TRAMONTA_GRAB")) {
        w.show();
        w.grab().save(qEnvironmentVariable("TRAMONTA_GRAB"));
    }
    {
        test::AbridorFicheros abridor;
        w.BitBtnWord->click();
        EXPECT_EQ(abridor.abiertos, QList<QUrl>{QUrl::fromLocalFile(carta)});
        EXPECT_TRUE(mensajes.empty());
    }
    w.BitBtnWord->click();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se ha podido abrir el fichero " + carta +
                                    ": este equipo no tiene ningún programa para abrirlo.");
    w.ComboBoxDir->setCurrentText("Documentos\\Vacia");
    w.BitBtnWord->click();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, "No hay ningún documento en la carpeta Documentos\\Vacia.");
    // A template gone since the list was filled.
    w.ComboBoxDir->setCurrentText("Documentos\\Clientes");
    ASSERT_TRUE(QFile::remove(carta));
    w.BitBtnWord->click();
    ASSERT_EQ(mensajes.size(), 3u);
    EXPECT_EQ(mensajes[2].text, "Fichero especificado no existe.");
}

// The register and the sender agree on the document's file: the copy the sender keeps is the
// one the register window shows and the one deleting its row removes.
TEST_P(EnvioDocumento, TheRegisterShowsAndDeletesTheDocumentTheSenderKept)
{
    auto o = opciones();
    o.claves = {3};
    o.anotar = o.guardar = true;
    o.dirRegCom = DirRegCom;
    QDir().mkpath(DirRegCom);
    TDDoc ddoc;
    EnviaDocumentoCombinado(ddoc, o, [](const QString &, docx::Documento &) {});
    const int codigo = cuenta("SELECT MAX(Codigo) FROM RegCom");
    const int ndoc = cuenta("SELECT MAX(NDoc) FROM RegCom");
    ASSERT_NE(ndoc, 0);
    const QString copia = QDir(DirRegCom).filePath(NombreDocumentoRegCom(ndoc));
    ASSERT_TRUE(QFile::exists(copia)) << copia.toStdString();

    TFormRegComunicar f;
    f.show();
    ASSERT_TRUE(f.Abre(codigo));
    EXPECT_TRUE(f.EnlaceDocumento->isVisible());
    EXPECT_FALSE(f.BitBtnAbrir->isVisible()); // printed, not e-mailed
    // An e-mail row offers its stored copy.
    DApp->Base().exec("UPDATE RegCom SET Medio = 3 WHERE Codigo = :c", {{"c", codigo}});
    f.Relee();
    EXPECT_TRUE(f.BitBtnAbrir->isVisible());
    f.close();

    DApp->BorraComunicado(codigo);
    EXPECT_FALSE(QFile::exists(copia));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegComD"), 0);
}

// The window's print runs off its thread: while LibreOffice hangs the window keeps answering
// and "Cancelar" ends it; a print past its limit is an error naming the printer; no process
// is left either way. A print that works puts each record of the list in the print queue once;
// one the printer refuses is an error, and neither sent nor noted.
TEST_P(EnvioDocumento, WindowPrintsOffItsThread)
{
    // The print service is a real one, and its printer takes jobs.
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    const QString dirDocumentos = std::exchange(DirDocumentos, dirDatos() + "/Documentos");
    const auto restaura = qScopeGuard([&] { DirDocumentos = dirDocumentos; });
    ASSERT_TRUE(QDir().mkpath(DirDocumentos + "/Clientes"));
    ASSERT_TRUE(QFile::copy(plantilla, DirDocumentos + "/Clientes/Carta.docx"));
    TFormDocEnviar w;
    w.Tipo = 1;
    w.Clave = 3;
    w.Filtro = "Codigo=3 OR Codigo=4 OR Codigo=5";
    w.Prepara();
    w.ComboBoxDir->setCurrentText("Documentos\\Clientes");
    ASSERT_EQ(w.ComboBoxDoc->currentText(), "Carta.docx");
    w.CheckBoxSel->setChecked(true);
    w.ComboBoxImpresora->clear();
    w.ComboBoxImpresora->addItem("Oficina");
    w.show();
    const auto textos = [this] {
        QStringList l;
        for (const auto &m : mensajes)
            l << m.text;
        return l;
    };

    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cuelga);
        w.LimiteImpresionMs = 60000;
        int vueltasColgado = 0;
        QPointer<QProgressDialog> progreso;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            if (lo.procesos().size() < 2)
                return;
            // The print hangs and the window's events go on; then the user cancels.
            if (++vueltasColgado != 5)
                return;
            progreso = w.findChild<QProgressDialog *>("ProgresoCancelable");
            ASSERT_TRUE(progreso && progreso->isVisible());
            for (QPushButton *b : progreso->findChildren<QPushButton *>())
                if (b->text() == "Cancelar")
                    b->click();
        });
        reloj.start(20);
        respuestas = {ui::Yes};
        mensajes.clear();
        w.Enviar();
        reloj.stop();
        EXPECT_GE(vueltasColgado, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(progreso.isNull());
        EXPECT_EQ(textos(), QStringList({"¡ATENCIÓN! Se va a enviar el documento <Carta.docx> a 3 "
                                         "destino/s. ¿Continuar?",
                                         "Envío cancelado."}));
        EXPECT_EQ(lo.ejecuciones(), 1);
        EXPECT_FALSE(lo.algunoVivo());
    }
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cuelga);
        w.LimiteImpresionMs = 300;
        respuestas = {ui::Yes};
        mensajes.clear();
        w.Enviar();
        ASSERT_EQ(mensajes.size(), 2u);
        EXPECT_EQ(mensajes[1].icon, ui::Icon::Error);
        EXPECT_EQ(mensajes[1].text, "No se ha podido imprimir en la impresora Oficina. LibreOffice "
                                    "no ha convertido el documento Documento.docx a PDF en 1 "
                                    "segundos y se ha detenido.");
        EXPECT_EQ(lo.ejecuciones(), 1);
        EXPECT_FALSE(lo.algunoVivo());
        // The short limit was for the conversion that hangs: a busy machine may take longer
        // than that over the ones that end.
        w.LimiteImpresionMs = 60000;
    }
    // Each record's document must reach the queue as a job it accepted.
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cumple);
        respuestas = {ui::Yes};
        mensajes.clear();
        w.Enviar();
        ASSERT_EQ(mensajes.size(), 2u);
        EXPECT_EQ(mensajes[1].text, "Envío finalizado.");
        QStringList impresos;
        QList<QByteArray> enviados;
        for (const QString &d : lo.documentos()) {
            impresos << test::textoDocx(d);
            QFile f(d);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            enviados << f.readAll();
        }
        EXPECT_EQ(impresos, QStringList({"Hola Luis\n", "Hola Ana\n", "Hola Eva\n"}));
        // The stand-in's "PDF" is the document itself: each one arrived, in order.
        EXPECT_EQ(cups.trabajos("Oficina"), enviados);
        for (const QString &a : lo.argumentos())
            EXPECT_TRUE(a.startsWith("--convert-to pdf ")) << a.toStdString();
        EXPECT_FALSE(lo.algunoVivo());
    }
    // A printer that refuses the job: an error naming it, nothing reported as sent, nothing
    // noted in the register.
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cumple);
        w.ComboBoxImpresora->addItem("Cerrada");
        w.ComboBoxImpresora->setCurrentText("Cerrada");
        w.CheckBoxAnt->setChecked(true);
        w.EditAsu->setText("Carta");
        const int registrados = cuenta("SELECT COUNT(*) FROM RegCom");
        respuestas = {ui::Yes};
        mensajes.clear();
        w.Enviar();
        EXPECT_EQ(textos(), QStringList({"¡ATENCIÓN! Se va a enviar el documento <Carta.docx> a 3 "
                                         "destino/s. ¿Continuar?",
                                         "La impresora Cerrada no acepta trabajos (está detenida o "
                                         "los rechaza)."}));
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), registrados);
        EXPECT_TRUE(cups.trabajos("Cerrada").isEmpty());
        EXPECT_FALSE(lo.algunoVivo());
    }
    // A printer that takes the first record's job and refuses the second: the error says how
    // many were printed, and the register holds exactly the one printed.
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cumple);
        w.ComboBoxImpresora->addItem("Una");
        w.ComboBoxImpresora->setCurrentText("Una");
        const int ultimo = cuenta("SELECT COALESCE(MAX(Codigo), 0) FROM RegCom");
        respuestas = {ui::Yes};
        mensajes.clear();
        w.Enviar();
        ASSERT_EQ(mensajes.size(), 2u);
        EXPECT_EQ(mensajes[1].icon, ui::Icon::Error);
        EXPECT_TRUE(mensajes[1].text.startsWith("La impresora Una no ha aceptado el documento"))
            << mensajes[1].text.toStdString();
        EXPECT_TRUE(
            mensajes[1].text.endsWith(" Antes del error se había impreso 1 de los 3 documentos."))
            << mensajes[1].text.toStdString();
        EXPECT_FALSE(mensajes[1].text.contains("..")) << mensajes[1].text.toStdString();
        ASSERT_EQ(lo.documentos().size(), 2);
        EXPECT_EQ(test::textoDocx(lo.documentos()[0]), "Hola Luis\n");
        QFile primero(lo.documentos()[0]);
        ASSERT_TRUE(primero.open(QIODevice::ReadOnly));
        EXPECT_EQ(cups.trabajos("Una"), QList<QByteArray>{primero.readAll()});
        const db::ResultSet anotados =
            DApp->Base().select("SELECT Cli, Medio FROM RegCom WHERE Codigo > :u", {{"u", ultimo}});
        ASSERT_EQ(anotados.rows.size(), 1u);
        EXPECT_EQ(anotados.rows[0].value(0).toInt(), 3);
        EXPECT_EQ(anotados.rows[0].value(1).toInt(), int(OpcionesEnvioDocumento::Impresora));
        EXPECT_FALSE(lo.algunoVivo());
    }
    // A stopped printer takes every job and prints none: the end says so, not "Envío
    // finalizado.", and the register holds the three sent.
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cumple);
        w.ComboBoxImpresora->addItem("Parada");
        w.ComboBoxImpresora->setCurrentText("Parada");
        const int ultimo = cuenta("SELECT COALESCE(MAX(Codigo), 0) FROM RegCom");
        respuestas = {ui::Yes};
        mensajes.clear();
        w.Enviar();
        ASSERT_EQ(mensajes.size(), 2u);
        EXPECT_EQ(mensajes[1].icon, ui::Icon::Warning);
        EXPECT_EQ(mensajes[1].text, "La impresora Parada está detenida: los 3 documentos enviados "
                                    "esperan en su cola y no se imprimirán hasta que se reanude "
                                    "la impresora.");
        EXPECT_EQ(cups.trabajos("Parada").size(), 3);
        EXPECT_EQ(cups.pendientes("Parada"), 3);
        EXPECT_EQ(DApp->Base()
                      .select("SELECT Cli FROM RegCom WHERE Codigo > :u", {{"u", ultimo}})
                      .rows.size(),
                  3u);
        EXPECT_FALSE(lo.algunoVivo());
    }
}

TRAMONTA_APP_TEST_SUITE(EnvioDocumento);

} // namespace
