/*
 * Exercises messaging against the application's database, files on disk and a local SMTP server:
 * the register of messages, the document store, merge fields, e-mail and the windows over them.
 * The tests share global state, namely the mail settings, the list of messages shown and the
 * queued answers, so answers are set and old messages cleared before the step being checked.
 * Stored files are found by path rules built from a record's number, and a test uses those same
 * rules to place or look for a file. The mail tests send first and then compare the server's
 * message, the stored copy and the register row.
 */
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/DocumentoRegCom.h"
#include "core/Dominio.h"
#include "messaging/Archivex.h"
#include "messaging/DDoc.h"
#include "messaging/EnvioCorreo.h"
#include "messaging/FormDlgEnviarCorreo.h"
#include "messaging/FormRegComunicar.h"
#include "messaging/FormVenArchivexDocumento.h"
#include "messaging/Marcadores.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "reference/FormCompania.h"
#include "support/AbridorFicheros.h"
#include "support/ServidorSmtp.h"
#include "support/VentanasTest.h"
#include "ui/FormRegistro.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Mensajeria : public test::AppTest
{
protected:
    db::Database &base() { return DApp->Base(); }
    void exec(const QString &sql, const db::Params &p = {}) { base().exec(sql, p); }
    int cuenta(const QString &sql, const db::Params &p = {})
    {
        return base().scalar(sql, p).toInt();
    }
    // ndoc is the number of the document a row shares with the others of its group, and 0 means it
    // has none. It is separate from codigo, the row's own key.
    void comunicado(int codigo, int ndoc, int medio = 1)
    {
        exec(QStringLiteral("INSERT INTO RegCom (Codigo, NDoc, Medio, Tipo, Estado, ES) "
                            "VALUES (:c, :n, :m, 2, 'T', 'S')"),
             {{"c", codigo}, {"n", ndoc}, {"m", medio}});
    }
    // Creates missing folders and leaves a file holding a single "x", a content the mail test
    // later looks for in the attachment. The ASSERT ends this helper alone: the calling test goes
    // on after a failure.
    void toca(const QString &ruta)
    {
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

TEST_P(Mensajeria, CodeTextsOfTheRegister)
{
    // 5 and 0 lie just outside the known codes on either side and must give an empty text, not an
    // error.
    const std::vector<std::pair<int, QString>> medios{
        {1, "Impresora"}, {2, "Fax"}, {3, "Correo e"}, {4, "Parlex SMS"}, {5, ""}, {0, ""}};
    for (const auto &[c, t] : medios)
        EXPECT_EQ(TextoMedioComunicado(c), t) << c;
    EXPECT_EQ(TextoTipoComunicado(3), "Mensaje");
    EXPECT_EQ(TextoTipoComunicado(9), "");
    EXPECT_EQ(TextoEstadoComunicado("E"), "Error");
    EXPECT_EQ(TextoEstadoComunicado("X"), "");
}

// A document sent to a group stays while another row of the group keeps its number.
TEST_P(Mensajeria, DeleteByDocumentNumberKeepsASharedDocument)
{
    // Rows 1 and 2 form a group around document 1, while row 3 has document 3 to itself. Each
    // document gets one RegComD row, whatever the number of register rows that point to it.
    comunicado(1, 1);
    comunicado(2, 1);
    comunicado(3, 3);
    for (int n : {1, 3})
        exec(QStringLiteral("INSERT INTO RegComD (NDoc, Tipo, Documento) VALUES (:n, 'Cartas', "
                            "'carta.doc')"),
             {{"n", n}});
    const QString doc1 = FicheroRegCom(1, ".docx"), doc3 = FicheroRegCom(3, ".docx");
    toca(doc1);
    toca(doc3);

    // Row 2 still carries NDoc 1, so both the RegComD row and the file must survive.
    DApp->BorraComunicado(1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom WHERE Codigo = 1"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegComD WHERE NDoc = 1"), 1);
    EXPECT_TRUE(QFile::exists(doc1));

    DApp->BorraComunicado(2); // the last row of the group takes the document with it
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegComD WHERE NDoc = 1"), 0);
    EXPECT_FALSE(QFile::exists(doc1));

    DApp->BorraComunicado(3);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegComD"), 0);
    EXPECT_FALSE(QFile::exists(doc3));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), 0);
}

