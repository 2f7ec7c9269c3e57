// The claim window: its openers, the order of its save checks, closing and reopening, the
// postal look-ups, the policy warnings, the tabs and tasks, the delete guard and the plate
// search.

#include "FixtureSiniestros.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "claims/FormSiniestroPago.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBGrid.h"
#include "support/PaginasRejilla.h"
#include "ui/DespachoTablas.h"
#include "ui/ListaTareas.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormSiniestroTest : public test::SiniestrosFixture
{
};

TEST_P(FormSiniestroTest, UnaVentanaPorSiniestroConSuTituloYSusPestanas)
{
    const int s = siniestro(polA);
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->objectName(), QStringLiteral("FormSiniestroId%1").arg(s));
    EXPECT_EQ(f->windowTitle(),
              QStringLiteral("Siniestro Nº%1 - GARCÍA LÓPEZ, ANA - Póliza AUT-1").arg(s));
    QStringList pestanas;
    for (int i = 0; i < f->PageControlDet->count(); ++i)
        pestanas << f->PageControlDet->tabText(i);
    EXPECT_EQ(pestanas, (QStringList{"&1 Detalle", "&2 Peritación y servicio", "&3 Contrarios (0)",
                                     "&4 Pagos (0)", "&5 Archivex (0)", "&6 Comunicados (0)"}));
    // Nothing hangs on it: the row actions wait for rows.
    for (const char *n : {"ActionContrarioAbrir", "ActionContrarioEliminar", "ActionPagoAbrir",
                          "ActionPagoEliminar", "ActionTareaAbrir", "ActionTareaEliminar"})
        EXPECT_FALSE(f->findChild<ui::Action *>(QString::fromLatin1(n))->isEnabled()) << n;
    EXPECT_EQ(f->LabelMatRef->text(), QStringLiteral("Matrícula »"));
    EXPECT_FALSE(f->GroupConductor->isHidden());
    // A second request brings it forward; a missing claim opens nothing.
    AbreSiniestroVentana(s);
    espera();
    EXPECT_EQ(m_area->subWindowList().size(), 1);
    AbreSiniestroVentana(999);
    espera();
    EXPECT_EQ(m_area->subWindowList().size(), 1);
    EXPECT_EQ(ultimo(), "Siniestro no existe");
    EXPECT_EQ(AbreSiniestro(999), 999);
    // The quick search and the lookup fields open claims modally through their registries.
    EXPECT_TRUE(AbridorRegistroDe("Siniestro"));
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Linea, "SINIESTR"));
    EXPECT_TRUE(DespachoTablas::TieneSelector(MarcoLookup::Linea, "SinCla"));
}

// The payments' settlement actions are offered by the settlement rights: the insurer or
// provider one needs both the insurer settlements' and the sub-agent settlements' right.
TEST_P(FormSiniestroTest, LasLiquidacionesDeUnPagoSegunSusDerechos)
{
    const int s = siniestro(polA);
    struct Caso
    {
        std::vector<int> quitadas;
        bool companiaVisible, colaboradorVisible;
    };
    const Caso casos[] = {
        {{}, true, true},
        {{40}, false, true},
        {{41}, false, false},
        {{40, 41}, false, false},
    };
    for (const Caso &c : casos) {
        std::vector<int> areas;
        for (int a : {14, 22, 35, 40, 41, 48, 49, 59, 64, 67, 122})
            if (std::find(c.quitadas.begin(), c.quitadas.end(), a) == c.quitadas.end())
                areas.push_back(a);
        test::permisos(kPermisoTotal, areas);
        TFormSiniestro *f = abre(s);
        ASSERT_TRUE(f);
        auto *liqCia = f->findChild<ui::Action *>(QStringLiteral("ActionPagoLiqCompania"));
        auto *col = f->findChild<ui::Action *>(QStringLiteral("ActionPagoLiqSubagente"));
        ASSERT_TRUE(liqCia && col);
        const std::string quitadas = ::testing::PrintToString(c.quitadas);
        EXPECT_EQ(liqCia->isVisible(), c.companiaVisible) << quitadas;
        EXPECT_EQ(col->isVisible(), c.colaboradorVisible) << quitadas;
        m_area->closeAllSubWindows();
        espera();
        ASSERT_TRUE(m_area->subWindowList().isEmpty());
    }
}

