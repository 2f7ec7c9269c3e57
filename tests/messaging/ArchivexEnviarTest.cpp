// Printing a stored document: every page of a multi-page TIFF in one job, an image as one
// page, PDF and DOC files refused with their message.

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "messaging/FormDlgArchivexEnviar.h"
#include "platform/report/ReportPrinter.h"
#include "support/ServidorCups.h"
#include "support/ServidorSmtp.h"
#include "support/VentanasTest.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// An uncompressed grey TIFF of several pages, one strip each (what a scanner's multi-page file
// holds, without the scanner).
QByteArray tiffPaginas(const QList<QSize> &paginas)
{
    // The explicit length is needed because the literal holds null bytes. The last four are the
    // offset of the first IFD, zero until the first page is laid out and its position is known.
    QByteArray t("II*\0\0\0\0\0", 8);
    auto u16 = [&](quint16 v) { t.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xffff)), u16(quint16(v >> 16)); };
    // Overwrites four bytes already in the buffer and never grows it, so the position must be that
    // of an offset written earlier as zero.
    auto ponU32 = [&](int pos, quint32 v) { qToLittleEndian(v, t.data() + pos); };
    int enlace = 4; // where the next IFD's offset goes
    for (int n = 0; n < paginas.size(); ++n) {
        const QSize s = paginas[n];
        const int datos = int(t.size());
        // The page number shifts the grey ramp, so pages differ in content: pixel 2 is 14 on the
        // first page and 74 on the second. The mask wraps values past 255.
        for (int i = 0; i < s.width() * s.height(); ++i)
            t.append(char((i * 7 + n * 60) & 0xff));
        // An IFD has to start on an even offset, so a strip of odd length gets one byte of
        // padding, which the byte count in 279 leaves out.
        if (t.size() % 2)
            t.append('\0');
        // Chains this page to the one before it, or to the header for the first. A first page of
        // 40 x 60 has its pixels at 8 and its IFD at 8 + 2400 = 2408.
        ponU32(enlace, quint32(t.size()));
        // TIFF wants the entries in ascending tag order. Giving 278 the full height is what makes
        // the page a single strip, found through 273 and measured by 279.
        const std::pair<quint16, quint32> campos[] = {{256, quint32(s.width())},
                                                      {257, quint32(s.height())},
                                                      {258, 8},
                                                      {259, 1},
                                                      {262, 1},
                                                      {273, quint32(datos)},
                                                      {277, 1},
                                                      {278, quint32(s.height())},
                                                      {279, quint32(s.width() * s.height())}};
        u16(quint16(std::size(campos)));
        for (const auto &[etiqueta, valor] : campos) {
            const bool largo = etiqueta == 273 || etiqueta == 279;
            u16(etiqueta);
            u16(largo ? 4 : 3); // LONG or SHORT
            u32(1);
            // The value field is four bytes wide for both types. In little-endian order a SHORT
            // sits in the first two, so the same write serves for both.
            u32(valor);
        }
        // Remembers where this page's link is, for the next page to fill in. The last page's link
        // stays zero, which ends the chain.
        enlace = int(t.size());
        u32(0);
    }
    return t;
}

