// The claim list: the sixteen modes, the opposing parties' not-found behaviour, saved claim
// filters on the claims shown, and the saved-filter window.

#include "claims/FormSiniestroLista.h"
#include "claims/DatosInformeSiniestros.h"
#include "claims/FormSinFiltro.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FormSiniestroListaTest : public test::InformeSiniestrosTest
{
protected:
    void SetUp() override
    {
        InformeSiniestrosTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        siniestro({.codigo = 1,
                   .sinCia = "SC-100",
                   .matRef = "1234-BCD",
                   .riesgo = "Turismo rojo",
                   .direccion = "Calle Mayor 5"});
        siniestro({.codigo = 2,
                   .poliza = polD,
                   .sit = "C",
                   .sinCia = "HX-9",
                   .riesgo = "Vivienda",
                   .direccion = "Plaza Nueva",
                   .fecSin = QDate(2024, 4, 9),
                   .fecAlta = QDate(2024, 4, 10),
                   .fecBaja = QDate(2024, 5, 1)});
        siniestro({.codigo = 3, .sinCia = "125X", .matRef = "5555-KLM"});
        siniestro({.codigo = 125, .sinCia = "ABC"});
        d->inserta("SinCon", {{"Siniestro", 1},
                              {"Conductor", "O'BRIEN, PAT"},
                              {"MatRef", "9999-XYZ"},
                              {"Compania", cia2}});
        d->inserta("SinCon", {{"Siniestro", 2}, {"Conductor", "LUNA, RAQUEL"}});
        lista = std::make_unique<TFormVenLista>(DeclaracionSiniestroLista());
        lista->show();
        test::espera();
    }
    void TearDown() override
    {
        lista.reset();
        InformeSiniestrosTest::TearDown();
    }
    // The claims listed (the claim of each opposing party in those modes).
    QList<int> listados() const
    {
        QList<int> l;
        db::Dataset &ds = lista->datos();
        if (!ds.Active())
            return l;
        const QString campo = lista->VistaSecundaria() ? "Siniestro" : "Codigo";
        for (ds.First(); !ds.Eof(); ds.Next())
            l << ds.FieldByName(campo).AsInteger();
        std::sort(l.begin(), l.end());
        return l;
    }
    bool busca(const QString &modo, const QString &texto)
    {
        lista->CambiaModo(modo);
        lista->EditBus->setText(texto);
        return lista->Busca();
    }
    // A saved filter of these conditions, chosen in the filter window and applied.
    bool filtra(const QList<CondicionFiltro> &condiciones)
    {
        const int codigo = ++m_filtros;
        d->inserta("SinFil", {{"Codigo", codigo},
                              {"Nombre", QString("F%1").arg(codigo)},
                              {"Fecha", QDate(2024, 1, 1)}});
        for (const CondicionFiltro &c : condiciones)
            d->inserta(
                "SinFilDe",
                {{"Filtro", codigo}, {"Op", c.op}, {"Cmp", c.cmp}, {"Cnd", c.cnd}, {"Crt", c.crt}});
        modales.push_back([codigo](QDialog &dl) {
            auto &f = dynamic_cast<TFormFiltroGuardado &>(dl);
            EXPECT_EQ(f.windowTitle(), "Filtro Siniestros");
            f.MuestraFiltro(codigo);
            f.Filtrar();
        });
        lista->ActivarFiltro();
        return lista->FiltroActivo();
    }
    std::unique_ptr<TFormVenLista> lista;
    int m_filtros = 0;
};

TEST_P(FormSiniestroListaTest, ModosDeBusqueda)
{
    struct Caso
    {
        const char *modo, *texto;
        QList<int> esperados;
    };
    const Caso casos[] = {
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "125", {3, 125}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "sc", {1}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "5555", {3}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "0", {}},
        // The start of a number, with case and accents folded; a typed % is itself.
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "hx-", {2}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "ÁBc", {125}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "5555-k", {3}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "sc-1000", {}},
        {"Nº siniestro cía/Nº siniestro/Mat. Ref.", "%", {}},
        {"Nº póliza cía", "hog", {2}},
        {"Estado (Abierto o Cerrado)", "cerrado", {2}},
        {"Fecha apertura", "10/04/2024", {2}},
        {"Fecha cierre", "01/05/2024", {2}},
        {"Fecha siniestro", "09/04/2024", {2}},
        {"Riesgo", "rojo turismo", {1}},
        {"Dirección siniestro", "mayor", {1}},
        {"Tomador", "eva soto", {2}},
        // Accents and case folded on both sides, as the policy list compares.
        {"Tomador", "garcia", {1, 3, 125}},
        {"Tomador", "lópez garcía", {1, 3, 125}},
        {"Tomador", "MARTIN", {2}},
        {"Contrario / Conductor (Apellidos, nombre)", "o'bri", {1}},
        {"Contrario / Matrícula o referencia", "9999", {1}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " / " + c.texto);
        mensajes.clear();
        const bool hallado = busca(QString::fromUtf8(c.modo), QString::fromUtf8(c.texto));
        EXPECT_EQ(hallado, !c.esperados.isEmpty());
        if (hallado)
            EXPECT_EQ(listados(), c.esperados);
        else
            EXPECT_EQ(ultimo(), "No se han encontrado siniestros para el argumento especificado.");
    }
    // "(Todos)" lists every claim at once, without a criterion.
    lista->CambiaModo("(Todos)");
    EXPECT_FALSE(lista->EditBus->isVisibleTo(lista.get()));
    EXPECT_EQ(listados(), (QList<int>{1, 2, 3, 125}));
}