TEST_P(Mensajeria, RegisterWindowShowsOpenForEmailAndRefusesAMissingNumber)
{
    comunicado(1, 0, 4);
    comunicado(2, 0, 3);
    TFormRegComunicar f;
    ASSERT_TRUE(f.Abre(2));
    // The window has not been shown, so isVisible() would be false for all its children.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_FALSE(f.BitBtnAbrir->isHidden());
    EXPECT_TRUE(f.EnlaceDocumento->isHidden()); // NDoc 0: no documents
    // Moving to another row is enough to change the buttons; the window is not opened again.
    ASSERT_TRUE(f.qRegCom->Locate("Codigo", 1));
    EXPECT_TRUE(f.BitBtnAbrir->isHidden());
    EXPECT_EQ(f.qRegCom->FieldByName("Medio").DisplayText(), "Parlex SMS");

    TFormRegComunicar g;
    // A missing number makes Abre return false as well as show the message, so a caller can tell
    // that there is nothing to display.
    EXPECT_FALSE(g.Abre(99));
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Registro comunicado no existe");

    // Deleting needs bit 3 of the area, then two answers.
    test::permisos(1 << 3, {67});
    respuestas = {ui::Yes, ui::Yes};
    ASSERT_TRUE(f.qRegCom->Locate("Codigo", 2));
    f.Eliminar();
    // The row left is number 1: Eliminar acts on the row the query stands on, hence the Locate
    // before it.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), 1);
}

TEST_P(Mensajeria, StorePathByDayOfYearAndExtension)
{
    // The folder is the day of the year without padding and the name is the number padded to eight
    // digits. 2024 is a leap year, so 31 December is day 366.
    const QString dia1 = DirArchivex + "/2024/1/00000037";
    const QString dia366 = DirArchivex + "/2024/366/00000037";
    EXPECT_EQ(RutaDocumento(37, QDate(2024, 1, 1)), dia1); // no file: no extension
    // No file had been put there yet: asking for the path is what created the folder.
    EXPECT_TRUE(QFileInfo(DirArchivex + "/2024/1").isDir());
    toca(dia1 + ".pdf");
    EXPECT_EQ(RutaDocumento(37, QDate(2024, 1, 1)), dia1 + ".pdf");
    // With both 37.pdf and 37.jpg in the folder the order of the extension list decides, not which
    // file came first.
    toca(dia1 + ".jpg");
    EXPECT_EQ(RutaDocumento(37, QDate(2024, 1, 1)), dia1 + ".jpg"); // first of the list
    // The extension comes back as it is written on disk, in capitals here, which matters where
    // file names are case sensitive.
    toca(dia366 + ".PDF");
    EXPECT_EQ(RutaDocumento(37, QDate(2024, 12, 31)), dia366 + ".PDF");
}

