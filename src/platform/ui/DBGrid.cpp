#include "DBGrid.h"

#include "ErrorReport.h"
#include "PendingEdit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStaticText>
#include <QStyleOptionHeaderV2>
#include <QStyledItemDelegate>
#include <utility>

namespace ui {

namespace {

// The stored values of a shown row (none when it is not shown): the row a click aimed at is
// found again by them once the row left has been saved or dropped and the rows moved.
QVector<QVariant> valoresFila(db::Dataset *ds, int row)
{
    QVector<QVariant> values;
    if (!ds || !ds->Active() || row < 0 || row >= ds->DisplayRowCount())
        return values;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (!ds->Fields(i).Calculated())
            values.append(ds->ValueAt(row, ds->Fields(i)));
    return values;
}

// The row that shows those values now, near where they were first; -1 when none does.
int filaCon(db::Dataset *ds, const QVector<QVariant> &values, int near)
{
    if (values.isEmpty() || !ds || !ds->Active())
        return -1;
    const int rows = ds->DisplayRowCount();
    // Near where it was first: a save moves the rows by one at most, as a rule.
    QList<int> order{near, near - 1, near + 1};
    for (int r = 0; r < rows; ++r)
        order.append(r);
    for (int r : std::as_const(order))
        if (r >= 0 && r < rows && valoresFila(ds, r) == values)
            return r;
    return -1;
}

// The highlight is the current record's row (the current cell's, in an edited grid), and no
// other; several rows picked at once are the user's choice, not the current record's.
bool resaltadaEsActual(const DBGrid &g)
{
    const int row = g.datasetModel()->currentRow();
    const QModelIndex cur = g.currentIndex();
    if (row < 0 || !cur.isValid() || cur.row() != row)
        return false;
    if (g.selectionMode() != QAbstractItemView::SingleSelection)
        return true;
    const QModelIndexList picked = g.selectionModel()->selectedIndexes();
    if (picked.isEmpty())
        return false;
    for (const QModelIndex &i : picked)
        if (i.row() != row)
            return false;
    return true;
}

// Tab (forward) or Shift+Tab out of the current cell would wrap to the same row: the grid's
// only row, left from its last (first) shown cell.
bool tabEnLaMismaFila(const DBGrid &g, bool forward)
{
    const QModelIndex cur = g.currentIndex();
    const QHeaderView *h = g.horizontalHeader();
    if (!cur.isValid() || g.model()->rowCount() != 1 || !g.tabKeyNavigation())
        return false;
    const int visual = h->visualIndex(cur.column());
    for (int v = forward ? visual + 1 : visual - 1; v >= 0 && v < h->count();
         v += forward ? 1 : -1)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            return false;
    return true;
}

// Where Tab (Shift+Tab) out of the only row goes once the row is saved: its first (last) shown
// cell, opened as the key opens the next cell.
void editaTrasTab(DBGrid &g, bool forward)
{
    const int row = g.datasetModel()->currentRow();
    const QHeaderView *h = g.horizontalHeader();
    int v = forward ? 0 : h->count() - 1;
    while (v >= 0 && v < h->count() && h->isSectionHidden(h->logicalIndex(v)))
        v += forward ? 1 : -1;
    const QModelIndex to = g.model()->index(row, h->logicalIndex(v));
    if (!to.isValid())
        return;
    g.setCurrentIndex(to);
    if (to.flags() & Qt::ItemIsEditable)
        g.edit(to);
}

// A press on another row than the current one leaves the current row first (its save, or its
// window's question), then lands on the record that was under the pointer, wherever the rows
// moved meanwhile: the press, and the drag, release and double click after it, go to where
// that record is now. After each, the highlight is the current record's.
class ClicsRejilla : public QObject
{
public:
    explicit ClicsRejilla(DBGrid *g) : QObject(g), m_grid(g) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_reenviando || o != m_grid->viewport())
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // a press too when none came before it
            return pulsa(static_cast<QMouseEvent *>(e));
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent *>(e)->buttons() == Qt::NoButton)
                return false;
            [[fallthrough]];
        case QEvent::MouseButtonRelease:
            reenvia(static_cast<QMouseEvent *>(e));
            return true;
        default:
            return false;
        }
    }

