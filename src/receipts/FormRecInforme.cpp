/*
 * Builds the receipt report window in four variants (insurer, provider, inspector, sub-agent) from
 * one class that branches on its family. Construction creates the criteria widgets and row
 * actions, then gives the base class a declaration with the SQL, columns, calculated fields,
 * totals and reports. Before a search, AntesDeAnalizar checks the choices and stores the sub-agent
 * mode and the current day. Criterion closures then contribute captions and SQL conditions.
 * calcula fills a row's calculated fields and calculoSql expresses the same fields as SQL, both
 * from that stored mode and day, so the two have to change together.
 */
#include "receipts/FormRecInforme.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "clients/FormCliente.h"
#include "clients/FormVenCliGestion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/FormPoliza.h"
#include "receipts/FormCobAnuComision.h"
#include "receipts/FormRecOpcInfEnviar.h"
#include "receipts/FormRecibo.h"
#include "receipts/QRRecInfLis.h"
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
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>

// One guarded pointer per family: QPointer turns null by itself when its window is destroyed. They
// are defined ahead of the registrations at the end of the file, which are constructed from them
// at program start, because objects of one file are initialised in the order they are defined.
QPointer<TFormRecCompania> FormRecCompania;
QPointer<TFormRecProveedor> FormRecProveedor;
QPointer<TFormRecInspector> FormRecInspector;
QPointer<TFormRecSubagente> FormRecSubagente;

// Counts the days between today and the effect date of a pending receipt, in either direction.
// With today 10 March, an effect date of 1 March gives 9 and one of 20 March gives 10, so the
// number does not tell past from future. A receipt in another state, or without a date, gives 0,
// which AgrDiaRecibo then puts in its first group.
int EstadoDiaRecibo(const QString &sit, const QDate &efecto, const QDate &hoy)
{
    if (sit != QLatin1String("P") || !efecto.isValid())
        return 0;
    return int(qAbs(hoy.daysTo(efecto)));
}

// The limits are inclusive and tested in ascending order: 30 falls in the first group, 31 in the
// second and 91 in the last. calculoSql calls this function with 30, 45, 60, 90 and 91 to get the
// texts, so a limit changed here has to change in its list too. The longest texts take 20
// characters, the size declared for AgrDia in declaracion.
QString AgrDiaRecibo(int dias)
{
    if (dias <= 30)
        return QStringLiteral("(30) Hasta 30 días");
    if (dias <= 45)
        return QStringLiteral("(45) De 31 a 45 días");
    if (dias <= 60)
        return QStringLiteral("(60) De 46 a 60 días");
    if (dias <= 90)
        return QStringLiteral("(90) De 61 a 90 días");
    return QStringLiteral("(90+) Más de 90 días");
}

namespace {

using F = FamiliaRecInforme;
using db::FieldType;

// An amount of the row in the working currency, and one stored back in euros.
Money dinero(const db::Field &f)
{
    return EurosAMoneda(f.AsMoney());
}
void ponDinero(db::Field &f, Money enMoneda)
{
    // A field has to hold euros whichever way it was written: calcula copies some amounts raw from
    // other columns and converts others here, and dinero later converts whatever it reads.
    f.SetAsMoney(MonedaAEuros(enMoneda));
}

// The select and joins of the family; the sub-agent window reads every side and the
// policy's own risk fields.
QString sentencia(F familia)
{
    // The statement is returned without a WHERE: declaracion supplies the base condition and the
    // criteria append theirs to it. The select fragments are simply joined, so each one before the
    // last has to end with a comma. Codes are renamed with an ID prefix to leave the plain name to
    // the text: r.Tomador becomes IDTomador and cli.Cliente becomes Tomador.
    const bool sub = familia == F::Subagente;
    QStringList s;
    if (!sub) {
        // Every join reaches one row by its key: each receipt is one row without DISTINCT.
        s << "SELECT r.Codigo, r.RecCia, r.Compania as IDCompania, r.Poliza as IDPoliza, "
             "r.Efecto, r.Vto, r.SitA As Sit, r.FSitA As FechaSituacion,"
          << "r.SitS, r.Ramo as IDProducto, r.Tomador as IDTomador,"
          << "r.Subagente as IDSubagente, r.Cobrador as IDCobrador, r.Proveedor as IDProveedor, "
             "r.CobCia, r.CobBan,"
          << "r.Inspector as IDInspector,"
          << "r.TipRec, r.ForPago, r.MotivoAnula, r.FecCargo,"
          << "r.Prima, r.Bonifica, r.Total, r.ComA as Comision, r.PorA as PorCom, r.IRA as "
             "Retencion, r.RetA as PorRet, r.Anticipo,";
    } else {
        // Both the S and the C amounts, percentages, states and dates are read raw, because which
        // side a row shows depends on the mode and is settled in calcula. Names such as Comision
        // and Sit are left out here since this window declares them as calculated fields.
        // r.Cobrado is renamed CobroRemesa because Cobrado is itself the name of a calculated
        // field.
        s << "SELECT r.Codigo, r.RecCia, r.Compania as IDCompania, r.Poliza as IDPoliza, r.Efecto, "
             "r.Vto, r.SitS, r.FSitS,"
          << "r.SitA, r.Ramo as IDProducto, r.Tomador as IDTomador,"
          << "r.Subagente as IDSubagente, r.Cobrador as IDCobrador, r.Proveedor as IDProveedor, "
             "r.CobCia, r.CobBan,"
          << "r.Inspector as IDInspector,"
          << "r.TipRec, r.ForPago, r.MotivoAnula, r.FecCargo,"
          << "r.Prima, r.Bonifica, r.Total, r.ComS, r.PorS, r.IRS, r.RetS, r.Entrega, r.Cobrado as "
             "CobroRemesa,"
          << "r.PorC, r.ComC, r.RetC, r.IRC, r.FSitC, r.SitC,";
    }
    s << "pol.Poliza, pat.MatRef, pat.Patrimonio, pol.Clase,"
      << "pat.IDUsoPatrimonio as IDUsoRiesgo, pat.IDClasePatrimonio as IDClaseRiesgo,"
      << "pol.Entidad, pol.Sucursal, pol.Control, pol.Cuenta,"
      << "pat.Via, pat.Direccion, pat.Postal, pat.IDPoblacion as IDPoblacion, pat.IDProvincia as "
         "IDProvincia,";
    // The contact columns are selected for the insurer window alone, and columnas adds the
    // matching grid columns under the same test, so the two conditions have to stay equal.
    if (familia == F::Compania)
        s << "cli.Cliente As Tomador, cli.Profesion as IDProfesion, cli.Telefono1, cli.Fax, "
             "cli.Email, cli.Movil,";
    else
        s << "cli.Cliente As Tomador, cli.Profesion as IDProfesion,";
    // Subagent is joined twice, as sub for the sub-agent and as cob for the collector, since both
    // are rows of that table. The joins are outer ones, so a receipt whose policy, provider or
    // collector is missing still appears, with nulls in those columns.
    s << "prd.Ramo as Producto, prd.Tipo,"
      << "ram.Codigo as IDRamo, ram.Grupo as Ramo,"
      << "cia.Compania, pro.Proveedor, sub.Subagente, cob.Subagente as Cobrador, ins.Inspector as "
         "Inspector, en.Nombre as Banco, usr.Uso as UsoRiesgo, clr.Clase as ClaseRiesgo, "
         "pob.Poblacion, prv.Provincia, prf.Profesion"
      << "FROM Recibo r"
      << "LEFT OUTER JOIN Poliza pol ON pol.Codigo=r.Poliza"
      << "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio=pol.IDPatrimonio"
      << "LEFT OUTER JOIN Compania cia ON cia.Codigo=r.Compania"
      << "LEFT OUTER JOIN Ramo prd ON prd.Codigo=r.Ramo"
      << "LEFT OUTER JOIN Grupo ram ON ram.Codigo=prd.Grupo"
      << "LEFT OUTER JOIN Cliente cli ON cli.Codigo=r.Tomador"
      << "LEFT OUTER JOIN Proveedo pro ON pro.Codigo=r.Proveedor"
      << "LEFT OUTER JOIN Subagent sub ON sub.Codigo=r.Subagente"
      << "LEFT OUTER JOIN Subagent cob ON cob.Codigo=r.Cobrador"
      << "LEFT OUTER JOIN tblInspector ins ON ins.IDInspector=r.Inspector"
      << "LEFT OUTER JOIN Entidad en ON en.Entidad=pol.Entidad";
    if (sub)
        s << "LEFT OUTER JOIN UsoRie usr ON usr.Codigo=pol.UsoRie"
          << "LEFT OUTER JOIN ClaRie clr ON clr.Codigo=pol.ClaRie"
          << "LEFT OUTER JOIN Poblacio pob ON pob.Codigo=pol.Poblacion"
          << "LEFT OUTER JOIN Provinci prv ON prv.Codigo=pol.Provincia";
    else
        s << "LEFT OUTER JOIN UsoRie usr ON usr.Codigo=pat.IDUsoPatrimonio"
          << "LEFT OUTER JOIN ClaRie clr ON clr.Codigo=pat.IDClasePatrimonio"
          << "LEFT OUTER JOIN Poblacio pob ON pob.Codigo=pat.IDPoblacion"
          << "LEFT OUTER JOIN Provinci prv ON prv.Codigo=pat.IDProvincia";
    s << "LEFT OUTER JOIN Profesio prf ON prf.Codigo=cli.Profesion";
    return s.join(QLatin1Char('\n'));
}

QList<ui::GridColumn> columnas(F familia)
{
    // A column name has to be either in the result of sentencia or among the calculated fields of
    // declaracion. Comision, PorCom, PorRet and Retencion come from the query in three windows and
    // from calcula in the sub-agent one, which lets a single list serve all four.
    const auto c = [](const char *campo, const char *titulo = nullptr) {
        return ColumnaInforme(campo, titulo);
    };
    const bool sub = familia == F::Subagente;
    QList<ui::GridColumn> out = {c("Codigo", "Nº Recibo"),
                                 c("Poliza", "Nº Póliza Cía."),
                                 c("Tomador"),
                                 c("RecCia", "Nº Rbo. Cía."),
                                 c("Efecto", "F. Efecto"),
                                 c("Vto", "F. Vto."),
                                 c("MatRef", "Mat./Ref."),
                                 c("Patrimonio", "Riesgo asegurado"),
                                 c("Estado")};
    if (sub)
        out << c("FechaEstado");
    out << c("EstadoDia", "Transcurrido") << c("NuloBaja", "Nulo/Baja") << c("MotivoAnulaNombre")
        << c("Compania") << c("Proveedor") << c("Subagente") << c("Cobrado", "Cobrador")
        << c("Inspector") << c("FormaPago", "Forma de pago") << c("Producto")
        << c("TipoRecibo", "Tipo rbo.") << c("Tipo") << c("Ramo") << c("Via")
        << c("Direccion", "Dirección") << c("Postal", "C. postal") << c("Poblacion", "Población")
        << c("Provincia") << c("ClaseRiesgo", "Clase riesgo") << c("UsoRiesgo", "Uso riesgo")
        << c("Profesion", "Profesión o actividad") << c("Prima") << c("Bonifica", "Bonificación")
        << c("PrimaNeta", "Prima neta") << c("PorCom", "% Comis.") << c("Comision", "Comisión")
        << c("PorRet", "% Ret.") << c("Retencion", "Retención") << c("Total");
    // The columns shown before Saldo are the ones calcula subtracts from the total to get it:
    // Entrega and CobroRemesa in the sub-agent window, Anticipo in the others.
    if (sub)
        out << c("Entrega") << c("CobroRemesa", "Cobro remesa") << c("Saldo");
    else
        out << c("Anticipo") << c("Saldo");
    if (familia == F::Compania)
        out << c("Telefono1", "Teléfono 1") << c("Fax") << c("Movil", "Móvil")
            << c("Email", "Correo electrónico");
    return out;
}

QString nombreVentana(F f)
{
    // Indexed by the numeric value of the family, so the names have to follow the order of the
    // enumeration: insurer, provider, inspector, sub-agent. TituloRecInforme and VentanaRecInforme
    // depend on the same order.
    static const char *const nombres[] = {"FormRecCompania", "FormRecProveedor", "FormRecInspector",
                                          "FormRecSubagente"};
    return QString::fromLatin1(nombres[int(f)]);
}

const auto multiple = &TFormInformeCriterios::CreaMultiple;
const auto fecha = &TFormInformeCriterios::CreaFecha;
// The caller gets two things back: the container in caja, passed by reference, which goes on the
// page, and the combo itself, which is kept to read the choice.
const auto combo = [](QWidget *&caja, const char *nombre, const QString &etiqueta,
                      const QStringList &items) {
    return TFormInformeCriterios::CreaCombo(caja, nombre, etiqueta, items);
};

} // namespace

