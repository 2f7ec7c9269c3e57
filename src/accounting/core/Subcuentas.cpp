/*
 * Completes and looks up sub-account codes, keeps the monthly debit and credit totals stored in
 * each account's row, and holds small calculations for the accounting windows. The totals are
 * columns D1 to D12 and H1 to H12 of Cuenta, and must change together with the entry lines they
 * add up. Both public routes to them first check that the year is open, then share one private
 * UPDATE. Whole entries are grouped by account and month beforehand, while replacing a sub-account
 * is left to TrasladaLineas.
 */
#include "accounting/core/Subcuentas.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"

#include <QLocale>
#include <QStandardPaths>
#include <map>

int NivelSubcuentas()
{
    // The level is the full length of a sub-account code: 8 stays 8, 14 is cut to 12, and 0 or
    // less means the default of 10.
    return DatosEjercicio.Nivel > 0 ? qMin(DatosEjercicio.Nivel, 12) : 10;
}

QString ExpandeGuion(const QString &texto, int largo)
{
    const int guion = texto.indexOf(QLatin1Char('-'));
    if (guion < 0)
        return texto;
    // One is added because the dash itself is replaced: "430-7" at length 10 needs 10 + 1 - 5 = 6
    // zeros and gives "4300000007". A text already too long gets no zeros and only loses its dash.
    const int ceros = qMax(0, largo + 1 - int(texto.size()));
    QString r = texto;
    r.replace(guion, 1, QString(ceros, QLatin1Char('0')));
    return r;
}

QString CompletaSubcuenta(const QString &texto, int nivel)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || nivel <= 0)
        return t;
    if (t.contains(QLatin1Char('-')))
        return ExpandeGuion(t, nivel);
    // Pads up to the first sub-account of the group: "430" at level 10 takes six zeros and a final
    // 1, giving "4300000001". A code of full length or longer is returned unchanged.
    if (t.size() < nivel)
        return t + QString(nivel - t.size() - 1, QLatin1Char('0')) + QLatin1Char('1');
    return t;
}

bool ExisteCuenta(db::Database &libros, const QString &cuenta, bool soloSubcuentas)
{
    if (cuenta.isEmpty())
        return false;
    return libros
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Cuenta WHERE Cuenta = :c") +
                           (soloSubcuentas ? QStringLiteral(" AND Aux = 1") : QString()),
                       {{QStringLiteral(":c"), cuenta}})
               .toInt() > 0;
}

QString TituloCuenta(db::Database &libros, const QString &cuenta)
{
    if (cuenta.isEmpty())
        return {};
    return libros
        .scalar(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = :c"),
                {{QStringLiteral(":c"), cuenta}})
        .toString();
}

QString CodigoNuevaSubcuenta(db::Database &libros, const QString &texto, int nivel)
{
    const QString codigo = CompletaSubcuenta(texto, nivel);
    // A free code is the answer as it stands; the search for the next number is only for one
    // already taken.
    if (codigo.isEmpty() || !ExisteCuenta(libros, codigo))
        return codigo;
    // The highest sub-account between the first four characters and those read as a number
    // plus one, compared as text.
    const QString desde = codigo.left(4);
    // For "4300000001" the range is "4300" to "4301". As text, "4300000012" falls inside and
    // "4301000001" after it, so the proposal is 4300000013.
    const QString hasta = QString::number(desde.toLongLong() + 1);
    const QVariant ultima = libros.scalar(
        QStringLiteral("SELECT MAX(Cuenta) FROM Cuenta WHERE Aux = 1 AND Cuenta >= :a "
                       "AND Cuenta <= :b"),
        {{QStringLiteral(":a"), desde}, {QStringLiteral(":b"), hasta}});
    if (ultima.isNull() || ultima.toString().isEmpty())
        return codigo;
    bool ok = false;
    const qlonglong n = ultima.toString().toLongLong(&ok);
    // A highest code that is not a plain number has no successor, and the completed code is
    // returned even though it exists.
    return ok ? QString::number(n + 1) : codigo;
}

