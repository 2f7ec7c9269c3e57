/*
 * Registers four tables, two for statement design headers and two for their lines, and a seed that
 * fills them from text literals. The loader walks kMaestros, cuts each literal into lines and each
 * line at "|", and writes a header followed by its numbered lines, joined to it by the header's
 * Codigo. Tablas() supplies the table and column names for that SQL as well as the code ranges by
 * which EsLineaCuentas and EsLineaTotal tell the kinds of line apart, so its names must agree with
 * those given to the table registrations. Formulas are stored as text and not evaluated here;
 * ElementosFormula only splits the comma lists.
 */
#include "Disenos.h"

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Seed.h"

namespace {

// Header table, the same for both statements except for its name. Codigo is generated by the
// database and is what the lines refer to; Titulo is what the loader searches by to decide whether
// a design is already there.
db::TableDef cabecera(const char *nombre)
{
    db::TableDef t;
    t.name = QString::fromLatin1(nombre);
    t.col("Codigo", db::FieldType::AutoInc)
        .col("Titulo", db::FieldType::String, 50, true)
        .col("Nota", db::FieldType::Memo)
        .col("IDTipo", db::FieldType::Integer)
        .col("Maestro", db::FieldType::Boolean)
        .key({"Codigo"})
        .index("Titulo", {"Titulo"});
    return t;
}

// Line table. enlace names the column that holds the header's Codigo, and the index on it plus
// Orden serves reading one design's lines in sequence. Grupo takes codes of up to 6 characters
// (the longest delivered, such as PA011, has 5), and the column named by lado takes a single
// letter: A or P in the balance sheet, D or H in profit and loss.
db::TableDef lineas(const char *nombre, const char *enlace, const char *lado, const char *indice)
{
    db::TableDef t;
    t.name = QString::fromLatin1(nombre);
    t.col("Codigo", db::FieldType::AutoInc)
        .col(QString::fromLatin1(enlace), db::FieldType::Integer)
        .col("Orden", db::FieldType::Integer)
        .col("Grupo", db::FieldType::String, 6, true)
        .col(QString::fromLatin1(lado), db::FieldType::String, 1, true)
        .col("Titulo", db::FieldType::String, 100, true)
        .col("Formula", db::FieldType::String, 255)
        .col("Valor", db::FieldType::Currency)
        .col("ValorN", db::FieldType::Currency)
        .key({"Codigo"})
        .index(QString::fromLatin1(indice), {QString::fromLatin1(enlace), "Orden"});
    return t;
}

const db::CatalogRegistration regSit([] { return cabecera("Sit"); });
const db::CatalogRegistration regPg([] { return cabecera("Pg"); });
const db::CatalogRegistration regSitua([] { return lineas("Situa", "Sit", "AP", "SitOrd"); });
// The link column has the same name as its own table, PerGan, although it holds a Codigo of Pg.
// Tablas() repeats these names, so a change here has to be made there too.
const db::CatalogRegistration regPerGan([] { return lineas("PerGan", "PerGan", "DH", "PgOrd"); });

// Master designs: one line per design line, "code|side|title|formula".
const char *const kSit1990 =
    R"(SA|A|A) ACCIONISTAS (SOCIOS) POR DESEMBOLSOS NO EXIGIDOS|190,191,192,193,194,195,196
SB|A|B) INMOVILIZADO|SB01,SB02,SB03,SB04,SB05
SB01|A|I. Gastos de establecimiento|20,280
SB02|A|II. Inmovilizaciones inmateriales|21,281,291
SB03|A|III. Inmovilizaciones materiales|22,23,282,292
SB04|A|IV. Inmovilizaciones financieras|24,25,26,293,294,295,296,297,298
SB05|A|V. Acciones propias|198
SC|A|C) GASTOS A DISTRIBUIR EN VARIOS EJERCICIOS|27
SD|A|D) ACTIVO CIRCULANTE|SD01,SD02,SD03,SD04,SD05,SD06
SD01|A|I. Accionistas por desembolsos exigidos|558
SD02|A|II. Existencias|30,31,32,33,34,35,36,39,407
SD03|A|III. Deudores|43,44,460,470,471,472,474,490,493,494,544,553
SD04|A|IV. Inversiones financieras temporales|53,540,541,542,543,545,546,547,548,565,566,59
SD05|A|V. Tesorería|57
SD06|A|VI. Ajustes por periodificación|480,580
01|A|TOTAL ACTIVO (A + B + C + D)|SA+SB+SC+SD
TA|P|A) FONDOS PROPIOS|TA01,TA02,TA03,TA04,TA05,TA06,TA07
TA01|P|I. Capital suscrito|10
TA02|P|II. Prima de emisión|110
TA03|P|III. Reserva de revalorización|111
TA04|P|IV. Reservas|112,113,114,115,116,117,118,119
TA05|P|V. Resultados de ejercicios anteriores|120,121,122
TA06|P|VI. Pérdidas y ganancias (beneficio o pérdida)|129
TA07|P|VII. Dividendo a cuenta entregado en el ejercicio|557
TB|P|B) INGRESOS A DISTRIBUIR EN VARIOS EJERCICIOS|13
TC|P|C) PROVISIONES PARA RIESGOS Y GASTOS|14
TD|P|D) ACREEDORES A LARGO PLAZO|15,16,17,18,248,249,259
TE|P|E) ACREEDORES A CORTO PLAZO|40,41,50,51,52,465,475,476,477,479,485,553,555,556,56
02|P|TOTAL PASIVO (A + B + C + D + E)|TA+TB+TC+TD+TE)";

