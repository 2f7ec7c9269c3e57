/*
 * Sets up a working set of books for the year kAnio on top of AppTest, and gives accounting tests
 * helpers to add records and read back what was posted. SetUp opens that year through m_dbemp and
 * sets the global DCnt to the object in m_cnt. The helpers write through app().Base() or dbemp(),
 * while the checks read through connections of their own, one per year, which Libros opens on
 * first use and m_lectores holds until TearDown. Account names, VAT rate and current user are
 * program globals, so some helpers change those and not the database.
 */
#include "ContabilidadFixture.h"
#include "Plantillas.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/PlanContable.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"

#include <QMap>

namespace test {

ContabilidadFixture::ContabilidadFixture() = default;
ContabilidadFixture::~ContabilidadFixture() = default;

// The chart is loaded only where its table is empty, so a data directory that already brings it
// skips the load.
void ContabilidadFixture::SetUp()
{
    // The chart and the working year come with the data directory's template.
    UsaPlantilla(QStringLiteral("contabilidad"));
    // The base makes the data directory, so the template has to be named before this call.
    AppTest::SetUp();
    // A skip or a fatal failure in the base returns only from its own SetUp. Without this test the
    // code below would use app() with m_app possibly never made.
    if (IsSkipped() || HasFatalFailure())
        return;
    NombreTitular = QStringLiteral("Correduría Prueba S.L.");
    NifMediador = QStringLiteral("B12345678");
    // The chart of the sets the tests create, loaded once into its template.
    for (const PlanContable &p : PlanesContables())
        if (p.idTipo == TipoPlanPorDefecto(kAnio) &&
            app().Base().scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(p.tabla)).toInt() ==
                0)
            CargaPlanContable(app().Base(), p.tabla, p.recurso);
    m_dbemp = std::make_unique<db::Database>(QStringLiteral("DBEMP"));
    ::AbreEjercicio(app().Base(), *m_dbemp, kAnio, false);
    m_cnt = std::make_unique<TDCnt>(app().Base());
    DCnt = m_cnt.get();
    // A true result ends SetUp here, so the template below is saved only from books that opened.
    ASSERT_FALSE(m_cnt->AbreContabilidad());
    GuardaPlantilla(*m_env, QStringLiteral("contabilidad"));
}

// Runs after a skipped or failed SetUp too, as resetting an empty pointer does nothing. The
// readers and m_cnt go before the base's TearDown because they depend on the application's
// database.
void ContabilidadFixture::TearDown()
{
    UsuarioActual = 0;
    MonedaPesetas = false;
    m_lectores.clear();
    m_cnt.reset();
    DCnt = nullptr;
    m_dbemp.reset();
    AppTest::TearDown();
}

// The new year takes the chart type of kAnio, whatever anio is, since that is the chart SetUp
// loaded. A failed assertion returns only from this helper; the calling test goes on unless it
// checks HasFatalFailure().
void ContabilidadFixture::CreaEjercicio(int anio)
{
    ASSERT_TRUE(::CreaEjercicio(app().Base(), anio, TipoPlanPorDefecto(kAnio), false));
}

// A year with no row in Empresa changes nothing and raises no failure here.
void ContabilidadFixture::PonSituacion(int anio, const QString &sit)
{
    app().Base().exec(QStringLiteral("UPDATE Empresa SET Sit = :s WHERE Codigo = :c"),
                      {{QStringLiteral(":s"), sit}, {QStringLiteral(":c"), anio}});
}

// Telefono1 differs from the three social numbers, so a value read from the wrong column shows up
// in a comparison.
void ContabilidadFixture::Compania(int codigo, const QString &nombre, const QString &cif)
{
    app().Base().exec(
        QStringLiteral("INSERT INTO Compania (Codigo, Compania, Cif, ViaSocial, DirSocial, "
                       "PosSocial, PobSocial, PrvSocial, Tlf1Social, Tlf2Social, FaxSocial, "
                       "Telefono1) VALUES (:c, :n, :cif, 'CL', 'Mayor 1', '28001', 7, 28, "
                       "'910000001', '910000002', '910000003', '999999999')"),
        {{QStringLiteral(":c"), codigo},
         {QStringLiteral(":n"), nombre},
         {QStringLiteral(":cif"), cif}});
}

// An empty persona is stored as NULL, not as an empty string.
void ContabilidadFixture::Proveedor(int codigo, const QString &nombre, const QString &persona)
{
    app().Base().exec(
        QStringLiteral("INSERT INTO Proveedo (Codigo, Proveedor, Nif, Via, Direccion, Postal, "
                       "Poblacion, Provincia, Telefono1, Telefono2, Fax, Persona) VALUES (:c, :n, "
                       "'B22222222', 'AV', 'Diagonal 2', '08001', 8, 8, '930000001', "
                       "'930000002', '930000003', :p)"),
        {{QStringLiteral(":c"), codigo},
         {QStringLiteral(":n"), nombre},
         {QStringLiteral(":p"), persona.isEmpty() ? QVariant() : QVariant(persona)}});
}

