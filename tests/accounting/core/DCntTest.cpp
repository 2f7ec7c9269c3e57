// The posting module's frame: opening and switching the books, the closed-year refusal, party
// sub-accounts, entry numbering, monthly totals, deleting a document's entry, the unit of
// work, and opening an entry's source document.

#include "accounting/core/DCnt.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "support/ContabilidadFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Runs the posting module against real books, once for each database dialect the suite is given as
// its parameter. A test usually writes through cnt(), ends the unit with ConfirmaApuntes or
// CancelaApuntes, and then reads headers, lines and monthly totals back with fixture helpers such
// as Asiento, Debe and Haber. What the module tells the user gathers in mensajes, which Textos()
// returns as a list. The last two tests start this same executable a second time as another
// workstation and follow it through marks it prints.
class DCntTest : public test::ContabilidadFixture
{
protected:
    // A two-line entry of one amount between two accounts.
    std::vector<TApunte> Par(const QString &debe, const QString &haber, double importe,
                             const QString &concepto = QStringLiteral("Prueba"))
    {
        // Debit line first, credit line second, both for the same amount, so the pair always
        // balances. Par(Caja(), Banco(), 10) debits 10 to 5700000001 and credits 10 to 5720000001.
        return {{debe, concepto, Euros(importe), Money()},
                {haber, concepto, Money(), Euros(importe)}};
    }
    static QString Caja() { return QStringLiteral("5700000001"); }
    static QString Banco() { return QStringLiteral("5720000001"); }
};

TEST_P(DCntTest, OpensTheWorkingYearWithItsPostingAccounts)
{
    EXPECT_EQ(cnt().CodigoActivo, kAnio);
    EXPECT_EQ(cnt().DatosEjercicio.Ejercicio, kAnio);
    EXPECT_EQ(cnt().DatosEjercicio.Nivel, 10);
    EXPECT_FALSE(cnt().DatosEjercicio.Manual);
    EXPECT_EQ(cnt().Cuentas.CtaRboFactura, QStringLiteral("5615000001"));
    EXPECT_EQ(cnt().Cuentas.CtaCiaFactura, QStringLiteral("40010"));
    EXPECT_EQ(cnt().Cuentas.CtaProComision, QStringLiteral("70520"));
    EXPECT_EQ(cnt().Cuentas.CtaSubEntrega, QStringLiteral("43830"));
    EXPECT_EQ(cnt().Cuentas.CtaSubComision, QStringLiteral("62330"));
    // A count planted here makes the later check for 0 prove that opening the books resets it,
    // even when the opening fails.
    cnt().VentanasAbiertas = 3;

    // A working year without books.
    const int anterior = EjercicioActual;
    // AbreContabilidad takes the year from this global and returns true on failure. With no books
    // for 2031 it must leave no year active, not the previous one.
    EjercicioActual = 2031;
    EXPECT_TRUE(cnt().AbreContabilidad());
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Ejercicio contable 2031 no encontrado.")});
    EXPECT_EQ(cnt().CodigoActivo, 0);
    EXPECT_EQ(cnt().VentanasAbiertas, 0);
    // The global has to be put back before the next opening, which then shows that a failed
    // attempt does not stop the module from recovering.
    EjercicioActual = anterior;
    EXPECT_FALSE(cnt().AbreContabilidad());
    EXPECT_EQ(cnt().CodigoActivo, kAnio);
}

TEST_P(DCntTest, SwitchesToTheYearOfTheDate)
{
    CreaEjercicio(kAnio - 1);
    // A later change of the earlier year's accounts shows once its books are opened again.
    app().Base().exec(
        QStringLiteral("UPDATE Empresa SET CtaCiaFactura = '40019' WHERE Codigo = :c"),
        {{QStringLiteral(":c"), kAnio - 1}});
    // One switch and what it must leave: falla is the expected return value, true meaning refused,
    // activo is the year active afterwards, and a null mensaje means that nothing is said.
    struct Paso
    {
        const char *nombre;
        QDate fecha;
        bool manual;
        bool falla;
        int activo;
        const char *mensaje;
    };
    // The steps run in order and each starts from the year the previous one left: 2025 to 2024,
    // back to 2025, then two refusals that must both leave 2025 active. The last one uses a date
    // in an existing year but asks for its manual set, named "2025 B" in the message.
    const Paso pasos[] = {
        {"earlier year", Fecha(6, 1, kAnio - 1), false, false, kAnio - 1, nullptr},
        {"back", Fecha(1, 1), false, false, kAnio, nullptr},
        {"missing year", Fecha(1, 1, 2031), false, true, kAnio,
         "Ejercicio contable 2031 no existe."},
        {"missing manual set", Fecha(1, 1), true, true, kAnio,
         "Ejercicio contable 2025 B no existe."},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.nombre);
        // Messages pile up across steps, so without this the second refusal would also see the
        // text of the first.
        mensajes.clear();
        EXPECT_EQ(cnt().ActivaEjercicioFecha(p.manual, p.fecha), p.falla);
        EXPECT_EQ(cnt().CodigoActivo, p.activo);
        EXPECT_EQ(Textos(), p.mensaje ? QStringList{QString::fromUtf8(p.mensaje)} : QStringList{});
    }
    // The table ends with 2025 active, so this call really switches. The posting accounts must
    // follow the year: 40019 comes from the row updated above, while the fixture's own year has
    // 40010.
    ASSERT_FALSE(cnt().ActivaEjercicioFecha(false, Fecha(6, 1, kAnio - 1)));
    EXPECT_EQ(cnt().Cuentas.CtaCiaFactura, QStringLiteral("40019"));
    EXPECT_EQ(cnt().DatosEjercicio.Ejercicio, kAnio - 1);
}