Meses SaldosMensuales(const Meses &debe, const Meses &haber, bool acumulado)
{
    Meses s;
    for (int m = 0; m < 12; ++m)
        s[m] = debe[m] - haber[m];
    // A month without a balance of its own stays at zero instead of repeating the running one:
    // 100, 0 and -30 become 100, 0 and 70.
    if (acumulado) {
        Money r = s[0];
        for (int m = 1; m < 12; ++m) {
            r += s[m];
            if (s[m] != Money())
                s[m] = r;
        }
    }
    return s;
}

namespace {

int sumaSaldoMes(db::Database &libros, const QString &cuenta, const QDate &fecha, Money d, Money h,
                 int signo)
{
    // The month picks the columns to update, so a line without a valid date has no total to go to.
    if (!fecha.isValid())
        throw db::Error(QStringLiteral("Apunte sin fecha en la cuenta %1.").arg(cuenta));
    // Only the sign of signo counts: below zero the amounts are taken off, otherwise they are
    // added.
    if (signo < 0) {
        d = -d;
        h = -h;
    }
    // A date in March changes D3 and H3. COALESCE lets a null total start from zero, since null
    // plus an amount would stay null. The result is the number of rows changed, 0 when the account
    // does not exist.
    return libros.exec(
        QStringLiteral("UPDATE Cuenta SET D%1 = ROUND(CAST(COALESCE(D%1, 0) + :d AS NUMERIC), 4), "
                       "H%1 = ROUND(CAST(COALESCE(H%1, 0) + :h AS NUMERIC), 4) "
                       "WHERE Cuenta = :c")
            .arg(fecha.month()),
        {{QStringLiteral(":d"), d.toDouble()},
         {QStringLiteral(":h"), h.toDouble()},
         {QStringLiteral(":c"), cuenta}});
}

} // namespace

int SumaSaldoMes(db::Database &libros, const QString &cuenta, const QDate &fecha, Money d, Money h,
                 int signo)
{
    CompruebaEjercicioAbierto(libros);
    return sumaSaldoMes(libros, cuenta, fecha, d, h, signo);
}

namespace {

// Amounts of lines by account and month, to change each total once.
struct Suma
{
    Money d, h;
    // Any date of the group will do, as only its month is used.
    QDate fecha;
};
using Sumas = std::map<std::pair<QString, int>, Suma>;

void sumaFilas(const db::ResultSet &rs, Sumas &sumas)
{
    // Columns are read by position, so the query must return Cuenta, Fecha, D and H in that order.
    // Rows without a valid date are passed over and add to no total.
    for (const auto &fila : rs.rows) {
        const QDate fecha = fila.value(1).toDate();
        if (!fecha.isValid())
            continue;
        Suma &s = sumas[{fila.value(0).toString(), fecha.month()}];
        s.fecha = fecha;
        s.d += Money::fromDouble(fila.value(2).toDouble());
        s.h += Money::fromDouble(fila.value(3).toDouble());
    }
}

void aplicaSumas(db::Database &libros, const Sumas &sumas, int signo)
{
    // Adding to a missing account throws, as its amounts would be lost; taking off from one is
    // allowed, since there is no total left to correct.
    for (const auto &[clave, s] : sumas)
        if (sumaSaldoMes(libros, clave.first, s.fecha, s.d, s.h, signo) == 0 && signo > 0)
            throw db::Error(QStringLiteral("Subcuenta ") + clave.first +
                            QStringLiteral(" no existe."));
}

} // namespace

void SaldosLineasAsiento(db::Database &libros, qint64 cabecera, int signo)
{
    CompruebaEjercicioAbierto(libros);
    Sumas sumas;
    // Works on the lines as they are stored now. To take an entry off, call it with a negative
    // signo before its lines are changed or deleted.
    sumaFilas(libros.select(QStringLiteral("SELECT Cuenta, Fecha, D, H FROM Asiento "
                                           "WHERE Asiento = :a"),
                            {{QStringLiteral(":a"), cabecera}}),
              sumas);
    aplicaSumas(libros, sumas, signo);
}

