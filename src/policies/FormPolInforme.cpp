/*
 * Builds four policy reports, by sub-agent or collector, insurer, provider and inspector, from one
 * window class driven by the table kMiembros. The constructor makes the criteria and the actions,
 * then hands the base class a declaration with the select, columns, calculated fields and totals
 * of its family. Before an analysis AntesDeAnalizar fixes the moment and the sub-agent mode;
 * calcula fills the rows from them, and calculoSql writes the same values as SQL expressions. A
 * calculated field therefore lives in two places that have to change together. The registrations
 * at the end tie the windows to their main-window actions.
 */
#include "policies/FormPolInforme.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "clients/FormCliente.h"
#include "clients/FormVenCliGestion.h"
#include "core/DApp.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRow.h"
#include "policies/FormPolOpcInfEnviar.h"
#include "policies/FormPoliza.h"
#include "policies/QRPolInfLis.h"
#include "receipts/FormCobAnuComision.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "receipts/Recibo.h"
#include "ui/AccionVentanaUnica.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <cmath>

// QPointer returns to null when its window is destroyed, so no stale address remains. The four are
// defined above the registrations that receive them, and within one source file static objects are
// initialised in the order they are defined.
QPointer<TFormPolSubagente> FormPolSubagente;
QPointer<TFormPolCompania> FormPolCompania;
QPointer<TFormPolProveedor> FormPolProveedor;
QPointer<TFormPolInspector> FormPolInspector;

namespace {

// The seconds from the start of a day to a moment as the calendar and the clock on the wall
// count them: no time-zone look-up for each row of an analysis, and no hour gained or lost
// to a change of summer time.
qint64 segundosDesde(const QDate &dia, const QDateTime &ahora)
{
    // Works in milliseconds and cuts to whole seconds at the end. From a Monday to Wednesday at
    // 12:00 it is 2 * 86400000 + 43200000 = 216000000 ms, so 216000 seconds. A day still to come
    // gives a negative result. The LL suffix keeps the product in 64 bits. calculoSql repeats this
    // formula in SQL.
    return (dia.daysTo(ahora.date()) * 86400000LL + ahora.time().msecsSinceStartOfDay()) / 1000;
}

} // namespace

// Whole days between a date and the moment, whichever comes first: 216000 seconds give 2 days, and
// a date two days ahead seen at noon gives 129600 seconds, so 1. An invalid date gives 0, which
// cannot be told from today; calcula tests the date itself so that it can leave the field null
// instead.
int DiasTranscurridos(const QDate &desde, const QDateTime &ahora)
{
    if (!desde.isValid())
        return 0;
    return int(std::llabs(segundosDesde(desde, ahora)) / 86400);
}

// Whole years as mean years of 365.25 days, cut towards zero. 730 days at midnight give 730 /
// 365.25 = 1.998, so 1, and 731 days give 2. It does not compare day and month. A date less than a
// year ahead gives 0, and so does an invalid one.
int AniosVida(const QDate &alta, const QDateTime &ahora)
{
    if (!alta.isValid())
        return 0;
    const double dias = double(segundosDesde(alta, ahora)) / 86400.0;
    return int(std::trunc(dias / 365.25));
}

