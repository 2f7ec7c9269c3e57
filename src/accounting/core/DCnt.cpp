/*
 * Keeps the double-entry books of one fiscal-year set at a time: it opens the set, writes,
 * rewrites and deletes journal entries, and moves the monthly debit and credit totals of each
 * account with them. Writers join one pending unit through IniciaApuntes, which takes the
 * numbering lock; it stays open until ConfirmaApuntes commits it or AnulaApuntes rolls it back, so
 * a failure in one entry drops the earlier ones of the same unit too. An entry must balance, use
 * sub-accounts of the chart and fall in an open set. The free functions give the same locks and
 * closed-year checks to code that works on a connection directly.
 */
#include "DCnt.h"

#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <map>

TDCnt *DCnt = nullptr;

namespace {

// Empty text is stored as NULL, as the datasets do.
QVariant texto(const QString &s, int ancho = 0)
{
    // The cut comes before the empty test; a width of 0 leaves the text whole.
    const QString t = ancho > 0 ? s.left(ancho) : s;
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant dinero(Money m)
{
    return QVariant::fromValue(m);
}

// A NULL amount counts as zero, so a line with only one side filled can be added up like the
// others.
Money aDinero(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? Money::fromDouble(v.toDouble()) : Money();
}

// The year of a set as the messages name it: "2024" or "2024 B".
QString nombreEjercicio(int ejercicio, bool manual)
{
    return NombreEjercicio(CodigoEjercicio(ejercicio, manual));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Posting accounts

const QStringList &TCuentasContables::Campos()
{
    // The order is shared with Campo: position i here names the column whose value Campo(i) holds,
    // and cargaEjercicio pairs them by that index. Position 15, for instance, is CtaSubRemesa in
    // both. A new account must go into both lists at the same place.
    static const QStringList campos = {
        QStringLiteral("CtaRboFactura"),   QStringLiteral("CtaCiaFactura"),
        QStringLiteral("CtaCiaLiquida"),   QStringLiteral("CtaCiaSiniestro"),
        QStringLiteral("CtaCiaAnticipo"),  QStringLiteral("CtaCiaRetencion"),
        QStringLiteral("CtaCiaComision"),  QStringLiteral("CtaProFactura"),
        QStringLiteral("CtaProLiquida"),   QStringLiteral("CtaProSiniestro"),
        QStringLiteral("CtaProAnticipo"),  QStringLiteral("CtaProRetencion"),
        QStringLiteral("CtaProComision"),  QStringLiteral("CtaSubFactura"),
        QStringLiteral("CtaSubLiquida"),   QStringLiteral("CtaSubRemesa"),
        QStringLiteral("CtaSubSiniestro"), QStringLiteral("CtaSubEntrega"),
        QStringLiteral("CtaSubRetencion"), QStringLiteral("CtaSubComision"),
    };
    return campos;
}

QString &TCuentasContables::Campo(int i)
{
    QString *campos[] = {&CtaRboFactura,   &CtaCiaFactura,   &CtaCiaLiquida,   &CtaCiaSiniestro,
                         &CtaCiaAnticipo,  &CtaCiaRetencion, &CtaCiaComision,  &CtaProFactura,
                         &CtaProLiquida,   &CtaProSiniestro, &CtaProAnticipo,  &CtaProRetencion,
                         &CtaProComision,  &CtaSubFactura,   &CtaSubLiquida,   &CtaSubRemesa,
                         &CtaSubSiniestro, &CtaSubEntrega,   &CtaSubRetencion, &CtaSubComision};
    // The index is checked because the array of pointers has no bounds of its own: -1 or 20 throws
    // instead of writing through a stray pointer.
    if (i < 0 || i >= int(std::size(campos)))
        throw db::Error(QStringLiteral("Cuenta contable %1 fuera de rango.").arg(i));
    return *campos[i];
}

// ---------------------------------------------------------------------------------------
// Numbering

QString BloqueaNumeracion(db::Database &db, int codigoEjercicio)
{
    // SQLite: the write transaction (BEGIN IMMEDIATE) already keeps other writers out.
    // PostgreSQL: the set's own row, locked until the unit ends, orders the units that number
    // entries in this set; units of other sets and the server's statistics job go on.
    if (db.dialect() == db::Dialect::PostgreSQL && db.inTransaction())
        return db
            .scalar(QStringLiteral("SELECT Sit FROM Empresa WHERE Codigo = :e FOR UPDATE"),
                    {{QStringLiteral(":e"), codigoEjercicio}})
            .toString();
    // Empty means that no state was read, not that the set is open: callers that need the state on
    // SQLite, or outside a transaction, read it themselves.
    return {};
}

// Locks where the engine has row locks and returns the set's state. A set without an Empresa row
// gives empty text.
QString BloqueaEjercicio(db::Database &db, int codigoEjercicio)
{
    const QString sit = BloqueaNumeracion(db, codigoEjercicio);
    if (db.dialect() == db::Dialect::PostgreSQL && db.inTransaction())
        return sit;
    // Reached on SQLite, or on PostgreSQL outside a transaction, where BloqueaNumeracion returned
    // nothing. Inside a PostgreSQL transaction the locked read has already given the state, and a
    // second query would add nothing.
    return db
        .scalar(QStringLiteral("SELECT Sit FROM Empresa WHERE Codigo = :e"),
                {{QStringLiteral(":e"), codigoEjercicio}})
        .toString();
}

QString RechazoEjercicioCerrado(const QString &no, int codigoEjercicio)
{
    return QStringLiteral("%1 %2: el ejercicio está cerrado.")
        .arg(no, NombreEjercicio(codigoEjercicio));
}

// Tests the state under the lock, so on PostgreSQL within a transaction the set cannot be closed
// between this test and the end of the caller's unit. Any state other than "C", an absent row
// included, passes. The caller supplies the words of the refusal.
void RehusaEjercicioCerrado(db::Database &db, int codigoEjercicio, const QString &rechazo)
{
    if (BloqueaEjercicio(db, codigoEjercicio) == QLatin1String("C"))
        throw TRechazoEjercicio(rechazo);
}

// Puts the closed-year check in front of the dataset's four editing events. The handlers already
// present are copied and run after the check, so this has to be called once they are set: a
// handler assigned later would replace the check. The database is kept by pointer and must outlive
// the handlers.
void GuardaCuentasEjercicio(db::Dataset &ds, db::Database &libros)
{
    db::Database *b = &libros;
    for (auto *h : {&ds.BeforeInsert, &ds.BeforeEdit, &ds.BeforePost, &ds.BeforeDelete}) {
        std::function<void(db::Dataset &)> antes = *h;
        *h = [b, antes](db::Dataset &d) {
            CompruebaEjercicioAbierto(*b);
            if (antes)
                antes(d);
        };
    }
}

// The next number is one above the highest in use, and at least 2: an empty journal gives 2, a
// maximum of 1 gives 2 and a maximum of 41 gives 42. Gaps left by deleted entries are not filled.
// The result holds only while the caller keeps other numbering units out.
int NumeroAsientoLibre(db::Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(Asiento) FROM Asi"));
    return !v.isValid() || v.isNull() ? 2 : qMax(v.toInt() + 1, 2);
}

// The lock comes first: with the order reversed, two units could read the same maximum and give
// out the same number. On PostgreSQL the caller needs a transaction for the lock to be taken and
// to last until the insert.
int SiguienteNumeroAsiento(db::Database &db, int codigoEjercicio)
{
    BloqueaNumeracion(db, codigoEjercicio);
    return NumeroAsientoLibre(db);
}

// Finds the set from the connection's own location, so it also serves code that has no TDCnt.
// Throws db::Error when the state is "C".
void CompruebaEjercicioAbierto(db::Database &libros)
{
    const int codigo = CodigoEjercicioDe(libros.location());
    // A location that belongs to no fiscal-year set has no state to check.
    if (codigo == 0)
        return;
    // The shared lock lets several writers pass together but makes an update of the Empresa row
    // wait until they finish, so the state read here holds for the rest of the transaction.
    // Outside a transaction it would be released at once, so it is not asked for.
    const bool bloquea = libros.dialect() == db::Dialect::PostgreSQL && libros.inTransaction();
    const QVariant sit = libros.scalar(QStringLiteral("SELECT Sit FROM Empresa WHERE Codigo = :e") +
                                           (bloquea ? QStringLiteral(" FOR SHARE") : QString()),
                                       {{QStringLiteral(":e"), codigo}});
    if (sit.toString() == QLatin1String("C"))
        throw db::Error(QStringLiteral("Ejercicio cerrado."));
}

namespace {

// SumaSaldosMes without the guard, for a writer that has passed it already.
int sumaSaldosMes(db::Database &db, int mes, const std::vector<TApunte> &porCuenta);

} // namespace

// Adds amounts to the month's totals of many accounts and returns how many accounts were changed.
// Each account must come once in the list: UPDATE ... FROM applies a single matching row to each
// target, so the amounts of a repeated account would be lost.
int SumaSaldosMes(db::Database &db, int mes, const std::vector<TApunte> &porCuenta)
{
    CompruebaEjercicioAbierto(db);
    return sumaSaldosMes(db, mes, porCuenta);
}

namespace {

int sumaSaldosMes(db::Database &db, int mes, const std::vector<TApunte> &porCuenta)
{
    // The month becomes part of the column names (3 gives D3 and H3), where no bound value can go,
    // so it is checked before the statement is built.
    if (mes < 1 || mes > 12)
        throw db::Error(QStringLiteral("Mes %1 no válido.").arg(mes));
    if (porCuenta.empty())
        return 0;
    // Every account with its amounts in one statement: the list is bound as one value
    // (SQLite: JSON read through json_each; PostgreSQL: arrays) and joined to the accounts,
    // so that each row finds its amounts by the join instead of through a CASE of the whole
    // list.
    db::Params p;
    QString lista;
    if (db.dialect() == db::Dialect::SQLite) {
        // One small array per account: the account, its debit and its credit. The amounts travel
        // as text and are cast to NUMERIC in the statement, rather than as JSON floating-point
        // numbers.
        QJsonArray filas;
        for (const TApunte &a : porCuenta)
            filas.append(QJsonArray{a.Cuenta, a.D.toString(4), a.H.toString(4)});
        p.append({QStringLiteral(":v"),
                  QString::fromUtf8(QJsonDocument(filas).toJson(QJsonDocument::Compact))});
        lista = QStringLiteral(
            "(SELECT json_extract(j.value, '$[0]') AS c, CAST(json_extract(j.value, '$[1]') AS "
            "NUMERIC) AS d, CAST(json_extract(j.value, '$[2]') AS NUMERIC) AS h FROM "
            "json_each(:v) j) v");
    } else {
        // Three parallel arrays, which unnest turns back into rows by position; they must keep the
        // same length and order.
        QVector<QVariant> cuentas, debe, haber;
        for (const TApunte &a : porCuenta) {
            cuentas << a.Cuenta;
            debe << a.D.toString(4);
            haber << a.H.toString(4);
        }
        p.append({QStringLiteral(":c"), db::sql::arrayLiteral(cuentas)});
        p.append({QStringLiteral(":d"), db::sql::arrayLiteral(debe)});
        p.append({QStringLiteral(":h"), db::sql::arrayLiteral(haber)});
        p.append({QStringLiteral(":n"), int(porCuenta.size())});
        // The LIMIT (the list's own length) tells the plan kept for every call that the list is
        // short: without it PostgreSQL expects ten rows and hashes all the accounts, where
        // each row of the list finds its account by the key.
        lista = QStringLiteral("(SELECT * FROM unnest(CAST(:c AS TEXT[]), CAST(:d AS "
                               "NUMERIC[]), CAST(:h AS NUMERIC[])) LIMIT :n) AS v(c, d, h)");
    }
    // COALESCE lets a total that is still NULL start from zero. The month is substituted before
    // the list because arg fills the lowest marker left. Accounts missing from the chart match no
    // row, so a result below the size of the list tells the caller that some were not found.
    return db.exec(QStringLiteral("UPDATE Cuenta SET D%1 = ROUND(CAST(COALESCE(D%1, 0) + v.d AS "
                                  "NUMERIC), 4), H%1 = ROUND(CAST(COALESCE(H%1, 0) + v.h AS "
                                  "NUMERIC), 4) FROM %2 WHERE Cuenta = v.c")
                       .arg(mes)
                       .arg(lista),
                   p);
}

} // namespace

// Takes the lock of the active set at the start of a unit and notes whether it was seen open. On
// SQLite no state comes back, so the note stays false and compruebaAbierto makes its own first
// read.
void TDCnt::bloqueaNumeracion()
{
    // The lock read the set's state (PostgreSQL): seen open, and held until the unit ends, the
    // unit's writes need not read it again.
    m_abiertoComprobado = BloqueaNumeracion(*m_base, CodigoActivo) == QLatin1String("A") &&
                          CodigoEjercicioDe(m_base->location()) == CodigoActivo;
}

// ---------------------------------------------------------------------------------------
// The module

TDCnt::TDCnt(db::Database &dbseg, const QString &nombreBase)
    : m_seg(dbseg), m_base(std::make_unique<db::Database>(nombreBase))
{
    // The order of creation follows the links: the entry header, its data source, then the lines
    // that follow it.
    Asi = std::make_unique<db::Table>(m_base.get(), QStringLiteral("Asi"));
    DSAsi = std::make_unique<db::DataSource>(Asi.get());
    Ast = std::make_unique<db::Table>(m_base.get(), QStringLiteral("Asiento"));
    Ast->SetIndexFieldNames(QStringLiteral("Asiento;Codigo"));
    // The line table's Asiento column holds the header's Codigo, not the entry number, which is
    // the Asiento column of Asi. The queries below join the two tables in the same way.
    Ast->SetMasterSource(DSAsi.get(), QStringLiteral("Codigo"), QStringLiteral("Asiento"));
    // A second view of the lines with no master link, so it does not follow the current header.
    // Its edits still move the balances, through the same handlers.
    aAst = std::make_unique<db::Table>(m_base.get(), QStringLiteral("Asiento"));
    Fac = std::make_unique<db::Table>(m_base.get(), QStringLiteral("Factura"));
    Vto = std::make_unique<db::Table>(m_base.get(), QStringLiteral("ConVto"));
    enlazaLineas(*Ast);
    enlazaLineas(*aAst);
}

// Gives a line dataset its default date and the handlers that keep the account totals in step with
// edits made on the rows directly, outside the entry-writing methods.
void TDCnt::enlazaLineas(db::Dataset &ds)
{
    ds.OnNewRecord = [this](db::Dataset &l) {
        // A new line takes the date of the current header; with no header there is none to copy,
        // and the date stays empty.
        if (Asi->Active() && !Asi->IsEmpty())
            l.FieldByName(QStringLiteral("Fecha"))
                .SetAsDate(Asi->FieldByName(QStringLiteral("Fecha")).AsDate());
    };
    ds.BeforePost = [this](db::Dataset &l) { lineaAntesDeGuardar(l); };
    ds.BeforeDelete = [this](db::Dataset &l) { lineaAntesDeBorrar(l); };
}

// Moves the totals just before the row is written. An edit first takes the old amounts off the old
// account and month, then adds the new ones: a debit of 100 in March changed to 120 in April
// subtracts 100 from D3 and adds 120 to D4. The unit stays pending for the caller to confirm.
void TDCnt::lineaAntesDeGuardar(db::Dataset &l)
{
    IniciaApuntes();
    try {
        if (l.State() == db::DatasetState::Edit) {
            // Old values are used because the account, the date and the amounts may all have been
            // edited. A stored line without a date was counted in no month, so there is nothing to
            // take off.
            const QDate fecha = l.FieldByName(QStringLiteral("Fecha")).OldValue().toDate();
            if (fecha.isValid())
                ActualizaSaldo(l.FieldByName(QStringLiteral("Cuenta")).OldValue().toString(), fecha,
                               aDinero(l.FieldByName(QStringLiteral("D")).OldValue()),
                               aDinero(l.FieldByName(QStringLiteral("H")).OldValue()), -1);
        }
        compruebaSubcuentas({{l.FieldByName(QStringLiteral("Cuenta")).AsString(), {}, {}, {}}});
        ActualizaSaldo(l.FieldByName(QStringLiteral("Cuenta")).AsString(),
                       l.FieldByName(QStringLiteral("Fecha")).AsDate(),
                       l.FieldByName(QStringLiteral("D")).AsMoney(),
                       l.FieldByName(QStringLiteral("H")).AsMoney(), 1);
    } catch (...) {
        // The old amounts may be off the totals by now, so the whole unit is rolled back; the
        // exception then stops the post.
        AnulaApuntes();
        throw;
    }
}

// Takes the line off its account's totals before the row goes, in the pending unit. A line without
// a date has no month to correct.
void TDCnt::lineaAntesDeBorrar(db::Dataset &l)
{
    IniciaApuntes();
    try {
        const QDate fecha = l.FieldByName(QStringLiteral("Fecha")).AsDate();
        if (fecha.isValid())
            ActualizaSaldo(l.FieldByName(QStringLiteral("Cuenta")).AsString(), fecha,
                           l.FieldByName(QStringLiteral("D")).AsMoney(),
                           l.FieldByName(QStringLiteral("H")).AsMoney(), -1);
    } catch (...) {
        AnulaApuntes();
        throw;
    }
}

TDCnt::~TDCnt()
{
    // Entries never confirmed are dropped with the module. The exception is swallowed because one
    // leaving a destructor would end the program.
    try {
        AnulaApuntes();
    } catch (...) {
        // The connection goes with the module; its transaction ends with it.
    }
    // Datasets before their database.
    Ast.reset();
    aAst.reset();
    Fac.reset();
    Vto.reset();
    DSAsi.reset();
    Asi.reset();
    // Another module may have taken the global's place; it is cleared only when it still points at
    // this one.
    if (DCnt == this)
        DCnt = nullptr;
}

// Reads the set's Empresa row and opens its books. Returns false, with the active set and its
// connection untouched, when there is no such row.
bool TDCnt::cargaEjercicio(int codigo)
{
    m_subcuentas.clear();
    const db::ResultSet rs = m_seg.select(QStringLiteral("SELECT * FROM Empresa WHERE Codigo = :c"),
                                          {{QStringLiteral(":c"), codigo}});
    if (rs.rows.isEmpty())
        return false;
    const auto &fila = rs.rows.first();
    // A column the row does not have reads as an empty value, so it gives zero, empty text or an
    // invalid date instead of failing.
    auto valor = [&](const QString &campo) {
        const int i = rs.columnIndex(campo);
        return i >= 0 ? fila[i] : QVariant();
    };
    TEjercicioAbierto e;
    e.Ejercicio = valor(QStringLiteral("Ejercicio")).toInt();
    e.IDTipo = valor(QStringLiteral("IDTipo")).toInt();
    e.Nivel = valor(QStringLiteral("Nivel")).toInt();
    e.Empresa = valor(QStringLiteral("Empresa")).toString();
    e.CIf = valor(QStringLiteral("CIf")).toString();
    e.FecLim = valor(QStringLiteral("FecLim")).toDate();
    e.FecFin = valor(QStringLiteral("FecFin")).toDate();
    e.AA = valor(QStringLiteral("AA")).toInt();
    e.AR = valor(QStringLiteral("AR")).toInt();
    e.AC = valor(QStringLiteral("AC")).toInt();
    e.Sit = valor(QStringLiteral("Sit")).toString();
    // An automatic set's code equals its year; a code that differs from the year marks the manual
    // set.
    e.LibrosB = codigo != e.Ejercicio;
    e.Manual = e.LibrosB;
    TCuentasContables c;
    for (int i = 0; i < TCuentasContables::Campos().size(); ++i)
        c.Campo(i) = valor(TCuentasContables::Campos()[i]).toString();

    // With no active set while the books are re-pointed, a failed open cannot leave the old code
    // standing for a connection that is gone. The code is set last, once the books are open and
    // the data filled.
    CodigoActivo = 0;
    abreBase(e.Ejercicio, e.Manual);
    DatosEjercicio = e;
    Cuentas = c;
    CodigoActivo = codigo;
    return true;
}

void TDCnt::abreBase(int ejercicio, bool manual)
{
    // The books go on DBSEG's connection: a document, its entry and the account totals are
    // written in one transaction.
    m_base->open(UbicacionEjercicio(m_seg.location(), ejercicio, manual));
}

// Reports through a dialog, or into Errores when the module runs silently, so that a batch is not
// stopped waiting for a user.
void TDCnt::avisa(const QString &texto)
{
    if (Silencioso)
        Errores << texto;
    else
        ui::error(texto);
}

// Opens the automatic set of EjercicioActual, after dropping any pending entries. The result is
// true on failure, as in ActivaEjercicioFecha and EliminaAsientoDocumento.
bool TDCnt::AbreContabilidad()
{
    AnulaApuntes();
    VentanasAbiertas = 0;
    CodigoActivo = 0;
    if (!cargaEjercicio(CodigoEjercicio(EjercicioActual, false))) {
        avisa(QStringLiteral("Ejercicio contable ") + QString::number(EjercicioActual) +
              QStringLiteral(" no encontrado."));
        return true;
    }
    return false;
}

void TDCnt::CierraContabilidad()
{
    AnulaApuntes();
    // Closed, so that the year's folder can be removed or replaced; the next activation
    // connects again.
    m_base->close();
    CodigoActivo = 0;
}

// Points the books at the set a document's date and kind belong to. Returns true when that cannot
// be done, with the reason already reported, and false when the set is ready. An invalid date is
// looked up as year 0.
bool TDCnt::ActivaEjercicioFecha(bool Manual, const QDate &Fecha)
{
    const int anio = Fecha.isValid() ? Fecha.year() : 0;
    const int codigo = CodigoEjercicio(anio, Manual);
    // Tested before the pending entries, so that further entries for the same set can join the
    // unit under way.
    if (CodigoActivo == codigo && m_base->isOpen())
        return false;
    if (m_pendiente) {
        // Re-pointing the books now would drop the entries not yet confirmed.
        avisa(QStringLiteral("Hay apuntes sin confirmar en el ejercicio contable ") +
              nombreEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.Manual) +
              QStringLiteral(": no se puede contabilizar en el ejercicio ") +
              nombreEjercicio(anio, Manual) + QStringLiteral("."));
        return true;
    }
    if (!cargaEjercicio(codigo)) {
        avisa(QStringLiteral("Ejercicio contable ") + nombreEjercicio(anio, Manual) +
              QStringLiteral(" no existe."));
        return true;
    }
    return false;
}

// Returns true, and reports it, when the active set is closed. With no active set there is nothing
// closed, so the answer is false.
bool TDCnt::EjercicioCerrado()
{
    if (CodigoActivo == 0)
        return false;
    // Read again: another workstation may have closed the year since it was opened here.
    const QVariant sit = m_seg.scalar(QStringLiteral("SELECT Sit FROM Empresa WHERE Codigo = :c"),
                                      {{QStringLiteral(":c"), CodigoActivo}});
    return avisaCerrado(sit.toString());
}

// Also refreshes the state held in DatosEjercicio, so that it matches the row just read. Only "C"
// counts as closed.
bool TDCnt::avisaCerrado(const QString &sit)
{
    DatosEjercicio.Sit = sit;
    if (DatosEjercicio.Sit != QLatin1String("C"))
        return false;
    avisa(QStringLiteral("Ejercicio contable ") +
          nombreEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.Manual) +
          QStringLiteral(" Cerrado."));
    return true;
}

// Builds the account as prefix, zeros and code, so that a five-character prefix gives exactly
// Nivel characters: with Nivel 9 and code 123 there is 9 - 5 - 3 = 1 zero, and the tail is 0123. A
// code longer than Nivel - 5 digits gets no zeros and is not cut, so the account comes out longer
// than Nivel.
QString TDCnt::SubcuentaTercero(const QString &prefijo, int codigo) const
{
    const QString numero = QString::number(codigo);
    const int ceros = DatosEjercicio.Nivel - 5 - int(numero.size());
    return prefijo + QString(qMax(ceros, 0), QLatin1Char('0')) + numero;
}

// Adds a posting account to the chart within the pending unit, starting one if needed. Here true
// means success, unlike the methods that open or activate a set. A failure reports the account and
// rolls back the whole unit, including entries written before it.
bool TDCnt::AnadeSubcuenta(const QString &Cuenta, const QString &Titulo, const QString &Nif,
                           const QString &Via, const QString &Direccion, const QString &Postal,
                           const QString &Telefono1, const QString &Telefono2, const QString &Fax,
                           const QString &Persona, int Poblacion, int Provincia)
{
    auto falla = [&] {
        AnulaApuntes();
        avisa(QStringLiteral("Imposible añadir subcuenta ") + Cuenta + QLatin1Char(' ') + Titulo +
              QLatin1Char('.'));
        return false;
    };
    // A sub-account without a title (a party that does not exist) is not added.
    if (Cuenta.trimmed().isEmpty() || Titulo.trimmed().isEmpty())
        return falla();
    try {
        IniciaApuntes();
        m_base->exec(
            QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux, Nif, Via, Direccion, Postal, "
                           "Poblacion, Provincia, Telefono1, Telefono2, Fax, Persona) VALUES "
                           "(:cuenta, :titulo, :aux, :nif, :via, :dir, :postal, :pob, :prv, "
                           ":tel1, :tel2, :fax, :persona)"),
            {{QStringLiteral(":cuenta"), texto(Cuenta, 12)},
             {QStringLiteral(":titulo"), texto(Titulo, 150)},
             {QStringLiteral(":aux"), true},
             {QStringLiteral(":nif"), texto(Nif.toUpper(), 9)},
             {QStringLiteral(":via"), texto(Via, 2)},
             {QStringLiteral(":dir"), texto(Direccion, 60)},
             {QStringLiteral(":postal"), texto(Postal, 20)},
             {QStringLiteral(":pob"), Poblacion},
             {QStringLiteral(":prv"), Provincia},
             {QStringLiteral(":tel1"), texto(Telefono1, 15)},
             {QStringLiteral(":tel2"), texto(Telefono2, 15)},
             {QStringLiteral(":fax"), texto(Fax, 15)},
             {QStringLiteral(":persona"), texto(Persona, 50)}});
    } catch (const db::Error &) {
        return falla();
    }
    return true;
}