private:
    bool pulsa(QMouseEvent *e)
    {
        const QPoint pos = e->position().toPoint();
        // The second press of a double click goes where the first one went.
        const bool otraVez =
            m_desvio != 0 && e->button() == m_boton &&
            e->timestamp() - m_cuando <= quint64(QApplication::doubleClickInterval()) &&
            (pos - m_donde).manhattanLength() <= QApplication::startDragDistance();
        if (!otraVez) {
            m_desvio = 0;
            m_donde = pos;
            m_cuando = e->timestamp();
            m_boton = e->button();
            const QModelIndex aimed = m_grid->indexAt(pos);
            db::Dataset *ds = m_grid->datasetModel()->dataset();
            if (aimed.isValid() && ds && ds->Active() && ds->Editing() &&
                aimed.row() != ds->DisplayCurrentRow()) {
                const QVector<QVariant> values = valoresFila(ds, aimed.row());
                const int enFila = pos.y() - m_grid->rowViewportPosition(aimed.row());
                // Saved or dropped, the row left may have taken the aimed record's place.
                const int row = m_grid->saveRow() ? filaCon(ds, values, aimed.row()) : -1;
                if (row < 0) {
                    e->accept();
                    sigueAlRegistro();
                    return true;
                }
                const QModelIndex there = m_grid->model()->index(row, aimed.column());
                const int y = m_grid->rowViewportPosition(row);
                if (y < 0 || y + m_grid->rowHeight(row) > m_grid->viewport()->height())
                    m_grid->scrollTo(there);
                m_desvio = m_grid->rowViewportPosition(row) + enFila - pos.y();
            }
        }
        reenvia(e);
        return true;
    }

    // The event, moved by the press's shift, handled by the grid as it comes; then the
    // highlight put back on the current record if the grid left it elsewhere.
    void reenvia(QMouseEvent *e)
    {
        const QPointF d(0, m_desvio);
        QMouseEvent movido(e->type(), e->position() + d, e->scenePosition() + d,
                           e->globalPosition() + d, e->button(), e->buttons(), e->modifiers(),
                           e->pointingDevice());
        movido.setTimestamp(e->timestamp());
        QPointer<DBGrid> grid(m_grid);
        m_reenviando = true;
        QCoreApplication::sendEvent(m_grid->viewport(), &movido);
        if (!grid)
            return;
        m_reenviando = false;
        e->setAccepted(movido.isAccepted());
        if (e->type() != QEvent::MouseButtonRelease)
            sigueAlRegistro();
    }

    void sigueAlRegistro()
    {
        const int row = m_grid->datasetModel()->currentRow();
        if (row < 0 || resaltadaEsActual(*m_grid))
            return;
        const QModelIndex cur = m_grid->currentIndex();
        m_grid->selectionModel()->setCurrentIndex(
            m_grid->model()->index(row, cur.isValid() ? cur.column() : 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    DBGrid *m_grid;
    bool m_reenviando = false;
    int m_desvio = 0;
    QPoint m_donde;
    quint64 m_cuando = 0;
    Qt::MouseButton m_boton = Qt::NoButton;
};

// A click out of a cell's open list closes the list and lands where it was aimed: on the
// grid's cell under the pointer, as any click on the grid, whichever way the platform deals
// with a click out of a list (some hand it on, some only close the list).
class ClicFueraDeLista : public QObject
{
public:
    ClicFueraDeLista(DBGrid *g, QWidget *lista) : QObject(lista), m_grid(g) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *lista = qobject_cast<QWidget *>(o);
        if (e->type() != QEvent::MouseButtonPress || !lista || !m_grid)
            return false;
        const auto *m = static_cast<QMouseEvent *>(e);
        const QPoint global = m->globalPosition().toPoint();
        QWidget *vista = m_grid->viewport();
        const QPoint en = vista->mapFromGlobal(global);
        // On the list, on its own box (the cell's editor) or off the grid, the list deals with it.
        QWidget *caja = lista->parentWidget();
        if (lista->rect().contains(lista->mapFromGlobal(global)) ||
            (caja && caja->rect().contains(caja->mapFromGlobal(global))) ||
            !vista->rect().contains(en))
            return false;
        // The list closes as usual; the press goes on here, not again by the platform.
        lista->setAttribute(Qt::WA_NoMouseReplay);
        const Qt::MouseButton boton = m->button();
        const Qt::MouseButtons botones = m->buttons();
        const Qt::KeyboardModifiers teclas = m->modifiers();
        QPointer<QWidget> destino(vista);
        QMetaObject::invokeMethod(
            vista,
            [destino, en, global, boton, botones, teclas] {
                if (!destino)
                    return;
                QMouseEvent pulsa(QEvent::MouseButtonPress, QPointF(en), QPointF(global), boton,
                                  botones, teclas);
                QCoreApplication::sendEvent(destino, &pulsa);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<DBGrid> m_grid;
};

} // namespace

// Paints the "..." button of ellipsis columns and edits choice columns with a drop-down;
// other columns are edited as usual. A plain text cell is painted as the style paints it,
// but with its text laid out once and kept: the style lays every cell's text out three times
// on each paint (its size, its elision, its drawing), most of what a grid's repaint costs.
// On screen, the pixels such a cell came out as are kept too, and a cell that shows the same
// again is copied back: drawing its glyphs was most of what was left.
class GridDelegate : public QStyledItemDelegate
{
public:
    struct Eleccion
    {
        QList<GridChoice> choices;
        QString valueField;
    };

    GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QSet<QString> ellipsis; // lower-case field names
    std::function<void(const QString &)> elige;
    QHash<QString, Eleccion> choices; // by lower-case field name
    mutable QPointer<QWidget> editor; // the last cell editor opened

    QString field(const QModelIndex &i) const
    {
        const auto &cols = m_grid->datasetModel()->effectiveColumns();
        return i.column() >= 0 && i.column() < cols.size() ? cols.at(i.column()).field : QString();
    }
    bool hasEllipsis(const QModelIndex &i) const
    {
        return elige && ellipsis.contains(field(i).toLower());
    }
    static QRect button(const QRect &cell)
    {
        return QRect(cell.right() - 19, cell.top() + 1, 19, cell.height() - 2);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        if (!paintPlain(p, o, i))
            QStyledItemDelegate::paint(p, o, i);
        if (!hasEllipsis(i))
            return;
        QStyleOptionButton b;
        b.rect = button(o.rect);
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget *w = o.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, p, w);
    }

    bool editorEvent(QEvent *e, QAbstractItemModel *m, const QStyleOptionViewItem &o,
                     const QModelIndex &i) override
    {
        if (e->type() == QEvent::MouseButtonRelease && hasEllipsis(i) &&
            button(o.rect).contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
            run(i);
            return true;
        }
        return QStyledItemDelegate::editorEvent(e, m, o, i);
    }

    // An open editor leaves its cell's button uncovered, and Ctrl+Enter typed in it takes what
    // was typed and calls the chooser.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &o,
                              const QModelIndex &i) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, o, i);
        if (hasEllipsis(i))
            editor->setGeometry(editor->geometry().adjusted(0, 0, -button(o.rect).width(), 0));
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *editor = qobject_cast<QWidget *>(o);
        if (editor && e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const QModelIndex i = m_grid->currentIndex();
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & Qt::ControlModifier) && hasEllipsis(i)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                run(i);
                return true;
            }
            // Tab out of the only row's last cell leaves the row as it leaves any other;
            // saved, the grid goes on to its first cell as the key does.
            const bool tab = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            const bool atras = k->key() == Qt::Key_Backtab ||
                               (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
            if ((tab || atras) && tabEnLaMismaFila(*m_grid, tab)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (m_grid->saveRow())
                    editaTrasTab(*m_grid, tab);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }

    void run(const QModelIndex &i)
    {
        m_grid->setCurrentIndex(i);
        const QString f = field(i);
        guarded(m_grid, [&] { elige(f); });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o,
                          const QModelIndex &i) const override
    {
        const auto it = choices.constFind(field(i).toLower());
        if (it == choices.cend()) {
            editor = QStyledItemDelegate::createEditor(parent, o, i);
        } else {
            auto *cb = new QComboBox(parent);
            for (const GridChoice &c : it->choices)
                cb->addItem(c.text, c.value);
            editor = cb;
        }
        if (auto *cb = qobject_cast<QComboBox *>(editor.data())) {
            QWidget *lista = cb->view()->parentWidget();
            lista->installEventFilter(new ClicFueraDeLista(m_grid, lista));
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        const auto it = choices.constFind(field(i).toLower());
        auto *cb = qobject_cast<QComboBox *>(editor);
        db::Dataset *ds = m_grid->datasetModel()->dataset();
        if (it == choices.cend() || !cb || !ds || !ds->Active()) {
            QStyledItemDelegate::setEditorData(editor, i);
            return;
        }
        const QString vf = it->valueField.isEmpty() ? field(i) : it->valueField;
        db::Field *f = ds->FindField(vf);
        cb->setCurrentIndex(f ? cb->findData(f->Value()) : -1);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *m, const QModelIndex &i) const override
    {
        const auto it = choices.constFind(field(i).toLower());
        auto *cb = qobject_cast<QComboBox *>(editor);
        db::Dataset *ds = m_grid->datasetModel()->dataset();
        if (it == choices.cend() || !cb || !ds || !ds->Active()) {
            QStyledItemDelegate::setModelData(editor, m, i);
            return;
        }
        if (cb->currentIndex() < 0)
            return;
        const QString vf = it->valueField.isEmpty() ? field(i) : it->valueField;
        const QVariant v = cb->currentData();
        guarded(m_grid, [&] {
            if (!ds->Editing())
                ds->MoveToDisplayRow(i.row());
            db::Field &f = ds->FieldByName(vf);
            if (!ds->Editing() && f.Value() == v)
                return;
            if (!ds->Editing())
                ds->Edit();
            f.SetValue(v);
        });
    }

private:
    // A cell without check box, icon, wrapping, editing or focus frame: the style's panel,
    // then the kept text in the style's colour, margins, alignment and elision.
    bool paintPlain(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const
    {
        QStyleOptionViewItem opt = o;
        initStyleOption(&opt, i);
        if ((opt.features &
             (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
              QStyleOptionViewItem::WrapText)) ||
            (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
            opt.direction != Qt::LeftToRight || opt.text.contains(QLatin1Char('\n')))
            return false;
        const QWidget *w = opt.widget;
        const QStyle *style = w ? w->style() : QApplication::style();
        QRect enDispositivo;
        const bool guardable = celdaGuardable(p, opt, style, &enDispositivo);
        CeldaPintada clave;
        if (guardable) {
            clave = claveDe(opt, style);
            const QImage *guardada = celdaGuardada(clave, opt.font);
            if (guardada) {
                p->drawImage(opt.rect.topLeft(), *guardada);
                return true;
            }
        }
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, w);
        if (!opt.text.isEmpty()) {
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
            const QRect r = opt.rect.adjusted(margin, 0, -margin, 0);
            const QStaticText &texto = textoPreparado(opt, r.width());
            QPalette::ColorGroup cg =
                (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
            if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active))
                cg = QPalette::Inactive;
            p->save();
            p->setPen(opt.palette.color(cg, (opt.state & QStyle::State_Selected)
                                                ? QPalette::HighlightedText
                                                : QPalette::Text));
            p->setFont(opt.font);
            // Placed as the style's text layout places it: vertically in whole pixels, but a
            // right-aligned or centred text at its own width's fraction of a pixel.
            const QSizeF tamano = texto.size();
            QPointF en =
                QStyle::alignedRect(opt.direction, opt.displayAlignment, tamano.toSize(), r)
                    .topLeft();
            const Qt::Alignment horizontal = opt.displayAlignment & Qt::AlignHorizontal_Mask;
            if (horizontal & Qt::AlignRight)
                en.setX(r.x() + r.width() - tamano.width());
            else if (horizontal & Qt::AlignHCenter)
                en.setX(r.x() + (r.width() - tamano.width()) / 2);
            p->drawStaticText(en, texto);
            p->restore();
        }
        if (guardable)
            guardaCelda(p, opt.rect, enDispositivo, clave, opt.font);
        return true;
    }

    // What a plain cell's pixels depend on besides the view's own background: its text, size,
    // alignment and elision, its state (selected, enabled, active, under the mouse, alternate
    // row), its palette and the style. The font is the cache's own (see celdaGuardada).
    struct CeldaPintada
    {
        QString texto;
        QSize tamano;
        quint64 paleta = 0;
        quint64 paletaVista = 0;
        const QStyle *estilo = nullptr;
        int estado = 0;
        int rasgos = 0;
        int alineacion = 0;
        int elision = 0;
        bool decoracionSeleccionada = false;
        bool operator==(const CeldaPintada &o) const
        {
            return texto == o.texto && tamano == o.tamano && paleta == o.paleta &&
                   paletaVista == o.paletaVista && estilo == o.estilo && estado == o.estado &&
                   rasgos == o.rasgos && alineacion == o.alineacion && elision == o.elision &&
                   decoracionSeleccionada == o.decoracionSeleccionada;
        }
        friend size_t qHash(const CeldaPintada &c, size_t seed = 0)
        {
            return qHashMulti(seed, c.texto, c.tamano.width(), c.tamano.height(), c.paleta,
                              c.estado, c.rasgos, c.alineacion);
        }
    };

    static CeldaPintada claveDe(const QStyleOptionViewItem &opt, const QStyle *style)
    {
        const auto *vista = qobject_cast<const QAbstractItemView *>(opt.widget);
        CeldaPintada c;
        c.texto = opt.text;
        c.tamano = opt.rect.size();
        c.paleta = opt.palette.cacheKey();
        c.paletaVista = vista ? vista->viewport()->palette().cacheKey() : 0;
        c.estilo = style;
        c.estado = int(opt.state & (QStyle::State_Selected | QStyle::State_Enabled |
                                    QStyle::State_Active | QStyle::State_MouseOver));
        c.rasgos = int(opt.features);
        c.alineacion = int(opt.displayAlignment);
        c.elision = int(opt.textElideMode);
        c.decoracionSeleccionada = opt.showDecorationSelected;
        return c;
    }

    // A cell's pixels can be kept and copied back only where they are the same wherever the
    // cell is: painted by the raster engine (a printer or a PDF gets its texts as texts) at a
    // whole pixel's offset, with nothing blended under it, over plain colours (the view's
    // background, the alternate rows' and the selection's; no style sheet, which may paint
    // gradients). Gives where the cell lies on the device.
    static bool celdaGuardable(QPainter *p, const QStyleOptionViewItem &opt, const QStyle *style,
                               QRect *enDispositivo)
    {
        const QPaintEngine *motor = p->paintEngine();
        const auto *vista = qobject_cast<const QAbstractItemView *>(opt.widget);
        if (!motor || motor->type() != QPaintEngine::Raster || !vista || p->opacity() != 1.0 ||
            p->compositionMode() != QPainter::CompositionMode_SourceOver ||
            opt.backgroundBrush.style() != Qt::NoBrush || style->inherits("QStyleSheetStyle"))
            return false;
        const QTransform t = p->deviceTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) ||
            t.dy() != qRound(t.dy()))
            return false;
        const QWidget *fondo = vista->viewport();
        if (!fondo->autoFillBackground() || !coloresLisos(opt.palette, fondo))
            return false;
        *enDispositivo = opt.rect.translated(qRound(t.dx()), qRound(t.dy()));
        return true;
    }

    // The view's background, its alternate rows' and its selection's: plain opaque colours.
    // Worked out once for the same palettes, not again for every cell.
    static bool coloresLisos(const QPalette &paleta, const QWidget *fondo)
    {
        struct Visto
        {
            qint64 paleta = 0, paletaFondo = 0;
            QPalette::ColorRole rol = QPalette::NoRole;
            bool lisos = false;
        };
        static Visto visto;
        const QPalette &deFondo = fondo->palette();
        if (visto.paleta == paleta.cacheKey() && visto.paletaFondo == deFondo.cacheKey() &&
            visto.rol == fondo->backgroundRole())
            return visto.lisos;
        const auto liso = [](const QBrush &b) {
            return b.style() == Qt::SolidPattern && b.color().alpha() == 255;
        };
        bool lisos = liso(deFondo.brush(fondo->backgroundRole()));
        for (const QPalette::ColorGroup cg :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            lisos = lisos && liso(paleta.brush(cg, QPalette::Highlight)) &&
                    liso(paleta.brush(cg, QPalette::AlternateBase));
        visto = {paleta.cacheKey(), deFondo.cacheKey(), fondo->backgroundRole(), lisos};
        return lisos;
    }

    // Keeps the cell's pixels as the painter left them on the device, when the device is an
    // image and the whole cell was painted now (a paint of part of it leaves older pixels).
    static void guardaCelda(QPainter *p, const QRect &celda, const QRect &enDispositivo,
                            const CeldaPintada &clave, const QFont &fuente)
    {
        const QPaintDevice *d = p->paintEngine()->paintDevice();
        if (!d || d->devType() != QInternal::Image)
            return;
        const auto *imagen = static_cast<const QImage *>(d);
        if (imagen->devicePixelRatio() != 1.0 || !imagen->rect().contains(enDispositivo))
            return;
        const QRegion sistema = p->paintEngine()->systemClip();
        if (sistema.isEmpty() || !QRegion(enDispositivo).subtracted(sistema).isEmpty())
            return;
        if (p->hasClipping() && !QRegion(celda).subtracted(p->clipRegion()).isEmpty())
            return;
        if (fuente != textosPreparados().fuente)
            return;
        // Kept opaque, so that it is copied back as it is, without blending.
        QImage copia;
        switch (imagen->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            copia = imagen->copy(enDispositivo);
            break;
        default:
            return;
        }
        for (int y = 0; imagen->hasAlphaChannel() && y < copia.height(); ++y) {
            const auto *linea = reinterpret_cast<const QRgb *>(copia.constScanLine(y));
            for (int x = 0; x < copia.width(); ++x)
                if (qAlpha(linea[x]) != 255)
                    return;
        }
        copia.reinterpretAsFormat(QImage::Format_RGB32);
        CeldasGuardadas &c = celdasGuardadas();
        const qsizetype bytes = copia.sizeInBytes();
        if (c.bytes + bytes > kBytesCeldas) {
            c.celdas.clear();
            c.bytes = 0;
        }
        c.celdas.insert(clave, copia);
        c.bytes += bytes;
    }

    static const QImage *celdaGuardada(const CeldaPintada &clave, const QFont &fuente)
    {
        if (fuente != textosPreparados().fuente)
            return nullptr;
        const auto it = celdasGuardadas().celdas.constFind(clave);
        return it == celdasGuardadas().celdas.cend() ? nullptr : &it.value();
    }

    // A few screens of cells for every grid of the program (painting is the GUI thread's
    // alone); kept in the font of the texts laid out, and emptied with them when it changes.
    static constexpr qsizetype kBytesCeldas = 8 * 1024 * 1024;
    struct CeldasGuardadas
    {
        QHash<CeldaPintada, QImage> celdas;
        qsizetype bytes = 0;
    };
    static CeldasGuardadas &celdasGuardadas()
    {
        static CeldasGuardadas c;
        return c;
    }

    // The cell's text elided to the width and laid out in the cell's font, kept for the next
    // paints (a grid shows the same few hundred texts again and again).
    static const QStaticText &textoPreparado(const QStyleOptionViewItem &opt, int ancho)
    {
        TextosPreparados &c = textosPreparados();
        if (opt.font != c.fuente || c.textos.size() > 8192) {
            if (opt.font != c.fuente) {
                celdasGuardadas().celdas.clear();
                celdasGuardadas().bytes = 0;
            }
            c.textos.clear();
            c.fuente = opt.font;
        }
        const QPair<QString, int> clave{opt.text, ancho};
        auto it = c.textos.find(clave);
        if (it == c.textos.end()) {
            QStaticText t(opt.fontMetrics.horizontalAdvance(opt.text) > ancho
                              ? opt.fontMetrics.elidedText(opt.text, opt.textElideMode, ancho)
                              : opt.text);
            t.setTextFormat(Qt::PlainText);
            t.prepare(QTransform(), opt.font);
            it = c.textos.insert(clave, t);
        }
        return it.value();
    }

    // Laid out once for every grid of the program (painting is the GUI thread's alone): a list
    // opened again, or another window over the same rows, paints its texts at once.
    struct TextosPreparados
    {
        QFont fuente;
        QHash<QPair<QString, int>, QStaticText> textos;
    };
    static TextosPreparados &textosPreparados()
    {
        static TextosPreparados t;
        return t;
    }

    DBGrid *m_grid;
};

