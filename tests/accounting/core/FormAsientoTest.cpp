// The journal entry window: refusals, numbering, the order of saved lines, the monthly totals
// after a save, a cancel and a delete, the supervisor's delete of a posted entry, predefined
// entries, and the entry and sub-account reports. Also the sub-account window's balances.

#include "accounting/core/FormAsiento.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormDptPry.h"
#include "accounting/core/FormSubCuenta.h"
#include "accounting/core/ImprimirContable.h"
#include "accounting/core/Subcuentas.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PendingEdit.h"
#include "support/ContabilidadFixture.h"
#include "support/PaginaLista.h"
#include "support/VentanasTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FormAsientoTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {76, 78, 93});
        for (const char *c :
             {"4300000001", "4300000002", "5700000001", "5720000001", "7000000001"})
            Subcuenta(QString::fromLatin1(c));
        TrabajaLuis();
    }
    // A line typed as the user types it.
    void Linea(TFormAsiento &f, const QString &cuenta, double d, double h,
               const QString &contra = {})
    {
        f.NuevaLinea();
        db::Table &l = f.Ast();
        l.FieldByName("Cuenta").SetText(cuenta);
        if (d)
            l.FieldByName("D").SetAsMoney(Euros(d));
        if (h)
            l.FieldByName("H").SetAsMoney(Euros(h));
        if (!contra.isEmpty())
            l.FieldByName("Contra").SetText(contra);
        l.Post();
    }
    void Cabecera(TFormAsiento &f, const QDate &fecha, const QString &titulo)
    {
        f.Nuevo();
        f.Asi().FieldByName("Fecha").SetAsDate(fecha);
        f.Asi().FieldByName("Titulo").SetAsString(titulo);
    }
    QStringList LineasGuardadas(qint64 cab)
    {
        QStringList r;
        for (const auto &row : dbemp()
                                   .select("SELECT Cuenta, D, H FROM Asiento WHERE Asiento = :a "
                                           "ORDER BY Codigo",
                                           {{":a", cab}})
                                   .rows)
            r << row.value(0).toString() + (row.value(1).toDouble() ? "D" : "H");
        return r;
    }
};

TEST_P(FormAsientoTest, NumeraRechazaYOrdenaLasLineas)
{
    TFormAsiento f;
    EXPECT_EQ(cnt().VentanasAbiertas, 1);
    // An empty set opens on a new entry.
    EXPECT_EQ(f.Asi().State(), db::DatasetState::Insert);
    f.Asi().FieldByName("Fecha").SetAsDate(QDate(kAnio + 1, 1, 3));
    EXPECT_THROW(f.Guardar(), db::Error);
    f.Asi().FieldByName("Fecha").SetAsDate(Fecha(3, 10));
    f.Asi().FieldByName("Titulo").SetAsString("Venta");
    // Credit 430, debit 700, debit 570, typed with the shorthand; the balance is proposed.
    Linea(f, "430-1", 0, 300);
    Linea(f, "7000000001", 100, 0);
    EXPECT_EQ(f.Descuadre(), Euros(-200));
    f.NuevaLinea();
    EXPECT_EQ(f.Ast().FieldByName("D").AsMoney(), Euros(200));
    f.Ast().FieldByName("Cuenta").SetText("5700000001");
    f.Ast().FieldByName("D").SetAsMoney(Euros(199.99));
    f.Ast().Post();
    EXPECT_THROW(f.Guardar(), db::Error); // "Asiento descuadrado."
    f.Ast().Edit();
    f.Ast().FieldByName("D").SetAsMoney(Euros(200));
    f.Ast().Post();
    ASSERT_TRUE(f.Guardar());
    const qint64 cab = f.Asi().FieldByName("Codigo").AsLargeInt();
    EXPECT_EQ(f.Asi().FieldByName("Asiento").AsInteger(), 2);
    EXPECT_EQ(LineasGuardadas(cab), (QStringList{"5700000001D", "7000000001D", "4300000001H"}));
    EXPECT_THROW(f.Ast().FieldByName("Cuenta").SetText("4399-9"), db::Error);

    // The next one 3; a typed number stays.
    Cabecera(f, Fecha(4, 1), "Cobro");
    Linea(f, "5720000001", 50, 0);
    Linea(f, "4300000001", 0, 50);
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(f.Asi().FieldByName("Asiento").AsInteger(), 3);
    ExpectTodosCuadran();
}