namespace {

using F = FamiliaPolInforme;
using db::FieldType;

// The multi-selections the members share.
const MultiPolInforme kSubagentes = {"FrameFilHorMulBDSubagente",
                                     "Codigo",
                                     "Subagente",
                                     "Subagent",
                                     "Sub/Agentes",
                                     "SUB/AGENTE/S: ",
                                     "p.Subagente"};
// Reads the same table as kSubagentes, because collectors are sub-agents too, but restricts
// p.Cobrador instead of p.Subagente. The object name differs so that both frames can stand in one
// window.
const MultiPolInforme kCobradores = {"FrameFilHorMulBDCobrador",
                                     "Codigo",
                                     "Subagente",
                                     "Subagent",
                                     "Cobradores",
                                     "COBRADOR/ES: ",
                                     "p.Cobrador"};
// The inspectors' table has its own key name, IDInspector, where the other lists of this group use
// Codigo. That is why the key column is part of each declaration and not fixed in multiple.
const MultiPolInforme kInspectores = {"FrameFilHorMulBDInspector",
                                      "IDInspector",
                                      "Inspector",
                                      "tblInspector",
                                      "Inspectores",
                                      "INSPECTOR/ES: ",
                                      "p.Inspector"};
const MultiPolInforme kTomadores = {"FrameFilHorMulBDTomador",
                                    "Codigo",
                                    "Cliente",
                                    "Cliente",
                                    "Tomador",
                                    "TOMADOR/ES: ",
                                    "p.Tomador"};
const MultiPolInforme kProveedores = {"FrameFilHorMulBDProveedor",
                                      "Codigo",
                                      "Proveedor",
                                      "Proveedo",
                                      "Proveedores",
                                      "PROVEEDOR/ES:",
                                      "p.Proveedor"};
// A function and not a constant because the windows write the legend differently, for example
// "COMPAÑÍAS: " or "COMPAÑÍA/S: "; the rest of the declaration is the same for all of them.
// Callers pass string literals, which last as long as the program.
MultiPolInforme companias(const char *leyenda)
{
    return {"FrameFilHorMulBDCompania",
            "Codigo",
            "Compania",
            "Compania",
            "Compañías",
            leyenda,
            "p.Compania"};
}

// One entry for each window, filled by position, so the values have to follow the order of the
// fields in MiembroPolInforme. Each entry lists exactly four frames for after the receipt dates,
// which creaCriterios places by index. The record that a window is about is left out of its other
// lists: the inspector window takes the insurers where the others take kInspectores, so no frame
// name repeats. The base condition also supplies the WHERE that the criteria extend with " AND ".
const MiembroPolInforme kMiembros[] = {
    {F::Subagente,
     "FormPolSubagente",
     "Informe propuestas y pólizas sub/agentes y cobradores",
     "ActionInfPolAgente",
     33,
     "24100",
     " WHERE p.Codigo>=0",
     {"FrameFilHorBDSubagente", "Codigo", "Subagente", "Subagent", "Sub/Agente",
      "SUB/AGENTE: ", "p.Subagente"},
     kSubagentes,
     {companias("COMPAÑÍAS: "), kCobradores, kInspectores, kTomadores},
     kProveedores,
     true,
     false,
     true,
     "Vigor/Suspend.",
     "SubCob",
     "IDSubCob",
     "TOTAL SUB/AGENTE",
     ""},
    {F::Compania,
     "FormPolCompania",
     "Informe propuestas y pólizas compañías",
     "ActionInfPolCompania",
     32,
     "24000",
     " WHERE p.Codigo>=0",
     {"FrameFilHorBDCompania", "Codigo", "Compania", "Compania", "Compañía",
      "COMPAÑÍA: ", "p.Compania"},
     companias("COMPAÑÍAS: "),
     {kSubagentes, kCobradores, kInspectores, kTomadores},
     kProveedores,
     true,
     false,
     true,
     "Vigor/Suspend.",
     "Compania",
     "IDCompania",
     "TOTAL COMPAÑÍA",
     "Informe &separado por compañía"},
    {F::Proveedor,
     "FormPolProveedor",
     "Informe propuestas y pólizas proveedores",
     "ActionInfPolProveedor",
     34,
     "24200",
     " WHERE p.Proveedor>0",
     {"FrameFilHorBDProveedor", "Codigo", "Proveedor", "Proveedo", "Proveedor",
      "PROVEEDOR: ", "p.Proveedor"},
     {"FrameFilHorMulBDProveedor", "Codigo", "Proveedor", "Proveedo", "Proveedores",
      "PROVEEDORES: ", "p.Proveedor"},
     {kSubagentes, kCobradores, kInspectores, kTomadores},
     companias("COMPAÑÍA/S:"),
     false,
     true,
     false,
     "Vigor",
     "Proveedor",
     "IDProveedor",
     "TOTAL PROVEEDOR",
     "Informe individual &separado por proveedor"},
    {F::Inspector,
     "FormPolInspector",
     "Informe propuestas y pólizas inspectores",
     "ActionInfPolInspector",
     136,
     "24400",
     " WHERE p.Codigo>=0",
     {"FrameFilHorBDInspector", "IDInspector", "Inspector", "tblInspector", "Inspector",
      "INSPECTOR: ", "p.Inspector"},
     {"FrameFilHorMulBDInspector", "IDInspector", "Inspector", "tblInspector", "Inspectores",
      "INSPECTORES: ", "p.Inspector"},
     {kSubagentes, kCobradores, companias("COMPAÑÍA/S: "), kTomadores},
     kProveedores,
     true,
     false,
     true,
     "Vigor/Suspend.",
     "Inspector",
     "IDInspector",
     "TOTAL INSPECTOR",
     "Informe &separado por inspector"},
};

// For texts with accents, which the source holds in UTF-8. Read as Latin-1, the ñ of "Compañía"
// would come out as two wrong characters. Plain table, column and object names go through
// fromLatin1 instead.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The select with its joins; the insurer window reads the holder's contact data and the
// policy's amounts as well.
QString sentencia(F familia)
{
    // Only the insurer window differs: it adds columns to the select and, further down, two joins
    // that those columns need. Both parts depend on this flag and have to stay in step, or the
    // select would name an alias that was not joined.
    const bool cia = familia == F::Compania;
    // The pieces are joined with line breaks at the end. The common columns finish without a
    // comma, so the insurer's block begins with one. The mandate's Nif is renamed TitularNif in
    // that window, where the holder's Nif is read as well under TomadorNif.
    QStringList s;
    // Every join reaches one row by its key: each policy is one row without DISTINCT (which
    // would sort every column to find none to drop).
    s << "SELECT p.Codigo, p.Compania as IDCompania, p.Poliza, p.FecAlta, p.FecBaja, "
         "p.Sit, pat.MatRef, pat.Patrimonio, p.Clase,"
      << "p.Ramo as IDProducto, p.Tomador as IDTomador, p.Subagente as IDSubagente, p.Cobrador "
         "as IDCobrador, p.Proveedor as IDProveedor, p.Inspector as IDInspector,"
      << "p.CobCia, p.CobBan, p.ForPago, p.MotivoAnula, p.EfeRecibo, p.VtoRecibo, p.FecFlo, "
         "p.FecCargo, p.FecPro, p.VtoPoliza,"
      << "pat.IDUsoPatrimonio as IDUsoRiesgo, pat.IDClasePatrimonio as IDClaseRiesgo, pat.Via, "
         "pat.Direccion, pat.Postal, pat.IDPoblacion, pat.IDProvincia,"
      << "cli.Cliente as Tomador, cli.Profesion as IDProfesion, prd.Ramo as Producto, prd.Tipo, "
         "ram.Codigo as IDRamo, ram.Grupo as Ramo,"
      << "cia.Compania, Proveedo.Proveedor, sub.Subagente, cob.Subagente as Cobrador, "
         "ins.Inspector, usr.Uso as UsoRiesgo, clr.Clase as ClaseRiesgo,"
      << "pob.Poblacion, prv.Provincia, prf.Profesion,"
      << "man.IDClienteMandato, man.IDTipoMandato, man.IDTipoPago, en.Nombre as Banco, man.Pdc, "
         "man.Entidad, man.Sucursal, man.DigitoControl, man.Cuenta, man.Titular, " +
             QString::fromLatin1(cia ? "man.Nif as TitularNif" : "man.Nif");
    if (cia)
        s << ", pat.IDPais, cli.Nif as TomadorNif, cli.Marca as TomadorMarca, cli.Persona as "
             "TomadorContacto, cli.Via as TomadorVia, cli.Direccion as TomadorDireccion,"
          << "cli.Postal as TomadorPostal, clipob.Poblacion as TomadorPoblacion, "
             "cliprv.Provincia as TomadorProvincia, cli.Telefono1 as TomadorTelefono,"
          << "cli.Movil as TomadorMovil, cli.Email as TomadorCorreo, cli.FechaNac as "
             "TomadorNacimiento, cli.FechaCar as TomadorCarnet,"
          << "p.Prima, p.Bonifica, p.Consorcio, p.Impuesto, p.RecExt, p.Total, p.PrimaAnual, "
             "p.BonificaAnual, p.ConsorcioAnual, p.ImpuestoAnual, p.RecExtAnual, p.TotalAnual";
    // The names shift between tables and result: the table Ramo gives the Producto column, and
    // Grupo gives the Ramo column. Subagent is joined twice, as sub for the policy's sub-agent and
    // as cob for its collector. The outer joins keep a policy whose holder, mandate or inspector
    // is not found; an inner join would drop it from the report and from the totals.
    s << "FROM Poliza p"
      << "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio"
      << "LEFT OUTER JOIN Compania cia ON cia.Codigo=p.Compania"
      << "LEFT OUTER JOIN Ramo prd ON prd.Codigo=p.Ramo"
      << "LEFT OUTER JOIN Grupo ram ON ram.Codigo=prd.Grupo"
      << "LEFT OUTER JOIN Cliente cli ON cli.Codigo=p.Tomador"
      << "LEFT OUTER JOIN Proveedo ON Proveedo.Codigo=p.Proveedor"
      << "LEFT OUTER JOIN Subagent sub ON sub.Codigo=p.Subagente"
      << "LEFT OUTER JOIN Subagent cob ON cob.Codigo=p.Cobrador"
      << "LEFT OUTER JOIN tblInspector ins ON ins.IDInspector=p.Inspector"
      << "LEFT OUTER JOIN UsoRie usr ON usr.Codigo=pat.IDUsoPatrimonio"
      << "LEFT OUTER JOIN ClaRie clr ON clr.Codigo=pat.IDClasePatrimonio"
      << "LEFT OUTER JOIN Poblacio pob ON pob.Codigo=pat.IDPoblacion"
      << "LEFT OUTER JOIN Provinci prv ON prv.Codigo=pat.IDProvincia"
      << "LEFT OUTER JOIN Profesio prf ON prf.Codigo=cli.Profesion"
      << "LEFT OUTER JOIN CliMan man ON man.IDClienteMandato=p.IDClienteMandato"
      << "LEFT OUTER JOIN Entidad en ON en.Entidad=man.Entidad";
    // clipob and cliprv give the holder's own town and province. The aliases pob and prv above
    // already serve the address of the insured risk, which can be another place.
    if (cia)
        s << "LEFT OUTER JOIN Poblacio clipob ON clipob.Codigo=cli.Poblacion"
          << "LEFT OUTER JOIN Provinci cliprv ON cliprv.Codigo=cli.Provincia";
    return s.join(QLatin1Char('\n'));
}

// The columns in the order of the grid, by their names in the result. Estado, EstadoDia, NuloBaja,
// MotivoAnulaNombre, Cobrado and FormaPagoNombre are calculated, so they have to match the
// declaration in declaracion and the names in calcula. The column titled "Cobrador" is Cobrado,
// which can also say that the insurer or the bank collects.
QList<ui::GridColumn> columnas(F familia)
{
    const auto c = [](const char *campo, const char *titulo = nullptr) {
        return ColumnaInforme(campo, titulo);
    };
    const bool cia = familia == F::Compania;
    QList<ui::GridColumn> out = {c("Codigo", "Nº Propuesta"),
                                 c("Poliza", "Nº Póliza Cía."),
                                 c("Tomador"),
                                 c("MatRef", "Mat./Ref."),
                                 c("Patrimonio", "Riesgo asegurado"),
                                 c("Compania"),
                                 c("FecAlta", "F. alta"),
                                 c("Estado"),
                                 c("EstadoDia", "Transcurrido"),
                                 c("FecBaja", "F. baja"),
                                 c("NuloBaja", "Nulo/Baja"),
                                 c("MotivoAnulaNombre", "Motivo anulación"),
                                 c("Subagente"),
                                 c("Cobrado", "Cobrador"),
                                 c("Inspector"),
                                 c("Producto"),
                                 c("Tipo"),
                                 c("Ramo"),
                                 c("FormaPagoNombre", "Forma de pago"),
                                 c("EfeRecibo", "Efecto rbo."),
                                 c("VtoRecibo", "Vto. rbo."),
                                 c("Proveedor"),
                                 c("Via"),
                                 c("Direccion", "Dirección"),
                                 c("Postal", "C. postal"),
                                 c("Poblacion", "Población"),
                                 c("Provincia"),
                                 c("ClaseRiesgo", "Clase riesgo"),
                                 c("UsoRiesgo", "Uso riesgo")};
    // These fields exist only in the insurer's select, so the test has to match the one in
    // sentencia. Profesion is read for every family and changes only its title here.
    if (cia)
        out << c("TomadorNif", "Tomador: Nif") << c("TomadorMarca", "Tomador: Marca")
            << c("TomadorContacto", "Tomador: Contacto")
            << c("Profesion", "Tomador: Profesión o actividad")
            << c("TomadorTelefono", "Tomador: Telefono 1") << c("TomadorMovil", "Tomador: Móvil")
            << c("TomadorCorreo", "Tomador: Correo electrónico") << c("TomadorVia", "Tomador: Via")
            << c("TomadorDireccion", "Tomador: Dirección")
            << c("TomadorPostal", "Tomador: Código postal")
            << c("TomadorPoblacion", "Tomador: Población")
            << c("TomadorProvincia", "Tomador: Provincia")
            << c("TomadorNacimiento", "Tomador: Fecha nacimiento")
            << c("TomadorCarnet", "Tomador: Fecha carnet");
    else
        out << c("Profesion", "Profesión o actividad");
    out << c("IDClienteMandato", "Mandato: Nº") << c("IDTipoMandato", "Mandato: Tipo")
        << c("IDTipoPago", "Mandato: Pago") << c("Pdc", cia ? "Mandato: IBAN" : "Mandato: Iban")
        << c("Entidad", "Mandato: Entidad");
    // The provider window goes without this column, although its select reads the field like the
    // others.
    if (familia != F::Proveedor)
        out << c("Sucursal", "Mandato: Sucursal");
    out << c("DigitoControl", cia                       ? "Mandato: Dígito control"
                              : familia == F::Inspector ? "Mantado: Dógito de control"
                                                        : "Mandato: Dígito de control")
        << c("Cuenta", "Mandato: Cuenta") << c("Banco", cia ? "Banco" : "Mandato: Banco")
        << c("Titular", "Mandato: Titular");
    if (cia)
        out << c("TitularNif", "Mandato: Nif") << c("Prima", "Período: Prima")
            << c("Bonifica", "Período: Bonificación") << c("Impuesto", "Período: Impuestos")
            << c("RecExt", "Período: IPS") << c("Consorcio", "Período: Consorcio")
            << c("Total", "Período: Total") << c("PrimaAnual", "Anual: Prima")
            << c("BonificaAnual", "Anual: Bonificación") << c("ImpuestoAnual", "Anual: Impuestos")
            << c("RecExtAnual", "Anual: IPS") << c("ConsorcioAnual", "Anual: Consorcio");
    return out;
}

// Uses the frame's name, its key and name columns, the table and the caption. The legend and the
// restricted column are left to the code that adds the criterion, which is why some frames below
// are declared with those two empty.
TFrameFilHorMulBD *multiple(const MultiPolInforme &m)
{
    return TFormInformeCriterios::CreaMultiple(m.objeto, QString::fromLatin1(m.campoCodigo),
                                               QString::fromLatin1(m.campoNombre),
                                               QString::fromLatin1(m.tabla), u(m.caption));
}

const auto fecha = &TFormInformeCriterios::CreaFecha;
const auto combo = [](QWidget *&caja, const char *nombre, const QString &etiqueta,
                      const QStringList &items) {
    return TFormInformeCriterios::CreaCombo(caja, nombre, etiqueta, items, 150);
};

// The order is part of the logic: the months follow ten fixed entries in the cycle combo, and
// criterioCiclo works out the month number from the index.
const QStringList kMeses = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                            "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

} // namespace

