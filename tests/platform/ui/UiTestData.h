#pragma once
// A small table for the data-aware control tests: a fresh SQLite database with the
// declared table UiPrueba and a data source over it.

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace uitest {

// Fresh data for one test: rows with Codigo 1..rows, Nombre "Nombre n", Importe n*1.5.
class UiData
{
public:
    explicit UiData(int rows = 3);
    ~UiData();

    db::Database &database() { return *m_db; }
    db::Table &table() { return *m_table; }
    db::DataSource &source() { return *m_source; }
    // A value read straight from the database.
    QVariant stored(int codigo, const QString &field);

private:
    test::TestDb m_env{db::Dialect::SQLite};
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<db::DataSource> m_source;
};

// Records the message boxes instead of showing them (answers Ok).
class BoxRecorder
{
public:
    BoxRecorder();
    ~BoxRecorder();
    QStringList texts;
};

// Keyboard input as a user gives it to the focused widget.
void typeText(QWidget *w, const QString &text);
void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

} // namespace uitest