// ---- the window ---------------------------------------------------------------------------

TFormRecInforme::TFormRecInforme(FamiliaRecInforme familia, QWidget *owner)
    : TFormInformeCriterios(owner), m_familia(familia)
{
    // Criteria and actions are in place before Construye receives the declaration. The two change
    // handlers are then called by hand because their signals are connected after the combos are
    // filled, so the first entry would otherwise not have set the labels and enabled states that
    // go with it.
    creaCriterios();
    creaAcciones();
    Construye(declaracion());
    ComboBoxSinChange();
    if (ComboBoxSubCob)
        ComboBoxSubCobChange();
}

// The four subclasses do nothing but fix the family. They give each window a type of its own,
// which its guarded pointer and its registered action use.
TFormRecCompania::TFormRecCompania(QWidget *owner)
    : TFormRecInforme(FamiliaRecInforme::Compania, owner)
{
}
TFormRecProveedor::TFormRecProveedor(QWidget *owner)
    : TFormRecInforme(FamiliaRecInforme::Proveedor, owner)
{
}
TFormRecInspector::TFormRecInspector(QWidget *owner)
    : TFormRecInforme(FamiliaRecInforme::Inspector, owner)
{
}
TFormRecSubagente::TFormRecSubagente(QWidget *owner)
    : TFormRecInforme(FamiliaRecInforme::Subagente, owner)
{
}

