/*
 * Gives the agenda tests a known starting point and short ways to write and read tasks. SetUp
 * leaves user 1 as the current one; a test then adds rows with tarea(), works on a form, and
 * checks the stored result with valor() and the last message with ultimo(). Reading goes to the
 * database, so a form's unsaved changes don't count.
 */
#pragma once
// The agenda tests' data: three users (the third one blocked), a client and tasks written
// straight into the table.

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/ui/Modal.h"
#include "support/VentanasTest.h"

#include <QDateTime>

namespace test {

class AgendaFixture : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it must
        // be checked before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db::Database &b = DApp->Base();
        b.exec("DELETE FROM Usuario");
        for (auto [c, n, bloqueo] : {std::tuple{1, "ANA", false}, std::tuple{2, "LUIS", false},
                                     std::tuple{3, "MARTA", true}})
            b.exec("INSERT INTO Usuario (Codigo, Nombre, Bloqueo) VALUES (:c, :n, :b)",
                   {{"c", c}, {"n", QString::fromLatin1(n)}, {"b", bloqueo}});
        b.exec("INSERT INTO Cliente (Codigo, Cliente, Telefono1, Movil, Email) VALUES "
               "(7, 'García López, Ana', '912345678', '600111222', 'ana@example.com')");
        UsuarioActual = 1;
        NombreUsuario = QStringLiteral("ANA");
        test::permisos(kPermisoTotal, {15, 22, 35, 48, 59, 102, 152});
    }
    void TearDown() override
    {
        // Hooks may capture a test's locals by reference, so none may outlive it.
        ui::setModalHook(nullptr);
        AppTest::TearDown();
    }

    // By default a pending task of user 1 for himself, without alarm, client or link. Tests name
    // the fields in braces, which requires the order declared here.
    struct Tarea
    {
        int id = 0;
        QString texto = QStringLiteral("Llamar");
        QDateTime inicio;
        int propietario = 1, asignado = 1;
        QString estado = QStringLiteral("P");
        QDateTime aviso = {};
        int cliente = 0, enlace = 0, codigo = 0;
    };
    // The end is 30 minutes after the start, and the alarm's mark follows its time: no valid aviso
    // stores false and NULL.
    void tarea(const Tarea &t)
    {
        DApp->Base().exec(
            "INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, FechaHoraFin, Aviso, "
            "FechaHoraAviso, IDUsuario, IDUsuario1, Estado, IDEnlace, ID, IDCliente) VALUES "
            "(:i, :t, :s, :f, :a, :fa, :u, :u1, :e, :l, :id, :c)",
            {{"i", t.id},
             {"t", t.texto},
             {"s", t.inicio},
             {"f", t.inicio.addSecs(1800)},
             {"a", t.aviso.isValid()},
             {"fa", t.aviso.isValid() ? QVariant(t.aviso) : QVariant()},
             {"u", t.propietario},
             {"u1", t.asignado},
             {"e", t.estado},
             {"l", t.enlace},
             {"id", t.codigo},
             {"c", t.cliente}});
    }
    // The column name goes into the SQL text because a name can't be bound as a value.
    QVariant valor(int id, const char *campo)
    {
        return DApp->Base().scalar(
            QStringLiteral("SELECT %1 FROM tblTarea WHERE IDTarea = :i").arg(campo), {{"i", id}});
    }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
};

} // namespace test