// Treats an empty persona as Proveedor does. Its address, postcode and province differ from those
// of Compania and Proveedor, so a mix-up between the three is visible.
void ContabilidadFixture::Subagente(int codigo, const QString &nombre, const QString &persona)
{
    app().Base().exec(
        QStringLiteral("INSERT INTO Subagent (Codigo, Subagente, Nif, Via, Direccion, Postal, "
                       "Poblacion, Provincia, Telefono, Fax, Persona) VALUES (:c, :n, "
                       "'12345678Z', 'PZ', 'Sol 3', '41001', 41, 41, '950000001', '950000003', "
                       ":p)"),
        {{QStringLiteral(":c"), codigo},
         {QStringLiteral(":n"), nombre},
         {QStringLiteral(":p"), persona.isEmpty() ? QVariant() : QVariant(persona)}});
}

db::Database &ContabilidadFixture::Libros(int anio)
{
    auto &l = m_lectores[anio];
    // An empty slot means the year has not been read yet. The year is part of the connection's
    // name, so readers of two years do not clash.
    if (!l) {
        l = std::make_unique<db::Database>(QStringLiteral("LECTOR%1").arg(anio));
        db::Location loc = UbicacionEjercicio(app().Base().location(), anio, false);
        loc.shared = false;
        l->open(loc);
    }
    return *l;
}

// Answers nullopt when no header has that TD and ND. With several, the one of lowest Codigo is
// taken; CuentaAsientos tells whether there was more than one.
std::optional<ContabilidadFixture::Asiento_> ContabilidadFixture::Asiento(const QString &td, int nd,
                                                                          int anio)
{
    db::Database &b = Libros(anio);
    const db::ResultSet cab =
        b.select(QStringLiteral("SELECT Codigo, Asiento, Tipo, Titulo, Fecha FROM Asi "
                                "WHERE TD = :td AND ND = :nd ORDER BY Codigo"),
                 {{QStringLiteral(":td"), td}, {QStringLiteral(":nd"), nd}});
    if (cab.rows.isEmpty())
        return std::nullopt;
    Asiento_ a;
    const auto &f = cab.rows.first();
    a.codigo = f[0].toLongLong();
    a.numero = f[1].toInt();
    a.tipo = f[2].toString();
    a.titulo = f[3].toString();
    a.fecha = f[4].toDate();
    // Lines hang from the header's Codigo, not from its entry number: the column Asiento is the
    // number in Asi but the header's key in the table Asiento.
    const db::ResultSet lin =
        b.select(QStringLiteral("SELECT Codigo, Fecha, Cuenta, Concepto, Doc, D, H FROM Asiento "
                                "WHERE Asiento = :a ORDER BY Codigo"),
                 {{QStringLiteral(":a"), a.codigo}});
    for (const auto &r : lin.rows)
        a.lineas.push_back({r[0].toLongLong(), r[1].toDate(), r[2].toString(), r[3].toString(),
                            r[4].toString(), Money::fromDouble(r[5].toDouble()),
                            Money::fromDouble(r[6].toDouble())});
    return a;
}

int ContabilidadFixture::CuentaAsientos(const QString &td, int nd, int anio)
{
    return Libros(anio)
        .scalar(QStringLiteral("SELECT Count(*) FROM Asi WHERE TD = :td AND ND = :nd"),
                {{QStringLiteral(":td"), td}, {QStringLiteral(":nd"), nd}})
        .toInt();
}

int ContabilidadFixture::Cabeceras(int anio)
{
    return Libros(anio).scalar(QStringLiteral("SELECT Count(*) FROM Asi")).toInt();
}

int ContabilidadFixture::Lineas(int anio)
{
    return Libros(anio).scalar(QStringLiteral("SELECT Count(*) FROM Asiento")).toInt();
}

// Reads the monthly total stored in the account, not a sum of its lines: mes 3 reads column D3.
// ExpectTodosCuadran checks that the two agree.
Money ContabilidadFixture::Debe(const QString &cuenta, int mes, int anio)
{
    return Money::fromDouble(CampoCuenta(cuenta, QStringLiteral("D%1").arg(mes), anio).toDouble());
}

Money ContabilidadFixture::Haber(const QString &cuenta, int mes, int anio)
{
    return Money::fromDouble(CampoCuenta(cuenta, QStringLiteral("H%1").arg(mes), anio).toDouble());
}

bool ContabilidadFixture::ExisteCuenta(const QString &cuenta, int anio)
{
    return Libros(anio)
               .scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                       {{QStringLiteral(":c"), cuenta}})
               .toInt() > 0;
}