// A plain search through the table. The reference points into a static array, so it stays valid
// for the whole run. A family without an entry falls back to the first one, the sub-agent window.
const MiembroPolInforme &MiembroPol(FamiliaPolInforme familia)
{
    for (const MiembroPolInforme &m : kMiembros)
        if (m.familia == familia)
            return m;
    return kMiembros[0];
}

// ---- the window ---------------------------------------------------------------------------

TFormPolInforme::TFormPolInforme(FamiliaPolInforme familia, QWidget *owner)
    : TFormInformeCriterios(owner), m_miembro(MiembroPol(familia))
{
    // The criteria and actions are created before Construye gets the declaration. The three
    // handlers called after it set the starting state by hand, because a combo that stays on its
    // first item sends no change signal: the claim frames begin disabled, the year hidden and the
    // role labels set.
    creaCriterios();
    creaAcciones();
    Construye(declaracion());
    ComboBoxSinChange();
    ComboBoxVtoCicloChange();
    // The combo exists only in the sub-agent window; in the others the pointer stays null, and the
    // code that reads the mode tests it.
    if (ComboBoxSubCob)
        ComboBoxSubCobChange();

    const bool pro = familia == F::Proveedor;
    ActionOrdenar->setToolTip(familia == F::Subagente
                                  ? QStringLiteral("Ordenar resultados por columna")
                                  : QStringLiteral("Ordenador resultados con esta columna"));
    if (pro) {
        // The provider window opens its menu only through "&Más ->".
        DBGridMas->setContextMenuPolicy(Qt::NoContextMenu);
        DBGridMas->setToolTip(QString());
    }
    // When "Actuali&zar" shows: the sub-agent window never, the provider window on entering
    // the results (entering the criteria closes them), the others as the result opens.
    auto abre = Mas().AfterOpen;
    // Keeps the handler that was there and calls it first, so this adds to the shared work instead
    // of replacing it. formatos follows on each opening, since it works on the fields of the
    // opened result.
    Mas().AfterOpen = [this, abre, familia](db::Dataset &ds) {
        abre(ds);
        formatos();
        // True when the button may keep the "Actuali&zar" it has at this point. For the provider
        // family that is only when the results page, index 1, is already in front, as on a second
        // reading; otherwise the text goes back to "Anali&zar" until the page changes.
        const bool actualiza = familia != F::Subagente &&
                               (familia != F::Proveedor || PageControl->currentIndex() == 1);
        if (!actualiza) {
            ActionAnalizar->setText(QStringLiteral("Anali&zar"));
            ActionAnalizar->setToolTip(
                QStringLiteral("Procesar informe con las condiciones fijadas"));
        }
    };
    // Going back to the criteria closes the result. On entering the other page the button changes
    // only if a result is open, so moving there without one leaves "Anali&zar" in place.
    if (pro)
        connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
            if (i == 0) {
                Mas().Close();
            } else if (Mas().Active()) {
                ActionAnalizar->setText(QStringLiteral("Actuali&zar"));
                ActionAnalizar->setToolTip(QStringLiteral("Releer datos para el informe actual"));
            }
        });
}

