/*
 * Lays out two printed reports on policies, a full card and a two-line list, and gathers the rows
 * they print. TDPol holds the policy statement and its detail sources, tied to the current policy
 * by code. The report constructors only place bands and bind fields by column name; the card's
 * details are read when printing starts, in its BeforePrint handler. That handler takes the
 * sections wanted from the options dialog, found through a file-level pointer, then loads details
 * and claims and decides on the collection block. The list needs the policy rows alone.
 */
#include "policies/QRPol.h"

#include "claims/QRSin.h"
#include "core/DApp.h"
#include "core/Piezas.h"
#include "reference/QRCia.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;

namespace {

// The options dialog now alive, or null. It does not own the dialog: the constructor sets it and
// the destructor clears it.
TFormPolizaImprimirOpcion *g_opciones = nullptr;

// Every lookup is a LEFT JOIN, so a policy whose insurer, agent or object is missing still prints,
// with blanks. Cliente is joined five times, once per role, and the aliases keep the roles apart.
// Those aliases are the names the bands and calculated columns ask for, so renaming one means
// changing its users as well. The mandate's "> 0" test stands in the ON clause: in a WHERE it
// would drop the policies that have no mandate.
const QString kPoliza = QStringLiteral(
    "SELECT pol.*, cia.Compania AS lCia, ram.Ramo AS lRam, ram.Tipo AS Tipo, pro.Proveedor AS "
    "lPro, sub.Subagente AS lSub, cob.Subagente AS lCOb, mot.Motivo AS lMot, ent.Nombre AS "
    "lBan, uso.Uso AS lUso, cla.Clase AS lClaRie, pob.Poblacion AS lPob, prv.Provincia AS lPrv, "
    "pobc.Poblacion AS lPobC, prvc.Provincia AS lPrvC, "
    "tom.Cliente AS lTom, tom.Nif AS lNifT, tom.Telefono1 AS lT1T, tom.Telefono2 AS lT2T, "
    "tom.Fax AS lFaxT, tom.Movil AS lMovil, tom.Via AS lViaT, tom.Direccion AS lDireccionT, "
    "tom.Postal AS lPosT, pobt.Poblacion AS lPobT, prvt.Provincia AS lPrvT, tom.FechaNac AS "
    "lFecNacT, tom.FechaCar AS lFecCarT, "
    "prt.Cliente AS lPrt, prt.Nif AS lNifP, prt.FechaNac AS lFecNacP, prt.FechaCar AS lFecCarP, "
    "hab.Cliente AS lCHa, hab.Nif AS lNifH, hab.FechaNac AS lfecNacH, hab.FechaCar AS lFecCarH, "
    "oca.Cliente AS lCOc, oca.Nif AS lNifO, oca.FechaNac AS lFecNacO, oca.FechaCar AS lFecCarO, "
    "ben.Cliente AS lBen, ben.Nif AS lNifB, "
    "pat.Patrimonio AS PatPatrimonio, pat.MatRef AS PatMatRef, pat.Via AS PatVia, "
    "pat.Direccion AS PatDireccion, pat.Postal AS PatPostal, patpob.Poblacion AS "
    "PoblacionNombre, patprv.Provincia AS ProvinciaNombre, patuso.Uso AS UsoNombre, "
    "patcla.Clase AS ClaseNombre, "
    "man.Pdc AS ManPdc, man.Entidad AS ManEntidad, man.Sucursal AS ManSucursal, "
    "man.DigitoControl AS ManDigitoControl, man.Cuenta AS ManCuenta, man.Titular AS "
    "ManTitular\n"
    "FROM Poliza pol\n"
    "LEFT JOIN Compania cia ON cia.Codigo = pol.Compania\n"
    "LEFT JOIN Ramo ram ON ram.Codigo = pol.Ramo\n"
    "LEFT JOIN Proveedo pro ON pro.Codigo = pol.Proveedor\n"
    "LEFT JOIN Subagent sub ON sub.Codigo = pol.SubAgente\n"
    "LEFT JOIN Subagent cob ON cob.Codigo = pol.Cobrador\n"
    "LEFT JOIN Motivo mot ON mot.Codigo = pol.Motivo\n"
    "LEFT JOIN Entidad ent ON ent.Entidad = pol.Entidad\n"
    "LEFT JOIN UsoRie uso ON uso.Codigo = pol.UsoRie\n"
    "LEFT JOIN ClaRie cla ON cla.Codigo = pol.ClaRie\n"
    "LEFT JOIN Poblacio pob ON pob.Codigo = pol.Poblacion\n"
    "LEFT JOIN Provinci prv ON prv.Codigo = pol.Provincia\n"
    "LEFT JOIN Poblacio pobc ON pobc.Codigo = pol.PobCobro\n"
    "LEFT JOIN Provinci prvc ON prvc.Codigo = pol.PrvCobro\n"
    "LEFT JOIN Cliente tom ON tom.Codigo = pol.Tomador\n"
    "LEFT JOIN Poblacio pobt ON pobt.Codigo = tom.Poblacion\n"
    "LEFT JOIN Provinci prvt ON prvt.Codigo = tom.Provincia\n"
    "LEFT JOIN Cliente prt ON prt.Codigo = pol.Propietario\n"
    "LEFT JOIN Cliente hab ON hab.Codigo = pol.ConHab\n"
    "LEFT JOIN Cliente oca ON oca.Codigo = pol.ConOca\n"
    "LEFT JOIN Cliente ben ON ben.Codigo = pol.Beneficiario\n"
    "LEFT JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio\n"
    "LEFT JOIN Poblacio patpob ON patpob.Codigo = pat.IDPoblacion\n"
    "LEFT JOIN Provinci patprv ON patprv.Codigo = pat.IDProvincia\n"
    "LEFT JOIN UsoRie patuso ON patuso.Codigo = pat.IDUsoPatrimonio\n"
    "LEFT JOIN ClaRie patcla ON patcla.Codigo = pat.IDClasePatrimonio\n"
    "LEFT JOIN CliMan man ON man.IDClienteMandato = pol.IDClienteMandato "
    "AND pol.IDClienteMandato > 0");

// A null column comes out as an empty string, and surrounding blanks are cut, so callers can join
// the pieces without testing them first.
QString texto(const report::SqlRows &r, const QVariantList &fila, const char *campo)
{
    return r.valueIn(fila, QString::fromLatin1(campo)).toString().trimmed();
}

// Null and 0 both read as "No".
QString siNo(const QVariant &v)
{
    return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
}

// A label above its value, as the card prints each datum.
void par(report::Band &b, double x, double y, double w, const QString &titulo, const QString &campo,
         bool derecha = false)
{
    auto &f = b.captionedField(x, y, w, titulo, campo);
    if (derecha)
        f.right();
}

// The rule lies 5 below the top of the text and spans the 190 of the card's width. With y = 1 it
// falls at 6, which is why the content under a heading starts at 7 or 7.5.
void titulo(report::Band &b, double y, const QString &t)
{
    b.label(0, y, 190, 5, t).bold().size(9);
    b.hline(0, y + 5, 190);
}

} // namespace

