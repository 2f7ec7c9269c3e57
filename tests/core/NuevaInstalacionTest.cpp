#include "core/Claves.h"
#include "core/Configuracion.h"
#include "core/NuevaInstalacion.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(NuevaInstalacion, CreaDatosConfiguracionYSupervisor)
{
    QTemporaryDir tmp;
    const QString datos = tmp.path() + "/Demo/Datos";
    DatosInstalacion d;
    d.clave = "secreta";
    CreaDirectorioDatos(datos, d);
    CreaDirectorioDatos(datos, d); // a second run adds nothing

    sys::IniFile ini(datos + "/Tramonta.ini");
    EXPECT_EQ(ini.readString("Aplicacion", "Titulo"), "Tramonta");
    EXPECT_EQ(ini.readString("Configuracion", "NumeroRegistroMax"), "1000");
    EXPECT_EQ(ini.readString("Configuracion", "Iva"), "21");

    db::Database base("NUEVA_TEST");
    base.open(db::Location::sqlite(datos));
    const db::ResultSet u = base.select("SELECT Nombre, Contra FROM Usuario");
    ASSERT_EQ(u.rows.size(), 1);
    EXPECT_EQ(u.rows[0][0].toString(), "Supervisor");
    EXPECT_TRUE(VerificaClave("secreta", u.rows[0][1].toString()));
    EXPECT_FALSE(u.rows[0][1].toString().contains("secreta"));
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM Permiso WHERE Permiso = 2147483647").toInt(),
              kAreasPermiso);
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM Permiso").toInt(), kAreasPermiso);

    // The settings file reads back through the program's own reading.
    DirDatos = datos;
    EXPECT_NO_THROW(LeeConfiguracion());
    EXPECT_FLOAT_EQ(Iva, 21.0f);
}

TEST(NuevaInstalacion, SinClaveNoSeCrea)
{
    QTemporaryDir tmp;
    EXPECT_THROW(CreaDirectorioDatos(tmp.path() + "/Datos", DatosInstalacion{}), db::Error);
}
