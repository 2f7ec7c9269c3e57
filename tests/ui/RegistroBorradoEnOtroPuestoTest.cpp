// Every record window, with two workstations on one PostgreSQL server: the second deletes the
// record the first has open. The first is told once that the record no longer exists and its
// window closes, whether it meets the deletion when it starts to type, at "Guardar" after a
// restart of the server (nothing of its own written back), at "Cancelar" of what it typed once
// its lock was freed, or at "Eliminar" (never told that it deleted the record).
// On SQLite and PostgreSQL, the second changes the record, or deletes it and makes a new one
// under the same number (once the supervisor freed the first's lock, or before the first
// typed): the first's typing, "Guardar" or "Eliminar" writes nothing; the changed record is
// shown as stored, the new one is told as the record gone. A save and a delete nobody else touched
// go through. The same holds for every route of the windows' tabs of rows (new, add, duplicate,
// change, delete, open, and the dialogs and windows they open) and for "Actualizar": over the new
// record nothing is written under either, over the changed one the route goes on over it as
// stored.
#include "claims/FormSiniestro.h"
#include "claims/FormSiniestroContrario.h"
#include "claims/FormSiniestroPago.h"
#include "clients/FormCliente.h"
#include "clients/FormClienteMandato.h"
#include "clients/FormPatrimonio.h"
#include "core/DApp.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "policies/FormPolGarModificar.h"
#include "policies/FormPoliza.h"
#include "policies/FormPolizaVinculo.h"
#include "receipts/FormRecibo.h"
#include "reference/FormColaborador.h"
#include "reference/FormCompania.h"
#include "reference/FormInspector.h"
#include "reference/FormPerito.h"
#include "reference/FormProducto.h"
#include "reference/FormProveedor.h"
#include "reference/FormTaller.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/ServidorPostgres.h"
#include "support/VentanasTest.h"
#include "ui/FormRegistro.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

using test::espera;

const QString kBorrado = QStringLiteral("El registro ya no existe: otro usuario lo ha borrado.");

// One record window: how a record of it is made (its key) and how the window opens on it,
// as an MDI child or, for the windows that only open modally, in its dialog.
struct VentanaRegistro
{
    const char *nombre;
    std::function<int(test::DatosRecibos &)> crea;
    std::function<void(int)> abre;
    std::function<int(int)> abreModal = {};
    // Rows under the record, so that the routes over them (change, duplicate, delete) are
    // offered; and the routes the window must offer then, by action name.
    std::function<void(test::DatosRecibos &, int clave)> detalles = {};
    QStringList rutas = {};
};

