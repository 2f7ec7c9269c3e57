// Receipt posting: the two invoice entries of a receipt, rewritten in place on every save,
// removed when the insurer collects it or its total is 0.

#include "accounting/core/DCnt.h"
#include "platform/db/Table.h"
#include "support/ContabilidadFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Checks how ContabilizaRecibo turns a receipt into two entries, SRC on the insurer or provider
// side and SRS on the sub-agent or collector side, which meet in account 5615000001. The call
// returns true on failure and leaves a successful posting pending until ConfirmaApuntes keeps it
// or CancelaApuntes drops it. The Contabiliza helper does that pairing, while tests of refusal and
// rollback call ContabilizaRecibo directly. Results are read back as entries, sub-accounts and
// monthly totals. The last test starts a second copy of this program, kills it inside its
// transaction and inspects the database they share.
class DCntReciboTest : public test::ContabilidadFixture
{
protected:
    // The party numbers set here reappear as the last digits of the expected accounts: insurer 12
    // gives 4001000012, provider 3 gives 4002000003, and sub-agents 5 and 9 give 4303000005 and
    // 4303000009. Number 77 must stay unregistered, because a failure test depends on it.
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be tested again here before the parties are written.
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(12, QStringLiteral("Aseguradora Norte"));
        Proveedor(3, QStringLiteral("Correduría Asociada"), QStringLiteral("Marta"));
        Subagente(5, QStringLiteral("Luis Pérez"), QStringLiteral("Luis"));
        Subagente(9, QStringLiteral("Cobros Sur"), QStringLiteral("Ana"));
    }

    // Posts and confirms; false on failure.
    bool Contabiliza(int recibo, int cia, int pro, int sub, int cob, QDate fecha, Money importe,
                     bool cobCia = false, bool cobBan = false)
    {
        // True means failure, the opposite of this helper's own result, hence the inverted returns
        // below. The cancel on this path leaves no posting half open for the next call in the same
        // test.
        if (cnt().ContabilizaRecibo(recibo, cia, pro, sub, cob, fecha, importe, cobCia, cobBan)) {
            cnt().CancelaApuntes();
            return false;
        }
        cnt().ConfirmaApuntes();
        return true;
    }
};

// One row of input with the titles, accounts and account names it must produce. Rows are filled by
// position, so a new field has to be added at the same place in each of them. A provider of 0 puts
// SRC on the insurer's account, and a collector of 0 leaves SRS on the sub-agent's.
struct CasoRecibo
{
    const char *nombre;
    int proveedor, subagente, cobrador;
    double importe;
    bool cobBan;
    const char *tituloSrc, *cuentaSrc, *tituloCuentaSrc;
    const char *tituloSrs, *cuentaSrs, *tituloCuentaSrs;
};

