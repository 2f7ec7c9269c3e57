// The list page of every batch window (bank remittances, payment notices, correspondence) as a
// user drives it: the batch picked there, by a click or by the keys, is the window's current
// one, shown on its card; "&Elimin." deletes that one (with its rows) and its question names
// it.

#include "messaging/correspondence/FormCorrespondencia.h"
#include "receipts/FormAviCobro.h"
#include "receipts/FormRecBanco.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBEdit.h"
#include "support/DatosRemesas.h"
#include "support/TecleoRejilla.h"
#include "support/VentanasTest.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Shared by the three tests below. Each one writes batches straight into the tables, opens a real
// window over them and drives it with mouse or key events, so a check can compare what the window
// shows with what the database holds.
class ListaLotesTest : public test::RemesaFixture
{
protected:
    void SetUp() override
    {
        test::RemesaFixture::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function, so it has
        // to be asked about here; otherwise the line below would run on a fixture that was never
        // completed.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {15, 22, 35, 43, 64, 65});
    }
    int cuenta(const QString &sql) { return app().Base().scalar(sql).toInt(); }
    void ejecuta(const QString &sql, const db::Params &p = {}) { app().Base().exec(sql, p); }
    // A batch of the table (Codigo, Fecha, Titulo, Sit) with one row of its detail table.
    void lote(const QString &tabla, int codigo, const QString &titulo, const QString &detalle)
    {
        // The table name is spliced in with arg() because SQL cannot bind an identifier; the
        // values go as parameters. The date follows from the number: batch 1 gets 5 March 2025 and
        // batch 2 gets 6 March, so a date in a message tells which batch it speaks of.
        ejecuta(QStringLiteral("INSERT INTO %1 (Codigo, Fecha, Titulo, Sit) VALUES (:c, :f, :t, "
                               "'P')")
                    .arg(tabla),
                {{QStringLiteral(":c"), codigo},
                 {QStringLiteral(":f"), QDate(2025, 3, 4 + codigo)},
                 {QStringLiteral(":t"), titulo}});
        // The caller's detail statement must use :c for the batch number, the one parameter bound
        // here; its other columns have to be literals.
        ejecuta(detalle, {{QStringLiteral(":c"), codigo}});
    }
};

// One batch window: how its two batches ("Primero" and "Segundo", numbers 1 and 2, each with
// a row) are made, the window, its question, and what is left of each batch.
struct VentanaLote
{
    const char *nombre;
    // Must leave the batches numbered exactly 1 and 2, since the test asks for those numbers
    // literally.
    std::function<void()> creaDos;
    // Hands over a window already opened on its data but not yet shown; the caller owns it.
    std::function<std::unique_ptr<TFormLote>()> abre;
    QString pregunta;
    // The total differs by window: 1 for a remittance, where only RecBan is counted, and 2 for the
    // others, one header plus one detail row. That is why the test compares with a count taken
    // beforehand and not with a fixed figure.
    std::function<int(int lote)> quedan; // the batch and its rows
};

enum class Eleccion { Clic, Teclas };

