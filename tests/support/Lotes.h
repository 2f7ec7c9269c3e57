#pragma once
// What the tests of the batch passes need: a write that fails on one row (a trigger that
// refuses the update of that row, as a failing disk or a refused value would), and another
// workstation that changes a row between a page's read and its write.
//
//   test::FallaAlActualizar(base, "Recibo", 3);       // updating receipt 3 fails
//   test::OtroPuesto otro(env.location());
//   otro.trasLeerPagina("UPDATE Recibo SET Cobrado = 1 WHERE Codigo = 3");

#include "platform/db/Database.h"

#include <functional>
#include <memory>

namespace test {

// Updating the row of the table whose Codigo is codigo fails from now on.
void FallaAlActualizar(db::Database &base, const QString &tabla, int codigo);

// A second connection to the same data, as another workstation.
class OtroPuesto
{
public:
    explicit OtroPuesto(const db::Location &donde);
    ~OtroPuesto(); // the hook is removed
    db::Database &base() { return *m_base; }
    // Runs sql once, on this connection, right after the first page a batch reads.
    void trasLeerPagina(const QString &sql);

private:
    std::unique_ptr<db::Database> m_base;
};

} // namespace test