TEST_P(DCntTest, ASwitchWithPendingEntriesIsRefused)
{
    CreaEjercicio(kAnio - 1);
    // Left unconfirmed on purpose: the open unit belongs to the 2025 books, and switching away now
    // would leave its entry behind.
    cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 1, Fecha(2, 1), QStringLiteral("Cobro"),
                              Par(Caja(), Banco(), 10));
    ASSERT_TRUE(cnt().ApuntesPendientes());
    EXPECT_TRUE(cnt().ActivaEjercicioFecha(false, Fecha(2, 1, kAnio - 1)));
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Hay apuntes sin confirmar en el ejercicio "
                                                   "contable 2025: no se puede contabilizar en el "
                                                   "ejercicio 2024.")});
    EXPECT_EQ(cnt().CodigoActivo, kAnio);
    // The same year needs no switch.
    EXPECT_FALSE(cnt().ActivaEjercicioFecha(false, Fecha(12, 31)));
    // Confirming ends the unit, so the very switch refused above now goes through, and the entry
    // stays in the year it was written for.
    cnt().ConfirmaApuntes();
    EXPECT_FALSE(cnt().ActivaEjercicioFecha(false, Fecha(2, 1, kAnio - 1)));
    EXPECT_EQ(CuentaAsientos(QStringLiteral("VT"), 1), 1);
}

TEST_P(DCntTest, AClosedYearIsRefusedWithItsMessage)
{
    // While the year is open the question is silent, so this call adds nothing to the messages
    // counted below.
    EXPECT_FALSE(cnt().EjercicioCerrado());
    PonSituacion(kAnio, QStringLiteral("C"));
    EXPECT_TRUE(cnt().EjercicioCerrado());
    EXPECT_TRUE(cnt().EliminaAsientoDocumento(QStringLiteral("SRC"), 1, Fecha(3, 1)));
    // One text for each of the two calls made after closing: the question itself and the refused
    // deletion.
    EXPECT_EQ(Textos(), (QStringList{QStringLiteral("Ejercicio contable 2025 Cerrado."),
                                     QStringLiteral("Ejercicio contable 2025 Cerrado.")}));
    // The refusal comes without leaving a unit open, so the caller has nothing to confirm or
    // cancel.
    EXPECT_FALSE(cnt().ApuntesPendientes());
}

// A claim payment dated in a closed year posts nothing there, whichever side pays it back;
// once the year is open again the same payment posts.
TEST_P(DCntTest, ClaimPaymentsRefuseAClosedYear)
{
    Compania(12, QStringLiteral("Aseguradora Norte"));
    Subagente(5, QStringLiteral("Luis Pérez"));
    PonSituacion(kAnio, QStringLiteral("C"));
    EXPECT_TRUE(cnt().ContabilizaPagoSiniestro(1, 12, 0, Fecha(6, 1), QStringLiteral("5720000001"),
                                               QStringLiteral("Grúa"), Euros(80)));
    EXPECT_TRUE(cnt().ContabilizaPagoSiniestroAbono(2, 12, 0, 5, Fecha(6, 1),
                                                    QStringLiteral("Grúa"), Euros(80)));
    // Confirming after the refusals matters: it shows the counts of 0 are not merely entries still
    // waiting in an open unit.
    cnt().ConfirmaApuntes();
    EXPECT_EQ(CuentaAsientos(QStringLiteral("SPS"), 1), 0);
    EXPECT_EQ(CuentaAsientos(QStringLiteral("SPS"), 2), 0);
    PonSituacion(kAnio, QStringLiteral("A"));
    // Document 2 again, with the same arguments as the refused call, so the single entry found
    // afterwards also shows that the refusal left nothing behind that gets in the way.
    ASSERT_FALSE(cnt().ContabilizaPagoSiniestroAbono(2, 12, 0, 5, Fecha(6, 1),
                                                     QStringLiteral("Grúa"), Euros(80)));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(CuentaAsientos(QStringLiteral("SPS"), 2), 1);
}

