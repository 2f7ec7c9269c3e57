/*
 * Records payments on account and keeps the receipt they belong to in step. Two forms share one
 * declaration of texts and numbers: a list window that edits payments in place, and a dialog used
 * from a receipt. In the dialog, CompruebaRecibo has to run before Contabiliza and
 * ActualizaRecibo, because it leaves the parties and the m_recibo flag that they read. Failed
 * checks throw db::Error with the text for the user, while a plain false means that the user
 * declined. Registration objects at the end tie both forms to actions, documents, the receipt
 * window and the client's management window.
 */
#include "receipts/FormEntrega.h"

#include "accounting/core/DCnt.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "receipts/FormRecibo.h"
#include "receipts/QREntregas.h"
#include "ui/ComboCodigo.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Qt clears this pointer when the window is destroyed, so a null test tells whether one is open;
// regGesNueva relies on that after VentanaEntregas.
QPointer<TFormEntrega> FormEntrega;

namespace {

// Gives a writable field even from a const dataset, so constness does not protect the record here.
// Names are read as Latin-1.
db::Field &campo(const db::Dataset &ds, const char *nombre)
{
    return ds.FieldByName(QString::fromLatin1(nombre));
}

// Built once, on first use, and kept until the program ends, so the reference handed to both base
// constructors stays valid for as long as the forms exist.
const DeclaracionMovimiento &declaracion()
{
    static const DeclaracionMovimiento d = [] {
        DeclaracionMovimiento d;
        d.tabla = QStringLiteral("Entrega");
        d.td = QStringLiteral("SEN");
        d.area = 60;
        d.areaDocumentos = 128;
        d.enlaceDocumento = 15;
        d.tipoEnvio = 10;
        d.ayuda = QStringLiteral("30500");
        d.objeto = QStringLiteral("FormEntrega");
        d.titulo = QStringLiteral("Entregas a cuenta");
        d.conceptoNuevo = QStringLiteral("Entrega a cuenta");
        d.noExiste = QStringLiteral("Entrega no existe");
        d.noEncontrado = QStringLiteral("No se han encontrado Entregas.");
        d.archivado = QStringLiteral("Entrega archivada.");
        d.eliminado = QStringLiteral("Entrega eliminada.");
        d.preguntaEliminar = QStringLiteral("¿Eliminar entrega?");
        d.reciboModificar = QStringLiteral("Imposible modificar. Entrega asociada a recibo.");
        d.liqModificar = QStringLiteral("Imposible modificar. Entrega incluida en liquidación.");
        d.reciboEliminar = QStringLiteral("Imposible eliminar. Entrega asociada a recibo.");
        d.liqEliminar = QStringLiteral("Imposible eliminar. Entrega incluida en liquidación.");
        d.cabeceraRelacion = QStringLiteral(
            "Operación cancelada. La entrega seleccionada está relacionada con registros en:");
        d.noAsociado = QStringLiteral("Entrega no esta asociada a recibo.");
        // Each pair is a caption and the field it searches. Cliente holds a code while the user
        // types a name, which is why BuscaEspecial handles that entry itself.
        d.busquedas = {{QStringLiteral("Nº Entrega"), QStringLiteral("Codigo")},
                       {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                       {QStringLiteral("Rbo. Nº"), QStringLiteral("Recibo")},
                       {QStringLiteral("Cliente"), QStringLiteral("Cliente")},
                       {QStringLiteral("Liquidación"), QStringLiteral("Liq")}};
        return d;
    }();
    return d;
}

// Code 0 stands for no client and gives an empty name without a query; nombreSubagente follows the
// same rule.
QString nombreCliente(int codigo)
{
    return codigo == 0 ? QString()
                       : LeeTexto(QStringLiteral("Cliente"), QStringLiteral("Codigo"), codigo,
                                  QStringLiteral("Cliente"));
}

QString nombreSubagente(int codigo)
{
    return codigo == 0 ? QString()
                       : LeeTexto(QStringLiteral("Subagent"), QStringLiteral("Codigo"), codigo,
                                  QStringLiteral("Subagente"));
}

} // namespace

// ---- window ---------------------------------------------------------------------------------

TFormEntrega::TFormEntrega(QWidget *parent) : TFormMovimientoCaja(declaracion(), parent) {}

void TFormEntrega::ConstruyeFiltros(QGridLayout *l)
{
    CheckBoxLiq = new QCheckBox(QStringLiteral("Liquidadas"), this);
    CheckBoxLiq->setObjectName(QStringLiteral("CheckBoxLiq"));
    // The grey third state is the starting one and puts no condition on Liq. It is set before the
    // handler is connected, so the handler does not run for it, but the caption given above
    // already matches.
    CheckBoxLiq->setTristate(true);
    CheckBoxLiq->setCheckState(Qt::PartiallyChecked);
    connect(CheckBoxLiq, &QCheckBox::stateChanged, this, [this](int s) {
        CheckBoxLiq->setText(s == Qt::Unchecked ? QStringLiteral("NO incluidas en liquid.")
                             : s == Qt::Checked ? QStringLiteral("Incluidas en liquid.")
                                                : QStringLiteral("Liquidadas"));
    });
    l->addWidget(CheckBoxLiq, 1, 4, 1, 2);
    // The filter offers sub-agents in state A or M, wider than the pick in Elipsis, which offers
    // only state A when a payment is assigned.
    const QString filtro = QStringLiteral("Estado='A' Or Estado='M'");
    ComboSubagente = new TComboCodigo(
        QStringLiteral("Subagent"), QStringLiteral("Subagente"),
        [filtro](int c) { return SeleccionaSubAgenteFiltro(c, filtro); }, this);
    ComboSubagente->setObjectName(QStringLiteral("ComboSubagente"));
    ComboCliente = new TComboCodigo(
        QStringLiteral("Cliente"), QStringLiteral("Cliente"),
        [](int c) { return SeleccionaCliente(c); }, this);
    ComboCliente->setObjectName(QStringLiteral("ComboCliente"));
    l->addWidget(new QLabel(QStringLiteral("Sub/agente"), this), 0, 6);
    l->addWidget(ComboSubagente, 0, 7);
    l->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 6);
    l->addWidget(ComboCliente, 1, 7);
}