// Creates the widgets, places them in pairs, lists how to clear them, and then adds the criteria
// that turn them into captions and SQL. The closures stored along the way read the widgets when
// they run, not now. Members for widgets a family does not have stay null, and the later steps
// test for that.
void TFormRecInforme::creaCriterios()
{
    const bool sub = m_familia == F::Subagente;
    const QString cod = QStringLiteral("Codigo");

    // Criteria 1 to 3: the entity the window reports on.
    FrameFilHorBD = new TFrameFilHorBD;
    // Both pickers of a family work on the same table: FrameFilHorBD takes one record and
    // FrameFilHorMulBDPropio several. Inspectors are the exception in their key, which is
    // IDInspector instead of Codigo.
    switch (m_familia) {
    case F::Compania:
        FrameFilHorBD->setObjectName(QStringLiteral("FrameFilHorBDCompania"));
        FrameFilHorBD->Configura(cod, QStringLiteral("Compania"), QStringLiteral("Compania"),
                                 QStringLiteral("Compañía"));
        FrameFilHorMulBDPropio = multiple("FrameFilHorMulBDCompania", cod, "Compania", "Compania",
                                          QStringLiteral("Compañías"));
        break;
    case F::Proveedor:
        FrameFilHorBD->setObjectName(QStringLiteral("FrameFilHorBDProveedor"));
        FrameFilHorBD->Configura(cod, QStringLiteral("Proveedor"), QStringLiteral("Proveedo"),
                                 QStringLiteral("Proveedor"));
        FrameFilHorMulBDPropio = multiple("FrameFilHorMulBDProveedor", cod, "Proveedor", "Proveedo",
                                          QStringLiteral("Proveedores"));
        break;
    case F::Inspector:
        FrameFilHorBD->setObjectName(QStringLiteral("FrameFilHorBDInspector"));
        FrameFilHorBD->Configura(QStringLiteral("IDInspector"), QStringLiteral("Inspector"),
                                 QStringLiteral("tblInspector"), QStringLiteral("Inspector"));
        FrameFilHorMulBDPropio =
            multiple("FrameFilHorMulBDInspector", QStringLiteral("IDInspector"), "Inspector",
                     "tblInspector", QStringLiteral("Inspector/es"));
        break;
    case F::Subagente:
        FrameFilHorBD->setObjectName(QStringLiteral("FrameFilHorBDSubagente"));
        FrameFilHorBD->Configura(cod, QStringLiteral("Subagente"), QStringLiteral("Subagent"),
                                 QStringLiteral("Sub/agente"));
        FrameFilHorMulBDPropio = multiple("FrameFilHorMulBDSubagente", cod, "Subagente", "Subagent",
                                          QStringLiteral("Sub/agentes"));
        break;
    }
    // FrameFilHorEstRecibo filters the state on the side of the entity the window reports on, and
    // FrameFilHorEstReciboOtro the state on the opposite side. In the sub-agent window the sides
    // are exchanged, so the object names are exchanged as well, and the extra label names
    // whichever side is the other one.
    FrameFilHorEstRecibo = new TFrameFilHorEstRecibo;
    FrameFilHorEstReciboOtro = new TFrameFilHorEstRecibo;
    if (sub) {
        FrameFilHorEstRecibo->setObjectName(QStringLiteral("FrameFilHorEstReciboSub"));
        FrameFilHorEstReciboOtro->setObjectName(QStringLiteral("FrameFilHorEstReciboCia"));
        FrameFilHorEstReciboOtro->LabelMas->setText(QStringLiteral("Estado Cía o Pro"));
    } else {
        FrameFilHorEstRecibo->setObjectName(m_familia == F::Proveedor
                                                ? QStringLiteral("FrameFilHorEstReciboPro")
                                                : QStringLiteral("FrameFilHorEstReciboCia"));
        FrameFilHorEstReciboOtro->setObjectName(QStringLiteral("FrameFilHorEstReciboSub"));
        FrameFilHorEstReciboOtro->LabelMas->setText(QStringLiteral("Estado Sub o Cli"));
    }

    FrameMultiSelTipRamProducto = new TFrameMultiSelTipRamProducto;
    FrameFilHorFechaEfecto = fecha("FrameFilHorFechaEfecto", QStringLiteral("Fecha efecto"));
    FrameFilHorFechaVencimiento =
        fecha("FrameFilHorFechaVencimiento", QStringLiteral("Fecha vencimiento"));
    FrameFilHorFechaCargo = fecha("FrameFilHorFechaCargo", QStringLiteral("Fecha de cargo"));
    FrameFilHorFechaEstado = fecha("FrameFilHorFechaEstado", QStringLiteral("Fecha situación"));
    FrameFilHorForCobro = new TFrameFilHorForCobro;
    FrameFilHorForCobro->Limpia();
    // The sub-agent window already has its own pickers for this table, so this list is not created
    // there and its pointer is tested before use.
    if (!sub)
        FrameFilHorMulBDSubagente = multiple("FrameFilHorMulBDSubagente", cod, "Subagente",
                                             "Subagent", QStringLiteral("Sub/Agentes"));
    FrameFilHorMulBDCobrador = multiple("FrameFilHorMulBDCobrador", cod, "Subagente", "Subagent",
                                        m_familia == F::Proveedor ? QStringLiteral("Cobradores")
                                                                  : QStringLiteral("Cobrador/es"));
    FrameFilHorMulBDTomador =
        multiple("FrameFilHorMulBDTomador", cod, "Cliente", "Cliente", QStringLiteral("Tomador"));
    // This slot holds whichever entity the window does not already report on: insurers in the
    // inspector window, inspectors in the other three. The criterion added further down repeats
    // the test to choose the matching column.
    if (m_familia == F::Inspector)
        FrameFilHorMulBD12 = multiple("FrameFilHorMulBDCompania", cod, "Compania", "Compania",
                                      QStringLiteral("Compañías"));
    else
        FrameFilHorMulBD12 = multiple("FrameFilHorMulBDInspector", QStringLiteral("IDInspector"),
                                      "Inspector", "tblInspector",
                                      m_familia == F::Proveedor ? QStringLiteral("Inspectores")
                                                                : QStringLiteral("Inspector/es"));
    FrameFilHorTipRecibo = new TFrameFilHorTipRecibo;
    FrameFilHorTipRecibo->Limpia();
    FrameFilHorPerPago = new TFrameFilHorPerPago;
    // The same exchange for the second slot: the provider window offers insurers here, and the
    // others offer providers.
    if (m_familia == F::Proveedor)
        FrameFilHorMulBD19 = multiple("FrameFilHorMulBDCompania", cod, "Compania", "Compania",
                                      QStringLiteral("Compañías"));
    else
        FrameFilHorMulBD19 = multiple("FrameFilHorMulBDProveedor", cod, "Proveedor", "Proveedo",
                                      QStringLiteral("Proveedor/es"));
    FrameMultiSelPobProvincia = new TFrameMultiSelPobProvincia;
    FrameFilHorMulBDBanco = multiple("FrameFilHorMulBDBanco", QStringLiteral("Entidad"), "Nombre",
                                     "Entidad", QStringLiteral("Entidades bancarias"));
    FrameFilHorMulBDClaRiesgo = multiple("FrameFilHorMulBDClaRiesgo", cod, "Clase", "ClaRie",
                                         QStringLiteral("Clases de riesgo"));
    FrameFilHorMulBDUsoRiesgo = multiple("FrameFilHorMulBDUsoRiesgo", cod, "Uso", "UsoRie",
                                         QStringLiteral("Usos de riesgo"));
    FrameFilHorValEnteroRecibo = new TFrameFilHorValEntero;
    FrameFilHorValEnteroRecibo->setObjectName(QStringLiteral("FrameFilHorValEnteroRecibo"));
    FrameFilHorValEnteroRecibo->LabelMas->setText(QStringLiteral("Nº recibo"));
    FrameFilHorSinEstado = new TFrameFilHorSinEstado;
    FrameFilHorSinEstado->Limpia();

    QWidget *cajaAvi = nullptr, *cajaPro = nullptr, *cajaMot = nullptr, *cajaSin = nullptr;
    ComboBoxAvi = combo(cajaAvi, "ComboBoxAvi", QStringLiteral("Aviso de cobro"),
                        {QStringLiteral("Todos"), QStringLiteral("Si"), QStringLiteral("No")});
    // The provider window has no such combo because its base condition already demands
    // r.Proveedor>0. Choosing receipts without a provider there could return nothing.
    if (m_familia != F::Proveedor)
        ComboBoxPro = combo(cajaPro, "ComboBoxPro", QStringLiteral("Recibos de proveedor"),
                            {QStringLiteral("Todos"), QStringLiteral("Sólo con proveedor"),
                             QStringLiteral("Sólo sin proveedor")});
    ComboBoxMot = combo(cajaMot, "ComboBoxMot", QStringLiteral("Motivo anulación"),
                        {QStringLiteral("Todos"), QStringLiteral("Impago"),
                         QStringLiteral("Venta/Cese riesgo"), QStringLiteral("Orden cliente"),
                         QStringLiteral("Competencia"), QStringLiteral("Siniestralidad"),
                         QStringLiteral("Otros")});
    ComboBoxSin = combo(cajaSin, "ComboBoxSin", QStringLiteral("Siniestros"),
                        {QStringLiteral("Todos"), QStringLiteral("Con siniestro/s"),
                         QStringLiteral("Sin siniestro/s")});
    connect(ComboBoxSin, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSinChange(); });

    if (sub) {
        QWidget *cajaModo = nullptr;
        ComboBoxSubCob =
            combo(cajaModo, "ComboBoxSubCob", QStringLiteral("Colaborador actuando como"),
                  {QStringLiteral("Sub/Agente"), QStringLiteral("Cobrador"),
                   QStringLiteral("Sub/Agente o cobrador")});
        connect(ComboBoxSubCob, &QComboBox::currentIndexChanged, this,
                [this] { ComboBoxSubCobChange(); });
        // The mode is placed ahead of the other pairs because it decides what the pickers below it
        // search for.
        AgregaPar(cajaModo, nullptr);
    }

    // The criteria page, in pairs.
    AgregaPar(FrameFilHorBD, FrameFilHorEstRecibo);
    // These calls settle the layout alone. The order of captions and conditions comes from the
    // AgregaCriterio calls further down, which follow a different sequence.
    AgregaPar(FrameFilHorMulBDPropio, FrameMultiSelTipRamProducto);
    AgregaPar(FrameFilHorFechaEfecto, FrameFilHorFechaVencimiento);
    AgregaPar(FrameFilHorEstReciboOtro, FrameFilHorForCobro);
    AgregaPar(FrameFilHorFechaEstado, FrameFilHorFechaCargo);
    AgregaPar(FrameFilHorMulBDSubagente, FrameFilHorMulBDCobrador);
    AgregaPar(FrameFilHorMulBD12, FrameFilHorMulBDTomador);
    AgregaPar(cajaAvi, cajaPro);
    AgregaPar(FrameFilHorTipRecibo, FrameFilHorPerPago);
    AgregaPar(FrameFilHorMulBD19, cajaMot);
    AgregaPar(FrameMultiSelPobProvincia, FrameFilHorMulBDBanco);
    AgregaPar(FrameFilHorMulBDClaRiesgo, FrameFilHorMulBDUsoRiesgo);
    AgregaPar(FrameFilHorValEnteroRecibo, nullptr);
    AgregaPar(cajaSin, FrameFilHorSinEstado);

    // Clearing, as "&Nuevo" does.
    Limpiezas << [this] { FrameFilHorBD->Limpia(); };
    // The element type is spelled out because the frames are of different classes and a plain
    // braced list would not deduce a common one. The pointer is captured by value, since the loop
    // variable is gone when the clearing runs.
    for (TFrameMultiSel *m : std::initializer_list<TFrameMultiSel *>{
             FrameFilHorMulBDPropio, FrameMultiSelTipRamProducto, FrameFilHorMulBDSubagente,
             FrameFilHorMulBDCobrador, FrameFilHorMulBDTomador, FrameFilHorMulBD12,
             FrameFilHorMulBD19, FrameMultiSelPobProvincia, FrameFilHorMulBDBanco,
             FrameFilHorMulBDClaRiesgo, FrameFilHorMulBDUsoRiesgo})
        if (m)
            Limpiezas << [m] { m->Limpia(); };
    for (TFrameFilHorCombo *c : std::initializer_list<TFrameFilHorCombo *>{
             FrameFilHorEstRecibo, FrameFilHorEstReciboOtro, FrameFilHorForCobro,
             FrameFilHorTipRecibo, FrameFilHorPerPago, FrameFilHorSinEstado})
        Limpiezas << [c] { c->Limpia(); };
    for (TFrameFilHorFecha *f : {FrameFilHorFechaEfecto, FrameFilHorFechaVencimiento,
                                 FrameFilHorFechaCargo, FrameFilHorFechaEstado})
        Limpiezas << [f] { f->Limpia(); };
    Limpiezas << [this] { FrameFilHorValEnteroRecibo->Limpia(); };
    for (QComboBox *c : {ComboBoxAvi, ComboBoxPro, ComboBoxMot, ComboBoxSin})
        if (c)
            Limpiezas << [c] { c->setCurrentIndex(0); };

    // ---- the criteria, in the order they are read ----
    auto modo = [this] { return ComboBoxSubCob ? ComboBoxSubCob->currentIndex() : 0; };
    // 1 to 3.
    switch (m_familia) {
    case F::Compania:
        AgregaCriterio(Criterio::Registro(FrameFilHorBD, QStringLiteral("COMPAÑÍA: "),
                                          QStringLiteral("r.Compania")));
        break;
    case F::Proveedor:
        AgregaCriterio(Criterio::Registro(FrameFilHorBD, QStringLiteral("PROVEEDOR: "),
                                          QStringLiteral("r.Proveedor")));
        break;
    case F::Inspector:
        AgregaCriterio(Criterio::Registro(FrameFilHorBD, QStringLiteral("INSPECTOR: "),
                                          QStringLiteral("r.Inspector")));
        break;
    case F::Subagente:
        // The column searched depends on the mode at the moment the criterion runs. In the
        // combined mode the two comparisons need their parentheses: AND binds tighter than OR, so
        // without them a receipt matching the collector alone would slip past the conditions added
        // after this one. An empty picker adds neither caption nor condition.
        AgregaCriterio([this, modo](ConsultaCriterios &c) {
            if (FrameFilHorBD->Codigo.isEmpty())
                return;
            const int m = modo();
            c.leyenda(QStringList{QStringLiteral("SUB/AGENTE: "), QStringLiteral("COBRADOR: "),
                                  QStringLiteral("SUB/AGENTE O COBRADOR: ")}[m] +
                      FrameFilHorBD->Texto);
            const QVariant v = FrameFilHorBD->Codigo.toLongLong();
            if (m == ModoSubagente)
                c.condicion(QStringLiteral(" AND r.Subagente=") + c.valor(v));
            else if (m == ModoCobrador)
                c.condicion(QStringLiteral(" AND r.Cobrador=") + c.valor(v));
            else
                c.condicion(QStringLiteral(" AND (r.Subagente=") + c.valor(v) +
                            QStringLiteral(" OR r.Cobrador=") + c.valor(v) + QLatin1Char(')'));
        });
        break;
    }
    if (!sub) {
        AgregaCriterio(Criterio::Codigos(FrameFilHorEstRecibo, QStringLiteral("ESTADO: "),
                                         QStringLiteral("r.SitA")));
    } else {
        // The state that counts is the one on the side the person acts on, so the same selected
        // states are compared with SitS, SitC or both according to the mode.
        AgregaCriterio([this, modo](ConsultaCriterios &c) {
            const QVariantList s = Criterio::ValoresDe(FrameFilHorEstRecibo);
            if (s.isEmpty())
                return;
            c.leyenda(QStringLiteral("ESTADO: ") + FrameFilHorEstRecibo->Texto);
            const int m = modo();
            if (m == ModoSubagente) {
                c.condicion(QStringLiteral(" AND r.SitS IN (") + c.lista(s) + QLatin1Char(')'));
            } else if (m == ModoCobrador) {
                // A collector who is also the sub-agent has his state in SitS, and SitC counts
                // when the two differ. Sub-agent 5 with collector 5 is tested on SitS, while
                // sub-agent 5 with collector 8 is tested on SitC. calcula chooses the side of the
                // row by the same comparison.
                c.condicion(QStringLiteral(" AND ((r.Subagente=r.Cobrador AND r.SitS IN (") +
                            c.lista(s) +
                            QStringLiteral(")) OR (r.Subagente<>r.Cobrador AND r.SitC IN (") +
                            c.lista(s) + QStringLiteral(")))"));
            } else {
                // In the combined mode the state has to belong to the selected person, so both
                // pickers are merged into one list and each side is tested with its own state. For
                // person 8 and state P, a receipt of sub-agent 5 and collector 8 passes when SitC
                // is P, whatever SitS says. AntesDeAnalizar refuses this mode when both pickers
                // are empty, so the list has at least one code.
                QVariantList col;
                if (!FrameFilHorBD->Codigo.isEmpty())
                    col << FrameFilHorBD->Codigo.toLongLong();
                col << Criterio::CodigosDe(FrameFilHorMulBDPropio);
                c.condicion(QStringLiteral(" AND ((r.Subagente IN (") + c.lista(col) +
                            QStringLiteral(") AND r.SitS IN (") + c.lista(s) +
                            QStringLiteral(")) OR (r.Cobrador IN (") + c.lista(col) +
                            QStringLiteral(") AND r.SitC IN (") + c.lista(s) +
                            QStringLiteral(")))"));
            }
        });
    }
    switch (m_familia) {
    case F::Compania:
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBDPropio, QStringLiteral("COMPAÑÍAS: "),
                                           QStringLiteral("r.Compania")));
        break;
    case F::Proveedor:
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBDPropio, QStringLiteral("PROVEEDORES: "),
                                           QStringLiteral("r.Proveedor")));
        break;
    case F::Inspector:
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBDPropio, QStringLiteral("INSPECTORES: "),
                                           QStringLiteral("r.Inspector")));
        break;
    case F::Subagente:
        // The list version of the first criterion, with the same choice of column by mode and the
        // same need for parentheses around the OR.
        AgregaCriterio([this, modo](ConsultaCriterios &c) {
            const QVariantList codigos = Criterio::CodigosDe(FrameFilHorMulBDPropio);
            if (codigos.isEmpty())
                return;
            const int m = modo();
            c.leyenda(QStringList{QStringLiteral("SUB/AGENTES: "), QStringLiteral("COBRADORES: "),
                                  QStringLiteral("SUB/AGENTES O COBRADORES: ")}[m] +
                      FrameFilHorMulBDPropio->Textos);
            if (m == ModoSubagente)
                c.condicion(QStringLiteral(" AND r.Subagente IN (") + c.lista(codigos) +
                            QLatin1Char(')'));
            else if (m == ModoCobrador)
                c.condicion(QStringLiteral(" AND r.Cobrador IN (") + c.lista(codigos) +
                            QLatin1Char(')'));
            else
                c.condicion(QStringLiteral(" AND (r.Subagente IN (") + c.lista(codigos) +
                            QStringLiteral(") OR r.Cobrador IN (") + c.lista(codigos) +
                            QStringLiteral("))"));
        });
        break;
    }
    // 4: product types, lines of business or products.
    AgregaCriterio(Criterio::TipRamProducto(FrameMultiSelTipRamProducto, QStringLiteral("r.Ramo")));
    // 5, 6.
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaEfecto, QStringLiteral("F. EFECTO: "),
                                    QStringLiteral("r.Efecto")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaVencimiento, QStringLiteral("F. VTO.: "),
                                    QStringLiteral("r.Vto")));
    // 7: the other side's state.
    if (sub)
        AgregaCriterio(Criterio::Codigos(FrameFilHorEstReciboOtro,
                                         QStringLiteral("ESTADO CIA O PRO: "),
                                         QStringLiteral("r.SitA")));
    else
        AgregaCriterio(Criterio::Codigos(FrameFilHorEstReciboOtro,
                                         QStringLiteral("ESTADO SUB O CLI: "),
                                         QStringLiteral("r.SitS")));
    // 8: the collection form's own condition, its columns those of the receipt (the policy
    // has columns of the same names).
    AgregaCriterio(Criterio::FormaCobro(FrameFilHorForCobro, QStringLiteral("r")));
    // 9 to 12.
    if (FrameFilHorMulBDSubagente)
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBDSubagente,
                                           QStringLiteral("SUB/AGENTE/S: "),
                                           QStringLiteral("r.Subagente")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDCobrador, QStringLiteral("COBRADOR/ES: "),
                                       QStringLiteral("r.Cobrador")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDTomador, QStringLiteral("TOMADOR/ES: "),
                                       QStringLiteral("r.Tomador")));
    // The column has to belong to the table given to this slot when it was created. If the two
    // family tests stopped agreeing, codes of one table would be compared with a column holding
    // codes of another.
    if (m_familia == F::Inspector)
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBD12, QStringLiteral("COMPAÑÍA/S: "),
                                           QStringLiteral("r.Compania")));
    else
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBD12, QStringLiteral("INSPECTOR/ES: "),
                                           QStringLiteral("r.Inspector")));
    // 13 to 18.
    AgregaCriterio(Criterio::Codigos(FrameFilHorTipRecibo, QStringLiteral("FACTURACIÓN: "),
                                     QStringLiteral("r.TipRec")));
    // The literals come from the dialect helper because databases do not agree on how a boolean is
    // written in SQL.
    const QString si = db::sql::boolLiteral(true), no = db::sql::boolLiteral(false);
    AgregaCriterio(Criterio::Opciones(ComboBoxAvi,
                                      {QString(), QStringLiteral("Recibos con aviso de cobro"),
                                       QStringLiteral("Recibos sin aviso de cobro")},
                                      {QString(), QStringLiteral(" AND pol.AviCobro=") + si,
                                       QStringLiteral(" AND pol.AviCobro=") + no}));
    if (ComboBoxPro)
        AgregaCriterio(Criterio::Opciones(ComboBoxPro,
                                          {QString(), QStringLiteral("Recibo con proveedor"),
                                           QStringLiteral("Recibos sin proveedor")},
                                          {QString(), QStringLiteral(" AND r.Proveedor>0"),
                                           QStringLiteral(" AND r.Proveedor<1")}));
    AgregaCriterio(Criterio::Codigos(FrameFilHorPerPago, QStringLiteral("PERÍODO DE PAGO: "),
                                     QStringLiteral("r.ForPago")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaCargo, QStringLiteral("F. CARGO: "),
                                    QStringLiteral("r.FecCargo")));
    if (!sub) {
        AgregaCriterio(Criterio::Fechas(FrameFilHorFechaEstado, QStringLiteral("F. ESTADO: "),
                                        QStringLiteral("r.FSitA")));
    } else {
        AgregaCriterio([this, modo](ConsultaCriterios &c) {
            TFrameFilHorFecha *f = FrameFilHorFechaEstado;
            if (!f->Texto.isEmpty())
                c.leyenda(QStringLiteral("F. ESTADO: ") + f->Texto);
            const int m = modo();
            // Adds one end of the date range. An invalid date adds nothing, so leaving one end
            // blank gives an open range. The two calls below pass the operators that make both
            // ends inclusive.
            auto limite = [&](const QDate &d, const char *op) {
                if (!d.isValid())
                    return;
                const QString o = QString::fromLatin1(op);
                if (m == ModoSubagente)
                    c.condicion(QStringLiteral(" AND r.FSitS") + o + c.valor(d));
                else if (m == ModoCobrador)
                    c.condicion(QStringLiteral(" AND r.FSitC") + o + c.valor(d));
                else
                    c.condicion(QStringLiteral(" AND (r.FSitS") + o + c.valor(d) +
                                QStringLiteral(" OR r.FSitC") + o + c.valor(d) + QLatin1Char(')'));
            };
            limite(Criterio::FechaDe(f->DeTexto), ">=");
            limite(Criterio::FechaDe(f->ATexto), "<=");
        });
    }
    // 19 to 27.
    if (m_familia == F::Proveedor)
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBD19, QStringLiteral("COMPAÑÍAS:"),
                                           QStringLiteral("r.Compania")));
    else
        AgregaCriterio(Criterio::Registros(FrameFilHorMulBD19, QStringLiteral("PROVEEDOR/ES:"),
                                           QStringLiteral("r.Proveedor")));
    // These criteria are added for every family. They filter on the receipt's columns or on the
    // joined policy and asset, through the aliases set in sentencia, so renaming an alias there
    // breaks the conditions here.
    AgregaCriterio(Criterio::MotivoAnula(ComboBoxMot, QStringLiteral("r.MotivoAnula")));
    AgregaCriterio(Criterio::PobProvincia(FrameMultiSelPobProvincia, QStringLiteral("pol"),
                                          QStringLiteral("POBLACIÓN/ES:"),
                                          QStringLiteral("PROVINCIA/S:")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDBanco, QStringLiteral("BANCO/S:"),
                                       QStringLiteral("pol.Entidad")));
    const bool dePoliza = m_familia == F::Inspector || sub;
    AgregaCriterio(Criterio::Registros(
        FrameFilHorMulBDClaRiesgo, QStringLiteral("CLASE/S DE RIESGO/S:"),
        dePoliza ? QStringLiteral("pol.ClaRie") : QStringLiteral("pat.IDClasePatrimonio")));
    AgregaCriterio(Criterio::Registros(
        FrameFilHorMulBDUsoRiesgo, QStringLiteral("USO/S DE RIESGO/S:"),
        dePoliza ? QStringLiteral("pol.UsoRie") : QStringLiteral("pat.IDUsoPatrimonio")));
    AgregaCriterio(Criterio::Enteros(FrameFilHorValEnteroRecibo, QStringLiteral("Nº RECIBO:"),
                                     QStringLiteral("r.Codigo")));
    // The NOT IN subquery has to leave out null policies. A single null in its result would make
    // the comparison unknown for policies not in the list, and the search for receipts without
    // claims would come back empty. The plain IN does not have that problem.
    AgregaCriterio(Criterio::Opciones(
        ComboBoxSin,
        {QString(), QStringLiteral("Recibos con siniestro"),
         QStringLiteral("Recibos sin siniestro")},
        {QString(), QStringLiteral(" AND r.Poliza IN (SELECT Poliza FROM Siniestr)"),
         QStringLiteral(" AND r.Poliza NOT IN (SELECT Poliza FROM Siniestr WHERE Poliza IS NOT "
                        "NULL)")}));
    // The enabled test matters because ComboBoxSinChange disables this frame without clearing it,
    // so a selection made earlier would otherwise keep filtering. The condition looks at the
    // claims of the receipt's policy: one claim in a selected state is enough for the policy's
    // receipts to pass.
    AgregaCriterio([this](ConsultaCriterios &c) {
        const QVariantList s = Criterio::ValoresDe(FrameFilHorSinEstado);
        if (s.isEmpty() || !FrameFilHorSinEstado->isEnabled())
            return;
        c.leyenda(QStringLiteral("ESTADO SINIESTRO: ") + FrameFilHorSinEstado->Texto);
        c.condicion(QStringLiteral(" AND r.Poliza IN (SELECT Poliza FROM Siniestr WHERE Sit IN (") +
                    c.lista(s) + QStringLiteral("))"));
    });

    // Runs before the search, and returning false stops it. Besides the check, it takes the
    // snapshot of mode and day that calcula and calculoSql work from.
    AntesDeAnalizar = [this, sub] {
        if (sub) {
            // Without a person the combined mode would have no code to compare with either column,
            // and the state criterion would be built on an empty IN list.
            if (ComboBoxSubCob->currentIndex() == ModoSubagenteCobrador &&
                FrameFilHorBD->Codigo.isEmpty() &&
                Criterio::CodigosDe(FrameFilHorMulBDPropio).isEmpty()) {
                ui::error(QStringLiteral("Como 'Sub/Agente o Cobrador' necesita que seleccione un "
                                         "sub/agente o cobrador."),
                          this);
                return false;
            }
            // The mode is copied so that rows already read keep being calculated as they were
            // searched, even if the user changes the combo afterwards.
            m_modoLectura = ComboBoxSubCob->currentIndex();
        }
        m_hoy = QDate::currentDate(); // the day every row's days count to
        return true;
    };
}