// The record windows of the program, and what the user and another workstation do in them.
class VentanasRegistroTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override
    {
        std::vector<int> a;
        for (int i = 1; i <= 160; ++i)
            a.push_back(i);
        return a;
    }

    // Fills fields of a stored row, as the checks of its window's save want them.
    static void completa(const QString &tabla, const QString &campoClave, int clave,
                         const QVariantMap &campos)
    {
        QStringList sets;
        db::Params params{{QStringLiteral(":clave"), clave}};
        for (auto it = campos.begin(); it != campos.end(); ++it) {
            sets << it.key() + QStringLiteral(" = :") + it.key();
            params.append({QLatin1Char(':') + it.key(), it.value()});
        }
        DApp->Base().exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :clave")
                              .arg(tabla, sets.join(QStringLiteral(", ")), campoClave),
                          params);
    }

    // A task of the record under the link kind of its window (a client's own tasks by client).
    static void tarea(test::DatosRecibos &d, int id, int cliente, int enlace)
    {
        static int numero = 0;
        d.inserta("tblTarea", {{"IDTarea", ++numero},
                               {"Tarea", "Llamar al cliente"},
                               {"FechaHoraInicio", QDateTime(QDate(2024, 1, 2), QTime(9, 0))},
                               {"FechaHora", QDateTime(QDate(2024, 1, 2), QTime(9, 0))},
                               {"IDUsuario", 1},
                               {"IDUsuario1", 1},
                               {"Estado", "P"},
                               {"IDEnlace", enlace},
                               {"ID", id},
                               {"IDCliente", cliente > 0 ? QVariant(cliente) : QVariant()}});
    }

    // Every record window of the program, each on a record its save accepts.
    static std::vector<VentanaRegistro> ventanasRegistro()
    {
        const QDate alta(2024, 1, 1);
        auto poliza = [alta](test::DatosRecibos &d) {
            const int cia = d.compania();
            const int cli = test::cliente();
            const int sub = d.subagente();
            const int pol = d.poliza({.compania = cia,
                                      .ramo = d.producto({.compania = cia}),
                                      .tomador = cli,
                                      .subAgente = sub,
                                      .cobrador = sub,
                                      .fecAlta = alta});
            completa(QStringLiteral("Poliza"), QStringLiteral("Codigo"), pol,
                     {{QStringLiteral("IDPatrimonio"),
                       test::patrimonio({.cliente = cli, .tipo = QStringLiteral("R")})}});
            return pol;
        };
        // A row of a table whose key the test gives, with its date of registration.
        auto fila = [](const char *tabla, const char *campoClave, const QVariantMap &campos) {
            return [=](test::DatosRecibos &d) {
                QVariantMap conClave = campos;
                conClave.insert(QString::fromLatin1(campoClave), 7);
                d.inserta(QString::fromLatin1(tabla), conClave);
                return 7;
            };
        };
        // A row made by the test data, then given its date of registration.
        auto conFecha = [alta](const char *tabla, std::function<int(test::DatosRecibos &)> crea,
                               QVariantMap campos = {}) {
            campos.insert(QStringLiteral("Fecha"), alta);
            return [=](test::DatosRecibos &d) {
                const int codigo = crea(d);
                completa(QString::fromLatin1(tabla), QStringLiteral("Codigo"), codigo, campos);
                return codigo;
            };
        };
        return {
            {"Cliente",
             [](test::DatosRecibos &) { return test::cliente(); },
             AbreCliente,
             {},
             [alta](test::DatosRecibos &d, int cli) {
                 d.inserta("CliMan", {{"IDClienteMandato", 1},
                                      {"IDCliente", cli},
                                      {"FechaMandato", alta},
                                      {"IDTipoMandato", 1},
                                      {"Cancelado", false},
                                      {"Titular", "Titular de pruebas"},
                                      {"NumeroCuenta", "ES9121000418450200051332"}});
                 test::patrimonio({.cliente = cli, .clase = 1});
                 tarea(d, cli, cli, 0);
             },
             {"ActionMandatoNuevo", "ActionMandatoDuplicar", "ActionMandatoEliminar",
              "ActionMandatoCancelar", "ActionMandatoAbrir", "ActionPatrimonioNuevo",
              "ActionPatrimonioDuplicar", "ActionPatrimonioAbrir", "ActionTareaNueva",
              "ActionTareaAbrir"}},
            {"Patrimonio",
             [](test::DatosRecibos &) {
                 return test::patrimonio({.cliente = test::cliente(), .clase = 1});
             },
             AbrePatrimonio},
            {"Poliza",
             poliza,
             AbrePoliza,
             {},
             [alta](test::DatosRecibos &d, int pol) {
                 d.inserta("Garantia", {{"Codigo", 901}, {"Garantia", "Incendio"}});
                 d.inserta("PolGar", {{"Poliza", pol}, {"Garantia", 901}, {"Valor", "1000"}});
                 d.inserta("PolPri", {{"Poliza", pol},
                                      {"Prima", d.tipoPrima()},
                                      {"Importe", 10.0},
                                      {"Bonifica", 0.0}});
                 d.inserta("PolRie", {{"Poliza", pol}, {"FecAlta", alta}, {"Riesgo", "Garaje"}});
                 d.inserta("PolAse", {{"Poliza", pol}, {"FecAlta", alta}, {"Asegurado", "Eva"}});
                 d.inserta("PolApe", {{"Poliza", pol}, {"Fecha", alta}, {"Concepto", "Cambio"}});
                 tarea(d, pol, 0, 1);
             },
             {"ActionGarantiaNueva",        "ActionGarantiaProducto",
              "ActionGarantiaModificar",    "ActionGarantiaEliminar",
              "ActionGarantiaEliminarToda", "ActionPrimaProducto",
              "ActionPrimaModificar",       "ActionPolRieNuevo",
              "ActionPolRieModificar",      "ActionPolRieEliminar",
              "ActionPolAseNuevo",          "ActionPolAseModificar",
              "ActionPolAseEliminar",       "ActionPolApeNuevo",
              "ActionPolApeModificar",      "ActionPolApeEliminar",
              "ActionReciboNuevo",          "ActionSiniestroNuevo",
              "ActionTareaNueva",           "ActionTareaAbrir"}},
            {"Recibo",
             [poliza](test::DatosRecibos &d) { return d.recibo({.poliza = poliza(d)}); },
             AbreReciboVentana,
             {},
             {},
             {"ActionEntregaNueva", "ActionAnticipoNuevo", "ActionTareaNueva"}},
            {"Compania",
             [](test::DatosRecibos &) {
                 test::compania(7, QStringLiteral("Aseguradora Siete"));
                 return 7;
             },
             AbreCompania,
             {},
             [](test::DatosRecibos &d, int cia) {
                 d.inserta("CiaCon", {{"Cia", cia}, {"Nombre", "Luis Gil"}});
             },
             {"ActionContactoNuevo", "ActionContactoModificar", "ActionContactoEliminar"}},
            {"Producto",
             [](test::DatosRecibos &d) { return d.producto({.compania = d.compania()}); },
             AbreProducto,
             {},
             [](test::DatosRecibos &d, int ramo) {
                 d.inserta("Garantia", {{"Codigo", 902}, {"Garantia", "Robo"}});
                 d.inserta("RamGar", {{"Ramo", ramo}, {"Garantia", 902}, {"Valor", "500"}});
                 d.inserta("RamPri", {{"Ramo", ramo}, {"Prima", d.tipoPrima()}});
             },
             {"ActionGarantiaNuevo", "ActionGarantiaModificar", "ActionGarantiaEliminar",
              "ActionGarantiaEliminarToda", "ActionComisionCompaniaNuevo",
              "ActionComisionCompaniaModificar", "ActionComisionCompaniaEliminar",
              "ActionComisionColaboradorNuevo"}},
            {"Colaborador",
             conFecha("Subagent", [](test::DatosRecibos &d) { return d.subagente({.gruCom = 1}); },
                      {{QStringLiteral("Apellidos"), QStringLiteral("Colaborador de pruebas")}}),
             AbreColaborador},
            {"Proveedor", conFecha("Proveedo", [](test::DatosRecibos &d) { return d.proveedor(); }),
             AbreProveedor},
            {"Inspector",
             fila("tblInspector", "IDInspector", {{"Inspector", "Ana Ruiz"}, {"Fecha", alta}}),
             AbreInspector},
            {"Perito", fila("Perito", "Codigo", {{"Perito", "Peritaciones Sur"}, {"Fecha", alta}}),
             AbrePerito},
            {"Taller", fila("Taller", "Codigo", {{"Nombre", "Taller Centro"}, {"Fecha", alta}}),
             AbreTaller},
            {"Siniestro",
             [poliza](test::DatosRecibos &d) {
                 const int pol = poliza(d);
                 d.inserta("Siniestr", {{"Codigo", 7},
                                        {"Poliza", pol},
                                        {"Ramo", d.lee("Poliza", pol, "Ramo")},
                                        {"Tomador", d.lee("Poliza", pol, "Tomador")},
                                        {"SubAgente", d.lee("Poliza", pol, "SubAgente")},
                                        {"Riesgo", "Vivienda"},
                                        {"Clave", 1},
                                        {"Direccion", "Mayor 1"},
                                        {"Postal", "28001"},
                                        {"IDPais", 1},
                                        {"Provincia", 28},
                                        {"Poblacion", 1},
                                        {"Des", "Rotura de tubería"},
                                        {"SinCia", "S-1"}});
                 return 7;
             },
             AbreSiniestroVentana,
             {},
             [alta](test::DatosRecibos &d, int sin) {
                 d.inserta("SinCon", {{"Siniestro", sin}, {"Riesgo", "Turismo"}});
                 d.inserta("SinPag", {{"Siniestro", sin},
                                      {"Concepto", "Grúa"},
                                      {"FecPago", alta},
                                      {"Importe", 10.0}});
                 tarea(d, sin, 0, 3);
             },
             {"ActionContrarioNuevo", "ActionContrarioAbrir", "ActionContrarioEliminar",
              "ActionPagoNuevo", "ActionPagoAbrir", "ActionPagoEliminar", "ActionTareaNueva",
              "ActionTareaAbrir", "ActionTareaEliminar"}},
            {"PolizaVinculo", fila("PolVin", "Codigo", {{"Titulo", "Flota"}, {"Fecha", alta}}),
             AbreVinculoPoliza},
            {"SiniestroPago",
             [alta](test::DatosRecibos &d) {
                 return int(d.inserta("SinPag", {{"Siniestro", 1},
                                                 {"Concepto", "Grúa"},
                                                 {"FecPago", alta},
                                                 {"Importe", 10.0}}));
             },
             AbrePagoSiniestro},
            {"SiniestroContrario",
             [](test::DatosRecibos &d) {
                 return int(d.inserta("SinCon", {{"Siniestro", 1}, {"Riesgo", "Vivienda"}}));
             },
             {},
             AbreSiniestroContrario},
        };
    }

    // The second workstation, on a connection of its own, deletes the window's record as a
    // list does (under the record's lock); first, should the first workstation hold the lock,
    // its supervisor frees it ("Liberar", as for a workstation that does not answer).
    static void otroPuestoBorra(const TFormRegistro &f, bool liberaBloqueo = false)
    {
        db::Database puesto2(QStringLiteral("DBSEG2"));
        puesto2.open(DApp->Base().location());
        puesto2.setUserName(QStringLiteral("PUESTO2"));
        if (liberaBloqueo) {
            ASSERT_EQ(db::clearLocksOf(puesto2, DApp->Base().userName()), 1);
        }
        db::Table t(&puesto2);
        t.SetTableName(f.Parametros().tabla);
        t.Open();
        ASSERT_TRUE(t.Locate(f.Parametros().campoClave, f.Clave()));
        t.Delete();
        t.Close();
    }
    static int filas(const ParametrosRegistro &p, const QVariant &clave)
    {
        return DApp->Base()
            .scalar(
                QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = :c").arg(p.tabla, p.campoClave),
                {{QStringLiteral(":c"), clave}})
            .toInt();
    }
    // A text field of the record shown in the window where the user may type.
    static ui::DBEdit *campoDeTexto(TFormRegistro &f)
    {
        for (ui::DBEdit *e : f.findChildren<ui::DBEdit *>()) {
            if (e->dataSource() != f.dsMas || !e->isVisible() || !e->isEnabled() || e->isReadOnly())
                continue;
            const db::Field *c = f.Mas->FindField(e->dataField());
            if (c && c->DataType() == db::FieldType::String && !c->Calculated() &&
                !e->dataField().contains(QStringLiteral("Nif"), Qt::CaseInsensitive) &&
                e->dataField().compare(f.Parametros().campoClave, Qt::CaseInsensitive) != 0)
                return e;
        }
        return nullptr;
    }
    static void pulsa(TFormRegistro &f, const char *accion)
    {
        QWidget *boton =
            f.BarraHerramientas->widgetForAction(f.alMas->action(QString::fromLatin1(accion)));
        ASSERT_TRUE(boton) << accion;
        ASSERT_TRUE(boton->isEnabled()) << accion;
        QTest::mouseClick(boton, Qt::LeftButton);
    }
    static void teclea(ui::DBEdit *e)
    {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, QStringLiteral("a"));
    }
    // The boxes shown since the last call, each as its text (and the lines under it).
    QStringList cajas()
    {
        QStringList l;
        for (const ui::MessageRequest &m : mensajes)
            l << (m.content.isEmpty() ? m.text : m.text + QLatin1Char('\n') + m.content);
        mensajes.clear();
        return l;
    }

    // Opens the window on its record and runs the user's part in it; answers whether the
    // window is still open afterwards.
    bool enLaVentana(const VentanaRegistro &v, int clave,
                     const std::function<void(TFormRegistro &)> &usuario)
    {
        if (v.abreModal) {
            bool abierta = true;
            ui::setModalHook([&](QDialog &d) {
                auto *f = d.findChild<TFormRegistro *>();
                EXPECT_TRUE(f);
                if (!f)
                    return;
                usuario(*f);
                espera();
                abierta = d.isVisible();
            });
            v.abreModal(clave);
            ui::setModalHook(nullptr);
            return abierta;
        }
        v.abre(clave);
        espera();
        QPointer<TFormRegistro> f = ultima<TFormRegistro>();
        EXPECT_TRUE(f);
        if (!f)
            return false;
        usuario(*f);
        espera();
        for (QMdiSubWindow *s : ventanas())
            if (s->widget() == f)
                return true;
        return false;
    }

    // Each record window of the table, on a record of its own that the other workstation
    // deletes while the user does in it what usuario does: the window closes with no further
    // box, and the record stays deleted.
    void enCadaVentanaBorrada(const std::function<void(TFormRegistro &)> &usuario,
                              const char *porQue = "")
    {
        test::DatosRecibos d;
        for (const VentanaRegistro &v : ventanasRegistro()) {
            SCOPED_TRACE(v.nombre);
            const int clave = v.crea(d);
            ParametrosRegistro p;
            const bool abierta = enLaVentana(v, clave, [&](TFormRegistro &f) {
                p = f.Parametros();
                usuario(f);
            });
            respuestas.clear();
            EXPECT_FALSE(abierta) << "the window of the deleted record stays open";
            EXPECT_EQ(cajas(), QStringList());
            EXPECT_EQ(filas(p, clave), 0) << porQue;
        }
    }
};

