// Pictures of small windows hosting the filter and criteria frames, for a look.

#include "Marcos.h"

#include "ui/FrameCmpFilFecha.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorValEntero.h"
#include "ui/FramePeriodoVer.h"

#include <QLabel>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace test {
namespace {

class CapturasFiltrosTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (!IsSkipped() && GetParam() != db::Dialect::SQLite)
            GTEST_SKIP() << "una captura basta";
    }
};

TEST_P(CapturasFiltrosTest, FiltrosHorizontales)
{
    sql("INSERT INTO Compania (Codigo, Compania, Estado) VALUES (3, 'Mapfre España', 'A')");
    QWidget ventana;
    ventana.setWindowTitle("Pólizas por compañía");
    auto *caja = new QVBoxLayout(&ventana);
    auto *fila1 = new QHBoxLayout;
    auto *fila2 = new QHBoxLayout;
    caja->addLayout(fila1);
    caja->addLayout(fila2);
    caja->addStretch();

    auto *cia = new TFrameFilHorBD(&ventana);
    cia->Configura("Codigo", "Compania", "Compania", "Compañía");
    cia->EditMas->setText("3");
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
    auto *cmp = new TFrameCmpFilFecha(&ventana);
    cmp->MaskEditD->setText("01/02/2024");
    caja->insertWidget(2, cmp);
    EXPECT_TRUE(captura(ventana, "filtros_horizontales", 760, 190));
}

TEST_P(CapturasFiltrosTest, CriteriosVerticales)
{
    QWidget ventana;
    ventana.setWindowTitle("Informe de clientes");
    auto *caja = new QVBoxLayout(&ventana);
    auto *nac = new TFramePeriodoVer(&ventana);
    nac->Configura("Fecha de nacimiento", "FechaNac", TFramePeriodoVer::Nacimiento, false);
    nac->ComboBoxMas->setCurrentIndex(1);
    nac->ComboBoxPer->setCurrentIndex(nac->ComboBoxPer->count() - 1);
    nac->MaskEditD->setText("28/02");
    nac->MaskEditH->setText("01/03");
    auto *alta = new TFramePeriodoVer(&ventana);
    alta->Configura("Fecha de alta", "Fecha", TFramePeriodoVer::Alta, false);
    alta->ComboBoxMas->setCurrentIndex(2);
    caja->addWidget(nac);
    caja->addWidget(alta);
    caja->addStretch();
    EXPECT_TRUE(captura(ventana, "criterios_verticales", 300, 260));
}

TRAMONTA_APP_TEST_SUITE(CapturasFiltrosTest);

} // namespace
} // namespace test