// The amount is debited to 5615000001 and credited to the insurer side in SRC, then debited to the
// sub-agent side and credited to 5615000001 in SRS, so the receipt account nets to zero. A refund
// keeps the same sides with a negative amount: -42.30 is expected in D of the first line and H of
// the second, not swapped.
TEST_P(DCntReciboTest, PostsBothInvoiceEntries)
{
    const CasoRecibo casos[] = {
        {"insurer and sub-agent", 0, 5, 0, 100.00, false, "Fra. Rbo. Compañía", "4001000012",
         "Aseguradora Norte", "Fra. Rbo. Sub/Agente", "4303000005", "Luis Pérez"},
        {"through a provider", 3, 5, 0, 100.00, false, "Fra. Rbo. Proveedor Seg.", "4002000003",
         "Correduría Asociada", "Fra. Rbo. Sub/Agente", "4303000005", "Luis Pérez"},
        {"another collector", 0, 5, 9, 80.25, false, "Fra. Rbo. Compañía", "4001000012",
         "Aseguradora Norte", "Fra. Rbo. Cobrador", "4303000009", "Cobros Sur"},
        {"collector is the sub-agent", 0, 5, 5, 80.25, false, "Fra. Rbo. Compañía", "4001000012",
         "Aseguradora Norte", "Fra. Rbo. Sub/Agente", "4303000005", "Luis Pérez"},
        {"collected by the bank", 0, 5, 0, 55.10, true, "Fra. Rbo. Compañía", "4001000012",
         "Aseguradora Norte", "Fra. Rbo. Sub/Agente - Cobro banco", "4303000005", "Luis Pérez"},
        {"refund", 0, 5, 0, -42.30, false, "Fra. Rbo. Compañía", "4001000012", "Aseguradora Norte",
         "Fra. Rbo. Sub/Agente", "4303000005", "Luis Pérez"},
    };
    // Incremented before use, so the rows post receipts 1001 to 1006. With a number of its own, a
    // row creates new entries instead of rewriting those of the row before.
    int recibo = 1000;
    for (const CasoRecibo &c : casos) {
        SCOPED_TRACE(c.nombre);
        ++recibo;
        const Money importe = Euros(c.importe);
        const QDate fecha = Fecha(3, 15);
        ASSERT_TRUE(Contabiliza(recibo, 12, c.proveedor, c.subagente, c.cobrador, fecha, importe,
                                false, c.cobBan));

        // The result is tested before it is dereferenced, since a missing entry comes back as an
        // empty value.
        const auto src = Asiento(QStringLiteral("SRC"), recibo);
        ASSERT_TRUE(src);
        EXPECT_EQ(src->tipo, QStringLiteral("A"));
        EXPECT_EQ(src->titulo, QString::fromUtf8(c.tituloSrc));
        EXPECT_EQ(src->fecha, fecha);
        ASSERT_EQ(src->lineas.size(), 2u);
        const QString doc = QStringLiteral("SRC%1").arg(recibo);
        EXPECT_EQ(src->lineas[0].cuenta, QStringLiteral("5615000001"));
        EXPECT_EQ(src->lineas[0].d, importe);
        EXPECT_EQ(src->lineas[0].h, Money());
        EXPECT_EQ(src->lineas[1].cuenta, QString::fromUtf8(c.cuentaSrc));
        EXPECT_EQ(src->lineas[1].d, Money());
        EXPECT_EQ(src->lineas[1].h, importe);
        // Both lines repeat the header's title and date, and carry the entry kind joined to the
        // receipt number as their document, for instance SRC1001.
        for (const auto &l : src->lineas) {
            EXPECT_EQ(l.concepto, src->titulo);
            EXPECT_EQ(l.doc, doc);
            EXPECT_EQ(l.fecha, fecha);
        }

        const auto srs = Asiento(QStringLiteral("SRS"), recibo);
        ASSERT_TRUE(srs);
        EXPECT_EQ(srs->titulo, QString::fromUtf8(c.tituloSrs));
        ASSERT_EQ(srs->lineas.size(), 2u);
        EXPECT_EQ(srs->lineas[0].cuenta, QString::fromUtf8(c.cuentaSrs));
        EXPECT_EQ(srs->lineas[0].d, importe);
        EXPECT_EQ(srs->lineas[1].cuenta, QStringLiteral("5615000001"));
        EXPECT_EQ(srs->lineas[1].h, importe);
        for (const auto &l : srs->lineas) {
            EXPECT_EQ(l.concepto, srs->titulo);
            EXPECT_EQ(l.doc, QStringLiteral("SRS%1").arg(recibo));
        }

        // The parties' sub-accounts, created with their names.
        EXPECT_EQ(CampoCuenta(QString::fromUtf8(c.cuentaSrc), QStringLiteral("Titulo")).toString(),
                  QString::fromUtf8(c.tituloCuentaSrc));
        EXPECT_EQ(CampoCuenta(QString::fromUtf8(c.cuentaSrs), QStringLiteral("Titulo")).toString(),
                  QString::fromUtf8(c.tituloCuentaSrs));
    }
    EXPECT_TRUE(mensajes.empty());
    ExpectTodosCuadran();
}

