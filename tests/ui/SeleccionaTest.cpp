// The table pickers: code in, chosen code out, 0 when nothing is chosen; the Auto rule, the
// modes, the Nombre and Filtro forms, payments on account.

#include "UiTest.h"

#include "core/DApp.h"
#include "platform/db/Table.h"
#include "ui/Selecciona.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace test {
namespace {

// Drives the modal table pickers through their real dialogs and checks what each calling routine
// hands back. A test seeds rows with sql, installs a hook that types, switches mode, accepts or
// closes, and then calls the routine, which returns once the dialog has ended. The hook has to be
// in place before that call, because the test body cannot act again until the picker closes. The
// five companies from SetUp serve most tests, and their codes and names sort differently, so a
// result tells which order was used. Tests on other tables add their own rows.
class SeleccionaTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here or the inserts below would run for a skipped test.
        if (IsSkipped())
            return;
        // By code the order is 3, 7, 12, 15, 20; by name it is Allianz 7, Generali 15, Mapfre 3,
        // Mutua 20, Zurich 12. The expected values in the tests depend on both orders.
        const QList<QPair<int, QString>> cias{
            {3, "Mapfre"}, {7, "Allianz"}, {12, "Zurich"}, {15, "Generali"}, {20, "Mutua"}};
        for (const auto &c : cias)
            sql("INSERT INTO Compania (Codigo, Compania, Estado) VALUES (:c, :n, 'A')",
                {{"c", c.first}, {"n", c.second}});
    }

    // Runs the routine with a hook that acts on the picker and answers its code.
    template <class F> int conPicker(std::function<void(TFormLis &)> accion, F rutina)
    {
        conduce([accion](QDialog &d) {
            auto *f = qobject_cast<TFormLis *>(&d);
            // ASSERT returns from this lambda only: with another kind of dialog the action is
            // skipped, but rutina still goes on and its result is still compared.
            ASSERT_NE(f, nullptr);
            accion(*f);
        });
        return rutina();
    }
    static QString nombreActual(TFormLis &f) { return f.nombreActual(); }
};

TEST_P(SeleccionaTest, AceptarDevuelveElCodigoDeEntradaOElDeMenorClave)
{
    const auto aceptar = [](TFormLis &f) { f.BitBtnAceptar->click(); };
    EXPECT_EQ(conPicker(aceptar, [] { return SeleccionaCompania(12); }), 12);
    // With 0, or a code that no row has such as 99 or -4, the picker opens on the lowest code, 3,
    // and accepting returns that row.
    EXPECT_EQ(conPicker(aceptar, [] { return SeleccionaCompania(0); }), 3);
    EXPECT_EQ(conPicker(aceptar, [] { return SeleccionaCompania(99); }), 3);
    EXPECT_EQ(conPicker(aceptar, [] { return SeleccionaCompania(-4); }), 3);
}

TEST_P(SeleccionaTest, CerrarEscYCasillaDeCierreDevuelvenCero)
{
    const std::function<void(TFormLis &)> formas[] = {
        [](TFormLis &f) { f.BitBtnCerrar->click(); },
        [](TFormLis &f) { tecla(f, Qt::Key_Escape); },
        [](TFormLis &) {}, // left open: the close box
    };
    for (const auto &forma : formas) {
        // A previous call that returned a code does not leak into the next one.
        EXPECT_EQ(conPicker([](TFormLis &f) { f.BitBtnAceptar->click(); },
                            [] { return SeleccionaCompania(7); }),
                  7);
        // The entry code 7 exists, so a 0 here shows that leaving without accepting drops the
        // entry code too.
        EXPECT_EQ(conPicker(forma, [] { return SeleccionaCompania(7); }), 0);
    }
}

TEST_P(SeleccionaTest, ReglaAutoNumerosTextoYCero)
{
    struct Caso
    {
        QString texto;
        int esperado;
    };
    // Numbers order by code (the number or the next higher one); other text by name.
    const Caso casos[] = {{"12", 12}, {"13", 15}, {"Mu", 20}, {"Ma", 3},
                          {"0", 7},   {"99999999999", 7}};
    for (const Caso &c : casos) {
        const int r = conPicker(
            [&](TFormLis &f) {
                // The expected codes hold only under the Auto rule, so the opening mode is checked
                // before anything is typed.
                EXPECT_EQ(f.ComboBoxBus->currentText(), "Auto");
                escribe(f.EditBus, c.texto);
                f.BitBtnAceptar->click();
            },
            [] { return SeleccionaCompania(0); });
        EXPECT_EQ(r, c.esperado) << c.texto.toStdString();
    }
}