// A new entry is stored whole when it is saved, or not at all: typing its lines stores no
// header, a refused save stores nothing and shows no number, one given up leaves no gap.
TEST_P(FormAsientoTest, AsientoNuevoSeGuardaEnteroONada)
{
    TFormAsiento f;
    auto cabeceras = [&] { return dbemp().scalar("SELECT COUNT(*) FROM Asi").toInt(); };
    auto lineas = [&] { return dbemp().scalar("SELECT COUNT(*) FROM Asiento").toInt(); };
    Cabecera(f, Fecha(3, 10), "Abandonado");
    Linea(f, "5720000001", 50, 0);
    EXPECT_EQ(f.Ast().DisplayRowCount(), 1);
    EXPECT_EQ(cabeceras(), 0);
    EXPECT_EQ(lineas(), 0);
    f.Cancelar();
    EXPECT_EQ(f.Ast().DisplayRowCount(), 0);

    // Lines under a header left as it came are the user's work too: not dropped unasked.
    f.Nuevo();
    Linea(f, "5720000001", 50, 0);
    EXPECT_TRUE(f.HayCambios());
    EXPECT_FALSE(ui::untouchedNewRecord(f.Asi()));
    f.Cancelar();

    Cabecera(f, Fecha(3, 10), "Cobro");
    EXPECT_THROW(f.Guardar(), db::Error); // no lines
    Linea(f, "5720000001", 50, 0);
    EXPECT_THROW(f.Guardar(), db::Error); // unbalanced
    EXPECT_EQ(f.Asi().State(), db::DatasetState::Insert);
    EXPECT_EQ(f.Asi().FieldByName("Asiento").AsInteger(), 0);
    f.Asi().FieldByName("Fecha").SetAsDate(QDate(kAnio + 1, 1, 3));
    EXPECT_THROW(f.NuevaLinea(), db::Error); // out of the year
    f.Asi().FieldByName("Fecha").SetAsDate(Fecha(3, 10));
    Linea(f, "4300000001", 0, 50);
    f.Asi().FieldByName("Fecha").SetAsDate(QDate(kAnio + 1, 1, 3));
    EXPECT_THROW(f.Guardar(), db::Error);
    EXPECT_EQ(cabeceras(), 0);
    EXPECT_EQ(lineas(), 0);
    EXPECT_EQ(f.Ast().DisplayRowCount(), 2);

    f.Asi().FieldByName("Fecha").SetAsDate(Fecha(3, 10));
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(f.Asi().FieldByName("Asiento").AsInteger(), 2);
    EXPECT_EQ(cabeceras(), 1);
    EXPECT_EQ(LineasGuardadas(f.Asi().FieldByName("Codigo").AsLargeInt()),
              (QStringList{"5720000001D", "4300000001H"}));
    EXPECT_EQ(Debe("5720000001", 3), Euros(50));
    ExpectTodosCuadran();
}

TEST_P(FormAsientoTest, SaldosTrasEditarCancelarYBorrar)
{
    TFormAsiento f;
    Cabecera(f, Fecha(3, 10), "Prueba");
    Linea(f, "4300000001", 50, 0, "5720000001");
    // Its counterpart line is written by itself, and a new one started.
    f.NuevaLinea();
    EXPECT_EQ(f.Ast().State(), db::DatasetState::Insert);
    EXPECT_EQ(f.Ast().DisplayRowCount(), 3);
    f.Ast().Cancel();
    Linea(f, "5720000001", 10, 0);
    Linea(f, "4300000002", 0, 10);
    ASSERT_EQ(f.Ast().DisplayRowCount(), 4);
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(Debe("4300000001", 3), Euros(50));
    EXPECT_EQ(Haber("5720000001", 3), Euros(50));
    ExpectTodosCuadran();

    // A line moved to another account and amount, then saved.
    ASSERT_TRUE(f.Ast().Locate("Cuenta", "4300000001"));
    f.Ast().Edit();
    f.Ast().FieldByName("Cuenta").SetText("4300000002");
    f.Ast().FieldByName("D").SetAsMoney(Euros(60));
    f.Ast().Post();
    for (f.Ast().First(); !f.Ast().Eof(); f.Ast().Next())
        if (f.Ast().FieldByName("H").AsMoney() == Euros(50))
            break;
    f.Ast().Edit();
    f.Ast().FieldByName("H").SetAsMoney(Euros(60));
    f.Ast().Post();
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(Debe("4300000001", 3), Money());
    EXPECT_EQ(Debe("4300000002", 3), Euros(60));
    ExpectTodosCuadran();

    // A cancelled edit leaves the totals as the saved lines give them.
    f.Ast().First();
    f.Ast().Edit();
    f.Ast().FieldByName("D").SetAsMoney(Euros(999));
    f.Ast().Post();
    f.Cancelar();
    ExpectTodosCuadran();

    // Deleting the entry takes its lines off the totals.
    respuestas = {ui::Yes};
    f.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Asiento eliminado.");
    EXPECT_EQ(Lineas(), 0);
    EXPECT_EQ(Debe("4300000002", 3), Money());
    ExpectTodosCuadran();
}

