// Scanning over SANE with its "test" backend set up here: the settings read and written, one
// flatbed page then a feeder run into one A4 PDF (pages and size read back with pdfinfo),
// and the message when no device is attached.

#include "SaneDePrueba.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "messaging/FormVenArchivexDigitalizar.h"
#include "messaging/FormVenArchivexDocumento.h"
#include "platform/sys/IniFile.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// pdfinfo's "Pages:" and "Page size:" lines.
QPair<int, QString> infoPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    QPair<int, QString> r{-1, {}};
    for (const QString &l : QString::fromLatin1(p.readAllStandardOutput()).split('\n')) {
        if (l.startsWith(QStringLiteral("Pages:")))
            r.first = l.mid(6).trimmed().toInt();
        if (l.startsWith(QStringLiteral("Page size:")))
            r.second = l.mid(10).trimmed();
    }
    return r;
}

class DigitalizarTest : public test::AppTest
{
protected:
    void configura(const QByteArray &backends, const QByteArray &mas = {})
    {
        test::ConfiguraSane(backends, mas);
    }
    QStringList pdfs() const
    {
        return QDir(DirPrivado).entryList({QStringLiteral("Archivex*.pdf")}, QDir::Files);
    }
};

TEST_P(DigitalizarTest, FlatbedPageThenFeederRunIntoOneA4Pdf)
{
    configura("test\n");
    sys::IniFile(ArchivoConfiguracionPrivada())
        .writeString(QStringLiteral("Archivex"), QStringLiteral("Dispositivo"),
                     QStringLiteral("Escáner retirado"));
    test::compania(5, "Aseguradora Uno");
    TFormVenArchivexDigitalizar f;
    f.IDDocumentoEnlace = 2; // the insurer's documents
    f.IDEnlace = 5;
    ASSERT_EQ(f.ComboBoxDispositivo->count(), 2);
    // A device no longer attached: the first one. Device settings by default.
    EXPECT_EQ(f.ComboBoxDispositivo->currentIndex(), 0);
    EXPECT_TRUE(f.RadioButtonDispositivo->isChecked());
    EXPECT_FALSE(f.ComboBoxCalidad->isEnabled());
    EXPECT_FALSE(f.CheckBoxDobleCara->isEnabled());
    EXPECT_TRUE(f.BitBtnDigitalizar->isEnabled());
    EXPECT_FALSE(f.BitBtnGuardar->isEnabled());

    f.BitBtnDigitalizar->click(); // the device as it is: its flatbed, one page
    ASSERT_EQ(f.Paginas.size(), 1);
    EXPECT_EQ(f.VistaPaginas->count(), 1);
    EXPECT_TRUE(f.BitBtnGuardar->isEnabled());
    auto ajuste = [](const char *clave) {
        return sys::IniFile(ArchivoConfiguracionPrivada())
            .readString(QStringLiteral("Archivex"), QString::fromLatin1(clave));
    };
    EXPECT_EQ(ajuste("Modalidad"), "1");

    // The program's settings: the feeder, colour and the quality's resolution.
    f.RadioButtonPrograma->click();
    EXPECT_TRUE(f.ComboBoxCalidad->isEnabled());
    EXPECT_FALSE(f.CheckBoxDobleCara->isEnabled()); // the test device has no duplex
    f.ComboBoxCalidad->setCurrentIndex(2);
    f.BitBtnDigitalizar->click();
    ASSERT_EQ(f.Paginas.size(), 11); // appended to the first
    QDir().mkpath(QStringLiteral(TRAMONTA_BINARY_DIR "/shots"));
    f.resize(1200, 760);
    f.grab().save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/Digitalizar.png"));
    EXPECT_EQ(f.Paginas[1].width(), qRound(40 / 25.4 * 100)); // "Alta": 100 dpi
    EXPECT_EQ(ajuste("Modalidad"), "2");
    EXPECT_EQ(ajuste("Calidad"), "2");
    EXPECT_EQ(ajuste("Dispositivo"), f.ComboBoxDispositivo->itemText(0));

    // Saved: the document window gets the file; closed without filing, the file stays.
    QString enlace;
    test::ColaModales modales;
    modales.cola.push_back([&](QDialog &d) {
        if (auto *doc = qobject_cast<TFormVenArchivexDocumento *>(&d))
            enlace = QStringLiteral("%1 %2").arg(QFileInfo(doc->Fichero).fileName(),
                                                 doc->EditIdEnlace->text());
    });
    const QString pdf = f.Guardar();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(enlace, QFileInfo(pdf).fileName() + QStringLiteral(" 5"));
    ASSERT_EQ(pdfs().size(), 1);
    const auto [paginas, tamano] = infoPdf(pdf);
    EXPECT_EQ(paginas, 11);
    EXPECT_TRUE(tamano.startsWith(QStringLiteral("595 x 842 pts"))) << tamano.toStdString();
    // The settings come back in a new window.
    TFormVenArchivexDigitalizar otra;
    EXPECT_TRUE(otra.RadioButtonPrograma->isChecked());
    EXPECT_EQ(otra.ComboBoxCalidad->currentIndex(), 2);
}

