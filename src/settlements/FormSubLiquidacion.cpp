/*
 * Configures the shared settlement window for sub-agents and collectors, and links it to the rest
 * of the program. The declaration supplies the texts, the party filter, the payments on account
 * that take the place of advances, and the SQL condition that picks the party's receipts. Openers
 * look up the settlement that holds a given item and show it modally, or reuse the single shared
 * window. The registrations at the end also serve the receipt window, which passes its current
 * receipt and party to the same openers.
 */
#include "FormSubLiquidacion.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecibo.h"
#include "settlements/LiqSubagente.h"
#include "ui/AbridoresRegistro.h"
#include "ui/Selecciona.h"

#include <QCheckBox>
#include <QPushButton>

CriteriosLiquidacion CriteriosLiqSubagente;
QPointer<TFormSubLiquidacion> FormSubLiquidacion;

namespace {

constexpr int kArea = 41;

const DeclaracionVentanaLiq &declaracion()
{
    static const DeclaracionVentanaLiq d = [] {
        DeclaracionVentanaLiq d;
        d.tipo = &TipoLiqSubagente();
        d.motor = [](db::Database &b) { return std::make_unique<TLiqSubagente>(b); };
        d.objeto = QStringLiteral("FormSubLiquidacion");
        d.titulo = QStringLiteral("Liquidaciones sub/agentes o cobrador");
        d.ayuda = QStringLiteral("35200");
        d.area = kArea;
        d.areaArchivex = 125;
        d.parte = QStringLiteral("Sub/Agente o Cobrador");
        d.parteIncorrecta = QStringLiteral("Sub/Agente o Cobrador incorrecto.");
        d.paginaSiniestros = QStringLiteral("&Siniestros");
        d.totalSiniestros = QStringLiteral("Siniestros");
        d.totalPagos = QStringLiteral("Pagos");
        d.detalleNo = QStringLiteral("Detalle NO contabilizado.");
        d.detalleSi = QStringLiteral("Detalle contabilizado.");
        d.criterios = &CriteriosLiqSubagente;
        d.seleccionaCriterios = SeleccionaCriteriosLiqSubagente;
        d.imprime = [](int codigo, TFormLiquidacion *w) { ImprimeLiqSubagente(codigo, w); };
        d.saldoDeAlta = true;
        d.bloqueoTerminada = true;
        d.lineasPreguntan = true;
        d.areaPolizas = 22;
        d.areaSiniestros = 48;
        d.areaDescuentos = 60;
        // The same condition appears again in the picker below. Keep the two in agreement, or the
        // picker would offer parties that this filter leaves out, or the reverse.
        d.filtroParte = QStringLiteral("Estado = 'A'");
        d.seleccionaParte = [](int c) {
            return SeleccionaSubAgenteFiltro(c, QStringLiteral("Estado='A'"));
        };
        d.accionParte = QStringLiteral("ActionAgente");
        d.fechaAlta = QStringLiteral("F. alta");
        d.indiceParte = QStringLiteral("Sub/agente o cobrador");
        d.listaNombreParte = QStringLiteral("Sub/Agente y Cobrador");
        d.paginaDescuentos = QStringLiteral("En&tregas");
        d.totalDescuentos = QStringLiteral("Entregas");
        d.itemDescuento = QStringLiteral("En&trega");
        d.entidadDescuento = QStringLiteral("Entrega");
        d.excluirDescuento = QStringLiteral("¿Excluir entrega?");
        d.excluirDescuentos = QStringLiteral("¿Excluir todos las entregas?");
        d.excluyendoDescuentos = QStringLiteral("Excluyendo entregas.");
        d.sinDescuentos = QStringLiteral("No se han encontrado entregas.");
        d.descuentoSinRecibo = QStringLiteral("Entrega no pertene a ningún recibo.");
        d.clienteDescuentos = true;
        d.seleccionaDescuento = SeleccionaEntrega;
        // The party's receipts as sub-agent or as collector. Program text only: both numbers
        // are the window's own.
        d.condicionRecibos = [](int parte, bool cobrados, const QString &tabla, int liq) {
            // Whoever uses this text must give the receipts the alias mas. With parte 7, cobrados
            // true, tabla SubLiqCo and liq 120 it asks for receipts where 7 is sub-agent with SitS
            // 'C' or collector with SitC 'C', and whose Codigo is not among the Recibo values of
            // SubLiqCo for Liq 120. The situation is tested on the side where the party matches,
            // so a receipt collected on the other side alone does not qualify.
            return QStringLiteral("(((mas.Subagente = %1 AND mas.SitS = '%2') OR (mas.Cobrador = "
                                  "%1 AND mas.SitC = '%2')) AND mas.Codigo not in (select Recibo "
                                  "from %3 where Liq=%4))")
                .arg(parte)
                .arg(cobrados ? QStringLiteral("C") : QStringLiteral("A"))
                .arg(tabla)
                .arg(liq);
        };
        d.liquido = TLiqSubagente::Liquido;
        d.grupoLineas = QStringLiteral("Cobros");
        d.eliminarLinea = QStringLiteral("¿Excluir?");
        d.eliminarLineas = QStringLiteral("¿Eliminar todos los cobros?");
        d.cuentaAntesImporte = true;
        d.notaUnaLinea = true;
        d.pistasBarra = true;
        return d;
    }();
    return d;
}

TFormSubLiquidacion *nuevaVentana()
{
    return new TFormSubLiquidacion;
}

} // namespace