// campo is pasted into the statement because a column name cannot be a bound parameter, so it must
// be a valid column of Cuenta.
QVariant ContabilidadFixture::CampoCuenta(const QString &cuenta, const QString &campo, int anio)
{
    return Libros(anio).scalar(QStringLiteral("SELECT %1 FROM Cuenta WHERE Cuenta = :c").arg(campo),
                               {{QStringLiteral(":c"), cuenta}});
}

// Uses EXPECT throughout, so one run reports every mismatch instead of stopping at the first.
void ContabilidadFixture::ExpectTodosCuadran(int anio)
{
    db::Database &b = Libros(anio);
    // Entries.
    const db::ResultSet lin =
        b.select(QStringLiteral("SELECT a.Asiento, a.Cuenta, a.Fecha, a.D, a.H FROM Asiento a"));
    QMap<qint64, Money> debe, haber;
    // Account, then month number, to the sums of debit and credit. The year of the line's date
    // plays no part.
    QMap<QString, QMap<int, std::pair<Money, Money>>> porCuenta;
    for (const auto &r : lin.rows) {
        const Money d = Money::fromDouble(r[3].toDouble()), h = Money::fromDouble(r[4].toDouble());
        debe[r[0].toLongLong()] += d;
        haber[r[0].toLongLong()] += h;
        auto &m = porCuenta[r[1].toString()][r[2].toDate().month()];
        m.first += d;
        m.second += h;
    }
    // Both maps gain a key for each line, even when one side is zero, so walking debe alone
    // reaches every entry.
    for (auto it = debe.cbegin(); it != debe.cend(); ++it)
        EXPECT_EQ(it.value(), haber.value(it.key()))
            << "asiento " << it.key() << " no cuadra: " << it.value().toString().toStdString()
            << " / " << haber.value(it.key()).toString().toStdString();
    // Every header has lines.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT Count(*) FROM Asi WHERE Codigo NOT IN "
                                      "(SELECT Asiento FROM Asiento)"))
                  .toInt(),
              0)
        << "cabeceras sin líneas";
    // Monthly totals.
    QStringList cols;
    for (int m = 1; m <= 12; ++m)
        cols << QStringLiteral("D%1").arg(m) << QStringLiteral("H%1").arg(m);
    const db::ResultSet cta = b.select(
        QStringLiteral("SELECT Cuenta, %1 FROM Cuenta").arg(cols.join(QStringLiteral(", "))));
    for (const auto &r : cta.rows) {
        const QString cuenta = r[0].toString();
        for (int m = 1; m <= 12; ++m) {
            // An account or month without lines yields a default pair, so stored totals are also
            // checked where nothing was posted.
            const auto esperado = porCuenta.value(cuenta).value(m);
            // Columns follow Cuenta in the order D1, H1, D2, H2: for month 3 the debit is at index
            // 5 and the credit at 6.
            EXPECT_EQ(Money::fromDouble(r[2 * m - 1].toDouble()), esperado.first)
                << cuenta.toStdString() << " D" << m;
            EXPECT_EQ(Money::fromDouble(r[2 * m].toDouble()), esperado.second)
                << cuenta.toStdString() << " H" << m;
        }
    }
}

QStringList ContabilidadFixture::Textos() const
{
    QStringList t;
    for (const auto &m : mensajes)
        t << m.text;
    return t;
}

// Replaces any account of that number in the working year, dropping its stored totals with the
// row, so call it before posting to the account.
void ContabilidadFixture::Subcuenta(const QString &cuenta, const QString &titulo)
{
    dbemp().exec(QStringLiteral("DELETE FROM Cuenta WHERE Cuenta = :c"),
                 {{QStringLiteral(":c"), cuenta}});
    dbemp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, 1)"),
                 {{QStringLiteral(":c"), cuenta},
                  {QStringLiteral(":t"),
                   titulo.isEmpty() ? QStringLiteral("Subcuenta ") + cuenta : titulo}});
}

// Only names the accounts in the program's settings; a test that needs their rows in Cuenta has to
// create them, with Subcuenta for instance.
void ContabilidadFixture::AjustesFacturas()
{
    CuentaTesBan = QStringLiteral("5720000001");
    CuentaVenta = QStringLiteral("7000000001");
    CuentaCompra = QStringLiteral("6000000001");
    Iva = 21;
    MonedaPesetas = false;
}

// Emptying Usuario first frees codes 1 and 2. The user is switched by setting the global, with no
// login; TearDown puts it back to 0.
void ContabilidadFixture::TrabajaLuis()
{
    app().Base().exec(QStringLiteral("DELETE FROM Usuario"));
    app().Base().exec(
        QStringLiteral("INSERT INTO Usuario (Codigo, Nombre) VALUES (1, 'Supervisor')"));
    app().Base().exec(QStringLiteral("INSERT INTO Usuario (Codigo, Nombre) VALUES (2, 'Luis')"));
    UsuarioActual = 2;
}

} // namespace test
