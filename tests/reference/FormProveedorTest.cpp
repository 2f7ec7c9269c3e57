/*
 * Drives the provider window against the application database, from a new record through saving,
 * cancelling, the withholding cascade, deletion and printing. Rows are planted with plain SQL
 * behind the window's back, the window is opened through the application's own openers and picked
 * up as the last one, and the outcome is read from its fields, the collected messages or the
 * tables. Messages pile up in the fixture during a test and scripted answers must be queued before
 * the call that asks for them, so a test with several phases empties the messages in between.
 */
#include "reference/FormProveedor.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "support/VentanasTest.h"
#include "ui/CascadaRetencion.h"
#include "ui/DespachoTablas.h"
#include "ui/FormImprimir.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormProveedorTest : public test::MdiTest
{
protected:
    // 16 is the insurers' area: the permission test takes it away and gives it back to switch the
    // action that opens an insurer.
    std::vector<int> areas() const override { return {16, 19, 67, 114}; }
    void TearDown() override
    {
        // The answer is reached through the class and not through a window, so one set by a test
        // would still be in place for the next.
        TCascadaRetencion::RespuestaPrueba() = {};
        MdiTest::TearDown();
    }
    static void sql(const QString &s, const db::Params &p = {}) { DApp->Base().exec(s, p); }
    static void proveedor(int codigo, const QString &nombre)
    {
        // The name goes into both Apellidos and Proveedor because a direct insert skips the
        // window's save, which is what composes the full name.
        sql("INSERT INTO Proveedo (Codigo, Apellidos, Proveedor, Fecha, Estado, Retencion) "
            "VALUES (:c, :a, :a2, :f, 'A', 0)",
            {{"c", codigo}, {"a", nombre}, {"a2", nombre}, {"f", QDate(2024, 1, 1)}});
    }
    TFormProveedor *abre(int codigo)
    {
        // The opener hands nothing back here, so the window is taken as the last one opened; call
        // this with no other window opening in between.
        AbreProveedor(codigo);
        return ultima<TFormProveedor>();
    }
    static db::Field &campo(TFormRegistro *f, const char *c)
    {
        return f->Mas->FieldByName(QString::fromLatin1(c));
    }
};

TEST_P(FormProveedorTest, NuevoComponeElNombreYCuentaLasCompanias)
{
    NuevoProveedor();
    TFormProveedor *f = ultima<TFormProveedor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Proveedor (Nuevo)");
    EXPECT_EQ(campo(f, "FecCon").AsDate(), QDate::currentDate());
    EXPECT_EQ(campo(f, "Estado").AsString(), "A");
    // The insurers' tab stays hidden until the record has been saved; the same tab is checked as
    // visible after the first good save.
    EXPECT_FALSE(f->PageControlDet->isTabVisible(0));
    // The checks in their order.
    campo(f, "Fecha").Clear();
    // A first name alone is not enough: the second save below still fails with it filled in, and
    // only Apellidos lets the record through.
    campo(f, "Nombre").SetAsString("Luis");
    EXPECT_FALSE(f->Guardar());
    campo(f, "Fecha").SetAsDate(QDate(2024, 2, 1));
    EXPECT_FALSE(f->Guardar());
    // Two refused saves leave two messages, so each save stops at its first failed check: the
    // missing date hid the missing name.
    EXPECT_EQ(textos(), (QStringList{"Falta indicar Fecha de alta.",
                                     "Falta indicar Nombre y/o Apellidos/Empresa."}));
    campo(f, "Apellidos").SetAsString("Mediaciones Sur");
    ASSERT_TRUE(f->Guardar());
    // The title joins surname and first name as "Mediaciones Sur, Luis", and the object name now
    // carries the number the record was given.
    EXPECT_EQ(f->windowTitle(), "Proveedor Nº1 - Mediaciones Sur, Luis");
    EXPECT_EQ(f->objectName(), "FormProveedorId1");
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Compañías (0)");
    EXPECT_TRUE(f->PageControlDet->isTabVisible(0));

    test::compania(7, "Vinculada");
    sql("UPDATE Compania SET IDProveedor = 1");
    // The link was written by SQL, so the open window has to reread before its tab goes from (0)
    // to (1).
    f->Actualizar();
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Compañías (1)");
    ASSERT_TRUE(f->qLista->Active());
    EXPECT_EQ(f->qLista->FieldByName("Compania").AsString(), "Vinculada");
    EXPECT_TRUE(f->ActionListaAbrir->isEnabled());
}

