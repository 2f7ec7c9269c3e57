/*
 * Configures the shared settlement window for providers and supplies the ways into it. One
 * declaration of texts, areas and callbacks goes to the base window's constructor, so the
 * behaviour itself lives in TFormLiquidacion. Most openers first turn a receipt, claim payment,
 * treasury line or advance into a settlement number and then open that settlement modally, while
 * AbreLiqProveedor works on one shared window held in a global pointer. Static objects at the end
 * tie action, document and record names to these openers while the program starts.
 */
#include "settlements/FormProLiquidacion.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Permisos.h"
#include "platform/ui/Modal.h"
#include "settlements/LiqProveedor.h"
#include "settlements/QRCiaLiq.h"
#include "ui/AbridoresRegistro.h"
#include "ui/ComboCodigo.h"
#include "ui/FormRegistro.h"
#include "ui/Selecciona.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

CriteriosLiquidacion CriteriosLiqProveedor;
// QPointer turns null by itself when the window is destroyed, so AbreLiqProveedor can test it
// without being told of the closing.
QPointer<TFormProLiquidacion> FormProLiquidacion;

namespace {

constexpr int kArea = 42;

// Built on the first call and kept until the program ends, so the reference handed to the base
// window stays valid. Being local to the function, it also waits for the first window instead of
// running among the static initialisers.
const DeclaracionVentanaLiq &declaracion()
{
    static const DeclaracionVentanaLiq d = [] {
        DeclaracionVentanaLiq d;
        d.tipo = &TipoLiqProveedor();
        d.motor = [](db::Database &b) { return std::make_unique<TLiqProveedor>(b); };
        d.objeto = QStringLiteral("FormProLiquidacion");
        d.titulo = QStringLiteral("Liquidaciones proveedores");
        d.ayuda = QStringLiteral("35300");
        d.area = kArea;
        d.areaArchivex = 126;
        d.parte = QStringLiteral("Proveedor");
        d.parteIncorrecta = QStringLiteral("Proveedor incorrecto.");
        d.paginaSiniestros = QStringLiteral("&Siniestros");
        d.totalSiniestros = QStringLiteral("Siniestros");
        d.totalPagos = QStringLiteral("Pagos");
        d.detalleNo = QStringLiteral("Detalle NO contabilizado.");
        d.detalleSi = QStringLiteral("Detalle contabilizado.");
        // The address goes in, not the values, so criteria accepted later are seen through the
        // same pointer.
        d.criterios = &CriteriosLiqProveedor;
        d.seleccionaCriterios = SeleccionaCriteriosLiqProveedor;
        d.imprime = [](int codigo, TFormLiquidacion *w) { ImprimeLiqProveedor(codigo, w); };
        d.asto = true;
        d.saldoDeAlta = true;
        d.bloqueoTerminada = true;
        d.lineasPreguntan = true;
        d.areaPolizasSiniestro = 22;
        d.situacionTecleable = true;
        d.escapeConLista = true;
        d.seleccionaParte = SeleccionaProveedor;
        return d;
    }();
    return d;
}

TFormProLiquidacion *nuevaVentana()
{
    return new TFormProLiquidacion;
}

} // namespace

// ---- selection dialog -------------------------------------------------------------------

TFormProLiqSeleccion::TFormProLiqSeleccion(QWidget *owner) : TFormCiaLiqSeleccion(owner)
{
    setObjectName(QStringLiteral("FormProLiqSeleccion"));
    CheckAntCia->setText(QStringLiteral("Proveedor"));
    ComboCompania = new TComboCodigo(
        QStringLiteral("Compania"), QStringLiteral("Compania"),
        [](int c) { return SeleccionaCompania(c); }, this);
    ComboCompania->setObjectName(QStringLiteral("ComboCompania"));
    ComboCompania->setMinimumWidth(260);
    // The row goes in by position, 5 in the base dialog's vertical layout, so a change in the
    // order of the base's items moves it.
    auto *fila = new QHBoxLayout;
    auto *l = new QLabel(QStringLiteral("Compañía"), this);
    l->setBuddy(ComboCompania);
    fila->addWidget(l);
    fila->addWidget(ComboCompania);
    fila->addStretch();
    // Under the dates, before the advances.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout()))
        v->insertLayout(5, fila);
    // Its help button does nothing.
    BitBtnAyuda->disconnect();
}