int SustituyeSubcuenta(db::Database &libros, const QString &origen, const QString &destino)
{
    const int codigo = CodigoEjercicioDe(libros.location());
    return TrasladaLineas(libros, codigo, RechazoCambiarCuentas(codigo),
                          [&](TTrasladoLineas &t) { t.Mueve(origen, destino); });
}

Money EvaluaFormula(const QString &formula, const std::function<Money(int linea)> &linea)
{
    // Evaluates strictly from left to right, without operator precedence: "2+3*4" gives 20, not
    // 14.
    const QString texto = formula.trimmed();
    auto operando = [&](const QString &t) -> Money {
        const QString o = t.trimmed();
        bool ok = false;
        // Spanish format, with a decimal comma: "1,5" is one and a half. Numbers are tried before
        // references.
        const double v = QLocale(QLocale::Spanish, QLocale::Spain).toDouble(o, &ok);
        if (ok)
            return Money::fromDouble(v);
        // A reference: one character and a line number.
        if (o.size() >= 2) {
            const int n = o.mid(1).toInt(&ok);
            if (ok)
                return linea ? linea(n) : Money();
        }
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido").arg(o));
    };
    Money valor;
    QChar op;
    int inicio = 0;
    bool primero = true;
    // Runs one step past the end so that the last operand is applied too. An empty formula or a
    // leading sign leaves an empty operand, which throws.
    for (int i = 0; i <= texto.size(); ++i) {
        const bool fin = i == texto.size();
        const QChar c = fin ? QChar() : texto.at(i);
        if (!fin && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('*') &&
            c != QLatin1Char('/'))
            continue;
        const Money v = operando(texto.mid(inicio, i - inicio));
        if (primero)
            valor = v;
        else if (op == QLatin1Char('+'))
            valor += v;
        else if (op == QLatin1Char('-'))
            valor -= v;
        else if (op == QLatin1Char('*'))
            valor = valor * v.toDouble();
        else if (v == Money())
            throw db::Error(QStringLiteral("División por cero en la fórmula %1").arg(texto));
        else
            valor = valor / v.toDouble();
        primero = false;
        // The operator just found waits for the operand on its right, which the next pass applies
        // to valor.
        op = c;
        inicio = i + 1;
    }
    return valor;
}

TOpcionesSubCuenta LeeOpcionesSubCuenta(const QString &archivo)
{
    const QString ruta =
        archivo.isEmpty()
            ? sys::joinPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                            QStringLiteral("Tramonta/registro.ini"))
            : archivo;
    const sys::IniFile ini(ruta);
    const QString seccion = QString::fromLatin1(kClaveSubCuenta);
    auto entero = [&](const char *clave) {
        bool ok = false;
        const int v = ini.readString(seccion, QString::fromLatin1(clave)).trimmed().toInt(&ok);
        // Text that is not a whole number counts as 0.
        return ok ? v : 0;
    };
    return {entero("Orden"), entero("Poblacion")};
}

void SumaPorClase(db::Dataset &ds, const QString &importe, const QString &clase,
                  const QString &valor, Money *con, Money *sin)
{
    // a gathers the rows whose clase equals valor, b the rest. Both stay zero when the dataset is
    // closed.
    Money a, b;
    if (ds.Active()) {
        const db::Field &imp = ds.FieldByName(importe);
        const db::Field &cl = ds.FieldByName(clase);
        // The dataset loads its rows in parts; without this loop the totals would cover only those
        // fetched so far.
        while (ds.CanFetchMore(true))
            ds.FetchMore(true);
        for (int i = 0; i < ds.DisplayRowCount(); ++i) {
            // Each row is converted before it is added, so any rounding falls on the single
            // amounts and not on their total; the sums go back to euros at the end.
            const Money m = EurosAMoneda(Money::fromDouble(ds.ValueAt(i, imp).toDouble()));
            (ds.ValueAt(i, cl).toString() == valor ? a : b) += m;
        }
    }
    *con = MonedaAEuros(a);
    *sin = MonedaAEuros(b);
}
