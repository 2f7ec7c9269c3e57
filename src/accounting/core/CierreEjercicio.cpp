/*
 * Closes an accounting year, or reverses that closing, for the automatic set of books and, when it
 * exists, the manual one. Cierra makes the next year's sets where they are lacking, opens each
 * pair and runs pasada on it inside one transaction. pasada clears income and expense against 129,
 * closes the remaining balances, marks the year closed and writes the closing lines, turned round,
 * as the next year's entry 1. Each line written or deleted also moves the monthly totals in
 * Cuenta, from which balances are read, so the order of steps matters. Invierte removes the
 * closing entries and reopens the year.
 */
#include "CierreEjercicio.h"

#include "accounting/core/DCnt.h"
#include "core/EjercicioCierre.h"
#include "core/Moneda.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Errors.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

QVariant dinero(Money m)
{
    // The amount travels inside the QVariant as Money, with no detour through double; only the way
    // back in aDinero uses one.
    return QVariant::fromValue(m);
}

Money aDinero(const QVariant &v)
{
    // A NULL total or amount counts as zero, so an account without movement in a month needs no
    // special case.
    return v.isValid() && !v.isNull() ? Money::fromDouble(v.toDouble()) : Money();
}

// What the closing needs of a row of Empresa. ar and ac hold the numbers of the regularisation and
// closing entries, 0 when there is none. The defaults of nivel and idTipo stand when the row has
// no value above 0.
struct FilaEmpresa
{
    bool existe = false;
    int nivel = 10;
    int idTipo = 1;
    int ar = 0, ac = 0, aa = 0;
    QDate fecFin, fecLim;
    QString sit;
};

FilaEmpresa leeEmpresa(db::Database &seg, int codigo)
{
    const db::ResultSet rs = seg.select(
        QStringLiteral(
            "SELECT Nivel, IDTipo, AR, AC, FecFin, FecLim, AA, Sit FROM Empresa WHERE Codigo = :c"),
        {{QStringLiteral(":c"), codigo}});
    FilaEmpresa f;
    // Without a row, existe is false and sit is empty, so a next year not yet made passes for an
    // open one in rechazoCierre.
    if (rs.rows.isEmpty())
        return f;
    const auto &r = rs.rows.first();
    f.existe = true;
    if (r.value(0).toInt() > 0)
        f.nivel = r.value(0).toInt();
    if (r.value(1).toInt() > 0)
        f.idTipo = r.value(1).toInt();
    f.ar = r.value(2).toInt();
    f.ac = r.value(3).toInt();
    f.fecFin = r.value(4).toDate();
    f.fecLim = r.value(5).toDate();
    f.aa = r.value(6).toInt();
    f.sit = r.value(7).toString();
    return f;
}

bool cerrado(const QString &sit)
{
    return sit == QLatin1String("C");
}

// Why a set of a year (codigo) may not be closed, given its state and that of the next year's
// set of the same kind (codigoN); empty when it may.
QString rechazoCierre(int codigo, const QString &sit, int codigoN, const QString &sitN)
{
    const QString no =
        QStringLiteral("No se puede cerrar el ejercicio %1: ").arg(NombreEjercicio(codigo));
    // The year's own state comes first, so closing a year twice is told as such and not blamed on
    // the next year.
    if (cerrado(sit))
        return QStringLiteral("El ejercicio %1 ya está cerrado.").arg(NombreEjercicio(codigo));
    // The next year's opening, accounts and row are the closing's to write: never in a closed
    // year.
    if (cerrado(sitN))
        return no + QStringLiteral("el ejercicio %1 está cerrado. Invierta antes su cierre.")
                        .arg(NombreEjercicio(codigoN));
    return {};
}

// Why the closing of an open set is not reversed.
QString rechazoInversion(int codigo)
{
    return QStringLiteral("El ejercicio %1 no está cerrado.").arg(NombreEjercicio(codigo));
}

// The sets a closing or its reversal of anio works on: the manual set first when it exists.
std::vector<bool> tiposDe(db::Database &seg, int anio)
{
    // true is the manual set. The automatic one is listed without being looked up; Rechazo tests
    // that it exists before it asks for this list.
    std::vector<bool> tipos;
    if (leeEmpresa(seg, CodigoEjercicio(anio, true)).existe)
        tipos.push_back(true);
    tipos.push_back(false);
    return tipos;
}

// One line of an entry being built, in euros, with at most one of d and h other than zero. dh
// stays empty in regularisation and closing lines and is filled for the opening.
struct Linea
{
    QString cuenta, concepto, dh;
    Money d, h;
};