// Tells whether the account is in the chart and takes lines. Only positive answers are remembered:
// an account missing now may be added by AnadeSubcuenta a moment later, so a negative is read
// again.
bool TDCnt::EsSubcuenta(const QString &Cuenta)
{
    // The remembered accounts belong to one set; the same number may be absent from another year's
    // chart.
    if (m_subcuentasDe != CodigoActivo) {
        m_subcuentas.clear();
        m_subcuentasDe = CodigoActivo;
    }
    if (m_subcuentas.contains(Cuenta))
        return true;
    const QVariant aux = m_base->scalar(QStringLiteral("SELECT Aux FROM Cuenta WHERE Cuenta = :c"),
                                        {{QStringLiteral(":c"), Cuenta}});
    if (!aux.isValid() || aux.isNull() || aux.toInt() == 0)
        return false;
    m_subcuentas.insert(Cuenta);
    return true;
}

// Refuses the whole entry at the first line whose account takes no postings, naming it.
void TDCnt::compruebaSubcuentas(const std::vector<TApunte> &lineas)
{
    for (const TApunte &a : lineas)
        if (!EsSubcuenta(a.Cuenta))
            throw db::Error(QStringLiteral("Subcuenta ") + a.Cuenta +
                            QStringLiteral(" no existe en el ejercicio contable ") +
                            nombreEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.Manual) +
                            QStringLiteral(": el asiento no se ha contabilizado."));
}

