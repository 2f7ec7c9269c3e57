// The save, delete and amount rules of the policy window.

#include "policies/FormPoliza.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/ImportesPoliza.h"
#include "receipts/MotorRecibo.h"
#include "receipts/RecibosPoliza.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QComboBox>
#include <QDate>
#include <QTimer>

namespace {

db::Database &baseDatos()
{
    return DApp->Base();
}

// An empty date is day 0: earlier than any date typed.
qint64 dia(const QDate &d)
{
    return d.isValid() ? d.toJulianDay() : 0;
}

} // namespace

// The rules below read the current record of the main dataset through these three readers and take
// an integer of 0 to mean "nothing chosen".
int TFormPoliza::Entero(const char *campo) const
{
    return Mas->FieldByName(QString::fromLatin1(campo)).AsInteger();
}

QString TFormPoliza::Texto(const char *campo) const
{
    return Mas->FieldByName(QString::fromLatin1(campo)).AsString();
}

QDate TFormPoliza::Fecha(const char *campo) const
{
    return Mas->FieldByName(QString::fromLatin1(campo)).AsDate();
}

// Checks the whole record before a save: duplicate number first, then the missing links, then the
// rules that depend on the policy's state and dates. Most checks name the control concerned; the
// two that compare the start date with the effective date name none.
void TFormPoliza::ReglasEntidad()
{
    const int cia = Entero("Compania");
    const QString numero = Texto("Poliza");
    if (cia != 0 && !numero.isEmpty()) {
        const QString cert = Texto("Certificado");
        // The duplicate search gets this policy's own code together with company, class, number
        // and certificate. It runs only when both company and number are given, so a proposal
        // without a number is not compared. A result other than 0 is the code of the other policy,
        // which is used below to open it.
        const int otra = BuscaPolizaDuplicada(Entero("Codigo"), cia, Texto("Clase"), numero, cert);
        if (otra != 0) {
            const QString t =
                QStringLiteral("Ya existe póliza nº ") + numero +
                (cert.isEmpty() ? QString() : QStringLiteral(" certificado ") + cert) +
                QStringLiteral(" en compañía ") +
                LeeTexto(QStringLiteral("Compania"), QStringLiteral("Codigo"), cia,
                         QStringLiteral("Compania"));
            // The failure is recorded before the question is asked, so looking at the existing
            // policy does not lift it.
            Comprueba(false, t, DBEditPoliza);
            // The arrow cursor lasts to the end of this block, so it covers both the question and
            // the policy window opened from it.
            ui::HourglassGuard normal(Qt::ArrowCursor);
            if (ui::message(ui::Icon::Question, t + QStringLiteral(". ¿Ver póliza existente?"),
                            ui::Yes | ui::No, this) == ui::Yes)
                AbrePolizaModal(otra);
        }
    }

    Comprueba(cia != 0, QStringLiteral("Falta indicar Compañía."), FrameCompania);
    Comprueba(Entero("Ramo") != 0, QStringLiteral("Falta indicar Producto."), FrameRamo);
    Comprueba(Entero("Tomador") != 0, QStringLiteral("Falta indicar Tomador."), FrameTomador);
    const int pat = Entero("IDPatrimonio");
    Comprueba(pat != 0, QStringLiteral("Falta indicar Patrimonio/Riesgo asegurado."),
              FramePatrimonio);
    // Products of type "A" also need an owner and a registration on the insured risk, and a usual
    // driver. This "A" is a product type and has nothing to do with the "A" of a cancelled policy
    // in Sit.
    if (ProductoTipo(Entero("Ramo")) == QLatin1String("A")) {
        Comprueba(PatrimonioTienePropietario(pat),
                  QStringLiteral("Falta indicar Propietario en Patrimonio/Riesgo asegurado."),
                  FramePatrimonio);
        Comprueba(PatrimonioTieneMatricula(pat),
                  QStringLiteral("Falta indicar Matrícula en Patrimonio/Riesgo asegurado."),
                  FramePatrimonio);
        Comprueba(Entero("ConHab") != 0, QStringLiteral("Falta indicar Conductor habitual."),
                  FrameConHab);
    }
    Comprueba(Entero("SubAgente") != 0, QStringLiteral("Falta indicar Subagente."), FrameSubAgente);
    const bool cobCia = Mas->FieldByName(QStringLiteral("CobCia")).AsBoolean();
    const bool cobBan = Mas->FieldByName(QStringLiteral("CobBan")).AsBoolean();
    // One way of collecting is enough: a collector, the company or the bank. Only the bank also
    // asks for a mandate, in the next check.
    Comprueba(Entero("Cobrador") != 0 || cobCia || cobBan,
              QStringLiteral("Falta indicar forma de cobro."), FrameCobrador);
    Comprueba(!cobBan || Entero("IDClienteMandato") != 0,
              QStringLiteral("No se ha seleccionado Mandato bancario."), FrameMandato);
    const QString sit = Texto("Sit");
    Comprueba(sit != QLatin1String("V") || !numero.isEmpty(),
              QStringLiteral("Póliza vigente, campo Nº de póliza debe contener un valor."),
              DBEditPoliza);

    const QDate alta = Fecha("FecAlta");
    // A missing cancellation date gets its own message. If it went on to the comparison it would
    // count as day 0 and be reported as earlier than the start date. Cancelling on the start date
    // itself is accepted.
    if (sit == QLatin1String("A")) {
        const QDate baja = Fecha("FecBaja");
        if (!baja.isValid())
            Comprueba(false, QStringLiteral("Póliza anulada. Especifique Fecha de baja."),
                      DBDateEditFecBaja);
        else
            Comprueba(dia(alta) <= dia(baja),
                      QStringLiteral(
                          "Póliza anulada. Fecha de baja no puede ser menor que Fecha de alta."),
                      DBDateEditFecBaja);
        Comprueba(Entero("MotivoAnula") != 0,
                  QStringLiteral("Póliza anulada. Especifique Motivo de anulación."),
                  FrameMotivoAnula);
    }

    const QDate efecto = Fecha("EfeRecibo");
    // An empty effective date counts as day 0, so it fails as soon as a start date is given. With
    // both dates empty the comparison is 0 >= 0 and passes.
    Comprueba(dia(efecto) >= dia(alta),
              QStringLiteral("Fecha de alta no puede ser mayor que fecha de efecto."));
    Comprueba(sit != QLatin1String("P") || dia(efecto) == dia(alta),
              QStringLiteral("En propuestas fecha de alta debe ser igual a fecha de efecto."));
    const QDate vtoPoliza = Fecha("VtoPoliza");
    // Only a policy in force with single payment ("U") must have an expiry date. Elsewhere it may
    // stay empty, but once typed it cannot fall before the start date.
    Comprueba(sit != QLatin1String("V") || Texto("ForPago") != QLatin1String("U") ||
                  vtoPoliza.isValid(),
              QStringLiteral("Póliza vigente con forma de pago único. Falta Fecha vto póliza."));
    Comprueba(!vtoPoliza.isValid() || dia(alta) <= dia(vtoPoliza),
              QStringLiteral("Fecha vto póliza no puede ser menor que Fecha de alta."));
}

