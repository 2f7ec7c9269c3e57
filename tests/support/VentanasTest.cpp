/*
 * Plays the user on the program's windows and measures whether they show their text whole. The
 * gestures end by letting pending events run, so the next step finds their effect.
 * ProblemasVentana makes several passes over the widgets of one window, with the local helpers
 * giving the width needed and the width there is, and returns readable faults. The row writers
 * work on the database that DApp holds, so it must be open. MdiTest builds on AppTest and
 * InicioTest on MdiTest: each set-up runs its base first, and each tear-down drops unsaved edits
 * and closes windows before its base runs.
 */
#include "VentanasTest.h"
#include "Maquetacion.h"
#include "TitulosRejilla.h"

#include "core/BarraNavegacion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace test {

void espera()
{
    // One event may post another, hence several rounds; the fixed number ends even if a window
    // never stops posting. processEvents leaves deferred deletions alone, so they are sent by
    // hand.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QWidget *BotonGuardar(TFormRegistro *f)
{
    QAction *guardar = f->findChild<QAction *>("ActionGuardar");
    if (!guardar)
        return nullptr;
    // The action may sit on several tool bars: the last visible button found is the one returned,
    // and null when none is visible.
    QWidget *boton = nullptr;
    for (QToolBar *b : f->findChildren<QToolBar *>())
        if (QWidget *w = b->widgetForAction(guardar); w && w->isVisible())
            boton = w;
    return boton;
}

void PulsaGuardar(TFormRegistro *f)
{
    // The window is made active first, so that the click finds it as a user would have it.
    QApplication::setActiveWindow(f->window());
    QWidget *boton = BotonGuardar(f);
    ASSERT_TRUE(boton) << "sin botón Guardar";
    QTest::mouseClick(boton, Qt::LeftButton);
    espera();
}

void ClicDelSistema(QWidget *w)
{
    ASSERT_TRUE(w);
    QWidget *ventana = w->window();
    QApplication::setActiveWindow(ventana);
    QWindow *win = ventana->windowHandle();
    ASSERT_TRUE(win);
    // The events go to the native window, not to the widget, so Qt itself finds who is under the
    // pointer; hence the point in window coordinates.
    const QPoint p = w->mapTo(ventana, w->rect().center());
    QTest::mousePress(win, Qt::LeftButton, {}, p);
    bool soltado = false;
    // The release comes from the event loop, after the press has been handled, and not in the same
    // call.
    QTimer::singleShot(0, [&] {
        QTest::mouseRelease(win, Qt::LeftButton, {}, p);
        soltado = true;
    });
    // The timer's function refers to locals of this one, so it has to have run before the return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return soltado; }));
    espera();
}

void CajasReales(std::vector<ui::MessageRequest> &mensajes)
{
    // The hook keeps a reference to mensajes, which must outlive it.
    ui::setAnswerHook([&mensajes](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        QMessageBox box(QApplication::activeWindow());
        box.setText(r.text);
        // Arranged before exec, which does not return until the box closes. The answer is Ok
        // whatever the request offered.
        alMostrarse<QMessageBox>([](QMessageBox &b) { b.accept(); });
        box.exec();
        return int(ui::Ok);
    });
}

void Escribe(QWidget *edit, const QString &texto)
{
    ASSERT_TRUE(edit);
    QApplication::setActiveWindow(edit->window());
    QTest::mouseClick(edit, Qt::LeftButton);
    // With everything selected, the first key typed replaces the old text. An empty text types no
    // key, so Delete has to clear the selection.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (texto.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, texto);
    espera();
}

ui::DBEdit *EditDeCampo(QWidget *ventana, const QString &campo)
{
    // Field names are compared without regard to case; of several edits on one field the first
    // found is returned.
    for (ui::DBEdit *e : ventana->findChildren<ui::DBEdit *>())
        if (e->dataField().compare(campo, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

std::string nombreModo(Modo m)
{
    return m == Modo::Raton ? "ratón" : "teclado";
}

void Abre(QComboBox *c, Modo modo)
{
    // Leaves the list open for Toma, which fails if it is not.
    QApplication::setActiveWindow(c->window());
    if (modo == Modo::Raton) {
        QTest::mouseClick(c, Qt::LeftButton);
    } else {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_F4);
    }
}

void Toma(QComboBox *c, int fila, Modo modo)
{
    QAbstractItemView *v = c->view();
    ASSERT_TRUE(v->isVisible()) << "la lista no se abre";
    if (modo == Modo::Raton) {
        // The list shows the model column of the combo, which need not be column 0.
        const QModelIndex i = v->model()->index(fila, c->modelColumn());
        // A row out of view has its rectangle outside the viewport, where a click would miss it.
        v->scrollTo(i);
        const QPoint centro = v->visualRect(i).center();
        // The pointer may already rest on that spot (a list at the same place a moment ago):
        // it comes from the list's corner, so that the list sees it move onto the row.
        QTest::mouseMove(v->viewport(), QPoint(0, 0));
        QTest::mouseMove(v->viewport(), centro);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, centro);
    } else {
        // Steps one row at a time: from row 0 to row 3 takes three Downs. The count limits the
        // presses, so a row that the keys cannot reach ends in the assertion below and not in an
        // endless loop.
        for (int n = 0; n <= c->count() && v->currentIndex().row() != fila; ++n)
            QTest::keyClick(v, v->currentIndex().row() < fila ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(v->currentIndex().row(), fila);
        QTest::keyClick(v, Qt::Key_Return);
    }
    espera();
    EXPECT_FALSE(v->isVisible()) << "la lista sigue abierta";
}

void Elige(QComboBox *c, int fila, Modo modo)
{
    Abre(c, modo);
    Toma(c, fila, modo);
}

EnVentanaMdi::EnVentanaMdi(QWidget *ventana) : m_main(std::make_unique<QMainWindow>())
{
    m_area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(m_area);
    m_main->resize(1400, 900);
    // The area holds ventana inside a sub-window from here on, so it goes when that sub-window is
    // destroyed.
    m_sub = m_area->addSubWindow(ventana);
    m_main->show();
    m_sub->show();
    // Leaves a strip of 120 below for VaAOtraYVuelve, whose window starts 10 under this one and is
    // 100 high.
    m_sub->setGeometry(QRect(QPoint(0, 0), m_area->viewport()->size() - QSize(0, 120)));
    m_area->setActiveSubWindow(m_sub);
    QApplication::setActiveWindow(m_main.get());
    espera();
}

EnVentanaMdi::~EnVentanaMdi()
{
    // Closed while the area still exists, so the contents receive their close events; espera then
    // carries out the deletions.
    m_area->closeAllSubWindows();
    espera();
}

void EnVentanaMdi::VaAOtraYVuelve()
{
    // The other window below this one, apart from its title bar.
    auto *otra = new QLineEdit;
    QMdiSubWindow *s = m_area->addSubWindow(otra);
    s->show();
    s->setGeometry(0, m_sub->geometry().bottom() + 10, 300, 100);
    QApplication::setActiveWindow(m_main.get());
    QTest::mouseClick(otra, Qt::LeftButton);
    espera();
    // Without this check the return could pass although the first window had never lost the focus.
    ASSERT_TRUE(otra->hasFocus()) << "la otra ventana no toma el foco";
    // The middle of the title bar activates the window without touching any control inside it.
    const int titulo = m_sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_sub);
    QTest::mouseClick(m_sub, Qt::LeftButton, {}, QPoint(m_sub->width() / 2, titulo / 2));
    espera();
    ASSERT_EQ(m_area->activeSubWindow(), m_sub);
}

QString textoPdf(const QString &ruta)
{
    QProcess p;
    // Needs pdftotext on the search path; the final "-" sends the text to standard output. If it
    // cannot start, the result is empty; the wait ends after 30 seconds at most.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList RotulosCortados(QWidget *ventana)
{
    // Returns bare captions, judged by size hints. ProblemasVentana is the fuller measure: it also
    // counts what the panels cut off and gives the widths.
    QStringList cortados;
    for (QLabel *l : ventana->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull() &&
            l->width() < l->sizeHint().width())
            cortados << l->text();
    // A button's hint takes in its icon and frame besides the text.
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            cortados << b->text();
    // A tab that elides its caption on purpose shows it whole on its tooltip.
    for (QTabBar *t : ventana->findChildren<QTabBar *>())
        if (t->isVisible())
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) &&
                    t->tabRect(i).width() <
                        t->fontMetrics().horizontalAdvance(QString(t->tabText(i)).remove('&')) &&
                    t->tabToolTip(i) != QString(t->tabText(i)).remove('&'))
                    cortados << t->tabText(i);
    return cortados;
}

namespace {

QString sinAcelerador(QString t)
{
    // "&&" is a literal ampersand; a lone "&" marks the accelerator and takes no room.
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The pairs are parked on a control character first, or this line would remove them too:
    // "Sa&ve && go" becomes "Save & go".
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

QString nombreDe(const QWidget *w)
{
    // Gives, for example, QLabel lblNombre "Nombre", so that a fault can be traced to one widget.
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QLatin1Char(' ') + w->objectName();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        n += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return n;
}

QString nombreVentana(const QWidget *ventana)
{
    // For an MDI sub-window the name comes from what it holds: title first, then object name, then
    // class.
    const QWidget *v = ventana;
    if (const auto *s = qobject_cast<const QMdiSubWindow *>(ventana); s && s->widget())
        v = s->widget();
    if (!v->windowTitle().isEmpty())
        return v->windowTitle();
    return v->objectName().isEmpty() ? QString::fromLatin1(v->metaObject()->className())
                                     : v->objectName();
}

// A control the user reads or types into (not a container of others).
bool esControl(const QWidget *w)
{
    // QAbstractButton takes in check boxes, radio buttons and tool buttons.
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

// Shown to the user: visible, on this window and not scrolled or clipped away entirely.
bool seVe(const QWidget *w, const QWidget *ventana)
{
    // findChildren also returns the widgets of dialogs that have this window as parent; comparing
    // window() leaves them out.
    return w->isVisible() && w->window() == ventana->window() && !w->visibleRegion().isEmpty();
}

// The width of a widget the user sees: its own, less what its parents cut off. Inside a
// scrolled area the rest is reached by scrolling, so only the widget's own width counts.
int anchoVisible(const QWidget *w, const QWidget *ventana)
{
    // An edit 100 wide at x 250 in a panel 300 wide has 50 visible. The walk stops before ventana
    // itself, so its own edge cuts nothing here, and an MDI area around it, which is a scroll area
    // too, is not reached.
    QRect r(w->mapTo(ventana, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != ventana; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return w->width();
        r &= QRect(p->mapTo(ventana, QPoint(0, 0)), p->size());
    }
    return std::max(0, r.width());
}

// The style's own option of a tab, with the text it paints (elided when it does not fit).
struct TabBarAbierta : QTabBar
{
    // The function is protected; named through this struct it can be called on any QTabBar.
    static void opcion(const QTabBar *t, QStyleOptionTab *o, int i)
    {
        (t->*(&TabBarAbierta::initStyleOption))(o, i);
    }
};

// Room a line edit leaves for its text: inside its frame, margins and side buttons.
int anchoTexto(const QLineEdit *e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->rect();
    // The style takes the frame's width from the option, so an edit without a frame has to say 0.
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
    const QMargins m = e->textMargins();
    // Contents 100 wide without margins leave 96, and a visible button of 20 brings that down to
    // 76.
    int ancho = r.width() - m.left() - m.right() - 4; // the edit's own 2 px each side
    for (const QWidget *c : e->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->isVisible() && qobject_cast<const QAbstractButton *>(c))
            ancho -= c->width();
    return ancho;
}

// The text a line edit must show whole: a masked edit its whole mask, a date or a number its
// value (cutting a figure changes what it reads).
QString textoEntero(const QLineEdit *e)
{
    if (!e->inputMask().isEmpty()) {
        // Widest digit for every position the mask leaves to the user.
        QString t = e->displayText();
        // What follows the semicolon in a mask is its blank character, not a position.
        QString muestra = e->inputMask().section(QLatin1Char(';'), 0, 0);
        QString plantilla;
        for (int i = 0; i < muestra.size(); ++i) {
            const QChar c = muestra.at(i);
            // A backslash makes the next character literal, and "<", ">" and "!" take no room. So
            // ">AA\-99" gives "00-00".
            if (c == QLatin1Char('\\') && i + 1 < muestra.size())
                plantilla += muestra.at(++i);
            else if (QStringLiteral("<>!").contains(c))
                continue;
            else if (QStringLiteral("AaNnXx9D0dHhBb#").contains(c))
                plantilla += QLatin1Char('0');
            else
                plantilla += c;
        }
        // The text there now may hold letters wider than a zero, so the wider of the two is asked
        // for.
        return e->fontMetrics().horizontalAdvance(plantilla) > e->fontMetrics().horizontalAdvance(t)
                   ? plantilla
                   : t;
    }
    // Ten characters fill day, month and year. A longer text is measured as it stands, and a
    // shorter or empty one as a full date.
    if (qobject_cast<const ui::DBDateLineEdit *>(e))
        return e->displayText().size() > 10 ? e->displayText() : QStringLiteral("00/00/0000");
    if (const auto *d = qobject_cast<const ui::DBEdit *>(e); d && d->field()) {
        const db::Field &f = *d->field();
        const db::FieldType t = f.DataType();
        // An empty date or time has room for the one it may be given.
        if (e->displayText().isEmpty() && !f.OnGetText) {
            // The sample dates and times apply only to a field without its own OnGetText, which
            // may write its value in another form.
            if (t == db::FieldType::Date)
                return QStringLiteral("28/12/2000");
            if (t == db::FieldType::Time)
                return QStringLiteral("20:28:28");
        }
        if (db::isNumericType(t) || t == db::FieldType::Date || t == db::FieldType::Time)
            return e->displayText();
    }
    // Free text may scroll within its edit, so nothing is asked of it: the caller skips an empty
    // result.
    return {};
}

// The room a caption needs and the room it has; 0, 0 when the widget shows no caption.
std::pair<int, int> anchosRotulo(const QWidget *w, const QWidget *ventana)
{
    const int visible = anchoVisible(w, ventana);
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap())
            return {0, 0};
        // The hint also counts the label's margins, which a plain text width would miss.
        return {l->sizeHint().width(), visible};
    }
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    if (!b || b->text().isEmpty())
        return {0, 0};
    const QFontMetrics fm = b->fontMetrics();
    QStringList lineas = sinAcelerador(b->text()).split(QLatin1Char('\n'));
    int texto = 0;
    // Of a caption in several lines the widest one decides.
    for (const QString &linea : lineas)
        texto = std::max(texto, fm.horizontalAdvance(linea));
    // The 4 is the gap between icon and text.
    const int icono = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (const auto *t = qobject_cast<const QToolButton *>(w)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
            return {0, 0};
        // With a text of 40 and an icon of 16, side by side they need 40 + 20 + 6 = 66; otherwise
        // the wider counts, the greater of 46 and 20.
        const int necesita = t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon
                                 ? texto + icono + 6
                                 : std::max(texto + 6, icono);
        return {necesita, visible};
    }
    // Filled by hand for the style, which then gives the contents rectangle without the check mark
    // or radio circle.
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    const int cortado = w->width() - visible; // what the parents hide comes off the contents
    // With contents 90 wide and 30 of the widget hidden by a panel, 60 remain.
    if (qobject_cast<const QCheckBox *>(w))
        return {texto + icono,
                w->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, w).width() - cortado};
    if (qobject_cast<const QRadioButton *>(w))
        return {texto + icono,
                w->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, w).width() -
                    cortado};
    return {texto + icono + 6, visible};
}

} // namespace