// Returns the account of a company, supplier or subagent, adding it from the party's own data the
// first time it is needed. Returns empty when it could not be added; by then AnadeSubcuenta has
// reported it and rolled the unit back.
QString TDCnt::SubcuentaParte(TTercero tercero, int codigo, const QString &prefijo, bool conPersona)
{
    const QString cuenta = SubcuentaTercero(prefijo, codigo);
    if (EsSubcuenta(cuenta))
        return cuenta;
    // A row of that number that is no sub-account is not replaced: the line posted on it is
    // refused with its name.
    if (m_base
            ->scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                     {{QStringLiteral(":c"), cuenta}})
            .toInt() > 0)
        return cuenta;

    // The party's own columns, in the order of AnadeSubcuenta's arguments.
    QString sql;
    // Each query must return its eleven columns in the same order, since they are read by position
    // below: title at 0, contact person at 8, town at 9 and province at 10. The empty-text columns
    // keep the places of data a table does not have.
    switch (tercero) {
    case TTercero::Compania:
        sql = QStringLiteral("SELECT Compania, Cif, ViaSocial, DirSocial, PosSocial, Tlf1Social, "
                             "Tlf2Social, FaxSocial, '' AS Persona, PobSocial, PrvSocial "
                             "FROM Compania WHERE Codigo = :c");
        break;
    case TTercero::Proveedor:
        sql = QStringLiteral("SELECT Proveedor, Nif, Via, Direccion, Postal, Telefono1, "
                             "Telefono2, Fax, Persona, Poblacion, Provincia "
                             "FROM Proveedo WHERE Codigo = :c");
        break;
    case TTercero::Subagente:
        sql = QStringLiteral("SELECT Subagente, Nif, Via, Direccion, Postal, Telefono, "
                             "'' AS Telefono2, Fax, Persona, Poblacion, Provincia "
                             "FROM Subagent WHERE Codigo = :c");
        break;
    }
    // Party data comes from the data database, never through a join with the books.
    const db::ResultSet rs = m_seg.select(sql, {{QStringLiteral(":c"), codigo}});
    // A party that is not found leaves eleven empty values, so its blank title makes
    // AnadeSubcuenta refuse the account.
    QVector<QVariant> f(11);
    if (!rs.rows.isEmpty())
        f = rs.rows.first();
    auto t = [&](int i) { return f.value(i).toString(); };
    if (!AnadeSubcuenta(cuenta, t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7),
                        conPersona ? t(8) : QString(), f.value(9).toInt(), f.value(10).toInt()))
        return {};
    return cuenta;
}

