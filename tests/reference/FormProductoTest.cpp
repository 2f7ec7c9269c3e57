/*
 * Tests the product window, whose master record Mas has three detail tables: guarantees (Gar),
 * premium commissions (Pri) and collaborator commissions (Com). Detail rows are added through
 * FilaNueva and FilaModificar, with the EditaFila callback or a modal hook acting as the user, and
 * the tests look for them in the database after Guardar. Other cases check the order of the
 * validation messages, the rules that protect a product in use, duplication and the printed sheet.
 * An insurer and a product usually have to exist before the window is opened.
 */
#include "reference/FormProducto.h"

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Seed.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/VentanasTest.h"
#include "ui/DespachoTablas.h"
#include "ui/FormImprimir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormProductoTest : public test::MdiTest
{
protected:
    // Hides the base class template of the same name, so the call has to be qualified with
    // MdiTest:: to reach it.
    TFormProducto *ultima() const { return MdiTest::ultima<TFormProducto>(); }
    static void sql(const QString &s) { DApp->Base().exec(s); }
    TFormProducto *abre(int codigo)
    {
        AbreProducto(codigo);
        return ultima();
    }
};

TEST_P(FormProductoTest, AnioRellenaLosSiguientesMientrasEstanACero)
{
    test::compania(1, "Aseguradora");
    test::producto(1, "Hogar", 1);
    sql("INSERT INTO Prima (Codigo, Prima) VALUES (1, 'Prima base')");
    TFormProducto *f = abre(1);
    ASSERT_NE(f, nullptr);
    // Runs the same steps on both commission tables, as each has the eight yearly columns A1 to
    // A8.
    for (db::Table *t : {f->Pri.get(), f->Com.get()}) {
        SCOPED_TRACE(t == f->Pri.get() ? "RamPri" : "RamCom");
        // Fills in the row as a user would in the edit dialog. Returning true means accept, after
        // which FilaNueva goes on to validate and post the row.
        f->EditaFila = [](db::Table &d) {
            d.FieldByName("A1").SetText("20");
            // FindField returns null for a missing column, which tells the tables apart: the
            // premium rows have Prima, the collaborator rows need GruCom. Without its own key the
            // row would be refused.
            if (d.FindField("Prima"))
                d.FieldByName("Prima").SetAsInteger(1);
            else
                d.FieldByName("GruCom").SetAsInteger(2);
            return true;
        };
        f->FilaNueva(*t);
        // Just A1 was typed; the seven later years were at zero and take the same 20.
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(t->FieldByName(QStringLiteral("A%1").arg(k)).AsFloat(), 20.0) << k;
        f->EditaFila = [](db::Table &d) {
            d.FieldByName("A3").SetText("15");
            return true;
        };
        f->FilaModificar(*t);
        // Years that already hold a value are left alone: changing A3 to 15 does not touch A4 to
        // A8, which are at 20 and no longer zero.
        const double esperado[] = {20, 20, 15, 20, 20, 20, 20, 20};
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(t->FieldByName(QStringLiteral("A%1").arg(k)).AsFloat(), esperado[k - 1]) << k;
    }
    ASSERT_TRUE(f->Guardar());
    // The detail rows are looked up in the database after the product has been saved. PNCT was
    // never set in the callback, so the N in the next check is the default of a new row.
    EXPECT_EQ(CuentaFilas("RamPri", "Ramo = 1 AND A3 = 15 AND A8 = 20"), 1);
    EXPECT_EQ(CuentaFilas("RamCom", "Ramo = 1 AND PNCT = 'N' AND A4 = 20"), 1);
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Comisión compañía (1)");
}

