// Invoices and accounting due dates: the posting module's invoice, due-date and treasury
// entries, the invoice window's save, refusals and due date, the due-date window, and the
// invoice, due-date, invoice-book and third-party reports.

#include "accounting/books/FormConVencimiento.h"
#include "accounting/books/FormFactura.h"
#include "accounting/books/InformesFactura.h"
#include "accounting/core/AsientoFactura.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "support/ContabilidadFixture.h"
#include "support/PaginaLista.h"
#include "support/VentanasTest.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FacturaTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {78, 79, 81});
        for (const char *c : {"4300000001", "4300000002", "4000000001", "5720000001", "7000000001",
                              "6000000001", "4730000001", "4751000001", "4770000001", "4720000001"})
            Subcuenta(QString::fromLatin1(c));
        AjustesFacturas();
        TrabajaLuis();
    }
    void TearDown() override
    {
        DatosEjercicio.Sit = QString();
        ContabilidadFixture::TearDown();
    }
    // An invoice typed in the window and saved; respuesta answers the due-date question.
    void Factura(TFormFactura &f, const QString &tipo, const QDate &fecha,
                 std::initializer_list<std::pair<double, double>> bases, double ret = 0,
                 int respuesta = ui::Yes, const QString &clipro = "4300000001")
    {
        f.Nuevo();
        db::Table &t = f.Fac();
        t.FieldByName("Tipo").SetAsString(tipo);
        t.FieldByName("Fecha").SetAsDate(fecha);
        t.FieldByName("Factura").SetAsString("FRA-2025-000123");
        t.FieldByName("CliPro").SetText(clipro);
        t.FieldByName("Concepto").SetAsString("Servicios");
        int i = 1;
        for (const auto &[base, iva] : bases) {
            t.FieldByName(QStringLiteral("Bas%1").arg(i)).SetAsMoney(Euros(base));
            t.FieldByName(QStringLiteral("Iva%1").arg(i)).SetAsFloat(iva);
            ++i;
        }
        if (ret) {
            t.FieldByName("Ret").SetAsFloat(ret);
            t.FieldByName("CueRet").SetText("4730000001");
        }
        respuestas = {respuesta};
        ASSERT_TRUE(f.Guardar());
    }
    // The lines of an entry as "account D/H amount".
    QStringList Lineas(const QString &td, int nd)
    {
        QStringList r;
        const auto a = Asiento(td, nd);
        if (!a)
            return r;
        for (const auto &l : a->lineas)
            r << l.cuenta + (l.d.isZero() && l.h.isZero() ? QStringLiteral(" 0")
                             : l.d.isZero()               ? " H " + l.h.toString()
                                                          : " D " + l.d.toString());
        return r;
    }
    QString Pdf(report::Report &r, const QString &nombre)
    {
        r.prepare()->writePdf(m_dir.filePath(nombre));
        return test::textoPdf(m_dir.filePath(nombre));
    }
    QTemporaryDir m_dir;
};