void TFormRecInforme::ComboBoxSinChange()
{
    const bool todos = ComboBoxSin->currentIndex() <= 0;
    FrameFilHorSinEstado->setEnabled(!todos);
}

// Adapts the labels and the collection form to the mode. It does nothing in the families that have
// no mode combo.
void TFormRecInforme::ComboBoxSubCobChange()
{
    if (!ComboBoxSubCob)
        return;
    const int m = ComboBoxSubCob->currentIndex();
    static const char *uno[] = {"Sub/Agente", "Cobrador", "Sub/Agente y cobrador"};
    static const char *varios[] = {"Sub/Agente/s", "Cobrador/es", "Sub/Agente/s y cobrador/es"};
    // An index outside 0 to 2, such as the -1 of a combo without selection, would read past the
    // label arrays below.
    if (m < 0 || m > 2)
        return;
    FrameFilHorBD->LabelEti->setText(QString::fromUtf8(uno[m]));
    FrameFilHorMulBDPropio->LabelEti->setText(QString::fromUtf8(varios[m]));
    // A collector's receipts are those collected by hand: the form is fixed while looking
    // for collectors.
    FrameFilHorForCobro->ComboBoxMas->setCurrentIndex(m == ModoCobrador ? 1 : 0);
    // The line above also resets the collection form to its first entry on a change to either of
    // the other modes, so a form chosen earlier is lost whenever the mode changes.
    FrameFilHorForCobro->setEnabled(m != ModoCobrador);
}

