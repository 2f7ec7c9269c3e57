#pragma once
// A grid read anew and to its last row a page at a time, as a user scrolling it reads it,
// while the statements its database is sent are counted: a page of a list costs a statement,
// not one more per row shown.
//
//   test::CuentaSentencias n(DApp->Base());
//   test::LeeHastaElFinal(*f->DBGridPol);
//   EXPECT_LT(n.total, 10);

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"

#include <QString>

namespace test {

// Counts the statements sent to a database while it lives.
class CuentaSentencias
{
public:
    explicit CuentaSentencias(db::Database &base) : m_base(base)
    {
        base.setTrace([this](const QString &, const db::Params &) { ++total; });
    }
    ~CuentaSentencias() { m_base.setTrace({}); }
    CuentaSentencias(const CuentaSentencias &) = delete;
    CuentaSentencias &operator=(const CuentaSentencias &) = delete;
    int total = 0;

private:
    db::Database &m_base;
};

// Reads the grid's rows again from the database (a detail or a query reads them all at
// once; deNuevo false: only the pages not read yet), then on to the last a page at a time;
// answers the rows it shows.
inline int LeeHastaElFinal(ui::DBGrid &rejilla, bool deNuevo = true)
{
    ui::DatasetModel *m = rejilla.datasetModel();
    if (deNuevo)
        m->dataset()->Refresh();
    for (int pasos = 0; m->canFetchMore({}) && pasos < 1000; ++pasos)
        m->fetchMore({});
    return m->rowCount();
}

// The text a grid shows in a row and column.
inline QString Celda(ui::DBGrid &rejilla, int fila, int columna)
{
    ui::DatasetModel *m = rejilla.datasetModel();
    return m->data(m->index(fila, columna)).toString();
}

} // namespace test
