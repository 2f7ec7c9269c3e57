#include "VentanasTest.h"
#include "Maquetacion.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabBar>
#include <QTextEdit>

namespace test {

void espera()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString textoPdf(const QString &ruta)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList RotulosCortados(QWidget *ventana)
{
    QStringList cortados;
    for (QLabel *l : ventana->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull() &&
            l->width() < l->sizeHint().width())
            cortados << l->text();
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

QString nombreDe(const QWidget *w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QLatin1Char(' ') + w->objectName();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        n += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return n;
}

// A control the user reads or types into (not a container of others).
bool esControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

// Shown to the user: visible, on this window and not scrolled or clipped away entirely.
bool seVe(const QWidget *w, const QWidget *ventana)
{
    return w->isVisible() && w->window() == ventana->window() && !w->visibleRegion().isEmpty();
}

} // namespace

QStringList ProblemasVentana(QWidget *ventana)
{
    QStringList problemas;
    // A button narrower than its style's preferred width still reads whole when its text fits.
    QStringList caben;
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty() &&
            b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 6 <=
                b->width())
            caben << b->text();
    for (const QString &r : RotulosCortados(ventana))
        if (!caben.contains(r))
            problemas << QStringLiteral("rótulo cortado: ") + r;

    const QList<QWidget *> todos = ventana->findChildren<QWidget *>();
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
            if (o == l || o->isAncestorOf(l) || l->isAncestorOf(o))
                continue;
            const QRect ro(o->mapTo(ventana, QPoint(0, 0)), o->size());
            const QRect comun = rl.intersected(ro);
            if (comun.width() > 3 && comun.height() > 3)
                problemas << QStringLiteral("rótulo sobre otro control: ") + nombreDe(l) +
                                 QStringLiteral(" / ") + nombreDe(o);
        }
    }
    // Squeezed: narrower or lower than its layout asks (panels too), beyond a rounding.
    for (QWidget *w : todos) {
        if (!seVe(w, ventana) || w->isWindow())
            continue;
        if (!esControl(w) && !w->layout())
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
            continue; // their text is what RotulosCortados reads
        if (qobject_cast<QAbstractScrollArea *>(w))
            continue; // scrolls what it cannot show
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
    // Every tab in sight: none pushed behind the tab bar's scroll arrows.
    for (QTabBar *t : ventana->findChildren<QTabBar *>())
        if (seVe(t, ventana))
            for (int i = t->count() - 1; i >= 0; --i)
                if (t->isTabVisible(i)) {
                    if (t->tabRect(i).right() > t->width())
                        problemas << QStringLiteral("pestaña tras las flechas: ") + t->tabText(i);
                    break;
                }
    // The sub-window fits the area it opens in.
    if (auto *s = qobject_cast<QMdiSubWindow *>(ventana))
        if (QMdiArea *area = s->mdiArea())
            if (!area->viewport()->rect().contains(s->geometry()))
                problemas << QStringLiteral("fuera del área: %1x%2 en %3x%4")
                                 .arg(s->width())
                                 .arg(s->height())
                                 .arg(area->viewport()->width())
                                 .arg(area->viewport()->height());
    problemas.removeDuplicates();
    return problemas;
}

QString TextoCampo(QWidget *ventana, const QString &campo)
{
    for (ui::DBEdit *e : ventana->findChildren<ui::DBEdit *>())
        if (e->dataField().compare(campo, Qt::CaseInsensitive) == 0)
            return e->text();
    for (ui::DBComboBox *c : ventana->findChildren<ui::DBComboBox *>())
        if (c->field() && c->field()->FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return c->currentText();
    return QStringLiteral("(sin campo ") + campo + QLatin1Char(')');
}

void permisos(qint64 palabra, const std::vector<int> &areas)
{
    DApp->Base().exec(QStringLiteral("DELETE FROM Permiso"));
    for (int area : areas)
        DApp->Base().exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, "
                                         "Permiso) VALUES (1, :a, 0, 0, :p)"),
                          {{QStringLiteral("a"), area}, {QStringLiteral("p"), palabra}});
    LimpiaPermisos();
    CargaPermisos(1);
}

void compania(int codigo, const QString &nombre, const QString &nif)
{
    DApp->Base().exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania, Cif, Fecha, Estado) "
                                     "VALUES (:c, :n, :f, :d, 'A')"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), nombre},
                       {QStringLiteral("f"), nif.isEmpty() ? QVariant() : QVariant(nif)},
                       {QStringLiteral("d"), QDate(2020, 1, 1)}});
}

void producto(int codigo, const QString &nombre, int compania, const QString &estado)
{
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
    if (b.select(QStringLiteral("SELECT IDDocumentoClase FROM tblDocumentoClase "
                                "WHERE IDDocumentoClase = 1"))
            .rows.isEmpty())
        b.exec(QStringLiteral("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) "
                              "VALUES (1, 'General')"));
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
    if (IsSkipped() || HasFatalFailure())
        return;
    permisos(kPermisoTotal);
    m_main = std::make_unique<QMainWindow>();
    m_area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(m_area);
    m_main->resize(1100, 800);
    m_main->show();
}

void MdiTest::TearDown()
{
    ui::setModalHook(nullptr);
    if (m_main) {
        respuestas.clear();
        // Unsaved records are dropped on the way out.
        for (QMdiSubWindow *s : m_area->subWindowList())
            if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                if (f->Mas->Active() && f->Mas->Editing())
                    f->Mas->Cancel();
        m_area->closeAllSubWindows();
        espera();
        m_main.reset();
    }
    AppTest::TearDown();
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
        if (cola.empty())
            return;
        auto f = std::move(cola.front());
        cola.pop_front();
        f(d);
    });
}

ColaModales::~ColaModales()
{
    ui::setModalHook(nullptr);
}

} // namespace test