TEST_P(DCntTest, PartySubAccounts)
{
    struct Caso
    {
        int nivel;
        const char *prefijo;
        int codigo;
        const char *cuenta;
    };
    // The code is padded with zeros to fill what the prefix leaves of the level. Level 10 less the
    // five digits of 40010 leaves five, so 23 becomes 00023 and the account 4001000023; at level
    // 12 there are seven, so 3 becomes 0000003. A code too long is not cut: 123456 gives an
    // account of eleven digits. Code 0 is padded like the rest.
    const Caso casos[] = {
        {10, "40010", 23, "4001000023"},      {10, "43030", 7, "4303000007"},
        {10, "40010", 12, "4001000012"},      {10, "43030", 12345, "4303012345"},
        {10, "43030", 123456, "43030123456"}, {12, "40020", 3, "400200000003"},
        {10, "40020", 0, "4002000000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cuenta);
        // The level is set straight in the open year's data, which is enough because the account
        // is worked out from it at the time of the call; no books of level 12 are needed.
        cnt().DatosEjercicio.Nivel = c.nivel;
        EXPECT_EQ(cnt().SubcuentaTercero(QString::fromLatin1(c.prefijo), c.codigo),
                  QString::fromLatin1(c.cuenta));
    }
}

TEST_P(DCntTest, AddsSubAccountsOnce)
{
    // True means success here, the reverse of AbreContabilidad and ActivaEjercicioFecha, where
    // true is a failure. The tax number goes in with small letters to show below that it is stored
    // in capitals.
    EXPECT_TRUE(cnt().AnadeSubcuenta(QStringLiteral("4303000044"), QStringLiteral("Nuevo"),
                                     QStringLiteral("x1234567l"), QStringLiteral("CL"),
                                     QStringLiteral("Luna 4"), QStringLiteral("28002"), {}, {}, {},
                                     QStringLiteral("Eva"), 3, 28));
    cnt().ConfirmaApuntes();
    EXPECT_TRUE(ExisteCuenta(QStringLiteral("4303000044")));
    EXPECT_TRUE(CampoCuenta(QStringLiteral("4303000044"), QStringLiteral("Aux")).toBool());
    EXPECT_EQ(CampoCuenta(QStringLiteral("4303000044"), QStringLiteral("Nif")).toString(),
              QStringLiteral("X1234567L"));
    EXPECT_TRUE(mensajes.empty());

    // A duplicate is refused with a message and a false result, not an exception. It must neither
    // leave a unit open nor touch the existing row, whose title stays "Nuevo".
    EXPECT_FALSE(cnt().AnadeSubcuenta(QStringLiteral("4303000044"), QStringLiteral("Otra vez"), {},
                                      {}, {}, {}, {}, {}, {}, {}, 0, 0));
    EXPECT_EQ(Textos(),
              QStringList{QStringLiteral("Imposible añadir subcuenta 4303000044 Otra vez.")});
    EXPECT_FALSE(cnt().ApuntesPendientes());
    EXPECT_EQ(CampoCuenta(QStringLiteral("4303000044"), QStringLiteral("Titulo")).toString(),
              QStringLiteral("Nuevo"));
}

TEST_P(DCntTest, NumbersEntriesFromTwo)
{
    // The value returned is only checked to be positive; the entry number is read from the stored
    // header instead.
    const int primero = int(cnt().EscribeAsientoNuevo(
        QStringLiteral("VT"), 1, Fecha(1, 5), QStringLiteral("a"), Par(Caja(), Banco(), 1)));
    cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 2, Fecha(1, 5), QStringLiteral("b"),
                              Par(Caja(), Banco(), 1));
    cnt().ConfirmaApuntes();
    EXPECT_GT(primero, 0);
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 1)->numero, 2);
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 2)->numero, 3);
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 2)->tipo, QStringLiteral("A"));
    // The opening entry is 1; later entries follow the highest number.
    cnt().IniciaApuntes();
    // Raising one header to 40 while the other keeps 3 tells the possible rules apart: counting
    // headers or following the latest entry would not give 41, the highest number plus one does.
    // The update runs inside a unit opened by hand just before and is confirmed, so the next entry
    // sees it.
    cnt().BasGesEmp().exec(
        QStringLiteral("UPDATE Asi SET Asiento = 40 WHERE TD = 'VT' AND ND = 1"));
    cnt().ConfirmaApuntes();
    cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 3, Fecha(1, 5), QStringLiteral("c"),
                              Par(Caja(), Banco(), 1));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 3)->numero, 41);
}

