/*
 * Fills reference and start-up tables from arrays compiled into the program, each step running
 * only where its tables hold no rows. Plain lists of code and name go through nombres; wider
 * tables have their own loops in CargaDatosReferencia and CargaDatosOficinaNueva, and two static
 * objects register those functions as seeds. The rows refer to one another by number, such as a
 * country to its language or a branch to its guarantees, so renumbering a row means changing the
 * rows that point to it. NombreRamoDgs answers from the same array without touching the database.
 */
#include "reference/DatosReferencia.h"

#include "platform/db/Database.h"
#include "platform/db/Seed.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

namespace {

// Used both for Spain's own row in kPaises and for the IDPais of each province, so the two cannot
// drift apart.
constexpr int kEspana = 1;

// Province code (the statistics office's), name, capital and the capital's first postal code.
struct Provincia
{
    // Becomes the key of the province in Provinci and, in Poblacio, both the key of its capital
    // and the link back to the province.
    int codigo;
    // The postal code is text because its leading zero counts: as a number, 01001 would turn into
    // 1001.
    const char *provincia, *capital, *postal;
};
// Each row feeds two tables, Provinci with the province and Poblacio with its capital. The postal
// code begins with the province code in two digits, as 8 and 08001 do for Barcelona, and a new row
// should keep to that.
const Provincia kProvincias[] = {
    {1, "Araba/Álava", "Vitoria-Gasteiz", "01001"},
    {2, "Albacete", "Albacete", "02001"},
    {3, "Alicante/Alacant", "Alicante/Alacant", "03001"},
    {4, "Almería", "Almería", "04001"},
    {5, "Ávila", "Ávila", "05001"},
    {6, "Badajoz", "Badajoz", "06001"},
    {7, "Illes Balears", "Palma", "07001"},
    {8, "Barcelona", "Barcelona", "08001"},
    {9, "Burgos", "Burgos", "09001"},
    {10, "Cáceres", "Cáceres", "10001"},
    {11, "Cádiz", "Cádiz", "11001"},
    {12, "Castellón/Castelló", "Castellón de la Plana", "12001"},
    {13, "Ciudad Real", "Ciudad Real", "13001"},
    {14, "Córdoba", "Córdoba", "14001"},
    {15, "A Coruña", "A Coruña", "15001"},
    {16, "Cuenca", "Cuenca", "16001"},
    {17, "Girona", "Girona", "17001"},
    {18, "Granada", "Granada", "18001"},
    {19, "Guadalajara", "Guadalajara", "19001"},
    {20, "Gipuzkoa", "Donostia/San Sebastián", "20001"},
    {21, "Huelva", "Huelva", "21001"},
    {22, "Huesca", "Huesca", "22001"},
    {23, "Jaén", "Jaén", "23001"},
    {24, "León", "León", "24001"},
    {25, "Lleida", "Lleida", "25001"},
    {26, "La Rioja", "Logroño", "26001"},
    {27, "Lugo", "Lugo", "27001"},
    {28, "Madrid", "Madrid", "28001"},
    {29, "Málaga", "Málaga", "29001"},
    {30, "Murcia", "Murcia", "30001"},
    {31, "Navarra", "Pamplona/Iruña", "31001"},
    {32, "Ourense", "Ourense", "32001"},
    {33, "Asturias", "Oviedo", "33001"},
    {34, "Palencia", "Palencia", "34001"},
    {35, "Las Palmas", "Las Palmas de Gran Canaria", "35001"},
    {36, "Pontevedra", "Pontevedra", "36001"},
    {37, "Salamanca", "Salamanca", "37001"},
    {38, "S.C. de Tenerife", "Santa Cruz de Tenerife", "38001"},
    {39, "Cantabria", "Santander", "39001"},
    {40, "Segovia", "Segovia", "40001"},
    {41, "Sevilla", "Sevilla", "41001"},
    {42, "Soria", "Soria", "42001"},
    {43, "Tarragona", "Tarragona", "43001"},
    {44, "Teruel", "Teruel", "44001"},
    {45, "Toledo", "Toledo", "45001"},
    {46, "Valencia/València", "València", "46001"},
    {47, "Valladolid", "Valladolid", "47001"},
    {48, "Bizkaia", "Bilbao", "48001"},
    {49, "Zamora", "Zamora", "49001"},
    {50, "Zaragoza", "Zaragoza", "50001"},
    {51, "Ceuta", "Ceuta", "51001"},
    {52, "Melilla", "Melilla", "52001"},
};

// The shape that nombres can write to a table. The text is UTF-8 and has to be read with fromUtf8,
// or accented letters come out wrong.
struct Nombre
{
    int codigo;
    const char *nombre;
};

// The last number in each row of kPaises is one of these codes. An edit here reaches only
// databases where tblIdioma is still empty; a filled table keeps the names it has.
const Nombre kIdiomas[] = {
    {1, "Español"},    {2, "Catalán"}, {3, "Gallego"},  {4, "Euskera"},   {5, "Inglés"},
    {6, "Francés"},    {7, "Alemán"},  {8, "Italiano"}, {9, "Portugués"}, {10, "Neerlandés"},
    {11, "Rumano"},    {12, "Polaco"}, {13, "Árabe"},   {14, "Chino"},    {15, "Ruso"},
    {16, "Griego"},    {17, "Sueco"},  {18, "Danés"},   {19, "Japonés"},  {20, "Búlgaro"},
    {21, "Ucraniano"}, {22, "Checo"},  {23, "Húngaro"}, {24, "Finés"},    {25, "Noruego"},
};

// Countries: code, name, continent (1 Europe, 2 Asia, 3 Africa, 4 America, 5 Oceania) and
// default language.
struct Pais
{
    int codigo;
    const char *pais;
    // idioma has to be a code present in kIdiomas; the compiler accepts any number here.
    int continente, idioma;
};
// Read a row as {66, "Brasil", 4, 9}: country 66, in America, with language 9, Portugués.
const Pais kPaises[] = {
    {kEspana, "España", 1, 1},
    {2, "Portugal", 1, 9},
    {3, "Francia", 1, 6},
    {4, "Andorra", 1, 2},
    {5, "Alemania", 1, 7},
    {6, "Italia", 1, 8},
    {7, "Reino Unido", 1, 5},
    {8, "Irlanda", 1, 5},
    {9, "Países Bajos", 1, 10},
    {10, "Bélgica", 1, 6},
    {11, "Luxemburgo", 1, 6},
    {12, "Suiza", 1, 7},
    {13, "Austria", 1, 7},
    {14, "Dinamarca", 1, 18},
    {15, "Suecia", 1, 17},
    {16, "Noruega", 1, 25},
    {17, "Finlandia", 1, 24},
    {18, "Islandia", 1, 5},
    {19, "Polonia", 1, 12},
    {20, "República Checa", 1, 22},
    {21, "Eslovaquia", 1, 5},
    {22, "Hungría", 1, 23},
    {23, "Rumanía", 1, 11},
    {24, "Bulgaria", 1, 20},
    {25, "Grecia", 1, 16},
    {26, "Chipre", 1, 16},
    {27, "Malta", 1, 5},
    {28, "Eslovenia", 1, 5},
    {29, "Croacia", 1, 5},
    {30, "Estonia", 1, 5},
    {31, "Letonia", 1, 5},
    {32, "Lituania", 1, 5},
    {33, "Ucrania", 1, 21},
    {34, "Rusia", 1, 15},
    {35, "Mónaco", 1, 6},
    {36, "Gibraltar", 1, 5},
    {37, "Turquía", 2, 5},
    {38, "Marruecos", 3, 13},
    {39, "Argelia", 3, 13},
    {40, "Túnez", 3, 13},
    {41, "Egipto", 3, 13},
    {42, "Senegal", 3, 6},
    {43, "Nigeria", 3, 5},
    {44, "Guinea Ecuatorial", 3, 1},
    {45, "Sudáfrica", 3, 5},
    {46, "Estados Unidos", 4, 5},
    {47, "Canadá", 4, 5},
    {48, "México", 4, 1},
    {49, "Cuba", 4, 1},
    {50, "República Dominicana", 4, 1},
    {51, "Guatemala", 4, 1},
    {52, "Honduras", 4, 1},
    {53, "El Salvador", 4, 1},
    {54, "Nicaragua", 4, 1},
    {55, "Costa Rica", 4, 1},
    {56, "Panamá", 4, 1},
    {57, "Colombia", 4, 1},
    {58, "Venezuela", 4, 1},
    {59, "Ecuador", 4, 1},
    {60, "Perú", 4, 1},
    {61, "Bolivia", 4, 1},
    {62, "Chile", 4, 1},
    {63, "Argentina", 4, 1},
    {64, "Uruguay", 4, 1},
    {65, "Paraguay", 4, 1},
    {66, "Brasil", 4, 9},
    {67, "China", 2, 14},
    {68, "Japón", 2, 19},
    {69, "India", 2, 5},
    {70, "Pakistán", 2, 5},
    {71, "Filipinas", 2, 5},
    {72, "Israel", 2, 5},
    {73, "Emiratos Árabes Unidos", 2, 13},
    {74, "Australia", 5, 5},
    {75, "Nueva Zelanda", 5, 5},
};

// The lines of business of the regulator's statistical returns: the non-life branches 1 to 19
// and the life lines, under the codes the statistical-accounting report reads.
const Nombre kRamosDgs[] = {
    {1, "Accidentes"},
    {2, "Enfermedad"},
    {3, "Vehículos terrestres"},
    {4, "Vehículos ferroviarios"},
    {5, "Vehículos aéreos"},
    {6, "Vehículos marítimos y fluviales"},
    {7, "Mercancías transportadas"},
    {8, "Incendio y elementos naturales"},
    {9, "Otros daños a los bienes"},
    {10, "RC vehículos terrestres automóviles"},
    {11, "RC vehículos aéreos"},
    {12, "RC vehículos marítimos y fluviales"},
    {13, "Responsabilidad civil general"},
    {14, "Crédito"},
    {15, "Caución"},
    {16, "Pérdidas pecuniarias diversas"},
    {17, "Defensa jurídica"},
    {18, "Asistencia"},
    {19, "Decesos"},
    {kRamoDgsVidaRiesgo, "Vida riesgo"},
    {kRamoDgsVidaAhorro, "Vida ahorro"},
};

// Cancellation motives with their type (B cancellation, N void) and standard code.
struct Motivo
{
    int codigo;
    const char *tipo, *motivo;
    // The standard code, stored in the MotivoAnula column. It is separate from codigo, which is
    // the row's own key.
    int anula;
};
// The two numberings do not run together: Impago has key 1 and standard code 3, while Reemplazo
// has key 7 and standard code 1. Taking one for the other would give a valid but different motive.
const Motivo kMotivos[] = {
    {1, "B", "Impago", 3},
    {2, "B", "Venta o cese del riesgo", 4},
    {3, "B", "Orden del cliente", 6},
    {4, "B", "Competencia", 7},
    {5, "B", "Siniestralidad", 8},
    {6, "B", "Otro motivo", 10},
    {7, "N", "Reemplazo", 1},
    {8, "N", "No especificado", 0},
};

const Nombre kFormasPago[] = {
    {1, "Domiciliación bancaria"},
    {2, "Transferencia bancaria"},
    {3, "Efectivo"},
    {4, "Cheque"},
    {5, "Tarjeta"},
};

// Counts the table's rows. A table name cannot be a bound parameter, so it is placed in the
// statement itself; callers pass names written as literals in this file.
bool vacia(db::Database &base, const char *tabla)
{
    return base.scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(QString::fromLatin1(tabla)))
               .toInt() == 0;
}