// Two postings are enough to create the three accounts examined: the first, without a provider,
// creates 4001000012 and 4303000005, and the second, through provider 3, adds 4002000003.
TEST_P(DCntReciboTest, NewSubAccountsCarryThePartysData)
{
    ASSERT_TRUE(Contabiliza(1, 12, 0, 5, 0, Fecha(2, 1), Euros(10)));
    ASSERT_TRUE(Contabiliza(2, 12, 3, 5, 0, Fecha(2, 1), Euros(10)));
    // An invalid QVariant as valor means that the field must be empty, whether it is stored as
    // null or as an empty string.
    struct Campo
    {
        const char *cuenta, *campo;
        QVariant valor;
    };
    const Campo campos[] = {
        // Insurer: the registered office, no contact person.
        {"4001000012", "Nif", QStringLiteral("A11111111")},
        {"4001000012", "Direccion", QStringLiteral("Mayor 1")},
        {"4001000012", "Poblacion", 7},
        {"4001000012", "Telefono1", QStringLiteral("910000001")},
        {"4001000012", "Fax", QStringLiteral("910000003")},
        {"4001000012", "Persona", QVariant()},
        {"4001000012", "Aux", true},
        // Provider: its contact person is left out of the receipt's sub-account.
        {"4002000003", "Via", QStringLiteral("AV")},
        {"4002000003", "Telefono2", QStringLiteral("930000002")},
        {"4002000003", "Persona", QVariant()},
        // Sub-agent: one phone, its contact person.
        {"4303000005", "Telefono1", QStringLiteral("950000001")},
        {"4303000005", "Telefono2", QVariant()},
        {"4303000005", "Persona", QStringLiteral("Luis")},
        {"4303000005", "Provincia", 41},
    };
    for (const Campo &c : campos) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + c.campo);
        const QVariant v = CampoCuenta(QString::fromLatin1(c.cuenta), QString::fromLatin1(c.campo));
        // The expected value chooses the comparison. Booleans go through toBool because SQLite has
        // no boolean type and may hand back 1, whose text differs from "true"; numbers such as 7
        // or 41 are compared as text.
        if (!c.valor.isValid())
            EXPECT_TRUE(v.isNull() || v.toString().isEmpty());
        else if (c.valor.typeId() == QMetaType::Bool)
            EXPECT_EQ(v.toBool(), c.valor.toBool());
        else
            EXPECT_EQ(v.toString(), c.valor.toString());
    }
}

// April 30 and May 1 sit on either side of a month boundary: 100 + 20.50 must land in April and 7
// in May. Account 5615000001 shows 120.50 in both Debe and Haber, as SRC debits it and SRS credits
// it.
TEST_P(DCntReciboTest, RaisesTheMonthlyTotalsOfTheMonth)
{
    ASSERT_TRUE(Contabiliza(1, 12, 0, 5, 0, Fecha(4, 30), Euros(100)));
    ASSERT_TRUE(Contabiliza(2, 12, 0, 5, 0, Fecha(4, 2), Euros(20.5)));
    ASSERT_TRUE(Contabiliza(3, 12, 0, 5, 0, Fecha(5, 1), Euros(7)));
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 4), Euros(120.5));
    EXPECT_EQ(Haber(QStringLiteral("5615000001"), 4), Euros(120.5));
    EXPECT_EQ(Haber(QStringLiteral("4001000012"), 4), Euros(120.5));
    EXPECT_EQ(Debe(QStringLiteral("4303000005"), 4), Euros(120.5));
    EXPECT_EQ(Debe(QStringLiteral("4303000005"), 5), Euros(7));
    EXPECT_EQ(Debe(QStringLiteral("4303000005"), 3), Money());
    // Enough postings for PostgreSQL to keep one plan of the totals' statement for the rest.
    for (int r = 10; r < 22; ++r)
        ASSERT_TRUE(Contabiliza(r, 12, 0, 5, 0, Fecha(6, 1 + r), Euros(r)));
    // The loop posts 10 + 11 + ... + 21 = 186, dated June 11 to 22. Reading April again afterwards
    // shows that the later postings did not reach another month's totals.
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 6), Euros(186));
    EXPECT_EQ(Haber(QStringLiteral("4001000012"), 6), Euros(186));
    EXPECT_EQ(Debe(QStringLiteral("4303000005"), 6), Euros(186));
    EXPECT_EQ(Debe(QStringLiteral("4303000005"), 4), Euros(120.5));
    ExpectTodosCuadran();
}

