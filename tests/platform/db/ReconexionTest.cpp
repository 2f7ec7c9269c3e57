// The PostgreSQL server goes away under a connected program and comes back (a restart for
// maintenance, a network cut): the program says so in its own words, a unit of work cut in
// the middle leaves nothing behind and is never taken for done, and the next statement once
// the server answers works on a new connection with the session as it was (its settings, its
// prepared statements, its record locks).
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "support/ServidorPostgres.h"

#include <QRandomGenerator>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

using namespace db;

namespace {

const QString kPerdida = QStringLiteral("Se ha perdido la conexión con el servidor de datos.");
const QString kSinRespuesta = QStringLiteral("El servidor de datos todavía no responde.");

class ReconexionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_servidor = new test::ServidorPostgres; }
    static void TearDownTestSuite()
    {
        delete s_servidor;
        s_servidor = nullptr;
    }
    void SetUp() override
    {
        if (!s_servidor->activo())
            GTEST_SKIP() << s_servidor->motivo().toStdString();
        m_esquema = QStringLiteral("r%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                              QLatin1Char('0'));
    }
    test::ServidorPostgres &servidor() { return *s_servidor; }
    Location datos() const { return Location::postgres(s_servidor->conexion(), m_esquema + "d"); }
    Location libros() const
    {
        return Location::postgres(s_servidor->conexion(), m_esquema + "ej2024", {m_esquema + "d"});
    }
    // The server restarted: what was connected finds out at its next statement.
    void reinicia()
    {
        ASSERT_TRUE(servidor().detiene());
        ASSERT_TRUE(servidor().arranca());
    }

    static test::ServidorPostgres *s_servidor;
    QString m_esquema;
};

test::ServidorPostgres *ReconexionTest::s_servidor = nullptr;

// The message a user reads, and what the log keeps beside it.
void esPerdida(const ConnectionLost &e, bool todaviaNo)
{
    EXPECT_TRUE(e.message().startsWith(todaviaNo ? kSinRespuesta : kPerdida))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("no se ha guardado")));
    EXPECT_EQ(e.stillDown(), todaviaNo);
    if (!todaviaNo)
        EXPECT_FALSE(e.detail().isEmpty()); // the server's own words, for the log
}