class RegistroBorradoEnOtroPuestoTest : public test::ConServidorPropio<VentanasRegistroTest>
{
};

TEST_P(RegistroBorradoEnOtroPuestoTest, TeclearEnElRegistroBorradoLoDiceUnaVezYCierraLaVentana)
{
    enCadaVentanaBorrada([&](TFormRegistro &f) {
        ui::DBEdit *e = campoDeTexto(f);
        ASSERT_TRUE(e);
        SCOPED_TRACE(e->dataField().toStdString());
        cajas();
        otroPuestoBorra(f);
        teclea(e);
        EXPECT_EQ(cajas(), QStringList{kBorrado});
    });
}

TEST_P(RegistroBorradoEnOtroPuestoTest, GuardarTrasElBorradoLoDiceUnaVezYCierraLaVentana)
{
    enCadaVentanaBorrada(
        [&](TFormRegistro &f) {
            ui::DBEdit *e = campoDeTexto(f);
            ASSERT_TRUE(e);
            SCOPED_TRACE(e->dataField().toStdString());
            teclea(e);
            ASSERT_TRUE(f.Mas->Editing());
            cajas();
            ASSERT_TRUE(servidor().detiene());
            ASSERT_TRUE(servidor().arranca());
            otroPuestoBorra(f);
            pulsa(f, "ActionGuardar");
            EXPECT_EQ(cajas(), QStringList{kBorrado});
        },
        "the deleted record was written back");
}

TEST_P(RegistroBorradoEnOtroPuestoTest, CancelarTrasElBorradoLoDiceUnaVezYCierraLaVentana)
{
    DApp->Base().setUserName(QStringLiteral("PUESTO1"));
    enCadaVentanaBorrada([&](TFormRegistro &f) {
        ui::DBEdit *e = campoDeTexto(f);
        ASSERT_TRUE(e);
        SCOPED_TRACE(e->dataField().toStdString());
        teclea(e);
        ASSERT_TRUE(f.Mas->Editing());
        cajas();
        otroPuestoBorra(f, true);
        pulsa(f, "ActionCancelar");
        EXPECT_EQ(cajas(), QStringList{kBorrado});
    });
}

TEST_P(RegistroBorradoEnOtroPuestoTest, EliminarElRegistroYaBorradoNoLoDaPorEliminado)
{
    enCadaVentanaBorrada([&](TFormRegistro &f) {
        ASSERT_FALSE(f.Mas->Editing());
        const QString pregunta = f.Parametros().preguntaBorrar;
        cajas();
        otroPuestoBorra(f);
        // "Sí" to its question and, where there is one, to "¿Está seguro?".
        respuestas = {ui::Yes, ui::Yes};
        pulsa(f, "ActionEliminar");
        // The questions, then the record found gone; never "... eliminado."
        QStringList l = cajas();
        ASSERT_FALSE(l.isEmpty());
        EXPECT_EQ(l.front(), pregunta);
        l.removeIf([](const QString &c) { return c.startsWith(QStringLiteral("¿")); });
        EXPECT_EQ(l, QStringList{kBorrado});
    });
}

INSTANTIATE_TEST_SUITE_P(Db, RegistroBorradoEnOtroPuestoTest,
                         ::testing::Values(db::Dialect::PostgreSQL), ::test::dialectName);

const QString kCambiado =
    QStringLiteral("Otro usuario ha modificado este registro. Sus cambios no se han guardado.");
const QString kCambiadoNoEliminado =
    QStringLiteral("Otro usuario ha modificado este registro. No se ha eliminado: se muestra tal "
                   "como está guardado ahora.");

class RegistroCambiadoEnOtroPuestoTest : public VentanasRegistroTest
{
protected:
    void SetUp() override
    {
        VentanasRegistroTest::SetUp();
        if (IsSkipped())
            return;
        ui::setExceptionHandler(&TrataExcepcion);
        DApp->Base().setUserName(QStringLiteral("PUESTO1"));
    }
    void TearDown() override
    {
        ui::setExceptionHandler(nullptr);
        VentanasRegistroTest::TearDown();
    }

    // The boxes shown since the last call, without the window's own warnings and questions of
    // a save or a delete (a policy's missing details, "¿Facturar recibo ahora?").
    QStringList cajasDelGuardado()
    {
        QStringList l = cajas();
        l.removeIf([](const QString &c) {
            return c.contains(QStringLiteral("¿")) ||
                   c.startsWith(QStringLiteral("Atención, revise los siguientes avisos"));
        });
        return l;
    }