// A second save must keep the codes of the headers and lines and the entry number, and change
// their contents. The monthly totals have to follow: the old amount leaves the old account and
// month before the new one counts.
TEST_P(DCntReciboTest, PostingAgainRewritesTheSameLines)
{
    ASSERT_TRUE(Contabiliza(7, 12, 0, 5, 0, Fecha(3, 15), Euros(100)));
    const auto antes = Asiento(QStringLiteral("SRC"), 7);
    const auto antesS = Asiento(QStringLiteral("SRS"), 7);
    ASSERT_TRUE(antes && antesS);

    // A new amount, date, insurer-side party and collector.
    ASSERT_TRUE(Contabiliza(7, 12, 3, 5, 9, Fecha(6, 1), Euros(150), false, true));
    // Still one header of either kind, so the second posting found the existing entries by kind
    // and receipt number instead of adding a pair.
    EXPECT_EQ(CuentaAsientos(QStringLiteral("SRC"), 7), 1);
    EXPECT_EQ(CuentaAsientos(QStringLiteral("SRS"), 7), 1);
    const auto src = Asiento(QStringLiteral("SRC"), 7);
    const auto srs = Asiento(QStringLiteral("SRS"), 7);
    ASSERT_TRUE(src && srs);
    EXPECT_EQ(src->codigo, antes->codigo);
    EXPECT_EQ(src->numero, antes->numero);
    EXPECT_EQ(src->titulo, QStringLiteral("Fra. Rbo. Proveedor Seg."));
    EXPECT_EQ(src->fecha, Fecha(6, 1));
    ASSERT_EQ(src->lineas.size(), 2u);
    EXPECT_EQ(src->lineas[0].codigo, antes->lineas[0].codigo);
    EXPECT_EQ(src->lineas[1].codigo, antes->lineas[1].codigo);
    EXPECT_EQ(src->lineas[1].cuenta, QStringLiteral("4002000003"));
    EXPECT_EQ(src->lineas[1].fecha, Fecha(6, 1));
    EXPECT_EQ(srs->lineas[0].codigo, antesS->lineas[0].codigo);
    EXPECT_EQ(srs->titulo, QStringLiteral("Fra. Rbo. Cobrador - Cobro banco"));
    EXPECT_EQ(srs->lineas[0].cuenta, QStringLiteral("4303000009"));
    // Two entries of two lines make four in the whole table, which rules out leftover lines that
    // belong to no header read above.
    EXPECT_EQ(Lineas(), 4);

    // The old amounts left their accounts and month.
    EXPECT_EQ(Haber(QStringLiteral("4001000012"), 3), Money());
    // The sub-agent's account drops back to zero in March although it has no line in the new
    // version: the posting goes to collector 9 in June, so the reversal must use the old line's
    // account and date, not the new ones.
    EXPECT_EQ(Debe(QStringLiteral("4303000005"), 3), Money());
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 3), Money());
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 6), Euros(150));
    EXPECT_EQ(Haber(QStringLiteral("4002000003"), 6), Euros(150));
    ExpectTodosCuadran();
}