QList<ui::GridColumn> TFormEntrega::Columnas() const
{
    // lCli and lSub are not stored: CamposCalculados fills them and Elipsis recognises the same
    // two names, so a rename must reach all three places.
    return {{QStringLiteral("Codigo"), QStringLiteral("Nº Entr."), 70},
            {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 85},
            {QStringLiteral("Recibo"), QStringLiteral("Nº Rbo."), 70},
            {QStringLiteral("lCli"), QStringLiteral("Cliente"), 200},
            {QStringLiteral("lSub"), QStringLiteral("Sub/agente o cobrador"), 200},
            {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 200},
            {QStringLiteral("Importe"), QStringLiteral("Importe"), 90},
            {QStringLiteral("Cuenta"), QStringLiteral("Cuenta"), 100}};
}

void TFormEntrega::CamposCalculados(db::Table &t)
{
    t.AddCalcField({QStringLiteral("lCli"), db::FieldType::String, 77});
    t.AddCalcField({QStringLiteral("lSub"), db::FieldType::String, 77});
    // The handler works on the dataset it is given and captures nothing of the window, so it does
    // not depend on the window's lifetime.
    t.OnCalcFields = [](db::Dataset &ds) {
        campo(ds, "lCli").SetAsString(nombreCliente(campo(ds, "Cliente").AsInteger()));
        campo(ds, "lSub").SetAsString(nombreSubagente(campo(ds, "Subagente").AsInteger()));
    };
}

// Leaves the new record as it comes. When the client is known beforehand, regGesNueva writes it
// after Nuevo.
void TFormEntrega::NuevoRegistro(db::Dataset &) {}

// Refuses the save by throwing at the first missing value, in the order sub-agent, account,
// amount. An account made of blanks counts as missing. Zero is the only amount refused, so a
// negative one passes.
void TFormEntrega::CompruebaGuardar(db::Dataset &ds)
{
    if (campo(ds, "Subagente").AsInteger() == 0)
        throw db::Error(QStringLiteral("Falta Sub/agente."));
    if (campo(ds, "Cuenta").AsString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("Subcuenta no especificada."));
    if (campo(ds, "Importe").AsMoney().isZero())
        throw db::Error(QStringLiteral("Importe incorrecto. Valor no puede ser 0"));
}

bool TFormEntrega::Contabiliza(db::Dataset &ds)
{
    // The window's payment is the party's own: sub-agent and collector alike.
    const int sub = campo(ds, "Subagente").AsInteger();
    return DCnt->ContabilizaEntrega(campo(ds, "Codigo").AsInteger(), sub, sub,
                                    campo(ds, "Fecha").AsDate(), campo(ds, "Concepto").AsString(),
                                    campo(ds, "Importe").AsMoney(), campo(ds, "Cuenta").AsString());
}

