/*
 * Tests the towns, provinces and countries forms, above all how saving one level rewrites the
 * addresses that name it. The fixture loads a small fixed geography, and each test adds the
 * customers, policies or other rows it needs, saves through the form's dataset and reads the
 * tables back. The forms are used without being shown, except for the modal new-town dialog and
 * the screenshots. Rights must be loaded before a form is prepared, and messages gather in the
 * fixture until a test clears them.
 */
#include "reference/FormPoblacion.h"
#include "reference/FormProvincia.h"
#include "reference/FormVenPais.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "support/AppTest.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class GeografiaTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        for (int area : {3, 4, 149, 150})
            exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                 "VALUES (1, :a, 0, 0, :p)",
                 {{"a", area}, {"p", kPermisoTotal}});
        // The rights were inserted by SQL, so the loaded ones are dropped and user 1's read again,
        // in that order.
        LimpiaPermisos();
        CargaPermisos(1);
        // Starts from known rows: with towns 1 to 3 only, the next one created is number 4.
        exec("DELETE FROM tblPais");
        exec("DELETE FROM Provinci");
        exec("DELETE FROM Poblacio");
        exec("INSERT INTO tblPais (IDPais, Pais, Continente) VALUES (1, 'España', 1), "
             "(2, 'Portugal', 1)");
        exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 1), "
             "(11, 'Cádiz', 1), (90, 'Lisboa', 2)");
        exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) VALUES "
             "(1, 28, '28001', 'Madrid'), (2, 11, '11001', 'Cádiz'), (3, 28, '28800', "
             "'Alcalá de Henares')");
    }
    int exec(const QString &sql, const db::Params &p = {}) { return DApp->Base().exec(sql, p); }
    // A null result also comes out as 0, so an expected 0 would not tell the two apart.
    int entero(const QString &sql) { return DApp->Base().scalar(sql).toInt(); }
    QStringList textos() const
    {
        QStringList l;
        for (const auto &m : mensajes)
            l << m.text;
        return l;
    }
};

