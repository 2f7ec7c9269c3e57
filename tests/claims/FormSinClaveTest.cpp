// Claim keys: names unique within a kind (case and accents aside), the delete guard, and the
// pick list with its filter.

#include "claims/FormSinClave.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "support/VentanasTest.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLis.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Starts from three keys: 1 'Colisión' and 2 'Robo' of type A, and 3 'Incendio' of type D. The
// codes and counts the tests expect follow from these.
class FormSinClaveTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped())
            return;
        test::permisos(kPermisoTotal, {14, 48});
        for (auto [c, t, n] : {std::tuple{1, "A", "Colisión"}, std::tuple{2, "A", "Robo"},
                               std::tuple{3, "D", "Incendio"}})
            DApp->Base().exec(
                "INSERT INTO SinCla (Codigo, Tipo, Clave) VALUES (:c, :t, :n)",
                {{"c", c}, {"t", QString::fromLatin1(t)}, {"n", QString::fromUtf8(n)}});
    }
    // Saves a key as the window would; the message of a refusal is the last one shown.
    bool guarda(TFormSinClave &f, const QString &nombre, const QString &tipo, int codigo = 0)
    {
        // Code 0 asks for a new key. Another code has to exist: a failed `Locate` is reported but
        // does not stop the helper, which would then edit whatever row is current.
        if (codigo == 0)
            f.Mas->Insert();
        else {
            EXPECT_TRUE(f.Mas->Locate("Codigo", codigo));
            f.Mas->Edit();
        }
        f.Mas->FieldByName("Clave").SetAsString(nombre);
        f.Mas->FieldByName("Tipo").SetAsString(tipo);
        const bool ok = f.Guardar();
        // Leaves edit mode after a refusal, so the next call can insert or locate again.
        if (!ok)
            f.Mas->Cancel();
        return ok;
    }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
};

TEST_P(FormSinClaveTest, DuplicadoPorTipoSinMayusculasNiAcentos)
{
    TFormSinClave f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *nombre, *tipo;
        bool ok;
    };
    // The cases build on each other. 'Colisión' of D is accepted because the seeded one is of A,
    // and 'Incendio' of A because the seeded one is of D; 'o'brien' is refused against the
    // 'O'Brien' saved just before. The three accepted names become keys 4, 5 and 6, hence the
    // maximum checked below.
    for (const Caso &c :
         {Caso{"COLISION", "A", false}, Caso{"colisión", "A", false}, Caso{"Colisión", "D", true},
          Caso{"Incendio", "A", true}, Caso{"O'Brien", "A", true}, Caso{"o'brien", "A", false}}) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(guarda(f, QString::fromUtf8(c.nombre), QString::fromLatin1(c.tipo)), c.ok);
        if (!c.ok)
            EXPECT_EQ(ultimo(), QStringLiteral("Ya existe la clave de siniestro <%1> para el tipo "
                                               "<%2>.")
                                    .arg(QString::fromUtf8(c.nombre),
                                         TFormSinClave::NombreTipo(QString::fromLatin1(c.tipo))));
    }
    // A key renamed to its own name, in other letters, is itself.
    EXPECT_TRUE(guarda(f, "ROBO", "A", 2));
    // A new key is numbered after the last one; an empty name is refused.
    EXPECT_EQ(DApp->Base().scalar("SELECT MAX(Codigo) FROM SinCla").toInt(), 6);
    EXPECT_FALSE(guarda(f, "", "A"));
    EXPECT_EQ(ultimo(), "Falta indicar Clave siniestro.");
}

TEST_P(FormSinClaveTest, ClaveUsadaNoSeElimina)
{
    // Key 2 is in use by this claim and key 1 is not, which gives one refusal and one deletion.
    DApp->Base().exec("INSERT INTO Siniestr (Codigo, Clave, Sit) VALUES (1, 2, 'A')");
    TFormSinClave f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", 2));
    EXPECT_FALSE(f.Eliminar());
    EXPECT_EQ(ultimo(), "Operación cancelada. La clave de siniestro seleccionada está relacionada "
                        "con registros en:\r\r\t· Siniestros.\r\rPara eliminar el registro "
                        "seleccionado, tendrá que eliminar primero los registros relacionados.");
    ASSERT_TRUE(f.Mas->Locate("Codigo", 1));
    // Answers the confirmation question, so it has to be queued before `Eliminar` runs.
    respuestas = {ui::Yes};
    EXPECT_TRUE(f.Eliminar());
    EXPECT_EQ(DApp->CuentaRegistros("SinCla", "Codigo", 1), 0);
}

TEST_P(FormSinClaveTest, ListaDeEleccionFiltradaPorTipo)
{
    // The claim window's list holds only the keys of the claim's kind.
    test::alMostrarse<TFormLis>([](TFormLis &l) {
        EXPECT_EQ(l.windowTitle(), "Claves siniestro");
        EXPECT_EQ(l.tabla().RecordCount(), 1);
        EXPECT_EQ(l.tabla().FieldByName("Clave").AsString(), "Incendio");
        l.BitBtnAceptar->click();
    });
    DApp->Base().exec("INSERT INTO Siniestr (Codigo, Sit) VALUES (1, 'A')");
    db::Table sin(&DApp->Base(), "Siniestr");
    // Plays the claim window's dataset: the field is added before `Open` and computed as D, which
    // leaves key 3 alone of the three in the list.
    sin.AddCalcField({"ProductoTipo", db::FieldType::String, 1});
    sin.OnCalcFields = [](db::Dataset &ds) { ds.FieldByName("ProductoTipo").SetAsString("D"); };
    sin.Open();
    EXPECT_EQ(DespachoTablas::Selecciona(MarcoLookup::Linea, "SinCla", 0, Anfitrion(&sin)), 3);
    // Typed digits jump by number, letters by name.
    test::alMostrarse<TFormLis>([](TFormLis &l) {
        // No type filters this list: 'Robo' is of type A and 'Incendio' of type D, and both are
        // reached.
        l.EditBus->setText("2");
        EXPECT_EQ(l.tabla().FieldByName("Clave").AsString(), "Robo");
        l.EditBus->setText("In");
        EXPECT_EQ(l.tabla().FieldByName("Clave").AsString(), "Incendio");
        l.BitBtnCerrar->click();
    });
    // The list is closed without accepting, so the answer is 0 though the row under the cursor was
    // key 3.
    EXPECT_EQ(SeleccionaClaveSiniestro(0), 0);
}

TRAMONTA_APP_TEST_SUITE(FormSinClaveTest);

} // namespace