    enum class Otro { Cambia, NumeroDeNuevo };
    // The other workstation of enCadaVentana's sweep, which otroPuesto uses when given none.
    static inline db::Database *s_puestoDelBarrido = nullptr;
    // What the other workstation stores in the field the user types in.
    static QString suyo(const db::Field &campo)
    {
        return QStringLiteral("Xq").left(std::max(1, campo.Size()));
    }
    // The second workstation, on a connection of its own: its supervisor frees what the first
    // holds locked ("Liberar"); then it changes the field of the window's record, or deletes
    // the record and makes a new one, which takes the same number (the highest plus one).
    static void otroPuesto(const TFormRegistro &f, const QString &campo, Otro que,
                           const QString &valor = {}, db::Database *abierto = nullptr)
    {
        std::optional<db::Database> propio;
        if (!abierto)
            abierto = s_puestoDelBarrido;
        if (!abierto) {
            propio.emplace(QStringLiteral("DBSEG2"));
            propio->open(DApp->Base().location());
            propio->setUserName(QStringLiteral("PUESTO2"));
        }
        db::Database &puesto2 = abierto ? *abierto : *propio;
        db::clearLocksOf(puesto2, DApp->Base().userName());
        db::Table t(&puesto2);
        t.SetTableName(f.Parametros().tabla);
        t.Open();
        ASSERT_TRUE(t.Locate(f.Parametros().campoClave, f.Clave()));
        if (que == Otro::Cambia) {
            t.Edit();
        } else {
            QVariantList valores;
            for (int i = 0; i < t.FieldCount(); ++i)
                valores << t.Fields(i).Value();
            t.Delete();
            t.Append();
            for (int i = 0; i < t.FieldCount(); ++i)
                if (!t.Fields(i).Calculated())
                    t.Fields(i).SetValue(valores[i]);
        }
        t.FieldByName(campo).SetAsString(valor.isEmpty() ? suyo(t.FieldByName(campo)) : valor);
        t.Post();
        t.Close();
    }
    static QString guardado(const ParametrosRegistro &p, const QVariant &clave,
                            const QString &campo)
    {
        return DApp->Base()
            .scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c").arg(campo, p.tabla, p.campoClave),
                {{QStringLiteral(":c"), clave}})
            .toString();
    }

    // What the user does once the other workstation replaced the record by a new one under its
    // number: types into it (the first key of an edit), saves what was typed before, or
    // deletes it.
    enum class Usuario { Teclea, Guarda, Elimina };
    void numeroDadoDeNuevo(Usuario que);

    static QList<ui::Action *> rutas(TFormRegistro &f);
    // Runs a route as a user does: its tab brought forward and its button clicked.
    static void pulsaRuta(TFormRegistro &f, const QString &nombre);
    // The rows of the tables records hold rows in, and of the window's own, as text.
    static QString filasBajoRegistros(const QString &maestra);
    // Opens the window on its record and runs usuario in it; the dialogs that opened meanwhile
    // are named in dialogos and closed. Answers whether the window was still open after;
    // whatever was left open is closed.
    bool abreYHaz(const VentanaRegistro &v, int clave,
                  const std::function<void(TFormRegistro &)> &usuario, QStringList &dialogos);
    // One route of a window, run once the other workstation did its part on the record: the
    // boxes it showed, the dialogs it opened, whether the window stayed open, what the window
    // shows of the field the other wrote, what is stored in it, and the rows under the records
    // before and after.
    struct Ruta
    {
        QString campo, suyo, muestra, guardado, antes, despues;
        QStringList cajas, dialogos;
        bool abierta = false;
    };
    // Each route of each record window, with rows under its record (the window opened anew
    // on its record for each one): the other workstation changes the record, or deletes it and
    // makes a new one under its number, and the user runs the route.
    void enCadaRuta(Otro que, const std::function<void(const Ruta &)> &comprueba);
    // What the user does in a dialog a route opens; none: the dialog is closed as it shows.
    std::function<void(QDialog &)> m_enDialogo;

    // Each record window of the table, on a record of its own, with what the user does in it:
    // answers per window whether it is still open.
    void
    enCadaVentana(const std::function<void(TFormRegistro &, ParametrosRegistro &)> &usuario,
                  const std::function<void(bool abierta, const ParametrosRegistro &, int)> &despues)
    {
        test::DatosRecibos d;
        // The other workstation, one session for every window, as enCadaRuta has.
        db::Database puesto2(QStringLiteral("DBSEG2"));
        puesto2.open(DApp->Base().location());
        puesto2.setUserName(QStringLiteral("PUESTO2"));
        s_puestoDelBarrido = &puesto2;
        const auto suelta = qScopeGuard([] { s_puestoDelBarrido = nullptr; });
        for (const VentanaRegistro &v : ventanasRegistro()) {
            SCOPED_TRACE(v.nombre);
            const int clave = v.crea(d);
            ParametrosRegistro p;
            const bool abierta = enLaVentana(v, clave, [&](TFormRegistro &f) {
                p = f.Parametros();
                usuario(f, p);
            });
            respuestas.clear();
            despues(abierta, p, clave);
        }
    }
};

// A route of a record window under its record: an action of the tool bar of one of its tabs
// of rows (not of its documents or communications, nor the merged document of a row), offered
// once the tab was shown.
QList<ui::Action *> RegistroCambiadoEnOtroPuestoTest::rutas(TFormRegistro &f)
{
    static const QStringList propias{"ActionNuevo",    "ActionGuardar",  "ActionGuardarCerrar",
                                     "ActionCancelar", "ActionEliminar", "ActionActualizar",
                                     "ActionCerrar",   "ActionAyuda"};
    auto enPestana = [](QWidget *pestana, QWidget *w) {
        return pestana && pestana->isAncestorOf(w);
    };
    QList<QAction *> ofrecidas;
    for (QToolBar *barra : f.findChildren<QToolBar *>())
        if (!f.BarraHerramientas->isAncestorOf(barra) && !enPestana(f.TabSheetArchivex, barra) &&
            !enPestana(f.TabSheetComunicados, barra))
            ofrecidas << barra->actions();
    QList<ui::Action *> l;
    for (QAction *a : ofrecidas) {
        auto *accion = qobject_cast<ui::Action *>(a);
        if (!accion || l.contains(accion) || !accion->isVisible() || !accion->isEnabled() ||
            accion->property("sinServicio").toBool() ||
            accion->objectName().endsWith(QStringLiteral("Enviar")))
            continue;
        if (accion->parent() == f.alMas && propias.contains(accion->objectName()))
            continue;
        l << accion;
    }
    return l;
}

void RegistroCambiadoEnOtroPuestoTest::pulsaRuta(TFormRegistro &f, const QString &nombre)
{
    auto *accion = f.findChild<ui::Action *>(nombre);
    ASSERT_TRUE(accion) << nombre.toStdString();
    for (QToolBar *barra : f.findChildren<QToolBar *>()) {
        QWidget *boton = barra->widgetForAction(accion);
        if (!boton)
            continue;
        // Its tab brought forward, as the user clicks it first.
        for (QWidget *w = barra; w && w != &f; w = w->parentWidget())
            if (auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget()))
                if (auto *pestanas = qobject_cast<QTabWidget *>(pila->parentWidget()))
                    pestanas->setCurrentWidget(w);
        espera();
        if (boton->isVisible()) {
            QTest::mouseClick(boton, Qt::LeftButton);
            return;
        }
    }
    // An item of a drop-down menu, or a button the tool bar folded away.
    accion->trigger();
}

