/*
 * Runs short queries and writes against the data directory's database and asks what to do with an
 * unsaved record. The Lee functions build a condition, pass through sqlLee and end in primerValor,
 * where a missing row becomes an invalid QVariant and so "", 0 or 0.0. These queries use
 * DApp->Base(); CreaIndice and GuardaConCodigo work on the database of their arguments instead.
 * PreguntaGuardar answers whether the caller may go on. GuardaConCodigo numbers and saves a new
 * record in one transaction and tries again when the number is taken.
 */
#include "Registros.h"

#include "DApp.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PendingEdit.h"

namespace {

db::Database &base()
{
    return DApp->Base();
}

QVariant primerValor(const QString &sql, const db::Params &params)
{
    const db::ResultSet rs = base().select(sql, params);
    // No row and a NULL both end as the empty value of the caller's type, so the readers cannot
    // tell them apart.
    if (rs.rows.isEmpty() || rs.rows.first().isEmpty())
        return {};
    return rs.rows.first().first();
}

} // namespace

QString TextoPreguntaGuardar(bool nuevo)
{
    return QString(nuevo ? QStringLiteral("Registro nuevo")
                         : QStringLiteral("Registro modificado")) +
           QStringLiteral(", pulse\n\n\tSi. \t\t Para guardar.\n\n\tNo. \t\t Para descartar "
                          "cambios.\n\n\tCancelar. \t Para volver a la ficha.");
}

bool PreguntaGuardar(db::Dataset &ds)
{
    if (!ds.Editing())
        return true;
    // A new record nobody has typed in is dropped without asking: there is nothing to lose.
    if (ui::untouchedNewRecord(ds)) {
        ds.Cancel();
        return true;
    }
    const int r = ui::message(ui::Icon::Question,
                              TextoPreguntaGuardar(ds.State() == db::DatasetState::Insert),
                              ui::Yes | ui::No | ui::Cancel);
    switch (r) {
    case ui::Yes:
        ds.Post();
        return true;
    case ui::No:
        ds.Cancel();
        return true;
    default:
        // Closing the box without choosing keeps the record, as Cancelar does: dropping an
        // edit the user never confirmed would lose data.
        return false;
    }
}

bool PreguntaGuardar(db::Dataset &ds, QWidget *padre, const std::function<bool()> &guardar,
                     const std::function<void()> &cancelar)
{
    if (!ds.Active() || !ds.Editing())
        return true;
    if (ui::untouchedNewRecord(ds)) {
        cancelar();
        return true;
    }
    const int r = ui::message(ui::Icon::Question,
                              TextoPreguntaGuardar(ds.State() == db::DatasetState::Insert),
                              ui::Yes | ui::No | ui::Cancel, padre);
    // guardar may refuse, for instance on a failed check; its false then stops the caller as
    // Cancelar does.
    if (r == ui::Yes)
        return guardar();
    if (r == ui::No) {
        cancelar();
        return true;
    }
    return false;
}

bool ExisteRegistro(const QString &tabla, const QString &campo, const QVariant &valor,
                    const QString &lineaExtra, const db::Params &params)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1=:valor").arg(campo, tabla);
    // Appended as it stands after the WHERE clause, so it brings its own connective, such as "AND
    // Codigo <> :c" to leave out the record itself.
    if (!lineaExtra.isEmpty())
        sql += '\n' + lineaExtra;
    db::Params p = params;
    // The name valor is taken by this query, so params must not use it.
    p.prepend({QStringLiteral("valor"), valor});
    return !base().select(sql, p).rows.isEmpty();
}

bool ExisteRegistroY(const QString &tabla, const QString &campo, const QVariant &valor,
                     const QString &campo2, const QVariant &valor2)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1=:valor AND %3=:valor2")
                            .arg(campo, tabla, campo2);
    return !base()
                .select(sql, {{QStringLiteral("valor"), valor}, {QStringLiteral("valor2"), valor2}})
                .rows.isEmpty();
}

int CuentaFilas(const QString &tabla, const QString &condicion, const db::Params &params)
{
    QString sql = QStringLiteral("SELECT Count(*) as Contar \nFROM ") + tabla;
    if (!condicion.isEmpty())
        sql += QStringLiteral("\nWHERE ") + condicion;
    return primerValor(sql, params).toInt();
}

QString LeeTexto(const QString &tabla, const QString &campoClave, const QVariant &valorClave,
                 const QString &columna)
{
    return LeeTextoDonde(tabla, columna, campoClave + QStringLiteral(" = :clave"),
                         {{QStringLiteral("clave"), valorClave}});
}

int LeeEntero(const QString &tabla, const QString &campoClave, const QVariant &valorClave,
              const QString &columna)
{
    return LeeEnteroDonde(tabla, columna, campoClave + QStringLiteral(" = :clave"),
                          {{QStringLiteral("clave"), valorClave}});
}

double LeeReal(const QString &tabla, const QString &campoClave, const QVariant &valorClave,
               const QString &columna)
{
    return LeeRealDonde(tabla, columna, campoClave + QStringLiteral(" = :clave"),
                        {{QStringLiteral("clave"), valorClave}});
}