namespace {

// The column titles, each measured once: the header measures every title again on each reset
// and resize of its grid (its height is the tallest title's), a text layout each time. A
// title's size depends only on its text, its font and the header's style, and the sort
// indicator.
// No column is made narrower than its title, whoever sets its width (a declared width, a fit to
// the rows, a window's own); only the user may narrow one by hand.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionResized, this, [this](int i, int, int ancho) {
            if (!m_aMano && ancho > 0)
                ensanchaTitulo(i);
        });
        // The arrow takes room from the sorted title, and the window may show it in bold.
        connect(this, &QHeaderView::sortIndicatorChanged, this,
                [this](int i, Qt::SortOrder) { ensanchaTitulo(i); });
    }

    void setModel(QAbstractItemModel *m) override
    {
        QHeaderView::setModel(m);
        if (m)
            connect(m, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation o, int primero, int ultimo) {
                        if (o == orientation())
                            for (int i = primero; i <= ultimo; ++i)
                                ensanchaTitulo(i);
                    });
    }

    // The least width of a section that shows its whole title as it is painted: in its own
    // font, inside the style's margins and, on the sorted section, beside the arrow.
    int anchoTitulo(int logicalIndex) const
    {
        const QAbstractItemModel *m = model();
        if (!m)
            return 0;
        const QString texto =
            m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        if (texto.isEmpty())
            return 0;
        const QVariant v = m->headerData(logicalIndex, orientation(), Qt::FontRole);
        const QFont letra = v.canConvert<QFont>() ? v.value<QFont>() : font();
        QStyleOptionHeaderV2 o;
        initStyleOption(&o);
        initStyleOptionForIndex(&o, logicalIndex);
        o.rect = QRect(0, 0, 1000, qMax(minimumHeight(), sizeHint().height()));
        const int margenes =
            o.rect.width() - style()->subElementRect(QStyle::SE_HeaderLabel, &o, this).width();
        // Painting is the GUI thread's alone; every grid of the program shares the widths.
        static QHash<QString, int> anchos;
        const QString clave = texto + QChar(0x1f) + letra.key();
        auto it = anchos.constFind(clave);
        if (it == anchos.cend()) {
            if (anchos.size() > 4096)
                anchos.clear();
            it = anchos.insert(clave, QFontMetrics(letra).horizontalAdvance(texto));
        }
        return *it + margenes;
    }

    // Widens the section to its title when it is narrower.
    void ensanchaTitulo(int i)
    {
        if (i < 0 || i >= count() || isSectionHidden(i) ||
            sectionResizeMode(i) == QHeaderView::Stretch ||
            sectionResizeMode(i) == QHeaderView::ResizeToContents)
            return;
        const int ancho = anchoTitulo(i);
        if (sectionSize(i) < ancho)
            resizeSection(i, ancho);
    }

