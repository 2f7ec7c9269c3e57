#include "FormDlgActualiza.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/NuevaInstalacion.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormDlgActualiza::TFormDlgActualiza(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgActualiza"));
    setWindowTitle(QStringLiteral("Actualización de la base de datos"));
    LabelMensaje = new QLabel(
        QStringLiteral("La base de datos es de la versión %1 y el programa de la versión %2.\n"
                       "Es necesario actualizar la base de datos para continuar.")
            .arg(VersionBD.isEmpty() ? QStringLiteral("0") : VersionBD, VersionAplicacion),
        this);
    ButtonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    ButtonAceptar->setDefault(true);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(ButtonAceptar);
    botones->addWidget(ButtonCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelMensaje);
    layout->addLayout(botones);

    connect(ButtonAceptar, &QPushButton::clicked, this, &TFormDlgActualiza::AceptarClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDlgActualiza::ActualizaDatos()
{
    {
        // The program's databases are not connected yet: a connection of its own.
        db::Database base(QStringLiteral("DBACTUALIZA"));
        base.open(TDApp::UbicacionDatos(DirDatos));
        PreparaDatos(base);
    }
    sys::IniFile(ArchivoConfiguracion())
        .writeString(QStringLiteral("Aplicacion"), QStringLiteral("VersionBD"), VersionAplicacion);
    VersionBD = VersionAplicacion;
}

void TFormDlgActualiza::AceptarClick()
{
    ButtonAceptar->setEnabled(false);
    ButtonCancelar->setEnabled(false);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ActualizaDatos();
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        ButtonAceptar->setEnabled(true);
        ButtonCancelar->setEnabled(true);
        TrataExcepcion(std::current_exception(), this);
        return;
    }
    accept();
}
