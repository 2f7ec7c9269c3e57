#pragma once
// Fixture of the application's tests: a fresh data directory with the catalog's tables and
// a connected TDApp (global DApp), on SQLite and on PostgreSQL.
//
//   class MiTest : public test::AppTest {};
//   TEST_P(MiTest, Algo) { ... DApp->Base() ... dirDatos() ... }
//   TRAMONTA_APP_TEST_SUITE(MiTest);
//
// Message boxes are answered by respuestas (a queue of buttons; Ok when empty) and each box
// shown is recorded in mensajes.

#include "TestDb.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <deque>

class TDApp;

namespace test {

class AppTest : public ::testing::TestWithParam<db::Dialect>
{
protected:
    ~AppTest() override; // where TDApp is known
    void SetUp() override;
    void TearDown() override;

    QString dirDatos() const; // the data directory (holds Tramonta.ini)
    TDApp &app() { return *m_app; }

    std::deque<int> respuestas;               // buttons to press, in order
    std::vector<ui::MessageRequest> mensajes; // boxes shown

    std::unique_ptr<TestDb> m_env;
    std::unique_ptr<TDApp> m_app;
};

} // namespace test

#define TRAMONTA_APP_TEST_SUITE(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(::test::dialects()),                   \
                             ::test::dialectName)