protected:
    // A drag on a title's edge sizes its column as it moves.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        m_aMano = e->buttons() != Qt::NoButton;
        QHeaderView::mouseMoveEvent(e);
        m_aMano = false;
    }

    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel *m = model();
        if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        // A title in a font of its own (the bold sorted one) is measured in that font.
        const QVariant letra = m->headerData(logicalIndex, orientation(), Qt::FontRole);
        const QString clave =
            m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() + QChar(0x1f) +
            (letra.canConvert<QFont>() ? letra.value<QFont>() : font()).key() + QChar(0x1f) +
            QString::number(quintptr(style())) + (isSortIndicatorShown() ? u'+' : u'-');
        // Painting is the GUI thread's alone; every grid of the program shares the sizes.
        static QHash<QString, QSize> medidas;
        auto it = medidas.constFind(clave);
        if (it == medidas.cend()) {
            if (medidas.size() > 4096)
                medidas.clear();
            it = medidas.insert(clave, QHeaderView::sectionSizeFromContents(logicalIndex));
        }
        return *it;
    }

private:
    bool m_aMano = false; // the user drags a column's edge
};

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_delegate(new GridDelegate(this))
{
    setHorizontalHeader(new GridHeader(this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // The view strokes its grid lines a pixel at a time; paintGridLines fills them instead.
    setGridStyle(Qt::NoPen);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights keep scrolling over many rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    viewport()->installEventFilter(new ClicsRejilla(this));
    connect(m_model, &DatasetModel::currentRowChanged, this, &DBGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followDataset(m_model->currentRow());
        // Once laid out: rows before the first read, and the current one in sight.
        QMetaObject::invokeMethod(
            this,
            [this] {
                readBefore(true);
                showCurrent();
            },
            Qt::QueuedConnection);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DBGrid::onCurrentChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit activated(); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onHeaderClicked);
    // Rows read in pages: reaching the top reads the ones before (the view itself asks
    // for those after when it reaches the bottom), keeping the same rows in sight.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { readBefore(false); });
}

void DBGrid::readBefore(bool showCurrent)
{
    if (verticalScrollBar()->value() != verticalScrollBar()->minimum())
        return;
    const int added = m_model->fetchBefore();
    if (added <= 0)
        return;
    if (showCurrent && currentIndex().isValid())
        scrollTo(currentIndex());
    else
        scrollTo(m_model->index(added, 0), QAbstractItemView::PositionAtTop);
}

DBGrid::DBGrid(db::DataSource *source, QWidget *parent) : DBGrid(parent)
{
    setDataSource(source);
}

void DBGrid::setDataSource(db::DataSource *source)
{
    if (db::DataSource *antes = m_model->dataSource())
        disconnect(antes, &db::DataSource::updateRecord, this, nullptr);
    m_model->setDataSource(source);
    // A save takes what a cell's open editor holds, as the other controls give their text.
    if (source)
        connect(source, &db::DataSource::updateRecord, this, &DBGrid::commitEditor);
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
}

void DBGrid::setColumnWidthFor(const QString &field, int width)
{
    const auto &cols = m_model->effectiveColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            setColumnWidth(i, width);
}

void DBGrid::showCurrent()
{
    // Scrolling to a row already in sight would paint its cells once more.
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !isVisible())
        return;
    const int y = rowViewportPosition(cur.row());
    if (y < 0 || y + rowHeight(cur.row()) > viewport()->height())
        scrollTo(cur);
}

void DBGrid::applyWidths()
{
    const auto &cols = m_model->effectiveColumns();
    const int charWidth = fontMetrics().averageCharWidth();
    // The view hears of each width through the header and lays itself out and paints again
    // on a timer, after the grid's first paint: the widths are set unheard, and the view laid
    // out once for all of them (and not at all when none changed: a dataset that moves to
    // other rows resets the grid with the same columns).
    // A reset with the same columns (the rows read again, sorted, refreshed or opened again)
    // keeps the widths the window fitted to its rows or the user dragged; a dataset closed
    // between two reads has no fields (nor titles) to work widths out from.
    QStringList columnas;
    for (const GridColumn &c : cols)
        columnas << c.field + QLatin1Char('|') + c.title + QLatin1Char('|') +
                        QString::number(c.width);
    const db::Dataset *ds = m_model->dataset();
    if (!m_columnasCalculadas.isEmpty() && (!ds || !ds->Active()))
        return;
    QHeaderView *header = horizontalHeader();
    QVector<int> anchos(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        int w = cols.at(i).width;
        if (w <= 0) {
            db::Field *f = m_model->columnField(i);
            int chars = f ? f->DisplayWidth() : 0;
            if (chars <= 0 && f && f->DataType() == db::FieldType::String)
                chars = qMin(f->Size(), 30);
            if (chars <= 0)
                chars = 10;
            w = qMax(chars * charWidth,
                     fontMetrics().horizontalAdvance(cols.at(i).title) + 4 * charWidth) +
                8;
        }
        anchos[i] = w;
    }
    if (columnas == m_columnasCalculadas && anchos == m_anchosCalculados)
        return;
    m_columnasCalculadas = columnas;
    m_anchosCalculados = anchos;
    const bool blocked = header->blockSignals(true);
    bool changed = false;
    const auto *titulos = dynamic_cast<const GridHeader *>(header);
    for (int i = 0; i < anchos.size(); ++i) {
        const int w = titulos ? qMax(anchos[i], titulos->anchoTitulo(i)) : anchos[i];
        if (columnWidth(i) != w) {
            setColumnWidth(i, w);
            changed = true;
        }
    }
    header->blockSignals(blocked);
    if (changed) {
        updateGeometries();
        viewport()->update();
    }
}

void DBGrid::followDataset(int row)
{
    if (m_syncing)
        return;
    const QModelIndex cur = currentIndex();
    if (row < 0) {
        m_syncing = true;
        selectionModel()->clearCurrentIndex();
        m_syncing = false;
        return;
    }
    if (cur.isValid() && cur.row() == row && resaltadaEsActual(*this))
        return;
    m_syncing = true;
    const QModelIndex target = m_model->index(row, cur.isValid() ? cur.column() : 0);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    // Scrolled only to a row out of sight of a laid-out grid: a grid not yet shown has no
    // size to scroll in (its reset puts the current row in sight once laid out), and a row
    // already shown needs nothing.
    showCurrent();
    m_syncing = false;
}

void DBGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !current.isValid())
        return;
    db::Dataset *ds = m_model->dataset();
    if (!ds || !ds->Active())
        return;
    int row = current.row();
    if (row != ds->DisplayCurrentRow() && ds->Editing()) {
        // The row left is saved by its window first (the dataset would post it by itself);
        // saved or dropped, the rows may have moved under the one aimed at.
        const QVector<QVariant> aimed = rowValues(row);
        if (!saveRow()) {
            followDataset(m_model->currentRow());
            return;
        }
        row = rowWith(aimed, row);
    }
    if (row >= 0 && row != ds->DisplayCurrentRow()) {
        // While inserting, the rows below the new one are shown one further down.
        guarded(this, [&] { ds->MoveToDisplayRow(row); });
    }
    // A refused move (a record that could not be saved) puts the grid back on the dataset.
    if (m_model->currentRow() != current.row())
        followDataset(m_model->currentRow());
}

