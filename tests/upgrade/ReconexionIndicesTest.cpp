// "Regenerar índices" cut by a stop of the PostgreSQL server: the window says that the run
// stopped and how far it got, and one box says why.
#include "BaseEnIni.h"
#include "EstadoBarras.h"
#include "support/AppTest.h"
#include "support/ServidorPostgres.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/ui/ErrorReport.h"
#include "upgrade/FormAppIndice.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

class ReconexionIndicesTest : public test::ConServidorPropio<test::AppTest>
{
protected:
};

TEST_P(ReconexionIndicesTest, LaVentanaDeUnaRegeneracionCortadaDiceQueSeDetuvo)
{
    const db::Location loc = DApp->Base().location();
    ApuntaIniABase(ArchivoConfiguracion(), loc);
    TFormAppIndice f;
    // The server stops when the counter reaches 32 tables.
    bool detenido = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (detenido || !f.LabelNumInd->text().startsWith(QStringLiteral("32/")))
            return;
        detenido = true;
        ASSERT_TRUE(servidor().detiene());
    });
    vigia.start();
    // As its callers do: the program's own session closed, the rebuild holds the data.
    DApp->Base().close();
    f.BitBtnIndClick();
    vigia.stop();
    ASSERT_TRUE(detenido);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("¿Regenerar índices de ficheros?"));
    EXPECT_TRUE(mensajes[1].text.startsWith(QStringLiteral("Se ha perdido la conexión")))
        << mensajes[1].text.toStdString();

    EXPECT_EQ(f.LabelInd->text(), QStringLiteral("Proceso interrumpido."));
    EXPECT_FALSE(f.LabelNumInd->text().contains(QStringLiteral("32/")));
    // The server stopped once "Generales" had ended: that section reads as ended, the one that
    // was running as cut, the rest as not started.
    EXPECT_EQ(EstadoBarras(f),
              "terminada | Interrumpido | sin empezar | sin empezar | sin empezar | sin empezar");

    // With the server back the run goes to its end and the bars read as done again.
    ASSERT_TRUE(servidor().arranca());
    mensajes.clear();
    f.BitBtnIndClick();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, QStringLiteral("Proceso completado."));
    EXPECT_EQ(f.LabelNumInd->text(), QStringLiteral("95/95"));
    EXPECT_FALSE(f.MedGen->isTextVisible());
    EXPECT_EQ(f.MedGen->value(), f.MedGen->maximum());
    DApp->Base().open(loc);
}

INSTANTIATE_TEST_SUITE_P(Db, ReconexionIndicesTest, ::testing::Values(db::Dialect::PostgreSQL),
                         ::test::dialectName);

} // namespace
