#pragma once
// The demo made on a test database as `Tramonta --crear-demo` makes it, and the program on it;
// and the fixture of the checks that drive the program's main window over it.

#include "support/TestDb.h"
#include "support/VentanasTest.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TDApp;

namespace test {

class DemoDePrueba
{
public:
    // Keeps the program's office code and data folder, which the demo's settings replace.
    DemoDePrueba();
    // Puts them back and drops the demo's database (one of its own).
    ~DemoDePrueba();
    DemoDePrueba(const DemoDePrueba &) = delete;
    DemoDePrueba &operator=(const DemoDePrueba &) = delete;

    // Makes the demo in a database of its own of that kind, while nothing else holds it (the
    // current program, in app, is dropped first), or copies it from the program's template of
    // the demo made today (Plantillas.h), then starts a new program in app on it, made
    // the current one, with its settings read. A failure is the test's.
    void Conecta(db::Dialect tipo, std::unique_ptr<TDApp> &app);
    // The same on a test database that the caller keeps, nothing opened on it yet (an
    // AppTest's, so that the case makes no other data first).
    void Conecta(TestDb &base, std::unique_ptr<TDApp> &app);
    // The folder of the demo's database; its data folder is dir() + "/Datos".
    QString dir() const { return m_base->dir(); }

private:
    int m_mediador;
    QString m_dirDatos;
    std::unique_ptr<TestDb> m_db;
    TestDb *m_base = nullptr;
};

// The next AppTest::SetUp connects its program to the demo, made in demo on the case's own
// TestDb, in place of a new data directory (Plantillas.h, UsaDatos).
void UsaDemo(std::optional<DemoDePrueba> &demo);

// The program's main window over the demo, at the program's size with the navigation bar open
// and active, every area given (permisosDemo), every modal window shown recorded in vistos and
// answered by the functions queued in modales, in turn (one shown with the queue empty is
// rejected). The demo takes the place of the new data directory of AppTest.
class DemoVentanasTest : public InicioTest
{
protected:
    DemoVentanasTest() : InicioTest(true) {}
    void antesDeInicio() override;
    void SetUp() override;
    void TearDown() override;
    std::vector<int> areas() const override { return todasLasAreas(); }
    // The user's rights, given before the main window starts: every right on every area.
    virtual void permisosDemo();

    // Closes every window, records left editing dropped.
    void cierraTodas();
    int codigo(const QString &sql);

    std::deque<std::function<void(QDialog &)>> modales;
    QStringList vistos; // the titles of the modal windows shown
    std::optional<DemoDePrueba> m_demo;
};

} // namespace test
