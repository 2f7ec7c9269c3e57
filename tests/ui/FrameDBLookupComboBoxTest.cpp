// The lookup combo frames: the list in its index order, the filter at the next focus, the
// last record, the dispatch rows only the combo frame has, and the coded-field combo.

#include "UiTest.h"

#include "core/DApp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "ui/FormLis.h"
#include "ui/FrameDBComboBoxHor.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

namespace test {
namespace {

// Checks the lookup combo that edits a code field of a host table, the dispatch table behind its
// actions and the combo of fixed codes. The fixture seeds three insurers and one product that
// points to insurer 3, then opens the product table as the host. A test builds a frame over that
// record, acts on its combo or actions, and reads the outcome back from the host field through
// valor(). The host table and its data source are shared by the fixture's helpers and must outlive
// the frames bound to them.
class FrameDBLookupComboBoxTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // the database is touched.
        if (IsSkipped())
            return;
        sql("INSERT INTO Compania (Codigo, Compania, Cif, Estado) VALUES "
            "(1, 'Zurich', 'A1', 'A'), (2, 'Allianz', 'A2', 'C'), (3, 'Mapfre', 'A3', 'A')");
        sql("INSERT INTO Ramo (Codigo, Ramo, Compania, Estado, Tipo) VALUES (10, 'Hogar', 3, 'A', 'I')");
        ramo = std::make_unique<db::Table>(&DApp->Base(), "Ramo");
        ramo->Open();
        fuente = std::make_unique<db::DataSource>(ramo.get());
    }
    void TearDown() override
    {
        // The data source was built on a raw pointer to the table, so it goes first, and both go
        // before the base class tears down.
        fuente.reset();
        ramo.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<TFrameDBLookupComboBox> compania()
    {
        auto f = std::make_unique<TFrameDBLookupComboBox>();
        f->Configura(fuente.get(), "Compania", "Compania", "Compañía", "Codigo",
                     {"Compania", "Codigo", "Cif", "Estado"}, {"Compania", "Codigo", "Cif"});
        return f;
    }
    // sendEvent delivers synchronously, so the frame's reaction to the focus is complete when this
    // returns, with no need for an active window.
    static void enfoca(QWidget *w)
    {
        QFocusEvent e(QEvent::FocusIn);
        QCoreApplication::sendEvent(w, &e);
    }
    // Reads the host record, not the combo, so it proves that a choice was written to the field.
    // An emptied field reads as 0.
    int valor() const { return ramo->FieldByName("Compania").AsInteger(); }

    std::unique_ptr<db::Table> ramo;
    std::unique_ptr<db::DataSource> fuente;
};

TEST_P(FrameDBLookupComboBoxTest, ListaEnOrdenDelIndiceYEtiqueta)
{
    auto f = compania();
    ASSERT_EQ(f->FilasLista(), 3);
    // Allianz was inserted second with code 2; it comes first because the list is ordered by name,
    // while the current text follows the record's code 3.
    EXPECT_EQ(f->AdvDBLookupComboBoxMas->itemText(0), "Allianz");
    EXPECT_EQ(f->AdvDBLookupComboBoxMas->currentText(), "Mapfre");
    EXPECT_EQ(f->LabelMas->text(), "Compañía nº3");
    EXPECT_EQ(f->ActionNuevo->text(), "Nueva Compañía");
    EXPECT_EQ(f->ActionBuscarUltimo->text(), "Buscar última Compañía");
    EXPECT_EQ(f->ActionBuscar->text(), "Búsqueda extendida Compañía");
    EXPECT_EQ(f->ActionAbrir->text(), "Abrir Compañía");

    // Qt emits activated for a user's choice, not for a change made in code, so the test emits it.
    // Row 0 is Allianz, hence code 2 in the field.
    emit f->AdvDBLookupComboBoxMas->activated(0);
    EXPECT_EQ(valor(), 2);
    EXPECT_EQ(f->LabelMas->text(), "Compañía nº2");
    f->ActionVaciar->trigger();
    EXPECT_EQ(valor(), 0);
    EXPECT_EQ(f->LabelMas->text(), "Compañía");
}

TEST_P(FrameDBLookupComboBoxTest, FiltroAlRecibirElFocoYUltimoDelFiltro)
{
    auto f = compania();
    f->EstableceFiltro("Estado='A'");
    EXPECT_EQ(f->FilasLista(), 3); // not before the next focus
    // The focus applies the pending filter: Allianz has state 'C' and drops out, which leaves
    // Zurich and Mapfre.
    enfoca(f->AdvDBLookupComboBoxMas);
    EXPECT_EQ(f->FilasLista(), 2);
    // Of the filtered codes 1 and 3 the last is 3. The search also leaves the list ordered by
    // code: by name Mapfre would be on top, by code it is Zurich.
    f->ActionBuscarUltimo->trigger();
    EXPECT_EQ(valor(), 3);
    // The list stays in key order afterwards.
    EXPECT_EQ(f->AdvDBLookupComboBoxMas->itemText(0), "Zurich");
    f->EstableceFiltro("Estado='X'");
    enfoca(f->AdvDBLookupComboBoxMas);
    // With no row passing the filter, the search writes 0 instead of keeping the earlier 3.
    f->ActionBuscarUltimo->trigger();
    EXPECT_EQ(valor(), 0);
}

TEST_P(FrameDBLookupComboBoxTest, FilasDelDespachoSoloDelCombo)
{
    int nuevos = 0;
    DespachoTablas::RegistraVentana("Entidad", {[](int) {},
                                                [&](const Anfitrion &) {
                                                    ++nuevos;
                                                    return 0;
                                                },
                                                0});
    // The name was registered as "Entidad", so finding it in lower case shows that the lookup
    // ignores case. The same name answers false for the Linea frame, because this row belongs to
    // the combo.
    EXPECT_TRUE(DespachoTablas::TieneNuevo(MarcoLookup::Combo, "entidad"));
    EXPECT_FALSE(DespachoTablas::TieneNuevo(MarcoLookup::Linea, "ENTIDAD"));
    EXPECT_TRUE(DespachoTablas::TieneSelector(MarcoLookup::Combo, "Entidad"));
    EXPECT_FALSE(DespachoTablas::TieneSelector(MarcoLookup::Linea, "Entidad"));
    // A request from a frame without the row returns quietly and the callback does not run, so the
    // counter stays at 0.
    DespachoTablas::Nuevo(MarcoLookup::Linea, "Entidad", Anfitrion());
    EXPECT_EQ(nuevos, 0);
    DespachoTablas::Nuevo(MarcoLookup::Combo, "Entidad", Anfitrion());
    EXPECT_EQ(nuevos, 1);
    // The product picker lists the host's insurer's products; none without an insurer.
    int filas = -1;
    // The handler has to be in place before Selecciona, which returns only once the dialog is
    // done. It serves both calls below, and filas starts at -1 so that a picker that never opened
    // can't pass for an empty one.
    conduce([&](QDialog &d) {
        auto &f = static_cast<TFormLis &>(d);
        EXPECT_EQ(f.objectName(), "FormLisProducto");
        filas = f.tabla().RecordCount();
        f.BitBtnAceptar->click();
    });
    // The host record has insurer 3, whose single product is 10: one row listed, and its code
    // returned on accepting.
    EXPECT_EQ(DespachoTablas::Selecciona(MarcoLookup::Linea, "ramo", 0, Anfitrion(ramo.get())), 10);
    EXPECT_EQ(filas, 1);
    // The change is left unposted, so the picker must take the insurer from the record being
    // edited. Accepting its empty list returns 0.
    ramo->Edit();
    ramo->FieldByName("Compania").SetAsInteger(0);
    EXPECT_EQ(DespachoTablas::Selecciona(MarcoLookup::Combo, "Ramo", 0, Anfitrion(ramo.get())), 0);
    EXPECT_EQ(filas, 0);
}

TEST_P(FrameDBLookupComboBoxTest, ComboDeCodigosMuestraNombres)
{
    // The table was opened before this update, so it needs the refresh to see 'X', a code outside
    // the pairs given below.
    sql("UPDATE Ramo SET Estado = 'X'");
    ramo->Refresh();
    TFrameDBComboBoxHor f;
    // Entries are "name=code". The bare "=" is the blank choice, with neither name nor code.
    f.Configura(fuente.get(), "Estado", "Estado", {"=", "Activo=A", "Mantenimiento=M", "Cancelado=C"});
    EXPECT_EQ(f.LabelEti->text(), "Estado");
    // A code not among the pairs shows nothing and stays.
    EXPECT_EQ(f.AdvDBComboBoxMas->currentText(), "");
    EXPECT_EQ(ramo->FieldByName("Estado").DisplayText(), "");
    EXPECT_EQ(ramo->FieldByName("Estado").AsString(), "X");
    // Index 2 counts the blank entry: 0 blank, 1 Activo, 2 Mantenimiento. The field stores M and
    // displays the name.
    ASSERT_TRUE(f.AdvDBComboBoxMas->choose(2));
    EXPECT_EQ(ramo->FieldByName("Estado").AsString(), "M");
    EXPECT_EQ(ramo->FieldByName("Estado").DisplayText(), "Mantenimiento");
    ASSERT_TRUE(f.AdvDBComboBoxMas->choose(0));
    // The blank entry sets the field to null rather than to an empty string.
    EXPECT_TRUE(ramo->FieldByName("Estado").IsNull());
    f.SoloLectura(true);
    EXPECT_FALSE(f.AdvDBComboBoxMas->isEnabled());
}

TRAMONTA_APP_TEST_SUITE(FrameDBLookupComboBoxTest);

} // namespace
} // namespace test