// Writes n rows of code and name to a table that has none. The count comes as an argument because
// the array arrives as a bare pointer, which no longer knows its size.
void nombres(db::Database &base, const char *tabla, const char *clave, const char *campo,
             const Nombre *filas, int n)
{
    // A single row is enough to skip the table, so names that a user has changed or deleted are
    // not brought back, and a list that grows here does not reach a table already filled.
    if (!vacia(base, tabla))
        return;
    // For the languages this gives INSERT INTO tblIdioma (IDIdioma, Idioma) VALUES (:c, :n). The
    // text is built once and run for each row with new values.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:c, :n)")
                            .arg(QString::fromLatin1(tabla), QString::fromLatin1(clave),
                                 QString::fromLatin1(campo));
    for (int i = 0; i < n; ++i)
        base.exec(sql, {{QStringLiteral("c"), filas[i].codigo},
                        {QStringLiteral("n"), QString::fromUtf8(filas[i].nombre)}});
}

} // namespace

QString NombreRamoDgs(int codigo)
{
    // A search and not an index into the array, since the codes jump from 19 to 23.
    for (const Nombre &r : kRamosDgs)
        if (r.codigo == codigo)
            return QString::fromUtf8(r.nombre);
    // Reached by a code such as 20, which lies in that gap.
    return {};
}