// The opposing parties' grid shows each one's insurer on every page read, empty where the
// insurer is gone; a page costs no statement per row.
TEST_P(FormSiniestroTest, ContrariosConSuCompaniaEnCadaPagina)
{
    const int s = siniestro(polA);
    const QString nombre = d->lee("Compania", cia, "Compania").toString();
    const int n = 120;
    for (int i = 0; i < n; ++i)
        d->inserta("SinCon",
                   {{"Siniestro", s},
                    {"Tomador", QStringLiteral("Contrario %1").arg(i, 3, 10, QLatin1Char('0'))},
                    {"Compania", i % 3 == 0 ? 9990 : cia}}); // 9990: gone
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    {
        test::CuentaSentencias c(DApp->Base());
        f->PageControlDet->setCurrentWidget(f->TabSheetContrarios);
        ASSERT_TRUE(f->qCon->Active());
        ASSERT_EQ(test::LeeHastaElFinal(*f->DBGridCon), n);
        EXPECT_LT(c.total, 10) << "una sentencia por contrario";
    }
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(test::Celda(*f->DBGridCon, i, 3),
                  QStringLiteral("Contrario %1").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(test::Celda(*f->DBGridCon, i, 5), i % 3 == 0 ? QString() : nombre) << i;
    }
}

TEST_P(FormSiniestroTest, ComprobacionesAlGuardarEnSuOrden)
{
    const int s = siniestro(polA);
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    // Each row empties one more field: the message is always that of the first check.
    struct Caso
    {
        const char *campo;
        QVariant vacio;
        const char *mensaje;
    };
    const Caso casos[] = {{"Des", QVariant(), "Falta introducir Descripción siniestro."},
                          {"Poblacion", 0, "Falta introducir Población."},
                          {"Provincia", 0, "Falta introducir Provincia."},
                          {"IDPais", 0, "Falta introducir País."},
                          {"Postal", QVariant(), "Falta introducir Código postal."},
                          {"Direccion", QVariant(), "Falta introducir Dirección."},
                          {"Clave", 0, "Falta indicar Clave siniestro."},
                          {"SubAgente", 0, "Falta introducir Subagente."},
                          {"MatRef", QVariant(), "Falta introducir Matrícula."},
                          {"Riesgo", QVariant(), "Falta introducir Riesgo asegurado."},
                          {"Tomador", 0, "Falta indicar Tomador."},
                          {"Ramo", 0, "Falta indicar Producto."}};
    f->Mas->Edit();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        // The product change also takes the kind: set it under the window's reaction.
        f->Mas->FieldByName(c.campo).SetValue(c.vacio);
        mensajes.clear();
        EXPECT_FALSE(f->Guardar());
        EXPECT_EQ(ultimo(), QString::fromUtf8(c.mensaje));
        EXPECT_TRUE(f->Mas->Editing());
    }
    f->Mas->Cancel();
    // Other lines need no plate.
    const int sd = siniestro(polD);
    TFormSiniestro *g = abre(sd);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->LabelMatRef->text(), QStringLiteral("Referencia »"));
    EXPECT_TRUE(g->GroupConductor->isHidden());
    g->Mas->Edit();
    g->Mas->FieldByName("SinCia").SetAsString("S-1");
    EXPECT_TRUE(g->Guardar());
    EXPECT_EQ(lee("Siniestr", sd, "SinCia").toString(), "S-1");
}

