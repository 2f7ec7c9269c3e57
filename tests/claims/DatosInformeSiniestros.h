/*
 * Gives each test a small fixed portfolio: SetUp builds insurers, products, sub-agents, holders
 * and two policies, and keeps their codes in the fixture's fields. A test then describes a claim
 * in a SiniestroPrueba, naming just what matters to it, and siniestro() fills the gaps from the
 * policy and writes the row. Dialogs are answered by functions the test queues in modales before
 * the action that opens them.
 */
#pragma once
// The claim list and report tests' world: a main window with an MDI area, every right on the
// claim areas, two insurers, a motor and an other-lines product, two sub-agents, a holder
// with two policies and claims written straight into the claim table.

#include "core/DApp.h"
#include "core/Permisos.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <deque>
#include <functional>

namespace test {

struct SiniestroPrueba
{
    // 0 takes the number after the highest one used so far.
    int codigo = 0;
    int poliza = 0; // 0: the motor policy
    QString tipo;   // empty: the product's type
    QString sit = QStringLiteral("A");
    QString sinCia, matRef, riesgo = QStringLiteral("Turismo"), direccion;
    // An invalid fecBaja, the default, is stored as null.
    QDate fecSin = QDate(2024, 3, 1), fecAlta = QDate(2024, 3, 2), fecBaja;
    // 0 in compania, subAgente or clave means the policy's own value; proveedor is written as it
    // is, 0 included.
    int compania = 0, subAgente = 0, clave = 0, proveedor = 0;
    bool lesion = false;
};

class InformeSiniestrosTest : public MdiTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again here before the database is used.
        MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {14, 22, 35, 48, 53, 54, 59});
        // Each dialog uses up one queued function, in order; with the queue empty the hook does
        // nothing to it. Inside, d is the dialog and hides the fixture's d.
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            // Taken off the queue before it runs, so a dialog opened from within f gets the next
            // function and not f again.
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
        d = std::make_unique<DatosRecibos>();
        cia = d->compania({.codigo = 3, .nombre = "Aseguradora Norte"});
        cia2 = d->compania({.codigo = 4, .nombre = "Mutua Sur"});
        ramoA = d->producto({.compania = cia, .nombre = "Autos", .tipo = "A"});
        ramoD = d->producto({.compania = cia2, .nombre = "Hogar", .tipo = "D"});
        sub = d->subagente({.codigo = 5, .nombre = "Luis Pérez"});
        sub2 = d->subagente({.codigo = 6, .nombre = "Ana Ruiz"});
        tomador = d->cliente("GARCÍA LÓPEZ, JOSÉ");
        tomador2 = d->cliente("MARTÍN SOTO, EVA");
        polA = d->poliza({.poliza = "AUT-1",
                          .compania = cia,
                          .ramo = ramoA,
                          .tomador = tomador,
                          .subAgente = sub});
        polD = d->poliza({.poliza = "HOG-7",
                          .compania = cia2,
                          .ramo = ramoD,
                          .tomador = tomador2,
                          .subAgente = sub2});
        auto &b = DApp->Base();
        b.exec("INSERT INTO SinCla (Codigo, Tipo, Clave) VALUES (1, 'A', 'Colisión')");
        b.exec("INSERT INTO SinCla (Codigo, Tipo, Clave) VALUES (2, 'D', 'Agua')");
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer, so it goes before the base tears down and can't
        // outlive the object.
        ui::setModalHook(nullptr);
        MdiTest::TearDown();
    }

    // A claim of one of the two policies with the policy's parties unless given.
    int siniestro(const SiniestroPrueba &s)
    {
        const int poliza = s.poliza ? s.poliza : polA;
        // Any policy other than polA is treated as the other-lines one, taking cia2, ramoD, sub2
        // and tomador2.
        const bool autos = poliza == polA;
        const int codigo = s.codigo ? s.codigo : ++m_ultimo;
        // Keeps later automatic numbers clear of given ones: after a claim given as 10 the next is
        // 11, and a given 3 after that doesn't move the count back.
        m_ultimo = std::max(m_ultimo, codigo);
        d->inserta(QStringLiteral("Siniestr"),
                   {{"Codigo", codigo},
                    {"Tipo", s.tipo.isEmpty() ? QString(autos ? "A" : "D") : s.tipo},
                    {"Compania", s.compania ? s.compania : (autos ? cia : cia2)},
                    {"SubAgente", s.subAgente ? s.subAgente : (autos ? sub : sub2)},
                    {"Poliza", poliza},
                    {"Ramo", autos ? ramoA : ramoD},
                    {"Tomador", autos ? tomador : tomador2},
                    {"MatRef", s.matRef},
                    {"Riesgo", s.riesgo},
                    {"Direccion", s.direccion},
                    {"FecSin", s.fecSin},
                    {"FecAlta", s.fecAlta},
                    {"FecBaja", s.fecBaja.isValid() ? QVariant(s.fecBaja) : QVariant()},
                    {"SinCia", s.sinCia},
                    {"Clave", s.clave ? s.clave : (autos ? 1 : 2)},
                    {"Lesion", s.lesion ? 1 : 0},
                    {"Proveedor", s.proveedor},
                    {"Sit", s.sit}});
        return codigo;
    }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }

    // Run front to back, so push them in the order the dialogs will open.
    std::deque<std::function<void(QDialog &)>> modales;
    // Null until SetUp has passed the base's checks; siniestro() needs it.
    std::unique_ptr<DatosRecibos> d;
    int cia = 0, cia2 = 0, ramoA = 0, ramoD = 0, sub = 0, sub2 = 0, tomador = 0, tomador2 = 0;
    int polA = 0, polD = 0;
    int m_ultimo = 0;
};

} // namespace test
