#include "ui/ComboCodigo.h"

#include "core/DApp.h"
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
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (e->modifiers() & Qt::ControlModifier) {
            if (Codigo() != 0) {
                DespachoTablas::Abre(MarcoLookup::Combo, m_tabla, Codigo());
                carga(); // its name may have changed
            } else if (const int nuevo =
                           DespachoTablas::Nuevo(MarcoLookup::Combo, m_tabla, Anfitrion());
                       nuevo != 0) {
                carga();
                PonCodigo(nuevo);
            }
        } else if (m_selecciona) {
            const int codigo = m_selecciona(Codigo());
            if (codigo != 0)
                PonCodigo(codigo);
        }
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        setCurrentIndex(0);
        return;
    }
    QComboBox::keyPressEvent(e);
}
