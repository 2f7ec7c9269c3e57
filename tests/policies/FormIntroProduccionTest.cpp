/*
 * Drives the proposal entry window against a real database, from finding a proposal to saving it
 * as a policy in force. Most tests create a proposal with propuesta(), open the window on it with
 * ventana(), and then act through the window's tables or through key events sent to its controls.
 * The policy table leads: editing a premium or guarantee row puts the policy in edit as well, and
 * Guardar and Cancelar settle them together. What the user would see is checked in the fields, in
 * the messages collected by the fixture and in the stored rows.
 */
#include "policies/FormIntroProduccion.h"

#include "core/Calcula.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "receipts/MotorRecibo.h"
#include "reference/FormMaestro.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/PaginasRejilla.h"
#include "support/VentanasTest.h"
#include "ui/FormRegistro.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test::espera;
using test::eur;

class FormIntroProduccionTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {22, 29}; }
    // A proposal of an annual product paying 10 % in its first year and 20 % in the second.
    int propuesta(const QDate &efecto = QDate(2024, 1, 1))
    {
        // Each call makes a new product and premium type and leaves their codes in ramo and tipo,
        // so after a second call those belong to the newer proposal.
        const int cli = test::cliente({.apellidos = "Propuesto"});
        const int cia = d().compania();
        ramo = d().producto({.compania = cia, .nombre = "Autos", .pnt = "P"});
        tipo = d().tipoPrima();
        d().comisionPrima(ramo, tipo, {10, 20});
        // The start date stays at 1 January 2024 whatever efecto is. Passing another date
        // therefore gives a proposal that the window refuses to edit.
        return d().poliza({.compania = cia,
                           .ramo = ramo,
                           .tomador = cli,
                           .sit = "P",
                           .fecAlta = QDate(2024, 1, 1),
                           .efeRecibo = efecto,
                           .vtoRecibo = efecto.addYears(1),
                           .prima = eur(100)});
    }
    // Opens the window in the MDI area, which takes ownership of it, and searches by the policy's
    // code. A failed search is reported with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    TFormIntroProduccion *ventana(int pol)
    {
        auto *f = new TFormIntroProduccion;
        m_area->addSubWindow(f)->show();
        f->ComboBoxBus->setCurrentIndex(0);
        f->EditBus->setText(QString::number(pol));
        EXPECT_TRUE(f->Busca());
        return f;
    }
    std::unique_ptr<test::DatosRecibos> m_datos;
    // The data helper is created at the first call, inside the test body, and not along with the
    // fixture object. Later calls share it.
    test::DatosRecibos &d()
    {
        if (!m_datos)
            m_datos = std::make_unique<test::DatosRecibos>();
        return *m_datos;
    }
    int ramo = 0, tipo = 0;
};

TEST_P(FormIntroProduccionTest, EditarPoneEnVigorYCancelarRestaura)
{
    const int pol = propuesta();
    TFormIntroProduccion *f = ventana(pol);
    db::Table &p = *f->tPol;
    // Edit alone changes the record: it puts the policy in force, marks it for receipt generation
    // and sets the charge date to today. Cancelar must undo all of it, since none has been saved.
    p.Edit();
    EXPECT_EQ(p.FieldByName("Sit").AsString(), "V");
    EXPECT_TRUE(p.FieldByName("GenRec").AsBoolean());
    EXPECT_EQ(p.FieldByName("FecCargo").AsDate(), QDate::currentDate());
    f->Cancelar();
    EXPECT_EQ(p.FieldByName("Sit").AsString(), "P");
    EXPECT_FALSE(p.FieldByName("GenRec").AsBoolean());

    // Saved: the policy in force and marked for the receipt generation.
    p.Edit();
    p.FieldByName("Poliza").SetAsString("AU-77");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(d().lee("Poliza", pol, "Sit").toString(), "V");
    EXPECT_TRUE(d().lee("Poliza", pol, "GenRec").toBool());
    EXPECT_EQ(d().lee("Poliza", pol, "Poliza").toString(), "AU-77");

    // No longer a proposal: the search says so.
    EXPECT_FALSE(f->Busca());
    EXPECT_EQ(textos(), QStringList{"No se ha encontrado ninguna propuesta."});
}