QVector<QVariant> DBGrid::rowValues(int row) const
{
    return valoresFila(m_model->dataset(), row);
}

int DBGrid::rowWith(const QVector<QVariant> &values, int near) const
{
    return filaCon(m_model->dataset(), values, near);
}

void DBGrid::commitEditor()
{
    // A closed editor is hidden until it goes.
    QWidget *w = m_delegate->editor;
    if (!w || w->isHidden())
        return;
    m_model->takeRefusal();
    commitData(w);
    const bool refused = m_model->takeRefusal();
    closeEditor(w, QAbstractItemDelegate::NoHint);
    if (refused)
        throw db::Abort{};
}

bool DBGrid::saveRow()
{
    db::Dataset *ds = m_model->dataset();
    if (!ds || !ds->Active() || !ds->Editing())
        return true;
    if (m_saving)
        return false;
    m_saving = true;
    struct Fin
    {
        bool &b;
        ~Fin() { b = false; }
    } fin{m_saving};
    const bool ok = guarded(this, [&] {
        commitEditor();
        if (untouchedNewRecord(*ds) || (ds->State() == db::DatasetState::Edit && !ds->Modified())) {
            ds->Cancel();
            return;
        }
        RowSaver *saver = nullptr;
        for (QWidget *w = parentWidget(); w && !saver; w = w->parentWidget())
            saver = dynamic_cast<RowSaver *>(w);
        if (saver) {
            if (!saver->saveRow(*ds))
                throw db::Abort{};
        } else {
            ds->Post();
        }
    });
    return ok && !ds->Editing();
}