// A new office (its starting lists, no garval.txt) can give its first product a commission
// row; a premium type made meanwhile is offered without reopening the window; the grid shows
// Boolean columns as Sí/No.
TEST_P(FormProductoTest, ComisionEnUnaOficinaNuevaYPrimaCreadaDespues)
{
    db::runSeeds(DApp->Base(), db::SeedKind::NewData);
    // Removed from the data directory so that the later step, entering the guarantees, really runs
    // without the file.
    QFile::remove(dirDatos() + "/garval.txt");
    test::compania(1, "Aseguradora");
    test::producto(1, "Hogar", 1);
    TFormProducto *f = abre(1);
    ASSERT_NE(f, nullptr);
    // Inserted after the window is open, so it can appear in the combo box only if the list of
    // premiums is read again for each new row.
    sql("INSERT INTO Prima (Codigo, Prima) VALUES (2, 'Recargo de fraccionamiento')");
    mensajes.clear();
    QStringList ofrecidas;
    // Handles the row dialog in the user's place. An ASSERT in here leaves just the lambda, not
    // the test, so the checks after FilaNueva are still needed to catch a failure.
    ui::setModalHook([&](QDialog &d) {
        auto *prima = d.findChild<QComboBox *>();
        ASSERT_TRUE(prima);
        for (int i = 0; i < prima->count(); ++i)
            ofrecidas << prima->itemText(i);
        prima->setCurrentIndex(prima->findText("Prima neta"));
        // Setting the index from code does not emit activated, which Qt reserves for a choice made
        // by the user, so the signal is sent by hand to let the form take the value.
        emit prima->activated(prima->currentIndex());
        d.accept();
    });
    f->FilaNueva(*f->Pri);
    // The hook captures ofrecidas by reference and must be removed before that local goes away, or
    // before another dialog opens.
    ui::setModalHook(nullptr);
    EXPECT_EQ(ofrecidas, QStringList({"Prima neta", "Recargo de fraccionamiento"}));
    // Browse shows that the row was accepted and posted, and is not left pending.
    EXPECT_EQ(f->Pri->State(), db::DatasetState::Browse);
    EXPECT_EQ(f->Pri->FieldByName("PrimaNombre").AsString(), "Prima neta");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(CuentaFilas("RamPri", "Ramo = 1 AND Prima = 1"), 1);
    // Entering the guarantees without garval.txt says nothing.
    f->PageControlDet->setCurrentWidget(f->TabSheetGarantias);
    // Sends the focus event straight to the grid, so the handler runs whether or not the test
    // window is active on the desktop.
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(f->DBGridGar, &entra);
    EXPECT_TRUE(f->ValoresGarantia.isEmpty());
    EXPECT_EQ(textos(), QStringList{});

    // "Aplicar Comisión cobrador" reads Sí or No, never the engine's True/False.
    sql("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ApliComCob) "
        "VALUES (1, 2, 'C', 1, 1, 1, 1, 1, 1, 1, 1, 1)");
    sql("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ApliComCob) "
        "VALUES (1, 3, 'C', 1, 1, 1, 1, 1, 1, 1, 1, 0)");
    // The two rows were written behind the table's back with SQL, so it has to read them again
    // before the grid can show them.
    f->Com->Refresh();
    QAbstractItemModel *m = f->DBGridCom->model();
    // Finds the column by its header and not by position. If the header is missing, col stays at
    // -1 and the assertion below stops the test before it reads a wrong cell.
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == "Aplicar Comisión cobrador")
            col = c;
    ASSERT_GE(col, 0);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, col).data().toString(), "Sí");
    EXPECT_EQ(m->index(1, col).data().toString(), "No");
}