// ---- selection dialog -------------------------------------------------------------------

TFormSubLiqSeleccion::TFormSubLiqSeleccion(QWidget *owner) : TFormCiaLiqSeleccion(owner)
{
    setObjectName(QStringLiteral("FormSubLiqSeleccion"));
    setWindowTitle(QStringLiteral("Seleccionar cobrados, anulados, sntros. y entregas"));
    // Only the captions change. The inherited Criterios() still reads these check boxes, which is
    // why this class adds none of its own, unlike the provider's dialog with its insurer filter.
    CheckAnticipos->setText(QStringLiteral("Entregas a cuenta"));
    CheckAntCia->setText(QStringLiteral("Sub/agente o cobrador"));
    CheckAntRecibos->setText(QStringLiteral("Sólo entregas de recibos incluidos"));
    CheckExcAnticipos->setText(QStringLiteral("Excluir entregas a cuenta"));
    // Its help button does nothing.
    BitBtnAyuda->disconnect();
}

bool SeleccionaCriteriosLiqSubagente()
{
    TFormSubLiqSeleccion d(VentanaPrincipal());
    d.ComboTipoFecha->setCurrentIndex(0);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return false;
    // Reached only on acceptance, so a cancelled dialog keeps the earlier criteria. The
    // declaration points at this same global, so the assignment needs no further notice to the
    // window.
    CriteriosLiqSubagente = d.Criterios();
    return true;
}

// ---- window -----------------------------------------------------------------------------

TFormSubLiquidacion::TFormSubLiquidacion(QWidget *owner) : TFormLiquidacion(declaracion(), owner) {}

// ---- openers ----------------------------------------------------------------------------

void AbreLiqSubagente(int codigo)
{
    // The area check comes before any window is made or moved, so a refused user leaves an open
    // window as it was.
    if (!AutorizadoAbrir(kArea))
        return;
    TFormSubLiquidacion *f = nullptr;
    if (AnfitrionActual())
        f = AnfitrionActual()->AbreUnica(FormSubLiquidacion, nuevaVentana);
    else if (!FormSubLiquidacion) {
        // Without a host the window is made and shown once; on later calls the pointer is still
        // set and the open window is used again.
        FormSubLiquidacion = nuevaVentana();
        FormSubLiquidacion->show();
    }
    f = FormSubLiquidacion;
    // Positioning is skipped for 0, the value the menu action passes. For a positive number that
    // Posiciona does not accept, the window is closed instead of being left on some other
    // settlement.
    if (f && codigo > 0 && !f->Posiciona(codigo))
        f->close();
}

int AbreLiqSubagenteModal(int codigo)
{
    AbreLiquidacionModal(codigo, kArea, nuevaVentana);
    return 0;
}

// The party is needed besides the receipt, because one receipt can stand in a settlement of its
// sub-agent and in another of its collector. For receipt 500 and party 7 with sit "L", the search
// runs over SubLiqCo rows with Recibo 500 whose SubLiq header has Sub 7.
int AbreLiqSubagenteRecibo(int recibo, int parte, const QString &sit)
{
    const bool cobrado = sit == QLatin1String("C") || sit == QLatin1String("L");
    // The table name is put into the text because SQL cannot bind one as a parameter; it comes
    // from two fixed literals. The numbers are bound.
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT det.Liq\nFROM SubLiq mas\nINNER JOIN %1 det ON det.Liq = "
                       "mas.Codigo\nWHERE mas.Sub = :s\nAND det.Recibo = :r")
            .arg(cobrado ? QStringLiteral("SubLiqCo") : QStringLiteral("SubLiqAn")),
        {{QStringLiteral(":s"), parte}, {QStringLiteral(":r"), recibo}});
    // No match ends quietly, with no message, unlike the openers that hand LiquidacionDe a text.
    // The 0 returned is the same as after a window was shown, so callers learn nothing from it.
    if (rs.rows.isEmpty())
        return 0;
    // The first row is taken and the query sets no order, so if several settlements match, the
    // database decides which one opens.
    AbreLiquidacionModal(rs.rows.first().value(0).toInt(), kArea, nuevaVentana,
                         [&](TFormLiquidacion &f) { f.MuestraRecibo(recibo, sit); });
    return 0;
}