// The proposals' grid and a proposal's guarantees and premium breakdown show the names of
// holder, insured object, guarantee and premium on every page read, empty where that row is
// gone; a page costs no statement per row. A code changed in a row is looked up at once.
TEST_P(FormIntroProduccionTest, LasRejillasMuestranSusNombresEnCadaPaginaLeida)
{
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    const int n = 130;
    const int cia = d().compania();
    ramo = d().producto({.compania = cia});
    // What the grid must show for one proposal. An empty text stands for a holder, object or plate
    // that is not there.
    struct Fila
    {
        int pol;
        QString tomador, matRef, riesgo;
    };
    std::vector<Fila> filas;
    // Proposal 1 has a holder and an object without plate, proposal 2 has everything, proposal 3
    // lacks its holder, proposal 4 its object and proposal 12 both.
    for (int i = 1; i <= n; ++i) {
        Fila f;
        // Every third holder and every fourth insured object are gone; some objects have
        // no plate.
        int cli = 90000 + i;
        if (i % 3 != 0) {
            f.tomador = QStringLiteral("Tomador %1").arg(i);
            cli = test::cliente({.apellidos = f.tomador});
        }
        // Where no object is created, this code stays in the policy and points to no row, as 90000
        // + i does for the holder.
        int pat = 80000 + i;
        if (i % 4 != 0) {
            f.riesgo = QStringLiteral("Objeto %1").arg(i);
            f.matRef = i % 8 == 1 ? QString() : QStringLiteral("M-%1").arg(i);
            pat = test::patrimonio({.patrimonio = f.riesgo, .matRef = f.matRef});
        }
        f.pol = d().poliza({.compania = cia, .ramo = ramo, .tomador = cli, .sit = "P"});
        DApp->Base().exec("UPDATE Poliza SET IDPatrimonio = :p WHERE Codigo = :c",
                          {{"p", pat}, {"c", f.pol}});
        filas.push_back(f);
    }
    // The first proposal's guarantees and premium items, one of each code gone.
    const int pol = filas.front().pol;
    // 777 is a premium type that does not exist. Guarantee 3 is missing in the same way, so in
    // both detail grids every third row (2, 5, 8 and so on) has an empty name.
    const int primas[] = {d().tipoPrima("Básica"), d().tipoPrima("Lunas"), 777};
    const QString nombresPrima[] = {"Básica", "Lunas", ""};
    for (int g : {1, 2})
        d().inserta("Garantia",
                    {{"Codigo", g}, {"Garantia", QStringLiteral("Garantía %1").arg(g)}});
    const int m = 120;
    for (int i = 0; i < m; ++i) {
        d().inserta("PolGar", {{"Poliza", pol}, {"Garantia", i % 3 + 1}, {"Valor", i}});
        d().inserta(
            "PolPri",
            {{"Poliza", pol}, {"Prima", primas[i % 3]}, {"Importe", double(i)}, {"Bonifica", 0.0}});
    }

    // The rows are committed before the window opens and starts its own reads.
    datos.commit();
    auto *f = new TFormIntroProduccion;
    m_area->addSubWindow(f)->show();
    espera();
    // One grid to check. The texts from esperado come in the same order as columnas, as they are
    // compared as whole lists.
    struct Rejilla
    {
        ui::DBGrid *rejilla;
        int filas;
        std::function<QStringList(int)> esperado; // the names shown in the row
        QList<int> columnas;
    } rejillas[] = {
        {f->DBGridPol,
         n,
         [&](int r) {
             // Row r is taken to be the r-th proposal created, so the check also relies on the
             // grid keeping that order.
             const Fila &x = filas[size_t(r)];
             return QStringList{QString::number(x.pol), x.tomador, x.matRef, x.riesgo};
         },
         {0, 3, 4, 5}},
        {f->DBGridGar,
         m,
         [](int r) {
             return QStringList{r % 3 == 2 ? QString()
                                           : QStringLiteral("Garantía %1").arg(r % 3 + 1)};
         },
         {0}},
        {f->DBGridPri, m, [&](int r) { return QStringList{nombresPrima[r % 3]}; }, {0}},
    };
    for (const Rejilla &r : rejillas) {
        SCOPED_TRACE(r.rejilla->objectName().toStdString());
        int sentencias = 0;
        {
            // The counter lives only in this block, so the cells read further down are not
            // counted.
            test::CuentaSentencias c(DApp->Base());
            // The proposals' grid is only paged on: reading its row again works the
            // commission out again.
            ASSERT_EQ(test::LeeHastaElFinal(*r.rejilla, r.rejilla != f->DBGridPol), r.filas);
            sentencias = c.total;
        }
        // The grids hold 130 and 120 rows, so even one lookup statement per row would go far past
        // this limit.
        EXPECT_LT(sentencias, 10) << "una sentencia por fila";
        for (int i = 0; i < r.filas; ++i) {
            QStringList visto;
            for (int c : r.columnas)
                visto << test::Celda(*r.rejilla, i, c);
            EXPECT_EQ(visto, r.esperado(i)) << "fila " << i;
        }
    }

    // Changed in a record: the new code's name, or none.
    f->tPol->Edit();
    // Holder 90003 belongs to the third proposal and was never created, so the name must go empty
    // instead of keeping "Tomador 1".
    f->tPol->FieldByName("Tomador").SetAsInteger(90003);
    EXPECT_EQ(f->tPol->FieldByName("TomadorNombre").AsString(), "");
    // The object's code was given out when it was created, so it is read back from the second
    // proposal, whose names are known: "Objeto 2" and "M-2".
    f->tPol->FieldByName("IDPatrimonio")
        .SetAsInteger(
            DApp->Base()
                .scalar("SELECT IDPatrimonio FROM Poliza WHERE Codigo = :c", {{"c", filas[1].pol}})
                .toInt());
    EXPECT_EQ(f->tPol->FieldByName("Riesgo").AsString(), "Objeto 2");
    EXPECT_EQ(f->tPol->FieldByName("MatRefPat").AsString(), "M-2");
    // The first row holds guarantee 1, so both the change to 2 and the return to 1 can be told
    // apart.
    f->tGar->First();
    f->tGar->Edit();
    f->tGar->FieldByName("Garantia").SetAsInteger(2);
    EXPECT_EQ(f->tGar->FieldByName("GarantiaNombre").AsString(), "Garantía 2");
    // One call takes back the edits in both tables, and the looked-up names must follow the
    // restored codes.
    f->Cancelar();
    EXPECT_EQ(f->tPol->FieldByName("TomadorNombre").AsString(), "Tomador 1");
    EXPECT_EQ(f->tGar->FieldByName("GarantiaNombre").AsString(), "Garantía 1");
}

