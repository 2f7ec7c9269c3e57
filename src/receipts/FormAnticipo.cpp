/*
 * Keeps advances to an insurer or a provider, through a browse window and a dialog that share one
 * declaration of table, texts and numbers. In the dialog, CompruebaRecibo settles the party and
 * checks the receipt, and leaves the outcome in m_compania, m_proveedor and m_recibo.
 * CompruebaCampos, ActualizaRecibo and Contabiliza read those members, so they give right results
 * only after it has run for the same save. The window has no such state and takes the party from
 * the row. The registrations at the end tie the openers to menu actions, document origins and the
 * receipt form.
 */
#include "receipts/FormAnticipo.h"

#include "accounting/core/DCnt.h"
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
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A QPointer returns to null when its window is destroyed, so the openers below are not handed a
// dangling pointer.
QPointer<TFormAnticipo> FormAnticipo;

namespace {

// Returns a writable field even from a const dataset, which is why the callers can set values
// through it.
db::Field &campo(const db::Dataset &ds, const char *nombre)
{
    return ds.FieldByName(QString::fromLatin1(nombre));
}

const DeclaracionMovimiento &declaracion()
{
    // Built once by a lambda called on the spot, and passed to both the window and the dialog, so
    // a changed text or number reaches both.
    static const DeclaracionMovimiento d = [] {
        DeclaracionMovimiento d;
        d.tabla = QStringLiteral("Anticipo");
        // The same text is the key under which regSAN, at the end, registers the opener.
        d.td = QStringLiteral("SAN");
        d.area = 61;
        d.areaDocumentos = 129;
        d.enlaceDocumento = 16;
        // The receipt form's send action at the end passes this same 11 as a literal, so the two
        // have to change together.
        d.tipoEnvio = 11;
        d.ayuda = QStringLiteral("30500");
        d.objeto = QStringLiteral("FormAnticipo");
        d.titulo = QStringLiteral("Anticipos");
        d.conceptoNuevo = QStringLiteral("Anticipos");
        d.noExiste = QStringLiteral("Anticipo no existe");
        d.noEncontrado = QStringLiteral("No se han encontrado anticipos.");
        d.archivado = QStringLiteral("Anticipo archivado.");
        d.eliminado = QStringLiteral("Anticipo eliminado.");
        d.preguntaEliminar = QStringLiteral("¿Eliminar anticipo?");
        d.reciboModificar = QStringLiteral("Imposible modificar. Anticipo asociado a recibo.");
        d.liqModificar = QStringLiteral("Imposible modificar. Anticipo incluido en liquidación.");
        d.reciboEliminar = QStringLiteral("Imposible eliminar. Anticipo asociado a recibo.");
        d.liqEliminar = QStringLiteral("Imposible eliminar. Anticipo incluido en liquidación.");
        d.cabeceraRelacion = QStringLiteral(
            "Operación cancelada. El anticipo seleccionado está relacionado con registros en:");
        d.noAsociado = QStringLiteral("Anticipo no esta asociado a recibo.");
        d.busquedas = {{QStringLiteral("Nº Anticipo"), QStringLiteral("Codigo")},
                       {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                       {QStringLiteral("Rbo. Nº"), QStringLiteral("Recibo")},
                       {QStringLiteral("Liquidación"), QStringLiteral("Liq")}};
        return d;
    }();
    return d;
}

// Code 0 stands for no party and gives an empty text without a lookup. For example,
// nombre("Proveedo", "Proveedor", 7) reads column Proveedor of table Proveedo where Codigo is 7.
QString nombre(const char *tabla, const char *columna, int codigo)
{
    return codigo == 0 ? QString()
                       : LeeTexto(QString::fromLatin1(tabla), QStringLiteral("Codigo"), codigo,
                                  QString::fromLatin1(columna));
}

} // namespace

// ---- window ---------------------------------------------------------------------------------

TFormAnticipo::TFormAnticipo(QWidget *parent) : TFormMovimientoCaja(declaracion(), parent) {}

void TFormAnticipo::ConstruyeFiltros(QGridLayout *l)
{
    ComboCompania = new TComboCodigo(
        QStringLiteral("Compania"), QStringLiteral("Compania"),
        [](int c) { return SeleccionaCompania(c); }, this);
    ComboCompania->setObjectName(QStringLiteral("ComboCompania"));
    ComboProveedor = new TComboCodigo(
        QStringLiteral("Proveedo"), QStringLiteral("Proveedor"),
        [](int c) { return SeleccionaProveedor(c); }, this);
    ComboProveedor->setObjectName(QStringLiteral("ComboProveedor"));
    l->addWidget(new QLabel(QStringLiteral("Compañía"), this), 0, 6);
    l->addWidget(ComboCompania, 0, 7);
    l->addWidget(new QLabel(QStringLiteral("Proveedor"), this), 1, 6);
    l->addWidget(ComboProveedor, 1, 7);
}

QList<ui::GridColumn> TFormAnticipo::Columnas() const
{
    // lCia and lPro are not stored columns: CamposCalculados adds them, and Elipsis recognises
    // them by these same names, so a rename has to be made in all three methods.
    return {{QStringLiteral("Codigo"), QStringLiteral("Nº Ant."), 70},
            {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 85},
            {QStringLiteral("Recibo"), QStringLiteral("Nº Rbo."), 70},
            {QStringLiteral("lCia"), QStringLiteral("Compañía"), 180},
            {QStringLiteral("lPro"), QStringLiteral("Proveedor"), 180},
            {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 200},
            {QStringLiteral("Importe"), QStringLiteral("Importe"), 90},
            {QStringLiteral("Cuenta"), QStringLiteral("Cuenta"), 100}};
}

void TFormAnticipo::CamposCalculados(db::Table &t)
{
    t.AddCalcField({QStringLiteral("lCia"), db::FieldType::String, 50});
    t.AddCalcField({QStringLiteral("lPro"), db::FieldType::String, 77});
    // Turns the two stored codes into names for the grid. As a row normally has one party, one of
    // the two codes is 0 and costs no lookup.
    t.OnCalcFields = [](db::Dataset &ds) {
        campo(ds, "lCia")
            .SetAsString(nombre("Compania", "Compania", campo(ds, "Compania").AsInteger()));
        campo(ds, "lPro")
            .SetAsString(nombre("Proveedo", "Proveedor", campo(ds, "Proveedor").AsInteger()));
    };
}

void TFormAnticipo::NuevoRegistro(db::Dataset &ds)
{
    // Both codes start at 0, the value that CompruebaGuardar, nombre and the change handlers take
    // as no party.
    campo(ds, "Compania").SetAsInteger(0);
    campo(ds, "Proveedor").SetAsInteger(0);
}

void TFormAnticipo::ConfiguraCampos(db::Table &t)
{
    // An advance goes to one party: choosing one empties the other.
    campo(t, "Compania").OnChange = [](db::Field &f) {
        // The test for 0 keeps the two handlers from undoing each other. Setting Compania to 5
        // sets Proveedor to 0; the Proveedor handler then sees 0 and stops. Without the test it
        // would set Compania back to 0.
        if (f.AsInteger() != 0)
            campo(f.dataset(), "Proveedor").SetAsInteger(0);
    };
    campo(t, "Proveedor").OnChange = [](db::Field &f) {
        if (f.AsInteger() != 0)
            campo(f.dataset(), "Compania").SetAsInteger(0);
    };
}

void TFormAnticipo::CompruebaGuardar(db::Dataset &ds)
{
    // The checks stop at the first failure by throwing, so one message is given at a time. An
    // amount is refused for being zero, not for its sign.
    if (campo(ds, "Importe").AsMoney().isZero())
        throw db::Error(QStringLiteral("Importe incorrecto"));
    // Trimmed first, so an account made of spaces counts as missing.
    if (campo(ds, "Cuenta").AsString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("Subcuenta no especificada."));
    if (campo(ds, "Compania").AsInteger() == 0 && campo(ds, "Proveedor").AsInteger() == 0)
        throw db::Error(QStringLiteral("Falta introducir Compañía o Proveedor"));
}

bool TFormAnticipo::Contabiliza(db::Dataset &ds)
{
    // Both codes come from the row itself, with 0 for the party that is not used. The dialog's
    // version differs: it takes them from the receipt when there is one.
    return DCnt->ContabilizaAnticipo(
        campo(ds, "Codigo").AsInteger(), campo(ds, "Compania").AsInteger(),
        campo(ds, "Proveedor").AsInteger(), campo(ds, "Fecha").AsDate(),
        campo(ds, "Importe").AsMoney(), campo(ds, "Cuenta").AsString());
}

QString TFormAnticipo::TextoFiltro() const
{
    // Each filter control contributes one condition or an empty text, and the texts left are
    // joined with AND. With company 3 and provider 8 chosen and nothing from the edits, the result
    // is "Compania=3 AND Proveedor=8".
    QStringList c{
        CondicionEntero(QStringLiteral("Codigo"), QStringLiteral(">="), EditCodD->text()),
        CondicionEntero(QStringLiteral("Codigo"), QStringLiteral("<="), EditCodA->text()),
        CondicionFecha(QStringLiteral("Fecha"), QStringLiteral(">="), EditFecD->text()),
        CondicionFecha(QStringLiteral("Fecha"), QStringLiteral("<="), EditFecA->text()),
        CondicionEntero(QStringLiteral("Recibo"), QStringLiteral("="), EditRecibo->text())};
    // Code 0 means nothing is chosen, so it adds no condition.
    if (const int cia = ComboCompania->Codigo())
        c << QStringLiteral("Compania=") + QString::number(cia);
    if (const int pro = ComboProveedor->Codigo())
        c << QStringLiteral("Proveedor=") + QString::number(pro);
    // Empty entries have to go before the join, or the text would hold an AND with nothing beside
    // it. If no entry is left, the result is an empty string.
    c.removeAll(QString());
    return c.join(QStringLiteral(" AND "));
}

void TFormAnticipo::LimpiaFiltros()
{
    // Code 0 is what TextoFiltro reads as no condition. Only the two combos added by this class
    // are reset here.
    ComboCompania->PonCodigo(0);
    ComboProveedor->PonCodigo(0);
}

void TFormAnticipo::Imprime(int codigo, const QString &filtro)
{
    ImprimeAnticipos(codigo, filtro);
}

// The grid shows names, but the row stores codes: the column name received is a calculated field,
// and the choice is written to the code column behind it. Other columns are ignored.
void TFormAnticipo::Elipsis(const QString &nombreCampo)
{
    const bool cia = nombreCampo == QLatin1String("lCia");
    if (!cia && nombreCampo != QLatin1String("lPro"))
        return;
    const char *f = cia ? "Compania" : "Proveedor";
    const int actual = campo(*Mas, f).AsInteger();
    const int c = cia ? SeleccionaCompania(actual) : SeleccionaProveedor(actual);
    // 0 means that nothing was chosen. Returning before Edit leaves the row in the state it had.
    if (c == 0)
        return;
    if (!Mas->Editing())
        Mas->Edit();
    // The value is not 0 here, so the handler from ConfiguraCampos empties the other party.
    campo(*Mas, f).SetAsInteger(c);
}

// ---- dialog ---------------------------------------------------------------------------------

TFormDialogoAnticipo::TFormDialogoAnticipo(QWidget *parent)
    : TFormDialogoMovimiento(declaracion(), QStringLiteral("Anticipo a compañía o proveedor"),
                             parent)
{
    // Called from this constructor because virtual calls made while the base constructor runs
    // would not reach this class's overrides, such as ConstruyeLookups.
    Prepara();
}

void TFormDialogoAnticipo::ConstruyeLookups(QGridLayout *l)
{
    // Both frames are bound to dsMas, so it has to exist before this method is called.
    FrameCompania = new TFrameDBLookupComboBox(this);
    FrameCompania->setObjectName(QStringLiteral("FrameCompania"));
    FrameCompania->Configura(
        dsMas, QStringLiteral("Compania"), QStringLiteral("Compania"), QStringLiteral("Compañía"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Compania"), QStringLiteral("Estado"), QStringLiteral("Codigo")},
        {QStringLiteral("Compania")});
    FrameProveedor = new TFrameDBLookupComboBox(this);
    FrameProveedor->setObjectName(QStringLiteral("FrameProveedor"));
    FrameProveedor->Configura(
        dsMas, QStringLiteral("Proveedo"), QStringLiteral("Proveedor"), QStringLiteral("Proveedor"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Proveedor"), QStringLiteral("Estado"), QStringLiteral("Codigo")},
        {QStringLiteral("Proveedor")});
    l->addWidget(FrameCompania, 6, 0, 1, 3);
    l->addWidget(FrameProveedor, 7, 0, 1, 3);
}

// Used by the openers below to lock the party when it comes from a receipt.
void TFormDialogoAnticipo::SoloLecturaPartes(bool on)
{
    FrameCompania->SoloLectura(on);
    FrameProveedor->SoloLectura(on);
}

void TFormDialogoAnticipo::NuevoRegistro(db::Dataset &ds)
{
    // The zeros let CompruebaCampos detect that no party was given.
    campo(ds, "Concepto").SetAsString(QStringLiteral("Anticipo"));
    campo(ds, "Compania").SetAsInteger(0);
    campo(ds, "Proveedor").SetAsInteger(0);
}

// Decides which party the posting will use and whether the receipt may take this amount. It
// returns false when the user declines to go on, and throws when the advance is not allowed; in
// both cases m_recibo stays false.
bool TFormDialogoAnticipo::CompruebaRecibo()
{
    // Cleared first because the dialog can save more than once: a true left from an earlier save
    // would make ActualizaRecibo act on an advance that no longer has a receipt.
    m_recibo = false;
    m_compania = campo(*Mas, "Compania").AsInteger();
    m_proveedor = campo(*Mas, "Proveedor").AsInteger();
    const int recibo = campo(*Mas, "Recibo").AsInteger();
    // An advance without a receipt is valid. It keeps the party of its own row, and m_recibo stays
    // false.
    if (recibo == 0)
        return true;
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT Compania, Proveedor, SitA, Total, Anticipo FROM Recibo "
                       "WHERE Codigo = :r"),
        {{QStringLiteral(":r"), recibo}});
    // Posting without the receipt's parties would leave the entry without its party.
    if (r.rows.isEmpty())
        throw db::Error(QStringLiteral("Recibo ") + QString::number(recibo) +
                        QStringLiteral(" no existe."));
    // The receipt's parties replace the ones read from the row, for the checks and the posting;
    // the row is not changed here.
    m_compania = r.rows[0].value(0).toInt();
    m_proveedor = r.rows[0].value(1).toInt();
    const QString sitA = r.rows[0].value(2).toString();
    if (sitA == QLatin1String("C") &&
        !ui::confirm(QStringLiteral("Recibo cobrado. ¿Continuar?"), this))
        return false;
    // A collected receipt ("C") can go on after a question, but "L", "A" and "B" end the save with
    // an error.
    if (sitA == QLatin1String("L"))
        throw db::Error(QStringLiteral("Recibo liquidado."));
    if (sitA == QLatin1String("A"))
        throw db::Error(QStringLiteral("Recibo anulado."));
    if (sitA == QLatin1String("B"))
        throw db::Error(QStringLiteral("Recibo es Baja."));
    // The advances of a receipt never exceed its total.
    if (r.money(0, 3) - r.money(0, 4) < campo(*Mas, "Importe").AsMoney() - ImporteAnterior)
        throw db::Error(QStringLiteral("Anticipos superan importe Total del recibo."));
    // Reached when the amount fits. ImporteAnterior is taken off because the receipt's Anticipo
    // already includes it. With Total 500, Anticipo 200 and this advance going from 50 to 350, 300
    // is left and 300 is needed, so it passes; going to 360 needs 310 and is refused.
    m_recibo = true;
    return true;
}

void TFormDialogoAnticipo::CompruebaCampos()
{
    if (campo(*Mas, "Importe").AsMoney().isZero())
        throw db::Error(QStringLiteral("Importe incorrecto"));
    if (campo(*Mas, "Cuenta").AsString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("Subcuenta no especificada."));
    // Tests the members and not the row, so CompruebaRecibo has to run before. For an advance with
    // a receipt, it is the receipt's party that counts.
    if (m_compania == 0 && m_proveedor == 0)
        throw db::Error(QStringLiteral("Falta introducir Compañía o Proveedor"));
}

void TFormDialogoAnticipo::ActualizaRecibo()
{
    // Without a checked receipt there is no advanced amount to move.
    if (!m_recibo)
        return;
    // Adds the difference and not the whole amount, so saving a change does not count the advance
    // twice. With Anticipo at 200 and this advance going from 50 to 80, the receipt ends at 230.
    // When ImporteAnterior is 0, the full amount is added.
    CambiaRecibo([this](db::Dataset &rec) {
        campo(rec, "Anticipo")
            .SetAsMoney(campo(rec, "Anticipo").AsMoney() + campo(*Mas, "Importe").AsMoney() -
                        ImporteAnterior);
    });
}

bool TFormDialogoAnticipo::Contabiliza()
{
    // Posts with the parties found by CompruebaRecibo, which may differ from those in the row.
    return DCnt->ContabilizaAnticipo(
        campo(*Mas, "Codigo").AsInteger(), m_compania, m_proveedor, campo(*Mas, "Fecha").AsDate(),
        campo(*Mas, "Importe").AsMoney(), campo(*Mas, "Cuenta").AsString());
}

// ---- openers --------------------------------------------------------------------------------

void VentanaAnticipos(int codigo)
{
    VentanaMovimiento(FormAnticipo, codigo);
}

int AbreAnticipo(int codigo)
{
    return AbreMovimiento(FormAnticipo, codigo);
}

// Opens the dialog on a new advance already filled from the receipt. If filling fails, guarded
// returns false and the dialog is never shown.
int NuevoAnticipoRecibo(int recibo, int compania, int proveedor, Money importe)
{
    TFormDialogoAnticipo d(QApplication::activeWindow());
    d.SoloLecturaPartes(true);
    if (!ui::guarded(&d, [&] {
            d.Nuevo();
            campo(*d.Mas, "Recibo").SetAsInteger(recibo);
            campo(*d.Mas, "Importe").SetAsMoney(importe);
            // An advance goes to one party, so the provider wins when both are given: with company
            // 12 and provider 5, Proveedor becomes 5 and Compania keeps the 0 from NuevoRegistro.
            if (proveedor != 0)
                campo(*d.Mas, "Proveedor").SetAsInteger(proveedor);
            else
                campo(*d.Mas, "Compania").SetAsInteger(compania);
        }))
        return QDialog::Rejected;
    d.DBEditFecha->setFocus();
    return ui::EjecutaModal(d);
}

int AbreAnticipoRecibo(int codigo)
{
    TFormDialogoAnticipo d(QApplication::activeWindow());
    bool ok = false;
    // Covers both ways of failing: an exception caught by guarded, and Abre returning false.
    if (!ui::guarded(&d, [&] { ok = d.Abre(codigo); }) || !ok)
        return QDialog::Rejected;
    // Needs the row loaded by Abre. An advance tied to a receipt keeps the receipt's party; a
    // general one lets the user change it.
    d.SoloLecturaPartes(campo(*d.Mas, "Recibo").AsInteger() != 0);
    d.DBEditFecha->setFocus();
    return ui::EjecutaModal(d);
}

namespace {

// These objects register themselves when the program starts, before main, while the lambdas run
// later, on request. Code 0 opens the window without naming an advance.
RegistroAccion regAccion("ActionAnticipo", [](TAnfitrion &) { VentanaAnticipos(0); });
RegistroDocumentoOrigen regSAN("SAN", [](int nd) { AbreAnticipo(nd); });
// The document store and the insurer and provider settlements open an advance by its number.
RegistroVentanaRegistro regVentana("Anticipo", {{}, VentanaAnticipos, {}, AbreAnticipo});

// Proposes the receipt's full Total as the amount. If part is already advanced, CompruebaRecibo
// refuses it until it is lowered: with Total 300 and Anticipo 100, at most 200 is accepted.
RegistroServicioRecibo regNuevo("ActionAnticipoNuevo", [](TFormRecibo &f) {
    const db::Dataset &r = *f.Mas;
    NuevoAnticipoRecibo(f.Codigo(), campo(r, "Compania").AsInteger(),
                        campo(r, "Proveedor").AsInteger(), campo(r, "Total").AsMoney());
});
// AnticipoSeleccionado gives 0 when there is no advance to act on, and the action then does
// nothing. The print and send actions follow the same rule.
RegistroServicioRecibo regAbrir("ActionAnticipoAbrir", [](TFormRecibo &f) {
    if (const int a = f.AnticipoSeleccionado())
        AbreAnticipoRecibo(a);
});
// Besides the chosen advance, it passes a filter that limits the listing to the advances of the
// open receipt.
RegistroServicioRecibo regImprimir("ActionAnticipoImprimir", [](TFormRecibo &f) {
    if (const int a = f.AnticipoSeleccionado())
        ImprimeAnticipos(a, QStringLiteral("Recibo=") + QString::number(f.Codigo()));
});
RegistroServicioRecibo regEnviar("ActionAnticipoEnviar", [](TFormRecibo &f) {
    if (const int a = f.AnticipoSeleccionado())
        EnviarDocumentoCombinado(11, a, QStringLiteral("Recibo=") + QString::number(f.Codigo()),
                                 &f);
});

} // namespace
