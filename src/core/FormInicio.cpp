/*
 * Builds the main window behind a splash, publishes the shared progress window in FormMedidor, and
 * on its first show maximizes itself and disposes of the splash.
 */
#include "FormInicio.h"

#include "core/Configuracion.h"
#include "core/FormAcerca.h"
#include "core/FormMedidor.h"

#include <QApplication>
#include <QMdiArea>
#include <QStatusBar>

TFormInicio *FormInicio = nullptr;

TFormInicio::TFormInicio(QWidget *owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("FormInicio"));
    // The about box stands as the splash while the window is being made.
    m_presentacion = new TFormAcerca(this);
    m_presentacion->ComoPresentacion();
    m_presentacion->RellenaDatos();
    m_presentacion->show();
    // Without this the splash would stay unpainted until control reached an event loop.
    QCoreApplication::processEvents();

    setWindowTitle(TituloAplicacion);
    MDIArea = new QMdiArea(this);
    setCentralWidget(MDIArea);
    statusBar()->showMessage(NombreUsuario + QStringLiteral("  -  ") + NombreTitular);
    FormMedidor = new TFormMedidor(this);
}

TFormInicio::~TFormInicio()
{
    // The progress window is a child, freed after this body; clearing the pointer first leaves
    // nothing dangling.
    FormMedidor = nullptr;
}

void TFormInicio::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_mostrada)
        return;
    m_mostrada = true;
    QApplication::restoreOverrideCursor();
    showMaximized();
    if (m_presentacion) {
        m_presentacion->close();
        m_presentacion->deleteLater();
        m_presentacion = nullptr;
    }
}
