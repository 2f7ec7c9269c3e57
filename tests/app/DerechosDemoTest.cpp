// A user's rights by every route, on the demo: a user who may only open clients and policies
// stores nothing through a record's tabs, pickers, dialogs and task panel, and opens no window
// of another area from the quick-access bar; a user who may only open every area stores
// nothing through any action of any record window; every area a window tests is one the users
// window lists, and a user given it may use it.

#include "DemoDePrueba.h"
#include "clients/FormCliente.h"
#include "clients/FormClienteMandato.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/BarraNavegacion.h"
#include "core/DApp.h"
#include "core/FormUsuario.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "policies/FormPoliza.h"
#include "policies/FormPolizaLista.h"
#include "support/VentanasTest.h"
#include "ui/FormLis.h"
#include "ui/FormRegistro.h"
#include "ui/FormVenLista.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

using test::espera;

const QString kNoAutorizado = QStringLiteral("No autorizado a realizar esta operación");

// Every area the program may test.
std::vector<int> todas()
{
    std::vector<int> a;
    for (int i = 1; i <= kAreasPermiso; ++i)
        a.push_back(i);
    return a;
}

class DerechosDemoTest : public test::DemoVentanasTest
{
protected:
    // The user's rights: "Abrir" alone on clients and on proposals and policies.
    virtual std::vector<int> areasAbiertas() const { return {15, 22}; }

    void permisosDemo() override { test::permisos(1, areasAbiertas()); }
    void SetUp() override
    {
        DemoVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every question is answered "Sí": a save asked for is a save tried.
        ui::setAnswerHook([this](const ui::MessageRequest &m) {
            mensajes.push_back(m);
            return (m.buttons & ui::Yes) ? int(ui::Yes) : int(ui::Ok);
        });
        // The data statements that write, with the route that ran them.
        DApp->Base().setTrace([this](const QString &sql, const db::Params &) {
            static const QRegularExpression escribe(
                QStringLiteral("^\\s*(INSERT|UPDATE|DELETE)\\b"),
                QRegularExpression::CaseInsensitiveOption);
            if (escribe.match(sql).hasMatch())
                escrituras << ruta + QStringLiteral(": ") + sql.simplified().left(120);
        });
    }
    void TearDown() override
    {
        if (DApp)
            DApp->Base().setTrace(nullptr);
        ui::setAnswerHook(nullptr);
        DemoVentanasTest::TearDown();
    }
    std::vector<int> areas() const override { return areasAbiertas(); }

    // Closes every window as a user does, "Sí" to a save asked for.
    void cierraTodas()
    {
        for (QMdiSubWindow *s : subventanas())
            s->close();
        espera();
        DemoVentanasTest::cierraTodas();
    }
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : mensajes)
            t << m.text;
        return t;
    }

    QStringList escrituras;
    QString ruta;
};

// Picks in a picker a row other than the first and takes it with "Aceptar".
void EligeOtro(QDialog &dlg)
{
    auto *f = qobject_cast<TFormLis *>(&dlg);
    ASSERT_TRUE(f) << dlg.windowTitle().toStdString();
    f->tabla().Last();
    f->BitBtnAceptar->click();
}

