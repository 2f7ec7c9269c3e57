// Pictures of the code-table windows, for a look.

#include "reference/DatosReferencia.h"
#include "reference/FormBanco.h"
#include "reference/FormMotivo.h"
#include "reference/FormVenPais.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class CapturasMaestroTest : public test::AppTest
{
};

// Opens three windows in list mode and saves a picture of each. The pictures are not compared with
// anything; the test fails only if one cannot be saved.
TEST_P(CapturasMaestroTest, VentanasDeTablas)
{
    // The file names are fixed, so a run on another database would overwrite the same pictures.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    for (int area : {6, 13, 149})
        DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                          "VALUES (1, :a, 0, 0, :p)",
                          {{"a", area}, {"p", kPermisoTotal}});
    // Reads the rights of user 1, so it has to come after the rows inserted above.
    CargaPermisos(1);
    CargaDatosReferencia(DApp->Base());
    DApp->Base().exec("INSERT INTO Entidad (Entidad, Nombre) VALUES (49, 'Banco Santander'), "
                      "(2100, 'CaixaBank'), (182, 'BBVA')");
    DApp->Base().exec(
        "INSERT INTO Sucursal (Sucursal, Entidad, Via, Direccion, Postal, "
        "Provincia, Poblacion) VALUES (1, 49, 'CL', 'Gran Vía, 12', '28001', 28, 28), "
        "(2, 2100, 'AV', 'Diagonal, 600', '08001', 8, 8)");
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    // Saving a picture does not create its folder.
    QDir().mkpath(carpeta);
    auto graba = [&](QWidget &w, const char *nombre) {
        w.show();
        // Lets the pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(carpeta + "/" + nombre));
        w.hide();
    };
    TFormMotivo m;
    m.Prepara(TFormMaestro::Modo::Lista);
    graba(m, "motivos.png");
    TFormVenPais p;
    p.Prepara(TFormMaestro::Modo::Lista);
    graba(p, "paises.png");
    TFormBanco b;
    b.Prepara(TFormMaestro::Modo::Lista);
    // Tabs count from 0, so this brings up the second page before the picture.
    b.PageControl->setCurrentIndex(1);
    graba(b, "sucursales.png");
}

TRAMONTA_APP_TEST_SUITE(CapturasMaestroTest);

} // namespace
