#pragma once
// Internal state of a dataset shared by Dataset, Table and Query: the rows in memory,
// the visible subset, the edit buffer and the master link.

#include "DataSource.h"
#include "Dataset.h"
#include "FilterExpr.h"
#include "LookupField.h"

#include <QMetaObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

namespace db {

// One row in memory with its pending cached change, if any.
struct Row
{
    enum Status { Clean, Modified, Inserted, Deleted };
    qint64 id = 0;
    QVector<QVariant> v;    // current values: result columns, then calculated fields
    QVector<QVariant> orig; // the values in the database (key of a pending update/delete)
    Status status = Clean;
    qint64 seq = 0; // order of the pending change
    // Posted here while a range was set: stays in view, in or out of the range, until the
    // rows are read again.
    bool pinned = false;
    // Inserted inside a transaction of the caller's still in progress: a rollback of it
    // takes the row out.
    bool txNew = false;
    // Added while its master was a new record not yet saved: that record's serial. It
    // takes the master's key when the master is saved, and goes when it is given up.
    quint64 newMaster = 0;
};
using RowPtr = std::shared_ptr<Row>;

// Rows a dataset walking through many rows has let go, kept to be filled again: without them
// every page read allocates what the page dropped before it has just freed, a row at a time.
struct SpareRows
{
    std::vector<RowPtr> rows;              // held by nothing else, values taken out
    std::vector<QVector<QVariant>> values; // each detached, every value empty
    // Width empty values: spare ones, or new.
    QVector<QVariant> takeValues(int width);
    // A row as new: a spare one, or new.
    RowPtr takeRow();
    void clear()
    {
        rows.clear();
        values.clear();
    }
};

// While one is alive, the rows Database::select reads on this thread are made in the values
// of spare (those of the width asked for) before new ones are allocated.
class SpareRowsInUse
{
public:
    explicit SpareRowsInUse(SpareRows &spare);
    ~SpareRowsInUse();
    SpareRowsInUse(const SpareRowsInUse &) = delete;
    SpareRowsInUse &operator=(const SpareRowsInUse &) = delete;

private:
    SpareRows *m_before;
};
// A row of width empty values: one of the spare rows in use, or a new one.
QVector<QVariant> spareOrNewRow(int width);

struct Dataset::Impl
{
    QVector<ColumnInfo> columns; // result columns, hidden ones included
    int columnsVersion = 0;      // changes whenever columns does
    std::vector<std::unique_ptr<Field>> fields;
    // The columns a statement's rows were last read canonical for (ResultSet::canonicalFor),
    // the columnsVersion it was compared with, and whether the rows are taken as read.
    mutable QVector<ColumnInfo> canonicalSeen;
    mutable int canonicalSeenVersion = -1;
    mutable bool canonicalTaken = false;
    QList<int> keyCols; // columns of the key, cached
    bool keyColsValid = false;
    std::vector<CalcFieldDef> calcDefs;
    // The rows read carry the lookups' values in their slots (a table's own statement), and
    // runCalc is at a row just read.
    bool lookupsInRows = false;
    bool calcOfRead = false;
    // The field whose change runs the calculated fields again: lookups by other keys keep
    // what they hold.
    const Field *calcChanged = nullptr;
    size_t selectCalcs = 0; // the calculated fields of the select list a table keeps
    // The INSERT of the table written to, for columnsVersion: [0] every column, [1] without
    // the generated one (left to the database).
    int insertVersion = -1;
    QString insertTable, insertGenerated;
    int insertGeneratedCol = -1;
    QList<int> insertCols;
    QString insertSql[2];

    std::vector<RowPtr> rows; // all rows in memory, in order
    SpareRows spare;          // rows let go by a walk, to be read into again
    std::vector<Row *> vis;   // the rows shown (range, link, filter)
    int cur = -1;
    bool bof = true, eof = true;
    qint64 nextId = 1, nextSeq = 1;