// Moving to another entry, or opening the window, shows the first line's sub-account, title
// and balance, read once.
TEST_P(FormAsientoTest, OtroAsientoMuestraLaSubcuentaDeSuLineaUnaVez)
{
    TFormAsiento f;
    struct Entrada
    {
        const char *debe, *haber;
        double importe;
    };
    const Entrada entradas[] = {{"5700000001", "4300000001", 50}, {"7000000001", "4300000002", 80}};
    QList<int> numeros;
    for (const Entrada &e : entradas) {
        Cabecera(f, Fecha(3, 10), "Prueba");
        Linea(f, e.debe, e.importe, 0);
        Linea(f, e.haber, 0, e.importe);
        ASSERT_TRUE(f.Guardar());
        numeros << f.Asi().FieldByName("Asiento").AsInteger();
    }
    int lecturas = 0;
    dbemp().setTrace([&](const QString &sql, const db::Params &) {
        lecturas += sql.contains("FROM Cuenta WHERE Cuenta");
    });
    for (int i : {0, 1, 0}) {
        SCOPED_TRACE(i);
        lecturas = 0;
        f.LocalizaNumero(numeros[i]);
        EXPECT_EQ(f.Asi().FieldByName("Asiento").AsInteger(), numeros[i]);
        EXPECT_EQ(f.Ast().FieldByName("Cuenta").AsString(), entradas[i].debe);
        EXPECT_EQ(f.LabelTitulo->text(),
                  QStringLiteral("Subcuenta ") + QString::fromLatin1(entradas[i].debe));
        EXPECT_EQ(f.LabelSaldo->text(), FormateaImporte(Euros(entradas[i].importe)));
        EXPECT_EQ(lecturas, 1);
    }
    // A window opened over them shows the first entry's, read once too.
    lecturas = 0;
    {
        TFormAsiento g;
        EXPECT_EQ(g.LabelTitulo->text(), QStringLiteral("Subcuenta 5700000001"));
        EXPECT_EQ(g.LabelSaldo->text(), FormateaImporte(Euros(50)));
        EXPECT_EQ(lecturas, 1);
    }
    dbemp().setTrace(nullptr);
}

// The list page is made when it first shows, lists the entries and filters them. The scratch
// table that orders a saved entry's lines is left empty when the window closes.
TEST_P(FormAsientoTest, LaListaSeHaceAlMostrarseConSuOrdenYSuFiltro)
{
    db::Database *tmp = db::Database::byName("DBTMP");
    ASSERT_TRUE(tmp);
    {
        TFormAsiento f;
        for (const char *titulo : {"Venta", "Cobro"}) {
            Cabecera(f, Fecha(3, 10), QString::fromLatin1(titulo));
            Linea(f, "5700000001", 50, 0);
            Linea(f, "4300000001", 0, 50);
            ASSERT_TRUE(f.Guardar());
        }
        EXPECT_GT(tmp->scalar("SELECT COUNT(*) FROM AsientoOrden").toInt(), 0);
        test::CompruebaPaginaLista(
            f, {"Nº Ast.", "Tipo", "Fecha", "Título"}, 2,
            [](const ui::FilterRow &r) { r.numberFrom->setText("3"); }, "Asiento>=3", 1);
    }
    EXPECT_EQ(tmp->scalar("SELECT COUNT(*) FROM AsientoOrden").toInt(), 0);
}

