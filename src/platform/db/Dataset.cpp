/*
 * Holds the rows of a table or query in memory and moves a cursor over them, with filtering,
 * searching, editing, delayed writes and master-detail links. Rows live in d->rows; d->vis holds
 * plain pointers to those that pass the range, link and filter tests, and d->cur is an index into
 * d->vis, so a change to d->rows must be followed by a change to d->vis before the cursor is used.
 * Rows read pass through adoptColumns(), canonicalizeRow() and runCalc(). An edit works on a copy
 * in d->buf, which Post() writes at once inside a transaction or leaves pending for
 * ApplyUpdates(). When paged, d->rows is a window on the whole order, bounded by loRow and hiRow,
 * and atStart and atEnd tell whether it reaches the ends.
 */
#include "Dataset.h"

#include "ChangeNotices.h"
#include "DataSource.h"
#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"
#include "SqlHelpers.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <utility>

namespace db {

namespace {

// A column of this name keeps its slot in d->columns and in the rows, but gets no Field and is
// left out of writableColumns(). A field's place among the fields can therefore differ from its
// column number m_col.
const QString kRowId = QString::fromLatin1(kRowIdColumn);

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// NULL equals only NULL here, unlike in SQL, so two empty values count as unchanged when an update
// looks for the columns to write.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    // One double is enough to compare both as doubles: integer 5 and real 5.0 are the same value.
    // The comparison is exact, with no tolerance.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Text of the RecordGone errors raised here, save for an UPDATE that matched no row, which has its
// own.
const QString kGone = QStringLiteral("El registro ya no existe: otro usuario lo ha borrado.");

// A blank of a stored row: NULL, or an empty text that another statement wrote.
bool blankValue(const QVariant &v)
{
    return isNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Whether a stored value is still the one read: an empty text and NULL are one blank.
bool sameStored(const QVariant &a, const QVariant &b)
{
    // A blank on either side settles it: blank against blank is unchanged, blank against 'x' is a
    // change. Only two values that both hold something reach sameValue(), which would tell NULL
    // from an empty text.
    return blankValue(a) ? blankValue(b) : !blankValue(b) && sameValue(a, b);
}

// Whether a column's rows hold a real number: SQLite gives an expression such as
// COALESCE(Importe, 0) an integer in some rows and a real in others.
bool holdsReal(const QVector<QVector<QVariant>> &rows, int col)
{
    // value() gives an invalid QVariant for a row too short to have the column, so such a row
    // counts as holding no real.
    return std::any_of(rows.cbegin(), rows.cend(), [col](const QVector<QVariant> &r) {
        const int id = r.value(col).typeId();
        return id == QMetaType::Double || id == QMetaType::Float;
    });
}

// The type of a column the database declares none for (SQLite's expressions), told by the
// first value read; none while every row read held none: a column whose blanks sort first
// would otherwise be taken for text, and its numbers bound and compared as text. A column
// whose integers come with reals is real, or the reals would be rounded.
FieldType guessType(const QVector<QVector<QVariant>> &rows, int col)
{
    // The first value that is not NULL decides. With NULL, 3 and 2.5 in the column, 3 is met
    // first, holdsReal() then finds 2.5, and the answer is Float.
    for (const auto &r : rows) {
        const QVariant &v = r.value(col);
        if (isNull(v))
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
            return holdsReal(rows, col) ? FieldType::Float : FieldType::Integer;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return holdsReal(rows, col) ? FieldType::Float : FieldType::LargeInt;
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldType::Float;
        case QMetaType::Bool:
            return FieldType::Boolean;
        case QMetaType::QDate:
            return FieldType::Date;
        case QMetaType::QDateTime:
            return FieldType::DateTime;
        case QMetaType::QTime:
            return FieldType::Time;
        case QMetaType::QByteArray:
            return FieldType::Blob;
        // Whatever type is not listed above is treated as text.
        default:
            return FieldType::String;
        }
    }
    // Unknown leaves the question open: adoptColumns() guesses again at the next read, which may
    // bring a value.
    return FieldType::Unknown;
}

// Whether a value looked for is compared with a column's as text: the column's is text, or
// not known and the value looked for is.
bool textMatch(FieldType type, const QVariant &wanted)
{
    // matchSql() and valueMatches() both ask here, so a search made by the database and one made
    // in memory treat a column in the same way.
    return type == FieldType::String || type == FieldType::Memo ||
           (type == FieldType::Unknown && wanted.typeId() == QMetaType::QString);
}

// Writes a value as text so that keys can be compared as strings whatever type carried them. NULL
// gives an empty text, true gives "1" as the integer 1 does, and a date and time is cut to whole
// seconds.
QString valueKeyText(const QVariant &v)
{
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Fifteen significant digits drop the last noise of a double: 0.30000000000000004 and 0.3
        // both give "0.3" and name the same row.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Runs a handler; an empty std::function is skipped.
void fire(const std::function<void(Dataset &)> &h, Dataset &ds)
{
    if (h)
        h(ds);
}

// While the calculated fields of a row just read are filled.
struct DeLectura
{
    // Refers to d->calcOfRead. The destructor clears it even when runCalc() throws, and clears it
    // rather than putting back an earlier value, so two of these scopes must not be nested.
    bool &on;
    explicit DeLectura(bool &b) : on(b) { on = true; }
    ~DeLectura() { on = false; }
    DeLectura(const DeLectura &) = delete;
    DeLectura &operator=(const DeLectura &) = delete;
};

} // namespace

// Makes the form in which a value is bound to a statement. Booleans go as 1 or 0 in both dialects;
// dates and times go as text to SQLite, so that 5 March 2024 at 14:07 is bound as "2024-03-05
// 14:07:00", and as native values elsewhere.
QVariant toDbValue(Dialect dialect, FieldType type, const QVariant &input)
{
    if (isNull(input))
        return {};
    // With no known type there is nothing to convert to, so the value keeps the type it came with
    // and only the switch below acts on it.
    QVariant v = type == FieldType::Unknown ? input : canonicalValue(type, input);
    // The conversion itself may end in a null, which has to be bound as NULL like one that came in
    // null.
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        if (dialect == Dialect::SQLite)
            return isoDateText(*static_cast<const QDate *>(v.constData()));
        return v;
    case QMetaType::QDateTime:
        if (dialect == Dialect::SQLite)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v;
    case QMetaType::QTime:
        if (dialect == Dialect::SQLite)
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        return v;
    default:
        return v;
    }
}

// The database is only remembered here. The dataset registers with it at the end of a successful
// load in Open() and leaves it in Close().
Dataset::Dataset(Database *db) : d(std::make_unique<Impl>()), m_db(db) {}

Dataset::~Dataset()
{
    // No handler runs while the owner is being torn down.
    OnNewRecord = BeforeInsert = AfterInsert = BeforeEdit = AfterEdit = BeforePost = AfterPost =
        BeforeCancel = AfterCancel = BeforeDelete = AfterDelete = BeforeScroll = AfterScroll =
            AfterOpen = BeforeClose = AfterClose = OnStateChange = OnCalcFields = nullptr;
    // This handler returns a bool, so it is another kind of std::function and stands outside the
    // chain above.
    OnFilterRecord = nullptr;
    // Closing detaches from the database and signals the data sources, and either may throw. An
    // exception leaving a destructor would end the program, so it stops here.
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    // The connections to the master hold lambdas that capture this object; they must be gone
    // before it is.
    d->disconnectMaster();
    // A data source can outlive the dataset, so its pointer back is cleared.
    for (DataSource *s : d->sources)
        s->m_dataset = nullptr;
    d->sources.clear();
    // Close() detached it; an inactive dataset is not attached (its database may be gone).
}

void Dataset::setDatabase(Database *db)
{
    // An open dataset is attached to its database, and Close() detaches from whatever m_db then
    // points to. Changing it while open would leave the first database with a registration nobody
    // removes.
    if (Active())
        throw Error(QStringLiteral("No se puede cambiar la base de datos de un conjunto abierto."));
    m_db = db;
}

// ---- fields -------------------------------------------------------------------------

void Dataset::defineFields(const QVector<ColumnInfo> &columns)
{
    // Rebuilds the fields for a new set of columns. Raising columnsVersion makes writeInsert()
    // build its statements again and rowsCanonical() compare the types again; the key columns are
    // looked up anew too.
    d->columns = columns;
    ++d->columnsVersion;
    d->keyColsValid = false;
    // The old fields are set aside so that one whose name comes back is the same object: pointers
    // held to it stay valid and its settings are kept. Those not taken back are destroyed when
    // this vector goes.
    std::vector<std::unique_ptr<Field>> old = std::move(d->fields);
    d->fields.clear();
    auto takeOld = [&](const QString &name) -> std::unique_ptr<Field> {
        // A field already taken leaves a null pointer behind, hence the test. A second column of
        // the same name finds nothing and gets a Field of its own.
        for (auto &f : old)
            if (f && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    const TableDef *def = tableDef();
    for (int c = 0; c < columns.size(); ++c) {
        const ColumnInfo &ci = columns[c];
        if (ci.name.compare(kRowId, Qt::CaseInsensitive) == 0)
            continue;
        std::unique_ptr<Field> f = takeOld(ci.name);
        // Only type and size are renewed on a field that is kept. A calculated field whose name
        // now belongs to a database column is not reused: a new Field takes its place.
        if (f && !f->m_calculated) {
            f->m_type = ci.type;
            f->m_size = ci.size;
        } else {
            f = std::make_unique<Field>(this, ci.name, ci.type, ci.size);
            // The catalog's required mark is read only when a Field is created, so a later change
            // made on the field lasts. Auto-increment columns are exempt, as the database gives
            // them their value.
            if (def)
                if (const ColumnDef *cd = def->column(ci.name))
                    f->m_required = cd->required && cd->type != FieldType::AutoInc;
        }
        f->m_col = c;
        f->m_index = int(d->fields.size());
        d->fields.push_back(std::move(f));
    }
    // Calculated slots follow the database columns in the order of calcDefs: with 5 columns, the
    // first is slot 5 and the second slot 6. runCalc() and canonicalizeRow() find a definition as
    // calcDefs[slot - columns], so this order must hold.
    int col = columns.size();
    for (const CalcFieldDef &cd : d->calcDefs) {
        std::unique_ptr<Field> f = takeOld(cd.name);
        if (!f)
            f = std::make_unique<Field>(this, cd.name, cd.type, cd.size);
        f->m_calculated = true;
        f->m_col = col++;
        f->m_index = int(d->fields.size());
        d->fields.push_back(std::move(f));
    }
}

void Dataset::AddCalcField(const CalcFieldDef &def)
{
    // Rows already held have as many slots as there were columns and calculated fields when they
    // were read; a field declared now would have no slot in them.
    if (Active())
        throw Error(QStringLiteral("Los campos calculados se declaran con el conjunto cerrado."));
    d->calcDefs.push_back(def);
    // With columns known from an earlier opening, or with no field yet, the field is made now and
    // can be reached before the dataset opens.
    if (!d->columns.isEmpty() || d->fields.empty())
        defineFields(d->columns);
}

void AddLookupField(Dataset &ds, const CalcFieldDef &field, const LookupDef &lookup)
{
    // A lookup is a calculated field whose value comes from another table, found by a key in this
    // row. runCalc() tells the two apart by lookup.active().
    CalcFieldDef def = field;
    def.lookup = lookup;
    ds.AddCalcField(def);
}

int Dataset::FieldCount() const
{
    return int(d->fields.size());
}

Field &Dataset::Fields(int i) const
{
    if (i < 0 || i >= int(d->fields.size()))
        throw Error(QStringLiteral("Índice de campo fuera de rango: %1.").arg(i));
    return *d->fields[i];
}

Field *Dataset::FindField(const QString &name) const
{
    // Names equal without regard to case are as long (case folds one unit to one): the
    // length rules out most fields before any folding.
    for (const auto &f : d->fields)
        if (f->m_name.size() == name.size() && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &Dataset::FieldByName(const QString &name) const
{
    if (Field *f = FindField(name))
        return *f;
    throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(name));
}

QStringList Dataset::FieldNames() const
{
    QStringList out;
    for (const auto &f : d->fields)
        out << f->m_name;
    return out;
}

int Dataset::columnIndex(const QString &name) const
{
    // The result is a position in a row's values: database columns first, then the slots of
    // calculated fields, and -1 when the name is in neither.
    for (int c = 0; c < d->columns.size(); ++c)
        if (d->columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    if (Field *f = FindField(name))
        return f->m_col;
    return -1;
}

const TableDef *Dataset::tableDef() const
{
    // Null means that the dataset names no table to write to or that the catalog does not know it.
    // Callers then do without required marks, private scope and the check of the row as read.
    QString t = updateTableName();
    return t.isEmpty() ? nullptr : Catalog::instance().find(t);
}

// ---- rows ---------------------------------------------------------------------------

const QVector<QVariant> *Dataset::currentRow() const
{
    // Decides which row the fields speak of. A row being calculated, filtered or painted goes
    // first, then the edit buffer, then the row under the cursor; that is how handlers use the
    // same Field objects for a row that is not current.
    if (d->evalRow)
        return d->evalRow;
    if (Editing())
        return &d->buf;
    if (d->cur >= 0 && d->cur < int(d->vis.size()))
        return &d->vis[d->cur]->v;
    return nullptr;
}

int Dataset::visibleCount() const
{
    return int(d->vis.size());
}

const QVector<QVariant> &Dataset::visibleRow(int i) const
{
    return d->vis.at(i)->v;
}

void Dataset::runCalc(QVector<QVariant> &row)
{
    // Fills the slots after the database columns: lookups first, then OnCalcFields, so the handler
    // can use the values looked up.
    if (d->calcDefs.empty())
        return;
    const int first = d->columns.size();
    // While rows are being read and the statement itself brought the lookup values, they are
    // already in their slots and need only their type set, which spares a query for each row.
    const bool kept = d->calcOfRead && d->lookupsInRows;
    for (int c = first; c < row.size(); ++c) {
        const CalcFieldDef &cd = d->calcDefs[size_t(c - first)];
        const LookupDef &lk = cd.lookup;
        if (!lk.active()) {
            // A plain calculated field is emptied first, so that a handler which leaves it alone
            // does not show the result of an earlier run.
            row[c] = QVariant();
        } else if (!kept) {
            // A row typed or changed here: its key may be new, so it is looked up alone,
            // unless the field just changed is not its key.
            if (d->calcChanged &&
                d->calcChanged->FieldName().compare(lk.keyField, Qt::CaseInsensitive) != 0)
                continue;
            // A key field that does not exist, or a NULL key, leads to an empty lookup without
            // asking the database.
            const int k = columnIndex(lk.keyField);
            const QVariant key = k >= 0 ? row.value(k) : QVariant();
            QVariant v;
            if (!isNull(key)) {
                const Dialect dl = m_db->dialect();
                v = m_db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k")
                                     .arg(sql::identifier(dl, lk.resultColumn),
                                          sql::identifier(dl, lk.table),
                                          sql::identifier(dl, lk.keyColumn)),
                                 {{QStringLiteral(":k"), key}});
            }
            row[c] = isNull(v) ? QVariant() : canonicalValue(cd.type, v);
        } else if (!isNull(row[c])) {
            row[c] = canonicalValue(cd.type, row[c]);
        }
    }
    if (!OnCalcFields)
        return;
    // State, evalRow and calcTarget are kept and put back by hand on both ways out, since the
    // handler may throw and may itself run in the middle of an edit. m_state is set directly, not
    // through setState(), so no state change is announced for each row.
    DatasetState saved = m_state;
    auto savedEval = d->evalRow;
    auto savedTarget = d->calcTarget;
    m_state = DatasetState::CalcFields;
    d->evalRow = &row;
    d->calcTarget = &row;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_state = saved;
        d->evalRow = savedEval;
        d->calcTarget = savedTarget;
        throw;
    }
    m_state = saved;
    d->evalRow = savedEval;
    d->calcTarget = savedTarget;
}

void Dataset::bindFilter()
{
    // Turns the names in the filter into column numbers, once for each set of columns. Code that
    // alters the filter or the columns clears filterBound so that this happens again.
    if (!d->filter || d->filterBound)
        return;
    d->filter->bind([this](const QString &n) { return columnIndex(n); },
                    [this](int col) {
                        // The fields are asked first because calculated ones have no entry in
                        // d->columns. The fallback serves the row id column, which has no Field.
                        for (const auto &f : d->fields)
                            if (f->m_col == col)
                                return f->m_type;
                        return d->columns.value(col).type;
                    });
    d->filterBound = true;
}

bool Dataset::masterActive() const
{
    // A link counts only when the master is open and detail fields are named; otherwise the
    // dataset behaves as if it stood alone.
    return d->master && d->master->dataset() && d->master->dataset()->Active() &&
           !d->detailFields.isEmpty();
}

void Dataset::prepareLink()
{
    // Puts the master's situation in the form rowVisible() tests: linkNew for a master not saved
    // yet, linkNone when no row can belong, or pairs of column and value. rowVisible() only reads
    // these, so this must run before a batch of rows is tested.
    d->linkCols.clear();
    d->linkValues.clear();
    d->linkNone = false;
    d->linkNew = 0;
    if (!linkFiltersRows() || !masterActive())
        return;
    // A master not saved yet has only the rows added under it.
    if ((d->linkNew = newMasterSerial()) != 0)
        return;
    const QVariantList mv = masterValues();
    // Fields are paired by position, and a longer list on either side has its surplus ignored.
    for (int i = 0; i < d->detailFields.size() && i < mv.size(); ++i) {
        int c = columnIndex(d->detailFields[i]);
        if (c < 0 || isNull(mv[i])) {
            d->linkNone = true; // a master without a value has no details
            return;
        }
        d->linkCols << c;
        // The master's value takes the detail column's type, so that sameValue() compares like
        // with like.
        d->linkValues << canonicalValue(d->columns[c].type, mv[i]);
    }
}

QVariantList Dataset::masterSignature() const
{
    // Gives a list that changes whenever the detail rows wanted change. masterChanged() compares
    // it with the one kept at the last load and so knows whether to read again; the two texts in
    // brackets mark the cases that have no key values.
    if (!masterActive())
        return QVariantList{QStringLiteral("(sin maestro)")};
    // A new master's key may be set while it is saved: the rows stay those added under it.
    if (const quint64 nuevo = newMasterSerial())
        return QVariantList{QStringLiteral("(nuevo)"), nuevo};
    return masterValues();
}

bool Dataset::DetailsAdded() const
{
    // Looks through the datasets attached to the same database for those whose master is this one,
    // and tells whether something was added under the record being inserted: a changed row still
    // in edit, or a pending one marked with this insert's serial.
    if (m_state != DatasetState::Insert || !m_db)
        return false;
    for (Dataset *ds : m_db->datasets()) {
        if (ds == this || !ds->d->master || ds->d->master->dataset() != this)
            continue;
        if (ds->Editing() && ds->Modified())
            return true;
        for (const RowPtr &r : ds->d->rows)
            if (r->status == Row::Inserted && r->newMaster == d->insertSerial)
                return true;
    }
    return false;
}

quint64 Dataset::newMasterSerial() const
{
    // Zero means that the master is not inserting. It cannot be mistaken for a real serial,
    // because Insert() raises the counter before using it and so starts at 1.
    Dataset *m = d->master ? d->master->dataset() : nullptr;
    return m && m->State() == DatasetState::Insert ? m->d->insertSerial : 0;
}

void Dataset::adoptNewMasterRows()
{
    // Settles the rows added under a master that was not saved yet. It waits until the master has
    // left its insert; then rows under a saved master take its key and rows under a cancelled one
    // go.
    if (!linkFiltersRows() || !masterActive() || newMasterSerial())
        return;
    const Dataset *m = d->master->dataset();
    // The master remembers only its last saved and its last cancelled serial, so rows marked with
    // some other serial are left as they are.
    const quint64 saved = m->d->postedSerial, givenUp = m->d->cancelledSerial;
    QVariantList mv;
    bool gone = false;
    for (const RowPtr &r : d->rows) {
        if (r->status != Row::Inserted || !r->newMaster)
            continue;
        if (r->newMaster == givenUp) {
            gone = true;
        } else if (r->newMaster == saved) {
            // The master's values are read once, when the first row needs them.
            if (mv.isEmpty())
                mv = masterValues();
            for (int i = 0; i < d->detailFields.size() && i < mv.size(); ++i)
                if (const int c = columnIndex(d->detailFields[i]); c >= 0)
                    r->v[c] = canonicalValue(d->columns[c].type, mv[i]);
        }
    }
    // d->vis still points to the rows erased here, so the caller has to rebuild it before using
    // it.
    if (gone)
        std::erase_if(d->rows, [givenUp](const RowPtr &r) {
            return r->status == Row::Inserted && r->newMaster == givenUp;
        });
}

DataSource *Dataset::MasterSource() const
{
    return d->master.data();
}

QStringList Dataset::masterFieldList() const
{
    return d->masterFields;
}
QStringList Dataset::detailFieldList() const
{
    return d->detailFields;
}

QVariantList Dataset::masterValues() const
{
    // There is one entry for each master field even when the master is closed, in which case they
    // are invalid, so the list keeps its length.
    QVariantList out;
    Dataset *m = d->master ? d->master->dataset() : nullptr;
    for (const QString &f : d->masterFields)
        out << (m && m->Active() ? m->FieldByName(f).Value() : QVariant());
    return out;
}

bool Dataset::rowVisible(const Row &row)
{
    // Applies the tests from the cheapest to the dearest, with the caller's handler last. It
    // relies on prepareLink() and, when filtered, bindFilter() having run for the present master
    // and columns.
    if (row.status == Row::Deleted)
        return false;
    // A row posted here stays in view even when its new values fall outside the range; the pin
    // lasts until a full reload removes it.
    if (!row.pinned && !rowInRange(row.v))
        return false;
    if (d->linkNone)
        return false;
    // Under a master not saved yet, stored rows cannot belong: only those added here with that
    // master's serial do.
    if (d->linkNew && (row.status != Row::Inserted || row.newMaster != d->linkNew))
        return false;
    for (int i = 0; i < d->linkCols.size(); ++i)
        if (!sameValue(row.v.value(d->linkCols[i]), d->linkValues[i]))
            return false;
    if (m_filtered) {
        // The filter text and the handler are both applied, and a row must pass the two.
        if (d->filter && !d->filter->matches(row.v, m_filterOptions))
            return false;
        if (OnFilterRecord) {
            // Through evalRow the handler's field reads answer for this row. The earlier value is
            // put back even on an exception, or fields would go on reading from this row
            // afterwards.
            auto saved = d->evalRow;
            d->evalRow = &row.v;
            bool ok = false;
            try {
                ok = OnFilterRecord(*this);
            } catch (...) {
                d->evalRow = saved;
                throw;
            }
            d->evalRow = saved;
            if (!ok)
                return false;
        }
    }
    return true;
}

void Dataset::rebuildVisible()
{
    // The current row is remembered by its address, since its index may change. The pointer is
    // compared, not followed: the row may already have been replaced in d->rows.
    Row *current = (d->cur >= 0 && d->cur < int(d->vis.size())) ? d->vis[d->cur] : nullptr;
    if (m_filtered)
        bindFilter();
    prepareLink();
    d->vis.clear();
    for (const RowPtr &r : d->rows)
        if (rowVisible(*r))
            d->vis.push_back(r.get());
    // When the row that was current is no longer visible, the cursor stays at -1 here and
    // clampCurrent() takes it to the first row.
    d->cur = -1;
    if (current)
        for (int i = 0; i < int(d->vis.size()); ++i)
            if (d->vis[i] == current)
                d->cur = i;
    clampCurrent();
}

void Dataset::clampCurrent()
{
    // Keeps the cursor on a row: with 3 rows, 3 becomes 2 and -1 becomes 0. An empty set gives -1
    // and both end marks; otherwise the marks are left for the caller to set.
    const int n = int(d->vis.size());
    if (n == 0) {
        d->cur = -1;
        d->bof = d->eof = true;
        return;
    }
    if (d->cur < 0)
        d->cur = 0;
    if (d->cur >= n)
        d->cur = n - 1;
}

QString Dataset::keyText(const QVector<QVariant> &values) const
{
    // Gives the row's key as one text, such as "7|A" for the key 7 and A, or an empty text when
    // the key cannot be formed. The call to keyColumns() also fills d->keyCols, which the loop
    // reads.
    if (keyColumns().isEmpty())
        return {};
    QStringList parts;
    for (int c : d->keyCols)
        parts << valueKeyText(values.value(c));
    return parts.join('|');
}

const QList<int> &Dataset::keyColumns() const
{
    // The key's columns are looked up once per set of columns.
    if (!d->keyColsValid) {
        d->keyCols.clear();
        for (const QString &k : keyFields()) {
            int c = columnIndex(k);
            if (c < 0) {
                // All or nothing: one key column missing from the result leaves no key, because a
                // part of it could match several rows.
                d->keyCols.clear();
                break;
            }
            d->keyCols << c;
        }
        d->keyColsValid = true;
    }
    return d->keyCols;
}

void Dataset::adoptColumns(ResultSet &rs)
{
    // Keep the columns (and fields) when they did not change; otherwise define them anew.
    bool same = rs.columns.size() == d->columns.size();
    // Only names and their order decide whether the fields are kept. A new type or size with the
    // same names is dealt with below, without rebuilding them.
    for (int c = 0; same && c < rs.columns.size(); ++c)
        same = rs.columns[c].name.compare(d->columns[c].name, Qt::CaseInsensitive) == 0;
    // For a column with no declared type, what an earlier read found is kept, so that a page of
    // blanks does not undo it.
    for (int c = 0; c < rs.columns.size(); ++c)
        if (rs.columns[c].type == FieldType::Unknown) {
            if (same && d->columns[c].type != FieldType::Unknown) {
                const FieldType t = d->columns[c].type;
                // Integers first read, then a real: the column is real from now on.
                const bool entero = t == FieldType::Integer || t == FieldType::LargeInt;
                rs.columns[c].type = entero && holdsReal(rs.rows, c) ? FieldType::Float : t;
            } else
                rs.columns[c].type = guessType(rs.rows, c);
        }
    if (!same || d->fields.empty())
        defineFields(rs.columns);
    else if (!std::equal(rs.columns.begin(), rs.columns.end(), d->columns.begin(),
                         [](const ColumnInfo &a, const ColumnInfo &b) {
                             // Comparing from d->columns.begin() alone needs both lists to be of
                             // one length, which holds here because same was true.
                             return a.name == b.name && a.type == b.type && a.size == b.size;
                         })) {
        d->columns = rs.columns;
        ++d->columnsVersion;
        // A type told only now (the rows read before held no value) is the field's too.
        for (const auto &f : d->fields)
            if (!f->m_calculated && f->m_col >= 0 && f->m_col < rs.columns.size()) {
                f->m_type = rs.columns[f->m_col].type;
                f->m_size = rs.columns[f->m_col].size;
            }
        // The filter was bound with the old types and has to be bound again.
        d->filterBound = false;
    }
    d->keyColsValid = false;
}

void Dataset::reloadRows()
{
    // Kept for masterChanged(), which reads again only when the master's signature differs from
    // this one.
    d->loadedLink = masterSignature();
    d->linkLoaded = true;
    // A negative count means not known; RecordCount() works it out when asked.
    d->count = -1;
    // Pending changes must all be in memory, so a dataset with cached updates reads everything
    // instead of pages.
    d->paged = canPage() && !m_cachedUpdates;
    if (d->paged) {
        loadWindow(false);
        return;
    }
    d->atStart = d->atEnd = true;
    d->offset = 0;
    ResultSet rs = fetch();
    // A reload ends the favour shown to posted rows: from here on they appear only if they are
    // within the range.
    for (const RowPtr &r : d->rows)
        r->pinned = false;
    adoptColumns(rs);

    // Pending cached rows survive a reload; clean rows are replaced by what was read,
    // keeping their identity (bookmarks) by key.
    std::map<QString, RowPtr> pending, clean;
    std::vector<RowPtr> unkeyedPending;
    for (const RowPtr &r : d->rows) {
        // An inserted row has no stored values, so its key comes from what it holds. For the rest
        // the key is the one read, since an edit may have changed the key in v.
        QString k = keyText(r->status == Row::Inserted ? r->v : r->orig);
        if (r->status == Row::Clean) {
            // A clean row without a key cannot be matched with what was read; it is dropped here
            // and its record comes back as a new Row with a new id.
            if (!k.isEmpty())
                clean[k] = r;
        } else if (r->status == Row::Inserted || k.isEmpty()) {
            // A new row, or a changed one that no key identifies, has nothing to be matched with;
            // it is kept as it is and added after the rows read.
            unkeyedPending.push_back(r);
        } else {
            pending[k] = r;
        }
    }
    std::vector<RowPtr> rows;
    rows.reserve(rs.rows.size() + unkeyedPending.size());
    const bool canonical = rowsCanonical(rs);
    for (auto &src : rs.rows) {
        QVector<QVariant> v = std::move(src);
        if (!canonical || v.size() != rowWidth())
            canonicalizeRow(v);
        QString k = keyText(v);
        if (!k.isEmpty()) {
            auto p = pending.find(k);
            if (p != pending.end()) {
                // The pending row stands in for the one just read, so that the user's changes and
                // the values they started from both survive.
                rows.push_back(p->second);
                pending.erase(p);
                continue;
            }
        }
        RowPtr r;
        auto c = k.isEmpty() ? clean.end() : clean.find(k);
        if (c != clean.end()) {
            // Using the same Row again keeps its id, and bookmarks made before the reload still
            // find the record.
            r = c->second;
            clean.erase(c);
        } else {
            r = std::make_shared<Row>();
            r->id = d->nextId++;
        }
        // Calculated first, then kept as read: one copy of the values, not two.
        r->v = std::move(v);
        r->status = Row::Clean;
        {
            const DeLectura lectura(d->calcOfRead);
            runCalc(r->v);
        }
        r->orig = r->v;
        rows.push_back(r);
    }
    // Changed rows whose record did not come back, because it was deleted or no longer matches,
    // are kept too: a reload does not discard unsaved work.
    for (auto &[k, r] : pending)
        rows.push_back(r);
    for (auto &r : unkeyedPending)
        rows.push_back(r);
    // Replacing d->rows may free rows that d->vis still points to, so rebuildVisible() has to
    // follow before the visible rows are used.
    d->rows = std::move(rows);
    sortRows();
    rebuildVisible();
}

// ---- paging -------------------------------------------------------------------------

QString keysetCondition(const std::vector<KeysetColumn> &cols, bool inclusive, Params &params)
{
    // Writes the condition for the rows that come after a given one in the sort order, working
    // from the last column back to the first. For a = 5 and b = 7, both ascending with nulls
    // first, it makes b > 7, then (a > 5 OR (a = 5 AND b > 7)), and finally puts a >= 5 in front.
    auto bind = [&](const QVariant &v) {
        // The name comes from the size of the list, so it stays unique among conditions that share
        // the same parameters.
        QString p = QStringLiteral(":ks%1").arg(params.size());
        params.append({p, v});
        return p;
    };
    auto isNull = [](const QVariant &v) { return !v.isValid() || v.isNull(); };
    auto later = [&](const KeysetColumn &c) -> QString {
        // When nulls come first, whatever is not null follows a null. When they come last, nothing
        // follows one, and the condition is made false.
        if (isNull(c.v))
            return c.nullsFirst ? QStringLiteral("%1 IS NOT NULL").arg(c.sql)
                                : QStringLiteral("1 = 0");
        const QString cmp =
            QStringLiteral("%1 %2 %3")
                .arg(c.sql, c.asc ? QStringLiteral(">") : QStringLiteral("<"), bind(c.v));
        // With nulls last, the rows without a value also lie beyond any value, and a plain
        // comparison would leave them out.
        return c.nullsFirst ? cmp : QStringLiteral("(%1 OR %2 IS NULL)").arg(cmp, c.sql);
    };
    auto equal = [&](const KeysetColumn &c) -> QString {
        // In SQL nothing equals NULL, so a null has to be asked for by IS NULL.
        return isNull(c.v) ? c.sql + QStringLiteral(" IS NULL")
                           : c.sql + QStringLiteral(" = ") + bind(c.v);
    };
    QString expr;
    for (int i = int(cols.size()) - 1; i >= 0; --i) {
        // Only the innermost step tells inclusive from exclusive: there the row equal in every
        // column is let in or left out.
        if (i == int(cols.size()) - 1)
            expr = inclusive ? QStringLiteral("(%1 OR %2)").arg(later(cols[i]), equal(cols[i]))
                             : later(cols[i]);
        else
            expr = QStringLiteral("(%1 OR (%2 AND %3))").arg(later(cols[i]), equal(cols[i]), expr);
    }
    // A plain bound on the first column lets an index find where to start.
    if (cols.size() > 1 && cols[0].nullsFirst && !isNull(cols[0].v))
        expr = QStringLiteral("%1 %2 %3 AND %4")
                   .arg(cols[0].sql, cols[0].asc ? QStringLiteral(">=") : QStringLiteral("<="),
                        bind(cols[0].v), expr);
    return expr;
}

namespace {
constexpr int kDefaultPage = 50;
// The values (rows by columns) a walk's page reads at most.
constexpr int kWalkValues = 40000;
} // namespace

void Dataset::SetPageSize(int rows)
{
    // Zero or less goes back to the default size, and 1 is raised to 2.
    d->pageSize = rows <= 0 ? 0 : std::max(2, rows);
}

int Dataset::PageSize() const
{
    return d->pageSize > 0 ? d->pageSize : kDefaultPage;
}

bool Dataset::Paged() const
{
    return Active() && d->paged;
}

bool Dataset::windowWhole() const
{
    // When this holds, d->vis has every row there is to see, and counts, searches and sums can be
    // answered from memory.
    return !d->paged || (d->atStart && d->atEnd);
}

QString Dataset::columnSql(const QString &field, FieldType type) const
{
    QString col = sql::identifier(m_db->dialect(), field);
    // PostgreSQL would otherwise compare text by the rules of the database's locale; the "C"
    // collation compares it by bytes.
    if ((type == FieldType::String || type == FieldType::Memo) &&
        m_db->dialect() == Dialect::PostgreSQL)
        col += QStringLiteral(" COLLATE \"C\"");
    return col;
}

namespace {

// Whether a value read is already what canonicalValue() would make of it, as the values of
// the database's own columns mostly are: those are kept as read, without a copy.
bool isCanonical(FieldType type, const QVariant &v)
{
    const int id = v.typeId();
    switch (type) {
    case FieldType::Unknown:
        return true;
    case FieldType::String:
    case FieldType::Memo:
        return id == QMetaType::QString;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return id == QMetaType::Int;
    case FieldType::LargeInt:
        return id == QMetaType::LongLong;
    case FieldType::Float:
    case FieldType::Currency:
        return id == QMetaType::Double;
    case FieldType::Boolean:
        return id == QMetaType::Bool;
    case FieldType::Date:
        // A QDate that holds no valid date is not taken as it is: canonicalValue() has to decide
        // what becomes of it.
        return id == QMetaType::QDate && static_cast<const QDate *>(v.constData())->isValid();
    case FieldType::Time:
        return id == QMetaType::QTime;
    case FieldType::Blob:
        return id == QMetaType::QByteArray;
    // Date and time values fall through to false, so they go through canonicalValue() on each
    // read.
    case FieldType::DateTime:
        break;
    }
    return false;
}

} // namespace

int Dataset::rowWidth() const
{
    // Zero while no columns are known, even if calculated fields are declared.
    return d->columns.isEmpty() ? 0 : d->columns.size() + int(d->calcDefs.size());
}

void Dataset::canonicalizeRow(QVector<QVariant> &v) const
{
    const int ncols = d->columns.size();
    const int width = ncols + int(d->calcDefs.size());
    if (v.size() != width)
        v.resize(width);
    const ColumnInfo *cols = d->columns.constData();
    // Reading through constData() does not copy a row that shares its values with another; only
    // writing v[c] does.
    const QVariant *x = v.constData();
    for (int c = 0; c < ncols; ++c) {
        // Values read whole are seldom changed: the row is written to (and so copied when
        // shared) only for those that are.
        if (!x[c].isValid())
            continue;
        // What isNull() tells, without a call (no pointers are held in rows).
        if (x[c].data_ptr().is_null)
            v[c] = QVariant();
        else if (!isCanonical(cols[c].type, x[c]))
            v[c] = canonicalValue(cols[c].type, x[c]);
        else
            continue;
        // The write above may have given the row a buffer of its own, so the pointer is taken
        // again.
        x = v.constData();
    }
    // The calculated slots start empty, but for lookups the statement read.
    for (int c = ncols; c < width; ++c)
        if (x[c].isValid() &&
            !(d->lookupsInRows && d->calcDefs[size_t(c - ncols)].lookup.active())) {
            v[c] = QVariant();
            x = v.constData();
        }
}

bool Dataset::rowsCanonical(const ResultSet &rs) const
{
    // canonicalFor lists the columns for whose types the values were already converted; an empty
    // list promises nothing and the caller converts them.
    if (rs.canonicalFor.isEmpty())
        return false;
    // Worked out once for a statement's columns; the columns compared are held, so that
    // their address stays theirs.
    if (rs.canonicalFor.constData() != d->canonicalSeen.constData() ||
        d->canonicalSeenVersion != d->columnsVersion) {
        d->canonicalSeen = rs.canonicalFor;
        d->canonicalSeenVersion = d->columnsVersion;
        // Only the types and the number of columns matter for the values, so names are not
        // compared.
        d->canonicalTaken = std::equal(
            rs.canonicalFor.begin(), rs.canonicalFor.end(), d->columns.begin(), d->columns.end(),
            [](const ColumnInfo &a, const ColumnInfo &b) { return a.type == b.type; });
    }
    return d->canonicalTaken;
}

namespace {
// The store that spareOrNewRow() draws from on this thread, so that code building a result can use
// old rows again without being handed the store. It is null outside a SpareRowsInUse scope.
thread_local SpareRows *spareInUse = nullptr;
} // namespace

SpareRowsInUse::SpareRowsInUse(SpareRows &spare) : m_before(spareInUse)
{
    // Scopes may nest: the one before is remembered and comes back when this one ends.
    spareInUse = &spare;
}

SpareRowsInUse::~SpareRowsInUse()
{
    spareInUse = m_before;
}

QVector<QVariant> SpareRows::takeValues(int width)
{
    // Looking at the last entry is enough, because keepSpare() empties the store before adding
    // rows of another width.
    if (!values.empty() && values.back().size() == width) {
        QVector<QVariant> row = std::move(values.back());
        values.pop_back();
        return row;
    }
    return QVector<QVariant>(width);
}

RowPtr SpareRows::takeRow()
{
    if (rows.empty())
        return std::make_shared<Row>();
    // The object is used again but reset to a default Row, so that no id, status, pin or mark of
    // its former record passes to the next one.
    RowPtr r = std::move(rows.back());
    rows.pop_back();
    *r = Row();
    return r;
}

QVector<QVariant> spareOrNewRow(int width)
{
    // Outside a read that offers spare rows, a new row is made.
    if (SpareRows *s = spareInUse)
        return s->takeValues(width);
    return QVector<QVariant>(width);
}

namespace {

// Keeps the rows of [first, last), about to be dropped from the window, as spare rows when
// nothing else holds them; up to most of them.
void keepSpare(SpareRows &spare, std::vector<RowPtr>::iterator first,
               std::vector<RowPtr>::iterator last, int width, size_t most)
{
    // The store holds rows of one width only, which is what lets takeValues() check just the last.
    if (!spare.values.empty() && spare.values.back().size() != width)
        spare.values.clear();
    for (auto it = first; it != last && spare.rows.size() < most; ++it) {
        RowPtr &p = *it;
        // Another holder, such as the undo list of a transaction, still needs this row as it is.
        if (p.use_count() != 1)
            continue;
        // makeRow() leaves orig and v sharing one buffer. Dropping orig first lets v be its only
        // owner, without which the test below would fail for rows nobody had changed.
        p->orig = QVector<QVariant>();
        if (p->v.size() == width && p->v.isDetached()) {
            // Emptied now, each value in its place: a row read into it makes its values there.
            for (QVariant &x : p->v) {
                // Ends each value and builds an empty one in the same place. The row's buffer is
                // neither freed nor moved, which is the point of keeping it.
                x.~QVariant();
                new (&x) QVariant();
            }
            spare.values.push_back(std::move(p->v));
        }
        p->v = QVector<QVariant>();
        // The entries moved away stay null in the caller's vector, so the caller must erase that
        // range next.
        spare.rows.push_back(std::move(p));
    }
}

} // namespace

RowPtr Dataset::makeRow(QVector<QVariant> &src, const ResultSet &rs)
{
    // The values go straight from the result into the row.
    RowPtr r = d->spare.takeRow();
    r->id = d->nextId++;
    // The result's own row is left empty by the move. Callers may still count rs.rows afterwards,
    // but not read the values.
    r->v = std::move(src);
    if (r->v.size() != rowWidth() || !rowsCanonical(rs))
        canonicalizeRow(r->v);
    {
        const DeLectura lectura(d->calcOfRead);
        runCalc(r->v);
    }
    // Both share one buffer until either is written to, so keeping the values as read costs
    // nothing for rows that are only looked at.
    r->orig = r->v;
    return r;
}

ResultSet Dataset::readPage(const PageRequest &r)
{
    // While this scope lasts, the rows dropped from the window can be filled again by the page
    // being read.
    SpareRowsInUse reuse(d->spare);
    ResultSet rs = fetchPage(r);
    // Must come before makeRow(): the columns adopted here decide the width of each row and the
    // types its values are given.
    adoptColumns(rs);
    return rs;
}

void Dataset::setWindow(std::vector<RowPtr> rows, bool atStart, bool atEnd)
{
    // The visible pointers go first, because the rows they point to are about to be replaced.
    d->vis.clear();
    d->cur = -1;
    // The window's rows before are read into again by the next page (a jump to an end and
    // back reads two windows each time).
    std::vector<RowPtr> before = std::exchange(d->rows, std::move(rows));
    // The limit follows the biggest page a walk may ask for, plus its extra row. With pages of 50
    // and rows of 20 values it is the larger of 500 and 40000 / 20 = 2000, plus 1: 2001 rows.
    if (d->paged)
        keepSpare(d->spare, before.begin(), before.end(), rowWidth(),
                  size_t(std::max(10 * PageSize(), kWalkValues / std::max(1, rowWidth())) + 1));
    before.clear();
    d->atStart = atStart;
    d->atEnd = atEnd;
    // An empty window leaves the last bounds as they were, and extendWindow() can still go on from
    // them.
    if (!d->rows.empty()) {
        d->loRow = d->rows.front()->v;
        d->hiRow = d->rows.back()->v;
    }
    // The number of rows before the window is known only at the very start; -1 makes
    // windowOffset() work it out when asked.
    d->offset = atStart ? 0 : -1;
    d->walk = 0;
    rebuildVisible();
}

void Dataset::loadWindow(bool fromEnd)
{
    const int page = PageSize();
    PageRequest r;
    r.forward = !fromEnd;
    // One row more than the page is asked for: with pages of 50, getting 51 proves that there are
    // more and getting 50 or fewer proves that there are not, with no second query.
    r.limit = page + 1;
    ResultSet rs = readPage(r);
    // The row read past the page only tells that there are more; it is kept all the same.
    const bool more = rs.rows.size() > page;
    std::vector<RowPtr> rows;
    rows.reserve(rs.rows.size());
    for (auto &src : rs.rows)
        rows.push_back(makeRow(src, rs));
    // A page read from the end arrives last row first and is turned round into the dataset's
    // order.
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    // The side the reading started from is an end by definition; the other is one only when no
    // extra row came.
    setWindow(std::move(rows), fromEnd ? !more : true, fromEnd ? true : !more);
    // Conditions checked in memory may hide a whole page.
    while (d->vis.empty() && !(fromEnd ? d->atStart : d->atEnd))
        extendWindow(!fromEnd, false);
    if (fromEnd)
        d->cur = int(d->vis.size()) - 1;
    clampCurrent();
}

void Dataset::loadWindowAt(const QVector<QVariant> &row, bool inclusiveForward)
{
    const int page = PageSize();
    PageRequest r;
    r.from = &row;
    // Whether the given row itself may come back as the first of the page, as Refresh() wants for
    // the current record.
    r.inclusive = inclusiveForward;
    r.limit = page + 1;
    ResultSet rs = readPage(r);
    const bool more = rs.rows.size() > page;
    // Nothing lies from there on, so the last page is shown instead of an empty window.
    if (rs.rows.isEmpty()) {
        loadWindow(true);
        return;
    }
    std::vector<RowPtr> rows;
    for (auto &src : rs.rows)
        rows.push_back(makeRow(src, rs));
    // What comes before was not looked at, so the start is left open; a later move back finds out.
    setWindow(std::move(rows), false, !more);
    while (d->vis.empty() && !d->atEnd)
        extendWindow(true, false);
    // The conditions checked in memory hid all that followed, so this too ends at the last page.
    if (d->vis.empty())
        loadWindow(true);
}

int Dataset::extendWindow(bool forward, bool trim)
{
    // Adds one page at either end of the window and returns how many visible rows it brought,
    // which may be 0 although rows were read. With trim, as MoveBy() calls it, pages grow and the
    // far side is dropped.
    if (!d->paged || (forward ? d->atEnd : d->atStart))
        return 0;
    // With no rows and no bound from an earlier window there is nothing to continue from, so the
    // reading starts afresh at the proper end.
    if (d->rows.empty() && d->loRow.isEmpty()) {
        loadWindow(!forward);
        return int(d->vis.size());
    }
    // Code walking through the rows reads bigger pages than a grid scrolling, growing as
    // it goes on, up to a bound on the values held; the rows kept behind the current record
    // stay those of the first such page. A filtered walk reads up to the bound at once: a
    // database picks the filtered rows out best in one statement, and a page of a few
    // thousand of them can cost it as much as all of them.
    const int behind = 10 * PageSize();
    int page = PageSize();
    const int most = std::max(behind, kWalkValues / std::max(1, rowWidth()));
    if (trim) {
        // Turning round starts the growth again from the smallest walking page.
        if (d->walkForward != forward)
            d->walk = 0;
        d->walkForward = forward;
        // With pages of 50 and rows of 10 values, behind is 500 and most is 4000: successive pages
        // ask for 500, then 2000, then 4000 and stay there. The inner limit of 16 keeps the shift
        // from overflowing on a long walk.
        page = m_filtered ? most : std::min(behind << std::min(2 * d->walk, 16), most);
        ++d->walk;
    }
    const QVector<QVariant> from = forward ? d->hiRow : d->loRow;
    PageRequest r;
    r.from = &from;
    r.forward = forward;
    r.limit = page + 1;
    ResultSet rs = readPage(r);
    const bool more = rs.rows.size() > page;
    std::vector<RowPtr> fresh;
    fresh.reserve(rs.rows.size());
    for (auto &src : rs.rows)
        fresh.push_back(makeRow(src, rs));
    // rowVisible() needs the link and the filter ready, and reading the page may have changed the
    // columns the filter was bound to.
    prepareLink();
    if (m_filtered)
        bindFilter();
    int added = 0;
    if (forward) {
        for (const RowPtr &row : fresh) {
            d->rows.push_back(row);
            if (rowVisible(*row)) {
                d->vis.push_back(row.get());
                ++added;
            }
        }
        // The bound follows the last row read, visible or not; otherwise the next page would read
        // the hidden ones again.
        if (!fresh.empty())
            d->hiRow = fresh.back()->v;
        d->atEnd = !more;
    } else {
        // Rows read backwards come nearest first; they are turned round before being put in front.
        std::reverse(fresh.begin(), fresh.end());
        std::vector<Row *> shown;
        for (const RowPtr &row : fresh)
            if (rowVisible(*row))
                shown.push_back(row.get());
        d->rows.insert(d->rows.begin(), fresh.begin(), fresh.end());
        d->vis.insert(d->vis.begin(), shown.begin(), shown.end());
        added = int(shown.size());
        // The rows put in front push the current one along, so the cursor moves by the same number
        // and stays on its record.
        if (d->cur >= 0)
            d->cur += added;
        if (!fresh.empty())
            d->loRow = fresh.front()->v;
        d->atStart = !more;
        // The rows added are no longer before the window. Reaching the start settles the number at
        // 0, even if rows were added or deleted elsewhere since it was counted.
        if (d->offset >= 0)
            d->offset = std::max(0, d->offset - added);
        if (d->atStart)
            d->offset = 0;
    }
    if (trim && int(d->rows.size()) > 4 * behind && !d->vis.empty() && d->cur >= 0) {
        // The window keeps a page on the far side of the current record, so that a long
        // walk through the rows holds little.
        if (forward && d->cur > behind) {
            // With behind at 500 and the cursor at 1900, 1400 visible rows go and the cursor
            // becomes 500, on the same record.
            const int dropVis = d->cur - behind;
            Row *keep = d->vis[dropVis];
            // d->rows also holds hidden rows, so the cut is looked for by the first row kept and
            // not by its index among the visible ones.
            auto it = std::find_if(d->rows.begin(), d->rows.end(),
                                   [keep](const RowPtr &p) { return p.get() == keep; });
            // The pointers are removed before the rows they point to are given away or freed.
            d->vis.erase(d->vis.begin(), d->vis.begin() + dropVis);
            keepSpare(d->spare, d->rows.begin(), it, rowWidth(), size_t(most) + 1);
            d->rows.erase(d->rows.begin(), it);
            d->cur -= dropVis;
            if (d->offset >= 0)
                d->offset += dropVis;
            d->atStart = false;
            // The bound moves with the cut, so that going back reads the dropped rows again from
            // here.
            d->loRow = d->rows.front()->v;
        } else if (!forward && int(d->vis.size()) - 1 - d->cur > behind) {
            // The same cut on the other side, for a walk backwards: the rows far after the cursor
            // go and the end is open again.
            const int keepVis = d->cur + behind;
            Row *last = d->vis[keepVis];
            auto it = std::find_if(d->rows.begin(), d->rows.end(),
                                   [last](const RowPtr &p) { return p.get() == last; });
            d->vis.erase(d->vis.begin() + keepVis + 1, d->vis.end());
            keepSpare(d->spare, it + 1, d->rows.end(), rowWidth(), size_t(most) + 1);
            d->rows.erase(it + 1, d->rows.end());
            d->atEnd = false;
            d->hiRow = d->rows.back()->v;
        }
    }
    return added;
}

bool Dataset::CanFetchMore(bool forward) const
{
    // During an insert the window stays still: insertAt is an index among the visible rows, and
    // extendWindow() corrects only d->cur when it puts rows in front.
    return Active() && d->paged && !(forward ? d->atEnd : d->atStart) &&
           m_state != DatasetState::Insert;
}

int Dataset::FetchMore(bool forward)
{
    if (!CanFetchMore(forward))
        return 0;
    int added = 0;
    // Goes on past pages whose rows are all hidden, so 0 means that the end was reached and not
    // that a page had nothing to show.
    while (added == 0 && !(forward ? d->atEnd : d->atStart))
        added += extendWindow(forward, false);
    if (d->cur < 0)
        clampCurrent();
    return added;
}

int Dataset::windowOffset() const
{
    // Counts the visible rows that come before the window, which RecNo() needs. The answer is kept
    // in d->offset until something sets it to -1; counting it can cost a query or a walk through
    // the whole set.
    if (!d->paged || d->atStart)
        return 0;
    if (d->offset < 0) {
        auto *self = const_cast<Dataset *>(this);
        if (sqlExact()) {
            d->offset = int(self->countRows(&d->loRow));
        } else {
            int n = 0;
            const QVector<QVariant> lo = d->loRow;
            // When SQL cannot apply every condition, the rows are read and tested here, and those
            // that sort before the window's first row are counted.
            self->scanAll([&](const QVector<QVariant> &v) {
                if (compareOrder(v, lo) < 0)
                    ++n;
            });
            d->offset = n;
        }
    }
    return d->offset;
}

void Dataset::scanAll(const std::function<void(const QVector<QVariant> &)> &f)
{
    // Every visible row, page by page, leaving the window alone.
    prepareLink();
    if (m_filtered)
        bindFilter();
    // At least 500 rows at a time, since each page is a statement and none of the rows is kept.
    const int page = std::max(PageSize(), 500);
    PageRequest r;
    r.limit = page;
    QVector<QVariant> from;
    for (;;) {
        ResultSet rs = readPage(r);
        for (auto &src : rs.rows) {
            RowPtr row = makeRow(src, rs);
            if (rowVisible(*row))
                f(row->v);
            // Hidden rows move the starting point too. If only visible ones did, a page with none
            // would be read over and over.
            from = row->v;
        }
        // A page shorter than asked for is the last one.
        if (rs.rows.size() < page)
            return;
        r.from = &from;
    }
}

bool Dataset::seekRow(const QString &where, const Params &params,
                      const std::function<bool(const QVector<QVariant> &)> &check,
                      QVector<QVariant> *found)
{
    // Finds the first row in the dataset's order that meets the condition, the filters and the
    // extra check, without touching the window. *found is written only when the answer is true.
    prepareLink();
    if (m_filtered)
        bindFilter();
    PageRequest r;
    r.where = where;
    r.params = params;
    // When SQL applies every condition, the first row it gives is the answer and one is enough.
    // Otherwise rows may be turned down here, so whole pages are read.
    r.limit = sqlExact() && !where.isEmpty() ? 1 : std::max(PageSize(), 200);
    QVector<QVariant> from;
    for (;;) {
        ResultSet rs = readPage(r);
        for (auto &src : rs.rows) {
            RowPtr row = makeRow(src, rs);
            if (rowVisible(*row) && (!check || check(row->v))) {
                *found = row->v;
                return true;
            }
            from = row->v;
        }
        if (rs.rows.size() < r.limit)
            return false;
        r.from = &from;
        r.inclusive = false;
    }
}

QString Dataset::matchSql(const QStringList &names, const QVariantList &values, int options,
                          Params &params) const
{
    // Turns the fields and values of a search into SQL, giving the answers valueMatches() gives in
    // memory. An empty text returned means no condition: seekRow() then reads every row and its
    // check decides.
    QStringList terms;
    for (int k = 0; k < names.size(); ++k) {
        const Field &f = FieldByName(names[k].trimmed());
        if (f.m_calculated)
            return {}; // not in the table: the rows are checked in memory
        const QVariant &wanted = values.value(k);
        const QString col = columnSql(f.m_name, f.m_type);
        // An empty text looked for is a search for rows with no value, as it is in valueMatches().
        if (isNull(wanted) ||
            (wanted.typeId() == QMetaType::QString && wanted.toString().isEmpty())) {
            terms << QStringLiteral("%1 IS NULL").arg(col);
            continue;
        }
        const QString p = QStringLiteral(":loc%1").arg(params.size());
        if (textMatch(f.m_type, wanted)) {
            QString text = wanted.toString();
            const bool ci = options & LocateCaseInsensitive;
            QString op = QStringLiteral("=");
            if (options & LocatePartialKey) {
                // The backslash goes first; done later, it would double those just added before %
                // and _. Looking for 50%_a gives 50\%\_a followed by the % that stands for any
                // ending.
                text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                    .replace(QLatin1Char('%'), QLatin1String("\\%"))
                    .replace(QLatin1Char('_'), QLatin1String("\\_"));
                text += QLatin1Char('%');
                op = QStringLiteral("LIKE");
            }
            params.append({p, text});
            const QString esc =
                op == QLatin1String("LIKE") ? QStringLiteral(" ESCAPE '\\'") : QString();
            // Ignoring case raises both sides in the database, so the column and the text go
            // through the same rules.
            terms << (ci ? QStringLiteral("UPPER(%1) %2 UPPER(%3)%4").arg(col, op, p, esc)
                         : QStringLiteral("%1 %2 %3%4").arg(col, op, p, esc));
        } else {
            // Numbers, dates and the like are converted to the column's type and bound in the form
            // it is stored in; a partial match has no meaning for them.
            params.append(
                {p, toDbValue(m_db->dialect(), f.m_type, canonicalValue(f.m_type, wanted))});
            terms << QStringLiteral("%1 = %2").arg(col, p);
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

// ---- life cycle ---------------------------------------------------------------------

void Dataset::Open()
{
    if (Active())
        return;
    if (!m_db)
        throw Error(QStringLiteral("El conjunto de datos no tiene base de datos."));
    // The state stays inactive until the rows are loaded. If the reading fails, the exception
    // leaves a dataset that is still closed and not attached.
    d->rows.clear();
    d->vis.clear();
    d->cur = -1;
    d->filterBound = false;
    // A filter text can be present without its parsed form, so it is parsed here on opening.
    if (m_filtered && !m_filterText.isEmpty() && !d->filter)
        d->filter = FilterExpr::parse(m_filterText);
    reloadRows();
    d->cur = d->vis.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->vis.empty();
    m_db->attach(this);
    setState(DatasetState::Browse);
    // A copy of the list is gone through, here and wherever the sources are signalled, because a
    // slot may add or remove a data source while the loop runs.
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->activeChanged(true);
    notifyDataChanged();
    fire(AfterOpen, *this);
    fire(AfterScroll, *this);
}

void Dataset::Close()
{
    if (!Active())
        return;
    // The handler still finds the rows and any edit in place. After it, an edit in progress is
    // dropped, not posted.
    fire(BeforeClose, *this);
    releaseLock();
    d->buf.clear();
    d->editOld.clear();
    d->editRow = nullptr;
    d->modified = false;
    d->rows.clear();
    d->spare.clear();
    d->vis.clear();
    // Emptied so that, if a transaction is still open, its end finds no change of this dataset to
    // undo.
    d->txUndo.clear();
    d->txUndoRows.clear();
    d->cur = -1;
    d->bof = d->eof = true;
    d->filterBound = false;
    if (m_db)
        m_db->detach(this);
    setState(DatasetState::Inactive);
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->activeChanged(false);
    notifyDataChanged();
    fire(AfterClose, *this);
}

bool Dataset::RefreshRows(const QString &field, const QVariantList &values)
{
    // Reads again only the rows held that have one of the given values in the field. False means
    // that it could not be done and nothing changed; true also covers the case where no such row
    // is held.
    if (!Active() || Editing())
        return false;
    const int col = columnIndex(field);
    if (col < 0)
        return false;
    QSet<QString> wanted;
    // Values are matched as text, so 7 and "7" name the same row.
    for (const QVariant &v : values)
        wanted.insert(v.toString());
    std::vector<Row *> held;
    // Rows with pending changes are left out, or reading them again would overwrite the user's
    // work.
    for (const RowPtr &r : d->rows)
        if (r->status == Row::Clean && wanted.contains(r->v.value(col).toString()))
            held.push_back(r.get());
    if (held.empty())
        return true;
    QVariantList keys;
    for (Row *r : held)
        keys << r->v.value(col);
    ResultSet rs;
    // The values are taken by position, so a result with another number of columns is turned down.
    if (!fetchWhereIn(field, keys, &rs) || rs.columns.size() != d->columns.size())
        return false;
    std::map<QString, QVector<QVariant>> read;
    for (QVector<QVariant> &v : rs.rows) {
        canonicalizeRow(v);
        // This runs outside the reading of a page, so lookup fields are looked up one by one
        // rather than taken from the row.
        runCalc(v);
        read[v.value(col).toString()] = v;
    }
    std::unordered_set<Row *> gone;
    for (Row *r : held) {
        auto it = read.find(r->v.value(col).toString());
        if (it == read.end()) {
            // Asked for and not returned: the record no longer exists or no longer meets the
            // dataset's conditions, so it leaves the window.
            gone.insert(r);
            continue;
        }
        r->v = it->second;
        r->orig = it->second;
    }
    if (!gone.empty()) {
        std::erase_if(d->rows, [&](const RowPtr &r) { return gone.count(r.get()) > 0; });
        d->count = -1;
    }
    rebuildVisible();
    d->bof = d->cur <= 0;
    d->eof = d->vis.empty();
    notifyDataChanged();
    return true;
}

void Dataset::Refresh()
{
    if (!Active())
        return;
    // Posts or cancels what is being edited before its row can be replaced.
    CheckBrowseMode();
    // The current record is remembered by id, for rows that keep their Row, and by key, for those
    // made anew.
    QString key;
    qint64 id = -1;
    if (d->cur >= 0) {
        Row *r = d->vis[d->cur];
        id = r->id;
        key = keyText(r->status == Row::Inserted ? r->v : r->orig);
    }
    int oldCur = d->cur;
    if (d->paged && !windowWhole() && d->cur >= 0) {
        // Read again from the current record on (or what now follows it).
        const QVector<QVariant> at = d->vis[d->cur]->v;
        d->count = -1;
        loadWindowAt(at, true);
        d->cur = 0;
        clampCurrent();
        d->bof = false;
        d->eof = d->vis.empty();
        notifyDataChanged();
        return;
    }
    reloadRows();
    d->cur = -1;
    // The first row that matches by either id or key becomes the current one.
    for (int i = 0; i < int(d->vis.size()); ++i)
        if (d->vis[i]->id == id || (!key.isEmpty() && keyText(d->vis[i]->orig) == key)) {
            d->cur = i;
            break;
        }
    // The record is gone: the cursor keeps its number and so lands on the row that took its place,
    // or on the last one.
    if (d->cur < 0)
        d->cur = oldCur;
    clampCurrent();
    d->bof = d->cur <= 0;
    d->eof = d->vis.empty();
    notifyDataChanged();
}

// ---- notifications ------------------------------------------------------------------

void Dataset::setState(DatasetState s)
{
    // OnStateChange runs at once even between DisableControls() and EnableControls(); only the
    // signals to the data sources wait.
    if (m_state == s)
        return;
    m_state = s;
    fire(OnStateChange, *this);
    notifyState();
}

void Dataset::notifyState()
{
    if (m_disableCount > 0) {
        // Only the fact is noted, so many changes made while controls are disabled end in a single
        // signal.
        d->statePending = true;
        return;
    }
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->stateChanged();
}

void Dataset::notifyDataChanged()
{
    if (m_disableCount > 0) {
        d->notifyPending = true;
        return;
    }
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->dataChanged();
}

void Dataset::fieldChanged(Field *f)
{
    if (!d->calcDefs.empty()) {
        // runCalc() reads calcChanged and looks up again only the lookups whose key is this field.
        // The earlier value is put back because a handler may change another field and come
        // through here again.
        const Field *before = std::exchange(d->calcChanged, f);
        try {
            runCalc(d->buf);
        } catch (...) {
            d->calcChanged = before;
            throw;
        }
        d->calcChanged = before;
    }
    // By now the calculated fields already reflect the new value, so the handler can rely on them.
    if (f->OnChange)
        f->OnChange(*f);
    if (m_disableCount > 0) {
        d->notifyPending = true;
        return;
    }
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->fieldChanged(f);
}

void Dataset::afterScroll()
{
    // Detail datasets listen to this signal. Unless controls are disabled, they have followed the
    // master by the time AfterScroll runs.
    notifyDataChanged();
    fire(AfterScroll, *this);
}

void Dataset::DisableControls()
{
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    // A call with no DisableControls() to match is ignored, and the counter cannot go below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    bool state = d->statePending, data = d->notifyPending;
    // Cleared before signalling, because a slot may disable and enable controls again and set them
    // anew.
    d->statePending = d->notifyPending = false;
    if (state)
        notifyState();
    // A change of state brings a data signal too, even when no data change was noted.
    if (data || state)
        notifyDataChanged();
}

void Dataset::addDataSource(DataSource *ds)
{
    // A source is registered once, so that it does not signal twice.
    if (std::find(d->sources.begin(), d->sources.end(), ds) == d->sources.end())
        d->sources.push_back(ds);
}

void Dataset::removeDataSource(DataSource *ds)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), ds), d->sources.end());
}

// ---- navigation ---------------------------------------------------------------------

void Dataset::moveTo(int i)
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    CheckBrowseMode();
    // Counted only after CheckBrowseMode(), since posting an edit may add, move or hide a row.
    const int n = int(d->vis.size());
    if (n == 0) {
        d->cur = -1;
        d->bof = d->eof = true;
        return;
    }
    i = std::clamp(i, 0, n - 1);
    fire(BeforeScroll, *this);
    d->cur = i;
    // Both marks are cleared even on the first or last row: First() and Last() set theirs after
    // this returns.
    d->bof = d->eof = false;
    afterScroll();
}

void Dataset::First()
{
    if (Active() && d->paged && !d->atStart) {
        // The edit is settled before the window that holds its row is replaced.
        CheckBrowseMode();
        loadWindow(false);
    }
    moveTo(0);
    d->bof = true;
    d->eof = d->vis.empty();
}

void Dataset::Last()
{
    if (Active() && d->paged && !d->atEnd) {
        CheckBrowseMode();
        loadWindow(true);
    }
    moveTo(int(d->vis.size()) - 1);
    d->eof = true;
    d->bof = d->vis.empty();
}

void Dataset::Next()
{
    MoveBy(1);
}

void Dataset::Prior()
{
    MoveBy(-1);
}

int Dataset::MoveBy(int distance)
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    CheckBrowseMode();
    if (d->paged && d->cur >= 0) {
        // Read the pages the move reaches; the window may drop rows far behind.
        while (d->cur + distance >= int(d->vis.size()) && !d->atEnd)
            extendWindow(true, true);
        while (d->cur + distance < 0 && !d->atStart)
            extendWindow(false, true);
    }
    const int n = int(d->vis.size());
    if (n == 0) {
        d->bof = d->eof = true;
        return 0;
    }
    // With 10 rows, the cursor at 8 and a distance of 5, target is 9 and moved is 1. The move fell
    // short, so eof is set below.
    int target = std::clamp(d->cur + distance, 0, n - 1);
    int moved = target - d->cur;
    // A move that gets nowhere fires no scroll events. Next() on the last row still sets eof,
    // which is what ends a loop that runs until Eof().
    if (moved != 0) {
        fire(BeforeScroll, *this);
        d->cur = target;
        d->bof = d->eof = false;
        afterScroll();
    }
    if (distance > 0 && moved < distance)
        d->eof = true;
    else if (distance < 0 && moved > distance)
        d->bof = true;
    return moved;
}

