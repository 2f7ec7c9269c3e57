// TDApp.CreaSiniestro: a claim is opened from its policy with what the policy, its insured
// object and its habitual driver already hold.

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "receipts/MotorRecibo.h"

#include <QDateTime>

// Reads what the claim needs in one joined query, fills a new Siniestr row field by field and
// saves it through GuaranteedCodigo's counterpart here, GuardaConCodigo. Returns the code the row
// was posted with, or 0 without writing when the policy does not exist.
int TDApp::CreaSiniestro(int poliza)
{
    db::Database &base = Base();
    // The outer joins keep the policy's row even when it has no product match, insured object or
    // habitual driver; the columns of the absent table then come back null. An inner join would
    // make such a policy look like one that does not exist.
    const db::ResultSet rs = base.select(
        QStringLiteral(
            "SELECT mas.Codigo, mas.Proveedor, mas.Compania, mas.Ramo, mas.Tomador, mas.Sit"
            ", prd.Tipo, mas.IDPatrimonio, pat.Patrimonio, pat.MatRef, pat.IDPropietario"
            ", pat.Via, pat.Direccion, pat.Postal, pat.IDPais, pat.IDProvincia, pat.IDPoblacion"
            ", mas.Subagente, mas.Inspector, mas.ConHab"
            ", cond.Nombre as CondNombre, cond.Apellidos as CondApellidos"
            ", cond.Nif as CondNif, cond.Via as CondVia, cond.Direccion as CondDireccion"
            ", cond.Postal as CondPostal, cond.Poblacion as CondPoblacion"
            ", cond.Provincia as CondProvincia, cond.IDPais as CondPais"
            ", cond.Telefono1 as CondTelefono1"
            ", cond.FechaNac as CondNacimiento, cond.FechaCar as CondCarnet"
            ", cond.TipoCarnet as CondTipoCarnet "
            "FROM Poliza mas "
            "LEFT OUTER JOIN Ramo prd ON prd.Codigo = mas.Ramo "
            "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = mas.IDPatrimonio "
            "LEFT OUTER JOIN Cliente cond ON cond.Codigo = mas.ConHab "
            "WHERE mas.Codigo = :p"),
        {{QStringLiteral("p"), poliza}});
    // A code that names no policy would only give an empty claim nobody can save.
    if (rs.rows.isEmpty())
        return 0;
    const FilaResultado p(rs, 0);

    // Locking is off and the range is narrowed to -1 before Open, because the table serves just to
    // append one row.
    db::Table sin(&base, QStringLiteral("Siniestr"));
    sin.SetLockRecords(false);
    sin.SetRange({-1}, {-1}); // only written
    sin.Open();
    sin.Append();
    // Writes a field by name. A later call for the same field replaces the earlier value, which
    // the defaults below rely on.
    auto pon = [&](const char *campo, const QVariant &v) {
        sin.FieldByName(QString::fromLatin1(campo)).SetValue(v);
    };
    // The clock is read once, so date and time belong to the same instant even around midnight.
    // The time is rebuilt without milliseconds: 10:15:30.482 is stored as 10:15:30.
    const QDateTime ahora = QDateTime::currentDateTime();
    const QTime hora(ahora.time().hour(), ahora.time().minute(), ahora.time().second());
    pon("Sit", QStringLiteral("A"));
    pon("FecAlta", ahora.date());
    pon("HorAlta", hora);
    // The loss is first dated at the moment of opening, the same values as FecAlta and HorAlta.
    pon("FecSin", ahora.date());
    pon("HorSin", hora);
    pon("Lesion", false);
    // These codes start at 0 and must be set before the branches below, which overwrite some of
    // them. For a "D" claim IDPaisCond, PrvCond and PobCond keep the 0.
    for (const char *c : {"Victima", "IDPais", "Provincia", "Poblacion", "Perito", "Taller",
                          "Clave", "IDPaisCond", "PrvCond", "PobCond"})
        pon(c, 0);
    pon("Poliza", p.entero("Codigo"));
    pon("Proveedor", p.entero("Proveedor"));
    pon("Compania", p.entero("Compania"));
    pon("Ramo", p.entero("Ramo"));
    pon("Tomador", p.entero("Tomador"));
    // The kind comes from the product's row, not from the policy, and decides which branch below
    // runs.
    const QString tipo = p.texto("Tipo");
    pon("Tipo", tipo);
    pon("Propietario", p.entero("IDPropietario"));
    pon("MatRef", p.texto("MatRef"));
    pon("Riesgo", p.texto("Patrimonio"));
    pon("SubAgente", p.entero("Subagente"));
    pon("Inspector", p.entero("Inspector"));
    // Whatever is not "D" takes the driver's data and leaves the place of loss blank, since a
    // motor loss need not happen at the object's address. A policy with ConHab 0 has no driver to
    // copy.
    if (tipo != QLatin1String("D")) {
        if (p.entero("ConHab") != 0) {
            pon("NifCond", p.texto("CondNif"));
            pon("ApeCond", p.texto("CondApellidos"));
            pon("NomCond", p.texto("CondNombre"));
            pon("TlfCOnd", p.texto("CondTelefono1"));
            pon("ViaCond", p.texto("CondVia"));
            pon("DirCond", p.texto("CondDireccion"));
            pon("PosCond", p.texto("CondPostal"));
            pon("IDPaisCond", p.entero("CondPais"));
            pon("PrvCond", p.entero("CondProvincia"));
            pon("PobCond", p.entero("CondPoblacion"));
            // An unknown date stays empty: no reader takes it for a real one.
            auto fecha = [&](const char *c) {
                const QDate d = p.fecha(c);
                return d.isValid() ? QVariant(d) : QVariant();
            };
            pon("NacCond", fecha("CondNacimiento"));
            pon("CarCond", fecha("CondCarnet"));
            pon("TipCarCond", p.texto("CondTipoCarnet"));
        }
    } else {
        // For "D" the insured object's address is taken as the place of the loss.
        pon("Via", p.texto("Via"));
        pon("Direccion", p.texto("Direccion"));
        pon("Postal", p.texto("Postal"));
        pon("IDPais", p.entero("IDPais"));
        pon("Provincia", p.entero("IDProvincia"));
        pon("Poblacion", p.entero("IDPoblacion"));
    }
    int codigo = 0;
    pon("Codigo", QVariant());
    // The code is read just before Post, so it has to be in the field by the time this function
    // runs. Were it run again, the code of the last run is the one returned.
    GuardaConCodigo(sin, QStringLiteral("Siniestr"), QStringLiteral("Codigo"), [&] {
        codigo = sin.FieldByName(QStringLiteral("Codigo")).AsInteger();
        sin.Post();
    });
    return codigo;
}
