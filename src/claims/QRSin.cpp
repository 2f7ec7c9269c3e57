/*
 * Loads claims with their opposing parties, payments, tasks and policy guarantees into memory
 * tables, and lays out two reports over them: a full sheet per claim and a two-line listing. A
 * code filter set on the main rows, or a call with a list of policies, ends in
 * TDSin::CargaCodigos, which refills the tables together. The sheet's sub-detail bands follow the
 * current claim through master links declared in the TDSin constructor. Band callbacks run at
 * print time and consult both the current claim and the options dialog, so that dialog must still
 * exist while the sheet prints for its ticks to count.
 */
#include "claims/QRSin.h"

#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "reference/QRCia.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using report::BandType;

TDSin *TDSin::Actual = nullptr;
TFormSiniestroImprimirOpcion *TFormSiniestroImprimirOpcion::Actual = nullptr;

namespace {

// In these display formats mm is the month and nn the minutes, as in "dd/mm/yyyy hh:nn" further
// down; writing mm in a time would ask for the month.
const QString kFecha = QStringLiteral("dd/mm/yyyy");

// The rows of a statement whose condition names the codes, read in slices of bound values.
template <class F> void porLotes(const QString &sql, const QList<int> &codigos, F &&fila)
{
    // Caps the placeholders in one statement: 1200 codes run as three statements of 500, 500 and
    // 200, and an empty list runs none. An ORDER BY in sql therefore sorts within a slice only;
    // across slices the rows follow the order of codigos.
    constexpr int kLote = 500;
    for (int i = 0; i < codigos.size(); i += kLote) {
        db::Params params;
        QStringList marcas;
        for (int j = i; j < qMin(i + kLote, int(codigos.size())); ++j) {
            // Numbering restarts in each slice, giving c0 to c499 at most, because every statement
            // has its own parameter list. The name in the marker and the name in params must stay
            // identical.
            const QString n = QStringLiteral("c%1").arg(j - i);
            marcas << QLatin1Char(':') + n;
            params.append({n, codigos[j]});
        }
        // sql must contain one %1, which takes the whole marker list, such as ":c0,:c1,:c2". The
        // values themselves travel as bound parameters and never enter the text.
        for (const auto &f :
             DApp->Base().select(sql.arg(marcas.join(QLatin1Char(','))), params).rows)
            fila(f);
    }
}

// The position of each name is a contract with CargaCodigos, which fills rows by index. Positions
// 0 to 49 match the first 50 columns of kConsultaSin, 50 to 53 (Dir, lDirCond, SitSin, TomDir) are
// composed there, and 54 and 55 are Clave and Ramo. Adding a field in the middle means shifting
// the query and the numeric indexes too.
const QStringList kCamposSin = {
    "Codigo",   "Tipo",    "Compania",  "SubAgente", "Proveedor", "Poliza", "Tomador",  "MatRef",
    "Riesgo",   "FecSin",  "HorSin",    "Via",       "Direccion", "Postal", "FecAlta",  "HorAlta",
    "FecBaja",  "SinCia",  "Sit",       "Des",       "Dano",      "FecTal", "FecPer",   "Conductor",
    "PosCond",  "TlfCOnd", "NacCond",   "CarCond",   "NifCond",   "lCia",   "lSub",     "lPro",
    "lPol",     "lPob",    "lPrv",      "lPobCond",  "lPrvCond",  "lPer",   "lPerTlf1", "lTal",
    "lTalTlf1", "lCla",    "TomNombre", "TomNif",    "TomPostal", "TomPob", "TomPrv",   "TomTlf1",
    "TomTlf2",  "TomFax",  "Dir",       "lDirCond",  "SitSin",    "TomDir", "Clave",    "Ramo"};

// Yields 58 columns, two more than the field list: 50 to 53 are raw street parts and 56 and 57 the
// driver's surnames and name, all used only to compose other values. The joins are LEFT so that a
// claim lacking an adjuster, workshop or policy still gives a row. The final newline lets the
// caller append its WHERE directly. No order is set here because CargaCodigos imposes its own.
const QString kConsultaSin = QStringLiteral(
    "SELECT sin.Codigo, sin.Tipo, sin.Compania, sin.SubAgente, sin.Proveedor, sin.Poliza, "
    "sin.Tomador, sin.MatRef, sin.Riesgo, sin.FecSin, sin.HorSin, sin.Via, sin.Direccion, "
    "sin.Postal, sin.FecAlta, sin.HorAlta, sin.FecBaja, sin.SinCia, sin.Sit, sin.Des, sin.Dano, "
    "sin.FecTal, sin.FecPer, sin.Conductor, sin.PosCond, sin.TlfCOnd, sin.NacCond, sin.CarCond, "
    "sin.NifCond, cia.Compania, sub.Subagente, pro.Proveedor, pol.Poliza, pob.Poblacion, "
    "prv.Provincia, pobc.Poblacion, prvc.Provincia, per.Perito, per.Telefono1, tal.Nombre, "
    "tal.Telefono1, cla.Clave, tom.Cliente, tom.Nif, tom.Postal, tpob.Poblacion, "
    "tprv.Provincia, tom.Telefono1, tom.Telefono2, tom.Fax, sin.ViaCond, sin.DirCond, tom.Via, "
    "tom.Direccion, sin.Clave, sin.Ramo, sin.ApeCond, sin.NomCond\n"
    "FROM Siniestr sin\n"
    "LEFT JOIN Compania cia ON cia.Codigo = sin.Compania\n"
    "LEFT JOIN Subagent sub ON sub.Codigo = sin.SubAgente\n"
    "LEFT JOIN Proveedo pro ON pro.Codigo = sin.Proveedor\n"
    "LEFT JOIN Poliza pol ON pol.Codigo = sin.Poliza\n"
    "LEFT JOIN Poblacio pob ON pob.Codigo = sin.Poblacion\n"
    "LEFT JOIN Provinci prv ON prv.Codigo = sin.Provincia\n"
    "LEFT JOIN Poblacio pobc ON pobc.Codigo = sin.PobCond\n"
    "LEFT JOIN Provinci prvc ON prvc.Codigo = sin.PrvCond\n"
    "LEFT JOIN Perito per ON per.Codigo = sin.Perito\n"
    "LEFT JOIN Taller tal ON tal.Codigo = sin.Taller\n"
    "LEFT JOIN SinCla cla ON cla.Codigo = sin.Clave\n"
    "LEFT JOIN Cliente tom ON tom.Codigo = sin.Tomador\n"
    "LEFT JOIN Poblacio tpob ON tpob.Codigo = tom.Poblacion\n"
    "LEFT JOIN Provinci tprv ON tprv.Codigo = tom.Provincia\n");

} // namespace

