/*
 * Runs a fixture's SQL statement against the application's shared database.
 */
#include "UiTest.h"

#include "core/DApp.h"

namespace test {

void UiTest::sql(const QString &sentencia, const db::Params &params)
{
    DApp->Base().exec(sentencia, params);
}

} // namespace test