// The detail statements select without regard to policy; the column named after each one is the
// policy code by which its rows are picked. Tasks keep that code in ID, so their statement returns
// it as Poliza and they can be linked like the other details, and only tasks with IDEnlace 1 are
// taken. GarPar has no statement: its five columns are filled by AbreDetalles.
TDPol::TDPol()
    : Pol(DApp->Base(), kPoliza, QStringLiteral("pol.Codigo"), QStringLiteral("pol.Codigo")),
      Gar(DApp->Base(),
          QStringLiteral("SELECT det.Codigo, det.Poliza, det.Garantia, det.Valor, gar.Garantia AS "
                         "lGar FROM PolGar det LEFT JOIN Garantia gar ON gar.Codigo = "
                         "det.Garantia"),
          QStringLiteral("det.Poliza")),
      Rie(DApp->Base(), QStringLiteral("SELECT * FROM PolRie det"), QStringLiteral("det.Poliza")),
      Pri(DApp->Base(),
          QStringLiteral("SELECT det.Codigo, det.Poliza, det.Prima, det.Importe, det.Bonifica, "
                         "pri.Prima AS lPri FROM PolPri det LEFT JOIN Prima pri ON pri.Codigo = "
                         "det.Prima"),
          QStringLiteral("det.Poliza")),
      Ase(DApp->Base(), QStringLiteral("SELECT * FROM PolAse det"), QStringLiteral("det.Poliza")),
      Ape(DApp->Base(), QStringLiteral("SELECT * FROM PolApe det"), QStringLiteral("det.Poliza")),
      Tar(DApp->Base(),
          QStringLiteral("SELECT det.IDTarea, det.FechaHoraInicio, det.Tarea, det.IDUsuario1, "
                         "det.Estado, det.IDEnlace, det.ID AS Poliza, usu.Nombre AS "
                         "UsuarioAsignado FROM tblTarea det LEFT JOIN Usuario usu ON usu.Codigo "
                         "= det.IDUsuario1 WHERE det.IDEnlace = 1"),
          QStringLiteral("det.ID")),
      Rec(DApp->Base(), QStringLiteral("SELECT * FROM Recibo det"), QStringLiteral("det.Poliza")),
      GarPar(QStringList{"Poliza", "lGar1", "Valor1", "lGar2", "Valor2"})
{
    // Calculated columns are worked out from other columns of the same row and then used by name
    // like real ones. This one needs ViaCobro and DirCobro, which come with pol.*.
    Pol.addCalculated(QStringLiteral("DirC"), [](const report::SqlRows &r, const QVariantList &f) {
        return UneDireccion(texto(r, f, "ViaCobro"), texto(r, f, "DirCobro"));
    });
    Pol.addCalculated(QStringLiteral("lDirT"), [](const report::SqlRows &r, const QVariantList &f) {
        return UneDireccion(texto(r, f, "lViaT"), texto(r, f, "lDireccionT"));
    });
    Pol.addCalculated(QStringLiteral("PatDir"),
                      [](const report::SqlRows &r, const QVariantList &f) {
                          return UneDireccion(texto(r, f, "PatVia"), texto(r, f, "PatDireccion"));
                      });
    // CC and CB turn the CobCia and CobBan flags into words; both the card and the list print
    // them.
    Pol.addCalculated(QStringLiteral("CC"), [](const report::SqlRows &r, const QVariantList &f) {
        return siNo(r.valueIn(f, QStringLiteral("CobCia")));
    });
    Pol.addCalculated(QStringLiteral("CB"), [](const report::SqlRows &r, const QVariantList &f) {
        return siNo(r.valueIn(f, QStringLiteral("CobBan")));
    });
    // Two columns in one field: 3 and 50 print as "3  50". With both empty the result is still the
    // two spaces, not an empty string.
    Pol.addCalculated(QStringLiteral("Bonus"), [](const report::SqlRows &r, const QVariantList &f) {
        return texto(r, f, "NBM") + QStringLiteral("  ") + texto(r, f, "Bon");
    });
    // Nothing to read yet: the statements only give their columns, for the formats.
    for (report::SqlRows *s : {&Pol, &Gar, &Rie, &Pri, &Ase, &Ape, &Tar, &Rec})
        s->loadKeys({});
    for (const char *f : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt", "Total"})
        Pol.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0.00"));
    Pol.setDisplayFormat(QStringLiteral("HorAlta"), QStringLiteral("hh:nn"));
    // Prima is left out here on purpose of meaning: in this source it holds the code of a premium
    // type, while in Pol the column of the same name is an amount.
    for (const char *f : {"Importe", "Bonifica"})
        Pri.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0.00"));
    Rie.setDisplayFormat(QStringLiteral("Valor"), QStringLiteral("#,##0.00"));
    Ase.setDisplayFormat(QStringLiteral("Capital"), QStringLiteral("#,##0.00"));
    Rec.setDisplayFormat(QStringLiteral("Total"), QStringLiteral("#,##0.00"));
    // Gar is read whole into GarPar, which the card prints.
    for (report::RowSource *s : {&Rie, &Pri, &Ase, &Ape, &Tar, &Rec})
        static_cast<report::MemoryRowSource *>(s)->linkToMaster(&Pol, QStringLiteral("Codigo"),
                                                                QStringLiteral("Poliza"));
    // Linked like the others, so that under each policy only its own pairs print. The Poliza value
    // stored first in every GarPar row is what makes the match.
    GarPar.linkToMaster(&Pol, QStringLiteral("Codigo"), QStringLiteral("Poliza"));
}

// Brings the details into step with the policies in Pol. It can run again for another print, since
// each source is loaded anew with the current keys and the guarantee pairs are rebuilt from
// nothing.
void TDPol::AbreDetalles()
{
    // A selection loaded beforehand is kept, and the details follow it; only when nothing has been
    // loaded are all the policies read.
    if (!Pol.loaded())
        Pol.loadAll();
    // The keys are policy codes, the same values the master links compare, so one list serves all
    // seven detail sources.
    const QVariantList claves = Pol.keys();
    for (report::SqlRows *s : {&Gar, &Rie, &Pri, &Ase, &Ape, &Tar, &Rec})
        s->loadKeys(claves);
    // Odd guarantees on the left, even ones on the right, policy by policy.
    GarPar.clear();
    // Holds the left half of a pair while it waits for its right half; empty means that none is
    // waiting. The pairing relies on the guarantees of one policy coming together. Policy 7 with
    // A, B and C, then policy 9 with D, give the rows 7 A B, 7 C blank and 9 D blank.
    QVariantList fila;
    QVariant poliza;
    for (Gar.first(); !Gar.eof(); Gar.next()) {
        const QVariant p = Gar.value(QStringLiteral("Poliza"));
        // A new policy closes the pair left open by the one before. Without this, D of policy 9
        // would print beside C under policy 7. The two empty values complete the five columns.
        if (!fila.isEmpty() && p != poliza) {
            GarPar.addRow(fila + QVariantList{QVariant(), QVariant()});
            fila.clear();
        }
        poliza = p;
        if (fila.isEmpty()) {
            // Policy, name and value make three columns; the right half or the blanks add the
            // other two.
            fila = {p, Gar.value(QStringLiteral("lGar")), Gar.value(QStringLiteral("Valor"))};
        } else {
            GarPar.addRow(fila + QVariantList{Gar.value(QStringLiteral("lGar")),
                                              Gar.value(QStringLiteral("Valor"))});
            fila.clear();
        }
    }
    // The last guarantee of all has no later row to close its pair, so an odd one is written here.
    if (!fila.isEmpty())
        GarPar.addRow(fila + QVariantList{QVariant(), QVariant()});
}

// Builds the choice of sections for the card. The boxes are only read when a print starts, so the
// dialog has to be alive at that moment for its choices to count.
TFormPolizaImprimirOpcion::TFormPolizaImprimirOpcion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPolizaImprimirOpcion"));
    setWindowTitle(QStringLiteral("Opciones imprimir póliza"));
    auto *grupo = new QGroupBox(QStringLiteral("Incluir &detalle de:"), this);
    auto *lg = new QVBoxLayout(grupo);
    // Makes one box and hands back the pointer its member keeps. Boxes start ticked, so accepting
    // without changes prints every section offered here.
    auto caja = [&](const QString &t, const char *nombre) {
        auto *c = new QCheckBox(t, grupo);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setChecked(true);
        lg->addWidget(c);
        return c;
    };
    CheckBoxGar = caja(QStringLiteral("Garantías"), "CheckBoxGar");
    CheckBoxTar = caja(QStringLiteral("Tareas"), "CheckBoxTar");
    CheckBoxRec = caja(QStringLiteral("Recibos"), "CheckBoxRec");
    CheckBoxRie = caja(QStringLiteral("Riesgos adicionales"), "CheckBoxRie");
    CheckBoxAse = caja(QStringLiteral("Asegurados"), "CheckBoxAse");
    CheckBoxApe = caja(QStringLiteral("Apendices"), "CheckBoxApe");
    CheckBoxSin = caja(QStringLiteral("Siniestros"), "CheckBoxSin");
    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setToolTip(QStringLiteral("Aceptar opciones"));
    auto *cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setToolTip(QStringLiteral("Cerrar ventana"));
    // Either button only closes the dialog with its result. Neither touches the boxes, so it is
    // for the caller to look at the result and not print after a cancel.
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(aceptar);
    botones->addWidget(cancelar);
    auto *l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addLayout(botones);
    // The last dialog built is the one the report consults.
    g_opciones = this;
}