void CargaDatosReferencia(db::Database &base)
{
    // The commit at the end is reached only after every insert has gone through. If part of a
    // table were committed, vacia would take it for filled on the next run and the remaining rows
    // would not arrive.
    db::Transaction t(base);
    // The order goes from the tables referred to towards those that refer: languages before
    // countries, countries before provinces, provinces before towns.
    nombres(base, "tblIdioma", "IDIdioma", "Idioma", kIdiomas, int(std::size(kIdiomas)));
    if (vacia(base, "tblPais"))
        for (const Pais &p : kPaises)
            base.exec(QStringLiteral("INSERT INTO tblPais (IDPais, Pais, Continente, IDIdioma) "
                                     "VALUES (:c, :n, :k, :i)"),
                      {{QStringLiteral("c"), p.codigo},
                       {QStringLiteral("n"), QString::fromUtf8(p.pais)},
                       {QStringLiteral("k"), p.continente},
                       {QStringLiteral("i"), p.idioma}});
    // Postal takes the province code again, as a double: 28 for Madrid. The five-digit postal code
    // goes to Poblacio, not here.
    if (vacia(base, "Provinci"))
        for (const Provincia &p : kProvincias)
            base.exec(QStringLiteral("INSERT INTO Provinci (Codigo, Postal, Provincia, IDPais) "
                                     "VALUES (:c, :p, :n, :i)"),
                      {{QStringLiteral("c"), p.codigo},
                       {QStringLiteral("p"), double(p.codigo)},
                       {QStringLiteral("n"), QString::fromUtf8(p.provincia)},
                       {QStringLiteral("i"), kEspana}});
    // With one capital per province, the province code can also serve as the town's key: València
    // is stored with Codigo 46, Provincia 46 and Postal 46001.
    if (vacia(base, "Poblacio"))
        for (const Provincia &p : kProvincias)
            base.exec(QStringLiteral("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
                                     "VALUES (:c, :p, :cp, :n)"),
                      {{QStringLiteral("c"), p.codigo},
                       {QStringLiteral("p"), p.codigo},
                       {QStringLiteral("cp"), QString::fromLatin1(p.postal)},
                       {QStringLiteral("n"), QString::fromUtf8(p.capital)}});
    // The parameter :c is used twice in the statement, so Orden starts out equal to the code and
    // the life lines, 23 and 24, come after the non-life ones.
    if (vacia(base, "tblRamoDGS"))
        for (const Nombre &r : kRamosDgs)
            base.exec(QStringLiteral("INSERT INTO tblRamoDGS (IDRamoDGS, RamoDGS, Orden) "
                                     "VALUES (:c, :n, :c)"),
                      {{QStringLiteral("c"), r.codigo},
                       {QStringLiteral("n"), QString::fromUtf8(r.nombre)}});
    // Impago is stored as Codigo 1, Tipo B and MotivoAnula 3.
    if (vacia(base, "Motivo"))
        for (const Motivo &m : kMotivos)
            base.exec(QStringLiteral("INSERT INTO Motivo (Codigo, Tipo, Motivo, MotivoAnula) "
                                     "VALUES (:c, :t, :m, :a)"),
                      {{QStringLiteral("c"), m.codigo},
                       {QStringLiteral("t"), QString::fromLatin1(m.tipo)},
                       {QStringLiteral("m"), QString::fromUtf8(m.motivo)},
                       {QStringLiteral("a"), m.anula}});
    nombres(base, "Pago", "Codigo", "Forma", kFormasPago, int(std::size(kFormasPago)));
    t.commit();
}