// Rewriting in place applies to an entry of exactly two lines. With three, the hand-made lines are
// kept and a fresh pair is added: debit 100 against credits 60 + 40, plus debit 100 against credit
// 100, gives five lines that still balance at 200. SRS was not touched by hand, so it keeps two.
TEST_P(DCntReciboTest, AnEntryOfOtherThanTwoLinesGetsTwoMore)
{
    ASSERT_TRUE(Contabiliza(8, 12, 0, 5, 0, Fecha(3, 15), Euros(100)));
    // Somebody split the credit line in two by hand.
    {
        const auto a = Asiento(QStringLiteral("SRC"), 8);
        ASSERT_TRUE(a);
        // The edit runs as one posting of its own, confirmed by u.confirma() once both lines and
        // totals are in step.
        TApuntesEnCurso u(cnt());
        cnt().IniciaApuntes();
        db::Database &b = cnt().BasGesEmp();
        b.exec(QStringLiteral("UPDATE Asiento SET H = 60 WHERE Codigo = :c"),
               {{QStringLiteral(":c"), a->lineas[1].codigo}});
        // Raw SQL on the lines is paired with explicit changes to the totals. Cutting the credit
        // from 100 to 60 takes 40 off with sign -1, and the inserted line puts 40 back with sign
        // 1, so the month's credit stays at 100.
        cnt().ActualizaSaldo(QStringLiteral("4001000012"), Fecha(3, 15), Money(), Euros(40), -1);
        b.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H, Doc) "
                              "VALUES (:a, :f, '4001000012', 'a mano', 0, 40, 'SRC8')"),
               {{QStringLiteral(":a"), a->codigo}, {QStringLiteral(":f"), Fecha(3, 15)}});
        cnt().ActualizaSaldo(QStringLiteral("4001000012"), Fecha(3, 15), Money(), Euros(40), 1);
        u.confirma();
    }
    ASSERT_TRUE(Contabiliza(8, 12, 0, 5, 0, Fecha(3, 15), Euros(100)));
    const auto a = Asiento(QStringLiteral("SRC"), 8);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->lineas.size(), 5u);
    EXPECT_EQ(Asiento(QStringLiteral("SRS"), 8)->lineas.size(), 2u);
    ExpectTodosCuadran();
}

// Either condition is enough alone: the first row keeps the amount at 100 and sets cobCia, the
// second has amount 0 with cobCia false. Removing the entries must also take their amounts out of
// the March totals.
TEST_P(DCntReciboTest, CollectedByTheInsurerOrZeroRemovesBothEntries)
{
    struct Caso
    {
        const char *nombre;
        double importe;
        bool cobCia;
    };
    const Caso casos[] = {{"collected by the insurer", 100, true}, {"zero", 0, false}};
    int recibo = 20;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ++recibo;
        ASSERT_TRUE(Contabiliza(recibo, 12, 0, 5, 0, Fecha(3, 15), Euros(100)));
        ASSERT_TRUE(Contabiliza(recibo, 12, 0, 5, 0, Fecha(3, 15), Euros(c.importe), c.cobCia));
        EXPECT_FALSE(Asiento(QStringLiteral("SRC"), recibo));
        EXPECT_FALSE(Asiento(QStringLiteral("SRS"), recibo));
        // Again, with nothing left to remove: still no failure.
        EXPECT_TRUE(Contabiliza(recibo, 12, 0, 5, 0, Fecha(3, 15), Euros(c.importe), c.cobCia));
    }
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_EQ(Lineas(), 0);
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 3), Money());
    EXPECT_EQ(Haber(QStringLiteral("4001000012"), 3), Money());
    EXPECT_TRUE(mensajes.empty());
    ExpectTodosCuadran();
}

// The receipt's date, not the set of books currently open, decides where it is posted.
// CodigoActivo follows to the earlier year with receipt 30 and returns with receipt 31.
TEST_P(DCntReciboTest, PostsIntoTheBooksOfTheReceiptsYear)
{
    CreaEjercicio(kAnio - 1);
    ASSERT_TRUE(Contabiliza(30, 12, 0, 5, 0, Fecha(12, 30, kAnio - 1), Euros(100)));
    EXPECT_EQ(cnt().CodigoActivo, kAnio - 1);
    ASSERT_TRUE(Contabiliza(31, 12, 0, 5, 0, Fecha(1, 2), Euros(50)));
    EXPECT_EQ(cnt().CodigoActivo, kAnio);
    EXPECT_TRUE(Asiento(QStringLiteral("SRC"), 30, kAnio - 1));
    EXPECT_FALSE(Asiento(QStringLiteral("SRC"), 30));
    EXPECT_TRUE(Asiento(QStringLiteral("SRC"), 31));
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 12, kAnio - 1), Euros(100));
    // Each set numbers its own entries from 2.
    EXPECT_EQ(Asiento(QStringLiteral("SRC"), 30, kAnio - 1)->numero, 2);
    EXPECT_EQ(Asiento(QStringLiteral("SRC"), 31)->numero, 2);
    ExpectTodosCuadran(kAnio - 1);
    ExpectTodosCuadran();
}