TEST_P(Mensajeria, FilingCopiesWithItsRowAndRefusesUnknownExtensions)
{
    QTemporaryDir tmp;
    const QString origen = tmp.filePath("Póliza firmada.PDF");
    toca(origen);
    exec("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) VALUES (1, 'Pólizas')");
    // Title, document class, kind of link and number of the linked record. Kind 8 is a policy, so
    // this files the document under policy 5.
    DatosDocumento d{"Póliza firmada", 1, 8, 5, {}};
    const int n = ArchivaDocumento(d, origen, true);
    EXPECT_TRUE(QFile::exists(origen));
    // The folder depends on the day stored in the row, so the date is read back; taking today's
    // date instead could miss the file around midnight.
    const QDateTime fh =
        base()
            .scalar("SELECT FechaHora FROM tblDocumento WHERE IDDocumento = :n", {{"n", n}})
            .toDateTime();
    EXPECT_TRUE(
        RutaDocumento(n, fh.date()).endsWith(QStringLiteral("%1.PDF").arg(n, 8, 10, QChar('0'))));

    const QString raro = tmp.filePath("nota.txt");
    toca(raro);
    EXPECT_THROW(ArchivaDocumento(d, raro, true), std::exception);
    // A copy that fails leaves no row.
    EXPECT_THROW(ArchivaDocumento(d, tmp.filePath("falta.pdf"), true), std::exception);
    // One row for three calls: neither the refused extension nor the missing source left anything
    // behind.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM tblDocumento"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM tblDocumentoEnlace"), 18);
}

TEST_P(Mensajeria, LinkedRecordOpensBehindItsPermission)
{
    // Only area 15 is granted. That lets link 1 get as far as looking for the client, while link 8
    // is stopped by its permission before anyone notices that the record does not exist.
    test::permisos(1, {15});
    struct Caso
    {
        int enlace;
        QString mensaje; // empty: nothing shown
    };
    // Kinds 17, 18 and 0 show nothing at all, neither a refusal nor a missing record.
    const std::vector<Caso> casos{{1, "Cliente no existe"},
                                  {8, "No autorizado a realizar esta operación"},
                                  {17, ""},
                                  {18, ""},
                                  {0, ""}};
    for (const Caso &c : casos) {
        mensajes.clear();
        AbreRegistroEnlazado(c.enlace, 424242);
        if (c.mensaje.isEmpty())
            EXPECT_TRUE(mensajes.empty()) << c.enlace;
        else {
            ASSERT_FALSE(mensajes.empty()) << c.enlace;
            EXPECT_EQ(mensajes.back().text, c.mensaje) << c.enlace;
        }
    }
}

// Sub-agent settlements, payments on account and advances open through the one registry of
// record openers: each window answers for a missing record with its own message.
TEST_P(Mensajeria, LinkedSettlementPaymentAndAdvanceReachTheirWindows)
{
    // All the bits are granted in the three areas, so a refused permission cannot stand in for the
    // window's own message.
    test::permisos(0xFFFF, {41, 60, 61});
    const std::vector<std::pair<int, QString>> casos{
        {12, "Liquidación colaborador no existe"},
        {15, "Entrega no existe"},
        {16, "Anticipo no existe"}};
    for (const auto &[enlace, mensaje] : casos) {
        mensajes.clear();
        AbreRegistroEnlazado(enlace, 424242);
        ASSERT_FALSE(mensajes.empty()) << enlace;
        // The first message is checked, not the last, so nothing else may be shown before the
        // window's own.
        EXPECT_EQ(mensajes.front().text, mensaje) << enlace;
    }
}

