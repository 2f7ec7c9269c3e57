// A closed year's books stay as its closing left them: the entry window refuses to delete an
// entry of the closed working year, and every window that writes entries or account totals
// refuses a year closed by another workstation since it opened; the reversal of the closing
// still takes its entries away.

#include "accounting/books/FormConVencimiento.h"
#include "accounting/books/FormFactura.h"
#include "accounting/core/CierreEjercicio.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormAsiento.h"
#include "accounting/core/FormDlgEjercicio.h"
#include "accounting/core/FormDlgSubcuentaSustituir.h"
#include "accounting/core/FormRenAsiento.h"
#include "accounting/core/FormSubCuenta.h"
#include "accounting/core/Subcuentas.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "support/ContabilidadFixture.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

class EjercicioCerradoTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {78, 79, 81, 94});
        for (const char *c : {"4300000001", "5700000001", "5720000001", "7000000001",
                              "6000000001", "4770000001", "4720000001"})
            Subcuenta(QString::fromLatin1(c));
        AjustesFacturas();
        TrabajaLuis();
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        DatosEjercicio.Sit = QString();
        ContabilidadFixture::TearDown();
    }
    // A normal entry of two lines, with its totals, as the entry window stores it.
    void Entrada(int numero, const QDate &fecha, const QString &debe, const QString &haber,
                 double importe)
    {
        dbemp().exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) VALUES (:n, 'N', :f, :t)",
                     {{":n", numero}, {":f", fecha}, {":t", QStringLiteral("Entrada %1").arg(numero)}});
        const qint64 cab = dbemp().lastInsertId();
        for (const auto &[cuenta, d, h] :
             {std::tuple{debe, importe, 0.0}, std::tuple{haber, 0.0, importe}})
            dbemp().exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES "
                         "(:a, :f, :c, 'x', :d, :h)",
                         {{":a", cab}, {":f", fecha}, {":c", cuenta}, {":d", d}, {":h", h}});
        SaldosLineasAsiento(dbemp(), cab, 1);
    }
    // Everything a year's books hold: headers, lines, invoices, due dates and the monthly
    // totals of every account.
    QString Libro(int anio)
    {
        db::Database &b = Libros(anio);
        QStringList out;
        for (const char *sql :
             {"SELECT Codigo, Asiento, Tipo, Fecha, Titulo, TD, ND FROM Asi ORDER BY Codigo",
              "SELECT Codigo, Asiento, Cuenta, Fecha, D, H FROM Asiento ORDER BY Codigo",
              "SELECT Codigo, Total, TD, ND FROM Factura ORDER BY Codigo",
              "SELECT Codigo, Conta, Importe FROM ConVto ORDER BY Codigo",
              "SELECT Cuenta, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12, H1, H2, H3, H4, "
              "H5, H6, H7, H8, H9, H10, H11, H12 FROM Cuenta WHERE Aux = 1 ORDER BY Cuenta"})
            for (const auto &r : b.select(QString::fromLatin1(sql)).rows) {
                QStringList f;
                for (const QVariant &v : r)
                    f << v.toString();
                out << f.join(QLatin1Char('|'));
            }
        return out.join(QLatin1Char('\n'));
    }
    QString Sit(int anio)
    {
        return app()
            .Base()
            .scalar("SELECT Sit FROM Empresa WHERE Codigo = :c", {{":c", anio}})
            .toString();
    }
};

