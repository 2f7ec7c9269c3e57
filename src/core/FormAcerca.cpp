/*
 * Builds a borderless window with the program's name, versions, description and licensed firm, for
 * use as a dialog or as a splash. The constructor lays out labels that have no text yet;
 * RellenaDatos must then copy it in from the configuration globals. ComoPresentacion is called
 * before the window is shown.
 */
#include "FormAcerca.h"

#include "core/Configuracion.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAcerca::TFormAcerca(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormAcerca"));
    auto *marco = new QFrame(this);
    marco->setFrameStyle(QFrame::Box | QFrame::Raised);
    marco->setLineWidth(2);

    LabelApp = new QLabel(marco);
    QFont grande = LabelApp->font();
    // The heading is the label's default font enlarged 1.6 times, so 10 points become 16.
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    grande.setBold(true);
    LabelApp->setFont(grande);
    LabelVerEje = new QLabel(marco);
    LabelDes = new QLabel(marco);
    LabelDes->setWordWrap(true);
    LabelTit = new QLabel(marco);
    LabelTit->clear();
    QFont negrita = LabelTit->font();
    negrita.setBold(true);
    LabelTit->setFont(negrita);
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"), marco);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(ButtonCerrar);

    auto *dentro = new QVBoxLayout(marco);
    dentro->setContentsMargins(24, 20, 24, 16);
    dentro->addWidget(LabelApp);
    dentro->addWidget(LabelVerEje);
    dentro->addSpacing(8);
    dentro->addWidget(LabelDes);
    dentro->addSpacing(12);
    dentro->addWidget(LabelTit);
    dentro->addSpacing(8);
    dentro->addLayout(botones);

    auto *fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->addWidget(marco);
    setMinimumWidth(420);

    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormAcerca::RellenaDatos()
{
    LabelApp->setText(QStringLiteral("KESTOVANDA ") + TituloAplicacion + QStringLiteral(" v") +
                      VersionAplicacion);
    LabelVerEje->setText(TextoVersionPrograma);
    LabelDes->setText(DescripcionAplicacion);
    LabelTit->setText(NombreTitular);
    // The texts arrive after the layout was built, so the window is resized to fit them; repaint()
    // then draws without waiting for the event loop.
    adjustSize();
    repaint();
}

void TFormAcerca::ComoPresentacion()
{
    ButtonCerrar->hide();
    // Changing a window flag hides a widget that is already visible, so show() has to come after
    // this.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}