TEST_P(DCntTest, MovingALineMovesItsTotals)
{
    // From the cash account in March to the bank in April.
    ASSERT_TRUE(cnt().AnadeSubcuenta(QStringLiteral("4303000005"), QStringLiteral("Sub"), {}, {},
                                     {}, {}, {}, {}, {}, {}, 0, 0));
    cnt().EscribeAsientoEnSitio(QStringLiteral("SEN"), 4, Fecha(3, 10), QStringLiteral("Entrega"),
                                Par(Caja(), QStringLiteral("4303000005"), 25));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Debe(Caja(), 3), Euros(25));
    // The same document, SEN 4, is written again, so its lines are replaced and not added to. Both
    // accounts have to lose their 25 in March before 30 goes into April; an update that only added
    // would leave the March totals standing.
    cnt().EscribeAsientoEnSitio(QStringLiteral("SEN"), 4, Fecha(4, 2), QStringLiteral("Entrega"),
                                Par(Banco(), QStringLiteral("4303000005"), 30));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Debe(Caja(), 3), Money());
    EXPECT_EQ(Debe(Banco(), 4), Euros(30));
    EXPECT_EQ(Haber(QStringLiteral("4303000005"), 3), Money());
    EXPECT_EQ(Haber(QStringLiteral("4303000005"), 4), Euros(30));
    ExpectTodosCuadran();
}

TEST_P(DCntTest, EntriesThatWouldNotBalanceOrMissAnAccountAreNotWritten)
{
    struct Caso
    {
        const char *nombre;
        std::vector<TApunte> lineas;
        const char *mensaje; // nullptr: any refusal
    };
    // Each case breaks one rule only. The first pair is one cent apart, 10 against 9.99, so a
    // balance check with any tolerance of a cent would let it through; the other two balance and
    // fail only on the account.
    const Caso casos[] = {
        {"unbalanced",
         {{Caja(), QStringLiteral("c"), Euros(10), Money()},
          {Banco(), QStringLiteral("c"), Money(), Euros(9.99)}},
         nullptr},
        {"account not in the chart",
         {{Caja(), QStringLiteral("c"), Euros(10), Money()},
          {QStringLiteral("4009999999"), QStringLiteral("c"), Money(), Euros(10)}},
         "Subcuenta 4009999999 no existe en el ejercicio contable 2025"},
        // A group of the chart is no sub-account: its line would unbalance the trial balance.
        {"group account",
         {{QStringLiteral("572"), QStringLiteral("c"), Euros(10), Money()},
          {Caja(), QStringLiteral("c"), Money(), Euros(10)}},
         "Subcuenta 572 no existe en el ejercicio contable 2025"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A good entry first in the same unit: it goes with the failed one.
        cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 1, Fecha(5, 5), QStringLiteral("ok"),
                                  Par(Caja(), Banco(), 3));
        // Both ways of writing must refuse the lines. The second attempt runs in the same unit
        // after the first has thrown, without a cancel in between.
        for (const bool enSitio : {false, true}) {
            try {
                if (enSitio)
                    cnt().EscribeAsientoEnSitio(QStringLiteral("VT"), 2, Fecha(5, 5),
                                                QStringLiteral("mal"), c.lineas);
                else
                    cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 2, Fecha(5, 5),
                                              QStringLiteral("mal"), c.lineas);
                // Reached only when the write did not throw. It records the failure and goes on,
                // so the cancel below still runs and the next case starts clean.
                ADD_FAILURE() << "accepted";
            } catch (const db::Error &e) {
                if (c.mensaje)
                    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensaje)))
                        << e.message().toStdString();
            }
        }
        // Cancelling takes the good entry of 3 along with the failed ones, which is why headers,
        // lines and the May totals must all be back to nothing.
        cnt().CancelaApuntes();
        EXPECT_EQ(Cabeceras(), 0);
        EXPECT_EQ(Lineas(), 0);
        EXPECT_EQ(Debe(Caja(), 5), Money());
        EXPECT_EQ(Debe(QStringLiteral("572"), 5), Money());
    }
}