// Each side door of a record, as a user with "Abrir" alone on clients and policies: refused,
// and nothing stored.
TEST_P(DerechosDemoTest, LasPuertasLateralesNoGuardanNada)
{
    const int poliza = codigo("SELECT Codigo FROM Poliza WHERE Poliza = 'AT-700101'");
    const int cliente = 7;
    ASSERT_GT(poliza, 0);
    ASSERT_GT(codigo("SELECT Count(*) FROM CliMan WHERE IDCliente = 7"), 0);
    const auto abrePoliza = [&]() -> TFormPoliza * {
        AbrePoliza(poliza);
        espera();
        return ultimaVentana<TFormPoliza>();
    };
    const auto abreCliente = [&]() -> TFormCliente * {
        AbreCliente(cliente);
        espera();
        return ultimaVentana<TFormCliente>();
    };
    // Changes the mandate the dialog shows, and "Aceptar".
    const auto cambiaMandato = [](QDialog &dlg) {
        auto *m = qobject_cast<TFormClienteMandato *>(&dlg);
        ASSERT_TRUE(m);
        QApplication::setActiveWindow(&dlg);
        test::Escribe(m->DBEditTitular, "Otro titular");
        QTest::mouseClick(m->DBCheckBoxCancelado, Qt::LeftButton);
        m->ButtonAceptar->click();
    };
    struct Puerta
    {
        const char *nombre;
        std::function<void()> recorre;
    };
    const Puerta puertas[] = {
        {"Póliza › 3 Siniestros › Nuevo",
         [&] {
             TFormPoliza *f = abrePoliza();
             ASSERT_TRUE(f);
             f->PageControlDet->setCurrentWidget(f->TabSheetSiniestros);
             espera();
             f->findChild<QAction *>("ActionSiniestroNuevo")->trigger();
             espera();
         }},
        {"Póliza › 3 Siniestros › Ctrl+N",
         [&] {
             TFormPoliza *f = abrePoliza();
             ASSERT_TRUE(f);
             f->PageControlDet->setCurrentWidget(f->TabSheetSiniestros);
             espera();
             QApplication::setActiveWindow(f->window());
             f->DBGridSin->setFocus();
             QTest::keyClick(f->DBGridSin, Qt::Key_N, Qt::ControlModifier);
             espera();
         }},
        {"Póliza › … Subagente › Búsqueda extendida › Aceptar, Cerrar › Sí",
         [&] {
             TFormPoliza *f = abrePoliza();
             ASSERT_TRUE(f);
             modales.push_back(EligeOtro);
             ui::Action *buscar = nullptr;
             if (auto *m = f->findChild<TFrameDBEditLU *>("FrameSubAgente"))
                 buscar = m->ActionBuscar;
             else if (auto *l = f->findChild<TFrameDBLookupComboBox *>("FrameSubAgente"))
                 buscar = l->ActionBuscar;
             ASSERT_TRUE(buscar);
             buscar->trigger();
             espera();
             EXPECT_FALSE(vistos.isEmpty()) << "sin búsqueda extendida";
             f->findChild<QAction *>("ActionCerrar")->trigger();
             espera();
         }},
        {"Cliente › 2 Mandatos bancarios › Abrir",
         [&] {
             TFormCliente *f = abreCliente();
             ASSERT_TRUE(f);
             f->PageControlDet->setCurrentWidget(f->TabSheetMandatos);
             espera();
             modales.push_back(cambiaMandato);
             f->findChild<QAction *>("ActionMandatoAbrir")->trigger();
             espera();
         }},
        {"Cliente › 2 Mandatos bancarios › doble clic",
         [&] {
             TFormCliente *f = abreCliente();
             ASSERT_TRUE(f);
             f->PageControlDet->setCurrentWidget(f->TabSheetMandatos);
             espera();
             modales.push_back(cambiaMandato);
             QWidget *vista = f->DBGridMan->viewport();
             const QRect celda = f->DBGridMan->visualRect(f->DBGridMan->model()->index(0, 1));
             QTest::mouseClick(vista, Qt::LeftButton, {}, celda.center());
             QTest::mouseDClick(vista, Qt::LeftButton, {}, celda.center());
             espera();
         }},
        {"Cliente › Tareas › Nueva",
         [&] {
             TFormCliente *f = abreCliente();
             ASSERT_TRUE(f);
             modales.push_back([](QDialog &dlg) {
                 if (auto *t = qobject_cast<TFormDlgTarea *>(&dlg)) {
                     t->Mas->FieldByName("Tarea").SetAsString("Llamar");
                     t->ButtonGuardar->click();
                 }
             });
             f->findChild<QAction *>("ActionTareaNueva")->trigger();
             espera();
         }},
    };
    for (const Puerta &p : puertas) {
        SCOPED_TRACE(p.nombre);
        escrituras.clear();
        mensajes.clear();
        vistos.clear();
        modales.clear();
        ruta = QString::fromUtf8(p.nombre);
        p.recorre();
        if (ruta.contains("Siniestros"))
            EXPECT_TRUE(textos().contains(kNoAutorizado)) << textos().join(" | ").toStdString();
        cierraTodas();
        modales.clear();
        EXPECT_EQ(escrituras, QStringList()) << escrituras.join("\n").toStdString();
    }
}