QString TFormEntrega::TextoFiltro() const
{
    // Starting from a condition lets each later one begin with And without checking whether it
    // comes first. With no condition from the text boxes, the check box ticked and sub-agent 3
    // chosen, the result is Codigo<>0 And Liq > 0 AND Subagente=3.
    QString f = QStringLiteral("Codigo<>0");
    // An empty condition adds nothing, not even its And, which would otherwise leave the
    // expression malformed.
    auto anade = [&](const QString &prefijo, const QString &condicion) {
        if (!condicion.isEmpty())
            f += prefijo + condicion;
    };
    anade(QStringLiteral(" And "),
          CondicionEntero(QStringLiteral("Codigo"), QStringLiteral(">="), EditCodD->text()));
    anade(QStringLiteral(" AND "),
          CondicionEntero(QStringLiteral("Codigo"), QStringLiteral("<="), EditCodA->text()));
    anade(QStringLiteral(" AND "),
          CondicionFecha(QStringLiteral("Fecha"), QStringLiteral(">="), EditFecD->text()));
    anade(QStringLiteral(" AND "),
          CondicionFecha(QStringLiteral("Fecha"), QStringLiteral("<="), EditFecA->text()));
    anade(QStringLiteral(" And "),
          CondicionEntero(QStringLiteral("Recibo"), QStringLiteral("="), EditRecibo->text()));
    if (CheckBoxLiq->checkState() == Qt::Unchecked)
        f += QStringLiteral(" And Liq = 0");
    else if (CheckBoxLiq->checkState() == Qt::Checked)
        f += QStringLiteral(" And Liq > 0");
    // Code 0 means nothing chosen, and the party is then left out of the filter.
    if (const int s = ComboSubagente->Codigo())
        f += QStringLiteral(" AND Subagente=") + QString::number(s);
    if (const int c = ComboCliente->Codigo())
        f += QStringLiteral(" AND Cliente=") + QString::number(c);
    return f;
}

// Resets the filters that this class adds. Turning the box grey from another state also restores
// its caption through the stateChanged handler.
void TFormEntrega::LimpiaFiltros()
{
    CheckBoxLiq->setCheckState(Qt::PartiallyChecked);
    ComboSubagente->PonCodigo(0);
    ComboCliente->PonCodigo(0);
}

void TFormEntrega::Imprime(int codigo, const QString &filtro)
{
    ImprimeEntregas(codigo, filtro);
}

// Changes the stored code behind a calculated name: a pick on lCli goes to Cliente and one on lSub
// goes to Subagente. Other columns are ignored.
void TFormEntrega::Elipsis(const QString &nombre)
{
    if (nombre == QLatin1String("lCli")) {
        const int c = SeleccionaCliente(campo(*Mas, "Cliente").AsInteger());
        // Leaving before Edit keeps a cancelled pick from putting the record into edit state.
        if (c == 0)
            return;
        if (!Mas->Editing())
            Mas->Edit();
        campo(*Mas, "Cliente").SetAsInteger(c);
        // The client's own agent replaces whatever sub-agent the payment had, so a different one
        // has to be picked after the client, not before.
        campo(*Mas, "Subagente")
            .SetAsInteger(LeeEntero(QStringLiteral("Cliente"), QStringLiteral("Codigo"), c,
                                    QStringLiteral("Agente")));
    } else if (nombre == QLatin1String("lSub")) {
        const int s = SeleccionaSubAgenteFiltro(campo(*Mas, "Subagente").AsInteger(),
                                                QStringLiteral("Estado='A'"));
        if (s == 0)
            return;
        if (!Mas->Editing())
            Mas->Edit();
        campo(*Mas, "Subagente").SetAsInteger(s);
    }
}

// True means that the search was dealt with here, even when nothing was found; false leaves the
// other indexes to the caller.
bool TFormEntrega::BuscaEspecial(const QString &indice, const QString &texto)
{
    if (indice != QLatin1String("Cliente"))
        return false;
    // The nearest client by name, then the first payment of exactly that client.
    const int cliente = DApp->Base()
                            .scalar(QStringLiteral("SELECT Codigo FROM Cliente WHERE Cliente >= "
                                                   ":n ORDER BY Cliente, Codigo"),
                                    {{QStringLiteral(":n"), texto}})
                            .toInt();
    // A text that sorts after the last client name gives no row, which reads as 0, and the list
    // then stays where it is.
    if (cliente != 0)
        Mas->Locate(QStringLiteral("Cliente"), cliente);
    return true;
}