TEST_P(FormSiniestroTest, CerrarYReabrir)
{
    const int s = siniestro(polA);
    DApp->Base().exec("UPDATE Siniestr SET FecAlta = :f WHERE Codigo = :s",
                      {{"f", QDate::currentDate().addDays(-10)}, {"s", s}});
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    f->Mas->FieldByName("Sit").SetAsString("C");
    EXPECT_EQ(f->Mas->FieldByName("FecBaja").AsDate(), QDate::currentDate());
    EXPECT_TRUE(f->DateFecBaja->isEnabled());
    // Emptied by hand, it is asked for; earlier than the opening, refused; the same day, kept.
    f->Mas->FieldByName("FecBaja").Clear();
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(ultimo(), "Siniestro Cerrado. Especifique Fecha de cierre.");
    f->Mas->FieldByName("FecBaja").SetAsDate(QDate::currentDate().addDays(-11));
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(ultimo(), "Fecha de cierre no puede ser menor que Fecha de apertura.");
    f->Mas->FieldByName("FecBaja").SetAsDate(QDate::currentDate().addDays(-10));
    EXPECT_TRUE(f->Guardar());
    EXPECT_EQ(lee("Siniestr", s, "Sit").toString(), "C");
    // A closed claim warns of nothing; reopened, its closing date goes.
    EXPECT_TRUE(f->AvisosPoliza().isEmpty());
    f->Mas->Edit();
    f->Mas->FieldByName("Sit").SetAsString("A");
    EXPECT_TRUE(f->Mas->FieldByName("FecBaja").IsNull());
    EXPECT_FALSE(f->DateFecBaja->isEnabled());
    EXPECT_TRUE(f->Guardar());
    EXPECT_TRUE(lee("Siniestr", s, "FecBaja").isNull());
}

TEST_P(FormSiniestroTest, CodigosPostalesDelLugarYDelConductor)
{
    const int s = siniestro(polA);
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    struct Caso
    {
        const char *postal;
        int pais, provincia, poblacion;
    };
    // Two characters do nothing; a code no town has is shortened until one begins so;
    // one that matches nothing clears the three.
    f->Mas->FieldByName("PobCond").SetAsInteger(7);
    f->Mas->FieldByName("PosCond").SetAsString("12");
    EXPECT_EQ(f->Mas->FieldByName("PobCond").AsInteger(), 7);
    for (const Caso &c : {Caso{"99131", 901, 901, 9012}, Caso{"99120", 901, 901, 9011},
                          Caso{"9_1%", 0, 0, 0}, Caso{"00000", 0, 0, 0}}) {
        SCOPED_TRACE(c.postal);
        f->Mas->FieldByName("PosCond").SetAsString(QString::fromLatin1(c.postal));
        EXPECT_EQ(f->Mas->FieldByName("IDPaisCond").AsInteger(), c.pais);
        EXPECT_EQ(f->Mas->FieldByName("PrvCond").AsInteger(), c.provincia);
        EXPECT_EQ(f->Mas->FieldByName("PobCond").AsInteger(), c.poblacion);
    }
    // The place of the loss is filled the same way.
    f->Mas->FieldByName("Postal").SetAsString("99130");
    EXPECT_EQ(f->Mas->FieldByName("Poblacion").AsInteger(), 9012);
    f->Mas->Cancel();
}

TEST_P(FormSiniestroTest, AvisosDeLaPoliza)
{
    const int s = siniestro(polA);
    DApp->Base().exec("UPDATE Poliza SET Sit = 'S' WHERE Codigo = :p", {{"p", polA}});
    d->recibo({.poliza = polA, .sitA = "P"});
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->AvisosPoliza(),
              (QStringList{"Póliza en situación de SUSPENDIDA", "Póliza con Recibo pendiente."}));
}

