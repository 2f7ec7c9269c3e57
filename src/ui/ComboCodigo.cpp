/*
 * Fills a combo box with the rows of one table and keeps the chosen row's code as the entry's item
 * data, so the current index is the only record of the choice. It works in two modes, told apart
 * by m_filas: at 0 carga lists the whole table, above 0 the box holds just the blank entry and the
 * chosen row, and busca queries the table as the user types. In both modes entry 0 is blank with
 * code 0. Keys go through TeclaLookup, which knows the box only by the callbacks it is given, so
 * other controls can use it too.
 */
#include "ui/ComboCodigo.h"

#include "core/Anfitrion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/ui/ErrorReport.h"
#include "ui/DespachoTablas.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>

TComboCodigo::TComboCodigo(QWidget *parent) : QComboBox(parent)
{
    setMinimumWidth(220);
}

// With a table name given, the rows are read during construction, so DApp's database must be
// usable by then.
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
    // Read before clear(), which discards the item data the code lives in; PonCodigo puts it back
    // at the end.
    const int codigo = Codigo();
    {
        // Listeners would otherwise see the choice drop to blank and return on each reload.
        const QSignalBlocker bloqueo(this);
        clear();
        addItem(QString(), 0);
        if (m_tabla.isEmpty())
            return;
        // Listed by name, as the table's name index orders them.
        if (m_filas == 0) {
            const db::ResultSet rs = DApp->Base().select(
                QStringLiteral("SELECT Codigo, %1 FROM %2%3 ORDER BY %1, Codigo")
                    .arg(m_campoNombre, m_tabla, donde(QStringLiteral(" WHERE "))));
            for (const auto &row : rs.rows)
                addItem(row.value(1).toString(), row.value(0).toInt());
        }
        // A restriction narrows the choice, never the value already chosen; a box that looks
        // its rows up holds the chosen one alone.
        if (codigo != 0 && findData(codigo) < 0 && (m_filas > 0 || !m_condicion.isEmpty())) {
            const db::ResultSet uno = DApp->Base().select(
                QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(m_campoNombre, m_tabla),
                {{QStringLiteral("c"), codigo}});
            if (!uno.rows.isEmpty())
                addItem(uno.rows.first().value(0).toString(), codigo);
        }
    }
    // If the table no longer has the code, no entry carries it and the box ends on the blank one.
    PonCodigo(codigo);
}

QString TComboCodigo::donde(const QString &y) const
{
    // The parentheses keep an Or inside the condition from escaping the search. Without them,
    // "name LIKE x AND Estado='A' Or Estado='M'" would offer every M row, whatever its name.
    return m_condicion.isEmpty() ? QString()
                                 : y + QLatin1Char('(') + m_condicion + QLatin1Char(')');
}

void TComboCodigo::Restringe(const QString &condicion)
{
    // Stored even when no table is set yet; the carga that Configura runs later applies it.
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
    // In look-up mode a code not held is normal, so its name is read by key and the row swapped
    // in. In a full list an unknown code simply selects the blank entry.
    if (i < 0 && codigo != 0 && m_filas > 0 && !m_tabla.isEmpty()) {
        const db::ResultSet uno = DApp->Base().select(
            QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(m_campoNombre, m_tabla),
            {{QStringLiteral("c"), codigo}});
        elige(uno.rows.isEmpty() ? 0 : codigo,
              uno.rows.isEmpty() ? QString() : uno.rows.first().value(0).toString());
        return;
    }
    setCurrentIndex(i < 0 ? 0 : i);
}

void TComboCodigo::BuscaAlEscribir(int filas)
{
    // At least 1, because 0 would mean the fully listed mode: a call with 0 gives one suggestion.
    m_filas = qMax(1, filas);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // it would complete from the one row held
    m_sugerencias = new QStandardItemModel(this);
    m_completa = new QCompleter(m_sugerencias, this);
    // The model already holds just the matches from the query, so the completer must show them as
    // they are and not filter again.
    m_completa->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completa->setMaxVisibleItems(m_filas);
    m_completa->setWidget(this);
    connect(m_completa, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &i) {
                // The popup hands the Enter that picked a row on to the box: that one is
                // not a request for the pick list.
                m_elegidoConTecla = true;
                // A pick by mouse has no Enter after it. Clearing the flag on the next turn of the
                // event loop keeps it from swallowing a later, genuine Enter.
                QTimer::singleShot(0, this, [this] { m_elegidoConTecla = false; });
                elige(i.data(Qt::UserRole).toInt(), i.data(Qt::DisplayRole).toString());
            });
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &t) { ui::guarded(this, [&] { alEscribir(t); }); });
    carga();
}