CriteriosLiquidacion TFormProLiqSeleccion::Criterios() const
{
    CriteriosLiquidacion c = TFormCiaLiqSeleccion::Criterios();
    c.compania = ComboCompania->Codigo();
    return c;
}

// Cancelling leaves the last accepted criteria as they were. Each call makes a new dialog and sets
// just its date type here.
bool SeleccionaCriteriosLiqProveedor()
{
    TFormProLiqSeleccion d(VentanaPrincipal());
    d.ComboTipoFecha->setCurrentIndex(0);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return false;
    CriteriosLiqProveedor = d.Criterios();
    return true;
}

// ---- window -----------------------------------------------------------------------------

TFormProLiquidacion::TFormProLiquidacion(QWidget *owner) : TFormLiquidacion(declaracion(), owner) {}

// ---- openers ----------------------------------------------------------------------------

void AbreLiqProveedor(int codigo)
{
    if (!AutorizadoAbrir(kArea))
        return;
    if (AnfitrionActual())
        AnfitrionActual()->AbreUnica(FormProLiquidacion, nuevaVentana);
    else if (!FormProLiquidacion) {
        FormProLiquidacion = nuevaVentana();
        FormProLiquidacion->show();
    }
    // Read again from the global because either branch above may have filled it. A codigo of 0
    // opens the window without positioning; with 15, if Posiciona(15) answers false, the window is
    // closed, even one that was open before the call.
    TFormProLiquidacion *f = FormProLiquidacion;
    if (f && codigo > 0 && !f->Posiciona(codigo))
        f->close();
}

int AbreLiqProveedorModal(int codigo)
{
    AbreLiquidacionModal(codigo, kArea, nuevaVentana);
    return 0;
}

int AbreLiqProveedorRecibo(int recibo, const QString &sitA)
{
    // "C" and "L" both lead to ProLiqCo; every other situation is looked up in ProLiqAn.
    const bool cobrado = sitA == QLatin1String("C") || sitA == QLatin1String("L");
    const int liq = LiquidacionDe(cobrado ? QStringLiteral("ProLiqCo") : QStringLiteral("ProLiqAn"),
                                  QStringLiteral("Recibo"), recibo, "Recibo NO encontrado.");
    // The callback captures by reference, so it has to run before this function returns.
    AbreLiquidacionModal(liq, kArea, nuevaVentana,
                         [&](TFormLiquidacion &f) { f.MuestraRecibo(recibo, sitA); });
    return 0;
}

int AbreLiqProveedorPagoSiniestro(int pago)
{
    const int liq = LiquidacionDe(QStringLiteral("ProLiqRB"), QStringLiteral("Pago"), pago,
                                  "Pago NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana,
                         [&](TFormLiquidacion &f) { f.MuestraPago(pago); });
    return 0;
}

// Unlike the receipt and claim payment openers, this one passes no callback, so it asks for no
// particular line to be shown.
int AbreLiqProveedorTesoreria(int linea)
{
    const int liq = LiquidacionDe(QStringLiteral("ProLiqTe"), QStringLiteral("Codigo"), linea,
                                  "Pago NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana);
    return 0;
}

int AbreLiqProveedorAnticipo(int anticipo)
{
    const int liq = LiquidacionDe(QStringLiteral("Anticipo"), QStringLiteral("Codigo"), anticipo,
                                  "Anticipo NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana);
    return 0;
}

namespace {
RegistroAccion regAccion("ActionLiqProveedor", [](TAnfitrion &) { AbreLiqProveedor(0); });
// The journal's link: only for a user who may open the window, silently otherwise.
RegistroDocumentoOrigen regSPL("SPL", [](int nd) { AbreLiqProveedorModal(nd); });
// An SPP number is a treasury line and needs the lookup in ProLiqTe, whereas an SPL number is
// passed on as the settlement itself.
RegistroDocumentoOrigen regSPP("SPP", [](int nd) { AbreLiqProveedorTesoreria(nd); });
// The document store, the claim window and others that open a provider settlement by name.
RegistroVentanaRegistro regVentana("LiqProveedor",
                                   {{}, AbreLiqProveedor, {}, AbreLiqProveedorModal});
// The constant exists so that its initialiser runs the registration at start-up.
const bool regAbridores = [] {
    RegistraAbridorRegistro(QStringLiteral("LiqProveedorPagoSiniestro"),
                            [](int pago) { AbreLiqProveedorPagoSiniestro(pago); });
    return true;
}();
} // namespace