TEST_P(FormSiniestroTest, GuardaRecalculaLaAgendaYCuentaPestanas)
{
    const int s = siniestro(polD);
    auto &b = DApp->Base();
    const QDateTime manana(QDate::currentDate().addDays(1), QTime(9, 0));
    b.exec("INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, IDUsuario, IDUsuario1, Estado, "
           "IDEnlace, ID) VALUES (1, 'Llamar', :f, 2, 2, 'P', 3, :s)",
           {{"f", manana}, {"s", s}});
    d->inserta("SinCon", {{"Siniestro", s}, {"Tomador", "RUIZ, EVA"}});
    d->inserta("SinPag", {{"Siniestro", s},
                          {"Concepto", "Cristal"},
                          {"Importe", 50.0},
                          {"SitA", "L"},
                          {"SitS", "P"},
                          {"FecPago", QDate(2025, 3, 1)}});
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->PageControlDet->tabText(2), "&3 Contrarios (1)");
    EXPECT_EQ(f->PageControlDet->tabText(3), "&4 Pagos (1)");
    f->PageControlDet->setCurrentWidget(f->TabSheetPagos);
    ASSERT_TRUE(f->qPag->Active());
    EXPECT_EQ(f->qPag->FieldByName("EstadoProveedor").AsString(), "Liquidado");
    EXPECT_EQ(f->qPag->FieldByName("EstadoColaborador").AsString(), "Pendiente");
    EXPECT_TRUE(f->findChild<ui::Action *>("ActionPagoEliminar")->isEnabled());
    // Settled with the insurer: the tab refuses its deletion as the payment window does.
    f->PagoEliminar();
    EXPECT_EQ(ultimo(), "Pago liquidado a compañía, no puede ser eliminado.");
    // The task list shows the claim's tasks; another user's task is not deleted.
    ASSERT_TRUE(f->Tareas->Tabla->Active());
    EXPECT_EQ(f->Tareas->Tabla->RecordCount(), 1);
    EXPECT_FALSE(f->Tareas->Elimina());
    EXPECT_TRUE(ultimo().startsWith("La tarea 'Llamar' es propiedad del usuario '"));
    EXPECT_EQ(DApp->CuentaRegistros("tblTarea", "IDTarea", 1), 1);
    // A save puts the next task's start in the claim.
    // It also keeps the driver's full name, as lists and the printed card show it.
    f->Mas->Edit();
    f->Mas->FieldByName("Obs").SetAsString("Nota");
    f->Mas->FieldByName("NomCond").SetAsString("Eva");
    f->Mas->FieldByName("ApeCond").SetAsString("Ruiz Gil");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(lee("Siniestr", s, "FechaHoraAgenda").toDateTime(), manana);
    EXPECT_EQ(lee("Siniestr", s, "Conductor").toString(), "Ruiz Gil, Eva");
}

TEST_P(FormSiniestroTest, EliminarConRegistrosRelacionados)
{
    struct Caso
    {
        const char *nombre;
        std::function<void(int)> relaciona;
        const char *lineas;
    };
    const Caso casos[] = {
        {"pagos y contrarios",
         [this](int s) {
             d->inserta("SinPag", {{"Siniestro", s}, {"Concepto", "x"}});
             d->inserta("SinCon", {{"Siniestro", s}, {"Tomador", "x"}});
         },
         "\r\t· Pagos.\r\t· Contrarios."},
        {"comunicados", [](int s) { test::comunicado(1, "Sin", s); },
         "\r\t· Registro de comunicados."},
        {"archivex", [](int s) { test::documento(1, 14, s, "Parte.pdf"); }, "\r\t· Archivex."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int s = siniestro(polA);
        c.relaciona(s);
        TFormSiniestro *f = abre(s);
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->Eliminar());
        EXPECT_EQ(ultimo(), QStringLiteral("Operación cancelada. El siniestro seleccionado está "
                                           "relacionado con registros en:\r") +
                                QString::fromUtf8(c.lineas) +
                                QStringLiteral("\r\rPara eliminar el registro seleccionado, "
                                               "tendrá que eliminar primero los registros "
                                               "relacionados."));
        m_area->closeAllSubWindows();
        espera();
    }
    // Tasks do not keep a claim: both questions, then it goes.
    const int s = siniestro(polA);
    DApp->Base().exec("INSERT INTO tblTarea (IDTarea, Tarea, IDUsuario, Estado, IDEnlace, ID) "
                      "VALUES (5, 'x', 1, 'P', 3, :s)",
                      {{"s", s}});
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    respuestas = {ui::Yes, ui::Yes};
    mensajes.clear();
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(textos(),
              (QStringList{"¿Eliminar siniestro?", "¿Está seguro?", "Siniestro eliminado."}));
    EXPECT_EQ(DApp->CuentaRegistros("Siniestr", "Codigo", s), 0);
}