QString RegistroCambiadoEnOtroPuestoTest::filasBajoRegistros(const QString &maestra)
{
    static const char *const tablas[] = {
        "Cliente", "CliMan",   "Patrimo",  "tblTarea", "Poliza",   "PolGar",      "PolPri",
        "PolRie",  "PolAse",   "PolApe",   "PolVin",   "PolVinD",  "Recibo",      "RecPri",
        "Entrega", "Anticipo", "Siniestr", "SinCon",   "SinPag",   "Compania",    "CiaCon",
        "Ramo",    "RamGar",   "RamPri",   "RamCom",   "Subagent", "Proveedo",    "tblInspector",
        "Perito",  "Taller",   "RegCom",   "RegComD",  "Correspo", "tblDocumento"};
    QStringList todas;
    for (const char *t : tablas)
        todas << QString::fromLatin1(t);
    if (!todas.contains(maestra, Qt::CaseInsensitive))
        todas << maestra;
    QString texto;
    for (const QString &t : todas) {
        const db::ResultSet rs = DApp->Base().select(QStringLiteral("SELECT * FROM ") + t);
        QStringList filas;
        for (const QVector<QVariant> &fila : rs.rows) {
            QStringList valores;
            for (const QVariant &v : fila)
                valores << v.toString();
            filas << valores.join(QLatin1Char('|'));
        }
        filas.sort();
        texto += t + QLatin1Char(':') + filas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return texto;
}

bool RegistroCambiadoEnOtroPuestoTest::abreYHaz(const VentanaRegistro &v, int clave,
                                                const std::function<void(TFormRegistro &)> &usuario,
                                                QStringList &dialogos)
{
    bool abierta = true, enVentana = false;
    // A modal window is the first dialog; any other a route opens is noted and closed.
    ui::setModalHook([&](QDialog &d) {
        if (v.abreModal && !enVentana) {
            auto *f = d.findChild<TFormRegistro *>();
            EXPECT_TRUE(f);
            if (!f)
                return;
            enVentana = true;
            usuario(*f);
            espera();
            abierta = d.isVisible();
            return;
        }
        dialogos << QString::fromLatin1(d.metaObject()->className());
        if (m_enDialogo)
            m_enDialogo(d);
    });
    if (v.abreModal) {
        v.abreModal(clave);
    } else {
        v.abre(clave);
        espera();
        QPointer<TFormRegistro> f = ultima<TFormRegistro>();
        EXPECT_TRUE(f);
        if (f) {
            usuario(*f);
            espera();
        }
        abierta = false;
        for (QMdiSubWindow *s : ventanas())
            if (f && s->widget() == f)
                abierta = true;
    }
    ui::setModalHook(nullptr);
    // Whatever the route left open goes, its edits dropped.
    respuestas = {ui::No, ui::No, ui::No};
    for (QMdiSubWindow *s : ventanas())
        if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
            if (f->Mas->Active() && f->Mas->Editing())
                f->Mas->Cancel();
    m_area->closeAllSubWindows();
    espera();
    respuestas.clear();
    return abierta;
}

void RegistroCambiadoEnOtroPuestoTest::enCadaRuta(
    Otro que, const std::function<void(const Ruta &)> &comprueba)
{
    test::Navegador navegador;
    test::DatosRecibos d;
    db::Database puesto2(QStringLiteral("DBSEG2"));
    puesto2.open(DApp->Base().location());
    puesto2.setUserName(QStringLiteral("PUESTO2"));
    int vez = 0;
    for (const VentanaRegistro &v : ventanasRegistro()) {
        SCOPED_TRACE(v.nombre);
        const int clave = v.crea(d);
        if (v.detalles)
            v.detalles(d, clave);
        QStringList nombres, dialogos;
        abreYHaz(
            v, clave,
            [&](TFormRegistro &f) {
                // Each tab shown once, its rows read.
                for (QTabWidget *pestanas : f.findChildren<QTabWidget *>())
                    for (int i = 0; i < pestanas->count(); ++i)
                        if (pestanas->isTabVisible(i)) {
                            pestanas->setCurrentIndex(i);
                            espera();
                        }
                for (ui::Action *a : rutas(f))
                    nombres << a->objectName();
            },
            dialogos);
        for (const QString &r : v.rutas)
            EXPECT_TRUE(nombres.contains(r)) << r.toStdString() << " not offered among "
                                             << nombres.join(QLatin1Char(' ')).toStdString();
        // The route run in the window: the other workstation does its part first.
        ParametrosRegistro p;
        auto corre = [&](TFormRegistro &f, const QString &nombre, Ruta &r) {
            p = f.Parametros();
            QPointer<ui::DBEdit> e = campoDeTexto(f);
            ASSERT_TRUE(e);
            r.campo = e->dataField();
            // The other's value differs each time: a record made anew is never the one read
            // by its values.
            const int tamano = f.Mas->FieldByName(r.campo).Size();
            ++vez;
            r.suyo =
                (QString(QChar(u'A' + vez % 26)) + QString::number(vez)).left(std::max(1, tamano));
            cajas();
            otroPuesto(f, r.campo, que, r.suyo, &puesto2);
            if (que == Otro::NumeroDeNuevo)
                r.antes = filasBajoRegistros(p.tabla);
            respuestas = que == Otro::NumeroDeNuevo ? std::deque<int>{ui::Yes, ui::Yes, ui::Yes}
                                                    : std::deque<int>{ui::No, ui::No, ui::No};
            pulsaRuta(f, nombre);
            espera();
            r.cajas = cajas();
            if (e)
                r.muestra = e->text();
        };
        if (que == Otro::Cambia) {
            // The window stays open: every route runs in one, what each left dropped after it.
            dialogos.clear();
            abreYHaz(
                v, clave,
                [&](TFormRegistro &f) {
                    QPointer<TFormRegistro> ventana(&f);
                    for (const QString &nombre : std::as_const(nombres)) {
                        SCOPED_TRACE(nombre.toStdString());
                        Ruta r;
                        dialogos.clear();
                        corre(f, nombre, r);
                        r.abierta = ventana && ventana->isVisible();
                        r.dialogos = dialogos;
                        r.guardado = guardado(p, clave, r.campo);
                        comprueba(r);
                        if (!ventana)
                            return;
                        respuestas = {ui::No, ui::No, ui::No};
                        if (f.Mas->Editing())
                            f.Cancelar();
                        for (QMdiSubWindow *s : ventanas())
                            if (s->widget() != &f)
                                s->close();
                        espera();
                        respuestas.clear();
                        cajas();
                    }
                },
                dialogos);
            continue;
        }
        for (const QString &nombre : std::as_const(nombres)) {
            SCOPED_TRACE(nombre.toStdString());
            Ruta r;
            dialogos.clear();
            r.abierta = abreYHaz(
                v, clave, [&](TFormRegistro &f) { corre(f, nombre, r); }, dialogos);
            r.dialogos = dialogos;
            r.despues = filasBajoRegistros(p.tabla);
            r.guardado = guardado(p, clave, r.campo);
            comprueba(r);
            cajas();
        }
    }
}

void RegistroCambiadoEnOtroPuestoTest::numeroDadoDeNuevo(Usuario que)
{
    QString campo, nuevo;
    enCadaVentana(
        [&](TFormRegistro &f, ParametrosRegistro &p) {
            ui::DBEdit *e = campoDeTexto(f);
            ASSERT_TRUE(e);
            campo = e->dataField();
            SCOPED_TRACE(campo.toStdString());
            nuevo = suyo(f.Mas->FieldByName(campo));
            if (que == Usuario::Guarda)
                teclea(e);
            cajas();
            otroPuesto(f, campo, Otro::NumeroDeNuevo);
            switch (que) {
            case Usuario::Teclea: {
                QPointer<TFormRegistro> ventana(&f);
                teclea(e);
                // Edited still, "Guardar" would write the typing over the new record.
                if (ventana && ventana->isVisible() && f.Mas->Editing())
                    pulsa(f, "ActionGuardar");
                break;
            }
            case Usuario::Guarda:
                pulsa(f, "ActionGuardar");
                break;
            case Usuario::Elimina:
                respuestas = {ui::Yes, ui::Yes};
                pulsa(f, "ActionEliminar");
                break;
            }
            QStringList l = que == Usuario::Guarda ? cajasDelGuardado() : cajas();
            if (que == Usuario::Elimina) {
                ASSERT_FALSE(l.isEmpty());
                EXPECT_EQ(l.front(), p.preguntaBorrar);
            }
            l.removeIf([](const QString &c) { return c.startsWith(QStringLiteral("¿")); });
            EXPECT_EQ(l, QStringList{kBorrado});
        },
        [&](bool abierta, const ParametrosRegistro &p, int clave) {
            EXPECT_FALSE(abierta) << "the window of the old record stays open";
            EXPECT_EQ(cajas(), QStringList());
            EXPECT_EQ(filas(p, clave), 1);
            EXPECT_EQ(guardado(p, clave, campo), nuevo);
        });
}

// Item: a save after the lock was freed and the record changed by the other workstation.
TEST_P(RegistroCambiadoEnOtroPuestoTest, GuardarSobreElRegistroCambiadoNoGuardaYLoMuestra)
{
    QString campo, tecleado;
    enCadaVentana(
        [&](TFormRegistro &f, ParametrosRegistro &) {
            ui::DBEdit *e = campoDeTexto(f);
            ASSERT_TRUE(e);
            campo = e->dataField();
            SCOPED_TRACE(campo.toStdString());
            teclea(e);
            ASSERT_TRUE(f.Mas->Editing());
            tecleado = e->text();
            cajas();
            otroPuesto(f, campo, Otro::Cambia);
            pulsa(f, "ActionGuardar");
            EXPECT_EQ(cajasDelGuardado(), QStringList{kCambiado});
            EXPECT_FALSE(f.Mas->Editing());
            EXPECT_EQ(f.Mas->FieldByName(campo).AsString(), suyo(f.Mas->FieldByName(campo)));
            EXPECT_EQ(e->text().toUpper(), suyo(f.Mas->FieldByName(campo)).toUpper());
            // Typed again over what is stored now, it is saved.
            teclea(e);
            pulsa(f, "ActionGuardar");
            EXPECT_EQ(cajasDelGuardado(), QStringList());
            EXPECT_FALSE(f.Mas->Editing());
            tecleado = f.Mas->FieldByName(campo).AsString();
        },
        [&](bool abierta, const ParametrosRegistro &p, int clave) {
            EXPECT_TRUE(abierta);
            EXPECT_EQ(guardado(p, clave, campo), tecleado);
        });
}

// Item: "Eliminar" of a record the other workstation changed meanwhile.
TEST_P(RegistroCambiadoEnOtroPuestoTest, EliminarElRegistroCambiadoNoLoEliminaYLoMuestra)
{
    QString campo;
    enCadaVentana(
        [&](TFormRegistro &f, ParametrosRegistro &p) {
            ui::DBEdit *e = campoDeTexto(f);
            ASSERT_TRUE(e);
            campo = e->dataField();
            cajas();
            otroPuesto(f, campo, Otro::Cambia);
            respuestas = {ui::Yes, ui::Yes};
            pulsa(f, "ActionEliminar");
            QStringList l = cajas();
            ASSERT_FALSE(l.isEmpty());
            EXPECT_EQ(l.front(), p.preguntaBorrar);
            l.removeIf([](const QString &c) { return c.startsWith(QStringLiteral("¿")); });
            EXPECT_EQ(l, QStringList{kCambiadoNoEliminado});
            EXPECT_EQ(e->text().toUpper(), suyo(f.Mas->FieldByName(campo)).toUpper());
        },
        [&](bool abierta, const ParametrosRegistro &p, int clave) {
            EXPECT_TRUE(abierta);
            EXPECT_EQ(filas(p, clave), 1);
        });
}

// Item: a number given again. The other workstation deletes the record and makes a new one,
// which takes the same number: a key typed into the old record (the start of an edit),
// "Guardar" (what was typed, after "Liberar") and "Eliminar" of it are told that it no longer
// exists, once, and its window closes; the new record stays as it was made.
TEST_P(RegistroCambiadoEnOtroPuestoTest, TeclearEnUnNumeroDadoDeNuevoNoLoToca)
{
    numeroDadoDeNuevo(Usuario::Teclea);
}

TEST_P(RegistroCambiadoEnOtroPuestoTest, GuardarSobreUnNumeroDadoDeNuevoNoLoToca)
{
    numeroDadoDeNuevo(Usuario::Guarda);
}

TEST_P(RegistroCambiadoEnOtroPuestoTest, EliminarUnNumeroDadoDeNuevoNoLoToca)
{
    numeroDadoDeNuevo(Usuario::Elimina);
}

// The client of the item as a user met it: "Teléfono 1" and "Persona contacto" typed here, the
// lock freed, "Teléfono 2" and "Persona contacto" changed and saved there. "Guardar" here keeps
// the other's, and the window shows them; what is typed again then is saved.
TEST_P(RegistroCambiadoEnOtroPuestoTest, ElClienteCambiadoTrasLiberarMuestraLoDelOtroPuesto)
{
    const int codigo = test::cliente();
    AbreCliente(codigo);
    espera();
    auto *f = ultima<TFormCliente>();
    ASSERT_TRUE(f);
    ui::DBEdit *tel1 = test::EditDeCampo(f, QStringLiteral("Telefono1"));
    ui::DBEdit *tel2 = test::EditDeCampo(f, QStringLiteral("Telefono2"));
    ui::DBEdit *persona = test::EditDeCampo(f, QStringLiteral("Persona"));
    ASSERT_TRUE(tel1 && tel2 && persona);
    test::Escribe(tel1, QStringLiteral("911111111"));
    test::Escribe(persona, QStringLiteral("Ana del puesto 1"));
    ASSERT_TRUE(f->Mas->Editing());
    {
        db::Database puesto2(QStringLiteral("DBSEG2"));
        puesto2.open(DApp->Base().location());
        puesto2.setUserName(QStringLiteral("PUESTO2"));
        ASSERT_EQ(db::clearLocksOf(puesto2, QStringLiteral("PUESTO1")), 1);
        db::Table t(&puesto2);
        t.SetTableName(QStringLiteral("Cliente"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), codigo));
        t.Edit();
        t.FieldByName(QStringLiteral("Telefono2")).SetAsString(QStringLiteral("922222222"));
        t.FieldByName(QStringLiteral("Persona")).SetAsString(QStringLiteral("Luis del puesto 2"));
        t.Post();
    }
    const ParametrosRegistro p = f->Parametros();
    cajas();
    pulsa(*f, "ActionGuardar");
    EXPECT_EQ(cajasDelGuardado(), QStringList{kCambiado});
    EXPECT_EQ(guardado(p, codigo, QStringLiteral("Persona")), QStringLiteral("Luis del puesto 2"));
    EXPECT_EQ(guardado(p, codigo, QStringLiteral("Telefono1")), QString());
    EXPECT_FALSE(f->Mas->Editing());
    EXPECT_EQ(tel1->text(), QString());
    EXPECT_EQ(tel2->text(), QStringLiteral("922222222"));
    EXPECT_EQ(persona->text(), QStringLiteral("Luis del puesto 2"));

    test::Escribe(tel1, QStringLiteral("911111111"));
    pulsa(*f, "ActionGuardar");
    EXPECT_EQ(cajasDelGuardado(), QStringList());
    EXPECT_EQ(guardado(p, codigo, QStringLiteral("Telefono1")), QStringLiteral("911111111"));
    EXPECT_EQ(guardado(p, codigo, QStringLiteral("Telefono2")), QStringLiteral("922222222"));
    EXPECT_EQ(guardado(p, codigo, QStringLiteral("Persona")), QStringLiteral("Luis del puesto 2"));
}

