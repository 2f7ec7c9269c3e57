// The remittance passes over pages of charges: a collection that fails in the middle of a
// page leaves its receipts and charges as they were, and a receipt another workstation
// changes between the page's read and its write keeps its charge pending, listed with the
// file.

#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "receipts/FicheroRemesa.h"
#include "receipts/Remesa.h"
#include "support/DatosRemesas.h"
#include "support/Lotes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LotesRemesaTest : public test::RemesaFixture
{
protected:
    // A SEPA remittance with n receipts of 100 charged in it.
    int remesaCon(int n, QList<int> *recibos)
    {
        const int rb = Remesa(kSepaCore);
        for (int i = 0; i < n; ++i) {
            const int r = ReciboBanco({.total = Euros(100)});
            EXPECT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, r), QString());
            *recibos << r;
        }
        return rb;
    }
    TFicheroRemesa fichero()
    {
        TFicheroRemesa f(app().Base(), &cnt());
        f.hoy = QDate(2025, 3, 8);
        return f;
    }
    QVariant recibo(int r, const char *c) { return Campo("Recibo", "Codigo", r, c); }
    QVariant cargo(int c, const char *campo) { return Campo("RecBanD", "Codigo", c, campo); }
    QTemporaryDir dir;
};

TEST_P(LotesRemesaTest, CollectionFailingInTheMiddleOfAPageLeavesItAsItWas)
{
    QList<int> r;
    const int rb = remesaCon(4, &r);
    test::FallaAlActualizar(app().Base(), QStringLiteral("Recibo"), r[2]);
    const QString ruta = dir.filePath(QStringLiteral("sepa.txt"));
    EXPECT_THROW(fichero().GeneraSepa(rb, ruta), db::SqlError);
    EXPECT_FALSE(app().Base().inTransaction());
    EXPECT_FALSE(QFile::exists(ruta));
    for (int x : r) {
        EXPECT_EQ(recibo(x, "SitS").toString(), "P");
        EXPECT_EQ(recibo(x, "Cobrado").toDouble(), 0.0);
        EXPECT_TRUE(recibo(x, "FSitS").isNull());
    }
    for (int c : Cargos(rb))
        EXPECT_EQ(cargo(c, "Sit").toString(), "P");
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Sit").toString(), "P");
}

TEST_P(LotesRemesaTest, ReceiptChangedBetweenReadAndWriteIsLeftAndListed)
{
    QList<int> r;
    const int rb = remesaCon(3, &r);
    test::OtroPuesto otro(m_env->location());
    // The other workstation takes a payment on account of the second receipt just after the
    // collection pass has read its page.
    otro.trasLeerPagina(
        QStringLiteral("UPDATE Recibo SET Entrega = 5 WHERE Codigo = %1").arg(r[1]));
    TRemesa reglas(app().Base(), &cnt());
    reglas.PasoCobro(rb);
    const QList<int> c = Cargos(rb);
    EXPECT_EQ(cargo(c[0], "Sit").toString(), "C");
    EXPECT_EQ(cargo(c[1], "Sit").toString(), "P");
    EXPECT_EQ(cargo(c[2], "Sit").toString(), "C");
    EXPECT_EQ(recibo(r[1], "SitS").toString(), "P");
    EXPECT_EQ(recibo(r[1], "Cobrado").toDouble(), 0.0);
    EXPECT_EQ(recibo(r[1], "Entrega").toDouble(), 5.0);
    EXPECT_EQ(recibo(r[0], "SitS").toString(), "C");
    EXPECT_EQ(recibo(r[0], "Cobrado").toDouble(), 100.0);

    // The file leaves it out and names it, as any charge that could not be collected.
    const ResultadoFicheroRemesa res =
        fichero().GeneraSepa(rb, dir.filePath(QStringLiteral("sepa.txt")));
    ASSERT_TRUE(res.ok()) << res.error.toStdString();
    EXPECT_EQ(res.adeudos, 2);
    ASSERT_EQ(res.excluidos.size(), 1);
    EXPECT_TRUE(
        res.excluidos[0].startsWith(QString::fromUtf8("Recibo nº %1: no cobrado").arg(r[1])));
}

// Excluding every charge of a collected remittance gives each receipt back its amount; a
// receipt another workstation changed after the page was read keeps its charge, named in the
// answer.
TEST_P(LotesRemesaTest, ExcludingAllChargesGivesBackTheReceiptsAndLeavesOneChangedMeanwhile)
{
    QList<int> r;
    const int rb = remesaCon(3, &r);
    TRemesa reglas(app().Base(), &cnt());
    reglas.PasoCobro(rb);
    ASSERT_EQ(recibo(r[1], "SitS").toString(), "C");

    test::OtroPuesto otro(m_env->location());
    otro.trasLeerPagina(
        QStringLiteral("UPDATE Recibo SET Cobrado = 60 WHERE Codigo = %1").arg(r[1]));
    EXPECT_EQ(reglas.ExcluyeTodos(rb),
              QString::fromUtf8("No se han excluido los recibos modificados por otro usuario: "
                                "nº %1.")
                  .arg(r[1]));
    const QList<int> quedan = Cargos(rb);
    ASSERT_EQ(quedan.size(), 1);
    EXPECT_EQ(cargo(quedan[0], "Recibo").toInt(), r[1]);
    EXPECT_EQ(recibo(r[1], "Cobrado").toDouble(), 60.0);
    EXPECT_EQ(recibo(r[1], "SitS").toString(), "C");
    for (int x : {r[0], r[2]}) {
        EXPECT_EQ(recibo(x, "SitS").toString(), "P");
        EXPECT_EQ(recibo(x, "Cobrado").toDouble(), 0.0);
    }
}

TEST_P(LotesRemesaTest, ExcludingAllFailingInTheMiddleOfAPageLeavesItAsItWas)
{
    QList<int> r;
    const int rb = remesaCon(3, &r);
    TRemesa reglas(app().Base(), &cnt());
    reglas.PasoCobro(rb);
    test::FallaAlActualizar(app().Base(), QStringLiteral("Recibo"), r[2]);
    EXPECT_THROW(reglas.ExcluyeTodos(rb), db::SqlError);
    EXPECT_FALSE(app().Base().inTransaction());
    EXPECT_EQ(Cargos(rb).size(), 3);
    for (int x : r) {
        EXPECT_EQ(recibo(x, "Cobrado").toDouble(), 100.0);
        EXPECT_EQ(recibo(x, "SitS").toString(), "C");
    }
}

TRAMONTA_APP_TEST_SUITE(LotesRemesaTest);

} // namespace