struct Saldo
{
    QString cuenta;
    Money b; // in the working currency
};

// Income and expense sub-accounts, the accounts compared as text.
bool deRegularizacion(const QString &cuenta)
{
    // 600 and 7999 fall inside; a bare 6 does not, since it equals the lower bound, and 8 is
    // already out.
    return cuenta > QLatin1String("6") && cuenta < QLatin1String("8");
}

// Debit minus credit of every sub-account, each month first taken to the working currency.
std::vector<Saldo> leeSaldos(db::Database &libro, bool pesetas)
{
    // Gives D1 to D12 and then H1 to H12 after Cuenta, so month m has its debit in column m and
    // its credit in column m + 12: March is columns 3 and 15.
    QString columnas;
    for (const char *l : {"D", "H"})
        for (int m = 1; m <= 12; ++m)
            columnas += QStringLiteral(", %1%2").arg(QLatin1String(l)).arg(m);
    const db::ResultSet rs = libro.select(
        QStringLiteral("SELECT Cuenta%1 FROM Cuenta WHERE Aux = :a ORDER BY Cuenta").arg(columnas),
        {{QStringLiteral(":a"), true}});
    std::vector<Saldo> saldos;
    saldos.reserve(rs.rows.size());
    for (const auto &r : rs.rows) {
        Money b;
        for (int m = 1; m <= 12; ++m)
            b += EurosAMoneda(aDinero(r.value(m)), pesetas) -
                 EurosAMoneda(aDinero(r.value(m + 12)), pesetas);
        saldos.push_back({r.value(0).toString(), b});
    }
    return saldos;
}

// The lines that bring the balances of one side (regularisation or the rest) to zero, and the
// difference on 129.
std::vector<Linea> lineasQueSaldan(db::Database &libro, bool pesetas, bool regularizacion,
                                   const QString &concepto, const QString &cta129)
{
    std::vector<Linea> lineas;
    Money t;
    // Balances are read afresh on each call. The closing call thus finds on 129 the result that
    // the regularisation has just posted there, and clears it like the other accounts.
    for (const Saldo &s : leeSaldos(libro, pesetas)) {
        if (deRegularizacion(s.cuenta) != regularizacion || s.b.isZero())
            continue;
        Linea l{s.cuenta, concepto, {}, {}, {}};
        // Income of 300 and expenses of 200 are balances of -300 and 200: the first is debited
        // 300, the second credited 200, and t ends at -100, so 129 is credited 100, a profit.
        if (s.b > Money())
            l.h = MonedaAEuros(s.b, pesetas);
        else
            l.d = MonedaAEuros(-s.b, pesetas);
        lineas.push_back(l);
        t += s.b;
    }
    // In the closing call the balances, 129 included, add up to zero when the books balance, and
    // then no extra line is written.
    if (!t.isZero()) {
        Linea l{cta129, concepto, {}, {}, {}};
        if (t > Money())
            l.d = MonedaAEuros(t, pesetas);
        else
            l.h = MonedaAEuros(-t, pesetas);
        lineas.push_back(l);
    }
    return lineas;
}

// The order of the lines in the entry: debits first, then by account.
void ordenaDHCta(std::vector<Linea> &lineas)
{
    std::stable_sort(lineas.begin(), lineas.end(), [](const Linea &a, const Linea &b) {
        // "D" sorts before "H". Where dh is empty on both sides, as in the closing lines, the
        // account alone decides.
        return a.dh != b.dh ? a.dh < b.dh : a.cuenta < b.cuenta;
    });
}

// Has to run before lines are posted to the account, because sumaSaldos throws when an added
// line's account is not in the chart. An existing account keeps its title.
void aseguraCuenta(db::Database &libro, const QString &cuenta, const QString &titulo)
{
    if (libro
            .scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                    {{QStringLiteral(":c"), cuenta}})
            .toInt() > 0)
        return;
    libro.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, :a)"),
               {{QStringLiteral(":c"), cuenta},
                {QStringLiteral(":t"), titulo},
                {QStringLiteral(":a"), true}});
}