namespace {
// Every data directory gets them: a new one, one brought forward by the upgrade, the tests'.
const db::SeedRegistration semilla(QStringLiteral("Datos de referencia"), CargaDatosReferencia);
} // namespace

// What a new office needs to record its first product: a premium type, the usual lines of
// business (groups of two digits, branches of four mapped to the regulator's) and their
// usual guarantees, each branch with its preconfigured ones.
namespace {

// An array of one, so that nombres can write it like the longer lists.
const Nombre kPrimas[] = {{1, "Prima neta"}};

// Groups and branches share this shape and are told apart by the length of codigo. A branch's code
// begins with that of its group, 2001 with 20, and no other field records the link.
struct RamoInicial
{
    const char *codigo, *nombre;
    int ramoDgs;                          // 0 for a group
    // An initializer_list does not own its numbers. Here they live as long as kRamos, a
    // namespace-scope array; a RamoInicial copied out of a local one would be left pointing at
    // nothing.
    std::initializer_list<int> garantias; // preconfigured, branches only
};
// The numbers in braces are codes of kGarantias: Hogar's 9, 10, 11, 6, 5 and 12 are Continente,
// Contenido, Daños por agua, Incendio, Robo and Responsabilidad civil. Each group stands before
// its branches.
const RamoInicial kRamos[] = {
    {"10", "Automóviles", 0, {}},
    {"1001", "Automóviles", 10, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"20", "Multirriesgos", 0, {}},
    {"2001", "Hogar", 8, {9, 10, 11, 6, 5, 12}},
    {"2002", "Comercios y empresas", 8, {9, 10, 11, 6, 5, 12}},
    {"30", "Personales", 0, {}},
    {"3001", "Accidentes", 1, {13, 14}},
    {"3002", "Salud", 2, {15}},
    {"3003", "Decesos", 19, {16}},
    {"40", "Vida", 0, {}},
    {"4001", "Vida riesgo", kRamoDgsVidaRiesgo, {13, 14}},
    {"50", "Responsabilidad civil", 0, {}},
    {"5001", "Responsabilidad civil general", 13, {12, 3}},
};

struct GarantiaInicial
{
    int codigo;
    const char *nombre;
    bool capital;
};
// The lists in kRamos point to these codes, and every guarantee here is used by at least one
// branch. One that no branch named would still be stored, but preconfigured nowhere.
const GarantiaInicial kGarantias[] = {
    {1, "Responsabilidad civil obligatoria", false},
    {2, "Responsabilidad civil voluntaria", true},
    {3, "Defensa jurídica", false},
    {4, "Daños propios", false},
    {5, "Robo", true},
    {6, "Incendio", true},
    {7, "Lunas", false},
    {8, "Asistencia en viaje", false},
    {9, "Continente", true},
    {10, "Contenido", true},
    {11, "Daños por agua", false},
    {12, "Responsabilidad civil", true},
    {13, "Fallecimiento", true},
    {14, "Invalidez permanente", true},
    {15, "Asistencia sanitaria", false},
    {16, "Servicio de decesos", true},
};

// Guarantees are written before the branches, so the rows of GruGar refer to guarantees that are
// already there.
void CargaDatosOficinaNueva(db::Database &base)
{
    nombres(base, "Prima", "Codigo", "Prima", kPrimas, int(std::size(kPrimas)));
    if (vacia(base, "Garantia"))
        for (const GarantiaInicial &g : kGarantias)
            base.exec(QStringLiteral("INSERT INTO Garantia (Codigo, Garantia, Capital) "
                                     "VALUES (:c, :n, :k)"),
                      {{QStringLiteral("c"), g.codigo},
                       {QStringLiteral("n"), QString::fromUtf8(g.nombre)},
                       {QStringLiteral("k"), g.capital}});
    // Both tables have to be empty. If an office has branches of its own, or links without them,
    // the whole step is skipped and the two sets do not mix.
    if (vacia(base, "Grupo") && vacia(base, "GruGar"))
        for (const RamoInicial &r : kRamos) {
            const QString codigo = QString::fromLatin1(r.codigo);
            // A group goes in with IDRamoDGS 0, not null, so a query for unmapped rows has to look
            // for 0.
            base.exec(QStringLiteral("INSERT INTO Grupo (Codigo, Grupo, IDRamoDGS) "
                                     "VALUES (:c, :n, :d)"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), QString::fromUtf8(r.nombre)},
                       {QStringLiteral("d"), r.ramoDgs}});
            // A group's list is empty and the loop does nothing for it; branch 1001 adds eight
            // rows and 5001 two, for guarantees 12 and 3.
            for (int g : r.garantias)
                base.exec(QStringLiteral("INSERT INTO GruGar (Grupo, Garantia) VALUES (:r, :g)"),
                          {{QStringLiteral("r"), codigo}, {QStringLiteral("g"), g}});
        }
}

// Registered as NewData, while the seed above keeps the default kind. Static objects in one source
// file are built in order of definition, so this seed is registered after the reference one.
const db::SeedRegistration semillaOficina(QStringLiteral("Datos iniciales de la oficina"),
                                          CargaDatosOficinaNueva, 110, db::SeedKind::NewData);
} // namespace