// ---------------------------------------------------------------------------------------
// Unit of work

void TDCnt::IniciaApuntes()
{
    if (m_pendiente)
        return;
    if (!m_base->isOpen() || CodigoActivo == 0)
        throw db::Error(QStringLiteral("La contabilidad no está abierta."));
    m_base->begin();
    // Marked before the lock is asked for, so that a failure to get it finds a pending unit and
    // AnulaApuntes rolls back the transaction just begun.
    m_pendiente = true;
    m_codigoPendiente = CodigoActivo;
    try {
        bloqueaNumeracion();
    } catch (...) {
        AnulaApuntes();
        throw;
    }
}

void TDCnt::ConfirmaApuntes()
{
    if (!m_pendiente)
        return;
    m_pendiente = false;
    m_abiertoComprobado = false;
    m_codigoPendiente = 0;
    m_base->commit();
}

void TDCnt::CancelaApuntes()
{
    AnulaApuntes();
}

// Does nothing when no unit is pending, so error paths can call it more than once. The marks are
// cleared before the rollback, so one that throws is not tried again by a later call.
void TDCnt::AnulaApuntes()
{
    if (!m_pendiente)
        return;
    m_pendiente = false;
    m_abiertoComprobado = false;
    m_codigoPendiente = 0;
    // A sub-account seen inside the unit may have been added by it.
    m_subcuentas.clear();
    if (m_base->isOpen())
        m_base->rollback();
}

