#include "core/TrabajoEnCurso.h"

#include "platform/ui/AvisoSinEspera.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>
#include <algorithm>

namespace {

std::vector<TrabajoEnCurso *> &trabajosEnCurso()
{
    static std::vector<TrabajoEnCurso *> v;
    return v;
}

} // namespace

// Refuses the closes of the windows held by the jobs that run. It filters the whole
// application, so that it sees a close before the window's own filters do: QDialog::done()
// puts one of its own in front of them that lets the close through.
class FiltroCierreTrabajo : public QObject
{
public:
    static void Instala()
    {
        if (!instancia())
            instancia() = new FiltroCierreTrabajo;
    }
    static void Retira()
    {
        delete instancia();
        instancia() = nullptr;
    }

    // The job that holds the widget, nullptr when none does.
    static const TrabajoEnCurso *Trabajo(const QObject *o)
    {
        for (const TrabajoEnCurso *t : trabajosEnCurso())
            for (const QPointer<QWidget> &w : t->m_ventanas)
                if (w == o)
                    return t;
        return nullptr;
    }

    // Tells the user that the window's job goes on, without waiting for the answer: the job
    // runs under the box. One box at a time: a close that comes while it shows brings it up.
    static void Avisa(const TrabajoEnCurso &t, QWidget *ventana)
    {
        static QPointer<QWidget> caja;
        if (caja) {
            caja->raise();
            caja->activateWindow();
            return;
        }
        caja = ui::messageWithoutWaiting(
            ui::Icon::Warning, TrabajoEnCurso::TextoCierreRehusado(t.Proceso()), ui::Ok, ventana);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Close) {
            if (const TrabajoEnCurso *t = Trabajo(o)) {
                e->ignore();
                Avisa(*t, static_cast<QWidget *>(o));
                return true;
            }
            return false;
        }
        // A dialog's Escape rejects it before any close; refused here, the dialog's own
        // reject() does not run.
        if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier)
                return false;
            QWidget *ventana = static_cast<QWidget *>(o)->window();
            if (!qobject_cast<QDialog *>(ventana))
                return false;
            if (const TrabajoEnCurso *t = Trabajo(ventana)) {
                e->accept();
                Avisa(*t, ventana);
                return true;
            }
        }
        return false;
    }

private:
    FiltroCierreTrabajo() { qApp->installEventFilter(this); }
    ~FiltroCierreTrabajo() override { qApp->removeEventFilter(this); }
    static FiltroCierreTrabajo *&instancia()
    {
        static FiltroCierreTrabajo *f = nullptr;
        return f;
    }
};

TrabajoEnCurso::TrabajoEnCurso(QWidget *ventana, const QString &proceso) : m_proceso(proceso)
{
    // The form, the widgets that hold it, and its frame or its top-level window.
    for (QWidget *w = ventana; w; w = w->parentWidget()) {
        m_ventanas.push_back(w);
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            break;
    }
    if (m_proceso.isEmpty()) {
        for (auto it = m_ventanas.rbegin(); it != m_ventanas.rend() && m_proceso.isEmpty(); ++it)
            m_proceso = (*it)->windowTitle();
    }
    trabajosEnCurso().push_back(this);
    if (qApp)
        FiltroCierreTrabajo::Instala();
}

TrabajoEnCurso::~TrabajoEnCurso()
{
    auto &v = trabajosEnCurso();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (v.empty())
        FiltroCierreTrabajo::Retira();
    // A box left on screen after its job would tell of a job that no longer runs.
    for (const QPointer<QWidget> &c : m_cajas)
        if (c)
            c->close();
}

void TrabajoEnCurso::Acompana(QWidget *ventana, QWidget *caja)
{
    // The job begun last that holds the window: the one the box is shown for.
    const auto &v = trabajosEnCurso();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        for (const QPointer<QWidget> &w : (*it)->m_ventanas)
            if (w == ventana) {
                (*it)->m_cajas.push_back(caja);
                return;
            }
}

bool TrabajoEnCurso::Hay()
{
    return !trabajosEnCurso().empty();
}

QStringList TrabajoEnCurso::Procesos()
{
    QStringList nombres;
    for (const TrabajoEnCurso *t : trabajosEnCurso())
        if (!nombres.contains(t->m_proceso))
            nombres << t->m_proceso;
    return nombres;
}

QString TrabajoEnCurso::TextoCierreRehusado(const QString &proceso)
{
    return QStringLiteral("La ventana «%1» está realizando un proceso.\n"
                          "Podrá cerrarla cuando termine.")
        .arg(proceso);
}

bool TrabajoEnCurso::RehusaCierre(QWidget *ventana)
{
    const TrabajoEnCurso *t = FiltroCierreTrabajo::Trabajo(ventana);
    if (!t)
        return false;
    FiltroCierreTrabajo::Avisa(*t, ventana);
    return true;
}
