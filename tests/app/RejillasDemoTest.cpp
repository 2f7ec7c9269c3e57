// The grids bound to records of the windows a user opens from the menus, on the demo: whatever
// moves their rows (a click on another row, a new row dropped, the rows sorted again, a
// deletion), the highlighted row of each is its dataset's current record, the one its window
// shows and acts on.

#include "DemoDePrueba.h"
#include "core/DApp.h"
#include "core/FormUsuario.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ErrorReport.h"
#include "support/TecleoRejilla.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using test::espera;

class RejillasDemoTest : public test::InicioTest
{
protected:
    RejillasDemoTest() : InicioTest(true) {}
    void antesDeInicio() override
    {
        m_demo.emplace();
        m_demo->Conecta(GetParam(), m_app);
        if (HasFatalFailure())
            return;
        permisos(-1);
    }
    void SetUp() override
    {
        InicioTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        inicio->activateWindow();
        QApplication::setActiveWindow(inicio.get());
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        InicioTest::TearDown();
        m_demo.reset();
    }
    std::vector<int> areas() const override { return todasLasAreas(); }
    void ejecuta(const QString &sql) { DApp->Base().exec(sql); }

    std::optional<test::DemoDePrueba> m_demo;
};

// A grid bound to records, with two rows at least, that the user may use.
bool Recorrible(ui::DBGrid *g)
{
    db::Dataset *ds = g ? g->datasetModel()->dataset() : nullptr;
    return ds && ds->Active() && g->model()->rowCount() >= 2 && g->isEnabled();
}

// Shows the grid: each tab page holding it made current.
void Muestra(ui::DBGrid &g)
{
    for (QWidget *w = &g; w; w = w->parentWidget()) {
        auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *pestanas = pila ? qobject_cast<QTabWidget *>(pila->parentWidget()) : nullptr;
        if (pestanas && pestanas->indexOf(w) >= 0)
            pestanas->setCurrentWidget(w);
    }
    espera();
}

// What a row shows, cell by cell.
QStringList Fila(ui::DBGrid &g, int fila)
{
    QStringList t;
    for (int c = 0; c < g.model()->columnCount(); ++c)
        t << g.model()->index(fila, c).data().toString();
    return t;
}

// The window's button whose caption, without its accelerator, is texto; nullptr when none.
QAbstractButton *Boton(QWidget *ventana, const QString &texto)
{
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == texto)
            return b;
    return nullptr;
}

// Each grid of the window, moved as a user and its window move it; every step that leaves a
// grid's highlight off its current record is told in fallos.
void RecorreRejillas(QWidget *ventana, const QString &nombre, int &rejillas, QStringList &fallos,
                     std::deque<int> &respuestas)
{
    const auto comprueba = [&](ui::DBGrid &g, const QString &paso) {
        const testing::AssertionResult r = test::ResaltadaEsLaActual(g);
        if (!r)
            fallos << nombre + QStringLiteral(" › ") + g.objectName() + QStringLiteral(" › ") +
                          paso + QStringLiteral(": ") + QString::fromStdString(r.message());
    };
    // The details first: a window's own deletion may leave them with no rows to move.
    QList<QPointer<ui::DBGrid>> todas;
    for (ui::DBGrid *g : ventana->findChildren<ui::DBGrid *>())
        todas.prepend(g);
    for (const QPointer<ui::DBGrid> &vivo : todas) {
        ui::DBGrid *g = vivo.data();
        if (!Recorrible(g))
            continue;
        ++rejillas;
        db::Dataset &ds = *g->datasetModel()->dataset();
        Muestra(*g);
        // A click on the second row picks what it showed.
        const QStringList segunda = Fila(*g, 1);
        test::ClicEnFila(*g, 1);
        comprueba(*g, QStringLiteral("clic"));
        if (Fila(*g, g->currentIndex().row()) != segunda)
            fallos << nombre + QStringLiteral(": el clic no eligió la fila pulsada");

        // A new row above, dropped by a click below it (a question answered "No").
        if (ds.CanModify() && !ds.Editing() && g->dataSource()->Enabled() &&
            ui::guarded(nullptr, [&] {
                ds.First();
                ds.Insert();
            }) &&
            ds.State() == db::DatasetState::Insert) {
            const QStringList pulsada = Fila(*g, 2);
            respuestas = {ui::No};
            test::ClicEnFila(*g, 2);
            respuestas.clear();
            if (!vivo)
                return;
            if (ds.Editing())
                ds.Cancel();
            comprueba(*g, QStringLiteral("nueva descartada"));
            if (Fila(*g, g->currentIndex().row()) != pulsada)
                fallos << nombre + QStringLiteral(": tras la nueva descartada, otra fila");
        }

        // The rows sorted again under the current record, as a save that sorts does.
        if (auto *t = dynamic_cast<db::Table *>(&ds); t && !ds.Editing()) {
            const QString antes = t->IndexFieldNames();
            const auto &cols = g->datasetModel()->effectiveColumns();
            for (int c = int(cols.size()) - 1; c >= 0; --c) {
                db::Field *f = g->datasetModel()->columnField(c);
                if (!f || f->Calculated())
                    continue;
                if (ui::guarded(nullptr, [&] { t->SetIndexFieldNames(f->FieldName()); })) {
                    espera();
                    comprueba(*g, QStringLiteral("ordenada de nuevo"));
                    ui::guarded(nullptr, [&] { t->SetIndexFieldNames(antes); });
                    espera();
                    comprueba(*g, QStringLiteral("ordenada como antes"));
                }
                break;
            }
        }

        // The current row deleted by the window's own button, "Sí" to its question.
        if (QAbstractButton *eliminar = Boton(ventana, QStringLiteral("Elimin."))) {
            test::ClicEnFila(*g, 1);
            respuestas = {ui::Yes, ui::Ok, ui::Ok};
            eliminar->click();
            respuestas.clear();
            espera();
            if (!vivo)
                return;
            if (ds.Active() && !ds.IsEmpty())
                comprueba(*g, QStringLiteral("eliminada"));
        }
    }
}