// Leaving the scope without confirma, by an early return or an exception, cancels the whole
// pending unit.
TApuntesEnCurso::~TApuntesEnCurso()
{
    if (m_hecho)
        return;
    try {
        m_cnt.CancelaApuntes();
    } catch (...) {
        // A destructor does not throw; the connection rolls back on its own.
    }
}

void TApuntesEnCurso::confirma()
{
    m_hecho = true;
    m_cnt.ConfirmaApuntes();
}

// ---------------------------------------------------------------------------------------
// Entries

QString TDCnt::DocLinea(const QString &TD, int ND)
{
    // The line's document text is kept to 8 characters: SRC with 1234 gives SRC1234, while SRC
    // with 123456 gives SRC12345.
    return (TD + QString::number(ND)).left(8);
}

void TDCnt::compruebaAbierto()
{
    // Once a unit: the set cannot change while the unit is open (ActivaEjercicioFecha refuses).
    if (m_pendiente && m_abiertoComprobado)
        return;
    CompruebaEjercicioAbierto(*m_base);
    // Remembered only inside a unit: outside one no lock holds the state, so the next call reads
    // it again.
    m_abiertoComprobado = m_pendiente;
}

// Adds a line to its account's month, or takes it off when signo is negative. The month picks the
// columns: a date in March changes D3 and H3. A line without a date is refused, as it belongs to
// no month.
void TDCnt::ActualizaSaldo(const QString &cuenta, const QDate &fecha, Money d, Money h, int signo)
{
    compruebaAbierto();
    if (!fecha.isValid())
        throw db::Error(QStringLiteral("Apunte sin fecha en la cuenta %1.").arg(cuenta));
    const int mes = fecha.month();
    // The increment is done by the database inside the unit, so that a second workstation
    // never works on a stale total; rounded to the money scale of the stored doubles.
    const int n = m_base->exec(
        QStringLiteral("UPDATE Cuenta SET D%1 = ROUND(CAST(COALESCE(D%1, 0) + :d AS NUMERIC), 4), "
                       "H%1 = ROUND(CAST(COALESCE(H%1, 0) + :h AS NUMERIC), 4) "
                       "WHERE Cuenta = :c")
            .arg(mes),
        {{QStringLiteral(":d"), dinero(signo < 0 ? -d : d)},
         {QStringLiteral(":h"), dinero(signo < 0 ? -h : h)},
         {QStringLiteral(":c"), cuenta}});
    // A line may only go to an account of the chart; taking a line off an account that is
    // gone leaves nothing to change.
    if (n == 0 && signo > 0)
        throw db::Error(QStringLiteral("La cuenta ") + cuenta +
                        QStringLiteral(" no existe en el ejercicio contable ") +
                        nombreEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.Manual) +
                        QLatin1Char('.'));
}

