/*
 * Edits one payment of a claim and keeps its accounting entry in step with it. A payment has two
 * sides, recovery from the insurer or provider (Recobrar, FecA, SitA) and credit to the sub-agent
 * (Abonar, FecS, SitS), and a side in situation L is locked and blocks deletion. On saving,
 * ReglasEntidad checks the data and the accounting year, AntesDeEscribir clears what does not
 * apply, and DespuesDeGuardar replaces the entry within the same transaction. When the new entry
 * is refused, Guardar saves a second time without it. The three steps talk to each other through
 * m_ejercicio, m_noContabilizado and m_sinAsiento.
 */
#include "claims/FormSiniestroPago.h"

#include "accounting/core/DCnt.h"
#include "claims/FormSiniestro.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "ui/CamposRegistro.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Selecciona.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

using namespace campos;

constexpr int kArea = 48;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormSiniestroPago");
    p.entidad = QStringLiteral("SiniestroPago");
    p.tabla = QStringLiteral("SinPag");
    p.campoNombre = QStringLiteral("Concepto");
    p.titulo = QStringLiteral("Pago de siniestro");
    p.area = kArea;
    p.noExiste = QStringLiteral("Pago de siniestro no existe");
    p.noExisteModal = p.noExiste;
    p.cabeceraBorrado = QStringLiteral("Operación cancelada. El Pago de siniestro seleccionado "
                                       "está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Pago de siniestro?");
    p.avisoBorrado = QStringLiteral("Pago de siniestro eliminado.");
    p.masculino = true;
    p.claveNumerada = false; // the database numbers it
    p.ayuda = QStringLiteral("pagos-siniestros");
    p.camposComunicado = {QStringLiteral("SinPag")};
    p.pistas = PistasRegistroDel(QStringLiteral("pago de siniestro"), true);
    return p;
}

// Factory given to the generic openers; EliminaPagoSiniestro has its own because it may change the
// question.
TFormRegistro *creaPago()
{
    return new TFormSiniestroPago;
}

// Each item is the text shown, then the letter stored. The letters are those that SituacionLado
// returns and that Habilita and Relaciones compare with.
const QStringList kSituaciones{QStringLiteral("Ninguno=N"), QStringLiteral("Pendiente=P"),
                               QStringLiteral("Liquidado=L")};

} // namespace

