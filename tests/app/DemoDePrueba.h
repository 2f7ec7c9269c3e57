#pragma once
// The demo made on a test database as `Tramonta --crear-demo` makes it, and the program on it.

#include "support/TestDb.h"

#include <QString>
#include <memory>

class TDApp;

namespace test {

class DemoDePrueba
{
public:
    // Keeps the program's office code and data folder, which the demo's settings replace.
    DemoDePrueba();
    // Puts them back and drops the demo's database.
    ~DemoDePrueba();
    DemoDePrueba(const DemoDePrueba &) = delete;
    DemoDePrueba &operator=(const DemoDePrueba &) = delete;

    // Makes the demo in a database of its own of that kind, while nothing else holds it (the
    // current program, in app, is dropped first), or copies it from the program's template of
    // the demo made today (Plantillas.h), then starts a new program in app on it, made
    // the current one, with its settings read. A failure is the test's.
    void Conecta(db::Dialect tipo, std::unique_ptr<TDApp> &app);
    // The folder of the demo's database; its data folder is dir() + "/Datos".
    QString dir() const { return m_db->dir(); }

private:
    int m_mediador;
    QString m_dirDatos;
    std::unique_ptr<TestDb> m_db;
};

} // namespace test