// Runs the same script for each window and each way of picking: create two batches, open, go to
// the list, pick the second, delete it, then check the question, the tables, the list and the
// card.
TEST_P(ListaLotesTest, TheBatchPickedInTheListIsTheOneDeleted)
{
    const std::vector<VentanaLote> ventanas = {
        {"Remesas banco",
         [this] {
             for (const char *titulo : {"Primero", "Segundo"}) {
                 // The number comes from the fixture and is not chosen here, so the title and date
                 // are set afterwards by an UPDATE on whatever number came back.
                 const int c = Remesa(kSepaCore);
                 ejecuta(QStringLiteral("UPDATE RecBan SET Titulo = :t, Fecha = :f WHERE "
                                        "Codigo = :c"),
                         {{QStringLiteral(":t"), QString::fromLatin1(titulo)},
                          {QStringLiteral(":f"), QDate(2025, 3, 4 + c)},
                          {QStringLiteral(":c"), c}});
             }
         },
         [] {
             // Built as the concrete class so that Abre() is called on it, then moved into a
             // pointer to the base, the return type that all the abre functions share.
             auto w = std::make_unique<TFormRecBanco>();
             w->Abre();
             return std::unique_ptr<TFormLote>(std::move(w));
         },
         QStringLiteral("¿Eliminar remesa?"),
         [this](int lote) {
             return cuenta(
                 QStringLiteral("SELECT COUNT(*) FROM RecBan WHERE Codigo = %1").arg(lote));
         }},
        {"Avisos de cobro",
         [this] {
             for (const auto &[c, titulo] : {std::pair{1, "Primero"}, std::pair{2, "Segundo"}})
                 lote(QStringLiteral("AviCob"), c, QString::fromLatin1(titulo),
                      QStringLiteral("INSERT INTO AviCobDe (Aviso, Recibo) VALUES (:c, 0)"));
         },
         [] {
             auto w = std::make_unique<TFormAviCobro>();
             w->Abre();
             return std::unique_ptr<TFormLote>(std::move(w));
         },
         QStringLiteral("¿Eliminar Aviso?"),
         [this](int lote) {
             // Adding both counts makes 0 mean that the header and its detail row are both gone; a
             // detail row left behind would still give 1.
             return cuenta(
                        QStringLiteral("SELECT COUNT(*) FROM AviCob WHERE Codigo = %1").arg(lote)) +
                    cuenta(
                        QStringLiteral("SELECT COUNT(*) FROM AviCobDe WHERE Aviso = %1").arg(lote));
         }},
        {"Correspondencia",
         [this] {
             for (const auto &[c, titulo] : {std::pair{1, "Primero"}, std::pair{2, "Segundo"}})
                 lote(QStringLiteral("Correspo"), c, QString::fromLatin1(titulo),
                      QStringLiteral("INSERT INTO CorDet (Cor, Cliente, Medio) VALUES (:c, 0, "
                                     "'C')"));
         },
         [] {
             auto w = std::make_unique<TFormCorrespondencia>();
             w->Abre();
             return std::unique_ptr<TFormLote>(std::move(w));
         },
         QStringLiteral("¿Eliminar ficha?"),
         [this](int lote) {
             return cuenta(QStringLiteral("SELECT COUNT(*) FROM Correspo WHERE Codigo = %1")
                               .arg(lote)) +
                    cuenta(QStringLiteral("SELECT COUNT(*) FROM CorDet WHERE Cor = %1").arg(lote));
         }},
    };
    for (const VentanaLote &v : ventanas) {
        for (const Eleccion como : {Eleccion::Clic, Eleccion::Teclas}) {
            SCOPED_TRACE(std::string(v.nombre) + (como == Eleccion::Clic ? ", clic" : ", teclas"));
            // All the passes share one database, so each starts by emptying the batch tables of
            // the three windows. What an earlier pass left would otherwise upset the numbers 1 and
            // 2 and the two rows expected in the list.
            ejecuta("DELETE FROM RecBan");
            ejecuta("DELETE FROM AviCobDe");
            ejecuta("DELETE FROM AviCob");
            ejecuta("DELETE FROM CorDet");
            ejecuta("DELETE FROM Correspo");
            v.creaDos();
            // The count before deleting is the yardstick for the end. It must be above zero, or
            // finding 0 afterwards would prove nothing.
            const int antes = v.quedan(1);
            ASSERT_GT(antes, 0);
            ASSERT_EQ(v.quedan(2), antes);

            // Opened only once the batches exist, and owned by the loop body, so the window is
            // destroyed before the next pass empties the tables.
            std::unique_ptr<TFormLote> w = v.abre();
            w->resize(1400, 900);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            ASSERT_EQ(w->Codigo(), 1); // the card holds the first
            // The list's page has to be the current one before a cell's rectangle is asked for or
            // a key is sent, as the user could not reach the list otherwise.
            w->Paginas->setCurrentIndex(1);
            auto *lista = w->findChild<QAbstractItemView *>(QStringLiteral("GridLista"));
            ASSERT_TRUE(lista);
            ASSERT_EQ(lista->model()->rowCount(), 2);
            if (como == Eleccion::Clic) {
                // Row 1, column 2 is the title cell of the second batch. visualRect() answers in
                // viewport coordinates, so the click is sent to the viewport and not to the view
                // itself.
                const QRect celda = lista->visualRect(lista->model()->index(1, 2));
                QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, celda.center());
            } else {
                // Down moves one row from where the highlight stands, so reaching row 1 also shows
                // that the list came up with the first batch, row 0, highlighted.
                lista->setFocus();
                QTest::keyClick(lista, Qt::Key_Down);
            }
            // Three places must agree on the pick: the grid's highlighted row, the window's batch
            // number and the record under the card.
            EXPECT_EQ(lista->currentIndex().row(), 1);
            EXPECT_EQ(w->Codigo(), 2);
            EXPECT_EQ(w->Mas->FieldByName(QStringLiteral("Titulo")).AsString(), "Segundo");

            QPushButton *eliminar = nullptr;
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("&Elimin."))
                    eliminar = b;
            ASSERT_TRUE(eliminar);
            mensajes.clear();
            // The answer is set before the click because click() does not return until the
            // button's handlers have run, question included.
            respuestas = {ui::Yes};
            eliminar->click();
            ASSERT_FALSE(mensajes.empty());
            EXPECT_EQ(mensajes.front().text, v.pregunta);
            // Number and date together identify the batch: 4 + 2 gives 6 March. The leading space
            // keeps a number such as 12 from matching.
            EXPECT_TRUE(mensajes.front().content.contains(QStringLiteral(" 2, 06/03/2025")))
                << mensajes.front().content.toStdString();
            EXPECT_TRUE(mensajes.front().content.contains(QStringLiteral("Segundo")))
                << mensajes.front().content.toStdString();
            // The second batch is gone, the first keeps its full count, and the window falls back
            // to the one batch left in the list.
            EXPECT_EQ(v.quedan(2), 0);
            EXPECT_EQ(v.quedan(1), antes);
            EXPECT_EQ(lista->model()->rowCount(), 1);
            EXPECT_EQ(w->Codigo(), 1);
        }
    }
}

