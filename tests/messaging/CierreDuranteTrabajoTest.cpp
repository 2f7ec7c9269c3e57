// Closing the mass SMS while it sends, and the scanning window while it scans (see
// support/CierreDuranteTrabajo.h): modal dialogs, closed by their close box, by Escape and by
// their own buttons; each stays until its run ends, every message goes and every page comes,
// and the user is told. The SMS dialog closes itself at the end of its run.

#include "support/CierreDuranteTrabajo.h"
#include "SaneDePrueba.h"
#include "core/DApp.h"
#include "messaging/FormDlgEnvMasivoSMS.h"
#include "messaging/FormVenArchivexDigitalizar.h"
#include "platform/db/Database.h"
#include "platform/ui/Modal.h"
#include "support/AppTest.h"
#include "support/PasarelaParlex.h"
#include "support/VentanasTest.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class CierreDuranteTrabajoTest : public test::AppTest
{
public:
    using test::AppTest::respuestas;

    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two recipients with a mobile; the gateway gives credit and takes every message.
        db::Database &b = DApp->Base();
        b.exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos) VALUES "
               "(3, 'Ruiz Luis', 'Luis', 'Ruiz'), (4, 'Gil Ana', 'Ana', 'Gil')");
        b.exec("INSERT INTO Correspo (Codigo, Titulo) VALUES (1, 'Campaña')");
        b.exec("INSERT INTO CorDet (Cor, Cliente, Poliza, Siniestro, Movil, Persona, Nombre, "
               "Enviado) VALUES (1, 3, 0, 0, '600', 'Luis', 'Luis', :f), "
               "(1, 4, 0, 0, '601', 'Ana', 'Ana', :f)",
               {{"f", false}});
        pasarela = std::make_unique<test::PasarelaParlex>(QStringList(40, "OK   10 0"));
        pasarela->escribe(dirDatos() + "/Tramonta.ini");
        // The scanning window finds the test device, opened by the main window's action too.
        test::ConfiguraSane("test\n");
        test::permisos(-1, {111});
    }
    int enviados()
    {
        return DApp->Base()
            .scalar("SELECT COUNT(*) FROM CorDet WHERE Enviado = :t", {{"t", true}})
            .toInt();
    }

    std::unique_ptr<test::PasarelaParlex> pasarela;
};

// The scanning window: the device's own settings, one page from its flatbed. "Guardar", once
// the job has ended, hands the file to the document window, closed as it comes.
QAbstractButton *prepararDigitalizacion(CierreDuranteTrabajoTest &, QWidget &w)
{
    ui::setModalHook([](QDialog &) {});
    auto &f = static_cast<TFormVenArchivexDigitalizar &>(w);
    return f.ComboBoxDispositivo->count() > 0 && f.RadioButtonDispositivo->isChecked()
               ? f.BitBtnDigitalizar
               : nullptr;
}
int paginas(CierreDuranteTrabajoTest &, QWidget &w)
{
    return int(static_cast<TFormVenArchivexDigitalizar &>(w).Paginas.size());
}
test::Botones botonesDigitalizacion(QWidget &w)
{
    auto &f = static_cast<TFormVenArchivexDigitalizar &>(w);
    return {f.BitBtnCancelar, f.BitBtnGuardar};
}

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"el envío masivo de SMS", "Envío masivo de mensajes SMS", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         // Each run sends to the whole batch again.
         DApp->Base().exec("UPDATE CorDet SET Enviado = :f", {{"f", false}});
         return std::make_unique<TFormDlgEnvMasivoSMS>(nullptr, "1", 5);
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormDlgEnvMasivoSMS &>(w);
         f.MemoMensaje->setPlainText("Hola [CorNombre]");
         t.respuestas = {ui::Yes}; // "¿Enviar mensajes?"
         return f.BitBtnEnviar;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.enviados(); }, 2,
     [](QWidget &w) {
         return test::Botones{static_cast<TFormDlgEnvMasivoSMS &>(w).BitBtnCancelar};
     }},
    {"la digitalización", "Digitalizar", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         test::ConfiguraSane("test\n");
         return std::make_unique<TFormVenArchivexDigitalizar>();
     },
     prepararDigitalizacion, paginas, 1, botonesDigitalizacion},
    // The main window's own scanning window, freed as it closes.
    {"la digitalización de la ventana principal", "Digitalizar", "ActionDigitalizar", nullptr,
     prepararDigitalizacion, paginas, 1, botonesDigitalizacion},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