TEST_P(DCntTest, DeletingAnEntryTakesItsTotalsOffAndCancelRestoresAll)
{
    cnt().EscribeAsientoNuevo(QStringLiteral("SAN"), 6, Fecha(7, 7), QStringLiteral("Anticipo"),
                              Par(Caja(), Banco(), 12.34));
    cnt().ConfirmaApuntes();
    ASSERT_FALSE(cnt().EliminaAsientoDocumento(QStringLiteral("SAN"), 6, Fecha(7, 7)));
    // Inside the unit, the entry and its totals are gone.
    EXPECT_EQ(cnt().BasGesEmp().scalar(QStringLiteral("SELECT Count(*) FROM Asi")).toInt(), 0);
    // D7 holds the account's debits for July, the month of the entry. It is read through
    // BasGesEmp(), the database the unit works in, because the deletion is not confirmed yet;
    // turning it into Money compares amounts and not raw floating-point values.
    EXPECT_EQ(
        Money::fromDouble(cnt()
                              .BasGesEmp()
                              .scalar(QStringLiteral("SELECT D7 FROM Cuenta WHERE Cuenta = :c"),
                                      {{QStringLiteral(":c"), Caja()}})
                              .toDouble()),
        Money());
    cnt().CancelaApuntes();
    // Asserted, not just expected, because the next line looks inside the entry and must not run
    // when there is none.
    ASSERT_TRUE(Asiento(QStringLiteral("SAN"), 6));
    EXPECT_EQ(Asiento(QStringLiteral("SAN"), 6)->lineas.size(), 2u);
    EXPECT_EQ(Debe(Caja(), 7), Euros(12.34));

    ASSERT_FALSE(cnt().EliminaAsientoDocumento(QStringLiteral("SAN"), 6, Fecha(7, 7)));
    cnt().ConfirmaApuntes();
    EXPECT_FALSE(Asiento(QStringLiteral("SAN"), 6));
    EXPECT_EQ(Debe(Caja(), 7), Money());
    EXPECT_EQ(Haber(Banco(), 7), Money());
    // Nothing to delete is no failure.
    EXPECT_FALSE(cnt().EliminaAsientoDocumento(QStringLiteral("SAN"), 6, Fecha(7, 7)));
    cnt().ConfirmaApuntes();
    ExpectTodosCuadran();
}

TEST_P(DCntTest, LinesSavedOrDeletedThroughTheModulesDatasetsMoveTheTotals)
{
    cnt().EscribeAsientoNuevo(QStringLiteral("SAN"), 9, Fecha(2, 20), QStringLiteral("Anticipo"),
                              Par(Caja(), Banco(), 50));
    cnt().ConfirmaApuntes();
    // FindKey below looks up by document type and number, so the index has to be chosen before it.
    // The header must then be in place before lines are appended, since a new line takes its date
    // from it.
    cnt().Asi->SetIndexName(QStringLiteral("Doc"));
    cnt().Asi->Open();
    cnt().Ast->Open();
    ASSERT_TRUE(cnt().Asi->FindKey({QStringLiteral("SAN"), 9}));
    ASSERT_EQ(cnt().Ast->RecordCount(), 2);

    // An edited line leaves its old account and month for the new ones.
    cnt().Ast->First();
    cnt().Ast->Edit();
    cnt().Ast->FieldByName(QStringLiteral("Cuenta")).SetAsString(Banco());
    cnt().Ast->FieldByName(QStringLiteral("Fecha")).SetAsDate(Fecha(3, 1));
    cnt().Ast->Post();
    // A new line takes the header's date.
    cnt().Ast->Append();
    EXPECT_EQ(cnt().Ast->FieldByName(QStringLiteral("Fecha")).AsDate(), Fecha(2, 20));
    cnt().Ast->FieldByName(QStringLiteral("Cuenta")).SetAsString(Caja());
    cnt().Ast->FieldByName(QStringLiteral("Concepto")).SetAsString(QStringLiteral("más"));
    cnt().Ast->FieldByName(QStringLiteral("D")).SetAsMoney(Euros(5));
    cnt().Ast->Post();
    // Nobody called IniciaApuntes: saving a line through the dataset opened the unit by itself,
    // and it still needs confirming.
    EXPECT_TRUE(cnt().ApuntesPendientes());
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Debe(Caja(), 2), Euros(5));
    EXPECT_EQ(Debe(Banco(), 3), Euros(50));
    EXPECT_EQ(Haber(Banco(), 2), Euros(50));

    // Deleted through the unlinked view.
    cnt().aAst->Open();
    // The concept "más" belongs to the added line alone, so the search cannot land on one of the
    // original two.
    ASSERT_TRUE(cnt().aAst->Locate(QStringLiteral("Concepto"), QStringLiteral("más")));
    cnt().aAst->Delete();
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Debe(Caja(), 2), Money());
    // A line to an account outside the chart is refused with the unit.
    cnt().Ast->Append();
    cnt().Ast->FieldByName(QStringLiteral("Cuenta")).SetAsString(QStringLiteral("4009999999"));
    cnt().Ast->FieldByName(QStringLiteral("Concepto")).SetAsString(QStringLiteral("x"));
    cnt().Ast->FieldByName(QStringLiteral("D")).SetAsMoney(Euros(1));
    EXPECT_THROW(cnt().Ast->Post(), db::Error);
    // The failed Post leaves the new row still being edited, and Cancel drops it so that the
    // dataset can append again. No unit may remain open after the refusal.
    cnt().Ast->Cancel();
    EXPECT_FALSE(cnt().ApuntesPendientes());
    // So is a line to a group account of the chart.
    cnt().Ast->Append();
    cnt().Ast->FieldByName(QStringLiteral("Cuenta")).SetAsString(QStringLiteral("572"));
    cnt().Ast->FieldByName(QStringLiteral("Concepto")).SetAsString(QStringLiteral("x"));
    cnt().Ast->FieldByName(QStringLiteral("D")).SetAsMoney(Euros(1));
    EXPECT_THROW(cnt().Ast->Post(), db::Error);
    cnt().Ast->Cancel();
    EXPECT_FALSE(cnt().ApuntesPendientes());
    EXPECT_EQ(Debe(QStringLiteral("572"), 2), Money());
    // What remains is the original pair, with its first line moved to the bank in March.
    EXPECT_EQ(Lineas(), 2);
    ExpectTodosCuadran();
}