// The user closes the year in "Ejercicios", makes it the working one again and tries its
// entries in "Asientos": a new entry, the delete of a normal entry and the supervisor's delete
// of the closing entry are all refused, and the books stay as the closing left them. The
// reversal of the closing still removes its entries.
TEST_P(EjercicioCerradoTest, TheEntryWindowDeletesNothingOfAClosedYear)
{
    Entrada(2, Fecha(3, 10), "5700000001", "7000000001", 1210);
    {
        TFormDlgEjercicio w(app().Base());
        ui::setModalHook(
            [](QDialog &d) { dynamic_cast<TFormDlgEjercicioCierre &>(d).accept(); });
        ASSERT_TRUE(w.Selecciona(kAnio));
        w.ButtonCierre->click();
        ASSERT_TRUE(w.Selecciona(kAnio));
        w.ButtonActivar->click();
    }
    ui::setModalHook(nullptr);
    ASSERT_EQ(Textos(), QStringList{"Ejercicio cerrado."});
    ASSERT_EQ(EjercicioActual, kAnio);
    ASSERT_EQ(DatosEjercicio.Sit, "C");
    const int cierre =
        app().Base().scalar("SELECT AC FROM Empresa WHERE Codigo = :c", {{":c", kAnio}}).toInt();
    ASSERT_GT(cierre, 2);
    const QString antes = Libro(kAnio), siguiente = Libro(kAnio + 1);
    mensajes.clear();
    {
        auto *f = new TFormAsiento;
        test::EnVentanaMdi mdi(f);
        f->BotonNuevo->click();
        f->LocalizaNumero(2);
        respuestas = {ui::Yes};
        f->BotonEliminar->click();
        UsuarioActual = 1; // the supervisor, who may delete an entry of a document
        f->LocalizaNumero(cierre);
        ASSERT_EQ(f->Asi().FieldByName("Tipo").AsString(), "C");
        respuestas = {ui::Yes};
        f->BotonEliminar->click();
        EXPECT_EQ(Textos(), (QStringList{"Ejercicio cerrado.", "Ejercicio cerrado.",
                                         "Ejercicio cerrado."}));
    }
    test::espera();
    EXPECT_EQ(Libro(kAnio), antes);
    EXPECT_EQ(Libro(kAnio + 1), siguiente);
    ExpectTodosCuadran(kAnio);
    ExpectTodosCuadran(kAnio + 1);

    // The reversal takes the regularisation and closing entries away again.
    mensajes.clear();
    {
        TFormDlgEjercicio w(app().Base());
        ASSERT_TRUE(w.Selecciona(kAnio));
        respuestas = {ui::Yes};
        w.ButtonInvertir->click();
    }
    EXPECT_EQ(Textos(),
              (QStringList{"¿Invertir cierre del ejercicio?", "Cierre de ejercicio invertido."}));
    EXPECT_EQ(Sit(kAnio), "A");
    EXPECT_EQ(Libros().scalar("SELECT Count(*) FROM Asi WHERE Tipo = 'C'").toInt(), 0);
    EXPECT_EQ(Cabeceras(), 1);
    EXPECT_EQ(Debe("5700000001", 3), Euros(1210));
    ExpectTodosCuadran(kAnio);
}

// Another workstation closes the year while this one has its windows open on it (the
// working year's state loaded here still says open): whatever would write the year's
// entries or totals is refused with "Ejercicio cerrado." and changes nothing.
TEST_P(EjercicioCerradoTest, AYearClosedElsewhereTakesNoWriteFromAnyWindow)
{
    Entrada(2, Fecha(6, 1), "5700000001", "7000000001", 300);
    Entrada(3, Fecha(3, 10), "5700000001", "7000000001", 100); // out of date order
    std::vector<std::unique_ptr<test::EnVentanaMdi>> ventanas;
    auto *asientos = new TFormAsiento;
    ventanas.push_back(std::make_unique<test::EnVentanaMdi>(asientos));
    auto *facturas = new TFormFactura;
    ventanas.push_back(std::make_unique<test::EnVentanaMdi>(facturas));
    // An issued invoice with its due date, not yet posted.
    {
        db::Table &t = facturas->Fac();
        facturas->Nuevo();
        t.FieldByName("Tipo").SetAsString("E");
        t.FieldByName("Fecha").SetAsDate(Fecha(4, 2));
        t.FieldByName("Factura").SetAsString("FRA-1");
        t.FieldByName("CliPro").SetText("4300000001");
        t.FieldByName("Concepto").SetAsString("Servicios");
        t.FieldByName("Bas1").SetAsMoney(Euros(100));
        t.FieldByName("Iva1").SetAsFloat(21);
        respuestas = {ui::Yes};
        ASSERT_TRUE(facturas->Guardar());
    }
    auto *vencimientos = new TFormConVencimiento;
    ventanas.push_back(std::make_unique<test::EnVentanaMdi>(vencimientos));
    ASSERT_FALSE(vencimientos->Vto().IsEmpty());

    TCierreEjercicio(app().Base()).Cierra(kAnio);
    ASSERT_EQ(Sit(kAnio), "C");
    ASSERT_EQ(DatosEjercicio.Sit, "A");
    const QString antes = Libro(kAnio);
    mensajes.clear();

    struct Caso
    {
        const char *nombre;
        std::function<void()> haz;
        const char *texto = "Ejercicio cerrado.";
    };
    const Caso enVentanas[] = {
        {"Asientos › título cambiado › Arch.",
         [&] {
             asientos->LocalizaNumero(2);
             asientos->Asi().Edit();
             asientos->Asi().FieldByName("Titulo").SetAsString("Cambiado");
             asientos->BotonArchivar->click();
             asientos->Cancelar();
         }},
        {"Asientos › Elimin.",
         [&] {
             asientos->LocalizaNumero(2);
             respuestas = {ui::Yes};
             asientos->BotonEliminar->click();
         }},
        {"Vencimientos › contabilizado › Arch.",
         [&] {
             vencimientos->Vto().Edit();
             vencimientos->Vto().FieldByName("Conta").SetAsBoolean(true);
             vencimientos->BotonArchivar->click();
             vencimientos->Cancelar();
         }},
        {"Facturas › base cambiada › Arch.",
         [&] {
             facturas->Fac().Edit();
             facturas->Fac().FieldByName("Bas1").SetAsMoney(Euros(200));
             facturas->BotonArchivar->click();
             facturas->Cancelar();
         }},
        {"Facturas › Elimin.",
         [&] {
             respuestas = {ui::Yes};
             facturas->BotonEliminar->click();
         }},
    };
    auto comprueba = [&](const Caso &c) {
        mensajes.clear();
        c.haz();
        EXPECT_FALSE(Textos().isEmpty()) << c.nombre;
        if (!Textos().isEmpty()) {
            EXPECT_EQ(Textos().last(), QString::fromUtf8(c.texto)) << c.nombre;
        }
        EXPECT_EQ(Libro(kAnio), antes) << c.nombre;
    };
    for (const Caso &c : enVentanas)
        comprueba(c);

    // The tools of the whole year run with the accounting windows closed.
    ventanas.clear();
    test::espera();
    ASSERT_EQ(cnt().VentanasAbiertas, 0);
    const Caso herramientas[] = {
        // A year-end tool's refusal names the year and why, as an error.
        {"Renumerar asientos", [] { TFormRenAsiento().ButtonEjecutar->click(); },
         "No se pueden renumerar los asientos del ejercicio 2025: el ejercicio está cerrado."},
        {"Sustituir subcuenta",
         [this] {
             TFormDlgSubcuentaSustituir d;
             d.EditOrigen->setText("7000000001");
             d.EditDestino->setText("6000000001");
             respuestas = {ui::Yes};
             d.BotonSustituir->click();
         },
         "No se pueden cambiar las cuentas del ejercicio 2025: el ejercicio está cerrado."},
    };
    for (const Caso &c : herramientas)
        comprueba(c);
    ExpectTodosCuadran(kAnio);
}

