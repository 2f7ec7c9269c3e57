// Pictures of small windows hosting the filter and criteria frames, for a look.

#include "Marcos.h"

#include "ui/FormLis.h"
#include "ui/FrameBotInforme.h"
#include "ui/FrameCmpFilFecha.h"
#include "ui/FrameComboBoxVer.h"
#include "ui/FrameEnteroEditVer.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"
#include "ui/FrameMultiSelVer.h"
#include "ui/FramePeriodoVer.h"
#include "ui/FrameStringGridVer.h"

#include <QLabel>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace test {
namespace {

// The pictures are taken on one dialect only, so the tests of this suite seed their own rows,
// build a window on the stack and hand it to captura. Frames are created with that window as
// parent, so Qt deletes them when the test ends.
class CapturasFiltrosTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The base SetUp runs first and may already have skipped the test, hence the IsSkipped
        // check before a second skip is raised. A skip in SetUp also keeps the test body from
        // running, so nothing is seeded for the other dialects.
        if (!IsSkipped() && GetParam() != db::Dialect::SQLite)
            GTEST_SKIP() << "una captura basta";
    }
};

TEST_P(CapturasFiltrosTest, FiltrosHorizontales)
{
    // Code 3 is the one typed into the company frame below, so the row has to exist before Busca
    // looks it up.
    sql("INSERT INTO Compania (Codigo, Compania, Estado) VALUES (3, 'Mapfre España', 'A')");
    QWidget ventana;
    ventana.setWindowTitle("Pólizas por compañía");
    auto *caja = new QVBoxLayout(&ventana);
    // The row layouts have no parent yet; addLayout on caja hands them over to the window.
    auto *fila1 = new QHBoxLayout;
    auto *fila2 = new QHBoxLayout;
    caja->addLayout(fila1);
    caja->addLayout(fila2);
    caja->addStretch();

    auto *cia = new TFrameFilHorBD(&ventana);
    cia->Configura("Codigo", "Compania", "Compania", "Compañía");
    cia->EditMas->setText("3");
    // setText does not emit editingFinished, so the search is run by hand; the number and date
    // frames get a direct call to Valida for the same reason.
    cia->Busca();
    auto *num = new TFrameFilHorValEntero(&ventana);
    num->LabelMas->setText("Nº propuesta");
    num->EditD->setText("100");
    num->Valida();
    auto *alta = new TFrameFilHorFecha(&ventana);
    alta->LabelMas->setText("Fecha de alta");
    alta->MaskEditD->setText("01/01/2024");
    alta->Valida();
    fila1->addWidget(cia);
    fila1->addWidget(num);
    fila1->addWidget(alta);
    fila1->addStretch();

    auto *estado = new TFrameFilHorEstPoliza(&ventana);
    // Index 5 is the sixth entry. An index past the end would leave the combo with nothing
    // selected, so the picture relies on the list having at least six.
    estado->ComboBoxMas->setCurrentIndex(5);
    auto *periodo = new TFrameFilHorPerPago(&ventana);
    auto *cobro = new TFrameFilHorForCobro(&ventana);
    cobro->Limpia();
    auto *recibo = new TFrameFilHorEstRecibo(&ventana);
    fila2->addWidget(estado);
    fila2->addWidget(periodo);
    fila2->addWidget(cobro);
    fila2->addWidget(recibo);
    fila2->addStretch();
    auto *fila3 = new QHBoxLayout;
    // The column holds fila1 at 0, fila2 at 1 and the stretch at 2. Inserting at 2 puts this row
    // before the stretch, which moves to 3, and the later insertWidget(3, cmp) lands between the
    // two in the same way. A plain add would place them below the stretch.
    caja->insertLayout(2, fila3);
    auto *cias = new TFrameFilHorMulBD(&ventana);
    cias->Configura("Codigo", "Compania", "Compania", "Compañías");
    // The answer is set up before trigger opens the pick list. The handler accepts with whatever
    // the list has selected on opening, and the cast is unchecked, so this action has to open a
    // TFormLis.
    conduce([](QDialog &d) { static_cast<TFormLis &>(d).BitBtnAceptar->click(); });
    cias->ActionIncluir->trigger();
    auto *pob = new TFrameMultiSelPobProvincia(&ventana);
    auto *ram = new TFrameMultiSelTipRamProducto(&ventana);
    ram->ActionAutos->trigger();
    // The list type is spelled out because the three pointers have different frame types and the
    // compiler cannot deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{cias, pob, ram}) {
        w->setFixedHeight(110);
        fila3->addWidget(w);
    }
    fila3->addStretch();
    auto *cmp = new TFrameCmpFilFecha(&ventana);
    cmp->MaskEditD->setText("01/02/2024");
    caja->insertWidget(3, cmp);
    EXPECT_TRUE(captura(ventana, "filtros_horizontales", 760, 320));
}