// Over the demo, with a few rows of each list added: the batch lists, payments on account,
// advances, the day book, the entries, the settlements and the users window's rights.
TEST_P(RejillasDemoTest, LaFilaResaltadaEsElRegistroActual)
{
    const QDate hoy = QDate::currentDate();
    for (int i = 1; i <= 4; ++i) {
        const QString fecha = QStringLiteral("'%1'").arg(hoy.addDays(-i).toString(Qt::ISODate));
        ejecuta(QStringLiteral("INSERT INTO Correspo (Codigo, Fecha, Titulo, Sit) VALUES "
                               "(%1, %2, 'Corresp %1', 'P')")
                    .arg(900 + i)
                    .arg(fecha));
        ejecuta(QStringLiteral("INSERT INTO AviCob (Codigo, Fecha, Titulo, Sit) VALUES "
                               "(%1, %2, 'Aviso %1', 'P')")
                    .arg(900 + i)
                    .arg(fecha));
        ejecuta(QStringLiteral("INSERT INTO RecBan (Codigo, Fecha, Titulo, Sit) VALUES "
                               "(%1, %2, 'Remesa %1', 'P')")
                    .arg(900 + i)
                    .arg(fecha));
    }
    for (int i = 1; i <= 4; ++i) {
        const QString fecha = QStringLiteral("'%1'").arg(hoy.addDays(-i).toString(Qt::ISODate));
        ejecuta(QStringLiteral("INSERT INTO Entrega (Codigo, Fecha, Importe, Subagente, Concepto) "
                               "VALUES (%1, %2, %1, 0, 'Entrega %1')")
                    .arg(900 + i)
                    .arg(fecha));
        ejecuta(QStringLiteral("INSERT INTO Anticipo (Codigo, Fecha, Importe, Compania, "
                               "Concepto) VALUES (%1, %2, %1, 0, 'Anticipo %1')")
                    .arg(900 + i)
                    .arg(fecha));
        ejecuta(QStringLiteral("INSERT INTO dietario (Codigo, Fecha, Cuenta, Concepto, GI, "
                               "Importe) VALUES (%1, %2, 0, 'Apunte %1', 'G', %1)")
                    .arg(900 + i)
                    .arg(fecha));
    }
    int usuario = 0;
    {
        TFormUsuario u;
        u.CreaUsuario(QStringLiteral("Ana"));
        usuario = u.Usu->FieldByName(QStringLiteral("Codigo")).AsInteger();
    }
    ASSERT_GT(usuario, 0);
    const char *const acciones[] = {"ActionCorrespondencia", "ActionRemBanco", "ActionAviso",
                                    "ActionEntrega",         "ActionAnticipo", "ActionDietario",
                                    "ActionConAsiento",      "ActionLiqCompania",
                                    "ActionUsuario"};
    QStringList fallos, sinRejillas;
    for (const char *accion : acciones) {
        SCOPED_TRACE(accion);
        const QString nombre = QString::fromLatin1(accion);
        int rejillas = 0;
        // A modal window is gone through while it shows; a dialog opened meanwhile is closed.
        bool dentro = false;
        ui::setModalHook([&](QDialog &dlg) {
            if (dentro) {
                dlg.reject();
                return;
            }
            dentro = true;
            dlg.show();
            espera();
            RecorreRejillas(&dlg, nombre, rejillas, fallos, respuestas);
            dlg.reject();
            dentro = false;
        });
        if (nombre == QLatin1String("ActionUsuario")) {
            // On a user of its own: the Supervisor's rights are not given in the grid.
            AbreUsuarios(inicio.get(), usuario);
        } else {
            ui::Action *a = inicio->Accion(nombre);
            ASSERT_TRUE(a);
            a->trigger();
        }
        espera();
        dentro = true;
        for (QMdiSubWindow *s : subventanas())
            RecorreRejillas(s->widget(), nombre, rejillas, fallos, respuestas);
        if (rejillas == 0)
            sinRejillas << nombre;
        respuestas = {ui::No, ui::No, ui::No};
        for (QMdiSubWindow *s : subventanas())
            s->close();
        espera();
        respuestas.clear();
        ui::setModalHook(nullptr);
    }
    EXPECT_EQ(fallos, QStringList()) << fallos.join('\n').toStdString();
    EXPECT_EQ(sinRejillas, QStringList()) << sinRejillas.join(", ").toStdString();
}

} // namespace

TRAMONTA_APP_TEST_SUITE(RejillasDemoTest);
