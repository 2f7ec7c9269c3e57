#pragma once
// Other workstations inside the test process: each on a thread of its own, with its own
// connection to the data (named DBSEG_PUESTO<n>) and, when asked, its own posting module on
// it, as another workstation of the office would run a job.
//
//   test::EnPuestos(m_env->location(), {
//       [&](db::Database &base, TDCnt *cnt) { ... a job ... },
//       [&](db::Database &base, TDCnt *cnt) { ... the same job ... }});

#include "platform/db/Database.h"

#include <functional>
#include <vector>

class TDCnt;

namespace test {

using TrabajoPuesto = std::function<void(db::Database &base, TDCnt *cnt)>;

// Runs each job on a workstation of its own, all started together once every workstation has
// connected (and opened its books of the working year, with libros); returns when all have
// ended. A workstation that cannot open its books, or a job that throws, fails the test with
// its text. Without libros the jobs are given no posting module.
void EnPuestos(const db::Location &datos, const std::vector<TrabajoPuesto> &trabajos,
               bool libros = true);
// As many workstations as cuantos, each running trabajo with its number (0, 1, ...), with no
// posting module.
void EnPuestos(const db::Location &datos, int cuantos,
               const std::function<void(db::Database &base, int puesto)> &trabajo);

} // namespace test