// With the card's batch being edited, picking another in the list asks first: Cancel keeps
// the edit and the batch, No drops it and moves.
TEST_P(ListaLotesTest, PickingInTheListAsksForThePendingEditFirst)
{
    const QString fila =
        QStringLiteral("INSERT INTO CorDet (Cor, Cliente, Medio) VALUES (:c, 0, 'C')");
    lote(QStringLiteral("Correspo"), 1, QStringLiteral("Primero"), fila);
    lote(QStringLiteral("Correspo"), 2, QStringLiteral("Segundo"), fila);
    TFormCorrespondencia w;
    w.Abre();
    w.resize(1400, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The new title lives only in the dataset being edited; the table still says "Primero", which
    // the last check relies on.
    w.Mas->Edit();
    w.Mas->FieldByName(QStringLiteral("Titulo")).SetAsString(QStringLiteral("Cambiado"));
    w.Paginas->setCurrentIndex(1);
    auto *lista = w.findChild<QAbstractItemView *>(QStringLiteral("GridLista"));
    ASSERT_TRUE(lista);
    lista->setFocus();
    mensajes.clear();
    respuestas = {ui::Cancel};
    QTest::keyClick(lista, Qt::Key_Down);
    // One question for one key press, and after Cancel both the edit and the batch stay as they
    // were.
    EXPECT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(w.Mas->Editing());
    EXPECT_EQ(w.Codigo(), 1);
    // The same key is pressed again. With only two rows, it can reach batch 2 only if Cancel also
    // put the highlight back on row 0; from the last row Down would go nowhere.
    respuestas = {ui::No};
    QTest::keyClick(lista, Qt::Key_Down);
    EXPECT_FALSE(w.Mas->Editing());
    EXPECT_EQ(w.Codigo(), 2);
    // Finding the old title in the table shows that No discarded the edit and did not save it on
    // the way.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Correspo WHERE Titulo = 'Primero'"), 1);
}

// "&Nuev." in a batch window and a title typed: the new batch shows in the list as "0", above
// the batch the window stood on. A click on a batch below it or above it, or Up or Down, asks
// the save question; after "No" (the new batch dropped) or "Sí" (saved, numbered last) the
// window stands on the batch clicked, or on the one shown above or below the new one,
// highlighted there, and "&Elimin." asks about that one.
TEST_P(ListaLotesTest, ElLotePulsadoBajoUnoNuevoEsElQueQueda)
{
    const QString fila =
        QStringLiteral("INSERT INTO CorDet (Cor, Cliente, Medio) VALUES (:c, 0, 'C')");
    struct Ventana
    {
        const char *nombre;
        // Makes one batch per call. The remittance version ignores the number and takes the one
        // the fixture gives, so this test tells batches apart by title.
        std::function<void(int codigo, const QString &titulo)> crea;
        std::function<std::unique_ptr<TFormLote>()> abre;
        const char *cuenta; // the bank account a new batch needs, when it needs one
    };
    const Ventana ventanas[] = {
        {"Correspondencia",
         [&](int c, const QString &t) { lote(QStringLiteral("Correspo"), c, t, fila); },
         [] {
             auto w = std::make_unique<TFormCorrespondencia>();
             w->Abre();
             return std::unique_ptr<TFormLote>(std::move(w));
         },
         nullptr},
        {"Remesas banco",
         [&](int, const QString &t) {
             const int c = Remesa(kSepaCore);
             ejecuta(QStringLiteral("UPDATE RecBan SET Titulo = :t WHERE Codigo = :c"),
                     {{QStringLiteral(":t"), t}, {QStringLiteral(":c"), c}});
         },
         [] {
             auto w = std::make_unique<TFormRecBanco>();
             w->Abre();
             return std::unique_ptr<TFormLote>(std::move(w));
         },
         kBanco},
        {"Avisos de cobro",
         [&](int c, const QString &t) {
             lote(QStringLiteral("AviCob"), c, t,
                  QStringLiteral("INSERT INTO AviCobDe (Aviso, Recibo) VALUES (:c, 0)"));
         },
         [] {
             auto w = std::make_unique<TFormAviCobro>();
             w->Abre();
             return std::unique_ptr<TFormLote>(std::move(w));
         },
         nullptr},
    };
    const QStringList titulos = {"Uno", "Dos", "Tres", "Cuatro", "Cinco"};
    // How the user leaves the new batch (a click on a batch, or a key), and the batch he
    // goes to.
    struct Gesto
    {
        // Qt::Key_unknown stands for "no key" and selects the click branch further down.
        Qt::Key tecla; // none: a click on the batch
        QString pulsado;
    };
    // The new batch is added while the window stands on "Dos", so the list reads Uno, new, Dos,
    // Tres, Cuatro, Cinco. The clicks try a batch below and one above; Up and Down must land on
    // the neighbours, Uno and Dos.
    const Gesto gestos[] = {{Qt::Key_unknown, QStringLiteral("Cuatro")},
                            {Qt::Key_unknown, QStringLiteral("Uno")},
                            {Qt::Key_Up, QStringLiteral("Uno")},
                            {Qt::Key_Down, QStringLiteral("Dos")}};
    for (const Ventana &v : ventanas)
        for (const int respuesta : {int(ui::No), int(ui::Yes)})
            for (const Gesto &gesto : gestos) {
                const QString &pulsado = gesto.pulsado;
                SCOPED_TRACE(std::string(v.nombre) + (respuesta == ui::Yes ? ", Sí" : ", No") +
                             (gesto.tecla == Qt::Key_Up     ? ", arriba"
                              : gesto.tecla == Qt::Key_Down ? ", abajo"
                                                            : ", pulsado ") +
                             pulsado.toStdString());
                for (const char *t : {"RecBan", "AviCobDe", "AviCob", "CorDet", "Correspo"})
                    ejecuta(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
                for (int i = 0; i < titulos.size(); ++i)
                    v.crea(i + 1, titulos.at(i));
                std::unique_ptr<TFormLote> w = v.abre();
                w->resize(1400, 900);
                w->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
                w->Paginas->setCurrentIndex(1);
                auto *lista = w->findChild<ui::DBGrid *>(QStringLiteral("GridLista"));
                ASSERT_TRUE(lista);
                test::ClicEnFila(*lista, 1);
                ASSERT_EQ(w->Mas->FieldByName(QStringLiteral("Titulo")).AsString(), "Dos");
                QPushButton *nuevo = nullptr, *eliminar = nullptr;
                for (QPushButton *b : w->findChildren<QPushButton *>()) {
                    if (b->text() == QStringLiteral("&Nuev."))
                        nuevo = b;
                    if (b->text() == QStringLiteral("&Elimin."))
                        eliminar = b;
                }
                ASSERT_TRUE(nuevo && eliminar);
                QTest::mouseClick(nuevo, Qt::LeftButton);
                ASSERT_EQ(w->Mas->State(), db::DatasetState::Insert);
                test::Escribe(test::EditDeCampo(w.get(), QStringLiteral("Titulo")),
                              QStringLiteral("Lote nuevo"));
                if (v.cuenta) {
                    // The remittance's account and a date in the books' year.
                    w->Mas->FieldByName(QStringLiteral("Imputa")).SetAsDate(QDate(2025, 3, 10));
                    w->Mas->FieldByName(QStringLiteral("Cta"))
                        .SetAsString(QString::fromLatin1(v.cuenta));
                }
                w->Paginas->setCurrentIndex(1);
                // Reads the model at each call, so it gives the list as it is at that moment, new
                // row included.
                const auto texto = [&](int f, int c) {
                    return lista->model()->index(f, c).data().toString();
                };
                ASSERT_EQ(texto(1, 0), QStringLiteral("0"));
                ASSERT_EQ(texto(2, 2), QStringLiteral("Dos"));
                // The row is looked up while the new batch is still listed: "Cuatro" is at row 4
                // now and moves up to row 3 once the new one leaves its place. The later checks
                // therefore go by title, not by row.
                int f = 0;
                while (f < lista->model()->rowCount() && texto(f, 2) != pulsado)
                    ++f;
                mensajes.clear();
                respuestas = {respuesta};
                if (gesto.tecla == Qt::Key_unknown) {
                    test::ClicEnFila(*lista, f);
                } else {
                    lista->setFocus();
                    QTest::keyClick(lista, gesto.tecla);
                }
                ASSERT_EQ(mensajes.size(), 1u);
                EXPECT_FALSE(w->Mas->Editing());
                EXPECT_EQ(w->Mas->FieldByName(QStringLiteral("Titulo")).AsString(), pulsado);
                EXPECT_TRUE(test::ResaltadaEsLaActual(*lista));
                // Five batches were created; Yes adds the new one and makes six, No leaves five.
                EXPECT_EQ(lista->model()->rowCount(), respuesta == ui::Yes ? 6 : 5);
                mensajes.clear();
                // Answered No, since only the question matters here: it must name the batch the
                // user went to, not the new one or "Dos".
                respuestas = {ui::No};
                eliminar->click();
                ASSERT_FALSE(mensajes.empty());
                EXPECT_TRUE(mensajes.front().content.contains(pulsado))
                    << mensajes.front().content.toStdString();
                w->close();
            }
}

TRAMONTA_APP_TEST_SUITE(ListaLotesTest);

} // namespace