// Calls ContabilizaRecibo directly, because Contabiliza would cancel after the failure and hide a
// posting left pending. A refused year must report one message, leave nothing pending and create
// no sub-account.
TEST_P(DCntReciboTest, RefusedYearsWriteNothing)
{
    struct Caso
    {
        const char *nombre;
        QDate fecha;
        const char *mensaje;
    };
    // Situation "C" closes the year of the first row; the second row uses 2031, for which no books
    // were created.
    PonSituacion(kAnio, QStringLiteral("C"));
    const Caso casos[] = {
        {"closed", Fecha(3, 15), "Ejercicio contable 2025 Cerrado."},
        {"missing", Fecha(3, 15, 2031), "Ejercicio contable 2031 no existe."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        EXPECT_TRUE(cnt().ContabilizaRecibo(40, 12, 0, 5, 0, c.fecha, Euros(100), false, false));
        EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_FALSE(cnt().ApuntesPendientes());
    }
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_FALSE(ExisteCuenta(QStringLiteral("4001000012")));
}

// Covers two ways of failing: a missing party is reported through the return value, while a
// database error is thrown after its message. Both must undo what the insurer side had already
// written.
TEST_P(DCntReciboTest, AFailureInTheMiddleLeavesNeitherEntry)
{
    // The sub-agent side cannot be written: its party does not exist.
    EXPECT_TRUE(cnt().ContabilizaRecibo(50, 12, 0, 77, 0, Fecha(3, 15), Euros(100), false, false));
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Imposible añadir subcuenta 4303000077 .")});
    EXPECT_FALSE(cnt().ApuntesPendientes());
    // Cancelling with nothing pending must be harmless, since callers such as Contabiliza cancel
    // after a failure without asking.
    cnt().CancelaApuntes();
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_FALSE(ExisteCuenta(QStringLiteral("4001000012")));

    // A line refused by the chart (the receipt account is gone): the error reaches the
    // caller after its message, and nothing of either entry stays.
    {
        // The account can be deleted here because the failed posting above left no lines that
        // refer to it.
        TApuntesEnCurso u(cnt());
        cnt().IniciaApuntes();
        cnt().BasGesEmp().exec(QStringLiteral("DELETE FROM Cuenta WHERE Cuenta = '5615000001'"));
        u.confirma();
    }
    // The message from the first failure is still in the list and would break the exact comparison
    // below.
    mensajes.clear();
    EXPECT_THROW(
        (void)cnt().ContabilizaRecibo(51, 12, 0, 5, 0, Fecha(3, 15), Euros(100), false, false),
        db::Error);
    EXPECT_EQ(Textos(),
              QStringList{QStringLiteral("Imposible contabilizar factura recibo compañía 51")});
    EXPECT_FALSE(cnt().ApuntesPendientes());
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_EQ(Lineas(), 0);
    EXPECT_FALSE(ExisteCuenta(QStringLiteral("4001000012")));
    ExpectTodosCuadran();
}

// These calls succeed and stay pending, so the cancel has real work to undo: removed entries for
// receipt 60, and new entries plus a new sub-account for receipt 61.
TEST_P(DCntReciboTest, CancelledPostingLeavesNothing)
{
    ASSERT_TRUE(Contabiliza(60, 12, 0, 5, 0, Fecha(3, 15), Euros(100)));
    // The receipt is marked as collected by the insurer, so this call deletes the entries and the
    // 300 is not posted.
    ASSERT_FALSE(cnt().ContabilizaRecibo(60, 12, 0, 5, 0, Fecha(3, 15), Euros(300), true, false));
    cnt().CancelaApuntes();
    ASSERT_FALSE(cnt().ContabilizaRecibo(61, 12, 0, 9, 0, Fecha(3, 15), Euros(300), false, false));
    cnt().CancelaApuntes();
    // The removed entry is back with its totals; the new one never was.
    EXPECT_TRUE(Asiento(QStringLiteral("SRC"), 60));
    EXPECT_FALSE(Asiento(QStringLiteral("SRC"), 61));
    EXPECT_FALSE(ExisteCuenta(QStringLiteral("4303000009")));
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 3), Euros(100));
    ExpectTodosCuadran();
}

