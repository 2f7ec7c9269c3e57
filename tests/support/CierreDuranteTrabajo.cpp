#include "CierreDuranteTrabajo.h"

#include "VentanasTest.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Errors.h"
#include "platform/ui/Action.h"
#include "platform/ui/AvisoSinEspera.h"
#include "platform/ui/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace test {

namespace {

std::string nombreCierre(Cierre c, QAbstractButton *boton)
{
    const std::string texto = boton ? boton->text().toStdString() : std::string();
    switch (c) {
    case Cierre::Marco:
        return "cerrada por su marco";
    case Cierre::Escape:
        return "cerrada con Escape";
    case Cierre::Salir:
        return "con Salir";
    case Cierre::Boton:
        return "con su botón " + texto;
    case Cierre::Intro:
        return "con Intro en su botón " + texto;
    }
    return {};
}

// The boxes that tell the user of a job that goes on: the refusal of a close, the question
// of "Salir" and the refusal of "Cerrar todas las ventanas".
bool avisaDeTrabajo(const QString &texto)
{
    return texto.contains(QStringLiteral("está realizando un proceso")) ||
           texto.contains(QStringLiteral("están realizando procesos"));
}

} // namespace

CierreDuranteTrabajo::CierreDuranteTrabajo(std::deque<int> &respuestas,
                                           std::vector<ui::MessageRequest> &mensajes)
    : m_respuestas(respuestas), m_mensajes(mensajes), m_datos(DApp->Base().location())
{
    // The other workstation waits a moment for what another holds, not the program's while.
    m_datos.lockTimeoutMs = 1000;
}

CierreDuranteTrabajo::~CierreDuranteTrabajo()
{
    cierraInicio();
    contesta({});
    ui::setModalHook(nullptr);
}

void CierreDuranteTrabajo::abreInicio()
{
    m_inicio = std::make_unique<TFormInicio>();
    FormInicio = m_inicio.get();
    m_inicio->show();
    espera();
    for (QMdiSubWindow *s : m_inicio->MDIArea->subWindowList())
        s->close();
    espera();
}

void CierreDuranteTrabajo::cierraInicio()
{
    m_respuestas.clear();
    if (!m_inicio)
        return;
    for (QMdiSubWindow *s : m_inicio->MDIArea->subWindowList())
        s->close();
    espera();
    FormInicio = nullptr;
    m_inicio.reset();
}

// Another workstation saves a task; what it is told, when it is refused, is kept.
void CierreDuranteTrabajo::otroPuestoGuarda()
{
    try {
        db::Database otro(QStringLiteral("DBSEG_OTRO_PUESTO"));
        otro.open(m_datos);
        ++m_tareas;
        otro.exec(QStringLiteral("INSERT INTO tblTarea (IDTarea, Tarea, Estado) VALUES (:c, "
                                 "'Llamar al cliente', 'P')"),
                  {{QStringLiteral(":c"), 900000 + m_tareas}});
    } catch (const db::Error &e) {
        m_fallosOtroPuesto << e.message();
    }
}

// Boxes answered from respuestas (Ok when it is empty) and recorded; alContestar runs as the
// box goes, with its answer given. While a box that tells of the job waits for the user,
// another workstation saves: at once when the job waits for the box too, once the job has
// gone on when it does not.
void CierreDuranteTrabajo::contesta(const std::function<void()> &alContestar)
{
    ui::setAnswerHook([this, alContestar](const ui::MessageRequest &r) {
        m_mensajes.push_back(r);
        if (avisaDeTrabajo(r.text)) {
            if (ui::answerIsAwaited())
                otroPuestoGuarda();
            else
                m_avisoSinEspera = true;
        }
        int b = ui::Ok;
        if (!m_respuestas.empty()) {
            b = m_respuestas.front();
            m_respuestas.pop_front();
        }
        if (alContestar)
            alContestar();
        return b;
    });
}

void CierreDuranteTrabajo::Prueba(const VentanaConTrabajo &v)
{
    const bool mdi = !v.accion.isEmpty();
    std::vector<std::pair<Cierre, int>> cierres = {{Cierre::Marco, -1},
                                                   {mdi ? Cierre::Salir : Cierre::Escape, -1}};
    m_botones = 0; // counted on the window of the first run
    for (size_t n = 0; n < cierres.size(); ++n) {
        const auto [cierre, boton] = cierres[n];
        prueba(v, cierre, boton);
        cierraInicio();
        ui::setModalHook(nullptr);
        if (::testing::Test::HasFatalFailure())
            return;
        // The window's own controls, each on a run of its own (the window is made anew).
        if (n == 0)
            for (int i = 0; i < m_botones; ++i) {
                cierres.push_back({Cierre::Boton, i});
                if (!mdi)
                    cierres.push_back({Cierre::Intro, i});
            }
    }
}