// A save and a delete that nobody else touched go through, as before.
TEST_P(RegistroCambiadoEnOtroPuestoTest, GuardarYEliminarSinOtroPuestoSiguenComoAntes)
{
    QString campo;
    enCadaVentana(
        [&](TFormRegistro &f, ParametrosRegistro &p) {
            ui::DBEdit *e = campoDeTexto(f);
            ASSERT_TRUE(e);
            campo = e->dataField();
            teclea(e);
            cajas();
            pulsa(f, "ActionGuardar");
            EXPECT_EQ(cajasDelGuardado(), QStringList());
            EXPECT_FALSE(f.Mas->Editing());
            EXPECT_EQ(guardado(p, f.Clave(), campo), f.Mas->FieldByName(campo).AsString());
            respuestas = {ui::Yes, ui::Yes};
            pulsa(f, "ActionEliminar");
            QStringList l = cajas();
            l.removeIf([](const QString &c) { return c.startsWith(QStringLiteral("¿")); });
            EXPECT_EQ(l, QStringList{p.avisoBorrado});
        },
        [&](bool abierta, const ParametrosRegistro &p, int clave) {
            EXPECT_FALSE(abierta);
            EXPECT_EQ(filas(p, clave), 0);
        });
}

// Each route of a window over a record deleted and made anew under its number by the other
// workstation is told once that the record no longer exists, and the window closes: nothing
// is written under either record, and the new one stays as it was made.
TEST_P(RegistroCambiadoEnOtroPuestoTest, CadaRutaSobreUnNumeroDadoDeNuevoNoEscribeNada)
{
    enCadaRuta(Otro::NumeroDeNuevo, [](const Ruta &r) {
        EXPECT_EQ(r.cajas, QStringList{kBorrado});
        EXPECT_EQ(r.dialogos, QStringList());
        EXPECT_FALSE(r.abierta) << "the window of the old record stays open";
        EXPECT_EQ(r.guardado, r.suyo);
        EXPECT_TRUE(r.antes == r.despues) << "written under a record";
    });
}

