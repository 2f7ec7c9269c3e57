// Two workstations settling the same receipts and claim payments: the insurer, provider and
// sub-agent settlements each settle an item once, whichever settles first, and reversing a
// settlement turns back only what it settled itself.

#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "settlements/LiqProveedor.h"
#include "settlements/LiqSubagente.h"
#include "settlements/Liquidacion.h"
#include "support/LiquidacionFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kCia = 12;
constexpr int kProveedor = 5;
constexpr int kSub = 7;

// A kind of settlement and how its items look.
struct Clase
{
    const char *nombre;
    std::function<std::unique_ptr<TLiquidacion>(db::Database &)> motor;
    int parte;
    const char *sitRecibo; // the receipt's situation the settlement settles
    const char *sitPago;   // the claim payment's
    const char *td;        // its entry's document type
};

const Clase kClases[] = {
    {"Compania",
     [](db::Database &b) { return std::make_unique<TLiquidacion>(TipoLiqCompania(), b); }, kCia,
     "SitA", "SitA", "SCL"},
    {"Proveedor", [](db::Database &b) { return std::make_unique<TLiqProveedor>(b); }, kProveedor,
     "SitA", "SitA", "SPL"},
    {"Subagente", [](db::Database &b) { return std::make_unique<TLiqSubagente>(b); }, kSub, "SitS",
     "SitS", "SSL"},
};

class DobleLiquidacionTest : public test::LiquidacionFixture
{
protected:
    void SetUp() override
    {
        test::LiquidacionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(kCia, "Aseguradora Norte");
        Proveedor(kProveedor, "Proveedor Uno");
        Subagente(kSub, "Luis Colaborador");
    }

    // Collected receipts 1..n, a cancelled one (n + 1) and a claim payment (1) of the party.
    void items(const Clase &k, int n)
    {
        const bool pro = k.parte == kProveedor;
        const bool sub = k.parte == kSub;
        for (int r = 1; r <= n + 1; ++r) {
            const char *sit = r <= n ? "C" : "A";
            d->inserta("Recibo", {{"Codigo", r},
                                  {"Poliza", 1},
                                  {"Compania", kCia},
                                  {"Proveedor", pro ? kProveedor : 0},
                                  {"SubAgente", sub ? kSub : 0},
                                  {"Tomador", 1},
                                  {"Cobrador", 3},
                                  {"RecCia", QStringLiteral("RC-%1").arg(r)},
                                  {"Total", 100.0},
                                  {"PorA", 10.0},
                                  {"ComA", 10.0},
                                  {"PorS", 5.0},
                                  {"ComS", 5.0},
                                  {"SitA", sit},
                                  {"SitS", sit},
                                  {"FSitA", QDate(2025, 2, 1)},
                                  {"FSitS", QDate(2025, 2, 1)},
                                  {"Anticipo", 0.0},
                                  {"Entrega", 0.0}});
        }
        d->inserta("Siniestr", {{"Codigo", 1},
                                {"Compania", kCia},
                                {"Proveedor", pro ? kProveedor : 0},
                                {"SubAgente", sub ? kSub : 0},
                                {"Poliza", 1},
                                {"Tomador", 1},
                                {"SinCia", "S-1"}});
        d->inserta("SinPag", {{"Codigo", 1},
                              {"Siniestro", 1},
                              {"Concepto", "Reparación"},
                              {"Importe", 30.0},
                              {"Recobrar", true},
                              {"Abonar", true},
                              {"SitA", "P"},
                              {"SitS", "P"},
                              {"FecA", QDate(2025, 2, 10)},
                              {"FecS", QDate(2025, 2, 10)}});
    }

    // A settlement of the party built over every item.
    int construida(TLiquidacion &liq, const Clase &k)
    {
        const int l = liq.Crea(k.parte, Fecha(3, 1));
        liq.Prel(l, {});
        liq.CalculaLiquidacion(l);
        return l;
    }

    void vacia(const QStringList &tablas)
    {
        for (const QString &t : tablas)
            app().Base().exec(QStringLiteral("DELETE FROM %1").arg(t));
    }

    QString sit(const Clase &k, const char *tabla, int codigo)
    {
        return d
            ->lee(QString::fromLatin1(tabla), codigo,
                  QString::fromLatin1(tabla) == "Recibo" ? k.sitRecibo : k.sitPago)
            .toString();
    }
};

