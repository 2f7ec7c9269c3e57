// The remittance window as a user drives it: a new remittance and its save rules, charges
// added by hand and by the selection, the file, terminate and reopen with the entry, the
// delete guards, the permissions of its area and the charge-state dialog.

#include "receipts/FormRecBanco.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecBanSeleccion.h"
#include "receipts/FormRecibo.h"
#include "receipts/FormRemesaCargoEstado.h"
#include "receipts/QRRecBan.h"
#include "support/DatosRemesas.h"
#include "support/Lotes.h"
#include "support/VentanasTest.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a count taken
// over the result is 0 and the comparison fails without a crash.
QByteArray Lee(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds to the remittance fixture full permissions at the start, the removal of the modal hook at
// the end, and short ways to the window's fields and the last message.
class FormRecBancoTest : public test::RemesaFixture
{
protected:
    void SetUp() override
    {
        test::RemesaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set before any window is built. The last test on permissions lowers area 43 alone and
        // opens a second window.
        test::permisos(kPermisoTotal, {15, 22, 35, 43});
    }
    void TearDown() override
    {
        // The hook outlives the test that set it, and several hooks capture local variables by
        // reference; left in place, a later dialog would call one whose variables are gone.
        ui::setModalHook(nullptr);
        test::RemesaFixture::TearDown();
    }
    // Gives the field of the remittance being edited, not the stored one; Campo reads the
    // database.
    db::Field &f(TFormRecBanco &w, const char *campo)
    {
        return w.Mas->FieldByName(QString::fromLatin1(campo));
    }
    // Calls Edit only when no edit is under way, so a test can ask for one without knowing what
    // the previous step left.
    void edita(TFormRecBanco &w)
    {
        if (!w.Mas->Editing())
            w.Mas->Edit();
    }
    QString ultimo() { return Textos().isEmpty() ? QString() : Textos().last(); }
};

TEST_P(FormRecBancoTest, NewRemittanceSaveRulesAndItsCharges)
{
    ASSERT_TRUE(AbridorDe(QStringLiteral("ActionRemBanco")));
    // The receipt window's bank-charges tab reaches the charge and its state through here.
    EXPECT_TRUE(ServicioDeRecibo(QStringLiteral("ActionRemesaAbrir")));
    EXPECT_TRUE(ServicioDeRecibo(QStringLiteral("ActionRemesaEstado")));
    TFormRecBanco w;
    // Set before Abre, which on an empty table already starts a remittance and fills both of its
    // dates from this day.
    w.Hoy = QDate(2025, 3, 5);
    w.Abre(); // an empty table starts a new remittance
    ASSERT_EQ(w.Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f(w, "Fecha").AsDate(), QDate(2025, 3, 5));
    EXPECT_EQ(f(w, "Imputa").AsDate(), QDate(2025, 3, 5));
    EXPECT_EQ(f(w, "Sit").AsString(), QStringLiteral("P"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Remesa recibos banco"));

    f(w, "Titulo").SetAsString(QStringLiteral("Marzo"));
    f(w, "IDTipoMandato").SetAsInteger(kSepaCore);
    f(w, "Entidad").SetAsInteger(2100);
    f(w, "Sucursal").SetAsInteger(418);
    // A wrong control number on purpose: saving works out the right one from the rest of the
    // account.
    f(w, "Control").SetAsInteger(0);
    f(w, "Cuenta").SetAsFloat(200051332);
    f(w, "Imputa").SetAsDate(QDate(2025, 3, 10));
    // The account for the books is required, and the refusal leaves the insert open, so the same
    // record is saved once Cta is filled.
    EXPECT_FALSE(w.Guardar());
    EXPECT_EQ(ultimo(), QStringLiteral("Cuenta contable no especificada."));
    f(w, "Cta").SetAsString(QStringLiteral("572-1"));
    ASSERT_TRUE(w.Guardar());
    EXPECT_EQ(w.Codigo(), 1);
    // Bank and branch give the first digit: 0021000418 weighted by 1, 2, 4, 8, 5, 10, 9, 7, 3, 6
    // sums 95, remainder 7 by 11, and 11 - 7 = 4. The account 0200051332 sums 105, remainder 6,
    // which gives 5. Together they make 45.
    EXPECT_EQ(f(w, "Control").AsInteger(), 45); // recomputed
    EXPECT_EQ(f(w, "Pdc").AsString(), QStringLiteral("ES91"));

    const int r1 = ReciboBanco({.total = Euros(100)});
    const int r2 =
        ReciboBanco({.total = Euros(50.5), .cliente = QStringLiteral("Ruiz Sanz, Pedro")});
    w.Incluir(r1);
    w.Incluir(r2);
    // Its mandate is of another scheme, so the receipt is refused with a message and the grid
    // below still has two rows.
    w.Incluir(ReciboBanco({.tipo = kNorma19}));
    EXPECT_EQ(ultimo(), QString::fromUtf8(
                            "Mandato bancario asignado en póliza no es válido para esta remesa."));
    ASSERT_EQ(w.GridCargos->rowCount(), 2);
    EXPECT_EQ(w.GridCargos->item(1, 1)->text(), QStringLiteral("Ruiz Sanz, Pedro"));
    EXPECT_EQ(w.LabelNumero->text(), QStringLiteral("2"));
    // 100 + 50.50; the refused receipt does not enter the total.
    EXPECT_EQ(w.Totales.total, Euros(150.5));
    EXPECT_EQ(w.LabelTotal->text(), QString::fromUtf8("150,50 €"));

    // Terminating needs every charge decided.
    edita(w);
    // The refusal comes as an exception when the field is set, before any save, because the two
    // charges are still undecided.
    EXPECT_ANY_THROW(f(w, "Sit").SetAsString(QStringLiteral("T")));

    // The next remittance copies the account of the last one.
    w.Nuevo();
    EXPECT_EQ(f(w, "Entidad").AsInteger(), 2100);
    EXPECT_EQ(f(w, "IDTipoMandato").AsInteger(), kSepaCore);
    EXPECT_EQ(f(w, "Pdc").AsString(), QStringLiteral("ES91"));
    // Cancelling the new remittance goes back to the one that was current before it.
    w.Cancelar();
    EXPECT_EQ(w.Codigo(), 1);

    // The captions are measured on a window that is shown and laid out at a given size; before
    // that their widths would mean nothing.
    w.show();
    w.resize(980, 640);
    test::espera();
    EXPECT_EQ(test::RotulosCortados(&w), QStringList());
    // The dialect is part of the name, so the picture of one database does not overwrite that of
    // the other.
    w.grab().save(QDir::temp().filePath(
        QStringLiteral("FormRecBanco_%1.png")
            .arg(test::dialectName(::testing::TestParamInfo<db::Dialect>(GetParam(), 0)).c_str())));
}

// "Cuenta contable" takes only a sub-account of the charge date's books, on leaving the
// field and on saving: an entry on a group account ("572") would unbalance the trial balance.
// A new remittance refused for its missing "Cuenta contable", as a user saves it with
// "&Arch.": stored nowhere, it shows no number on "Ficha" nor in "Lista". Then the question of
// the pending edit, asked by a move in "Lista", answered "Cancelar" goes back to "Ficha", as
// it says.
TEST_P(FormRecBancoTest, RefusedNewRemittanceShowsNoNumberAndCancelGoesBackToTheHeader)
{
    // Two stored remittances take numbers 1 and 2, so 3 is the one a refused third must not show.
    Remesa(kSepaCore);
    Remesa(kSepaCore);
    TFormRecBanco w;
    w.Hoy = QDate(2025, 3, 5);
    w.Abre();
    w.resize(1400, 900);
    w.show();
    // Clicks and key presses need the window on screen, so the test stops here if it does not
    // appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString antes = w.EditCodigo->text();
    w.BNuevo->click();
    ASSERT_EQ(w.Mas->State(), db::DatasetState::Insert);
    // Keeps what the number box shows for a record not yet stored, to compare after the refused
    // save.
    const QString sinNumero = w.EditCodigo->text();
    EXPECT_NE(sinNumero, antes);
    test::Escribe(w.EditTitulo, QStringLiteral("Abril"));
    f(w, "IDTipoMandato").SetAsInteger(kSepaCore);
    // A new remittance copies the account details of the last one, so the field is emptied to be
    // sure the save is refused for it.
    f(w, "Cta").Clear();
    mensajes.clear();
    w.BArchivar->click();
    test::espera();
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Cuenta contable no especificada.")});
    // The refused save must leave the insert pending; the rest of the test moves away from that
    // unsaved record.
    ASSERT_EQ(w.Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(w.EditCodigo->text(), sinNumero);
    EXPECT_EQ(app().Base().scalar("SELECT COUNT(*) FROM RecBan").toInt(), 2);
    w.Paginas->setCurrentIndex(1);
    test::espera();
    // The list is found by object name and read through its model, so the numbers gathered are
    // those the list would display, the pending row included.
    auto *lista = w.findChild<QAbstractItemView *>(QStringLiteral("GridLista"));
    ASSERT_TRUE(lista);
    QStringList numeros;
    for (int r = 0; r < lista->model()->rowCount(); ++r)
        numeros << lista->model()->index(r, 0).data().toString();
    EXPECT_FALSE(numeros.contains("3")) << numeros.join(", ").toStdString();

    // Down to the remittance below the new one (a key that moves nowhere leaves the row as is).
    lista->setFocus();
    mensajes.clear();
    // The answer is queued before the key press, because the question is asked while the key is
    // being handled.
    respuestas = {ui::Cancel};
    QTest::keyClick(lista, Qt::Key_Down);
    test::espera();
    // Exactly one question, and the test stops otherwise, since the next line reads the first
    // message.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains("Cancelar. \t Para volver a la ficha."));
    EXPECT_EQ(w.Mas->State(), db::DatasetState::Insert);
    // Page 0 is the header. Cancel undoes the move in the list as well as keeping the insert, so
    // the user is back where the missing data can be typed.
    EXPECT_EQ(w.Paginas->currentIndex(), 0);
    // Drops the unsaved remittance before the window is destroyed.
    w.Mas->Cancel();
}

TEST_P(FormRecBancoTest, TheBankAccountMustBeASubAccountOfTheYear)
{
    // Stored with a group account, as the window let through before.
    const int rb = Remesa(kSepaCore, QDate(2025, 3, 10), QStringLiteral("572"));
    TFormRecBanco w;
    w.Abre();
    ASSERT_TRUE(w.Posiciona(rb));
    // "572" is a group account and is searched as typed. In "572-9" the dash is filled with zeros
    // up to ten digits, 5720000009, a well-formed number that does not exist in the books.
    for (const auto &[tecleado, mensaje] :
         {std::pair{"572", "Subcuenta 572 no existe."},
          std::pair{"572-9", "Subcuenta 5720000009 no existe."}}) {
        SCOPED_TRACE(tecleado);
        // Selecting the whole text makes the typed keys replace it instead of being added to it.
        w.EditCta->selectAll();
        QTest::keyClicks(w.EditCta, QString::fromLatin1(tecleado));
        EXPECT_FALSE(w.EditCta->commit()); // as on leaving the field
        EXPECT_EQ(ultimo(), QString::fromUtf8(mensaje));
        // A refused text does not reach the field, which keeps the value loaded from the database.
        EXPECT_EQ(f(w, "Cta").AsString(), QStringLiteral("572"));
    }
    edita(w);
    f(w, "Titulo").SetAsString(QStringLiteral("Otra"));
    // Only the title changed, but saving checks the account again, so a record stored with a group
    // account cannot be saved until it is corrected.
    EXPECT_FALSE(w.Guardar());
    EXPECT_EQ(ultimo(), QStringLiteral("Subcuenta 572 no existe."));
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Titulo").toString(),
              QStringLiteral("Remesa de pruebas"));

    w.EditCta->selectAll();
    QTest::keyClicks(w.EditCta, QStringLiteral("572-1"));
    EXPECT_TRUE(w.EditCta->commit());
    // The short form is expanded before it reaches the field: 572, six zeros and 1.
    EXPECT_EQ(f(w, "Cta").AsString(), QStringLiteral("5720000001"));
    ASSERT_TRUE(w.Guardar());
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Cta").toString(), QStringLiteral("5720000001"));
}

// Another workstation selecting into the same remittance: while it selects, this one is told
// who does; once it has, this one's selection adds nothing and shows its charges.
TEST_P(FormRecBancoTest, SelectionRunningOnAnotherWorkstationTellsWho)
{
    const int rb = Remesa(kSepaCore);
    // A receipt that would be selected, so the empty remittance at the end is due to the lock and
    // not to a lack of receipts.
    ReciboBanco({.total = Euros(100)});
    TFormRecBanco w;
    w.Abre();
    ASSERT_TRUE(w.Posiciona(rb));
    test::OtroPuesto otro(m_env->location());
    // The name is set before locking, as it is the one the message has to give for the holder of
    // the lock.
    otro.base().setUserName(QStringLiteral("maria"));
    // The lock is on the remittance's own record, by table and number.
    otro.base().lockRecord(QStringLiteral("RecBan"), QString::number(rb));
    // The hook presses the accept button of the selection dialog, so the window's code goes on
    // without a user; the type check leaves other dialogs alone.
    ui::setModalHook([](QDialog &d) {
        if (auto *s = qobject_cast<TFormRecBanSeleccion *>(&d))
            s->BAceptar->click();
    });
    w.BSeleccionar->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Registro ya bloqueado por: maria"));
    EXPECT_TRUE(Cargos(rb).isEmpty());
}

// The other selection ends before this one starts to write, so there is no lock to stop it; what
// stops it is finding charges already there.
TEST_P(FormRecBancoTest, SelectionAnotherWorkstationMadeMeanwhileIsNotRepeated)
{
    const int rb = Remesa(kSepaCore);
    ReciboBanco({.total = Euros(100)});
    ReciboBanco({.total = Euros(40)});
    TFormRecBanco w;
    w.Abre();
    ASSERT_TRUE(w.Posiciona(rb));
    test::OtroPuesto otro(m_env->location());
    // Its selection ends while this one's criteria are being chosen.
    ui::setModalHook([&](QDialog &d) {
        if (auto *s = qobject_cast<TFormRecBanSeleccion *>(&d)) {
            // Runs while this workstation's dialog is open. A check made only before opening it
            // would find the remittance empty and add the receipts again, so it has to be made
            // after accepting.
            EXPECT_EQ(TRemesa(otro.base(), nullptr).AnadeSeleccion(rb, CondicionRecibosRemesa({})),
                      2);
            s->BAceptar->click();
        }
    });
    w.BSeleccionar->click();
    EXPECT_EQ(ultimo(),
              QStringLiteral("Remesa ya tiene recibos seleccionados. Imposible continuar."));
    // Still the other's two charges, and the window has reloaded them: its total counts 2 although
    // it added none.
    EXPECT_EQ(Cargos(rb).size(), 2);
    EXPECT_EQ(w.Totales.numero, 2);
}

TEST_P(FormRecBancoTest, SelectionFileTerminateAndReopenEndToEnd)
{
    const int rb = Remesa(kSepaCore);
    const int r1 = ReciboBanco({.total = Euros(100)});
    const int r2 = ReciboBanco({.total = Euros(40), .tipRec = QStringLiteral("C")});
    ReciboBanco({.total = Euros(70), .tipo = kSepaB2B}); // another scheme: not selected
    TFormRecBanco w;
    // This day is later expected as the date of the returned charge.
    w.Hoy = QDate(2025, 3, 8);
    w.Abre();
    ASSERT_TRUE(w.Posiciona(rb));

    ui::setModalHook([](QDialog &d) {
        if (auto *s = qobject_cast<TFormRecBanSeleccion *>(&d))
            s->BAceptar->click();
    });
    w.Selecciona();
    EXPECT_EQ(ultimo(), QString::fromUtf8("Selección finalizada correctamente."));
    ASSERT_EQ(Cargos(rb).size(), 2);
    // The first selection took the two receipts of this scheme; a second one is refused as soon as
    // there are charges.
    w.Selecciona();
    EXPECT_EQ(ultimo(),
              QStringLiteral("Remesa ya tiene recibos seleccionados. Imposible continuar."));

    QTemporaryDir dir;
    // The folder "nueva" does not exist yet, which is why the window asks whether to create it and
    // one answer is queued below.
    const QString ruta = dir.filePath(QStringLiteral("nueva/RBC.txt"));
    // Stands in for the choice of file and checks what is proposed: the number is padded to six
    // digits, so remittance 1 gives RBC000001.txt.
    w.PideDestino = [&](const QString &propuesto, const QString &titulo) {
        EXPECT_TRUE(
            propuesto.endsWith(QStringLiteral("RBC%1.txt").arg(rb, 6, 10, QLatin1Char('0'))));
        EXPECT_EQ(titulo, QStringLiteral("Remesa banco SEPA Core"));
        return ruta;
    };
    respuestas.push_back(ui::Yes); // create the folder
    w.Genera();
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa generada correctamente."));
    EXPECT_TRUE(QFile::exists(ruta));
    // Generating the file also moves the remittance to "E" and marks both receipts as collected,
    // which is why cobrado already stands at 140.
    EXPECT_EQ(f(w, "Sit").AsString(), QStringLiteral("E"));
    EXPECT_EQ(Campo("Recibo", "Codigo", r1, "SitS").toString(), QStringLiteral("C"));
    EXPECT_EQ(Campo("Recibo", "Codigo", r2, "SitS").toString(), QStringLiteral("C"));
    EXPECT_EQ(w.Totales.cobrado, Euros(140));

    // The bank returns the second one.
    ui::setModalHook([](QDialog &d) {
        if (auto *e = qobject_cast<TFormRemesaCargoEstado *>(&d)) {
            e->ComboEstado->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so it is emitted by hand to run the dialog's reaction to the new state.
            emit e->ComboEstado->activated(2);
            e->EditGastos->setText(QStringLiteral("1,5"));
            e->BAceptar->click();
        }
    });
    // CargoEstado acts on the current charge, so the second one is located first.
    ASSERT_TRUE(w.PosicionaCargo(Cargos(rb)[1]));
    w.CargoEstado();
    EXPECT_EQ(Campo("RecBanD", "Codigo", Cargos(rb)[1], "Sit").toString(), QStringLiteral("D"));
    EXPECT_EQ(Campo("RecBanD", "Codigo", Cargos(rb)[1], "FecDev").toDate(), QDate(2025, 3, 8));
    // The return has an entry of its own, under "SDB" with the charge's number, apart from the
    // remittance's "SCB".
    EXPECT_EQ(CuentaAsientos("SDB", Cargos(rb)[1]), 1);
    // The 40 passes from collected to returned: 100 + 40 still makes the total of 140.
    EXPECT_EQ(w.Totales.devuelto, Euros(40));
    EXPECT_EQ(w.Totales.cobrado, Euros(100));
    EXPECT_EQ(w.Totales.total, Euros(140));
    EXPECT_EQ(w.LabelTotal->text(), QString::fromUtf8("140,00 €"));

    // Terminate: the remittance's entry; back to sent: the entry goes; the SEPA writer refuses
    // a terminated remittance.
    edita(w);
    // Accepted now, since one charge is collected and the other returned, so none is left
    // undecided.
    f(w, "Sit").SetAsString(QStringLiteral("T"));
    f(w, "Gasto").SetAsMoney(Euros(2));
    ASSERT_TRUE(w.Guardar());
    auto a = Asiento("SCB", rb);
    ASSERT_TRUE(a.has_value());
    // The first line debits 140 - 2 of expenses = 138. The returned 40 is not taken off here, as
    // it already has its own entry.
    EXPECT_EQ(a->lineas[0].d, Euros(138));
    ExpectTodosCuadran();
    w.Genera();
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa terminada. Imposible continuar."));
    EXPECT_FALSE(w.Eliminar());
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa terminada. Imposible eliminar."));
    edita(w);
    // Going back to "E" removes the entry on saving, so terminating again would not post it twice.
    f(w, "Sit").SetAsString(QStringLiteral("E"));
    ASSERT_TRUE(w.Guardar());
    EXPECT_EQ(CuentaAsientos("SCB", rb), 0);
    // With the remittance no longer terminated, its charges are what prevents deletion, as the
    // different message shows.
    EXPECT_FALSE(w.Eliminar());
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa con recibos. Imposible eliminar."));
    ExpectTodosCuadran();
}

// A charge date in a year whose books exist but were not opened since the start: the save
// that terminates the remittance posts there, on SQLite as on PostgreSQL.
TEST_P(FormRecBancoTest, TerminatingPostsIntoAYearNotOpenedSinceTheStart)
{
    CreaEjercicio(2024);
    const int rb = Remesa(kSepaCore, QDate(2024, 3, 20));
    // Incluye returns the reason for a refusal, so an empty string means the receipt was added.
    ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, ReciboBanco({.total = Euros(300)})),
              QString());
    // The charge is marked as collected directly in the table, as the remittance cannot be
    // terminated with it undecided and no file is generated here.
    app().Base().exec(QStringLiteral("UPDATE RecBanD SET Sit = 'C' WHERE RecBan = :c"),
                      {{QStringLiteral(":c"), rb}});
    TFormRecBanco w;
    w.Abre();
    ASSERT_TRUE(w.Posiciona(rb));
    edita(w);
    f(w, "Sit").SetAsString(QStringLiteral("T"));
    ASSERT_TRUE(w.Guardar()) << ultimo().toStdString();
    // The entry is looked up in the books of 2024, the year of the charge date, and not in the
    // current ones.
    const auto a = Asiento("SCB", rb, 2024);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->lineas[0].cuenta, QString::fromLatin1(kBanco));
    // No expenses were given, so the bank is debited with the whole 300.
    EXPECT_EQ(a->lineas[0].d, Euros(300));
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Sit").toString(), QStringLiteral("T"));
    ExpectTodosCuadran(2024);
}