TEST_P(FacturaTest, ContabilizaFacturaVencimientoYTesoreria)
{
    struct Caso
    {
        const char *tipo;
        QStringList lineas;
    } casos[] = {
        {"E",
         {"4300000001 D 1280.00", "4730000001 D 150.00", "4770000001 H 210.00",
          "4770000001 H 20.00", "4770000001 0", "7000000001 H 1200.00"}},
        {"R",
         {"6000000001 D 1200.00", "4720000001 D 210.00", "4720000001 D 20.00", "4720000001 0",
          "4730000001 H 150.00", "4300000001 H 1280.00"}},
    };
    int nd = 1;
    for (const Caso &k : casos) {
        const QString tipo = QString::fromLatin1(k.tipo);
        const QString td = tipo == "R" ? "CFR" : "CFE";
        const QString cuenta = tipo == "R" ? "6000000001" : "7000000001";
        // Three rates, the third on a base of 0, and a withholding of 15 % on the first base.
        for (int vez = 0; vez < 2; ++vez) {
            ASSERT_FALSE(cnt().ContabilizaFactura(td, nd, tipo, "4300000001", "Servicios", cuenta,
                                                  "4730000001", Fecha(3, 10), Euros(1280), 15,
                                                  Euros(1000), Euros(200), Money(), 21, 10, 4));
            cnt().ConfirmaApuntes();
        }
        EXPECT_EQ(CuentaAsientos(td, nd), 1);
        const auto a = Asiento(td, nd);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->tipo, tipo);
        EXPECT_EQ(a->lineas.front().doc, td + " " + QString::number(nd));
        EXPECT_EQ(Lineas(td, nd), k.lineas) << k.tipo;
        ++nd;
    }
    ExpectTodosCuadran();

    // A missing VAT sub-account refuses the invoice with its name.
    dbemp().exec("DELETE FROM Cuenta WHERE Cuenta = '4770000001'");
    EXPECT_THROW((void)cnt().ContabilizaFactura("CFE", 9, "E", "4300000001", "X", "7000000001", {},
                                                Fecha(3, 10), Euros(121), 0, Euros(100), {}, {}, 21,
                                                0, 0),
                 db::Error);
    EXPECT_EQ(CuentaAsientos("CFE", 9), 0);

    // A collection due date.
    ASSERT_FALSE(cnt().ContabilizaVencimiento(4, "5720000001", Fecha(4, 1), "4300000001", "Cobro",
                                              "C", Euros(300)));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Lineas("VT", 4), (QStringList{"5720000001 D 300.00", "4300000001 H 300.00"}));
    EXPECT_EQ(Asiento("VT", 4)->lineas.front().doc, "VT4");

    // A treasury income, then changed to an expense in place, then deleted by an amount of 0.
    qint64 cab = 0;
    ASSERT_FALSE(cnt().ContabilizaTesoreria("5720000001", "7000000001", Fecha(5, 2), "Ingreso", "I",
                                            "REF-123456789", Euros(80), -1, "A", &cab));
    cnt().ConfirmaApuntes();
    auto lineasDe = [&](qint64 codigo) {
        return dbemp()
            .select("SELECT Cuenta, D, H, Doc FROM Asiento WHERE Asiento = :a ORDER BY Codigo",
                    {{":a", codigo}})
            .rows;
    };
    EXPECT_EQ(dbemp().scalar("SELECT Tipo FROM Asi WHERE Codigo = :c", {{":c", cab}}).toString(),
              "N");
    auto l = lineasDe(cab);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].value(0).toString(), "5720000001");
    EXPECT_EQ(l[0].value(3).toString(), "REF-1234");
    const qint64 primera =
        dbemp()
            .scalar("SELECT MIN(Codigo) FROM Asiento WHERE Asiento = :a", {{":a", cab}})
            .toLongLong();
    ASSERT_FALSE(cnt().ContabilizaTesoreria("5720000001", "6000000001", Fecha(5, 3), "Gasto", "G",
                                            "", Euros(50), cab, "A"));
    cnt().ConfirmaApuntes();
    l = lineasDe(cab);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].value(0).toString(), "6000000001");
    EXPECT_EQ(dbemp()
                  .scalar("SELECT MIN(Codigo) FROM Asiento WHERE Asiento = :a", {{":a", cab}})
                  .toLongLong(),
              primera);
    EXPECT_EQ(Haber("7000000001", 5), Money());
    ExpectTodosCuadran();
    // Set B posts nothing; a closed year refuses.
    EXPECT_TRUE(cnt().ContabilizaTesoreria("5720000001", "6000000001", Fecha(5, 3), "Gasto", "G",
                                           "", Euros(50), cab, "B"));
    PonSituacion(kAnio, "C");
    EXPECT_TRUE(cnt().ContabilizaTesoreria("5720000001", "6000000001", Fecha(5, 3), "Gasto", "G",
                                           "", Euros(60), cab, "A"));
    EXPECT_EQ(Textos().back(), QStringLiteral("Ejercicio contable %1 Cerrado.").arg(kAnio));
    PonSituacion(kAnio, "A");
    ASSERT_FALSE(cnt().ContabilizaTesoreria("5720000001", "6000000001", Fecha(5, 3), "Gasto", "G",
                                            "", Money(), cab, "A"));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM Asi WHERE Codigo = :c", {{":c", cab}}).toInt(),
              0);
    ExpectTodosCuadran();
}