TFormSiniestroPago::TFormSiniestroPago(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// Gives the situation of one side from its present letter and its check box: N with the box ticked
// becomes P, P with it unticked becomes N, and L stays L either way.
QString TFormSiniestroPago::SituacionLado(const QString &actual, bool marcado)
{
    if (actual == QLatin1String("L"))
        return actual;
    return marcado ? QStringLiteral("P") : QStringLiteral("N");
}

// Sets up the calculated fields first, then the controls bound to them, and last the field
// handlers and the signals that drive Habilita.
void TFormSiniestroPago::Construye()
{
    setObjectName(QStringLiteral("FormSiniestroPago"));
    resize(900, 620);
    // The claim's data shown beside the payment.
    for (const char *c : {"PolizaCompania", "TomadorNombre", "Riesgo", "CompaniaNombre"})
        Mas->AddCalcField({QString::fromLatin1(c), db::FieldType::String, 150});
    // The lambda keeps the last claim read and its four values between calls, so recalculating the
    // same payment does not query again. The initial -1 forces the first read, even for claim 0.
    Mas->OnCalcFields = [leido = -1, fila = QStringList()](db::Dataset &ds) mutable {
        const int siniestro = entero(ds, "Siniestro");
        if (siniestro != leido) {
            leido = siniestro;
            const db::ResultSet r = DApp->Base().select(
                QStringLiteral("SELECT pol.Poliza, cli.Cliente, sin.Riesgo, cia.Compania\n"
                               "FROM Siniestr sin\n"
                               "LEFT OUTER JOIN Poliza pol ON pol.Codigo = sin.Poliza\n"
                               "LEFT OUTER JOIN Cliente cli ON cli.Codigo = sin.Tomador\n"
                               "LEFT OUTER JOIN Compania cia ON cia.Codigo = sin.Compania\n"
                               "WHERE sin.Codigo = :s"),
                {{QStringLiteral("s"), siniestro}});
            // A claim that is not found leaves four empty texts, so the values of the previous
            // claim do not linger.
            fila.clear();
            for (int i = 0; i < 4; ++i)
                fila << (r.rows.isEmpty() ? QString() : r.rows[0].value(i).toString());
        }
        // Values are assigned by position: the four names must follow the order of the SELECT
        // columns above and match the fields created before.
        int i = 0;
        for (const char *c : {"PolizaCompania", "TomadorNombre", "Riesgo", "CompaniaNombre"})
            campo(ds, c).SetAsString(fila.value(i++));
    };

    QWidget *cab = Cabecera();
    auto *g = new QGridLayout(cab);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);
    // These controls show calculated fields, which have no column in SinPag to write to, hence
    // read-only.
    auto soloLectura = [&](const char *c, int fila, int col, const char *rotulo) {
        auto *e = new ui::DBEdit(dsMas, QString::fromLatin1(c), cab);
        e->setFieldReadOnly(true);
        ui::addFieldAbove(g, fila, col, QString::fromUtf8(rotulo), e);
    };
    FrameSiniestro = new TFrameDBLookupComboBox(cab);
    FrameSiniestro->setObjectName(QStringLiteral("FrameSiniestro"));
    FrameSiniestro->Configura(
        dsMas, QStringLiteral("Siniestr"), QStringLiteral("Siniestro"),
        QStringLiteral("Siniestro cía"), QStringLiteral("Codigo"),
        {QStringLiteral("SinCia"), QStringLiteral("Codigo"), QStringLiteral("Riesgo")},
        {QStringLiteral("SinCia"), QStringLiteral("Codigo"), QStringLiteral("Riesgo")});
    g->addWidget(FrameSiniestro, 0, 0, 2, 1);
    soloLectura("PolizaCompania", 0, 1, "Nº póliza compañía");
    soloLectura("TomadorNombre", 0, 2, "Tomador");
    soloLectura("Riesgo", 2, 1, "Riesgo asegurado");
    soloLectura("CompaniaNombre", 2, 2, "Compañía");
    EditCodigo = new ui::DBEdit(dsMas, QStringLiteral("Codigo"), cab);
    EditCodigo->setFieldReadOnly(true);
    EditCodigo->setMaximumWidth(90);
    ui::addFieldAbove(g, 2, 0, QStringLiteral("Nº pago siniestro"), EditCodigo);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    // The payment and its two sides.
    auto *pago = new QGroupBox(QStringLiteral("Pago"), cab);
    auto *p = new QGridLayout(pago);
    p->setVerticalSpacing(1);
    DateFecPago = new ui::DBDateEdit(dsMas, QStringLiteral("FecPago"), pago);
    DateFecPago->setObjectName(QStringLiteral("DBDateEditFecPago"));
    ui::addFieldAbove(p, 0, 0, QStringLiteral("Fecha pago"), DateFecPago);
    DBEditConcepto = new ui::DBEdit(dsMas, QStringLiteral("Concepto"), pago);
    DBEditConcepto->setObjectName(QStringLiteral("DBEditConcepto"));
    ui::addFieldAbove(p, 0, 1, QStringLiteral("Concepto"), DBEditConcepto, 2);
    DBEditImporte = new ui::DBEdit(dsMas, QStringLiteral("Importe"), pago);
    DBEditImporte->setObjectName(QStringLiteral("DBEditImporte"));
    DBEditImporte->setMaximumWidth(120);
    ui::addFieldAbove(p, 0, 3, QStringLiteral("Importe"), DBEditImporte);
    CheckPagado =
        new ui::DBCheckBox(QStringLiteral("Pago realizado"), dsMas, QStringLiteral("Pagado"), pago);
    CheckPagado->setObjectName(QStringLiteral("DBCheckBoxPagado"));
    // A labelled field takes two rows, the label and then the control. Row 3 therefore puts the
    // box level with the Cuenta field, whose label is in row 2; the two boxes below follow the
    // same pattern.
    p->addWidget(CheckPagado, 3, 0);
    DBEditCuenta = new ui::DBEdit(dsMas, QStringLiteral("Cuenta"), pago);
    DBEditCuenta->setObjectName(QStringLiteral("DBEditCuenta"));
    DBEditCuenta->setMaximumWidth(140);
    SubCuentaConEnter(DBEditCuenta);
    ui::addFieldAbove(p, 2, 1, QStringLiteral("Subcuenta contable"), DBEditCuenta);

    CheckRecobrar = new ui::DBCheckBox(QStringLiteral("Recobrar pago compañía"), dsMas,
                                       QStringLiteral("Recobrar"), pago);
    CheckRecobrar->setObjectName(QStringLiteral("DBCheckBoxRecobrar"));
    p->addWidget(CheckRecobrar, 5, 0);
    DateFecA = new ui::DBDateEdit(dsMas, QStringLiteral("FecA"), pago);
    DateFecA->setObjectName(QStringLiteral("DBDateEditFecA"));
    ui::addFieldAbove(p, 4, 1, QStringLiteral("Fecha liquida cía"), DateFecA);
    ComboSitA = new ui::DBComboBox(dsMas, QStringLiteral("SitA"), pago);
    ComboSitA->setObjectName(QStringLiteral("DBComboBoxSitA"));
    ComboSitA->setNameValueItems(kSituaciones);
    // The user never picks the situation here: it follows the check box through SituacionLado, and
    // Habilita does not enable this combo or the sub-agent's.
    ComboSitA->setEnabled(false);
    ui::addFieldAbove(p, 4, 2, QStringLiteral("Estado cía/proveedor"), ComboSitA);

    CheckAbonar = new ui::DBCheckBox(QStringLiteral("Abonar pago a subagente"), dsMas,
                                     QStringLiteral("Abonar"), pago);
    CheckAbonar->setObjectName(QStringLiteral("DBCheckBoxAbonar"));
    p->addWidget(CheckAbonar, 7, 0);
    DateFecS = new ui::DBDateEdit(dsMas, QStringLiteral("FecS"), pago);
    DateFecS->setObjectName(QStringLiteral("DBDateEditFecS"));
    ui::addFieldAbove(p, 6, 1, QStringLiteral("Fecha liquida sub"), DateFecS);
    ComboSitS = new ui::DBComboBox(dsMas, QStringLiteral("SitS"), pago);
    ComboSitS->setObjectName(QStringLiteral("DBComboBoxSitS"));
    ComboSitS->setNameValueItems(kSituaciones);
    ComboSitS->setEnabled(false);
    ui::addFieldAbove(p, 6, 2, QStringLiteral("Estado subagente"), ComboSitS);
    p->setColumnStretch(2, 1);
    p->setColumnStretch(4, 1);
    g->addWidget(pago, 4, 0, 1, 3);

    // Field reactions: a settled side keeps its situation.
    campo(*Mas, "Recobrar").OnChange = [this](db::Field &) {
        // The settlement date is emptied on ticking as well as on unticking, so a date must be
        // entered after the box is ticked.
        campo(*Mas, "FecA").Clear();
        campo(*Mas, "SitA")
            .SetAsString(SituacionLado(texto(*Mas, "SitA"), marcado(*Mas, "Recobrar")));
        // The sub-agent's side is worked out again from its own box, so both letters agree with
        // their boxes after either one changes.
        campo(*Mas, "SitS")
            .SetAsString(SituacionLado(texto(*Mas, "SitS"), marcado(*Mas, "Abonar")));
    };
    campo(*Mas, "Abonar").OnChange = [this](db::Field &) {
        campo(*Mas, "FecS").Clear();
        campo(*Mas, "SitS")
            .SetAsString(SituacionLado(texto(*Mas, "SitS"), marcado(*Mas, "Abonar")));
    };
    campo(*Mas, "Pagado").OnChange = [this](db::Field &) {
        // The account is emptied only when the box is cleared; ticking it leaves whatever is
        // there.
        if (!marcado(*Mas, "Pagado"))
            campo(*Mas, "Cuenta").Clear();
    };
    connect(dsMas, &db::DataSource::dataChanged, this, &TFormSiniestroPago::Habilita);
    connect(dsMas, &db::DataSource::stateChanged, this, &TFormSiniestroPago::Habilita);
    // A field's change shows once its handlers have run.
    connect(dsMas, &db::DataSource::fieldChanged, this, [this] {
        // Queued with this window as context, so the call is dropped if the window is destroyed
        // before it runs.
        QMetaObject::invokeMethod(
            this, [this] { Habilita(); }, Qt::QueuedConnection);
    });

    // The print and SMS actions have nothing to do here.
    for (const char *n : {"ActionImprimir", "ActionEnviarSMS", "ActionEnviarCorreo"})
        alMas->action(QString::fromLatin1(n))->setProperty("sinServicio", true);
}

