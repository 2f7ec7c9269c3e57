// The schema catalog: every table the program uses is declared whole and consistently.

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// What the tests expect of one table. The key is compared whole, while the columns are only looked
// up, so a table may declare more columns than its row lists.
struct Esperada
{
    const char *tabla;
    db::Scope scope;
    // Order counts: Sucursal must declare Sucursal before Entidad, and ConPry Dpt before Codigo,
    // because string lists are equal only position by position.
    std::vector<const char *> clave;
    std::vector<const char *> columnas; // a few columns other work relies on
};

// Shared by the declaration test and the database test. A table declared in the catalog but absent
// from this list makes neither use of it fail; the checks that walk the whole catalog still cover
// such a table. A row without a declared table does fail.
const std::vector<Esperada> &esperadas()
{
    using db::Scope;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid while callers loop over it. The scope decides which database is searched later: Cuenta
    // belongs to the year's books, while the tblCuenta tables at the end belong to the data
    // directory.
    static const std::vector<Esperada> v = {
        {"Usuario", Scope::Data, {"Codigo"}, {"Nombre", "Contra", "Bloqueo", "Departamento"}},
        {"Acceso", Scope::Data, {"Codigo"}, {"Acceso", "P1", "P12", "Modulo", "Clase"}},
        {"Permiso", Scope::Data, {"Codigo"}, {"Usuario", "Acceso", "Permiso"}},
        {"Empresa", Scope::Data, {"Codigo"}, {"Ejercicio", "Nivel", "IDTipo", "CtaSubComision"}},
        {"RegCom", Scope::Data, {"Codigo"}, {"Cli", "Ins", "NDoc", "Estado", "DestinoOculto"}},
        {"RegComD", Scope::Data, {"Codigo"}, {"NDoc", "Documento"}},
        {"tblTarea", Scope::Data, {"IDTarea"}, {"FechaHoraAviso", "IDUsuario1", "Estado"}},
        {"Compania", Scope::Data, {"Codigo"}, {"Compania", "Retencion", "LiqDia", "CodDgs"}},
        {"CiaCon", Scope::Data, {"Codigo"}, {"Cia", "Nombre"}},
        {"Ramo", Scope::Data, {"Codigo"}, {"Compania", "PNT", "FijPol", "Grupo"}},
        {"RamPri", Scope::Data, {"Codigo"}, {"Ramo", "Prima", "A1", "A8"}},
        {"RamCom", Scope::Data, {"Codigo"}, {"GruCom", "PNCT", "MinCob", "MaxCob"}},
        {"RamGar", Scope::Data, {"Codigo"}, {"Ramo", "Garantia", "Valor"}},
        {"NBM", Scope::Data, {"Codigo"}, {"Ramo", "Nivel", "Com", "Por"}},
        {"Subagent", Scope::Data, {"Codigo"}, {"Subagente", "Ret", "GruCom", "ComisionCar"}},
        {"Proveedo", Scope::Data, {"Codigo"}, {"Proveedor", "Retencion"}},
        {"tblInspector", Scope::Data, {"IDInspector"}, {"Inspector", "IDPoblacion"}},
        {"Perito", Scope::Data, {"Codigo"}, {"Perito", "Telefono1"}},
        {"Taller", Scope::Data, {"Codigo"}, {"Nombre"}},
        {"Grupo", Scope::Data, {"Codigo"}, {"Grupo", "IDRamoDGS"}},
        {"GruGar", Scope::Data, {"Codigo"}, {"Grupo", "Garantia"}},
        {"tblRamoDGS", Scope::Data, {"IDRamoDGS"}, {"RamoDGS", "Orden"}},
        {"Prima", Scope::Data, {"Codigo"}, {"Prima"}},
        {"Garantia", Scope::Data, {"Codigo"}, {"Garantia", "Capital"}},
        {"Motivo", Scope::Data, {"Codigo"}, {"Tipo", "Motivo", "MotivoAnula"}},
        {"Profesio", Scope::Data, {"Codigo"}, {"Profesion"}},
        {"UsoRie", Scope::Data, {"Codigo"}, {"Uso"}},
        {"ClaRie", Scope::Data, {"Codigo"}, {"Clase"}},
        {"Poblacio", Scope::Data, {"Codigo"}, {"Provincia", "Poblacion", "Postal"}},
        {"Provinci", Scope::Data, {"Codigo"}, {"Provincia", "IDPais"}},
        {"tblPais", Scope::Data, {"IDPais"}, {"Pais", "Continente"}},
        {"tblIdioma", Scope::Data, {"IDIdioma"}, {"Idioma"}},
        {"Entidad", Scope::Data, {"Entidad"}, {"Nombre"}},
        {"Sucursal", Scope::Data, {"Sucursal", "Entidad"}, {"Poblacion"}},
        {"Pago", Scope::Data, {"Codigo"}, {"Forma", "Descripcion"}},
        {"Cliente", Scope::Data, {"Codigo"}, {"Cliente", "Nif", "Agente", "PobCorreo"}},
        {"Patrimo", Scope::Data, {"IDPatrimonio"}, {"Tipo", "MatRef", "VehiculoColor"}},
        {"CliMan", Scope::Data, {"IDClienteMandato"}, {"IDCliente", "NumeroCuenta"}},
        {"tblContacto", Scope::Data, {"IDContacto"}, {"Contacto", "Privado"}},
        {"Poliza", Scope::Data, {"Codigo"}, {"Tomador", "Sit", "VtoRecibo", "TotalAnual"}},
        {"PolPri", Scope::Data, {"Codigo"}, {"Poliza", "Prima", "Importe"}},
        {"PolGar", Scope::Data, {"Codigo"}, {"Poliza", "Garantia", "FechaFin"}},
        {"PolApe", Scope::Data, {"Codigo"}, {"Poliza", "Efecto", "Sit"}},
        {"PolAse", Scope::Data, {"Codigo"}, {"Poliza", "Asegurado"}},
        {"PolRie", Scope::Data, {"Codigo"}, {"Poliza", "Riesgo"}},
        {"PolVin", Scope::Data, {"Codigo"}, {"Titulo"}},
        {"PolVinD", Scope::Data, {"Codigo"}, {"Vinculo", "Poliza"}},
        {"PolFil", Scope::Data, {"Codigo"}, {"Nombre"}},
        {"PolFilDe", Scope::Data, {"Codigo"}, {"Filtro", "Crt"}},
        {"Recibo", Scope::Data, {"Codigo"}, {"Poliza", "SitA", "FSitC", "IRS", "Cobrado"}},
        {"RecPri", Scope::Data, {"Codigo"}, {"Recibo", "Prima"}},
        {"RecBan", Scope::Data, {"Codigo"}, {"Imputa", "Sufijo", "Cta"}},
        {"RecBanD", Scope::Data, {"Codigo"}, {"RecBan", "Recibo", "PagoMandato", "Entidad"}},
        {"Entrega", Scope::Data, {"Codigo"}, {"Subagente", "Liq"}},
        {"Anticipo", Scope::Data, {"Codigo"}, {"Compania", "Proveedor", "Liq"}},
        {"RecFac", Scope::Data, {"Codigo"}, {"Sub", "Liquido"}},
        {"RecFacD", Scope::Data, {"Codigo"}, {"RecFac", "Recibo"}},
        {"AviCob", Scope::Data, {"Codigo"}, {"Titulo", "Sit"}},
        {"AviCobDe", Scope::Data, {"Codigo"}, {"Aviso", "Recibo", "Poblacion"}},
        {"RecFil", Scope::Data, {"Codigo"}, {"Nombre"}},
        {"RecFilDe", Scope::Data, {"Codigo"}, {"Filtro", "Cmp"}},
        {"Siniestr", Scope::Data, {"Codigo"}, {"Poliza", "TlfCOnd", "FechaHoraAgenda"}},
        {"SinCon", Scope::Data, {"Codigo"}, {"Siniestro", "PobTom", "PrvCond"}},
        {"SinPag", Scope::Data, {"Codigo"}, {"Siniestro", "Recobrar", "SitS"}},
        {"SinCla", Scope::Data, {"Codigo"}, {"Tipo", "Clave"}},
        {"SinSeg", Scope::Data, {"Codigo"}, {"Siniestro", "Des"}},
        {"SinFil", Scope::Data, {"Codigo"}, {"Nombre"}},
        {"SinFilDe", Scope::Data, {"Codigo"}, {"Filtro", "Cnd"}},
        {"tblDocumento", Scope::Data, {"IDDocumento"}, {"IDDocumentoEnlace", "IDEnlace"}},
        {"tblDocumentoClase", Scope::Data, {"IDDocumentoClase"}, {"DocumentoClase"}},
        {"tblDocumentoEnlace", Scope::Data, {"IDDocumentoEnlace"}, {"Modulo"}},
        {"MenPredefinido", Scope::Data, {"IDMenPredefinido"}, {"IDTipo", "Activo"}},
        {"Correspo", Scope::Data, {"Codigo"}, {"Titulo", "Sit"}},
        {"CorDet", Scope::Data, {"Codigo"}, {"Cor", "Cliente", "Enviado"}},
        {"Asi", Scope::Year, {"Codigo"}, {"Asiento", "TD", "ND"}},
        {"Asiento", Scope::Year, {"Codigo"}, {"Asiento", "Cuenta", "D", "H", "Doc"}},
        {"Cuenta", Scope::Year, {"Cuenta"}, {"Titulo", "Aux", "D1", "H12", "CuentaApo"}},
        {"Factura", Scope::Year, {"Codigo"}, {"TD", "ND", "CliPro"}},
        {"ConVto", Scope::Year, {"Codigo"}, {"Teso", "Conta", "CP"}},
        {"ConPry", Scope::Year, {"Dpt", "Codigo"}, {"Nombre"}},
        {"ConDpt", Scope::Year, {"Codigo"}, {"Nombre"}},
        {"AsiPre", Scope::Year, {"Codigo"}, {"Titulo"}},
        {"AsiPreD", Scope::Year, {"Codigo"}, {"AsiPre", "Orden", "FImp"}},
        {"tblCuenta1990", Scope::Data, {"Cuenta"}, {"Titulo", "Aux"}},
        {"tblCuenta2008", Scope::Data, {"Cuenta"}, {"Titulo", "Aux"}},
        {"tblCuenta2008P", Scope::Data, {"Cuenta"}, {"Titulo", "Aux"}},
        {"tblCuenta19902008", Scope::Data, {"Cuenta1990"}, {"Cuenta2008"}},
    };
    return v;
}