QStringList ProblemasVentana(QWidget *ventana)
{
    // Each pass adds its own lines and none stops the others, so one widget may appear under
    // several faults.
    QStringList problemas;
    const QList<QWidget *> todos = ventana->findChildren<QWidget *>();

    // Captions: a label, button or check box narrower than its text, or cut by its panel.
    // A word-wrapped label is cut when it is lower than its lines need.
    for (QWidget *w : todos) {
        if (!seVe(w, ventana))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w);
            l && l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull()) {
            // heightForWidth gives -1 when the height does not depend on the width. Two pixels are
            // forgiven: for 45 needed, 43 passes and 42 does not.
            const int alto = l->heightForWidth(l->width());
            if (alto > 0 && l->height() + 2 < alto)
                problemas << QStringLiteral("rótulo cortado por abajo: %1 (alto %2, necesita %3)")
                                 .arg(nombreDe(l))
                                 .arg(l->height())
                                 .arg(alto);
            continue;
        }
        const auto [necesita, tiene] = anchosRotulo(w, ventana);
        // One pixel is forgiven; a widget without a caption comes back as 0, 0 and is passed over.
        if (necesita > 0 && tiene + 1 < necesita)
            problemas << QStringLiteral("rótulo cortado: %1 (ancho %2, necesita %3)")
                             .arg(nombreDe(w))
                             .arg(tiene)
                             .arg(necesita);
    }

    // Dates, figures and masked edits read whole ("__/__" is not a date).
    for (QLineEdit *e : ventana->findChildren<QLineEdit *>()) {
        if (!seVe(e, ventana) || qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ||
            qobject_cast<QComboBox *>(e->parentWidget()))
            continue; // spin boxes and drop-downs are measured whole below
        const QString t = textoEntero(e);
        if (t.isEmpty())
            continue;
        const int necesita = e->fontMetrics().horizontalAdvance(t);
        // What the panels hide is taken off the text's room: 76 for text in an edit 100 wide with
        // 70 visible leaves 46.
        const int tiene = anchoTexto(e) - (e->width() - anchoVisible(e, ventana));
        if (tiene + 1 < necesita)
            problemas << QStringLiteral("texto cortado: %1 \"%2\" (ancho %3, necesita %4)")
                             .arg(nombreDe(e), t)
                             .arg(tiene)
                             .arg(necesita);
    }

    // Drop-downs: the closed control shows every item of its list whole, not only the one
    // it stands on now.
    for (QComboBox *c : ventana->findChildren<QComboBox *>()) {
        if (!seVe(c, ventana) || c->count() == 0)
            continue;
        const QFontMetrics fm = c->fontMetrics();
        QString largo;
        int necesita = 0;
        for (int i = 0; i < c->count(); ++i) {
            // The item's text and its icon with a gap of 4; largo keeps the widest item so that
            // the message can name it.
            const int ancho = fm.horizontalAdvance(c->itemText(i)) +
                              (c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4);
            if (ancho > necesita) {
                necesita = ancho;
                largo = c->itemText(i);
            }
        }
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        o.frame = c->hasFrame();
        // The edit field leaves out the frame and the arrow. Its place depends on o.editable and
        // o.frame, so both are set before this.
        const QRect campo =
            c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        const int tiene = campo.width() - (c->width() - anchoVisible(c, ventana));
        if (tiene + 1 < necesita)
            problemas << QStringLiteral("desplegable cortado: %1 \"%2\" (ancho %3, necesita %4)")
                             .arg(nombreDe(c), largo)
                             .arg(tiene)
                             .arg(necesita);
    }

    // Labels without text are left out: they show nothing and may lie over others unnoticed.
    QList<QWidget *> controles;
    for (QWidget *w : todos)
        if (seVe(w, ventana) && esControl(w) &&
            !(qobject_cast<QLabel *>(w) && static_cast<QLabel *>(w)->text().isEmpty()))
            controles << w;
    // A caption over another control: the two share more than a hairline.
    for (QWidget *w : controles) {
        auto *l = qobject_cast<QLabel *>(w);
        if (!l)
            continue;
        const QRect rl(l->mapTo(ventana, QPoint(0, 0)), l->size());
        for (QWidget *o : controles) {
            // A control and its own inner parts overlap by nature, such as a combo box and its
            // edit.
            if (o == l || o->isAncestorOf(l) || l->isAncestorOf(o))
                continue;
            const QRect ro(o->mapTo(ventana, QPoint(0, 0)), o->size());
            const QRect comun = rl.intersected(ro);
            // Two labels that overlap are reported twice, once from each side, and as the lines
            // differ removeDuplicates keeps both.
            if (comun.width() > 3 && comun.height() > 3)
                problemas << QStringLiteral("rótulo sobre otro control: ") + nombreDe(l) +
                                 QStringLiteral(" / ") + nombreDe(o);
        }
    }
    // Squeezed: narrower or lower than its layout asks (panels too), beyond a rounding.
    for (QWidget *w : todos) {
        if (!seVe(w, ventana) || w->isWindow())
            continue;
        // A plain container without a layout has no size worked out from its contents, so it is
        // not judged.
        if (!esControl(w) && !w->layout())
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
            continue; // their text is measured above
        if (qobject_cast<QAbstractScrollArea *>(w))
            continue; // scrolls what it cannot show
        // A hint of 0 or -1 asks for nothing, hence the tests for more than 0. For 100 needed, 98
        // passes and 97 does not.
        const QSize minimo = w->minimumSizeHint();
        if ((minimo.width() > 0 && w->width() + 2 < minimo.width()) ||
            (minimo.height() > 0 && w->height() + 2 < minimo.height()))
            problemas << QStringLiteral("apretado: %1 (%2x%3, necesita %4x%5)")
                             .arg(nombreDe(w))
                             .arg(w->width())
                             .arg(w->height())
                             .arg(minimo.width())
                             .arg(minimo.height());
    }
    // Tabs: each caption whole (an elided caption is no caption, tooltip or not), and none
    // pushed behind the tab bar's scroll arrows.
    for (QTabBar *t : ventana->findChildren<QTabBar *>()) {
        if (!seVe(t, ventana))
            continue;
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            QStyleOptionTab o;
            // o.text is the caption as it will be painted, already elided if the bar elides it.
            TabBarAbierta::opcion(t, &o, i);
            const QString entero = sinAcelerador(t->tabText(i));
            const QString visto = sinAcelerador(o.text);
            const int hueco = t->style()->subElementRect(QStyle::SE_TabBarTabText, &o, t).width();
            // Two ways to fail: the painted text differs from the whole one, or it is whole but
            // wider than its place.
            if (visto != entero || t->fontMetrics().horizontalAdvance(visto) > hueco + 1)
                problemas << QStringLiteral("pestaña cortada: %1 \"%2\" se lee \"%3\"")
                                 .arg(nombreDe(t), entero, visto);
        }
        // The arrows show only while some tab lies beyond them.
        bool flechas = false;
        // Any visible tool button directly inside the bar is taken for an arrow.
        for (QToolButton *b : t->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            flechas = flechas || b->isVisible();
        if (flechas) {
            QStringList fuera;
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) &&
                    (t->tabRect(i).left() < 0 || t->tabRect(i).right() > t->width()))
                    fuera << sinAcelerador(t->tabText(i));
            problemas << QStringLiteral("pestaña tras las flechas: %1 (%2)")
                             .arg(nombreDe(t), fuera.join(QStringLiteral(", ")));
        }
    }
    // Tool bars: no action pushed behind the "»" button.
    for (QToolBar *b : ventana->findChildren<QToolBar *>()) {
        if (!seVe(b, ventana))
            continue;
        // This is the name Qt itself gives to the extension button; a bar without such a child is
        // passed over.
        auto *mas = b->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"),
                                                Qt::FindDirectChildrenOnly);
        if (!mas || !mas->isVisible())
            continue;
        QStringList ocultas;
        for (QAction *a : b->actions()) {
            QWidget *aw = b->widgetForAction(a);
            // An action hidden on its own account is no fault; only one that wants to be shown and
            // has no visible widget is listed.
            if (a->isVisible() && !a->isSeparator() && (!aw || !aw->isVisible()))
                ocultas << sinAcelerador(a->text());
        }
        problemas << QStringLiteral("barra con acciones tras »: %1 (%2)")
                         .arg(nombreDe(b), ocultas.join(QStringLiteral(", ")));
    }
    // The window itself: no smaller than its contents need, whatever holds them.
    QWidget *contenido = ventana;
    if (auto *s = qobject_cast<QMdiSubWindow *>(ventana); s && s->widget())
        contenido = s->widget();
    // Without a layout the size stays invalid, which turns off the first test below; the place of
    // the children is judged instead.
    const QSize minimo = contenido->layout() ? contenido->minimumSizeHint() : QSize();
    const QRect hijos = contenido->childrenRect();
    // The size in the message uses right() + 1, since right() is the last pixel inside: a child at
    // 10 with width 90 ends at 99 and needs 100.
    if ((minimo.isValid() &&
         (contenido->width() + 2 < minimo.width() || contenido->height() + 2 < minimo.height())) ||
        (!contenido->layout() && !hijos.isEmpty() && !contenido->rect().contains(hijos)))
        problemas << QStringLiteral("ventana menor que su contenido: %1x%2, necesita %3x%4")
                         .arg(contenido->width())
                         .arg(contenido->height())
                         .arg(std::max(minimo.width(), hijos.right() + 1))
                         .arg(std::max(minimo.height(), hijos.bottom() + 1));
    // The sub-window fits the area it opens in.
    if (auto *s = qobject_cast<QMdiSubWindow *>(ventana))
        if (QMdiArea *area = s->mdiArea())
            if (!area->viewport()->rect().contains(s->geometry()))
                problemas << QStringLiteral("fuera del área: %1x%2 en %3x%4")
                                 .arg(s->width())
                                 .arg(s->height())
                                 .arg(area->viewport()->width())
                                 .arg(area->viewport()->height());
    problemas << TitulosRejillaCortados(ventana);
    // Duplicates go before the window's name is put in front; that name lets a test join the
    // faults of several windows.
    problemas.removeDuplicates();
    const QString quien = nombreVentana(ventana) + QStringLiteral(": ");
    for (QString &p : problemas)
        p.prepend(quien);
    return problemas;
}