// A date that does not exist is named by the field's caption, in the words of every date box.
TEST_P(FormIntroProduccionTest, FechaImposibleConElRotuloDelCampo)
{
    TFormIntroProduccion *f = ventana(propuesta());
    auto *cargo = f->findChild<ui::DBEdit *>("DBEditFecCargo");
    ASSERT_TRUE(cargo);
    f->tPol->Edit();
    // Drops earlier messages so that the comparison below sees only the one from this date.
    mensajes.clear();
    cargo->setText("31/02/2026");
    // Qt emits textEdited for typing but not for setText, so the signal is sent by hand to make
    // the change count as the user's.
    emit cargo->textEdited(cargo->text());
    cargo->commit();
    EXPECT_EQ(textos(),
              QStringList{"'31/02/2026' no es una fecha válida para el campo 'F. Cargo'."});
    // The rejected text leaves the field alone: it still holds today's date, which Edit put there.
    EXPECT_EQ(f->tPol->FieldByName("FecCargo").AsDate(), QDate::currentDate());
    f->Cancelar();
}

TEST_P(FormIntroProduccionTest, EfectoDistintoDeAltaNoSeEdita)
{
    // The receipt takes effect on 1 February while the policy starts on 1 January, and the window
    // wants both dates equal.
    const int pol = propuesta(QDate(2024, 2, 1));
    TFormIntroProduccion *f = ventana(pol);
    // Caught by hand, not with EXPECT_THROW, because the message matters too.
    try {
        f->tPol->Edit();
        FAIL() << "edited";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Error: Fecha de alta NO igual a fecha efecto recibo. Corregir.");
    }
    // The refusal must leave nothing behind: the table is not in edit and the proposal has not
    // been put in force.
    EXPECT_FALSE(f->tPol->Editing());
    EXPECT_EQ(f->tPol->FieldByName("Sit").AsString(), "P");
}

