/*
 * Shows the policy appendices report, filtered by conditions on the appendix and on its policy.
 * The constructor first builds the criteria and the row actions, then passes Construye a
 * declaration holding the select, the columns, the totals and the calculated fields. Each state
 * text is produced twice, by calcula for the rows and by a CASE expression for SQL, and both read
 * the same two tables of texts. A second class offers the groupings for the printed or sent list.
 * The registration at the end opens the window from the main window's action, once the permission
 * has been checked.
 */
#include "policies/FormPolApendice.h"

#include "clients/FormCliente.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Permisos.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/Dialogs.h"
#include "policies/FormPoliza.h"
#include "policies/QRPolApe.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

// QPointer goes back to null when the window is destroyed, so the opener at the end of the file
// can tell a live window from one that is gone.
QPointer<TFormPolApendice> FormPolApendice;
// Set by the dialog's own constructor and cleared by QPointer when the dialog is destroyed, so no
// code has to reset it after a sending.
QPointer<TFormPolApeOpcInfEnviar> FormPolApeOpcInfEnviar;

namespace {

// Every join reaches one row by its key: each appendix is one row.
const char *const kSentencia =
    "SELECT ap.Codigo, ap.Fecha, ap.Efecto, ap.Concepto, ap.Recibido, ap.Sit, p.Codigo "
    "as IDPoliza, p.Compania as IDCompania, p.Poliza, p.FecAlta, p.FecBaja, p.Sit as EstPol,\n"
    "pat.MatRef, pat.Patrimonio, p.Ramo as IDProducto, p.Tomador as IDTomador,\n"
    "p.Subagente as IDSubagente, p.Cobrador as IDCobrador, p.Proveedor as IDProveedor,\n"
    "cli.Cliente As Tomador,\n"
    "cia.Compania,\n"
    "pro.Proveedor,\n"
    "sub.Subagente\n"
    "FROM PolApe ap\n"
    "LEFT OUTER JOIN Poliza p ON p.Codigo=ap.Poliza\n"
    "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio\n"
    "LEFT OUTER JOIN Compania cia ON cia.Codigo=p.Compania\n"
    "LEFT OUTER JOIN Cliente cli ON cli.Codigo=p.Tomador\n"
    "LEFT OUTER JOIN Proveedo pro ON pro.Codigo=p.Proveedor\n"
    "LEFT OUTER JOIN Subagent sub ON sub.Codigo=p.Subagente";

// Fixes the key column as Codigo, which the insurer, sub-agent and provider tables used below
// share. campo is the column with the name to show, and tabla is the table as the database spells
// it, for example Subagent or Proveedo.
TFrameFilHorMulBD *multiple(const char *nombre, const char *campo, const char *tabla,
                            const QString &caption)
{
    return TFormInformeCriterios::CreaMultiple(nombre, QStringLiteral("Codigo"),
                                               QString::fromLatin1(campo),
                                               QString::fromLatin1(tabla), caption);
}

const auto fecha = &TFormInformeCriterios::CreaFecha;
// Fixes the last argument for both combos of this window. The combo is the return value, while the
// box that holds it comes back through caja; it is the box that goes on the criteria page.
const auto combo = [](QWidget *&caja, const char *nombre, const QString &etiqueta,
                      const QStringList &items) {
    return TFormInformeCriterios::CreaCombo(caja, nombre, etiqueta, items, 150);
};

} // namespace

namespace {

// The states' texts, which calcula and the SQL the rows are sorted by share.
const QHash<QString, QString> &estadosApendice()
{
    // Built on the first call and shared afterwards. A code outside the table gives an empty text
    // through QHash::value, so a new state has to be added here to be named in the rows and in SQL
    // alike.
    static const QHash<QString, QString> h = {{"P", "Pendiente"}, {"T", "Terminado"}};
    return h;
}

// Names the policy's state, read from the column EstPol, where estadosApendice names the
// appendix's own Sit. The letter P stands in both tables with different texts, so the two are not
// interchangeable.
const QHash<QString, QString> &estadosPolizaApendice()
{
    static const QHash<QString, QString> h = {{"P", "Propuesta"}, {"V", "Vigor"}, {"A", "Anulada"}};
    return h;
}

} // namespace

