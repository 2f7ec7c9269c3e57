/*
 * Tests the register of communications: DApp->AnotaComunicado adds rows to RegCom, and
 * DApp->BorraComunicado removes one along with its document. The results are read straight from
 * the tables and the document directory.
 */
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/DocumentoRegCom.h"
#include "core/Registros.h"
#include "support/AppTest.h"

#include <QFile>

namespace {

class RegComTest : public test::AppTest
{
};

TEST_P(RegComTest, AnotaComunicadoAnadeUnaFila)
{
    // AnotaComunicado is not given a user; it takes this global, which the test finds in the
    // Usuario column.
    UsuarioActual = 3;
    DApp->AnotaComunicado("S", "Cli", 12, 2, 1, "Emisión recibo", "", "Juan Pérez", "T", "Rec", 77);
    // Leaves out the last two arguments, so Rec must stay null instead of becoming 0.
    DApp->AnotaComunicado("S", "Cli", 13, 2, 1, "Emisión recibo", "", "Ana", "T");
    const db::ResultSet rs = DApp->Base().select(
        "SELECT Codigo, Cli, Usuario, ES, Tipo, Medio, Asunto, Destino, Estado, Rec, Fecha "
        "FROM RegCom ORDER BY Codigo");
    ASSERT_EQ(rs.rows.size(), 2);
    const auto &f = rs.rows[0];
    EXPECT_EQ(f[0].toInt(), 1);
    EXPECT_EQ(f[1].toInt(), 12);
    EXPECT_EQ(f[2].toInt(), 3);
    EXPECT_EQ(f[3].toString(), "S");
    EXPECT_EQ(f[6].toString(), "Emisión recibo");
    EXPECT_EQ(f[7].toString(), "Juan Pérez");
    EXPECT_EQ(f[9].toInt(), 77);
    EXPECT_EQ(f[10].toDate(), QDate::currentDate());
    EXPECT_EQ(rs.rows[1][0].toInt(), 2);
    EXPECT_TRUE(rs.rows[1][9].isNull());
}

TEST_P(RegComTest, BorraComunicadoConYSinDocumentos)
{
    auto &b = DApp->Base();
    // NDoc 0 stands for no document: deleting this row must leave both RegComD rows alone.
    b.exec("INSERT INTO RegCom (Codigo, NDoc) VALUES (1, 0)");
    b.exec("INSERT INTO RegCom (Codigo, NDoc) VALUES (2, 5)");
    b.exec("INSERT INTO RegComD (NDoc, Tipo) VALUES (5, 'doc')");
    b.exec("INSERT INTO RegComD (NDoc, Tipo) VALUES (6, 'doc')");
    const QString archivo = DirRegCom + "/" + NombreDocumentoRegCom(5);
    QFile f(archivo);
    // Opening for writing is enough to create the file, whose removal is checked at the end.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    DApp->BorraComunicado(1);
    EXPECT_EQ(CuentaFilas("RegCom"), 1);
    EXPECT_EQ(CuentaFilas("RegComD"), 2);

    DApp->BorraComunicado(2);
    EXPECT_EQ(CuentaFilas("RegCom"), 0);
    EXPECT_EQ(CuentaFilas("RegComD"), 1); // the other document's row stays
    EXPECT_FALSE(QFile::exists(archivo));
}

TRAMONTA_APP_TEST_SUITE(RegComTest);

} // namespace