TEST_P(FormProductoTest, FilaSinGarantiaPrimaOGrupoNoSeGuarda)
{
    test::compania(1, "Aseguradora");
    test::producto(1, "Hogar", 1);
    TFormProducto *f = abre(1);
    const struct
    {
        db::Table *tabla;
        const char *mensaje;
    } casos[] = {{f->Gar.get(), "Falta indicar garantía."},
                 {f->Pri.get(), "Falta indicar prima."},
                 {f->Com.get(), "Falta indicar Grupo de comisión."}};
    // Accepts the row without filling it in, so each table's own check for its missing key has to
    // speak.
    f->EditaFila = [](db::Table &) { return true; };
    for (const auto &c : casos) {
        mensajes.clear();
        f->FilaNueva(*c.tabla);
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.mensaje)});
        // A refused row stays pending in Insert, with what the user typed, and must be cancelled
        // before the next table is tried.
        EXPECT_EQ(c.tabla->State(), db::DatasetState::Insert);
        c.tabla->Cancel();
    }
}

TEST_P(FormProductoTest, MensajesDeGuardarEnOrden)
{
    test::compania(1, "Aseguradora");
    NuevoProducto();
    TFormProducto *f = ultima();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Producto (Nuevo)");
    // The detail tabs stay hidden while the product has no code, and appear after the first save
    // at the end of this test.
    EXPECT_FALSE(f->PageControlDet->isTabVisible(0));
    EXPECT_EQ(f->Mas->FieldByName("Tipo").AsString(), "A");
    EXPECT_EQ(f->Mas->FieldByName("PNT").AsString(), "N");
    const struct
    {
        const char *campo, *valor, *mensaje;
    } pasos[] = {
        {"", "", "Falta indicar nombre producto."},
        {"Ramo", "Hogar", "Falta indicar compañía."},
        {"Compania", "1", "Ramo debe ser de 4 dígitos (1001, 1202, ..."},
    };
    // Set before the loop so that the line-of-business error is present from the start. It is
    // reported last, once the name and the insurer are in place, which fixes the order of the
    // checks.
    f->Mas->FieldByName("Grupo").SetAsString("100");
    for (const auto &p : pasos) {
        // Each step repairs the fault reported by the one before. The first step sets nothing and
        // finds the name missing.
        if (*p.campo)
            f->Mas->FieldByName(QString::fromLatin1(p.campo)).SetAsString(p.valor);
        mensajes.clear();
        EXPECT_FALSE(f->Guardar());
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(p.mensaje)});
    }
    // A line of 0 counts as none: it passes the four-digit check and is stored as NULL.
    f->Mas->FieldByName("Grupo").SetAsString("0");
    mensajes.clear();
    ASSERT_TRUE(f->Guardar());
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(f->CodigoRegistro(), 1);
    EXPECT_EQ(f->windowTitle(), "Producto Nº1 - Hogar");
    EXPECT_EQ(CuentaFilas("Ramo", "Codigo = 1 AND Grupo IS NULL"), 1);
    EXPECT_TRUE(f->PageControlDet->isTabVisible(0));
}