// Describes the row actions to the base class as data plus callbacks. The callbacks read the
// dataset when they run, so they act on the row that is current at the click and not on the one
// current at construction.
void TFormRecInforme::creaAcciones()
{
    auto &q = Mas();
    AccionesFilaInforme d;
    d.campoPoliza = QStringLiteral("IDPoliza");
    d.abrePoliza = AbrePolizaModal;
    d.textoRecibo = QStringLiteral("&Recibo");
    d.pistaRecibo = QStringLiteral("Ir a recibo");
    d.recibo = [&q] { AbreRecibo(q.FieldByName(QStringLiteral("Codigo")).AsInteger()); };
    d.siniestros = MuestraSiniestrosPoliza;
    // This function takes the receipt's code as text, whereas AbreRecibo above takes it as a
    // number.
    d.cobAnuComision = [&q] {
        CobAnuComisionRecibo(q.FieldByName(QStringLiteral("Codigo")).AsString());
    };
    d.pistaGestion = QStringLiteral("Ver tomador en gestión clientes");
    d.gestionCliente = AbreGestionCliente;
    d.cliente = AbreClienteModal;
    d.clienteCallado = m_familia == F::Inspector; // the inspector window refuses it without a word
    d.correspondencia = [this] { Correspondencia(); };
    AgregaAccionesFila(d, ActionPoliza, ActionRecibo, ActionSiniestro, ActionCobAnuComision,
                       ActionGesCliente, ActionCliente, ActionCorrespondencia);
    // Set after AgregaAccionesFila, which is the call that receives this action. Without the
    // permission the action is hidden, not merely disabled.
    ActionRecibo->setVisible(TienePermiso(35, 0));

    // Rewrites the captions of the options dialog before it is shown. A dialog of another class
    // makes the cast return null and is left as it is.
    AntesDeEnviar = [this](QDialog *d) {
        auto *o = qobject_cast<TFormRecOpcInfEnviar *>(d);
        if (!o)
            return;
        // The default texts serve the insurer and inspector windows; the provider window changes
        // the first and the sub-agent window both.
        QString sep = QStringLiteral("Informe &separado por compañía");
        QString tes = QStringLiteral("Tesorería (Detalle anticipos)");
        if (m_familia == F::Proveedor)
            sep = QStringLiteral("Informe &separado por proveedor");
        if (m_familia == F::Subagente) {
            // The mode picks the caption by position, so the three texts follow the order of the
            // combo's entries. The collector's caption leaves out bank remittances.
            const int m = ComboBoxSubCob->currentIndex();
            sep = QStringList{QStringLiteral("Informe &separado por sub/agente"),
                              QStringLiteral("Informe &separado por cobrador"),
                              QStringLiteral("Informe &separado por sub/agente o cobrador")}[m];
            tes = m == ModoCobrador
                      ? QStringLiteral("Tesorería (Detalle entregas)")
                      : QStringLiteral("Tesorería (Detalle entregas y remesas banco)");
        }
        o->CheckBoxSep->setText(sep);
        o->CheckBoxTes->setText(tes);
    };
}