// Works out every enabled state afresh from the record, so it can run at any time and in any
// order.
void TFormSiniestroPago::Habilita()
{
    // Without an open dataset there are no field values to read below.
    if (!Mas->Active())
        return;
    // A new record still being typed does not count as empty, or its boxes would stay disabled.
    const bool vacio = Mas->IsEmpty() && !Mas->Editing();
    const bool liqA = texto(*Mas, "SitA") == QLatin1String("L");
    const bool liqS = texto(*Mas, "SitS") == QLatin1String("L");
    // A settled side is locked whoever the claim's sub-agent is: its situation is the
    // settlement's.
    CheckRecobrar->setEnabled(!vacio && !liqA);
    // The date needs its box ticked: with Recobrar off, AntesDeEscribir would clear it anyway.
    DateFecA->setEnabled(!vacio && !liqA && marcado(*Mas, "Recobrar"));
    CheckAbonar->setEnabled(!vacio && !liqS);
    DateFecS->setEnabled(!vacio && !liqS && marcado(*Mas, "Abonar"));
    DBEditCuenta->setEnabled(marcado(*Mas, "Pagado"));
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    // The claim can be chosen only while the payment is new; after that it stays with the same
    // claim.
    FrameSiniestro->SoloLectura(!insertando);
}

// Starts a payment dated today, unpaid, with both sides off and in situation N, the letter
// SituacionLado gives for an unticked box.
void TFormSiniestroPago::NuevoRegistro(db::Dataset &ds)
{
    campo(ds, "FecPago").SetAsDate(QDate::currentDate());
    for (const char *c : {"Pagado", "Recobrar", "Abonar"})
        campo(ds, c).SetAsBoolean(false);
    campo(ds, "SitA").SetAsString(QStringLiteral("N"));
    campo(ds, "SitS").SetAsString(QStringLiteral("N"));
    // Set after Pagado, because the change handler of Pagado empties Cuenta when the box is off.
    campo(ds, "Cuenta").SetAsString(CuentaTesBan);
}

