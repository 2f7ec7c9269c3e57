// Closing a window, or the program, while the job of one of the import and receipt windows
// runs (see support/CierreDuranteTrabajo.h): the window stays until the job ends, the job ends
// whole, and the user is told.

#include "support/CierreDuranteTrabajo.h"
#include "DatosCadenix.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "import/FormVenCadenix.h"
#include "receipts/FormGenRecibo.h"
#include "receipts/FormIntroCartera.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using test::eur;

class CierreDuranteTrabajoTest : public test::CadenixFixture
{
public:
    using test::CadenixFixture::Fecha;
    using test::CadenixFixture::ini;
    using test::CadenixFixture::respuestas;
    static constexpr int kLineas = 150; // enough for the import to step more than once
    static constexpr int kPolizas = 4;

    void SetUp() override
    {
        test::CadenixFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::vector<int> areas;
        for (int i = 1; i <= 160; ++i)
            areas.push_back(i);
        test::permisos(-1, areas);
        poliza("G01000012345");
    }
    // kLineas receipts of the insurer's policy, in its 1475-character layout, numbered anew
    // on each call.
    QString ficheroRecibos()
    {
        ++m_ficheros;
        QStringList lineas;
        for (int i = 1; i <= kLineas; ++i) {
            test::Linea1475 l;
            l.recibo = QStringLiteral("R%1-%2").arg(m_ficheros).arg(i, 4, 10, QLatin1Char('0'));
            lineas << l.texto();
        }
        return fichero(QStringLiteral("recibos%1.txt").arg(m_ficheros), lineas);
    }
    // The wizard brought to its analysis page with the file and the receipts chosen.
    static void hastaAnalisis(TFormVenCadenix &f, const QString &ruta)
    {
        f.BitBtnSig->click();
        f.EditFic->setText(ruta);
        f.BitBtnSig->click();
        f.RadioButtonRec->setChecked(true);
        f.BitBtnSig->click();
    }
    // kPolizas policies marked for generation, new on each call.
    void polizasAGenerar()
    {
        for (int i = 1; i <= kPolizas; ++i) {
            const int pol = d->poliza({.poliza = QStringLiteral("N-%1").arg(++m_polizas),
                                       .compania = kCia,
                                       .ramo = ramo,
                                       .tomador = d->cliente(),
                                       .subAgente = kSub,
                                       .fecAlta = Fecha(1, 1),
                                       .prima = eur(300)});
            app().Base().exec("UPDATE Poliza SET GenRec = :g WHERE Codigo = :c",
                              {{":g", true}, {":c", pol}});
        }
    }
    int recibos() { return app().CuentaRegistrosDonde("Recibo", {}); }
    // kPolizas policies in force whose next receipt falls due in August, new on each call.
    void polizasDeCartera()
    {
        for (int i = 1; i <= kPolizas; ++i)
            d->poliza({.poliza = QStringLiteral("C-%1").arg(++m_polizas),
                       .compania = kCia,
                       .ramo = ramo,
                       .tomador = d->cliente(),
                       .subAgente = kSub,
                       .fecAlta = Fecha(1, 1),
                       .vtoRecibo = Fecha(8, 15),
                       .prima = eur(300)});
    }
    // Policies of the portfolio renewed: their next receipt moved past August.
    int renovadas()
    {
        return app()
            .Base()
            .scalar("SELECT COUNT(*) FROM Poliza WHERE Poliza LIKE 'C-%' AND VtoRecibo > :v",
                    {{":v", Fecha(8, 31)}})
            .toInt();
    }

    using test::CadenixFixture::mensajes;
    // The job's button, the counts of what it does taken just before it is clicked.
    QAbstractButton *listo(QAbstractButton *boton)
    {
        recibosAntes = recibos();
        renovadasAntes = renovadas();
        return boton;
    }
    int recibosAntes = 0, renovadasAntes = 0;

private:
    int m_ficheros = 0, m_polizas = 0;
};

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"el import de Cadenix", "Cadenix", "ActionCadenix", nullptr,
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormVenCadenix &>(w);
         f.Maestro().ArchivoIni = t.ini();
         t.hastaAnalisis(f, t.ficheroRecibos());
         f.BitBtnSig->click(); // "Analizar", with no incident
         return f.Pagina() == 5 ? t.listo(f.BitBtnSig) : nullptr;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) {
         // Every line stored, on the end page.
         return static_cast<TFormVenCadenix &>(w).Pagina() == 6 ? t.recibos() - t.recibosAntes : -1;
     },
     CierreDuranteTrabajoTest::kLineas,
     [](QWidget &w) { return test::Botones{static_cast<TFormVenCadenix &>(w).BitBtnCer}; }},
    {"el análisis de Cadenix", "Cadenix", "ActionCadenix", nullptr,
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormVenCadenix &>(w);
         f.Maestro().ArchivoIni = t.ini();
         t.hastaAnalisis(f, t.ficheroRecibos());
         return f.Pagina() == 3 ? t.listo(f.BitBtnSig) : nullptr;
     },
     [](CierreDuranteTrabajoTest &, QWidget &w) {
         // Every line analysed and ready, on the import page.
         auto &f = static_cast<TFormVenCadenix &>(w);
         return f.Pagina() == 5 ? f.Maestro().Importables : -1;
     },
     CierreDuranteTrabajoTest::kLineas,
     [](QWidget &w) { return test::Botones{static_cast<TFormVenCadenix &>(w).BitBtnCer}; }},
    {"la generación de recibos", "Generar Recibos de Producción y Cartera", "ActionGenerar",
     nullptr,
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormGenRecibo &>(w);
         t.polizasAGenerar();
         f.Hoy = CierreDuranteTrabajoTest::Fecha(3, 15);
         f.BSel->click();
         return f.Grid->rowCount() == CierreDuranteTrabajoTest::kPolizas ? t.listo(f.BGen)
                                                                         : nullptr;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.recibos() - t.recibosAntes; },
     CierreDuranteTrabajoTest::kPolizas,
     [](QWidget &w) { return test::Botones{static_cast<TFormGenRecibo &>(w).BCerrar}; }},
    {"la introducción automática de cartera", "Introducir Cartera", "ActionCartera", nullptr,
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormIntroCartera &>(w);
         t.polizasDeCartera();
         f.ComboCodigo->setCurrentIndex(f.ComboCodigo->findText("Generali Prueba"));
         f.MaskEditFecDe->setText(CierreDuranteTrabajoTest::Fecha(8, 1).toString("dd/MM/yyyy"));
         f.MaskEditFecA->setText(CierreDuranteTrabajoTest::Fecha(8, 31).toString("dd/MM/yyyy"));
         f.ButtonSel->click();
         t.respuestas = {ui::Yes}; // "Intro auto, es un proceso que genera ..."
         return f.ButtonAuto->isEnabled() ? t.listo(f.ButtonAuto) : nullptr;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.renovadas() - t.renovadasAntes; },
     CierreDuranteTrabajoTest::kPolizas,
     [](QWidget &w) { return test::Botones{static_cast<TFormIntroCartera &>(w).ButtonCerrar}; }},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
