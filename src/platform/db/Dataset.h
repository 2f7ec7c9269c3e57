#pragma once
// A dataset: the rows of a table or query, a current record, the edit states and the
// events of the record windows. db::Table and db::Query derive.
//
// A table ordered by an index is a cursor over it: its rows are read in pages by key
// (after the last row read, or before the first) as the code or a grid moves, and only a
// window of them is held. Locate, FindKey and the engine filters that SQL can carry run as
// SQL; RecordCount and RecNo are counted by the database when asked. The rows a grid
// shows (DisplayRowCount, ValueAt) are those of the window. Queries, and tables with
// cached updates, hold all their rows.

#include "Database.h"
#include "Field.h"
#include "platform/sys/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSource;
struct Row;
enum class ChangeKind;

enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields };

enum LocateOption { LocateNone = 0, LocateCaseInsensitive = 1, LocatePartialKey = 2 };
enum FilterOption { FilterNone = 0, FilterCaseInsensitive = 1, FilterNoPartialCompare = 2 };

// Opaque position of a record, valid while the dataset stays open (also once the rows
// around it have been read again: the record is found by its key).
struct Bookmark
{
    qint64 id = -1;
    std::shared_ptr<const QVector<QVariant>> row; // its values when taken
    bool valid() const { return id >= 0; }
};

// The row of another table a lookup field shows: the one whose keyColumn equals this row's
// keyField; its resultColumn is the value. Inactive (no table): a plain calculated field.
struct LookupDef
{
    QString keyField, table, keyColumn, resultColumn;
    bool active() const { return !table.isEmpty(); }
};

// Declaration of a calculated field, filled by OnCalcFields (a lookup field's value before).
struct CalcFieldDef
{
    CalcFieldDef() = default;
    CalcFieldDef(const QString &name, FieldType type = FieldType::String, int size = 0)
        : name(name), type(type), size(size)
    {
    }
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    LookupDef lookup; // see LookupField.h
};

class Dataset
{
public:
    explicit Dataset(Database *db);
    virtual ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    Database *database() const { return m_db; }
    void setDatabase(Database *db); // only while inactive

    // Life cycle.
    void Open();
    void Close();
    bool Active() const { return m_state != DatasetState::Inactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    DatasetState State() const { return m_state; }
    bool Editing() const
    {
        return m_state == DatasetState::Edit || m_state == DatasetState::Insert;
    }
    // Reloads the rows from the database keeping the current record (by key) when it
    // still exists. Pending cached rows stay.
    void Refresh();
    // Reads again, in place, the rows held whose field has one of values (saved elsewhere);
    // a row no longer read goes. False when the dataset cannot read rows so: Refresh then.
    bool RefreshRows(const QString &field, const QVariantList &values);

    // Navigation over the visible rows (range, filter and master link applied).
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const; // of every row, not only the window's
    int RecNo() const;       // 1-based among every row; 0 when empty
    void SetRecNo(int recNo);

    // Rows read per page (at least 2); 0: the default.
    void SetPageSize(int rows);
    int PageSize() const;
    // Whether the rows are read in pages (see above), once open.
    bool Paged() const;

    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark &b) const;
    void GotoBookmark(const Bookmark &b);