// Adds (or, signo -1, takes off) lines of any dates to their accounts' monthly totals.
void sumaSaldos(db::Database &libro, const std::vector<std::pair<QDate, TApunte>> &lineas,
                int signo)
{
    // Amounts are first gathered by month and account, so an account with many lines in a month
    // gets one update. The year of the date is ignored, as the totals are kept by month only.
    std::map<int, std::map<QString, TApunte>> porMes;
    for (const auto &[fecha, a] : lineas) {
        // An invalid date has no month, and month() would answer 0, which matches no column.
        if (!fecha.isValid())
            throw db::Error(QStringLiteral("Apunte sin fecha en la cuenta %1.").arg(a.Cuenta));
        TApunte &t = porMes[fecha.month()][a.Cuenta];
        t.Cuenta = a.Cuenta;
        t.D += signo < 0 ? -a.D : a.D;
        t.H += signo < 0 ? -a.H : a.H;
    }
    for (const auto &[mes, cuentas] : porMes) {
        std::vector<TApunte> v;
        v.reserve(cuentas.size());
        for (const auto &[c, a] : cuentas)
            v.push_back(a);
        const int n = SumaSaldosMes(libro, mes, v);
        // The answer is compared with the number of accounts asked for. A shortfall stops an
        // addition, because a line would stand without a total behind it; a removal goes on even
        // if the account has left the chart.
        if (n != int(v.size()) && signo > 0)
            throw db::Error(
                QStringLiteral("Una cuenta del asiento no existe en el plan contable."));
    }
}

void escribeLineas(db::Database &libro, qint64 cabecera, const QDate &fecha,
                   const std::vector<Linea> &lineas)
{
    // cabecera is the Codigo of the row in Asi, not the entry number: the column Asiento holds the
    // number in table Asi, but the header's Codigo in table Asiento.
    db::BulkWriter w(libro, QStringLiteral("Asiento"),
                     {QStringLiteral("Asiento"), QStringLiteral("Fecha"), QStringLiteral("Cuenta"),
                      QStringLiteral("Concepto"), QStringLiteral("D"), QStringLiteral("H")});
    w.setRowsPerStatement(100);
    std::vector<std::pair<QDate, TApunte>> saldos;
    saldos.reserve(lineas.size());
    for (const Linea &l : lineas) {
        w.add({cabecera, fecha, l.cuenta, l.concepto, dinero(l.d), dinero(l.h)});
        saldos.push_back({fecha, TApunte{l.cuenta, {}, l.d, l.h}});
    }
    // Completes the insert of the lines before the totals are touched.
    w.finish();
    sumaSaldos(libro, saldos, 1);
}

qint64 insertaCabecera(db::Database &libro, int numero, const QString &tipo, const QDate &fecha,
                       const QString &titulo)
{
    libro.exec(QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) "
                              "VALUES (:a, :tipo, :f, :t)"),
               {{QStringLiteral(":a"), numero},
                {QStringLiteral(":tipo"), tipo},
                {QStringLiteral(":f"), fecha},
                {QStringLiteral(":t"), titulo}});
    // The new header's Codigo, read at once because a later insert on libro would change the
    // answer.
    return libro.lastInsertId();
}

// Deletes a header's lines, taking their amounts off the monthly totals.
void borraLineas(db::Database &libro, qint64 cabecera)
{
    // The lines have to be read before they are deleted, since their amounts tell what to take off
    // each month.
    const db::ResultSet rs =
        libro.select(QStringLiteral("SELECT Cuenta, Fecha, D, H FROM Asiento WHERE Asiento = :a"),
                     {{QStringLiteral(":a"), cabecera}});
    std::vector<std::pair<QDate, TApunte>> lineas;
    lineas.reserve(rs.rows.size());
    for (const auto &r : rs.rows)
        lineas.push_back(
            {r.value(1).toDate(),
             TApunte{r.value(0).toString(), {}, aDinero(r.value(2)), aDinero(r.value(3))}});
    sumaSaldos(libro, lineas, -1);
    libro.exec(QStringLiteral("DELETE FROM Asiento WHERE Asiento = :a"),
               {{QStringLiteral(":a"), cabecera}});
}

// The rows of a table, whole.
db::ResultSet filas(db::Database &libro, const QString &sql, const db::Params &p = {})
{
    return libro.select(sql, p);
}

// Inserts rows read from another set (columns by name) into a table of libro.
void insertaFilas(db::Database &libro, const QString &tabla, const db::ResultSet &rs,
                  const QStringList &sin, const std::function<bool(int fila)> &incluye,
                  const std::function<void(int fila, QVariantList &valores)> &ajusta = {})
{
    // columnas and indices run in parallel, and valores follows them. Because the names in sin are
    // skipped, a position in valores is not the column's index in rs, which ajusta has to allow
    // for.
    QStringList columnas;
    QVector<int> indices;
    for (int i = 0; i < rs.columns.size(); ++i)
        if (!sin.contains(rs.columns[i].name, Qt::CaseInsensitive)) {
            columnas << rs.columns[i].name;
            indices << i;
        }
    for (int f = 0; f < rs.rows.size(); ++f) {
        // An empty incluye lets every row through.
        if (incluye && !incluye(f))
            continue;
        QVariantList valores;
        for (int i : indices)
            valores << rs.rows[f].value(i);
        if (ajusta)
            ajusta(f, valores);
        QStringList marcas;
        db::Params p;
        for (int k = 0; k < valores.size(); ++k) {
            marcas << QStringLiteral(":p%1").arg(k);
            p.append({marcas.last(), valores[k]});
        }
        // One statement per row: after a call that admits a single row, lastInsertId is that row's
        // new key, which the carrying of AsiPre relies on.
        libro.exec(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(tabla, columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
            p);
    }
}

} // namespace