bool Dataset::Eof() const
{
    return !Active() || d->eof;
}
bool Dataset::Bof() const
{
    return !Active() || d->bof;
}

bool Dataset::IsEmpty() const
{
    // A record being inserted is not among the visible rows yet, but it counts as something to
    // show.
    return d->vis.empty() && m_state != DatasetState::Insert;
}

int Dataset::RecordCount() const
{
    if (windowWhole())
        return int(d->vis.size());
    // Counted once and kept until a post, a delete or a reload sets it back to -1. The query is
    // preferred; when SQL cannot apply every condition the rows are walked through.
    if (d->count < 0) {
        auto *self = const_cast<Dataset *>(this);
        if (sqlExact()) {
            d->count = self->countRows(nullptr);
        } else {
            qint64 n = 0;
            self->scanAll([&](const QVector<QVariant> &) { ++n; });
            d->count = n;
        }
    }
    return int(d->count);
}

int Dataset::RecNo() const
{
    if (d->vis.empty())
        return 0;
    // Positions start at 1, and 0 stands for an empty dataset. For a window this may have to count
    // the rows before it.
    return windowOffset() + d->cur + 1;
}

void Dataset::SetRecNo(int recNo)
{
    if (!d->paged || windowWhole()) {
        moveTo(recNo - 1);
        return;
    }
    CheckBrowseMode();
    // With 100 rows before the window, record 131 is index 30 in it; if it is held, nothing is
    // read.
    const int i = recNo - 1 - windowOffset();
    if (i >= 0 && i < int(d->vis.size())) {
        moveTo(i);
        return;
    }
    if (recNo <= 1) {
        First();
        return;
    }
    if (sqlExact()) {
        // Straight to that row by its position, then pages by key from there.
        const int page = PageSize();
        PageRequest r;
        r.limit = page + 1;
        r.offset = recNo - 1;
        ResultSet rs = readPage(r);
        // The number is beyond the last record, so the last one is taken.
        if (rs.rows.isEmpty()) {
            Last();
            return;
        }
        const bool more = rs.rows.size() > page;
        std::vector<RowPtr> rows;
        for (auto &src : rs.rows)
            rows.push_back(makeRow(src, rs));
        setWindow(std::move(rows), false, !more);
        // The position is known from the request, which spares counting the rows before the
        // window.
        d->offset = recNo - 1;
        moveTo(0);
        return;
    }
    // SQL alone cannot tell which row has that number, so the rows are walked from the start.
    First();
    MoveBy(recNo - 1);
}