// The base class gets the field names, while the TDSin reference is only stored: it is still under
// construction at this point, so nothing may be read through it here.
FilasSiniestro::FilasSiniestro(TDSin &datos) : report::MemoryRowSource(kCamposSin), m_datos(datos)
{
    for (const char *f : {"FecSin", "FecAlta", "FecBaja", "FecTal", "FecPer", "NacCond", "CarCond"})
        setDisplayFormat(QString::fromLatin1(f), kFecha);
    setDisplayFormat(QStringLiteral("HorSin"), QStringLiteral("hh:nn"));
    setDisplayFormat(QStringLiteral("HorAlta"), QStringLiteral("hh:nn"));
}

// Turns the report's filter into a list of claim codes and has the owning TDSin reload. The reload
// clears and refills the linked tables as well as these rows, so details from an earlier filter
// cannot linger.
void FilasSiniestro::setCodeFilter(const report::CodeFilter &filter)
{
    QList<int> codigos;
    // An empty filter means every claim, in code order, not none.
    if (filter.isEmpty()) {
        for (const auto &f :
             DApp->Base()
                 .select(QStringLiteral("SELECT Codigo FROM Siniestr ORDER BY Codigo"))
                 .rows)
            codigos << f.value(0).toInt();
    } else {
        // Only a filter on Codigo, in any letter case, can be served. The check comes before any
        // loading, so a refused filter leaves the tables as they were.
        if (filter.field.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) != 0)
            throw report::Error(QStringLiteral("Filtro no válido: ") + filter.toText());
        for (const QVariant &v : filter.values)
            codigos << v.toInt();
    }
    m_datos.CargaCodigos(codigos);
}

// The field lists fix the order in which CargaCodigos must supply values to addRow for each table.
// Changing one means changing the matching SELECT or row literal there.
TDSin::TDSin()
    : Sin(*this), Con(QStringList{"Siniestro", "MatRef", "Riesgo", "Tomador", "TlfTom", "Poliza",
                                  "SinCia", "lCia", "Agencia", "TlfAge", "Conductor", "NifCond",
                                  "NacCond", "CarCond", "TlfCond", "Des", "Dano"}),
      Pag(QStringList{"Siniestro", "FecPago", "Concepto", "Importe", "SitA", "FecA", "SitS",
                      "FecS"}),
      PolGar(QStringList{"Poliza", "lGar1", "Valor1", "lGar2", "Valor2"}),
      Tar(QStringList{"Siniestro", "FechaHoraInicio", "UsuarioAsignado", "EstadoNombre", "Tarea"}),
      Per(QStringList{"Siniestro", "lPer", "lPerTlf1", "FecPer", "lTal", "lTalTlf1", "FecTal"})
{
    Actual = this;
    Con.setDisplayFormat(QStringLiteral("NacCond"), kFecha);
    Con.setDisplayFormat(QStringLiteral("CarCond"), kFecha);
    for (const char *f : {"FecPago", "FecA", "FecS"})
        Pag.setDisplayFormat(QString::fromLatin1(f), kFecha);
    Pag.setDisplayFormat(QStringLiteral("Importe"), QStringLiteral("#,##0.00"));
    Tar.setDisplayFormat(QStringLiteral("FechaHoraInicio"), QStringLiteral("dd/mm/yyyy hh:nn"));
    // The arguments are the master, its field and the detail's field: a claim's Codigo is matched
    // with Siniestro in the detail rows. Without these links a sub-detail band would have nothing
    // to tie its rows to the claim being printed.
    Con.linkToMaster(&Sin, QStringLiteral("Codigo"), QStringLiteral("Siniestro"));
    Pag.linkToMaster(&Sin, QStringLiteral("Codigo"), QStringLiteral("Siniestro"));
    Tar.linkToMaster(&Sin, QStringLiteral("Codigo"), QStringLiteral("Siniestro"));
    Per.linkToMaster(&Sin, QStringLiteral("Codigo"), QStringLiteral("Siniestro"));
    Per.setDisplayFormat(QStringLiteral("FecPer"), kFecha);
    Per.setDisplayFormat(QStringLiteral("FecTal"), kFecha);
    // Guarantees hang from the policy, not the claim, so two claims on the same policy share one
    // set of PolGar rows.
    PolGar.linkToMaster(&Sin, QStringLiteral("Poliza"), QStringLiteral("Poliza"));
}