// The closing of one set. S and N do not own their databases: Cierra keeps them in vistas, which
// must outlive the pass.
struct TCierreEjercicio::Pasada
{
    int anio = 0;
    bool manual = false;
    bool pesetas = false;
    db::Database *S = nullptr; // the set closed
    db::Database *N = nullptr; // the next year's set of the same kind
    int base = 0, maximo = 0;  // progress
};

// Both callbacks are optional. pasada and Invierte call this inside the open transaction, so an
// exception thrown by a callback leaves the unit without its commit.
void TCierreEjercicio::paso(const QString &nombre, int posicion, int maximo, const QString &texto)
{
    if (Progreso)
        Progreso(posicion, maximo, texto);
    if (AlPaso)
        AlPaso(nombre);
}

// An empty answer means the year can be closed. A missing automatic set ends the test at once;
// then each set is tested together with its counterpart of the next year, and the first objection
// is the one told.
QString TCierreEjercicio::Rechazo(int anio)
{
    if (!leeEmpresa(m_seg, CodigoEjercicio(anio, false)).existe)
        return QStringLiteral("Ejercicio contable %1 no existe.").arg(anio);
    for (bool m : tiposDe(m_seg, anio)) {
        const int codigo = CodigoEjercicio(anio, m), codigoN = CodigoEjercicio(anio + 1, m);
        const QString porque = rechazoCierre(codigo, leeEmpresa(m_seg, codigo).sit, codigoN,
                                             leeEmpresa(m_seg, codigoN).sit);
        if (!porque.isEmpty())
            return porque;
    }
    return {};
}

// Only the automatic set is asked, because Invierte passes over a manual set that is open but
// refuses an open automatic one.
QString TCierreEjercicio::RechazoInversion(int anio)
{
    const int codigo = CodigoEjercicio(anio, false);
    const FilaEmpresa f = leeEmpresa(m_seg, codigo);
    if (!f.existe)
        return QStringLiteral("Ejercicio contable %1 no existe.").arg(anio);
    return cerrado(f.sit) ? QString() : rechazoInversion(codigo);
}

void TCierreEjercicio::Cierra(int anio)
{
    // Before anything is made; the unit reads it again under the sets' locks.
    if (const QString porque = Rechazo(anio); !porque.isEmpty())
        throw TRechazoEjercicio(porque);
    const std::vector<bool> tipos = tiposDe(m_seg, anio);

    // The next year's sets that a failure must delete again. A set that was there before and is
    // not pending stays out of it.
    std::vector<bool> creados;
    std::vector<std::unique_ptr<db::Database>> vistas;
    try {
        // The next year's sets are built on a connection of their own, before the unit; they
        // take the chart of the year they follow.
        // A set an earlier run of this closing made and never committed is this run's.
        for (bool m : tipos) {
            const FilaEmpresa n = leeEmpresa(m_seg, CodigoEjercicio(anio + 1, m));
            if (!n.existe) {
                const int idTipo = leeEmpresa(m_seg, CodigoEjercicio(anio, m)).idTipo;
                // Only a true answer makes the set this run's to delete.
                if (CreaEjercicioDeCierre(m_seg, anio + 1, idTipo, m))
                    creados.push_back(m);
            } else if (n.aa == kAACierrePendiente) {
                // pasada writes AA = 1 within the unit, so the pending mark goes together with the
                // commit.
                creados.push_back(m);
            }
        }
        std::vector<Pasada> pasadas;
        for (bool m : tipos) {
            Pasada p;
            p.anio = anio;
            p.manual = m;
            // Years before 2002 are worked in pesetas: the balances are converted and added in
            // that currency, and the resulting lines go back to euros.
            p.pesetas = anio < 2002;
            for (int a : {anio, anio + 1}) {
                // The number of views opened so far ends each connection's name. Moving the
                // pointer into vistas does not move the database itself, so p.S and p.N stay
                // valid.
                auto v = std::make_unique<db::Database>(
                    QStringLiteral("CIERRE%1%2").arg(CodigoEjercicio(a, m)).arg(vistas.size()));
                v->open(UbicacionEjercicio(m_seg.location(), a, m));
                (a == anio ? p.S : p.N) = v.get();
                vistas.push_back(std::move(v));
            }
            // Four steps per set: with two sets the manual one reports 0 to 3 and the automatic
            // one 4 to 7, out of 8.
            p.base = int(pasadas.size()) * 4;
            p.maximo = int(tipos.size()) * 4;
            pasadas.push_back(p);
        }
        db::Transaction tx(m_seg);
        for (Pasada &p : pasadas)
            pasada(p);
        // One commit for all the sets: a failure in the automatic set also keeps the manual one
        // from being closed.
        tx.commit();
    } catch (...) {
        // tx is a local of the try block and is already gone here. The views are closed next, so
        // that this run holds no connection to the sets EliminaEjercicio is about to remove.
        vistas.clear();
        for (bool m : creados) {
            try {
                EliminaEjercicio(m_seg, anio + 1, m);
            } catch (const std::exception &) {
                // The first error is the one to tell.
            }
        }
        throw;
    }
    vistas.clear();
    // Reached only after the commit and with the views closed.
    EjerciciosAlAlcance(m_seg);
}

