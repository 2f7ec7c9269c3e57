// The task dialog: the save's rules in their order, the alarm from the lead offered, the
// start pushing the end, the claim's agenda date, the openers and the predefined texts.

#include "FixtureAgenda.h"

#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/Table.h"
#include "platform/ui/DBDateTimeEdit.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormDlgTareaTest : public test::AgendaFixture
{
protected:
    const QDateTime ahora{QDate(2026, 3, 2), QTime(9, 0)};
    // A dialog on a new task, shown as the opener shows it, with the tests' clock.
    std::unique_ptr<TFormDlgTarea> nueva(int cliente = 0, int enlace = 0, int id = 0)
    {
        auto d = std::make_unique<TFormDlgTarea>();
        d->Ahora = [this] { return ahora; };
        d->NuevaTarea(cliente, enlace, id, {});
        d->show();
        return d;
    }
    static db::Field &f(TFormDlgTarea &d, const char *c)
    {
        return d.Mas->FieldByName(QString::fromLatin1(c));
    }
};

TEST_P(FormDlgTareaTest, ReglasAlGuardarEnSuOrden)
{
    struct Caso
    {
        const char *texto, *estado;
        int minutosInicio, minutosFin; // from now
        bool aviso;
        const char *plazo, *mensaje;
    };
    const Caso casos[] = {
        {"", "P", 60, 30, true, "10 minutos", "Falta indicar Tarea."},
        {"Llamar", "P", 60, 30, true, "2 horas",
         "Hora de fin no puede ser menor que hora de inicio."},
        {"Llamar", "P", 60, 90, true, "2 horas",
         "Hora de aviso no puede ser menor que hora actual."},
        {"Llamar", "T", 60, 90, true, "2 horas", nullptr}, // a finished task drops its alarm
        {"Llamar", "P", 60, 90, true, "1 hora", nullptr},
        {"Llamar", "G", 60, 90, false, "1 hora", nullptr},
    };
    int guardadas = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensaje ? c.mensaje : c.estado);
        mensajes.clear();
        auto d = nueva();
        f(*d, "Tarea").SetAsString(QString::fromUtf8(c.texto));
        f(*d, "Estado").SetAsString(QString::fromLatin1(c.estado));
        f(*d, "FechaHoraFin").SetAsDateTime(ahora.addSecs(60 * c.minutosFin));
        f(*d, "FechaHoraInicio").SetAsDateTime(ahora.addSecs(60 * c.minutosInicio));
        f(*d, "FechaHoraFin").SetAsDateTime(ahora.addSecs(60 * c.minutosFin));
        f(*d, "Aviso").SetAsBoolean(c.aviso);
        d->ComboBoxAviso->setCurrentText(QString::fromUtf8(c.plazo));
        const bool ok = d->Guardar();
        EXPECT_EQ(ok, c.mensaje == nullptr);
        if (c.mensaje) {
            EXPECT_EQ(ultimo(), QString::fromUtf8(c.mensaje));
            EXPECT_EQ(f(*d, "IDTarea").AsInteger(), 0) << "a refused task keeps no number";
            continue;
        }
        const int id = ++guardadas;
        EXPECT_EQ(valor(id, "IDTarea").toInt(), id);
        const bool conAviso = c.aviso && QLatin1String(c.estado) != QLatin1String("T");
        EXPECT_EQ(valor(id, "Aviso").toBool(), conAviso);
        EXPECT_EQ(valor(id, "FechaHoraAviso").isNull(), !conAviso);
        if (conAviso)
            EXPECT_EQ(valor(id, "FechaHoraAviso").toDateTime(), ahora);
        EXPECT_EQ(valor(id, "IDUsuario").toInt(), 1);
        EXPECT_EQ(valor(id, "IDUsuario1").toInt(), 1);
    }
    EXPECT_EQ(guardadas, 3);
}