// ---------------------------------------------------------------------------------------
// A receipt and its entries are one unit of work on the connection they share.

TEST_P(DCntReciboTest, TheReceiptAndItsEntriesCommitOrRollBackTogether)
{
    auto recibos = [&] {
        return app().Base().scalar(QStringLiteral("SELECT Count(*) FROM Recibo")).toInt();
    };
    // Saves a receipt as a caller would: open the transaction, insert, post, confirm, commit. With
    // falla set, the error comes after the confirm and before the commit, the point where entries
    // could survive without their receipt.
    auto guarda = [&](int codigo, bool falla) {
        db::Transaction t(app().Base());
        app().Base().exec(QStringLiteral("INSERT INTO Recibo (Codigo, Compania, SubAgente, Total) "
                                         "VALUES (:c, 12, 5, 100)"),
                          {{QStringLiteral(":c"), codigo}});
        // A refused posting leaves by exception, which skips the commit and so abandons the
        // inserted receipt too.
        if (cnt().ContabilizaRecibo(codigo, 12, 0, 5, 0, Fecha(3, 15), Euros(100), false, false))
            throw db::Abort{};
        cnt().ConfirmaApuntes();
        if (falla)
            throw db::Error(QStringLiteral("fallo después del asiento"));
        t.commit();
    };
    guarda(1, false);
    EXPECT_EQ(recibos(), 1);
    EXPECT_TRUE(Asiento(QStringLiteral("SRC"), 1));
    EXPECT_THROW(guarda(2, true), db::Error);
    EXPECT_FALSE(cnt().ApuntesPendientes());
    EXPECT_EQ(recibos(), 1);
    EXPECT_FALSE(Asiento(QStringLiteral("SRC"), 2));
    EXPECT_FALSE(Asiento(QStringLiteral("SRS"), 2));
    // Still 100 and not 200, so the totals raised for receipt 2 were rolled back with its lines.
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 3), Euros(100));

    // Through a dataset, as a record window posts: before post, confirm after it, cancel
    // when the save fails (here a duplicate key).
    db::Table rec(&app().Base(), QStringLiteral("Recibo"));
    rec.BeforePost = [&](db::Dataset &r) {
        if (cnt().ContabilizaRecibo(r.FieldByName(QStringLiteral("Codigo")).AsInteger(), 12, 0, 5,
                                    0, Fecha(4, 1), Euros(70), false, false))
            throw db::Abort{};
    };
    // Reached only when the row was written. If Post throws, the entries stay pending and the
    // caller has to cancel them.
    rec.AfterPost = [&](db::Dataset &) { cnt().ConfirmaApuntes(); };
    rec.Open();
    rec.Append();
    // Receipt 1 already exists with entries for 100 dated March 15. BeforePost rewrites them to 70
    // on April 1 before the insert hits the duplicate key, so the cancel must restore the old
    // entries, not merely drop new ones.
    rec.FieldByName(QStringLiteral("Codigo")).SetAsInteger(1);
    EXPECT_THROW(rec.Post(), db::KeyViolation);
    cnt().CancelaApuntes();
    // Abandons the rejected row so that the next Append starts from a clean record.
    rec.Cancel();
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 4), Money());
    EXPECT_EQ(Asiento(QStringLiteral("SRC"), 1)->fecha, Fecha(3, 15));
    rec.Append();
    rec.FieldByName(QStringLiteral("Codigo")).SetAsInteger(3);
    rec.Post();
    // Receipts 1 and 3; number 2 was rolled back.
    EXPECT_EQ(recibos(), 2);
    EXPECT_EQ(Debe(QStringLiteral("5615000001"), 4), Euros(70));
    EXPECT_FALSE(cnt().ApuntesPendientes());
    ExpectTodosCuadran();
}

// Environment variable that carries the database location to the child process as three parts
// separated by newlines: kind, connection or folder, and schema.
const char *kReciboHijoVar = "TRAMONTA_DCNT_RECIBO_CHILD";