TEST_P(GeografiaTest, PoblacionMovidaReescribeLasDirecciones)
{
    // Addresses that name town 3, some with a province typed by hand.
    exec("INSERT INTO Cliente (Codigo, Cliente, Poblacion, Provincia, PobCorreo, PrvCorreo) "
         "VALUES (1, 'A', 3, 99, 3, 0), (2, 'B', 1, 28, 1, 28)");
    exec("INSERT INTO Poliza (Codigo, Poblacion, Provincia, PobCobro, PrvCobro) "
         "VALUES (1, 3, 28, 3, 5)");
    exec("INSERT INTO tblInspector (IDInspector, IDPoblacion, IDProvincia) VALUES (1, 3, 0)");
    exec("INSERT INTO SinCon (Codigo, PobTom, PrvTom, PobCond, PrvCond) VALUES (1, 3, 0, 1, 28)");
    exec("INSERT INTO Sucursal (Sucursal, Entidad, Poblacion, Provincia) VALUES (1, 1, 3, 28)");
    // The form is never shown: Prepara is enough to open its dataset for locating, editing and
    // saving.
    TFormPoblacion f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", 3));
    f.Mas->Edit();
    f.Mas->FieldByName("Provincia").SetAsInteger(11);
    ASSERT_TRUE(f.Guardar());
    // Whatever province a row held (99, 0, 5 or 28), it becomes 11 wherever the matching town
    // column names town 3. Customer 2 and the driver's address in SinCon name town 1 and keep 28.
    struct Caso
    {
        const char *sql;
        int esperado;
    };
    const Caso casos[] = {
        {"SELECT Provincia FROM Cliente WHERE Codigo = 1", 11},
        {"SELECT PrvCorreo FROM Cliente WHERE Codigo = 1", 11},
        {"SELECT Provincia FROM Cliente WHERE Codigo = 2", 28},
        {"SELECT Provincia FROM Poliza WHERE Codigo = 1", 11},
        {"SELECT PrvCobro FROM Poliza WHERE Codigo = 1", 11},
        {"SELECT IDProvincia FROM tblInspector WHERE IDInspector = 1", 11},
        {"SELECT PrvTom FROM SinCon WHERE Codigo = 1", 11},
        {"SELECT PrvCond FROM SinCon WHERE Codigo = 1", 28},
        {"SELECT Provincia FROM Sucursal WHERE Sucursal = 1", 11},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(entero(c.sql), c.esperado) << c.sql;
    // A province set by hand again is put right by a save without changes.
    exec("UPDATE Cliente SET Provincia = 28 WHERE Codigo = 1");
    // Opens the edit and changes nothing: the save must still run the cascade and bring 28 back to
    // 11.
    f.Mas->Edit();
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(entero("SELECT Provincia FROM Cliente WHERE Codigo = 1"), 11);
    EXPECT_EQ(f.Mas->FieldByName("ProvinciaNombre").AsString(), "Cádiz");
    EXPECT_EQ(f.Mas->FieldByName("PaisNombre").AsString(), "España");
}

TEST_P(GeografiaTest, PoblacionDuplicadaEnSuProvincia)
{
    TFormPoblacion f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *nombre;
        int provincia;
        bool acepta;
    };
    // Names are compared without regard to case or accents, and only within one province: "CADIZ"
    // clashes with Cádiz in 11, while "Cádiz" is accepted in 28.
    for (const Caso c :
         {Caso{"MADRID", 28, false}, Caso{"alcala de henares", 28, false}, Caso{"CADIZ", 11, false},
          Caso{"Madrid", 11, true}, Caso{"Cádiz", 28, true}}) {
        mensajes.clear();
        f.Mas->Insert();
        f.Mas->FieldByName("Poblacion").SetAsString(QString::fromUtf8(c.nombre));
        f.Mas->FieldByName("Provincia").SetAsInteger(c.provincia);
        EXPECT_EQ(f.Guardar(), c.acepta) << c.nombre;
        if (!c.acepta) {
            // A refused save leaves the record in insert mode, so it is cancelled before the next
            // turn inserts another.
            f.Mas->Cancel();
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_TRUE(mensajes[0].text.startsWith("Ya existe la población <")) << c.nombre;
        }
    }
    // Messages are cleared at the start of each turn, so this speaks for the last case only: an
    // accepted save says nothing.
    EXPECT_EQ(textos(), QStringList{});
    // Without a province it cannot be saved.
    f.Mas->Insert();
    f.Mas->FieldByName("Poblacion").SetAsString("Nueva");
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(textos(), QStringList{"Falta indicar Provincia."});
    f.Mas->Cancel();
    mensajes.clear();
    f.Mas->Insert();
    f.Mas->FieldByName("Poblacion").SetAsString("cádiz");
    f.Mas->FieldByName("Provincia").SetAsInteger(11);
    EXPECT_FALSE(f.Guardar());
    // The text quotes the town as typed, "cádiz", but the province as stored, "Cádiz".
    EXPECT_EQ(textos(), QStringList{"Ya existe la población <cádiz> para la provincia <Cádiz>."});
    f.Mas->Cancel();
}

TEST_P(GeografiaTest, NuevaPoblacionConPresetsYGuardiaDeBorrado)
{
    // NuevaPoblacion blocks in a modal dialog, so the dialog has to be filled in from a timer that
    // fires inside its event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Until the dialog is the active modal window the tick does nothing and the next one, 10 ms
    // later, tries again.
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto *m = qobject_cast<TFormPoblacion *>(QApplication::activeModalWidget());
        if (!m)
            return;
        // Stopped before the dialog is touched, so no second tick can act on it; deletion is
        // deferred because the timer is still emitting.
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(m->Mas->FieldByName("Postal").AsString(), "11500");
        EXPECT_EQ(m->Mas->FieldByName("PaisNombre").AsString(), "España");
        m->Mas->FieldByName("Poblacion").SetAsString("El Puerto de Santa María");
        m->ActionAce->trigger();
    });
    timer->start();
    // Takes postal code, country and province, and returns the new town's code: 4, after the three
    // loaded ones.
    EXPECT_EQ(NuevaPoblacion("11500", 1, 11), 4);
    EXPECT_EQ(entero("SELECT Provincia FROM Poblacio WHERE Codigo = 4"), 11);

    // Both rows name the town only in a secondary column, postal address and driver, and each must
    // still count as a relation.
    exec("INSERT INTO Cliente (Codigo, Cliente, PobCorreo) VALUES (1, 'A', 4)");
    exec("INSERT INTO SinCon (Codigo, PobCond) VALUES (1, 4)");
    TFormPoblacion f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", 4));
    EXPECT_EQ(f.TextoRelaciones(), "\r\t· Clientes.\r\t· Contrarios de siniestros.");
    EXPECT_FALSE(f.Eliminar());
    EXPECT_EQ(entero("SELECT Count(*) FROM Poblacio WHERE Codigo = 4"), 1);
}