// Last changes to the record before it is written. Cancellation reason and date belong only to
// state "A", so a policy put back to another state loses them here; the tests avoid touching
// fields that are already empty.
void TFormPoliza::AntesDeEscribir()
{
    if (Texto("Sit") != QLatin1String("A")) {
        if (Entero("MotivoAnula") != 0)
            Mas->FieldByName(QStringLiteral("MotivoAnula")).SetAsInteger(0);
        if (!Mas->FieldByName(QStringLiteral("FecBaja")).IsNull())
            Mas->FieldByName(QStringLiteral("FecBaja")).Clear();
    }
    // An existing policy takes its period and amounts from its receipts, while a new one gets the
    // premium rows of its product.
    if (Mas->State() == db::DatasetState::Edit)
        ActualizaPeriodoDeRecibos();
    else
        CopiaPrimasProducto();
}

void TFormPoliza::DespuesDeGuardar()
{
    const int codigo = Entero("Codigo");
    // The replaced policy points back to this one, in the same transaction.
    if (const int reeA = Entero("ReeA"); reeA != 0)
        baseDatos().exec(QStringLiteral("UPDATE Poliza SET ReeS = :s WHERE Codigo = :a"),
                         {{QStringLiteral("s"), codigo}, {QStringLiteral("a"), reeA}});
    // With the flag set, the guarantees held are removed first and the product's are then copied
    // in their place. A new policy without the flag only gets the copy, and an existing one
    // without it keeps its rows as they are.
    if (m_garantiasProducto)
        baseDatos().exec(QStringLiteral("DELETE FROM PolGar WHERE Poliza = :p"),
                         {{QStringLiteral("p"), codigo}});
    if (CodigoVentana() == 0 || m_garantiasProducto)
        CopiaGarantiasDeProducto(baseDatos(), codigo, Entero("Ramo"));
}