QWidget *TFormSiniestroPago::PrimerControl()
{
    return FrameSiniestro;
}

// ---- save -----------------------------------------------------------------------------------

bool TFormSiniestroPago::Guardar()
{
    // Both flags are cleared for each save, so the outcome of an earlier attempt cannot trigger a
    // retry or a message.
    m_noContabilizado = false;
    m_sinAsiento = false;
    bool ok = TFormRegistro::Guardar();
    // Only a refused entry leads to a second attempt. A failed check or an old entry that could
    // not be removed leaves m_noContabilizado false, and the save simply fails.
    if (!ok && m_noContabilizado && Mas->Editing()) {
        // The entry was refused (its message shown): the payment is kept without it.
        m_sinAsiento = true;
        // This runs all the steps again. With m_sinAsiento set, ReglasEntidad stops before the
        // year check, and DespuesDeGuardar removes the old entry but writes no new one.
        ok = TFormRegistro::Guardar();
        m_sinAsiento = false;
    }
    // Reached by two ways: the year was not available, or the entry was refused and the second
    // save worked. The payment is stored in both, so the message comes after it.
    if (ok && m_noContabilizado)
        ui::error(QStringLiteral("Pago de siniestro NO contabilizado."), this);
    return ok;
}

// Checks run in the order of the messages, each naming the control at fault. The last part decides
// whether this save may touch the accounts.
void TFormSiniestroPago::ReglasEntidad()
{
    Comprueba(entero(*Mas, "Siniestro") != 0, QStringLiteral("Falta indicar Siniestro."),
              FrameSiniestro);
    Comprueba(campo(*Mas, "FecPago").AsDate().isValid(),
              QStringLiteral("Falta indicar Fecha del pago."), DateFecPago);
    Comprueba(!texto(*Mas, "Concepto").trimmed().isEmpty(),
              QStringLiteral("Falta indicar Concepto del pago."), DBEditConcepto);
    // An account is required only for recovery without credit to the sub-agent. With both boxes
    // ticked it is not needed, and AntesDeEscribir clears it.
    Comprueba(!(marcado(*Mas, "Recobrar") && !marcado(*Mas, "Abonar") &&
                texto(*Mas, "Cuenta").trimmed().isEmpty()),
              QStringLiteral("Falta indicar Cuenta contable."), DBEditCuenta);
    if (m_sinAsiento)
        return; // the year was looked at by the first attempt
    // The year's books are made current before the transaction opens.
    m_ejercicio = DCnt && !(DCnt->ActivaEjercicioFecha(false, campo(*Mas, "FecPago").AsDate()) ||
                            DCnt->EjercicioCerrado());
    // Both calls answer true for a year that cannot be used, so m_ejercicio is true only when the
    // year was activated and is not closed. Without accounting (DCnt null) the payment is saved
    // with no entry and no message.
    if (DCnt && !m_ejercicio) {
        // The value before the edit counts, not the present one: unticking Recobrar in a closed
        // year would still leave the old entry behind.
        const bool teniaAsiento =
            Mas->State() == db::DatasetState::Edit && campo(*Mas, "Recobrar").OldValue().toBool();
        // Its old entry cannot be removed: nothing is saved.
        if (teniaAsiento)
            throw db::Abort{};
        // No entry existed before, so the payment can be saved alone and Guardar tells the user
        // that it was not posted.
        if (marcado(*Mas, "Recobrar"))
            m_noContabilizado = true;
    }
}