TEST_P(FormProductoTest, CambioDeCompaniaRechazadoSiElProductoSeUsa)
{
    test::compania(1, "Una");
    test::compania(2, "Otra");
    const struct
    {
        const char *insercion, *mensaje;
    } casos[] = {
        {"INSERT INTO Poliza (Codigo, Ramo) VALUES (1, 1)",
         "No se puede cambiar compañía, producto asignado a póliza/s."},
        {"INSERT INTO Recibo (Codigo, Ramo) VALUES (1, 2)",
         "No se puede cambiar compañía, producto asignado a recibo/s."},
        {"INSERT INTO Siniestr (Codigo, Ramo) VALUES (1, 3)",
         "No se puede cambiar compañía, producto asignado a siniestro/s."},
        {nullptr, nullptr},
    };
    // Goes up with each case, so products 1, 2 and 3 match the code written in that case's INSERT.
    // Product 4 has no rows using it and shows that the change is then allowed.
    int codigo = 0;
    for (const auto &c : casos) {
        ++codigo;
        test::producto(codigo, "Producto", 1);
        if (c.insercion)
            sql(QString::fromLatin1(c.insercion));
        TFormProducto *f = abre(codigo);
        f->Mas->Edit();
        bool rechazado = false;
        // The refusal comes as an exception from setting the field, before any save. The field
        // must then hold its old value, 1, while the unused product takes 2.
        try {
            f->Mas->FieldByName("Compania").SetAsInteger(2);
        } catch (const db::Error &e) {
            rechazado = true;
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_EQ(rechazado, c.insercion != nullptr);
        EXPECT_EQ(f->Mas->FieldByName("Compania").AsInteger(), c.insercion ? 1 : 2);
        f->Cancelar();
    }
}

TEST_P(FormProductoTest, CancelarProductoSoloSinPolizasVivas)
{
    test::compania(1, "Una");
    test::producto(1, "Producto", 1);
    // A policy with Sit 'A' does not stop the product from being cancelled, while the one with 'P'
    // inserted later does.
    sql("INSERT INTO Poliza (Codigo, Ramo, Sit) VALUES (1, 1, 'A')");
    TFormProducto *f = abre(1);
    f->Mas->Edit();
    f->Mas->FieldByName("Estado").SetAsString("C");
    ASSERT_TRUE(f->Guardar());
    // Puts the product back to its former state, so the next attempt is again a change to C and
    // goes through the check.
    f->Mas->Edit();
    f->Mas->FieldByName("Estado").SetAsString("A");
    ASSERT_TRUE(f->Guardar());
    sql("INSERT INTO Poliza (Codigo, Ramo, Sit) VALUES (2, 1, 'P')");
    f->Mas->Edit();
    f->Mas->FieldByName("Estado").SetAsString("C");
    mensajes.clear();
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Para cancelar producto, todas las pólizas del producto "
                                    "deben estar canceladas."});
}

TEST_P(FormProductoTest, GarantiasDelRamoYEliminarTodas)
{
    test::compania(1, "Una");
    test::producto(1, "Producto", 1);
    sql("INSERT INTO Grupo (Codigo, Grupo) VALUES ('1001', 'Hogar')");
    sql("INSERT INTO Garantia (Codigo, Garantia) VALUES (5, 'Incendio')");
    sql("INSERT INTO Garantia (Codigo, Garantia) VALUES (6, 'Robo')");
    sql("INSERT INTO GruGar (Grupo, Garantia) VALUES ('1001', 6)");
    sql("INSERT INTO GruGar (Grupo, Garantia) VALUES ('1001', 5)");
    TFormProducto *f = abre(1);
    EXPECT_FALSE(f->ActionGarantiaRamo->isEnabled()); // no line of business
    f->Mas->Edit();
    f->Mas->FieldByName("Grupo").SetAsString("1001");
    EXPECT_TRUE(f->ActionGarantiaRamo->isEnabled());
    respuestas = {ui::Yes};
    f->AnadeGarantiasRamo();
    EXPECT_EQ(textos(), QStringList{"¿Desea incluir todas las garantías del ramo 'Hogar'?"});
    EXPECT_EQ(f->Gar->RecordCount(), 2);
    EXPECT_FALSE(f->ActionGarantiaRamo->isEnabled()); // it has rows now
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(CuentaFilas("RamGar", "Ramo = 1"), 2);
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Garantía (2)");
    mensajes.clear();
    respuestas = {ui::Yes};
    // Empties the form's table after the Yes; the rows in the database are counted once the
    // product has been saved.
    f->EliminaTodasGarantias();
    EXPECT_EQ(textos(), QStringList{"¿Quitar todas las garantías?"});
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(CuentaFilas("RamGar", "Ramo = 1"), 0);
}