// Finds the entry of a source document by its type and number. When several headers share them the
// lowest Codigo is taken; -1 means there is none.
qint64 TDCnt::buscaCabecera(const QString &TD, int ND)
{
    const db::ResultSet rs = m_base->select(
        QStringLiteral("SELECT Codigo FROM Asi WHERE TD = :td AND ND = :nd ORDER BY Codigo"),
        {{QStringLiteral(":td"), TD}, {QStringLiteral(":nd"), ND}});
    return rs.rows.isEmpty() ? -1 : rs.rows.first().value(0).toLongLong();
}

// Moves the totals for all the lines of one date, with a single statement when they touch several
// accounts. The lines are first added up by account: debits of 60 and 40 on one account become a
// single 100, because sumaSaldosMes needs each account once.
void TDCnt::actualizaSaldos(const std::vector<TApunte> &lineas, const QDate &fecha, int signo)
{
    compruebaAbierto();
    // The amounts by account, in the order the lines name them.
    std::vector<TApunte> cuentas;
    QHash<QString, size_t> indice;
    for (const TApunte &a : lineas) {
        auto it = indice.constFind(a.Cuenta);
        if (it == indice.constEnd()) {
            indice.insert(a.Cuenta, cuentas.size());
            cuentas.push_back(a);
        } else {
            cuentas[*it].D += a.D;
            cuentas[*it].H += a.H;
        }
    }
    // One account needs no list. A missing date also goes this way, so that ActualizaSaldo refuses
    // it by account name.
    if (cuentas.size() < 2 || !fecha.isValid()) {
        for (const TApunte &c : cuentas)
            ActualizaSaldo(c.Cuenta, fecha, c.D, c.H, signo);
        return;
    }
    if (signo < 0)
        for (TApunte &c : cuentas) {
            c.D = -c.D;
            c.H = -c.H;
        }
    const int n = sumaSaldosMes(*m_base, fecha.month(), cuentas);
    // Fewer rows than accounts means some are not in the chart. That is an error only when adding:
    // taking amounts off an account that is gone leaves nothing to correct.
    if (n == int(cuentas.size()) || signo < 0)
        return;
    // An account missing from the chart: named as a line of its own would name it.
    for (const TApunte &c : cuentas)
        if (m_base
                ->scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                         {{QStringLiteral(":c"), c.Cuenta}})
                .toInt() == 0)
            ActualizaSaldo(c.Cuenta, fecha, Money(), Money(), 1);
    throw db::Error(QStringLiteral("No se han podido anotar los saldos del asiento."));
}

// Writes the header and returns its Codigo, the key its lines refer to. A numero of 0 takes the
// next free number; it comes back one higher, so a caller writing several entries passes it on
// without reading the maximum again: with 41 the highest, the entry gets 42 and numero returns as
// 43.
qint64 TDCnt::insertaCabecera(const QString &TD, int ND, const QDate &Fecha, const QString &Titulo,
                              const QString &Tipo, int &numero)
{
    // The unit holds the numbering lock (IniciaApuntes): the number is read, not locked again.
    if (numero <= 0)
        numero = NumeroAsientoLibre(*m_base);
    m_base->exec(QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo, TD, ND) "
                                "VALUES (:a, :tipo, :f, :t, :td, :nd)"),
                 {{QStringLiteral(":a"), numero},
                  {QStringLiteral(":tipo"), Tipo},
                  {QStringLiteral(":f"), Fecha},
                  {QStringLiteral(":t"), texto(Titulo, 50)},
                  {QStringLiteral(":td"), texto(TD, 3)},
                  {QStringLiteral(":nd"), TD.isEmpty() ? QVariant() : QVariant(ND)}});
    ++numero;
    return m_base->lastInsertId();
}

// Inserts the lines under a header and then adds them to the totals. They carry the header's date
// and document text. The caller must hold a pending unit and roll it back if this throws, since
// rows may be in already.
void TDCnt::insertaLineas(qint64 cabecera, const QDate &fecha, const QString &doc,
                          const std::vector<TApunte> &lineas)
{
    if (lineas.empty())
        return;
    // A statement a block of lines: an entry of a large remittance has one line per charge,
    // more than the engines take as bound values in one statement.
    constexpr size_t kBloque = 1000;
    // An entry of 2500 lines goes in three statements of 1000, 1000 and 500 lines, a full one
    // binding 7000 values.
    for (size_t desde = 0; desde < lineas.size(); desde += kBloque) {
        const size_t hasta = std::min(lineas.size(), desde + kBloque);
        QString valores;
        db::Params p;
        for (size_t i = desde; i < hasta; ++i) {
            const TApunte &a = lineas[i];
            valores += i > desde ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?)")
                                 : QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
            p.append({QString(), cabecera});
            p.append({QString(), fecha});
            p.append({QString(), texto(a.Cuenta, 12)});
            p.append({QString(), texto(a.Concepto, 50)});
            p.append({QString(), dinero(a.D)});
            p.append({QString(), dinero(a.H)});
            p.append({QString(), texto(doc, 8)});
        }
        m_base->exec(
            QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H, Doc) "
                           "VALUES ") +
                valores,
            p);
    }
    if (!fecha.isValid())
        throw db::Error(
            QStringLiteral("Apunte sin fecha en la cuenta %1.").arg(lineas.front().Cuenta));
    actualizaSaldos(lineas, fecha);
}