void TCierreEjercicio::pasada(Pasada &p)
{
    db::Database &S = *p.S, &N = *p.N;
    const int codS = CodigoEjercicio(p.anio, p.manual);
    const int codN = CodigoEjercicio(p.anio + 1, p.manual);
    // fs gives the level for 129 and FecFin, the date of both closing entries; fn gives the level
    // for 120 and 121 and FecLim, the date of the opening.
    const FilaEmpresa fs = leeEmpresa(m_seg, codS), fn = leeEmpresa(m_seg, codN);
    const QString cta129 = Cuenta129(fs.nivel);
    const QString nombre = QString::number(p.anio) + (p.manual ? QStringLiteral(" B") : QString());

    paso(QStringLiteral("regularizacion"), p.base, p.maximo,
         QStringLiteral("Asiento de regularización ") + nombre);
    // Both sets' states as they stand under their locks, which the unit keeps to its end: another
    // workstation may have closed either since the window looked.
    const QString sitS = BloqueaEjercicio(S, codS);
    const QString sitN = BloqueaEjercicio(N, codN);
    // The same test as in Rechazo, now on the locked states. The throw leads to the cleanup in
    // Cierra, which also removes the sets made for this run.
    if (const QString porque = rechazoCierre(codS, sitS, codN, sitN); !porque.isEmpty())
        throw TRechazoEjercicio(porque);
    aseguraCuenta(S, cta129, QStringLiteral("Pérdidas y ganancias"));

    // Posts one of the two closing entries and returns its lines unsorted, for the opening to be
    // built from. With nothing to bring to zero it writes no header, leaves campo as it was and
    // returns an empty list.
    auto escribe = [&](bool regularizacion, const QString &concepto, const QString &titulo,
                       const char *campo) {
        std::vector<Linea> lineas = lineasQueSaldan(S, p.pesetas, regularizacion, concepto, cta129);
        if (lineas.empty())
            return lineas;
        // Asked anew for each entry, so that the closing entry's number takes account of the
        // regularisation header inserted before it.
        const int numero = NumeroAsientoLibre(S);
        std::vector<Linea> ordenadas = lineas;
        ordenaDHCta(ordenadas);
        escribeLineas(S, insertaCabecera(S, numero, QStringLiteral("C"), fs.fecFin, titulo),
                      fs.fecFin, ordenadas);
        // campo is placed in the SQL as text because a column name cannot be a bound value; the
        // two calls pass AR and AC. The number kept there is how Invierte finds the entry again.
        m_seg.exec(QStringLiteral("UPDATE Empresa SET %1 = :n WHERE Codigo = :c")
                       .arg(QLatin1String(campo)),
                   {{QStringLiteral(":n"), numero}, {QStringLiteral(":c"), codS}});
        return lineas;
    };
    // Has to come before the closing entry: it moves the year's result to 129, and the closing
    // entry then clears 129 with the rest. Its own lines are not needed later.
    escribe(true, QStringLiteral("Regularización"), QStringLiteral("Asiento de regularización"),
            "AR");
    paso(QStringLiteral("cierre"), p.base + 1, p.maximo,
         QStringLiteral("Asiento de cierre ") + nombre);
    std::vector<Linea> apertura =
        escribe(false, QStringLiteral("Cierre"), QStringLiteral("Asiento de cierre"), "AC");

    // The closing lines, turned round, open the next year.
    for (Linea &l : apertura) {
        // A bank balance of 100 in debit was closed with a credit of 100; swapped, it opens the
        // new year as a debit of 100.
        std::swap(l.d, l.h);
        l.dh = !l.d.isZero() ? QStringLiteral("D") : QStringLiteral("H");
    }
    ordenaDHCta(apertura);
    const db::ResultSet plan =
        filas(S, QStringLiteral("SELECT Cuenta, Titulo, Nif, Via, Direccion, Postal, Poblacion, "
                                "Provincia, Telefono1, Telefono2, Fax, Persona FROM Cuenta"));
    db::ResultSet vencimientos, predefinidos, predefinidosD;
    if (p.manual) {
        // Due dates still to post, and the predefined entries, go on to the next year.
        vencimientos =
            filas(S, QStringLiteral("SELECT * FROM ConVto WHERE Conta IS NULL OR Conta = :f"),
                  {{QStringLiteral(":f"), false}});
        predefinidos = filas(S, QStringLiteral("SELECT * FROM AsiPre ORDER BY Codigo"));
        predefinidosD = filas(S, QStringLiteral("SELECT * FROM AsiPreD ORDER BY Codigo"));
    }
    // Comes after the last line written to S, since the set takes no more changes once closed.
    m_seg.exec(QStringLiteral("UPDATE Empresa SET Sit = 'C' WHERE Codigo = :c"),
               {{QStringLiteral(":c"), codS}});

    paso(QStringLiteral("apertura"), p.base + 2, p.maximo,
         QStringLiteral("Asiento de apertura ") + QString::number(p.anio + 1));
    // The next year's chart takes the sub-accounts it lacks, with their party data.
    QSet<QString> enN;
    for (const auto &r : N.select(QStringLiteral("SELECT Cuenta FROM Cuenta")).rows)
        enN.insert(r.value(0).toString());
    // The accounts the opening posts to. Short ones among them have to be copied as well, or their
    // lines would find no account.
    QSet<QString> usadas;
    for (const Linea &l : apertura)
        usadas.insert(l.cuenta);
    {
        db::BulkWriter w(N, QStringLiteral("Cuenta"),
                         {QStringLiteral("Cuenta"), QStringLiteral("Titulo"), QStringLiteral("Aux"),
                          QStringLiteral("Nif"), QStringLiteral("Via"), QStringLiteral("Direccion"),
                          QStringLiteral("Postal"), QStringLiteral("Poblacion"),
                          QStringLiteral("Provincia"), QStringLiteral("Telefono1"),
                          QStringLiteral("Telefono2"), QStringLiteral("Fax"),
                          QStringLiteral("Persona")});
        w.setRowsPerStatement(60);
        for (const auto &r : plan.rows) {
            const QString c = r.value(0).toString();
            // Left out are the accounts the new chart has, those of up to 5 characters that the
            // opening does not use, and 129. So 430 without a line stays behind, while 4300000001
            // goes on even with no balance.
            if (enN.contains(c) || (c.size() <= 5 && !usadas.contains(c)) || c == cta129)
                continue;
            // The query gives twelve columns and the writer takes thirteen: Aux, true for each
            // copied account, goes in after the title, and the ten columns of party data follow in
            // the same order.
            QVariantList v{c, r.value(1), true};
            for (int i = 2; i < 12; ++i)
                v << r.value(i);
            w.add(v);
            // Keeps a code that appears twice in the old chart from being inserted twice.
            enN.insert(c);
        }
        w.finish();
    }
    // The new year starts without 129: the line that would open it is moved to 120 or 121 below.
    N.exec(QStringLiteral("DELETE FROM Cuenta WHERE Cuenta = :c"),
           {{QStringLiteral(":c"), cta129}});

    // Entry number 1: an opening written before (a closing reversed) is replaced.
    qint64 cabecera = -1;
    const db::ResultSet previa =
        N.select(QStringLiteral("SELECT Codigo FROM Asi WHERE Asiento = 1 ORDER BY Codigo"));
    if (!previa.rows.isEmpty()) {
        cabecera = previa.rows.first().value(0).toLongLong();
        // The header keeps its Codigo and is only rewritten. Its old lines must come off the
        // totals before the new ones are added, or the opening would count twice.
        borraLineas(N, cabecera);
        N.exec(QStringLiteral("UPDATE Asi SET Tipo = 'N', Fecha = :f, Titulo = :t WHERE Codigo = "
                              ":c"),
               {{QStringLiteral(":f"), fn.fecLim},
                {QStringLiteral(":t"), QStringLiteral("Asiento de apertura")},
                {QStringLiteral(":c"), cabecera}});
    } else {
        cabecera = insertaCabecera(N, 1, QStringLiteral("N"), fn.fecLim,
                                   QStringLiteral("Asiento de apertura"));
    }
    m_seg.exec(QStringLiteral("UPDATE Empresa SET AA = 1 WHERE Codigo = :c"),
               {{QStringLiteral(":c"), codN}});

    // The manual set compares its own year with the euro's, the automatic set the new one.
    const int comparado = p.manual ? p.anio : p.anio + 1;
    const bool redondea = comparado >= 2002;
    Money debe, haber;
    std::vector<Linea> lineas;
    lineas.reserve(apertura.size() + 1);
    for (Linea l : apertura) {
        if (l.cuenta == cta129) {
            // A loss opens in debit and goes to 121, a profit in credit and goes to 120. A profit
            // of 100 was credited to 129 by the regularisation, debited by the closing and, turned
            // round, arrives here as a credit of 100.
            const bool perdidas = l.d >= l.h;
            l.cuenta = perdidas ? Cuenta121(fn.nivel) : Cuenta120(fn.nivel);
            aseguraCuenta(N, l.cuenta,
                          perdidas ? QStringLiteral("Pérdidas año anterior")
                                   : QStringLiteral("Beneficios año anterior"));
        }
        l.concepto = QStringLiteral("Apertura");
        if (redondea) {
            l.d = RedondeaCentimos(l.d);
            l.h = RedondeaCentimos(l.h);
        }
        // Summed after the rounding, so that the two totals show the difference it leaves between
        // the sides.
        debe += l.d;
        haber += l.h;
        lineas.push_back(l);
    }
    // Rounded credits of 100.01 against debits of 100.00 need a debit of 0.01 on 6680000001; the
    // other way round the difference is credited to 7680000001. An opening that is not rounded
    // gets no such line.
    if (redondea && debe != haber) {
        Linea l{{}, QStringLiteral("Apertura"), {}, {}, {}};
        if (haber > debe) {
            l.cuenta = QStringLiteral("6680000001");
            l.d = haber - debe;
        } else {
            l.cuenta = QStringLiteral("7680000001");
            l.h = debe - haber;
        }
        aseguraCuenta(N, l.cuenta, QStringLiteral("Rendondeo Euro"));
        lineas.push_back(l);
    }
    // Runs last because it adds to the monthly totals, so the accounts must all be in the new
    // chart by now: copied, or made by aseguraCuenta.
    escribeLineas(N, cabecera, fn.fecLim, lineas);

    if (p.manual) {
        // Due dates keep their Codigo in the new year, so one that is already there is skipped.
        // The test reads column 0 of a SELECT *, which has to be Codigo.
        QSet<qint64> vtoN;
        for (const auto &r : N.select(QStringLiteral("SELECT Codigo FROM ConVto")).rows)
            vtoN.insert(r.value(0).toLongLong());
        insertaFilas(N, QStringLiteral("ConVto"), vencimientos, {}, [&](int f) {
            return !vtoN.contains(vencimientos.rows[f].value(0).toLongLong());
        });
        // Each predefined entry with its lines, under the number the new set gives it; one the
        // set has already (by title, a closing done again) is not carried twice.
        QSet<QString> titulos;
        for (const auto &r : N.select(QStringLiteral("SELECT Titulo FROM AsiPre")).rows)
            titulos.insert(r.value(0).toString());
        const int colCodigo = predefinidos.columnIndex(QStringLiteral("Codigo"));
        const int colTitulo = predefinidos.columnIndex(QStringLiteral("Titulo"));
        const int colAsiPre = predefinidosD.columnIndex(QStringLiteral("AsiPre"));
        std::map<qint64, qint64> nuevos;
        for (int f = 0; f < predefinidos.rows.size(); ++f) {
            const QString titulo = predefinidos.rows[f].value(colTitulo).toString();
            // titulos holds what the new set had before this loop, so two entries of the closed
            // year that share a title both go on.
            if (titulos.contains(titulo))
                continue;
            // Inserted one at a time to learn the key each one receives; nuevos maps the old
            // Codigo to the new one for the lines that follow.
            insertaFilas(N, QStringLiteral("AsiPre"), predefinidos, {QStringLiteral("Codigo")},
                         [f](int g) { return g == f; });
            nuevos[predefinidos.rows[f].value(colCodigo).toLongLong()] = N.lastInsertId();
        }
        insertaFilas(
            N, QStringLiteral("AsiPreD"), predefinidosD, {QStringLiteral("Codigo")},
            [&](int f) {
                // Lines whose entry was not carried have no key in nuevos and are left behind with
                // it.
                return nuevos.count(predefinidosD.rows[f].value(colAsiPre).toLongLong());
            },
            [&](int f, QVariantList &v) {
                // AsiPre is the first column after Codigo, which is left out.
                const qint64 viejo = predefinidosD.rows[f].value(colAsiPre).toLongLong();
                // k follows valores, which lacks Codigo, while i follows the query: with Codigo at
                // 0 and AsiPre at 1, the value to replace is v[0].
                int k = 0;
                for (int i = 0; i < predefinidosD.columns.size(); ++i) {
                    if (predefinidosD.columns[i].name.compare(QStringLiteral("Codigo"),
                                                              Qt::CaseInsensitive) == 0)
                        continue;
                    if (i == colAsiPre)
                        v[k] = nuevos[viejo];
                    ++k;
                }
            });
    }
    paso(QStringLiteral("fin"), p.base + 3, p.maximo, QStringLiteral("Ejercicio ") + nombre);
}

