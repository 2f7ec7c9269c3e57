/*
 * Checks the mass SMS send against a scripted gateway, from pricing a campaign to recording what
 * went out. The fixture fills a campaign's recipients; a case then starts a gateway with its
 * replies and writes the connection data into the settings file before it calls the code. One test
 * compares cost with credit; the other runs the same campaign three times, so each run starts from
 * the rows the previous one left unsent.
 */
#include "messaging/EnvioMasivoSMS.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "support/AppTest.h"
#include "support/PasarelaParlex.h"

#include <gtest/gtest.h>

namespace {

class EnvioMasivo : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A skipped or failed base setup still returns here, and the inserts below need the
        // database it prepares.
        if (IsSkipped() || HasFatalFailure())
            return;
        db::Database &b = DApp->Base();
        b.exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos) VALUES "
               "(3, 'Ruiz Luis', 'Luis', 'Ruiz'), (4, 'Gil Ana', 'Ana', 'Gil')");
        b.exec("INSERT INTO Correspo (Codigo, Titulo) VALUES (1, 'Campaña')");
        // A claim's recipient, a client's, one without mobile and one already sent.
        b.exec("INSERT INTO CorDet (Cor, Cliente, Poliza, Siniestro, Movil, Persona, Nombre, "
               "Enviado) VALUES (1, 3, 8, 5, '600', 'Luis', 'Luis', :f), "
               "(1, 4, 0, 0, '601', 'Ana', 'Ana', :f), (1, 4, 0, 0, '', 'Ana', 'Ana', :f), "
               "(1, 4, 0, 0, '602', 'Ana', 'Ana', :t)",
               {{"f", false}, {"t", true}});
    }
    QString ini() const { return dirDatos() + "/Tramonta.ini"; }
};

// 153 characters around a name: "Luis" makes 161 (2 units), "Ana" 160 (1 unit).
const QString kTexto = QString(153, 'x') + " [CorNombre] ok";

TEST_P(EnvioMasivo, CostInUnitsAgainstTheCredit)
{
    {
        test::PasarelaParlex g({"OK   10 0"});
        g.escribe(ini());
        const PreparacionSMS p = PreparaEnvioMasivo(1, kTexto);
        // Four rows belong to the campaign, but the one without a mobile and the one already sent
        // are left out.
        EXPECT_EQ(p.destinatarios, 2);
        EXPECT_EQ(p.coste, 3);
        EXPECT_EQ(p.saldo, 10);
        EXPECT_EQ(p.estado, "Envío preparado");
        EXPECT_TRUE(p.preparado);
    }
    {
        test::PasarelaParlex g({"OK   2 0"});
        g.escribe(ini());
        const PreparacionSMS p = PreparaEnvioMasivo(1, kTexto);
        // The cost is still worked out when the credit falls short: 2 - 3 = -1.
        EXPECT_EQ(p.saldo - p.coste, -1);
        EXPECT_EQ(p.estado, "Saldo actual insuficiente");
        EXPECT_FALSE(p.preparado);
    }
    {
        test::PasarelaParlex g({"NOOK"});
        g.escribe(ini());
        EXPECT_EQ(PreparaEnvioMasivo(1, kTexto).estado, "Error en cuenta");
    }
    // Nothing is expected to listen on port 1, so the connection itself fails, which is reported
    // apart from a refused account.
    test::PasarelaParlex::escribe(ini(), "127.0.0.1", 1);
    const PreparacionSMS p = PreparaEnvioMasivo(1, "");
    EXPECT_EQ(p.estado, "Error en conexión de internet");
    EXPECT_EQ(p.coste, 0);
    EXPECT_FALSE(p.preparado);
}

// A refused message leaves its row unsent and is counted; an accepted one marks its row and
// stores a register row linked to the claim; a second run sends only the rest.
TEST_P(EnvioMasivo, MarksAndRegistersEachAcceptedMessage)
{
    db::Database &b = DApp->Base();
    {
        // The first reply carries the credit; the next two answer the messages in row order, so
        // Luis is accepted and Ana refused.
        test::PasarelaParlex g({"OK   10 0", "OK", "NOOK"});
        g.escribe(ini());
        const ResultadoMasivo r = EnviaMasivoSMS(1, "Hola [CorNombre]", "Aviso", false);
        EXPECT_EQ(r.enviados, 1);
        EXPECT_EQ(r.fallos, 1);
        EXPECT_EQ(MensajeFinMasivo(r), "Envío finalizado. 1 mensajes no se han enviado.");
        EXPECT_EQ(g.lineas().filter("submit"),
                  QStringList({"2 submit +34600 Hola Luis", "2 submit +34601 Hola Ana"}));
    }
    const db::ResultSet rs = b.select("SELECT Sin, Cli, Pol, Destino, Comentario, Asunto, "
                                      "IDDestino, Medio FROM RegCom");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toInt(), 5);
    // The recipient row names policy 8 as well, yet the register row carries the claim and leaves
    // the policy at 0.
    EXPECT_EQ(rs.rows[0][2].toInt(), 0);
    EXPECT_EQ(rs.rows[0][3].toString(), "600");
    EXPECT_EQ(rs.rows[0][4].toString(), "Hola Luis");
    EXPECT_EQ(rs.rows[0][5].toString(), "Aviso");
    EXPECT_EQ(rs.rows[0][6].toInt(), 3);
    // The row seeded as sent has no Medio, so this counts just the message accepted here.
    EXPECT_EQ(
        b.scalar("SELECT COUNT(*) FROM CorDet WHERE Enviado = :t AND Medio = 'M'", {{"t", true}})
            .toInt(),
        1);
    {
        test::PasarelaParlex g({"OK   10 0", "OK"});
        g.escribe(ini());
        const ResultadoMasivo r = EnviaMasivoSMS(1, "Hola", "Aviso", false);
        EXPECT_EQ(r.enviados, 1);
        EXPECT_EQ(MensajeFinMasivo(r), "Se han enviado todos los mensajes.");
    }
    // Ana's row has neither claim nor policy, so its register row is linked to the client.
    EXPECT_EQ(b.scalar("SELECT Cli FROM RegCom WHERE Destino = '601'").toInt(), 4);
    // A refused login sends nothing and says so.
    test::PasarelaParlex g({"NOOK"});
    g.escribe(ini());
    EXPECT_EQ(MensajeFinMasivo(EnviaMasivoSMS(1, "Hola", "Aviso", false)), "Envío no realizado.");
}

TRAMONTA_APP_TEST_SUITE(EnvioMasivo);

} // namespace