// Lines nest by listing other lines' codes: PA lists PA01 and PA02, and PA01 in turn lists PA011
// to PA018. Four-digit items split an account between lines, as 2403 and 2404 go to AA04 but 2405
// to AA05, so shortening them to 240 would merge the two. An account may stand on both sides: 551
// is in AB04 and in PC02.
const char *const kSit2008 = R"(AA|A|A) ACTIVO NO CORRIENTE|AA01,AA02,AA03,AA04,AA05,AA06
AA01|A|I. Inmovilizado intangible|20,280,290
AA02|A|II. Inmovilizado material|21,23,281,291
AA03|A|III. Inversiones inmobiliarias|22,282,292
AA04|A|IV. Inversiones en empresas del grupo y asociadas a largo plazo|2403,2404,2413,2414,2423,2424,2493,2494,293
AA05|A|V. Inversiones financieras a largo plazo|2405,2415,2425,2495,250,251,252,253,254,255,258,259,26,297,298
AA06|A|VI. Activos por impuesto diferido|474
AB|A|B) ACTIVO CORRIENTE|AB01,AB02,AB03,AB04,AB05,AB06
AB01|A|I. Existencias|30,31,32,33,34,35,36,39,407
AB02|A|II. Deudores comerciales y otras cuentas a cobrar|430,431,432,433,434,435,436,437,490,493,44,460,470,471,472,544,5580
AB03|A|III. Inversiones en empresas del grupo y asociadas a corto plazo|5303,5304,5313,5314,5323,5324,5343,5344,5353,5354,5393,5394,5523,5524,593
AB04|A|IV. Inversiones financieras a corto plazo|5305,5315,5325,5345,5355,5395,540,541,542,543,545,546,547,548,549,551,5525,5590,565,566,595,596,597,598
AB05|A|V. Periodificaciones a corto plazo|480,567
AB06|A|VI. Efectivo y otros activos líquidos equivalentes|57
01|A|TOTAL ACTIVO (A + B)|AA+AB
PA|P|A) PATRIMONIO NETO|PA01,PA02
PA01|P|A-1) Fondos propios|PA011,PA012,PA013,PA014,PA015,PA016,PA017,PA018
PA011|P|I. Capital|100,101,102,1030,1040
PA012|P|II. Prima de emisión|110
PA013|P|III. Reservas|112,113,114,119
PA014|P|IV. (Acciones y participaciones en patrimonio propias)|108,109
PA015|P|V. Resultados de ejercicios anteriores|120,121
PA016|P|VI. Otras aportaciones de socios|118
PA017|P|VII. Resultado del ejercicio|129
PA018|P|VIII. (Dividendo a cuenta)|557
PA02|P|A-2) Subvenciones, donaciones y legados recibidos|130,131,132
PB|P|B) PASIVO NO CORRIENTE|PB01,PB02,PB03,PB04,PB05
PB01|P|I. Provisiones a largo plazo|14
PB02|P|II. Deudas a largo plazo|1605,1615,1625,1635,170,171,172,173,174,175,176,177,179,180,185
PB03|P|III. Deudas con empresas del grupo y asociadas a largo plazo|1603,1604,1613,1614,1623,1624,1633,1634
PB04|P|IV. Pasivos por impuesto diferido|479
PB05|P|V. Periodificaciones a largo plazo|181
PC|P|C) PASIVO CORRIENTE|PC01,PC02,PC03,PC04,PC05
PC01|P|I. Provisiones a corto plazo|499,529
PC02|P|II. Deudas a corto plazo|5105,5115,5125,5135,5145,520,521,522,523,524,525,526,527,528,551,5525,555,5565,5566,5595,560,561,569,1034,1044,190,192,194,500,505,506,509
PC03|P|III. Deudas con empresas del grupo y asociadas a corto plazo|5103,5104,5113,5114,5123,5124,5133,5134,5143,5144,5523,5524,5563,5564
PC04|P|IV. Acreedores comerciales y otras cuentas a pagar|400,401,403,404,405,406,41,438,465,466,475,476,477
PC05|P|V. Periodificaciones a corto plazo|485,568
02|P|TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)|PA+PB+PC)";