// Creates the controls, lays them out in pairs, lists how to clear them and adds the criteria in
// the order they are read. The functions stored here run long after this method has returned, so
// they capture this, pointers or copies, never a reference to a local.
void TFormPolInforme::creaCriterios()
{
    const MiembroPolInforme &m = m_miembro;
    const bool sub = m.familia == F::Subagente;
    const bool min = m.leyendasMinusculas;
    // Picks one of two spellings of a legend, capitals or lower case, as the member asks. It holds
    // its flag by value, so it can be copied into a criterion that runs later.
    auto ley = [min](const char *mayus, const char *minus) { return u(min ? minus : mayus); };

    FrameFilHorBD = new TFrameFilHorBD;
    FrameFilHorBD->setObjectName(QString::fromLatin1(m.registro.objeto));
    FrameFilHorBD->Configura(QString::fromLatin1(m.registro.campoCodigo),
                             QString::fromLatin1(m.registro.campoNombre),
                             QString::fromLatin1(m.registro.tabla), u(m.registro.caption));
    FrameFilHorMulBDCentro = multiple(m.centro);
    FrameMultiSelTipRamProducto = new TFrameMultiSelTipRamProducto;
    FrameFilHorFechaAlta = fecha("FrameFilHorFechaAlta", QStringLiteral("Fecha de alta"));
    FrameFilHorFechaBaja = fecha("FrameFilHorFechaBaja", QStringLiteral("Fecha de baja"));
    FrameFilHorEstPoliza = new TFrameFilHorEstPoliza;
    FrameFilHorEstPoliza->Limpia();
    FrameFilHorForCobro = new TFrameFilHorForCobro;
    FrameFilHorForCobro->Limpia();
    FrameFilHorFechaEfectoRecibo =
        fecha("FrameFilHorFechaEfectoRecibo", QStringLiteral("Efecto recibo"));
    FrameFilHorFechaVtoRecibo = fecha("FrameFilHorFechaVtoRecibo", QStringLiteral("Vto. recibo"));
    // FramesTrasVtoRbo keeps the order of m.trasVtoRbo. The layout and the criteria below both
    // rely on equal indexes in the two lists.
    for (const MultiPolInforme &t : m.trasVtoRbo)
        FramesTrasVtoRbo << multiple(t);
    FrameFilHorPerPago = new TFrameFilHorPerPago;
    FrameFilHorFechaCargo = fecha("FrameFilHorFechaCargo", QStringLiteral("Fecha de cargo"));
    FrameFilHorFechaPropuesta =
        fecha("FrameFilHorFechaPropuesta", QStringLiteral("Fecha propuesta"));
    FrameFilHorMulBDTrasPropuesta = multiple(m.trasPropuesta);
    FrameMultiSelPobProvincia = new TFrameMultiSelPobProvincia;
    // This frame and the two for risk class and use leave the legend and column empty, because
    // multiple does not read them and their criteria are written out further down.
    FrameFilHorMulBDBanco = multiple(
        {"FrameFilHorMulBDBanco", "Entidad", "Nombre", "Entidad", "Entidades bancarias", "", ""});
    FrameFilHorMulBDClaRiesgo = multiple(
        {"FrameFilHorMulBDClaRiesgo", "Codigo", "Clase", "ClaRie", "Clases de riesgo", "", ""});
    FrameFilHorMulBDUsoRiesgo = multiple(
        {"FrameFilHorMulBDUsoRiesgo", "Codigo", "Uso", "UsoRie", "Usos de riesgo", "", ""});
    FrameFilHorValEnteroPropuesta = new TFrameFilHorValEntero;
    FrameFilHorValEnteroPropuesta->setObjectName(QStringLiteral("FrameFilHorValEnteroPropuesta"));
    FrameFilHorValEnteroPropuesta->LabelMas->setText(QStringLiteral("Nº propuesta"));
    FrameFilHorFechaVtoPoliza =
        fecha("FrameFilHorFechaVtoPoliza", QStringLiteral("Fecha vto. póliza"));
    FrameFilHorSinEstado = new TFrameFilHorSinEstado;
    FrameFilHorSinEstado->Limpia();
    FrameFilHorFechaAltaSiniestro =
        fecha("FrameFilHorFechaAltaSiniestro", QStringLiteral("Fecha alta siniestro"));
    FrameFilHorFechaBajaSiniestro =
        fecha("FrameFilHorFechaBajaSiniestro", QStringLiteral("Fecha baja siniestro"));

    QWidget *cajaCiclo = nullptr, *cajaProd = nullptr, *cajaAvi = nullptr, *cajaPolPro = nullptr,
            *cajaVin = nullptr, *cajaAnula = nullptr, *cajaMot = nullptr, *cajaSin = nullptr;
    // criterioCiclo depends on these positions: 0 no condition, 1 to 3 months, 4 to 6 days, 7 to 9
    // weeks, and from 10 the months by name. An entry added before the months moves the limit of
    // 10 that is tested in three other methods.
    QStringList ciclo = {
        "Todos", "Este mes", "Mes siguiente", "Mes anterior",     "Hoy",
        "Ayer",  "Mañana",   "Esta semana",   "Semana siguiente", "Semana anterior"};
    ciclo << kMeses;
    ComboBoxVtoCiclo = combo(cajaCiclo, "ComboBoxVtoCiclo", QStringLiteral("Vto ciclo"), ciclo);
    ComboBoxVtoCiclo->setMaxVisibleItems(16);
    MaskEditCicloAnual = new QLineEdit;
    MaskEditCicloAnual->setObjectName(QStringLiteral("MaskEditCicloAnual"));
    // In a Qt mask the 0 permits a digit without requiring it, so the field may be left empty or
    // half filled. That is why AntesDeAnalizar checks the length before the year is used.
    MaskEditCicloAnual->setInputMask(QStringLiteral("0000;_"));
    ui::fitToMask(MaskEditCicloAnual);
    MaskEditCicloAnual->setText(QString::number(QDate::currentDate().year()));
    // The cast is unchecked: it holds as long as CreaCombo gives its box a QHBoxLayout. The year
    // then sits beside the combo and travels with the box when it is placed.
    static_cast<QHBoxLayout *>(cajaCiclo->layout())->addWidget(MaskEditCicloAnual);
    connect(ComboBoxVtoCiclo, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxVtoCicloChange(); });
    ComboBoxProduccion = combo(cajaProd, "ComboBoxProduccion", QStringLiteral("Producción"),
                               {"Todas", "Nuevas pólizas", "Reemplazos"});
    ComboBoxAviCob =
        combo(cajaAvi, "ComboBoxAviCob", QStringLiteral("Aviso de cobro"), {"Todos", "Si", "No"});
    // Left null when the member does not ask for it, and its box with it. The later uses are
    // written for that: the pair takes a null right half, and the clearing and the criterion test
    // the pointer.
    if (m.polPro)
        ComboBoxPolPro = combo(cajaPolPro, "ComboBoxPolPro", QStringLiteral("Pólizas de proveedor"),
                               {"Todos", "Sólo con proveedor", "Sólo sin proveedor"});
    ComboBoxVin = combo(cajaVin, "ComboBoxVin", QStringLiteral("Vínculos"),
                        {"Todos", "Con vínculo", "Sin vínculo"});
    ComboBoxAnula = combo(cajaAnula, "ComboBoxAnula", QStringLiteral("Anulaciones"),
                          {"Todas", "Nulos/Reemplazos", "Bajas"});
    ComboBoxMotivoAnula = combo(cajaMot, "ComboBoxMotivoAnula", QStringLiteral("Motivo anulación"),
                                {"Todos", "Impago", "Venta/Cese riesgo", "Orden cliente",
                                 "Competencia", "Siniestralidad", "Otros"});
    ComboBoxSin = combo(cajaSin, "ComboBoxSin", QStringLiteral("Siniestros"),
                        {"Todos", "Con siniestro/s", "Sin siniestro/s"});
    connect(ComboBoxSin, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSinChange(); });
    if (sub) {
        QWidget *cajaModo = nullptr;
        // The order of the items has to agree with PolModoSubagente and PolModoCobrador, as the
        // index is compared with them directly. The third item is whatever is neither of the two.
        // The same index also picks legends, labels and the text of the sending dialog.
        ComboBoxSubCob =
            combo(cajaModo, "ComboBoxSubCob", QStringLiteral("Colaborador actuando como"),
                  {"Sub/Agente", "Cobrador", "Sub/Agente y cobrador"});
        connect(ComboBoxSubCob, &QComboBox::currentIndexChanged, this,
                [this] { ComboBoxSubCobChange(); });
        AgregaPar(cajaModo, nullptr);
    }

    // The criteria page, in pairs.
    AgregaPar(FrameFilHorBD, FrameFilHorMulBDCentro);
    AgregaPar(FrameMultiSelTipRamProducto, FrameFilHorEstPoliza);
    AgregaPar(FrameFilHorFechaAlta, FrameFilHorFechaBaja);
    AgregaPar(FrameFilHorForCobro, FrameFilHorPerPago);
    AgregaPar(FrameFilHorFechaEfectoRecibo, FrameFilHorFechaVtoRecibo);
    // Indexes 0 to 3 are read without a check, so each entry of kMiembros has to go on giving four
    // frames.
    AgregaPar(FramesTrasVtoRbo[0], FramesTrasVtoRbo[1]);
    AgregaPar(FramesTrasVtoRbo[2], FramesTrasVtoRbo[3]);
    AgregaPar(cajaVin, cajaAvi);
    AgregaPar(cajaProd, cajaPolPro);
    AgregaPar(cajaAnula, cajaMot);
    AgregaPar(FrameFilHorFechaCargo, FrameFilHorFechaPropuesta);
    AgregaPar(FrameFilHorMulBDTrasPropuesta, FrameMultiSelPobProvincia);
    AgregaPar(FrameFilHorMulBDBanco, FrameFilHorMulBDClaRiesgo);
    AgregaPar(FrameFilHorMulBDUsoRiesgo, FrameFilHorValEnteroPropuesta);
    AgregaPar(FrameFilHorFechaVtoPoliza, cajaCiclo);
    AgregaPar(cajaSin, FrameFilHorSinEstado);
    AgregaPar(FrameFilHorFechaAltaSiniestro, FrameFilHorFechaBajaSiniestro);

    // Clearing, as "&Nuevo" does; the sub-agent mode stays.
    Limpiezas << [this] { FrameFilHorBD->Limpia(); };
    // The frames share the base class TFrameMultiSel, so one loop covers them, together with the
    // four that depend on the family. A frame left out of this list would keep its selection after
    // "&Nuevo" and go on restricting the next report.
    QList<TFrameMultiSel *> multiples = {FrameFilHorMulBDCentro,        FrameMultiSelTipRamProducto,
                                         FrameFilHorMulBDTrasPropuesta, FrameMultiSelPobProvincia,
                                         FrameFilHorMulBDBanco,         FrameFilHorMulBDClaRiesgo,
                                         FrameFilHorMulBDUsoRiesgo};
    for (TFrameFilHorMulBD *f : FramesTrasVtoRbo)
        multiples << f;
    for (TFrameMultiSel *f : multiples)
        Limpiezas << [f] { f->Limpia(); };
    for (TFrameFilHorCombo *c : std::initializer_list<TFrameFilHorCombo *>{
             FrameFilHorEstPoliza, FrameFilHorForCobro, FrameFilHorPerPago, FrameFilHorSinEstado})
        Limpiezas << [c] { c->Limpia(); };
    for (TFrameFilHorFecha *f :
         {FrameFilHorFechaAlta, FrameFilHorFechaBaja, FrameFilHorFechaEfectoRecibo,
          FrameFilHorFechaVtoRecibo, FrameFilHorFechaCargo, FrameFilHorFechaPropuesta,
          FrameFilHorFechaVtoPoliza, FrameFilHorFechaAltaSiniestro, FrameFilHorFechaBajaSiniestro})
        Limpiezas << [f] { f->Limpia(); };
    Limpiezas << [this] { FrameFilHorValEnteroPropuesta->Limpia(); };
    // The list may hold a null ComboBoxPolPro, hence the test before the function is stored. Index
    // 0 is the entry without a condition in each of these combos.
    for (QComboBox *c : {ComboBoxVin, ComboBoxAviCob, ComboBoxProduccion, ComboBoxAnula,
                         ComboBoxMotivoAnula, ComboBoxPolPro, ComboBoxVtoCiclo, ComboBoxSin})
        if (c)
            Limpiezas << [c] { c->setCurrentIndex(0); };
    // The year is worked out when the clearing runs, not when the window opens, so a window left
    // open over New Year gets the new year.
    Limpiezas <<
        [this] { MaskEditCicloAnual->setText(QString::number(QDate::currentDate().year())); };

    // ---- the criteria, in the order they are read ----
    auto modo = [this] { return ComboBoxSubCob ? ComboBoxSubCob->currentIndex() : 0; };
    // Only this window restricts by a role chosen at run time; the others name a fixed column in
    // kMiembros, handled in the else branch.
    if (sub) {
        AgregaCriterio([this, modo](ConsultaCriterios &c) {
            if (FrameFilHorBD->Codigo.isEmpty())
                return;
            const int md = modo();
            c.leyenda(QStringList{QStringLiteral("SUB/AGENTE: "), QStringLiteral("COBRADOR: "),
                                  QStringLiteral("SUB/AGENTE Y COBRADOR: ")}[md] +
                      FrameFilHorBD->Texto);
            // The code is bound as a value and not written into the text. For the double role the
            // same code is bound twice, once for each column.
            const QVariant v = FrameFilHorBD->Codigo.toLongLong();
            if (md == PolModoSubagente)
                c.condicion(QStringLiteral(" AND p.Subagente=") + c.valor(v));
            else if (md == PolModoCobrador)
                c.condicion(QStringLiteral(" AND p.Cobrador=") + c.valor(v));
            else {
                // Placeholders numbered in the order they are written.
                const QString sub = c.valor(v);
                c.condicion(QStringLiteral(" AND (p.Subagente=") + sub +
                            QStringLiteral(" OR p.Cobrador=") + c.valor(v) + QLatin1Char(')'));
            }
        });
        // The several-record frame restricts the role its label names.
        AgregaCriterio([this, modo](ConsultaCriterios &c) {
            const QVariantList codigos = Criterio::CodigosDe(FrameFilHorMulBDCentro);
            if (codigos.isEmpty())
                return;
            const int md = modo();
            c.leyenda(QStringList{QStringLiteral("SUB/AGENTE/S: "), QStringLiteral("COBRADOR/ES: "),
                                  QStringLiteral("SUB/AGENTE/S Y COBRADOR/ES: ")}[md] +
                      FrameFilHorMulBDCentro->Textos);
            if (md == PolModoSubagente)
                c.condicion(QStringLiteral(" AND p.Subagente IN (") + c.lista(codigos) +
                            QLatin1Char(')'));
            else if (md == PolModoCobrador)
                c.condicion(QStringLiteral(" AND p.Cobrador IN (") + c.lista(codigos) +
                            QLatin1Char(')'));
            else {
                // The first list is kept in a variable because C++ does not fix which operand of +
                // is evaluated first. With both calls in one expression the second list could take
                // its numbers before the first, and the placeholders would no longer follow the
                // text.
                const QString sub = c.lista(codigos);
                c.condicion(QStringLiteral(" AND (p.Subagente IN (") + sub +
                            QStringLiteral(") OR p.Cobrador IN (") + c.lista(codigos) +
                            QStringLiteral("))"));
            }
        });
    } else {
        AgregaCriterio(Criterio::Registro(FrameFilHorBD, u(m.registro.leyenda),
                                          QString::fromLatin1(m.registro.columna)));
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBDCentro, u(m.centro.leyenda),
                                           QString::fromLatin1(m.centro.columna)));
    }
    AgregaCriterio(Criterio::TipRamProducto(FrameMultiSelTipRamProducto, QStringLiteral("p.Ramo")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaAlta, QStringLiteral("F. ALTA: "),
                                    QStringLiteral("p.FecAlta")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaBaja, QStringLiteral("F. BAJA: "),
                                    QStringLiteral("p.FecBaja")));
    AgregaCriterio(Criterio::Codigos(FrameFilHorEstPoliza, QStringLiteral("ESTADO: "),
                                     QStringLiteral("p.Sit")));
    AgregaCriterio(Criterio::FormaCobro(FrameFilHorForCobro, QStringLiteral("p")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaEfectoRecibo, QStringLiteral("EFECTO RBO.: "),
                                    QStringLiteral("p.EfeRecibo")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaVtoRecibo, QStringLiteral("VTO. RBO.: "),
                                    QStringLiteral("p.VtoRecibo")));
    // Pairs each frame with the declaration at the same index, so legend and column come from the
    // entry that also created the frame.
    for (int i = 0; i < FramesTrasVtoRbo.size(); ++i)
        AgregaCriterio(Criterio::Registros(FramesTrasVtoRbo[i], u(m.trasVtoRbo[i].leyenda),
                                           QString::fromLatin1(m.trasVtoRbo[i].columna)));
    // A link or claim without a policy must not empty a NOT IN.
    AgregaCriterio(Criterio::Opciones(
        ComboBoxVin,
        {QString(), ley("Pólizas vinculadas", "PÓLIZAS VINCULADAS"),
         ley("Pólizas sin vincular", "PÓLIZAS SIN VINCULAR")},
        {QString(), QStringLiteral(" AND p.Codigo IN (SELECT Poliza FROM PolVinD)"),
         QStringLiteral(" AND p.Codigo not IN (SELECT Poliza FROM PolVinD WHERE Poliza IS NOT "
                        "NULL)")}));
    // The two values are written into the SQL as the literals that the database layer gives for a
    // boolean, rather than being fixed here as 1 and 0.
    const QString si = db::sql::boolLiteral(true), no = db::sql::boolLiteral(false);
    AgregaCriterio(Criterio::Opciones(ComboBoxAviCob,
                                      {QString(), QStringLiteral("Pólizas con aviso de cobro"),
                                       QStringLiteral("Pólizas sin aviso de cobro")},
                                      {QString(), QStringLiteral(" AND p.AviCobro=") + si,
                                       QStringLiteral(" AND p.AviCobro=") + no}));
    // ReeA holds 0 for new business and a positive number for a replacement; the test is on the
    // policy itself and needs no join.
    AgregaCriterio(Criterio::Opciones(
        ComboBoxProduccion,
        {QString(), QStringLiteral("Producción: Nuevas pólizas"),
         QStringLiteral("Producción: Reemplazos")},
        {QString(), QStringLiteral(" AND p.ReeA=0"), QStringLiteral(" AND p.ReeA>0")}));
    // Reason 1 is a null or replaced policy and anything above 1 is a cancellation. The same limit
    // appears in calcula, in calculoSql and in the totals "Nulos" and "Bajas", so a change to it
    // has to reach all of them.
    AgregaCriterio(Criterio::Opciones(ComboBoxAnula,
                                      {QString(), QStringLiteral("Anulaciones: Nulos/Reemplazos"),
                                       QStringLiteral("Anulaciones: Bajas")},
                                      {QString(), QStringLiteral(" AND p.MotivoAnula=1"),
                                       QStringLiteral(" AND p.MotivoAnula>1")}));
    AgregaCriterio(Criterio::MotivoAnula(ComboBoxMotivoAnula, QStringLiteral("p.MotivoAnula")));
    if (ComboBoxPolPro)
        AgregaCriterio(Criterio::Opciones(ComboBoxPolPro,
                                          {QString(), QStringLiteral("Pólizas con proveedor"),
                                           QStringLiteral("Pólizas sin proveedor")},
                                          {QString(), QStringLiteral(" AND p.Proveedor>0"),
                                           QStringLiteral(" AND p.Proveedor<1")}));
    AgregaCriterio(Criterio::Codigos(FrameFilHorPerPago,
                                     ley("PERÍODO DE PAGO: ", "Período de pago: "),
                                     QStringLiteral("p.ForPago")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaCargo, ley("F. CARGO: ", "F. cargo: "),
                                    QStringLiteral("p.FecCargo")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaPropuesta,
                                    ley("F. PROPUESTA: ", "F. propuesta: "),
                                    QStringLiteral("p.FecPro")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDTrasPropuesta, u(m.trasPropuesta.leyenda),
                                       QString::fromLatin1(m.trasPropuesta.columna)));
    AgregaCriterio(Criterio::PobProvincia(FrameMultiSelPobProvincia, QStringLiteral("p"),
                                          ley("POBLACIÓN/ES:", "Población/es:"),
                                          ley("PROVINCIA/S:", "Provincia/s:")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDBanco, ley("BANCO/S:", "Banco/s:"),
                                       QStringLiteral("p.Entidad")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDClaRiesgo,
                                       ley("CLASE/S DE RIESGO/S:", "Clase/s de riesgo/s:"),
                                       QStringLiteral("pat.IDClasePatrimonio")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDUsoRiesgo,
                                       ley("USO/S DE RIESGO/S:", "Uso/s de riesgo/s:"),
                                       QStringLiteral("pat.IDUsoPatrimonio")));
    AgregaCriterio(Criterio::Enteros(FrameFilHorValEnteroPropuesta,
                                     ley("Nº PROPUESTA:", "Nº propuesta:"),
                                     QStringLiteral("p.Codigo")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaVtoPoliza, ley("VTO. PÓLIZA:", "Vto. póliza:"),
                                    QStringLiteral("p.VtoPoliza")));
    AgregaCriterio([this](ConsultaCriterios &c) { criterioCiclo(c); });
    // In SQL, 7 NOT IN (3, NULL) is neither true nor false, and a WHERE drops the row. A single
    // claim with no policy would thus empty the option without claims, which is what IS NOT NULL
    // prevents. The IN of the other option needs no such guard.
    AgregaCriterio(Criterio::Opciones(
        ComboBoxSin,
        {QString(), QStringLiteral("Pólizas con siniestro"),
         QStringLiteral("Pólizas sin siniestro")},
        {QString(), QStringLiteral(" AND p.Codigo IN (SELECT Poliza FROM Siniestr)"),
         QStringLiteral(" AND p.Codigo NOT IN (SELECT Poliza FROM Siniestr WHERE Poliza IS NOT "
                        "NULL)")}));
    // The claim state and dates apply whatever "Siniestros" says.
    AgregaCriterio([this, ley](ConsultaCriterios &c) {
        const QVariantList s = Criterio::ValoresDe(FrameFilHorSinEstado);
        if (s.isEmpty())
            return;
        c.leyenda(ley("ESTADO SINIESTRO: ", "Estado siniestro: ") + FrameFilHorSinEstado->Texto);
        c.condicion(QStringLiteral(" AND p.Codigo IN (SELECT Poliza FROM Siniestr WHERE Sit IN (") +
                    c.lista(s) + QStringLiteral("))"));
    });
    // Makes one criterion for a pair of dates on a column of Siniestr. The legend depends on the
    // frame's text and the condition on the dates that can be read, so either may appear without
    // the other. The frame, the legend and the column are copied into the inner function because
    // the arguments are gone when it runs.
    auto fechasSiniestro = [this](TFrameFilHorFecha *f, const QString &leyenda,
                                  const QString &columna) {
        AgregaCriterio([f, leyenda, columna](ConsultaCriterios &c) {
            if (!f->Texto.isEmpty())
                c.leyenda(leyenda + f->Texto);
            const QDate de = Criterio::FechaDe(f->DeTexto), a = Criterio::FechaDe(f->ATexto);
            if (!de.isValid() && !a.isValid())
                return;
            // Codigo>=0 lets each limit be added with AND, whether one or both are given. The
            // lower limit is bound before the upper one, in the order of the text, and both limits
            // are included.
            QString sql = QStringLiteral(" AND p.Codigo IN (SELECT Poliza FROM Siniestr WHERE "
                                         "Codigo>=0");
            if (de.isValid())
                sql += QStringLiteral(" AND ") + columna + QStringLiteral(">=") + c.valor(de);
            if (a.isValid())
                sql += QStringLiteral(" AND ") + columna + QStringLiteral("<=") + c.valor(a);
            c.condicion(sql + QLatin1Char(')'));
        });
    };
    fechasSiniestro(FrameFilHorFechaAltaSiniestro, ley("F. ALTA SINIESTRO:", "F. alta siniestro:"),
                    QStringLiteral("FecAlta"));
    fechasSiniestro(FrameFilHorFechaBajaSiniestro, ley("F. BAJA SINIESTRO:", "F. baja siniestro:"),
                    QStringLiteral("FecBaja"));

    // Runs before the criteria are read and returns false if the year cannot be used. It also
    // takes the snapshot that the rows and the SQL share, so its last two assignments have to be
    // made on each successful pass.
    AntesDeAnalizar = [this] {
        // The year of a month's cycle needs its four digits; none typed is this year.
        if (ComboBoxVtoCiclo->currentIndex() >= 10) {
            const QString anio = MaskEditCicloAnual->text().trimmed();
            if (anio.isEmpty()) {
                MaskEditCicloAnual->setText(QString::number(QDate::currentDate().year()));
            } else if (anio.size() != 4) {
                ui::error(QStringLiteral("El año del vencimiento de ciclo debe tener cuatro "
                                         "cifras."),
                          this);
                MaskEditCicloAnual->setFocus();
                return false;
            }
        }
        // Copied so that changing the combo after the analysis does not alter the rows on screen:
        // calcula and calculoSql read this member and not the combo.
        m_modoLectura = ComboBoxSubCob ? ComboBoxSubCob->currentIndex() : 0;
        m_ahora = QDateTime::currentDateTime(); // the moment every row's days count to
        return true;
    };
}

