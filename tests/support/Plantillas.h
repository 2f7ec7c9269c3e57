#pragma once
// Templates: a fixture's costly starting data, made by the first test of a test program that
// needs it and copied into the TestDb of every other test of that program in the same run
// (the test cases of a program run as processes of their own, in parallel). AppTest uses
// them for its data directory, so that every test deriving from it gets them.
//
//   if (!test::CopiaPlantilla(env, "mia")) {   // before anything is opened on env
//       ...make the data...
//       test::GuardaPlantilla(env, "mia");     // no transaction open
//   }
//
// CopiaPlantilla copies the template (the TestDb's folder: the SQLite files of the data,
// the sets of books and the private database) and answers true. When the template is not
// made yet it answers false, and the other processes wait for it until GuardaPlantilla or
// the end of the TestDb. Templates are told apart by test program, build, name and dialect;
// those of the program's earlier builds are removed when a new one is kept. On PostgreSQL the
// template is also a database on the server (CREATE DATABASE ... TEMPLATE copies its files,
// far cheaper than making the schemas): the maker's TestDb gets a database of its own, which
// GuardaPlantilla copies after ending its sessions (the fixture's connections connect again
// at their next statement), and each copy gets a database of its own copied from it.
//
// A fixture deriving from AppTest that adds costly data of its own names its template before
// calling AppTest::SetUp (UsaPlantilla) and keeps it at the end of its SetUp
// (GuardaPlantilla(*m_env, name): nothing when the data was copied); its SetUp runs whole in
// every test, so each of its steps must find its data already there when it was copied.

#include "TestDb.h"

#include <functional>
#include <memory>

class TDApp;

namespace test {

bool CopiaPlantilla(TestDb &env, const QString &nombre);
void GuardaPlantilla(TestDb &env, const QString &nombre);

// The template the next AppTest::SetUp copies its data directory from ("app" by default: the
// tables and reference rows of a new data directory).
void UsaPlantilla(const QString &nombre);

// The data the next AppTest::SetUp connects to in place of a copy of its template: haz puts
// it in the case's TestDb (nothing opened on it yet) and starts a new program on it in app,
// made the current one (the demo, so that no data is made only to be dropped). Boxes shown
// meanwhile are answered as the case's.
void UsaDatos(std::function<void(TestDb &, std::unique_ptr<TDApp> &)> haz);

} // namespace test