QList<QWidget *> OrdenTab(QWidget *desde, int cuantos)
{
    QList<QWidget *> r;
    QWidget *w = desde;
    // The focus chain is a ring: the walk starts with desde itself and ends on coming back to it
    // or with enough widgets.
    do {
        // Tests one bit, so that wider policies such as StrongFocus, which include tabbing, count
        // too.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            r << w;
        w = w->nextInFocusChain();
    } while (w != desde && r.size() < cuantos);
    return r;
}

QString TextoCampo(QWidget *ventana, const QString &campo)
{
    // Edits are looked through before combo boxes, so an edit wins when both show the field.
    for (ui::DBEdit *e : ventana->findChildren<ui::DBEdit *>())
        if (e->dataField().compare(campo, Qt::CaseInsensitive) == 0)
            return e->text();
    for (ui::DBComboBox *c : ventana->findChildren<ui::DBComboBox *>())
        if (c->field() && c->field()->FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return c->currentText();
    // A readable mark, so that a missing field shows in a failed comparison and is not taken for
    // an empty one.
    return QStringLiteral("(sin campo ") + campo + QLatin1Char(')');
}

Navegador::Navegador() : m_browser(std::make_unique<QTextBrowser>())
{
    QObject::connect(m_browser.get(), &QTextBrowser::sourceChanged,
                     [this](const QUrl &u) { abiertas << u; });
    // From here on QDesktopServices::openUrl calls setSource on the browser for these schemes, and
    // its sourceChanged signal adds the address to abiertas.
    for (const char *e : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(e), m_browser.get(), "setSource");
}

Navegador::~Navegador()
{
    // The handlers belong to the whole process. With two Navegador alive, the end of one would
    // take the handlers from the other.
    for (const char *e : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(e));
}

QString TemaAyuda(const QUrl &direccion)
{
    const QStringList partes = direccion.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The topic is the part right after the last "ayuda": "/a/ayuda/recibos/alta" gives "recibos".
    // Without one, or with nothing after it, the result is empty.
    const int i = partes.lastIndexOf(QStringLiteral("ayuda"));
    return i >= 0 && i + 1 < partes.size() ? partes.at(i + 1) : QString();
}

void permisos(qint64 palabra, const std::vector<int> &areas)
{
    // The table is emptied for all users, so a call replaces the rights given by an earlier one;
    // no areas means no rows.
    DApp->Base().exec(QStringLiteral("DELETE FROM Permiso"));
    for (int area : areas)
        DApp->Base().exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, "
                                         "Permiso) VALUES (1, :a, 0, 0, :p)"),
                          {{QStringLiteral("a"), area}, {QStringLiteral("p"), palabra}});
    // The rights already loaded are dropped and read again once the new rows are in place.
    LimpiaPermisos();
    CargaPermisos(1);
}