// Adds up the lines as stored under the header, not a list in memory, and compares both sides
// without tolerance.
void TDCnt::compruebaCuadre(qint64 cabecera, const QString &TD, int ND)
{
    const db::ResultSet rs =
        m_base->select(QStringLiteral("SELECT D, H FROM Asiento WHERE Asiento = :a"),
                       {{QStringLiteral(":a"), cabecera}});
    Money d, h;
    for (const auto &fila : rs.rows) {
        d += aDinero(fila.value(0));
        h += aDinero(fila.value(1));
    }
    if (d != h)
        throw db::Error(QStringLiteral("El asiento ") + TD + QString::number(ND) +
                        QStringLiteral(" no cuadra: debe ") + d.toString() +
                        QStringLiteral(", haber ") + h.toString() + QLatin1Char('.'));
}

namespace {

// Checks the balance of a list before anything is written. An empty list balances at zero.
void compruebaLineas(const std::vector<TApunte> &lineas, const QString &TD, int ND)
{
    Money d, h;
    for (const TApunte &a : lineas) {
        d += a.D;
        h += a.H;
    }
    if (d != h)
        throw db::Error(QStringLiteral("El asiento ") + TD + QString::number(ND) +
                        QStringLiteral(" no cuadra: debe ") + d.toString() +
                        QStringLiteral(", haber ") + h.toString() + QLatin1Char('.'));
}

} // namespace

// Writes the document's entry over the one it already has, or as a new one when there is none, and
// returns the header's Codigo. The unit is left pending.
qint64 TDCnt::EscribeAsientoEnSitio(const QString &TD, int ND, const QDate &Fecha,
                                    const QString &Titulo, const std::vector<TApunte> &lineas,
                                    const QString &Tipo)
{
    // Outside the try: an unbalanced list is refused before the unit is touched, so entries
    // already pending survive it.
    compruebaLineas(lineas, TD, ND);
    IniciaApuntes();
    try {
        int numero = 0;
        return escribeEnSitio(TD, ND, Fecha, Titulo, lineas, Tipo, buscaCabecera(TD, ND), numero);
    } catch (...) {
        AnulaApuntes();
        throw;
    }
}

// Shared step for a known header: a negative cab asks for a new one, any other is rewritten and
// keeps its entry number, type and document number. Runs inside the caller's unit. docLineas, when
// given, replaces the document text made from TD and ND.
qint64 TDCnt::escribeEnSitio(const QString &TD, int ND, const QDate &Fecha, const QString &Titulo,
                             const std::vector<TApunte> &lineas, const QString &Tipo, qint64 cab,
                             int &numero, const QString *docLineas)
{
    compruebaLineas(lineas, TD, ND);
    compruebaAbierto();
    compruebaSubcuentas(lineas);
    const QString doc = docLineas ? *docLineas : DocLinea(TD, ND);
    if (cab < 0) {
        // A new header holds only the lines just checked: nothing to read back.
        cab = insertaCabecera(TD, ND, Fecha, Titulo, Tipo, numero);
        insertaLineas(cab, Fecha, doc, lineas);
        return cab;
    }
    // Read before the update overwrites it: old lines stored without a date were counted in this
    // date's month, and must be taken off there.
    const QDate fechaAnterior =
        m_base
            ->scalar(QStringLiteral("SELECT Fecha FROM Asi WHERE Codigo = :c"),
                     {{QStringLiteral(":c"), cab}})
            .toDate();
    m_base->exec(
        QStringLiteral("UPDATE Asi SET Fecha = :f, Titulo = :t, Veri = :no WHERE Codigo = :c"),
        {{QStringLiteral(":f"), Fecha},
         {QStringLiteral(":t"), texto(Titulo, 50)},
         {QStringLiteral(":no"), false}, // rewritten: to be checked again
         {QStringLiteral(":c"), cab}});
    const db::ResultSet viejas =
        m_base->select(QStringLiteral("SELECT Codigo, Cuenta, Fecha, D, H FROM Asiento "
                                      "WHERE Asiento = :a ORDER BY Codigo"),
                       {{QStringLiteral(":a"), cab}});
    if (viejas.rows.size() != int(lineas.size())) {
        insertaLineas(cab, Fecha, doc, lineas);
        compruebaCuadre(cab, TD, ND);
        return cab;
    }
    // Rewritten in place: the same line rows, moved off their old account and month and onto
    // the new ones. Lines carry the header's date; the header then holds only these lines.
    for (int i = 0; i < viejas.rows.size(); ++i) {
        // Old and new lines are paired by position, in Codigo order. The old amounts come from the
        // rows read earlier, so updating a line does not disturb what is taken off for the ones
        // after it.
        const auto &v = viejas.rows[i];
        const QDate fv = v.value(2).toDate().isValid() ? v.value(2).toDate() : fechaAnterior;
        if (fv.isValid())
            ActualizaSaldo(v.value(1).toString(), fv, aDinero(v.value(3)), aDinero(v.value(4)), -1);
        const TApunte &a = lineas[size_t(i)];
        m_base->exec(QStringLiteral("UPDATE Asiento SET Fecha = :f, Cuenta = :cta, "
                                    "Concepto = :con, D = :d, H = :h, Doc = :doc "
                                    "WHERE Codigo = :c"),
                     {{QStringLiteral(":f"), Fecha},
                      {QStringLiteral(":cta"), texto(a.Cuenta, 12)},
                      {QStringLiteral(":con"), texto(a.Concepto, 50)},
                      {QStringLiteral(":d"), dinero(a.D)},
                      {QStringLiteral(":h"), dinero(a.H)},
                      {QStringLiteral(":doc"), texto(doc, 8)},
                      {QStringLiteral(":c"), v.value(0)}});
        ActualizaSaldo(a.Cuenta, Fecha, a.D, a.H, 1);
    }
    return cab;
}

