// The treasury window: the list and its totals from the lines and the year's monthly totals,
// movements entered, changed and deleted as two-line ordinary entries, and the refusals.

#include "accounting/books/FormTesoreria.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "support/ContabilidadFixture.h"
#include "support/VentanasTest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs one long scenario against the treasury window with nobody at the keyboard. Movimiento arms
// a callback, and the next Nuevo or Modificar runs it to fill the dialog's buffer and save. Each
// step is then judged from the window's list, its totals, the recorded messages or the tables
// themselves. The steps share one set of books and depend on what the previous one left, so they
// cannot be reordered, and Movimiento must come before the call that opens the dialog.
class TesoreriaTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is checked
        // here before the books are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {78, 80});
        for (const char *c : {"5700000001", "6290000001", "7590000001"}) {
            // Deleting first keeps the insert from meeting a row already there and fixes the
            // title.
            dbemp().exec("DELETE FROM Cuenta WHERE Cuenta = :c", {{":c", QString::fromLatin1(c)}});
            dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, 1)",
                         {{":c", QString::fromLatin1(c)},
                          {":t", QStringLiteral("Cuenta ") + QString::fromLatin1(c)}});
        }
        CuentaTesCaj = "5700000001";
    }
    // The movement the next dialog gets typed and saved with; m_hecho: whether it was.
    void Movimiento(TFormTesoreria &w, const QString &ab, const QString &gi, double importe,
                    const QString &doc = {})
    {
        // Cleared so that a true left by an earlier movement cannot pass for this one.
        m_hecho = false;
        // The arguments are captured by value because the callback runs after this method has
        // returned. It stays armed until the next Movimiento replaces it.
        w.AlEditar = [this, ab, gi, importe, doc](TFormTesAsiento &d) {
            db::Table &t = d.Buffer();
            t.FieldByName("AB").SetAsString(ab);
            t.FieldByName("Fecha").SetAsDate(Fecha(3, 5));
            // Goes in as typed text: "629-1" ends up as 6290000001, the account the reference is
            // later looked up under.
            t.FieldByName("Cuenta").SetText("629-1");
            t.FieldByName("Concepto").SetAsString("Material de oficina");
            t.FieldByName("GI").SetAsString(gi);
            t.FieldByName("Importe").SetAsMoney(Euros(importe));
            t.FieldByName("Doc").SetAsString(doc);
            m_hecho = d.Archiva();
        };
    }
    bool m_hecho = false;
};

TEST_P(TesoreriaTest, MovimientosYTotales)
{
    // A line of February outside the period counts only in the sub-account's year.
    ASSERT_FALSE(cnt().ContabilizaTesoreria("5700000001", "7590000001", Fecha(2, 1), "Ingreso", "I",
                                            {}, Euros(500), -1, "A"));
    cnt().ConfirmaApuntes();
    TFormTesoreria w;
    w.Selecciona("5700000001", Fecha(3, 1), Fecha(3, 31));
    EXPECT_EQ(w.Tes().RecordCount(), 0);
    EXPECT_EQ(w.Totales().periodoD, Money());
    EXPECT_EQ(w.Totales().cuentaD, Euros(500));

    // An expense of 80: the counterpart debited, the cash credited; its reference cut to 8.
    Movimiento(w, "A", "G", 80, "TICKET-123456");
    w.Nuevo();
    ASSERT_EQ(w.Tes().RecordCount(), 1);
    w.Tes().First();
    EXPECT_EQ(w.Tes().FieldByName("H").AsMoney(), Euros(80));
    EXPECT_EQ(w.Tes().FieldByName("Tipo").AsString(), "N");
    EXPECT_EQ(w.Totales().periodoH, Euros(80));
    EXPECT_EQ(w.Totales().cuentaH, Euros(80));
    // CodAst is the header's Codigo in Asi, which the lines hold in Asiento.Asiento. It is kept to
    // show later that a change rewrites the same entry.
    const qint64 cab = w.Tes().FieldByName("CodAst").AsInteger();
    EXPECT_EQ(dbemp()
                  .scalar("SELECT Doc FROM Asiento WHERE Asiento = :a AND Cuenta = '6290000001'",
                          {{":a", cab}})
                  .toString(),
              "TICKET-1");

    // Changed into an income of 90, then to 0: deleted.
    Movimiento(w, "A", "I", 90);
    w.Modificar();
    w.Tes().First();
    // Going from "G" to "I" moves the amount from the credit to the debit of the cash account.
    EXPECT_EQ(w.Tes().FieldByName("D").AsMoney(), Euros(90));
    EXPECT_EQ(w.Tes().FieldByName("CodAst").AsInteger(), cab);
    Movimiento(w, "A", "I", 0);
    w.Modificar();
    EXPECT_EQ(w.Tes().RecordCount(), 0);
    ExpectTodosCuadran();

    // Set B is refused with a message; the dialog stays open.
    Movimiento(w, "B", "G", 10);
    w.Nuevo();
    EXPECT_FALSE(m_hecho);
    EXPECT_TRUE(mensajes.back().text.startsWith("Los movimientos de tesorería sólo"));
    EXPECT_EQ(w.Tes().RecordCount(), 0);

    // Only normal two-line entries are changed or deleted here.
    Movimiento(w, "A", "G", 30);
    w.Nuevo();
    w.Tes().First();
    // Set directly in the table, because the movements entered above come out as type N. The list
    // needs Carga to see it.
    dbemp().exec("UPDATE Asi SET Tipo = 'A' WHERE Codigo = :c",
                 {{":c", w.Tes().FieldByName("CodAst").AsInteger()}});
    w.Carga();
    w.Modificar();
    EXPECT_EQ(mensajes.back().text, "Sólo se pueden modificar asientos normales.");
    w.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Sólo se pueden eliminar asientos normales.");
    // Back to N, so that the next refusal can only come from the number of lines.
    dbemp().exec("UPDATE Asi SET Tipo = 'N'");
    // A third line of zero amounts breaks the two-line rule while leaving the entry balanced.
    dbemp().exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, D, H) VALUES (:a, :f, "
                 "'5700000001', 0, 0)",
                 {{":a", w.Tes().FieldByName("CodAst").AsInteger()}, {":f", Fecha(3, 5)}});
    w.Carga();
    w.Tes().First();
    w.Modificar();
    EXPECT_EQ(mensajes.back().text, "Imposible modificar asiento.");
    // The answer is queued before the question is asked. Unlike Modificar, Eliminar accepts the
    // three-line entry and takes all of it away.
    respuestas = {ui::Yes};
    w.Eliminar();
    EXPECT_EQ(mensajes[mensajes.size() - 1].text, "¿Eliminar movimiento.?");
    EXPECT_EQ(w.Tes().RecordCount(), 0);
    ExpectTodosCuadran();

    QTemporaryDir dir;
    Movimiento(w, "A", "G", 45);
    w.Nuevo();
    TQRTes r(*db::Database::byName("DBTMP"), "5700000001   01/03/2025-31/03/2025",
             w.TextosTotales());
    r.prepare()->writePdf(dir.filePath("tes.pdf"));
    const QString t = test::textoPdf(dir.filePath("tes.pdf"));
    // Only the start of the concept is looked for, so the check holds even if the column cuts the
    // text.
    EXPECT_TRUE(t.contains("Material de o")) << t.toStdString();
    EXPECT_TRUE(t.contains("45,00"));
    EXPECT_TRUE(t.contains("Subcuenta"));
}

TRAMONTA_APP_TEST_SUITE(TesoreriaTest);

} // namespace
