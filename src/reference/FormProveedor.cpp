/*
 * Runs the record window for the table Proveedo on top of TFormTercero, adding the withholding,
 * contract, payment and ledger fields and a list of the insurers bound to the provider. Construye
 * hooks in two rules: a changed withholding can be carried over to unsettled receipts, and a
 * provider with active policies can't be set to status C. The withholding helper made there is
 * used again in DespuesDeConfirmar, after a changed record is saved. The free functions at the end
 * open the window, all through the one factory creaProveedor, and two static objects register them
 * for the dispatcher.
 */
#include "reference/FormProveedor.h"

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FieldRow.h"
#include "reference/FormCompania.h"
#include "reference/QRPro.h"
#include "ui/CascadaRetencion.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QDate>
#include <QGridLayout>

namespace {

// Shared by the window's parameters, the dispatcher entry and the four openers, so that they all
// refer to the same area.
constexpr int kArea = 19;
// Used twice: in the window's parameters and in the tblDocumento row of Relaciones. Both must keep
// the same value, or the delete check would look at other documents than the window does.
constexpr int kEnlaceDocumento = 5;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormProveedor");
    p.entidad = QStringLiteral("Proveedor");
    p.tabla = QStringLiteral("Proveedo");
    p.campoNombre = QStringLiteral("Proveedor");
    p.titulo = QStringLiteral("Proveedor");
    p.nombreNif = QStringLiteral("proveedor");
    p.campoNif = QStringLiteral("Nif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Proveedor no existe");
    p.noExisteModal = p.noExiste;
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El proveedor seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Proveedor?");
    p.avisoBorrado = QStringLiteral("Proveedor eliminado.");
    p.masculino = true;
    // The help file's context of the window, not a topic of the on-line help.
    p.ayuda = QStringLiteral("14000");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Pro")};
    p.pistas = PistasRegistroDel(QStringLiteral("proveedor"), true);
    return p;
}

ParametrosTercero tercero()
{
    ParametrosTercero t;
    t.rotuloCodigo = QStringLiteral("Nº proveedor");
    t.campoImagen = QStringLiteral("Logo");
    t.tituloImagen = QStringLiteral("Proveedores - Foto o Logotipo");
    return t;
}

// Factory handed to the openers as a plain function. It sets AbreModal on each window it makes,
// and AbreProveedorModal comes back here, so a provider opened from another provider's window gets
// the same hook. The window has no parent, so whoever calls the factory takes it over.
TFormRegistro *creaProveedor()
{
    auto *f = new TFormProveedor;
    f->AbreModal = [](const QVariant &codigo) { AbreProveedorModal(codigo.toInt()); };
    return f;
}

} // namespace

TFormProveedor::TFormProveedor(QWidget *parent) : TFormTercero(parametros(), tercero(), parent) {}

void TFormProveedor::Construye()
{
    // Mas must already have its fields here, because the format is set before the base class
    // builds its part.
    Mas->FieldByName(QStringLiteral("Retencion")).SetDisplayFormat(QStringLiteral("0.## %"));
    TFormTercero::Construye();
    // The callback takes the new percentage and the effective date and rewrites the receipts
    // directly in SQL. RetA gets the percentage and IRA the amount: with ComA 200 and a
    // withholding of 15, RetA becomes 15 and IRA 200 * 15 / 100 = 30. Receipts whose Efecto falls
    // on the chosen date are included. The provider's code is read when the callback runs, not
    // when it is built, so it belongs to the record shown at that time. The helper has this window
    // as its parent, which keeps the captured pointer valid while the helper lives.
    CascadaRetencion = new TCascadaRetencion(
        dsMas, QStringLiteral("Retencion"),
        QStringLiteral("Ha modificado el porcentaje de retención. Ahora puede indicar la fecha "
                       "de efecto para que Tramonta cambie la rentención de todos los recibos "
                       "sin liquidar del proveedor."),
        [this](double retencion, const QDate &desde) {
            // Unsettled receipts placed through the provider that carry a commission; an
            // emptied withholding reads as 0.
            DApp->Base().exec(QStringLiteral("UPDATE Recibo SET RetA = :r, IRA = ComA * :r2 / 100\n"
                                             "WHERE Proveedor = :c\n"
                                             "AND SitA IN ('P', 'C', 'A')\n"
                                             "AND ComA <> 0\n"
                                             "AND Efecto >= :d"),
                              {{QStringLiteral("r"), retencion},
                               {QStringLiteral("r2"), retencion},
                               {QStringLiteral("c"), CodigoRegistro()},
                               {QStringLiteral("d"), desde}});
        },
        this);
    // Checks a new status before the field takes it, and refuses by throwing.
    Mas->FieldByName(QStringLiteral("Estado")).OnValidate = [this](db::Field &,
                                                                   const QVariant &nuevo) {
        const int codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
        // Only a change to C on an already stored provider needs the query. A record being
        // inserted, or one with no code yet, has no policies that could refer to it.
        if (nuevo.toString() != QLatin1String("C") || codigo < 1 ||
            Mas->State() == db::DatasetState::Insert)
            return;
        // One policy in P, V or S is enough to refuse; policies in other states don't count.
        if (ExisteRegistro(QStringLiteral("Poliza"), QStringLiteral("Proveedor"), codigo,
                           QStringLiteral("AND Sit IN ('P', 'V', 'S')"))) {
            // The focus has to move before the throw, since nothing after it runs.
            DBComboBoxEstado->setFocus();
            throw db::Error(QStringLiteral("No se puede Cancelar proveedor porque tiene pólizas "
                                           "activas (Propuesta, vigor o suspendidas)."));
        }
    };
}