// Runs once the save is done, so the warnings inform and cannot stop it. The receipt question
// comes last because it needs a stored policy, and only for one in force.
void TFormPoliza::DespuesDeConfirmar(bool nuevo)
{
    Q_UNUSED(nuevo);
    RefrescaGarantias();
    const QStringList avisos = Avisos();
    if (!avisos.isEmpty())
        ui::message(ui::Icon::Warning, QStringLiteral("Atención, revise los siguientes avisos:"),
                    ui::Ok, this, {}, avisos.join(QLatin1Char('\n')));
    if (Texto("Sit") == QLatin1String("V"))
        PreguntaFacturarRecibo();
}

// Collects the warnings, one text per line of the message. A person with two roles is checked
// once: the owner is skipped when he is the policyholder, and the occasional driver when he is the
// usual one.
QStringList TFormPoliza::Avisos() const
{
    QStringList l;
    const int tomador = Entero("Tomador");
    if (tomador != 0) {
        if (!ClienteTieneNif(tomador))
            l << QStringLiteral("Tomador. Falta Nif.");
        if (!ClienteDireccionCompleta(tomador))
            l << QStringLiteral("Tomador. Dirección incompleta.");
    }
    const int pat = Entero("IDPatrimonio");
    const int propietario =
        pat != 0 ? LeeEntero(QStringLiteral("Patrimo"), QStringLiteral("IDPatrimonio"), pat,
                             QStringLiteral("IDPropietario"))
                 : 0;
    if (propietario != 0 && propietario != tomador && !ClienteTieneNif(propietario))
        l << QStringLiteral("Propietario. Falta Nif.");
    // The same checks serve both drivers, with the role put in front of each text. They apply
    // whenever a driver is given, whatever the product type.
    auto conductor = [&](int cliente, const QString &quien) {
        if (!ClienteTieneNif(cliente))
            l << quien + QStringLiteral(". Falta Nif.");
        if (!ClienteEsPersonaFisica(cliente))
            l << quien + QStringLiteral(". No es persona física.");
        // The age is judged only with a known birth date: 17 gives the warning and 18 does not.
        // Without a date, the missing date is reported instead.
        const QDate nacimiento = FechaNacimientoCliente(cliente);
        if (nacimiento.isValid()) {
            if (EdadConductor(nacimiento) < 18)
                l << quien + QStringLiteral(". Menor de 18 años.");
        } else {
            l << quien + QStringLiteral(". Falta fecha nacimiento.");
        }
        if (!FechaCarnetCliente(cliente).isValid())
            l << quien + QStringLiteral(". Falta fecha carnet de conducir.");
    };
    const int hab = Entero("ConHab"), oca = Entero("ConOca");
    if (hab != 0)
        conductor(hab, QStringLiteral("Conductor habitual"));
    if (oca != 0 && oca != hab)
        conductor(oca, QStringLiteral("Conductor ocasional"));
    if (pat != 0 && PatrimonioEsOtro(pat))
        l << QStringLiteral("Patrimonio no puede ser Tipo = Otro. Abra Patrimonio para corregir "
                            "Tipo.");
    return l;
}