// Over a record the other workstation only changed, each route goes on over the record as
// stored: the window shows the other's change and keeps it.
TEST_P(RegistroCambiadoEnOtroPuestoTest, CadaRutaSobreElRegistroCambiadoLoMuestraYSigue)
{
    enCadaRuta(Otro::Cambia, [](const Ruta &r) {
        EXPECT_FALSE(r.cajas.contains(kBorrado)) << r.cajas.join('\n').toStdString();
        EXPECT_TRUE(r.abierta);
        EXPECT_EQ(r.muestra.toUpper(), r.suyo.toUpper());
        EXPECT_EQ(r.guardado, r.suyo);
    });
}

// Routes whose dialog, filled in and accepted, writes a row under the record of the window.
struct RutaConDialogo
{
    const char *ventana, *ruta, *tabla, *campoPadre;
    std::function<void(QDialog &)> rellena;
    bool conLaVentana = false; // the row is saved with the record
};

std::vector<RutaConDialogo> rutasConDialogo()
{
    auto acepta = [](QDialog &d) {
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Aceptar")) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no Aceptar";
    };
    return {
        {"Cliente", "ActionMandatoNuevo", "CliMan", "IDCliente",
         [acepta](QDialog &d) {
             auto *m = qobject_cast<TFormClienteMandato *>(&d);
             ASSERT_TRUE(m);
             test::Escribe(m->DBEditCuenta, QStringLiteral("ES9121000418450200051332"));
             acepta(d);
         }},
        {"Poliza", "ActionGarantiaNueva", "PolGar", "Poliza",
         [acepta](QDialog &d) {
             auto *g = qobject_cast<TFormPolGarModificar *>(&d);
             ASSERT_TRUE(g);
             const int fila = g->ComboGarantia->findText(QStringLiteral("Incendio"));
             ASSERT_GE(fila, 0);
             test::Elige(g->ComboGarantia, fila, test::Modo::Raton);
             test::Escribe(g->ComboValor->lineEdit(), QStringLiteral("1000"));
             acepta(d);
         }},
        {"Compania", "ActionContactoNuevo", "CiaCon", "Cia",
         [acepta](QDialog &d) {
             QList<QLineEdit *> campos = d.findChildren<QLineEdit *>();
             ASSERT_FALSE(campos.isEmpty());
             test::Escribe(campos.front(), QStringLiteral("Marta Ruiz"));
             acepta(d);
         },
         true},
    };
}

// The other workstation changes the record before the route, or while its dialog is open:
// the row goes under the record shown, as stored, and the other's change is kept.
TEST_P(RegistroCambiadoEnOtroPuestoTest, ElDetalleDeUnRegistroCambiadoSeEscribeBajoEl)
{
    test::DatosRecibos d;
    const std::vector<VentanaRegistro> todas = ventanasRegistro();
    for (const bool conElDialogoAbierto : {false, true})
        for (const RutaConDialogo &c : rutasConDialogo()) {
            // Saved with the window, a row typed into a record changed meanwhile is not.
            if (conElDialogoAbierto && c.conLaVentana)
                continue;
            SCOPED_TRACE(c.ruta);
            SCOPED_TRACE(conElDialogoAbierto ? "with the dialog open" : "before the route");
            const auto v = std::find_if(todas.begin(), todas.end(), [&](const VentanaRegistro &w) {
                return std::string_view(w.nombre) == c.ventana;
            });
            ASSERT_NE(v, todas.end());
            const int clave = v->crea(d);
            if (!conElDialogoAbierto)
                v->detalles(d, clave);
            const QString filasBajo =
                QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = :c")
                    .arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.campoPadre));
            auto cuenta = [&] {
                return DApp->Base().scalar(filasBajo, {{QStringLiteral(":c"), clave}}).toInt();
            };
            const int antes = cuenta();
            QString campo, muestra, escrito;
            ParametrosRegistro p;
            QStringList dialogos;
            QPointer<TFormRegistro> ventana;
            m_enDialogo = [&](QDialog &dlg) {
                if (conElDialogoAbierto && ventana)
                    otroPuesto(*ventana, campo, Otro::Cambia, escrito);
                c.rellena(dlg);
            };
            const bool abierta = abreYHaz(
                *v, clave,
                [&](TFormRegistro &f) {
                    ventana = &f;
                    p = f.Parametros();
                    ui::DBEdit *e = campoDeTexto(f);
                    ASSERT_TRUE(e);
                    campo = e->dataField();
                    cajas();
                    escrito =
                        QStringLiteral("Zq").left(std::max(1, f.Mas->FieldByName(campo).Size()));
                    if (!conElDialogoAbierto)
                        otroPuesto(f, campo, Otro::Cambia, escrito);
                    pulsaRuta(f, QString::fromLatin1(c.ruta));
                    espera();
                    if (c.conLaVentana)
                        pulsa(f, "ActionGuardar");
                    EXPECT_EQ(cajasDelGuardado(), QStringList());
                    muestra = e->text();
                },
                dialogos);
            m_enDialogo = nullptr;
            EXPECT_TRUE(abierta);
            EXPECT_EQ(dialogos.size(), 1) << dialogos.join(' ').toStdString();
            EXPECT_EQ(cuenta(), antes + 1) << "the row is not under the record";
            EXPECT_EQ(muestra.toUpper(), escrito.toUpper());
            // A record saved with its row is written back in its window's capitals.
            EXPECT_EQ(guardado(p, clave, campo).toUpper(), escrito.toUpper());
        }
}