// A single page at the device's settings shows its progress box while it is read, and the
// box's "Cancelar" stops the scan there: the page is dropped and the window scans again.
TEST_P(DigitalizarTest, OnePageShowsItsProgressAndCanBeStopped)
{
    // The device delivers the page in small chunks, as a real one does at its own pace.
    configura("test\n", "read-limit true\nread-limit-size 2048\n");
    TFormVenArchivexDigitalizar f;
    f.resize(1200, 760);
    f.show();
    ASSERT_EQ(f.ComboBoxDispositivo->count(), 2);
    ASSERT_TRUE(f.RadioButtonDispositivo->isChecked()); // the flatbed: one page
    // The user, watching: once the box shows some of the page read, "Cancelar".
    bool parada = false;
    QTimer vigila;
    vigila.setInterval(0);
    QObject::connect(&vigila, &QTimer::timeout, [&] {
        auto *p = f.findChild<QProgressDialog *>();
        if (parada || !p || !p->isVisible() || p->value() <= 0 || p->value() >= 100)
            return;
        parada = true;
        QDir().mkpath(QStringLiteral(TRAMONTA_BINARY_DIR "/shots"));
        p->grab().save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/DigitalizarProgreso.png"));
        auto *cancelar = p->findChild<QPushButton *>();
        ASSERT_TRUE(cancelar);
        EXPECT_EQ(cancelar->text(), "&Cancelar");
        QTest::mouseClick(cancelar, Qt::LeftButton);
    });
    vigila.start();
    f.BitBtnDigitalizar->click();
    vigila.stop();
    EXPECT_TRUE(parada) << "la página se leyó sin que se viera su avance";
    EXPECT_EQ(f.Paginas.size(), 0);
    EXPECT_EQ(f.VistaPaginas->count(), 0);
    EXPECT_FALSE(f.BitBtnGuardar->isEnabled());
    ASSERT_TRUE(f.BitBtnDigitalizar->isEnabled());
    // Left to the end, the page comes.
    f.BitBtnDigitalizar->click();
    EXPECT_EQ(f.Paginas.size(), 1);
    EXPECT_TRUE(f.BitBtnGuardar->isEnabled());
    f.close();
}

TEST_P(DigitalizarTest, NoDeviceSaysSoAndCannotScan)
{
    configura("");
    TFormVenArchivexDigitalizar f;
    const size_t antes = mensajes.size();
    f.show();
    EXPECT_EQ(f.ComboBoxDispositivo->count(), 0);
    EXPECT_FALSE(f.BitBtnDigitalizar->isEnabled());
    // Said once the window is up at its size, not from inside its show: a box run there
    // left it a blank 100 x 30 strip on X11.
    EXPECT_EQ(mensajes.size(), antes);
    EXPECT_GE(f.width(), f.minimumSizeHint().width());
    QApplication::processEvents();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QString::fromUtf8("No se han encontrado dispositivos de "
                                                      "digitalización conectados a este sistema."));
    f.close();
}

TEST(DigitalizarCalidad, WorsePaperFinerScan)
{
    EXPECT_EQ(TFormVenArchivexDigitalizar::Ppp(0), 170);
    EXPECT_EQ(TFormVenArchivexDigitalizar::Ppp(1), 130);
    EXPECT_EQ(TFormVenArchivexDigitalizar::Ppp(2), 100);
}

} // namespace

TRAMONTA_APP_TEST_SUITE(DigitalizarTest);