// Adds an entry without looking for an earlier one of the same document, so a document may have
// several. Doc, when not empty, replaces the text made from TD and ND.
qint64 TDCnt::EscribeAsientoNuevo(const QString &TD, int ND, const QDate &Fecha,
                                  const QString &Titulo, const std::vector<TApunte> &lineas,
                                  const QString &Tipo, const QString &Doc)
{
    // As in EscribeAsientoEnSitio, checked before the unit, so that a refusal here does not roll
    // back what is pending.
    compruebaLineas(lineas, TD, ND);
    IniciaApuntes();
    try {
        compruebaAbierto();
        compruebaSubcuentas(lineas);
        int numero = 0;
        const qint64 cab = insertaCabecera(TD, ND, Fecha, Titulo, Tipo, numero);
        insertaLineas(cab, Fecha, Doc.isEmpty() ? DocLinea(TD, ND) : Doc, lineas);
        return cab;
    } catch (...) {
        AnulaApuntes();
        throw;
    }
}

// Deletes the document's entry from the set its date belongs to. Returns true when that set is
// missing, closed or cannot be activated, and false when the entry is deleted or there was none.
// The deletion stays pending until ConfirmaApuntes. An error is both reported and thrown again.
bool TDCnt::EliminaAsientoDocumento(const QString &TD, int ND, const QDate &Fecha, bool Manual)
{
    if (ActivaEjercicioFecha(Manual, Fecha) || EjercicioCerrado())
        return true;
    try {
        IniciaApuntes();
        const qint64 cab = buscaCabecera(TD, ND);
        if (cab < 0)
            return false;
        eliminaCabecera(cab);
    } catch (...) {
        AnulaApuntes();
        avisa(QStringLiteral("Imposible eliminar asiento."));
        throw;
    }
    return false;
}

// Takes the entry's lines off the totals and then deletes them and the header. The lines must be
// read first, as their accounts, dates and amounts are what the totals are corrected with.
void TDCnt::eliminaCabecera(qint64 cab)
{
    compruebaAbierto();
    const db::ResultSet lineas =
        m_base->select(QStringLiteral("SELECT Cuenta, Fecha, D, H FROM Asiento WHERE Asiento = :a"),
                       {{QStringLiteral(":a"), cab}});
    const QDate fechaCabecera =
        m_base
            ->scalar(QStringLiteral("SELECT Fecha FROM Asi WHERE Codigo = :c"),
                     {{QStringLiteral(":c"), cab}})
            .toDate();
    // The lines taken off the balances a date at a time, one statement for all the
    // accounts of that date (a remittance's entry has a line per charge).
    std::map<QDate, std::vector<TApunte>> porFecha;
    for (const auto &l : lineas.rows) {
        // A line without a date falls back on the header's; when neither has one, the line is
        // deleted without touching any month.
        const QDate f = l.value(1).toDate().isValid() ? l.value(1).toDate() : fechaCabecera;
        if (f.isValid())
            porFecha[f].push_back(
                {l.value(0).toString(), QString(), aDinero(l.value(2)), aDinero(l.value(3))});
    }
    for (const auto &[f, apuntes] : porFecha)
        actualizaSaldos(apuntes, f, -1);
    m_base->exec(QStringLiteral("DELETE FROM Asiento WHERE Asiento = :a"),
                 {{QStringLiteral(":a"), cab}});
    m_base->exec(QStringLiteral("DELETE FROM Asi WHERE Codigo = :c"),
                 {{QStringLiteral(":c"), cab}});
}

// ---------------------------------------------------------------------------------------
// Source documents

namespace {

// What opening a source document needs: its type, the permission area and the words of a refusal.
struct OrigenDoc
{
    const char *td;
    int area;
    const char *sinPermiso; // nullptr: refused silently
};

// The types known here. A type that is not in the table has area 0 and AbreDocumentoOrigen ignores
// it, even when an opener is registered for it.
const OrigenDoc kOrigenes[] = {
    {"SRC", 35, "No tiene permisos suficientes para abrir Recibo"},
    {"SRS", 35, "No tiene permisos suficientes para abrir Recibo"},
    {"SEN", 60, nullptr},
    {"SAN", 61, nullptr},
    {"SCL", 40, "No tiene permisos suficientes para abrir Liquidación compañía"},
    {"SCP", 40, "No tiene permisos suficientes para abrir Liquidación compañía"},
    {"SSL", 41, nullptr},
    {"SSP", 41, nullptr},
    {"SPL", 42, nullptr},
    {"SPP", 42, nullptr},
    {"SCB", 43, nullptr},
    {"SDB", 43, nullptr},
    {"SPS", 48, "No tiene permisos suficientes para abrir Siniestro"},
};

const OrigenDoc *origen(const QString &td)
{
    for (const OrigenDoc &o : kOrigenes)
        if (td == QLatin1String(o.td))
            return &o;
    return nullptr;
}

QHash<QString, AbridorDocumento> &abridores()
{
    // Created on first use, so a registration made while static objects are being built finds the
    // table ready whatever the order of their files.
    static QHash<QString, AbridorDocumento> tabla;
    return tabla;
}

} // namespace

void DocumentosOrigen::Registra(const QString &TD, AbridorDocumento abre)
{
    // Registering a type again replaces its earlier opener.
    abridores().insert(TD, std::move(abre));
}

bool DocumentosOrigen::Registrado(const QString &TD)
{
    return abridores().contains(TD);
}

int DocumentosOrigen::Area(const QString &TD)
{
    const OrigenDoc *o = origen(TD);
    return o ? o->area : 0;
}

// Registers an opener by being constructed, so declaring an object of this type is enough.
RegistroDocumentoOrigen::RegistroDocumentoOrigen(const char *TD, AbridorDocumento abre)
{
    DocumentosOrigen::Registra(QString::fromLatin1(TD), std::move(abre));
}

// Opens the window of the document an entry came from. The permission is checked before the opener
// is looked up. An unknown type or one without an opener does nothing, and a refusal shows a
// message only when the table has one.
void TDCnt::AbreDocumentoOrigen(const QString &TD, int ND)
{
    const OrigenDoc *o = origen(TD);
    if (!o)
        return;
    if (!TienePermiso(o->area, 0)) {
        if (o->sinPermiso)
            ui::error(QString::fromUtf8(o->sinPermiso));
        return;
    }
    const auto it = abridores().constFind(TD);
    if (it == abridores().constEnd() || !*it)
        return;
    int codigo = ND;
    if (TD == QLatin1String("SPS")) {
        // The entry names the payment; the window is its claim's.
        codigo = m_seg
                     .scalar(QStringLiteral("SELECT Siniestro FROM SinPag WHERE Codigo = :c"),
                             {{QStringLiteral(":c"), ND}})
                     .toInt();
        // A payment that is not found, or has no claim, reads as 0 and opens nothing.
        if (codigo == 0)
            return;
    }
    (*it)(codigo);
}