TEST_P(FacturaTest, VentanaGuardaAsientoYVencimiento)
{
    TFormFactura f;
    EXPECT_EQ(cnt().VentanasAbiertas, 1);
    // Received, 100 at 21 % with 15 % withheld: 106; No to the due date.
    Factura(f, "R", Fecha(3, 10), {{100, 21}}, 15, ui::No);
    EXPECT_EQ(mensajes.back().text, "¿Añadir vencimiento a factura?");
    EXPECT_EQ(f.Fac().FieldByName("Codigo").AsInteger(), 1);
    EXPECT_EQ(f.Fac().FieldByName("Total").AsMoney(), Euros(106));
    EXPECT_EQ(f.Fac().FieldByName("Cuenta").AsString(), "6000000001");
    EXPECT_EQ(Lineas("CFR", 1), (QStringList{"6000000001 D 100.00", "4720000001 D 21.00",
                                             "4730000001 H 15.00", "4300000001 H 106.00"}));
    auto a = Asiento("CFR", 1);
    EXPECT_EQ(a->tipo, "R");
    EXPECT_EQ(a->numero, 2);
    EXPECT_EQ(a->lineas.front().doc, "FRA-2025"); // the invoice number cut to 8
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM ConVto").toInt(), 0);

    // Saved again: asked again, now Yes; the base changed in place moves the totals, and the
    // date moves the entry and its totals to the new month.
    f.Fac().Edit();
    f.Fac().FieldByName("Bas1").SetAsMoney(Euros(200));
    f.Fac().FieldByName("Fecha").SetAsDate(Fecha(4, 5));
    respuestas = {ui::Yes};
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(mensajes.back().text, "¿Añadir vencimiento a factura?");
    a = Asiento("CFR", 1);
    EXPECT_EQ(a->numero, 2);
    EXPECT_EQ(a->fecha, Fecha(4, 5));
    EXPECT_EQ(Debe("6000000001", 3), Money());
    EXPECT_EQ(Debe("6000000001", 4), Euros(200));
    EXPECT_EQ(Haber("4300000001", 4), Euros(212));
    auto vto = dbemp().select("SELECT Codigo, CP, Cuenta, Teso, Importe, Conta FROM ConVto").rows;
    ASSERT_EQ(vto.size(), 1);
    EXPECT_EQ(vto[0].value(1).toString(), "P");
    EXPECT_EQ(vto[0].value(3).toString(), "5720000001");
    EXPECT_DOUBLE_EQ(vto[0].value(4).toDouble(), 212);

    // The due date posted; the next save updates it without asking and rewrites its entry.
    dbemp().exec("UPDATE ConVto SET Conta = 1");
    const size_t antes = mensajes.size();
    f.Fac().Edit();
    f.Fac().FieldByName("Bas1").SetAsMoney(Euros(300));
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(mensajes.size(), antes);
    EXPECT_EQ(Lineas("VT", 1), (QStringList{"4300000001 D 318.00", "5720000001 H 318.00"}));
    // ... and may not be deleted with its invoice.
    f.Eliminar();
    EXPECT_EQ(mensajes.back().text, "No se puede eliminar factura, vencimiento contabilizado.");
    dbemp().exec("UPDATE ConVto SET Conta = 0");
    EliminaAsientoLibros(dbemp(), "VT", 1);

    // Issued, three rates (the second 0 %, the third on a base of 0), the total typed by hand
    // goes back to the first base.
    Factura(f, "E", Fecha(6, 1), {{1000, 21}, {200, 0}, {0, 4}}, 0, ui::No, "4300000002");
    EXPECT_EQ(Lineas("CFE", 2), (QStringList{"4300000002 D 1410.00", "4770000001 H 210.00",
                                             "4770000001 0", "7000000001 H 1200.00"}));
    f.Fac().Edit();
    f.Fac().FieldByName("Total").SetAsMoney(Euros(121));
    f.TotalTecleado();
    EXPECT_EQ(f.Fac().FieldByName("Bas1").AsMoney(), Euros(100));
    EXPECT_TRUE(f.Fac().FieldByName("Bas2").IsNull());
    respuestas = {ui::No};
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(f.Fac().FieldByName("Total").AsMoney(), Euros(121));
    ExpectTodosCuadran();

    // Deleting takes the entry and the totals away.
    respuestas = {ui::Yes};
    f.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Factura eliminada.");
    EXPECT_EQ(CuentaAsientos("CFE", 2), 0);
    EXPECT_EQ(Debe("4300000002", 6), Money());
    ExpectTodosCuadran();
}