// The list's "Incluir en …" opens no correspondence picker without its right, by the tool
// bar's drop-down and by the grid's menu alike; the quick-access bar's "Buscar cliente (F8)"
// opens no client management.
TEST_P(DerechosDemoTest, LasVentanasSinSuDerechoNoSeAbren)
{
    TFormVenLista *lista = AbrePolizaLista();
    ASSERT_TRUE(lista);
    lista->CambiaModo(0);
    lista->EditBus->setText("AT-700101");
    ASSERT_TRUE(lista->Busca());
    ASSERT_TRUE(lista->ActionIncluirCorrespondencia);
    vistos.clear();
    escrituras.clear();
    lista->ActionIncluirCorrespondencia->trigger();
    lista->ActionIncluirTodosCorrespondencia->trigger();
    espera();
    EXPECT_EQ(vistos, QStringList());
    EXPECT_FALSE(lista->ActionIncluirCorrespondencia->isVisible());
    cierraTodas();

    QToolButton *buscar = nullptr;
    for (QToolButton *b : inicio->AdvNavBarMas->findChildren<QToolButton *>())
        if (b->defaultAction() &&
            b->defaultAction()->objectName() == "ActionClienteBuscarExtendido")
            buscar = b;
    ASSERT_TRUE(buscar);
    inicio->AdvNavBarMas->Expande();
    buscar->defaultAction()->trigger();
    if (buscar->isVisible() && buscar->isEnabled())
        QTest::mouseClick(buscar, Qt::LeftButton);
    espera();
    EXPECT_FALSE(ultimaVentana<TFormVenCliGestion>()) << "Gestión clientes abierta";
    // F8 and the quick client search reach it by the same opener.
    QTest::keyClick(inicio.get(), Qt::Key_F8);
    espera();
    EXPECT_FALSE(ultimaVentana<TFormVenCliGestion>()) << "Gestión clientes abierta con F8";
    EXPECT_EQ(escrituras, QStringList());
}

// A user who may only open every area: every action of every record window, with what its
// dialogs accept and "Sí" to every question, the window then closed with "Sí" to its save,
// stores nothing. Each write found names the window and the action that ran it.
class SoloAbrirDemoTest : public DerechosDemoTest
{
protected:
    std::vector<int> areasAbiertas() const override { return todas(); }
};

// Takes what a dialog offers: a picker's row other than the first, a record dialog's
// "Aceptar" (its save); anything else is closed.
void AceptaDialogo(QDialog &dlg)
{
    if (auto *f = qobject_cast<TFormLis *>(&dlg)) {
        f->tabla().Last();
        f->BitBtnAceptar->click();
        return;
    }
    for (QAbstractButton *b : dlg.findChildren<QAbstractButton *>()) {
        const QString t = b->text().remove('&');
        if (b->isVisible() && b->isEnabled() &&
            (t == "Aceptar" || t == "Acept." || t == "Guardar" || t == "Guardar y cerrar")) {
            b->click();
            break;
        }
    }
    if (dlg.isVisible())
        dlg.reject();
}