// Last adjustments before the record is written, so that dates and account do not contradict the
// boxes, whatever was typed earlier.
void TFormSiniestroPago::AntesDeEscribir()
{
    // With both boxes ticked the entry is made with the sub-agent and no account is passed to it.
    if (marcado(*Mas, "Recobrar") && marcado(*Mas, "Abonar"))
        campo(*Mas, "Cuenta").Clear();
    if (!marcado(*Mas, "Recobrar"))
        campo(*Mas, "FecA").Clear();
    if (!marcado(*Mas, "Abonar"))
        campo(*Mas, "FecS").Clear();
}

void TFormSiniestroPago::DespuesDeGuardar()
{
    // Inside the save: the payment and its entry commit together.
    if (!DCnt || !m_ejercicio)
        return;
    // The code is read here, after the write, because the database gives a new payment its number.
    const int codigo = entero(*Mas, "Codigo");
    const QDate fecha = campo(*Mas, "FecPago").AsDate();
    TApuntesEnCurso apuntes(*DCnt);
    // The old entry goes first in every case: saving again then replaces it instead of adding a
    // second, and unticking Recobrar removes it. A true result means failure; m_noContabilizado is
    // still false on a first attempt, so the whole save stops there.
    if (DCnt->EliminaAsientoDocumento(QStringLiteral("SPS"), codigo, fecha))
        throw db::Abort{};
    if (marcado(*Mas, "Recobrar") && !m_sinAsiento) {
        const db::ResultSet s = DApp->Base().select(
            QStringLiteral("SELECT Compania, Proveedor, SubAgente FROM Siniestr WHERE Codigo = :s"),
            {{QStringLiteral("s"), entero(*Mas, "Siniestro")}});
        // If the claim's row is missing, insurer, provider and sub-agent are all passed as 0.
        const int cia = s.rows.isEmpty() ? 0 : s.rows[0].value(0).toInt();
        const int pro = s.rows.isEmpty() ? 0 : s.rows[0].value(1).toInt();
        const int sub = s.rows.isEmpty() ? 0 : s.rows[0].value(2).toInt();
        const QString concepto = texto(*Mas, "Concepto");
        const Money importe = campo(*Mas, "Importe").AsMoney();
        // True means that the entry was refused. Credit to the sub-agent passes the sub-agent and
        // no account; plain recovery passes the account typed in the payment.
        const bool falla =
            marcado(*Mas, "Abonar")
                ? DCnt->ContabilizaPagoSiniestroAbono(codigo, cia, pro, sub, fecha, concepto,
                                                      importe)
                : DCnt->ContabilizaPagoSiniestro(codigo, cia, pro, fecha, texto(*Mas, "Cuenta"),
                                                 concepto, importe);
        if (falla) {
            // The refusal rolled the save back with it: Guardar writes it once more.
            m_noContabilizado = true;
            // Leaving by exception skips confirma and takes the new payment or the change back
            // with it. The flag set just before is what tells Guardar to try again.
            throw db::Abort{};
        }
    }
    // Reached only when the old entry was removed and the new one, if there is one, was accepted.
    apuntes.confirma();
}

