// The design windows: master designs stay as delivered, copies are edited and renumbered.
#include "accounting/books/FormConBalance.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/ContabilidadFixture.h"
#include "support/QtPrint.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

class FormConBalanceTest : public test::ContabilidadFixture
{
protected:
    // Counts the stored lines with a query of its own, so the result does not depend on the
    // window's cursor or pending edits.
    int Lineas(int diseno)
    {
        return app()
            .Base()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Situa WHERE Sit = :d"), {{":d", diseno}})
            .toInt();
    }
    // Gives one "order group" text per line, such as "1 AA01", so a single comparison covers both
    // sequence and numbering. Codigo breaks ties, which keeps the result stable if two lines share
    // an order.
    QStringList Ordenes(int diseno)
    {
        QStringList r;
        for (const auto &f :
             app()
                 .Base()
                 .select(QStringLiteral("SELECT Orden, Grupo FROM Situa WHERE Sit = "
                                        ":d ORDER BY Orden, Codigo"),
                         {{":d", diseno}})
                 .rows)
            r << f[0].toString() + QLatin1Char(' ') + f[1].toString();
        return r;
    }
};

TEST_P(FormConBalanceTest, MaestrosSoloSeDuplican)
{
    TFormConBalance w(TipoBalance::Situacion);
    ASSERT_EQ(w.ComboBuscar->count(), 3);
    // Item data holds the design's code, which Situa needs. The count asserted above makes index 2
    // valid.
    const int maestro = w.ComboBuscar->itemData(2).toInt(); // "... PGC 2008 PYME"
    w.Situa(maestro);
    EXPECT_EQ(w.ComboTipo->currentText(), QStringLiteral("PGC 2008 PYME"));
    const int lineas = Lineas(maestro);
    // Guards the later comparisons: with no lines in the master, an empty copy would also match.
    ASSERT_GT(lineas, 20);
    // A refused edit shows its message and then throws db::Abort. Eliminar, further down, shows
    // the same message but returns normally, so there the unchanged line count is the proof.
    EXPECT_THROW(w.Lin().Edit(), db::Abort);
    EXPECT_EQ(Textos().last(), QStringLiteral("Los modelos maestros no se pueden modificar."));
    EXPECT_THROW(w.Dis().Edit(), db::Abort);
    EXPECT_THROW(w.Lin().Append(), db::Abort);
    w.Eliminar();
    EXPECT_EQ(Textos().last(), QStringLiteral("Los modelos maestros no se pueden modificar."));
    EXPECT_EQ(Lineas(maestro), lineas);

    // Answers for the confirmation dialogs have to be set before the call that asks.
    respuestas = {ui::Yes};
    w.Duplicar();
    EXPECT_EQ(Textos().last(), QStringLiteral("Balance duplicado correctamente."));
    // After Duplicar the design table stands on the copy, so this reads the new code.
    const int copia = w.Dis().FieldByName(QStringLiteral("Codigo")).AsInteger();
    EXPECT_NE(copia, maestro);
    EXPECT_FALSE(w.Dis().FieldByName(QStringLiteral("Maestro")).AsBoolean());
    EXPECT_EQ(w.Dis().FieldByName(QStringLiteral("Titulo")).AsString(),
              QStringLiteral("Balance de situación duplicado"));
    EXPECT_EQ(w.Dis().FieldByName(QStringLiteral("IDTipo")).AsInteger(), 3);
    EXPECT_EQ(Lineas(copia), lineas);
    EXPECT_EQ(Ordenes(copia), Ordenes(maestro));
}

TEST_P(FormConBalanceTest, LineasEnMayusculasYRenumeradas)
{
    TFormConBalance w(TipoBalance::Situacion);
    w.Nuevo();
    w.Dis().FieldByName(QStringLiteral("Titulo")).SetAsString(QStringLiteral("Mío"));
    w.Archivar();
    EXPECT_EQ(Textos().last(), QStringLiteral("Balance archivado."));
    // Read after Archivar, once the design has been stored; the queries below look its lines up by
    // this code.
    const int d = w.Dis().FieldByName(QStringLiteral("Codigo")).AsInteger();
    // Adds a line through the window's table, so its rules apply. Orden is not set here: the
    // window numbers the lines as they arrive. Post may throw, which the refused case below relies
    // on.
    const auto linea = [&](const char *grupo, const char *lado, const char *formula) {
        w.Lin().Append();
        w.Lin().FieldByName(QStringLiteral("Grupo")).SetAsString(QString::fromLatin1(grupo));
        w.Lin().FieldByName(QStringLiteral("AP")).SetAsString(QString::fromLatin1(lado));
        w.Lin().FieldByName(QStringLiteral("Titulo")).SetAsString(QStringLiteral("Línea"));
        w.Lin().FieldByName(QStringLiteral("Formula")).SetAsString(QString::fromLatin1(formula));
        w.Lin().Post();
    };
    linea("aa01", "a", "(280, 281)");
    linea("aa02", "a", "57");
    linea("01", "a", "aa01+aa02");
    // Groups typed in lower case are stored in capitals.
    EXPECT_EQ(Ordenes(d), (QStringList{"1 AA01", "2 AA02", "3 01"}));
    EXPECT_EQ(app()
                  .Base()
                  .scalar(QStringLiteral("SELECT Formula FROM Situa WHERE Sit = :d AND Grupo = "
                                         "'AA01'"),
                          {{":d", d}})
                  .toString(),
              QStringLiteral("(280, 281)"));
    // A side other than A or P is refused.
    EXPECT_THROW(linea("aa03", "x", "43"), db::Abort);
    EXPECT_EQ(Textos().last(), QStringLiteral("Introduzca (A) Activo o (P) Pasivo."));
    // Discards the refused line before the cursor moves, so AA03 never shows up in the later
    // lists.
    w.Lin().Cancel();
    // Typing another order moves the line there.
    w.Lin().Locate(QStringLiteral("Grupo"), QStringLiteral("01"));
    w.Lin().Edit();
    w.Lin().FieldByName(QStringLiteral("Orden")).SetAsInteger(1);
    w.Lin().Post();
    EXPECT_EQ(Ordenes(d), (QStringList{"1 01", "2 AA01", "3 AA02"}));
    // Deleting asks and renumbers.
    respuestas = {ui::No};
    w.Lin().Locate(QStringLiteral("Grupo"), QStringLiteral("AA01"));
    // Answering No aborts the deletion by exception and keeps the line, so the cursor is still on
    // AA01 for the second attempt.
    EXPECT_THROW(w.Lin().Delete(), db::Abort);
    EXPECT_EQ(Textos().last(), QStringLiteral("¿Eliminar?"));
    respuestas = {ui::Yes};
    w.Lin().Delete();
    // AA02 closes the gap, going from 3 to 2.
    EXPECT_EQ(Ordenes(d), (QStringList{"1 01", "2 AA02"}));

    // The design's report.
    TQRConBalFic informe(TipoBalance::Situacion, d, false);
    informe.prepare();
    EXPECT_EQ(informe.pageCount(), 1);

    respuestas = {ui::Yes};
    w.Eliminar();
    EXPECT_EQ(Textos().last(), QStringLiteral("Balance eliminado."));
    // Deleting a design must clear both tables: its lines in Situa, which refer to it through Sit,
    // and its own row in Sit.
    EXPECT_EQ(Lineas(d), 0);
    EXPECT_EQ(app().Base().scalar(QStringLiteral("SELECT COUNT(*) FROM Sit WHERE Codigo = :d"),
                                  {{":d", d}}),
              0);
}

TRAMONTA_APP_TEST_SUITE(FormConBalanceTest);

} // namespace