    // Fields.
    int FieldCount() const;
    Field &Fields(int i) const;
    Field &FieldByName(const QString &name) const; // throws db::Error when absent
    Field *FindField(const QString &name) const;   // nullptr when absent
    QStringList FieldNames() const;
    // The rows may be changed (open, and written back to a table).
    bool CanModify() const;
    // Whether the record shown (or being edited) is the one of that table and key, as its
    // lock and RecordGone name them; never a new record.
    bool CurrentRecordIs(const QString &table, const QString &key) const;
    // Grids: rows read for display without moving the current record and without events.
    // Rows count from 0; while inserting, the new row shows at its place and the rows after
    // it move down one.
    int DisplayRowCount() const;
    int DisplayCurrentRow() const; // -1 when none
    QVariant ValueAt(int row, const Field &f) const;
    QString DisplayTextAt(int row, const Field &f) const;
    // Moves to a row shown (with the scroll events); false when refused.
    void MoveToDisplayRow(int row);
    // The record number (RecNo) of a row shown.
    int DisplayRecNo(int row) const;
    // Whether more rows can be read after (forward) or before the rows shown; reading them
    // adds them to the rows shown without moving the current record, and answers how many
    // were added (before: at the top).
    bool CanFetchMore(bool forward) const;
    int FetchMore(bool forward);
    // Calculated fields, declared before Open().
    void AddCalcField(const CalcFieldDef &def);

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    // Deletes the current record; without cached updates, throws RecordGone when its row is
    // no longer stored (another session deleted it first).
    void Delete();
    // Reads the current record again (not while editing, nor a row whose changes wait to be
    // written); throws RecordGone when it is gone, or a new record took its key since read.
    void RereadRecord();
    bool Modified() const;
    // A new record with rows added under it in a detail dataset (posted there, or being
    // typed): something of the user's even while its own fields are untouched.
    bool DetailsAdded() const;
    // Post when editing; used before moving away from a record.
    void CheckBrowseMode();

    // Searching. fields: "Codigo" or "Nombre;Apellidos"; values in the same order.
    bool Locate(const QString &fields, const QVariantList &values, int options = LocateNone);
    bool Locate(const QString &field, const QVariant &value, int options = LocateNone);
    // The result fields of the first row matching, without moving; invalid when none.
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues,
                    const QString &resultField) const;

    // Engine filter: "Codigo=12 OR Codigo=15", "Estado = 'A'", "Aux", "not Aux",
    // "Privado = 'false'", "Nif = 'B12*'", with AND, OR, NOT, parentheses, <> < <= > >=.
    // A text ending in '*' matches by prefix; one ending in '\*' matches a literal star
    // ("Clave = '5\*'" is the text "5*"), as do all of them with FilterNoPartialCompare.
    void SetFilter(const QString &expression); // throws db::Error on a malformed text
    QString Filter() const { return m_filterText; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }
    void SetFilterOptions(int options);
    int FilterOptions() const { return m_filterOptions; }
    std::function<bool(Dataset &)> OnFilterRecord; // applied while Filtered()

    // Cached updates: while on, Post and Delete keep the change in memory (visible to
    // navigation and sums) until ApplyUpdates writes them or CancelUpdates drops them.
    void SetCachedUpdates(bool on);
    bool CachedUpdates() const { return m_cachedUpdates; }
    bool UpdatesPending() const;
    void ApplyUpdates(); // in a transaction of its own, or the one in progress
    void CancelUpdates();
    // Applies the pending rows of several datasets (all on one database) in one transaction.
    static void ApplyUpdates(const std::vector<Dataset *> &datasets);

    // Master-detail: the detail shows the rows whose detailFields equal the master's
    // masterFields ("IDCompania" / "Codigo"; several separated by ';'); a new detail row
    // gets them preset. Queries instead take the master's fields as parameters of the
    // same names and reopen.
    void SetMasterSource(DataSource *master, const QString &masterFields,
                         const QString &detailFields);
    DataSource *MasterSource() const;

    // While disabled, data sources are not told of scrolls and changes.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Events (Delphi-style: one handler each; throw db::Abort to abandon silently).
    std::function<void(Dataset &)> OnNewRecord, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
        BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, AfterOpen, BeforeClose, AfterClose, OnStateChange, OnCalcFields;

    // Data sources register themselves.
    void addDataSource(DataSource *ds);
    void removeDataSource(DataSource *ds);

    // Sum of a numeric field over the visible rows (pending rows included).
    Money SumMoney(const QString &field) const;
    double SumFloat(const QString &field) const;

    // Record locks: on by default for tables on shared databases; editing a record
    // locks it until post or cancel.
    void SetLockRecords(bool on) { m_lockRecords = on; }
    bool LockRecords() const { return m_lockRecords; }

    // Tag, as Delphi components carry one.
    int Tag = 0;