// Reads the count from the output of the pdfinfo tool. If the tool does not start or prints no
// "Pages:" line the result is -1, which matches no expected count.
int paginasPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString &l : QString::fromLatin1(p.readAllStandardOutput()).split('\n'))
        if (l.startsWith(QStringLiteral("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
}

class ArchivexEnviarTest : public test::AppTest
{
};

TEST_P(ArchivexEnviarTest, PagesOfTheFilePrinted)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its content is on disk before the path is
    // used.
    auto escribe = [&](const QString &nombre, const QByteArray &datos) {
        QFile f(dir.filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return f.fileName();
    };
    // Each call gets its own printer writing to a PDF, so the page count of that file is the page
    // count of one job.
    auto imprime = [&](const QString &fichero, const QString &salida) {
        QPrinter impresora;
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(dir.filePath(salida));
        return ImprimeDocumentoArchivex(fichero, impresora);
    };
    const QString tif =
        escribe("escaneo.tif", tiffPaginas({QSize(40, 60), QSize(60, 40), QSize(30, 30)}));
    ASSERT_TRUE(imprime(tif, "tif.pdf"));
    EXPECT_EQ(paginasPdf(dir.filePath("tif.pdf")), 3);

    QImage foto(80, 50, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    ASSERT_TRUE(foto.save(dir.filePath("foto.jpg")));
    ASSERT_TRUE(imprime(dir.filePath("foto.jpg"), "jpg.pdf"));
    EXPECT_EQ(paginasPdf(dir.filePath("jpg.pdf")), 1);

    // The content is a bare "x", so only the extension can cause the refusal. The mixed case shows
    // that it is matched either way and always named in capitals in the message.
    for (const char *ext : {"pdf", "DOC"}) {
        EXPECT_FALSE(imprime(escribe(QStringLiteral("carta.%1").arg(ext), "x"), "no.pdf"));
        EXPECT_EQ(mensajes.back().text, QStringLiteral("Para imprimir documentos %1 haga clic en "
                                                       "'Abrir documento'")
                                            .arg(QString::fromLatin1(ext).toUpper()));
    }
    // Both refused calls were given this output name, so its absence shows that the refusal comes
    // before anything is drawn on the printer.
    EXPECT_FALSE(QFile::exists(dir.filePath("no.pdf")));
    // An unreadable image is reported by an exception, not by a false result as with PDF and DOC.
    // Returning normally, with either value, fails the test.
    try {
        imprime(escribe("roto.jpg", "no es una imagen"), "r.pdf");
        ADD_FAILURE() << "an unreadable image printed";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("No se puede leer la imagen"));
    }
}

TEST_P(ArchivexEnviarTest, ByEmailTheFileGoesAttachedToANewMessage)
{
    test::ServidorSmtp smtp({.usuario = "oficina", .clave = "secreta"});
    ASSERT_TRUE(smtp.disponible());
    // The mail settings are shared by the program, so they are cleared before the ones for the
    // test server are filled in.
    ConfigCorreo = {};
    ConfigCorreo.Direccion = "oficina@correduria.es";
    ConfigCorreo.Smtp = "localhost";
    ConfigCorreo.Usuario = "oficina";
    ConfigCorreo.Contrasena = "secreta";
    ConfigCorreo.SmtpPuerto = smtp.puerto();
    ConfigCorreo.Certificados = smtp.ca();
    QTemporaryDir dir;
    QFile f(dir.filePath("poliza.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 contenido del documento");
    // Closed here so that the content is flushed before the dialog attaches the file by its path.
    f.close();

    TFormDlgArchivexEnviar d;
    d.Fichero = f.fileName();
    d.ComboBoxTipo->setCurrentIndex(1);
    ASSERT_EQ(d.ComboBoxDispositivo->count(), 1);
    EXPECT_EQ(d.ComboBoxDispositivo->currentText(), "Correo electrónico - Fichero adjunto");
    // The handler must be queued before the click on "Enviar" below, which opens the mail dialog
    // and runs it.
    test::ColaModales modales;
    // First without an address: refused, nothing sent; then with one.
    modales.cola.push_back([&](QDialog &w) {
        // A failed assertion here leaves only this handler, not the test.
        auto *c = qobject_cast<TFormDlgArchivexCorreo *>(&w);
        ASSERT_NE(c, nullptr);
        // Called directly, not through the button, to see its result; the dialog stays usable for
        // the second try.
        EXPECT_FALSE(c->Enviar());
        EXPECT_EQ(mensajes.back().text, "Falta indicar Correo electrónico.");
        c->EditPara->setText("cliente@ejemplo.es");
        c->EditAsunto->setText("Su póliza");
        c->BitBtnEnviar->click();
    });
    d.BitBtnEnviar->click();
    // Exactly one message also proves that the refused try sent nothing.
    ASSERT_EQ(smtp.mensajes().size(), 1);
    const auto m = smtp.mensajes().first();
    EXPECT_EQ(m.para, QStringList{"cliente@ejemplo.es"});
    EXPECT_TRUE(m.datos.contains("poliza.pdf"));
    EXPECT_EQ(mensajes.back().text, "Envío realizado correctamente.");
}

// "Enviar" to a printer: one that prints takes the job with no word; a stopped one takes it and
// keeps it, and the user is told.
TEST_P(ArchivexEnviarTest, ToAStoppedPrinterTheUserIsToldTheJobWaits)
{
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    // Runs on every way out, including a failed assertion, so the printer chosen here does not
    // carry over to later tests.
    const auto restaura = qScopeGuard([] { report::setCurrentPrinterIndex(-1); });
    QTemporaryDir dir;
    QImage foto(80, 50, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    ASSERT_TRUE(foto.save(dir.filePath("foto.png")));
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
        TFormDlgArchivexEnviar d;
        d.Fichero = dir.filePath("foto.png");
        ASSERT_EQ(d.ComboBoxTipo->currentText(), "Impresora");
        d.ComboBoxDispositivo->setCurrentText(c.impresora);
        // A combo box that is not editable ignores a text missing from its list, so this check
        // shows that the printer was really offered and chosen.
        ASSERT_EQ(d.ComboBoxDispositivo->currentText(), c.impresora);
        // Drops the messages of the previous case, so the list compared below holds only those of
        // this click.
        mensajes.clear();
        d.BitBtnEnviar->click();
        QStringList vistos;
        for (const auto &m : mensajes)
            vistos << m.text;
        // Comparing whole lists catches an unexpected message as well as a missing one.
        EXPECT_EQ(vistos, c.avisos);
        EXPECT_EQ(cups.trabajos(c.impresora).size(), 1);
    }
    // Both printers accepted a job; this one is still waiting in the stopped printer's queue.
    EXPECT_EQ(cups.pendientes("Parada"), 1);
}

TRAMONTA_APP_TEST_SUITE(ArchivexEnviarTest);

} // namespace
