// Pictures of the claim windows and each of their tabs, for a look.

#include "FixtureSiniestros.h"

#include "claims/FormSinClave.h"
#include "claims/FormSiniestroContrario.h"
#include "claims/FormSiniestroPago.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using test::espera;

// Fills one claim with an opposing party, a payment and a task, then walks the claim window, a new
// payment, the opposing party's window and the list of keys, saving a PNG of each page on the way.
// The records go in before the windows open, so the pictures show filled fields. Besides leaving
// the pictures, it fails when one can't be saved or when test::RotulosCortados returns anything
// for the window.
class CapturasSiniestroTest : public test::SiniestrosFixture
{
};

TEST_P(CapturasSiniestroTest, VentanasDeSiniestros)
{
    // GTEST_SKIP returns from the test, so on the other dialects no folder is made and no row
    // inserted.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    // Pending layout and paint events run first, or the grab could show the page as it was before
    // the change. The checks are EXPECT, so one bad picture doesn't stop the rest.
    auto graba = [&](QWidget &w, const QString &nombre) {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(carpeta + "/" + nombre));
        EXPECT_TRUE(test::RotulosCortados(&w).isEmpty())
            << nombre.toStdString() << ": " << test::RotulosCortados(&w).join(", ").toStdString();
    };
    const int s = siniestro(polA);
    DApp->Base().exec("UPDATE Siniestr SET SinCia = 'SC-2025-0042', NomCond = 'Ana', "
                      "ApeCond = 'Gil Pérez', NifCond = '12345678Z', NacCond = '1980-05-06', "
                      "CarCond = '2000-01-02', Des = 'Colisión por alcance en semáforo', "
                      "Dano = 'Paragolpes trasero' WHERE Codigo = :s",
                      {{"s", s}});
    d->inserta("SinCon", {{"Siniestro", s},
                          {"Tomador", "RUIZ GIL, EVA"},
                          {"Poliza", "P-778"},
                          {"SinCia", "X-1"},
                          {"MatRef", "9876-KLM"},
                          {"Riesgo", "Furgoneta"},
                          {"Compania", cia}});
    d->inserta("SinPag", {{"Siniestro", s},
                          {"Concepto", "Grúa"},
                          {"Importe", 95.5},
                          {"FecPago", Fecha(3, 2)},
                          {"Recobrar", true},
                          {"SitA", "P"},
                          {"Abonar", false},
                          {"SitS", "N"},
                          {"Pagado", true}});
    DApp->Base().exec("INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, IDUsuario, "
                      "IDUsuario1, Estado, IDEnlace, ID) VALUES (1, 'Llamar al perito', "
                      ":f, 1, 1, 'P', 3, :s)",
                      {{"f", QDateTime(Fecha(3, 5), QTime(10, 30))}, {"s", s}});
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    m_area->activeSubWindow()->showMaximized();
    // Each page is made current before its grab; files count from 1, so page 0 is siniestro-1.png.
    for (int i = 0; i < f->PageControlDet->count(); ++i) {
        f->PageControlDet->setCurrentIndex(i);
        graba(*m_area->activeSubWindow(), QStringLiteral("siniestro-%1.png").arg(i + 1));
    }
    NuevoPagoSiniestro(s);
    espera();
    auto *p = ultima<TFormSiniestroPago>();
    ASSERT_TRUE(p);
    p->Mas->FieldByName("Concepto").SetAsString("Reparación");
    p->Mas->FieldByName("Recobrar").SetAsBoolean(true);
    graba(*m_area->activeSubWindow(), "pago.png");
    // Drops the unsaved payment once its picture is taken, so "Reparación" isn't left pending in
    // the dataset.
    p->Mas->Cancel();
    espera();
    TFormSiniestroContrario c;
    c.Prepara(true);
    ASSERT_TRUE(c.AbreClave(1));
    // This window is shown on its own, outside the MDI area, so it gets a fixed size instead of
    // being maximized.
    c.resize(1100, 760);
    c.show();
    for (int i = 0; i < c.PageControlDet->count(); ++i) {
        c.PageControlDet->setCurrentIndex(i);
        graba(c, QStringLiteral("contrario-%1.png").arg(i + 1));
    }
    c.hide();
    TFormSinClave k;
    k.Prepara(TFormMaestro::Modo::Lista);
    k.show();
    graba(k, "claves.png");
}

TRAMONTA_APP_TEST_SUITE(CapturasSiniestroTest);

} // namespace