protected:
    // Implemented by Table and Query.
    virtual ResultSet fetch() = 0; // the rows to show
    // The rows to show whose field is one of values; false when not supported.
    virtual bool fetchWhereIn(const QString &field, const QVariantList &values, ResultSet *out)
    {
        return false;
    }
    virtual QString updateTableName() const = 0; // empty: read-only
    virtual QStringList keyFields() const = 0;   // identify a row for update/delete
    virtual void sortRows() {}                   // order by the index, for Table
    virtual bool rowInRange(const QVector<QVariant> &row) const { return true; }
    virtual void masterChanged();
    // The declaration of the table written to, when the catalog has it.
    virtual const TableDef *tableDef() const;

    // Paging, for datasets whose order SQL can follow exactly (Table).
    struct PageRequest
    {
        const QVector<QVariant> *from = nullptr; // a row's values; nullptr: from an end
        bool forward = true;                     // in the dataset's order, or backwards
        bool inclusive = false;                  // from's row itself too
        int limit = 0;                           // 0: no limit
        QString where;                           // a further condition, with its values
        Params params;
        int offset = 0; // rows skipped (only without from)
    };
    virtual bool canPage() const { return false; }
    // Rows in the order read (backwards: last first), columns as fetch() gives them.
    virtual ResultSet fetchPage(const PageRequest &) { return {}; }
    // Whether SQL carries every condition of the rows shown (no check left to memory).
    virtual bool sqlExact() const { return false; }
    // Rows the database holds for the dataset; before: only those before that row.
    virtual qint64 countRows(const QVector<QVariant> *before) { return -1; }
    // A column's SQL for comparisons with stored values (text by code point).
    virtual QString columnSql(const QString &field, FieldType type) const;
    // A new row goes to its sorted place (true) or to the end.
    virtual bool keepsSorted() const { return false; }
    // Order of two rows in the dataset's order (<0, 0, >0), for keepsSorted().
    virtual int compareOrder(const QVector<QVariant> &a, const QVector<QVariant> &b) const
    {
        return 0;
    }

    // For Table and Query: the master link and the rows in memory.
    QStringList masterFieldList() const;
    QStringList detailFieldList() const;
    QVariantList masterValues() const; // the master's current values of the link fields
    bool masterActive() const;
    void rebuildVisible();                      // after a change of order, range or link
    void reloadRows();                          // fetch again, keeping pending cached rows
    int columnIndex(const QString &name) const; // in the rows, -1 when absent
    const QVector<QVariant> *currentRow() const;
    int visibleCount() const;
    const QVector<QVariant> &visibleRow(int i) const;
    void moveTo(int visibleIndex); // with BeforeScroll/AfterScroll
    void notifyDataChanged();

    // Whether the master link filters the rows in memory (Table) or sets parameters (Query).
    virtual bool linkFiltersRows() const { return true; }
    // What the rows depend on in the master: when it has not changed, a master event
    // does not read the rows again.
    virtual QVariantList masterSignature() const;
    // Creates or keeps the fields for these result columns (by name).
    void defineFields(const QVector<ColumnInfo> &columns);
    // Paging, for Table.
    // Takes the values of src (a row of a result read with room for the calculated fields).
    std::shared_ptr<Row> makeRow(QVector<QVariant> &src, const ResultSet &rs);
    // Whether rs's values already are what canonicalizeRow makes of them for these columns.
    bool rowsCanonical(const ResultSet &rs) const;
    // The width of a row: result columns, then calculated fields; 0 before the first read.
    int rowWidth() const;
    // The values of a row read as the fields' types hold them, calculated fields empty.
    void canonicalizeRow(QVector<QVariant> &v) const;
    std::shared_ptr<Row> rowFromValues(const QVector<QVariant> &values);
    void adoptColumns(ResultSet &rs);
    ResultSet readPage(const PageRequest &r);
    void loadWindow(bool fromEnd);
    void loadWindowAt(const QVector<QVariant> &row, bool inclusiveForward);
    int extendWindow(bool forward, bool trim);
    void dropRowsBehind();
    void setWindow(std::vector<std::shared_ptr<Row>> rows, bool atStart, bool atEnd);
    bool seekRow(const QString &where, const Params &params,
                 const std::function<bool(const QVector<QVariant> &)> &check,
                 QVector<QVariant> *found);
    void showFound(const QVector<QVariant> &row);
    void showFoundRow(const std::shared_ptr<Row> &row);
    bool windowWhole() const;
    int windowOffset() const;
    void scanAll(const std::function<void(const QVector<QVariant> &)> &f);
    QString keyMatch(const QVector<QVariant> &row, Params &params) const;
    QString matchSql(const QStringList &names, const QVariantList &values, int options,
                     Params &params) const;
    bool filterSql(QString *where, Params *params) const;
    void prepareLink();
    QString keyText(const QVector<QVariant> &values) const;
    const QList<int> &keyColumns() const;

    struct Impl;
    std::unique_ptr<Impl> d;
    Database *m_db;
    DatasetState m_state = DatasetState::Inactive;
    QString m_filterText;
    bool m_filtered = false;
    int m_filterOptions = FilterNone;
    bool m_cachedUpdates = false;
    bool m_lockRecords = true;
    DataSource *m_master = nullptr;
    int m_disableCount = 0;

    friend class Field;
    friend class DataSource;

