#pragma once
// The schema catalog: one declaration per table, from which the tables are created
// in either SQL dialect and to which a data directory is brought up by the upgrade.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace db {

enum class FieldType {
    Unknown,
    String,   // text with a declared width (Paradox "A")
    Memo,     // text without width
    SmallInt, // 16-bit integer
    Integer,  // 32-bit integer
    LargeInt, // 64-bit integer
    AutoInc,  // integer given by the database on insert
    Float,    // double precision
    Currency, // money, stored as double precision, computed with Money
    Boolean,  // stored as 0/1
    Date,
    Time,
    DateTime,
    Blob,     // binary: pictures, documents
};

QString fieldTypeName(FieldType t);
// Whole numbers, floating point and money: shown right-aligned, typed and searched as numbers.
bool isNumericType(FieldType t);

// Hidden row id of tables declared without a key: every table gets one so that any row
// can be updated or deleted by key. The database numbers it on insert; datasets use it as
// the key and do not show it as a field.
inline constexpr const char *kRowIdColumn = "tramonta_rowid";

struct ColumnDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // width of String columns
    bool required = false; // NOT NULL
    // Data version in which the column appeared, in hundredths (810: "8.10"; 0: from the
    // start): the data upgrade adds it to older data, and asOf() leaves it out of them.
    int since = 0;
};

struct IndexDef {
    QString name;      // unique within the table
    QStringList fields;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
    int since = 0; // as ColumnDef::since
};

// Which logical database a table lives on.
// Year tables (Asi, Asiento, Cuenta, Factura, ConVto, ConPry, ConDpt, AsiPre, AsiPreD) are
// created from this catalog in each set of books' own database when the set is created: the
// catalog is their template, so the data directory needs no empty copies of them. The
// chart to start from is copied from the Data tables tblCuenta1990, tblCuenta2008 and
// tblCuenta2008P, which a new data directory fills from the published charts.
enum class Scope {
    Data,    // the shared data directory (DBSEG)
    Year,    // a fiscal-year set of books (DBEMP, DBGESEMP)
    Private, // the workstation's scratch database (DBTMP)
};

struct TableDef {
    QString name; // as the program spells it; matched without regard to case
    Scope scope = Scope::Data;
    std::vector<ColumnDef> columns;
    QStringList primaryKey; // may be empty (tables without a key keep a hidden row id)
    std::vector<IndexDef> indexes;

    // Fluent declaration helpers.
    TableDef &col(const QString &name, FieldType type, int size = 0, bool required = false);
    TableDef &key(const QStringList &fields);
    TableDef &index(const QString &name, const QStringList &fields, bool unique = false,
                    bool caseInsensitive = false, bool descending = false);

    // Marks the named columns, or indexes, as appeared in a data version (since).
    TableDef &since(int version, const QStringList &columnNames);
    TableDef &indexSince(int version, const QStringList &indexNames);
    // The table as a data directory of that version had it: without later columns and indexes.
    TableDef asOf(int version) const;

    const ColumnDef *column(const QString &name) const; // nullptr when absent
    const IndexDef *indexNamed(const QString &name) const; // nullptr when absent
    QString autoIncColumn() const;                       // empty when none
    // The columns that identify a row: the primary key, or the hidden row id.
    QStringList rowKey() const;
    // The column the database numbers on insert (left out of the INSERT, read back with
    // Database::lastInsertId()): the AutoInc column when it is the whole primary key, the
    // hidden row id when there is no key, empty otherwise (an AutoInc column that is not
    // the whole key is an INTEGER that the inserting code fills).
    QString generatedColumn() const;
};

// The process-wide catalog. Tables register themselves through CatalogRegistration
// objects in the subsystem that defines them.
class Catalog
{
public:
    static Catalog &instance();

    void add(TableDef def); // replaces a table of the same name
    const TableDef *find(const QString &table) const; // nullptr when not declared
    std::vector<const TableDef *> tables(Scope scope) const;
    std::vector<const TableDef *> all() const;

private:
    std::map<QString, TableDef> m_tables; // keyed by lower-case name
};

// static db::CatalogRegistration reg([] { return db::TableDef{...}; });
struct CatalogRegistration {
    explicit CatalogRegistration(const std::function<TableDef()> &make);
};

} // namespace db