// The other workstation deletes the record and makes a new one under its number while the
// dialog of a route is open: its "Aceptar" (or the save of the window it typed into) is told
// once that the record no longer exists; nothing is written under either record, the new one
// stays as it was made, and the dialog and the window close.
TEST_P(RegistroCambiadoEnOtroPuestoTest, ElDetalleAceptadoTrasDarseElNumeroDeNuevoNoSeEscribe)
{
    test::DatosRecibos d;
    const std::vector<VentanaRegistro> todas = ventanasRegistro();
    db::Database puesto2(QStringLiteral("DBSEG2"));
    puesto2.open(DApp->Base().location());
    puesto2.setUserName(QStringLiteral("PUESTO2"));
    for (const RutaConDialogo &c : rutasConDialogo()) {
        SCOPED_TRACE(c.ruta);
        const auto v = std::find_if(todas.begin(), todas.end(), [&](const VentanaRegistro &w) {
            return std::string_view(w.nombre) == c.ventana;
        });
        ASSERT_NE(v, todas.end());
        const int clave = v->crea(d);
        v->detalles(d, clave);
        QString campo, filasAntes, nuevo;
        ParametrosRegistro p;
        QStringList dialogos, vistas;
        QPointer<TFormRegistro> ventana;
        bool dialogoAbierto = true;
        m_enDialogo = [&](QDialog &dlg) {
            ASSERT_TRUE(ventana);
            otroPuesto(*ventana, campo, Otro::NumeroDeNuevo, nuevo, &puesto2);
            filasAntes = filasBajoRegistros(p.tabla);
            c.rellena(dlg);
            espera();
            vistas << cajas();
            dialogoAbierto = dlg.isVisible();
        };
        const bool abierta = abreYHaz(
            *v, clave,
            [&](TFormRegistro &f) {
                ventana = &f;
                p = f.Parametros();
                ui::DBEdit *e = campoDeTexto(f);
                ASSERT_TRUE(e);
                campo = e->dataField();
                nuevo = QStringLiteral("Nq").left(std::max(1, f.Mas->FieldByName(campo).Size()));
                cajas();
                pulsaRuta(f, QString::fromLatin1(c.ruta));
                espera();
                if (c.conLaVentana && ventana)
                    pulsa(f, "ActionGuardar");
                espera();
                vistas << cajas();
            },
            dialogos);
        m_enDialogo = nullptr;
        vistas.removeIf([](const QString &t) { return t.startsWith(QStringLiteral("¿")); });
        EXPECT_EQ(vistas, QStringList{kBorrado});
        EXPECT_EQ(dialogos.size(), 1) << dialogos.join(' ').toStdString();
        if (!c.conLaVentana) {
            EXPECT_FALSE(dialogoAbierto) << "the dialog stays open";
        }
        EXPECT_FALSE(abierta) << "the window of the old record stays open";
        EXPECT_TRUE(filasAntes == filasBajoRegistros(p.tabla)) << "written under a record";
        EXPECT_EQ(guardado(p, clave, campo).toUpper(), nuevo.toUpper());
    }
}

// A route that opens a record window of its own under the record (a claim's new payment):
// the other workstation deletes the record and makes a new one under its number while that
// window is open; its save is told once that the record no longer exists, nothing is written
// under either record, and both windows close.
TEST_P(RegistroCambiadoEnOtroPuestoTest, LaVentanaAbiertaBajoUnNumeroDadoDeNuevoNoGuardaNada)
{
    test::DatosRecibos d;
    const std::vector<VentanaRegistro> todas = ventanasRegistro();
    const auto v = std::find_if(todas.begin(), todas.end(), [](const VentanaRegistro &w) {
        return std::string_view(w.nombre) == "Siniestro";
    });
    ASSERT_NE(v, todas.end());
    const int clave = v->crea(d);
    v->abre(clave);
    espera();
    QPointer<TFormRegistro> f = ultima<TFormRegistro>();
    ASSERT_TRUE(f);
    const ParametrosRegistro p = f->Parametros();
    ui::DBEdit *e = campoDeTexto(*f);
    ASSERT_TRUE(e);
    const QString campo = e->dataField();
    const QString nuevo = QStringLiteral("Nq").left(std::max(1, f->Mas->FieldByName(campo).Size()));
    pulsaRuta(*f, QStringLiteral("ActionPagoNuevo"));
    espera();
    QPointer<TFormRegistro> pago = ultima<TFormRegistro>();
    ASSERT_TRUE(pago && pago != f);
    otroPuesto(*f, campo, Otro::NumeroDeNuevo, nuevo);
    const QString antes = filasBajoRegistros(p.tabla);
    cajas();
    test::Escribe(test::EditDeCampo(pago, QStringLiteral("Concepto")), QStringLiteral("Grua"));
    pulsa(*pago, "ActionGuardar");
    espera();
    EXPECT_EQ(cajasDelGuardado(), QStringList{kBorrado});
    for (QMdiSubWindow *s : ventanas())
        EXPECT_TRUE(s->widget() != f && s->widget() != pago) << "a window stays open";
    EXPECT_TRUE(antes == filasBajoRegistros(p.tabla)) << "written under a record";
    EXPECT_EQ(guardado(p, clave, campo).toUpper(), nuevo.toUpper());
}

// "Actualizar" of a record deleted and made anew under its number: told once, the window closes
// and the new record is not shown in it.
TEST_P(RegistroCambiadoEnOtroPuestoTest, ActualizarUnNumeroDadoDeNuevoLoDiceYCierra)
{
    QString campo, nuevo;
    enCadaVentana(
        [&](TFormRegistro &f, ParametrosRegistro &) {
            ui::DBEdit *e = campoDeTexto(f);
            ASSERT_TRUE(e);
            campo = e->dataField();
            nuevo = suyo(f.Mas->FieldByName(campo));
            cajas();
            otroPuesto(f, campo, Otro::NumeroDeNuevo);
            pulsa(f, "ActionActualizar");
            EXPECT_EQ(cajas(), QStringList{kBorrado});
        },
        [&](bool abierta, const ParametrosRegistro &p, int clave) {
            EXPECT_FALSE(abierta) << "the window shows the new record";
            EXPECT_EQ(cajas(), QStringList());
            EXPECT_EQ(guardado(p, clave, campo), nuevo);
        });
}

TRAMONTA_APP_TEST_SUITE(RegistroCambiadoEnOtroPuestoTest);

} // namespace