void DBGrid::editCurrentRow()
{
    setFocus();
    db::Dataset *ds = m_model->dataset();
    const int row = m_model->currentRow();
    if (!ds || row < 0)
        return;
    QModelIndex cell = currentIndex();
    if (!cell.isValid() || cell.row() != row || !(m_model->flags(cell) & Qt::ItemIsEditable)) {
        cell = {};
        for (int c = 0; c < m_model->columnCount() && !cell.isValid(); ++c)
            if (!isColumnHidden(c) && (m_model->flags(m_model->index(row, c)) & Qt::ItemIsEditable))
                cell = m_model->index(row, c);
    }
    if (!cell.isValid())
        return;
    m_syncing = true;
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    scrollTo(cell);
    edit(cell);
}

void DBGrid::setSortable(bool on, SortHandler handler)
{
    m_sortable = on;
    m_sortHandler = std::move(handler);
    horizontalHeader()->setSectionsClickable(on);
    horizontalHeader()->setSortIndicatorShown(on);
    // The arrow now takes room from the sorted title.
    if (auto *titulos = dynamic_cast<GridHeader *>(horizontalHeader()))
        titulos->ensanchaTitulo(titulos->sortIndicatorSection());
}

void DBGrid::setSortIndicatorFor(const QString &field, Qt::SortOrder order)
{
    const auto &cols = m_model->effectiveColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(field, Qt::CaseInsensitive) == 0) {
            m_sortSection = i;
            m_sortOrder = order;
            horizontalHeader()->setSortIndicator(i, order);
            return;
        }
}

