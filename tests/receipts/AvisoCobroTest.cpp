// Payment notices: the selection's condition, the holder's address kept as it was when the
// receipt was added, the just-created grace of the window and the notice reports to PDF.

#include "receipts/AvisoCobro.h"
#include "receipts/FormAviCobro.h"
#include "receipts/QRAviCob.h"

#include "core/DApp.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/DBEdit.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the condition text and its bound values without a database, so a change in the wording,
// in the order of the parts or in the parameters shows up here first.
TEST(CondicionAviso, MarcasYTipos)
{
    struct Caso
    {
        const char *nombre;
        CriteriosAviso c;
        const char *sql;
        QStringList tipos;
    };
    CriteriosAviso sinP;
    sinP.produccion = false;
    // Sets one mark to yes and one to no, plus an insurer and a start date. Marks left at their
    // default add no condition, as the empty case shows.
    CriteriosAviso marcas;
    marcas.aviCobro = Qt::Checked;
    marcas.cobCia = Qt::Unchecked;
    marcas.compania = 7;
    marcas.efectoDesde = QDate(2025, 1, 1);
    // The type condition closes the text in every case and has four placeholders whatever is
    // chosen. A type left out is bound as a blank: without production the values are " ", "C", "E"
    // and "S", so the SQL stays the same.
    const QString tipos = QStringLiteral(" And r.TipRec IN (:t1, :t2, :t3, :t4)");
    const Caso casos[] = {
        {"todo vacío", {}, "", {"P", "C", "E", "S"}},
        {"sin producción", sinP, "", {" ", "C", "E", "S"}},
        {"marcas",
         marcas,
         " And r.Compania = :cia And r.Efecto >= :efd And p.AviCobro = :avi And r.CobCia = "
         ":cobcia",
         {"P", "C", "E", "S"}},
    };
    for (const Caso &c : casos) {
        const CondicionSeleccion r = CondicionRecibosAviso(c.c);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql) + tipos) << c.nombre;
        QStringList t;
        // Keeps the values of the type placeholders and passes over the others (:cia, :efd, :avi
        // and :cobcia), none of which begins with ":t".
        for (const auto &p : r.params)
            if (p.first.startsWith(QStringLiteral(":t")))
                t << p.second.toString();
        EXPECT_EQ(t, c.tipos) << c.nombre;
    }
    const CondicionSeleccion r = CondicionRecibosAviso(marcas);
    // Parameters follow the order of the text: 0 is the insurer, 1 the start date, 2 the notice
    // mark and 3 the CobCia mark. These indexes must move if the condition is reordered.
    EXPECT_EQ(r.params[2].second, QVariant(true));
    EXPECT_EQ(r.params[3].second, QVariant(false));
    // Zero gives an empty text and not "0 Recibos"; one takes the singular.
    EXPECT_EQ(TextoNumeroRecibos(0), QString());
    EXPECT_EQ(TextoNumeroRecibos(1), QStringLiteral("1 Recibo"));
    EXPECT_EQ(TextoNumeroRecibos(3), QStringLiteral("3 Recibos"));
}

// Fixture with one holder, one policy and two receipts of different type, 100 and 50, so that a
// selection by type can split them and a total of 150 needs both.
class AvisoCobroTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {65, 35, 22}; }

    void SetUp() override
    {
        MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        cia = d->compania({.nombre = QStringLiteral("Aseguradora Norte")});
        // The province list is seeded; the town is ours.
        provincia = DApp->Base()
                        .scalar(QStringLiteral("SELECT Provincia FROM Provinci WHERE Codigo = 28"))
                        .toString();
        // The town must exist before the holder points to it, since the notice later shows its
        // name and not its code.
        d->inserta(
            QStringLiteral("Poblacio"),
            {{"Codigo", 990001}, {"Provincia", 28}, {"Poblacion", QStringLiteral("Villa Prueba")}});
        ana = d->cliente(QStringLiteral("Ana"));
        // Town and province are codes on the holder. The notice rows keep their names, so the copy
        // has to look them up at that moment.
        DApp->Base().exec(
            QStringLiteral(
                "UPDATE Cliente SET Apellidos = 'García López', Nombre = 'Ana', "
                "Nif = '12345678Z', Via = 'CL', Direccion = 'Mayor 1', "
                "Postal = '28901', Poblacion = 990001, Provincia = 28 WHERE Codigo = :c"),
            {{QStringLiteral(":c"), ana}});
        pol = d->poliza({.poliza = QStringLiteral("POL-77"), .compania = cia, .tomador = ana});
        r1 = d->recibo({.poliza = pol, .efecto = {2025, 1, 1}, .total = Money::fromInt(100)});
        // Type "C" sets this receipt apart: a selection without cartera leaves it out and takes r1
        // alone.
        r2 = d->recibo({.poliza = pol,
                        .tipRec = QStringLiteral("C"),
                        .efecto = {2025, 6, 1},
                        .total = Money::fromInt(50)});
    }

    // Inserts a notice directly and returns its code. The code also serves as the day in March, so
    // it must lie between 1 and 31.
    int aviso(int codigo, const QString &titulo)
    {
        d->inserta(QStringLiteral("AviCob"), {{"Codigo", codigo},
                                              {"Fecha", QDate(2025, 3, codigo)},
                                              {"Titulo", titulo},
                                              {"Sit", QStringLiteral("P")}});
        return codigo;
    }
    QVariant fila(int aviso, const char *col)
    {
        // Gives one column of the notice's first row, lowest Codigo first. A column name cannot be
        // a bound parameter, so it is put into the text; the notice's code is bound.
        return DApp->Base().scalar(QStringLiteral("SELECT %1 FROM AviCobDe WHERE Aviso = :a "
                                                  "ORDER BY Codigo")
                                       .arg(QString::fromLatin1(col)),
                                   {{QStringLiteral(":a"), aviso}});
    }
    int filas(int aviso)
    {
        return DApp->Base()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM AviCobDe WHERE Aviso = :a"),
                    {{QStringLiteral(":a"), aviso}})
            .toInt();
    }

    std::unique_ptr<test::DatosRecibos> d;
    QString provincia;
    int cia = 0, ana = 0, pol = 0, r1 = 0, r2 = 0;
};