// The client's agent reaches the sub-agent fields before the receipt's own sub-agent.
TEST_P(Mensajeria, MergeFieldsFollowTheFirstLink)
{
    // Two sub-agents compete for the same fields: 7 is the client's agent and 9 is the one on the
    // policy and on the receipt. Expecting SubCodigo 7 below proves that the first link reached
    // wins and a later one does not replace it.
    exec("INSERT INTO Subagent (Codigo, Subagente, Nombre, Apellidos, Control, Entidad, Comision, "
         "Ret) VALUES (7, 'Siete', '', 'Pérez', 5, 12, 'X', 15)");
    exec("INSERT INTO Subagent (Codigo, Subagente, Nombre, Apellidos, Comision) VALUES (9, "
         "'Nueve', 'Ana', 'Gil', 'G')");
    exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Agente, Observaciones) VALUES "
         "(3, 'Ruiz Luis', '', 'Ruiz', 7, 'Nota larga')");
    exec("INSERT INTO Poliza (Codigo, Poliza, Tomador, SubAgente, CobCia) VALUES (4, 'P-4', 3, 9, "
         "1)");
    exec("INSERT INTO Recibo (Codigo, Poliza, Tomador, SubAgente, Total, Entrega, Cobrado) VALUES "
         "(5, 4, 3, 9, 100.5, 20, 30)");
    TDDoc doc;
    // Type 8 is a receipt here, though 8 as a document's kind of link is a policy. The two
    // numberings must not be mixed.
    ASSERT_TRUE(doc.AbreTipo(8, 5));
    // Covers one formatting rule per field: control 5 is padded to "05" and entity 12 to "0012",
    // an unknown commission code gives no text, and an empty first name leaves no leading space.
    // The balance is total less down payment less collected: 100.50 - 20 - 30 = 50.50. RegMedio is
    // empty because no register row is open.
    const std::vector<std::pair<QString, QString>> campos{
        {"SubCodigo", "7"},     {"SubNomApe", "Pérez"},    {"subcontrol", "05"},
        {"SubEntidad", "0012"}, {"SubTipoComision", ""},   {"CliNomApe", "Ruiz"},
        {"PolPoliza", "P-4"},   {"PolCobCia", "Si"},       {"RecTotal", "100,50"},
        {"RecSaldo", "50,50"},  {"CliNota", "Nota larga"}, {"RegMedio", ""}};
    for (const auto &[n, t] : campos)
        EXPECT_EQ(doc.Texto(n), t) << n.toStdString();
    // ResuelveMarcadores relies on this distinction: a memo is accepted in an e-mail and refused
    // in an SMS.
    EXPECT_TRUE(doc.EsMemo("CliNota"));
    EXPECT_FALSE(doc.EsCampo("PerNombre")); // no link of a receipt opens it
    EXPECT_TRUE(doc.EsCampo("ProNombre"));  // opened by the policy, without a row
    // A known field without a row gives an empty text, so it takes EsCampo to tell it from a name
    // that does not exist.
    EXPECT_EQ(doc.Texto("ProNombre"), "");
    EXPECT_FALSE(doc.EsCampo("NoExiste"));

    // Placeholders: case ignored, names that are not fields and spaced brackets kept, a memo
    // refused in an SMS and merged in an e-mail.
    EXPECT_EQ(ResuelveMarcadores(doc, "Hola [polpoliza], [PolPoliza]; [ PolPoliza] [Nada]", false),
              "Hola P-4, P-4; [ PolPoliza] [Nada]");
    mensajes.clear();
    // The refused placeholder stays in the text as it was written, and the message names it.
    EXPECT_EQ(ResuelveMarcadores(doc, "[CliNota]", false), "[CliNota]");
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "<CliNota> no válido.");
    EXPECT_EQ(ResuelveMarcadores(doc, "[CliNota]", true), "Nota larga");
}

// ---- e-mail ------------------------------------------------------------------------------