TFormPolizaImprimirOpcion::~TFormPolizaImprimirOpcion()
{
    // The test matters when a second dialog has been built meanwhile: destroying the first must
    // not clear the pointer to the second.
    if (g_opciones == this)
        g_opciones = nullptr;
}

// Null when no dialog is alive, which the card takes as every section being wanted. The caller
// gets no ownership.
TFormPolizaImprimirOpcion *TFormPolizaImprimirOpcion::Actual()
{
    return g_opciones;
}

// Places the bands once; the handlers set along the way run later, at print time, and read the
// policy that is current then.
TQRPolFic::TQRPolFic()
{
    name = QStringLiteral("TQRPolFic");
    title = QStringLiteral("Póliza");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Pol);
    CabeceraInformeCia(*this, QStringLiteral("Póliza"));

    report::Band &d = addBand(BandType::Detail, 84, QStringLiteral("DetailBand"));
    // Each policy starts on a page of its own.
    d.forceNewPage = true;
    // Rows of data stand 9 apart, and the width in use is 190. The last row, at 73, has to fit in
    // the band's height of 84, so a further row needs a taller band.
    par(d, 0, 0, 18, QStringLiteral("Nº Prop."), QStringLiteral("Codigo"));
    par(d, 20, 0, 34, QStringLiteral("Póliza Nº"), QStringLiteral("Poliza"));
    par(d, 56, 0, 18, QStringLiteral("Certificado"), QStringLiteral("Certificado"));
    par(d, 76, 0, 10, QStringLiteral("Clase"), QStringLiteral("Clase"));
    par(d, 88, 0, 8, QStringLiteral("Sit."), QStringLiteral("Sit"));
    par(d, 98, 0, 18, QStringLiteral("F. Alta"), QStringLiteral("FecAlta"));
    par(d, 118, 0, 12, QStringLiteral("H. Alta"), QStringLiteral("HorAlta"));
    par(d, 132, 0, 18, QStringLiteral("F. Baja"), QStringLiteral("FecBaja"));
    par(d, 152, 0, 38, QStringLiteral("Motivo"), QStringLiteral("lMot"));
    par(d, 0, 9, 18, QStringLiteral("F. Cargo"), QStringLiteral("FecCargo"));
    par(d, 20, 9, 18, QStringLiteral("F. Efecto"), QStringLiteral("EfeRecibo"));
    par(d, 40, 9, 18, QStringLiteral("F. Vto"), QStringLiteral("VtoRecibo"));
    par(d, 60, 9, 8, QStringLiteral("F. P."), QStringLiteral("ForPago"));
    par(d, 70, 9, 8, QStringLiteral("CC"), QStringLiteral("CC"));
    par(d, 80, 9, 8, QStringLiteral("CB"), QStringLiteral("CB"));
    // Splits a width between a name and its code, the code set 3.5 lower to stand level with the
    // value under the caption. For the insurer, x = 92 and w = 98: the name runs from 92 to 176
    // and the code from 177 to 189.
    auto nombreCodigo = [&](double x, double y, double w, const QString &t, const char *nombre,
                            const char *codigo) {
        par(d, x, y, w - 14, t, QString::fromLatin1(nombre));
        d.field(x + w - 13, y + 3.5, 12, 4.5, QString::fromLatin1(codigo)).right();
    };
    nombreCodigo(92, 9, 98, QStringLiteral("Compañía"), "lCia", "Compania");
    nombreCodigo(0, 18, 94, QStringLiteral("Producto"), "lRam", "Ramo");
    nombreCodigo(96, 18, 94, QStringLiteral("Sub/Agente"), "lSub", "SubAgente");
    nombreCodigo(0, 27, 94, QStringLiteral("Cobrador"), "lCOb", "Cobrador");
    nombreCodigo(96, 27, 94, QStringLiteral("Proveedor"), "lPro", "Proveedor");
    d.hline(0, 36.5, 190);
    par(d, 0, 37, 110, QStringLiteral("Tomador"), QStringLiteral("lTom"));
    par(d, 112, 37, 24, QStringLiteral("Nif o Cif"), QStringLiteral("lNifT"));
    par(d, 138, 37, 25, QStringLiteral("F. Nac."), QStringLiteral("lFecNacT"));
    par(d, 165, 37, 25, QStringLiteral("F. Carnet"), QStringLiteral("lFecCarT"));
    par(d, 0, 46, 80, QStringLiteral("Dirección"), QStringLiteral("lDirT"));
    par(d, 82, 46, 16, QStringLiteral("C. Postal"), QStringLiteral("lPosT"));
    par(d, 100, 46, 50, QStringLiteral("Población"), QStringLiteral("lPobT"));
    par(d, 152, 46, 38, QStringLiteral("Provincia"), QStringLiteral("lPrvT"));
    par(d, 0, 55, 30, QStringLiteral("Tlf. 1"), QStringLiteral("lT1T"));
    par(d, 32, 55, 30, QStringLiteral("Tlf. 2"), QStringLiteral("lT2T"));
    par(d, 64, 55, 30, QStringLiteral("Fax"), QStringLiteral("lFaxT"));
    par(d, 96, 55, 30, QStringLiteral("Móvil"), QStringLiteral("lMovil"));
    par(d, 0, 64, 110, QStringLiteral("Propietario"), QStringLiteral("lPrt"));
    par(d, 112, 64, 24, QStringLiteral("Nif o Cif"), QStringLiteral("lNifP"));
    par(d, 138, 64, 25, QStringLiteral("F. Nac."), QStringLiteral("lFecNacP"));
    par(d, 165, 64, 25, QStringLiteral("F. Carnet"), QStringLiteral("lFecCarP"));
    par(d, 0, 73, 110, QStringLiteral("Beneficiario"), QStringLiteral("lBen"));
    par(d, 112, 73, 24, QStringLiteral("Nif o Cif"), QStringLiteral("lNifB"));

    // Drivers, only when the policy has one.
    report::Band &con = d.addChild(20, QStringLiteral("ChildBandConductores"));
    par(con, 0, 1, 110, QStringLiteral("Conductor Habitual"), QStringLiteral("lCHa"));
    par(con, 112, 1, 24, QStringLiteral("Nif o Cif"), QStringLiteral("lNifH"));
    // The lower-case f repeats the spelling of the alias in the policy statement.
    par(con, 138, 1, 25, QStringLiteral("F. Nac."), QStringLiteral("lfecNacH"));
    par(con, 165, 1, 25, QStringLiteral("F. Carnet"), QStringLiteral("lFecCarH"));
    par(con, 0, 10, 110, QStringLiteral("Conductor Ocasional"), QStringLiteral("lCOc"));
    par(con, 112, 10, 24, QStringLiteral("Nif o Cif"), QStringLiteral("lNifO"));
    par(con, 138, 10, 25, QStringLiteral("F. Nac."), QStringLiteral("lFecNacO"));
    par(con, 165, 10, 25, QStringLiteral("F. Carnet"), QStringLiteral("lFecCarO"));
    // Looks at the codes, where null also counts as 0, and not at the names. One driver is enough
    // to print the band, and the row of the other then stays blank.
    con.beforePrint = [this](report::Band &) {
        return m_datos.Pol.value(QStringLiteral("ConHab")).toInt() != 0 ||
               m_datos.Pol.value(QStringLiteral("ConOca")).toInt() != 0;
    };

    // Insured risk and premium, every policy.
    report::Band &rie = d.addChild(38, QStringLiteral("ChildBandRiesgo"));
    titulo(rie, 1, QStringLiteral("Riesgo asegurado"));
    par(rie, 0, 7, 110, QStringLiteral("Riesgo"), QStringLiteral("PatPatrimonio"));
    // Placed by hand instead of through par because the caption needs a name: beforePrint finds it
    // by that name to change its text.
    rie.label(112, 7, 30, 3.5, QStringLiteral("Referencia"))
        .size(6.5)
        .bold()
        .named(QStringLiteral("QRLabelMatRef"));
    rie.field(112, 10.5, 30, 4.5, QStringLiteral("PatMatRef"));
    par(rie, 144, 7, 46, QStringLiteral("Uso"), QStringLiteral("UsoNombre"));
    par(rie, 0, 16, 80, QStringLiteral("Dirección"), QStringLiteral("PatDir"));
    par(rie, 82, 16, 16, QStringLiteral("C. Postal"), QStringLiteral("PatPostal"));
    par(rie, 100, 16, 42, QStringLiteral("Población"), QStringLiteral("PoblacionNombre"));
    par(rie, 144, 16, 24, QStringLiteral("Provincia"), QStringLiteral("ProvinciaNombre"));
    par(rie, 170, 16, 20, QStringLiteral("Clase"), QStringLiteral("ClaseNombre"));
    par(rie, 0, 26, 26, QStringLiteral("Prima"), QStringLiteral("Prima"), true);
    par(rie, 28, 26, 40, QStringLiteral("Bonus / Malus"), QStringLiteral("Bonus"));
    par(rie, 70, 26, 26, QStringLiteral("Impuestos"), QStringLiteral("Impuesto"), true);
    par(rie, 98, 26, 26, QStringLiteral("Consorcio"), QStringLiteral("Consorcio"), true);
    par(rie, 126, 26, 30, QStringLiteral("Rec. Ext. / I.P.S."), QStringLiteral("RecExt"), true);
    par(rie, 160, 26, 30, QStringLiteral("TOTAL"), QStringLiteral("Total"), true);
    // The same label serves every policy, so the caption is set both ways each time; otherwise
    // "Matrícula" would stay on for the next policy of another type. The result is always true, as
    // this handler never hides the band.
    rie.beforePrint = [this](report::Band &b) {
        // The product's type says whether the object has a plate or a reference.
        if (report::Element *e = b.find(QStringLiteral("QRLabelMatRef")))
            e->setCaption(m_datos.Pol.value(QStringLiteral("Tipo")).toString() == QLatin1String("A")
                              ? QStringLiteral("Matrícula")
                              : QStringLiteral("Referencia"));
        return true;
    };

    // Collection address and account: decided once per print.
    report::Band &cob = d.addChild(24, QStringLiteral("ChildBandCobro"));
    titulo(cob, 1, QStringLiteral("Dirección de Cobro o Correo"));
    par(cob, 0, 7, 80, QStringLiteral("Dirección"), QStringLiteral("DirC"));
    par(cob, 82, 7, 16, QStringLiteral("C. Postal"), QStringLiteral("PosCobro"));
    par(cob, 100, 7, 50, QStringLiteral("Población"), QStringLiteral("lPobC"));
    par(cob, 152, 7, 38, QStringLiteral("Provincia"), QStringLiteral("lPrvC"));
    par(cob, 0, 15, 14, QStringLiteral("P/DC"), QStringLiteral("ManPdc"));
    par(cob, 16, 15, 16, QStringLiteral("Entidad"), QStringLiteral("ManEntidad"));
    par(cob, 34, 15, 16, QStringLiteral("Sucursal"), QStringLiteral("ManSucursal"));
    par(cob, 52, 15, 12, QStringLiteral("Díg. C."), QStringLiteral("ManDigitoControl"));
    par(cob, 66, 15, 30, QStringLiteral("Nº Cuenta"), QStringLiteral("ManCuenta"));
    // Reads the member when the band is about to print, so it sees the value BeforePrint has just
    // worked out and not the one it had when the layout was built.
    cob.beforePrint = [this](report::Band &) { return m_cobro; };

    // Guarantees in two columns.
    report::Band &gar = addSubDetail(d, &m_datos.GarPar, 5, QStringLiteral("SubDetailGar"));
    gar.field(0, 0, 70, 5, QStringLiteral("lGar1"));
    gar.field(72, 0, 22, 5, QStringLiteral("Valor1"));
    gar.field(96, 0, 70, 5, QStringLiteral("lGar2"));
    gar.field(168, 0, 22, 5, QStringLiteral("Valor2"));
    report::Band &garCab = gar.addHeader(13, QStringLiteral("GroupHeaderGar"));
    titulo(garCab, 1, QStringLiteral("Garantías"));
    // The two halves are 96 apart, which puts the titles at 0, 72, 96 and 168, the same positions
    // as the fields above.
    for (double x : {0.0, 96.0}) {
        garCab.label(x, 7.5, 70, 5, QStringLiteral("Garantía")).bold();
        garCab.label(x + 72, 7.5, 22, 5, QStringLiteral("Valor")).bold();
    }

    // One detail section: its heading, column titles and fields.
    struct Columna
    {
        const char *titulo, *campo;
        double ancho;
        bool derecha = false;
    };
    // Adds a section under the policy band and names its bands after the short name: "Rec" gives
    // SubDetailRec and GroupHeaderRec. The band is returned so that BeforePrint can switch it on
    // or off, or give it its rows.
    auto seccion = [&](report::RowSource *filas, const char *nombre, const QString &cabecera,
                       const QList<Columna> &columnas) -> report::Band & {
        report::Band &b = addSubDetail(d, filas, 5, QStringLiteral("SubDetail%1").arg(nombre));
        report::Band &h = b.addHeader(13, QStringLiteral("GroupHeader%1").arg(nombre));
        titulo(h, 1, cabecera);
        double x = 0;
        for (const Columna &c : columnas) {
            // Titles carry accents and are decoded as UTF-8; read as Latin-1, "Situación" would
            // print garbled. Column names are plain ASCII.
            auto &l = h.label(x, 7.5, c.ancho, 5, QString::fromUtf8(c.titulo)).bold();
            auto &f = b.field(x, 0, c.ancho, 5, QString::fromLatin1(c.campo));
            // Title and value are aligned together so that a right-aligned amount stays under its
            // heading.
            if (c.derecha) {
                l.right();
                f.right();
            }
            // Leaves 2 between columns. In the receipts the second column starts at 16 + 2 = 18
            // and the third at 18 + 28 + 2 = 48. The claims columns end by leaving x at 167, where
            // the town field is added by hand; changing a width there means moving that field.
            x += c.ancho + 2;
        }
        return b;
    };
    report::Band &rec = seccion(&m_datos.Rec, "Rec", QStringLiteral("Recibos"),
                                {{"Rec. Nº", "Codigo", 16, true},
                                 {"Nº Rec. Cía.", "RecCia", 28},
                                 {"Efecto", "Efecto", 18},
                                 {"Vto.", "Vto", 18},
                                 {"T.", "TipRec", 6},
                                 {"F. Cargo", "FecCargo", 18},
                                 {"Sit. A.", "SitA", 10},
                                 {"Sit. S.", "SitS", 10},
                                 {"Sit. C.", "SitC", 10},
                                 {"Total", "Total", 22, true}});
    // The box for this section is the one labelled "Tareas", although its heading reads
    // "Seguimiento".
    report::Band &tar = seccion(&m_datos.Tar, "Tar", QStringLiteral("Seguimiento"),
                                {{"Fecha", "FechaHoraInicio", 30},
                                 {"Concepto", "Tarea", 120},
                                 {"Situación", "Estado", 20}});
    report::Band &riesgos = seccion(&m_datos.Rie, "Rie", QStringLiteral("Riesgos"),
                                    {{"F. Alta", "FecAlta", 20},
                                     {"Riesgo", "Riesgo", 100},
                                     {"Valor", "Valor", 26, true},
                                     {"F. Baja", "FecBaja", 20}});
    report::Band &ase = seccion(&m_datos.Ase, "Ase", QStringLiteral("Asegurados"),
                                {{"F. Alta", "FecAlta", 18},
                                 {"Asegurado", "Asegurado", 72},
                                 {"F. Baja", "FecBaja", 18},
                                 {"Nif", "Nif", 20},
                                 {"Capital", "Capital", 24, true},
                                 {"F. Nacim.", "FecNac", 18}});
    report::Band &ape = seccion(&m_datos.Ape, "Ape", QStringLiteral("Apéndices"),
                                {{"Fecha", "Fecha", 20},
                                 {"Concepto", "Concepto", 100},
                                 {"Recibido", "Recibido", 20},
                                 {"Situación", "Sit", 18},
                                 {"F. Efecto", "Efecto", 20}});
    // The policy's claims: the claim report data, read for the policies printed.
    report::Band &sin = seccion(nullptr, "Sin", QStringLiteral("Siniestros"),
                                {{"Nº Sntro.", "Codigo", 16, true},
                                 {"Nº Sntro. Cía.", "SinCia", 26},
                                 {"F. Alta", "FecAlta", 17},
                                 {"Clave", "lCla", 28},
                                 {"Sit.", "Sit", 7},
                                 {"F. Sntro.", "FecSin", 17},
                                 {"Lugar sntro.", "Dir", 42}});
    // The place's town beside its address, under the same title.
    sin.field(167, 0, 23, 5, QStringLiteral("lPob"));
    // The returned band is not kept, since no box governs this section: BeforePrint leaves it as
    // it is.
    seccion(&m_datos.Pri, "Pri", QStringLiteral("Prima desglosada"),
            {{"Prima", "lPri", 90},
             {"Importe", "Importe", 30, true},
             {"Bonificación", "Bonifica", 30, true}});

    // The captured references are to bands created by this report, so they have to last as long as
    // the handler can run. The order inside counts: the claims and the collection test both use
    // the policies that AbreDetalles makes sure are loaded.
    BeforePrint = [this, &gar, &rec, &tar, &riesgos, &ase, &ape, &sin](report::Report &) {
        const TFormPolizaImprimirOpcion *o = TFormPolizaImprimirOpcion::Actual();
        // Takes a pointer to the member that holds the box, so one test serves them all. With no
        // dialog alive, it answers true before any box is touched.
        auto marcada = [o](QCheckBox *TFormPolizaImprimirOpcion::*c) {
            return !o || (o->*c)->isChecked();
        };
        gar.enabled = marcada(&TFormPolizaImprimirOpcion::CheckBoxGar);
        rec.enabled = marcada(&TFormPolizaImprimirOpcion::CheckBoxRec);
        tar.enabled = marcada(&TFormPolizaImprimirOpcion::CheckBoxTar);
        riesgos.enabled = marcada(&TFormPolizaImprimirOpcion::CheckBoxRie);
        ase.enabled = marcada(&TFormPolizaImprimirOpcion::CheckBoxAse);
        ape.enabled = marcada(&TFormPolizaImprimirOpcion::CheckBoxApe);
        // The details are read even for sections switched off above; the boxes decide what prints,
        // not what is loaded.
        m_datos.AbreDetalles();
        // The band has to let go of the old rows before m_sin destroys them, or it would be left
        // pointing at freed memory.
        sin.setSource(nullptr);
        m_sin.reset();
        // With the box unticked no claims are read, and the band stays without a source.
        if (marcada(&TFormPolizaImprimirOpcion::CheckBoxSin)) {
            QList<int> polizas;
            // The keys come as variants and the claim loader takes integers. The list covers all
            // the policies of the print, so the claims are loaded in one call.
            for (const QVariant &k : m_datos.Pol.keys())
                polizas << k.toInt();
            m_sin = std::make_unique<TDSin>();
            m_sin->CargaPolizas(polizas);
            m_sin->Sin.linkToMaster(&m_datos.Pol, QStringLiteral("Codigo"),
                                    QStringLiteral("Poliza"));
            // Given last, once the rows are loaded and linked to the current policy.
            sin.setSource(&m_sin->Sin);
        }
        // From the policy current when printing starts, for every policy of this print.
        m_cobro = false;
        // A collection address, a bank entity or a mandate in the first policy is enough. If it
        // has no address and entity 0 but mandate 5, the block prints under every policy, blank
        // where there is nothing to show. With no policies the flag stays false.
        m_datos.Pol.first();
        if (!m_datos.Pol.eof())
            m_cobro = !m_datos.Pol.value(QStringLiteral("DirCobro")).toString().isEmpty() ||
                      m_datos.Pol.value(QStringLiteral("Entidad")).toInt() != 0 ||
                      m_datos.Pol.value(QStringLiteral("IDClienteMandato")).toInt() > 0;
    };
    // The claims are read for one print only.
    AfterPrint = [this, &sin](report::Report &) {
        // Same order as before printing: first the band drops the source, then the rows are
        // destroyed.
        sin.setSource(nullptr);
        m_sin.reset();
    };
}