    // Editing.
    QVector<QVariant> buf;
    QVector<QVariant> editOld;
    Row *editRow = nullptr; // nullptr while inserting
    int insertAt = -1;      // visible position of a row being inserted
    bool modified = false;
    QString lockedKey; // record lock held, empty when none
    QString lockedTable;
    // A save refused because another session changed the record while this one had no
    // connection: cancelling the edit shows the record as it is stored now.
    bool rereadAtCancel = false;

    // Rows read by fields while filtering or calculating instead of the current one.
    const QVector<QVariant> *evalRow = nullptr;
    QVector<QVariant> *calcTarget = nullptr;

    std::unique_ptr<FilterExpr> filter;
    bool filterBound = false;

    // Rows written inside a transaction of the caller's: how they were before it, so that
    // a rollback of that transaction puts them back. An inserted row keeps only its key
    // (in v; every value when there is no key), which takes it out again wherever it is
    // by then: the window may have dropped it and read it anew.
    struct Undo
    {
        RowPtr row; // nullptr for an inserted row
        bool inserted = false;
        QVector<QVariant> v, orig;
    };
    std::deque<Undo> txUndo; // grows by blocks: a batch of inserts never moves what it holds
    std::unordered_set<const Row *> txUndoRows; // the changed rows (not the inserted ones)

    // Paging: the rows held are a window of the whole; the first and last rows read from
    // the database bound it.
    bool paged = false;
    bool atStart = true, atEnd = true;
    QVector<QVariant> loRow, hiRow;
    mutable int offset = 0;    // visible rows before the window; -1: not known yet
    mutable qint64 count = -1; // visible rows in all; -1: not counted yet
    int pageSize = 0;
    // Pages read one after another by code walking the rows one way (MoveBy): each bigger,
    // so that a whole read takes few statements and a short walk holds little.
    int walk = 0;
    bool walkForward = true;
    // The result columns a table last described, as read (held, so that their data is not
    // freed and its address taken by others) and as described.
    QVector<ColumnInfo> describedIn, describedOut;
    const TableDef *describedDef = nullptr;

    std::vector<DataSource *> sources;
    // Lets a pending undo (rows applied inside a transaction that later fails) know that
    // the dataset is gone.
    std::shared_ptr<char> alive = std::make_shared<char>();
    bool notifyPending = false, statePending = false;

    // Master link.
    QPointer<DataSource> master;
    QStringList masterFields, detailFields;
    std::vector<QMetaObject::Connection> masterConnections;
    bool inMasterChange = false;
    QVariantList loadedLink; // the master's values the rows were read for
    bool linkLoaded = false;
    // Link columns and values while the visible rows are rebuilt.
    QList<int> linkCols;
    QVariantList linkValues;
    bool linkNone = false;
    quint64 linkNew = 0; // showing the rows added under the master's new record of this serial
    // Master side: the serial of the record being inserted, of the last new record saved,
    // and of the last one given up.
    quint64 insertSerial = 0, postedSerial = 0, cancelledSerial = 0;

    void disconnectMaster()
    {
        for (auto &c : masterConnections)
            QObject::disconnect(c);
        masterConnections.clear();
    }
};

// Canonical value of a field type for writing to the database (booleans as 0/1,
// dates as ISO text in SQLite).
QVariant toDbValue(Dialect dialect, FieldType type, const QVariant &v);

// A column of a keyset condition: its SQL, the value of the row read from, the direction it
// is read in and whether its nulls come first in that direction.
struct KeysetColumn
{
    QString sql;
    QVariant v;
    bool asc = true, nullsFirst = true;
};
// The rows after (inclusive: or at) the one whose values the columns hold, in their order:
// later on the first column, or equal on it and later on the next, and so on.
QString keysetCondition(const std::vector<KeysetColumn> &cols, bool inclusive, Params &params);

} // namespace db