// Adds receipts to a notice in steps and checks after each one that rows already there keep their
// data and are not repeated.
TEST_P(AvisoCobroTest, SeleccionCopiaLaDireccionDelMomentoSinRepetir)
{
    db::Database &b = DApp->Base();
    const int a = aviso(1, QStringLiteral("Enero"));
    CriteriosAviso c;
    c.cartera = false;
    // With cartera off, just r1 matches: one row goes in with the holder's data as they are now.
    EXPECT_EQ(AnadeRecibosAviso(b, a, CondicionRecibosAviso(c)), 1);
    EXPECT_EQ(fila(a, "Recibo").toInt(), r1);
    EXPECT_EQ(fila(a, "Apellidos").toString(), QString::fromUtf8("García López"));
    EXPECT_EQ(fila(a, "Nif").toString(), QStringLiteral("12345678Z"));
    EXPECT_EQ(fila(a, "Poblacion").toString(), QStringLiteral("Villa Prueba"));
    EXPECT_FALSE(provincia.isEmpty());
    EXPECT_EQ(fila(a, "Provincia").toString(), provincia);
    // The holder moves: the notice keeps the address it was made with.
    b.exec(QStringLiteral("UPDATE Cliente SET Direccion = 'Sol 9' WHERE Codigo = :c"),
           {{QStringLiteral(":c"), ana}});
    EXPECT_EQ(fila(a, "Direccion").toString(), QStringLiteral("Mayor 1"));
    // Selected again with every type: only the receipt not yet in it is added.
    EXPECT_EQ(AnadeRecibosAviso(b, a, CondicionRecibosAviso({})), 2);
    EXPECT_EQ(filas(a), 2);
    // Adding a single receipt already in the notice returns false and leaves the rows as they
    // were.
    EXPECT_FALSE(IncluyeReciboAviso(b, a, r1));
    EXPECT_EQ(filas(a), 2);
    // Policies flagged for notices only: none is.
    CriteriosAviso marcada;
    marcada.aviCobro = Qt::Checked;
    EXPECT_EQ(
        AnadeRecibosAviso(b, aviso(2, QStringLiteral("Vacío")), CondicionRecibosAviso(marcada)), 0);
    EXPECT_EQ(filas(2), 0);
    // Removes the rows along with the notice itself; both tables are checked.
    EliminaAviso(b, a);
    EXPECT_EQ(filas(a), 0);
    EXPECT_FALSE(b.scalar(QStringLiteral("SELECT Codigo FROM AviCob WHERE Codigo = 1")).isValid());
}

// A user who may create notices but not change them can fill the one just made. Leaving it ends
// that, even on coming back to the same notice.
TEST_P(AvisoCobroTest, NuevoAvisoAdmiteRecibosSoloMientrasSigueSiendoNuevo)
{
    aviso(1, QStringLiteral("Anterior"));
    // Set before the window is constructed, so it opens under these rights.
    permisos(0b10); // new notices only, on every area given
    TFormAviCobro f;
    f.Abre();
    f.Nuevo();
    f.Mas->FieldByName(QStringLiteral("Titulo")).SetAsString(QStringLiteral("Marzo"));
    ASSERT_TRUE(f.Guardar());
    const int a = f.Codigo();
    // The next code after the notice inserted above, 1 + 1, as none was typed.
    EXPECT_EQ(a, 2);
    EXPECT_TRUE(f.RecienCreado());
    f.Incluir(r1);
    EXPECT_EQ(filas(a), 1);
    EXPECT_EQ(f.LabelNumero->text(), QStringLiteral("1 Recibo"));
    // Moves to another record and back. Codigo() is 2 again, yet the notice no longer counts as
    // just created.
    f.Mueve(0);
    f.Mueve(3);
    EXPECT_EQ(f.Codigo(), a);
    EXPECT_FALSE(f.RecienCreado());
    mensajes.clear();
    f.Incluir(r2);
    EXPECT_EQ(filas(a), 1);
    // The refusal shows in two ways: the row count stays at 1 and the last message says the
    // operation is not authorised.
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QString::fromUtf8("No autorizado a realizar esta operación"));
}

