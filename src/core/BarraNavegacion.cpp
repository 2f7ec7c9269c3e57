/*
 * Draws a side bar with two states, an open panel of groups and a narrow folded strip, both
 * governed by m_plegada. Pliega and Expande change that flag and call aplicaEstado, which sets
 * visibility, width, cursor and tooltip to match. The strip has no child widgets of its own:
 * paintEvent draws its title, and mousePressEvent makes it act as a button.
 */
#include "BarraNavegacion.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kAnchoAbierta = 230;
constexpr int kAnchoPlegada = 26;
} // namespace

TBarraNavegacion::TBarraNavegacion(const QString &titulo, QWidget *parent)
    : QWidget(parent), m_tituloPlegada(titulo)
{
    auto *fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    m_abierta = new QWidget(this);
    fuera->addWidget(m_abierta);

    auto *v = new QVBoxLayout(m_abierta);
    v->setContentsMargins(6, 6, 6, 6);
    auto *cabecera = new QHBoxLayout;
    m_titulo = new QLabel(QStringLiteral("Acceso rápido"), m_abierta);
    QFont f = m_titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    m_titulo->setFont(f);
    // Child of the open panel, so it disappears with it when folded; a click on the strip then
    // unfolds the bar.
    m_plegar = new QToolButton(m_abierta);
    m_plegar->setText(QStringLiteral("«"));
    m_plegar->setAutoRaise(true);
    m_plegar->setToolTip(QStringLiteral("Plegar"));
    connect(m_plegar, &QToolButton::clicked, this, &TBarraNavegacion::Pliega);
    cabecera->addWidget(m_titulo, 1);
    cabecera->addWidget(m_plegar);
    v->addLayout(cabecera);
    // Kept apart from the stretch added below it, so that groups added later stay packed at the
    // top in the order of the AnadeGrupo calls.
    m_grupos = new QVBoxLayout;
    m_grupos->setSpacing(8);
    v->addLayout(m_grupos);
    v->addStretch(1);

    setAutoFillBackground(true);
    aplicaEstado();
}

void TBarraNavegacion::PonTitulos(const QString &abierta, const QString &plegada)
{
    m_titulo->setText(abierta);
    m_tituloPlegada = plegada;
    // The folded title is painted rather than held in a label, so a change shows only after a
    // repaint.
    update();
}

QVBoxLayout *TBarraNavegacion::AnadeGrupo(const QString &nombre, const QString &titulo)
{
    auto *grupo = new QGroupBox(titulo, m_abierta);
    grupo->setObjectName(nombre);
    auto *v = new QVBoxLayout(grupo);
    v->setContentsMargins(6, 4, 6, 6);
    v->setSpacing(2);
    m_grupos->addWidget(grupo);
    return v;
}

void TBarraNavegacion::Pliega()
{
    if (m_plegada)
        return;
    m_plegada = true;
    aplicaEstado();
}

void TBarraNavegacion::Expande()
{
    if (!m_plegada)
        return;
    m_plegada = false;
    aplicaEstado();
}

void TBarraNavegacion::aplicaEstado()
{
    // With the panel hidden, the strip is left bare for paintEvent to draw on and for clicks to
    // reach the bar itself.
    m_abierta->setVisible(!m_plegada);
    setFixedWidth(m_plegada ? kAnchoPlegada : kAnchoAbierta);
    setCursor(m_plegada ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(m_plegada ? QStringLiteral("Acceso rápido") : QString());
    update();
}

void TBarraNavegacion::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(width() - 1, 0, width() - 1, height());
    if (!m_plegada)
        return;
    // The folded strip reads the title bottom to top.
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // Moves the origin to the bottom left corner and turns the axes, so x runs up the strip and y
    // across it. The text rectangle therefore swaps the sides: a strip 26 wide and 600 high gives
    // one 584 long and 26 high, starting 8 from the bottom.
    p.translate(0, height());
    p.rotate(-90);
    p.drawText(QRect(8, 0, height() - 16, width()), Qt::AlignLeft | Qt::AlignVCenter,
               m_tituloPlegada);
}

void TBarraNavegacion::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and clicks while open, keep the default handling.
    if (m_plegada && event->button() == Qt::LeftButton) {
        Expande();
        return;
    }
    QWidget::mousePressEvent(event);
}