// The criteria and actions exist before Construye receives the declaration, and ActionExportar is
// touched only after it. Keep that order when adding steps. The declaration's calcula captures
// this, so it may run only while the window lives.
TFormPolApendice::TFormPolApendice(QWidget *owner) : TFormInformeCriterios(owner)
{
    creaCriterios();
    creaAcciones();
    DeclaracionInforme d;
    d.nombre = QStringLiteral("FormPolApendice");
    d.titulo = QStringLiteral("Informe apéndices pólizas");
    d.ayuda = QStringLiteral("24300");
    d.consulta = QString::fromUtf8(kSentencia);
    // Holds for the codes from zero up and, above all, supplies the WHERE: the conditions of the
    // criteria start with " AND " and would not be valid SQL without it.
    d.condicionBase = QStringLiteral(" WHERE ap.Codigo>=0");
    d.campoInicial = QStringLiteral("Codigo");
    // Qualified with ap because several of the joined tables also have a Codigo column, and the
    // bare name would be ambiguous in the select.
    d.claveSql = QStringLiteral("ap.Codigo");
    d.noEncontrado =
        QStringLiteral("No se han encontrado apéndices para las condiciones especificadas.");
    const auto c = [](const char *campo, const char *titulo = nullptr) {
        return ColumnaInforme(campo, titulo);
    };
    // Names are those of the result, so they follow the aliases in kSentencia. Estado and
    // EstadoPoliza are not in the select: they come from the calculated fields below, while the
    // raw letters Sit and EstPol are read but not shown.
    d.columnas = {c("Codigo", "Nº Apéndice"),
                  c("Fecha", "F. alta"),
                  c("Efecto", "F. efecto ap."),
                  c("Concepto"),
                  c("Recibido", "F. recibido"),
                  c("Estado", "Est. apend."),
                  c("IDPoliza", "Nº propuesta"),
                  c("IDCompania", "ID Compañía"),
                  c("Compania", "Compañía"),
                  c("Poliza", "Nº Póliza cía."),
                  c("FecAlta", "F. alta póliza"),
                  c("EstadoPoliza", "Est. póliza"),
                  c("FecBaja", "F. baja póliza"),
                  c("MatRef", "Matr./Ref."),
                  c("Patrimonio", "Riesgo asegurado"),
                  c("IDTomador", "ID Tomador"),
                  c("Tomador"),
                  c("IDSubagente", "ID Sub/agente"),
                  c("Subagente", "Sub/agente"),
                  c("IDProveedor", "ID Proveedor"),
                  c("Proveedor")};
    // The length of 10 has to hold the longest text of the state tables; today that is nine
    // letters, as in Terminado or Propuesta.
    d.calculados = {{QStringLiteral("Estado"), db::FieldType::String, 10},
                    {QStringLiteral("EstadoPoliza"), db::FieldType::String, 10}};
    d.calcula = [this](db::Dataset &ds) { calcula(ds); };
    // Gives the same texts as calcula, as a CASE over the result columns. With Sit='T' both yield
    // Terminado, so an order made in SQL agrees with the text seen in the grid.
    d.calculadosSql = {
        {QStringLiteral("Estado"),
         [] { return CalculoSql::Caso(QStringLiteral("Sit"), estadosApendice()); }},
        {QStringLiteral("EstadoPoliza"),
         [] { return CalculoSql::Caso(QStringLiteral("EstPol"), estadosPolizaApendice()); }}};
    // Sit here is the result column, that is the appendix's state, because the policy's own Sit
    // was renamed EstPol in the select. Using EstPol by mistake would count proposals instead of
    // pending appendices.
    d.totales = {{QStringLiteral("Pendientes"), QStringLiteral("LabelPen"),
                  [] { return QStringLiteral("Sit='P'"); }, true},
                 {QStringLiteral("Terminados"), QStringLiteral("LabelTer"),
                  [] { return QStringLiteral("Sit='T'"); }, true}};
    d.informes = {report::reportClass<TQRPolApeLisDetallado>("QRPolApeLisDetallado")};
    d.opciones = [](QWidget *owner) -> QDialog * { return new TFormPolApeOpcInfEnviar(owner); };
    Construye(d);
    // The list is sent or printed, not exported.
    ActionExportar->setVisible(false);
}

