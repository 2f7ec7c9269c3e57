#include "core/DApp.h"
#include "messaging/correspondence/Correspondencia.h"
#include "platform/db/Database.h"
#include "support/AppTest.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class Correspondencia : public test::AppTest
{
};

// The first row of each client stays; rows without a client are not duplicates of anything.
TEST_P(Correspondencia, ExcludingDuplicatesKeepsTheFirstRowOfEachClient)
{
    db::Database &b = DApp->Base();
    for (int batch : {1, 2})
        for (int cliente : {5, 0, 5, 7, 0, 7, 7})
            b.exec("INSERT INTO CorDet (Cor, Cliente, Nombre) VALUES (:b, :c, :n)",
                   {{"b", batch}, {"c", cliente}, {"n", QString::number(cliente)}});
    EXPECT_EQ(ExcluyeDuplicadosCorrespondencia(1), 3);
    QStringList quedan;
    for (const auto &r : b.select("SELECT Cliente FROM CorDet WHERE Cor = 1 ORDER BY Codigo").rows)
        quedan << r[0].toString();
    EXPECT_EQ(quedan, QStringList({"5", "0", "7", "0"}));
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM CorDet WHERE Cor = 2").toInt(), 7);
}

TRAMONTA_APP_TEST_SUITE(Correspondencia);

} // namespace