TEST_P(FormDlgTareaTest, ElAvisoSeCalculaDelPlazoOfrecido)
{
    // Stored with an alarm a day ahead; the dialog offers ten minutes and saving recomputes.
    const QDateTime inicio(QDate(2026, 3, 5), QTime(10, 0));
    tarea({.id = 4, .inicio = inicio, .aviso = inicio.addDays(-1)});
    TFormDlgTarea d;
    d.Ahora = [this] { return ahora; };
    ASSERT_TRUE(d.AbreTarea(4));
    d.show();
    EXPECT_EQ(d.ComboBoxAviso->currentText(), QStringLiteral("10 minutos"));
    EXPECT_TRUE(d.ComboBoxAviso->isEnabled());
    d.Mas->Edit();
    f(d, "Nota").SetAsString(QStringLiteral("Traer la póliza"));
    ASSERT_TRUE(d.Guardar());
    EXPECT_EQ(valor(4, "FechaHoraAviso").toDateTime(), inicio.addSecs(-600));

    // The leads as the drop-down names them.
    EXPECT_EQ(CalculaAviso(inicio, "1 día"), QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    EXPECT_EQ(CalculaAviso(inicio, "0 minutos"), inicio);
    EXPECT_EQ(CalculaAviso(inicio, "18 horas"), inicio.addSecs(-18 * 3600));
    EXPECT_EQ(CalculaAviso(inicio, "2 semanas"), inicio.addDays(-14));
    EXPECT_EQ(PlazosAviso().size(), 25);
    EXPECT_EQ(PlazosPosponer().first().texto, QStringLiteral("5 minutos"));
}

TEST_P(FormDlgTareaTest, ElInicioEmpujaElFinYLaTareaNuevaDuraUnCuartoDeHora)
{
    auto d = nueva(7);
    EXPECT_EQ(f(*d, "FechaHoraInicio").AsDateTime(), ahora);
    EXPECT_EQ(f(*d, "FechaHoraFin").AsDateTime(), ahora.addSecs(15 * 60));
    EXPECT_EQ(f(*d, "Estado").AsString(), QStringLiteral("P"));
    EXPECT_FALSE(d->ComboBoxAviso->isEnabled());
    // Through the control, as the user would.
    ASSERT_TRUE(d->DateTimeInicio->setValue(ahora.addSecs(3600)));
    EXPECT_EQ(f(*d, "FechaHoraFin").AsDateTime(), ahora.addSecs(3600 + 600));
    ASSERT_TRUE(d->DateTimeInicio->setValue(ahora.addSecs(1800)));
    EXPECT_EQ(f(*d, "FechaHoraFin").AsDateTime(), ahora.addSecs(3600 + 600)) << "end not moved";
    // The client's panel shows its contact.
    EXPECT_FALSE(d->PanelCliente->isHidden());
    EXPECT_EQ(d->EditTelefonos->text(), QStringLiteral("912345678"));
    EXPECT_EQ(d->EditCorreo->text(), QStringLiteral("ana@example.com"));
    EXPECT_TRUE(d->PanelEnlace->isHidden());
}

TEST_P(FormDlgTareaTest, TextoDe255CaracteresNoAdmiteMasTeclas)
{
    auto d = nueva();
    ASSERT_TRUE(d->ComboTarea->setText(QString(255, QLatin1Char('x'))));
    QTest::keyClick(d->ComboTarea->lineEdit(), Qt::Key_A);
    QTest::keyClick(d->ComboTarea->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(f(*d, "Tarea").AsString().size(), 255);
    EXPECT_EQ(d->ComboTarea->lineEdit()->text().size(), 255);
}

TEST_P(FormDlgTareaTest, TareaDeSiniestroFijaSuAgenda)
{
    DApp->Base().exec("INSERT INTO Siniestr (Codigo, Tomador, SinCia, Riesgo) "
                      "VALUES (5, 7, 'S-77', 'Turismo 1234-ABC')");
    auto d = nueva(7, TareaSiniestro, 5);
    EXPECT_FALSE(d->PanelEnlace->isHidden());
    EXPECT_EQ(d->LabelNumero->text(), QStringLiteral("Nº siniestro cía"));
    EXPECT_EQ(d->EditNumero->text(), QStringLiteral("S-77"));
    EXPECT_EQ(d->EditRiesgo->text(), QStringLiteral("Turismo 1234-ABC"));
    f(*d, "Tarea").SetAsString(QStringLiteral("Pedir informe pericial"));
    ASSERT_TRUE(d->Guardar());
    EXPECT_EQ(
        DApp->Base().scalar("SELECT FechaHoraAgenda FROM Siniestr WHERE Codigo = 5").toDateTime(),
        ahora);
}

TEST_P(FormDlgTareaTest, AbridoresYGuardarYNueva)
{
    // A number that does not exist is told and opens nothing.
    int mostrados = 0;
    ui::setModalHook([&](QDialog &) { ++mostrados; });
    AbreTarea(99);
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(ultimo(), QStringLiteral("Tarea no existe"));

    // "Guardar y nueva" on a client task opens a new task for the same client.
    QList<int> clientes;
    ui::setModalHook([&](QDialog &dlg) {
        auto &d = dynamic_cast<TFormDlgTarea &>(dlg);
        clientes << f(d, "IDCliente").AsInteger();
        if (clientes.size() == 1) {
            f(d, "Tarea").SetAsString(QStringLiteral("Renovación"));
            f(d, "FechaHoraInicio").SetAsDateTime(QDateTime::currentDateTime().addDays(1));
            d.ButtonGuardarNueva->click();
        } else {
            EXPECT_EQ(f(d, "Tarea").AsString(), QString());
            EXPECT_EQ(f(d, "IDEnlace").AsInteger(), 0);
            d.ButtonCancelar->click();
        }
    });
    NuevaTareaCliente(7, QStringLiteral("Llamar"));
    EXPECT_EQ(clientes, (QList<int>{7, 7}));
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM tblTarea").toInt(), 1);
    EXPECT_EQ(DApp->Base().scalar("SELECT Tarea FROM tblTarea").toString(),
              QStringLiteral("Renovación"));
}

TEST_P(FormDlgTareaTest, TextosPredefinidosPorEnlace)
{
    // A missing file reads as no texts.
    auto d = nueva(0, TareaPoliza, 0);
    EXPECT_EQ(d->ComboTarea->count(), 0);
    ui::setModalHook([](QDialog &dlg) {
        auto &p = dynamic_cast<TFormTareaPredefinida &>(dlg);
        p.Memo->setPlainText(QStringLiteral("Revisar garantías\nLlamar al tomador\n\n"));
        p.ButtonAceptar->click();
    });
    d->ConfiguraTareasPredefinidas();
    EXPECT_TRUE(QFile::exists(dirDatos() + "/Tarea-predefinida-poliza.txt"));
    ASSERT_EQ(d->ComboTarea->count(), 2);
    EXPECT_EQ(d->ComboTarea->itemText(0), QStringLiteral("Llamar al tomador")) << "sorted";
    EXPECT_EQ(LeeTareasPredefinidas(TareaSinEnlace), QStringList{});
    // "Cancelar" leaves the file as it was.
    ui::setModalHook([](QDialog &dlg) {
        auto &p = dynamic_cast<TFormTareaPredefinida &>(dlg);
        p.Memo->setPlainText(QStringLiteral("Otra"));
        p.ButtonCancelar->click();
    });
    d->ConfiguraTareasPredefinidas();
    EXPECT_EQ(LeeTareasPredefinidas(TareaPoliza).size(), 2);
}

TRAMONTA_APP_TEST_SUITE(FormDlgTareaTest);

} // namespace