TEST_P(FormIntroProduccionTest, DesglosePrimasSoloConDosFilasYSeGuardaConLaPoliza)
{
    // One row: the breakdown is the premium itself.
    const int sola = propuesta();
    d().inserta("PolPri",
                {{"Poliza", sola}, {"Prima", tipo}, {"Importe", 100.0}, {"Bonifica", 0.0}});
    TFormIntroProduccion *f = ventana(sola);
    // Both ways into the breakdown are refused, and the refusal comes without putting the policy
    // in edit.
    EXPECT_THROW(f->tPri->Edit(), db::Abort);
    EXPECT_THROW(f->tPri->Append(), db::Abort);
    EXPECT_FALSE(f->tPol->Editing());

    const int pol = propuesta();
    // The new row's code is kept so that this row can be found again, both in the window's table
    // and in the database.
    const qint64 fila = d().inserta(
        "PolPri", {{"Poliza", pol}, {"Prima", tipo}, {"Importe", 100.0}, {"Bonifica", 0.0}});
    d().inserta(
        "PolPri",
        {{"Poliza", pol}, {"Prima", d().tipoPrima("Lunas")}, {"Importe", 20.0}, {"Bonifica", 0.0}});
    // The same window moves on to the second proposal, so the breakdown must now follow its two
    // rows.
    f->ComboBoxBus->setCurrentIndex(0);
    f->EditBus->setText(QString::number(pol));
    ASSERT_TRUE(f->Busca());
    db::Table &pri = *f->tPri;
    ASSERT_EQ(pri.RecordCount(), 2);
    ASSERT_TRUE(pri.Locate("Codigo", int(fila)));
    pri.Edit();
    // Editing a premium row takes the policy into edit with it, as its totals are about to change.
    EXPECT_TRUE(f->tPol->Editing());
    pri.FieldByName("Importe").SetAsMoney(eur(150));
    pri.FieldByName("Bonifica").SetAsMoney(eur(-10));
    // Posting adds the rows up into the policy: 150 + 20 gives a premium of 170, the discount is
    // -10, and the total is 160.
    pri.Post();
    EXPECT_EQ(f->tPol->FieldByName("Prima").AsMoney(), eur(170));
    EXPECT_EQ(f->tPol->FieldByName("Bonifica").AsMoney(), eur(-10));
    EXPECT_EQ(f->tPol->FieldByName("Total").AsMoney(), eur(160));
    // A single save stores both the premium row and the sums in the policy.
    ASSERT_TRUE(f->Guardar());
    EXPECT_DOUBLE_EQ(d().lee("PolPri", int(fila), "Importe").toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(d().lee("Poliza", pol, "Prima").toDouble(), 170.0);
    EXPECT_TRUE(d().lee("Poliza", pol, "GenRec").toBool());
}

TEST_P(FormIntroProduccionTest, PorcentajeMostradoIgualAlDelReciboGenerado)
{
    const int pol = propuesta();
    TFormIntroProduccion *f = ventana(pol);
    // Saving first puts the proposal in force, so the window and the receipt engine work from the
    // same stored policy.
    f->tPol->Edit();
    ASSERT_TRUE(f->Guardar());
    f->CalculaComision();
    // An annual receipt due a year after the start is still the policy's first year.
    EXPECT_EQ(f->LabelPorcentaje->text(), "10.00%");
    MotorRecibo motor(DApp->Base());
    motor.contabilidad = nullptr;
    const std::optional<ReciboNuevo> r = motor.Prepara(pol);
    ASSERT_TRUE(r.has_value());
    // The engine's figure is formatted like the label, so the two are compared as the user reads
    // them. The receipt runs from 1 January 2024 to 1 January 2025; counting that last day as the
    // second year would give 20.00%.
    EXPECT_EQ(QString::asprintf("%2.2f%%", r->porA), f->LabelPorcentaje->text());

    QMdiSubWindow *s = ventanas().first();
    s->resize(800, 680);
    espera();
    const QString dir = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dir);
    const QImage img = s->grab().toImage();
    // No caption may be cut off at this window size.
    EXPECT_TRUE(test::RotulosCortados(s).isEmpty())
        << test::RotulosCortados(s).join(", ").toStdString();
    // The test runs once per database dialect, and only the SQLite run writes the picture, so the
    // runs do not overwrite each other's file.
    if (GetParam() == db::Dialect::SQLite)
        img.save(dir + "/FormIntroProduccion.png");
}

