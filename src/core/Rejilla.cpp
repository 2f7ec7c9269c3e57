/*
 * Measures, exports and reopens the data shown in grids. AjustaColumnas and ExportaRejilla walk
 * the dataset itself, since field texts are read from its current row; its controls are off
 * meanwhile, and after a full walk a bookmark brings the cursor back. RefrescaConsulta and
 * CambiaCondicionConsulta both go through reabre, which closes the query, lets them change a
 * parameter or a line of SQL, opens it and looks for the former row by its integer key.
 */
#include "Rejilla.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/sys/Cp1252.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/HourglassGuard.h"

#include <QFontMetrics>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

namespace {

// Keeps the dataset's controls off for the life of a scope.
class ControlesApagados
{
public:
    explicit ControlesApagados(db::Dataset &ds) : m_ds(ds) { m_ds.DisableControls(); }
    // Runs on exceptions too, so an error during a walk cannot leave the controls off.
    ~ControlesApagados() { m_ds.EnableControls(); }
    ControlesApagados(const ControlesApagados &) = delete;
    ControlesApagados &operator=(const ControlesApagados &) = delete;

private:
    db::Dataset &m_ds;
};

QString entreComillas(const QString &valor)
{
    QString s = valor;
    // Quotes inside are doubled: Bar "Sol" is written as "Bar ""Sol""".
    s.replace('"', QLatin1String("\"\""));
    return '"' + s + '"';
}

// The columns the grid shows, with their fields (nullptr when the field is missing).
QList<int> columnasVisibles(const ui::DBGrid &rejilla)
{
    QList<int> out;
    const int n = rejilla.datasetModel()->columnCount();
    for (int i = 0; i < n; ++i)
        if (!rejilla.isColumnHidden(i))
            out.append(i);
    return out;
}

QString lineaExportada(const ui::DBGrid &rejilla, const QList<int> &columnas, bool vaciaND)
{
    QStringList valores;
    for (int c : columnas) {
        const db::Field *f = rejilla.datasetModel()->columnField(c);
        // A column without a field still gives an empty value, so the later ones stay under their
        // titles.
        QString v = f ? ui::fieldEditText(*f) : QString();
        if (vaciaND && v == QLatin1String("N/D"))
            v.clear();
        valores << entreComillas(v);
    }
    return valores.join(';');
}

void reabre(db::Query &consulta, const QString &campoClave, const std::function<void()> &cambia)
{
    ui::HourglassGuard reloj;
    const bool hayFila = consulta.Active() && !consulta.IsEmpty();
    // Read before Close, while the current row can still be asked for its key.
    const int clave = hayFila ? consulta.FieldByName(campoClave).AsInteger() : 0;
    // Destroyed on return, so the controls come back once the row has been found again.
    ControlesApagados apagados(consulta);
    consulta.Close();
    cambia();
    consulta.Open();
    // Falls to the first row when there was none before or the new result no longer holds the key.
    if (!hayFila || !consulta.Locate(campoClave, clave))
        consulta.First();
}

} // namespace

void AjustaColumnas(ui::DBGrid &rejilla, int filas)
{
    ui::DatasetModel *modelo = rejilla.datasetModel();
    db::Dataset *ds = modelo->dataset();
    if (!ds || !ds->Active())
        return;
    const QFontMetrics fm(rejilla.font());
    const int n = modelo->columnCount();
    QVector<int> anchos(n, 0);
    // The field name sets the least width; columns without a field stay at 0 and are passed over
    // at the end.
    for (int c = 0; c < n; ++c)
        if (const db::Field *f = modelo->columnField(c))
            anchos[c] = fm.horizontalAdvance(f->FieldName()) + 10;
    {
        const db::Bookmark marca = ds->GetBookmark();
        ControlesApagados apagados(*ds);
        ds->First();
        // filas caps the rows measured and 0 measures them all: with 50, a table of 1000 rows
        // stops after 50.
        for (int medidas = 0; !ds->Eof() && (filas == 0 || medidas < filas); ++medidas) {
            for (int c = 0; c < n; ++c)
                if (const db::Field *f = modelo->columnField(c))
                    anchos[c] =
                        std::max(anchos[c], fm.horizontalAdvance(f->DisplayText().trimmed()) + 10);
            ds->Next();
        }
        if (marca.valid() && ds->BookmarkValid(marca))
            ds->GotoBookmark(marca);
    }
    for (int c = 0; c < n; ++c)
        if (anchos[c] > 0)
            rejilla.setColumnWidth(c, anchos[c]);
}

void ExportaRejilla(ui::DBGrid &rejilla, const QString &archivo)
{
    ui::DatasetModel *modelo = rejilla.datasetModel();
    db::Dataset *ds = modelo->dataset();
    const QList<int> columnas = columnasVisibles(rejilla);
    QStringList lineas;
    QStringList titulos;
    for (int c : columnas)
        titulos << entreComillas(modelo->headerData(c, Qt::Horizontal).toString());
    lineas << titulos.join(';');
    if (ds && ds->Active()) {
        // A single-selection grid only highlights its current row: nothing is "selected".
        const bool multiple = rejilla.selectionMode() == QAbstractItemView::MultiSelection ||
                              rejilla.selectionMode() == QAbstractItemView::ExtendedSelection;
        const QList<int> seleccion = multiple ? rejilla.selectedRecNos() : QList<int>();
        ControlesApagados apagados(*ds);
        // With no selection the whole dataset is written and "N/D" is blanked; chosen rows keep
        // "N/D" as shown.
        if (seleccion.isEmpty()) {
            const db::Bookmark marca = ds->GetBookmark();
            for (ds->First(); !ds->Eof(); ds->Next())
                lineas << lineaExportada(rejilla, columnas, true);
            if (marca.valid() && ds->BookmarkValid(marca))
                ds->GotoBookmark(marca);
        } else {
            for (int recNo : seleccion) {
                ds->SetRecNo(recNo);
                lineas << lineaExportada(rejilla, columnas, false);
            }
        }
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure leaves
    // an existing file as it was.
    QSaveFile f(archivo);
    QByteArray datos;
    for (const QString &l : std::as_const(lineas))
        datos += sys::toCp1252(l) + "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit())
        throw db::Error(QString::fromUtf8("No se ha podido escribir el archivo %1.").arg(archivo));
}

void RefrescaConsulta(db::Query &consulta, const QString &campoClave, int id)
{
    reabre(consulta, campoClave, [&] {
        // 0 reopens with the ID the query already has.
        if (id != 0)
            consulta.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    });
}

void CambiaCondicionConsulta(db::Query &consulta, const QString &campoClave, const QString &linea)
{
    reabre(consulta, campoClave, [&] {
        QStringList &sql = consulta.SQL();
        // The condition lives in the third line (index 2), so shorter texts are padded first. An
        // empty linea removes the condition and keeps the line's place.
        while (sql.size() < 3)
            sql.append(QString());
        sql[2] = linea;
    });
}

QString PideArchivoCsv(QWidget *padre)
{
    return ui::PideArchivoGuardar(padre, QStringLiteral("Exportar a fichero CSV"),
                                  {QStringLiteral("Formato CSV (*.csv)")}, QString(),
                                  QStringLiteral("csv"));
}