TDSin::~TDSin()
{
    // Another instance may have taken over Actual since this one was built; clearing it
    // unconditionally would drop the pointer to that newer object. The options dialog's destructor
    // follows the same rule.
    if (Actual == this)
        Actual = nullptr;
}

// Finds the claims of the given policies, then loads them without details: only Sin and Per are
// filled, and Con, Pag, Tar and PolGar end up empty. Policies with no claims contribute nothing,
// and an empty list simply leaves all the tables empty.
void TDSin::CargaPolizas(const QList<int> &polizas)
{
    QList<int> codigos;
    porLotes(QStringLiteral("SELECT Codigo FROM Siniestr WHERE Poliza IN (%1) ORDER BY Poliza, "
                            "Codigo"),
             polizas, [&](const QVariantList &f) { codigos << f.value(0).toInt(); });
    CargaCodigos(codigos, false);
}

// Fills Sin in the order of codigos, once per code, skipping codes the database does not return:
// {7, 3, 7, 99} with no claim 99 gives rows 7 and 3. With detalles false it stops after Sin and
// Per. Clearing comes first, so a failing query leaves the tables empty or partly filled, not with
// the previous data.
void TDSin::CargaCodigos(const QList<int> &codigos, bool detalles)
{
    Sin.clear();
    Con.clear();
    Pag.clear();
    PolGar.clear();
    Tar.clear();
    Per.clear();
    // Rows are parked by code because the database may return them in any order; the loop over
    // codigos below restores the requested one.
    QHash<int, QVariantList> filas;
    QList<int> polizas;
    // Each policy is listed once. Repeating it could put it in two slices, which would read its
    // guarantees twice and print them double.
    QSet<int> vistasPol;
    porLotes(kConsultaSin + QStringLiteral("WHERE sin.Codigo IN (%1)"), codigos,
             [&](const QVariantList &f) {
                 // Copies columns 0 to 49 unchanged. From position 50 on, f and v no longer agree:
                 // f[50] is the raw ViaCond, while v[50] becomes the composed Dir.
                 QVariantList v = f.mid(0, 50);
                 // The claim window keeps the driver's surnames and name apart.
                 if (v[23].toString().trimmed().isEmpty())
                     v[23] = UnePiezas({f.value(56).toString(), f.value(57).toString()},
                                       QStringLiteral(", "));
                 const QString via = f.value(11).toString(), dir = f.value(12).toString();
                 // The order of these appends must follow the tail of kCamposSin, since values are
                 // matched to names by position alone. The result has 50 + 4 + 2 = 56 values, one
                 // per field.
                 v << UneDireccion(via, dir)                                       // Dir
                   << UneDireccion(f.value(50).toString(), f.value(51).toString()) // lDirCond
                   << UnePiezas({UneDireccion(via, dir), f.value(13).toString(),
                                 UnePoblacion(QString(), f.value(33).toString(),
                                              f.value(34).toString())})            // SitSin
                   << UneDireccion(f.value(52).toString(), f.value(53).toString()) // TomDir
                   << f.value(54) << f.value(55);
                 filas.insert(f.value(0).toInt(), v);
                 if (!vistasPol.contains(f.value(5).toInt())) {
                     polizas << f.value(5).toInt();
                     vistasPol.insert(f.value(5).toInt());
                 }
             });
    QList<int> leidos;
    QSet<int> vistos;
    for (int c : codigos)
        if (filas.contains(c) && !vistos.contains(c)) {
            const QVariantList &v = filas[c];
            Sin.addRow(v);
            // Adjuster and workshop come from the claim's own row, re-ordered to Per's fields: 37
            // and 38 are the adjuster's name and telephone, 22 the FecPer date, 39 and 40 the
            // workshop's, 21 the FecTal date. Every loaded claim gets exactly one Per row, even
            // when both are blank, so the block on the sheet prints as a sub-detail of its own.
            Per.addRow(
                {c, v.value(37), v.value(38), v.value(22), v.value(39), v.value(40), v.value(21)});
            // The detail queries below use leidos, so they ask only for claims that were found,
            // each once; a repeated code could otherwise load its details twice from two slices.
            leidos << c;
            vistos.insert(c);
        }
    if (!detalles)
        return;
    porLotes(QStringLiteral("SELECT con.Siniestro, con.MatRef, con.Riesgo, con.Tomador, "
                            "con.TlfTom, con.Poliza, con.SinCia, cia.Compania, con.Agencia, "
                            "con.TlfAge, con.Conductor, con.NifCond, con.NacCond, con.CarCond, "
                            "con.TlfCond, con.Des, con.Dano FROM SinCon con LEFT JOIN Compania "
                            "cia ON cia.Codigo = con.Compania WHERE con.Siniestro IN (%1) "
                            "ORDER BY con.Siniestro, con.Codigo"),
             leidos, [&](const QVariantList &f) { Con.addRow(f); });
    porLotes(QStringLiteral("SELECT Siniestro, FecPago, Concepto, Importe, SitA, FecA, SitS, FecS "
                            "FROM SinPag WHERE Siniestro IN (%1) ORDER BY Siniestro, Codigo"),
             leidos, [&](const QVariantList &f) { Pag.addRow(f); });
    // Here tar.ID holds the claim code, and the condition on IDEnlace restricts the rows to one
    // kind of link. The ID goes first in the row because Tar is linked by its Siniestro field.
    porLotes(QStringLiteral("SELECT tar.ID, tar.FechaHoraInicio, usu.Nombre, tar.Estado, tar.Tarea "
                            "FROM tblTarea tar LEFT JOIN Usuario usu ON usu.Codigo = "
                            "tar.IDUsuario1 WHERE tar.IDEnlace = 3 AND tar.ID IN (%1) "
                            "ORDER BY tar.ID, tar.FechaHoraInicio, tar.IDTarea"),
             leidos, [&](const QVariantList &f) {
                 const QString e = f.value(3).toString();
                 // An unknown or null state prints as blank instead of showing its raw letter.
                 const QString estado = e == QLatin1String("P")   ? QStringLiteral("Pendiente")
                                        : e == QLatin1String("G") ? QStringLiteral("Gestionándose")
                                        : e == QLatin1String("T") ? QStringLiteral("Terminada")
                                                                  : QString();
                 Tar.addRow({f.value(0), f.value(1), f.value(2), estado, f.value(4)});
             });
    // The guarantees of a policy go alternately to the left and to the right pair.
    QVariantList par;
    // The policy that the half-filled pair belongs to. It is meaningful only while par is not
    // empty.
    int polizaPar = 0;
    porLotes(QStringLiteral("SELECT pg.Poliza, gar.Garantia, pg.Valor FROM PolGar pg LEFT JOIN "
                            "Garantia gar ON gar.Codigo = pg.Garantia WHERE pg.Poliza IN (%1) "
                            "ORDER BY pg.Poliza, pg.Codigo"),
             polizas, [&](const QVariantList &f) {
                 // An odd guarantee is closed with two blanks before another policy starts. Rows
                 // (10,A), (10,B), (10,C), (11,D) become {10,A,B}, {10,C,blank} and {11,D,blank},
                 // the last one added after the loop. This needs the rows of a policy to arrive
                 // together, which the ORDER BY and the unique list of policies ensure.
                 if (!par.isEmpty() && polizaPar != f.value(0).toInt()) {
                     PolGar.addRow(par << QVariant() << QVariant());
                     par.clear();
                 }
                 if (par.isEmpty()) {
                     polizaPar = f.value(0).toInt();
                     par = {f.value(0), f.value(1), f.value(2)};
                 } else {
                     PolGar.addRow(par << f.value(1) << f.value(2));
                     par.clear();
                 }
             });
    // The last policy has no successor to trigger the change of policy above, so its unpaired
    // guarantee is flushed here.
    if (!par.isEmpty())
        PolGar.addRow(par << QVariant() << QVariant());
}