void compania(int codigo, const QString &nombre, const QString &nif)
{
    // An empty nif is stored as NULL and not as an empty text.
    DApp->Base().exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania, Cif, Fecha, Estado) "
                                     "VALUES (:c, :n, :f, :d, 'A')"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), nombre},
                       {QStringLiteral("f"), nif.isEmpty() ? QVariant() : QVariant(nif)},
                       {QStringLiteral("d"), QDate(2020, 1, 1)}});
}

void producto(int codigo, const QString &nombre, int compania, const QString &estado)
{
    // The name goes into the column that is called like the table.
    DApp->Base().exec(QStringLiteral("INSERT INTO Ramo (Codigo, Ramo, Compania, Estado) "
                                     "VALUES (:c, :n, :cia, :e)"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), nombre},
                       {QStringLiteral("cia"), compania},
                       {QStringLiteral("e"), estado}});
}

void documento(int id, int enlace, int codigoEnlace, const QString &nombre,
               const QDateTime &fechaHora)
{
    auto &b = DApp->Base();
    // The documents written here belong to class 1; it is added the first time only, since later
    // calls would repeat its key.
    if (b.select(QStringLiteral("SELECT IDDocumentoClase FROM tblDocumentoClase "
                                "WHERE IDDocumentoClase = 1"))
            .rows.isEmpty())
        b.exec(QStringLiteral("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) "
                              "VALUES (1, 'General')"));
    // The two links are easily swapped: enlace goes to IDDocumentoEnlace and codigoEnlace to
    // IDEnlace.
    b.exec(QStringLiteral("INSERT INTO tblDocumento (IDDocumento, FechaHora, Documento, "
                          "IDDocumentoClase, IDDocumentoEnlace, IDEnlace) "
                          "VALUES (:id, :f, :d, 1, :e, :c)"),
           {{QStringLiteral("id"), id},
            {QStringLiteral("f"), fechaHora},
            {QStringLiteral("d"), nombre},
            {QStringLiteral("e"), enlace},
            {QStringLiteral("c"), codigoEnlace}});
}