TEST_P(FormAsientoTest, AsientoAutomaticoSoloLoBorraElSupervisor)
{
    dbemp().exec("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo, TD, ND) VALUES (7, 2, "
                 "'A', :f, 'Recibo', 'SRC', 9)",
                 {{":f", Fecha(2, 1)}});
    for (const auto &[c, d, h] :
         {std::tuple{"4300000001", 80.0, 0.0}, std::tuple{"7000000001", 0.0, 80.0}}) {
        dbemp().exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES (7, :f, "
                     ":c, 'x', :d, :h)",
                     {{":f", Fecha(2, 1)}, {":c", QString::fromLatin1(c)}, {":d", d}, {":h", h}});
        SumaSaldoMes(dbemp(), c, Fecha(2, 1), Euros(d), Euros(h), 1);
    }
    TFormAsiento f;
    f.LocalizaNumero(2);
    EXPECT_EQ(f.Asi().FieldByName("Tipo").AsString(), "A");
    // Not editable here.
    EXPECT_THROW(f.Asi().Edit(), db::Abort);
    f.Eliminar();
    EXPECT_EQ(mensajes.back().text,
              "Eliminar asiento asociado a documento. Opción disponible para Supervisor.");
    EXPECT_EQ(Cabeceras(), 1);
    // The protected user's row decides, not a name typed elsewhere.
    NombreUsuario = "Supervisor";
    f.Eliminar();
    EXPECT_EQ(Cabeceras(), 1);
    UsuarioActual = 1;
    respuestas = {ui::Yes};
    f.Eliminar();
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_EQ(Debe("4300000001", 2), Money());
    ExpectTodosCuadran();
}

TEST_P(FormAsientoTest, PredefinidoFijoSinDialogo)
{
    dbemp().exec("INSERT INTO AsiPre (Codigo, Titulo) VALUES (1, 'Alquiler')");
    dbemp().exec("INSERT INTO AsiPreD (AsiPre, Orden, DH, TCta, Cta, TCon, TImp, FImp, TPar, "
                 "TDoc, TDpt, TPry) VALUES (1, 1, 'D', 'F', '7000000001', 'A', 'F', '100*1,21', "
                 "'N', 'N', 'N', 'N')");
    dbemp().exec("INSERT INTO AsiPreD (AsiPre, Orden, DH, TCta, Cta, TCon, TImp, TPar, TDoc, "
                 "TDpt, TPry) VALUES (1, 2, 'H', 'F', '5720000001', 'A', 'C', 'N', 'N', 'N', 'N')");
    TFormAsiento f;
    f.Asi().FieldByName("Fecha").SetAsDate(Fecha(5, 2));
    f.Asi().FieldByName("Titulo").SetAsString("Alquiler mayo");
    EXPECT_THROW(f.AplicaPredefinido(9), db::Error);
    f.AplicaPredefinido(1);
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(f.Descuadre(), Money());
    ASSERT_TRUE(f.Guardar());
    const qint64 cab = f.Asi().FieldByName("Codigo").AsLargeInt();
    EXPECT_EQ(LineasGuardadas(cab), (QStringList{"7000000001D", "5720000001H"}));
    EXPECT_EQ(Haber("5720000001", 5), Euros(121));
    // A saved entry takes no predefined entry.
    f.Nuevo();
    f.Asi().Cancel();
    f.LocalizaCodigo(cab);
    f.AplicaPredefinido(1);
    EXPECT_EQ(Lineas(), 2);
}

TEST_P(FormAsientoTest, InformesEnPdf)
{
    TFormAsiento f;
    Cabecera(f, Fecha(3, 10), "Venta de marzo");
    Linea(f, "5700000001", 1210, 0);
    Linea(f, "7000000001", 0, 1210);
    ASSERT_TRUE(f.Guardar());
    const qint64 cab = f.Asi().FieldByName("Codigo").AsLargeInt();
    QTemporaryDir dir;
    {
        TQRAsiLisDet r(dbemp(), true, cab, false, {}, 0, {});
        r.prepare()->writePdf(dir.filePath("asi.pdf"));
        const QString t = test::textoPdf(dir.filePath("asi.pdf"));
        EXPECT_TRUE(t.contains("Venta de marzo")) << t.toStdString();
        EXPECT_TRUE(t.contains("5700000001"));
        EXPECT_TRUE(t.contains("1.210,00"));
        EXPECT_TRUE(t.contains("Subcuenta"));
    }
    {
        TQRSubCtaFic r(dbemp(), "5700000001", false, {}, 0);
        r.prepare()->writePdf(dir.filePath("fic.pdf"));
        const QString t = test::textoPdf(dir.filePath("fic.pdf"));
        EXPECT_TRUE(t.contains("Pesetas")) << t.toStdString();
        EXPECT_TRUE(t.contains("201.327")); // 1210 euros in pesetas
        EXPECT_TRUE(t.contains("1.210,000"));
        EXPECT_FALSE(t.contains("7000000001"));
    }
    {
        TQRSubCtaLis r(dbemp(), {}, true, "Aux AND Cuenta>='5'", 1, "  Subcuenta: 5");
        r.prepare()->writePdf(dir.filePath("lis.pdf"));
        const QString t = test::textoPdf(dir.filePath("lis.pdf"));
        EXPECT_TRUE(t.contains("Subcuenta: 5")) << t.toStdString();
        EXPECT_TRUE(t.contains("7000000001"));
        EXPECT_FALSE(t.contains("4300000001"));
    }
}