int AbreLiqSubagentePagoSiniestro(int pago)
{
    const int liq = LiquidacionDe(QStringLiteral("SubLiqRB"), QStringLiteral("Pago"), pago,
                                  "Pago NO encontrado.");
    // Once the settlement is open, the callback has it show the payment that led there. It refers
    // to the local pago, so it must run before this function returns.
    AbreLiquidacionModal(liq, kArea, nuevaVentana,
                         [&](TFormLiquidacion &f) { f.MuestraPago(pago); });
    return 0;
}

int AbreLiqSubagenteTesoreria(int linea)
{
    const int liq = LiquidacionDe(QStringLiteral("SubLiqTe"), QStringLiteral("Codigo"), linea,
                                  "Cobro NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana);
    return 0;
}

int AbreLiqSubagenteEntrega(int entrega)
{
    // A free payment on account (Liq 0) opens nothing.
    const int liq = LiquidacionDe(QStringLiteral("Entrega"), QStringLiteral("Codigo"), entrega,
                                  "Entrega NO encontrada.");
    // The number is passed on unchecked, so opening nothing on 0 rests on AbreLiquidacionModal.
    AbreLiquidacionModal(liq, kArea, nuevaVentana);
    return 0;
}

namespace {
RegistroAccion regAccion("ActionLiqAgente", [](TAnfitrion &) { AbreLiqSubagente(0); });
RegistroDocumentoOrigen regSSL("SSL", [](int nd) { AbreLiqSubagenteModal(nd); });
// An SSP number names a row of SubLiqTe, so it goes through a lookup, while SSL above already
// carries the settlement's number.
RegistroDocumentoOrigen regSSP("SSP", [](int nd) { AbreLiqSubagenteTesoreria(nd); });

// The document store, the receipt list and others that open a sub-agent settlement by name.
RegistroVentanaRegistro regVentana("LiqSubagente",
                                   {{}, AbreLiqSubagente, {}, AbreLiqSubagenteModal});
// Initialising this constant is what runs the two registrations; its value has no other use.
const bool regAbridores = [] {
    RegistraAbridorRegistro(QStringLiteral("LiqSubagentePagoSiniestro"),
                            [](int pago) { AbreLiqSubagentePagoSiniestro(pago); });
    RegistraAbridorRegistro(QStringLiteral("LiqSubagenteEntrega"),
                            [](int e) { AbreLiqSubagenteEntrega(e); });
    return true;
}();

// The receipt window's "Subagente" and "Cobrador": the settlement of that party holding the
// receipt, by the situation of the party's side.
void abreDesdeRecibo(TFormRecibo &f, const char *parte, const char *sit)
{
    // Fields can be read only from an open dataset that has a row, so a receipt window still
    // without one does nothing.
    if (!f.Mas || !f.Mas->Active() || f.Mas->IsEmpty())
        return;
    AbreLiqSubagenteRecibo(f.Mas->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                           f.Mas->FieldByName(QString::fromLatin1(parte)).AsInteger(),
                           f.Mas->FieldByName(QString::fromLatin1(sit)).AsString());
}
// The two names are columns of the receipt and must belong to the same side: with SitC here, the
// sub-agent's settlement would be sought in the table chosen by the collector's situation.
RegistroServicioRecibo regReciboSub("ActionLiqSubagente", [](TFormRecibo &f) {
    abreDesdeRecibo(f, "SubAgente", "SitS");
});
RegistroServicioRecibo regReciboCob("ActionLiqCobrador",
                                    [](TFormRecibo &f) { abreDesdeRecibo(f, "Cobrador", "SitC"); });
// Its payments-on-account tab: the settlement that deducts the chosen one.
RegistroServicioRecibo regReciboEnt("ActionEntregaLiquidacion", [](TFormRecibo &f) {
    // The code comes from the current row of the payments tab, not from the receipt, so that tab's
    // own query has to be open and hold a row.
    if (f.qEnt && f.qEnt->Active() && !f.qEnt->IsEmpty())
        AbreLiqSubagenteEntrega(f.qEnt->FieldByName(QStringLiteral("Codigo")).AsInteger());
});
} // namespace