void comunicado(int codigo, const QString &campo, int valor, const QString &asunto)
{
    // The field name is the test's own text, never input.
    DApp->Base().exec(QStringLiteral("INSERT INTO RegCom (Codigo, %1, Fecha, Asunto, Medio) "
                                     "VALUES (:c, :v, :f, :a, 3)")
                          .arg(campo),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("v"), valor},
                       {QStringLiteral("f"), QDate(2024, 3, 1)},
                       {QStringLiteral("a"), asunto}});
}

void MdiTest::SetUp()
{
    AppTest::SetUp();
    // After a skip m_main stays null, which TearDown tests before it touches the area.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Given before any window is made, so that the windows find the rights in place.
    permisos(kPermisoTotal);
    m_main = std::make_unique<QMainWindow>();
    m_area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(m_area);
    m_main->resize(1100, 800);
    m_main->show();
}

void MdiTest::TearDown()
{
    // Removed first, so that a dialog opened while closing does not reach the test's own function.
    ui::setModalHook(nullptr);
    if (m_main) {
        respuestas.clear();
        // Unsaved records are dropped on the way out.
        for (QMdiSubWindow *s : m_area->subWindowList())
            if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                if (f->Mas->Active() && f->Mas->Editing())
                    f->Mas->Cancel();
        // Comes after the edits are cancelled, while m_main still owns the area.
        m_area->closeAllSubWindows();
        espera();
        m_main.reset();
    }
    AppTest::TearDown();
}