TEST_P(CapturasFiltrosTest, CriteriosVerticales)
{
    // These are the two codes that the agents frame searches for below.
    sql("INSERT INTO Subagent (Codigo, Subagente) VALUES (4, 'Ruiz Gómez, Pedro'), "
        "(9, 'Seguros del Norte, S.L.')");
    QWidget ventana;
    ventana.setWindowTitle("Informe de clientes");
    auto *caja = new QVBoxLayout(&ventana);
    caja->setContentsMargins(0, 0, 0, 0);
    auto *barra = new TFrameBotInforme(&ventana);
    caja->addWidget(barra);
    auto *cuerpo = new QHBoxLayout;
    caja->addLayout(cuerpo);
    auto *panel = new QVBoxLayout;
    cuerpo->addLayout(panel);

    auto *sexo = new TFrameComboBoxVer(&ventana);
    // Entries here are written code=text, as in H=Hombre, while the TFrameMultiSelVerC below takes
    // text=code, as in Asociación=2. Swapping the two forms would show codes where names belong.
    sexo->Configura("Sexo", "Sexo", {"0=(Todos)", "H=Hombre", "M=Mujer"}, "(Todos)");
    // Cleared before the choice is made, so that clearing cannot undo it.
    sexo->Limpia();
    sexo->ComboBoxMas->setCurrentIndex(1);
    auto *agentes = new TFrameMultiSelVer(&ventana);
    agentes->Configura("Sub/Agente", "Subagent", "Codigo", "Subagente", "c.Agente");
    // One edit serves both codes: each pass replaces its text and searches again, first for 4 and
    // then for 9.
    for (const QString t : {"4", "9"}) {
        agentes->EditMas->setText(t);
        agentes->Busca();
    }
    auto *tipo = new TFrameMultiSelVerC(&ventana);
    tipo->Configura("Tipo", "IDTipo",
                    {"No especificado=0", "Asociación=2", "Comunidad de bienes=5"});
    tipo->Incluye(1);
    auto *nac = new TFramePeriodoVer(&ventana);
    nac->Configura("Fecha de nacimiento", "FechaNac", TFramePeriodoVer::Nacimiento, false);
    nac->ComboBoxMas->setCurrentIndex(1);
    // Taken from the count, so it stays the last period whatever the number of entries. The two
    // dates that follow carry day and month but no year, unlike the full dates of the other
    // picture.
    nac->ComboBoxPer->setCurrentIndex(nac->ComboBoxPer->count() - 1);
    nac->MaskEditD->setText("28/02");
    nac->MaskEditH->setText("01/03");
    auto *alta = new TFramePeriodoVer(&ventana);
    alta->Configura("Fecha de alta", "Fecha", TFramePeriodoVer::Alta, false);
    alta->ComboBoxMas->setCurrentIndex(2);
    auto *peso = new TFrameEnteroEditVer(&ventana);
    peso->Configura("Peso", "Peso");
    peso->EditD->setText("60");
    peso->EditH->setText("90");
    for (QWidget *w : std::initializer_list<QWidget *>{sexo, agentes, tipo, nac, alta, peso})
        panel->addWidget(w);
    // The height caps keep the two lists from taking the room of the other frames in the column.
    agentes->ListBoxMas->setMaximumHeight(60);
    tipo->ListBoxMas->setMaximumHeight(60);
    panel->addStretch();

    auto *derecha = new QVBoxLayout;
    cuerpo->addLayout(derecha, 1);
    auto *rejilla = new QTableView(&ventana);
    // setModel does not take ownership, so the model lives on the stack. It is declared after the
    // window and therefore destroyed before it, which a Qt view handles by letting go of a
    // destroyed model.
    QStandardItemModel modelo;
    modelo.setHorizontalHeaderLabels({"Código", "Cliente", "Población"});
    modelo.appendRow({new QStandardItem("1"), new QStandardItem("GARCÍA LÓPEZ, ANA"),
                      new QStandardItem("Oviedo")});
    rejilla->setModel(&modelo);
    // The bar is given the grid once the grid has its model and row.
    barra->Configura(rejilla);
    barra->HabilitaAcciones(true);
    auto *resumen = new TFrameStringGridVer(&ventana);
    // The rows must exist before setItem, which ignores a cell outside the table. The column count
    // is not set here, so it has to come from the frame.
    resumen->StringGridMas->setRowCount(2);
    resumen->StringGridMas->setItem(0, 0, new QTableWidgetItem("Clientes"));
    resumen->StringGridMas->setItem(0, 1, new QTableWidgetItem("1"));
    resumen->StringGridMas->setItem(1, 0, new QTableWidgetItem("Hombres"));
    resumen->StringGridMas->setItem(1, 1, new QTableWidgetItem("1"));
    resumen->setFixedHeight(60);
    derecha->addWidget(rejilla, 1);
    derecha->addWidget(resumen);
    EXPECT_TRUE(captura(ventana, "criterios_verticales", 1180, 640));

    // Stays false if the dialog never opens, so the last check covers both the opening of the
    // dialog and the saving of its picture.
    bool grabado = false;
    conduce([&](QDialog &d) {
        grabado = captura(d, "cambiar_orden", 380, 170);
        static_cast<TFormDlgOrdLista &>(d).BitBtnCancelar->click();
    });
    barra->ActionOrdenado->trigger();
    EXPECT_TRUE(grabado);
}

TRAMONTA_APP_TEST_SUITE(CapturasFiltrosTest);

} // namespace
} // namespace test