// The second process: writes a receipt and posts it, says so and waits to be killed.
TEST(DCntReciboChild, DISABLED_SavesAndWaits)
{
    if (qEnvironmentVariableIsEmpty(kReciboHijoVar))
        GTEST_SKIP();
    const QStringList a = QString::fromLocal8Bit(qgetenv(kReciboHijoVar)).split(QLatin1Char('\n'));
    ASSERT_EQ(a.size(), 3);
    const db::Location datos = a[0] == QLatin1String("pg") ? db::Location::postgres(a[1], a[2])
                                                           : db::Location::sqlite(a[1]);
    // Declared before app so that it is destroyed after it, keeping the scratch folder in place
    // while the application object exists.
    QTemporaryDir privado;
    TDApp app;
    DApp = &app;
    ASSERT_TRUE(app.ConectaA(datos, db::Location::scratch(privado.path())));
    EjercicioActual = 2025;
    TDCnt cnt(app.Base());
    ASSERT_FALSE(cnt.AbreContabilidad());
    // Opens the transaction that covers both the receipt and its entries. Nothing in this process
    // commits it, which is the state the parent wants to interrupt.
    app.Base().begin();
    app.Base().exec(QStringLiteral("INSERT INTO Recibo (Codigo, Compania, SubAgente, Total) "
                                   "VALUES (9, 12, 5, 100)"));
    ASSERT_FALSE(cnt.ContabilizaRecibo(9, 12, 0, 5, 0, QDate(2025, 3, 15), Money::fromInt(100),
                                       false, false));
    // std::endl flushes the text. Written to a pipe, it could otherwise stay in the buffer while
    // the parent waits for it.
    std::cout << "RECIBOCHILD READY" << std::endl;
    std::string linea;
    // Blocks on standard input to hold the transaction open until the kill. If the parent ends
    // first, the input closes and the loop finishes, so no child is left behind.
    while (std::getline(std::cin, linea)) {
    }
}

// A killed process runs no destructors and sends no rollback, so it falls to the database itself
// to discard the unfinished work.
TEST_P(DCntReciboTest, AProcessKilledBeforeItsCommitLeavesNeitherReceiptNorEntry)
{
    const db::Location loc = app().Base().location();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // SQLite has no schema to pass and sends "-" in its place, because the child insists on
    // exactly three parts.
    env.insert(QString::fromLatin1(kReciboHijoVar),
               GetParam() == db::Dialect::PostgreSQL
                   ? QStringLiteral("pg\n") + loc.connection + QLatin1Char('\n') + loc.schema
                   : QStringLiteral("sqlite\n") + loc.folder + QStringLiteral("\n-"));
    QProcess hijo;
    hijo.setProcessEnvironment(env);
    // Merging the channels brings the child's errors into salida, which the assertion prints if
    // the marker does not appear.
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=DCntReciboChild.DISABLED_SavesAndWaits"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray salida;
    // Output can arrive in pieces, so it is accumulated and searched again. The state test ends
    // the loop when the child exits early, for example on a failed assertion.
    while (!salida.contains("RECIBOCHILD READY") && hijo.state() != QProcess::NotRunning)
        if (hijo.waitForReadyRead(200))
            salida += hijo.readAll();
    ASSERT_TRUE(salida.contains("RECIBOCHILD READY")) << salida.toStdString();
    hijo.kill();
    // kill() only requests the end; the checks below need the process gone and its connection with
    // it.
    hijo.waitForFinished(30000);

    EXPECT_EQ(app().Base().scalar(QStringLiteral("SELECT Count(*) FROM Recibo")).toInt(), 0);
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_FALSE(ExisteCuenta(QStringLiteral("4001000012")));
    // And the books are free for this workstation.
    ASSERT_TRUE(Contabiliza(9, 12, 0, 5, 0, Fecha(3, 15), Euros(100)));
    // Number 2 is the first one free, so the killed process did not use up an entry number.
    EXPECT_EQ(Asiento(QStringLiteral("SRC"), 9)->numero, 2);
    ExpectTodosCuadran();
}

TRAMONTA_APP_TEST_SUITE(DCntReciboTest);

} // namespace