void Dataset::MoveToDisplayRow(int row)
{
    // That display row is the new record itself, where the cursor already is; moving would post or
    // cancel it.
    if (m_state == DatasetState::Insert && row == d->insertAt)
        return;
    // While inserting, the grid shows one row more at insertAt, and the rows below it are one
    // place further down: with insertAt at 2, display row 4 is visible row 3.
    if (m_state == DatasetState::Insert && row > d->insertAt)
        --row;
    moveTo(row);
}

int Dataset::DisplayRecNo(int row) const
{
    return windowOffset() + row + 1;
}

bool Dataset::CanModify() const
{
    return Active() && !updateTableName().isEmpty();
}

bool Dataset::CurrentRecordIs(const QString &table, const QString &key) const
{
    if (!Active() || m_state == DatasetState::Insert)
        return false;
    // The row in edit goes first, and its key is the one it was read with, so a key retyped but
    // not saved does not hide which record it is.
    const Row *r = d->editRow;
    if (!r && d->cur >= 0 && d->cur < int(d->vis.size()))
        r = d->vis[d->cur];
    return r && lockTable().compare(table, Qt::CaseInsensitive) == 0 && keyText(r->orig) == key;
}

int Dataset::DisplayRowCount() const
{
    return int(d->vis.size()) + (m_state == DatasetState::Insert ? 1 : 0);
}