InicioTest::InicioTest(bool tamanoPrograma) : m_tamanoPrograma(tamanoPrograma) {}

// Defined here because destroying the unique_ptr needs the complete TFormInicio.
InicioTest::~InicioTest() = default;

std::vector<int> InicioTest::todasLasAreas()
{
    std::vector<int> a;
    // Both ends are included: 1 to 160.
    for (int i = 1; i <= 160; ++i)
        a.push_back(i);
    return a;
}

QList<QMdiSubWindow *> InicioTest::subventanas() const
{
    return inicio->MDIArea->subWindowList();
}

int InicioTest::registroDemo(const QString &entrada)
{
    static const QHash<QString, const char *> primero{
        {"POLIZA", "SELECT MIN(Codigo) FROM Poliza"},
        {"RECIBO", "SELECT MIN(Codigo) FROM Recibo"},
        {"SINIESTRO", "SELECT MIN(Codigo) FROM Siniestr"},
        {"CLIENTE", "SELECT MIN(Codigo) FROM Cliente"},
        {"GESTIONCLIENTE", "SELECT MIN(Codigo) FROM Cliente"},
        {"PATRIMONIO", "SELECT MIN(IDPatrimonio) FROM Patrimo"},
        {"COMPANIA", "SELECT MIN(Codigo) FROM Compania"},
        {"PRODUCTO", "SELECT MIN(Codigo) FROM Ramo"},
        {"COLABORADOR", "SELECT MAX(Codigo) FROM Subagent"},
        {"TALLER", "SELECT MIN(Codigo) FROM Taller"},
        {"LIQCOMPANIA", "SELECT MIN(Codigo) FROM CiaLiq"}};
    const char *sql = primero.value(entrada);
    // An entrada that is not in the table has a null statement and gives 0.
    return sql ? DApp->Base().scalar(QString::fromLatin1(sql)).toInt() : 0;
}