// Modal-style dialog with the three optional sections ticked at the start. It does not pass its
// answers on: it registers itself in Actual, and the sheet's bands read the check boxes from there
// while printing. Accept and cancel only set the dialog's result; acting on it is up to the
// caller.
TFormSiniestroImprimirOpcion::TFormSiniestroImprimirOpcion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSiniestroImprimirOpcion"));
    setWindowTitle(QStringLiteral("Opciones imprimir siniestro"));
    auto *lay = new QVBoxLayout(this);
    auto *grupo = new QGroupBox(QStringLiteral("Incluir &detalle de:"));
    auto *g = new QVBoxLayout(grupo);
    CheckBoxContrarios = new QCheckBox(QStringLiteral("Contrarios"));
    CheckBoxPagos = new QCheckBox(QStringLiteral("Pagos"));
    CheckBoxTareas = new QCheckBox(QStringLiteral("Tareas"));
    for (QCheckBox *c : {CheckBoxContrarios, CheckBoxPagos, CheckBoxTareas}) {
        c->setChecked(true);
        g->addWidget(c);
    }
    // The group and, through its layout, the check boxes are created without a parent; adding them
    // to the dialog's layout gives them one, so they are destroyed with the dialog.
    lay->addWidget(grupo);
    auto *bot = new QHBoxLayout;
    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"));
    auto *cancelar = new QPushButton(QStringLiteral("&Cancelar"));
    bot->addStretch(1);
    bot->addWidget(aceptar);
    bot->addWidget(cancelar);
    lay->addLayout(bot);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    Actual = this;
}