int Dataset::DisplayCurrentRow() const
{
    if (m_state == DatasetState::Insert)
        return d->insertAt;
    return d->vis.empty() ? -1 : d->cur;
}

QVariant Dataset::ValueAt(int row, const Field &f) const
{
    QVariant v;
    readDisplayRow(row, [&] { v = f.Value(); });
    return v;
}

QString Dataset::DisplayTextAt(int row, const Field &f) const
{
    QString text;
    readDisplayRow(row, [&] { text = f.DisplayText(); });
    return text;
}

void Dataset::readDisplayRow(int row, const std::function<void()> &read) const
{
    // Out of range, read() is not called and the caller's value stays empty.
    if (row < 0 || row >= DisplayRowCount())
        return;
    const QVector<QVariant> *r = nullptr;
    if (Editing() && row == DisplayCurrentRow()) {
        // The record in edit or being inserted shows the values typed so far, not those in its
        // row.
        r = &d->buf;
    } else {
        const int i = m_state == DatasetState::Insert && row > d->insertAt ? row - 1 : row;
        if (i >= int(d->vis.size()))
            return;
        r = &d->vis[i]->v;
    }
    auto saved = d->evalRow;
    // Lends the row to the fields, since currentRow() looks at evalRow first; Value() and
    // DisplayText() then answer for it without moving the cursor.
    d->evalRow = r;
    try {
        read();
    } catch (...) {
        // A text handler that fails on one row must not break the painting of a grid.
    }
    d->evalRow = saved;
}