// Works in four steps: the frames and combos are created, placed in pairs on the page, given a
// clearing function, and turned into criteria. A new control needs all four, or it would be shown
// without being cleared or without restricting the result.
void TFormPolApendice::creaCriterios()
{
    FrameFilHorMulBDCompania =
        multiple("FrameFilHorMulBDCompania", "Compania", "Compania", QStringLiteral("Compañías"));
    QWidget *cajaEstado = nullptr, *cajaPolPro = nullptr;
    ComboBoxEstado = combo(cajaEstado, "ComboBoxEstado", QStringLiteral("Estado apéndices"),
                           {"Todos", "Pendientes", "Terminados"});
    FrameFilHorValEnteroApendice = new TFrameFilHorValEntero;
    FrameFilHorValEnteroApendice->setObjectName(QStringLiteral("FrameFilHorValEnteroApendice"));
    FrameFilHorValEnteroApendice->LabelMas->setText(QStringLiteral("Nº apéndice"));
    FrameFilHorFechaApendice =
        fecha("FrameFilHorFechaApendice", QStringLiteral("Fecha de alta apéndice"));
    FrameFilHorFechaRecibido =
        fecha("FrameFilHorFechaRecibido", QStringLiteral("Fecha de recibido apéndice"));
    FrameFilHorEstPoliza = new TFrameFilHorEstPoliza;
    FrameFilHorEstPoliza->Limpia();
    FrameFilHorFechaPoliza =
        fecha("FrameFilHorFechaPoliza", QStringLiteral("Fecha de alta póliza"));
    FrameFilHorMulBDSubagente = multiple("FrameFilHorMulBDSubagente", "Subagente", "Subagent",
                                         QStringLiteral("Sub/Agentes"));
    FrameFilHorMulBDProveedor = multiple("FrameFilHorMulBDProveedor", "Proveedor", "Proveedo",
                                         QStringLiteral("Proveedores"));
    ComboBoxPolPro = combo(cajaPolPro, "ComboBoxPolPro", QStringLiteral("Pólizas de proveedor"),
                           {"Todos", "Sólo con proveedor", "Sólo sin proveedor"});

    // Each call places a left and a right control; a null right one leaves the line with a single
    // control. For the combos it is the surrounding box that is placed, not the combo itself.
    AgregaPar(FrameFilHorMulBDCompania, cajaEstado);
    AgregaPar(FrameFilHorValEnteroApendice, nullptr);
    AgregaPar(FrameFilHorFechaApendice, FrameFilHorFechaRecibido);
    AgregaPar(FrameFilHorEstPoliza, FrameFilHorFechaPoliza);
    AgregaPar(FrameFilHorMulBDSubagente, FrameFilHorMulBDProveedor);
    AgregaPar(cajaPolPro, nullptr);

    // The list is typed with the base class TFrameMultiSel, and each function keeps its own copy
    // of the pointer, since the loop variable is gone by the time the clearing runs.
    for (TFrameMultiSel *f : std::initializer_list<TFrameMultiSel *>{
             FrameFilHorMulBDCompania, FrameFilHorMulBDSubagente, FrameFilHorMulBDProveedor})
        Limpiezas << [f] { f->Limpia(); };
    for (TFrameFilHorFecha *f :
         {FrameFilHorFechaApendice, FrameFilHorFechaRecibido, FrameFilHorFechaPoliza})
        Limpiezas << [f] { f->Limpia(); };
    Limpiezas << [this] {
        FrameFilHorValEnteroApendice->Limpia();
        FrameFilHorEstPoliza->Limpia();
        ComboBoxEstado->setCurrentIndex(0);
        ComboBoxPolPro->setCurrentIndex(0);
    };

    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDCompania, QStringLiteral("COMPAÑÍA/S: "),
                                       QStringLiteral("p.Compania")));
    // The legends and the conditions run parallel to the items of the combo: index 1,
    // "Pendientes", takes " AND ap.Sit='P'", and index 0 has empty entries and adds nothing.
    // Reordering the items means reordering both lists.
    AgregaCriterio(Criterio::Opciones(
        ComboBoxEstado,
        {QString(), QStringLiteral("Apéndices pendientes"), QStringLiteral("Apéndices terminados")},
        {QString(), QStringLiteral(" AND ap.Sit='P'"), QStringLiteral(" AND ap.Sit='T'")}));
    AgregaCriterio(Criterio::Enteros(FrameFilHorValEnteroApendice, QStringLiteral("Nº APËNDICE:"),
                                     QStringLiteral("ap.Codigo")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaApendice, QStringLiteral("F. ALTA APÉNDICE: "),
                                    QStringLiteral("ap.Fecha")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaRecibido,
                                    QStringLiteral("F. RECIBIDO APÉNDICE: "),
                                    QStringLiteral("ap.Recibido")));
    AgregaCriterio(Criterio::Codigos(FrameFilHorEstPoliza, QStringLiteral("ESTADO PÓLIZA: "),
                                     QStringLiteral("p.Sit")));
    AgregaCriterio(Criterio::Fechas(FrameFilHorFechaPoliza, QStringLiteral("F. ALTA PÓLIZA: "),
                                    QStringLiteral("p.FecAlta")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDSubagente, QStringLiteral("SUB/AGENTE/S: "),
                                       QStringLiteral("p.Subagente")));
    AgregaCriterio(Criterio::Registros(FrameFilHorMulBDProveedor, QStringLiteral("PROVEEDOR/ES:"),
                                       QStringLiteral("p.Proveedor")));
    // A provider code below 1 counts as having no provider. The indexes follow the combo's items:
    // 0 no condition, 1 with provider, 2 without.
    AgregaCriterio(Criterio::Opciones(
        ComboBoxPolPro,
        {QString(), QStringLiteral("Pólizas con proveedor"),
         QStringLiteral("Pólizas sin proveedor")},
        {QString(), QStringLiteral(" AND p.Proveedor>0"), QStringLiteral(" AND p.Proveedor<1")}));
}