TEST_P(FormSiniestroTest, SiniestrosDeLaPolizaYDeLaMatricula)
{
    // The plate is taken as typed: "x_y" finds itself, not "xzy".
    for (const char *m : {"x_y", "xzy", "x_y"}) {
        const int s = siniestro(polA);
        DApp->Base().exec("UPDATE Siniestr SET MatRef = :m, FecSin = :f WHERE Codigo = :s",
                          {{"m", QString::fromLatin1(m)}, {"f", QDate(2025, 1, 10 - s)}, {"s", s}});
    }
    DApp->Base().exec("UPDATE Siniestr SET Sit = 'C' WHERE Codigo = 3");
    TFormDlgPolLisSiniestro d("t", " WHERE mas.MatRef LIKE :v ESCAPE '!'", "x!_y");
    ASSERT_EQ(d.Filas().size(), 2);
    // Oldest loss first, with its state's name.
    EXPECT_EQ(d.Filas()[0].idSiniestro, 3);
    EXPECT_EQ(d.Filas()[0].estado, "Cerrado");
    EXPECT_EQ(d.Filas()[1].estado, "Abierto");
    EXPECT_EQ(d.Filas()[1].lugar, "Mayor 1 · 99120 Villa Alta (Comarca)");
    modales.push_back([](QDialog &dlg) {
        auto &l = static_cast<TFormDlgPolLisSiniestro &>(dlg);
        EXPECT_EQ(l.windowTitle(), "Siniestros de la matrícula x_y");
        EXPECT_EQ(l.Filas().size(), 2);
        dlg.reject();
    });
    MuestraSiniestrosMatricula("x_y");
    EXPECT_TRUE(modales.empty());
    // A policy without claims says so and shows nothing.
    mensajes.clear();
    MuestraSiniestrosPoliza(polD);
    EXPECT_EQ(textos(), QStringList{"Póliza no tiene ningún siniestro."});
}

// From a modal claim window a new payment opens in front of it, modal too, and not behind it
// in the MDI area; closing the payment leaves the claim in front again. The payments tab
// asks its own delete question and sends about its rows.
TEST_P(FormSiniestroTest, PagoNuevoDesdeElSiniestroModalSeAbreDelante)
{
    const int s = siniestro(polA);
    QWidget *delante = nullptr;
    int enArea = -1, pagoDe = 0;
    QWidget *despues = nullptr;
    modales.push_back([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormSiniestro *>();
        ASSERT_NE(f, nullptr);
        for (const char *a : {"ActionContrarioEnviar", "ActionPagoEnviar"})
            EXPECT_FALSE(f->findChild<QAction *>(a)->property("sinServicio").toBool()) << a;
        f->findChild<QAction *>("ActionPagoNuevo")->trigger();
        delante = QApplication::activeModalWidget();
        enArea = m_area->subWindowList().size();
        auto *pago = delante ? delante->findChild<TFormSiniestroPago *>() : nullptr;
        ASSERT_NE(pago, nullptr);
        EXPECT_TRUE(pago->isVisible());
        EXPECT_EQ(delante->parentWidget(), &dlg);
        pagoDe = pago->Mas->FieldByName("Siniestro").AsInteger();
        pago->Mas->Cancel();
        pago->Cerrar();
        espera();
        despues = QApplication::activeModalWidget();
    });
    AbreSiniestro(s);
    EXPECT_TRUE(modales.empty());
    EXPECT_EQ(enArea, 0);
    EXPECT_EQ(pagoDe, s);
    EXPECT_NE(despues, delante);

    // Deleting from the tab asks the tab's question; No keeps the payment.
    const qint64 p = d->inserta(
        "SinPag",
        {{"Siniestro", s}, {"FecPago", QDate(2024, 3, 1)}, {"Concepto", "Grúa"}, {"Importe", 50}});
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetPagos);
    f->Actualizar();
    espera();
    ASSERT_EQ(f->PagoSeleccionado(), int(p));
    respuestas = {ui::No};
    f->PagoEliminar();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "¿Eliminar pago?");
    EXPECT_EQ(lee("SinPag", int(p), "Concepto").toString(), "Grúa");
}

TRAMONTA_APP_TEST_SUITE(FormSiniestroTest);

} // namespace