// Offers to bill the first receipt. It leaves silently when the window has no stored policy, the
// policy is not in force or any receipt of it already exists, so calling it after each save does
// not repeat the offer once billed.
void TFormPoliza::PreguntaFacturarRecibo()
{
    const int codigo = CodigoVentana();
    if (codigo == 0 || Texto("Sit") != QLatin1String("V") ||
        ExisteRegistro(QStringLiteral("Recibo"), QStringLiteral("Poliza"), codigo))
        return;
    // Both rights of area 35 are needed. A user lacking either is only told that the policy has no
    // receipts.
    if (!TienePermiso(35, 0) || !TienePermiso(35, 1)) {
        ui::error(QStringLiteral("Póliza vigente no tiene recibos."), this);
        return;
    }
    const int recibo = FacturaReciboAhora(codigo, this);
    if (recibo == 0)
        return;
    // The policy is read again before the receipt window opens. When no opener is registered for
    // receipts the new receipt simply is not shown.
    Actualizar();
    if (const AbridoresRegistro *a = AbridoresDe(QStringLiteral("Recibo")); a && a->abre)
        a->abre(recibo);
}

// ---- delete -----------------------------------------------------------------------------

QList<RelacionBorrado> TFormPoliza::Relaciones()
{
    // Each entry names a table, the column holding the policy's code and the text for the user.
    // The documents entry adds a second column and its value, since IDEnlace alone does not tell
    // what kind of record a document belongs to.
    return {
        {QStringLiteral("Recibo"), QStringLiteral("Poliza"), QStringLiteral("· Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Poliza"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("PolVinD"), QStringLiteral("Poliza"),
         QStringLiteral("· Vínculos de pólizas.")},
        {QStringLiteral("CorDet"), QStringLiteral("Poliza"), QStringLiteral("· Correspondencia.")},
        {QStringLiteral("RegCom"), QStringLiteral("Pol"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), 8}};
}

// A collective policy with certificates is refused before anything is asked. Otherwise both
// questions must be answered yes.
bool TFormPoliza::ConfirmaBorrado()
{
    if (Texto("Clase") == QLatin1String("C") && ColectivaTieneCertificados(Entero("Codigo"))) {
        ui::error(QStringLiteral("Póliza colectiva no se puede eliminar, tiene certificados."),
                  this);
        return false;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Póliza?"), this) ||
        !ui::confirm(QStringLiteral("¿Está seguro?"), this))
        return false;
    // The detail rows go with the policy: their handlers must not put it back into editing
    // while the delete runs (it runs without a pause of the event loop).
    m_borrando = true;
    // The zero timer fires when control is back in the event loop, which is after the delete, so
    // the flag is lowered even if the delete fails. Tied to this window, it is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, this, [this] { m_borrando = false; });
    return true;
}

// Unties the policy from its neighbours in a chain of replacements. If B replaced A and C replaced
// B, deleting B clears ReeS in A and ReeA in C; A and C are not joined to each other.
void TFormPoliza::AntesDeBorrar()
{
    const int codigo = Entero("Codigo");
    db::Database &b = baseDatos();
    if (const int reeA = Entero("ReeA"); reeA != 0)
        b.exec(QStringLiteral("UPDATE Poliza SET ReeS = 0 WHERE Codigo = :c"),
               {{QStringLiteral("c"), reeA}});
    if (const int reeS = Entero("ReeS"); reeS != 0)
        b.exec(QStringLiteral("UPDATE Poliza SET ReeA = 0 WHERE Codigo = :c"),
               {{QStringLiteral("c"), reeS}});
    // A later policy may be given this code: it must not inherit guarantees or tasks.
    b.exec(QStringLiteral("DELETE FROM PolGar WHERE Poliza = :c"), {{QStringLiteral("c"), codigo}});
    // Tasks are kept and only lose their link, unlike the guarantees, which are deleted.
    b.exec(QStringLiteral("UPDATE tblTarea SET IDEnlace = 0, ID = 0 WHERE IDEnlace = 1 AND "
                          "ID = :c"),
           {{QStringLiteral("c"), codigo}});
}

// ---- amounts ----------------------------------------------------------------------------

void TFormPoliza::ActualizaPeriodoDeRecibos()
{
    // Without a current receipt period the dates and amounts stay as the user left them.
    const std::optional<PeriodoRecibo> p = PeriodoActualDeRecibos(baseDatos(), Entero("Codigo"));
    if (!p)
        return;
    auto campo = [this](const char *c) -> db::Field & {
        return Mas->FieldByName(QString::fromLatin1(c));
    };
    campo("EfeRecibo").SetAsDate(p->efecto);
    campo("VtoRecibo").SetAsDate(p->vto);
    const ImportesPeriodo &i = p->importes;
    const struct
    {
        const char *periodo, *anual;
        Money valor;
    } importes[] = {{"Prima", "PrimaAnual", i.prima},
                    {"Bonifica", "BonificaAnual", i.bonifica},
                    {"Consorcio", "ConsorcioAnual", i.consorcio},
                    {"Impuesto", "ImpuestoAnual", i.impuesto},
                    {"RecExt", "RecExtAnual", i.recExt},
                    {"Total", "TotalAnual", i.total}};
    // The yearly amounts are the period's amounts times this factor: with a factor of 4, a premium
    // of 100.00 gives 400.00 a year. They are worked out from the receipt's values and not read
    // back from the fields.
    const int factor = FactorAnual(p->forPago);
    for (const auto &im : importes)
        campo(im.periodo).SetAsMoney(im.valor);
    // The receipt's total stands, whatever the total rule made of the parts.
    campo("Total").SetAsMoney(i.total);
    for (const auto &im : importes)
        campo(im.anual).SetAsMoney(im.valor * double(factor));
}

// Adds up the premium breakdown into the policy's Prima and Bonifica. The flag stops a second run
// from starting while this one moves through the rows.
void TFormPoliza::SumaDesglosePrima()
{
    if (!tPri || !tPri->Active() || m_sumando)
        return;
    m_sumando = true;
    // The destructor restores the controls and lowers the flag on every way out, including an
    // exception.
    struct Fin
    {
        TFormPoliza *f;
        ~Fin()
        {
            f->tPri->EnableControls();
            f->m_sumando = false;
        }
    } fin{this};
    if (!Mas->Editing())
        Mas->Edit();
    tPri->DisableControls();
    // The loop moves the current row of the breakdown, so the user's place is kept and restored.
    // Rows of 100.00 and 50.00 with reductions of 10.00 and 5.00 give Prima 150.00 and Bonifica
    // 15.00.
    const db::Bookmark marca = tPri->GetBookmark();
    Money prima, bonifica;
    for (tPri->First(); !tPri->Eof(); tPri->Next()) {
        prima += tPri->FieldByName(QStringLiteral("Importe")).AsMoney();
        bonifica += tPri->FieldByName(QStringLiteral("Bonifica")).AsMoney();
    }
    if (tPri->BookmarkValid(marca))
        tPri->GotoBookmark(marca);
    Mas->FieldByName(QStringLiteral("Prima")).SetAsMoney(prima);
    Mas->FieldByName(QStringLiteral("Bonifica")).SetAsMoney(bonifica);
}

// Copies at once with the code and product now in the record, without deleting first as the save
// does.
void TFormPoliza::CopiaGarantiasProducto()
{
    CopiaGarantiasDeProducto(baseDatos(), Entero("Codigo"), Entero("Ramo"));
}

// Adds the product's premium concepts that the policy lacks. Rows already there are neither
// changed nor removed, and the new ones get only the policy and the concept, no amounts.
void TFormPoliza::CopiaPrimasProducto()
{
    const QList<int> primas = PrimasDesglosadasDeProducto(baseDatos(), Entero("Ramo"));
    if (primas.isEmpty() || !tPri)
        return;
    if (!tPri->Active())
        tPri->Open();
    // Concepts already present. If the product has 1, 2 and 3 and the policy holds 2, only 1 and 3
    // are appended.
    QList<int> tiene;
    {
        tPri->DisableControls();
        const db::Bookmark marca = tPri->GetBookmark();
        for (tPri->First(); !tPri->Eof(); tPri->Next())
            tiene << tPri->FieldByName(QStringLiteral("Prima")).AsInteger();
        if (tPri->BookmarkValid(marca))
            tPri->GotoBookmark(marca);
        tPri->EnableControls();
    }
    const int codigo = Entero("Codigo");
    for (int prima : primas) {
        if (tiene.contains(prima))
            continue;
        tPri->Append();
        tPri->FieldByName(QStringLiteral("Poliza")).SetAsInteger(codigo);
        tPri->FieldByName(QStringLiteral("Prima")).SetAsInteger(prima);
        tPri->Post();
        // Noting the concept just added keeps a product list that repeats it from producing two
        // rows.
        tiene << prima;
    }
}
