// Windows that were clipped at the program's default size (1400 x 900, the navigation bar
// open): each reads whole as it opens. The grabs are left in shots/1400x900/ to be looked at.

#include "accounting/books/FiltrosContables.h"
#include "accounting/books/FormDiario.h"
#include "accounting/books/FormSumaSaldo.h"
#include "analysis/FormAnalisis.h"
#include "claims/FormSiniestro.h"
#include "core/Acciones.h"
#include "core/BarraNavegacion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/inicio/FormInicio.h"
#include "messaging/FormVenArchivexDigitalizar.h"
#include "messaging/agenda/FormCalendario.h"
#include "platform/db/Table.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Planificador.h"
#include "reference/FormMaestro.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/Maquetacion.h"
#include "support/VentanasTest.h"
#include "ui/FormRegistro.h"
#include "ui/FrameCmpFilFecha.h"
#include "ui/FrameFilHorFecha.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class VentanasRecortadasTest : public test::InicioTest
{
protected:
    VentanasRecortadasTest() : test::InicioTest(true) {}
    void antesDeInicio() override { ui::setModalHook([](QDialog &) {}); }
    std::vector<int> areas() const override { return todasLasAreas(); }
    // The window an action opened in the area.
    template <class T> T *abre(const char *accion)
    {
        AbridorDe(QString::fromLatin1(accion))(*inicio);
        test::espera();
        QMdiSubWindow *s = inicio->MDIArea->activeSubWindow();
        return s ? qobject_cast<T *>(s->widget()) : nullptr;
    }
    void graba(QWidget *w, const QString &nombre)
    {
        if (GetParam() != db::Dialect::SQLite)
            return;
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900");
        QDir().mkpath(carpeta);
        w->grab().save(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png"));
    }
    QStringList problemas(QWidget *w) { return test::ProblemasVentana(w); }
    // Each day header of the planner stands whole over its column, inside the planner.
    static void cabecerasEnteras(ui::Planificador *p)
    {
        QFont negrita = p->font();
        negrita.setBold(true);
        const QFontMetrics fm(negrita);
        for (int d = 0; d < p->dias(); ++d) {
            SCOPED_TRACE(d);
            const QRect c = p->rectanguloCabecera(d);
            EXPECT_LE(c.right(), p->width() - 1);
            EXPECT_GE(c.width(), fm.horizontalAdvance(p->textoCabecera(d)) + 4)
                << p->textoCabecera(d).toStdString();
        }
    }

};

// The agenda's five day headers each stand over their column and read whole.
TEST_P(VentanasRecortadasTest, AgendaConSusCincoDias)
{
    auto *agenda = abre<TFormCalendario>("ActionTarea");
    ASSERT_TRUE(agenda);
    ui::Planificador *p = agenda->Planner;
    // A long weekday name in every column, and an item on the fifth day.
    const QDate lunes(2026, 12, 14);
    p->setPrimerDia(lunes);
    ui::ElementoPlanificador e;
    e.clave = 1;
    e.inicio = QDateTime(lunes.addDays(4), QTime(10, 0));
    e.fin = e.inicio.addSecs(3600);
    e.asunto = QStringLiteral("Visita");
    p->setElementos({e});
    p->muestraHora(9);
    test::espera();
    graba(inicio.get(), "agenda");
    cabecerasEnteras(p);
    // The fifth day's item lies under the fifth header.
    const QRect item = p->rectanguloDe(1).translated(p->rejilla()->mapTo(p, QPoint(0, 0)));
    const QRect quinto = p->rectanguloCabecera(4);
    EXPECT_GE(item.left(), quinto.left());
    EXPECT_LE(item.right(), quinto.right());
    EXPECT_EQ(problemas(ui::mdiSubWindowOf(agenda)), QStringList{});
}

// The trial balance: its selection's dates show whole, and its window is wide enough for the
// titles' column.
TEST_P(VentanasRecortadasTest, SumasYSaldos)
{
    auto *f = abre<TFormSumaSaldo>("ActionConSumSaldo");
    ASSERT_TRUE(f);
    graba(inicio.get(), "sumas-y-saldos");
    EXPECT_EQ(problemas(ui::mdiSubWindowOf(f)), QStringList{});
    EXPECT_GE(f->width(), 90 + 360 + 6 * 95);

    TFormSumSalSeleccion sel(f);
    sel.show();
    test::espera();
    sel.FrameFilFecConta->MaskEditD->setText("31/12");
    graba(&sel, "sumas-y-saldos-seleccion");
    EXPECT_EQ(problemas(&sel), QStringList{});
}

// The date ranges of the accounting books' selections read as whole dates: the day and month
// typed, the year they fall in shown after them, empty or typed, this year or the one before.
TEST_P(VentanasRecortadasTest, FechasDeLosLibrosConSuAnio)
{
    // What a date row shows: the edit and the year beside it, on its line.
    const auto fila = [](TFrameFilFecConta *marco, QLineEdit *edit) {
        QString anio;
        for (QLabel *l : marco->findChildren<QLabel *>())
            if (l->isVisible() && l->text().startsWith('/') &&
                std::abs(l->geometry().center().y() - edit->geometry().center().y()) < 4 &&
                l->x() >= edit->geometry().right())
                anio = l->text();
        return edit->displayText() + anio;
    };
    const QString anio = QString::number(EjercicioActual);
    auto *diario = abre<TFormDiario>("ActionConDiario");
    ASSERT_TRUE(diario);
    auto *sumas = abre<TFormSumaSaldo>("ActionConSumSaldo");
    ASSERT_TRUE(sumas);
    TFormDiaSeleccion selDiario(diario);
    TFormSumSalSeleccion selSumas(sumas);
    struct Caso
    {
        const char *nombre;
        QDialog *dialogo;
        TFrameFilFecConta *fechas;
    };
    for (const Caso &c : {Caso{"diario-seleccion", &selDiario, selDiario.FrameFilFecConta},
                          Caso{"sumas-y-saldos-fechas", &selSumas, selSumas.FrameFilFecConta}}) {
        SCOPED_TRACE(c.nombre);
        c.dialogo->show();
        test::espera();
        EXPECT_EQ(problemas(c.dialogo), QStringList{});
        c.fechas->MaskEditD->setText("01/01");
        test::espera();
        graba(c.dialogo, QString::fromLatin1(c.nombre));
        EXPECT_EQ(problemas(c.dialogo), QStringList{});
        EXPECT_EQ(fila(c.fechas, c.fechas->MaskEditD), "01/01/" + anio);
        EXPECT_EQ(fila(c.fechas, c.fechas->MaskEditA), "__/__/" + anio);
        c.dialogo->hide();
    }
    // The statements' comparative dates fall in the year before.
    QDialog d;
    auto *anterior = new TFrameFilFecConta(&d);
    (new QVBoxLayout(&d))->addWidget(anterior);
    anterior->EjercicioAnterior = 1;
    d.show();
    test::espera();
    EXPECT_EQ(fila(anterior, anterior->MaskEditD),
              "__/__/" + QString::number(EjercicioActual - 1));
}

// A claim opened from its policy (a modal window) shows its times, insurer and product whole.
TEST_P(VentanasRecortadasTest, SiniestroDesdeSuPolizaSeLeeEntero)
{
    test::DatosRecibos d;
    const int cia = d.compania({.nombre = "Aseguradora Atlántica"});
    const int ramo = d.producto({.compania = cia, .nombre = "Daños por agua y roturas"});
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    const int pol =
        d.poliza({.poliza = "HG-2024-1", .compania = cia, .ramo = ramo, .tomador = cli});
    const int siniestro = NuevoSiniestroPoliza(pol); // its modal window closed by the hook
    ASSERT_GT(siniestro, 0);
    DApp->Base().exec(QStringLiteral("UPDATE Siniestr SET HorAlta = :a, HorSin = :s"),
                      {{QStringLiteral("a"), QTime(10, 23, 51)},
                       {QStringLiteral("s"), QTime(22, 48, 58)}});
    QStringList vistos;
    ui::setModalHook([&](QDialog &dlg) {
        test::espera();
        graba(&dlg, "siniestro-modal");
        vistos << problemas(&dlg);
        EXPECT_EQ(test::TextoCampo(&dlg, "HorAlta"), QStringLiteral("10:23:51"));
    });
    AbreSiniestro(siniestro);
    ui::setModalHook([](QDialog &) {});
    EXPECT_EQ(vistos, QStringList{});
}

// The agenda opened while the program's window is still small (as at start, before it is
// maximised) keeps its day headers whole once the window grows.
TEST_P(VentanasRecortadasTest, AgendaAbiertaAntesDeMaximizar)
{
    inicio->resize(1140, 900);
    test::espera();
    auto *agenda = abre<TFormCalendario>("ActionTarea");
    ASSERT_TRUE(agenda);
    ui::Planificador *p = agenda->Planner;
    p->setPrimerDia(QDate(2026, 12, 16)); // a Wednesday first: "miércoles"
    inicio->resize(1400, 900);
    test::espera();
    graba(inicio.get(), "agenda-al-empezar");
    cabecerasEnteras(p);
    EXPECT_EQ(problemas(ui::mdiSubWindowOf(agenda)), QStringList{});
}

// The date frames shared by the filter and report windows show their whole dates.
TEST_P(VentanasRecortadasTest, MarcosDeFechas)
{
    QWidget w;
    auto *v = new QVBoxLayout(&w);
    v->addWidget(new TFrameCmpFilFecha(&w));
    v->addWidget(new TFrameFilHorFecha(&w));
    w.show();
    test::espera();
    EXPECT_EQ(test::ProblemasVentana(&w), QStringList{});
}

// The pivot: its bar reads whole once the cube holds data, and the parties show by name.
TEST_P(VentanasRecortadasTest, AnalisisConNombresYBarraEntera)
{
    test::DatosRecibos d;
    const int cia = d.compania({.nombre = "Aseguradora del Norte"});
    const int sub = d.subagente({.nombre = "Colaborador Uno"});
    const int pol = d.poliza({.poliza = "P-1", .compania = cia, .subAgente = sub, .cobrador = sub});
    d.recibo({.poliza = pol, .efecto = QDate::currentDate()});

    struct Caso
    {
        const char *accion, *nombre;
    };
    for (const Caso &c : {Caso{"ActionAnaCiaFacGloSimple", "Aseguradora del Norte"},
                          Caso{"ActionAnaAgeFacGloSimple", "Colaborador Uno"},
                          Caso{"ActionAnaCiaFacCobrador", "Colaborador Uno"}}) {
        SCOPED_TRACE(c.accion);
        auto *f = abre<TFormAnalisis>(c.accion);
        ASSERT_TRUE(f);
        f->BitBtnAnaClick();
        test::espera();
        ASSERT_TRUE(f->DCMas->Activo());
        graba(inicio.get(), QString::fromLatin1(c.accion).mid(6));
        QStringList titulos = f->DCMas->TitulosFilas() + f->DCMas->TitulosColumnas();
        EXPECT_TRUE(titulos.join('|').contains(QString::fromUtf8(c.nombre)))
            << titulos.join('|').toStdString();
        for (QComboBox *combo : f->DPMas->findChildren<QComboBox *>())
            EXPECT_GE(combo->width(), combo->sizeHint().width())
                << combo->currentText().toStdString();
        EXPECT_EQ(problemas(ui::mdiSubWindowOf(f)), QStringList{});
        ui::mdiSubWindowOf(f)->close();
        test::espera();
    }
}

// The scanning window opens at its layout's size with its controls, even with no scanner.
TEST_P(VentanasRecortadasTest, DigitalizarAbreConSuTamano)
{
    AbridorDe("ActionDigitalizar")(*inicio);
    test::espera();
    QPointer<TFormVenArchivexDigitalizar> f = FormVenArchivexDigitalizar;
    ASSERT_TRUE(f);
    graba(f, "digitalizar");
    EXPECT_GE(f->width(), f->minimumSizeHint().width());
    EXPECT_GE(f->height(), f->minimumSizeHint().height());
    EXPECT_TRUE(f->BitBtnDigitalizar->isVisible());
    EXPECT_EQ(problemas(f), QStringList{});
    f->close();
    test::espera();
}

// The document class editor reads its captions whole, also on the first class of an empty
// list (its record panel appears then, in a window sized at opening).
TEST_P(VentanasRecortadasTest, ClasesDeDocumentos)
{
    QStringList vistos;
    ui::setModalHook([&](QDialog &d) {
        test::espera();
        auto *f = qobject_cast<TFormMaestro *>(&d);
        ASSERT_TRUE(f);
        vistos << d.objectName();
        f->Nuevo();
        test::espera();
        ASSERT_TRUE(f->PanelMas->isVisible());
        graba(&d, d.objectName());
        EXPECT_EQ(problemas(&d), QStringList{});
        f->Mas->Cancel();
    });
    AbridorDe(QStringLiteral("ActionArchivexCla"))(*inicio);
    ui::setModalHook([](QDialog &) {});
    EXPECT_EQ(vistos, QStringList{"FormClaseArchivex"});
}

TRAMONTA_APP_TEST_SUITE(VentanasRecortadasTest);

} // namespace