// Takes the grid row by row from fila: three label and field pairs start at columns 0, 2 and 4,
// and the next row holds the payment frame and the ledger account.
void TFormProveedor::CamposPropios(QGridLayout *g, int fila)
{
    auto *src = dsMas;
    ui::addFieldRow(g, fila, QStringLiteral("Fecha contrato"),
                    new ui::DBDateEdit(src, QStringLiteral("FecCon"), Cabecera()), 0);
    ui::addFieldRow(g, fila, QStringLiteral("Código agencia"),
                    new ui::DBEdit(src, QStringLiteral("Agencia"), Cabecera()), 2);
    auto *ret = new ui::DBEdit(src, QStringLiteral("Retencion"), Cabecera());
    ret->setObjectName(QStringLiteral("DBEditRetencion"));
    ui::addFieldRow(g, fila, QStringLiteral("Retenciones"), ret, 4);
    FramePago = new TFrameDBLookupComboBox(Cabecera());
    FramePago->setObjectName(QStringLiteral("FramePago"));
    FramePago->Configura(src, QStringLiteral("Pago"), QStringLiteral("Pago"),
                         QStringLiteral("Medio de pago"), QStringLiteral("Codigo"),
                         {QStringLiteral("Forma"), QStringLiteral("Codigo")},
                         {QStringLiteral("Forma")});
    // Covers two rows and columns 0 to 3, which leaves column 4 free for the ledger account beside
    // it.
    g->addWidget(FramePago, fila + 1, 0, 2, 4);
    auto *subcta = new ui::DBEdit(src, QStringLiteral("SubCta"), Cabecera());
    subcta->setObjectName(QStringLiteral("DBEditCuentaContable"));
    ui::addFieldAbove(g, fila + 1, 4, QStringLiteral("Subcuenta contable"), subcta, 2);
}

ListaEnlazada TFormProveedor::Lista()
{
    ListaEnlazada l;
    l.titulo = QStringLiteral("&1 Compañías");
    // The :ID parameter stands for the provider, matched against Compania.IDProveedor.
    // PestanasContadas names the same table and column, so change both together or the tab's count
    // will no longer match its rows.
    l.sql = QStringLiteral("SELECT mas.Codigo, mas.Compania, mas.Cif, mas.IDProveedor\n"
                           "FROM Compania mas\n"
                           "WHERE IDProveedor = :ID\n"
                           "ORDER BY mas.Codigo");
    l.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº compañía"), 90},
                  {QStringLiteral("Compania"), QStringLiteral("Compañía"), 320},
                  {QStringLiteral("Cif"), QStringLiteral("Cif"), 100}};
    l.campoCodigo = QStringLiteral("Codigo");
    l.accion = QStringLiteral("ActionCompaniaAbrir");
    l.pista = QStringLiteral("Abrir compañía seleccionada");
    l.area = 16;
    l.ayudaGrid =
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Compañía seleccionada.");
    l.abre = [](int codigo) { AbreCompaniaModal(codigo); };
    return l;
}

void TFormProveedor::NuevoRegistro(db::Dataset &ds)
{
    const QDate hoy = QDate::currentDate();
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(hoy);
    ds.FieldByName(QStringLiteral("FecCon")).SetAsDate(hoy);
    // These start at 0 rather than null, so a new provider has no country or payment method chosen
    // and a withholding of 0.
    for (const char *c : {"IDPais", "Pago", "Retencion"})
        ds.FieldByName(QString::fromLatin1(c)).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
}

// Each row names a table, the column that holds the provider's code and the line shown to the user
// when records are found. The tblDocumento row adds a second column and value, because IDEnlace
// alone doesn't tell which kind of record a document belongs to.
QList<RelacionBorrado> TFormProveedor::Relaciones()
{
    return {
        {QStringLiteral("Poliza"), QStringLiteral("Proveedor"),
         QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Proveedor"), QStringLiteral("· Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Proveedor"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("Anticipo"), QStringLiteral("Proveedor"), QStringLiteral("· Anticipos.")},
        {QStringLiteral("RegCom"), QStringLiteral("Pro"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

QList<PestanaContada> TFormProveedor::PestanasContadas()
{
    return {{TabSheetLista, QStringLiteral("&1 Compañías"), QStringLiteral("Compania"),
             QStringLiteral("IDProveedor")}};
}

void TFormProveedor::DespuesDeConfirmar(bool nuevo)
{
    // A provider just created has no earlier receipts to bring into line, so only a changed record
    // goes on to the question. CascadaRetencion must exist by now, which Construye sees to.
    if (!nuevo)
        CascadaRetencion->Pregunta(this);
}

QList<report::ReportClass> TFormProveedor::Informes()
{
    return {report::reportClass<TQRProFic>(QStringLiteral("TQRProFic")),
            report::reportClass<TQRProLis>(QStringLiteral("TQRProLis"))};
}

// ---- openers ----------------------------------------------------------------------------

namespace {

RegistroDespacho regDespacho("Proveedo",
                             {[](int codigo) { AbreProveedorModal(codigo); },
                              [](const Anfitrion &) { return NuevoProveedorModal(); }, kArea});

// The functions are defined further down; the header's declarations let them be named here. They
// go by position: new, open, modal new, modal open.
RegistroVentanaRegistro regVentana("Proveedor", {NuevoProveedor, AbreProveedor, NuevoProveedorModal,
                                                 AbreProveedorModal});

} // namespace

void NuevoProveedor()
{
    // Outside the class this name means the free function, not the member NuevoRegistro that fills
    // in a new record's defaults.
    NuevoRegistro(kArea, creaProveedor);
}

void AbreProveedor(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Proveedor"), codigo, creaProveedor);
}

int NuevoProveedorModal()
{
    return NuevoRegistroModal(kArea, creaProveedor);
}

int AbreProveedorModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaProveedor);
}