// The list page is made when it first shows, lists the invoices and filters them.
TEST_P(FacturaTest, LaListaSeHaceAlMostrarseConSuOrdenYSuFiltro)
{
    TFormFactura f;
    Factura(f, "E", Fecha(3, 10), {{100, 21}}, 0, ui::No);
    Factura(f, "R", Fecha(3, 11), {{50, 21}}, 0, ui::No);
    test::CompruebaPaginaLista(
        f, {"Nº Doc.", "T", "Nº Fra.", "Cliente / Proveedor", "Total"}, 2,
        [](const ui::FilterRow &r) { r.type->setCurrentText("R"); }, "Tipo='R'", 1);
}

// "Cliente / Proveedor" comes with the list's own rows: the client's or the supplier's title,
// empty where the sub-account is missing, right on every page read forward; a page costs no
// statement per invoice. A sub-account typed in a record is looked up at once.
TEST_P(FacturaTest, ListaMuestraTituloDelClienteOProveedorEnCadaPagina)
{
    const int n = 160;
    auto cuenta = [](int i) {
        return QStringLiteral("%1%2")
            .arg(i % 3 == 0   ? "43"
                 : i % 3 == 1 ? "40"
                              : "49")
            .arg(i, 8, 10, QLatin1Char('0'));
    };
    auto titulo = [](int i) {
        return i % 3 == 0   ? QStringLiteral("Cliente %1").arg(i)
               : i % 3 == 1 ? QStringLiteral("Proveedor %1").arg(i)
                            : QString(); // no such sub-account
    };
    for (int i = 1; i <= n; ++i) {
        if (i % 3 != 2)
            Subcuenta(cuenta(i), titulo(i));
        dbemp().exec("INSERT INTO Factura (Codigo, Tipo, Factura, Fecha, CliPro, Total) "
                     "VALUES (:c, :t, :f, :d, :cp, 10)",
                     {{":c", i},
                      {":t", i % 3 == 1 ? "R" : "E"},
                      {":f", QStringLiteral("F%1").arg(i)},
                      {":d", Fecha(3, 10)},
                      {":cp", cuenta(i)}});
    }
    TFormFactura f;
    f.resize(1000, 620);
    f.show();
    test::espera();
    f.Paginas->setCurrentIndex(1);
    test::espera();
    ASSERT_TRUE(f.GridLista);
    ui::DatasetModel *m = f.GridLista->datasetModel();
    int statements = 0;
    dbemp().setTrace([&](const QString &, const db::Params &) { ++statements; });
    struct Fin
    {
        db::Database &b;
        ~Fin() { b.setTrace({}); }
    } fin{dbemp()};
    ASSERT_LT(m->rowCount(), n); // the first page alone
    int pasos = 0;
    while (m->canFetchMore({}) && ++pasos < 50)
        m->fetchMore({});
    ASSERT_EQ(m->rowCount(), n);
    EXPECT_LT(statements, 20) << "a statement per invoice read";
    for (int r = 0; r < n; ++r) {
        const int i = m->data(m->index(r, 0)).toInt();
        EXPECT_EQ(i, r + 1);
        EXPECT_EQ(m->data(m->index(r, 3)).toString(), titulo(i)) << "factura " << i;
    }

    // Typed in a record: the new sub-account's title, or none.
    f.Fac().Last();
    f.Fac().Edit();
    for (int i : {3, 4, 5}) {
        f.Fac().FieldByName("CliPro").SetAsString(cuenta(i));
        EXPECT_EQ(f.Fac().FieldByName("CPTit").AsString(), titulo(i));
    }
    f.Fac().Cancel();
    EXPECT_EQ(f.Fac().FieldByName("CPTit").AsString(), titulo(n));
}