// Passes field names, not values: the policyholder's code, the policy's code and the receipt's
// code as sentencia names them.
void TFormRecInforme::Correspondencia()
{
    LlevaACorrespondencia(QStringLiteral("IDTomador"), QStringLiteral("IDPoliza"),
                          QStringLiteral("Codigo"));
}

// Collects what the base class needs to run, show, total and print the query. It is called once,
// from the constructor, before a search has set the mode or the day, so whatever depends on them
// is handed over as a closure and not as a finished text.
DeclaracionInforme TFormRecInforme::declaracion() const
{
    DeclaracionInforme d;
    const F f = m_familia;
    const bool sub = f == F::Subagente;
    d.nombre = nombreVentana(f);
    d.titulo = TituloRecInforme(f);
    switch (f) {
    case F::Compania:
        d.ayuda = QStringLiteral("37000");
        d.informes = {report::reportClass<TQRRecCiaLisAbreviado>("QRRecCiaLisAbreviado"),
                      report::reportClass<TQRRecCiaLisDetallado>("QRRecCiaLisDetallado")};
        break;
    case F::Subagente:
        d.ayuda = QStringLiteral("37100");
        d.informes = {report::reportClass<TQRRecSubLisAbreviado>("QRRecSubLisAbreviado"),
                      report::reportClass<TQRRecSubLisDetallado>("QRRecSubLisDetallado")};
        break;
    case F::Proveedor:
        d.ayuda = QStringLiteral("37200");
        d.informes = {report::reportClass<TQRRecProLisAbreviado>("QRRecProLisAbreviado"),
                      report::reportClass<TQRRecProLisDetallado>("QRRecProLisDetallado")};
        break;
    case F::Inspector:
        d.ayuda = QStringLiteral("37300");
        d.informes = {report::reportClass<TQRRecInsLisAbreviado>("QRRecInsLisAbreviado"),
                      report::reportClass<TQRRecInsLisDetallado>("QRRecInsLisDetallado")};
        break;
    }
    d.consulta = sentencia(f);
    // A WHERE is present from the start because the criteria written here begin with " AND". For
    // three families the condition merely accepts receipts with a code of 0 or more; for providers
    // it also removes the receipts that have none.
    d.condicionBase = f == F::Proveedor ? QStringLiteral(" WHERE r.Proveedor>0")
                                        : QStringLiteral(" WHERE r.Codigo>=0");
    d.campoInicial = QStringLiteral("Codigo");
    // The alias is required: several of the joined tables have a Codigo column of their own, and
    // the bare name would be ambiguous.
    d.claveSql = QStringLiteral("r.Codigo");
    d.noEncontrado =
        QStringLiteral("No se han encontrado recibos para las condiciones especificadas.");
    d.columnas = columnas(f);
    d.calculados = {{QStringLiteral("Cobrado"), FieldType::String, 77},
                    {QStringLiteral("Estado"), FieldType::String, 12},
                    {QStringLiteral("NuloBaja"), FieldType::String, 10},
                    {QStringLiteral("MotivoAnulaNombre"), FieldType::String, 40},
                    {QStringLiteral("Liquido"), FieldType::Currency, 0},
                    {QStringLiteral("PrimaNeta"), FieldType::Currency, 0},
                    {QStringLiteral("Saldo"), FieldType::Currency, 0},
                    {QStringLiteral("TipoRecibo"), FieldType::String, 12},
                    {QStringLiteral("FormaPago"), FieldType::String, 12},
                    {QStringLiteral("EstadoDia"), FieldType::Integer, 0},
                    {QStringLiteral("AgrDia"), FieldType::String, 20}};
    // PorCom, Comision, PorRet, Retencion and Sit are real columns in the other windows, so they
    // are declared as calculated only here, where calcula fills them from one side of the receipt.
    if (sub)
        d.calculados << db::CalcFieldDef{QStringLiteral("IDSubCob"), FieldType::Integer, 0}
                     << db::CalcFieldDef{QStringLiteral("SubCob"), FieldType::String, 77}
                     << db::CalcFieldDef{QStringLiteral("PorCom"), FieldType::Float, 0}
                     << db::CalcFieldDef{QStringLiteral("Comision"), FieldType::Currency, 0}
                     << db::CalcFieldDef{QStringLiteral("PorRet"), FieldType::Float, 0}
                     << db::CalcFieldDef{QStringLiteral("Retencion"), FieldType::Currency, 0}
                     << db::CalcFieldDef{QStringLiteral("Sit"), FieldType::String, 1}
                     << db::CalcFieldDef{QStringLiteral("FechaEstado"), FieldType::Date, 0};
    d.calcula = [this](db::Dataset &ds) { calcula(ds); };
    d.formatos = {{QStringLiteral("EstadoDia"), QStringLiteral("0 Días")}};
    // This loop has to come after the sub-agent fields are appended, or they would have no SQL.
    // The name is copied into the closure because c does not outlive its iteration, and the SQL is
    // produced on request so that it sees the mode of the latest search.
    for (const db::CalcFieldDef &c : d.calculados)
        d.calculadosSql << qMakePair(
            c.name, std::function<QString()>([this, n = c.name] { return calculoSql(n); }));
    // The amounts of the row as calcula gives them, written over the result's columns: the
    // sub-agent window takes the collector's side of a receipt in the modes that show it.
    auto lado = [this, sub](const char *deS, const char *deC) {
        // Gives the SQL for an amount on the side the row shows, with null counted as 0. With
        // sub-agent 5, collector 8, ComS 10 and ComC 4, the sub-agent mode yields 10 and the other
        // two modes 4. If the collector is 0 or is also 5, the result is 10 in any mode.
        const QString s = QStringLiteral("COALESCE(%1,0)").arg(QLatin1String(deS));
        if (!sub || m_modoLectura == ModoSubagente)
            return s;
        return QStringLiteral("(CASE WHEN COALESCE(IDCobrador,0)<>0 AND "
                              "COALESCE(IDSubagente,0)<>IDCobrador THEN COALESCE(%1,0) ELSE %2 END)")
            .arg(QLatin1String(deC), s);
    };
    // Outside the sub-agent window the second name is ignored, because lado returns the first
    // column as soon as it sees another family.
    auto comision = [lado, sub] { return lado(sub ? "ComS" : "Comision", "ComC"); };
    auto retencion = [lado, sub] { return lado(sub ? "IRS" : "Retencion", "IRC"); };
    // With a total of 100, a commission of 15 and a withholding of 3, the net commission is 12, so
    // the row adds 88, or -12 when someone else collects. The parentheses around the difference
    // let the minus sign apply to the whole of it.
    auto liquido = [comision, retencion, sub] {
        // A receipt the insurer or the bank collects leaves only the commission.
        const QString neta = QStringLiteral("(%1-%2)").arg(comision(), retencion());
        // Collection by the bank counts as someone else's in the sub-agent window alone, and
        // calcula makes the same distinction for Liquido.
        const QString cobraOtro = sub ? QStringLiteral("COALESCE(CobCia,0)<>0 OR COALESCE(CobBan,0)<>0")
                                      : QStringLiteral("COALESCE(CobCia,0)<>0");
        return QStringLiteral("(CASE WHEN %1 THEN -%2 ELSE COALESCE(Total,0)-%2 END)")
            .arg(cobraOtro, neta);
    };
    // The amounts are given as SQL expressions over the result's columns. COALESCE keeps a null
    // Prima or Bonifica from turning the row's whole sum into null. The last three are closures
    // because their text changes with the mode.
    d.totales = {{QStringLiteral("Prima neta"), QStringLiteral("LabelPri"),
                  [] { return QStringLiteral("COALESCE(Prima,0)+COALESCE(Bonifica,0)"); }},
                 {QStringLiteral("Total"), QStringLiteral("LabelTot"),
                  [] { return QStringLiteral("COALESCE(Total,0)"); }},
                 {QStringLiteral("Comisión"), QStringLiteral("LabelCom"), comision},
                 {QStringLiteral("Retención"), QStringLiteral("LabelRet"), retencion},
                 {QStringLiteral("Líquido"), QStringLiteral("LabelLiq"), liquido}};
    d.opciones = [](QWidget *owner) -> QDialog * { return new TFormRecOpcInfEnviar(owner); };
    return d;
}