// "Abrir" of the insurers needs the insurer area's right to open: without it the action is
// not seen and neither a double click nor Enter opens anything.
TEST_P(FormProveedorTest, AbrirCompaniaSoloConPermiso)
{
    proveedor(1, "Uno");
    test::compania(7, "Vinculada");
    sql("UPDATE Compania SET IDProveedor = 1");
    // Rights are set before the window is opened, and the second half closes and reopens it to see
    // the new ones.
    test::permisos(kPermisoTotal, {19, 67, 114}); // nothing on the insurers
    TFormProveedor *f = abre(1);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->ActionListaAbrir->isVisible());
    // The grid's signal is emitted directly, which reaches the open path even though the action
    // itself is hidden.
    emit f->DBGridLista->activated();
    espera();
    // The one window left is the provider's own.
    EXPECT_EQ(ventanas().size(), 1);
    m_area->closeAllSubWindows();
    espera();

    test::permisos(kPermisoTotal, {16, 19, 67, 114});
    f = abre(1);
    EXPECT_TRUE(f->ActionListaAbrir->isVisible());
    int abierta = 0;
    // The callback has to be registered before the signal. It also closes the insurer window, and
    // the number is read straight after the emit with no wait; abierta would stay 0 if nothing had
    // opened.
    test::alMostrarse<TFormRegistro>([&](TFormRegistro &c) {
        abierta = c.CodigoRegistro();
        c.Cerrar();
    });
    emit f->DBGridLista->activated();
    EXPECT_EQ(abierta, 7);
}

TEST_P(FormProveedorTest, CancelarConPolizasActivasSeRechaza)
{
    proveedor(1, "Uno");
    sql("INSERT INTO Poliza (Codigo, Proveedor, Sit) VALUES (1, 1, 'A')");
    TFormProveedor *f = abre(1);
    f->Mas->Edit();
    campo(f, "Estado").SetAsString("C"); // only a cancelled policy
    // Drops the accepted change, so the next attempt starts again from the stored 'A'.
    f->Cancelar();
    sql("INSERT INTO Poliza (Codigo, Proveedor, Sit) VALUES (2, 1, 'P')");
    f->Mas->Edit();
    // The refusal comes as an exception from the assignment itself, not from Guardar, so the field
    // must be set inside the try.
    try {
        campo(f, "Estado").SetAsString("C");
        ADD_FAILURE();
    } catch (const db::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "No se puede Cancelar proveedor porque tiene pólizas activas (Propuesta, vigor "
                  "o suspendidas).");
    }
    // The rejected value did not stick: the field still holds what it had before the assignment.
    EXPECT_EQ(campo(f, "Estado").AsString(), "A");
    f->Cancelar();
    // A provider being entered may be cancelled at once.
    NuevoProveedor();
    TFormProveedor *g = ultima<TFormProveedor>();
    // The new record takes number 1, which has an active policy on file, so accepting 'C' shows
    // that a record being inserted is exempt, not merely that no policy was found.
    campo(g, "Codigo").SetAsInteger(1);
    campo(g, "Estado").SetAsString("C");
    EXPECT_EQ(campo(g, "Estado").AsString(), "C");
    g->Cancelar();
}