void TFormPolApendice::creaAcciones()
{
    // The appendix opens in its policy's window, which needs the policy list's right.
    ActionApendice =
        AgregaAccionPermiso(QStringLiteral("&Apéndice"), QStringLiteral("Mostrar apéndice"), 22,
                            QStringLiteral("IDPoliza"), AbrePolizaModal, true, true);
    // Opens the same window with the same field and permission number as ActionApendice; only the
    // texts differ. Both pass IDPoliza, not the appendix's Codigo, because AbrePolizaModal works
    // on a policy.
    ActionPoliza =
        AgregaAccionPermiso(QStringLiteral("&Póliza"), QStringLiteral("Ir a póliza o propuesta"),
                            22, QStringLiteral("IDPoliza"), AbrePolizaModal, true, true);
    SeparadorMenu();
    // The two actions on the holder take IDTomador from the row and each asks for its own
    // permission number, separate from the one for policies.
    ActionGesCliente =
        AgregaAccionPermiso(QStringLiteral("Ver tomador en Gestión clientes"),
                            QStringLiteral("Ver tomador en Gestión clientes"), 59,
                            QStringLiteral("IDTomador"), AbreGestionCliente, false, true);
    ActionCliente = AgregaAccionPermiso(QStringLiteral("Ir a ficha tomador cliente"),
                                        QStringLiteral("Ir a ficha tomador cliente"), 15,
                                        QStringLiteral("IDTomador"), AbreClienteModal, false, true);
}

// Fills the two calculated fields of a row from its state letters. It reads Sit and EstPol, so
// both have to stay in the select even though neither is a column of the grid.
void TFormPolApendice::calcula(db::Dataset &ds) const
{
    m_campos(ds, "Estado").SetValue(estadosApendice().value(m_campos(ds, "Sit").AsString()));
    m_campos(ds, "EstadoPoliza")
        .SetValue(estadosPolizaApendice().value(m_campos(ds, "EstPol").AsString()));
}

// Each grouping after "Ninguno" ends with names of result columns, such as Compania and
// IDCompania. They have to match the aliases in kSentencia; renaming one there without changing it
// here would leave the grouping without its column.
TFormPolApeOpcInfEnviar::TFormPolApeOpcInfEnviar(QWidget *owner)
    : TFormOpcInfAgrupado(owner, QStringLiteral("FormPolApeOpcInfEnviar"),
                          QStringLiteral("Opciones informe apéndices pólizas"),
                          {{"Ninguno", "", "", "", ""},
                           {"Compañía", "Compañía", "Compania", "Compania", "IDCompania"},
                           {"Sub/Agente", "Sub/Agente", "Subagente", "Subagente", "IDSubagente"},
                           {"Proveedor", "Proveedor", "Proveedor", "Proveedor", "IDProveedor"},
                           {"Tomador", "Tomador", "Tomador", "Tomador", "IDTomador"}},
                          false, 1)
{
    FormPolApeOpcInfEnviar = this;
}

namespace {

// Registered while the program's static objects are built, before any window exists, so the work
// is left to the function. It checks permission 131 first, then that there is a current host, and
// passes AbreUnica the shared pointer with a function that makes the window.
const RegistroAccion regApe("ActionInfPolApendice", [](TAnfitrion &) {
    if (!AutorizadoAbrir(131))
        return;
    if (AnfitrionActual())
        AnfitrionActual()->AbreUnica(FormPolApendice, [] { return new TFormPolApendice; });
});

} // namespace