namespace {

// The texts of the calculated fields, which calcula and its SQL share.
const QHash<QString, QString> &estadosRecInforme()
{
    // Keyed by the one-letter state. A letter that is not listed gives an empty text in calcula,
    // so a new state has to be added here to be shown; calculoSql takes it from the same table.
    static const QHash<QString, QString> h = {
        {"P", "PEND"}, {"C", "COBR"}, {"A", "ANUL"}, {"L", "LIQI"}, {"B", "BAJA"}};
    return h;
}

const QString &motivosAnulaRecInforme()
{
    // The entries have the form text=value and are joined with commas into the single string that
    // NombreDeValor searches. It is built once, on first use.
    static const QString motivos = ItemsMotivoAnula().join(QLatin1Char(','));
    return motivos;
}

const QHash<QString, QString> &tiposRecInforme()
{
    static const QHash<QString, QString> h = {
        {"P", "Producción"}, {"C", "Cartera"}, {"S", "Suplemento"}, {"E", "Extorno"}};
    return h;
}

const QHash<QString, QString> &formasPagoRecInforme()
{
    static const QHash<QString, QString> h = {
        {"A", "Anual"},     {"S", "Semestral"}, {"C", "Cuatrimestral"}, {"T", "Triemestral"},
        {"B", "Bimensual"}, {"M", "Mensual"},   {"U", "Único"}};
    return h;
}

} // namespace

// Fills the calculated fields of one row. The order matters: in the sub-agent window the side has
// to be chosen first, since the state, the net commission and the days below are worked out from
// the fields it sets.
void TFormRecInforme::calcula(db::Dataset &ds) const
{
    auto f = [&](const char *n) -> db::Field & { return m_campos(ds, n); };
    const bool sub = m_familia == F::Subagente;
    if (sub) {
        // The side of the receipt the row shows: the collector's when he is not the sub-agent.
        const int idSub = f("IDSubagente").AsInteger();
        const int idCob = f("IDCobrador").AsInteger();
        // A collector of 0 means there is none, so the row stays on the sub-agent's side. The same
        // happens when both codes are equal, and in the sub-agent mode whatever the codes are.
        // Percentages, amounts, state and date move together, so a row does not mix the two sides.
        const bool ladoC = m_modoLectura != ModoSubagente && idSub != idCob && idCob != 0;
        f("PorCom").SetValue(f(ladoC ? "PorC" : "PorS").Value());
        f("Comision").SetValue(f(ladoC ? "ComC" : "ComS").Value());
        f("PorRet").SetValue(f(ladoC ? "RetC" : "RetS").Value());
        f("Retencion").SetValue(f(ladoC ? "IRC" : "IRS").Value());
        f("Sit").SetValue(f(ladoC ? "SitC" : "SitS").Value());
        f("FechaEstado").SetValue(f(ladoC ? "FSitC" : "FSitS").Value());
    }
    const QString sit = f("Sit").AsString();
    QString cobrado;
    const bool cobCia = f("CobCia").AsBoolean();
    const bool cobBan = f("CobBan").AsBoolean();
    // The first match wins: a named collector hides the insurer and bank flags in this text. With
    // none of the three the text stays empty. The flags themselves still decide the net amount
    // below.
    if (f("IDCobrador").AsInteger() != 0)
        cobrado = f("Cobrador").AsString();
    else if (cobCia)
        cobrado = QStringLiteral("Cobro compañía");
    else if (cobBan)
        cobrado = QStringLiteral("Cobro remesa banco");
    f("Cobrado").SetValue(cobrado);
    f("Estado").SetValue(estadosRecInforme().value(sit));
    // Both A and B count as cancelled here. The motive then tells them apart in the text: motive 1
    // reads "Nulo" and any other, including an empty one, reads "Baja".
    const bool anulado = sit == QLatin1String("A") || sit == QLatin1String("B");
    const QString motivo = f("MotivoAnula").AsString();
    f("NuloBaja")
        .SetValue(anulado ? (motivo == QLatin1String("1") ? QStringLiteral("Nulo")
                                                          : QStringLiteral("Baja"))
                          : QString());
    // A motive kept on a receipt that is not cancelled is left unnamed.
    f("MotivoAnulaNombre")
        .SetValue(anulado && !motivo.isEmpty() ? NombreDeValor(motivosAnulaRecInforme(), motivo)
                                               : QString());
    // From here the amounts are worked in the working currency and go back to euros one by one as
    // ponDinero stores them.
    const Money total = dinero(f("Total"));
    const Money neta = dinero(f("Comision")) - dinero(f("Retencion"));
    if (sub) {
        // When the insurer or the bank collects, the total does not pass through the sub-agent, so
        // what remains is the net commission with its sign reversed. A commission of 15 with a
        // withholding of 3 gives -12, against 88 on a total of 100 otherwise.
        ponDinero(f("Liquido"), cobCia || cobBan ? Money() - neta : total - neta);
        // What is still owed: a total of 100 with 30 handed over and 20 collected by remittance
        // leaves 50. The commission plays no part in it.
        ponDinero(f("Saldo"), total - dinero(f("Entrega")) - dinero(f("CobroRemesa")));
    } else {
        ponDinero(f("Liquido"), cobCia ? Money() - neta : total - neta);
        ponDinero(f("Saldo"), total - dinero(f("Anticipo")));
    }
    // Bonifica is added, so it lowers the premium only if it is stored as a negative amount: 100
    // and -10 give 90.
    ponDinero(f("PrimaNeta"), dinero(f("Prima")) + dinero(f("Bonifica")));
    f("TipoRecibo").SetValue(tiposRecInforme().value(f("TipRec").AsString()));
    f("FormaPago").SetValue(formasPagoRecInforme().value(f("ForPago").AsString()));
    // The day stored before the search is used so that rows agree with each other and with the SQL
    // even if midnight passes. The current date stands in while no search has set it.
    const int dias =
        EstadoDiaRecibo(sit, f("Efecto").AsDate(), m_hoy.isValid() ? m_hoy : QDate::currentDate());
    f("EstadoDia").SetValue(dias);
    f("AgrDia").SetValue(AgrDiaRecibo(dias));
    if (sub) {
        // Gives the person the row is listed under. In the collector mode the text is the one
        // built above, so a receipt without a collector can read "Cobro compañía" under code 0.
        // The combined mode uses the sub-agent, as the sub-agent mode does.
        const bool modoCob = m_modoLectura == ModoCobrador;
        f("IDSubCob").SetValue(f(modoCob ? "IDCobrador" : "IDSubagente").Value());
        f("SubCob").SetValue(modoCob ? cobrado : f("Subagente").AsString());
    }
}