void TCierreEjercicio::Invierte(int anio)
{
    const std::vector<bool> tipos = tiposDe(m_seg, anio);
    std::vector<std::unique_ptr<db::Database>> vistas;
    // Only the year's own sets are opened. The next year keeps its opening entry until a new
    // closing writes over it.
    for (bool m : tipos) {
        auto v = std::make_unique<db::Database>(
            QStringLiteral("INVIERTE%1").arg(CodigoEjercicio(anio, m)));
        v->open(UbicacionEjercicio(m_seg.location(), anio, m));
        vistas.push_back(std::move(v));
    }
    db::Transaction tx(m_seg);
    for (size_t i = 0; i < tipos.size(); ++i) {
        db::Database &S = *vistas[i];
        const int codS = CodigoEjercicio(anio, tipos[i]);
        const FilaEmpresa fs = leeEmpresa(m_seg, codS);
        paso(QStringLiteral("invierte"), int(i), int(tipos.size()),
             QStringLiteral("Invertir cierre ") + QString::number(anio));
        // Read under the set's lock: a set that is open (reversed meanwhile elsewhere, or a manual
        // set made after the closing) has no closing to take away, and its 129 stays as it is.
        if (!cerrado(BloqueaEjercicio(S, codS))) {
            if (tipos[i])
                continue;
            // Thrown before the commit, so a manual set reversed in the previous turn of the loop
            // is not kept reversed either.
            throw TRechazoEjercicio(rechazoInversion(codS));
        }
        // Open again first: a closed set's entries take no change, and the unit makes both
        // steps one.
        m_seg.exec(QStringLiteral("UPDATE Empresa SET Sit = 'A', AR = 0, AC = 0 WHERE Codigo = :c"),
                   {{QStringLiteral(":c"), codS}});
        // fs was read before the update above, so it still has the two numbers that the update
        // sets to 0 in the table.
        for (int numero : {fs.ac, fs.ar}) {
            // 0 means that the entry was not written, because there was nothing to bring to zero.
            if (numero <= 0)
                continue;
            // Tipo is asked for as well as the number, so an entry of another type that bears the
            // same number is not deleted.
            const db::ResultSet rs =
                S.select(QStringLiteral("SELECT Codigo FROM Asi WHERE Asiento = :n AND Tipo = 'C'"),
                         {{QStringLiteral(":n"), numero}});
            for (const auto &r : rs.rows) {
                const qint64 c = r.value(0).toLongLong();
                // The lines go before their header, and their amounts come off the monthly totals,
                // which gives each account back the balance it had before the closing.
                borraLineas(S, c);
                S.exec(QStringLiteral("DELETE FROM Asi WHERE Codigo = :c"),
                       {{QStringLiteral(":c"), c}});
            }
        }
        // Sets D1 to D12 and H1 to H12 of 129 to zero outright, whatever the deletions above have
        // left there.
        QStringList ceros;
        for (const char *l : {"D", "H"})
            for (int m = 1; m <= 12; ++m)
                ceros << QStringLiteral("%1%2 = 0").arg(QLatin1String(l)).arg(m);
        S.exec(QStringLiteral("UPDATE Cuenta SET %1 WHERE Cuenta = :c")
                   .arg(ceros.join(QStringLiteral(", "))),
               {{QStringLiteral(":c"), Cuenta129(fs.nivel)}});
    }
    tx.commit();
}