TEST_P(SoloAbrirDemoTest, NingunaAccionDeUnaVentanaGuardaSinSuDerecho)
{
    // Actions that only move, show or leave: no write can come of them.
    static const QStringList sinEscritura{"ActionCerrar", "ActionAyuda"};
    // The addresses the actions give the desktop (maps, help) are caught, not opened.
    test::Navegador navegador;
    QStringList probadas;
    for (const QString &e : VentanasRegistradas()) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        ASSERT_TRUE(a);
        QList<QPointer<QWidget>> ventanas;
        ui::setModalHook([&](QDialog &dlg) {
            vistos << dlg.windowTitle();
            AceptaDialogo(dlg);
        });
        ruta = e + " (abrir)";
        if (!a->abre)
            continue;
        a->abre(registroDemo(e));
        espera();
        for (QMdiSubWindow *s : subventanas())
            ventanas << s->widget();
        for (QWidget *v : ventanas) {
            if (!v)
                continue;
            const QString nombre = v->objectName();
            // Each tab shown once, so that its actions exist and follow its rows.
            for (QTabWidget *t : v->findChildren<QTabWidget *>())
                for (int i = 0; i < t->count(); ++i) {
                    t->setCurrentIndex(i);
                    espera();
                }
            QList<QPointer<QAction>> acciones;
            for (QAction *x : v->findChildren<QAction *>())
                if (!x->objectName().isEmpty() && !sinEscritura.contains(x->objectName()) &&
                    !x->menu())
                    acciones << x;
            for (const QPointer<QAction> &x : acciones) {
                if (!x || !v || !x->isEnabled() || !x->isVisible())
                    continue;
                ruta = nombre + " › " + x->objectName();
                probadas << ruta;
                x->trigger();
                espera();
            }
            ruta = nombre + " › Cerrar";
        }
        cierraTodas();
    }
    EXPECT_GT(probadas.size(), 100) << probadas.join("\n").toStdString();
    EXPECT_EQ(escrituras, QStringList()) << escrituras.join("\n").toStdString();
}

// Every area a window tests is one the users window lists, with a name and the operation
// asked; a user given "Activar todo" there may use it.
TEST_P(SoloAbrirDemoTest, CadaAreaProbadaSeListaYSePuedeDar)
{
    std::set<std::pair<int, int>> pedidas;
    ObservaPermisos([&](int area, int bit) {
        if (area > 0)
            pedidas.insert({area, bit});
    });
    for (const QString &e : VentanasRegistradas()) {
        const AbridoresRegistro *a = AbridoresDe(e);
        ui::setModalHook([](QDialog &dlg) { dlg.reject(); });
        if (a && a->abre)
            a->abre(0);
        espera();
        for (QMdiSubWindow *s : subventanas())
            for (QTabWidget *t : s->widget()->findChildren<QTabWidget *>())
                for (int i = 0; i < t->count(); ++i)
                    t->setCurrentIndex(i);
        espera();
        cierraTodas();
    }
    for (const TAccionDef &d : TablaAcciones())
        if (!d.grupo && d.modo != ModoApertura::Ninguno && d.modo != ModoApertura::Modal)
            if (ui::Action *x = inicio->Accion(QString::fromLatin1(d.nombre))) {
                x->trigger();
                espera();
                cierraTodas();
            }
    ObservaPermisos(nullptr);
    ASSERT_GT(pedidas.size(), 30u);
    QStringList faltan;
    for (const auto &[area, bit] : pedidas) {
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral("SELECT Acceso, P1, P2, P3, P4, P5, P6, Modulo FROM Acceso WHERE "
                           "Codigo = :c"),
            {{":c", area}});
        if (r.rows.empty()) {
            faltan << QStringLiteral("área %1 sin listar").arg(area);
            continue;
        }
        const int modulo = r.rows[0].value(7).toInt();
        if (modulo < 1 || modulo > 8)
            faltan << QStringLiteral("área %1 fuera de los módulos").arg(area);
        if (bit < 6 && r.rows[0].value(1 + bit).toString().trimmed().isEmpty())
            faltan << QStringLiteral("área %1 (%2) sin la operación %3")
                          .arg(area)
                          .arg(r.rows[0].value(0).toString())
                          .arg(bit);
    }
    EXPECT_EQ(faltan, QStringList()) << faltan.join("\n").toStdString();

    // A user made in the users window and given "Activar todo" there has each of them.
    int ana = 0;
    {
        TFormUsuario u;
        u.CreaUsuario("Ana");
        u.ActivarTodo();
        ana = u.Usu->FieldByName("Codigo").AsInteger();
    }
    ASSERT_GT(ana, 0);
    LimpiaPermisos();
    CargaPermisos(ana);
    QStringList negadas;
    for (const auto &[area, bit] : pedidas)
        if (bit < 6 && !TienePermiso(area, bit))
            negadas << QStringLiteral("%1/%2").arg(area).arg(bit);
    EXPECT_EQ(negadas, QStringList());
}

} // namespace

TRAMONTA_APP_TEST_SUITE(DerechosDemoTest);
TRAMONTA_APP_TEST_SUITE(SoloAbrirDemoTest);