// An empty invoice: the missing fields are named first, nothing is asked, numbered or
// stored; an untouched new invoice is dropped by "Nuev." without a question.
TEST_P(FacturaTest, VentanaFacturaVaciaNoSeGuarda)
{
    TFormFactura f;
    f.Nuevo();
    f.Fac().FieldByName("Cuenta").Clear();
    mensajes.clear();
    try {
        f.Guardar();
        ADD_FAILURE() << "guardada";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "El campo 'Proveedor' debe tener un valor.");
    }
    EXPECT_TRUE(mensajes.empty());
    f.Fac().FieldByName("CliPro").SetText("4000000001");
    try {
        f.Guardar();
        ADD_FAILURE() << "guardada";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "El campo 'Compra' debe tener un valor.");
    }
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(f.Fac().State(), db::DatasetState::Insert);
    EXPECT_EQ(f.Fac().FieldByName("Codigo").AsInteger(), 0);
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM Factura").toInt(), 0);
    EXPECT_EQ(Cabeceras(), 0);

    f.Fac().Cancel();
    f.Nuevo();
    mensajes.clear();
    f.Nuevo();
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(f.Fac().State(), db::DatasetState::Insert);
}

TEST_P(FacturaTest, VentanaRechaza)
{
    TFormFactura f;
    // A date outside the year, and a missing VAT sub-account, leave nothing saved.
    f.Nuevo();
    f.Fac().FieldByName("Fecha").SetAsDate(QDate(kAnio + 1, 1, 2));
    f.Fac().FieldByName("CliPro").SetText("4300000001");
    f.Fac().FieldByName("Bas1").SetAsMoney(Euros(100));
    respuestas = {ui::No};
    try {
        f.Guardar();
        ADD_FAILURE();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Fecha fuera del ejercicio.");
    }
    f.Fac().FieldByName("Fecha").SetAsDate(Fecha(2, 1));
    dbemp().exec("DELETE FROM Cuenta WHERE Cuenta = '4720000001'");
    respuestas = {ui::No};
    try {
        f.Guardar();
        ADD_FAILURE();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Subcuenta 4720000001 no existe.");
    }
    EXPECT_EQ(f.Fac().State(), db::DatasetState::Insert);
    // A refused save shows no number, as if it had been stored.
    EXPECT_EQ(f.Fac().FieldByName("Codigo").AsInteger(), 0);
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM Factura").toInt(), 0);
    EXPECT_EQ(Cabeceras(), 0);
    Subcuenta("4720000001");
    respuestas = {ui::No};
    ASSERT_TRUE(f.Guardar());
    EXPECT_THROW(f.Fac().FieldByName("CueRet").SetText("4799"), db::Error);

    // An invoice of a management document: no edit; deleted by the supervisor alone.
    dbemp().exec("UPDATE Factura SET TD = 'FR'");
    f.Fac().Refresh();
    EXPECT_THROW(f.Fac().Edit(), db::Error);
    f.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Eliminar factura emitida. Opción disponible para Supervisor.");

    // A closed year: no new invoice, no edit, no delete, no due-date change.
    dbemp().exec("UPDATE Factura SET TD = 'CFR'");
    f.Fac().Refresh();
    DatosEjercicio.Sit = "C";
    EXPECT_THROW(f.Fac().Insert(), db::Error);
    EXPECT_THROW(f.Fac().Edit(), db::Error);
    f.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Ejercicio cerrado.");
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM Factura").toInt(), 1);
    TFormConVencimiento v;
    EXPECT_THROW(v.Vto().Insert(), db::Error);
}