TEST_P(FormAsientoTest, VentanaDeSubcuentas)
{
    SumaSaldoMes(dbemp(), "4300000001", Fecha(1, 5), Euros(10), Money(), 1);
    SumaSaldoMes(dbemp(), "4300000001", Fecha(3, 5), Euros(5), Money(), 1);
    TFormSubCuenta f;
    EXPECT_EQ(cnt().VentanasAbiertas, 1);
    f.LocalizaCuenta("4300000001");
    EXPECT_EQ(f.Mas().FieldByName("Cuenta").AsString(), "4300000001");
    f.CheckAcumulado->setChecked(true);
    const Meses s = f.Saldos();
    EXPECT_EQ(s[0], Euros(10));
    EXPECT_EQ(s[1], Money());
    EXPECT_EQ(s[2], Euros(15));
    // Deleting a sub-account with totals is refused.
    respuestas = {ui::Yes};
    EXPECT_THROW(f.Eliminar(), db::Error);
    EXPECT_TRUE(ExisteCuenta("4300000001"));
    // A new code typed while it exists becomes the next free one.
    f.Nuevo();
    f.Mas().FieldByName("Cuenta").SetText("4300");
    EXPECT_EQ(f.Mas().FieldByName("Cuenta").AsString(), "4300000003");
    f.Mas().FieldByName("Titulo").SetAsString("Nuevo cliente");
    EXPECT_TRUE(f.Guardar());
    // The range filter and its legend.
    f.AplicarFiltro("4300000002", "");
    EXPECT_EQ(f.Leyenda(), "  Subcuenta: 4300000002");
    f.AplicarFiltro("", "5700000001");
    EXPECT_EQ(f.Leyenda(), " Subcuenta: 5700000001");
    f.AplicarFiltro("9", "");
    EXPECT_EQ(mensajes.back().text, "No se han encontrado subcuentas.");
    EXPECT_EQ(f.Filtro(), "Aux");
}

TEST_P(FormAsientoTest, DepartamentosYProyectosEnSusRejillas)
{
    test::permisos(1 | 2, {77}); // open and new only
    TFormDptPry f;
    // A department typed in its grid, and right after it its projects.
    f.InsertaDepartamento();
    ui::DatasetModel *m = f.GridDpt->datasetModel();
    ASSERT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->setData(m->index(0, 0), "7"));
    EXPECT_TRUE(m->setData(m->index(0, 1), "Comercial"));
    f.Dpt().Post();
    f.InsertaProyecto();
    f.Pry().FieldByName("Codigo").SetAsInteger(1);
    f.Pry().FieldByName("Nombre").SetAsString("Campaña");
    f.Pry().Post();
    EXPECT_EQ(dbemp().scalar("SELECT Nombre FROM ConPry WHERE Dpt = 7").toString(), "Campaña");
    // Elsewhere a project needs the modify right.
    f.InsertaDepartamento();
    f.Dpt().FieldByName("Codigo").SetAsInteger(8);
    f.Dpt().FieldByName("Nombre").SetAsString("Publicidad");
    f.Dpt().Post();
    f.Dpt().First();
    EXPECT_THROW(f.InsertaProyecto(), db::Abort);
    EXPECT_EQ(mensajes.back().text, "No autorizado a realizar esta operación");
    // The name order and the nearest search.
    f.ComboOrden->setCurrentIndex(1);
    f.Busca("Pub");
    EXPECT_EQ(f.Dpt().FieldByName("Nombre").AsString(), "Publicidad");
    test::permisos(kPermisoTotal, {77});
    respuestas = {ui::No};
    f.EliminaDepartamento();
    EXPECT_EQ(mensajes.back().text, "¿Eliminar departamento?");
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM ConDpt").toInt(), 2);
}

TRAMONTA_APP_TEST_SUITE(FormAsientoTest);

} // namespace