TEST_P(FormRecBancoTest, DeleteListFilterAndPermissions)
{
    const int a = Remesa(kSepaCore);
    const int b = Remesa(kNorma19);
    // Moves the second remittance to June, so a filter from 1 May leaves it alone in the list.
    app().Base().exec(QStringLiteral("UPDATE RecBan SET Fecha = :f WHERE Codigo = :c"),
                      {{QStringLiteral(":f"), QDate(2025, 6, 1)}, {QStringLiteral(":c"), b}});
    TFormRecBanco w;
    w.Abre();
    EXPECT_EQ(w.GridLista->model()->rowCount(), 2);
    w.EditFechaDesde->setText(QStringLiteral("01/05/2025"));
    w.AplicarFiltro();
    EXPECT_EQ(w.FiltroLista, QStringLiteral("Fecha>='01/05/2025'"));
    EXPECT_EQ(w.GridLista->model()->rowCount(), 1);
    // The filter also changes the current remittance: the window is now on the only row left.
    EXPECT_EQ(w.Codigo(), b);
    EXPECT_TRUE(w.BQuitar->isEnabled());
    w.QuitarFiltro();
    EXPECT_EQ(w.GridLista->model()->rowCount(), 2);
    // A number that does not exist gives false and a message, not an exception.
    EXPECT_FALSE(w.Posiciona(99));
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa banco no existe"));

    ASSERT_TRUE(w.Posiciona(a));
    // The first answer refuses the deletion and the record stays, which lets the same one be
    // deleted with the second.
    respuestas.push_back(ui::No);
    EXPECT_FALSE(w.Eliminar());
    respuestas.push_back(ui::Yes);
    EXPECT_TRUE(w.Eliminar());
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa eliminada."));
    // An invalid value means that no row was found, so the remittance is gone from the table.
    EXPECT_FALSE(Campo("RecBan", "Codigo", a, "Codigo").isValid());

    // Open only: no new, save, generate, delete or print.
    test::permisos(1, {43});
    // A second window is opened because its buttons are checked as they stand after opening with
    // the reduced permission.
    TFormRecBanco solo;
    solo.Abre();
    for (QPushButton *p : {solo.BNuevo, solo.BArchivar, solo.BGenerar, solo.BSeleccionar,
                           solo.BEliminar, solo.BImprimir})
        EXPECT_FALSE(p->isEnabled()) << p->text().toStdString();
    // Enabled by hand so that the click reaches its handler: the permission is checked there too,
    // not only through the state of the button.
    solo.BEliminar->setEnabled(true);
    solo.BEliminar->click();
    EXPECT_EQ(ultimo(), QString::fromUtf8("No autorizado a realizar esta operación"));
    EXPECT_TRUE(Campo("RecBan", "Codigo", b, "Codigo").isValid());
}