TEST_P(DobleLiquidacionTest, TwoWorkstationsSettleTheSameItemsOnce)
{
    constexpr int kRecibos = 40;
    for (const Clase &k : kClases) {
        SCOPED_TRACE(k.nombre);
        vacia({"Recibo", "SinPag", "Siniestr"});
        items(k, kRecibos);
        // Both built before either settles, as two users do at their desks.
        auto a = k.motor(app().Base());
        const int la = construida(*a, k);
        const int lb = construida(*a, k);
        ASSERT_EQ(a->Lee(lb).Totales.NC, kRecibos);

        // The other workstation: its own connection and its own posting module. On SQLite a
        // process reaches the data and the books through one connection (a second one here
        // would find the books on the first), so there the other settles through this one.
        const bool pg = GetParam() == db::Dialect::PostgreSQL;
        db::Database otro(QStringLiteral("DBSEG_OTRO_PUESTO"));
        std::unique_ptr<TDCnt> cntOtro;
        if (pg) {
            otro.open(m_env->location());
            otro.setUserName(QStringLiteral("puesto2"));
            cntOtro = std::make_unique<TDCnt>(otro, QStringLiteral("DBGESEMP_OTRO_PUESTO"));
            ASSERT_FALSE(cntOtro->AbreContabilidad());
        }
        TDCnt &cntB = pg ? *cntOtro : cnt();
        auto b = k.motor(pg ? otro : app().Base());

        ASSERT_FALSE(b->Liquida(lb, cntB));
        const int mensajes = Textos().size();
        EXPECT_TRUE(a->Liquida(la, cnt())); // refused, nothing written
        ASSERT_EQ(Textos().size(), mensajes + 1);
        const QString m = Textos().last();
        EXPECT_TRUE(m.startsWith(QStringLiteral("Imposible liquidar."))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("Recibos nº 1, 2, 3, "))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("y 11 más."))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("Pagos de siniestros nº 1."))) << m.toStdString();
        EXPECT_EQ(a->Lee(la).Sit, "P");
        EXPECT_FALSE(a->Lee(la).FeLiq.isValid());
        EXPECT_EQ(CuentaAsientos(k.td, la), 0);
        EXPECT_EQ(CuentaAsientos(k.td, lb), 1);
        EXPECT_FALSE(cnt().ApuntesPendientes());
        for (int r = 1; r <= kRecibos; ++r)
            ASSERT_EQ(sit(k, "Recibo", r), "L") << r;
        EXPECT_EQ(sit(k, "Recibo", kRecibos + 1), "B");
        EXPECT_EQ(sit(k, "SinPag", 1), "L");
        ExpectTodosCuadran();

        // Reversed on the other workstation, the first settles them.
        ASSERT_FALSE(b->Invierte(lb, cntB));
        EXPECT_EQ(sit(k, "Recibo", 1), "C");
        ASSERT_FALSE(a->Liquida(la, cnt()));
        EXPECT_EQ(CuentaAsientos(k.td, la), 1);
        EXPECT_EQ(CuentaAsientos(k.td, lb), 0);
        ExpectTodosCuadran();
        vacia({a->Tipo().Cabecera, a->Tipo().Cobrados, a->Tipo().Anulados, a->Tipo().Siniestros});
    }
}