// Python's own mail parser, apart from ours: subject, recipients, the HTML text and the
// attachments' names.
QString leeConPython(const QByteArray &mensaje)
{
    QProcess p;
    // The script drops CR and turns LF into a space, so each part prints on one line; that is why
    // the closing tags are later expected as "</body> </html>".
    p.start("python3", {"-c", R"(
import sys, email
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
print('SUBJECT:' + str(m['subject']))
print('TO:' + str(m['to']))
print('CC:' + str(m.get('cc', '')))
for part in m.walk():
    if part.get_content_type() == 'text/html':
        print('CHARSET:' + str(part.get_content_charset()))
        print('HTML:' + part.get_content().replace('\r', '').replace('\n', ' '))
    elif part.get_filename():
        print('FILE:' + part.get_filename() + ':' + part.get_content().decode('latin-1'))
)"});
    p.write(mensaje);
    // The script reads its input to the end, so without this it would wait for more until the 20
    // seconds ran out.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Correo : public Mensajeria
{
protected:
    void SetUp() override
    {
        Mensajeria::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settings are global, so they are emptied first to keep values of an earlier test
        // out. The port and the certificate authority are still missing after this setup:
        // servidor() fills them in once a server is running.
        ConfigCorreo = {};
        ConfigCorreo.Direccion = "oficina@correduria.es";
        ConfigCorreo.Smtp = "localhost";
        ConfigCorreo.Usuario = "oficina";
        ConfigCorreo.Contrasena = "secreta";
        NombreTitular = "Correduría Sur";
        NomUsuario = "Eva";
        ApellidosUsuario = "Mora";
        exec("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) VALUES (1, "
             "'Pólizas')");
    }
    // Must be called before sending: the port belongs to this server object, and its authority is
    // what lets the client verify the certificate.
    void servidor(test::ServidorSmtp &s)
    {
        ConfigCorreo.SmtpPuerto = s.puerto();
        ConfigCorreo.Certificados = s.ca();
    }
    DatosCorreo datos()
    {
        DatosCorreo d;
        d.contacto = "Luis";
        d.nombreDestinatario = "Luis Ruiz";
        d.destino = "luis@example.com";
        d.copia = "copia@example.com";
        d.asunto = "Renovación";
        // Holds what the HTML body has to convert: angle brackets and an ampersand to escape, a
        // line break that becomes <br>, and a euro sign, which ISO-8859-1 lacks and so has to
        // travel as &#8364;.
        d.comentario = "Línea <1>\r\nCoste 5 € & más";
        return d;
    }
};

TEST_P(Correo, SendsOverStartTlsWithAttachmentsAndKeepsRowAndCopy)
{
    test::ServidorSmtp s({.usuario = "oficina", .clave = "secreta"});
    ASSERT_TRUE(s.disponible());
    servidor(s);
    QTemporaryDir tmp;
    toca(tmp.filePath("a.pdf"));
    const int n = ArchivaDocumento({"Póliza firmada", 1, 8, 4, {}}, tmp.filePath("a.pdf"), true);
    const QDateTime fh = base().scalar("SELECT FechaHora FROM tblDocumento").toDateTime();
    // With row 1 taken, the send must be number 2, which shows up below in the reference, the
    // copy's name and the row.
    comunicado(1, 0); // the register goes on from here
    DatosCorreo d = datos();
    d.adjuntos = {{n, fh, "Póliza firmada"}};
    TDDoc doc;
    // Links the message to policy 4; the register row is expected to carry it in Pol.
    doc.Reg.insert("Pol", 4);
    const int registro = EnviaCorreo(doc, d);
    EXPECT_EQ(registro, 2);

    const QStringList ordenes = s.ordenes();
    const int tls = ordenes.indexOf(
        QRegularExpression("^STARTTLS.*", QRegularExpression::CaseInsensitiveOption));
    const int auth = ordenes.indexOf(QRegularExpression("^AUTH.*"));
    ASSERT_GE(tls, 0) << ordenes.join('|').toStdString();
    // The order is the point: credentials may go out only after the channel is encrypted.
    EXPECT_GT(auth, tls);
    ASSERT_EQ(s.mensajes().size(), 1);
    const auto m = s.mensajes()[0];
    EXPECT_TRUE(m.cifrado);
    // These are the envelope's recipients, so the copy address must be here as well as the main
    // one.
    EXPECT_EQ(m.para, QStringList({"luis@example.com", "copia@example.com"}));

    const QString leido = leeConPython(m.datos);
    EXPECT_TRUE(leido.contains("SUBJECT:Renovación")) << leido.toStdString();
    EXPECT_TRUE(leido.contains("TO:\"Luis (Luis Ruiz)\" <luis@example.com>"))
        << leido.toStdString();
    EXPECT_TRUE(leido.contains("CHARSET:iso-8859-1"));
    // The reference is the register number, so that number has to be settled before the message is
    // built and sent.
    EXPECT_TRUE(leido.contains("Ref 2</p>"));
    EXPECT_TRUE(leido.contains("Línea &lt;1&gt;<br>Coste 5 &#8364; &amp; más"))
        << leido.toStdString();
    EXPECT_TRUE(leido.contains("</body> </html>"));
    // The attachment is named after the document's title and number, with the stored file's
    // extension, and the final "x" is its content.
    EXPECT_TRUE(leido.contains(QStringLiteral("FILE:Póliza firmada (%1).pdf:x").arg(n)))
        << leido.toStdString();

    // The copy is what went, and the row is stored as sent.
    QFile eml(FicheroRegCom(2, ".eml"));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    // Compared byte by byte: the copy is the message as sent, not one built again.
    EXPECT_EQ(eml.readAll(), m.datos);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom WHERE Codigo = 2 AND Medio = 3 AND Estado = 'T' "
                     "AND Pol = 4 AND Tipo IS NULL"),
              1);
}