QList<QPair<int, QString>> TComboCodigo::Sugerencias() const
{
    QList<QPair<int, QString>> out;
    for (int i = 0; m_sugerencias && i < m_sugerencias->rowCount(); ++i)
        out << qMakePair(m_sugerencias->item(i)->data(Qt::UserRole).toInt(),
                         m_sugerencias->item(i)->text());
    return out;
}

// The first rows whose name starts with the text, by name; the text is bound, taken
// literally.
QList<QPair<int, QString>> TComboCodigo::busca(const QString &texto, int filas) const
{
    // Both sides are upper-cased, so "gar" finds "Garcia". The arguments are replaced in one pass,
    // so a %1 inside the condition is left alone.
    const QString sql =
        QStringLiteral("SELECT Codigo, %1 FROM %2 WHERE %3%4 ORDER BY %1, Codigo LIMIT %5")
            .arg(m_campoNombre, m_tabla,
                 db::sql::like(db::sql::upper(m_campoNombre), QStringLiteral("t")),
                 donde(QStringLiteral(" AND ")), QString::number(filas));
    const db::ResultSet rs =
        DApp->Base().select(sql, {{QStringLiteral("t"), db::sql::likePrefix(texto.toUpper())}});
    QList<QPair<int, QString>> out;
    for (const auto &row : rs.rows)
        out << qMakePair(row.value(0).toInt(), row.value(1).toString());
    return out;
}

void TComboCodigo::alEscribir(const QString &texto)
{
    if (Codigo() != 0) {
        // The text no longer names the chosen row.
        const int pos = lineEdit()->cursorPosition();
        // Choosing the blank entry also empties the line edit, hence the saved text and cursor.
        // Deleting the last letter of a chosen "Garcia" leaves code 0 and "Garci" still typed.
        // setText does not emit textEdited, so this slot is not entered again.
        setCurrentIndex(0);
        lineEdit()->setText(texto);
        lineEdit()->setCursorPosition(pos);
    }
    m_sugerencias->clear();
    if (!texto.trimmed().isEmpty())
        for (const auto &[codigo, nombre] : busca(texto, m_filas)) {
            auto *item = new QStandardItem(nombre);
            item->setData(codigo, Qt::UserRole);
            m_sugerencias->appendRow(item);
        }
    if (m_sugerencias->rowCount() > 0)
        m_completa->complete();
    else
        m_completa->popup()->hide();
}

// The box holds the empty row and the chosen one.
void TComboCodigo::elige(int codigo, const QString &nombre)
{
    {
        // Swapping the rows is silent; the index is set after the block ends, so that change can
        // be signalled.
        const QSignalBlocker bloqueo(this);
        while (count() > 1)
            removeItem(count() - 1);
        if (codigo != 0)
            addItem(nombre, codigo);
    }
    setCurrentIndex(codigo != 0 ? 1 : 0);
}

void TComboCodigo::focusOutEvent(QFocusEvent *e)
{
    // Focus lost to a popup, such as the suggestion list, does not mean the user has left the box.
    if (m_filas > 0 && e->reason() != Qt::PopupFocusReason && Codigo() == 0 &&
        !currentText().trimmed().isEmpty())
        ui::guarded(this, [&] {
            // Two rows are enough to tell a unique match from an ambiguous one. With two names
            // starting with "Gar" nothing is chosen and the code stays 0.
            const QList<QPair<int, QString>> filas = busca(currentText(), 2);
            if (filas.size() == 1)
                elige(filas.first().first, filas.first().second);
        });
    QComboBox::focusOutEvent(e);
}

void TComboCodigo::keyPressEvent(QKeyEvent *e)
{
    // The popup hands the Enter that picked a row on to the box: that one is not a request
    // for the pick list.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_elegidoConTecla) {
        m_elegidoConTecla = false;
        return;
    }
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
            if (!t.accion.isEmpty() && AnfitrionActual() &&
                !AnfitrionActual()->EjecutaAccion(t.accion))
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
                // Must come before pon: in a fully listed TComboCodigo the new code is not among
                // the entries until the reload, and PonCodigo would fall to the blank one.
                recarga();
                pon(nuevo);
            }
        } else if (t.selecciona) {
            // A result of 0 leaves the current choice as it was.
            if (const int elegido = t.selecciona(codigo); elegido != 0)
                pon(elegido);
        }
        // Enter is taken even when nothing was opened or chosen, so it does not reach the base
        // class.
        return true;
    }
    if (k == Qt::Key_Escape && t.escape) {
        pon(0);
        return true;
    }
    if (k == Qt::Key_End && t.ultimo && e->modifiers() == Qt::NoModifier) {
        // On an empty table MAX gives NULL, which reads as 0, and the choice stays; the key is
        // still taken.
        const int ultimo =
            DApp->Base().scalar(QStringLiteral("SELECT MAX(Codigo) FROM %1").arg(t.tabla)).toInt();
        if (ultimo > 0)
            pon(ultimo);
        return true;
    }
    return false;
}