TEST_P(FormSiniestroListaTest, SinResultadoClaimsSeCierraYContrariosSeMuestranTodos)
{
    EXPECT_FALSE(busca("Riesgo", "barco"));
    EXPECT_FALSE(lista->datos().Active());
    EXPECT_FALSE(lista->ActionAbrir->isEnabled());

    EXPECT_FALSE(busca("Contrario / Matrícula o referencia", "ZZZ"));
    EXPECT_EQ(ultimo(), "No se han encontrado siniestros para el argumento especificado.");
    EXPECT_EQ(listados(), (QList<int>{1, 2}));
    EXPECT_TRUE(lista->ActionAbrir->isEnabled());
    // No saved filter or printing over opposing parties.
    EXPECT_FALSE(lista->ActionActivarFiltro->isVisible());
    EXPECT_FALSE(lista->ActionImprimir->isVisible());
    lista->CambiaModo("Riesgo");
    EXPECT_TRUE(lista->ActionActivarFiltro->isVisible());
    EXPECT_TRUE(lista->ActionImprimir->isVisible());

    // A date that is no date: the message, and the list as it was.
    mensajes.clear();
    EXPECT_FALSE(busca("Fecha apertura", "32/13/2024"));
    ASSERT_FALSE(mensajes.empty());
    EXPECT_FALSE(lista->datos().Active());
}

// "Nuevo" follows the user's right, not what the list shows: a broker with no claims yet
// creates the first one, before, after and without a search; without the right it is gone.
TEST_P(FormSiniestroListaTest, NuevoSegunElPermisoConOSinFilas)
{
    lista.reset();
    DApp->Base().exec("DELETE FROM SinCon");
    DApp->Base().exec("DELETE FROM Siniestr");
    for (const bool permitido : {true, false}) {
        SCOPED_TRACE(permitido ? "con permiso" : "sin permiso");
        test::permisos(permitido ? kPermisoTotal : 1, {14, 22, 35, 48, 53, 54, 59});
        TFormVenLista l(DeclaracionSiniestroLista());
        l.show();
        test::espera();
        EXPECT_EQ(l.ActionNuevo->isVisible() && l.ActionNuevo->isEnabled(), permitido);
        l.CambiaModo("Riesgo");
        l.EditBus->setText("nada");
        mensajes.clear();
        EXPECT_FALSE(l.Busca());
        EXPECT_EQ(l.ActionNuevo->isVisible() && l.ActionNuevo->isEnabled(), permitido);
        l.CambiaModo("(Todos)");
        EXPECT_EQ(l.ActionNuevo->isVisible() && l.ActionNuevo->isEnabled(), permitido);
    }
}

TEST_P(FormSiniestroListaTest, FiltroGuardadoSobreLosSiniestrosMostrados)
{
    siniestro({.codigo = 4, .sit = "C"});
    siniestro({.codigo = 5, .poliza = polD, .lesion = true});
    siniestro({.codigo = 6, .poliza = polD, .matRef = "O'1"});
    // And binds before Or: (Compañía = 3 And Estado = C) Or Lesiones = Si.
    const QList<CondicionFiltro> yo{
        {"", "Compañía", "=", "3"}, {"Y", "Estado", "=", "C"}, {"O", "Lesiones", "=", "Si"}};
    ASSERT_TRUE(filtra(yo));
    EXPECT_EQ(listados(), (QList<int>{4, 5}));

    // After a search the filter narrows its result; Enter on the same text keeps it.
    ASSERT_TRUE(busca("Estado (Abierto o Cerrado)", "C"));
    ASSERT_TRUE(filtra(yo));
    EXPECT_EQ(listados(), (QList<int>{4}));
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(listados(), (QList<int>{4}));
    // A changed mode drops it.
    lista->CambiaModo("(Todos)");
    EXPECT_EQ(listados().size(), 7);

    // A quote in a criterion is a value, and fields the Part's query lacked can be named.
    ASSERT_TRUE(
        filtra({{"", "Mat./Ref.", "=", "O'1"}, {"Y", "Sub/Agente", "=", QString::number(sub2)}}));
    EXPECT_EQ(listados(), (QList<int>{6}));

    // Nothing left: the message, and the claims of the search again.
    mensajes.clear();
    EXPECT_FALSE(filtra({{"", "Riesgo", "=", "Nada"}}));
    EXPECT_EQ(ultimo(), "No se han encontrado siniestros.");
    EXPECT_EQ(listados().size(), 7);
    EXPECT_FALSE(lista->FiltroActivo());

    // A criterion that does not suit its field is refused with a message.
    mensajes.clear();
    EXPECT_FALSE(filtra({{"", "F. Alta", ">=", "ayer"}}));
    ASSERT_FALSE(mensajes.empty());
}

// A claim created while the list shows none is there when the list comes back to the front.
TEST_P(FormSiniestroListaTest, SiniestroCreadoApareceAlVolver)
{
    DApp->Base().exec("DELETE FROM SinCon");
    DApp->Base().exec("DELETE FROM Siniestr");
    lista->CambiaModo("(Todos)");
    ASSERT_TRUE(lista->datos().Active());
    EXPECT_TRUE(listados().isEmpty());
    QWidget otra;
    otra.show();
    QApplication::setActiveWindow(&otra);
    test::espera();
    const int nuevo = DApp->CreaSiniestro(polD);
    ASSERT_GT(nuevo, 0);
    QApplication::setActiveWindow(lista.get());
    test::espera();
    EXPECT_EQ(listados(), QList<int>{nuevo});
    EXPECT_TRUE(lista->ActionAbrir->isEnabled());
}

TRAMONTA_APP_TEST_SUITE(FormSiniestroListaTest);

} // namespace
