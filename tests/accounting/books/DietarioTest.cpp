// The daybook: a new entry's defaults, its type refused, the totals in the window and the
// report, the filter and its legend, and the rights of area 100.

#include "accounting/books/FormDietario.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/DBGrid.h"
#include "ui/BarraBusqueda.h"
#include "support/AppTest.h"
#include "support/TecleoRejilla.h"
#include "support/VentanasTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class DietarioTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {100});
        MonedaPesetas = false;
        app().Base().exec("INSERT INTO diecue (Titulo) VALUES ('Material')");
        app().Base().exec("INSERT INTO diecue (Titulo) VALUES ('Comisiones')");
    }
    int Cuenta(const char *titulo)
    {
        return app()
            .Base()
            .scalar("SELECT Codigo FROM diecue WHERE Titulo = :t",
                    {{":t", QString::fromLatin1(titulo)}})
            .toInt();
    }
    void Apunte(TFormDietario &w, const QDate &fecha, const char *cuenta, const char *gi,
                double importe)
    {
        if (w.Die().State() != db::DatasetState::Insert)
            w.Nuevo();
        db::Table &t = w.Die();
        t.FieldByName("Fecha").SetAsDate(fecha);
        t.FieldByName("Cuenta").SetAsInteger(Cuenta(cuenta));
        t.FieldByName("Concepto").SetAsString("Apunte");
        t.FieldByName("GI").SetText(QString::fromLatin1(gi));
        t.FieldByName("Importe").SetAsMoney(Money::fromDouble(importe));
        ASSERT_TRUE(w.Guardar());
    }
};