void DBGrid::onHeaderClicked(int section)
{
    if (!m_sortable)
        return;
    const auto &cols = m_model->effectiveColumns();
    if (section < 0 || section >= cols.size())
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (m_sortHandler && section == m_sortSection && m_sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    const QString field = cols.at(section).field;
    if (!saveRow())
        return;
    bool ok = guarded(this, [&] {
        if (m_sortHandler)
            m_sortHandler(field, order);
        else if (auto *table = dynamic_cast<db::Table *>(m_model->dataset()))
            table->SetIndexFieldNames(field);
    });
    if (ok) {
        m_sortSection = section;
        m_sortOrder = order;
        horizontalHeader()->setSortIndicator(section, order);
    }
}

QList<int> DBGrid::selectedRecNos() const
{
    QList<int> out;
    const QModelIndexList rows = selectionModel()->selectedRows();
    db::Dataset *ds = m_model->dataset();
    for (const QModelIndex &i : rows)
        out.append(ds ? ds->DisplayRecNo(i.row()) : i.row() + 1);
    return out;
}

void DBGrid::setEditable(bool on, const QStringList &readOnlyFields)
{
    m_model->setEditable(on);
    m_model->setReadOnlyFields(readOnlyFields);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setTabKeyNavigation(on);
}

void DBGrid::setEllipsis(const QStringList &fields, std::function<void(const QString &)> elige)
{
    m_delegate->ellipsis.clear();
    for (const QString &f : fields)
        m_delegate->ellipsis.insert(f.toLower());
    m_delegate->elige = std::move(elige);
    viewport()->update();
}

void DBGrid::setChoices(const QString &field, const QList<GridChoice> &choices,
                        const QString &valueField)
{
    m_delegate->choices.insert(field.toLower(), {choices, valueField});
}

void DBGrid::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    if (showGrid())
        paintGridLines(e->region());
}