TEST_P(Correo, TestSendStoresNothing)
{
    test::ServidorSmtp s({.usuario = "oficina", .clave = "secreta"});
    ASSERT_TRUE(s.disponible());
    servidor(s);
    DatosCorreo d = datos();
    d.prueba = true;
    d.direccionPrueba = "yo@example.com";
    TDDoc doc;
    // A test send returns 0 in place of a register number, and the same 0 appears as the reference
    // in the body.
    EXPECT_EQ(EnviaCorreo(doc, d), 0);
    ASSERT_EQ(s.mensajes().size(), 1);
    const QString leido = leeConPython(s.mensajes()[0].datos);
    EXPECT_TRUE(leido.contains("SUBJECT:[PRUEBA] Renovación"));
    EXPECT_TRUE(leido.contains("Ref 0</p>"));
    // The test address replaces both the recipient and the copy address that datos() sets.
    EXPECT_EQ(s.mensajes()[0].para, QStringList({"yo@example.com"}));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), 0);
}

// No secure channel or a certificate for another name: nothing goes, nothing stays.
TEST_P(Correo, RefusedSendLeavesNeitherCopyNorRow)
{
    // The first server does not offer STARTTLS, and the second offers it with a certificate that
    // does not verify.
    for (const test::ServidorSmtp::Opciones &o :
         {test::ServidorSmtp::Opciones{
              .usuario = "oficina", .clave = "secreta", .ofreceStartTls = false},
          test::ServidorSmtp::Opciones{
              .usuario = "oficina", .clave = "secreta", .certificadoValido = false}}) {
        test::ServidorSmtp s(o);
        ASSERT_TRUE(s.disponible());
        servidor(s);
        TDDoc doc;
        EXPECT_THROW(EnviaCorreo(doc, datos()), std::exception);
        EXPECT_TRUE(s.mensajes().isEmpty());
        // The send must stop before logging in, so the password does not leave the program in
        // either case.
        EXPECT_FALSE(s.ordenes().join('|').contains("AUTH"));
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), 0);
        // The register is empty, so 1 is the number this message would have taken.
        EXPECT_FALSE(QFile::exists(FicheroRegCom(1, ".eml")));
    }
}

// Every window that opens a stored file hands it to the desktop's program, or says why it
// cannot: the file is gone, or nothing on this machine opens it.
class AbreFicheros : public test::MdiTest
{
};

