// Closing a window, or the program, while the window's long job runs with the event loop
// turning: the user's click arrives at the first moment the program takes events after the
// job's button: with the answer to the question that starts the job (a click on the close box
// right after "Sí"), or while the job's progress step processes pending messages (a timer
// armed just before the button is clicked fires at its first step). The window stays until
// the job ends, the job ends whole, and the user is told.

#include "DatosCadenix.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "import/FormVenCadenix.h"
#include "platform/ui/Action.h"
#include "receipts/FormGenRecibo.h"
#include "receipts/FormIntroCartera.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using test::eur;

enum class Cierre { Marco, Salir };

class CierreDuranteTrabajoTest;

// A window whose job is run from its button: the action that opens it, what it needs before
// the job (answers the button that starts it, nullptr when it could not get there), and what
// the job has done once it has ended (-1 when the window did not end it).
struct Caso
{
    const char *nombre;
    const char *accion;
    const char *titulo;
    std::function<QAbstractButton *(CierreDuranteTrabajoTest &, QWidget &)> prepara;
    std::function<int(CierreDuranteTrabajoTest &, QWidget &)> hecho;
    int esperado;
};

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
    void TearDown() override
    {
        cierraInicio();
        test::CadenixFixture::TearDown();
    }

    // The program's main window, shown with no child window.
    void abreInicio()
    {
        inicio = std::make_unique<TFormInicio>();
        FormInicio = inicio.get();
        inicio->show();
        test::espera();
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
            s->close();
        test::espera();
    }
    void cierraInicio()
    {
        respuestas.clear();
        if (!inicio)
            return;
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
            s->close();
        test::espera();
        FormInicio = nullptr;
        inicio.reset();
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
        return app().Base().scalar(
            "SELECT COUNT(*) FROM Poliza WHERE Poliza LIKE 'C-%' AND VtoRecibo > :v",
            {{":v", Fecha(8, 31)}}).toInt();
    }

    void prueba(const Caso &caso, Cierre cierre);

    std::unique_ptr<TFormInicio> inicio;
    int recibosAntes = 0, renovadasAntes = 0;

private:
    int m_ficheros = 0, m_polizas = 0;
};

const Caso kCasos[] = {
    {"el import de Cadenix", "ActionCadenix", "Cadenix",
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormVenCadenix &>(w);
         f.Maestro().ArchivoIni = t.ini();
         t.hastaAnalisis(f, t.ficheroRecibos());
         f.BitBtnSig->click(); // "Analizar", with no incident
         return f.Pagina() == 5 ? f.BitBtnSig : nullptr;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) {
         // Every line stored, on the end page.
         return static_cast<TFormVenCadenix &>(w).Pagina() == 6 ? t.recibos() - t.recibosAntes : -1;
     },
     CierreDuranteTrabajoTest::kLineas},
    {"el análisis de Cadenix", "ActionCadenix", "Cadenix",
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormVenCadenix &>(w);
         f.Maestro().ArchivoIni = t.ini();
         t.hastaAnalisis(f, t.ficheroRecibos());
         return f.Pagina() == 3 ? f.BitBtnSig : nullptr;
     },
     [](CierreDuranteTrabajoTest &, QWidget &w) {
         // Every line analysed and ready, on the import page.
         auto &f = static_cast<TFormVenCadenix &>(w);
         return f.Pagina() == 5 ? f.Maestro().Importables : -1;
     },
     CierreDuranteTrabajoTest::kLineas},
    {"la generación de recibos", "ActionGenerar", "Generar Recibos de Producción y Cartera",
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormGenRecibo &>(w);
         t.polizasAGenerar();
         f.Hoy = CierreDuranteTrabajoTest::Fecha(3, 15);
         f.BSel->click();
         return f.Grid->rowCount() == CierreDuranteTrabajoTest::kPolizas ? f.BGen : nullptr;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.recibos() - t.recibosAntes; },
     CierreDuranteTrabajoTest::kPolizas},
    {"la introducción automática de cartera", "ActionCartera", "Introducir Cartera",
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormIntroCartera &>(w);
         t.polizasDeCartera();
         f.ComboCodigo->setCurrentIndex(f.ComboCodigo->findText("Generali Prueba"));
         f.MaskEditFecDe->setText(CierreDuranteTrabajoTest::Fecha(8, 1).toString("dd/MM/yyyy"));
         f.MaskEditFecA->setText(CierreDuranteTrabajoTest::Fecha(8, 31).toString("dd/MM/yyyy"));
         f.ButtonSel->click();
         t.respuestas = {ui::Yes}; // "Intro auto, es un proceso que genera ..."
         return f.ButtonAuto->isEnabled() ? f.ButtonAuto : nullptr;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.renovadas() - t.renovadasAntes; },
     CierreDuranteTrabajoTest::kPolizas},
};