// The sub-accounts of a closed year are the ones it was closed with. With 2025 closed and the
// working year, the sub-account window adds, changes and deletes none of them; nor when another
// workstation closes the year while a sub-account is being typed here. Each try is told
// "Ejercicio cerrado." and the year's chart stays as it was.
TEST_P(EjercicioCerradoTest, TheSubAccountWindowChangesNoSubAccountOfAClosedYear)
{
    test::permisos(kPermisoTotal, {76});
    auto cuentas = [this] {
        QStringList out;
        for (const auto &r : Libros().select("SELECT * FROM Cuenta ORDER BY Cuenta").rows) {
            QStringList f;
            for (const QVariant &v : r)
                f << v.toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    };
    auto *f = new TFormSubCuenta;
    test::EnVentanaMdi mdi(f);
    f->LocalizaCuenta("4720000001");
    ASSERT_EQ(f->Mas().FieldByName("Cuenta").AsString(), "4720000001");
    auto cierra = [this] {
        PonSituacion(kAnio, "C");
        DatosEjercicio.Sit = "C";
    };
    struct Caso
    {
        const char *nombre;
        std::function<void()> haz;
    };
    const Caso casos[] = {
        {"Nuev.", [&] { f->BotonNuevo->click(); }},
        {"título tecleado", [&] { test::Escribe(f->EditTitulo, "Cambiado"); }},
        {"Elimin.",
         [&] {
             respuestas = {ui::Yes};
             f->BotonEliminar->click();
         }},
        {"título tecleado, cerrado en otro puesto, Arch.",
         [&] {
             PonSituacion(kAnio, "A");
             DatosEjercicio.Sit = "A";
             test::Escribe(f->EditTitulo, "Cambiado");
             PonSituacion(kAnio, "C");
             f->BotonArchivar->click();
             f->Cancelar();
         }},
        {"Nuev. tecleada, cerrado en otro puesto, Arch.",
         [&] {
             PonSituacion(kAnio, "A");
             DatosEjercicio.Sit = "A";
             f->BotonNuevo->click();
             test::Escribe(f->EditCuenta, "5700000009");
             test::Escribe(f->EditTitulo, "Caja 9");
             PonSituacion(kAnio, "C");
             f->BotonArchivar->click();
             f->Cancelar();
         }},
    };
    cierra();
    const QStringList antes = cuentas();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        c.haz();
        cierra();
        EXPECT_FALSE(Textos().isEmpty());
        if (!Textos().isEmpty())
            EXPECT_EQ(Textos().first(), "Ejercicio cerrado.");
        EXPECT_FALSE(Textos().contains("SubCuenta archivada."));
        EXPECT_FALSE(Textos().contains("SubCuenta eliminada."));
        EXPECT_EQ(cuentas(), antes);
    }
}

TRAMONTA_APP_TEST_SUITE(EjercicioCerradoTest);

} // namespace