// Returns the SQL expression for one calculated field, or an empty string for a name it does not
// know. Its branches repeat the rules of calcula, so a change in one without the other would make
// the SQL disagree with the rows on screen.
QString TFormRecInforme::calculoSql(const QString &campo) const
{
    // As calcula gives each field, over the result's columns; amounts in euros, as kept.
    using namespace CalculoSql;
    auto es = [&](const char *n) {
        return campo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    const bool sub = m_familia == F::Subagente;
    // A field calcula reads: in the sub-agent window, of the side the row shows.
    auto de = [&](const char *n) -> QString {
        // Each entry gives the calculated name, the sub-agent's column and the collector's. The
        // pairs are the same as in the first block of calcula, and a name outside the table is
        // returned unchanged.
        static const char *const lados[][3] = {
            {"PorCom", "PorS", "PorC"}, {"Comision", "ComS", "ComC"},
            {"PorRet", "RetS", "RetC"}, {"Retencion", "IRS", "IRC"},
            {"Sit", "SitS", "SitC"},    {"FechaEstado", "FSitS", "FSitC"}};
        if (sub)
            for (const auto &l : lados)
                if (qstrcmp(l[0], n) == 0)
                    return m_modoLectura == ModoSubagente
                               ? QString::fromLatin1(l[1])
                               : QStringLiteral("(CASE WHEN COALESCE(IDSubagente,0)<>"
                                                "COALESCE(IDCobrador,0) AND COALESCE(IDCobrador,0)"
                                                "<>0 THEN %1 ELSE %2 END)")
                                     .arg(QLatin1String(l[2]), QLatin1String(l[1]));
        return QString::fromLatin1(n);
    };
    // In the other windows these names are ordinary columns of the query, so they are left to pass
    // through and end in the empty result.
    for (const char *n : {"PorCom", "Comision", "PorRet", "Retencion", "Sit", "FechaEstado"})
        if (sub && es(n))
            return de(n);
    // This may be a plain column name or a whole CASE expression. The latter is built within
    // parentheses, which is what allows it to be set inside the comparisons that follow.
    const QString sit = de("Sit");
    const QString anulado = sit + QStringLiteral(" IN ('A','B')");
    // The WHEN branches stand in the order calcula tests them, since the first true one wins. The
    // text is also used for SubCob in the collector mode.
    const QString cobrado = QStringLiteral(
        "CASE WHEN COALESCE(IDCobrador,0)<>0 THEN Cobrador WHEN COALESCE(CobCia,0)<>0 THEN "
        "'Cobro compañía' WHEN COALESCE(CobBan,0)<>0 THEN 'Cobro remesa banco' END");
    auto importe = [](const char *n) {
        return QStringLiteral("COALESCE(%1,0)").arg(QLatin1String(n));
    };
    // The SQL form of EstadoDiaRecibo: ABS makes it count in both directions, and a missing date
    // or a state other than P gives 0. The day is written into the text, so the expression holds
    // for the search it was made for.
    const QString dias =
        QStringLiteral("(CASE WHEN %1='P' AND Efecto IS NOT NULL THEN ABS(%2) ELSE 0 END)")
            .arg(sit,
                 Dias(QStringLiteral("Efecto"), m_hoy.isValid() ? m_hoy : QDate::currentDate()));
    if (es("Cobrado"))
        return cobrado;
    if (es("Estado"))
        return Caso(sit, estadosRecInforme());
    // The motive is compared as a number here and as the text "1" in calcula. A null motive fails
    // the comparison and so reads "Baja", as the empty text does there.
    if (es("NuloBaja"))
        return QStringLiteral("CASE WHEN %1 THEN (CASE WHEN MotivoAnula=1 THEN 'Nulo' ELSE "
                              "'Baja' END) END")
            .arg(anulado);
    if (es("MotivoAnulaNombre")) {
        QHash<int, QString> nombres;
        for (const QString &item : ItemsMotivoAnula()) {
            // Takes what follows the last equals sign, so an entry such as X=3 yields 3. The names
            // are then keyed by number because the column is compared as one.
            const QString v = item.section(QLatin1Char('='), -1);
            nombres.insert(v.toInt(), NombreDeValor(motivosAnulaRecInforme(), v));
        }
        return QStringLiteral("CASE WHEN %1 THEN %2 END")
            .arg(anulado, Caso(QStringLiteral("MotivoAnula"), nombres));
    }
    const QString neta =
        QStringLiteral("(COALESCE(%1,0)-COALESCE(%2,0))").arg(de("Comision"), de("Retencion"));
    // The net commission carries its own parentheses, so the minus sign in front covers the whole
    // difference: 15 less 3 gives -12, not -18.
    if (es("Liquido"))
        return Importe(
            QStringLiteral("CASE WHEN %1 THEN -%2 ELSE %3-%2 END")
                .arg(sub ? QStringLiteral("COALESCE(CobCia,0)<>0 OR COALESCE(CobBan,0)<>0")
                         : QStringLiteral("COALESCE(CobCia,0)<>0"),
                     neta, importe("Total")));
    // The subtracted columns are the ones each window's query selects. Anticipo does not exist in
    // the sub-agent result, nor Entrega and CobroRemesa in the others.
    if (es("Saldo"))
        return Importe(sub ? QStringLiteral("%1-%2-%3")
                                 .arg(importe("Total"), importe("Entrega"), importe("CobroRemesa"))
                           : QStringLiteral("%1-%2").arg(importe("Total"), importe("Anticipo")));
    if (es("PrimaNeta"))
        return Importe(importe("Prima") + QLatin1Char('+') + importe("Bonifica"));
    if (es("TipoRecibo"))
        return Caso(QStringLiteral("TipRec"), tiposRecInforme());
    if (es("FormaPago"))
        return Caso(QStringLiteral("ForPago"), formasPagoRecInforme());
    if (es("EstadoDia"))
        return dias;
    if (es("AgrDia")) {
        // The groups' own texts, each at its upper limit.
        QString t = QStringLiteral("CASE");
        // The limits have to ascend because a CASE stops at its first true branch: 45 days fails
        // <=30 and takes the second text. Calling AgrDiaRecibo with each limit keeps the texts in
        // one place.
        for (const int limite : {30, 45, 60, 90})
            t += QStringLiteral(" WHEN %1<=%2 THEN %3")
                     .arg(dias)
                     .arg(limite)
                     .arg(db::sql::quoted(AgrDiaRecibo(limite)));
        // 91 is the lowest number beyond the last limit, which makes AgrDiaRecibo return the text
        // of its open group.
        return t + QStringLiteral(" ELSE %1 END").arg(db::sql::quoted(AgrDiaRecibo(91)));
    }
    const bool modoCob = m_modoLectura == ModoCobrador;
    // These two fields are declared for the sub-agent window alone, so the other families let the
    // names fall through to the empty result.
    if (sub && es("IDSubCob"))
        return modoCob ? QStringLiteral("IDCobrador") : QStringLiteral("IDSubagente");
    if (sub && es("SubCob"))
        return modoCob ? cobrado : QStringLiteral("Subagente");
    return {};
}

// ---- main-window actions ------------------------------------------------------------------

namespace {

// These objects exist for the effect of being constructed at program start, which ties the name of
// a main-window action to the pointer of its window. Nothing else in the file refers to them.
const RegistroAccion regCia = AccionVentanaUnica("ActionInfRecCompania", FormRecCompania, 45);
const RegistroAccion regSub = AccionVentanaUnica("ActionInfRecAgente", FormRecSubagente, 46);
const RegistroAccion regPro = AccionVentanaUnica("ActionInfRecProveedor", FormRecProveedor, 47);
const RegistroAccion regIns = AccionVentanaUnica("ActionInfRecInspector", FormRecInspector, 137);

} // namespace

// The titles are read as UTF-8 because of the accented letters, while nombreVentana can use
// Latin-1 for its plain ASCII names. A family added to the enumeration needs an entry in both
// arrays.
QString TituloRecInforme(FamiliaRecInforme familia)
{
    static const char *const titulos[] = {
        "Informe recibos compañías", "Informe recibos proveedores", "Informe recibos inspectores",
        "Informe recibos sub/agentes"};
    return QString::fromUtf8(titulos[int(familia)]);
}

// The family's number selects among the pointers, so they are passed in the order of the
// enumeration. Two of them exchanged would bring up the wrong report.
TFormRecInforme *VentanaRecInforme(FamiliaRecInforme familia)
{
    return VentanaDeFamilia<TFormRecInforme>(int(familia), FormRecCompania, FormRecProveedor,
                                             FormRecInspector, FormRecSubagente);
}