void InicioTest::SetUp()
{
    MdiTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Lets a derived fixture prepare data when the rights exist but the main window does not yet.
    antesDeInicio();
    // The main window of MdiTest is not needed here. Its area goes with it, so m_area must not be
    // used in these tests, and MdiTest::TearDown skips its closing part.
    m_main.reset();
    inicio = std::make_unique<TFormInicio>();
    // The global is set before show, as code run by showing may look for it.
    FormInicio = inicio.get();
    inicio->show();
    espera();
    if (m_tamanoPrograma) {
        // A maximized window would not keep the size given next.
        inicio->setWindowState(Qt::WindowNoState);
        inicio->resize(1400, 900);
        inicio->AdvNavBarMas->Expande();
        espera();
    }
    // Closes what the main window opened by itself, so that a test starts with an empty area.
    for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
        s->close();
    espera();
}

void InicioTest::TearDown()
{
    if (inicio)
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList()) {
            // As in MdiTest, an open edit is cancelled first so that closing does not stop to ask
            // about it.
            if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                if (f->Mas->Active() && f->Mas->Editing())
                    f->Mas->Cancel();
            s->close();
        }
    espera();
    // Cleared before the window is destroyed, so that its destruction cannot be reached through
    // the global.
    FormInicio = nullptr;
    inicio.reset();
    MdiTest::TearDown();
}

QStringList MdiTest::textos() const
{
    QStringList l;
    for (const auto &m : mensajes)
        l << m.text;
    return l;
}

ColaModales::ColaModales()
{
    ui::setModalHook([this](QDialog &d) {
        // With nothing queued the dialog is left to itself.
        if (cola.empty())
            return;
        // Taken out of the queue before it runs: f may open another dialog, which must find the
        // next entry and not this one.
        auto f = std::move(cola.front());
        cola.pop_front();
        f(d);
    });
}

ColaModales::~ColaModales()
{
    // The hook holds this object's address, so it cannot stay after it. It is cleared, not set
    // back to an earlier hook.
    ui::setModalHook(nullptr);
}

} // namespace test