// The concept the user types, or leaves empty on purpose, is what "Arch." files. Entering
// the empty concept of a new invoice proposes one; the focus coming back to the concept from
// another window of the program is no entering, and brings no proposal over an emptied one.
TEST_P(FacturaTest, ElConceptoTecleadoOVaciadoEsElQueSeArchiva)
{
    auto *f = new TFormFactura;
    test::EnVentanaMdi mdi(f);
    db::Table &t = f->Fac();
    ui::DBEdit *concepto = test::EditDeCampo(f, "Concepto");
    ASSERT_TRUE(concepto);
    for (const QString tecleado : {"Revision anual", ""}) {
        SCOPED_TRACE(tecleado.isEmpty() ? "vaciado" : "tecleado");
        if (t.State() != db::DatasetState::Insert)
            QTest::mouseClick(f->BotonNuevo, Qt::LeftButton);
        ASSERT_EQ(t.State(), db::DatasetState::Insert);
        // A received invoice ready to be filed but for its number and concept.
        t.FieldByName("Tipo").SetAsString("R");
        t.FieldByName("Fecha").SetAsDate(Fecha(3, 10));
        t.FieldByName("CliPro").SetText("4300000001");
        t.FieldByName("Bas1").SetAsMoney(Euros(100));
        t.FieldByName("Iva1").SetAsFloat(21);
        test::Escribe(test::EditDeCampo(f, "Factura"), "FRA-7");
        QTest::mouseClick(concepto, Qt::LeftButton);
        test::espera();
        EXPECT_EQ(concepto->text(), "Fra. nºFRA-7. Subcuenta 6000000001");
        test::Escribe(concepto, tecleado);
        mdi.VaAOtraYVuelve();
        ASSERT_TRUE(concepto->hasFocus());
        EXPECT_EQ(concepto->text(), tecleado);
        respuestas = {ui::No}; // ¿Añadir vencimiento a factura?
        QTest::mouseClick(f->BotonArchivar, Qt::LeftButton);
        test::espera();
        ASSERT_EQ(t.State(), db::DatasetState::Browse) << Textos().join(" | ").toStdString();
        EXPECT_EQ(dbemp()
                      .scalar("SELECT Concepto FROM Factura WHERE Codigo = :c",
                              {{":c", t.FieldByName("Codigo").AsInteger()}})
                      .toString(),
                  tecleado);
    }
}