TEST_F(ReconexionTest, UnaUnidadCortadaNoQuedaAMediasNiSeDaPorHecha)
{
    Database d(QStringLiteral("DBSEG"));
    d.open(datos());
    Database ej(QStringLiteral("DBEMP"));
    ej.open(libros());
    d.exec(QStringLiteral("CREATE TABLE PruebaMov (K INTEGER PRIMARY KEY, V VARCHAR(20))"));
    ej.exec(QStringLiteral("CREATE TABLE PruebaAsi (K INTEGER PRIMARY KEY)"));
    // Cut between two statements of the unit, and at its very commit.
    for (const bool alConfirmar : {false, true}) {
        SCOPED_TRACE(alConfirmar ? "al confirmar" : "entre dos sentencias");
        bool hecha = false;
        try {
            Transaction t(d);
            d.exec(QStringLiteral("INSERT INTO PruebaMov VALUES (1, 'documento')"));
            ej.exec(QStringLiteral("INSERT INTO PruebaAsi VALUES (1)"));
            reinicia();
            if (!alConfirmar)
                d.exec(QStringLiteral("INSERT INTO PruebaMov VALUES (2, 'segundo')"));
            t.commit();
            hecha = true;
        } catch (const ConnectionLost &e) {
            esPerdida(e, false);
        }
        EXPECT_FALSE(hecha);
        EXPECT_FALSE(d.inTransaction());
        // The next statement works, without opening anything again, and finds nothing of the
        // unit: neither its first rows nor, on a new connection, the rest of it alone.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaMov")).toInt(), 0);
        EXPECT_EQ(ej.scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaAsi")).toInt(), 0);
    }
    // A whole unit over the data and the year's books goes through again.
    {
        Transaction t(d);
        d.exec(QStringLiteral("INSERT INTO PruebaMov VALUES (3, 'otro')"));
        ej.exec(QStringLiteral("INSERT INTO PruebaAsi VALUES (3)"));
        t.commit();
    }
    Database otro(QStringLiteral("DBSEG"));
    Location sinSesion = datos();
    sinSesion.shared = false;
    otro.open(sinSesion);
    EXPECT_EQ(otro.scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaMov")).toInt(), 1);
    EXPECT_EQ(
        otro.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.PruebaAsi").arg(m_esquema + "ej2024"))
            .toInt(),
        1);
}

TEST_F(ReconexionTest, MientrasNoRespondeLoDiceYAlVolverSigue)
{
    Database d(QStringLiteral("DBSEG"));
    d.open(datos());
    d.exec(QStringLiteral("CREATE TABLE PruebaMov (K INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(servidor().detiene());
    // Once as the loss, then as a server that still does not answer; never without words.
    for (const bool todaviaNo : {false, true}) {
        try {
            d.scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaMov"));
            ADD_FAILURE() << "sin servidor no debería leer";
        } catch (const ConnectionLost &e) {
            esPerdida(e, todaviaNo);
        }
    }
    ASSERT_TRUE(servidor().arranca());
    EXPECT_EQ(d.exec(QStringLiteral("INSERT INTO PruebaMov VALUES (1)")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaMov")).toInt(), 1);
}

TEST_F(ReconexionTest, LaSesionVuelveConSusAjustesYSusBloqueos)
{
    Database a(QStringLiteral("DBSEG"));
    a.open(datos());
    a.setUserName(QStringLiteral("ANA"));
    a.exec(QStringLiteral("CREATE TABLE PruebaMov (K INTEGER PRIMARY KEY, V VARCHAR(20))"));
    a.exec(QStringLiteral("INSERT INTO PruebaMov VALUES (1, 'uno')"));
    const QString leer = QStringLiteral("SELECT V FROM PruebaMov WHERE K = :k");
    EXPECT_EQ(a.scalar(leer, {{QStringLiteral(":k"), 1}}).toString(), "uno"); // kept prepared
    a.lockRecord(QStringLiteral("Compania"), QStringLiteral("1"));
    a.lockRecord(QStringLiteral("Compania"), QStringLiteral("2"));
    // Another workstation on the same data.
    Database b(QStringLiteral("DBSEG"));
    b.open(datos());
    b.setUserName(QStringLiteral("BEA"));
    reinicia();
    // The other workstation acts first, without a word about the restart (its statement had
    // not run: it runs on a new connection), and takes one of the records: the session that
    // held it looked dead to it.
    b.lockRecord(QStringLiteral("Compania"), QStringLiteral("2"));

    // The first saves its edits as a dataset does, in a unit of work: the edit of record 2
    // cannot be saved, and it is told who has the record; record 1 is still its own.
    {
        Transaction t(a);
        try {
            a.checkRecordLock(QStringLiteral("Compania"), QStringLiteral("2"));
            ADD_FAILURE() << "el bloqueo perdido no se ha dicho";
        } catch (const RecordLockLost &e) {
            EXPECT_EQ(e.user(), "BEA");
            EXPECT_TRUE(e.message().contains(QStringLiteral("BEA")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("no se han guardado")));
        }
        EXPECT_NO_THROW(a.checkRecordLock(QStringLiteral("Compania"), QStringLiteral("1")));
    }
    // The other workstation is kept out of record 1.
    try {
        b.lockRecord(QStringLiteral("Compania"), QStringLiteral("1"));
        ADD_FAILURE() << "el bloqueo no se ha tomado de nuevo";
    } catch (const RecordLocked &e) {
        EXPECT_EQ(e.user(), "ANA");
    }
    // The session's settings and its prepared statements, on the new connection.
    EXPECT_EQ(a.scalar(QStringLiteral("SHOW lock_timeout")).toString(), "10s");
    EXPECT_EQ(a.scalar(QStringLiteral("SHOW jit")).toString(), "off");
    EXPECT_TRUE(
        a.scalar(QStringLiteral("SHOW search_path")).toString().startsWith(m_esquema + "d"));
    EXPECT_EQ(a.scalar(leer, {{QStringLiteral(":k"), 1}}).toString(), "uno");
    // The two sessions of before the restart are gone from the list, the new two are there.
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM tramonta_sesion")).toInt(), 2);
    // Given up and taken again, the lost record is a lock like any other.
    a.unlockRecord(QStringLiteral("Compania"), QStringLiteral("2"));
    EXPECT_THROW(a.lockRecord(QStringLiteral("Compania"), QStringLiteral("2")), RecordLocked);
}

} // namespace