TEST(Catalogo, DeclaraCadaTablaConSuClaveYSusColumnas)
{
    const auto &cat = db::Catalog::instance();
    for (const auto &e : esperadas()) {
        // The same assertions run for every row, so the trace is what tells which table a failure
        // belongs to.
        SCOPED_TRACE(e.tabla);
        const db::TableDef *t = cat.find(e.tabla);
        // Has to be an ASSERT because t is dereferenced right after. It ends the whole test, so
        // the rows after a missing table are not checked in that run.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->scope, e.scope);
        // Rebuilt as a QStringList to have the same type as primaryKey and be compared in a single
        // expectation.
        QStringList clave;
        for (const char *c : e.clave)
            clave << c;
        EXPECT_EQ(t->primaryKey, clave);
        // Missing columns do not stop the loop, so one run reports all of them for the table.
        for (const char *c : e.columnas)
            EXPECT_NE(t->column(c), nullptr) << c;
    }
}

// What the table creation relies on, for every declared table, whoever declared it.
TEST(Catalogo, CadaTablaEsCoherente)
{
    for (const db::TableDef *t : db::Catalog::instance().all()) {
        SCOPED_TRACE(t->name.toStdString());
        // Names are stored in lower case because SQL engines commonly treat Codigo and CODIGO as
        // the same column, and creating a table with both would fail.
        QSet<QString> nombres;
        int autoIncs = 0;
        for (const auto &c : t->columns) {
            EXPECT_FALSE(nombres.contains(c.name.toLower())) << c.name.toStdString();
            nombres.insert(c.name.toLower());
            // The length is required of text columns only; the size of the other types is not
            // looked at.
            if (c.type == db::FieldType::String) {
                EXPECT_GT(c.size, 0) << c.name.toStdString();
            }
            if (c.type == db::FieldType::AutoInc)
                ++autoIncs;
        }
        EXPECT_LE(autoIncs, 1);
        if (autoIncs == 1) { // the autoincrement field is the whole key
            // The comparison is with a one-element list, so a table keyed on two columns, as
            // Sucursal is, cannot also have an autoincrement column.
            EXPECT_EQ(t->primaryKey, QStringList{t->autoIncColumn()});
        }
        // Catches a key that names a column the table does not declare, which matters most for
        // keys typed by hand in several parts.
        for (const QString &k : t->primaryKey)
            EXPECT_NE(t->column(k), nullptr) << k.toStdString();
        // Starts empty for each table, so index names must differ, ignoring case, within a table
        // but may repeat between tables.
        QSet<QString> indices;
        for (const auto &i : t->indexes) {
            EXPECT_FALSE(indices.contains(i.name.toLower())) << i.name.toStdString();
            indices.insert(i.name.toLower());
            // Checked on its own because the loop below would pass over an empty field list
            // without testing anything.
            EXPECT_FALSE(i.fields.isEmpty());
            for (const QString &f : i.fields)
                EXPECT_NE(t->column(f), nullptr) << i.name.toStdString() << " " << f.toStdString();
        }
    }
}