TEST_P(FormProductoTest, DuplicarCopiaConNombreCortadoYFilas)
{
    test::compania(1, "Una");
    // The name has 25 characters. With the 9 of "Copia de " in front it would reach 34, so the
    // copy is cut to 30 and loses " car".
    test::producto(1, "Nombre de veinticinco car", 1, "M");
    // Gives each copied column a value other than the default, so a column left out of the copy
    // would show. The insurer's code and the note are filled in because the copy must leave them
    // NULL.
    sql("UPDATE Ramo SET Grupo = '1001', Tipo = 'D', PNT = 'T', FijPol = 3, CodRCia = 'X1', "
        "Nota = 'nota' WHERE Codigo = 1");
    sql("INSERT INTO RamGar (Ramo, Garantia, Valor) VALUES (1, 5, '300')");
    // A2 is zero after a 10 in A1. The copy must keep that zero, so the rule that fills later
    // years from an earlier one must not act while rows are duplicated.
    sql("INSERT INTO RamPri (Ramo, Prima, A1, A2, A3, A4, A5, A6, A7, A8) "
        "VALUES (1, 1, 10, 0, 5, 0, 0, 0, 0, 0)");
    sql("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ApliComCob, "
        "ComCob, MinCob, MaxCob) VALUES (1, 2, 'C', 7, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4)");
    TFormProducto *f = abre(1);
    ASSERT_TRUE(f->ActionDuplicar->isEnabled());
    f->Duplicar();
    // The window moves on to the copy, and its object name changes with it.
    EXPECT_EQ(f->CodigoRegistro(), 2);
    EXPECT_EQ(f->objectName(), "FormProductoId2");
    const QString nombre = LeeTexto("Ramo", "Codigo", 2, "Ramo");
    EXPECT_EQ(nombre, "Copia de Nombre de veinticinco");
    EXPECT_EQ(nombre.size(), 30);
    EXPECT_EQ(CuentaFilas("Ramo", "Codigo = 2 AND Estado = 'A' AND Grupo = '1001' AND Tipo = 'D' "
                                  "AND PNT = 'T' AND FijPol = 3 AND CodRCia IS NULL AND Nota IS "
                                  "NULL AND Compania = 1"),
              1);
    EXPECT_EQ(CuentaFilas("RamGar", "Ramo = 2 AND Garantia = 5 AND Valor = '300'"), 1);
    EXPECT_EQ(CuentaFilas("RamPri", "Ramo = 2 AND A1 = 10 AND A2 = 0 AND A3 = 5"), 1);
    EXPECT_EQ(CuentaFilas("RamCom", "Ramo = 2 AND PNCT = 'C' AND A1 = 7 AND A2 = 0 AND "
                                    "ComCob = 2 AND MinCob = 3 AND MaxCob = 4"),
              1);
    EXPECT_EQ(CuentaFilas("RamGar", "Ramo = 1"), 1); // the source keeps its rows
}

TEST_P(FormProductoTest, PestanaProductosDeLaCompaniaAbreElProducto)
{
    test::compania(1, "Una");
    test::producto(4, "Producto", 1);
    int abierto = 0;
    // Has to be registered before Abre, so that it is waiting when the product window shows; it
    // records the code and closes the window.
    test::alMostrarse<TFormProducto>([&](TFormProducto &f) {
        abierto = f.CodigoRegistro();
        f.Cerrar();
    });
    DespachoTablas::Abre(MarcoLookup::Combo, "Ramo", 4);
    EXPECT_EQ(abierto, 4);
}

