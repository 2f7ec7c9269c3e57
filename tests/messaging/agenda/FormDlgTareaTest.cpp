// The task dialog: the save's rules in their order, the alarm kept unless its lead, start or
// tick changed, the start pushing the end, the claim's agenda date, the openers and the
// predefined texts.

#include "FixtureAgenda.h"

#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateTimeEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

class FormDlgTareaTest : public test::AgendaFixture
{
protected:
    QDateTime ahora{QDate(2026, 3, 2), QTime(9, 0)};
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

    // The next dialog an opener shows, with the tests' clock, handed to the user's hands.
    void enDialogo(std::function<void(TFormDlgTarea &)> usuario)
    {
        ui::setModalHook([this, usuario](QDialog &dlg) {
            auto &d = dynamic_cast<TFormDlgTarea &>(dlg);
            d.Ahora = [this] { return ahora; };
            QApplication::setActiveWindow(&d);
            test::espera();
            usuario(d);
        });
    }
    // What the user does, with the mouse and the keyboard.
    static void pulsa(QAbstractButton *b)
    {
        QApplication::setActiveWindow(b->window());
        QTest::mouseClick(b, Qt::LeftButton);
        test::espera();
    }
    static void eligePlazo(TFormDlgTarea &d, const char *plazo)
    {
        const int fila = d.ComboBoxAviso->findText(QString::fromUtf8(plazo));
        ASSERT_GE(fila, 0) << plazo;
        test::Elige(d.ComboBoxAviso, fila, test::Modo::Teclado);
    }
    static void fijaInicio(TFormDlgTarea &d, const QDateTime &inicio)
    {
        ASSERT_TRUE(d.DateTimeInicio->setValue(inicio));
    }
    // The start moved with the arrow keys on its hour or minute.
    static void mueveInicio(TFormDlgTarea &d, int minutos)
    {
        const QDateTime esperado = d.DateTimeInicio->dateTime().addSecs(60 * minutos);
        QApplication::setActiveWindow(&d);
        d.DateTimeInicio->setFocus();
        const bool horas = minutos % 60 == 0;
        d.DateTimeInicio->setCurrentSection(horas ? QDateTimeEdit::HourSection
                                                  : QDateTimeEdit::MinuteSection);
        for (int i = 0; i < std::abs(horas ? minutos / 60 : minutos); ++i)
            QTest::keyClick(d.DateTimeInicio, minutos > 0 ? Qt::Key_Up : Qt::Key_Down);
        test::espera();
        ASSERT_EQ(d.DateTimeInicio->dateTime(), esperado)
            << d.DateTimeInicio->dateTime().toString(Qt::ISODate).toStdString();
    }
    // A word more at the end of the notes.
    static void escribeNota(TFormDlgTarea &d, const QString &mas)
    {
        QApplication::setActiveWindow(&d);
        QTest::mouseClick(d.MemoNota->viewport(), Qt::LeftButton);
        QTest::keyClick(d.MemoNota, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(d.MemoNota, mas);
        test::espera();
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

TEST_P(FormDlgTareaTest, LaTareaGuardaElPlazoQueSeLeDio)
{
    // A new task at 15:30 with an alarm, saved; opened again it shows the lead it was saved
    // with, and a word more in its note leaves the alarm where it was.
    const QDateTime inicio(QDate(2026, 3, 5), QTime(15, 30));
    for (const char *plazo : {"15 minutos", "1 hora", "1 día"}) {
        SCOPED_TRACE(plazo);
        enDialogo([&](TFormDlgTarea &d) {
            test::Escribe(d.ComboTarea, QStringLiteral("Llamar"));
            fijaInicio(d, inicio);
            pulsa(d.CheckAviso);
            eligePlazo(d, plazo);
            pulsa(d.ButtonGuardar);
        });
        NuevaTareaCliente(7);
        const int id = DApp->Base().scalar("SELECT MAX(IDTarea) FROM tblTarea").toInt();
        ASSERT_TRUE(valor(id, "Aviso").toBool());
        const QDateTime aviso = CalculaAviso(inicio, QString::fromUtf8(plazo));
        EXPECT_EQ(valor(id, "FechaHoraAviso").toDateTime(), aviso);

        enDialogo([&](TFormDlgTarea &d) {
            EXPECT_EQ(d.ComboBoxAviso->currentText(), QString::fromUtf8(plazo));
            EXPECT_TRUE(d.ComboBoxAviso->isEnabled());
            escribeNota(d, QStringLiteral("urgente"));
            pulsa(d.ButtonGuardar);
        });
        AbreTarea(id);
        EXPECT_TRUE(mensajes.empty()) << ultimo().toStdString();
        EXPECT_EQ(valor(id, "Nota").toString(), QStringLiteral("urgente"));
        EXPECT_EQ(valor(id, "FechaHoraAviso").toDateTime(), aviso);
    }

    // The leads as the drop-down names them, and back from an alarm to its lead.
    EXPECT_EQ(CalculaAviso(inicio, "1 día"), QDateTime(QDate(2026, 3, 4), QTime(15, 30)));
    EXPECT_EQ(CalculaAviso(inicio, "0 minutos"), inicio);
    EXPECT_EQ(CalculaAviso(inicio, "18 horas"), inicio.addSecs(-18 * 3600));
    EXPECT_EQ(CalculaAviso(inicio, "2 semanas"), inicio.addDays(-14));
    for (const PlazoTarea &p : PlazosAviso())
        EXPECT_EQ(PlazoDeAviso(inicio, p.antes(inicio)), p.texto);
    EXPECT_EQ(PlazoDeAviso(inicio, inicio.addSecs(7 * 60)), QString());
    EXPECT_EQ(PlazoDeAviso(inicio, QDateTime()), QString());
    EXPECT_EQ(PlazosAviso().size(), 25);
    EXPECT_EQ(PlazosPosponer().first().texto, QStringLiteral("5 minutos"));
}

TEST_P(FormDlgTareaTest, ElAvisoSoloSeRecalculaSiCambianSuPlazoSuInicioOSuMarca)
{
    // A task starting at 15:30 with its alarm stored; the user opens it, does one thing and
    // saves. Minutes are counted from the stored start; a postponed alarm matches no lead.
    const QDateTime inicio(QDate(2026, 3, 5), QTime(15, 30));
    enum Accion { Nota, Plazo, Inicio, Marca };
    struct Caso
    {
        const char *que;
        int aviso;                // the stored alarm, minutes from the start
        int reloj;                // now, minutes from the start
        const char *ve;           // the lead shown on opening
        Accion accion;            // what the user does before "Guardar"
        const char *plazo;        // Plazo: the lead chosen
        int mueve;                // Inicio: the minutes the start moves
        std::optional<int> queda; // the alarm saved; none: the save is refused
    };
    const std::nullopt_t rechazo = std::nullopt;
    const Caso casos[] = {
        {"15 minutos, la nota", -15, -390, "15 minutos", Nota, nullptr, 0, -15},
        {"1 hora, la nota", -60, -390, "1 hora", Nota, nullptr, 0, -60},
        {"aviso ya pasado, la nota", -1440, -390, "1 día", Nota, nullptr, 0, -1440},
        {"aviso pospuesto, la nota", 7, -390, "", Nota, nullptr, 0, 7},
        {"empieza en 5 minutos, la nota", -15, -5, "15 minutos", Nota, nullptr, 0, -15},
        {"pospuesto y pasado, la nota", -8, -5, "", Nota, nullptr, 0, -8},
        {"otro plazo", -15, -390, "15 minutos", Plazo, "1 hora", 0, -60},
        {"otro plazo ya pasado", -15, -5, "15 minutos", Plazo, "10 minutos", 0, rechazo},
        {"otro inicio", -15, -390, "15 minutos", Inicio, nullptr, 60, 45},
        {"pospuesto, otro inicio", 7, -390, "", Inicio, nullptr, 60, 67},
        {"otro inicio, aviso pasado", -15, -5, "15 minutos", Inicio, nullptr, 5, rechazo},
        {"marca quitada y puesta", -60, -390, "1 hora", Marca, nullptr, 0, -60},
    };
    int id = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        mensajes.clear();
        const QDateTime avisoLeido = inicio.addSecs(60 * c.aviso);
        tarea({.id = ++id, .inicio = inicio, .aviso = avisoLeido});
        ahora = inicio.addSecs(60 * c.reloj);
        enDialogo([&](TFormDlgTarea &d) {
            EXPECT_EQ(d.ComboBoxAviso->currentText(), QString::fromUtf8(c.ve));
            switch (c.accion) {
            case Nota:
                escribeNota(d, QStringLiteral("Traer el recibo"));
                break;
            case Plazo:
                eligePlazo(d, c.plazo);
                break;
            case Inicio:
                mueveInicio(d, c.mueve);
                break;
            case Marca:
                pulsa(d.CheckAviso);
                pulsa(d.CheckAviso);
                break;
            }
            pulsa(d.ButtonGuardar);
            EXPECT_EQ(d.isVisible(), !c.queda.has_value()) << "a refused save keeps the dialog";
        });
        AbreTarea(id);
        if (!c.queda) {
            EXPECT_EQ(ultimo(),
                      QStringLiteral("Hora de aviso no puede ser menor que hora actual."));
            EXPECT_EQ(valor(id, "FechaHoraAviso").toDateTime(), avisoLeido) << "nothing written";
            continue;
        }
        EXPECT_TRUE(mensajes.empty()) << ultimo().toStdString();
        EXPECT_TRUE(valor(id, "Aviso").toBool());
        EXPECT_EQ(valor(id, "FechaHoraAviso").toDateTime(), inicio.addSecs(60 * *c.queda));
        if (c.accion == Nota) {
            EXPECT_EQ(valor(id, "Nota").toString(), QStringLiteral("Traer el recibo"));
        }
    }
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

// Both date-time boxes of the dialog: a whole date and time typed over the text selected with
// Ctrl+A or a triple click is taken as typed when the box is left, and the end follows it only
// then.
TEST_P(FormDlgTareaTest, FechaYHoraTecleadasSobreLaSeleccionSeTomanEnteras)
{
    enum class Seleccion { CtrlA, TripleClic };
    const struct
    {
        const char *caja, *campo;
        Seleccion seleccion;
        const char *tecleado;
        QDateTime esperado;
    } casos[] = {
        {"DateTimeInicio", "FechaHoraInicio", Seleccion::CtrlA, "05/03/2027 15:30",
         QDateTime(QDate(2027, 3, 5), QTime(15, 30))},
        {"DateTimeInicio", "FechaHoraInicio", Seleccion::TripleClic, "6/4/27 8:05",
         QDateTime(QDate(2027, 4, 6), QTime(8, 5))},
        {"DateTimeFin", "FechaHoraFin", Seleccion::CtrlA, "01/01/2028 00:00",
         QDateTime(QDate(2028, 1, 1), QTime(0, 0))},
        {"DateTimeFin", "FechaHoraFin", Seleccion::TripleClic, "17/03/2027 23:59",
         QDateTime(QDate(2027, 3, 17), QTime(23, 59))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.tecleado);
        auto d = nueva(7);
        auto *caja = d->findChild<ui::DBDateTimeEdit *>(QString::fromLatin1(c.caja));
        ASSERT_TRUE(caja);
        const QDateTime finAntes = f(*d, "FechaHoraFin").AsDateTime();
        QApplication::setActiveWindow(d.get());
        auto *edit = caja->findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        if (c.seleccion == Seleccion::CtrlA) {
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        } else {
            QTest::mouseDClick(edit, Qt::LeftButton);
            QTest::mouseClick(edit, Qt::LeftButton);
        }
        EXPECT_EQ(edit->selectedText(), edit->text());
        // Typed key by key: the passing values are not written.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.tecleado));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.tecleado));
        if (caja == d->DateTimeInicio)
            EXPECT_EQ(f(*d, "FechaHoraFin").AsDateTime(), finAntes) << "the end jumped";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::espera();
        EXPECT_EQ(caja->dateTime(), c.esperado);
        EXPECT_EQ(f(*d, c.campo).AsDateTime(), c.esperado);
        EXPECT_EQ(edit->text(), c.esperado.toString("dd/MM/yyyy HH:mm"));
        static_cast<QDialog *>(d.get())->reject();
    }
}

// A save takes what a date-time box shows: a digit typed over the selected minutes, or a whole
// value, is completed and saved by Alt+G without leaving the box; a text that is no date and
// time is refused with a message and nothing is saved.
TEST_P(FormDlgTareaTest, GuardarTomaLoQueMuestraLaCajaDeFechaYHora)
{
    const QDateTime inicio(QDate(2027, 3, 17), QTime(15, 30));
    const struct
    {
        const char *caja, *campo;
        bool minutos; // the digit over the selected minutes; otherwise over the whole text
        const char *tecleado;
        QDateTime guardado; // invalid: refused
    } casos[] = {
        {"DateTimeInicio", "FechaHoraInicio", true, "2", QDateTime(inicio.date(), QTime(15, 2))},
        {"DateTimeFin", "FechaHoraFin", true, "5", QDateTime(inicio.date(), QTime(16, 5))},
        {"DateTimeInicio", "FechaHoraInicio", false, "18/03/2027 9:10",
         QDateTime(QDate(2027, 3, 18), QTime(9, 10))},
        {"DateTimeInicio", "FechaHoraInicio", false, "32/13/2027 15:30", QDateTime()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.tecleado);
        mensajes.clear();
        const int antes = DApp->Base().scalar("SELECT COUNT(*) FROM tblTarea").toInt();
        bool abierto = true;
        enDialogo([&](TFormDlgTarea &d) {
            test::Escribe(d.ComboTarea, QStringLiteral("Llamar"));
            fijaInicio(d, inicio);
            ASSERT_TRUE(d.DateTimeFin->setValue(inicio.addSecs(3600)));
            auto *caja = d.findChild<ui::DBDateTimeEdit *>(QString::fromLatin1(c.caja));
            ASSERT_TRUE(caja);
            auto *edit = caja->findChild<QLineEdit *>();
            QApplication::setActiveWindow(&d);
            QTest::mouseClick(edit, Qt::LeftButton);
            if (c.minutos) {
                caja->setSelectedSection(QDateTimeEdit::MinuteSection);
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            }
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.tecleado));
            const QString mostrado = edit->text();
            EXPECT_TRUE(mostrado.contains(QString::fromLatin1(c.tecleado)))
                << mostrado.toStdString();
            // The button's letter presses it for a moment before it acts.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible() || !mensajes.empty(); }));
            test::espera();
            abierto = d.isVisible();
            if (!c.guardado.isValid()) {
                EXPECT_EQ(edit->text(), mostrado) << "what was typed stays for the user to mend";
                static_cast<QDialog &>(d).reject();
            }
        });
        NuevaTareaCliente(7);
        const int id = DApp->Base().scalar("SELECT MAX(IDTarea) FROM tblTarea").toInt();
        if (c.guardado.isValid()) {
            EXPECT_TRUE(mensajes.empty()) << ultimo().toStdString();
            EXPECT_FALSE(abierto);
            EXPECT_EQ(valor(id, c.campo).toDateTime(), c.guardado);
        } else {
            EXPECT_TRUE(abierto);
            EXPECT_EQ(ultimo(), QStringLiteral("'%1' no es una fecha y hora válida.")
                                    .arg(QString::fromLatin1(c.tecleado)));
            EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM tblTarea").toInt(), antes);
        }
    }
}

// A stored task opened again from the agenda: a new start typed over its box (a click, Ctrl+A
// and the text), then "Guardar" by its letter, by a click of the mouse as a desktop delivers
// it, and by Enter: the three do the same. A whole date and time is saved and the dialog
// closes (a half-typed one completed as leaving the box completes it); a text that is no date
// and time is refused, once, and nothing is saved. Each message
// a real box, as on a desktop.
TEST_P(FormDlgTareaTest, LaLetraDeGuardarHaceLoQueSuClic)
{
    test::CajasReales(mensajes);
    const QDateTime leido(QDate(2026, 12, 18), QTime(10, 0));
    enum class Forma { Letra, Raton, Intro };
    const char *nombres[] = {"Alt+G", "ratón", "Intro"};
    const struct
    {
        const char *tecleado;
        QDateTime guardado; // invalid: refused
    } casos[] = {
        {"22/12/2026 09:00", QDateTime(QDate(2026, 12, 22), QTime(9, 0))},
        {"19/12/2026 03:30", QDateTime(QDate(2026, 12, 19), QTime(3, 30))},
        {"19/12/2026 03:", QDateTime(QDate(2026, 12, 19), QTime(3, 0))}, // completed
        {"32/13/2026 10:00", QDateTime()},
    };
    int id = 40;
    for (const auto &c : casos) {
        struct Fin
        {
            bool abierto = false;
            QStringList dichos;
            QDateTime inicio;
            bool operator==(const Fin &o) const = default;
        };
        std::optional<Fin> primero;
        for (Forma forma : {Forma::Letra, Forma::Raton, Forma::Intro}) {
            SCOPED_TRACE(std::string(c.tecleado) + " " + nombres[int(forma)]);
            tarea({.id = ++id, .texto = QStringLiteral("Prueba AltG"), .inicio = leido});
            mensajes.clear();
            Fin fin;
            enDialogo([&](TFormDlgTarea &d) {
                auto *edit = d.DateTimeInicio->findChild<QLineEdit *>();
                ASSERT_TRUE(edit);
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.tecleado));
                ASSERT_EQ(edit->text(), QString::fromLatin1(c.tecleado));
                switch (forma) {
                case Forma::Letra:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
                    QTest::qWaitFor([&] { return !d.isVisible(); }, 500);
                    break;
                case Forma::Raton:
                    test::ClicDelSistema(d.ButtonGuardar);
                    break;
                case Forma::Intro:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    break;
                }
                test::espera();
                fin.abierto = d.isVisible();
                if (fin.abierto)
                    static_cast<QDialog &>(d).reject();
            });
            AbreTarea(id);
            for (const auto &m : mensajes)
                fin.dichos << m.text;
            fin.inicio = valor(id, "FechaHoraInicio").toDateTime();
            if (c.guardado.isValid()) {
                EXPECT_FALSE(fin.abierto);
                EXPECT_EQ(fin.dichos, QStringList());
                EXPECT_EQ(fin.inicio, c.guardado) << fin.inicio.toString().toStdString();
            } else {
                EXPECT_TRUE(fin.abierto);
                EXPECT_EQ(fin.inicio, leido);
                EXPECT_EQ(fin.dichos.size(), 1) << fin.dichos.join(" | ").toStdString();
            }
            if (!primero)
                primero = fin;
            else
                EXPECT_TRUE(fin == *primero)
                    << "abierto " << fin.abierto << " / " << primero->abierto << "; "
                    << fin.dichos.join(" | ").toStdString() << " / "
                    << primero->dichos.join(" | ").toStdString();
        }
    }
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