TEST_P(FormRecBancoTest, Norma19FromTheWindowAndTheDialogsAsShown)
{
    const int rb = Remesa(kNorma19);
    // The receipt's mandate has to be of the remittance's own scheme, or it would be refused.
    ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, ReciboBanco({.tipo = kNorma19})),
              QString());
    TFormRecBanco w;
    w.Abre();
    ASSERT_TRUE(w.Posiciona(rb));
    QTemporaryDir dir;
    QString propuesto;
    QStringList cortados;
    // Only the start of the path; each dialog adds its object name, so the pictures do not
    // overwrite one another.
    const QString png = QDir::temp().filePath(
        QStringLiteral("FormRecBanDialogos_%1_")
            .arg(test::dialectName(::testing::TestParamInfo<db::Dialect>(GetParam(), 0)).c_str()));
    // Called for the modal dialogs that Genera opens. Each is measured and pictured first, and
    // only one with a destination box is filled in and accepted.
    ui::setModalHook([&](QDialog &d) {
        cortados += test::RotulosCortados(&d);
        d.grab().save(png + d.objectName() + QStringLiteral(".png"));
        auto *e = d.findChild<QLineEdit *>(QStringLiteral("EditDestino"));
        if (!e)
            return;
        // The proposed name is kept before it is replaced, to compare it after the hook has ended.
        propuesto = e->text();
        e->setText(dir.filePath(QStringLiteral("Rb.txt")));
        d.findChild<QPushButton *>(QStringLiteral("ButtonGenerar"))->click();
    });
    w.Genera();
    EXPECT_TRUE(propuesto.endsWith(QStringLiteral("Rb%1").arg(rb, 6, 10, QLatin1Char('0'))));
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa generada correctamente."));
    // Counts line ends, nine in all; the file is read as bytes, so a bare "\n" would not be
    // counted.
    EXPECT_EQ(Lee(dir.filePath(QStringLiteral("Rb.txt"))).count("\r\n"), 4 + 5);
    EXPECT_EQ(f(w, "Sit").AsString(), QStringLiteral("E"));
    // Once sent, the same remittance cannot be generated a second time.
    w.Genera();
    EXPECT_EQ(ultimo(), QStringLiteral("Remesa enviada al cobro. Imposible continuar."));

    // The other dialogs, as a user sees them.
    TFormRecBanSeleccion s(&w);
    // The dialog is given a charge of the remittance, so it opens with real data to lay out.
    TFormRemesaCargoEstado e(&w, 0, Cargos(rb)[0]);
    TFormRecBanImprimir i(&w, rb, QString());
    for (QDialog *d : std::initializer_list<QDialog *>{&s, &e, &i}) {
        // Shown with show(), which returns at once, so each dialog can be measured and pictured
        // without being accepted.
        d->show();
        test::espera();
        cortados += test::RotulosCortados(d);
        d->grab().save(png + d->objectName() + QStringLiteral(".png"));
    }
    // One comparison at the end, so a failure lists the cut captions of all these dialogs
    // together.
    EXPECT_EQ(cortados, QStringList());
}

// Supplies the database dialect that the tests read with GetParam, for instance to name their
// pictures.
TRAMONTA_APP_TEST_SUITE(FormRecBancoTest);

} // namespace