// Each result comes as a pair with opposite signs: 01AF is the BA lines less the AA lines, 01BF
// the AA lines less the BA lines. A line added to one formula must therefore be added to its
// counterpart with the sign reversed. Formulas also name lines further down (01AF uses BA1), so
// Orden is not an order of calculation. A and B are headings and end in an empty formula.
const char *const kPg1990 = R"(A|D|A) GASTOS|
AA1|D|1. Reducción de existencias de productos terminados y en curso|71
AA2|D|2. Aprovisionamientos|600,601,602,607,608,609,61
AA3|D|3. Gastos de personal|64
AA4|D|4. Dotaciones para amortizaciones de inmovilizado|68
AA5|D|5. Variación de las provisiones de tráfico|693,694,695,794,795
AA6|D|6. Otros gastos de explotación|62,631,634,636,639,65,690
01AF|D|I. BENEFICIOS DE EXPLOTACIÓN|BA1+BA2+BA3+BA4-AA1-AA2-AA3-AA4-AA5-AA6
AB1|D|7. Gastos financieros y gastos asimilados|661,662,663,664,665,669
AB2|D|8. Variación de las provisiones de inversiones financieras|696,697,698,699,796,797,798,799
AB3|D|9. Diferencias negativas de cambio|668
02AF|D|II. RESULTADOS FINANCIEROS POSITIVOS|BB1+BB2+BB3-AB1-AB2-AB3
03AF|D|III. BENEFICIOS DE LAS ACTIVIDADES ORDINARIAS|01AF+02AF-01BF-02BF
AC1|D|10. Variación de las provisiones de inmovilizado|691,692,791,792
AC2|D|11. Pérdidas procedentes del inmovilizado|670,671,672,673
AC3|D|12. Pérdidas por operaciones con acciones propias|674
AC4|D|13. Gastos extraordinarios|678
AC5|D|14. Gastos y pérdidas de otros ejercicios|679
04AF|D|IV. RESULTADOS EXTRAORDINARIOS POSITIVOS|BC1+BC2+BC3+BC4+BC5-AC1-AC2-AC3-AC4-AC5
05AF|D|V. BENEFICIOS ANTES DE IMPUESTOS|03AF+04AF-03BF-04BF
AD1|D|15. Impuesto sobre Sociedades|630
AD2|D|16. Otros impuestos|633,638
06AF|D|VI. RESULTADO DEL EJERCICIO (BENEFICIOS)|05AF-AD1-AD2
B|H|B) INGRESOS|
BA1|H|1. Importe neto de la cifra de negocios|70
BA2|H|2. Aumento de existencias de productos terminados y en curso|71
BA3|H|3. Trabajos efectuados por la empresa para el inmovilizado|73
BA4|H|4. Otros ingresos de explotación|74,75,790
01BF|H|I. PÉRDIDAS DE EXPLOTACIÓN|AA1+AA2+AA3+AA4+AA5+AA6-BA1-BA2-BA3-BA4
BB1|H|5. Ingresos de participaciones en capital|760
BB2|H|6. Ingresos de otros valores y créditos|761,762,763,765,769
BB3|H|7. Diferencias positivas de cambio|768
02BF|H|II. RESULTADOS FINANCIEROS NEGATIVOS|AB1+AB2+AB3-BB1-BB2-BB3
03BF|H|III. PÉRDIDAS DE LAS ACTIVIDADES ORDINARIAS|01BF+02BF-01AF-02AF
BC1|H|8. Beneficios en enajenación de inmovilizado|770,771,772,773
BC2|H|9. Beneficios por operaciones con acciones propias|774
BC3|H|10. Subvenciones de capital transferidas al resultado del ejercicio|775
BC4|H|11. Ingresos extraordinarios|778
BC5|H|12. Ingresos y beneficios de otros ejercicios|779
04BF|H|IV. RESULTADOS EXTRAORDINARIOS NEGATIVOS|AC1+AC2+AC3+AC4+AC5-BC1-BC2-BC3-BC4-BC5
05BF|H|V. PÉRDIDAS ANTES DE IMPUESTOS|03BF+04BF-03AF-04AF
06BF|H|VI. RESULTADO DEL EJERCICIO (PÉRDIDAS)|05BF+AD1+AD2)";