// The withholding change reaches the provider's unsettled receipts with a commission; an
// emptied withholding writes 0.
TEST_P(FormProveedorTest, CascadaDeRetencionDelProveedor)
{
    proveedor(1, "Uno");
    proveedor(2, "Otro");
    const QDate desde(2024, 6, 1);
    // Each row expected to stay as it was differs from the first one in a single respect:
    // situation, commission, date or provider. The date limit is inclusive: a receipt effective on
    // 1 June changes, one of 31 May does not.
    struct Caso
    {
        int proveedor;
        const char *sit;
        double com;
        QDate efecto;
        bool cambia;
    } casos[] = {
        {1, "P", 100, desde, true},
        {1, "C", 100, desde.addDays(9), true},
        {1, "A", 100, desde, true},
        {1, "L", 100, desde, false},
        {1, "B", 100, desde, false},
        {1, "P", 0, desde, false},
        {1, "P", 100, desde.addDays(-1), false},
        {2, "P", 100, desde, false},
    };
    // Receipts are numbered from 1 in the order of the table, and the checking loop restarts the
    // count to find them again. RetA and IRA both begin at 1, a value that neither the change to
    // 15 nor the later 0 could leave behind.
    int n = 0;
    for (const Caso &c : casos)
        sql("INSERT INTO Recibo (Codigo, Proveedor, SitA, ComA, RetA, IRA, Efecto) "
            "VALUES (:n, :p, :s, :c, 1, 1, :e)",
            {{"n", ++n},
             {"p", c.proveedor},
             {"s", QString::fromLatin1(c.sit)},
             {"c", c.com},
             {"e", c.efecto}});
    // Gives the cascade its start date without a dialog. It has to be in place before Guardar and
    // stays there for the second save too.
    TCascadaRetencion::RespuestaPrueba() = [&] { return std::optional<QDate>(desde); };
    TFormProveedor *f = abre(1);
    f->Mas->Edit();
    campo(f, "Retencion").SetAsFloat(15);
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Retenciones modificadas."});
    // Queries again on each call, so the same helper serves after both saves; the receipt must
    // exist, since the first row is taken unchecked.
    auto fila = [](int codigo) {
        return DApp->Base()
            .select("SELECT RetA, IRA FROM Recibo WHERE Codigo = :n", {{"n", codigo}})
            .rows.first();
    };
    n = 0;
    for (const Caso &c : casos) {
        ++n;
        EXPECT_DOUBLE_EQ(fila(n).value(0).toDouble(), c.cambia ? 15.0 : 1.0) << n;
        EXPECT_DOUBLE_EQ(fila(n).value(1).toDouble(), c.cambia ? 15.0 : 1.0) << n;
    }
    f->Mas->Edit();
    // Clear leaves the field null, not 0; the cascade has to turn that into 0 in the receipts.
    campo(f, "Retencion").Clear();
    ASSERT_TRUE(f->Guardar());
    EXPECT_DOUBLE_EQ(fila(1).value(0).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(fila(1).value(1).toDouble(), 0.0);
    // Receipt 4, in situation 'L', keeps its 1 through the second cascade as well.
    EXPECT_DOUBLE_EQ(fila(4).value(0).toDouble(), 1.0);
}

TEST_P(FormProveedorTest, EliminarListaLasRelacionesEnOrden)
{
    proveedor(1, "Uno");
    sql("INSERT INTO Poliza (Codigo, Proveedor) VALUES (1, 1)");
    sql("INSERT INTO Siniestr (Codigo, Proveedor) VALUES (1, 1)");
    sql("INSERT INTO Anticipo (Codigo, Proveedor) VALUES (1, 1)");
    test::comunicado(1, "Pro", 1);
    // The 5 marks the document as a provider's; the number after it is the provider's code.
    test::documento(1, 5, 1, "Contrato");
    TFormProveedor *f = abre(1);
    // No answer is queued, because the related records are reported before any confirmation is
    // asked.
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(textos().value(0),
              "Operación cancelada. El proveedor seleccionado está relacionado con registros "
              "en:\r\r\t· Propuestas pólizas.\r\t· Siniestros.\r\t· Anticipos.\r\t· Registro de "
              "comunicados.\r\t· Archivex.\r\rPara eliminar el registro seleccionado, tendrá que "
              "eliminar primero los registros relacionados.");
    // An insurer bound to it does not keep it.
    for (const char *t : {"Poliza", "Siniestr", "Anticipo", "RegCom", "tblDocumento"})
        sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    // With the five relations gone, the insurer is the only row still naming the provider.
    test::compania(7, "Vinculada");
    sql("UPDATE Compania SET IDProveedor = 1");
    // Leaves only the second attempt's texts to compare, and queues the Yes that its confirmation
    // will consume.
    mensajes.clear();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar Proveedor?", "Proveedor eliminado."}));
    // Deleting does not touch the insurer's row, which goes on holding number 1.
    EXPECT_EQ(LeeEntero("Compania", "Codigo", 7, "IDProveedor"), 1);
}

TEST_P(FormProveedorTest, DespachoEImpresion)
{
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Combo, "Proveedo"));
    EXPECT_TRUE(DespachoTablas::TieneNuevo(MarcoLookup::Linea, "Proveedo"));
    proveedor(1, "Otro");
    proveedor(2, "Intermediaria Impresa");
    sql("UPDATE Proveedo SET FecCon = :f WHERE Codigo = 2", {{"f", QDate(2023, 5, 4)}});
    TFormProveedor *f = abre(2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ficha.pdf");
    QStringList modelos;
    // Prepares the print dialog before Imprimir shows it: first model, last destination, and a
    // fixed path in place of the file prompt. The captured locals outlive the call, so capturing
    // by reference holds.
    test::alMostrarse<TFormImprimir>([&](TFormImprimir &d) {
        for (int i = 0; i < d.ListBoxMod->count(); ++i)
            modelos << d.ListBoxMod->item(i)->text();
        d.ListBoxMod->setCurrentRow(0);
        d.ComboBoxDes->setCurrentIndex(d.ComboBoxDes->count() - 1);
        d.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
        d.ButtonEnviar->click();
    });
    f->Imprimir();
    // Two models are offered, and the one printed is the first.
    EXPECT_EQ(modelos.size(), 2);
    const QString texto = test::textoPdf(pdf);
    for (const char *t : {"Intermediaria Impresa", "Fecha contrato", "04/05/2023", "Prov. Nº"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // Provider 1 must not appear: the sheet covers the open record, not the whole table.
    EXPECT_FALSE(texto.contains("Otro"));
}

TEST_P(FormProveedorTest, CapturaDeLaVentana)
{
    proveedor(1, "Mediaciones del Sur, S.L.");
    sql("UPDATE Proveedo SET Nif = 'B12345678', Telefono1 = '954000000', Via = 'AV', "
        "Direccion = 'Constitución, 20', Postal = '41001', Retencion = 15, Agencia = 'AG-77'");
    test::compania(7, "Aseguradora Vinculada");
    sql("UPDATE Compania SET IDProveedor = 1");
    TFormProveedor *f = abre(1);
    QMdiSubWindow *s = ventanas().first();
    // A fixed size keeps both the check for cut captions and the picture independent of the
    // window's default size.
    s->resize(1000, 600);
    espera();
    EXPECT_TRUE(s->windowTitle().contains("Mediaciones del Sur, S.L."))
        << s->windowTitle().toStdString();
    EXPECT_EQ(test::TextoCampo(s, "Nif"), "B12345678");
    EXPECT_EQ(test::TextoCampo(s, "Direccion"), "Constitución, 20");
    EXPECT_EQ(test::TextoCampo(s, "Agencia"), "AG-77");
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    // One dialect is enough for the picture; another would write over the same file.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        // Saving an image does not create missing folders, so the path is made first.
        QDir().mkpath(dir);
        EXPECT_TRUE(s->grab().save(dir + "/FormProveedor.png"));
    }
    f->Cerrar();
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormProveedorTest);