TEST_P(AvisoCobroTest, NumeroTecleadoYEnvioCombinadoDeSusFilas)
{
    permisos(0b100110); // new, change and send
    TFormAviCobro f;
    f.Abre();
    f.Nuevo();
    // A typed code is kept; left empty, it would be numbered automatically as in the test before.
    f.Mas->FieldByName(QStringLiteral("Codigo")).SetAsInteger(7);
    f.Mas->FieldByName(QStringLiteral("Titulo")).SetAsString(QStringLiteral("Julio"));
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(f.Codigo(), 7);
    f.Incluir(r1);
    f.Incluir(r2);
    ASSERT_EQ(filas(7), 2);
    // "En&v." hands the merge window the notice rows' type, the current row and the notice.
    QString visto;
    // Declared after visto, which its function writes to, so the queue is destroyed first.
    test::ColaModales modales;
    modales.cola.push_back([&](QDialog &dlg) {
        // Any other dialog leaves visto empty, and the comparison after the click then fails.
        if (auto *w = qobject_cast<TFormDocEnviar *>(&dlg))
            visto = QStringLiteral("%1 %2 %3").arg(w->Tipo).arg(w->Clave).arg(w->Filtro);
    });
    f.BEnviar->click();
    EXPECT_EQ(visto, QStringLiteral("14 %1 Aviso=7").arg(f.FilaActual()));
    // Rules out a match in which both sides hold 0 because there is no current row.
    EXPECT_GT(f.FilaActual(), 0);
}

// Prints one notice, then prepares them all, then prints the list, reusing the same dialog; what
// is set in one step stays set for the next.
TEST_P(AvisoCobroTest, AvisosEnPdf)
{
    db::Database &b = DApp->Base();
    const int a = aviso(1, QStringLiteral("Enero"));
    const int v = aviso(2, QStringLiteral("Sin recibos"));
    AnadeRecibosAviso(b, a, CondicionRecibosAviso({}));
    // A row whose receipt is gone keeps only its holder.
    b.exec(QStringLiteral("INSERT INTO AviCobDe (Aviso, Recibo, Apellidos, Nombre) "
                          "VALUES (1, 999, 'Ruiz', '')"));
    QTemporaryDir dir;
    // Sends the dialog's current report to a PDF in the temporary directory and returns its text.
    // The path question is answered by the lambda, so no file dialog appears; each call needs its
    // own name to avoid overwriting.
    auto imprime = [&](TFormAviCobImprimir &dlg, const QString &nombre) {
        const QString pdf = dir.filePath(nombre);
        dlg.ComboDestino->setCurrentText(DestinoArchivoPdf());
        EXPECT_TRUE(ImprimeInforme(
            &dlg, *dlg.CreaInforme(), false, dlg.ComboDestino,
            [&](QWidget *, const QString &) { return pdf; }, [] {}));
        return test::textoPdf(pdf);
    };
    TFormAviCobImprimir dlg(nullptr, a);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Avisos de cobro · Imprimir"));
    const QString uno = imprime(dlg, QStringLiteral("uno.pdf"));
    // 150,00 is the notice's total, 100 + 50. The row whose receipt does not exist prints its
    // holder and adds nothing to the sum.
    for (const char *t : {"Avisos de cobro", "Enero", "García López, Ana", "POL-77",
                          "Aseguradora Norte", "100,00 €", "150,00 €", "Ruiz", "Nº Rbos."})
        EXPECT_TRUE(uno.contains(QString::fromUtf8(t))) << t << "\n" << uno.toStdString();
    EXPECT_FALSE(uno.contains(QStringLiteral("Sin recibos")));

    // Every notice: the empty one gets its own page, the summary sums all rows printed.
    dlg.CheckTodo->setChecked(true);
    // Prepared without printing: the page count and the trace are enough. Two pages, one for each
    // notice, even though the second has no rows.
    auto todo = dlg.CreaInforme();
    todo->prepare();
    EXPECT_EQ(todo->pageCount(), 2);
    EXPECT_TRUE(todo->prepared()->trace().contains(QStringLiteral("Sin recibos")));

    // The list: one line per notice with its own count and total, ordered by title.
    dlg.ComboInforme->setCurrentIndex(1);
    dlg.ComboOrden->setCurrentIndex(2);
    const QString lista = imprime(dlg, QStringLiteral("lista.pdf"));
    EXPECT_TRUE(lista.contains(QStringLiteral("Listado avisos de cobro")) ||
                lista.contains(QStringLiteral("Avisos de cobro")));
    EXPECT_LT(lista.indexOf(QStringLiteral("Enero")), lista.indexOf(QStringLiteral("Sin recibos")));
    EXPECT_TRUE(lista.contains(QString::fromUtf8("150,00 €")));
    EXPECT_TRUE(lista.contains(QString::fromUtf8("0,00 €")));
    (void)v;
}

// Instantiates the suite for the TEST_P tests above; the plain TEST at the top does not depend on
// it.
TRAMONTA_APP_TEST_SUITE(AvisoCobroTest);

} // namespace