TEST_P(DCntTest, TheGuardRollsBackUnlessConfirmed)
{
    {
        // The braces matter: the guard rolls back when it is destroyed at the end of the block, so
        // the checks have to come after it.
        TApuntesEnCurso u(cnt());
        cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 1, Fecha(1, 5), QStringLiteral("a"),
                                  Par(Caja(), Banco(), 1));
    }
    EXPECT_FALSE(cnt().ApuntesPendientes());
    EXPECT_EQ(Cabeceras(), 0);
    {
        TApuntesEnCurso u(cnt());
        cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 1, Fecha(1, 5), QStringLiteral("a"),
                                  Par(Caja(), Banco(), 1));
        // The document is again VT 1, so one header in total shows both that this entry was kept
        // and that the earlier one left no trace.
        u.confirma();
    }
    EXPECT_EQ(Cabeceras(), 1);
}

TEST_P(DCntTest, OpensTheSourceDocumentWhenAllowed)
{
    std::vector<std::pair<QString, int>> abiertos;
    for (const char *td : {"SRC", "SSL", "SPS"}) {
        const QString t = QString::fromLatin1(td);
        // The opener only records its call. The type is copied into it because t lasts a single
        // turn of the loop, while the list is shared by reference so that all three write to the
        // same one.
        DocumentosOrigen::Registra(t, [&abiertos, t](int nd) { abiertos.push_back({t, nd}); });
    }
    app().Base().exec(QStringLiteral("INSERT INTO SinPag (Siniestro, Concepto) VALUES (88, 'x')"));
    // The insert gives no code, so the highest one is that of the new payment. The test needs it
    // because a claim payment is opened by its own code but leads to its claim, 88.
    const int pago = app().Base().scalar(QStringLiteral("SELECT MAX(Codigo) FROM SinPag")).toInt();

    // Without rights: the receipt and the claim say so, a sub-agent settlement is silent.
    LimpiaPermisos();
    cnt().AbreDocumentoOrigen(QStringLiteral("SRC"), 5);
    cnt().AbreDocumentoOrigen(QStringLiteral("SSL"), 5);
    cnt().AbreDocumentoOrigen(QStringLiteral("SPS"), pago);
    cnt().AbreDocumentoOrigen(QStringLiteral("VT"), 5);
    EXPECT_TRUE(abiertos.empty());
    // Four calls, two messages: the sub-agent settlement is silent without rights, and VT has no
    // opener registered here and says nothing either.
    EXPECT_EQ(Textos(),
              (QStringList{QStringLiteral("No tiene permisos suficientes para abrir Recibo"),
                           QStringLiteral("No tiene permisos suficientes para abrir "
                                          "Siniestro")}));

    // With them: the receipt by its code, the claim of the payment.
    app().Base().exec(QStringLiteral("DELETE FROM Permiso"));
    for (int area : {35, 41, 48})
        app().Base().exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, "
                                         "Permiso) VALUES (0, :a, 0, 0, 1)"),
                          {{QStringLiteral(":a"), area}});
    // Rights are checked against what was last loaded, so the rows just inserted for user 0 count
    // only after this call.
    ASSERT_TRUE(CargaPermisos(app().Base(), 0));
    mensajes.clear();
    cnt().AbreDocumentoOrigen(QStringLiteral("SRC"), 5);
    cnt().AbreDocumentoOrigen(QStringLiteral("SSL"), 6);
    cnt().AbreDocumentoOrigen(QStringLiteral("SPS"), pago);
    cnt().AbreDocumentoOrigen(QStringLiteral("SCL"), 7); // no right, no opener registered
    // The last pair carries 88, the claim, and not the payment's code that was passed in.
    EXPECT_EQ(abiertos, (std::vector<std::pair<QString, int>>{{QStringLiteral("SRC"), 5},
                                                              {QStringLiteral("SSL"), 6},
                                                              {QStringLiteral("SPS"), 88}}));
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("No tiene permisos suficientes para abrir "
                                                   "Liquidación compañía")});
    EXPECT_EQ(DocumentosOrigen::Area(QStringLiteral("SDB")), 43);
    // A type without an area of its own gives 0.
    EXPECT_EQ(DocumentosOrigen::Area(QStringLiteral("E")), 0);
}

