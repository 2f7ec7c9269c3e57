/*
 * Runs a document list: a subclass hands Lee a statement, and its rows go both into Filas and into
 * the grid at the same index. Fila turns the grid's current row into an index of Filas, and
 * EliminaActual uses it to find the document to delete. Acciones, supplied by the subclass, runs
 * at the end of each Lee so that the buttons match the new current row. The grid must stay
 * unsorted, since sorting it would break the match with Filas.
 */
#include "ListaArchivex.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

TListaArchivex::TListaArchivex(const QStringList &columnas, QWidget *parent) : QWidget(parent)
{
    Grid = new QTableWidget(0, int(columnas.size()));
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(columnas);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
}

int TListaArchivex::Fila() const
{
    const int f = Grid->currentRow();
    return f >= 0 && f < Filas.size() ? f : -1;
}

QPushButton *TListaArchivex::boton(const char *nombre, const char *texto, const char *pista)
{
    auto *b = new QPushButton(QString::fromUtf8(texto));
    b->setObjectName(QString::fromLatin1(nombre));
    if (*pista)
        b->setToolTip(QString::fromUtf8(pista));
    return b;
}

// Neither calls Acciones nor touches FechaLista, so the caller refreshes the buttons itself.
void TListaArchivex::Vacia()
{
    Filas.clear();
    Resultado = {};
    Grid->setRowCount(0);
}

void TListaArchivex::Lee(const QString &sql, const db::Params &params)
{
    // Taken before the rows are replaced, because Fila depends on the old Filas.
    const int previa = Fila();
    Resultado = DApp->Base().select(sql, params);
    const db::ResultSet &rs = Resultado;
    FechaLista = QDateTime::currentDateTime();
    auto columna = [&](const char *n) { return rs.columnIndex(QString::fromLatin1(n)); };
    const int cId = columna("IDDocumento"), cFecha = columna("FechaHora"),
              cEnlace = columna("IDDocumentoEnlace"), cIdEnlace = columna("IDEnlace");
    Filas.clear();
    // Keeps current-cell signals from reaching listeners while rows are half filled.
    QSignalBlocker b(Grid);
    Grid->setRowCount(int(rs.rows.size()));
    int f = 0;
    for (const auto &r : rs.rows) {
        Documento d;
        d.id = r.value(cId).toInt();
        d.fechaHora = r.value(cFecha).toDateTime();
        d.enlace = cEnlace >= 0 ? r.value(cEnlace).toInt() : 0;
        d.idEnlace = cIdEnlace >= 0 ? r.value(cIdEnlace).toInt() : 0;
        Filas << d;
        // Statement columns beyond the grid's titles are not shown but stay in Resultado: 4 titles
        // and 6 columns leave two there.
        for (int c = 0; c < Grid->columnCount() && c < r.size(); ++c) {
            const QVariant v = r.value(c);
            const bool fecha = c == cFecha;
            const bool numero =
                !fecha && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong);
            auto *it = new QTableWidgetItem(
                fecha ? d.fechaHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : v.toString());
            if (numero)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(f, c, it);
        }
        ++f;
    }
    b.unblock();
    // With previa 4 and 3 rows left, row 2 is chosen; with previa -1, row 0. An empty list is
    // skipped because clamp needs its upper bound not below the lower.
    if (!Filas.isEmpty())
        Grid->setCurrentCell(std::clamp(previa, 0, int(Filas.size()) - 1), 0);
    Acciones();
}

// The list is not read again here; after true the caller does that.
bool TListaArchivex::EliminaActual()
{
    const int f = Fila();
    if (f < 0 || !ui::confirm(QStringLiteral("¿Eliminar documento seleccionado?"), this))
        return false;
    return ui::guarded(
        this, [&] { EliminaDocumento(DApp->Base(), Filas[f].id, Filas[f].fechaHora.date()); });
}