TEST_P(FormIntroProduccionTest, NivelBonusMalusDelProductoYEscapeLoVacia)
{
    const int pol = propuesta();
    // Two levels, of which only code 7 belongs to the proposal's product. The other is there to be
    // left out of the list.
    d().inserta("NBM", {{"Codigo", 7}, {"Ramo", ramo}, {"Nivel", 2}, {"Com", 12.5}, {"Por", 40.0}});
    d().inserta("NBM",
                {{"Codigo", 8}, {"Ramo", ramo + 1}, {"Nivel", 1}, {"Com", 3.0}, {"Por", 5.0}});
    TFormIntroProduccion *f = ventana(pol);
    TComboBusqueda *c = f->ComboNBM;
    c->recarga();
    // Only the product's levels, each with its commission and percentage.
    ASSERT_EQ(c->count(), 2);
    const QAbstractItemModel *m = c->model();
    // The product's level is at row 1, after another entry at row 0. Commission and percentage are
    // formatted differently: 12.5 becomes "12,50 %" but 40 becomes "40 %".
    EXPECT_EQ(m->index(1, 0).data().toString(), "2");
    EXPECT_EQ(m->index(1, 1).data().toString(), "12,50 %");
    EXPECT_EQ(m->index(1, 2).data().toString(), "40 %");
    // The choice is made by code, 7, while the box shows the level, 2. Choosing also starts the
    // edit of the policy.
    ASSERT_TRUE(c->elige(7));
    EXPECT_TRUE(f->tPol->Editing());
    EXPECT_EQ(f->tPol->FieldByName("NBM").AsInteger(), 7);
    EXPECT_EQ(c->currentText(), "2");

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape must leave the field null, not zero, and clear the text shown.
    QApplication::sendEvent(c, &esc);
    EXPECT_TRUE(f->tPol->FieldByName("NBM").IsNull());
    EXPECT_EQ(c->currentText(), "");
    f->Cancelar();
}

TEST_P(FormIntroProduccionTest, TeclasDeLaRejillaDeGarantias)
{
    const int pol = propuesta();
    d().inserta("Garantia", {{"Codigo", 3}, {"Garantia", "Incendio"}});
    d().inserta("Garantia", {{"Codigo", 9}, {"Garantia", "Robo"}});
    TFormIntroProduccion *f = ventana(pol);
    db::Table &gar = *f->tGar;
    // Sends the key straight to the grid, so the test does not depend on which widget has the
    // focus.
    auto tecla = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent k(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(f->DBGridGar, &k);
    };
    // End on the empty grid starts its row with the guarantee created last.
    tecla(Qt::Key_End);
    EXPECT_TRUE(f->tPol->Editing());
    ASSERT_EQ(gar.State(), db::DatasetState::Insert);
    EXPECT_EQ(gar.FieldByName("Garantia").AsInteger(), 9);
    // Guarantee 3 is set on purpose, so that the 9 found after the second End can only come from
    // that key.
    gar.FieldByName("Garantia").SetAsInteger(3);
    gar.Post();
    ASSERT_EQ(gar.RecordCount(), 1);
    tecla(Qt::Key_End);
    EXPECT_EQ(gar.FieldByName("Garantia").AsInteger(), 9);
    // There is no Post after the second End; Guardar alone must bring the 9 to the database.
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(
        DApp->Base().scalar("SELECT Garantia FROM PolGar WHERE Poliza = :p", {{"p", pol}}).toInt(),
        9);

    // Ctrl+Enter on the guarantee opens its record.
    int abierta = -1;
    // Watches the modal dialogs and notes the code of the record opened. The -1 stays if no such
    // window comes up.
    ui::setModalHook([&](QDialog &dlg) {
        if (auto *g = qobject_cast<TFormMaestro *>(&dlg))
            abierta = g->CodigoActual();
    });
    // The key acts on the current cell, so one is chosen first.
    f->DBGridGar->setCurrentIndex(f->DBGridGar->model()->index(0, 0));
    tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(abierta, 9);
}