TEST_P(FormProductoTest, FichaEnPdfConComisionesYGarantiasEnDosColumnas)
{
    test::compania(1, "Aseguradora Impresa");
    // Another product of the same insurer, whose name must not turn up in the printed sheet.
    test::producto(1, "Otro", 1);
    test::producto(2, "Hogar impreso", 1);
    sql("INSERT INTO Prima (Codigo, Prima) VALUES (1, 'Prima base')");
    sql("INSERT INTO Garantia (Codigo, Garantia) VALUES (5, 'Incendio')");
    sql("INSERT INTO Garantia (Codigo, Garantia) VALUES (6, 'Robo')");
    sql("INSERT INTO RamGar (Ramo, Garantia, Valor) VALUES (2, 5, '300000')");
    sql("INSERT INTO RamGar (Ramo, Garantia, Valor) VALUES (2, 6, 'Incluida')");
    // The 12.5 is looked for in the PDF as "12.50 %", so it checks the two fixed decimals as well
    // as the value.
    sql("INSERT INTO RamPri (Ramo, Prima, A1, A2, A3, A4, A5, A6, A7, A8) "
        "VALUES (2, 1, 12.5, 10, 10, 10, 10, 10, 10, 10)");
    sql("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ApliComCob, "
        "ComCob, MinCob, MaxCob) VALUES (2, 7, 'C', 50, 50, 40, 40, 40, 40, 40, 40, 1, 2, 3, 4)");
    AbreProducto(2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ficha.pdf");
    QStringList modelos;
    test::alMostrarse<TFormImprimir>([&](TFormImprimir &d) {
        for (int i = 0; i < d.ListBoxMod->count(); ++i)
            modelos << d.ListBoxMod->item(i)->text();
        d.ListBoxMod->setCurrentRow(0);
        // The last destination is the one that writes a file; the next line answers its request
        // for a path with the temporary PDF.
        d.ComboBoxDes->setCurrentIndex(d.ComboBoxDes->count() - 1);
        d.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
        d.ButtonEnviar->click();
    });
    ultima()->Imprimir();
    EXPECT_EQ(modelos.size(), 2);
    const QString texto = test::textoPdf(pdf);
    for (const char *t : {"Hogar impreso", "Aseguradora Impresa", "Prima base", "12.50 %",
                          "1er Año", "Garantías", "Cobro Mín."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("Otro"));
    // Incendio on the left and Robo on the right of the same line.
    QString linea;
    // Looks for the text line that holds Incendio. Finding Robo on it too, and further along,
    // shows that the guarantees are set in two columns and not one under the other.
    for (const QString &l : texto.split('\n'))
        if (l.contains("Incendio"))
            linea = l;
    EXPECT_TRUE(linea.contains("Robo")) << texto.toStdString();
    EXPECT_LT(linea.indexOf("Incendio"), linea.indexOf("Robo"));
}

TEST_P(FormProductoTest, VentanaSinRotulosCortados)
{
    test::compania(1, "Aseguradora del Norte");
    test::producto(1, "Hogar completo", 1);
    sql("INSERT INTO Prima (Codigo, Prima) VALUES (1, 'Prima base')");
    sql("INSERT INTO RamPri (Ramo, Prima, A1, A2, A3, A4, A5, A6, A7, A8) "
        "VALUES (1, 1, 10, 10, 8, 8, 8, 8, 8, 5)");
    sql("INSERT INTO RamCom (Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ApliComCob, "
        "ComCob, MinCob, MaxCob) VALUES (1, 2, 'C', 50, 50, 40, 40, 40, 40, 40, 40, 1, 2, 3, 4)");
    TFormProducto *f = abre(1);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1100, 560);
    EXPECT_TRUE(s->windowTitle().contains("Hogar completo")) << s->windowTitle().toStdString();
    EXPECT_EQ(test::TextoCampo(s, "Ramo"), "Hogar completo");
    // Each page is brought to the front and given time to lay itself out before its labels are
    // measured, since a page that has not been shown may not have its final size.
    for (QWidget *p :
         {f->TabSheetGarantias, f->TabSheetComisionCompania, f->TabSheetComisionColaborador}) {
        f->PageControlDet->setCurrentWidget(p);
        espera();
        EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    }
    // The loop ends on another page, so the insurer's commission page is selected again for the
    // picture.
    f->PageControlDet->setCurrentWidget(f->TabSheetComisionCompania);
    espera();
    // One dialect writes the picture, because the file name is the same for all of them.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        EXPECT_TRUE(s->grab().save(dir + "/FormProducto.png"));
    }
}

} // namespace

// Instantiates the suite; without it the TEST_P cases above would not run.
TRAMONTA_APP_TEST_SUITE(FormProductoTest);