TEST_P(GeografiaTest, ProvinciaEscribeSuPaisYPaisConProvinciasNoSeBorra)
{
    exec("INSERT INTO Cliente (Codigo, Cliente, Provincia, IDPais, PrvCorreo, IDCorreoPais) "
         "VALUES (1, 'A', 90, 1, 90, 0)");
    exec("INSERT INTO Poliza (Codigo, Provincia, IDPais, PrvCobro, IDPaisCobro) VALUES (1, 90, 1, "
         "28, 2)");
    // Province 90 belongs to country 2. The policy's billing address names province 28 and already
    // holds 2, so that column is not one the save has to correct.
    TFormProvincia f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", 90));
    EXPECT_EQ(f.Mas->FieldByName("Pais").AsString(), "Portugal");
    f.Mas->Edit();
    ASSERT_TRUE(f.Guardar()); // unchanged: the cascade still runs
    EXPECT_EQ(entero("SELECT IDPais FROM Cliente WHERE Codigo = 1"), 2);
    EXPECT_EQ(entero("SELECT IDCorreoPais FROM Cliente WHERE Codigo = 1"), 2);
    EXPECT_EQ(entero("SELECT IDPais FROM Poliza WHERE Codigo = 1"), 2);
    EXPECT_EQ(entero("SELECT IDPaisCobro FROM Poliza WHERE Codigo = 1"), 2);
    // The same name in another country is fine; in the same one it is not.
    f.Mas->Insert();
    // "madrid" exists in country 1 but not in 2, so it is accepted; "CADIZ" repeats Cádiz within
    // country 1 and is refused.
    f.Mas->FieldByName("Provincia").SetAsString("madrid");
    f.Mas->FieldByName("IDPais").SetAsInteger(2);
    EXPECT_TRUE(f.Guardar());
    f.Mas->Insert();
    f.Mas->FieldByName("Provincia").SetAsString("CADIZ");
    f.Mas->FieldByName("IDPais").SetAsInteger(1);
    EXPECT_FALSE(f.Guardar());
    // Messages were not cleared in this test, so only the latest one is compared.
    EXPECT_EQ(textos().last(), "Ya existe la provincia <CADIZ> para el país <España>.");
    f.Mas->Cancel();

    TFormVenPais p;
    p.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(p.Mas->Locate("IDPais", 2));
    // The customer's two entries and the policy's main one depend on the cascade above, which
    // moved those columns to country 2.
    EXPECT_EQ(p.TextoRelaciones(), "\r\t· Clientes.\r\t· Clientes - Dirección correo.\r\t· "
                                   "Pólizas.\r\t· Pólizas - Dirección cobro.\r\t· Provincias.");
}

TEST_P(GeografiaTest, Capturas)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    TFormPoblacion f;
    f.Prepara(TFormMaestro::Modo::Lista);
    f.show();
    // Lets the pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(carpeta + "/poblaciones.png"));
    TFormProvincia p;
    // Opens the form on a single record, province 11, instead of the list used for towns.
    p.Prepara(TFormMaestro::Modo::Abrir, 11);
    p.show();
    QApplication::processEvents();
    EXPECT_TRUE(p.grab().save(carpeta + "/provincia_registro.png"));
}

TRAMONTA_APP_TEST_SUITE(GeografiaTest);

} // namespace
