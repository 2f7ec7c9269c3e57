// Pictures of a picker and of a record form built with the lookup frames, for a look.

#include "UiTest.h"
#include "support/VentanasTest.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "ui/FormLis.h"
#include "ui/FrameDBComboBoxHor.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Selecciona.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace test {
namespace {

// Unlike a suite that skips in SetUp, this one leaves the choice of dialect to the test body.
class CapturasLookupTest : public UiTest
{
protected:
    QString carpeta()
    {
        // The path is joined by the compiler, so TRAMONTA_BINARY_DIR has to be a string literal.
        // mkpath also succeeds when the folder is already there.
        const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(c);
        return c;
    }
};

TEST_P(CapturasLookupTest, SelectorYFichaConMarcos)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    sql("INSERT INTO Compania (Codigo, CodDgs, Compania, Cif, Estado) VALUES "
        "(1, 'C0001', 'Zurich Seguros', 'A12345678', 'A'), "
        "(2, 'C0072', 'Allianz Compañía de Seguros', 'A28007748', 'A'), "
        "(3, 'C0058', 'Mapfre España', 'A28141935', 'A'), "
        "(12, 'C0124', 'Generali España', 'A28007268', 'M')");
    // The rows hang together: policy 100 points to client 1234, company 3 and product 10, and
    // product 10 belongs to company 3. Each lookup on the record therefore has a row to find.
    sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (1, 'GARCÍA LÓPEZ, ANA'), "
        "(2, 'GARCÍA RUIZ, LUIS'), (1234, 'MARTÍNEZ SOLER, EVA')");
    sql("INSERT INTO Ramo (Codigo, Ramo, Compania, Tipo, Grupo, Estado) VALUES "
        "(10, 'Hogar Plus', 3, 'I', '0010', 'A')");
    sql("INSERT INTO Poliza (Codigo, Poliza, Tomador, Compania, Ramo, Sit) VALUES "
        "(100, 'HG-2024-0001', 1234, 3, 10, 'V')");

    bool grabado = false;
    conduce([&](QDialog &d) {
        auto &f = static_cast<TFormLis &>(d);
        // Typing "Ma" is meant to reach Mapfre España, code 3, which is the value
        // SeleccionaCompania must return once the list is accepted. The picture is taken before
        // accepting, with the search text still in place.
        escribe(f.EditBus, "Ma");
        grabado = f.grab().save(carpeta() + "/picker_companias.png");
        EXPECT_EQ(RotulosCortados(&f), QStringList{});
        f.BitBtnAceptar->click();
    });
    EXPECT_EQ(SeleccionaCompania(0), 3);
    EXPECT_TRUE(grabado);

    db::Table poliza(&DApp->Base(), "Poliza");
    poliza.Open();
    // Declared between the table and the window on purpose: destruction runs backwards, so the
    // frames go first, while their source and table still exist.
    db::DataSource fuente(&poliza);
    QWidget ficha;
    ficha.setWindowTitle("Póliza");
    auto *rejilla = new QGridLayout(&ficha);
    // With three clients seeded, a limit of 1 is exceeded. The variable is global, so it is put
    // back at the end.
    NumeroRegistroMax = 1; // the client field searches by typing
    auto *tomador = new TFrameDBEditLU(&ficha);
    tomador->Configura("Tomador", "Cliente", "Tomador", "Codigo", "Cliente", {"Cliente", "Codigo"},
                       &fuente, true, 0);
    auto *compania = new TFrameDBLookupComboBox(&ficha);
    compania->Configura(&fuente, "Compania", "Compania", "Compañía", "Codigo",
                        {"Compania", "Codigo", "Cif", "Estado"}, {"Compania", "Codigo", "Cif"});
    auto *producto = new TFrameDBLookupComboBox(&ficha);
    producto->Configura(&fuente, "Ramo", "Ramo", "Producto", "Codigo",
                        {"Ramo", "Grupo", "Estado", "Compania", "Codigo"}, {"Ramo", "Grupo"});
    auto *sit = new TFrameDBComboBoxHor(&ficha);
    // Entries are text=code; the seeded V corresponds to Vigente.
    sit->Configura(&fuente, "Sit", "Situación",
                   {"Propuesta=P", "Vigente=V", "Suspendida=S", "Anulada=A"});
    rejilla->addWidget(tomador, 0, 0, 1, 2);
    rejilla->addWidget(compania, 1, 0);
    rejilla->addWidget(producto, 1, 1);
    rejilla->addWidget(sit, 2, 0);
    ficha.resize(520, 170);
    ficha.show();
    EXPECT_TRUE(ficha.grab().save(carpeta() + "/ficha_marcos.png"));
    EXPECT_EQ(RotulosCortados(&ficha), QStringList{});
    // Failed EXPECT checks do not leave the function, so later tests get the limit back even then.
    NumeroRegistroMax = 1000;
}

TRAMONTA_APP_TEST_SUITE(CapturasLookupTest);

} // namespace
} // namespace test