Bookmark Dataset::GetBookmark() const
{
    if (d->cur < 0 || d->cur >= int(d->vis.size()))
        return {};
    Bookmark b{d->vis[d->cur]->id, nullptr};
    // A window may drop the row, and reading it again gives a new id. The values are kept so that
    // the record can be found by its key.
    if (d->paged)
        b.row = std::make_shared<const QVector<QVariant>>(d->vis[d->cur]->v);
    return b;
}

bool Dataset::BookmarkValid(const Bookmark &b) const
{
    if (!b.valid())
        return false;
    for (Row *r : d->vis)
        if (r->id == b.id)
            return true;
    if (!d->paged || !b.row || !Active())
        return false;
    // Read again since: the same record by its key.
    const QString key = keyText(*b.row);
    if (key.isEmpty())
        return false;
    for (Row *r : d->vis)
        if (keyText(r->v) == key)
            return true;
    QVector<QVariant> found;
    Params params;
    auto *self = const_cast<Dataset *>(this);
    const QString where = keyMatch(*b.row, params);
    // The check is repeated on each row because keyMatch() may return an empty condition, which
    // would let every row through.
    return self->seekRow(
        where, params, [&](const QVector<QVariant> &v) { return keyText(v) == key; }, &found);
}

void Dataset::GotoBookmark(const Bookmark &b)
{
    for (int i = 0; i < int(d->vis.size()); ++i)
        if (d->vis[i]->id == b.id) {
            moveTo(i);
            return;
        }
    // Without stored values, or without a key in them, only the id could have found the record.
    const QString key = b.row ? keyText(*b.row) : QString();
    if (d->paged && !key.isEmpty()) {
        for (int i = 0; i < int(d->vis.size()); ++i)
            if (keyText(d->vis[i]->v) == key) {
                moveTo(i);
                return;
            }
        CheckBrowseMode();
        Params params;
        const QString where = keyMatch(*b.row, params);
        QVector<QVariant> found;
        if (seekRow(
                where, params, [&](const QVector<QVariant> &v) { return keyText(v) == key; },
                &found)) {
            showFound(found);
            return;
        }
    }
    throw Error(QStringLiteral("No se encuentra el registro."));
}

// The condition on the key columns that finds a row again.
QString Dataset::keyMatch(const QVector<QVariant> &row, Params &params) const
{
    QStringList terms;
    for (const QString &k : keyFields()) {
        const int c = columnIndex(k);
        // A key column missing from the result gives no condition at all, and the caller's check
        // on each row does the work. keyWhere(), which serves writes, falls back on the whole row
        // instead.
        if (c < 0)
            return {};
        const ColumnInfo &ci = d->columns[c];
        const QVariant v = toDbValue(m_db->dialect(), ci.type, row.value(c));
        const QString col = sql::identifier(m_db->dialect(), ci.name);
        if (isNull(v)) {
            terms << col + QStringLiteral(" IS NULL");
        } else {
            const QString p = QStringLiteral(":bk%1").arg(params.size());
            terms << col + QStringLiteral(" = ") + p;
            params.append({p, v});
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

// Makes a row found by SQL the current record: the window starts at it.
void Dataset::showFound(const QVector<QVariant> &row)
{
    showFoundRow(rowFromValues(row));
    moveTo(0);
}

RowPtr Dataset::rowFromValues(const QVector<QVariant> &values)
{
    auto r = std::make_shared<Row>();
    r->id = d->nextId++;
    r->v = values;
    r->orig = values;
    // Only database columns have values as read; the calculated slots of orig stay empty.
    for (int c = d->columns.size(); c < r->orig.size(); ++c)
        r->orig[c] = QVariant();
    return r;
}

bool Dataset::filterSql(QString *where, Params *params) const
{
    // With no filter text there is nothing to translate, and the caller's condition and parameters
    // are left alone.
    if (!d->filter)
        return true;
    // The translation asks for names by column number, and these are known only once the filter is
    // bound.
    const_cast<Dataset *>(this)->bindFilter();
    return d->filter->toSql(
        m_db->dialect(), m_filterOptions, [this](int col) { return d->columns.value(col).name; },
        where, params);
}

void Dataset::showFoundRow(const RowPtr &row)
{
    const QVector<QVariant> values = row->v;
    // The window is this one row, open on both sides; moving either way reads the pages around it.
    setWindow(std::vector<RowPtr>{row}, false, false);
    // The link, the range or the filter hides this row, so the window is read from its place on.
    if (d->vis.empty())
        loadWindowAt(values, true);
    d->cur = 0;
    clampCurrent();
}

// ---- searching ----------------------------------------------------------------------

namespace {

bool valueMatches(const QVariant &rowValue, FieldType type, const QVariant &wanted, int options)
{
    // Searching for nothing finds only rows whose value is null.
    if (isNull(wanted) || (wanted.typeId() == QMetaType::QString && wanted.toString().isEmpty()))
        return isNull(rowValue);
    if (isNull(rowValue))
        return false;
    if (textMatch(type, wanted)) {
        const Qt::CaseSensitivity cs =
            (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString a = rowValue.toString(), b = wanted.toString();
        if (options & LocatePartialKey)
            return a.startsWith(b, cs);
        return a.compare(b, cs) == 0;
    }
    // What is looked for takes the column's type first, so "7" finds the integer 7.
    QVariant w = canonicalValue(type, wanted);
    return sameValue(rowValue, w);
}

} // namespace

bool Dataset::Locate(const QString &fields, const QVariantList &values, int options)
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    CheckBrowseMode();
    // Several fields are given as one text separated by semicolons and are paired with the values
    // by position; a value that is missing counts as null.
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    QList<int> cols;
    QList<FieldType> types;
    for (const QString &n : names) {
        Field &f = FieldByName(n.trimmed());
        cols << f.m_col;
        types << f.m_type;
    }
    auto matches = [&](const QVector<QVariant> &row) {
        for (int k = 0; k < cols.size(); ++k)
            if (!valueMatches(row.value(cols[k]), types[k], values.value(k), options))
                return false;
        return true;
    };
    if (!windowWhole()) {
        // The first match in the whole order, found by the database.
        Params params;
        const QString where = matchSql(names, values, options, params);
        QVector<QVariant> found;
        if (!seekRow(where, params, matches, &found))
            return false;
        // The record found becomes the first row of a new window, whatever rows were held before.
        showFound(found);
        return true;
    }
    for (int i = 0; i < int(d->vis.size()); ++i)
        if (matches(d->vis[i]->v)) {
            moveTo(i);
            return true;
        }
    return false;
}

bool Dataset::Locate(const QString &field, const QVariant &value, int options)
{
    return Locate(field, QVariantList{value}, options);
}

QVariant Dataset::Lookup(const QString &keyFields, const QVariantList &keyValues,
                         const QString &resultField) const
{
    // The same search as Locate(), but the cursor does not move and no event is fired. One result
    // field gives its value, several give a list in the order asked for, and no match gives an
    // invalid QVariant.
    const QStringList names = keyFields.split(';', Qt::SkipEmptyParts);
    QList<int> cols;
    QList<FieldType> types;
    for (const QString &n : names) {
        Field &f = FieldByName(n.trimmed());
        cols << f.m_col;
        types << f.m_type;
    }
    const QStringList results = resultField.split(';', Qt::SkipEmptyParts);
    auto matches = [&](const QVector<QVariant> &row) {
        for (int k = 0; k < cols.size(); ++k)
            if (!valueMatches(row.value(cols[k]), types[k], keyValues.value(k), LocateNone))
                return false;
        return true;
    };
    auto answer = [&](const QVector<QVariant> &row) -> QVariant {
        if (results.size() == 1)
            return row.value(FieldByName(results[0].trimmed()).m_col);
        QVariantList out;
        for (const QString &n : results)
            out << row.value(FieldByName(n.trimmed()).m_col);
        return out;
    };
    if (!windowWhole()) {
        Params params;
        const QString where = matchSql(names, keyValues, LocateNone, params);
        QVector<QVariant> found;
        if (const_cast<Dataset *>(this)->seekRow(where, params, matches, &found))
            return answer(found);
        return {};
    }
    for (Row *r : d->vis)
        if (matches(r->v))
            return answer(r->v);
    return {};
}

// ---- filters ------------------------------------------------------------------------

void Dataset::SetFilter(const QString &expression)
{
    // Parsing and binding are tried on a filter kept apart. A wrong expression or an unknown field
    // throws before anything is assigned, and the earlier filter goes on working.
    std::unique_ptr<FilterExpr> parsed;
    if (!expression.trimmed().isEmpty()) {
        parsed = FilterExpr::parse(expression);
        if (Active() && m_filtered)
            parsed->bind([this](const QString &n) { return columnIndex(n); },
                         [this](int col) { return d->columns.value(col).type; });
    }
    m_filterText = expression;
    d->filter = std::move(parsed);
    d->filterBound = false;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        // A window holds only some of the rows, and others outside it may now pass, so pages are
        // read again. With all rows in memory it is enough to test them anew.
        d->paged ? reloadRows() : rebuildVisible();
        First();
    }
}

void Dataset::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (on && Active()) {
        d->filterBound = false;
        bindFilter(); // an unknown field throws before anything changes
    }
    if (Active())
        CheckBrowseMode();
    m_filtered = on;
    if (Active()) {
        d->paged ? reloadRows() : rebuildVisible();
        First();
    }
}

void Dataset::SetFilterOptions(int options)
{
    m_filterOptions = options;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        d->paged ? reloadRows() : rebuildVisible();
        First();
    }
}

// ---- editing ------------------------------------------------------------------------

void Dataset::checkCanModify() const
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    if (updateTableName().isEmpty())
        throw Error(QStringLiteral("No se puede modificar un conjunto de datos de solo lectura."));
}