TEST_P(FacturaTest, VencimientosContabilizaYFiltra)
{
    TFormConVencimiento w;
    EXPECT_EQ(w.Vto().State(), db::DatasetState::Insert); // an empty table starts a new one
    db::Table &t = w.Vto();
    auto nuevo = [&](const QString &cp, double importe, bool conta) {
        if (t.State() != db::DatasetState::Insert)
            w.Nuevo();
        t.FieldByName("Concepto").SetAsString("Cobro cliente");
        t.FieldByName("Fecha").SetAsDate(Fecha(3, 15));
        t.FieldByName("Teso").SetText("572-1");
        t.FieldByName("Cuenta").SetText("4300000001");
        t.FieldByName("CP").SetText(cp);
        t.FieldByName("Importe").SetAsMoney(Euros(importe));
        t.FieldByName("Conta").SetAsBoolean(conta);
        ASSERT_TRUE(w.Guardar());
    };
    EXPECT_THROW(t.FieldByName("CP").SetText("X"), db::Error);
    nuevo("c", 500, true);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 1);
    EXPECT_EQ(Lineas("VT", 1), (QStringList{"5720000001 D 500.00", "4300000001 H 500.00"}));
    EXPECT_EQ(Asiento("VT", 1)->fecha, Fecha(3, 15));
    // Amount and date changed: the same lines, in the new month.
    t.Edit();
    t.FieldByName("Importe").SetAsMoney(Euros(450));
    t.FieldByName("Fecha").SetAsDate(Fecha(5, 1));
    ASSERT_TRUE(w.Guardar());
    EXPECT_EQ(Debe("5720000001", 3), Money());
    EXPECT_EQ(Debe("5720000001", 5), Euros(450));
    // The mark cleared removes the entry.
    t.Edit();
    t.FieldByName("Conta").SetAsBoolean(false);
    ASSERT_TRUE(w.Guardar());
    EXPECT_EQ(CuentaAsientos("VT", 1), 0);
    nuevo("P", 70, false);
    nuevo("P", 30, true);
    w.CalculaTotales();
    EXPECT_EQ(w.Cobrar(), Euros(450));
    EXPECT_EQ(w.Pagar(), Euros(100));

    // The dialog's defaults: unposted payments only.
    QString e, l;
    FiltroVencimientos({}, e, l);
    EXPECT_EQ(e, "not Conta And CP= 'P'");
    EXPECT_EQ(l, "C.P.: Pagos");
    TSeleccionVto s;
    s.cobrosPagos = 2;
    s.contabilizados = true;
    FiltroVencimientos(s, e, l);
    EXPECT_TRUE(e.isEmpty());
    s.fechaDesde = "01/03/2025";
    s.fechaHasta = "31/03/2025";
    s.cuentaDesde = "4300000001";
    FiltroVencimientos(s, e, l);
    EXPECT_EQ(l, "Fecha: 01/03/2025 - 31/03/2025  Subcuenta: 4300000001 C.P.: Todos");
    // Due on the last day asked for: in the window.
    s.fechaHasta = "15/03/2025";
    w.AplicaSeleccion(s);
    EXPECT_EQ(w.Pagar(), Euros(100));
    EXPECT_EQ(w.Cobrar(), Money());
    w.AplicaSeleccion({});
    EXPECT_EQ(w.Pagar(), Euros(70));
    EXPECT_EQ(w.Cobrar(), Money());
    // Same totals in the report.
    TQRConVtoLis r(dbemp(), w.Filtro(), w.Leyenda());
    const QString pdf = Pdf(r, "vto.pdf");
    EXPECT_EQ(r.Pagos, w.Pagar());
    EXPECT_TRUE(pdf.contains("C.P.: Pagos")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("Vencimientos"));

    // Deleting a posted one takes its entry with it.
    t.SetFiltered(false);
    ASSERT_TRUE(t.Locate("Codigo", 3));
    respuestas = {ui::Yes};
    w.Eliminar();
    EXPECT_EQ(mensajes.back().text, "Vencimiento eliminado.");
    EXPECT_EQ(CuentaAsientos("VT", 3), 0);
    ExpectTodosCuadran();
}