// The first letter of a detail code repeats its side, and the totals add the H lines and subtract
// the D lines: 02AF is HB13+HB15+HB16-DB14-DB17. There is one signed result per level instead of a
// profit and a loss line. A new detail line also has to be entered in its total's formula, or the
// result leaves it out.
const char *const kPg2008 =
    R"(HA01|H|1. Importe neto de la cifra de negocios|700,701,702,703,704,705,706,708,709
HA02|H|2. Variación de existencias de productos terminados y en curso de fabricación|6930,71,7930
HA03|H|3. Trabajos realizados por la empresa para su activo|73
DA04|D|4. Aprovisionamientos|600,601,602,606,607,608,609,61,6931,6932,6933,7931,7932,7933
HA05|H|5. Otros ingresos de explotación|740,747,75
DA06|D|6. Gastos de personal|64
DA07|D|7. Otros gastos de explotación|62,631,634,636,639,65,694,695,794,7954
DA08|D|8. Amortización del inmovilizado|68
HA09|H|9. Imputación de subvenciones de inmovilizado no financiero y otras|746
HA10|H|10. Excesos de provisiones|7951,7952,7955,7956
DA11|D|11. Deterioro y resultado por enajenaciones del inmovilizado|670,671,672,690,691,692,770,771,772,790,791,792
HA12|H|12. Otros resultados|678,778
01AF|H|A) RESULTADO DE EXPLOTACIÓN|HA01+HA02+HA03+HA05+HA09+HA10+HA12-DA04-DA06-DA07-DA08-DA11
HB13|H|13. Ingresos financieros|760,761,762,767,769
DB14|D|14. Gastos financieros|660,661,662,664,665,669
HB15|H|15. Variación de valor razonable en instrumentos financieros|663,763
HB16|H|16. Diferencias de cambio|668,768
DB17|D|17. Deterioro y resultado por enajenaciones de instrumentos financieros|666,667,673,675,696,697,698,699,766,773,775,796,797,798,799
02AF|H|B) RESULTADO FINANCIERO|HB13+HB15+HB16-DB14-DB17
03AF|H|C) RESULTADO ANTES DE IMPUESTOS (A + B)|01AF+02AF
DC18|D|18. Impuestos sobre beneficios|6300,6301,633,638
04AF|H|D) RESULTADO DEL EJERCICIO (C + 18)|03AF-DC18)";

// One delivered design. The texts are UTF-8 literals and are converted with fromUtf8 when loaded;
// idTipo goes unchanged into the header's IDTipo.
struct Maestro
{
    TipoBalance tipo;
    int idTipo;
    const char *titulo;
    const char *lineas;
};

// The 2008 and 2008 PYME designs share one literal, so an edit to kSit2008 or kPg2008 alters both.
// The title is a design's identity: changing one here makes the next load add a second design
// beside the one stored under the old title.
const Maestro kMaestros[] = {
    {TipoBalance::Situacion, 1, "Balance de situación PGC 1990", kSit1990},
    {TipoBalance::Situacion, 2, "Balance de situación PGC 2008", kSit2008},
    {TipoBalance::Situacion, 3, "Balance de situación PGC 2008 PYME", kSit2008},
    {TipoBalance::PerdidaGanancia, 1, "Pérdidas y ganancias PGC 1990", kPg1990},
    {TipoBalance::PerdidaGanancia, 2, "Pérdidas y ganancias PGC 2008", kPg2008},
    {TipoBalance::PerdidaGanancia, 3, "Pérdidas y ganancias PGC 2008 PYME", kPg2008},
};

