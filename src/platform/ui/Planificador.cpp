/*
 * Draws a planner of one or more days in time slots and reports selection, double clicks and
 * context menus as signals. recoloca turns m_elementos into m_piezas, the rectangles in grid
 * coordinates that painting, hit tests and rectangulosDe read. Pieces hold indexes into
 * m_elementos, so a change of items, days, slot length or grid width has to run it again. The grid
 * sits in a scroll area and decides the column width; the header asks it for that width, so both
 * stay aligned. Key 0 stands for no selection.
 */
#include "Planificador.h"

#include <QContextMenuEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

constexpr int kAncho = 56;      // the hours' column
constexpr int kAltoFranja = 36; // one slot: a caption and a line of notes
constexpr int kAltoCabecera = 24;

const QLocale &espanol()
{
    static const QLocale es(QLocale::Spanish, QLocale::Spain);
    return es;
}

} // namespace

// The painted grid: hours on the left, one column per day.
class PlanificadorRejilla : public QWidget
{
public:
    explicit PlanificadorRejilla(Planificador *p) : QWidget(p), m_p(p)
    {
        setObjectName(QStringLiteral("RejillaPlanificador"));
        setMouseTracking(false);
    }
    // 1440 minutes over the slot length: 48 slots of 30 minutes.
    int franjas() const { return 24 * 60 / m_p->m_minutos; }
    int anchoDia() const
    {
        // The columns share what the hours' column leaves: a grid of 756 px with 7 days gives 100
        // px each, unless the header texts need more.
        return std::max(m_p->anchoMinimoDia(), (width() - kAncho) / std::max(1, m_p->m_dias));
    }
    QSize sizeHint() const override
    {
        return {kAncho + std::max(5 * 160, m_p->m_dias * m_p->anchoMinimoDia()),
                franjas() * kAltoFranja};
    }
    QSize minimumSizeHint() const override
    {
        // The scroll area stretches the grid to its viewport but not below this hint, so asking
        // for the whole day's height is what makes it scroll.
        return {kAncho + m_p->anchoMinimoDia() * m_p->m_dias, franjas() * kAltoFranja};
    }
    int elementoEn(const QPoint &pos) const
    {
        // Backwards, because later pieces are painted over earlier ones and the one on top must
        // answer. The result is an index into m_elementos, not m_piezas; -1 means an empty spot.
        for (int i = m_p->m_piezas.size() - 1; i >= 0; --i)
            if (m_p->m_piezas[i].rect.contains(pos))
                return m_p->m_piezas[i].elemento;
        return -1;
    }
    QDateTime franjaEn(const QPoint &pos) const
    {
        const int dia = (pos.x() - kAncho) / anchoDia();
        const int franja = pos.y() / kAltoFranja;
        // Outside the days the answer is a null date. The division rounds towards zero, so a point
        // over the hours also gives day 0 and needs the test on x.
        if (pos.x() < kAncho || dia >= m_p->m_dias)
            return {};
        // With 30-minute slots, y = 700 falls in slot 19 and answers 09:30.
        return QDateTime(m_p->m_primerDia.addDays(dia), QTime(0, 0))
            .addSecs(60LL * franja * m_p->m_minutos);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        // The column width follows the grid's width, so the pieces are placed again.
        m_p->recoloca();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        g.fillRect(rect(), QColor(0xfb, 0xfb, 0xf4));
        const int ad = anchoDia();
        // Working hours lighter.
        for (int d = 0; d < m_p->m_dias; ++d) {
            const int y0 = 8 * 60 / m_p->m_minutos * kAltoFranja;
            const int y1 = 20 * 60 / m_p->m_minutos * kAltoFranja;
            g.fillRect(QRect(kAncho + d * ad, y0, ad, y1 - y0), Qt::white);
        }
        g.fillRect(QRect(0, 0, kAncho, height()), QColor(0xe8, 0xec, 0xf2));
        for (int f = 0; f < franjas(); ++f) {
            const int y = f * kAltoFranja;
            // Only a slot that starts on the hour gets the darker line and a label: with 45
            // minutes, slots 0, 4, 8 and so on.
            const bool hora = (f * m_p->m_minutos) % 60 == 0;
            g.setPen(hora ? QColor(0xb8, 0xc0, 0xcc) : QColor(0xe2, 0xe6, 0xec));
            g.drawLine(kAncho, y, width(), y);
            if (hora) {
                g.setPen(Qt::black);
                g.drawText(QRect(0, y + 3, kAncho - 6, kAltoFranja), Qt::AlignRight | Qt::AlignTop,
                           QTime(f * m_p->m_minutos / 60, 0).toString(QStringLiteral("HH:mm")));
            }
        }
        g.setPen(QColor(0xa0, 0xa8, 0xb4));
        for (int d = 0; d <= m_p->m_dias; ++d)
            g.drawLine(kAncho + d * ad, 0, kAncho + d * ad, height());
        for (const Planificador::Pieza &pieza : m_p->m_piezas) {
            const QRect r = pieza.rect;
            if (r.isEmpty())
                continue;
            const ElementoPlanificador &e = m_p->m_elementos[pieza.elemento];
            g.fillRect(r, e.colorFondo);
            const QRect titulo(r.left(), r.top(), r.width(), std::min(r.height(), 17));
            g.fillRect(titulo, e.colorTitulo);
            // Black text on a light caption and white on a dark one; lightness goes from 0 to 255.
            const bool claro = e.colorTitulo.lightness() > 150;
            g.setPen(claro ? Qt::black : Qt::white);
            QFont negrita = font();
            negrita.setBold(true);
            g.setFont(negrita);
            g.drawText(titulo.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(e.asunto, Qt::ElideRight, titulo.width() - 8));
            g.setFont(font());
            g.setPen(Qt::black);
            if (r.height() > 20)
                g.drawText(r.adjusted(4, 18, -4, -2), Qt::TextWordWrap | Qt::AlignTop, e.notas);
            const bool elegido = e.clave == m_p->m_seleccionado;
            g.setPen(QPen(elegido ? QColor(0x1a, 0x4f, 0xa0) : QColor(0x70, 0x78, 0x88),
                          elegido ? 2 : 1));
            g.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        const int i = elementoEn(e->pos());
        const qint64 clave = i >= 0 ? m_p->m_elementos[i].clave : 0;
        // A left press on an empty spot clears the selection; a right press there leaves it as it
        // was.
        if (i >= 0 || e->button() == Qt::LeftButton)
            m_p->selecciona(clave);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        const int i = elementoEn(e->pos());
        if (i >= 0)
            emit m_p->elementoActivado(m_p->m_elementos[i].clave);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        const int i = elementoEn(e->pos());
        if (i >= 0) {
            // Selected before the signal goes out, so that whoever shows the menu finds the item
            // already selected.
            m_p->selecciona(m_p->m_elementos[i].clave);
            emit m_p->menuElemento(m_p->m_elementos[i].clave, e->globalPos());
        } else {
            // Over the hours' column the date passed is null.
            emit m_p->menuVacio(franjaEn(e->pos()), e->globalPos());
        }
    }

private:
    Planificador *m_p;
};

// The day headers, each over its column of the grid, with the arrows that move the days in
// the corner over the hours.
class PlanificadorCabecera : public QWidget
{
public:
    PlanificadorCabecera(Planificador *p, PlanificadorRejilla *r) : QWidget(p), m_p(p), m_r(r)
    {
        setFixedHeight(kAltoCabecera);
    }
    // Where a day's column lies in the header: over the same column of the grid.
    QRect columna(int dia) const
    {
        // Measured through the planner, the ancestor both share: the grid lives inside the scroll
        // area's viewport, not beside the header.
        const int x = m_r->mapTo(m_p, QPoint(0, 0)).x() - this->x() + kAncho;
        const int ad = m_r->anchoDia();
        return {x + dia * ad, 0, ad, height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        g.fillRect(rect(), QColor(0xdc, 0xe4, 0xee));
        QFont negrita = font();
        negrita.setBold(true);
        g.setFont(negrita);
        const QFontMetrics fm(negrita);
        for (int d = 0; d < m_p->dias(); ++d) {
            const QRect c = columna(d);
            g.setPen(QColor(0xa0, 0xa8, 0xb4));
            g.drawRect(c.adjusted(0, 0, 0, -1));
            g.setPen(Qt::black);
            g.drawText(c, Qt::AlignCenter,
                       fm.elidedText(m_p->textoCabecera(d), Qt::ElideRight, c.width() - 4));
        }
    }

private:
    Planificador *m_p;
    PlanificadorRejilla *m_r;
};

Planificador::Planificador(QWidget *parent) : QWidget(parent), m_primerDia(QDate::currentDate())
{
    setObjectName(QStringLiteral("Planificador"));
    m_rejilla = new PlanificadorRejilla(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_rejilla);
    m_scroll->setWidgetResizable(true);
    // With no horizontal bar the user could not reach a cut-off day, which is why minimumSizeHint
    // asks for the width of the whole grid.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cabecera = new PlanificadorCabecera(this, m_rejilla);
    m_anterior = new QToolButton(this);
    m_anterior->setArrowType(Qt::LeftArrow);
    m_anterior->setObjectName(QStringLiteral("BotonAnterior"));
    m_siguiente = new QToolButton(this);
    m_siguiente->setArrowType(Qt::RightArrow);
    m_siguiente->setObjectName(QStringLiteral("BotonSiguiente"));
    // The arrows sit in the corner over the hours, so that the day headers span the grid's
    // columns exactly.
    for (QToolButton *b : {m_anterior, m_siguiente}) {
        b->setParent(m_cabecera);
        b->setAutoRaise(true);
        b->setFixedSize(kAltoCabecera, kAltoCabecera);
    }
    // Two arrows of 24 px take 48 of the 56 px over the hours.
    m_siguiente->move(kAltoCabecera, 0);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_cabecera);
    v->addWidget(m_scroll, 1);
    connect(m_anterior, &QToolButton::clicked, this, [this] {
        setPrimerDia(m_primerDia.addDays(-1));
        // setPrimerDia emits nothing itself, so a listener may call it without looping. By now the
        // current items are already placed on the new days; the listener can replace them with
        // setElementos.
        emit diasCambiados(m_primerDia);
    });
    connect(m_siguiente, &QToolButton::clicked, this, [this] {
        setPrimerDia(m_primerDia.addDays(1));
        emit diasCambiados(m_primerDia);
    });
}

void Planificador::setPrimerDia(const QDate &dia)
{
    m_primerDia = dia;
    recoloca();
}

void Planificador::setDias(int dias)
{
    m_dias = std::max(1, dias);
    // The minimum width of the grid, and through it the planner's, depends on the number of days.
    m_rejilla->updateGeometry();
    updateGeometry();
    recoloca();
}

void Planificador::setMinutosFranja(int minutos)
{
    // The range keeps the divisor away from zero and gives between 288 and 12 slots a day.
    m_minutos = std::clamp(minutos, 5, 120);
    m_rejilla->updateGeometry();
    recoloca();
}

void Planificador::setFormatoCabecera(const QString &formato)
{
    m_formato = formato;
    // The narrowest column allowed is measured from texts in this format, so both size hints
    // change with it.
    m_rejilla->updateGeometry();
    updateGeometry();
    m_cabecera->update();
}

QString Planificador::textoCabecera(int columna) const
{
    // Spanish day and month names whatever the system's locale; column 0 is the first day shown.
    return espanol().toString(m_primerDia.addDays(columna), m_formato);
}

int Planificador::anchoMinimoDia() const
{
    // A whole week (every weekday's name) of two-digit days, in the headers' bold type.
    QFont negrita = font();
    negrita.setBold(true);
    const QFontMetrics fm(negrita);
    // 25 December 2028 is a Monday, so the loop measures the 25th to the 31st.
    const QDate lunes(2028, 12, 25);
    int ancho = 0;
    for (int d = 0; d < 7; ++d)
        ancho =
            std::max(ancho, fm.horizontalAdvance(espanol().toString(lunes.addDays(d), m_formato)));
    // The header leaves 2 px each side of its text, and a pixel for its line.
    return std::max(60, ancho + 8);
}

QSize Planificador::minimumSizeHint() const
{
    QSize s = QWidget::minimumSizeHint();
    // The scrolled grid does not pass its width on: the vertical bar and frame go beside it.
    const int lados =
        m_scroll->verticalScrollBar()->sizeHint().width() + 2 * m_scroll->frameWidth();
    s.setWidth(std::max(s.width(), m_rejilla->minimumSizeHint().width() + lados));
    return s;
}

QRect Planificador::rectanguloCabecera(int columna) const
{
    // From the header's coordinates to the planner's.
    return m_cabecera->columna(columna).translated(m_cabecera->pos());
}

void Planificador::setElementos(const QList<ElementoPlanificador> &elementos)
{
    // The pieces still index the old list until recoloca runs below; nothing may read them in
    // between.
    m_elementos = elementos;
    bool sigue = false;
    for (const ElementoPlanificador &e : m_elementos)
        sigue = sigue || e.clave == m_seleccionado;
    // The selection survives a reload by its key. When its item is gone it is cleared without
    // emitting seleccionCambiada.
    if (!sigue)
        m_seleccionado = 0;
    recoloca();
}

void Planificador::selecciona(qint64 clave)
{
    // Pressing the selected item again emits no second signal.
    if (clave == m_seleccionado)
        return;
    m_seleccionado = clave;
    m_rejilla->update();
    emit seleccionCambiada(clave);
}

QRect Planificador::rectanguloDe(qint64 clave) const
{
    // The piece on the first day shown that has the item, or a null rectangle when none has it.
    return rectangulosDe(clave).value(0);
}

QList<QRect> Planificador::rectangulosDe(qint64 clave) const
{
    // An item that crosses midnight has one piece for each day shown that it touches, in day order
    // and in grid coordinates.
    QList<QRect> l;
    for (const Pieza &p : m_piezas)
        if (m_elementos[p.elemento].clave == clave)
            l << p.rect;
    return l;
}

QWidget *Planificador::rejilla() const
{
    return m_rejilla;
}

void Planificador::muestraHora(int hora)
{
    // Brings the slot holding that hour to the top: with 30 minutes, hour 8 is slot 16, at 576 px.
    m_scroll->verticalScrollBar()->setValue(hora * 60 / m_minutos * kAltoFranja);
}

void Planificador::recoloca()
{
    // Each day's items in lanes: an item takes the first lane free at its start, and the
    // items that overlap share the column's width.
    m_piezas.clear();
    const int ad = m_rejilla->anchoDia();
    const double pxMin = double(kAltoFranja) / m_minutos;
    for (int d = 0; d < m_dias; ++d) {
        const QDateTime desde(m_primerDia.addDays(d), QTime(0, 0));
        const QDateTime hasta = desde.addDays(1);
        QList<int> del;
        for (int i = 0; i < m_elementos.size(); ++i) {
            const ElementoPlanificador &e = m_elementos[i];
            // An item ending exactly at midnight stays out of the next day. Counting at least one
            // minute keeps an item of no length that starts at midnight in its day.
            if (e.inicio < hasta && std::max(e.fin, e.inicio.addSecs(60)) > desde)
                del << i;
        }
        // The lanes rely on this order: with starts ascending, a lane whose last end has passed
        // stays free for what follows.
        std::sort(del.begin(), del.end(),
                  [&](int a, int b) { return m_elementos[a].inicio < m_elementos[b].inicio; });
        QList<QDateTime> finCarril;
        QList<int> carril(del.size());
        QList<int> grupo(del.size());
        int inicioGrupo = 0, carriles = 0;
        QDateTime finGrupo;
        // How many lanes a group needs is known only once it ends, so the count is then written to
        // all its items, which gives them equal widths.
        auto cierraGrupo = [&](int hastaIndice) {
            for (int k = inicioGrupo; k < hastaIndice; ++k)
                grupo[k] = carriles;
        };
        for (int k = 0; k < del.size(); ++k) {
            const ElementoPlanificador &e = m_elementos[del[k]];
            // An item takes up at least one slot, as it is drawn: with 30-minute slots, 09:00 to
            // 09:10 holds its lane until 09:30, and one starting at 09:15 goes beside it.
            const QDateTime fin = std::max(e.fin, e.inicio.addSecs(60LL * m_minutos));
            // Nothing earlier reaches this start, so a new group begins. With 09:00-10:00,
            // 09:30-11:00 and 10:00-10:30, the third reuses lane 0 but stays in the group of two
            // lanes, which lasts until 11:00; an item at 11:00 gets the full width again.
            if (k > 0 && e.inicio >= finGrupo) {
                cierraGrupo(k);
                inicioGrupo = k;
                finCarril.clear();
                carriles = 0;
            }
            int c = 0;
            while (c < finCarril.size() && finCarril[c] > e.inicio)
                ++c;
            if (c == finCarril.size())
                finCarril << fin;
            else
                finCarril[c] = fin;
            carril[k] = c;
            carriles = std::max(carriles, int(finCarril.size()));
            finGrupo = k == inicioGrupo ? fin : std::max(finGrupo, fin);
        }
        // The last group has no later item to close it.
        cierraGrupo(del.size());
        for (int k = 0; k < del.size(); ++k) {
            const ElementoPlanificador &e = m_elementos[del[k]];
            // Cut to this day; the other days draw their own part.
            const QDateTime ini = std::max(e.inicio, desde);
            const QDateTime fin =
                std::min(std::max(e.fin, e.inicio.addSecs(60LL * m_minutos)), hasta);
            const int y0 = int(desde.secsTo(ini) / 60 * pxMin);
            const int y1 = std::max(y0 + kAltoFranja, int(desde.secsTo(fin) / 60 * pxMin));
            // 3 px stay free at each side of the column: 160 px with two lanes gives 77 each, the
            // second starting 80 px into the column. The piece is 1 px narrower, which separates
            // neighbours.
            const int ancho = (ad - 6) / std::max(1, grupo[k]);
            m_piezas.append({del[k], QRect(kAncho + d * ad + 3 + carril[k] * ancho, y0 + 1,
                                           ancho - 1, y1 - y0 - 2)});
        }
    }
    m_rejilla->update();
    m_cabecera->update();
}

} // namespace ui
