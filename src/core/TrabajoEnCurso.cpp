#include "core/TrabajoEnCurso.h"

#include "platform/ui/Dialogs.h"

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

// Refuses the closes of one window held by a job. The close is refused before the window
// sees it, so that neither the window's own close handler nor its frame runs.
class FiltroCierreTrabajo : public QObject
{
public:
    FiltroCierreTrabajo(QWidget *ventana, const QString &proceso)
        : m_ventana(ventana), m_proceso(proceso)
    {
        ventana->installEventFilter(this);
    }
    ~FiltroCierreTrabajo() override
    {
        if (m_ventana)
            m_ventana->removeEventFilter(this);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_ventana)
            return false;
        if (e->type() == QEvent::Close) {
            e->ignore();
            avisa();
            return true;
        }
        // A dialog's Escape rejects it without a close event.
        if (e->type() == QEvent::KeyPress && qobject_cast<QDialog *>(m_ventana.data())) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
                e->accept();
                avisa();
                return true;
            }
        }
        return false;
    }

private:
    void avisa()
    {
        // One box at a time: clicks that arrive while it shows are refused without another.
        static bool avisando = false;
        if (avisando)
            return;
        avisando = true;
        struct Fin
        {
            ~Fin() { avisando = false; }
        } fin;
        ui::warning(TrabajoEnCurso::TextoCierreRehusado(m_proceso), m_ventana);
    }

    QPointer<QWidget> m_ventana;
    QString m_proceso;
};

} // namespace

TrabajoEnCurso::TrabajoEnCurso(QWidget *ventana, const QString &proceso) : m_proceso(proceso)
{
    // The form, the widgets that hold it, and its frame or its top-level window.
    std::vector<QWidget *> ventanas;
    for (QWidget *w = ventana; w; w = w->parentWidget()) {
        ventanas.push_back(w);
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            break;
    }
    if (m_proceso.isEmpty()) {
        for (auto it = ventanas.rbegin(); it != ventanas.rend() && m_proceso.isEmpty(); ++it)
            m_proceso = (*it)->windowTitle();
    }
    for (QWidget *w : ventanas)
        m_filtros.push_back(std::make_unique<FiltroCierreTrabajo>(w, m_proceso));
    trabajosEnCurso().push_back(this);
}

TrabajoEnCurso::~TrabajoEnCurso()
{
    auto &v = trabajosEnCurso();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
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