void CierreDuranteTrabajo::prueba(const VentanaConTrabajo &v, Cierre cierre, int nBoton)
{
    // The window, and what the user closes: its MDI frame, or the dialog itself.
    std::unique_ptr<QDialog> dialogo;
    QPointer<QWidget> marco, ventana;
    if (!v.accion.isEmpty()) {
        abreInicio();
        ASSERT_TRUE(m_inicio->EjecutaAccion(v.accion));
        espera();
        if (QMdiSubWindow *sub = m_inicio->MDIArea->activeSubWindow()) {
            marco = sub;
            ventana = sub->widget();
        } else {
            // A window of its own beside the main window, gone when it closes.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == v.titulo && w != m_inicio.get())
                    marco = ventana = w;
        }
        ASSERT_TRUE(ventana);
    } else {
        dialogo = v.dialogo();
        ASSERT_TRUE(dialogo);
        dialogo->setWindowModality(Qt::ApplicationModal);
        dialogo->show();
        espera();
        marco = ventana = dialogo.get();
    }
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->windowTitle(), v.titulo);
    QAbstractButton *boton = v.prepara(*ventana);
    ASSERT_TRUE(boton) << "la ventana no llegó a su proceso: "
                       << (m_mensajes.empty() ? QString() : m_mensajes.back().text).toStdString();
    ASSERT_TRUE(boton->isEnabled());
    m_mensajes.clear();
    // The window's own control that ends it, for a close by it.
    const Botones propios = v.botones ? v.botones(*ventana) : Botones{};
    m_botones = int(propios.size());
    QAbstractButton *propio = nBoton >= 0 && nBoton < m_botones ? propios[size_t(nBoton)] : nullptr;
    ASSERT_EQ(propio != nullptr, cierre == Cierre::Boton || cierre == Cierre::Intro);
    SCOPED_TRACE(v.nombre + ", " + nombreCierre(cierre, propio));

    auto cierraComoUsuario = [&] {
        switch (cierre) {
        case Cierre::Boton:
            QTest::mouseClick(propio, Qt::LeftButton);
            break;
        case Cierre::Intro:
            // The dialog's default button, whichever had the focus.
            if (auto *pb = qobject_cast<QPushButton *>(propio))
                pb->setDefault(true);
            QTest::keyClick(ventana.data(), Qt::Key_Return);
            break;
        case Cierre::Marco:
            marco->close();
            break;
        case Cierre::Escape: {
            QWidget *foco = ventana->focusWidget();
            QTest::keyClick(foco ? foco : marco.data(), Qt::Key_Escape);
            break;
        }
        case Cierre::Salir:
            m_respuestas.push_back(ui::Yes); // "¿Desea salir ... cuando termine?"
            m_inicio->Accion("ActionSalir")->trigger();
            break;
        }
    };

    // The user's click, at the first moment the program takes events after the button.
    bool clicTerminado = false, cerrado = false, duranteTrabajo = false, seguia = false;
    bool habilitado = true; // a control disabled under the job does nothing
    m_avisoSinEspera = false;
    m_fallosOtroPuesto.clear();
    auto cierra = [&] {
        if (cerrado)
            return;
        cerrado = true;
        duranteTrabajo = !clicTerminado;
        habilitado = !propio || propio->isEnabled();
        cierraComoUsuario();
        seguia = marco && marco->isVisible() && (!m_inicio || m_inicio->isVisible());
    };
    QTimer::singleShot(0, marco.data(), cierra);
    contesta(cierra); // a box answered: the click comes right after the answer, as the box goes
    QTest::mouseClick(boton, Qt::LeftButton);
    clicTerminado = true;
    contesta({});
    ASSERT_TRUE(duranteTrabajo) << "el cierre no llegó durante el proceso";
    // The box that told of the job did not keep the job waiting: the other workstation
    // saves now, while it still waits for the user.
    if (m_avisoSinEspera)
        otroPuestoGuarda();
    EXPECT_TRUE(m_fallosOtroPuesto.isEmpty())
        << "otro puesto esperó a la caja: " << m_fallosOtroPuesto.join(" | ").toStdString();

    // The job ended whole in the window, which was never closed under it.
    EXPECT_TRUE(seguia) << "la ventana se cerró durante su proceso";
    ASSERT_TRUE(ventana);
    ASSERT_TRUE(marco);
    EXPECT_EQ(v.hecho(*ventana), v.esperado);
    QStringList textos;
    for (const ui::MessageRequest &m : m_mensajes)
        textos << m.text;
    const QString aviso =
        QStringLiteral("La ventana «%1» está realizando un proceso.").arg(v.titulo);
    if (cierre != Cierre::Salir) {
        if (habilitado)
            EXPECT_TRUE(textos.contains(aviso + "\nPodrá cerrarla cuando termine."))
                << textos.join(" | ").toStdString();
        espera();
        ASSERT_TRUE(ventana);
        EXPECT_EQ(v.hecho(*ventana), v.esperado);
        // With the job ended, the same close closes it (a dialog may have closed itself).
        if (marco->isVisible())
            cierraComoUsuario();
        espera();
        if (dialogo)
            EXPECT_FALSE(dialogo->isVisible());
        else
            EXPECT_FALSE(ventana);
        if (m_inicio)
            EXPECT_TRUE(m_inicio->isVisible());
    } else {
        EXPECT_TRUE(textos.contains(aviso + "\n\n¿Desea salir de la aplicación cuando termine?"))
            << textos.join(" | ").toStdString();
        EXPECT_TRUE(m_inicio->isVisible());
        // Back in the program's own loop with the job ended: the program closes.
        m_inicio->EnReposo();
        espera();
        EXPECT_FALSE(m_inicio->isVisible());
        EXPECT_FALSE(ventana);
    }
}

} // namespace test