static QString sqlLee(const QString &tabla, const QString &columna, const QString &condicion)
{
    // No order is given, so with several matches the row read is the database's choice unless
    // condicion carries an ORDER BY. condicion cannot be empty, as WHERE is written regardless.
    return QStringLiteral("SELECT %1\nFROM %2\nWHERE %3").arg(columna, tabla, condicion);
}

QString LeeTextoDonde(const QString &tabla, const QString &columna, const QString &condicion,
                      const db::Params &params)
{
    return primerValor(sqlLee(tabla, columna, condicion), params).toString();
}

int LeeEnteroDonde(const QString &tabla, const QString &columna, const QString &condicion,
                   const db::Params &params)
{
    return primerValor(sqlLee(tabla, columna, condicion), params).toInt();
}

double LeeRealDonde(const QString &tabla, const QString &columna, const QString &condicion,
                    const db::Params &params)
{
    return primerValor(sqlLee(tabla, columna, condicion), params).toDouble();
}

int EjecutaSQL(const QString &sentencia, const db::Params &params)
{
    return base().exec(sentencia, params);
}

int SiguienteCodigoTabla(db::Table &tabla, const QString &codigoDado)
{
    bool ok = false;
    const int dado = codigoDado.trimmed().toInt(&ok);
    // "12" or " 12 " is answered as 12 without touching the table; "0", "-3" and "12a" go on to
    // the table's last code.
    if (ok && dado > 0)
        return dado;
    // Refresh brings in rows saved elsewhere, and the order by Codigo must be set before Last, or
    // the last row need not hold the highest code.
    tabla.Refresh();
    tabla.SetIndexFieldNames(QStringLiteral("Codigo"));
    if (tabla.IsEmpty())
        return 1;
    tabla.Last();
    return tabla.FieldByName(QStringLiteral("Codigo")).AsInteger() + 1;
}

void CreaIndice(db::Database &base, const QString &tabla, const QString &nombre,
                const QStringList &campos, int opciones)
{
    db::TableDef def;
    def.name = tabla;
    // The primary key is named after the table and ignores nombre and the other options. Otherwise
    // each bit is tested alone: 10 (IndiceUnico + IndiceSinMayusculas) gives a unique, ascending
    // index without regard to case.
    if (nombre.isEmpty() || (opciones & IndicePrimario)) {
        db::IndexDef idx{QStringLiteral("%1_pk").arg(tabla), campos, true, false, false};
        def.indexes.push_back(idx);
    } else {
        def.indexes.push_back(db::IndexDef{nombre, campos, (opciones & IndiceUnico) != 0,
                                           (opciones & IndiceDescendente) != 0,
                                           (opciones & IndiceSinMayusculas) != 0});
    }
    base.createIndexes(def);
}

void CopiaCampos(db::Dataset &ds, const QString &tabla, const QString &campoClave,
                 const QVariant &valorClave, const QStringList &campos)
{
    const db::ResultSet rs =
        base().select(QStringLiteral("SELECT *\nFROM %1\nWHERE %2 = :clave").arg(tabla, campoClave),
                      {{QStringLiteral("clave"), valorClave}});
    if (rs.rows.isEmpty())
        return;
    const auto &row = rs.rows.first();
    for (const QString &c : campos) {
        // A name the source row lacks is skipped and that field of ds keeps its value.
        const int i = rs.columnIndex(c);
        if (i >= 0)
            ds.FieldByName(c).SetValue(row.value(i));
    }
}

void GuardaConCodigo(db::Dataset &ds, const QString &tabla, const QString &campo,
                     const std::function<void()> &guarda)
{
    db::Database &b = *ds.database();
    // Decided once, before the loop: after the first attempt the field holds a generated number
    // and would look like a typed one.
    const bool generado = ds.FieldByName(campo).AsInteger() < 1;
    // A record the save refused keeps no number: it was never stored under it.
    const QVariant sinNumero = ds.FieldByName(campo).Value();
    const auto quitaNumero = [&] {
        if (generado && ds.Editing())
            ds.FieldByName(campo).SetValue(sinNumero);
    };
    // A few attempts are plenty: each clash means another workstation just saved.
    for (int intento = 0;; ++intento) {
        // Opened anew for each attempt and declared inside the loop, so a failed one is rolled
        // back before the next reads MAX. guarda can thus run several times and must bear
        // repeating.
        db::Transaction t(b);
        if (generado) {
            // An empty table gives NULL, read as 0, so the first number is 1; a highest of 41
            // gives 42.
            const QVariant max =
                b.scalar(QStringLiteral("SELECT MAX (%1) as Num FROM %2").arg(campo, tabla));
            ds.FieldByName(campo).SetAsInteger(max.toInt() + 1);
        }
        try {
            guarda();
            t.commit();
            return;
        } catch (const db::KeyViolation &) {
            // Attempts run from 0 to 20, so the 21st clash is passed on. A typed number is passed
            // on at the first clash, since it must not be changed behind the user's back.
            if (!generado || intento >= 20) {
                quitaNumero();
                throw;
            }
            // The transaction guard rolls back; take a fresh number.
        } catch (...) {
            quitaNumero();
            throw;
        }
    }
}