// Adds the condition on the policy's cycle date. Month and day are compared with the chosen
// period, while the year has to be earlier than that period's, so a cycle that began within the
// same year does not appear. The placeholders are bound in the order in which the text is built.
void TFormPolInforme::criterioCiclo(ConsultaCriterios &c) const
{
    const int i = ComboBoxVtoCiclo->currentIndex();
    if (i <= 0)
        return;
    c.leyenda(QStringLiteral("Vto ciclo: ") + ComboBoxVtoCiclo->currentText());
    // Taking the day, the month and the year out of a date is written differently by each
    // database, so the expressions come from the dialect and are reused in the branches below.
    const db::Dialect d = DApp->Base().dialect();
    const QString campo = QStringLiteral("p.FechaCiclo");
    const QString dia = db::sql::day(d, campo), mes = db::sql::month(d, campo),
                  anio = db::sql::year(d, campo);
    // Each value is bound in the order it is written.
    auto cond = [&](const QString &expr, const char *op, int n) {
        c.condicion(QStringLiteral(" AND ") + expr + QString::fromLatin1(op) + c.valor(n));
    };
    // A valid HoyCiclo takes the place of today, so the periods can be worked out for a fixed day.
    const QDate hoy = HoyCiclo.isValid() ? HoyCiclo : QDate::currentDate();
    if (i >= 10) { // a month by its name, of years before the one typed
        const QString t = MaskEditCicloAnual->text().trimmed();
        // The months begin at index 10, so Marzo at 12 gives 12 - 9 = 3 and Diciembre at 21 gives
        // 12. Moving the list in creaCriterios changes this subtraction.
        cond(mes, " = ", i - 9);
        cond(anio, " < ", t.size() == 4 ? t.toInt() : hoy.year());
        return;
    }
    switch (i) {
    case 1:
    case 2:
    case 3: { // this, next or last month, the day clamped
        // addMonths keeps the day inside the new month: 31 January plus one month is the last day
        // of February, not a day in March. The year moves too: in December the next month is
        // January of the following year, so cycles of the current year then count as earlier.
        const QDate ref = hoy.addMonths(i == 1 ? 0 : i == 2 ? 1 : -1);
        cond(mes, " = ", ref.month());
        cond(anio, " < ", ref.year());
        return;
    }
    case 4:
    case 5:
    case 6: {
        // Entries 4, 5 and 6 are today, yesterday and tomorrow. Taking the three parts from the
        // moved date keeps the ends of months right: on the 1st, yesterday gives the last day of
        // the month before.
        const QDate ref = hoy.addDays(i == 4 ? 0 : i == 5 ? -1 : 1);
        cond(dia, " = ", ref.day());
        cond(mes, " = ", ref.month());
        cond(anio, " < ", ref.year());
        return;
    }
    default: { // weeks from Monday to Sunday
        const QDate ref = hoy.addDays(i == 7 ? 0 : i == 8 ? 7 : -7);
        // dayOfWeek goes from 1 for Monday to 7 for Sunday. A Wednesday gives 1 - 3 = -2 days and
        // so lands on Monday, and a Sunday goes back 6 days and stays in the week that it closes.
        const QDate lunes = ref.addDays(1 - ref.dayOfWeek()), domingo = lunes.addDays(6);
        // With the whole week in one month a range of days is enough: from Monday the 10th to
        // Sunday the 16th it is day >= 10 and day <= 16. The month and the year can be taken from
        // any day of that week.
        if (lunes.month() == domingo.month()) {
            cond(dia, " >= ", lunes.day());
            cond(dia, " <= ", domingo.day());
            cond(mes, " = ", ref.month());
            cond(anio, " < ", ref.year());
            return;
        }
        // A week across two months (or years) takes each month's days in its own year.
        QString t = QStringLiteral(" AND ((");
        // From Monday 28 April to Sunday 4 May this builds month 4 from day 28 or month 5 up to
        // day 4; a single range from 28 to 4 would match nothing. From December to January the two
        // halves also compare with different years. Each statement binds one value, which keeps
        // the placeholders in the order of the text.
        t += mes + QStringLiteral(" = ") + c.valor(lunes.month());
        t += QStringLiteral(" AND ") + dia + QStringLiteral(" >= ") + c.valor(lunes.day());
        t += QStringLiteral(" AND ") + anio + QStringLiteral(" < ") + c.valor(lunes.year());
        t += QStringLiteral(") OR (") + mes + QStringLiteral(" = ") + c.valor(domingo.month());
        t += QStringLiteral(" AND ") + dia + QStringLiteral(" <= ") + c.valor(domingo.day());
        t += QStringLiteral(" AND ") + anio + QStringLiteral(" < ") + c.valor(domingo.year());
        c.condicion(t + QStringLiteral("))"));
        return;
    }
    }
}

