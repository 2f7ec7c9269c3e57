#pragma once
// How many times this process has written to its data: every commit, and every statement
// run outside a transaction, on any database. A list read earlier compares it with the
// count it read at to know that it may be out of date.

#include <QtGlobal>

namespace db {

quint64 writeCount();

} // namespace db