TEST_P(FacturaTest, LibroTercerosEInformes)
{
    // More than four rates in one book of issued invoices; one received.
    struct F
    {
        int codigo;
        const char *tipo, *clipro;
        QDate fecha, fecFra;
        double bas1, iva1, bas2, iva2, ret, total;
    } facturas[] = {
        {1, "E", "4300000001", Fecha(1, 10), Fecha(1, 9), 100, 21, 50, 10, 0, 176},
        {2, "E", "4300000001", Fecha(2, 10), Fecha(2, 1), 200, 4, 0, 0, 15, 178},
        {3, "E", "4300000002", Fecha(3, 10), Fecha(3, 1), 100, 5, 100, 0, 0, 205},
        {4, "E", "4300000002", Fecha(3, 11), Fecha(3, 2), 100, 7, 0, 0, 0, 107},
        {5, "R", "4000000001", Fecha(3, 12), Fecha(3, 3), 999, 21, 0, 0, 0, 1208.79},
        {6, "E", "4300000001", Fecha(5, 1), Fecha(1, 1), 100, 21, 0, 0, 0, 121}, // after period
    };
    for (const F &x : facturas)
        dbemp().exec("INSERT INTO Factura (Codigo, Tipo, Factura, Fecha, FecFra, CliPro, Cuenta, "
                     "Bas1, Iva1, Bas2, Iva2, Ret, Total, TD, ND) VALUES (:c, :t, :n, :f, :ff, "
                     ":cp, '7000000001', :b1, :i1, :b2, :i2, :r, :tot, 'CFE', :c)",
                     {{":c", x.codigo},
                      {":t", QString::fromLatin1(x.tipo)},
                      {":n", QStringLiteral("F%1").arg(x.codigo)},
                      {":f", x.fecha},
                      {":ff", x.fecFra},
                      {":cp", QString::fromLatin1(x.clipro)},
                      {":b1", x.bas1},
                      {":i1", x.iva1},
                      {":b2", x.bas2},
                      {":i2", x.iva2},
                      {":r", x.ret},
                      {":tot", x.total}});
    Subcuenta("4300000001", "Talleres Ruiz");
    dbemp().exec("UPDATE Cuenta SET Nif = 'B87654321' WHERE Cuenta = '4300000001'");

    TQRLibFactura libro(dbemp(), true, "01/01/2025", "30/04/2025");
    EXPECT_EQ(libro.Facturas, 4);
    // Six rates (0 % among them): the fifth and sixth get rows of their own.
    ASSERT_EQ(libro.Tramos.size(), 6u);
    const double tasas[] = {21, 10, 4, 5, 0, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(libro.Tramos[size_t(i)].Iva, tasas[i]);
    EXPECT_EQ(libro.Tramos[5].Base, Euros(100));
    const QString pdf = Pdf(libro, "libro.pdf");
    EXPECT_TRUE(pdf.contains("Facturas recibidas y emitidas")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("IRPF"));
    EXPECT_TRUE(pdf.contains("B87654321"));
    // Every base and VAT, the fifth and sixth rates' included.
    EXPECT_TRUE(pdf.contains("650,00"));
    EXPECT_TRUE(pdf.contains("696,00"));
    EXPECT_TRUE(pdf.contains("Fecha: 01/01/2025-30/04/2025"));
    EXPECT_LT(pdf.indexOf("F6"), 0);

    // Third parties strictly above the threshold: 4300000001 has 176 + 178 + 121 = 475
    // (79,033.35 pesetas), 4300000002 has 312.
    struct Umbral
    {
        bool pesetas;
        const char *texto;
        int partes;
    } umbrales[] = {{false, "475", 0},  {false, "474,99", 1}, {false, "311,99", 2},
                    {true, "79033", 1}, {true, "79034", 0},   {true, "500000", 0}};
    for (const Umbral &u : umbrales) {
        MonedaPesetas = u.pesetas;
        Money umbral;
        ASSERT_TRUE(LeeUmbral(QString::fromLatin1(u.texto), &umbral));
        TQROpeTercero r(dbemp(), true, {}, {}, umbral);
        EXPECT_EQ(r.Numero, u.partes) << u.texto;
    }
    MonedaPesetas = false;
    Money m;
    EXPECT_FALSE(LeeUmbral("quinientos", &m));
    TQROpeTercero r(dbemp(), true, {}, {}, Euros(300));
    const QString ter = Pdf(r, "terceros.pdf");
    EXPECT_TRUE(ter.contains("Talleres Ruiz")) << ter.toStdString();
    EXPECT_TRUE(ter.contains("475,00"));
    EXPECT_FALSE(ter.contains("4000000001"));

    // The invoice sheet and list.
    TQRFacFic fic(dbemp(), "Codigo=2", "Codigo");
    const QString tf = Pdf(fic, "fic.pdf");
    EXPECT_TRUE(tf.contains("Retenciones")) << tf.toStdString();
    EXPECT_TRUE(tf.contains("30,00"));
    TQRFacLis lis(dbemp(), {}, "FecFra;Codigo", {"1", "3", "E", {}, {}});
    const QString tl = Pdf(lis, "lis.pdf");
    EXPECT_TRUE(tl.contains("Nº Doc.: 1-3")) << tl.toStdString();
    EXPECT_TRUE(tl.contains("Talleres Ruiz"));
}

TRAMONTA_APP_TEST_SUITE(FacturaTest);

} // namespace