QString Dataset::lockTable() const
{
    // The catalog's own spelling is preferred, so that locks and notes of deleted rows are filed
    // under one name.
    if (const TableDef *def = tableDef())
        return def->name;
    return updateTableName();
}

bool Dataset::shouldLock() const
{
    // Locks are taken only where other sessions can reach the data: a shared location, other than
    // DBTMP and the tables marked private.
    if (!m_lockRecords || !m_db || !m_db->location().shared ||
        m_db->name().compare(QLatin1String("DBTMP"), Qt::CaseInsensitive) == 0)
        return false;
    const TableDef *def = tableDef();
    return !(def && def->scope == Scope::Private);
}

void Dataset::releaseLock()
{
    if (d->lockedKey.isEmpty())
        return;
    QString table = d->lockedTable, key = d->lockedKey;
    // Forgotten before the call, so that a release that fails is not tried again; an empty
    // lockedKey is what means no lock is held.
    d->lockedKey.clear();
    d->lockedTable.clear();
    try {
        if (m_db && m_db->isOpen())
            m_db->unlockRecord(table, key);
    } catch (...) {
        // A lock that cannot be released dies with the session.
    }
}

void Dataset::Insert()
{
    checkCanModify();
    CheckBrowseMode();
    fire(BeforeInsert, *this);
    fire(BeforeScroll, *this);
    d->buf = d->spare.takeValues(d->columns.size() + int(d->calcDefs.size()));
    // A new record has no old values (OldValue answers none): the buffer is not shared with
    // them, so that the first value set does not copy it.
    d->editOld.clear();
    d->editRow = nullptr;
    // Where a grid shows the new record: before the current one, or first in an empty set. The
    // record itself exists only in d->buf until it is posted.
    d->insertAt = d->cur < 0 ? 0 : d->cur;
    d->modified = false;
    static std::atomic<quint64> serials{0};
    // One counter serves every dataset, so the number names this insert alone. Rows added under it
    // carry it as newMaster until it has a key.
    d->insertSerial = ++serials;
    // Comes before the handlers because currentRow() gives the buffer only in an editing state.
    setState(DatasetState::Insert);
    try {
        // A detail row starts with its master's link values.
        if (masterActive()) {
            const QVariantList mv = masterValues();
            for (int i = 0; i < d->detailFields.size() && i < mv.size(); ++i) {
                int c = columnIndex(d->detailFields[i]);
                if (c >= 0)
                    d->buf[c] = canonicalValue(d->columns[c].type, mv[i]);
            }
        }
        fire(OnNewRecord, *this);
        // After OnNewRecord, so that the calculated fields take its defaults into account.
        if (!d->calcDefs.empty())
            runCalc(d->buf);
    } catch (...) {
        d->buf.clear();
        setState(DatasetState::Browse);
        notifyDataChanged();
        throw;
    }
    // Defaults are not the user's changes. A new record left untouched is therefore cancelled, not
    // posted, when CheckBrowseMode() runs.
    d->modified = false;
    notifyDataChanged();
    fire(AfterInsert, *this);
    fire(AfterScroll, *this);
}

void Dataset::Append()
{
    Insert();
    // The new row goes last: the grids that showed it where Insert put it follow.
    const int at = int(d->vis.size());
    if (d->insertAt != at) {
        d->insertAt = at;
        notifyDataChanged();
    }
}

void Dataset::Edit()
{
    if (Editing())
        return;
    checkCanModify();
    // With nothing to edit, an edit begins a new record.
    if (d->vis.empty()) {
        Insert();
        return;
    }
    fire(BeforeEdit, *this);
    Row *r = d->vis[d->cur];
    // A row with pending changes is edited as it stands: reading it again would lose them.
    if (r->status == Row::Clean) {
        // The lock comes before the reading, so that the values the edit starts from are those of
        // a record already held.
        if (shouldLock()) {
            QString key = keyText(r->orig);
            m_db->lockRecord(lockTable(), key);
            // Noted only once lockRecord() has returned; if it throws there is nothing to release.
            d->lockedKey = key;
            d->lockedTable = lockTable();
        }
        try {
            // Read inside a unit of work, the row may show what that unit wrote: should it
            // roll back, the row goes back to what it was.
            if (m_db->inTransaction())
                for (const RowPtr &p : d->rows)
                    if (p.get() == r) {
                        noteForRollback(p, false, r->v, r->orig);
                        break;
                    }
            rereadRow(*r);
        } catch (...) {
            releaseLock();
            throw;
        }
    }
    // The buffer, the old values and the row share one copy until the first field is changed.
    d->buf = r->v;
    d->editOld = r->v;
    d->editRow = r;
    d->modified = false;
    d->rereadAtCancel = false;
    setState(DatasetState::Edit);
    notifyDataChanged();
    fire(AfterEdit, *this);
}

bool Dataset::Modified() const
{
    return Editing() && d->modified;
}

void Dataset::CheckBrowseMode()
{
    if (!Editing())
        return;
    // Controls may hold text not yet passed to the field. They hand it over here, before modified
    // is looked at.
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->updateRecord();
    if (d->modified)
        Post();
    else
        Cancel();
}

void Dataset::Post()
{
    if (!Editing())
        return;
    for (DataSource *s : std::vector<DataSource *>(d->sources))
        emit s->updateRecord();
    // A refused save leaves the record as the user left it: what the before-post handlers
    // filled in (a new number, totals) must not show as if it had been stored.
    struct Restaura
    {
        Dataset &ds;
        const QVector<QVariant> buf;
        const bool modificado;
        // The count of exceptions in flight when the save began. A higher count in the destructor
        // means that the save is being left by a new exception and not by a normal return.
        const int excepciones = std::uncaught_exceptions();
        ~Restaura()
        {
            if (std::uncaught_exceptions() <= excepciones || !ds.Editing())
                return;
            ds.d->buf = buf;
            ds.d->modified = modificado;
            // The destructor runs while an exception is on its way; a second one leaving it would
            // end the program.
            try {
                ds.notifyDataChanged();
            } catch (...) {
                // The save's own error is the one reported.
            }
        }
    } restaura{*this, d->buf, d->modified};
    // Runs before the required fields are checked, so a handler can still fill them in.
    fire(BeforePost, *this);
    for (const auto &f : d->fields) {
        if (f->m_calculated || !f->m_required || f->m_type == FieldType::AutoInc)
            continue;
        if (isNull(d->buf.value(f->m_col)))
            throw Error(
                QStringLiteral("El campo '%1' debe tener un valor.").arg(f->DisplayLabel()));
    }
    const bool inserting = m_state == DatasetState::Insert;
    // The record's lock, taken when the edit began, may have gone to another session while
    // the connection to the server was lost (known once the unit of work has begun: its
    // begin is what finds the connection lost and makes it again).
    // Taken again on a new connection, the lock may have been taken, used and released by
    // another session in between: the save goes on only over the record the edit started
    // from, never over what the other saved.
    auto lockStillHeld = [this] {
        if (d->lockedKey.isEmpty() || !m_db)
            return;
        // Only an edit has a lock and a row to compare, so an insert passes through here
        // untouched.
        if (m_db->checkRecordLock(d->lockedTable, d->lockedKey) && d->editRow &&
            storedRowChanged(*d->editRow)) {
            d->rereadAtCancel = true;
            throw RecordLockLost(d->lockedTable, d->lockedKey, QString());
        }
    };
    if (m_cachedUpdates) {
        lockStillHeld();
        RowPtr posted;
        QVector<QVariant> oldValues;
        if (inserting) {
            posted = d->spare.takeRow();
            posted->id = d->nextId++;
            posted->v = d->buf;
            posted->status = Row::Inserted;
            // The order in which ApplyUpdates() will write the pending rows.
            posted->seq = d->nextSeq++;
            posted->newMaster = newMasterSerial();
            // Tells the detail datasets that the rows added under this insert now belong to a
            // saved master.
            d->postedSerial = d->insertSerial;
        } else {
            Row *r = d->editRow;
            for (const RowPtr &p : d->rows)
                if (p.get() == r) {
                    posted = p;
                    break;
                }
            // A clean row becomes pending only if a database column differs from what was read; a
            // change in a calculated field alone has nothing to write. A row already pending keeps
            // its status and its turn.
            if (r->status == Row::Clean) {
                bool changed = false;
                for (int c = 0; c < d->columns.size(); ++c)
                    changed = changed || !sameValue(r->orig.value(c), d->buf.value(c));
                if (changed) {
                    r->status = Row::Modified;
                    r->seq = d->nextSeq++;
                }
            }
            // The values before the edit show placePosted() where the row was sorted.
            oldValues = r->v;
            r->v = d->buf;
        }
        // Keeps the row in view after the post even if it now falls outside the range.
        posted->pinned = true;
        releaseLock();
        d->editRow = nullptr;
        setState(DatasetState::Browse);
        placePosted(posted, inserting, oldValues);
        notifyDataChanged();
        fire(AfterPost, *this);
        return;
    }

    // Written at once: the row and whatever AfterPost applies (cached detail rows)
    // commit together; a failure leaves the record in edit with the user's values.
    Transaction t(*m_db);
    lockStillHeld();
    QVector<QVariant> values = d->buf;
    Row *r = d->editRow;
    RowPtr posted;
    QVector<QVariant> savedV, savedOrig;
    if (inserting) {
        // May put the number given by the database into values, which is why the row takes them
        // and not the buffer.
        writeInsert(values);
        posted = d->spare.takeRow();
        posted->id = d->nextId++;
        posted->v = values;
        posted->orig = values;
    } else {
        try {
            writeUpdate(r->orig, values);
        } catch (const RecordChanged &) {
            // The stored record is no longer the one shown, so a later Cancel() reads it again.
            d->rereadAtCancel = true;
            throw;
        }
        for (const RowPtr &p : d->rows)
            if (p.get() == r) {
                posted = p;
                break;
            }
        savedV = r->v;
        savedOrig = r->orig;
        r->v = values;
        r->orig = values;
    }
    const bool savedPinned = posted->pinned;
    posted->pinned = true;
    const DatasetState savedState = m_state;
    const QVector<QVariant> savedBuf = d->buf;
    const QVector<QVariant> savedOld = d->editOld;
    const int savedCur = d->cur;
    const quint64 savedPosted = d->postedSerial;
    if (inserting)
        d->postedSerial = d->insertSerial; // the details added under it take its key
    // Cleared before the state changes, so that handlers find no row in edit.
    d->editRow = nullptr;
    try {
        setState(DatasetState::Browse);
        placePosted(posted, inserting, savedV);
        notifyDataChanged();
        fire(AfterPost, *this);
        // The commit is the last step, so an error in a handler, or in the rows it saves, also
        // undoes this record.
        t.commit();
    } catch (...) {
        // Undo the row in memory and go back to editing it.
        d->postedSerial = savedPosted;
        if (inserting) {
            d->rows.erase(std::remove(d->rows.begin(), d->rows.end(), posted), d->rows.end());
        } else {
            r->v = savedV;
            r->orig = savedOrig;
            r->pinned = savedPinned;
            sortRows();
        }
        // The cursor, the buffer and the state go back as well, for the user to correct and try
        // again. Once the exception leaves the method, Restaura returns the buffer to what it was
        // before BeforePost ran.
        rebuildVisible();
        d->cur = savedCur;
        clampCurrent();
        d->buf = savedBuf;
        d->editOld = savedOld;
        d->editRow = r;
        d->modified = true;
        setState(savedState);
        notifyDataChanged();
        throw;
    }
    // The lock lasts until the commit, so that no other session edits the record before the new
    // values are stored.
    releaseLock();
    noteForRollback(posted, inserting, savedV, savedOrig);
}

// Puts a posted row at its place in the rows and the visible rows without going over
// them all: a post costs the same however many rows the dataset holds.
void Dataset::placePosted(const RowPtr &row, bool isNew, const QVector<QVariant> &oldValues)
{
    // The total and the window may no longer be what was counted.
    d->count = -1;
    if (d->paged && !windowWhole()) {
        // A row beyond the rows read: the window moves to it.
        const bool below = !d->atStart && compareOrder(row->v, d->loRow) < 0;
        const bool above = !d->atEnd && compareOrder(row->v, d->hiRow) > 0;
        if (below || above) {
            showFoundRow(row);
            d->bof = d->eof = d->vis.empty();
            return;
        }
    }
    const bool sorted = keepsSorted();
    auto before = [this](const QVector<QVariant> &v, const Row *r) {
        return compareOrder(v, r->v) < 0;
    };
    if (isNew) {
        // Rows appended in key order go to the end after one comparison.
        const bool last = d->rows.empty() || !before(row->v, d->rows.back().get());
        auto at = sorted && !last
                      ? std::upper_bound(d->rows.begin(), d->rows.end(), row->v,
                                         [&](const QVector<QVariant> &v, const RowPtr &r) {
                                             return before(v, r.get());
                                         })
                      : d->rows.end();
        d->rows.insert(at, row);
    } else if (sorted && compareOrder(oldValues, row->v) != 0) {
        // Its key moved: take it out from where its old values put it, then place it anew.
        auto first = std::lower_bound(d->rows.begin(), d->rows.end(), oldValues,
                                      [&](const RowPtr &r, const QVector<QVariant> &v) {
                                          return r.get() != row.get() && compareOrder(r->v, v) < 0;
                                      });
        auto it = std::find(first, d->rows.end(), row);
        // If the order did not lead to it, the whole list is searched.
        if (it == d->rows.end())
            it = std::find(d->rows.begin(), d->rows.end(), row);
        if (it != d->rows.end())
            d->rows.erase(it);
        auto at = std::upper_bound(
            d->rows.begin(), d->rows.end(), row->v,
            [&](const QVector<QVariant> &v, const RowPtr &r) { return before(v, r.get()); });
        d->rows.insert(at, row);
    }
    // The visible rows: out from where it was, in where it goes now.
    if (!isNew) {
        // The row posted is usually the current one, and then no search is needed.
        if (d->cur >= 0 && d->cur < int(d->vis.size()) && d->vis[d->cur] == row.get())
            d->vis.erase(d->vis.begin() + d->cur);
        else
            d->vis.erase(std::remove(d->vis.begin(), d->vis.end(), row.get()), d->vis.end());
    }
    const int oldCur = d->cur;
    prepareLink();
    if (m_filtered)
        bindFilter();
    if (rowVisible(*row)) {
        // In a sorted set the row goes to its place by a binary search, or to the end when nothing
        // comes after it. Without an order, a new row goes last and an edited one returns to where
        // it was.
        auto at = sorted && !d->vis.empty() && before(row->v, d->vis.back())
                      ? std::upper_bound(d->vis.begin(), d->vis.end(), row->v, before)
                  : sorted || isNew ? d->vis.end()
                                    : d->vis.begin() + std::clamp(oldCur, 0, int(d->vis.size()));
        d->cur = int(at - d->vis.begin());
        d->vis.insert(at, row.get());
        // Rows appended one after another: the window keeps a page behind the last one
        // instead of all of them; moving back reads them again.
        if (isNew && sorted && d->paged && !m_cachedUpdates && d->cur == int(d->vis.size()) - 1)
            dropRowsBehind();
    } else {
        // The row posted does not pass the link or the filter, so the cursor goes to the first
        // visible row.
        d->cur = 0;
    }
    clampCurrent();
    d->bof = d->eof = d->vis.empty();
}

void Dataset::dropRowsBehind()
{
    const int page = PageSize();
    // With pages of 50, it acts from 201 rows held. With the cursor on the last of them, index
    // 200, 150 visible rows go and the cursor becomes 50.
    if (int(d->rows.size()) <= 4 * page || d->cur <= page)
        return;
    const int dropVis = d->cur - page;
    Row *keep = d->vis[dropVis];
    auto it = std::find_if(d->rows.begin(), d->rows.end(),
                           [keep](const RowPtr &p) { return p.get() == keep; });
    // Only rows the database gives back as they are: none pending, none shown out of the
    // range because it was posted here.
    for (auto p = d->rows.begin(); p != it; ++p)
        if ((*p)->status != Row::Clean || ((*p)->pinned && !rowInRange((*p)->v)))
            return;
    // Kept for the records appended next.
    keepSpare(d->spare, d->rows.begin(), it, rowWidth(), size_t(4 * page));
    d->rows.erase(d->rows.begin(), it);
    d->vis.erase(d->vis.begin(), d->vis.begin() + dropVis);
    d->cur -= dropVis;
    // The rows dropped now lie before the window. If the window began at the start they are all
    // there are before it; if the number was not known it stays unknown.
    if (d->offset >= 0 && !d->atStart)
        d->offset += dropVis;
    else if (d->atStart)
        d->offset = dropVis;
    d->atStart = false;
    d->loRow = d->rows.front()->v;
}

