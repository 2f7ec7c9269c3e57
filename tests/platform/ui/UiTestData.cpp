/*
 * Sets up the table, the database and the simulated input that the control tests share. UiData
 * declares the table in the catalog, creates and fills it in a database of its own, and opens a
 * table with a data source over it. BoxRecorder takes over the message box hook for as long as it
 * lives, and the key functions send events straight to a widget.
 */
#include "UiTestData.h"

#include "platform/db/Catalog.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>

namespace uitest {

namespace {
db::TableDef tableDef()
{
    db::TableDef def;
    def.name = QStringLiteral("UiPrueba");
    def.col(QStringLiteral("Codigo"), db::FieldType::Integer, 0, true)
        .col(QStringLiteral("Nombre"), db::FieldType::String, 40)
        .col(QStringLiteral("Importe"), db::FieldType::Currency)
        .col(QStringLiteral("Fecha"), db::FieldType::Date)
        .col(QStringLiteral("Activo"), db::FieldType::Boolean)
        .col(QStringLiteral("Motivo"), db::FieldType::Integer)
        .col(QStringLiteral("Notas"), db::FieldType::Memo)
        .col(QStringLiteral("Foto"), db::FieldType::Blob)
        .key({QStringLiteral("Codigo")});
    return def;
}
} // namespace

UiData::UiData(int rows)
{
    db::Catalog::instance().add(tableDef());
    m_db = std::make_unique<db::Database>(QStringLiteral("DBUI"));
    m_db->open(m_env.location());
    // The definition comes from the catalog, so it must have been added there first.
    m_db->createTable(*db::Catalog::instance().find(QStringLiteral("UiPrueba")));
    m_db->begin();
    // Row 2, for example, gets "Nombre 2" and 3.0. Fecha, Motivo, Notas and Foto are not given a
    // value.
    for (int i = 1; i <= rows; ++i)
        m_db->exec(QStringLiteral("INSERT INTO UiPrueba (Codigo, Nombre, Importe, Activo) "
                                  "VALUES (:c, :n, :i, 0)"),
                   {{QStringLiteral(":c"), i},
                    {QStringLiteral(":n"), QStringLiteral("Nombre %1").arg(i)},
                    {QStringLiteral(":i"), i * 1.5}});
    m_db->commit();
    m_table = std::make_unique<db::Table>(m_db.get(), QStringLiteral("UiPrueba"));
    m_source = std::make_unique<db::DataSource>(m_table.get());
    m_table->Open();
}

// Users go before what they use: the source points to the table and the table to the database.
// m_env, a plain member, goes last.
UiData::~UiData()
{
    m_source.reset();
    m_table.reset();
    m_db.reset();
}

// The field name is pasted into the SQL, so it must be a column name; only the code is bound.
QVariant UiData::stored(int codigo, const QString &field)
{
    return m_db->scalar(QStringLiteral("SELECT %1 FROM UiPrueba WHERE Codigo = :c").arg(field),
                        {{QStringLiteral(":c"), codigo}});
}

BoxRecorder::BoxRecorder()
{
    ui::setAnswerHook([this](const ui::MessageRequest &r) {
        texts << r.text;
        return int(ui::Ok);
    });
}

// The hook holds this object's address, so it must not outlive it.
BoxRecorder::~BoxRecorder()
{
    ui::setAnswerHook(nullptr);
}

void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &up);
    }
}

void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &up);
}

} // namespace uitest