TEST_P(AbreFicheros, StoredFilesOpenWithTheDesktopOrSayWhyNot)
{
    test::compania(3, "Con documentos");
    test::documento(1, 2, 3, "Contrato");
    DApp->Base().exec("INSERT INTO RegCom (Codigo, NDoc, Medio, Tipo, Estado, ES) "
                      "VALUES (7, 5, 3, 2, 'T', 'S')");
    DApp->Base().exec("INSERT INTO RegComD (NDoc, Tipo, Documento) VALUES (5, 'Cartas', 'c.doc')");
    TFormRegComunicar registro;
    ASSERT_TRUE(registro.Abre(7));
    AbreCompania(3);
    auto *compania = ultima<TFormRegistro>();
    ASSERT_TRUE(compania);
    compania->PageControlDet->setCurrentWidget(compania->TabSheetArchivex);
    ASSERT_EQ(compania->qDoc->RecordCount(), 1);
    // Must be the day test::documento stores, because the store's folder is derived from it.
    const QDate dia(2024, 1, 2);

    // One way of opening a file: who opens it, the path it must ask for and the call itself. To
    // cover another window, add an entry to the table below.
    struct Abridor
    {
        const char *quien;
        QString fichero;
        std::function<void()> abre;
        size_t preguntas = 0; // asked before opening
    };
    // The e-mail copy is named by the row's code, 7, and the merged document by its document
    // number, 5. Mixing the two would look for the wrong file.
    const std::vector<Abridor> abridores{
        {"register: e-mail copy", FicheroRegCom(7, ".eml"), [&] { registro.AbrirCorreo(); }},
        {"register: merged document", DirRegCom + "/" + NombreDocumentoRegCom(5),
         [&] {
             // Set on each call because an answer is used up by its question, and abre runs three
             // times.
             respuestas = {ui::Yes};
             registro.VerDocumento();
         },
         1},
        {"document store", RutaDocumento(1, dia) + ".pdf",
         [&] { AbreFicheroArchivex(1, QDateTime(dia, QTime(10, 0))); }},
        {"document window", RutaDocumento(1, dia) + ".pdf",
         [&] {
             // The window has no parent, so the pointer owns it and each call opens a new one.
             std::unique_ptr<TFormVenArchivexDocumento> w(
                 TFormVenArchivexDocumento::CreateDocumento(nullptr, 1));
             w->BitBtnDocumento->click();
         }},
        {"record window's documents", RutaDocumento(1, dia) + ".pdf",
         [&] { compania->findChild<ui::Action *>("ActionArchivexDocumento")->trigger(); }},
        {"a file handed over as a link", DirDatos + "/Nota.txt",
         [&] { AbreEnlace(nullptr, DirDatos + "/Nota.txt"); }},
    };
    // Each entry goes through three states in this order: file missing, file present with no
    // program for it, and file present with a program.
    for (const Abridor &a : abridores) {
        SCOPED_TRACE(a.quien);
        // Several entries share document 1's file, so each has to start without it.
        QFile::remove(a.fichero);
        mensajes.clear();
        a.abre();
        ASSERT_EQ(mensajes.size(), a.preguntas + 1);
        EXPECT_EQ(mensajes.back().text, "Fichero especificado no existe.");

        QDir().mkpath(QFileInfo(a.fichero).path());
        QFile f(a.fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        mensajes.clear();
        a.abre();
        ASSERT_EQ(mensajes.size(), a.preguntas + 1);
        EXPECT_EQ(mensajes.back().text, "No se ha podido abrir el fichero " + a.fichero +
                                            ": este equipo no tiene ningún programa para abrirlo.");

        // Takes the opened files for as long as it lives. Created any earlier, it would spoil the
        // step above, which needs a desktop without a program.
        test::AbridorFicheros abridor;
        mensajes.clear();
        a.abre();
        // Just the question, if there is one: a successful opening shows nothing more.
        EXPECT_EQ(mensajes.size(), a.preguntas);
        EXPECT_EQ(abridor.abiertos, QList<QUrl>{QUrl::fromLocalFile(a.fichero)});
        QFile::remove(a.fichero);
    }
}

TRAMONTA_APP_TEST_SUITE(Mensajeria);
TRAMONTA_APP_TEST_SUITE(AbreFicheros);
TRAMONTA_APP_TEST_SUITE(Correo);

} // namespace

