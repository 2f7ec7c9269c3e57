/*
 * Helpers for filters on codes and names: they write codes as SQL, join values into a delimited
 * line, look rows up by code or name, open the picker of a table and keep lists of chosen codes.
 * The ListaCodigos functions share one line format, "code=name", in which the first '=' ends the
 * code; Pon writes it and the others read it.
 */
#include "MarcosFiltro.h"

#include "Selecciona.h"
#include "core/Busqueda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/db/Dialect.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <functional>

// A code that reads as a 64-bit integer is written back as a plain number, so "007" becomes 7.
// With comoTexto, or when it is no such number (as "A1"), it becomes a quoted literal and keeps
// its zeros.
QString CodigoSQL(const QString &codigo, bool comoTexto)
{
    if (!comoTexto) {
        bool ok = false;
        const qlonglong n = codigo.toLongLong(&ok);
        if (ok)
            return QString::number(n);
    }
    return db::sql::quoted(codigo);
}

QString TextoDelimitado(const QStringList &items)
{
    QStringList partes;
    for (const QString &item : items) {
        // Items with a space, comma or quote are quoted and their inner quotes doubled: Ana, a b
        // and 5" become Ana,"a b","5""". An empty item leaves nothing between its commas.
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) ||
            item.contains(QLatin1Char('"'))) {
            QString s = item;
            s.replace(QLatin1String("\""), QLatin1String("\"\""));
            partes << QLatin1Char('"') + s + QLatin1Char('"');
        } else {
            partes << item;
        }
    }
    return partes.join(QLatin1Char(','));
}

// A non-zero integer is looked up as an exact code, with no second try by name when it finds
// nothing; other text, "0" included, is searched within the name. Table and field names go into
// the statement as they are, so they must be the program's own identifiers; only the text is
// bound.
db::ResultSet BuscaCodigoNombre(const QString &tabla, const QString &campoCodigo,
                                const QString &campoNombre, const QString &texto, bool comoTexto)
{
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3\n").arg(campoCodigo, campoNombre, tabla);
    bool ok = false;
    const qlonglong numero = texto.toLongLong(&ok);
    db::Params params;
    if (ok && numero != 0) {
        sql += QStringLiteral("WHERE %1 = :codigo").arg(campoCodigo);
        // For a text code "0012" is bound with its zeros, for a numeric one as 12.
        params.append(
            {QStringLiteral("codigo"), comoTexto ? QVariant(texto.trimmed()) : QVariant(numero)});
    } else {
        // The name contains the text: on the word index where the table has one.
        const db::Dialect d = DApp->Base().dialect();
        const QString buscado = TextoBusqueda(texto);
        // Both conditions add their values to the same params, so each gets its own prefix,
        // "texto" or "indice", to keep the names apart.
        const QString condicion =
            LikePalabras(d, ColumnaPalabras(d, campoNombre), db::sql::likeContains(buscado),
                         QStringLiteral("texto"), params);
        const QString acota = AcotaPalabras(DApp->Base(), tabla, {{campoNombre, {buscado}}}, params,
                                            QStringLiteral("indice"));
        // The index condition only narrows the search; the name condition is applied in either
        // case.
        sql += QStringLiteral("WHERE ") +
               (acota.isEmpty() ? condicion : acota + QStringLiteral(" AND ") + condicion);
    }
    return DApp->Base().select(sql, params);
}

bool SeleccionaNombreTabla(const QString &tabla, const QStringList &permitidas, QString &codigo,
                           QString &nombre)
{
    using Selector = std::function<bool(QString &, QString &)>;
    static const QMap<QString, Selector> selectores{
        {QStringLiteral("Compania"), SeleccionaCompaniaNombre},
        {QStringLiteral("Proveedo"), SeleccionaProveedorNombre},
        {QStringLiteral("Subagent"), SeleccionaSubAgenteNombre},
        {QStringLiteral("Cliente"), SeleccionaClienteNombre},
        {QStringLiteral("tblInspector"), SeleccionaInspectorNombre},
        {QStringLiteral("Poblacio"), SeleccionaPoblacionNombre},
        {QStringLiteral("Provinci"), SeleccionaProvinciaNombre},
        {QStringLiteral("Grupo"), SeleccionaGrupoNombre},
        {QStringLiteral("Ramo"), SeleccionaProductoNombre},
        {QStringLiteral("Profesio"), SeleccionaProfesionNombre},
    };
    // The table must be both allowed by the caller and known here; otherwise no picker opens, and
    // codigo and nombre stay as they were.
    if (!permitidas.contains(tabla) || !selectores.contains(tabla))
        return false;
    return selectores.value(tabla)(codigo, nombre);
}

// A mask keeps its separators when nothing is typed, so text without a digit, such as "//", counts
// as empty.
QString TextoMascara(const QLineEdit *edit)
{
    const QString t = edit->text();
    for (const QChar c : t)
        if (c.isDigit())
            return t.trimmed();
    return {};
}

// Losing the focus to another window or to a popup, such as a context menu, does not count as
// leaving, since the focus normally comes back to the control.
bool SaleDelControl(const QEvent *e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent *>(e)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

namespace ListaCodigos {

// "12=Norte=Sur" gives "12"; a line without '=' is a code as a whole.
QString Codigo(const QString &item)
{
    const int igual = item.indexOf(QLatin1Char('='));
    return igual < 0 ? item : item.left(igual);
}

// Compares whole codes, case included, and gives the first matching row or -1.
int Busca(const QListWidget *lista, const QString &codigo)
{
    for (int i = 0; i < lista->count(); ++i)
        if (Codigo(lista->item(i)->text()) == codigo)
            return i;
    return -1;
}

// Inserts after the last line not greater than the new one, which keeps a sorted list sorted. The
// order is that of text, so "10=..." comes before "9=...". Duplicates are not looked for: a caller
// that wants none must ask Busca first.
void Pon(QListWidget *lista, const QString &codigo, const QString &nombre)
{
    const QString texto = codigo + QLatin1Char('=') + nombre;
    int fila = 0;
    while (fila < lista->count() &&
           QString::compare(lista->item(fila)->text(), texto, Qt::CaseInsensitive) <= 0)
        ++fila;
    lista->insertItem(fila, texto);
}

QStringList Items(const QListWidget *lista)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

// Codes in row order, repeated ones included; an empty list gives an empty result.
QStringList Codigos(const QListWidget *lista)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << Codigo(lista->item(i)->text());
    return r;
}

} // namespace ListaCodigos
