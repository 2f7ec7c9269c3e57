#include "CierreDuranteTrabajo.h"

#include "VentanasTest.h"
#include "core/inicio/FormInicio.h"
#include "platform/ui/Action.h"
#include "platform/ui/Modal.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace test {

namespace {

std::string nombreCierre(Cierre c)
{
    switch (c) {
    case Cierre::Marco:
        return "cerrada por su marco";
    case Cierre::Escape:
        return "cerrada con Escape";
    case Cierre::Salir:
        return "con Salir";
    }
    return {};
}

} // namespace

CierreDuranteTrabajo::CierreDuranteTrabajo(std::deque<int> &respuestas,
                                           std::vector<ui::MessageRequest> &mensajes)
    : m_respuestas(respuestas), m_mensajes(mensajes)
{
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

// Boxes answered from respuestas (Ok when it is empty) and recorded; alContestar runs as the
// box goes, with its answer given.
void CierreDuranteTrabajo::contesta(const std::function<void()> &alContestar)
{
    ui::setAnswerHook([this, alContestar](const ui::MessageRequest &r) {
        m_mensajes.push_back(r);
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
    const std::vector<Cierre> cierres = mdi ? std::vector<Cierre>{Cierre::Marco, Cierre::Salir}
                                            : std::vector<Cierre>{Cierre::Marco, Cierre::Escape};
    for (Cierre cierre : cierres) {
        SCOPED_TRACE(v.nombre + ", " + nombreCierre(cierre));
        prueba(v, cierre);
        cierraInicio();
        ui::setModalHook(nullptr);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void CierreDuranteTrabajo::prueba(const VentanaConTrabajo &v, Cierre cierre)
{
    // The window, and what the user closes: its MDI frame, or the dialog itself.
    std::unique_ptr<QDialog> dialogo;
    QPointer<QWidget> marco, ventana;
    if (!v.accion.isEmpty()) {
        abreInicio();
        ASSERT_TRUE(m_inicio->EjecutaAccion(v.accion));
        espera();
        QMdiSubWindow *sub = m_inicio->MDIArea->activeSubWindow();
        ASSERT_TRUE(sub);
        marco = sub;
        ventana = sub->widget();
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

    auto cierraComoUsuario = [&] {
        switch (cierre) {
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
    auto cierra = [&] {
        if (cerrado)
            return;
        cerrado = true;
        duranteTrabajo = !clicTerminado;
        cierraComoUsuario();
        seguia = marco && marco->isVisible() && (!m_inicio || m_inicio->isVisible());
    };
    QTimer::singleShot(0, marco.data(), cierra);
    contesta(cierra); // a box answered: the click comes right after the answer, as the box goes
    QTest::mouseClick(boton, Qt::LeftButton);
    clicTerminado = true;
    contesta({});
    ASSERT_TRUE(duranteTrabajo) << "el cierre no llegó durante el proceso";

    // The job ended whole in the window, which was never closed under it.
    EXPECT_TRUE(seguia) << "la ventana se cerró durante su proceso";
    ASSERT_TRUE(ventana);
    ASSERT_TRUE(marco);
    EXPECT_EQ(v.hecho(*ventana), v.esperado);
    QStringList textos;
    for (const ui::MessageRequest &m : m_mensajes)
        textos << m.text;
    const QString aviso = QStringLiteral("La ventana «%1» está realizando un proceso.").arg(v.titulo);
    if (cierre != Cierre::Salir) {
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