private:
    void readDisplayRow(int row, const std::function<void()> &read) const;
    void setState(DatasetState s);
    void fieldChanged(Field *f);
    void notifyState();
    void afterScroll();
    void runCalc(QVector<QVariant> &row);
    bool rowVisible(const Row &row);
    void bindFilter();
    QString lockTable() const;
    bool shouldLock() const;
    void releaseLock();
    void checkCanModify() const;
    void rereadRow(Row &row);
    // The stored values of the row's writable columns, read by its key (throws when the
    // record is gone).
    QVector<QVariant> storedValues(const QVector<QVariant> &orig, const QList<int> &cols);
    // Whether the stored record differs from what the row was read as.
    bool storedRowChanged(const Row &row);
    // Whether a write checks that the stored row is still the one read.
    bool checksRowRead() const;
    // The row as read: its key, and (when checked) its other columns as read.
    QString readRowWhere(const QVector<QVariant> &orig, Params &params) const;
    // The stored values of cols of the row with orig's key (held for the transaction when
    // forUpdate); false when none is stored.
    bool readStored(const QVector<QVariant> &orig, const QList<int> &cols,
                    QVector<QVariant> *values, bool forUpdate);
    // What a deletion notes of the row read (Database::noteRowDeleted).
    QByteArray rowFingerprint(const QVector<QVariant> &orig) const;
    // Runs statement ("... %1 ... WHERE %2": the table, the condition) over the row read
    // alone; false when its key holds no row. Throws RecordChanged when another session
    // changed the row since it was read, RecordGone when a new record took its key.
    bool writeReadRow(const QString &statement, const QVector<QVariant> &orig, const Params &params,
                      bool deleting);
    qint64 writeInsert(QVector<QVariant> &values);
    void writeUpdate(const QVector<QVariant> &orig, const QVector<QVariant> &values);
    int writeDelete(const QVector<QVariant> &orig); // the rows deleted
    QString noticeKey(const QVector<QVariant> &values) const;
    void noteWrite(ChangeKind kind, const QVector<QVariant> &values);
    QString keyWhere(const QVector<QVariant> &orig, Params &params) const;
    QList<int> writableColumns() const;
    void finishApply();
    void placePosted(const std::shared_ptr<Row> &row, bool isNew,
                     const QVector<QVariant> &oldValues);
    void noteForRollback(const std::shared_ptr<Row> &row, bool inserted, const QVector<QVariant> &v,
                         const QVector<QVariant> &orig);
    void onMasterEvent();
    quint64 newMasterSerial() const;
    void adoptNewMasterRows();
    void clampCurrent();
};

} // namespace db