TEST_P(FormIntroProduccionTest, NumeroDePolizaEnUsoEnAzul)
{
    const int pol = propuesta();
    // Another policy already in force holds the number AU-1.
    d().inserta("Poliza", {{"Codigo", pol + 50}, {"Poliza", "AU-1"}, {"Sit", "V"}});
    TFormIntroProduccion *f = ventana(pol);
    auto color = [&] { return f->DBEditPoliza->palette().color(QPalette::Text); };
    f->tPol->Edit();
    struct Caso
    {
        const char *numero;
        QColor color;
    };
    // "AU-12" only begins like the number in use, so it stays black, as does an empty box. The
    // repeated "AU-1" shows that blue comes back after black.
    const Caso casos[] = {
        {"AU-1", Qt::blue}, {"AU-12", Qt::black}, {"", Qt::black}, {"AU-1", Qt::blue}};
    for (const Caso &c : casos) {
        f->DBEditPoliza->setText(c.numero);
        // setText sends no key event, so a key release follows it, as after real typing. Which key
        // it is does not matter here.
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier);
        QApplication::sendEvent(f->DBEditPoliza, &suelta);
        EXPECT_EQ(color(), c.color) << c.numero;
    }
    // Back to browsing, black again.
    f->Cancelar();
    EXPECT_EQ(color(), QColor(Qt::black));
}

TEST_P(FormIntroProduccionTest, IntroAbreCalendarioYCalculadora)
{
    const int pol = propuesta();
    TFormIntroProduccion *f = ventana(pol);
    // Finds a box by the field it edits, not by its object name, and gives null if there is none.
    auto campo = [&](const char *nombre) {
        for (ui::DBEdit *e : f->findChildren<ui::DBEdit *>())
            if (e->dataField() == nombre)
                return e;
        return static_cast<ui::DBEdit *>(nullptr);
    };
    auto intro = [](QWidget *w) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &k);
    };
    // Stands in for the user in both dialogs: it accepts 20 January 2024 in the calendar and types
    // a sum into the calculator. No accept is called for the calculator, as its keys do the whole
    // job.
    ui::setModalHook([](QDialog &dlg) {
        if (auto *c = qobject_cast<TFormCalendarioFecha *>(&dlg)) {
            c->Calendario->setSelectedDate(QDate(2024, 1, 20));
            c->Fecha = QDate(2024, 1, 20);
            c->accept();
        } else if (auto *k = qobject_cast<TFormCalculadora *>(&dlg)) {
            for (QChar t : QStringLiteral("120+5= "))
                k->Tecla(t);
        }
    });
    intro(campo("FecCargo"));
    EXPECT_TRUE(f->tPol->Editing());
    EXPECT_EQ(f->tPol->FieldByName("FecCargo").AsDate(), QDate(2024, 1, 20));
    // 120 + 5 gives a tax of 125, which on top of the premium of 100 makes a total of 225.
    intro(campo("Impuesto"));
    EXPECT_EQ(f->tPol->FieldByName("Impuesto").AsMoney(), eur(125));
    // The total follows, as from typing.
    EXPECT_EQ(f->tPol->FieldByName("Total").AsMoney(), eur(225));
    f->Cancelar();

    // A proposal that cannot be edited here refuses the picked date.
    const int otra = propuesta(QDate(2024, 2, 1));
    f->ComboBoxBus->setCurrentIndex(0);
    f->EditBus->setText(QString::number(otra));
    ASSERT_TRUE(f->Busca());
    mensajes.clear();
    // The calendar is answered as before, but starting the edit fails. The error must reach the
    // user as a message, and the policy must stay out of edit.
    intro(campo("VtoRecibo"));
    EXPECT_FALSE(f->tPol->Editing());
    EXPECT_EQ(textos(),
              QStringList{"Error: Fecha de alta NO igual a fecha efecto recibo. Corregir."});
}

TRAMONTA_APP_TEST_SUITE(FormIntroProduccionTest);

} // namespace