// The frames are enabled only when an option other than the first is chosen. Disabling changes the
// look and not the criteria, which read the frames without asking whether they are enabled.
void TFormPolInforme::ComboBoxSinChange()
{
    const bool todos = ComboBoxSin->currentIndex() <= 0;
    // Disabled, they keep what was chosen in them.
    for (QWidget *w : std::initializer_list<QWidget *>{
             FrameFilHorSinEstado, FrameFilHorFechaAltaSiniestro, FrameFilHorFechaBajaSiniestro})
        w->setEnabled(!todos);
}

// The year matters only for the months by name; the other periods take theirs from the current
// day.
void TFormPolInforme::ComboBoxVtoCicloChange()
{
    MaskEditCicloAnual->setVisible(ComboBoxVtoCiclo->currentIndex() >= 10);
}

// Renames the single and the multiple frame after the chosen role, so that each label says which
// column its criterion will restrict. It returns at once in the windows without the combo, and an
// index outside 0 to 2, such as -1 for no selection, leaves the labels as they are.
void TFormPolInforme::ComboBoxSubCobChange()
{
    if (!ComboBoxSubCob)
        return;
    const int m = ComboBoxSubCob->currentIndex();
    static const char *uno[] = {"Sub/Agente", "Cobrador", "Sub/Agente y cobrador"};
    static const char *varios[] = {"Sub/Agente/s", "Cobrador/es", "Sub/Agente/s y cobrador/es"};
    if (m < 0 || m > 2)
        return;
    FrameFilHorBD->LabelEti->setText(u(uno[m]));
    FrameFilHorMulBDCentro->LabelEti->setText(u(varios[m]));
}

