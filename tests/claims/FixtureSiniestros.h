/*
 * Stands up, before each test, a visible main window and the database rows a claim needs, and
 * takes the windows down afterwards. A test makes a claim with `siniestro`, opens it with `abre`
 * and then works on the window it gets back. Dialogs raised meanwhile go through the modal hook,
 * which hands each one to the next function waiting in `modales`; the messages shown are read back
 * through `ultimo` and `textos`. The helpers lean on codes and pointers that `SetUp` fills in, so
 * they are for use after it has run to its end.
 */
#pragma once
// The claim window tests' world: the posting fixture with a main window whose centre is an
// MDI area, every right on the claim areas, a motor and an other-lines product of one
// insurer, a policy of each, claim keys and a town of their own.

#include "accounting/core/DCnt.h"
#include "claims/FormSiniestro.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <deque>
#include <functional>

namespace test {

class SiniestrosFixture : public ContabilidadFixture
{
protected:
    static constexpr int kMediador = 900;

    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // A `return` in the base `SetUp` does not end this one, so a skip or a fatal failure is
        // checked here; `m_main` then stays null, which `TearDown` looks at.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Global value, kept so that `TearDown` can put it back for the tests that follow.
        m_mediador = CodigoMediador;
        CodigoMediador = kMediador;
        test::permisos(kPermisoTotal, {14, 22, 35, 40, 41, 48, 49, 59, 64, 67, 122});
        m_main = std::make_unique<QMainWindow>();
        m_area = new QMdiArea(m_main.get());
        m_main->setCentralWidget(m_area);
        m_main->resize(1400, 900);
        m_main->show();
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            // Taken off the queue before it runs, so a function that raises a second dialog finds
            // the next entry at the front and not itself.
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
        d = std::make_unique<DatosRecibos>();
        d->subagente({.codigo = kMediador, .nombre = "Oficina"});
        Compania(12, "Aseguradora Norte");
        cia = 12;
        ramoA = d->producto({.compania = cia, .nombre = "Autos", .tipo = "A"});
        ramoD = d->producto({.compania = cia, .nombre = "Hogar", .tipo = "D"});
        Subagente(5, "Luis Pérez");
        sub = 5;
        tomador = d->cliente("GARCÍA LÓPEZ, ANA");
        polA = d->poliza({.poliza = "AUT-1",
                          .compania = cia,
                          .ramo = ramoA,
                          .tomador = tomador,
                          .subAgente = sub});
        polD = d->poliza({.poliza = "HOG-1",
                          .compania = cia,
                          .ramo = ramoD,
                          .tomador = tomador,
                          .subAgente = sub});
        auto &b = DApp->Base();
        b.exec("INSERT INTO tblPais (IDPais, Pais) VALUES (901, 'Patria')");
        b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (901, 'Comarca', 901)");
        b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
               "VALUES (9011, 901, '99120', 'Villa Alta')");
        b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
               "VALUES (9012, 901, '99130', 'Villa Baja')");
        b.exec("INSERT INTO SinCla (Codigo, Tipo, Clave) VALUES (1, 'A', 'Colisión')");
        b.exec("INSERT INTO SinCla (Codigo, Tipo, Clave) VALUES (2, 'D', 'Agua')");
    }
    void TearDown() override
    {
        // The hook captures `this`, so it is removed first, and also when `SetUp` stopped early.
        ui::setModalHook(nullptr);
        if (m_main) {
            respuestas.clear();
            // Edits left open are cancelled so that the windows close with no record half changed.
            for (QMdiSubWindow *s : m_area->subWindowList())
                if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                    if (f->Mas->Active() && f->Mas->Editing())
                        f->Mas->Cancel();
            m_area->closeAllSubWindows();
            espera();
            m_main.reset();
            CodigoMediador = m_mediador;
        }
        ContabilidadFixture::TearDown();
    }

    // A claim of the policy with every field its save asks for.
    int siniestro(int poliza)
    {
        const int s = DApp->CreaSiniestro(poliza);
        // `polA` gives `MatRef` '1234-BCD' and key 1, of type A; another policy is taken as other
        // lines, with a null `MatRef` and key 2, of type D.
        const bool autos = poliza == polA;
        DApp->Base().exec(
            "UPDATE Siniestr SET Riesgo = 'Turismo', MatRef = :m, Clave = :k, "
            "Direccion = 'Mayor 1', Postal = '99120', IDPais = 901, "
            "Provincia = 901, Poblacion = 9011, Des = 'Golpe' WHERE Codigo = :s",
            {{"m", autos ? QVariant("1234-BCD") : QVariant()}, {"k", autos ? 1 : 2}, {"s", s}});
        return s;
    }
    // Null when no window is open or the last one is not a claim window. The MDI area keeps
    // ownership of the window.
    TFormSiniestro *abre(int codigo)
    {
        AbreSiniestroVentana(codigo);
        espera();
        auto l = m_area->subWindowList();
        return l.isEmpty() ? nullptr : dynamic_cast<TFormSiniestro *>(l.last()->widget());
    }
    template <class T> T *ultima() const
    {
        auto l = m_area->subWindowList();
        return l.isEmpty() ? nullptr : dynamic_cast<T *>(l.last()->widget());
    }
    QVariant lee(const char *tabla, int codigo, const char *c)
    {
        return d->lee(QString::fromLatin1(tabla), codigo, QString::fromLatin1(c));
    }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
    QStringList textos() const
    {
        QStringList l;
        for (const auto &m : mensajes)
            l << m.text;
        return l;
    }

    std::deque<std::function<void(QDialog &)>> modales;
    std::unique_ptr<DatosRecibos> d;
    std::unique_ptr<QMainWindow> m_main;
    // Child of `m_main`, which deletes it; not to be used once `m_main` is reset.
    QMdiArea *m_area = nullptr;
    int cia = 0, ramoA = 0, ramoD = 0, sub = 0, tomador = 0, polA = 0, polD = 0;
    int m_mediador = 0;
};

} // namespace test