// ---------------------------------------------------------------------------------------
// Two workstations: a second process posts while the first holds its unit open.

const char *kHijoVar = "TRAMONTA_DCNT_CHILD";

// The body of the second process. Its disabled name keeps it out of ordinary runs, and even when
// disabled tests are asked for, it skips itself unless the variable set by OtroPuesto is there.
TEST(DCntChild, DISABLED_Posts)
{
    if (qEnvironmentVariableIsEmpty(kHijoVar))
        GTEST_SKIP();
    // Four fields, one per line: the dialect, two that locate the data, and the year. For
    // PostgreSQL the middle two are connection and schema; for SQLite they are the folder and a
    // dash that is not read.
    const QStringList a = QString::fromLocal8Bit(qgetenv(kHijoVar)).split(QLatin1Char('\n'));
    ASSERT_EQ(a.size(), 4);
    db::Location datos = a[0] == QLatin1String("pg") ? db::Location::postgres(a[1], a[2])
                                                     : db::Location::sqlite(a[1]);
    TDApp app;
    // The application global must point at this object before connecting, and it is cleared at the
    // end because the object goes away with the function.
    DApp = &app;
    // Scratch tables go to a directory of this process alone, so the two workstations share only
    // the books.
    QTemporaryDir privado;
    ASSERT_TRUE(app.ConectaA(datos, db::Location::scratch(privado.path())));
    EjercicioActual = a[3].toInt();
    TDCnt cnt(app.Base());
    ASSERT_FALSE(cnt.AbreContabilidad());
    // Printed before the write because the write itself may wait for the other process; endl
    // flushes it, since a mark left in the buffer would keep the parent waiting.
    std::cout << "DCNTCHILD READY" << std::endl;
    cnt.EscribeAsientoNuevo(
        QStringLiteral("VT"), 2, QDate(EjercicioActual, 1, 5), QStringLiteral("hijo"),
        {{QStringLiteral("5700000001"), QStringLiteral("h"), Money::fromInt(2), Money()},
         {QStringLiteral("5720000001"), QStringLiteral("h"), Money(), Money::fromInt(2)}});
    cnt.ConfirmaApuntes();
    std::cout << "DCNTCHILD DONE" << std::endl;
    DApp = nullptr;
}

// The second workstation, posting to the set of one year; finished when the process ends.
class OtroPuesto
{
public:
    OtroPuesto(const db::Location &loc, int anio)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Must match what the child splits: for SQLite the text is "sqlite", the folder, "-" and
        // the year. The dash fills the place of the schema so that both dialects give four fields.
        env.insert(QString::fromLatin1(kHijoVar),
                   (loc.dialect == db::Dialect::PostgreSQL
                        ? QStringLiteral("pg\n") + loc.connection + QLatin1Char('\n') + loc.schema
                        : QStringLiteral("sqlite\n") + loc.folder + QStringLiteral("\n-")) +
                       QLatin1Char('\n') + QString::number(anio));
        hijo.setProcessEnvironment(env);
        // Errors come in the same stream as the marks, so a failed check can print all that the
        // child said.
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=DCntChild.DISABLED_Posts"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~OtroPuesto()
    {
        // Covers a test that leaves early on a failed assertion: the child is stopped and waited
        // for before its QProcess is destroyed.
        hijo.kill();
        hijo.waitForFinished(30000);
    }
    // Reads until the mark or the end of the process.
    bool espera(const char *marca)
    {
        // Output is kept in salida between calls, so a mark that arrived together with an earlier
        // one is still found. The short wait lets the loop notice when the process has ended;
        // there is no overall time limit while it runs.
        while (!salida.contains(marca) && hijo.state() != QProcess::NotRunning)
            if (hijo.waitForReadyRead(200))
                salida += hijo.readAll();
        // Picks up what arrived between the last read and the end of the process, without which a
        // final mark could be missed.
        salida += hijo.readAll();
        return salida.contains(marca);
    }
    QProcess hijo;
    QByteArray salida;
};