// Fills one description of the row actions with the differences between families and hands it over
// in a single call. The functions read the row when the action is used, through the window's own
// query, so they act on the record that is current then.
void TFormPolInforme::creaAcciones()
{
    auto &q = Mas();
    const F fam = m_miembro.familia;
    AccionesFilaInforme d;
    d.campoPoliza = QStringLiteral("Codigo");
    d.abrePoliza = AbrePolizaModal;
    d.polizaCallada = fam == F::Proveedor; // the provider window refuses it without a word
    d.textoRecibo = QStringLiteral("&Recibo/s");
    d.pistaRecibo = QStringLiteral("Mostrar recibos de póliza");
    d.recibo = [&q] { MuestraRecibosPoliza(q.FieldByName(QStringLiteral("Codigo")).AsInteger()); };
    d.siniestros = MuestraSiniestrosPoliza;
    // Passes the insurer's policy number, a text from the column Poliza, where the receipts action
    // above passes the numeric Codigo of the proposal.
    d.cobAnuComision = [&q] {
        CobAnuComisionPoliza(q.FieldByName(QStringLiteral("Poliza")).AsString());
    };
    d.pistaGestion = fam == F::Subagente ? QStringLiteral("Ver tomador en Gestión clientes")
                                         : QStringLiteral("Ver tomador en gestión clientes");
    d.gestionCliente = AbreGestionCliente;
    // The provider window opens the holder as a window of its own.
    d.cliente = fam == F::Proveedor ? std::function<void(int)>(AbreCliente)
                                    : std::function<void(int)>(AbreClienteModal);
    d.correspondencia = [this] {
        LlevaACorrespondencia(QStringLiteral("IDTomador"), QStringLiteral("Codigo"), QString());
    };
    AgregaAccionesFila(d, ActionPoliza, ActionRecibo, ActionSiniestro, ActionCobAnuComision,
                       ActionGesCliente, ActionCliente, ActionCorrespondencia);

    // Adjusts the sending dialog just before it is used, so the text follows the role selected at
    // that moment. A dialog of another class is left untouched. qBound turns an index of -1 into
    // 0, which keeps the reading inside the three texts.
    AntesDeEnviar = [this](QDialog *d) {
        auto *o = qobject_cast<TFormPolOpcInfEnviar *>(d);
        if (!o)
            return;
        if (ComboBoxSubCob) {
            static const char *sep[] = {"Informe &separado por sub/agente",
                                        "Informe &separado por cobrador",
                                        "Informe &separado por sub/agente o cobrador"};
            o->CheckBoxSep->setText(u(sep[qBound(0, ComboBoxSubCob->currentIndex(), 2)]));
        } else {
            o->CheckBoxSep->setText(u(m_miembro.casillaSeparado));
        }
    };
}

// Gathers what the base class needs to run the report. It is const and builds nothing on screen.
// The functions placed in it capture this, so the snapshot of the moment and the role is read when
// they are called and not while the declaration is made.
DeclaracionInforme TFormPolInforme::declaracion() const
{
    const MiembroPolInforme &m = m_miembro;
    DeclaracionInforme d;
    d.nombre = QString::fromLatin1(m.nombre);
    d.titulo = u(m.titulo);
    d.ayuda = QString::fromLatin1(m.ayuda);
    d.consulta = sentencia(m.familia);
    d.condicionBase = QString::fromLatin1(m.condicionBase);
    // Qualified because the joined tables have Codigo columns too. The grid's first order, in the
    // next line, uses the name in the result instead, and stays empty for a member that does not
    // ask for it.
    d.claveSql = QStringLiteral("p.Codigo");
    d.campoInicial = m.ordenaPrimeraColumna ? QStringLiteral("Codigo") : QString();
    d.noEncontrado =
        QStringLiteral("No se han encontrado pólizas para las condiciones especificadas.");
    d.columnas = columnas(m.familia);
    // The lengths are limits for the texts written by calcula: 20 is also where
    // motivosAnulaPolInforme cuts its texts, and 5 holds "Nulo" and "Baja". Vida is calculated
    // although it is not a column of the grid, and formatos expects it to exist.
    d.calculados = {{QStringLiteral("Cobrado"), FieldType::String, 77},
                    {QStringLiteral("Estado"), FieldType::String, 12},
                    {QStringLiteral("NuloBaja"), FieldType::String, 5},
                    {QStringLiteral("MotivoAnulaNombre"), FieldType::String, 20},
                    {QStringLiteral("EstadoDia"), FieldType::Integer, 0},
                    {QStringLiteral("Vida"), FieldType::Integer, 0},
                    {QStringLiteral("FormaPagoNombre"), FieldType::String, 16}};
    // These two are declared only for the sub-agent family, under the same test as in calcula;
    // writing them in another window would look for fields that are not there.
    if (m.familia == F::Subagente)
        d.calculados << db::CalcFieldDef{QStringLiteral("IDSubCob"), FieldType::Integer, 0}
                     << db::CalcFieldDef{QStringLiteral("SubCob"), FieldType::String, 77};
    d.calcula = [this](db::Dataset &ds) { calcula(ds); };
    // Each calculated field gets a function that asks calculoSql for its expression when it is
    // needed. The name is copied into the function because c refers to an element of a local list.
    // A field added above without a branch in calculoSql would get an empty expression.
    for (const db::CalcFieldDef &c : d.calculados)
        d.calculadosSql << qMakePair(
            c.name, std::function<QString()>([this, n = c.name] { return calculoSql(n); }));
    auto cuenta = [](const char *condicion) {
        return [t = QString::fromLatin1(condicion)] { return t; };
    };
    // Conditions are over the result's columns, and their groups overlap: "Nulos" and "Bajas" look
    // at the reason and "Anuladas" at the state. COALESCE turns a missing reason into 0, which
    // belongs to neither of the two. The count for policies in force includes the suspended ones,
    // state S, whatever its label says.
    d.totales = {
        {QStringLiteral("Propuestas"), QStringLiteral("LabelPro"), cuenta("Sit='P'"), true},
        {u(m.contadorVigor), QStringLiteral("LabelVig"), cuenta("Sit IN ('V','S')"), true},
        {QStringLiteral("Anuladas"), QStringLiteral("LabelAnu"), cuenta("Sit='A'"), true},
        {QStringLiteral("Nulos"), QStringLiteral("LabelNul"), cuenta("COALESCE(MotivoAnula,0)=1"),
         true},
        {QStringLiteral("Bajas"), QStringLiteral("LabelBaj"), cuenta("COALESCE(MotivoAnula,0)>1"),
         true}};
    d.informes = ListasPolInforme(m.familia);
    d.opciones = [](QWidget *owner) -> QDialog * { return new TFormPolOpcInfEnviar(owner); };
    return d;
}

namespace {

// The texts of the calculated fields, which calcula and its SQL share.
const QHash<QString, QString> &estadosPolInforme()
{
    // A state outside the table gives an empty text. The longest entry, "Suspendida", has 10
    // letters and fits the 12 declared for Estado.
    static const QHash<QString, QString> h = {
        {"P", "Propuesta"}, {"V", "Vigor"}, {"S", "Suspendida"}, {"A", "Anulada"}};
    return h;
}

const QHash<int, QString> &motivosAnulaPolInforme()
{
    // Turns the items of the form text=number into a table by number, once. The split is made at
    // the last equals sign, so an item such as "Name=5" gives the key 5 with "Name", and a text
    // that itself contains the sign stays whole.
    static const QHash<int, QString> h = [] {
        QHash<int, QString> h;
        for (const QString &item : ItemsMotivoAnula())
            h.insert(item.section(QLatin1Char('='), -1).toInt(),
                     item.section(QLatin1Char('='), 0, -2).left(20));
        return h;
    }();
    return h;
}

const QHash<QString, QString> &formasPagoPolInforme()
{
    // Keyed by the letter in ForPago. Both calcula and the CASE built in calculoSql use it, so a
    // letter added here reaches the rows and the SQL at once.
    static const QHash<QString, QString> h = {
        {"A", "Anual"},     {"S", "Semestral"}, {"C", "Cuatrimestral"}, {"T", "Trimestral"},
        {"B", "Bimestral"}, {"M", "Mensual"},   {"U", "Único"}};
    return h;
}

} // namespace