void Dataset::noteForRollback(const RowPtr &row, bool inserted, const QVector<QVariant> &v,
                              const QVector<QVariant> &orig)
{
    // Written inside a transaction of the caller's (a master's save): should that one roll
    // back, the row was never saved, and must not stay on screen as if it were.
    if (!m_db || !m_db->inTransaction())
        return;
    // Only the first change asks to be told of the end of the transaction; that one call then
    // deals with the whole list.
    const bool first = d->txUndo.empty();
    if (inserted) {
        row->txNew = true;
        // A new row is noted by its key, or by all its values when it has none, and not by its
        // address: the window may drop it and read it again as another Row.
        QVector<QVariant> key;
        if (keyColumns().isEmpty()) {
            key = row->v;
        } else {
            key.reserve(d->keyCols.size());
            for (int c : d->keyCols)
                key << row->v.value(c);
        }
        d->txUndo.push_back(Impl::Undo{nullptr, true, std::move(key), {}});
    } else {
        // Its first change in the transaction tells how it was; a row new in it goes.
        if (row->txNew || !d->txUndoRows.insert(row.get()).second)
            return;
        d->txUndo.push_back(Impl::Undo{row, false, v, orig});
    }
    if (!first)
        return;
    // The transaction may end after the dataset is destroyed. The callback holds only this weak
    // mark and checks it before touching the object.
    std::weak_ptr<char> alive = d->alive;
    m_db->whenTransactionEnds([this, alive](bool committed) {
        if (alive.expired())
            return;
        // Taken out of the dataset first, so that changes noted from here on start a list of their
        // own.
        std::deque<Impl::Undo> undo = std::move(d->txUndo);
        d->txUndo.clear();
        d->txUndoRows.clear();
        if (committed || !Active()) {
            for (const RowPtr &r : d->rows)
                r->txNew = false;
            return;
        }
        // The rows inserted go: those still held, and those read again by their key.
        const bool byValues = keyColumns().isEmpty();
        // u.v holds just the key values in order, so joining all of them gives the same text as
        // joining the key columns of a row.
        auto text = [](const QVector<QVariant> &values, const QList<int> *cols) {
            QStringList parts;
            if (cols)
                for (int c : *cols)
                    parts << valueKeyText(values.value(c));
            else
                for (const QVariant &v : values)
                    parts << valueKeyText(v);
            return parts.join('|');
        };
        std::unordered_set<QString> gone;
        for (const Impl::Undo &u : undo)
            if (u.inserted)
                gone.insert(text(u.v, nullptr));
        std::erase_if(d->rows, [&](const RowPtr &r) {
            return r->txNew ||
                   (!gone.empty() && gone.count(text(r->v, byValues ? nullptr : &d->keyCols)));
        });
        // Changed rows get back the values from before the transaction, and deleted ones are put
        // back among the rows.
        for (Impl::Undo &u : undo) {
            if (u.inserted)
                continue;
            auto it = std::find(d->rows.begin(), d->rows.end(), u.row);
            u.row->v = u.v;
            u.row->orig = u.orig;
            u.row->status = Row::Clean;
            if (it == d->rows.end())
                d->rows.push_back(u.row);
        }
        // The record in edit was itself inserted by the transaction that failed: its row is gone
        // and the edit cannot go on.
        if (Editing() && d->editRow &&
            std::find_if(d->rows.begin(), d->rows.end(), [this](const RowPtr &p) {
                return p.get() == d->editRow;
            }) == d->rows.end())
            Cancel();
        // Rows were put back at the end and d->vis may point to rows that are gone, so both are
        // put right before the cursor is used.
        sortRows();
        rebuildVisible();
        // Rows counted before the window may have gone with the transaction.
        d->count = -1;
        if (!d->atStart)
            d->offset = -1;
        if (d->vis.empty() && !windowWhole())
            loadWindow(false);
        d->bof = d->cur <= 0;
        d->eof = d->vis.empty();
        notifyDataChanged();
    });
}

void Dataset::Cancel()
{
    if (!Editing())
        return;
    fire(BeforeCancel, *this);
    // Tells the detail datasets to drop the rows added under this record.
    if (m_state == DatasetState::Insert)
        d->cancelledSerial = d->insertSerial;
    releaseLock();
    // The mark is set only when a save found the stored record different. It is cleared in any
    // case, so that it does not pass to the next edit.
    if (std::exchange(d->rereadAtCancel, false) && d->editRow && d->editRow->status == Row::Clean) {
        try {
            rereadRow(*d->editRow);
        } catch (const Error &) {
            // Gone or out of reach: shown as read until the next refresh.
        }
    }
    d->buf.clear();
    d->editOld.clear();
    d->editRow = nullptr;
    d->modified = false;
    setState(DatasetState::Browse);
    notifyDataChanged();
    fire(AfterCancel, *this);
}

void Dataset::RereadRecord()
{
    if (!Active() || Editing() || d->cur < 0 || d->cur >= int(d->vis.size()))
        return;
    Row *r = d->vis[d->cur];
    // A row with changes waiting to be written shows them, not what is stored.
    if (r->status != Row::Clean)
        return;
    rereadRow(*r);
    notifyDataChanged();
}

