/*
 * Tests what the record windows rest on, without opening one: the save of a master with its detail
 * rows, the search by postal code and the fixed lists of street types and states. The first test
 * works on two linked tables, where the detail's rows wait in memory until the master's AfterPost
 * applies them inside the master's transaction. The other database test fills a new record's
 * geographic fields through BuscaPostal and then cancels it.
 */
#include "ui/FormRegistro.h"

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

namespace {

class FormRegistroTest : public test::AppTest
{
};

// Detail rows written inside a master's save count as saved only once the save commits.
TEST_P(FormRegistroTest, FilasDeDetalleVuelvenAPendientesSiLaTransaccionFalla)
{
    auto &b = DApp->Base();
    b.exec("INSERT INTO Compania (Codigo, Compania) VALUES (1, 'Uno')");
    db::Table cia(&b, "Compania");
    cia.Open();
    db::DataSource ds(&cia);
    db::Table con(&b, "CiaCon");
    con.SetIndexFieldNames("Cia");
    con.SetMasterSource(&ds, "Codigo", "Cia");
    // Post on the detail now keeps the row in memory, and ApplyUpdates is what sends it to the
    // database.
    con.SetCachedUpdates(true);
    con.Open();
    con.Append();
    con.FieldByName("Nombre").SetAsString("Ana");
    con.Post();
    cia.Edit();
    cia.FieldByName("Compania").SetAsString("Uno bis");
    cia.AfterPost = [&](db::Dataset &) {
        con.ApplyUpdates();
        // At this point the row counts as applied. The throw then undoes the transaction, and the
        // row has to become pending again, or the next save would lose it.
        EXPECT_FALSE(con.UpdatesPending());
        throw db::Error("fallo después de aplicar");
    };
    EXPECT_THROW(cia.Post(), db::Error);
    EXPECT_EQ(cia.State(), db::DatasetState::Edit);
    EXPECT_TRUE(con.UpdatesPending());
    EXPECT_EQ(CuentaFilas("CiaCon"), 0);
    EXPECT_EQ(LeeTexto("Compania", "Codigo", 1, "Compania"), "Uno");

    // The next attempt writes them once.
    cia.AfterPost = [&](db::Dataset &) { con.ApplyUpdates(); };
    cia.Post();
    EXPECT_FALSE(con.UpdatesPending());
    EXPECT_EQ(CuentaFilas("CiaCon"), 1);
    EXPECT_EQ(LeeTexto("Compania", "Codigo", 1, "Compania"), "Uno bis");
}

TEST_P(FormRegistroTest, BuscaPostalDejaTodoSinCoincidencia)
{
    auto &b = DApp->Base();
    // Only the rows of this case, none of a new installation's.
    for (const char *t : {"tblPais", "Provinci", "Poblacio"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (46, 'Valencia', 34)");
    b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
           "VALUES (7, 46, '46001', 'Valencia')");
    db::Table t(&b, "Compania");
    t.Open();
    t.Insert();
    const CamposGeograficos c{"Postal", "IDPais", "Provincia", "Poblacion"};
    struct Caso
    {
        const char *postal;
        int pais, provincia, poblacion;
    };
    // The cases share one record, so their order matters. "4'0" follows three matches and must put
    // the 34, 46 and 7 they left back to 0. The shorter "4600" and "46" and the longer "460019"
    // still find 46001.
    const Caso casos[] = {{"46001", 34, 46, 7}, {"4600", 34, 46, 7}, {"46", 34, 46, 7},
                          {"4'0", 0, 0, 0},     {"460019", 34, 46, 7}};
    for (const Caso &k : casos) {
        t.FieldByName("Postal").SetAsString(k.postal);
        BuscaPostal(t, c);
        EXPECT_EQ(t.FieldByName("IDPais").AsInteger(), k.pais) << k.postal;
        EXPECT_EQ(t.FieldByName("Provincia").AsInteger(), k.provincia) << k.postal;
        EXPECT_EQ(t.FieldByName("Poblacion").AsInteger(), k.poblacion) << k.postal;
    }
    t.Cancel();
}

TEST(FormRegistroListas, ViasYEstados)
{
    const QStringList vias = ListaTiposVia();
    ASSERT_EQ(vias.size(), 71);
    EXPECT_EQ(vias[0], "=");
    // Caption and stored code stand on either side of the "=", so the first entry, a bare "=", is
    // the blank choice.
    EXPECT_EQ(vias[1], "AL ALAMEDA=AL");
    EXPECT_EQ(vias.last(), "VP VIA PUBLICA=VP");
    EXPECT_EQ(EstadosRegistro(),
              (QStringList{"Activo=A", "Cancelado=C", "Mantenimiento=M"}));
}

TRAMONTA_APP_TEST_SUITE(FormRegistroTest);

} // namespace