TFormSiniestroImprimirOpcion::~TFormSiniestroImprimirOpcion()
{
    if (Actual == this)
        Actual = nullptr;
}

namespace {

// Takes a pointer to the check box member, so one function serves the three options. Without a
// dialog every section is printed, which lets the sheet run on its own.
bool opcion(QCheckBox *TFormSiniestroImprimirOpcion::*casilla)
{
    const TFormSiniestroImprimirOpcion *o = TFormSiniestroImprimirOpcion::Actual;
    return !o || (o->*casilla)->isChecked();
}

// Tells whether the claim on the current row is of type "A", which the sheet treats as a motor
// claim. It depends on the row Sin stands on, so it belongs in beforePrint callbacks; asked in a
// constructor, with no rows loaded, it would be false.
bool esAutos(const TDSin &d)
{
    return !d.Sin.eof() && d.Sin.value(QStringLiteral("Tipo")).toString() == QLatin1String("A");
}

// A caption over its value, framed below.
void par(report::Band &b, double x, double y, double w, const QString &titulo, const QString &campo)
{
    b.captionedField(x, y, w, titulo, campo).framed(false, true, false, false);
}

// The description and the damages of a claim or an opposing party, under its band.
report::Band &descripcion(report::Band &master, const QString &nombre)
{
    report::Band &b = master.addChild(20, nombre);
    b.label(0, 1, 190, 4, QStringLiteral("Descripción siniestro")).bold();
    b.memoField(0, 5, 190, 5, QStringLiteral("Des")).stretch();
    b.label(0, 11, 190, 4, QStringLiteral("Daños siniestro")).bold();
    b.memoField(0, 15, 190, 5, QStringLiteral("Dano")).stretch();
    return b;
}

// A name is needed only when the caption changes at print time, as beforePrint looks the label up
// by that name.
void seccion(report::Band &b, const QString &titulo, const QString &nombre = {})
{
    auto &e = b.label(0, 1, 190, 5, titulo).bold().size(9);
    if (!nombre.isEmpty())
        e.named(nombre);
    b.hline(0, 6, 190);
}

} // namespace