namespace {

class DialogoCorreo : public test::AppTest
{
};

// A policy's dialog: its holder preselected with contact and address, and the documents of
// the policy and of its holder listed with their link texts.
TEST_P(DialogoCorreo, PolicyPreselectsHolderAndListsItsDocuments)
{
    db::Database &b = DApp->Base();
    b.exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Persona, Email) VALUES "
           "(3, 'Ruiz Luis', 'Luis', 'Ruiz', 'Luis', 'luis@example.com')");
    b.exec("INSERT INTO Poliza (Codigo, Poliza, Tomador) VALUES (4, 'P-4', 3)");
    b.exec(
        "INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) VALUES (1, 'Pólizas')");
    // Document 1 belongs to policy 4, document 2 to its holder, client 3, and document 3 to client
    // 5, who has nothing to do with the policy and must not be listed.
    b.exec("INSERT INTO tblDocumento (IDDocumento, FechaHora, Documento, IDDocumentoClase, "
           "IDDocumentoEnlace, IDEnlace) VALUES (1, :f, 'Condiciones', 1, 8, 4), "
           "(2, :f, 'DNI', 1, 1, 3), (3, :f, 'Otro', 1, 1, 5)",
           {{"f", QDateTime(QDate(2024, 3, 1), QTime(10, 0))}});
    TFormDlgEnviarCorreo d(nullptr, "Pol", "Codigo", 4);
    ASSERT_TRUE(d.Valido());
    EXPECT_EQ(d.ComboTipoDestino->currentText(), "Tomador");
    EXPECT_EQ(d.ComboContacto->currentText(), "Luis");
    EXPECT_EQ(d.ComboDestino->currentText(), "luis@example.com");
    ASSERT_EQ(d.ListaDocumentos->topLevelItemCount(), 2);
    QStringList enlaces;
    for (int i = 0; i < 2; ++i)
        enlaces << d.ListaDocumentos->topLevelItem(i)->text(1);
    EXPECT_EQ(enlaces, QStringList({"Tomador", "Póliza"})); // by the linked record's number

    d.EditAsunto->setText("Póliza [PolPoliza]");
    // Placeholders are replaced when the data is collected, so the edit box keeps the text as
    // typed.
    EXPECT_EQ(d.Datos(false).asunto, "Póliza P-4");
    // Nothing to send without a text.
    ConfigCorreo = {};
    // The settings are complete so that the missing text is the only error left to report.
    ConfigCorreo.Direccion = "o@x.es";
    ConfigCorreo.Smtp = "localhost";
    ConfigCorreo.Usuario = "u";
    ConfigCorreo.Contrasena = "c";
    d.Enviar();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "No se puede enviar correo, revise los errores:");
    EXPECT_EQ(mensajes.back().content, "Falta indicar Mensaje.");

    d.MemoMensaje->setPlainText("Adjunto su póliza.");
    d.resize(1400, 900);
    // Saves pictures of both windows when the variable names a folder. Nothing is checked here,
    // and the register row is inserted just for the picture.
    if (const char *dir = getenv("TRAMONTA_GRAB_DIR")) {
        d.grab().save(QString::fromLocal8Bit(dir) + "/correo.png");
        TFormRegComunicar r;
        r.resize(1400, 900);
        b.exec("INSERT INTO RegCom (Codigo, Medio, Tipo, Estado, ES, Fecha, Hora, Asunto, Destino, "
               "Comentario) VALUES (1, 3, 3, 'T', 'S', :f, :h, 'Renovación', 'luis@example.com', "
               "'Adjunto su póliza.')",
               {{"f", QDate(2024, 3, 1)}, {"h", QTime(10, 5)}});
        r.Abre(1);
        r.grab().save(QString::fromLocal8Bit(dir) + "/registro.png");
    }
}

TRAMONTA_APP_TEST_SUITE(DialogoCorreo);

} // namespace
