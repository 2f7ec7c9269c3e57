// Every modal dialog runs through the one modal runner, so a test drives it as a user would:
// the date picker, the street-type picker, the message list and the modal record windows.

#include "UiTest.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Fechas.h"
#include "core/FormMedidor.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "reference/FormCompania.h"
#include "support/VentanasTest.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QPlainTextEdit>

namespace test {
namespace {

class ModalTest : public UiTest
{
};

TEST_P(ModalTest, LosDialogosModalesPasanPorElEjecutor)
{
    QStringList vistos;
    conduce([&](QDialog &d) {
        vistos << QString::fromLatin1(d.metaObject()->className());
        if (auto *f = qobject_cast<TFormCalendarioFecha *>(&d)) {
            f->Calendario->setSelectedDate(QDate(2024, 2, 29));
            f->Fecha = QDate(2024, 2, 29);
            f->accept();
        } else if (auto *v = qobject_cast<TFormVia *>(&d)) {
            const auto items = v->ListBoxVia->findItems("Plaza", Qt::MatchStartsWith);
            ASSERT_EQ(items.size(), 1);
            v->ListBoxVia->setCurrentItem(items.first());
            items.first()->setSelected(true);
            v->accept();
        } else if (auto *m = qobject_cast<TFormMensaje1 *>(&d)) {
            EXPECT_EQ(m->MemoMsg->toPlainText(), "uno\ndos");
        }
    });
    EXPECT_EQ(SeleccionaFecha(QDate(2024, 1, 1)), QDate(2024, 2, 29));
    EXPECT_EQ(SeleccionaTipoVia(), "PA"); // the picker's own list: "Plaza" is PA
    MuestraMensajeLista("Avisos", {"uno", "dos"});
    EXPECT_EQ(vistos, (QStringList{"TFormCalendarioFecha", "TFormVia", "TFormMensaje1"}));
}

// A modal record window is driven the same way: a new insurer typed and saved.
TEST_P(ModalTest, FichaModalConducida)
{
    test::permisos(kPermisoTotal, {16});
    conduce([](QDialog &d) {
        auto *f = d.findChild<TFormCompania *>();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Compañía (Nueva)");
        f->Mas->FieldByName("Compania").SetAsString("Conducida");
        EXPECT_TRUE(f->Guardar());
        f->Cerrar();
    });
    EXPECT_EQ(NuevaCompaniaModal(), 1);
    EXPECT_EQ(LeeTexto("Compania", "Codigo", 1, "Compania"), "Conducida");
}

TRAMONTA_APP_TEST_SUITE(ModalTest);

} // namespace
} // namespace test