// Builds the layout once; whatever depends on the claim is left to beforePrint, where returning
// false leaves the band out. The bands are added in the order they should appear under the claim.
TQRSinFic::TQRSinFic()
{
    PreparaInforme(*this, QStringLiteral("TQRSinFic"), QStringLiteral("Ficha siniestro"),
                   QStringLiteral("Ficha"), &m_datos.Sin);
    CabeceraInformeCia(*this, QStringLiteral("Siniestro"));
    // The pointer is used unchecked, so this has to follow the two set-up calls, after which the
    // page header must exist.
    report::Band &ph = *band(BandType::PageHeader);
    ph.setHeight(40);
    par(ph, 0, 31, 50, QStringLiteral("Nº Sntro. Cía."), QStringLiteral("SinCia"));
    par(ph, 52, 31, 70, QStringLiteral("Clave"), QStringLiteral("lCla"));
    par(ph, 124, 31, 30, QStringLiteral("F. Sntro."), QStringLiteral("FecSin"));
    par(ph, 156, 31, 34, QStringLiteral("H. Sntro."), QStringLiteral("HorSin"));

    report::Band &d = addBand(BandType::Detail, 58, QStringLiteral("DetailBand"));
    // The page header shows the claim's own insurer number, class, date and time, so a page cannot
    // be shared: a second claim on it would stand under the first one's header.
    d.forceNewPage = true;
    par(d, 0, 0, 22, QStringLiteral("Nº Sntro."), QStringLiteral("Codigo"));
    par(d, 24, 0, 36, QStringLiteral("Póliza Nº"), QStringLiteral("lPol"));
    par(d, 62, 0, 70, QStringLiteral("Compañía"), QStringLiteral("lCia"));
    par(d, 134, 0, 14, QString(), QStringLiteral("Compania"));
    par(d, 150, 0, 18, QStringLiteral("Sub/Agte"), QStringLiteral("SubAgente"));
    par(d, 170, 0, 20, QStringLiteral("Provee"), QStringLiteral("Proveedor"));
    par(d, 0, 9, 80, QStringLiteral("Tomador"), QStringLiteral("TomNombre"));
    par(d, 82, 9, 80, QStringLiteral("Dirección"), QStringLiteral("TomDir"));
    par(d, 164, 9, 26, QStringLiteral("C. Postal"), QStringLiteral("TomPostal"));
    par(d, 0, 18, 60, QStringLiteral("Población"), QStringLiteral("TomPob"));
    par(d, 62, 18, 40, QStringLiteral("Provincia"), QStringLiteral("TomPrv"));
    par(d, 104, 18, 26, QStringLiteral("Nif o Cif"), QStringLiteral("TomNif"));
    par(d, 132, 18, 19, QStringLiteral("Tlf. 1"), QStringLiteral("TomTlf1"));
    par(d, 152, 18, 19, QStringLiteral("Tlf. 2"), QStringLiteral("TomTlf2"));
    par(d, 172, 18, 18, QStringLiteral("Fax"), QStringLiteral("TomFax"));
    par(d, 0, 27, 10, QStringLiteral("Sit."), QStringLiteral("Sit"));
    par(d, 12, 27, 22, QStringLiteral("F. Apertura"), QStringLiteral("FecAlta"));
    par(d, 36, 27, 14, QStringLiteral("H. Alta"), QStringLiteral("HorAlta"));
    par(d, 52, 27, 22, QStringLiteral("F. Cierre"), QStringLiteral("FecBaja"));
    par(d, 76, 27, 80, QStringLiteral("Riesgo"), QStringLiteral("Riesgo"));
    // Written out by hand instead of through par because the caption needs a name for the callback
    // below. It keeps the same look, with the value 3.5 below the caption.
    d.label(158, 27, 32, 3.5, QStringLiteral("Matrícula"))
        .named(QStringLiteral("QRLabelMatRef"))
        .size(6.5)
        .bold();
    d.field(158, 30.5, 32, 4.5, QStringLiteral("MatRef")).framed(false, true, false, false);
    par(d, 0, 36, 190, QStringLiteral("Lugar"), QStringLiteral("SitSin"));
    d.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("QRLabelMatRef"))
            ->setCaption(esAutos(m_datos) ? QStringLiteral("Matrícula")
                                          : QStringLiteral("Referencia"));
        return true;
    };
    // Replaces the 58 given when the band was created. The last row of fields starts at 36, and
    // the child bands follow right after this height.
    d.setHeight(46);

    // The driver, for motor claims.
    report::Band &cond = d.addChild(19, QStringLiteral("ChildBandConductor"));
    par(cond, 0, 1, 80, QStringLiteral("Conductor"), QStringLiteral("Conductor"));
    par(cond, 82, 1, 80, QStringLiteral("Dirección"), QStringLiteral("lDirCond"));
    par(cond, 164, 1, 26, QStringLiteral("C. Postal"), QStringLiteral("PosCond"));
    par(cond, 0, 10, 50, QStringLiteral("Población"), QStringLiteral("lPobCond"));
    par(cond, 52, 10, 36, QStringLiteral("Provincia"), QStringLiteral("lPrvCond"));
    par(cond, 90, 10, 24, QStringLiteral("Nif o Cif"), QStringLiteral("NifCond"));
    par(cond, 116, 10, 26, QStringLiteral("Teléfono"), QStringLiteral("TlfCOnd"));
    par(cond, 144, 10, 22, QStringLiteral("F. Nacim."), QStringLiteral("NacCond"));
    par(cond, 168, 10, 22, QStringLiteral("F. Carnet."), QStringLiteral("CarCond"));
    cond.beforePrint = [this](report::Band &) { return esAutos(m_datos); };

    descripcion(d, QStringLiteral("ChildBandDescripcion"));

    // The guarantees, two pairs a line; then the adjuster and the workshop.
    report::Band &gar = addSubDetail(d, &m_datos.PolGar, 5, QStringLiteral("SubDetailGar"));
    gar.field(0, 0, 70, 5, QStringLiteral("lGar1"));
    gar.field(72, 0, 22, 5, QStringLiteral("Valor1"));
    gar.field(96, 0, 70, 5, QStringLiteral("lGar2"));
    gar.field(168, 0, 22, 5, QStringLiteral("Valor2"));
    report::Band &hg = gar.addHeader(12, QStringLiteral("GroupHeaderGar"));
    seccion(hg, QStringLiteral("Garantías"));
    // The headings sit over the two pairs of fields: the value column is 72 to the right of its
    // pair's start, so the second one falls at 96 + 72 = 168, where Valor2 is placed.
    for (double x : {0.0, 96.0}) {
        hg.label(x, 7, 70, 5, QStringLiteral("Garantía")).bold();
        hg.label(x + 72, 7, 22, 5, QStringLiteral("Valor")).bold();
    }
    report::Band &per = addSubDetail(d, &m_datos.Per, 20, QStringLiteral("SubDetailPer"));
    par(per, 0, 1, 80, QStringLiteral("Perito"), QStringLiteral("lPer"));
    par(per, 82, 1, 30, QStringLiteral("Teléfono"), QStringLiteral("lPerTlf1"));
    par(per, 114, 1, 24, QStringLiteral("F. Perit."), QStringLiteral("FecPer"));
    par(per, 0, 11, 80, QStringLiteral("Taller"), QStringLiteral("lTal"));
    par(per, 82, 11, 30, QStringLiteral("Teléfono"), QStringLiteral("lTalTlf1"));
    par(per, 114, 11, 24, QStringLiteral("F. Repar."), QStringLiteral("FecTal"));

    // Opposing parties.
    report::Band &con = addSubDetail(d, &m_datos.Con, 19, QStringLiteral("SubDetailCon"));
    par(con, 0, 0, 30, QStringLiteral("Mat. / Ref."), QStringLiteral("MatRef"));
    par(con, 32, 0, 80, QStringLiteral("Riesgo"), QStringLiteral("Riesgo"));
    par(con, 114, 0, 52, QStringLiteral("Tomador"), QStringLiteral("Tomador"));
    par(con, 168, 0, 22, QStringLiteral("Teléfono"), QStringLiteral("TlfTom"));
    par(con, 0, 9, 30, QStringLiteral("Póliza Nº"), QStringLiteral("Poliza"));
    par(con, 32, 9, 30, QStringLiteral("Nº Sin. Cía."), QStringLiteral("SinCia"));
    par(con, 64, 9, 50, QStringLiteral("Compañía"), QStringLiteral("lCia"));
    par(con, 116, 9, 50, QStringLiteral("Agente"), QStringLiteral("Agencia"));
    par(con, 168, 9, 22, QStringLiteral("Tlf"), QStringLiteral("TlfAge"));
    // The option is tested again in the child bands and the header of this section, since each
    // band has its own callback. A new band here needs the same test, or it would still print with
    // the section switched off.
    con.beforePrint = [](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxContrarios);
    };
    report::Band &cc = con.addChild(10, QStringLiteral("ChildBandConConductor"));
    par(cc, 0, 1, 80, QStringLiteral("Conductor"), QStringLiteral("Conductor"));
    par(cc, 82, 1, 26, QStringLiteral("Nif"), QStringLiteral("NifCond"));
    par(cc, 110, 1, 24, QStringLiteral("F. Nac."), QStringLiteral("NacCond"));
    par(cc, 136, 1, 24, QStringLiteral("F. Carnet"), QStringLiteral("CarCond"));
    par(cc, 162, 1, 28, QStringLiteral("Teléfono"), QStringLiteral("TlfCond"));
    // The motor test looks at the claim, not at the opposing party, so all the parties of one
    // claim show or omit the driver alike.
    cc.beforePrint = [this](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxContrarios) && esAutos(m_datos);
    };
    report::Band &cd = descripcion(con, QStringLiteral("ChildBandConDescripcion"));
    cd.beforePrint = [](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxContrarios);
    };
    report::Band &hcon = con.addHeader(8, QStringLiteral("GroupHeaderCon"));
    seccion(hcon, QStringLiteral("Contrario"), QStringLiteral("QRLabelContrario"));
    // The caption is set before the option decides whether the header prints, and on each print,
    // because the previous claim may have been of the other kind.
    hcon.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("QRLabelContrario"))
            ->setCaption(esAutos(m_datos) ? QStringLiteral("Contrario")
                                          : QStringLiteral("Perjudicado y/o causante"));
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxContrarios);
    };

    // Payments.
    report::Band &pag = addSubDetail(d, &m_datos.Pag, 5, QStringLiteral("SubDetailPag"));
    pag.field(0, 0, 22, 5, QStringLiteral("FecPago"));
    pag.field(24, 0, 80, 5, QStringLiteral("Concepto"));
    pag.field(106, 0, 26, 5, QStringLiteral("Importe")).right();
    pag.field(136, 0, 6, 5, QStringLiteral("SitA"));
    pag.field(142, 0, 20, 5, QStringLiteral("FecA"));
    pag.field(164, 0, 6, 5, QStringLiteral("SitS"));
    pag.field(170, 0, 20, 5, QStringLiteral("FecS"));
    pag.beforePrint = [](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxPagos);
    };
    report::Band &hpag = pag.addHeader(12, QStringLiteral("GroupHeaderPag"));
    seccion(hpag, QStringLiteral("Pagos"));
    hpag.label(0, 7, 22, 5, QStringLiteral("Fecha")).bold();
    hpag.label(24, 7, 80, 5, QStringLiteral("Concepto")).bold();
    hpag.label(106, 7, 26, 5, QStringLiteral("Importe")).bold().right();
    // Each heading spans a situation and its date: Recobrar covers SitA and FecA (6 + 20 = 26
    // wide), and Abonar does the same for SitS and FecS.
    hpag.label(136, 7, 26, 5, QStringLiteral("Recobrar")).bold();
    hpag.label(164, 7, 26, 5, QStringLiteral("Abonar")).bold();
    hpag.beforePrint = [](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxPagos);
    };

    // Tasks.
    report::Band &tar = addSubDetail(d, &m_datos.Tar, 5, QStringLiteral("SubDetailTar"));
    tar.field(0, 0, 30, 5, QStringLiteral("FechaHoraInicio"));
    tar.field(32, 0, 24, 5, QStringLiteral("UsuarioAsignado"));
    tar.field(58, 0, 24, 5, QStringLiteral("EstadoNombre"));
    tar.field(84, 0, 106, 5, QStringLiteral("Tarea")).stretch();
    tar.beforePrint = [](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxTareas);
    };
    report::Band &htar = tar.addHeader(12, QStringLiteral("GroupHeaderTar"));
    seccion(htar, QStringLiteral("Tareas"));
    htar.label(0, 7, 30, 5, QStringLiteral("Fecha hora inicio")).bold();
    htar.label(32, 7, 24, 5, QStringLiteral("Usuario")).bold();
    htar.label(58, 7, 24, 5, QStringLiteral("Estado")).bold();
    htar.label(84, 7, 106, 5, QStringLiteral("Tarea")).bold();
    htar.beforePrint = [](report::Band &) {
        return opcion(&TFormSiniestroImprimirOpcion::CheckBoxTareas);
    };
}