void CierreDuranteTrabajoTest::prueba(const Caso &caso, Cierre cierre)
{
    abreInicio();
    ASSERT_TRUE(inicio->EjecutaAccion(caso.accion));
    test::espera();
    QPointer<QMdiSubWindow> marco = inicio->MDIArea->activeSubWindow();
    ASSERT_TRUE(marco);
    QPointer<QWidget> ventana = marco->widget();
    ASSERT_EQ(ventana->windowTitle(), caso.titulo);
    QAbstractButton *boton = caso.prepara(*this, *ventana);
    ASSERT_TRUE(boton) << "la ventana no llegó a su proceso: "
                       << (mensajes.empty() ? QString() : mensajes.back().text).toStdString();
    ASSERT_TRUE(boton->isEnabled());
    recibosAntes = recibos();
    renovadasAntes = renovadas();
    mensajes.clear();

    // The user's click, at the first moment the program takes events after the button.
    bool clicTerminado = false, cerrado = false, duranteTrabajo = false;
    auto cierra = [&] {
        if (cerrado)
            return;
        cerrado = true;
        duranteTrabajo = !clicTerminado;
        if (cierre == Cierre::Marco) {
            marco->close();
        } else {
            respuestas.push_back(ui::Yes); // "¿Desea salir ... cuando termine?"
            inicio->Accion("ActionSalir")->trigger();
        }
    };
    QTimer::singleShot(0, inicio.get(), cierra);
    // A box answered: the click comes right after the answer, as the box goes.
    ui::setAnswerHook([this, &cierra](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        int b = ui::Ok;
        if (!respuestas.empty()) {
            b = respuestas.front();
            respuestas.pop_front();
        }
        cierra();
        return b;
    });
    QTest::mouseClick(boton, Qt::LeftButton);
    clicTerminado = true;
    ui::setAnswerHook([this](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        int b = ui::Ok;
        if (!respuestas.empty()) {
            b = respuestas.front();
            respuestas.pop_front();
        }
        return b;
    });
    ASSERT_TRUE(duranteTrabajo) << "el cierre no llegó durante el proceso";

    // The job ended whole in the window, which is still there.
    ASSERT_TRUE(ventana);
    ASSERT_TRUE(marco);
    EXPECT_EQ(caso.hecho(*this, *ventana), caso.esperado);
    QStringList textos;
    for (const ui::MessageRequest &m : mensajes)
        textos << m.text;
    const QString aviso =
        QStringLiteral("La ventana «%1» está realizando un proceso.").arg(caso.titulo);
    if (cierre == Cierre::Marco) {
        EXPECT_TRUE(textos.contains(aviso + "\nPodrá cerrarla cuando termine.")) << textos.join(" | ").toStdString();
        test::espera();
        ASSERT_TRUE(ventana);
        EXPECT_EQ(caso.hecho(*this, *ventana), caso.esperado);
        // With the job ended, the frame closes it.
        marco->close();
        test::espera();
        EXPECT_FALSE(ventana);
        EXPECT_TRUE(inicio->isVisible());
    } else {
        EXPECT_TRUE(textos.contains(aviso + "\n\n¿Desea salir de la aplicación cuando termine?"))
            << textos.join(" | ").toStdString();
        EXPECT_TRUE(inicio->isVisible());
        // Back in the program's own loop with the job ended: the program closes.
        inicio->EnReposo();
        test::espera();
        EXPECT_FALSE(inicio->isVisible());
        EXPECT_FALSE(ventana);
    }
    cierraInicio();
}

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    for (const Caso &caso : kCasos)
        for (Cierre cierre : {Cierre::Marco, Cierre::Salir}) {
            SCOPED_TRACE(std::string(caso.nombre) +
                         (cierre == Cierre::Marco ? ", cerrada por su marco" : ", con Salir"));
            prueba(caso, cierre);
            if (HasFatalFailure())
                return;
        }
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace

