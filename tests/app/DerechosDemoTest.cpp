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
#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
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
// bar's drop-down and by the grid's menu alike; the quick-access bar's "Buscar cliente (F8)",
// F8 and the quick client search open no client management, and each says why.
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
    espera();
    ASSERT_TRUE(buscar->isVisible() && buscar->isEnabled());
    const auto rehusado = [&](const char *como) {
        espera();
        EXPECT_FALSE(ultimaVentana<TFormVenCliGestion>()) << "Gestión clientes abierta " << como;
        EXPECT_EQ(textos(), QStringList{kNoAutorizado}) << como;
        mensajes.clear();
    };
    mensajes.clear();
    QTest::mouseClick(buscar, Qt::LeftButton);
    rehusado("con Buscar cliente (F8)");
    // F8 and the quick client search reach it by the same opener. The main window has the
    // keyboard, as on a desktop.
    QApplication::setActiveWindow(inicio.get());
    QTest::keyClick(inicio.get(), Qt::Key_F8);
    rehusado("con F8");
    const QString nombre = DApp->Base().scalar("SELECT MIN(Cliente) FROM Cliente").toString();
    ASSERT_TRUE(inicio->AdvEditClienteBuscar->isEnabled());
    test::Escribe(inicio->AdvEditClienteBuscar, nombre);
    QTest::keyClick(inicio->AdvEditClienteBuscar, Qt::Key_Return);
    rehusado("con la búsqueda rápida");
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

// A box the user may not change keeps what is stored. As a user who may only open every area,
// in each lookup box of each record window on its demo record: a row other than the one shown
// taken from the open list with Return, or another row's name typed into a type-ahead box and
// the box left. The pick is refused (silently, or once with "No autorizado a realizar esta
// operación"); the box shows what it showed, its field holds what it held, nothing is written.
TEST_P(SoloAbrirDemoTest, UnaBusquedaSinDerechoMuestraSoloLoGuardado)
{
    // The page that holds w is shown, up to the window.
    const auto muestra = [](QWidget *w, QWidget *ventana) {
        for (QWidget *p = w; p && p != ventana; p = p->parentWidget())
            if (auto *pila = qobject_cast<QStackedWidget *>(p->parentWidget())) {
                if (auto *pestanas = qobject_cast<QTabWidget *>(pila->parentWidget()))
                    pestanas->setCurrentWidget(p);
                else
                    pila->setCurrentWidget(p);
            }
        espera();
    };
    // Opens the list, takes a row whose text differs from the one shown, with Return.
    const auto eligeOtra = [](QComboBox *c) {
        QApplication::setActiveWindow(c->window());
        c->setFocus();
        espera();
        c->showPopup();
        espera();
        int otra = -1;
        for (int i = 0; i < c->count() && otra < 0; ++i)
            if (!c->itemText(i).isEmpty() && c->itemText(i) != c->currentText())
                otra = i;
        if (otra < 0) {
            c->hidePopup();
            return false;
        }
        c->view()->setCurrentIndex(c->model()->index(otra, c->modelColumn()));
        QTest::keyClick(c->view(), Qt::Key_Return);
        espera();
        return true;
    };
    // Types the name of another row of the lookup's table into its type-ahead box and leaves
    // it; a list offered then is taken at its first row.
    const auto tecleaOtro = [](TFrameDBEditLU *lu) {
        const QStringList cols = lu->ColumnasTabla();
        db::Field *campo = lu->CampoDatos();
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> :v AND %1 IS NOT NULL AND %1 <> ''%4 "
                           "ORDER BY %3")
                .arg(cols.value(1), lu->Tabla(), cols.value(0),
                     lu->Filtro().isEmpty() ? QString() : " AND (" + lu->Filtro() + ")"),
            {{":v", campo ? campo->AsInteger() : 0}});
        if (r.rows.empty())
            return false;
        QApplication::setActiveWindow(lu->window());
        test::Escribe(lu->AdvEditMas, r.rows[0].value(0).toString());
        QTest::keyClick(lu->AdvEditMas, Qt::Key_Tab);
        espera();
        if (lu->AdvDBLookupComboBoxMas->view()->isVisible()) {
            QTest::keyClick(lu->AdvDBLookupComboBoxMas->view(), Qt::Key_Return);
            espera();
        }
        return true;
    };
    struct Caja
    {
        QString nombre;
        QPointer<QWidget> caja;
        std::function<QString()> texto; // what the box shows
        std::function<db::Field *()> campo;
        std::function<bool()> elige;
    };
    QStringList probadas, fallos;
    for (const QString &e : VentanasRegistradas()) {
        const AbridoresRegistro *a = AbridoresDe(e);
        const int registro = registroDemo(e);
        if (!a || !a->abre || registro == 0)
            continue;
        ui::setModalHook([&](QDialog &dlg) {
            vistos << dlg.windowTitle();
            dlg.reject();
        });
        a->abre(registro);
        espera();
        QPointer<TFormRegistro> f = ultimaVentana<TFormRegistro>();
        if (!f) {
            cierraTodas();
            continue;
        }
        // Each tab shown once, so that the boxes on it exist.
        for (QTabWidget *t : f->findChildren<QTabWidget *>())
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                espera();
            }
        std::vector<Caja> cajas;
        // A type-ahead box shows its edit; a drop-down one, its list.
        for (TFrameDBEditLU *lu : f->findChildren<TFrameDBEditLU *>())
            cajas.push_back({lu->objectName(), lu,
                             [lu] {
                                 return lu->AdvEditMas->isVisible()
                                            ? lu->AdvEditMas->text()
                                            : lu->AdvDBLookupComboBoxMas->currentText();
                             },
                             [lu] { return lu->CampoDatos(); },
                             [lu, &eligeOtra, &tecleaOtro] {
                                 return lu->AdvEditMas->isVisible()
                                            ? tecleaOtro(lu)
                                            : eligeOtra(lu->AdvDBLookupComboBoxMas);
                             }});
        for (TFrameDBLookupComboBox *l : f->findChildren<TFrameDBLookupComboBox *>())
            cajas.push_back({l->objectName(), l,
                             [l] { return l->AdvDBLookupComboBoxMas->currentText(); },
                             [l] { return l->CampoDatos(); },
                             [l, &eligeOtra] { return eligeOtra(l->AdvDBLookupComboBoxMas); }});
        for (TComboBusqueda *c : f->findChildren<TComboBusqueda *>())
            cajas.push_back({c->objectName(), c, [c] { return c->currentText(); },
                             [c] { return c->campoDatos(); },
                             [c, &eligeOtra] { return eligeOtra(c); }});
        for (const Caja &c : cajas) {
            if (!f || !c.caja)
                break;
            muestra(c.caja, f);
            db::Field *campo = c.campo();
            if (!c.caja->isVisible() || !c.caja->isEnabled() || !campo)
                continue;
            const QString caso = e + " › " + c.nombre + " (" + campo->FieldName() + ")";
            ruta = caso;
            const QString antes = c.texto();
            const QString guardado = campo->AsString();
            mensajes.clear();
            escrituras.clear();
            if (!c.elige())
                continue;
            probadas << caso;
            QStringList dichos = textos();
            if (!f || !c.caja) {
                fallos << caso + ": la ventana se cerró";
                break;
            }
            if (c.texto() != antes)
                fallos << caso + ": muestra «" + c.texto() + "» en vez de «" + antes + "»";
            if (c.campo() && c.campo()->AsString() != guardado)
                fallos << caso + ": el campo tiene " + c.campo()->AsString() + " en vez de " +
                              guardado;
            if (f->Mas->Editing())
                fallos << caso + ": el registro queda en edición";
            if (!(dichos.isEmpty() || dichos == QStringList{kNoAutorizado}))
                fallos << caso + ": dice " + dichos.join(" | ");
            if (!escrituras.isEmpty())
                fallos << escrituras;
        }
        cierraTodas();
    }
    EXPECT_GT(probadas.size(), 20) << probadas.join("\n").toStdString();
    EXPECT_EQ(fallos, QStringList()) << fallos.join("\n").toStdString();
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