// Every declared table is created on a fresh database of each dialect: the data tables on
// the data directory's database, the year tables on a set of books.
class CatalogoBaseDatos : public test::DbTest
{
};

// Runs once per dialect. Both schemas must be created before the loops, which only look at what
// exists in the two databases.
TEST_P(CatalogoBaseDatos, CreaTodasLasTablasConSusColumnasClave)
{
    db().ensureSchema(db::Scope::Data);
    db::Database anio(QStringLiteral("DBEMP"));
    anio.open(env().yearLocation(QStringLiteral("202400")));
    anio.ensureSchema(db::Scope::Year);

    for (const db::TableDef *t : db::Catalog::instance().all()) {
        // Neither ensureSchema call asks for the private scope, so those tables are not expected
        // in either database.
        if (t->scope == db::Scope::Private)
            continue;
        SCOPED_TRACE(t->name.toStdString());
        db::Database &d = t->scope == db::Scope::Year ? anio : db();
        // Stops here if the table is missing, since its column names are read next.
        ASSERT_TRUE(d.tableExists(t->name));
        // Both sides are lowered, so a dialect that reports names in another case still matches.
        // Extra columns in the database are not an error.
        QStringList tiene;
        for (const QString &c : d.columnNames(t->name))
            tiene << c.toLower();
        for (const auto &c : t->columns)
            EXPECT_TRUE(tiene.contains(c.name.toLower())) << c.name.toStdString();
    }
    // The loop above takes the scope from the catalog, this one from the expected list. If Cuenta
    // were declared as a data table, it would be created in db() and pass above, but fail here,
    // where it is sought in the year's books.
    for (const auto &e : esperadas()) {
        db::Database &d = e.scope == db::Scope::Year ? anio : db();
        EXPECT_TRUE(d.tableExists(e.tabla)) << e.tabla;
    }
    // Created twice is a no-op: a data directory is brought up to the catalog repeatedly.
    db().ensureSchema(db::Scope::Data);
    // The repeated data schema call has no expectation of its own; an exception from it would fail
    // the test.
    anio.close();
}

// Supplies the parameters for the TEST_P above, whose body does not run without an instantiation.
TRAMONTA_DB_TEST_SUITE(CatalogoBaseDatos);

TEST(Catalogo, LaContrasenaCabeUnHashArgon2id)
{
    const db::ColumnDef *c = db::Catalog::instance().find("Usuario")->column("Contra");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, db::FieldType::String);
    // A lower bound, so the column may grow. An encoded Argon2id hash carries its parameters and
    // salt in the text: with a 16-byte salt, a 32-byte hash and m=65536,t=3,p=4 it takes 97
    // characters. A column too short for the whole string would make the password impossible to
    // verify.
    EXPECT_GE(c->size, 255);
}

} // namespace
