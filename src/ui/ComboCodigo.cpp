#include "ui/ComboCodigo.h"

#include "core/DApp.h"
#include "core/FormInicio.h"
#include "platform/db/Database.h"
#include "ui/DespachoTablas.h"

#include <QKeyEvent>
#include <QSignalBlocker>

TComboCodigo::TComboCodigo(QWidget *parent) : QComboBox(parent)
{
    setMinimumWidth(220);
}

TComboCodigo::TComboCodigo(const QString &tabla, const QString &campoNombre,
                           std::function<int(int)> selecciona, QWidget *parent)
    : TComboCodigo(parent)
{
    Configura(tabla, campoNombre, std::move(selecciona));
}

void TComboCodigo::Configura(const QString &tabla, const QString &campoNombre,
                             std::function<int(int)> selecciona)
{
    m_tabla = tabla;
    m_campoNombre = campoNombre;
    m_selecciona = std::move(selecciona);
    carga();
}

void TComboCodigo::carga()
{
    const int codigo = Codigo();
    {
        const QSignalBlocker bloqueo(this);
        clear();
        addItem(QString(), 0);
        // Listed by name, as the table's name index orders them.
        const QString donde =
            m_condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_condicion;
        const db::ResultSet rs =
            DApp->Base().select(QStringLiteral("SELECT Codigo, %1 FROM %2%3 ORDER BY %1, Codigo")
                                    .arg(m_campoNombre, m_tabla, donde));
        for (const auto &row : rs.rows)
            addItem(row.value(1).toString(), row.value(0).toInt());
        // A restriction narrows the choice, never the value already chosen.
        if (codigo != 0 && findData(codigo) < 0 && !m_condicion.isEmpty()) {
            const db::ResultSet uno = DApp->Base().select(
                QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(m_campoNombre, m_tabla),
                {{QStringLiteral("c"), codigo}});
            if (!uno.rows.isEmpty())
                addItem(uno.rows.first().value(0).toString(), codigo);
        }
    }
    PonCodigo(codigo);
}

void TComboCodigo::Restringe(const QString &condicion)
{
    m_condicion = condicion;
    if (!m_tabla.isEmpty())
        carga();
}

int TComboCodigo::Codigo() const
{
    return currentData().toInt();
}

void TComboCodigo::PonCodigo(int codigo)
{
    const int i = findData(codigo);
    setCurrentIndex(i < 0 ? 0 : i);
}

void TComboCodigo::keyPressEvent(QKeyEvent *e)
{
    TeclasLookup t;
    t.tabla = m_tabla;
    t.selecciona = m_selecciona;
    if (!TeclaLookup(
            e, t, Codigo(), [this](int c) { PonCodigo(c); }, [this] { carga(); }))
        QComboBox::keyPressEvent(e);
}

bool TeclaLookup(QKeyEvent *e, const TeclasLookup &t, int codigo,
                 const std::function<void(int)> &pon, const std::function<void()> &recarga)
{
    const int k = e->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (e->modifiers() & Qt::ControlModifier) {
            // The entity's own window first; when it is refused nothing opens.
            if (!t.accion.isEmpty() && FormInicio && !FormInicio->EjecutaAccion(t.accion))
                return true;
            if (codigo != 0) {
                if (t.abre)
                    t.abre(codigo);
                else
                    DespachoTablas::Abre(MarcoLookup::Combo, t.tabla, codigo);
                recarga(); // its name may have changed
            } else if (const int nuevo = t.nuevo ? t.nuevo()
                                                 : DespachoTablas::Nuevo(MarcoLookup::Combo,
                                                                         t.tabla, Anfitrion());
                       nuevo != 0) {
                recarga();
                pon(nuevo);
            }
        } else if (t.selecciona) {
            if (const int elegido = t.selecciona(codigo); elegido != 0)
                pon(elegido);
        }
        return true;
    }
    if (k == Qt::Key_Escape && t.escape) {
        pon(0);
        return true;
    }
    if (k == Qt::Key_End && t.ultimo && e->modifiers() == Qt::NoModifier) {
        const int ultimo =
            DApp->Base().scalar(QStringLiteral("SELECT MAX(Codigo) FROM %1").arg(t.tabla)).toInt();
        if (ultimo > 0)
            pon(ultimo);
        return true;
    }
    return false;
}