TEST_P(SeleccionaTest, AbreEnElCodigoDentroDelOrdenDelModoInicial)
{
    conPicker(
        [](TFormLis &f) {
            EXPECT_EQ(f.tabla().FieldByName("Codigo").AsInteger(), 15);
            f.tabla().Next(); // key order: the next code
            EXPECT_EQ(f.tabla().FieldByName("Codigo").AsInteger(), 20);
            f.BitBtnCerrar->click();
        },
        [] { return SeleccionaCompania(15); });
    // The workshops open in name order: the row after the entry code is the next name.
    sql("INSERT INTO Taller (Codigo, Nombre) VALUES (1, 'Zeta'), (2, 'Alfa'), (3, 'Beta')");
    conPicker(
        [](TFormLis &f) {
            EXPECT_EQ(f.tabla().FieldByName("Codigo").AsInteger(), 2);
            f.tabla().Next();
            EXPECT_EQ(f.tabla().FieldByName("Nombre").AsString(), "Beta");
            f.BitBtnCerrar->click();
        },
        [] { return SeleccionaTaller(2); });
}

TEST_P(SeleccionaTest, ModoElegidoBuscaSuCampo)
{
    sql("INSERT INTO tblInspector (IDInspector, Inspector, Nif, Telefono1) VALUES "
        "(1, 'Ruiz', 'B2', '900111'), (2, 'Abad', 'A1', '600222'), (3, 'Mora', 'C3', '700333')");
    struct Caso
    {
        QString modo, texto;
        int esperado;
    };
    // Each text is the start of a value in the chosen column: "C" finds Nif C3 of Mora, code 3,
    // and "6" finds telephone 600222 of Abad, code 2.
    const Caso casos[] = {{"NIF o CIF", "C", 3}, {"Teléfono", "6", 2}, {"Inspector", "R", 1},
                          {"Nº Inspector", "2", 2}};
    for (const Caso &c : casos) {
        const int r = conPicker(
            [&](TFormLis &f) {
                const int i = f.ComboBoxBus->findText(c.modo);
                // findText gives -1 for a caption that is not in the list; stopping here keeps
                // that index from being selected.
                ASSERT_GE(i, 0);
                f.ComboBoxBus->setCurrentIndex(i);
                // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so
                // the signal is sent by hand to let the form react to the new mode.
                emit f.ComboBoxBus->activated(i);
                escribe(f.EditBus, c.texto);
                f.BitBtnAceptar->click();
            },
            [] { return SeleccionaInspector(0); });
        EXPECT_EQ(r, c.esperado) << c.modo.toStdString();
    }
}

TEST_P(SeleccionaTest, NombreLlenaCodigoYNombreOLosDeja)
{
    // Both strings are in-out arguments. They start with recognisable values, one not even
    // numeric, so any write on the closing path would show.
    QString codigo = "abc", nombre = "sin tocar";
    conduce([](QDialog &d) { static_cast<TFormLis &>(d).BitBtnCerrar->click(); });
    EXPECT_FALSE(SeleccionaCompaniaNombre(codigo, nombre));
    EXPECT_EQ(codigo, "abc");
    EXPECT_EQ(nombre, "sin tocar");

    // nombre still holds its old text here, so "Generali" can only come from the accepted row.
    codigo = "15";
    conduce([](QDialog &d) { static_cast<TFormLis &>(d).BitBtnAceptar->click(); });
    EXPECT_TRUE(SeleccionaCompaniaNombre(codigo, nombre));
    EXPECT_EQ(codigo, "15");
    EXPECT_EQ(nombre, "Generali");
}

TEST_P(SeleccionaTest, FiltroListaSoloSusFilasYVacioDevuelveCero)
{
    sql("INSERT INTO Ramo (Codigo, Ramo, Compania, Tipo) VALUES (1, 'Hogar', 3, 'I'), "
        "(2, 'Auto', 7, 'A'), (3, 'Vida', 3, 'O')");
    conPicker(
        [](TFormLis &f) {
            // Products 1 and 3 belong to company 3; product 2 belongs to company 7 and must not be
            // listed.
            EXPECT_EQ(f.tabla().RecordCount(), 2);
            EXPECT_EQ(f.tabla().FieldByName("lCia").AsString(), "Mapfre");
            f.BitBtnCerrar->click();
        },
        [] { return SeleccionaProductoFiltro(0, "Compania=3"); });
    EXPECT_EQ(conPicker([](TFormLis &f) { f.BitBtnAceptar->click(); },
                        [] { return SeleccionaProductoFiltro(3, "Compania=3"); }),
              3);
    // No product has company 0, so there is no row to accept and the result is 0, even though
    // product 1 exists in the table.
    EXPECT_EQ(conPicker([](TFormLis &f) { f.BitBtnAceptar->click(); },
                        [] { return SeleccionaProductoFiltro(1, "Compania=0"); }),
              0);
}