// ---- delete ---------------------------------------------------------------------------------

QList<RelacionBorrado> TFormSiniestroPago::Relaciones()
{
    // A settled payment is refused by an exception before any relation is returned. The claim's
    // provider only chooses the wording: any code other than 0 blames the provider, otherwise the
    // insurer.
    if (texto(*Mas, "SitA") == QLatin1String("L")) {
        const int proveedor = LeeEntero(QStringLiteral("Siniestr"), QStringLiteral("Codigo"),
                                        entero(*Mas, "Siniestro"), QStringLiteral("Proveedor"));
        throw db::Error(proveedor != 0
                            ? QStringLiteral("Pago liquidado a proveedor, no puede ser eliminado.")
                            : QStringLiteral("Pago liquidado a compañía, no puede ser eliminado."));
    }
    if (texto(*Mas, "SitS") == QLatin1String("L"))
        throw db::Error(QStringLiteral("Pago liquidado a colaborador, no puede ser eliminado."));
    // Communications in RegCom that point to this payment are the one relation declared.
    return {{QStringLiteral("RegCom"), QStringLiteral("SinPag"),
             QStringLiteral("· Registro de comunicados.")}};
}

// Asks the question first and then makes the year of the payment date current, which AntesDeBorrar
// relies on for removing the entry.
bool TFormSiniestroPago::ConfirmaBorrado()
{
    if (!ui::confirm(PreguntaBorrar, this))
        return false;
    m_ejercicio = DCnt && !(DCnt->ActivaEjercicioFecha(false, campo(*Mas, "FecPago").AsDate()) ||
                            DCnt->EjercicioCerrado());
    // Here an unavailable year always stops the deletion, whether or not Recobrar is ticked;
    // saving is stricter only when there was an old entry.
    if (DCnt && !m_ejercicio) {
        ui::error(QStringLiteral("Pago de siniestro no descontabilizado."), this);
        return false;
    }
    return true;
}

// Removes the accounting entry before the payment itself. It does not look at the year again:
// ConfirmaBorrado has already turned down a year that cannot be used.
void TFormSiniestroPago::AntesDeBorrar()
{
    if (!DCnt)
        return;
    TApuntesEnCurso apuntes(*DCnt);
    // Uses the same document type, code and date as DespuesDeGuardar; a change to that key must be
    // made in both. On failure the exception keeps the payment from being deleted.
    if (DCnt->EliminaAsientoDocumento(QStringLiteral("SPS"), entero(*Mas, "Codigo"),
                                      campo(*Mas, "FecPago").AsDate()))
        throw db::Error(QStringLiteral("Pago de siniestro no descontabilizado."));
    apuntes.confirma();
}

// ---- openers --------------------------------------------------------------------------------

void NuevoPagoSiniestro(int siniestro)
{
    // The claim is put into the new record before the user sees it, but stays changeable until the
    // first save. ReglasEntidad does not accept 0.
    NuevoRegistro(kArea, creaPago, [siniestro](TFormRegistro &f) {
        f.Mas->FieldByName(QStringLiteral("Siniestro")).SetAsInteger(siniestro);
    });
}

void AbrePagoSiniestro(int pago)
{
    AbreRegistro(kArea, QStringLiteral("SiniestroPago"), pago, creaPago);
}

// Lets the caller replace the confirmation question, for instance when the deletion starts from
// another window; an empty text keeps the usual one.
bool EliminaPagoSiniestro(int pago, QWidget *parent, const QString &pregunta)
{
    return EliminaRegistro(
        pago,
        [pregunta]() -> TFormRegistro * {
            auto *f = new TFormSiniestroPago;
            // Must be set before the form is handed over, because ConfirmaBorrado reads
            // PreguntaBorrar when it asks.
            if (!pregunta.isEmpty())
                f->PreguntaBorrar = pregunta;
            return f;
        },
        parent);
}