void Dataset::Delete()
{
    // A record not yet posted has nothing stored to delete, so cancelling it is enough.
    if (m_state == DatasetState::Insert) {
        Cancel();
        return;
    }
    checkCanModify();
    if (d->vis.empty())
        throw Error(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos vacío."));
    fire(BeforeDelete, *this);
    fire(BeforeScroll, *this);
    Row *r = d->vis[d->cur];
    if (m_cachedUpdates) {
        // This row was never written, so it simply goes. Others stay marked until ApplyUpdates(),
        // with a new turn, so that the deletion is written after earlier changes.
        if (r->status == Row::Inserted) {
            d->rows.erase(std::remove_if(d->rows.begin(), d->rows.end(),
                                         [r](const RowPtr &p) { return p.get() == r; }),
                          d->rows.end());
        } else {
            r->status = Row::Deleted;
            r->seq = d->nextSeq++;
        }
    } else {
        // An edit in progress may already hold the lock; releaseLock() gives that one back further
        // down.
        const bool lockHere = d->lockedKey.isEmpty() && shouldLock();
        QString key = keyText(r->orig);
        if (lockHere)
            m_db->lockRecord(lockTable(), key);
        try {
            Transaction t(*m_db);
            // The record shown is deleted alone: finding none, another session deleted it
            // first, and nothing was deleted here.
            if (writeDelete(r->orig) == 0)
                throw RecordGone(kGone, lockTable(), key);
            // A session still showing it tells it from a new record under its key.
            if (checksRowRead())
                m_db->noteRowDeleted(lockTable(), key, rowFingerprint(r->orig));
            t.commit();
        } catch (const RecordChanged &) {
            if (lockHere)
                m_db->unlockRecord(lockTable(), key);
            // Not deleted: the record is shown as it is stored now.
            try {
                rereadRow(*r);
                notifyDataChanged();
            } catch (const Error &) {
                // Out of reach: shown as read until the next refresh.
            }
            throw;
        } catch (...) {
            if (lockHere)
                m_db->unlockRecord(lockTable(), key);
            throw;
        }
        if (lockHere)
            m_db->unlockRecord(lockTable(), key);
        auto it = std::find_if(d->rows.begin(), d->rows.end(),
                               [r](const RowPtr &p) { return p.get() == r; });
        if (it != d->rows.end()) {
            // Matters only when a transaction of the caller's is still open: if it fails, the row
            // comes back.
            noteForRollback(*it, false, r->v, r->orig);
            d->rows.erase(it);
        }
    }
    releaseLock();
    d->buf.clear();
    d->editRow = nullptr;
    d->modified = false;
    // The row leaves the visible ones; the rest keep their places.
    d->vis.erase(d->vis.begin() + d->cur);
    d->count = -1;
    if (d->paged) {
        // The record after it becomes current, read if need be.
        while (d->cur >= int(d->vis.size()) && !d->atEnd)
            extendWindow(true, false);
        while (d->vis.empty() && !d->atStart)
            extendWindow(false, false);
    }
    clampCurrent();
    d->bof = d->cur <= 0;
    d->eof = d->vis.empty();
    setState(DatasetState::Browse);
    notifyDataChanged();
    fire(AfterDelete, *this);
    fire(AfterScroll, *this);
}

// ---- writing ------------------------------------------------------------------------

QList<int> Dataset::writableColumns() const
{
    QList<int> out;
    const TableDef *def = tableDef();
    for (int c = 0; c < d->columns.size(); ++c) {
        const QString &n = d->columns[c].name;
        if (n.compare(kRowId, Qt::CaseInsensitive) == 0)
            continue;
        // A column that the catalog does not list for the table, such as an expression or one
        // brought by a join, cannot be written. With no catalog entry all are taken, save the row
        // id.
        if (def && !def->column(n))
            continue;
        out << c;
    }
    return out;
}

QString Dataset::keyWhere(const QVector<QVariant> &orig, Params &params) const
{
    QList<int> cols;
    for (const QString &k : keyFields()) {
        int c = columnIndex(k);
        if (c < 0) {
            cols.clear();
            break;
        }
        cols << c;
    }
    // Without a complete key the row is identified by all its columns, with the values it was read
    // with.
    if (cols.isEmpty())
        cols = writableColumns(); // no key among the columns: the whole row identifies it
    if (cols.isEmpty())
        throw Error(QStringLiteral("No se puede identificar el registro para guardarlo."));
    QStringList terms;
    for (int c : cols) {
        const ColumnInfo &ci = d->columns[c];
        QVariant v = toDbValue(m_db->dialect(), ci.type, orig.value(c));
        const QString col = sql::identifier(m_db->dialect(), ci.name);
        // An equals sign would match nothing for NULL, and the row would seem to be gone.
        if (isNull(v)) {
            terms << col + QStringLiteral(" IS NULL");
        } else {
            QString p = QStringLiteral(":k%1").arg(params.size());
            terms << col + QStringLiteral(" = ") + p;
            params.append({p, v});
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

qint64 Dataset::writeInsert(QVector<QVariant> &values)
{
    const Dialect dialect = m_db->dialect();
    // The column the database numbers is left out when empty and read back afterwards.
    // The statement is built once for each of the two shapes and reused.
    if (d->insertVersion != d->columnsVersion || d->insertTable != updateTableName()) {
        // The statements depend on the columns and the table only, and are built again when either
        // changes.
        const TableDef *def = tableDef();
        d->insertTable = updateTableName();
        d->insertVersion = d->columnsVersion;
        d->insertGenerated = def ? def->generatedColumn() : QString();
        d->insertGeneratedCol = d->insertGenerated.isEmpty() ? -1 : columnIndex(d->insertGenerated);
        d->insertCols = writableColumns();
        // Shape 0 names every column; shape 1 leaves out the one the database numbers. Which is
        // used depends on whether that column has a value in this row.
        for (int shape = 0; shape < 2; ++shape) {
            QStringList names, holders;
            for (int c : d->insertCols) {
                if (shape == 1 && c == d->insertGeneratedCol)
                    continue;
                names << sql::identifier(dialect, d->columns[c].name);
                holders << QStringLiteral("?");
            }
            const QString table = sql::identifier(dialect, updateTableName());
            // With no column left to name, the statement has to ask for a row made of defaults.
            d->insertSql[shape] = names.isEmpty()
                                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")),
                                                 holders.join(QStringLiteral(", ")));
        }
    }
    const int generatedCol =
        d->insertGeneratedCol >= 0 && isNull(values.value(d->insertGeneratedCol))
            ? d->insertGeneratedCol
            : -1;
    Params params;
    params.reserve(d->insertCols.size());
    for (int c : d->insertCols) {
        if (c == generatedCol)
            continue;
        // The parameters have no names and go by position, so this loop must skip and order the
        // columns just as the one that built the statement.
        params.append({QString(), toDbValue(dialect, d->columns[c].type, values.value(c))});
    }
    // Its failure fails the post and its transaction: no savepoint needed.
    {
        QuietTableNotices quiet;
        m_db->execUnguarded(d->insertSql[generatedCol >= 0 ? 1 : 0], params);
    }
    qint64 id = -1;
    if (generatedCol >= 0) {
        id = m_db->lastInsertId();
        FieldType t = d->columns[generatedCol].type;
        // Writing here gives values a buffer of its own. ApplyUpdates() relies on that to tell the
        // rows that were given a number.
        values[generatedCol] =
            canonicalValue(t == FieldType::Unknown ? FieldType::LargeInt : t, id);
    }
    noteWrite(ChangeKind::Inserted, values);
    // The number given by the database, or -1 when it gave none.
    return id;
}

bool Dataset::checksRowRead() const
{
    // Only where other sessions write: not the workstation's own scratch tables.
    if (!m_db || !m_db->location().shared ||
        m_db->name().compare(QLatin1String("DBTMP"), Qt::CaseInsensitive) == 0)
        return false;
    const TableDef *def = tableDef();
    // Without a key keyWhere() already compares the whole row, so the extra check would add
    // nothing.
    return def && def->scope != Scope::Private && !keyColumns().isEmpty();
}

QString Dataset::readRowWhere(const QVector<QVariant> &orig, Params &params) const
{
    // Adds to the key every other writable column with the value read, so that a statement touches
    // the row only if nobody changed it since. For key 7, a name read as Ana and a blank note, it
    // asks for the key, the name, and a note that is NULL or empty.
    QString where = keyWhere(orig, params);
    if (!checksRowRead())
        return where;
    const QList<int> &key = keyColumns();
    const Dialect dialect = m_db->dialect();
    for (int c : writableColumns()) {
        if (key.contains(c))
            continue;
        const ColumnInfo &ci = d->columns[c];
        const QVariant v = toDbValue(dialect, ci.type, orig.value(c));
        const QString col = sql::identifier(dialect, ci.name);
        if (blankValue(v)) {
            where += ci.type == FieldType::String || ci.type == FieldType::Memo
                         ? QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(col)
                         : QStringLiteral(" AND %1 IS NULL").arg(col);
        } else {
            const QString p = QStringLiteral(":k%1").arg(params.size());
            where += QStringLiteral(" AND ") + col + QStringLiteral(" = ") + p;
            params.append({p, v});
        }
    }
    return where;
}

bool Dataset::readStored(const QVector<QVariant> &orig, const QList<int> &cols,
                         QVector<QVariant> *values, bool forUpdate)
{
    QStringList names;
    for (int c : cols)
        names << sql::identifier(m_db->dialect(), d->columns[c].name);
    Params params;
    QString where = keyWhere(orig, params);
    // In PostgreSQL FOR UPDATE keeps other sessions from changing the row until the transaction
    // ends; in another dialect it is a plain read.
    ResultSet rs = m_db->select(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                                    .arg(names.join(QStringLiteral(", ")),
                                         sql::identifier(m_db->dialect(), updateTableName()), where,
                                         forUpdate && m_db->dialect() == Dialect::PostgreSQL
                                             ? QStringLiteral(" FOR UPDATE")
                                             : QString()),
                                params);
    // No row under that key: the values are left alone and the caller decides what that means.
    if (rs.rows.isEmpty())
        return false;
    values->resize(cols.size());
    // Converted as the rows held are, so that the two can be compared value by value.
    for (int i = 0; i < cols.size(); ++i)
        (*values)[i] = canonicalValue(d->columns[cols[i]].type, rs.rows[0].value(i));
    return true;
}

QByteArray Dataset::rowFingerprint(const QVector<QVariant> &orig) const
{
    // By name, whatever order the columns were read in; blanks alike.
    std::map<QString, QVariant> byName;
    for (int c : writableColumns()) {
        const QVariant &v = orig.value(c);
        byName[d->columns[c].name.toLower()] = blankValue(v) ? QVariant() : v;
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream format gives the same bytes, and so the same fingerprint, in sessions that
    // run different Qt 6 releases.
    out.setVersion(QDataStream::Qt_6_0);
    for (const auto &[name, v] : byName)
        out << name << v;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

bool Dataset::writeReadRow(const QString &statement, const QVector<QVariant> &orig,
                           const Params &params, bool deleting)
{
    // The condition adds its own parameters, so each attempt starts from a copy holding only the
    // caller's.
    Params withRow = params;
    const QString table = sql::identifier(m_db->dialect(), updateTableName());
    QuietTableNotices quiet;
    if (m_db->execUnguarded(statement.arg(table, readRowWhere(orig, withRow)), withRow) > 0)
        return true;
    if (!checksRowRead())
        return false;
    // None matched: the row is gone, changed, or stored in another form than it was read in
    // (a date with its time, a number as text): told apart by its values as read, the row
    // held meanwhile.
    const QList<int> cols = writableColumns();
    QVector<QVariant> stored;
    // There is no record under the key. The caller reports it, each with its own message.
    if (!readStored(orig, cols, &stored, true))
        return false;
    for (int i = 0; i < cols.size(); ++i)
        if (!sameStored(stored[i], orig.value(cols[i]))) {
            // Another record under the same key: the one read was deleted.
            const QString key = keyText(orig);
            if (m_db->rowDeleted(lockTable(), key, rowFingerprint(orig)))
                throw RecordGone(kGone, lockTable(), key);
            throw RecordChanged(deleting, lockTable(), key);
        }
    // The values are the same and only their stored form made the comparison fail, so the key
    // alone is enough to write it.
    Params byKey = params;
    return m_db->execUnguarded(statement.arg(table, keyWhere(orig, byKey)), byKey) > 0;
}

void Dataset::writeUpdate(const QVector<QVariant> &orig, const QVector<QVariant> &values)
{
    QStringList sets;
    Params params;
    for (int c : writableColumns()) {
        // Only columns that changed are written, so the statement leaves the others as they are.
        if (sameValue(orig.value(c), values.value(c)))
            continue;
        const ColumnInfo &ci = d->columns[c];
        QString p = QStringLiteral(":v%1").arg(params.size());
        sets << sql::identifier(m_db->dialect(), ci.name) + QStringLiteral(" = ") + p;
        params.append({p, toDbValue(m_db->dialect(), ci.type, values.value(c))});
    }
    if (sets.isEmpty()) {
        // Nothing of its own to write, the record may still take the rows saved with it (its
        // details): under the record read only, never under a new one that took its key.
        if (!checksRowRead())
            return;
        const QList<int> cols = writableColumns();
        QVector<QVariant> stored;
        const QString key = keyText(orig);
        if (!readStored(orig, cols, &stored, true))
            throw RecordGone(kGone, lockTable(), key);
        for (int i = 0; i < cols.size(); ++i)
            if (!sameStored(stored[i], orig.value(cols[i]))) {
                if (m_db->rowDeleted(lockTable(), key, rowFingerprint(orig)))
                    throw RecordGone(kGone, lockTable(), key);
                // The same record, changed by someone else: as nothing is written over it, that is
                // no conflict.
                break;
            }
        return;
    }
    // Written only over the row as it was read.
    if (!writeReadRow(QStringLiteral("UPDATE %1 SET ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE %2"),
                      orig, params, false))
        throw RecordGone(
            QStringLiteral("No se puede guardar: otro usuario ha borrado el registro."),
            lockTable(), keyText(orig));
    // A row whose key changed is gone under its old key and new under the other.
    if (noticeKey(orig) != noticeKey(values)) {
        noteWrite(ChangeKind::Deleted, orig);
        noteWrite(ChangeKind::Inserted, values);
    } else {
        noteWrite(ChangeKind::Updated, values);
    }
}

int Dataset::writeDelete(const QVector<QVariant> &orig)
{
    // Gives 1 or 0. With 0 the record was not there, and Delete() reports it as gone.
    const int n = writeReadRow(QStringLiteral("DELETE FROM %1 WHERE %2"), orig, {}, true) ? 1 : 0;
    if (n > 0)
        noteWrite(ChangeKind::Deleted, orig);
    return n;
}

QString Dataset::noticeKey(const QVector<QVariant> &values) const
{
    QStringList parts;
    for (int c : keyColumns())
        parts << values.value(c).toString();
    return parts.join(QLatin1Char('|'));
}

void Dataset::noteWrite(ChangeKind kind, const QVector<QVariant> &values)
{
    // Without a key the row cannot be named: the table is told.
    const QString table = updateTableName();
    if (keyColumns().isEmpty())
        noteTableChange(*m_db, table);
    else if (!tableToldWhole(*m_db, table))
        noteRecordChange(*m_db, table, kind, noticeKey(values));
}

QVector<QVariant> Dataset::storedValues(const QVector<QVariant> &orig, const QList<int> &cols)
{
    QVector<QVariant> values;
    // Here a missing record is an error; callers that can go on without one use readStored()
    // directly.
    if (!readStored(orig, cols, &values, false))
        throw RecordGone(kGone, lockTable(), keyText(orig));
    return values;
}

bool Dataset::storedRowChanged(const Row &row)
{
    if (!tableDef())
        return false;
    const QList<int> cols = writableColumns();
    if (cols.isEmpty())
        return false;
    // Compared with orig, not with v, because the question is whether the stored record moved away
    // from what was read.
    const QVector<QVariant> stored = storedValues(row.orig, cols);
    for (int i = 0; i < cols.size(); ++i)
        if (!sameStored(stored[i], row.orig.value(cols[i])))
            return true;
    return false;
}

void Dataset::rereadRow(Row &row)
{
    const TableDef *def = tableDef();
    if (!def)
        return;
    QList<int> cols = writableColumns();
    int rowIdCol = columnIndex(kRowId);
    // The row id is read again with the rest, although it is not a column that can be written.
    if (rowIdCol >= 0)
        cols << rowIdCol;
    if (cols.isEmpty())
        return;
    const QVector<QVariant> values = storedValues(row.orig, cols);
    // Read by its key alone, the row may be another record: the one read was deleted and a
    // new one took its key. That one is never shown, nor edited, in its place.
    if (checksRowRead())
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i] != rowIdCol && !sameStored(values[i], row.orig.value(cols[i]))) {
                const QString key = keyText(row.orig);
                if (m_db->rowDeleted(lockTable(), key, rowFingerprint(row.orig)))
                    throw RecordGone(kGone, lockTable(), key);
                break;
            }
    for (int i = 0; i < cols.size(); ++i) {
        // Both copies take the stored values, so the row is clean and the next save compares with
        // what was read now.
        row.v[cols[i]] = values[i];
        row.orig[cols[i]] = values[i];
    }
    runCalc(row.v);
}

// ---- cached updates -----------------------------------------------------------------

void Dataset::SetCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    if (!on && UpdatesPending())
        throw Error(QStringLiteral("Hay cambios pendientes de guardar."));
    // Set before reloadRows(), which looks at it to decide between pages and the whole set.
    m_cachedUpdates = on;
    // Pending rows live among all the rows: a dataset that caches holds them all.
    if (on && Active() && d->paged) {
        CheckBrowseMode();
        reloadRows();
        d->cur = d->vis.empty() ? -1 : 0;
        d->bof = true;
        d->eof = d->vis.empty();
        notifyDataChanged();
    }
}

bool Dataset::UpdatesPending() const
{
    for (const RowPtr &r : d->rows)
        if (r->status != Row::Clean)
            return true;
    return false;
}

void Dataset::ApplyUpdates()
{
    ApplyUpdates(std::vector<Dataset *>{this});
}

void Dataset::ApplyUpdates(const std::vector<Dataset *> &datasets)
{
    if (datasets.empty())
        return;
    // Each edit is settled and each detail takes its master's key before a statement is run.
    // Datasets are then written in the order given, so one that others depend on should come
    // first.
    for (Dataset *ds : datasets) {
        ds->CheckBrowseMode();
        ds->adoptNewMasterRows();
    }
    Database *db = datasets.front()->m_db;
    // One transaction holds them all only when they share its connection.
    for (Dataset *ds : datasets)
        if (!db || !ds->m_db || !ds->m_db->sharesConnectionWith(*db))
            throw Error(QStringLiteral("No se pueden guardar juntos datos de bases de datos "
                                       "distintas."));
    // New values (auto-increment codes) are kept aside until the transaction commits, so
    // that a failure leaves every pending row exactly as it was.
    std::vector<std::pair<Row *, QVector<QVariant>>> inserted;
    {
        Transaction t(*db);
        for (Dataset *ds : datasets) {
            // The addresses stay good through the writing, because d->rows is not touched until
            // the commit.
            std::vector<Row *> pending;
            pending.reserve(ds->d->rows.size());
            for (const RowPtr &r : ds->d->rows)
                if (r->status != Row::Clean)
                    pending.push_back(r.get());
            // Rows appended one after another are in their order already.
            auto bySeq = [](Row *a, Row *b) { return a->seq < b->seq; };
            // Writing in the order the changes were made keeps their effect, such as a deletion
            // that frees a key which a later row uses.
            if (!std::is_sorted(pending.begin(), pending.end(), bySeq))
                std::sort(pending.begin(), pending.end(), bySeq);
            for (Row *r : pending) {
                switch (r->status) {
                case Row::Inserted: {
                    // Shares its buffer with the row until writeInsert() stores a number in it,
                    // which is what the test below looks for.
                    QVector<QVariant> v = r->v;
                    ds->writeInsert(v);
                    // Kept aside only when the database gave it a value (its number).
                    if (!v.isSharedWith(r->v))
                        inserted.emplace_back(r, std::move(v));
                    break;
                }
                case Row::Modified:
                    ds->writeUpdate(r->orig, r->v);
                    break;
                case Row::Deleted:
                    ds->writeDelete(r->orig);
                    break;
                case Row::Clean:
                    break;
                }
            }
        }
        t.commit();
    }
    // The transaction above has ended, so one still open here belongs to the caller.
    if (db->inTransaction()) {
        // Written inside a larger transaction (a master's save): should that one roll back,
        // the rows were never saved and must be pending again.
        struct Saved
        {
            RowPtr row;
            Row::Status status;
            QVector<QVariant> v, orig;
        };
        for (Dataset *ds : datasets) {
            auto saved = std::make_shared<std::vector<Saved>>();
            saved->reserve(ds->d->rows.size());
            // Taken before the rows are marked clean, so the copies still tell what was pending,
            // and new rows are still without their numbers.
            for (const RowPtr &r : ds->d->rows)
                saved->push_back({r, r->status, r->v, r->orig});
            std::weak_ptr<char> alive = ds->d->alive;
            db->whenTransactionEnds([ds, alive, saved](bool committed) {
                if (committed || alive.expired() || !ds->Active())
                    return;
                std::vector<RowPtr> rows;
                rows.reserve(saved->size());
                for (const Saved &s : *saved) {
                    // Status and values go back together, and rows deleted here return to the
                    // list, still marked as deleted.
                    s.row->status = s.status;
                    s.row->v = s.v;
                    s.row->orig = s.orig;
                    rows.push_back(s.row);
                }
                ds->d->rows = std::move(rows);
                ds->finishApply();
            });
        }
    }
    for (auto &[r, v] : inserted)
        r->v = std::move(v);
    for (Dataset *ds : datasets) {
        std::vector<RowPtr> kept;
        kept.reserve(ds->d->rows.size());
        // From here the stored and the shown values are the same: deleted rows leave and the
        // others start clean.
        for (const RowPtr &r : ds->d->rows) {
            if (r->status == Row::Deleted)
                continue;
            r->orig = r->v;
            r->status = Row::Clean;
            kept.push_back(r);
        }
        ds->d->rows = std::move(kept);
        ds->finishApply();
    }
}

void Dataset::finishApply()
{
    // The rows may have new keys and d->vis may point to rows that are gone, so the order and the
    // visible rows are redone before anyone is told.
    sortRows();
    rebuildVisible();
    d->eof = d->vis.empty();
    d->bof = d->cur <= 0;
    notifyDataChanged();
}

void Dataset::CancelUpdates()
{
    if (Editing())
        Cancel();
    std::vector<RowPtr> kept;
    for (const RowPtr &r : d->rows) {
        // A row that was never stored has no earlier state to return to. Changed and deleted ones
        // go back to the values read.
        if (r->status == Row::Inserted)
            continue;
        if (r->status != Row::Clean) {
            r->v = r->orig;
            // orig may lack calculated values, so they are worked out again.
            runCalc(r->v);
            r->status = Row::Clean;
        }
        kept.push_back(r);
    }
    d->rows = std::move(kept);
    if (Active())
        finishApply();
}

// ---- sums ---------------------------------------------------------------------------

Money Dataset::SumMoney(const QString &field) const
{
    int c = FieldByName(field).m_col;
    Money sum;
    // Each amount becomes Money before it is added, so the total does not gather the small errors
    // of adding doubles. Rows without a value are skipped.
    auto add = [&](const QVector<QVariant> &v) {
        if (!isNull(v.value(c)))
            sum += Money::fromDouble(v.value(c).toDouble());
    };
    // Rows outside the window count too, so they are read through without moving it.
    if (!windowWhole())
        const_cast<Dataset *>(this)->scanAll(add);
    else
        for (Row *r : d->vis)
            add(r->v);
    return sum;
}

double Dataset::SumFloat(const QString &field) const
{
    int c = FieldByName(field).m_col;
    double sum = 0;
    auto add = [&](const QVector<QVariant> &v) {
        if (!isNull(v.value(c)))
            sum += v.value(c).toDouble();
    };
    // As in SumMoney(), the sum covers every visible row, including those not held.
    if (!windowWhole())
        const_cast<Dataset *>(this)->scanAll(add);
    else
        for (Row *r : d->vis)
            add(r->v);
    return sum;
}

// ---- master-detail ------------------------------------------------------------------

void Dataset::SetMasterSource(DataSource *master, const QString &masterFields,
                              const QString &detailFields)
{
    // The connections to the former master go first, or its moves would still reload this dataset.
    d->disconnectMaster();
    m_master = master;
    d->master = master;
    d->masterFields = masterFields.split(';', Qt::SkipEmptyParts);
    d->detailFields = detailFields.split(';', Qt::SkipEmptyParts);
    for (QString &s : d->masterFields)
        s = s.trimmed();
    for (QString &s : d->detailFields)
        s = s.trimmed();
    if (master) {
        // The lambdas capture this object and no receiver is named, so Qt would not undo these
        // connections when the dataset goes. They are kept so that disconnectMaster() can.
        d->masterConnections.push_back(
            QObject::connect(master, &DataSource::dataChanged, [this] { onMasterEvent(); }));
        d->masterConnections.push_back(
            QObject::connect(master, &DataSource::activeChanged, [this] { onMasterEvent(); }));
        d->masterConnections.push_back(
            QObject::connect(master, &DataSource::fieldChanged, [this](Field *f) {
                // An edit on the master matters before it is posted only if it touches a field of
                // the link.
                if (f && d->masterFields.contains(f->FieldName(), Qt::CaseInsensitive))
                    onMasterEvent();
            }));
    }
    if (Active())
        onMasterEvent();
}

void Dataset::onMasterEvent()
{
    // What masterChanged() does, such as posting a row, may make the master signal again; the flag
    // keeps that from starting a second reload inside the first.
    if (!Active() || d->inMasterChange)
        return;
    d->inMasterChange = true;
    try {
        masterChanged();
    } catch (...) {
        // Cleared on failure too, or the dataset would stop following its master for good.
        d->inMasterChange = false;
        throw;
    }
    d->inMasterChange = false;
}

void Dataset::masterChanged()
{
    // The master moved or changed: read the rows again only when the link values differ
    // from those the rows were read for (entering edit on the master changes nothing).
    const QVariantList link = masterSignature();
    if (d->linkLoaded && link.size() == d->loadedLink.size()) {
        bool same = true;
        for (int i = 0; same && i < link.size(); ++i)
            same = sameValue(link[i], d->loadedLink[i]);
        if (same)
            return;
    }
    // A detail row in edit belongs to the former master, so it is posted or cancelled before the
    // rows change.
    CheckBrowseMode();
    // Comes before the reload so that rows added under a master just saved already carry its key
    // when they are matched and shown.
    adoptNewMasterRows();
    if (!d->paged && newMasterSerial()) {
        // A new master has nothing stored: its rows are those added under it, held here.
        // Nothing is read (the master may be back to new after a save that failed, inside
        // a transaction that can run no statement).
        d->loadedLink = link;
        d->linkLoaded = true;
        rebuildVisible();
    } else {
        reloadRows();
    }
    d->cur = d->vis.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->vis.empty();
    afterScroll();
}

} // namespace db