// Fills the calculated fields of one row from the columns of the select and from the snapshot
// taken before the analysis. It never asks the clock, so rows calculated at different times count
// to the same moment. Any change of rule here has to be repeated in calculoSql.
void TFormPolInforme::calcula(db::Dataset &ds) const
{
    auto f = [&](const char *n) -> db::Field & { return m_campos(ds, n); };
    const QString sit = f("Sit").AsString();
    QString cobrado;
    // The first that applies wins: a collector of the policy's own, then the insurer, then the
    // bank. With a collector and CobBan both set the collector's name is shown. If none applies
    // the text stays empty.
    if (f("IDCobrador").AsInteger() != 0)
        cobrado = f("Cobrador").AsString();
    else if (f("CobCia").AsBoolean())
        cobrado = QStringLiteral("Cobro compañía");
    else if (f("CobBan").AsBoolean())
        cobrado = QStringLiteral("Cobro remesa banco");
    f("Cobrado").SetValue(cobrado);
    f("Estado").SetValue(estadosPolInforme().value(sit));
    // Only a cancelled policy gets the words for the cancellation. One in force that still carries
    // a reason shows neither "Nulo" nor "Baja" nor the reason's name.
    const bool anulada = sit == QLatin1String("A");
    const int motivo = f("MotivoAnula").AsInteger();
    f("NuloBaja")
        .SetValue(anulada ? (motivo == 1 ? QStringLiteral("Nulo") : QStringLiteral("Baja"))
                          : QString());
    f("MotivoAnulaNombre").SetValue(anulada ? motivosAnulaPolInforme().value(motivo) : QString());
    const QDateTime &ahora = m_ahora;
    const QDate alta = f("FecAlta").AsDate();
    // For a cancelled policy the days run from its cancellation, for the others from the start. A
    // missing date leaves the field null instead of showing 0 days. Vida, below, counts from the
    // start date in either case.
    const QDate desde = anulada ? f("FecBaja").AsDate() : alta;
    f("EstadoDia")
        .SetValue(desde.isValid() ? QVariant(DiasTranscurridos(desde, ahora)) : QVariant());
    f("Vida").SetValue(alta.isValid() ? QVariant(AniosVida(alta, ahora)) : QVariant());
    f("FormaPagoNombre").SetValue(formasPagoPolInforme().value(f("ForPago").AsString()));
    if (m_miembro.familia == F::Subagente) {
        // Only the collector mode changes the source. The mode for both roles is shown and grouped
        // by sub-agent, like the first one. As collector the text is the one worked out above, so
        // a policy collected by the insurer is listed as "Cobro compañía", with whatever
        // IDCobrador holds.
        const bool modoCob = m_modoLectura == PolModoCobrador;
        f("IDSubCob").SetValue(f(modoCob ? "IDCobrador" : "IDSubagente").Value());
        f("SubCob").SetValue(modoCob ? cobrado : f("Subagente").AsString());
    }
}

// Returns the SQL expression for a calculated field, or an empty text for a name it does not know.
// Names are compared without regard to case. The expressions refer to the columns of the result,
// such as Sit or IDCobrador, and not to the tables' aliases.
QString TFormPolInforme::calculoSql(const QString &campo) const
{
    // As calcula gives each field, over the result's columns.
    using namespace CalculoSql;
    auto es = [&](const char *n) {
        return campo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    // Kept apart because it serves both Cobrado and, in collector mode, SubCob. The branches stand
    // in the same order as in calcula, and COALESCE makes a NULL count as not set.
    const QString cobrado = QStringLiteral(
        "CASE WHEN COALESCE(IDCobrador,0)<>0 THEN Cobrador WHEN COALESCE(CobCia,0)<>0 THEN "
        "'Cobro compañía' WHEN COALESCE(CobBan,0)<>0 THEN 'Cobro remesa banco' END");
    // The seconds from a date to the moment of the analysis, as segundosDesde counts them.
    auto segundos = [&](const QString &fecha) {
        // The cast to BIGINT matters: 25 days are 2160000000 ms, already above the 2147483647 that
        // a 32-bit integer holds. The date and the time of day come from m_ahora as fixed numbers,
        // so the database's own clock and time zone play no part.
        return QStringLiteral("((CAST(%1 AS BIGINT)*86400000+%2)/1000)")
            .arg(Dias(fecha, m_ahora.date()))
            .arg(m_ahora.time().msecsSinceStartOfDay());
    };
    if (es("Cobrado"))
        return cobrado;
    if (es("Estado"))
        return Caso(QStringLiteral("Sit"), estadosPolInforme());
    if (es("NuloBaja"))
        return QStringLiteral("CASE WHEN Sit='A' THEN (CASE WHEN COALESCE(MotivoAnula,0)=1 THEN "
                              "'Nulo' ELSE 'Baja' END) END");
    // The same table of reasons, with a missing reason read as 0, as AsInteger is used for it in
    // calcula.
    if (es("MotivoAnulaNombre"))
        return QStringLiteral("CASE WHEN Sit='A' THEN %1 END")
            .arg(Caso(QStringLiteral("COALESCE(MotivoAnula,0)"), motivosAnulaPolInforme()));
    // A division of integers, so it cuts to whole days as DiasTranscurridos does: 216000 / 86400
    // gives 2. ABS is applied before dividing, in the same order as there. The inner CASE picks
    // the cancellation date for a cancelled policy.
    if (es("EstadoDia"))
        return QStringLiteral("ABS(%1)/86400")
            .arg(segundos(QStringLiteral("(CASE WHEN Sit='A' THEN FecBaja ELSE FecAlta END)")));
    // Made real before dividing, because years need the fraction that whole days would lose, and
    // cut to an integer only at the end, as in AniosVida.
    if (es("Vida"))
        return Entero(Real(segundos(QStringLiteral("FecAlta"))) +
                      QStringLiteral("/86400.0/365.25"));
    if (es("FormaPagoNombre"))
        return Caso(QStringLiteral("ForPago"), formasPagoPolInforme());
    const bool modoCob = m_modoLectura == PolModoCobrador;
    // The role is the one fixed at the analysis, so sorting by this field agrees with the rows
    // even if the combo has been changed since.
    if (es("IDSubCob"))
        return modoCob ? QStringLiteral("IDCobrador") : QStringLiteral("IDSubagente");
    if (es("SubCob"))
        return modoCob ? cobrado : QStringLiteral("Subagente");
    return {};
}

// Called after each opening of the result. It changes how values are displayed and not the values
// themselves, so conditions and sorting go on working with the numbers.
void TFormPolInforme::formatos()
{
    db::Query &q = Mas();
    q.FieldByName(QStringLiteral("Vida")).SetDisplayFormat(QStringLiteral("0 Años"));
    q.FieldByName(QStringLiteral("Entidad")).SetDisplayFormat(QStringLiteral("0000"));
    // The number is the position in the list, with an empty text at 0: 1 gives "Norma 19" and 4
    // gives "Básico Core". QStringList::value returns an empty text for a position outside the
    // list, so an unknown type shows blank.
    q.FieldByName(QStringLiteral("IDTipoMandato")).OnGetText = [](const db::Field &f) {
        static const QStringList t = {QString(), QStringLiteral("Norma 19"),
                                      QStringLiteral("Básico Core 1"),
                                      QStringLiteral("Negocio B2B"), QStringLiteral("Básico Core")};
        return f.IsNull() ? QString() : t.value(f.AsInteger());
    };
    // Follows the same scheme with two payment types, 1 and 2. A NULL is tested first and shows
    // blank.
    q.FieldByName(QStringLiteral("IDTipoPago")).OnGetText = [](const db::Field &f) {
        static const QStringList t = {QString(), QStringLiteral("Único"),
                                      QStringLiteral("Recurrente")};
        return f.IsNull() ? QString() : t.value(f.AsInteger());
    };
}

// ---- main-window actions ------------------------------------------------------------------

namespace {

// The action names and the numbers repeat those of kMiembros, so a change in one place has to be
// made in the other. Each constant exists for the effect of its initialisation at program start
// and is not read afterwards.
const RegistroAccion regSub = AccionVentanaUnica("ActionInfPolAgente", FormPolSubagente, 33);
const RegistroAccion regCia = AccionVentanaUnica("ActionInfPolCompania", FormPolCompania, 32);
const RegistroAccion regPro = AccionVentanaUnica("ActionInfPolProveedor", FormPolProveedor, 34);
const RegistroAccion regIns = AccionVentanaUnica("ActionInfPolInspector", FormPolInspector, 136);

} // namespace

// The family goes in as its number beside the four pointers, so their order, sub-agent, insurer,
// provider and inspector, has to agree with the numbering of FamiliaPolInforme. A new family needs
// its pointer here, its registration above and its entry in kMiembros.
TFormPolInforme *VentanaPolInforme(FamiliaPolInforme familia)
{
    return VentanaDeFamilia<TFormPolInforme>(int(familia), FormPolSubagente, FormPolCompania,
                                             FormPolProveedor, FormPolInspector);
}