TEST_P(DCntTest, TwoWorkstationsGetDistinctNumbers)
{
    // This workstation takes a number and keeps its unit open.
    cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 1, Fecha(1, 5), QStringLiteral("padre"),
                              Par(Caja(), Banco(), 1));
    const db::Location loc = app().Base().location();
    OtroPuesto otro(loc, kAnio);
    ASSERT_TRUE(otro.espera("DCNTCHILD READY")) << otro.salida.toStdString();
    if (GetParam() == db::Dialect::PostgreSQL) {
        // Wait until the other workstation is held by this one's numbering lock.
        db::Database vigia(QStringLiteral("VIGIA"));
        db::Location l = loc;
        // The watcher needs a session of its own, so that its queries stay outside this
        // workstation's open unit.
        l.shared = false;
        vigia.open(l);
        const int yo = app().Base().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        QElapsedTimer reloj;
        reloj.start();
        // Counts the sessions blocked by this one and goes on at the first. Confirming sooner
        // could let the child ask for its number when nothing was held any more, and the wait
        // would go untested.
        while (vigia
                   .scalar(QStringLiteral("SELECT Count(*) FROM pg_stat_activity WHERE "
                                          "CAST(:yo AS INTEGER) = ANY(pg_blocking_pids(pid))"),
                           {{QStringLiteral(":yo"), yo}})
                   .toInt() == 0) {
            ASSERT_LT(reloj.elapsed(), 60000) << "the other workstation never waited";
            QThread::msleep(20);
        }
    }
    // Ending the unit lets the other workstation go on: it now sees 2 as the highest number and
    // takes 3.
    cnt().ConfirmaApuntes();
    ASSERT_TRUE(otro.espera("DCNTCHILD DONE")) << otro.salida.toStdString();
    otro.hijo.waitForFinished(60000);
    EXPECT_EQ(otro.hijo.exitCode(), 0) << otro.salida.toStdString();
    ASSERT_TRUE(Asiento(QStringLiteral("VT"), 1));
    ASSERT_TRUE(Asiento(QStringLiteral("VT"), 2));
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 1)->numero, 2);
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 2)->numero, 3);
    ExpectTodosCuadran();
}

TEST_P(DCntTest, PostingsToTwoSetsDoNotWaitForEachOther)
{
    // SQLite has one writer at a time for the whole file.
    if (GetParam() != db::Dialect::PostgreSQL)
        GTEST_SKIP();
    CreaEjercicio(kAnio - 1);
    // This workstation keeps a unit of its year's set open, while the other posts to the
    // year before and commits.
    cnt().EscribeAsientoNuevo(QStringLiteral("VT"), 1, Fecha(1, 5), QStringLiteral("padre"),
                              Par(Caja(), Banco(), 1));
    OtroPuesto otro(app().Base().location(), kAnio - 1);
    // The child must finish while the unit above is still open. If the two sets shared a lock, it
    // would wait for a confirmation that comes only further down, and the mark would not arrive.
    ASSERT_TRUE(otro.espera("DCNTCHILD DONE")) << otro.salida.toStdString();
    otro.hijo.waitForFinished(60000);
    EXPECT_EQ(otro.hijo.exitCode(), 0) << otro.salida.toStdString();
    // Nor is the server's statistics job held on the set of the open unit.
    db::Location l = app().Base().location();
    l.shared = false;
    db::Database vigia(QStringLiteral("VIGIA"));
    vigia.open(l);
    // A blocked statement now fails after two seconds, which turns a lock conflict into an
    // exception the next check can catch instead of a test that hangs.
    vigia.exec(QStringLiteral("SET lock_timeout = '2s'"));
    // ANALYZE gets along with ordinary row writes but conflicts with stronger table locks, so this
    // would fail if the open unit held such a lock on the entry headers.
    EXPECT_NO_THROW(vigia.exec(
        QStringLiteral("ANALYZE %1.Asi").arg(UbicacionEjercicio(l, kAnio, false).schema)));
    EXPECT_TRUE(cnt().ApuntesPendientes());
    cnt().ConfirmaApuntes();
    ASSERT_TRUE(Asiento(QStringLiteral("VT"), 1));
    ASSERT_TRUE(Asiento(QStringLiteral("VT"), 2, kAnio - 1));
    // Number 2 here as well as in the other year: each set of books counts its own entries.
    EXPECT_EQ(Asiento(QStringLiteral("VT"), 2, kAnio - 1)->numero, 2);
    ExpectTodosCuadran();
    ExpectTodosCuadran(kAnio - 1);
}

TRAMONTA_APP_TEST_SUITE(DCntTest);

} // namespace