// Uses only the Sin rows, so a load without details, as CargaPolizas does, is enough for it. The
// column titles are a child of the page header, which keeps them with it on each page.
TQRSinLis::TQRSinLis()
{
    PreparaInforme(*this, QStringLiteral("TQRSinLis"), QStringLiteral("Listado siniestros"),
                   QStringLiteral("Listado"), &m_datos.Sin);
    CabeceraInformeCia(*this, QStringLiteral("Siniestros"));
    report::Band &ph = *band(BandType::PageHeader);
    report::Band &ch = ph.addChild(11, QStringLiteral("ChildBandTitulos"));
    // One entry places both the title and the value, so the two cannot drift apart. campo must be
    // a name from kCamposSin, and x + w must stay within 190, as in 173 + 17.
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
    };
    // Two lines a claim: the claim and its dates over the parties and the risk.
    const Col l1[] = {{0, 16, "Nº Sntro.", "Codigo"},  {17, 28, "Nº Sntro. Cía.", "SinCia"},
                      {46, 8, "Tipo", "Tipo"},         {55, 50, "Compañía", "lCia"},
                      {106, 17, "F. Alta", "FecAlta"}, {124, 17, "F. Sntro.", "FecSin"},
                      {142, 30, "Clave", "lCla"},      {173, 17, "F. baja", "FecBaja"}};
    const Col l2[] = {{0, 8, "Sit.", "Sit"},
                      {9, 40, "Sub/Agente", "lSub"},
                      {50, 50, "Tomador", "TomNombre"},
                      {101, 45, "Riesgo", "Riesgo"},
                      {147, 20, "Mat./Ref.", "MatRef"},
                      {168, 22, "Póliza Nº", "lPol"}};
    report::Band &d = addBand(BandType::Detail, 9, QStringLiteral("DetailBand"));
    for (const Col &c : l1) {
        // Titles carry accents and are decoded as UTF-8; field names are plain ASCII, so Latin-1
        // is enough for them.
        ch.label(c.x, 0.5, c.w, 4, QString::fromUtf8(c.titulo)).bold().size(7);
        d.field(c.x, 0, c.w, 4, QString::fromLatin1(c.campo)).size(7);
    }
    for (const Col &c : l2) {
        ch.label(c.x, 5, c.w, 4, QString::fromUtf8(c.titulo)).bold().size(7);
        d.field(c.x, 4, c.w, 4, QString::fromLatin1(c.campo)).size(7);
    }
    ch.hline(0, 10, 190);
    d.hline(0, 8.5, 190).pen(0.05);
    report::Band &pie = addBand(BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    pie.hline(0, 0.5, 190);
    pie.label(0, 1.5, 190, 4,
              QStringLiteral("Nº Sntro.: Nº siniestro   Tomador   F. Alta: Fecha de alta   Sit.: "
                             "Situación   Compañía   Sub/Agente: Sub/agente   Proveedor"))
        .size(6.5);
}

// The names repeat those each constructor passes to PreparaInforme; keep both alike when renaming
// a report.
QList<report::ReportClass> InformesSiniestro()
{
    return {report::reportClass<TQRSinFic>(QStringLiteral("TQRSinFic")),
            report::reportClass<TQRSinLis>(QStringLiteral("TQRSinLis"))};
}