// Defined here, where TDSin is a complete type, because the unique_ptr has to delete it.
TQRPolFic::~TQRPolFic() = default;

// Each policy takes two lines of 4.5, the 9 of the detail band. All its columns come from the
// policy statement, calculated ones included, so no details are loaded for it.
TQRPolLis::TQRPolLis()
{
    name = QStringLiteral("TQRPolLis");
    title = QStringLiteral("Pólizas");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Pol);
    CabeceraInformeCia(*this, QStringLiteral("Pólizas"));
    // The page header has to exist by now, since the column titles hang from it as a child band.
    report::Band *ph = band(BandType::PageHeader);
    report::Band &ch = ph->addChild(11, QStringLiteral("ChildBandTitulos"));
    struct Col
    {
        const char *titulo, *campo;
        double x, ancho;
    };
    // Each column starts 1 after the end of the one before: "Clase" at 15 follows 0 + 14, and
    // "Poliza" at 20 follows 15 + 4. Widening one means moving all those to its right.
    const Col linea1[] = {{"Nº Prop.", "Codigo", 0, 14},   {"C", "Clase", 15, 4},
                          {"Póliza Nº", "Poliza", 20, 28}, {"F. Alta", "FecAlta", 49, 17},
                          {"Compañía", "lCia", 67, 30},    {"Ramo", "lRam", 98, 24},
                          {"Sub/Agente", "lSub", 123, 22}, {"F. Baja", "FecBaja", 146, 17},
                          {"F.P.", "ForPago", 164, 6},     {"Cobrador", "lCOb", 171, 0},
                          {"C.C.", "CC", 171, 0},          {"C.B.", "CB", 171, 0},
                          {"Sit.", "Sit", 184, 6}};
    report::Band &d = addBand(BandType::Detail, 9, QStringLiteral("DetailBand"));
    for (const Col &c : linea1) {
        // A width of 0 marks an entry that this loop does not place; those three are set by hand
        // below.
        if (c.ancho == 0)
            continue;
        ch.label(c.x, 0.5, c.ancho, 4.5, QString::fromUtf8(c.titulo)).bold().size(7);
        d.field(c.x, 0, c.ancho, 4.5, QString::fromLatin1(c.campo)).size(7);
    }
    // The collector and the two collection marks share the space before "Sit.".
    ch.label(171, 0.5, 12, 4.5, QStringLiteral("Cobrador")).bold().size(7);
    // Shows the collector's code, which fits in 12, and not the name held in lCOb. It runs from
    // 171 to 183, just short of "Sit." at 184.
    d.field(171, 0, 12, 4.5, QStringLiteral("Cobrador")).size(7);
    // Titles of the second line. Their x positions and widths are repeated by the fields below, so
    // the two sets have to change together.
    ch.label(20, 5, 10, 4.5, QStringLiteral("C.C.")).bold().size(7);
    ch.label(31, 5, 10, 4.5, QStringLiteral("C.B.")).bold().size(7);
    ch.label(49, 5, 60, 4.5, QStringLiteral("Tomador")).bold().size(7);
    ch.label(110, 5, 24, 4.5, QStringLiteral("Mat./Ref.")).bold().size(7);
    ch.label(135, 5, 55, 4.5, QStringLiteral("Riesgo")).bold().size(7);
    ch.hline(0, 10, 190);
    // At 4.5 these start where the first line of fields ends.
    d.field(20, 4.5, 10, 4.5, QStringLiteral("CC")).size(7);
    d.field(31, 4.5, 10, 4.5, QStringLiteral("CB")).size(7);
    d.field(49, 4.5, 60, 4.5, QStringLiteral("lTom")).size(7);
    d.field(110, 4.5, 24, 4.5, QStringLiteral("PatMatRef")).size(7);
    d.field(135, 4.5, 55, 4.5, QStringLiteral("PatPatrimonio")).size(7);
}