void DBGrid::paintGridLines(const QRegion &region)
{
    const QHeaderView *vh = verticalHeader();
    const QHeaderView *hh = horizontalHeader();
    if (hh->count() == 0 || vh->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rtl = isRightToLeft();
    const bool leftTopLines =
        style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    // Where the last column and the last row end: no line goes past them.
    const int endX = hh->length() - hh->offset() - (rtl ? 0 : 1);
    const int endY = vh->length() - vh->offset() - 1;
    QPainter p(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), endY));
        if (rtl)
            dirty.setLeft(qMax(dirty.left(), viewport()->width() - endX));
        else
            dirty.setRight(qMin(dirty.right(), endX));
        if (!dirty.isValid())
            continue;
        int left = hh->visualIndexAt(dirty.left());
        int right = hh->visualIndexAt(dirty.right());
        if (rtl)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = hh->count() - 1;
        int bottom = vh->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = vh->count() - 1;
        const int top = vh->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        // A row's line is its last pixel row, a column's its last pixel column (its first
        // from right to left).
        for (int v = top; v <= bottom; ++v) {
            const int row = vh->logicalIndex(v);
            if (vh->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            p.fillRect(QRect(dirty.left(), y, dirty.width(), 1), color);
        }
        for (int h = left; h <= right; ++h) {
            const int col = hh->logicalIndex(h);
            if (hh->isSectionHidden(col))
                continue;
            const int x = columnViewportPosition(col) + (rtl ? 0 : columnWidth(col) - 1);
            p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
        }
        if (!leftTopLines)
            continue;
        if (hh->isHidden()) {
            const int row = vh->logicalIndex(top);
            if (!vh->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                p.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), color);
        }
        if (vh->isHidden()) {
            const int col = hh->logicalIndex(left);
            if (!hh->isSectionHidden(col)) {
                const int x = columnViewportPosition(col) + (rtl ? columnWidth(left) - 1 : 0);
                if (x == (rtl ? dirty.right() : dirty.left()))
                    p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
            }
        }
    }
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && (e->modifiers() & Qt::ControlModifier) && currentIndex().isValid() &&
        m_delegate->hasEllipsis(currentIndex())) {
        m_delegate->run(currentIndex());
        e->accept();
        return;
    }
    if (enter) {
        emit activated();
        e->accept();
        return;
    }
    // Tab out of the only row's last cell leaves the row as it leaves any other.
    const bool tab = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
    const bool atras = e->key() == Qt::Key_Backtab ||
                       (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
    if ((tab || atras) && tabEnLaMismaFila(*this, tab) && !saveRow()) {
        e->accept();
        return;
    }
    // The first and last rows of the whole dataset, not only of the rows read so far.
    db::Dataset *ds = m_model->dataset();
    if (ds && ds->Active() && (e->modifiers() & Qt::ControlModifier) &&
        (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
        if (saveRow())
            guarded(this, [&] { e->key() == Qt::Key_Home ? ds->First() : ds->Last(); });
        e->accept();
        return;
    }
    // A key that moves off the row being edited leaves it first (its save, or its window's
    // question), then goes from where that row stood among the rows shown: to the record that
    // stood above or below it, wherever the save or the drop moved that record.
    if (ds && ds->Active() && ds->Editing() &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        static const QHash<int, CursorAction> movimientos{
            {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},
            {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
            {Qt::Key_Home, MoveHome},     {Qt::Key_End, MoveEnd}};
        const auto it = movimientos.constFind(e->key());
        const QModelIndex desde = currentIndex();
        const QModelIndex hacia =
            it == movimientos.cend() ? QModelIndex() : moveCursor(*it, e->modifiers());
        if (desde.isValid() && hacia.isValid() && hacia.row() != desde.row()) {
            const QVector<QVariant> aimed = rowValues(hacia.row());
            if (saveRow()) {
                const int row = rowWith(aimed, hacia.row());
                if (row >= 0)
                    setCurrentIndex(m_model->index(row, hacia.column()));
            }
            followDataset(m_model->currentRow());
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

} // namespace ui