// Running the loader again is harmless to stored designs, since it passes over titles it finds.
const db::SeedRegistration semilla(QStringLiteral("Diseños de balances"), CargaDisenosMaestros,
                                   200);

} // namespace

// The two sets are built on first use and live until the program ends, so callers may keep the
// reference. The values follow the member order of TablasBalance.
const TablasBalance &Tablas(TipoBalance tipo)
{
    static const TablasBalance sit{"Sit", "Situa", "Sit", "AP", "Z", "01", "99"};
    static const TablasBalance pg{"Pg", "PerGan", "PerGan", "DH", "ZZZZ", "01AF", "99BF"};
    return tipo == TipoBalance::Situacion ? sit : pg;
}

// Compares as text, where digits sort before capitals: "SB01" lies between "A" and "Z", while "01"
// and an empty code fall below "A". In the balance sheet "Z" itself is the last match, because
// "Z1" sorts after it; the profit and loss limit "ZZZZ" admits such codes. Only the code counts,
// so the heading "A" of kPg1990 qualifies even without a formula.
bool EsLineaCuentas(TipoBalance tipo, const QString &grupo)
{
    return grupo >= QLatin1String("A") && grupo <= Tablas(tipo).cuentas;
}

// Also a text range, with both ends included. "02" is a total in the balance sheet but not in
// profit and loss, where it would need the suffix: "02AF" lies between "01AF" and "99BF".
bool EsLineaTotal(TipoBalance tipo, const QString &grupo)
{
    const TablasBalance &t = Tablas(tipo);
    return grupo >= t.totalD && grupo <= t.totalA;
}

// "(430, 431),,44" gives 430, 431 and 44; order and repeats are kept, and an empty formula gives
// an empty list. Signs do not separate, so a total such as "SA+SB" would come back as a single
// item.
QStringList ElementosFormula(const QString &formula)
{
    QString limpia = formula;
    limpia.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
    QStringList r;
    for (const QString &e : limpia.split(QLatin1Char(',')))
        if (!e.isEmpty())
            r << e;
    return r;
}

void CargaDisenosMaestros(db::Database &base)
{
    // One transaction spans all the designs. A header confirmed without its lines would be found
    // by title on the next load and passed over, leaving that design incomplete.
    db::Transaction tr(base);
    for (const Maestro &m : kMaestros) {
        const TablasBalance &t = Tablas(m.tipo);
        const QString titulo = QString::fromUtf8(m.titulo);
        // Only the title within the statement's own table is compared, not the lines. Changes
        // users made to a stored design survive, and for the same reason a corrected literal does
        // not reach a database that already has the title.
        if (base.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Titulo = :t").arg(t.diseno),
                        {{":t", titulo}})
                .toInt() > 0)
            continue;
        base.exec(QStringLiteral("INSERT INTO %1 (Titulo, IDTipo, Maestro) VALUES (:t, :i, :m)")
                      .arg(t.diseno),
                  {{":t", titulo}, {":i", m.idTipo}, {":m", true}});
        // Must be read before the first line is inserted, because the lines' own Codigo is
        // generated too and would replace the value.
        const qint64 codigo = base.lastInsertId();
        int orden = 0;
        // The literals end without a line break; a trailing one would yield an empty piece and
        // store a line with no code.
        for (const QString &l : QString::fromUtf8(m.lineas).split(QLatin1Char('\n'))) {
            // A title may contain commas or signs but not "|", which would push the rest of it
            // into the formula. value() returns an empty string for a part that is absent.
            const QStringList c = l.split(QLatin1Char('|'));
            // Names cannot be bound as parameters, so they go into the text: for profit and loss
            // it reads INSERT INTO PerGan (PerGan, Orden, Grupo, DH, ...). Orden starts at 1 in
            // each design, and an empty formula is stored as NULL.
            base.exec(
                QStringLiteral("INSERT INTO %1 (%2, Orden, Grupo, %3, Titulo, Formula, Valor, "
                               "ValorN) VALUES (:d, :o, :g, :l, :t, :f, 0, 0)")
                    .arg(t.lineas, t.enlace, t.lado),
                {{":d", codigo},
                 {":o", ++orden},
                 {":g", c.value(0)},
                 {":l", c.value(1)},
                 {":t", c.value(2)},
                 {":f", c.value(3).isEmpty() ? QVariant() : QVariant(c.value(3))}});
        }
    }
    tr.commit();
}