TEST_P(DobleLiquidacionTest, ReversingTurnsBackOnlyWhatTheSettlementSettled)
{
    // Each kind with the settlement that holds the items settled, then settled and closed.
    for (size_t i = 0; i < 2 * std::size(kClases); ++i) {
        const Clase &k = kClases[i % std::size(kClases)];
        const char *sitPrimera = i < std::size(kClases) ? "T" : "C";
        SCOPED_TRACE(k.nombre + std::string(" ") + sitPrimera);
        vacia({"Recibo", "SinPag", "Siniestr"});
        items(k, 3);
        auto liq = k.motor(app().Base());
        const int primera = construida(*liq, k);
        const int segunda = construida(*liq, k);
        ASSERT_FALSE(liq->Liquida(primera, cnt()));
        app().Base().exec(
            QStringLiteral("UPDATE %1 SET Sit = :s WHERE Codigo = :c").arg(liq->Tipo().Cabecera),
            {{QStringLiteral(":s"), QString::fromLatin1(sitPrimera)},
             {QStringLiteral(":c"), primera}});
        // The second closed over the same items, as data written before settling checked
        // its items may hold.
        app().Base().exec(QStringLiteral("UPDATE %1 SET Sit = 'T', FeLiq = :f WHERE Codigo = :c")
                              .arg(liq->Tipo().Cabecera),
                          {{QStringLiteral(":f"), Fecha(3, 1)}, {QStringLiteral(":c"), segunda}});

        ASSERT_FALSE(liq->Invierte(segunda, cnt()));
        EXPECT_EQ(liq->Lee(segunda).Sit, "P");
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(sit(k, "Recibo", r), "L") << r;
        EXPECT_EQ(sit(k, "Recibo", 4), "B");
        EXPECT_EQ(sit(k, "SinPag", 1), "L");
        EXPECT_EQ(CuentaAsientos(k.td, primera), 1);

        // The second pending again, the first's reversal turns them back.
        ASSERT_FALSE(liq->Invierte(primera, cnt()));
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(sit(k, "Recibo", r), "C") << r;
        EXPECT_EQ(sit(k, "Recibo", 4), "A");
        EXPECT_EQ(sit(k, "SinPag", 1), "P");
        EXPECT_EQ(CuentaAsientos(k.td, primera), 0);
        ExpectTodosCuadran();
        vacia({liq->Tipo().Cabecera, liq->Tipo().Cobrados, liq->Tipo().Anulados,
               liq->Tipo().Siniestros});
    }
}

TEST_P(DobleLiquidacionTest, AFrozenWorkstationsLocksAreNamedAndTheSupervisorFreesThem)
{
    const Clase &k = kClases[0];
    items(k, 3);
    auto liq = k.motor(app().Base());
    const int l = construida(*liq, k);
    // A workstation stopped with a receipt of the settlement open: its connection is alive.
    db::Database congelado(QStringLiteral("DBSEG_PUESTO_CONGELADO"));
    congelado.open(m_env->location());
    congelado.setUserName(QStringLiteral("puesto2"));
    congelado.lockRecord(QStringLiteral("Recibo"), QStringLiteral("2"));
    congelado.lockRecord(QStringLiteral("Cliente"), QStringLiteral("1"));
    // Another workstation, at work: its locks are not the frozen one's.
    db::Database activo(QStringLiteral("DBSEG_PUESTO_ACTIVO"));
    activo.open(m_env->location());
    activo.setUserName(QStringLiteral("puesto3"));
    activo.lockRecord(QStringLiteral("Cliente"), QStringLiteral("2"));

    std::exception_ptr error;
    try {
        liq->Liquida(l, cnt());
    } catch (const db::RecordLocked &) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(MensajeExcepcion(error), QStringLiteral("Recibo nº 2 bloqueado por: puesto2"));
    app().Base().clearStaleLocks(); // alive: kept
    EXPECT_THROW(app().Base().lockRecord(QStringLiteral("Recibo"), QStringLiteral("2")),
                 db::RecordLocked);

    // Only the supervisor is offered to free them, and only what he confirms goes.
    app().Base().exec(QStringLiteral("DELETE FROM Usuario"));
    app().Base().exec(QStringLiteral("INSERT INTO Usuario (Codigo, Nombre) VALUES (1, "
                                     "'Supervisor'), (2, 'Luis')"));
    UsuarioActual = 2;
    mensajes.clear();
    TrataExcepcion(error);
    EXPECT_EQ(mensajes.size(), 1u); // the message, no question
    UsuarioActual = 1;
    mensajes.clear();
    respuestas = {ui::Ok, ui::No};
    TrataExcepcion(error);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_TRUE(mensajes[1].text.startsWith(
        QStringLiteral("¿Liberar los registros bloqueados por puesto2?")));
    EXPECT_THROW(app().Base().lockRecord(QStringLiteral("Recibo"), QStringLiteral("2")),
                 db::RecordLocked);
    respuestas = {ui::Ok, ui::Yes};
    TrataExcepcion(error);
    UsuarioActual = 0;
    EXPECT_NO_THROW(app().Base().lockRecord(QStringLiteral("Cliente"), QStringLiteral("1")));
    app().Base().unlockRecord(QStringLiteral("Cliente"), QStringLiteral("1"));
    EXPECT_THROW(app().Base().lockRecord(QStringLiteral("Cliente"), QStringLiteral("2")),
                 db::RecordLocked);
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(sit(k, "Recibo", 2), "L");
}

TRAMONTA_APP_TEST_SUITE(DobleLiquidacionTest);

} // namespace
