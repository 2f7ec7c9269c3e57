/*
 * Joins the entries (Asi) to their lines (Asiento) and condenses them into totals per sub-account,
 * the extract of one sub-account, or sums by period and cut account code. Grouped amounts are
 * added in SQL as whole ten-thousandths of the working currency and go back to euros when the rows
 * are built. The extract and the period sums end in scratch tables of the private database,
 * created when absent and emptied before each fill. An empty limit in a selection adds no SQL
 * condition.
 */
#include "accounting/books/Mayor.h"

#include "accounting/books/SumaSaldo.h"
#include "core/Moneda.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"

#include <QHash>
#include <QLocale>

namespace {

// The ledger's extract of one sub-account, in display order.
const db::CatalogRegistration regMayExt([] {
    // LlenaMayExt leaves Codigo out of its inserts, so the numbering follows the order of the
    // vector and becomes the display order.
    db::TableDef t;
    t.name = QStringLiteral("MayExt");
    t.scope = db::Scope::Private;
    t.col("Codigo", db::FieldType::AutoInc)
        .col("Asiento", db::FieldType::Integer)
        .col("Tipo", db::FieldType::String, 1)
        .col("Fecha", db::FieldType::Date)
        .col("Concepto", db::FieldType::String, 50)
        .col("D", db::FieldType::Currency)
        .col("H", db::FieldType::Currency)
        .col("S", db::FieldType::Currency)
        .col("Doc", db::FieldType::String, 8)
        .col("TD", db::FieldType::String, 3)
        .col("ND", db::FieldType::Integer);
    t.key({"Codigo"});
    t.index("Fecha", {"Fecha", "Codigo"});
    return t;
});

// The summary journal: debit and credit rows by period and account.
const db::CatalogRegistration regDiaRes([] {
    db::TableDef t;
    t.name = QStringLiteral("DiaRes");
    t.scope = db::Scope::Private;
    t.col("Codigo", db::FieldType::AutoInc)
        .col("Grupo", db::FieldType::Integer)
        .col("DH", db::FieldType::String, 1)
        .col("Cuenta", db::FieldType::String, 12)
        .col("Titulo", db::FieldType::String, 50)
        .col("D", db::FieldType::Currency)
        .col("H", db::FieldType::Currency);
    t.key({"Codigo"});
    t.index("GruCta", {"Grupo", "Cuenta"});
    // GruCta puts the D and H rows of an account side by side; with DH before the account, the D
    // rows of a period come first and its H rows after them.
    t.index("GruDHCta", {"Grupo", "DH", "Cuenta"});
    return t;
});

// The value must come from ImporteMonedaSql, whose unit is the ten-thousandth: 1234500 is 123.45.
// A NULL sum reads as 0.
Money monedaSql(const QVariant &v)
{
    return Money::fromRaw(v.toLongLong());
}

// Rows written in statements of a few hundred rows each.
void insertaFilas(db::Database &base, const QString &tabla, const QStringList &columnas,
                  const std::vector<QVariantList> &filas)
{
    // 450 rows make three statements, of 200, 200 and 50; with no rows nothing is executed. The
    // parameters have no names, so each row must hold one value per column, in the order of
    // columnas.
    const int porSentencia = 200;
    const QString uno = QLatin1Char('(') +
                        QStringList(columnas.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    for (size_t i = 0; i < filas.size(); i += porSentencia) {
        const size_t fin = std::min(filas.size(), i + porSentencia);
        QStringList valores;
        db::Params p;
        for (size_t k = i; k < fin; ++k) {
            valores << uno;
            for (const QVariant &v : filas[k])
                p.append({QString(), v});
        }
        base.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                      .arg(tabla, columnas.join(QLatin1Char(',')), valores.join(QLatin1Char(','))),
                  p);
    }
}

QVariant dinero(Money m)
{
    return QVariant::fromValue(m);
}

QVariant texto(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

db::Database &BasePrivada()
{
    db::Database *tmp = db::Database::byName(QStringLiteral("DBTMP"));
    if (!tmp)
        throw db::Error(QStringLiteral("No hay carpeta privada."));
    return *tmp;
}

// tabla must be registered in the catalog, as MayExt and DiaRes are above, because its definition
// is dereferenced at once. A table that already exists keeps its rows, so the fillers empty it
// themselves.
void AseguraTablaPrivada(db::Database &tmp, const QString &tabla)
{
    if (!tmp.tableExists(tabla))
        tmp.createTable(*db::Catalog::instance().find(tabla));
}

QString TSeleccionMayor::Leyenda() const
{
    QString l;
    if (desde.isValid())
        l += QStringLiteral(" Fecha: ") + desde.toString(QStringLiteral("dd/MM/yyyy"));
    if (hasta.isValid())
        l += QStringLiteral(" - ") + hasta.toString(QStringLiteral("dd/MM/yyyy"));
    if (!cuentaD.isEmpty())
        l += QStringLiteral(" Cuenta: ") + cuentaD;
    if (!cuentaA.isEmpty())
        l += QStringLiteral(" - ") + cuentaA;
    if (acumulado)
        l += QStringLiteral(" saldo acumulado");
    return l;
}

// The join with Cuenta supplies the title and leaves out lines whose account has no row there. The
// selection's kind of balance plays no part: S is the debit less the credit of the whole
// selection.
std::vector<TCuentaMayor> TMayor::Cuentas(const TSeleccionMayor &s) const
{
    QString sql =
        QStringLiteral("SELECT d.Cuenta, c.Titulo, SUM(%1), SUM(%2) FROM Asi a, Asiento "
                       "d, Cuenta c WHERE a.Codigo = d.Asiento AND c.Cuenta = d.Cuenta")
            .arg(ImporteMonedaSql(QStringLiteral("d.D")), ImporteMonedaSql(QStringLiteral("d.H")));
    db::Params p;
    if (s.desde.isValid()) {
        sql += QStringLiteral(" AND a.Fecha >= :fd");
        p.append({QStringLiteral(":fd"), s.desde});
    }
    if (s.hasta.isValid()) {
        sql += QStringLiteral(" AND a.Fecha <= :fh");
        p.append({QStringLiteral(":fh"), s.hasta});
    }
    if (!s.cuentaD.isEmpty()) {
        sql += QStringLiteral(" AND d.Cuenta >= :cd");
        p.append({QStringLiteral(":cd"), s.cuentaD});
    }
    // Codes are compared as text and a code sorts after its own prefix: with the upper limit 431,
    // account 4310001 is left out.
    if (!s.cuentaA.isEmpty()) {
        sql += QStringLiteral(" AND d.Cuenta <= :ca");
        p.append({QStringLiteral(":ca"), s.cuentaA});
    }
    sql += QStringLiteral(" GROUP BY d.Cuenta, c.Titulo ORDER BY d.Cuenta");
    std::vector<TCuentaMayor> r;
    for (const auto &f : m_libros.select(sql, p).rows) {
        // The balance is subtracted in the working currency and converted once, instead of
        // subtracting two amounts already converted.
        const Money d = monedaSql(f.value(2)), h = monedaSql(f.value(3));
        r.push_back({f.value(0).toString(), f.value(1).toString(), MonedaAEuros(d), MonedaAEuros(h),
                     MonedaAEuros(d - h)});
    }
    return r;
}

std::vector<TLineaMayor> TMayor::Extracto(const QString &cuenta, const TSeleccionMayor &s) const
{
    QString sql = QStringLiteral("SELECT a.Asiento, a.Fecha, a.Tipo, d.Concepto, d.D, d.H, d.Doc, "
                                 "a.TD, a.ND FROM Asi a, Asiento d WHERE a.Codigo = d.Asiento "
                                 "AND d.Cuenta = :c");
    db::Params p = {{QStringLiteral(":c"), cuenta}};
    if (s.desde.isValid()) {
        sql += QStringLiteral(" AND a.Fecha >= :fd");
        p.append({QStringLiteral(":fd"), s.desde});
    }
    if (s.hasta.isValid()) {
        sql += QStringLiteral(" AND a.Fecha <= :fh");
        p.append({QStringLiteral(":fh"), s.hasta});
    }
    // The running balance depends on this order; entry number and line code settle it within a
    // day, so the same data give the same balances.
    sql += QStringLiteral(" ORDER BY a.Fecha, a.Asiento, d.Codigo");
    std::vector<TLineaMayor> r;
    Money saldo; // in the working currency; no balance brought forward
    for (const auto &f : m_libros.select(sql, p).rows) {
        TLineaMayor l;
        l.Asiento = f.value(0).toInt();
        l.Fecha = f.value(1).toDate();
        l.Tipo = f.value(2).toString();
        l.Concepto = f.value(3).toString();
        l.D = Money::fromDouble(f.value(4).toDouble());
        l.H = Money::fromDouble(f.value(5).toDouble());
        l.Doc = f.value(6).toString();
        l.TD = f.value(7).toString();
        l.ND = f.value(8).toInt();
        const Money mov = EurosAMoneda(l.D) - EurosAMoneda(l.H);
        // Debit 100, credit 30 and debit 5 give 100, 70, 75 as a running balance, and 100, -30, 5
        // per line.
        saldo = s.acumulado ? saldo + mov : mov;
        l.S = MonedaAEuros(saldo);
        r.push_back(l);
    }
    return r;
}

void TMayor::LlenaMayExt(db::Database &tmp, const std::vector<TLineaMayor> &lineas)
{
    // Values follow the column list given to insertaFilas below; a change in one needs the same
    // change in the other. ND is stored as NULL when the line has no TD, so that its 0 is not read
    // as a number.
    std::vector<QVariantList> filas;
    filas.reserve(lineas.size());
    for (const TLineaMayor &l : lineas)
        filas.push_back({l.Asiento, texto(l.Tipo), l.Fecha, texto(l.Concepto), dinero(l.D),
                         dinero(l.H), dinero(l.S), texto(l.Doc), texto(l.TD),
                         l.TD.isEmpty() ? QVariant() : QVariant(l.ND)});
    AseguraTablaPrivada(tmp, QStringLiteral("MayExt"));
    db::Transaction t(tmp);
    tmp.exec(QStringLiteral("DELETE FROM MayExt"));
    insertaFilas(tmp, QStringLiteral("MayExt"),
                 {QStringLiteral("Asiento"), QStringLiteral("Tipo"), QStringLiteral("Fecha"),
                  QStringLiteral("Concepto"), QStringLiteral("D"), QStringLiteral("H"),
                  QStringLiteral("S"), QStringLiteral("Doc"), QStringLiteral("TD"),
                  QStringLiteral("ND")},
                 filas);
    t.commit();
}

QString NombrePeriodo(int grupo)
{
    if (grupo == 0)
        return QStringLiteral("Apertura");
    if (grupo == 13)
        return QStringLiteral("Regularización");
    if (grupo == 14)
        return QStringLiteral("Cierre");
    // Any other number is brought into the range 1 to 12, so 15 would give the name of December.
    QString m = QLocale(QLocale::Spanish, QLocale::Spain).standaloneMonthName(qBound(1, grupo, 12));
    m[0] = m[0].toUpper();
    return m;
}

// One query gives debit and credit per period and cut code, a second gives the titles, and the
// rows are built in memory before the table is touched. Unlike in the ledger, the dates come from
// the line's own Fecha (d.Fecha), not from the entry's.
int CalculaDiarioResumen(db::Database &libros, db::Database &tmp, const TSeleccionDiaRes &s, int aa,
                         int ar, int ac)
{
    // SUBSTR cuts the code to this length: at level 3, 4300001 and 4300002 both fall under 430.
    const int nivel = qBound(1, s.nivel, 12);
    // The last match wins: closing, then regularisation, then opening, then the month.
    QString sql =
        QStringLiteral("SELECT CASE WHEN a.Asiento = :ac THEN 14 WHEN a.Asiento = :ar THEN 13 "
                       "WHEN a.Asiento = :aa THEN 0 ELSE %1 END AS Grupo, SUBSTR(d.Cuenta, 1, %2) "
                       "AS Cta, SUM(%3), SUM(%4) FROM Asiento d, Asi a WHERE a.Codigo = d.Asiento")
            .arg(db::sql::month(libros.dialect(), QStringLiteral("d.Fecha")))
            .arg(nivel)
            .arg(ImporteMonedaSql(QStringLiteral("d.D")), ImporteMonedaSql(QStringLiteral("d.H")));
    // A number of 0 means there is no such entry; -1 is bound instead, so that an entry numbered 0
    // does not fall into that period.
    db::Params p = {{QStringLiteral(":ac"), ac ? QVariant(ac) : QVariant(-1)},
                    {QStringLiteral(":ar"), ar ? QVariant(ar) : QVariant(-1)},
                    {QStringLiteral(":aa"), aa ? QVariant(aa) : QVariant(-1)}};
    auto cond = [&](const QString &c, const QString &n, const QVariant &v) {
        sql += QStringLiteral(" AND ") + c;
        p.append({n, v});
    };
    if (s.desde.isValid())
        cond(QStringLiteral("d.Fecha >= :fd"), QStringLiteral(":fd"), s.desde);
    if (s.hasta.isValid())
        cond(QStringLiteral("d.Fecha <= :fh"), QStringLiteral(":fh"), s.hasta);
    if (!s.cuentaD.isEmpty())
        cond(QStringLiteral("d.Cuenta >= :cd"), QStringLiteral(":cd"), s.cuentaD);
    if (!s.cuentaA.isEmpty())
        cond(QStringLiteral("d.Cuenta <= :ca"), QStringLiteral(":ca"), s.cuentaA);
    // The limit counts only when both numbers are set, and each column is then compared on its
    // own, not as a combined key.
    if (s.dptD && s.pryD) {
        cond(QStringLiteral("d.Dpto >= :dd"), QStringLiteral(":dd"), s.dptD);
        cond(QStringLiteral("d.Pyt >= :pd"), QStringLiteral(":pd"), s.pryD);
    }
    if (s.dptA && s.pryA) {
        cond(QStringLiteral("d.Dpto <= :da"), QStringLiteral(":da"), s.dptA);
        cond(QStringLiteral("d.Pyt <= :pa"), QStringLiteral(":pa"), s.pryA);
    }
    sql += QStringLiteral(" GROUP BY 1, 2 ORDER BY 1, 2");
    const db::ResultSet sumas = libros.select(sql, p);

    // Only codes up to the level can match a cut code. Titles are trimmed to 50 characters, the
    // width of Titulo in DiaRes.
    QHash<QString, QString> titulos;
    for (const auto &f :
         libros
             .select(QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta WHERE LENGTH(Cuenta) <= :n"),
                     {{QStringLiteral(":n"), nivel}})
             .rows)
        titulos.insert(f.value(0).toString(), f.value(1).toString().left(50));

    std::vector<QVariantList> filas;
    for (const auto &f : sumas.rows) {
        // A line without a date has no month, so its group is NULL and there is no period to put
        // it in.
        if (f.value(0).isNull())
            continue;
        const int grupo = f.value(0).toInt();
        const QString cuenta = f.value(1).toString();
        const QVariant titulo = texto(titulos.value(cuenta));
        const Money d = MonedaAEuros(monedaSql(f.value(2)));
        const Money h = MonedaAEuros(monedaSql(f.value(3)));
        // Debit 100 and credit 40 give two rows, credit 40 alone gives one H row, and an account
        // whose sums are both zero still gets a D row with empty amounts, so it stays in the
        // journal.
        const bool debe = !d.isZero() || h.isZero();
        if (debe)
            filas.push_back({grupo, QStringLiteral("D"), cuenta, titulo,
                             d.isZero() ? QVariant() : dinero(d), QVariant()});
        if (!h.isZero())
            filas.push_back({grupo, QStringLiteral("H"), cuenta, titulo, QVariant(), dinero(h)});
    }
    AseguraTablaPrivada(tmp, QStringLiteral("DiaRes"));
    db::Transaction t(tmp);
    tmp.exec(QStringLiteral("DELETE FROM DiaRes"));
    insertaFilas(tmp, QStringLiteral("DiaRes"),
                 {QStringLiteral("Grupo"), QStringLiteral("DH"), QStringLiteral("Cuenta"),
                  QStringLiteral("Titulo"), QStringLiteral("D"), QStringLiteral("H")},
                 filas);
    t.commit();
    return int(filas.size());
}