// ---- dialog ---------------------------------------------------------------------------------

TFormDialogoEntrega::TFormDialogoEntrega(QWidget *parent)
    : TFormDialogoMovimiento(declaracion(), QStringLiteral("Entrega a cuenta"), parent)
{
    // Called here and not left to the base constructor, because virtual calls made while that one
    // runs do not yet reach the overrides of this class.
    Prepara();
}

void TFormDialogoEntrega::ConstruyeLookups(QGridLayout *l)
{
    FrameCliente = new TFrameDBLookupComboBox(this);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    FrameCliente->Configura(
        dsMas, QStringLiteral("Cliente"), QStringLiteral("Cliente"), QStringLiteral("Cliente"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")},
        {QStringLiteral("Cliente"), QStringLiteral("Nif")});
    FrameCobrador = new TFrameDBLookupComboBox(this);
    FrameCobrador->setObjectName(QStringLiteral("FrameCobrador"));
    FrameCobrador->Configura(
        dsMas, QStringLiteral("Subagent"), QStringLiteral("Subagente"), QStringLiteral("Cobrador"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Subagente"), QStringLiteral("Estado"), QStringLiteral("Codigo")},
        {QStringLiteral("Subagente")});
    l->addWidget(FrameCliente, 6, 0, 1, 3);
    l->addWidget(FrameCobrador, 7, 0, 1, 3);
    // The list offers sub-agents in state A plus the one already on the payment. Without the
    // second part, a payment whose sub-agent has left state A would find no row for its own code.
    // For code 37 the filter is Estado='A' OR Codigo = 37, renewed whenever the data source
    // reports a change.
    connect(dsMas, &db::DataSource::dataChanged, this, [this] {
        if (Mas->Active())
            FrameCobrador->EstableceFiltro(QStringLiteral("Estado='A' OR Codigo = ") +
                                           QString::number(campo(*Mas, "Subagente").AsInteger()));
    });
}

// Locks the choice in the two frames only; NuevaEntregaRecibo still writes both codes straight
// into the record.
void TFormDialogoEntrega::SoloLecturaPartes(bool on)
{
    FrameCliente->SoloLectura(on);
    FrameCobrador->SoloLectura(on);
}

void TFormDialogoEntrega::NuevoRegistro(db::Dataset &ds)
{
    campo(ds, "Subagente").SetAsInteger(0);
    campo(ds, "Cliente").SetAsInteger(0);
}

// Settles which parties the posting goes to and whether a receipt has to be updated afterwards.
// False means that the user declined; a receipt that cannot take the payment throws.
bool TFormDialogoEntrega::CompruebaRecibo()
{
    // Cleared first, so that saving again after a refusal cannot reuse the flag or the parties of
    // the previous attempt.
    m_recibo = false;
    m_subAgente = m_cobrador = 0;
    const int recibo = campo(*Mas, "Recibo").AsInteger();
    if (recibo == 0) {
        // A payment in general is the party's own.
        m_subAgente = m_cobrador = campo(*Mas, "Subagente").AsInteger();
        // m_recibo is still false at this point, so ActualizaRecibo will do nothing for a payment
        // without a receipt.
        return true;
    }
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT SubAgente, Cobrador, SitS, SitC FROM Recibo WHERE Codigo = :r"),
        {{QStringLiteral(":r"), recibo}});
    // Posting without the receipt's parties would leave the entry without its party.
    if (r.rows.isEmpty())
        throw db::Error(QStringLiteral("Recibo ") + QString::number(recibo) +
                        QStringLiteral(" no existe."));
    // The posting takes the receipt's own sub-agent and collector, which may differ from the
    // Subagente stored in the payment.
    m_subAgente = r.rows[0].value(0).toInt();
    m_cobrador = r.rows[0].value(1).toInt();
    const QString sitS = r.rows[0].value(2).toString(), sitC = r.rows[0].value(3).toString();
    // One side in the given situation is enough: with SitS at P and SitC at C, the receipt is
    // treated as collected.
    auto alguno = [&](const char *s) {
        return sitS == QLatin1String(s) || sitC == QLatin1String(s);
    };
    // A collected receipt may still take a payment if the user agrees; the situations tested after
    // it refuse outright.
    if (alguno("C") && !ui::confirm(QStringLiteral("Recibo cobrado. ¿Continuar?"), this))
        return false;
    if (alguno("L"))
        throw db::Error(QStringLiteral("Recibo Liquidado."));
    if (alguno("A"))
        throw db::Error(QStringLiteral("Recibo Anulado."));
    if (alguno("B"))
        throw db::Error(QStringLiteral("Recibo es Baja."));
    // Set last, so that any refusal above leaves it false and ActualizaRecibo does not touch the
    // receipt.
    m_recibo = true;
    return true;
}

// The account and amount rules are the same as in the window's CompruebaGuardar but written
// separately, so a change to one has to be repeated in the other.
void TFormDialogoEntrega::CompruebaCampos()
{
    if (campo(*Mas, "Cuenta").AsString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("Subcuenta no especificada."));
    if (campo(*Mas, "Importe").AsMoney().isZero())
        throw db::Error(QStringLiteral("Importe incorrecto. Valor no puede ser 0"));
}

void TFormDialogoEntrega::ActualizaRecibo()
{
    if (!m_recibo)
        return;
    CambiaRecibo([this](db::Dataset &rec) {
        // Adds only the difference, so that changing a payment does not count it twice. With 100
        // in Entrega and a payment raised from 40 to 60, the result is 100 + 60 - 40 = 120.
        const Money entrega =
            campo(rec, "Entrega").AsMoney() + campo(*Mas, "Importe").AsMoney() - ImporteAnterior;
        // Written before the test below, so a part payment keeps its amount although no situation
        // changes. With Total 200 and Cobrado 50, an Entrega of 120 makes 170 and stops there,
        // while 150 makes 200 and goes on.
        campo(rec, "Entrega").SetAsMoney(entrega);
        // Fully paid: every pending side is collected; a smaller amount never undoes it.
        if (campo(rec, "Total").AsMoney() > campo(rec, "Cobrado").AsMoney() + entrega)
            return;
        const QDate hoy = QDate::currentDate();
        // SitA is dated at the later of today and the effect date plus the insurer's LiqDia. An
        // effect of 1 March with 30 days gives 31 March: saved on 10 March it stores 31 March,
        // saved on 10 April it stores 10 April. If the insurer has no row, today is used.
        if (campo(rec, "SitA").AsString() == QLatin1String("P")) {
            const db::ResultSet c =
                DApp->Base().select(QStringLiteral("SELECT LiqDia FROM Compania WHERE Codigo = :c"),
                                    {{QStringLiteral(":c"), campo(rec, "Compania").AsInteger()}});
            QDate f = hoy;
            if (!c.rows.isEmpty()) {
                const QDate liq = campo(rec, "Efecto").AsDate().addDays(c.rows[0].value(0).toInt());
                if (liq > hoy)
                    f = liq;
            }
            campo(rec, "SitA").SetAsString(QStringLiteral("C"));
            campo(rec, "FSitA").SetAsDate(f);
        }
        // These two sides take today's date. Each moves only from P, so a side in any other
        // situation keeps both its situation and its date.
        for (const auto &[sit, fecha] : {std::pair{"SitS", "FSitS"}, std::pair{"SitC", "FSitC"}})
            if (campo(rec, sit).AsString() == QLatin1String("P")) {
                campo(rec, sit).SetAsString(QStringLiteral("C"));
                campo(rec, fecha).SetAsDate(hoy);
            }
    });
}

// Uses the parties that CompruebaRecibo left; without that call they would be 0 or belong to an
// earlier check.
bool TFormDialogoEntrega::Contabiliza()
{
    return DCnt->ContabilizaEntrega(
        campo(*Mas, "Codigo").AsInteger(), m_subAgente, m_cobrador, campo(*Mas, "Fecha").AsDate(),
        campo(*Mas, "Concepto").AsString(), campo(*Mas, "Importe").AsMoney(),
        campo(*Mas, "Cuenta").AsString());
}

// ---- openers --------------------------------------------------------------------------------

void VentanaEntregas(int codigo)
{
    VentanaMovimiento(FormEntrega, codigo);
}

int AbreEntrega(int codigo)
{
    return AbreMovimiento(FormEntrega, codigo);
}

namespace {

int muestraDialogo(TFormDialogoEntrega &d)
{
    d.DBEditFecha->setFocus();
    return ui::EjecutaModal(d);
}

} // namespace

int NuevaEntregaRecibo(int recibo, int cliente, int subagente, Money importe)
{
    TFormDialogoEntrega d(QApplication::activeWindow());
    // The parties come from the receipt, so the user may not change them here.
    d.SoloLecturaPartes(true);
    // The fields are written after Nuevo because it starts the record that receives them. A
    // failure is answered like a cancelled dialog, and the dialog is not shown.
    if (!ui::guarded(&d, [&] {
            d.Nuevo();
            campo(*d.Mas, "Recibo").SetAsInteger(recibo);
            campo(*d.Mas, "Cliente").SetAsInteger(cliente);
            campo(*d.Mas, "Subagente").SetAsInteger(subagente);
            campo(*d.Mas, "Importe").SetAsMoney(importe);
        }))
        return QDialog::Rejected;
    return muestraDialogo(d);
}

int AbreEntregaRecibo(int codigo)
{
    TFormDialogoEntrega d(QApplication::activeWindow());
    bool ok = false;
    // An exception and a payment that did not open are separate outcomes; both must be ruled out
    // before the record is read below.
    if (!ui::guarded(&d, [&] { ok = d.Abre(codigo); }) || !ok)
        return QDialog::Rejected;
    // A payment tied to a receipt has its parties fixed; with Recibo 0 the user may choose them.
    d.SoloLecturaPartes(campo(*d.Mas, "Recibo").AsInteger() != 0);
    return muestraDialogo(d);
}

namespace {

// These objects are constructed at program start, and their lambdas run later, when the registered
// name is called for. SEN and Entrega repeat td and tabla from declaracion(), so those values have
// to change together.
RegistroAccion regAccion("ActionEntrega", [](TAnfitrion &) { VentanaEntregas(0); });
RegistroDocumentoOrigen regSEN("SEN", [](int nd) { AbreEntrega(nd); });
// The document store, the sub-agent settlement and the client's management window open a
// payment by its number.
RegistroVentanaRegistro regVentana("Entrega", {{}, VentanaEntregas, {}, AbreEntrega});

// The client's management window: a new payment of the client in the window, as its
// "&Nuev." starts one, and a payment of the client's list.
const RegistroServicioGestion regGesNueva("VentanaEntregasNueva", [](const ArgumentosGestion &a) {
    // VentanaEntregas returns nothing, so the pointer tested next is the only sign that the window
    // did open.
    VentanaEntregas(0);
    if (!FormEntrega)
        return;
    FormEntrega->Nuevo();
    // Nuevo may return without a record being inserted; writing the client then would land on an
    // existing payment or fail.
    if (FormEntrega->Mas->State() == db::DatasetState::Insert)
        campo(*FormEntrega->Mas, "Cliente").SetAsInteger(a.cliente);
});
const RegistroServicioGestion regGesAbre("AbreEntrega",
                                         [](const ArgumentosGestion &a) { AbreEntrega(a.id); });

// Zero means that no payment is selected, and the services that open, print or send one then do
// nothing.
int entregaDe(TFormRecibo &f)
{
    return f.EntregaSeleccionada();
}

RegistroServicioRecibo regNueva("ActionEntregaNueva", [](TFormRecibo &f) {
    const db::Dataset &r = *f.Mas;
    // Proposes the receipt's Saldo as the amount and its collector as the payment's sub-agent. The
    // posting still takes both parties from the receipt, through CompruebaRecibo.
    NuevaEntregaRecibo(f.Codigo(), campo(r, "Tomador").AsInteger(),
                       campo(r, "Cobrador").AsInteger(), campo(r, "Saldo").AsMoney());
});
RegistroServicioRecibo regAbrir("ActionEntregaAbrir", [](TFormRecibo &f) {
    if (const int e = entregaDe(f))
        AbreEntregaRecibo(e);
});
RegistroServicioRecibo regImprimir("ActionEntregaImprimir", [](TFormRecibo &f) {
    if (const int e = entregaDe(f))
        ImprimeEntregas(e, QStringLiteral("Recibo=") + QString::number(f.Codigo()));
});
RegistroServicioRecibo regEnviar("ActionEntregaEnviar", [](TFormRecibo &f) {
    // The 10 is the same value that declaracion() holds in tipoEnvio, so a change there has to be
    // repeated here.
    if (const int e = entregaDe(f))
        EnviarDocumentoCombinado(10, e, QStringLiteral("Recibo=") + QString::number(f.Codigo()),
                                 &f);
});

} // namespace