TEST_P(DietarioTest, ApuntesTotalesYFiltro)
{
    TFormDietario w;
    // An empty daybook starts a new expense dated today.
    ASSERT_EQ(w.Die().State(), db::DatasetState::Insert);
    EXPECT_EQ(w.Die().FieldByName("GI").AsString(), "G");
    EXPECT_EQ(w.Die().FieldByName("Fecha").AsDate(), QDate::currentDate());
    EXPECT_THROW(w.Die().FieldByName("GI").SetText("X"), db::Error);
    Apunte(w, QDate(2025, 3, 1), "Comisiones", "i", 100);
    Apunte(w, QDate(2025, 3, 2), "Material", "G", 30);
    Apunte(w, QDate(2025, 4, 2), "Material", "G", 20);
    EXPECT_EQ(w.Apuntes(), 3);
    EXPECT_EQ(w.Ingresos(), Money::fromDouble(100));
    EXPECT_EQ(w.Gastos(), Money::fromDouble(50));

    // By account: the legend names it and the totals follow the filter, and its removal.
    w.ComboCuenta->setCurrentIndex(w.ComboCuenta->findText("Material"));
    w.AplicarFiltro();
    EXPECT_EQ(w.Leyenda(), "Cuenta: Material");
    EXPECT_EQ(w.Apuntes(), 2);
    EXPECT_EQ(w.Ingresos(), Money());
    w.QuitarFiltro();
    EXPECT_EQ(w.Apuntes(), 3);
    EXPECT_EQ(w.Leyenda(), "Cuenta: Material"); // kept for printing
    w.EditFechaD->setText("01/03/2025");
    w.EditFechaA->setText("31/03/2025");
    w.AplicarFiltro();
    EXPECT_EQ(w.Leyenda(), "Fecha: 01/03/2025 - 31/03/2025");
    EXPECT_EQ(w.Gastos(), Money::fromDouble(30));
    // The report of the same filter: income 100, expense 30, balance 70.
    TQRDieLis r(app().Base(), w.Filtro(), "Codigo", w.Leyenda());
    EXPECT_EQ(r.Ingresos, Money::fromDouble(100));
    EXPECT_EQ(r.Gastos, Money::fromDouble(30));
    QTemporaryDir dir;
    r.prepare()->writePdf(dir.filePath("die.pdf"));
    const QString t = test::textoPdf(dir.filePath("die.pdf"));
    EXPECT_TRUE(t.contains("70,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("Comisiones"));
    EXPECT_TRUE(t.contains("Fecha: 01/03/2025 - 31/03/2025"));
    w.EditFechaD->setText("01/01/2030");
    w.EditFechaA->clear();
    w.AplicarFiltro();
    EXPECT_EQ(mensajes.back().text, "No se han encontrado Apuntes.");
    EXPECT_EQ(w.Apuntes(), 3);

    // Deleting an account leaves its entries without a title.
    app().Base().exec("DELETE FROM diecue WHERE Titulo = 'Comisiones'");
    w.Die().Refresh();
    w.Die().First();
    EXPECT_TRUE(w.Die().FieldByName("lCue").AsString().isEmpty());
    respuestas = {ui::Yes};
    w.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Apunte eliminado.");
    EXPECT_EQ(w.Apuntes(), 2);

    // Without the rights of area 100: no new entry, no change, no delete.
    test::permisos(0, {100});
    EXPECT_THROW(w.Die().Append(), db::Abort);
    EXPECT_THROW(w.Die().Edit(), db::Abort);
    w.Eliminar();
    EXPECT_EQ(w.Apuntes(), 2);
    EXPECT_EQ(mensajes.back().text, "No autorizado a realizar esta operación");
}

// The entry being typed in the grid stays pending while the accounts window ("C&ta.") is
// used, untouched or half typed: nothing is stored or dropped by it, what is typed afterwards
// goes into it, and "&Arch." stores it. "&Arch." with nothing pending says nothing.
TEST_P(DietarioTest, LaCuentaNoGuardaNiPierdeElApunteEnCurso)
{
    test::ColaModales modales;
    const auto cierra = [](QDialog &d) { d.reject(); };
    TFormDietario w;
    w.resize(1400, 900);
    w.show();
    test::espera();
    const auto guardados = [&] {
        return app().Base().scalar("SELECT COUNT(*) FROM dietario").toInt();
    };
    struct Caso
    {
        const char *antes; // typed before "C&ta." (none: the new entry left untouched)
        const char *despues;
    };
    const Caso casos[] = {{nullptr, "Papel"}, {"Sellos", "Sellos y sobres"}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.despues);
        if (w.Die().State() != db::DatasetState::Insert)
            w.BotonNuevo->click();
        ASSERT_EQ(w.Die().State(), db::DatasetState::Insert);
        if (c.antes)
            ASSERT_TRUE(test::TecleaCelda(*w.Grid, "Concepto", c.antes));
        modales.cola.push_back(cierra);
        w.BotonCuentas->click();
        test::espera();
        EXPECT_EQ(w.Die().State(), db::DatasetState::Insert);
        EXPECT_EQ(guardados(), n);
        ASSERT_TRUE(test::TecleaCelda(*w.Grid, "lCue", "Material"));
        ASSERT_TRUE(test::TecleaCelda(*w.Grid, "Concepto", c.despues));
        ASSERT_TRUE(
            test::TecleaCelda(*w.Grid, "Importe", "12", test::Apertura::F2, test::Salida::Intro));
        const size_t dichos = mensajes.size();
        w.BotonArchivar->click();
        ASSERT_EQ(mensajes.size(), dichos + 1);
        EXPECT_EQ(mensajes.back().text, "Apunte archivado.");
        EXPECT_EQ(guardados(), ++n);
        EXPECT_EQ(app()
                      .Base()
                      .scalar("SELECT Concepto FROM dietario WHERE Codigo = (SELECT MAX(Codigo) "
                              "FROM dietario)")
                      .toString(),
                  c.despues);
    }
    const size_t dichos = mensajes.size();
    w.BotonArchivar->click();
    EXPECT_EQ(mensajes.size(), dichos);
}

// The day book's grid: its only entry, new, is saved when Tab leaves its last cell. In the date
// order, a new entry dated before the others and left by a click on another row is saved and
// sorts to the top; the window then stands on the entry clicked, highlighted there. A new
// entry dropped and an entry deleted leave the highlight on the current entry.
TEST_P(DietarioTest, LaFilaPulsadaEsLaResaltadaYLaActual)
{
    TFormDietario w;
    w.resize(1400, 900);
    w.show();
    test::espera();
    ui::DBGrid &g = *w.Grid;
    const auto guardados = [&] {
        return app().Base().scalar("SELECT COUNT(*) FROM dietario").toInt();
    };
    const auto codigo = [&](int fila) {
        return g.model()->index(fila, 0).data().toString().toInt();
    };
    w.BotonNuevo->click();
    ASSERT_TRUE(test::TecleaCelda(g, "lCue", "Material"));
    ASSERT_TRUE(test::TecleaCelda(g, "Concepto", "Sellos"));
    ASSERT_TRUE(test::TecleaCelda(g, "Importe", "12", test::Apertura::F2, test::Salida::Tab));
    EXPECT_EQ(w.Die().State(), db::DatasetState::Browse);
    EXPECT_EQ(guardados(), 1);
    if (w.Die().Editing())
        w.Die().Cancel();

    Apunte(w, QDate(2025, 3, 10), "Material", "G", 5);
    Apunte(w, QDate(2025, 3, 20), "Comisiones", "I", 7);
    w.Barra->ComboOrden->setCurrentIndex(1); // by date
    test::espera();
    ASSERT_EQ(g.model()->rowCount(), 3);
    const int pulsado = codigo(1);
    w.BotonNuevo->click();
    ASSERT_EQ(w.Die().State(), db::DatasetState::Insert);
    ASSERT_TRUE(test::TecleaCelda(g, "Fecha", "02/01/2020"));
    ASSERT_TRUE(test::TecleaCelda(g, "lCue", "Material"));
    ASSERT_TRUE(test::TecleaCelda(g, "Concepto", "Primero"));
    ASSERT_TRUE(test::TecleaCelda(g, "Importe", "3", test::Apertura::F2, test::Salida::Intro));
    test::ClicEnFila(g, 1);
    EXPECT_EQ(w.Die().State(), db::DatasetState::Browse);
    EXPECT_EQ(guardados(), 4);
    EXPECT_EQ(w.Die().FieldByName("Concepto").AsString(), "Apunte");
    EXPECT_EQ(w.Die().FieldByName("Codigo").AsInteger(), pulsado);
    EXPECT_TRUE(test::ResaltadaEsLaActual(g));

    // A new entry dropped by a click above it; an entry deleted.
    w.BotonNuevo->click();
    ASSERT_EQ(w.Die().State(), db::DatasetState::Insert);
    test::ClicEnFila(g, 2);
    EXPECT_EQ(w.Die().State(), db::DatasetState::Browse);
    EXPECT_EQ(w.Die().FieldByName("Codigo").AsInteger(), codigo(2));
    EXPECT_TRUE(test::ResaltadaEsLaActual(g));
    respuestas = {ui::Yes};
    w.BotonEliminar->click();
    EXPECT_EQ(guardados(), 3);
    EXPECT_TRUE(test::ResaltadaEsLaActual(g));
}

// A new entry: "Cuenta" picked, its list opened again and a click on "Concepto" through the
// window, as a pointer gives it. The list closes, the click lands on "Concepto", and what is
// typed next is its text, stored by "&Arch.".
TEST_P(DietarioTest, UnClicFueraDeLaListaDeLaCuentaVaALaCeldaPulsada)
{
    TFormDietario w;
    w.resize(1400, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    ui::DBGrid &g = *w.Grid;
    if (w.Die().State() != db::DatasetState::Insert)
        w.BotonNuevo->click();
    ASSERT_EQ(w.Die().State(), db::DatasetState::Insert);
    ASSERT_TRUE(test::TecleaCelda(g, "lCue", "Material"));
    ASSERT_TRUE(test::TecleaCelda(g, "Importe", "12", test::Apertura::F2, test::Salida::Intro));
    const QModelIndex cuenta = g.model()->index(g.currentIndex().row(), test::ColumnaDe(g, "lCue"));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(cuenta).center());
    QTest::keyClick(&g, Qt::Key_F2);
    auto *lista = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_TRUE(lista);
    QTest::keyClick(lista, Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));

    const QModelIndex concepto = g.model()->index(cuenta.row(), test::ColumnaDe(g, "Concepto"));
    QWindow *ventana = w.windowHandle();
    const QPoint en = g.viewport()->mapTo(&w, g.visualRect(concepto).center());
    QTest::mousePress(ventana, Qt::LeftButton, {}, en);
    test::espera();
    QTest::mouseRelease(ventana, Qt::LeftButton, {}, en);
    test::espera();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(g.currentIndex(), concepto);
    for (const QChar c : QStringLiteral("Sellos"))
        QTest::keyClick(ventana, c.toLatin1());
    QTest::keyClick(ventana, Qt::Key_Return);
    test::espera();
    EXPECT_EQ(w.Die().FieldByName("Concepto").AsString(), "Sellos");
    EXPECT_EQ(w.Die().FieldByName("Cuenta").AsInteger(), Cuenta("Material"));
    w.BotonArchivar->click();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Apunte archivado.");
    EXPECT_EQ(
        app().Base().scalar("SELECT COUNT(*) FROM dietario WHERE Concepto = 'Sellos'").toInt(), 1);
}

TRAMONTA_APP_TEST_SUITE(DietarioTest);

} // namespace