TEST_P(SeleccionaTest, GrupoDevuelveSuClaveDeTextoComoNumero)
{
    sql("INSERT INTO Grupo (Codigo, Grupo) VALUES ('0010', 'Autos'), ('0020', 'Hogar')");
    // The key is text, '0020', but the routine returns an int, so the leading zeros are lost and
    // 20 comes back.
    EXPECT_EQ(conPicker(
                  [](TFormLis &f) {
                      escribe(f.EditBus, "Ho");
                      f.BitBtnAceptar->click();
                  },
                  [] { return SeleccionaGrupo(0); }),
              20);
}

TEST_P(SeleccionaTest, EntregaAutoPorReciboONombreDeCliente)
{
    sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (1, 'Pérez'), (2, 'García')");
    sql("INSERT INTO Entrega (Codigo, Fecha, Recibo, Cliente, Subagente) VALUES "
        "(10, '2024-03-01', 500, 1, 0), (11, '2024-03-02', 501, 2, 0), "
        "(12, '2024-03-03', 502, 2, 0)");
    struct Caso
    {
        QString texto;
        int esperado;
    };
    // The initial row is the first in client-link order (client 1); a receipt that does not
    // exist leaves it there.
    const Caso casos[] = {{"501", 11}, {"999", 10}, {"Ga", 11}, {"Pe", 10}};
    for (const Caso &c : casos) {
        const int r = conPicker(
            [&](TFormLis &f) {
                escribe(f.EditBus, c.texto);
                f.BitBtnAceptar->click();
            },
            [] { return SeleccionaEntrega(0); });
        EXPECT_EQ(r, c.esperado) << c.texto.toStdString();
    }
    // The date mode: an exact date; an invalid one does nothing.
    const int r = conPicker(
        [](TFormLis &f) {
            f.ComboBoxBus->setCurrentIndex(2);
            emit f.ComboBoxBus->activated(2);
            escribe(f.EditBus, "03/03/2024");
            f.BitBtnAceptar->click();
        },
        [] { return SeleccionaEntrega(0); });
    EXPECT_EQ(r, 12);
}

TEST_P(SeleccionaTest, SubCuentasDelEjercicio)
{
    // Accounts live in the database of a financial year, apart from the tables seeded through sql,
    // so it is opened and given its schema before the insert.
    db::Database emp("DBEMP");
    emp.open(m_env->yearLocation("202400"));
    emp.ensureSchema(db::Scope::Year);
    emp.exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('430', 'Clientes', 0), "
             "('4300000001', 'Pérez', 1), ('4300000002', 'Alonso', 1), ('5720000001', "
             "'Banco', 1)");
    struct Caso
    {
        QString entrada, texto, esperado;
        bool acepta;
    };
    // Only sub-accounts; a number searches the account, a longer one the title.
    const Caso casos[] = {{"4300000002", "", "4300000002", true},
                          {"430", "", "4300000001", true},
                          {"", "572", "5720000001", true},
                          {"", "9999999999", "4300000002", true},
                          {"", "Ba", "5720000001", true},
                          {"4300000002", "", "", false}};
    for (const Caso &c : casos) {
        conduce([&](QDialog &d) {
            auto &f = static_cast<TFormLis &>(d);
            EXPECT_EQ(f.tabla().RecordCount(), 3);
            escribe(f.EditBus, c.texto);
            if (c.acepta)
                f.BitBtnAceptar->click();
            else
                tecla(f, Qt::Key_Escape);
        });
        // A non-empty start value shows that Escape clears the result, unlike the Nombre form,
        // which leaves its arguments as they were.
        QString elegida = "x";
        SeleccionaSubCuenta(c.entrada, elegida);
        EXPECT_EQ(elegida, c.esperado) << c.entrada.toStdString() << c.texto.toStdString();
    }
}

TEST_P(SeleccionaTest, TextoNoNumericoEnModoDeClaveAvisaYNoSeMueve)
{
    const int r = conPicker(
        [](TFormLis &f) {
            // Under Auto, "x" would be searched as a name; the key mode has to be chosen for the
            // text to be refused.
            f.ComboBoxBus->setCurrentIndex(1);
            emit f.ComboBoxBus->activated(1);
            escribe(f.EditBus, "x");
            f.BitBtnAceptar->click();
        },
        [] { return SeleccionaCompania(12); });
    EXPECT_EQ(r, 12);
    // Exactly one warning is expected, and stopping here also protects the mensajes[0] access
    // below.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "'x' no es un valor entero válido");
}

// TEST_P bodies run only for a suite that has been instantiated with parameters; without this line
// none of the tests above would execute.
TRAMONTA_APP_TEST_SUITE(SeleccionaTest);

} // namespace
} // namespace test
