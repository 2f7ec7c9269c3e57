// The drop-downs of the record windows on the demo, used as a user uses them: a row picked
// in an open list, by a click on it or by Down and Return, fills the box's field; and a box
// shows only what its field holds, also on a record just made. Every lookup names what the
// schema has, and what is typed over a field is what it keeps.

#include "DemoDePrueba.h"
#include "accounting/core/DCnt.h"
#include "claims/FormSiniestro.h"
#include "claims/FormSiniestroContrario.h"
#include "clients/FormCliente.h"
#include "clients/FormClienteMandato.h"
#include "clients/FormPatrimonio.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Nif.h"
#include "core/inicio/FormInicio.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "platform/db/Catalog.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateTimeEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/WrappingToolBar.h"
#include "policies/FormDlgPolReemplazo.h"
#include "policies/FormPolNueva.h"
#include "policies/FormPoliza.h"
#include "policies/FormPolizaLista.h"
#include "receipts/FormAnticipo.h"
#include "receipts/FormCobAnuComConsulta.h"
#include "receipts/FormEntrega.h"
#include "receipts/FormIntroCartera.h"
#include "receipts/FormRecibo.h"
#include "reference/FormColaborador.h"
#include "reference/FormCompania.h"
#include "reference/FormProducto.h"
#include "settlements/FormCiaLiquidacion.h"
#include "settlements/FormProLiquidacion.h"
#include "settlements/FormSubLiquidacion.h"
#include "settlements/LiqProveedor.h"
#include "settlements/LiqSubagente.h"
#include "settlements/Liquidacion.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/TestDb.h"
#include "support/VentanasTest.h"
#include "ui/AbridoresRegistro.h"
#include "ui/ComboCodigo.h"
#include "ui/FormRegistro.h"
#include "ui/FormVenLista.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameMultiSelVer.h"
#include "ui/Modal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using test::Abre;
using test::Elige;
using test::espera;
using test::Modo;
using test::nombreModo;
using test::PulsaGuardar;
using test::Toma;

// A lookup drop-down of a window: its box, the key each row of its list stands for and the
// field a pick fills.
struct Desplegable
{
    QString nombre;
    QComboBox *caja = nullptr;
    std::function<QVariant(int)> clave;
    std::function<db::Field *()> campo;
};

// Every lookup drop-down a window shows: the lookup frames, the record's reference boxes
// and its boxes of fixed choices.
QList<Desplegable> Desplegables(QWidget *ventana)
{
    QList<Desplegable> l;
    const auto claveLista = [](QComboBox *c) {
        return [c](int fila) { return c->model()->index(fila, 0).data(Qt::UserRole); };
    };
    for (TFrameDBEditLU *f : ventana->findChildren<TFrameDBEditLU *>())
        if (f->AdvDBLookupComboBoxMas->isVisibleTo(ventana))
            l.append({f->Caption(), f->AdvDBLookupComboBoxMas,
                      claveLista(f->AdvDBLookupComboBoxMas), [f] { return f->CampoDatos(); }});
    for (TFrameDBLookupComboBox *f : ventana->findChildren<TFrameDBLookupComboBox *>())
        if (f->isVisibleTo(ventana))
            l.append({f->objectName(), f->AdvDBLookupComboBoxMas,
                      claveLista(f->AdvDBLookupComboBoxMas), [f] { return f->CampoDatos(); }});
    for (TComboBusqueda *c : ventana->findChildren<TComboBusqueda *>())
        if (c->isVisibleTo(ventana))
            l.append({c->campoDatos() ? c->campoDatos()->FieldName() : c->objectName(), c,
                      [c](int fila) { return c->itemData(fila); },
                      [c] { return c->campoDatos(); }});
    for (ui::DBComboBox *c : ventana->findChildren<ui::DBComboBox *>())
        if (c->isVisibleTo(ventana))
            l.append({c->field() ? c->field()->FieldName() : c->objectName(), c,
                      [c](int fila) { return QVariant(c->values().value(fila)); },
                      [c] { return c->field(); }});
    return l;
}

// What a field holds as its box's key: null and 0 are no choice (an empty text).
QString Valor(const db::Field *f)
{
    if (!f || f->IsNull())
        return {};
    const QString v = f->AsString();
    return v == QLatin1String("0") ? QString() : v;
}

// The boxes that show a text while their field holds no choice.
QStringList CajasSinSuCampo(QWidget *ventana)
{
    QStringList l;
    for (const Desplegable &d : Desplegables(ventana))
        if (Valor(d.campo()).isEmpty() && !d.caja->currentText().trimmed().isEmpty() &&
            !qobject_cast<ui::DBComboBox *>(d.caja))
            l << d.nombre + QStringLiteral(" muestra \"") + d.caja->currentText() +
                     QStringLiteral("\"");
    return l;
}

// What a gesture of the user drops down: the menu shown, closed again; nullptr when none shows.
QMenu *MenuTras(const std::function<void()> &gesto)
{
    QPointer<QMenu> visto;
    const auto mira = [&] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            visto = m;
            m->close();
        }
    };
    QTimer reloj;
    reloj.setInterval(0);
    QObject::connect(&reloj, &QTimer::timeout, mira);
    reloj.start();
    gesto();
    espera();
    reloj.stop();
    mira();
    return visto;
}

class DesplegablesDemoTest : public test::DemoVentanasTest
{
protected:
    // Each record window the program registers that has a record of the demo, opened on it in
    // turn and closed after.
    void cadaRegistroDemo(const std::function<void(TFormRegistro &)> &prueba)
    {
        for (const QString &e : VentanasRegistradas()) {
            SCOPED_TRACE(e.toStdString());
            const AbridoresRegistro *a = AbridoresDe(e);
            ASSERT_TRUE(a);
            const int clave = registroDemo(e);
            if (!clave || !a->abre)
                continue;
            a->abre(clave);
            espera();
            if (TFormRegistro *f = ultimaVentana<TFormRegistro>())
                prueba(*f);
            cierraTodas();
        }
    }
    // A stored task of the user's agenda, "Prueba AltG" with a note, to be opened again.
    static void tareaGuardada(int id)
    {
        DApp->Base().exec(
            "INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, FechaHoraFin, Aviso, "
            "IDUsuario, IDUsuario1, Estado, IDEnlace, ID, IDCliente, Nota) VALUES (:id, "
            "'Prueba AltG', :i, :f, :a, 1, 1, 'P', 0, 0, 0, 'Nota vieja')",
            {{":id", id},
             {":i", QDateTime(QDate(2026, 12, 20), QTime(10, 0))},
             {":f", QDateTime(QDate(2026, 12, 20), QTime(10, 15))},
             {":a", false}});
    }

    // Policy list -> "Nuevo" -> "Individual" -> "Acept.": the new policy's window.
    TFormPoliza *polizaNueva()
    {
        TFormVenLista *lista = AbrePolizaLista();
        if (!lista)
            return nullptr;
        modales.push_back([](QDialog &dlg) {
            auto &f = dynamic_cast<TFormPolNueva &>(dlg);
            f.RadioGroupTipo->button(0)->setChecked(true);
            f.BitBtnAce->click();
        });
        lista->ActionNuevo->trigger();
        espera();
        return ultimaVentana<TFormPoliza>();
    }
};

// A new policy: the holder and then his insured object are picked from their drop-downs, by
// a click and by the keyboard, and fill their fields.
TEST_P(DesplegablesDemoTest, PolizaNuevaEligeTomadorYPatrimonio)
{
    const int pablo = codigo("SELECT Codigo FROM Cliente WHERE Cliente = 'Romero Sanz, Pablo'");
    ASSERT_GT(pablo, 0);
    const db::ResultSet suyo = DApp->Base().select(
        "SELECT IDPatrimonio, Descripcion FROM Patrimo WHERE IDCliente = :c", {{":c", pablo}});
    ASSERT_EQ(suyo.rows.size(), 1);
    for (Modo modo : {Modo::Raton, Modo::Teclado}) {
        SCOPED_TRACE(nombreModo(modo));
        TFormPoliza *f = polizaNueva();
        ASSERT_TRUE(f);
        QComboBox *tomador = f->FrameTomador->AdvDBLookupComboBoxMas;
        ASSERT_TRUE(tomador->isVisible()) << "el tomador no se ofrece en una lista";
        const int fila = tomador->findText("Romero Sanz, Pablo");
        ASSERT_GE(fila, 0);
        Elige(tomador, fila, modo);
        EXPECT_EQ(f->Mas->FieldByName("Tomador").AsInteger(), pablo);
        EXPECT_EQ(tomador->currentText(), "Romero Sanz, Pablo");

        QComboBox *patrimonio = f->FramePatrimonio->AdvDBLookupComboBoxMas;
        Elige(patrimonio, 0, modo);
        EXPECT_EQ(patrimonio->count(), 1);
        EXPECT_EQ(f->Mas->FieldByName("IDPatrimonio").AsInteger(), suyo.rows[0].value(0).toInt());
        EXPECT_EQ(patrimonio->currentText(), suyo.rows[0].value(1).toString());
        cierraTodas();
    }
}

// Every drop-down of a new policy, picked by a click and by the keyboard, fills its field
// with the row picked.
TEST_P(DesplegablesDemoTest, CadaDesplegableDeLaPolizaLlenaSuCampo)
{
    const int pablo = codigo("SELECT Codigo FROM Cliente WHERE Cliente = 'Romero Sanz, Pablo'");
    for (Modo modo : {Modo::Raton, Modo::Teclado}) {
        SCOPED_TRACE(nombreModo(modo));
        TFormPoliza *f = polizaNueva();
        ASSERT_TRUE(f);
        f->Mas->FieldByName("Tomador").SetAsInteger(pablo);
        espera();
        QStringList probados;
        QList<QComboBox *> vistas;
        // The header's drop-downs and those of each tab the new policy shows.
        QList<Desplegable> todos;
        for (int t = 0; t < f->PageControlDet->count(); ++t) {
            if (!f->PageControlDet->isTabVisible(t))
                continue;
            f->PageControlDet->setCurrentIndex(t);
            espera();
            for (const Desplegable &d : Desplegables(f))
                if (!vistas.contains(d.caja)) {
                    vistas << d.caja;
                    todos << d;
                }
        }
        for (const Desplegable &d : todos) {
            QWidget *pagina = f->PageControlDet->widget(0);
            for (int t = 0; t < f->PageControlDet->count(); ++t)
                if (f->PageControlDet->widget(t)->isAncestorOf(d.caja))
                    pagina = f->PageControlDet->widget(t);
            f->PageControlDet->setCurrentWidget(pagina);
            espera();
            if (!d.caja->isEnabled() || !d.campo() || d.campo()->ReadOnly())
                continue;
            // A row of the open list other than the field's, so that the pick changes it.
            Abre(d.caja, modo);
            if (!d.caja->view()->isVisible())
                continue; // nothing to offer (the demo has no inspector)
            int fila = -1;
            for (int i = d.caja->count() - 1; i >= 0 && fila < 0; --i)
                if (!d.clave(i).toString().trimmed().isEmpty() &&
                    d.clave(i).toString() != QLatin1String("0") &&
                    d.clave(i).toString() != Valor(d.campo()))
                    fila = i;
            if (fila < 0) {
                d.caja->hidePopup();
                continue;
            }
            const QString esperado = d.clave(fila).toString();
            const QString texto = d.caja->itemText(fila);
            Toma(d.caja, fila, modo);
            EXPECT_EQ(Valor(d.campo()), esperado) << d.nombre.toStdString();
            EXPECT_EQ(d.caja->currentText(), texto) << d.nombre.toStdString();
            probados << d.nombre;
        }
        // The lookups of the header and of "Más", the fixed choices among them.
        EXPECT_GE(probados.size(), 12) << probados.join(", ").toStdString();
        for (const char *n : {"Tomador", "Patrimonio/Riesgo asegurado", "FrameCompania",
                              "FrameRamo", "FrameSubAgente", "FrameCobrador", "IDPaisCobro"})
            EXPECT_TRUE(probados.contains(n)) << n << ": " << probados.join(", ").toStdString();
        cierraTodas();
    }
}

// The row of that text of a drop-down, taken by the keyboard.
void EligeTexto(QComboBox *c, const QString &texto)
{
    Abre(c, Modo::Teclado);
    const int fila = c->findText(texto);
    ASSERT_GE(fila, 0) << texto.toStdString();
    Toma(c, fila, Modo::Teclado);
}

// Types into an edit as a user does: a click in it, its text replaced, Tab out.
void Teclea(QWidget *edit, const QString &texto)
{
    QApplication::setActiveWindow(edit->window());
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, texto);
    QTest::keyClick(edit, Qt::Key_Tab);
    espera();
}

// A new policy collected by the bank: "Cobro banco" ticked and the holder's mandate proposed
// on entering its box. The office debits the holder's bank, so "Cobro cía" stays unticked;
// the receipt made at the save is posted to the insurer and the sub-agent, and is one a
// remittance selects.
TEST_P(DesplegablesDemoTest, MandatoBancarioEsCobroPorBanco)
{
    const int javier = codigo("SELECT Codigo FROM Cliente WHERE Cliente = 'Ortega Ruiz, Javier'");
    const int mandato = codigo(QStringLiteral("SELECT MIN(IDClienteMandato) FROM CliMan WHERE "
                                              "IDCliente = %1")
                                   .arg(javier));
    ASSERT_GT(mandato, 0);
    TFormPoliza *f = polizaNueva();
    ASSERT_TRUE(f);
    EligeTexto(f->FrameTomador->AdvDBLookupComboBoxMas, "Ortega Ruiz, Javier");
    EligeTexto(f->FrameCompania->AdvDBLookupComboBoxMas, "Aseguradora Atlántica");
    EligeTexto(f->FrameRamo->AdvDBLookupComboBoxMas, "Hogar Atlántica");
    Elige(f->FramePatrimonio->AdvDBLookupComboBoxMas, 0, Modo::Teclado);
    // Its sub-agent is proposed on entering his box; Escape closes the list.
    const auto entra = [](QComboBox *c) {
        Abre(c, Modo::Teclado);
        espera();
        if (c->view()->isVisible())
            QTest::keyClick(c->view(), Qt::Key_Escape);
        espera();
    };
    entra(f->FrameSubAgente->AdvDBLookupComboBoxMas);
    ASSERT_NE(f->Mas->FieldByName("SubAgente").AsInteger(), 0);
    Teclea(f->DBEditPoliza, "AT-900001");
    const int vigente = f->FrameSit->values().indexOf("V");
    ASSERT_GE(vigente, 0);
    Elige(f->FrameSit, vigente, Modo::Teclado);

    f->PageControlDet->setCurrentWidget(f->TabSheetMas);
    espera();
    auto *cobCia = f->findChild<QAbstractButton *>("DBCheckBoxCobCia");
    auto *cobBan = f->findChild<QAbstractButton *>("DBCheckBoxCobBan");
    ASSERT_TRUE(cobCia && cobBan);
    QApplication::setActiveWindow(f->window());
    QTest::mouseClick(cobBan, Qt::LeftButton);
    espera();
    ASSERT_TRUE(f->FrameMandato->isVisible()) << "sin la casilla del mandato";
    // Entering the mandate box proposes the holder's mandate.
    entra(f->FrameMandato->AdvDBLookupComboBoxMas);
    EXPECT_EQ(f->Mas->FieldByName("IDClienteMandato").AsInteger(), mandato);
    EXPECT_TRUE(cobBan->isChecked());
    EXPECT_FALSE(cobCia->isChecked()) << "el mandato marca también Cobro cía";

    f->PageControlDet->setCurrentWidget(f->TabSheetGarantias);
    espera();
    auto *prima = f->findChild<QWidget *>("DBEditPrima");
    ASSERT_TRUE(prima);
    Teclea(prima, "300");
    respuestas.push_back(ui::Yes); // "¿Facturar recibo ahora?"
    mensajes.clear();
    f->findChild<QAction *>("ActionGuardar")->trigger();
    espera();
    QStringList dichos;
    for (const auto &m : mensajes)
        dichos << m.text;
    ASSERT_EQ(f->Mas->State(), db::DatasetState::Browse) << dichos.join(" | ").toStdString();
    const int poliza = f->Mas->FieldByName("Codigo").AsInteger();
    const db::ResultSet rec = DApp->Base().select(
        "SELECT Codigo, CobCia, CobBan, Total FROM Recibo WHERE Poliza = :p", {{":p", poliza}});
    ASSERT_EQ(rec.rows.size(), 1) << dichos.join(" | ").toStdString();
    const int recibo = rec.rows[0].value(0).toInt();
    EXPECT_FALSE(rec.rows[0].value(1).toBool());
    EXPECT_TRUE(rec.rows[0].value(2).toBool());
    EXPECT_GT(rec.rows[0].value(3).toDouble(), 0.0);
    // Its invoices towards the insurer and the sub-agent, the latter by the bank.
    const db::ResultSet asientos =
        DCnt->BasGesEmp().select("SELECT TD, Titulo FROM Asi WHERE ND = :r AND TD IN "
                                 "('SRC', 'SRS') ORDER BY TD",
                                 {{":r", recibo}});
    ASSERT_EQ(asientos.rows.size(), 2);
    EXPECT_EQ(asientos.rows[0].value(1).toString(), "Fra. Rbo. Compañía");
    EXPECT_EQ(asientos.rows[1].value(1).toString(), "Fra. Rbo. Sub/Agente - Cobro banco");
    // What a remittance of its mandate's kind selects.
    EXPECT_EQ(codigo(QStringLiteral("SELECT Count(*) FROM Recibo r JOIN Poliza p ON p.Codigo = "
                                    "r.Poliza JOIN CliMan m ON m.IDClienteMandato = "
                                    "p.IDClienteMandato WHERE r.SitS = 'P' AND r.CobCia = %1 "
                                    "AND r.CobBan = %2 AND m.Cancelado = %1 AND r.Codigo = %3")
                         .arg(db::sql::boolLiteral(false), db::sql::boolLiteral(true))
                         .arg(recibo)),
              1);
    cierraTodas();
}

// A choice made in a box whose entering rule proposes a value is what the save stores: the
// "Guardar" clicked with the focus still in the box, the list chosen by a click and by the
// keyboard. The collector proposed by entering its box (the office) and replaced by another;
// "Cobro banco" with the holder's first mandate proposed and a second one chosen.
TEST_P(DesplegablesDemoTest, LoElegidoEnLaCajaEsLoQueSeGuarda)
{
    const int carmen = codigo("SELECT Codigo FROM Cliente WHERE Cliente = 'Iglesias Peña, Carmen'");
    const int nuria = codigo("SELECT Codigo FROM Subagent WHERE Subagente = 'Soler Ramos, Nuria'");
    ASSERT_GT(carmen, 0);
    ASSERT_GT(nuria, 0);
    const int primero =
        codigo(QStringLiteral("SELECT MIN(IDClienteMandato) FROM CliMan WHERE IDCliente = %1")
                   .arg(carmen));
    ASSERT_GT(primero, 0);
    const int segundo = test::mandato({.cliente = carmen});
    DApp->Base().exec("UPDATE CliMan SET ClienteMandato = 'Segundo mandato' WHERE "
                      "IDClienteMandato = :m",
                      {{":m", segundo}});

    // A new policy of Carmen's, ready to be saved but for its collection; on the tab "Más".
    const auto nuevaDeCarmen = [&](int numero) -> TFormPoliza * {
        TFormPoliza *f = polizaNueva();
        if (!f)
            return nullptr;
        EligeTexto(f->FrameTomador->AdvDBLookupComboBoxMas, "Iglesias Peña, Carmen");
        EligeTexto(f->FrameCompania->AdvDBLookupComboBoxMas, "Aseguradora Atlántica");
        EligeTexto(f->FrameRamo->AdvDBLookupComboBoxMas, "Hogar Atlántica");
        Elige(f->FramePatrimonio->AdvDBLookupComboBoxMas, 0, Modo::Teclado);
        QComboBox *sub = f->FrameSubAgente->AdvDBLookupComboBoxMas;
        Abre(sub, Modo::Teclado);
        if (sub->view()->isVisible())
            QTest::keyClick(sub->view(), Qt::Key_Escape);
        espera();
        Teclea(f->DBEditPoliza, QStringLiteral("AT-95%1").arg(numero, 4, 10, QLatin1Char('0')));
        Elige(f->FrameSit, f->FrameSit->values().indexOf("V"), Modo::Teclado);
        f->PageControlDet->setCurrentWidget(f->TabSheetGarantias);
        espera();
        Teclea(f->findChild<QWidget *>("DBEditPrima"), "300");
        f->PageControlDet->setCurrentWidget(f->TabSheetMas);
        espera();
        return f;
    };
    // The save's own button with the focus in the box; "¿Facturar recibo ahora?": No.
    const auto guarda = [&](TFormPoliza *f, QComboBox *caja, const char *campo) {
        QApplication::setActiveWindow(f->window());
        EXPECT_TRUE(caja->hasFocus()) << "el foco no está en la caja";
        respuestas.push_back(ui::No);
        mensajes.clear();
        PulsaGuardar(f);
        QStringList dichos;
        for (const auto &m : mensajes)
            dichos << m.text;
        EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse) << dichos.join(" | ").toStdString();
        return DApp->Base()
            .scalar(QStringLiteral("SELECT %1 FROM Poliza WHERE Codigo = :p").arg(campo),
                    {{":p", f->Mas->FieldByName("Codigo").AsInteger()}})
            .toInt();
    };

    int numero = 0;
    for (Modo modo : {Modo::Raton, Modo::Teclado}) {
        SCOPED_TRACE(nombreModo(modo));
        {
            SCOPED_TRACE("Cobrador");
            TFormPoliza *f = nuevaDeCarmen(++numero);
            ASSERT_TRUE(f);
            QComboBox *cobrador = f->FrameCobrador->AdvDBLookupComboBoxMas;
            Abre(cobrador, modo);
            ASSERT_NE(f->Mas->FieldByName("Cobrador").AsInteger(), nuria)
                << "la propuesta ya es la elegida";
            Toma(cobrador, cobrador->findText("Soler Ramos, Nuria"), modo);
            ASSERT_EQ(f->Mas->FieldByName("Cobrador").AsInteger(), nuria);
            EXPECT_EQ(guarda(f, cobrador, "Cobrador"), nuria);
            EXPECT_EQ(cobrador->currentText(), "Soler Ramos, Nuria");
            cierraTodas();
        }
        {
            SCOPED_TRACE("Mandato bancario");
            TFormPoliza *f = nuevaDeCarmen(++numero);
            ASSERT_TRUE(f);
            QTest::mouseClick(f->findChild<QAbstractButton *>("DBCheckBoxCobBan"), Qt::LeftButton);
            espera();
            QComboBox *mandato = f->FrameMandato->AdvDBLookupComboBoxMas;
            Abre(mandato, modo);
            ASSERT_EQ(f->Mas->FieldByName("IDClienteMandato").AsInteger(), primero);
            Toma(mandato, mandato->findText("Segundo mandato"), modo);
            ASSERT_EQ(f->Mas->FieldByName("IDClienteMandato").AsInteger(), segundo);
            EXPECT_EQ(guarda(f, mandato, "IDClienteMandato"), segundo);
            EXPECT_EQ(mandato->currentText(), "Segundo mandato");
            cierraTodas();
        }
    }
}

// Return on an open list takes the row and nothing else; on the closed box it is the
// lookup's extended search, which opens its search window.
TEST_P(DesplegablesDemoTest, IntroEnLaListaAbiertaSoloTomaLaFila)
{
    TFormPoliza *f = polizaNueva();
    ASSERT_TRUE(f);
    const struct
    {
        const char *nombre;
        QComboBox *caja;
    } casos[] = {{"Tomador", f->FrameTomador->AdvDBLookupComboBoxMas},
                 {"Compañía", f->FrameCompania->AdvDBLookupComboBoxMas},
                 {"Producto", f->FrameRamo->AdvDBLookupComboBoxMas},
                 {"Cobrador", f->FrameCobrador->AdvDBLookupComboBoxMas}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(c.caja->isVisible());
        vistos.clear();
        Abre(c.caja, Modo::Teclado);
        ASSERT_TRUE(c.caja->view()->isVisible());
        const int fila = c.caja->count() - 1;
        ASSERT_GE(fila, 0);
        const QString texto = c.caja->itemText(fila);
        Toma(c.caja, fila, Modo::Teclado);
        EXPECT_EQ(c.caja->currentText(), texto);
        EXPECT_EQ(vistos, QStringList()) << "Intro en la lista abierta abre otra ventana";
        // The list closed: Return is the extended search again.
        vistos.clear();
        QApplication::setActiveWindow(c.caja->window());
        c.caja->setFocus();
        QTest::keyClick(c.caja, Qt::Key_Return);
        espera();
        EXPECT_EQ(vistos.size(), 1) << vistos.join(" | ").toStdString();
        EXPECT_EQ(c.caja->currentText(), texto);
    }
    cierraTodas();
}

// "Datos bancarios" of a demo client: its bank drop-down offers the banks of the table with
// one empty row, shows the mandate's bank by name, and with the table empty (a new
// installation's) offers the empty row alone.
TEST_P(DesplegablesDemoTest, EntidadBancariaUnaSolaFilaVacia)
{
    const int mandato = codigo("SELECT MIN(IDClienteMandato) FROM CliMan");
    ASSERT_GT(mandato, 0);
    const struct
    {
        const char *nombre;
        const char *antes;
        QString muestra;
    } casos[] = {{"demostración", nullptr, "Banco de Demostración"},
                 {"sin bancos", "DELETE FROM Entidad", QString()}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.antes)
            DApp->Base().exec(QString::fromLatin1(c.antes));
        QStringList filas;
        QString mostrado = "(sin abrir)";
        modales.push_back([&](QDialog &dlg) {
            auto *f = dynamic_cast<TFormClienteMandato *>(&dlg);
            ASSERT_TRUE(f);
            mostrado = f->FrameEntidad->currentText();
            Abre(f->FrameEntidad, Modo::Teclado);
            for (int i = 0; i < f->FrameEntidad->count(); ++i)
                filas << f->FrameEntidad->itemText(i);
            f->FrameEntidad->hidePopup();
            f->ButtonCancelar->click();
        });
        AbreMandato(mandato);
        espera();
        EXPECT_EQ(mostrado, c.muestra);
        EXPECT_EQ(filas.filter(QRegularExpression("^\\s*$")).size(), 1)
            << filas.join("|").toStdString();
        if (!c.muestra.isEmpty())
            EXPECT_TRUE(filas.contains(c.muestra)) << filas.join("|").toStdString();
        else
            EXPECT_EQ(filas.size(), 1) << filas.join("|").toStdString();
    }
}

// A new settlement has no party chosen, and its box says so: it shows nothing, and the party
// picked from its list is what the settlement holds.
TEST_P(DesplegablesDemoTest, LiquidacionNuevaNoMuestraParteSinElegir)
{
    test::DatosRecibos dr;
    const int proveedor = dr.proveedor();
    const int luis = codigo("SELECT Codigo FROM Subagent WHERE Subagente = 'Pardo Núñez, Luis'");
    {
        TLiquidacion sub(TipoLiqSubagente(), DApp->Base());
        sub.Crea(luis);
        TLiquidacion pro(TipoLiqProveedor(), DApp->Base());
        pro.Crea(proveedor);
    }
    struct Caso
    {
        const char *nombre;
        std::function<void()> abre;
        QString parte, incorrecta;
    };
    const Caso casos[] = {
        {"compañías", [] { AbreLiqCompania(0); }, "Aseguradora Atlántica", "Compañía incorrecta."},
        {"sub/agentes", [] { AbreLiqSubagente(0); }, "Pardo Núñez, Luis",
         "Sub/Agente o Cobrador incorrecto."},
        {"proveedores", [] { AbreLiqProveedor(0); },
         DApp->Base()
             .scalar("SELECT Proveedor FROM Proveedo WHERE Codigo = :p", {{":p", proveedor}})
             .toString(),
         "Proveedor incorrecto."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        c.abre();
        espera();
        auto *f = ultimaVentana<TFormLiquidacion>();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ComboCia->currentText(), c.parte) << "la liquidación guardada";
        f->BitBtnNuevo->click();
        espera();
        db::Field *parte = f->ComboCia->campoDatos();
        ASSERT_TRUE(parte);
        EXPECT_EQ(Valor(parte), QString());
        EXPECT_EQ(f->ComboCia->currentText(), QString());
        EXPECT_EQ(CajasSinSuCampo(f), QStringList());
        mensajes.clear();
        f->BitBtnPrel->click();
        espera();
        ASSERT_FALSE(mensajes.empty());
        EXPECT_EQ(mensajes.back().text, c.incorrecta);
        EXPECT_EQ(f->ComboCia->currentText(), QString());

        // Picked by a click, cleared by Esc, picked by the keyboard.
        for (Modo modo : {Modo::Raton, Modo::Teclado}) {
            if (modo == Modo::Teclado) {
                QTest::keyClick(f->ComboCia, Qt::Key_Escape);
                espera();
                EXPECT_EQ(Valor(parte), QString());
                EXPECT_EQ(f->ComboCia->currentText(), QString());
            }
            Abre(f->ComboCia, modo);
            const int fila = f->ComboCia->findText(c.parte);
            ASSERT_GT(fila, 0);
            Toma(f->ComboCia, fila, modo);
            EXPECT_EQ(f->ComboCia->currentText(), c.parte) << nombreModo(modo);
            EXPECT_FALSE(Valor(parte).isEmpty()) << nombreModo(modo);
        }
        cierraTodas();
    }
}

// A record made in a window that showed another: its boxes show only what its fields hold.
TEST_P(DesplegablesDemoTest, RegistroNuevoNoMuestraLoQueSuCampoNoTiene)
{
    struct Caso
    {
        const char *nombre;
        std::function<void()> abre;
    };
    auto primero = [this](const char *sql) { return codigo(QString::fromLatin1(sql)); };
    const Caso casos[] = {
        {"póliza", [&] { AbrePoliza(primero("SELECT MIN(Codigo) FROM Poliza")); }},
        {"cliente", [&] { AbreCliente(primero("SELECT MIN(Codigo) FROM Cliente")); }},
        {"patrimonio", [&] { AbrePatrimonio(primero("SELECT MIN(IDPatrimonio) FROM Patrimo")); }},
        {"compañía", [&] { AbreCompania(primero("SELECT MIN(Codigo) FROM Compania")); }},
        {"producto", [&] { AbreProducto(primero("SELECT MIN(Codigo) FROM Ramo")); }},
        {"colaborador", [&] { AbreColaborador(primero("SELECT MAX(Codigo) FROM Subagent")); }},
        {"recibo", [&] { AbreReciboVentana(primero("SELECT MIN(Codigo) FROM Recibo")); }},
        {"siniestro", [&] { AbreSiniestroVentana(primero("SELECT MIN(Codigo) FROM Siniestr")); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        c.abre();
        espera();
        auto *f = ultimaVentana<TFormRegistro>();
        ASSERT_TRUE(f);
        // "Nuevo" of a policy asks its kind first.
        modales.push_back([](QDialog &dlg) {
            if (auto *t = dynamic_cast<TFormPolNueva *>(&dlg)) {
                t->RadioGroupTipo->button(0)->setChecked(true);
                t->BitBtnAce->click();
            }
        });
        QAction *nuevo = f->findChild<QAction *>("ActionNuevo");
        ASSERT_TRUE(nuevo);
        nuevo->trigger();
        espera();
        modales.clear();
        for (QMdiSubWindow *s : subventanas()) {
            auto *r = dynamic_cast<TFormRegistro *>(s->widget());
            if (r && r->Mas->State() == db::DatasetState::Insert)
                EXPECT_EQ(CajasSinSuCampo(r), QStringList()) << r->windowTitle().toStdString();
        }
        cierraTodas();
    }
}

// A NIF typed over another, then Tab, is the one the box shows and the record stores, with
// its control letter: the claim's driver and the driver of a new opposing party, whose
// group copies the policyholder on entering it.
TEST_P(DesplegablesDemoTest, ElNifTecleadoSobreOtroEsElQueSeGuarda)
{
    const int siniestro = codigo("SELECT MIN(Codigo) FROM Siniestr");
    ASSERT_GT(siniestro, 0);
    const struct
    {
        const char *tecleado, *guardado;
    } nifs[] = {{"87654321X", "87654321X"}, {"12345678", "12345678Z"}};
    // Types the NIF over the driver's, Tab; "Guardar": what the box shows and what was stored.
    const auto prueba = [&](TFormRegistro *f, ui::DBEdit *nif, const QString &nifAntes,
                            const char *tabla, const char *tecleado, const QString &guardado) {
        ASSERT_TRUE(nif);
        QApplication::setActiveWindow(f->window());
        QTest::mouseClick(nif, Qt::LeftButton);
        espera();
        EXPECT_EQ(nif->text(), nifAntes);
        test::Escribe(nif, QString::fromLatin1(tecleado));
        QTest::keyClick(nif, Qt::Key_Tab);
        espera();
        EXPECT_FALSE(nif->hasFocus());
        EXPECT_EQ(nif->text(), guardado);
        EXPECT_EQ(f->Mas->FieldByName("NifCond").AsString(), guardado);
        test::PulsaGuardar(f);
        EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse);
        EXPECT_EQ(nif->text(), guardado);
        EXPECT_EQ(DApp->Base()
                      .scalar(QStringLiteral("SELECT NifCond FROM %1 WHERE Codigo = :c").arg(tabla),
                              {{":c", f->Mas->FieldByName("Codigo").AsInteger()}})
                      .toString(),
                  guardado);
    };
    AbreSiniestroVentana(siniestro);
    espera();
    auto *f = ultimaVentana<TFormSiniestro>();
    ASSERT_TRUE(f);
    for (const auto &n : nifs) {
        SCOPED_TRACE(n.tecleado);
        {
            SCOPED_TRACE("conductor del siniestro");
            f->PageControlDet->setCurrentWidget(f->TabSheetDetalle);
            espera();
            const QString antes = f->Mas->FieldByName("NifCond").AsString();
            ASSERT_FALSE(antes.isEmpty());
            prueba(f, f->DBEditNifCond, antes, "Siniestr", n.tecleado, n.guardado);
        }
        {
            SCOPED_TRACE("conductor contrario");
            f->PageControlDet->setCurrentWidget(f->TabSheetContrarios);
            espera();
            bool visto = false;
            modales.push_back([&](QDialog &dlg) {
                auto *c = dlg.findChild<TFormSiniestroContrario *>();
                ASSERT_TRUE(c);
                visto = true;
                QApplication::setActiveWindow(&dlg);
                test::Escribe(c->DBEditNifTom, "00000000T");
                test::Escribe(test::EditDeCampo(c->GroupTomador, "ApeTom"), "Ruiz Gil");
                prueba(c, c->DBEditNifCond, "00000000T", "SinCon", n.tecleado, n.guardado);
                dlg.reject();
            });
            f->findChild<QAction *>("ActionContrarioNuevo")->trigger();
            espera();
            EXPECT_TRUE(visto);
            modales.clear();
        }
    }
    cierraTodas();
}

// A garage picked by the keyboard in the claim's "2 Peritación y servicio" shows its name in
// the box and its number in the caption, as the loss adjuster beside it does; the opposing
// party's garage list shows the names too.
TEST_P(DesplegablesDemoTest, ElTallerElegidoMuestraSuNombre)
{
    const int taller = codigo("SELECT Codigo FROM Taller WHERE Nombre = 'Talleres Lunacar S.L.'");
    ASSERT_GT(taller, 0);
    AbreSiniestroVentana(codigo("SELECT MIN(Codigo) FROM Siniestr"));
    espera();
    auto *f = ultimaVentana<TFormSiniestro>();
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetPeritacion);
    espera();
    QComboBox *caja = f->FrameTaller->AdvDBLookupComboBoxMas;
    EligeTexto(caja, "Talleres Lunacar S.L.");
    EXPECT_EQ(f->Mas->FieldByName("Taller").AsInteger(), taller);
    EXPECT_EQ(caja->currentText(), QStringLiteral("Talleres Lunacar S.L."));
    EXPECT_EQ(f->FrameTaller->LabelMas->text(),
              QStringLiteral("Empresa servicios/Taller nº%1").arg(taller));
    test::PulsaGuardar(f);
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse);
    EXPECT_EQ(caja->currentText(), QStringLiteral("Talleres Lunacar S.L."));

    f->PageControlDet->setCurrentWidget(f->TabSheetContrarios);
    espera();
    QStringList lista;
    modales.push_back([&](QDialog &dlg) {
        auto *marco = dlg.findChild<TFrameDBLookupComboBox *>("FrameTaller");
        ASSERT_TRUE(marco);
        for (int i = 0; i < marco->AdvDBLookupComboBoxMas->count(); ++i)
            lista << marco->AdvDBLookupComboBoxMas->itemText(i);
        dlg.reject();
    });
    f->findChild<QAction *>("ActionContrarioNuevo")->trigger();
    espera();
    EXPECT_TRUE(lista.contains("Talleres Lunacar S.L.")) << lista.join(" | ").toStdString();
    EXPECT_TRUE(lista.contains("Asistencia Hogar Centro S.L.")) << lista.join(" | ").toStdString();
    cierraTodas();
}

// Brings forward the tabs a widget lies on, the outer first.
void MuestraPestanas(QWidget *w)
{
    QList<QPair<QTabWidget *, QWidget *>> l;
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget())
        if (auto *t = qobject_cast<QTabWidget *>(p->parentWidget()->parentWidget()))
            if (t->indexOf(p) >= 0)
                l.prepend({t, p});
    for (const auto &[t, p] : l)
        t->setCurrentWidget(p);
    espera();
}

// The drop-downs of fixed items of a record window that the user can change, on every tab,
// bound to the window's record, in the order the window made them.
QList<QPointer<ui::DBComboBox>> CajasFijas(TFormRegistro *f)
{
    for (QTabWidget *t : f->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            espera();
        }
    QList<QPointer<ui::DBComboBox>> l;
    for (ui::DBComboBox *c : f->findChildren<ui::DBComboBox *>())
        if (c->field() && &c->field()->dataset() == f->Mas && c->count() > 0 && c->isEnabledTo(f) &&
            c->link()->canModify())
            l << c;
    return l;
}

// Every drop-down of fixed items (yes/no lists, codes with their texts) of every record
// window the program registers shows the item its field holds: each item chosen by the
// keyboard is shown at once (unless the window refused it, saying why); saved with "Guardar"
// and the window opened again, each box shows again what it showed when saved, where the
// record kept that value (the window's rules may clear a field that does not apply). A long
// list (the street types) has each item chosen and a few of them saved.
TEST_P(DesplegablesDemoTest, CadaDesplegableFijoMuestraLoQueGuarda)
{
    constexpr int kLarga = 12;
    QStringList malos, vistas;
    int guardadas = 0, comprobadas = 0;
    for (const QString &e : VentanasRegistradas()) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        ASSERT_TRUE(a);
        // Only a record of the demo: a new one would first need the window's required data.
        const int clave = registroDemo(e);
        if (!clave || !a->abre)
            continue;
        const auto abre = [&]() -> TFormRegistro * {
            a->abre(clave);
            espera();
            return ultimaVentana<TFormRegistro>();
        };
        QPointer<TFormRegistro> f = abre();
        if (!f)
            continue;
        QList<QPointer<ui::DBComboBox>> cajas = CajasFijas(f);
        if (cajas.isEmpty()) {
            cierraTodas();
            continue;
        }
        const QString donde = f->objectName() + ": ";
        vistas << f->objectName();
        const auto nombre = [](ui::DBComboBox *c) {
            return c->field()->FieldName() + " (" + c->objectName() + ")";
        };
        // Item i chosen by the keyboard: shown, as its field holds it.
        const auto elige = [&](QPointer<ui::DBComboBox> c, int i) {
            if (!c || i < 0 || i >= c->count() || !c->isVisibleTo(f) || !c->isEnabled())
                return; // made again, hidden or locked by another choice
            MuestraPestanas(c);
            if (!c)
                return;
            const size_t dichos = mensajes.size();
            Elige(c, i, Modo::Teclado);
            ++comprobadas;
            if (c && mensajes.size() == dichos && c->currentIndex() != i)
                malos << donde + nombre(c) + " elegido \"" + c->itemText(i) + "\" muestra \"" +
                             c->currentText() + "\" (" + c->field()->AsString() + ")";
        };
        for (const QPointer<ui::DBComboBox> &c : cajas)
            if (c && c->count() > kLarga)
                for (int i = 0; i < c->count(); ++i)
                    elige(c, i);
        // Rounds: each box its round's item, saved, the window opened again.
        QList<QList<int>> items;
        int rondas = 0;
        for (ui::DBComboBox *c : cajas) {
            QList<int> l;
            if (c && c->count() > kLarga)
                l = {0, 1, int(c->count()) / 2, int(c->count()) - 1};
            else if (c)
                for (int i = 0; i < c->count(); ++i)
                    l << i;
            rondas = std::max(rondas, int(l.size()));
            items << l;
        }
        for (int r = 0; r < rondas && f; ++r) {
            for (int k = 0; k < cajas.size(); ++k)
                elige(cajas[k], items[k].value(r, -1));
            // What each box shows, and its field holds, as the record is saved.
            struct Visto
            {
                QString texto, valor;
            };
            QHash<int, Visto> antes;
            for (int k = 0; k < cajas.size(); ++k)
                if (ui::DBComboBox *c = cajas[k])
                    antes.insert(k, {c->currentText(), c->field()->AsString()});
            if (!f)
                break;
            mensajes.clear();
            test::PulsaGuardar(f);
            if (!f)
                break;
            if (f->Mas->State() != db::DatasetState::Browse) {
                // The window's own rules may refuse a mix of choices, saying why.
                EXPECT_FALSE(mensajes.empty())
                    << (donde + "ronda " + QString::number(r)).toStdString();
                f->Mas->Cancel();
                continue;
            }
            ++guardadas;
            cierraTodas();
            f = abre();
            if (!f) {
                malos << donde + "no se vuelve a abrir";
                break;
            }
            cajas = CajasFijas(f);
            for (auto it = antes.cbegin(); it != antes.cend(); ++it) {
                ui::DBComboBox *c = cajas.value(it.key());
                if (!c || c->field()->AsString() != it->valor)
                    continue;
                if (c->currentText() != it->texto)
                    malos << donde + nombre(c) + " guardado \"" + it->texto +
                                 "\" muestra al abrir \"" + c->currentText() + "\" (" + it->valor +
                                 ")";
            }
        }
        cierraTodas();
    }
    EXPECT_GE(vistas.size(), 8) << vistas.join(", ").toStdString();
    EXPECT_GT(guardadas, 20);
    EXPECT_GT(comprobadas, 500);
    malos.removeDuplicates();
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// "Lesionados" of a new opposing party ("2 Detalle" of the dialog the claim opens): each item
// chosen is shown, stored, and shown again when the record is read anew ("Actualizar").
TEST_P(DesplegablesDemoTest, LesionadosDelContrarioMuestraLoQueGuarda)
{
    AbreSiniestroVentana(codigo("SELECT MIN(Codigo) FROM Siniestr"));
    espera();
    auto *f = ultimaVentana<TFormSiniestro>();
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetContrarios);
    espera();
    const struct
    {
        const char *item;
        bool lesion;
    } casos[] = {{"Sí", true}, {"No", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item);
        bool visto = false;
        modales.push_back([&](QDialog &dlg) {
            auto *con = dlg.findChild<TFormSiniestroContrario *>();
            ASSERT_TRUE(con);
            visto = true;
            QApplication::setActiveWindow(&dlg);
            test::Escribe(con->DBEditNifTom, "00000000T");
            test::Escribe(test::EditDeCampo(con->GroupTomador, "ApeTom"), "Ruiz Gil");
            ui::DBComboBox *lesion = nullptr;
            for (ui::DBComboBox *b : con->findChildren<ui::DBComboBox *>())
                if (b->field() && b->field()->FieldName() == QLatin1String("Lesion"))
                    lesion = b;
            ASSERT_TRUE(lesion);
            MuestraPestanas(lesion);
            const int fila = lesion->findText(QString::fromUtf8(c.item));
            ASSERT_GE(fila, 0);
            Elige(lesion, fila, Modo::Teclado);
            EXPECT_EQ(lesion->currentText(), QString::fromUtf8(c.item));
            test::PulsaGuardar(con);
            ASSERT_EQ(con->Mas->State(), db::DatasetState::Browse);
            EXPECT_EQ(lesion->currentText(), QString::fromUtf8(c.item));
            const int codigoCon = con->Mas->FieldByName("Codigo").AsInteger();
            EXPECT_EQ(
                DApp->Base()
                    .scalar("SELECT Lesion FROM SinCon WHERE Codigo = :c", {{":c", codigoCon}})
                    .toBool(),
                c.lesion);
            con->findChild<QAction *>("ActionActualizar")->trigger();
            espera();
            EXPECT_EQ(lesion->currentText(), QString::fromUtf8(c.item));
            dlg.reject();
        });
        f->findChild<QAction *>("ActionContrarioNuevo")->trigger();
        espera();
        EXPECT_TRUE(visto);
        modales.clear();
    }
    cierraTodas();
}

// "Nif" with a wrong letter typed and "Guardar" clicked at once, as a user does with the mouse
// on a desktop: the press takes the focus from the edit and the release comes later, with
// whatever the program showed meanwhile on the screen. The warning shows and, once answered,
// the record is saved by that one click. A new client and a stored one, and the claim's driver.
TEST_P(DesplegablesDemoTest, ElAvisoDelNifNoSeComeElClicEnGuardar)
{
    const struct
    {
        const char *ventana, *tabla, *campo, *nif;
    } casos[] = {{"cliente nuevo", "Cliente", "Nif", "87654321B"},
                 {"cliente", "Cliente", "Nif", "87654321D"},
                 {"siniestro", "Siniestr", "NifCond", "87654321C"}};
    // Each message a real modal box, as on a desktop: the window loses the keyboard and the
    // mouse while it shows, and "Aceptar" closes it. The warning is to show over the record
    // the click saved.
    TFormRegistro *f = nullptr;
    bool editandoAlAvisar = false;
    QString aviso;
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        if (r.text == aviso && f)
            editandoAlAvisar = f->Mas->Editing();
        mensajes.push_back(r);
        QMessageBox box(QApplication::activeWindow());
        box.setText(r.text);
        test::alMostrarse<QMessageBox>([](QMessageBox &b) { b.accept(); });
        box.exec();
        return int(ui::Ok);
    });
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ventana);
        const QString nif = QString::fromLatin1(c.nif);
        aviso = AvisoLetraNif(nif);
        ASSERT_FALSE(aviso.isEmpty());
        f = nullptr;
        ui::DBEdit *edit = nullptr;
        if (QLatin1String(c.ventana) == QLatin1String("cliente nuevo")) {
            AbridoresDe(QStringLiteral("CLIENTE"))->nuevo();
            espera();
            f = ultimaVentana<TFormCliente>();
            ASSERT_TRUE(f);
            test::Escribe(test::EditDeCampo(f, "Apellidos"), QStringLiteral("Prueba Clic"));
            edit = test::EditDeCampo(f, "Nif");
        } else if (QLatin1String(c.ventana) == QLatin1String("cliente")) {
            AbreCliente(codigo("SELECT MIN(Codigo) FROM Cliente"));
            espera();
            f = ultimaVentana<TFormCliente>();
            ASSERT_TRUE(f);
            edit = test::EditDeCampo(f, "Nif");
        } else {
            AbreSiniestroVentana(codigo("SELECT MIN(Codigo) FROM Siniestr"));
            espera();
            auto *s = ultimaVentana<TFormSiniestro>();
            ASSERT_TRUE(s);
            s->PageControlDet->setCurrentWidget(s->TabSheetDetalle);
            espera();
            f = s;
            edit = s->DBEditNifCond;
        }
        ASSERT_TRUE(edit);
        mensajes.clear();
        test::Escribe(edit, nif);
        ASSERT_TRUE(edit->hasFocus());
        test::ClicDelSistema(test::BotonGuardar(f));
        QStringList vistos;
        for (const auto &m : mensajes)
            vistos << m.text;
        EXPECT_EQ(vistos, QStringList{aviso});
        EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse) << vistos.join(" | ").toStdString();
        EXPECT_FALSE(editandoAlAvisar) << "the warning came before the save was done";
        EXPECT_EQ(DApp->Base()
                      .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c")
                                  .arg(QLatin1String(c.campo), QLatin1String(c.tabla)),
                              {{":c", f->Mas->FieldByName("Codigo").AsInteger()}})
                      .toString(),
                  nif);
        cierraTodas();
    }
}

// A text box of a record or dialog: the widget the user clicks and types into, what it shows
// and the field it writes.
struct CajaTexto
{
    QPointer<QWidget> caja;
    std::function<QString()> texto;
    std::function<db::Field *()> campo;
};

// The text boxes a user can type into bound to a text field of ds, on every tab of ventana,
// in the order the window made them.
QList<CajaTexto> CajasDeTexto(QWidget *ventana, const db::Dataset &ds)
{
    for (QTabWidget *t : ventana->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            espera();
        }
    const auto deTexto = [&](db::Field *f, ui::FieldLink *l) {
        return f && &f->dataset() == &ds && l->canModify() &&
               (f->DataType() == db::FieldType::String || f->DataType() == db::FieldType::Memo);
    };
    QList<CajaTexto> l;
    for (QWidget *w : ventana->findChildren<QWidget *>()) {
        if (!w->isEnabledTo(ventana))
            continue;
        if (auto *e = qobject_cast<ui::DBEdit *>(w); e && deTexto(e->field(), e->link()))
            l.append({e, [e] { return e->text(); }, [e] { return e->field(); }});
        else if (auto *m = qobject_cast<ui::DBMemo *>(w); m && deTexto(m->field(), m->link()))
            l.append({m, [m] { return m->toPlainText(); }, [m] { return m->field(); }});
        else if (auto *c = qobject_cast<ui::DBComboEdit *>(w); c && deTexto(c->field(), c->link()))
            l.append({c, [c] { return c->lineEdit()->text(); }, [c] { return c->field(); }});
    }
    return l;
}

// The word typed into a box: as much of it as the field holds.
QString PalabraPara(const db::Field &f)
{
    const QString palabra = QStringLiteral("Llamar");
    return f.Size() > 0 ? palabra.left(f.Size()) : palabra;
}

// Every text box of every record window the program registers, on a record of the demo, and of
// a task opened again from the agenda: its text selected (a click and Ctrl+A) and a word typed
// over it, the record unchanged until then. The box shows the word, whole (the first key too);
// and, unless the window refused it saying why, "Guardar" stores it: read again, the record
// holds it.
TEST_P(DesplegablesDemoTest, CadaCajaDeTextoTomaLaPrimeraTeclaSobreLaSeleccion)
{
    QStringList malos;
    int tecleadas = 0, guardadas = 0;
    const auto revisa = [&](const QString &donde, const CajaTexto &c, const QString &palabra) {
        ++tecleadas;
        if (c.texto() != palabra)
            malos << donde + " tecleado \"" + palabra + "\" muestra \"" + c.texto() + "\"";
    };
    cadaRegistroDemo([&](TFormRegistro &ventana) {
        QPointer<TFormRegistro> f = &ventana;
        const QList<CajaTexto> cajas = CajasDeTexto(f, *f->Mas);
        for (const CajaTexto &c : cajas) {
            if (!f)
                break;
            if (!c.caja || !c.caja->isEnabled() || !c.campo())
                continue;
            MuestraPestanas(c.caja);
            if (!c.caja || !c.caja->isVisible() || !c.campo())
                continue;
            if (f->Mas->Editing())
                f->Mas->Cancel();
            const QString campo = c.campo()->FieldName();
            const QString donde = f->objectName() + " " + campo;
            const QString palabra = PalabraPara(*c.campo());
            mensajes.clear();
            test::Escribe(c.caja, palabra);
            if (!mensajes.empty())
                continue; // the window's own rules spoke
            revisa(donde, c, palabra);
            if (!f->Mas->Editing())
                continue; // a box the window fills itself
            PulsaGuardar(f);
            if (!f || !mensajes.empty() || f->Mas->State() != db::DatasetState::Browse)
                continue;
            ++guardadas;
            const QString escrito = f->Mas->FieldByName(campo).AsString();
            f->findChild<QAction *>("ActionActualizar")->trigger();
            espera();
            if (f && f->Mas->FieldByName(campo).AsString() != escrito)
                malos << donde + " guardado \"" + escrito + "\" se lee \"" +
                             f->Mas->FieldByName(campo).AsString() + "\"";
            // The IBAN's check digits are worked out from the account on saving.
            if (escrito.compare(palabra, Qt::CaseInsensitive) != 0 && campo != QLatin1String("Pdc"))
                malos << donde + " tecleado \"" + palabra + "\" guarda \"" + escrito + "\"";
        }
    });
    // A task opened again from the agenda, for each of its text boxes.
    tareaGuardada(9001);
    for (const char *campo : {"Tarea", "Nota"}) {
        SCOPED_TRACE(campo);
        bool visto = false;
        modales.push_back([&](QDialog &dlg) {
            auto &d = dynamic_cast<TFormDlgTarea &>(dlg);
            visto = true;
            QApplication::setActiveWindow(&d);
            espera();
            const QList<CajaTexto> cajas = CajasDeTexto(&d, *d.Mas);
            for (const CajaTexto &c : cajas)
                if (c.campo()->FieldName() == QLatin1String(campo)) {
                    test::Escribe(c.caja, QStringLiteral("Llamar"));
                    revisa(QStringLiteral("Tarea ") + campo, c, QStringLiteral("Llamar"));
                    QTest::mouseClick(d.ButtonGuardar, Qt::LeftButton);
                    ++guardadas;
                    return;
                }
            malos << QStringLiteral("la tarea no tiene caja de ") + campo;
            static_cast<QDialog &>(d).reject();
        });
        AbreTarea(9001);
        espera();
        modales.clear();
        EXPECT_TRUE(visto);
        EXPECT_EQ(DApp->Base()
                      .scalar(QStringLiteral("SELECT %1 FROM tblTarea WHERE IDTarea = 9001")
                                  .arg(QLatin1String(campo)))
                      .toString(),
                  QStringLiteral("Llamar"));
    }
    EXPECT_GT(tecleadas, 100);
    EXPECT_GT(guardadas, 50);
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// Every button with a letter of every record window the program registers, on a record of the
// demo, and of a task opened again: a word typed into a text box, then Alt and the button's
// letter. The button is clicked once, and, as the mouse's press on it leaves the box, the box
// has written the word before the button acts.
TEST_P(DesplegablesDemoTest, LaLetraDeCadaBotonHaceLoQueSuClic)
{
    QStringList malos;
    int probadas = 0;
    const auto prueba = [&](QWidget *w, db::Dataset &ds) {
        QList<QPointer<QAbstractButton>> botones;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (!qobject_cast<QToolButton *>(b) && !QKeySequence::mnemonic(b->text()).isEmpty() &&
                (b->focusPolicy() & Qt::ClickFocus))
                botones << b;
        const QList<CajaTexto> cajas = CajasDeTexto(w, ds);
        for (const QPointer<QAbstractButton> &b : botones) {
            if (!b)
                continue;
            MuestraPestanas(b);
            if (!b || !b->isVisible() || !b->isEnabled())
                continue;
            // A box shown with the button.
            const CajaTexto *caja = nullptr;
            for (const CajaTexto &c : cajas)
                if (c.caja && c.caja->isVisible() && c.caja->isEnabled() && c.campo() &&
                    c.caja->window() == b->window())
                    caja = &c;
            if (!caja)
                continue;
            const QString donde = w->objectName() + " " + b->text();
            const QString palabra = PalabraPara(*caja->campo());
            test::Escribe(caja->caja, palabra);
            if (caja->campo()->AsString() == palabra)
                test::Escribe(caja->caja, palabra.left(palabra.size() - 1));
            const QString esperado = caja->texto();
            // The button's own work is not the point here: only that it ran, and when.
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::disconnect(b, &QAbstractButton::toggled, nullptr, nullptr);
            int veces = 0;
            QString alPulsar;
            const auto oido = QObject::connect(b, &QAbstractButton::clicked, [&] {
                ++veces;
                alPulsar = caja->campo() ? caja->campo()->AsString() : QString();
            });
            const QKeySequence k = QKeySequence::mnemonic(b->text());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k[0].key()), Qt::AltModifier);
            QTest::qWaitFor([&] { return veces > 0; }, 500);
            espera();
            QObject::disconnect(oido);
            ++probadas;
            if (veces != 1)
                malos << donde + ": Alt+" + QChar(k[0].key()) + " lo pulsa " +
                             QString::number(veces) + " veces";
            else if (alPulsar.compare(esperado, Qt::CaseInsensitive) != 0)
                malos << donde + ": al pulsarlo el campo tiene \"" + alPulsar + "\", no \"" +
                             esperado + "\"";
            if (ds.Editing())
                ds.Cancel();
        }
    };
    cadaRegistroDemo([&](TFormRegistro &f) { prueba(&f, *f.Mas); });
    tareaGuardada(9002);
    modales.push_back([&](QDialog &dlg) {
        auto &d = dynamic_cast<TFormDlgTarea &>(dlg);
        QApplication::setActiveWindow(&d);
        espera();
        prueba(&d, *d.Mas);
        static_cast<QDialog &>(d).reject();
    });
    AbreTarea(9002);
    espera();
    modales.clear();
    EXPECT_GE(probadas, 3);
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// A half-typed time in a claim ("Fecha hora siniestro", "09:4") and Alt+G: the value is
// refused once, named by the caption the user reads, as real boxes show it on a desktop.
TEST_P(DesplegablesDemoTest, ElValorRehusadoSeDiceUnaVezConSuRotulo)
{
    test::CajasReales(mensajes);
    AbreSiniestroVentana(codigo("SELECT MIN(Codigo) FROM Siniestr"));
    espera();
    auto *f = ultimaVentana<TFormSiniestro>();
    ASSERT_TRUE(f);
    ui::DBEdit *hora = test::EditDeCampo(f, "HorSin");
    ASSERT_TRUE(hora);
    mensajes.clear();
    test::Escribe(hora, QStringLiteral("09:4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    espera();
    QStringList vistos;
    for (const auto &m : mensajes)
        vistos << m.text;
    EXPECT_EQ(vistos, QStringList{QStringLiteral(
                          "'09:4' no es un valor válido para el campo 'Fecha hora siniestro'.")});
    cierraTodas();
}

// The client window: "Fax" typed and Alt+G, the focus left in the edit: the record is saved as
// a click on "Guardar" saves it, though the main window's menus have their own letters.
TEST_P(DesplegablesDemoTest, AltYLaLetraDelBotonGuardaLaFicha)
{
    const int cliente = codigo("SELECT MIN(Codigo) FROM Cliente");
    AbreCliente(cliente);
    espera();
    auto *f = ultimaVentana<TFormCliente>();
    ASSERT_TRUE(f);
    ui::DBEdit *fax = test::EditDeCampo(f, "Fax");
    ASSERT_TRUE(fax);
    test::Escribe(fax, QStringLiteral("913334455"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    espera();
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse);
    EXPECT_EQ(DApp->Base()
                  .scalar("SELECT Fax FROM Cliente WHERE Codigo = :c", {{":c", cliente}})
                  .toString(),
              QStringLiteral("913334455"));
    EXPECT_TRUE(fax->hasFocus());
    cierraTodas();
}

// The letters a window's controls answer to with Alt, as a user reaches them at one time (the
// tab shown, with its controls and the window's): each letter and the controls that have it.
QMultiMap<QChar, QString> Mnemonicos(QWidget *ventana)
{
    QMultiMap<QChar, QString> l;
    const auto letra = [](const QString &texto) -> QChar {
        const QKeySequence k = QKeySequence::mnemonic(texto);
        return k.isEmpty() ? QChar() : QChar(k[0].key()).toUpper();
    };
    const auto pon = [&](const QString &texto, const QString &quien) {
        if (const QChar c = letra(texto); !c.isNull())
            l.insert(c, quien);
    };
    for (ui::WrappingToolBar *b : ventana->findChildren<ui::WrappingToolBar *>())
        if (b->isVisibleTo(ventana))
            for (QAction *a : b->actions())
                if (a->isVisible() && !a->isSeparator())
                    pon(a->text(), "botón " + a->text());
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(ventana) && !qobject_cast<QToolButton *>(b))
            pon(b->text(), "botón " + b->text());
    for (QLabel *e : ventana->findChildren<QLabel *>())
        if (e->buddy() && e->isVisibleTo(ventana))
            pon(e->text(), "rótulo " + e->text());
    for (QTabBar *t : ventana->findChildren<QTabBar *>())
        if (t->isVisibleTo(ventana))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->isTabEnabled(i))
                    pon(t->tabText(i), "pestaña " + t->tabText(i));
    for (QGroupBox *g : ventana->findChildren<QGroupBox *>())
        if (g->isCheckable() && g->isVisibleTo(ventana))
            pon(g->title(), "grupo " + g->title());
    return l;
}

// Every record window the program registers: Alt with each letter of its tool bar's captions
// runs that button's action, from the window's first control; and no letter of the window
// is had by two of its controls at once (on any tab).
TEST_P(DesplegablesDemoTest, LasLetrasDeLaBarraActuanSinChocar)
{
    QStringList malos;
    int probadas = 0;
    // The letters and the clashes of a window, on each of its tabs.
    const auto revisa = [&](QWidget *w) {
        const QString donde = w->objectName() + " " + w->windowTitle() + ": ";
        const auto choques = [&] {
            const QMultiMap<QChar, QString> m = Mnemonicos(w);
            for (const QChar &c : m.uniqueKeys()) {
                QStringList quienes = m.values(c);
                quienes.removeDuplicates();
                if (quienes.size() > 1)
                    malos << donde + "Alt+" + c + ": " + quienes.join(", ");
            }
        };
        QList<QTabWidget *> pestanas = w->findChildren<QTabWidget *>();
        choques();
        for (QTabWidget *t : pestanas)
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                espera();
                choques();
            }
        for (QTabWidget *t : pestanas)
            t->setCurrentIndex(0);
        espera();
        // The bar's letters, with the focus in the window's first control that takes it; the
        // actions only tell that they ran (their work is not the point here).
        QWidget *foco = nullptr;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (qobject_cast<QLineEdit *>(c) && c->isVisible() && c->isEnabled()) {
                foco = c;
                break;
            }
        if (!foco)
            return;
        QApplication::setActiveWindow(w->window());
        foco->setFocus();
        espera();
        QList<ui::WrappingToolBar *> barras;
        for (ui::WrappingToolBar *b : w->findChildren<ui::WrappingToolBar *>())
            if (b->isVisible() && b->parentWidget() == w)
                barras << b;
        for (ui::WrappingToolBar *b : barras)
            for (QAction *a : b->actions()) {
                const QKeySequence k = QKeySequence::mnemonic(a->text());
                // A button with a menu drops it down (see the drop-downs' own check).
                if (k.isEmpty() || !a->isVisible() || !a->isEnabled() || a->menu())
                    continue;
                QObject::disconnect(a, &QAction::triggered, w, nullptr);
                int veces = 0;
                const auto c = QObject::connect(a, &QAction::triggered, [&] { ++veces; });
                foco->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(k[0].key()), Qt::AltModifier);
                espera();
                QObject::disconnect(c);
                ++probadas;
                if (veces != 1)
                    malos << donde + a->text() + " no responde a Alt+" + QChar(k[0].key());
            }
    };
    const QStringList ventanas = VentanasRegistradas();
    for (const QString &e : ventanas) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        ASSERT_TRUE(a);
        modales.push_back([&](QDialog &dlg) {
            if (auto *t = dynamic_cast<TFormPolNueva *>(&dlg)) {
                t->RadioGroupTipo->button(0)->setChecked(true);
                t->BitBtnAce->click();
            } else {
                dlg.reject();
            }
        });
        if (registroDemo(e) && a->abre)
            a->abre(registroDemo(e));
        else if (a->nuevo)
            a->nuevo();
        else if (a->abre)
            a->abre(0);
        espera();
        modales.clear();
        for (QMdiSubWindow *s : subventanas())
            if (dynamic_cast<TFormRegistro *>(s->widget()))
                revisa(s->widget());
        cierraTodas();
    }
    EXPECT_GT(probadas, 5 * 10);
    malos.removeDuplicates();
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// What a window's lookups name that the schema lacks: each lookup's table and every column
// it reads (key, order, shown and listed), on every tab. vistos, when given, counts the
// lookups read.
QStringList LookupsSinEsquema(QWidget *ventana, int *vistos = nullptr)
{
    for (QTabWidget *t : ventana->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            espera();
        }
    struct Lookup
    {
        QString nombre, tabla;
        QStringList columnas;
    };
    QList<Lookup> l;
    for (TFrameDBLookupComboBox *f : ventana->findChildren<TFrameDBLookupComboBox *>())
        l.append({f->objectName(), f->Tabla(), f->ColumnasTabla()});
    for (TFrameDBEditLU *f : ventana->findChildren<TFrameDBEditLU *>())
        if (!f->Tabla().isEmpty())
            l.append({f->objectName() + "/" + f->Caption(), f->Tabla(), f->ColumnasTabla()});
    for (TComboBusqueda *c : ventana->findChildren<TComboBusqueda *>())
        l.append({c->objectName(), c->tabla(), c->columnasTabla()});
    for (TComboCodigo *c : ventana->findChildren<TComboCodigo *>())
        if (!c->Tabla().isEmpty())
            l.append({c->objectName(), c->Tabla(), c->ColumnasTabla()});
    // The report windows' filter boxes search a table by its code and name columns.
    for (TFrameFilHorBD *f : ventana->findChildren<TFrameFilHorBD *>())
        l.append({f->objectName() + "/" + f->LabelEti->text(), f->Tabla(), f->ColumnasTabla()});
    for (TFrameFilHorMulBD *f : ventana->findChildren<TFrameFilHorMulBD *>())
        l.append({f->objectName() + "/" + f->LabelEti->text(), f->Tabla(), f->ColumnasTabla()});
    for (TFrameMultiSelVer *f : ventana->findChildren<TFrameMultiSelVer *>())
        l.append({f->objectName() + "/" + f->LabelMas->text(), f->Tabla(), f->ColumnasTabla()});
    if (vistos)
        *vistos += l.size();
    QStringList malos;
    const QString donde = ventana->objectName() + " " + ventana->windowTitle() + ": ";
    for (const Lookup &k : l) {
        const db::TableDef *t = db::Catalog::instance().find(k.tabla);
        if (!t) {
            malos << donde + k.nombre + " lee la tabla " + k.tabla + ", que no existe";
            continue;
        }
        for (const QString &c : k.columnas)
            if (!t->column(c))
                malos << donde + k.nombre + " lee " + k.tabla + "." + c + ", que no existe";
    }
    return malos;
}

// Every lookup of every record window the program registers, and of the windows a claim
// opens, names a table and columns that the schema has.
TEST_P(DesplegablesDemoTest, CadaLookupNombraTablaYColumnasQueExisten)
{
    QStringList malos, abiertas;
    // A modal record window shows its lookups to the check, then closes.
    const auto revisaModal = [&](QDialog &dlg) {
        malos << LookupsSinEsquema(&dlg);
        abiertas << dlg.windowTitle();
        dlg.reject();
    };
    const QStringList ventanas = VentanasRegistradas();
    ASSERT_GE(ventanas.size(), 15);
    for (const QString &e : ventanas) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        ASSERT_TRUE(a);
        // "Nuevo" of a policy asks its kind first; any other window asked first (a
        // settlement's criteria) is checked too.
        modales.push_back([&](QDialog &dlg) {
            if (auto *t = dynamic_cast<TFormPolNueva *>(&dlg)) {
                t->RadioGroupTipo->button(0)->setChecked(true);
                t->BitBtnAce->click();
            } else
                revisaModal(dlg);
        });
        if (registroDemo(e) && a->abre)
            a->abre(registroDemo(e));
        else if (a->nuevo)
            a->nuevo();
        else if (a->abre)
            a->abre(0);
        espera();
        modales.clear();
        for (QMdiSubWindow *s : subventanas()) {
            malos << LookupsSinEsquema(s->widget());
            abiertas << s->widget()->objectName();
        }
        // The windows a claim opens over itself: a new opposing party and a new payment.
        if (auto *f = ultimaVentana<TFormSiniestro>()) {
            for (const char *accion : {"ActionContrarioNuevo", "ActionPagoNuevo"}) {
                modales.push_back(revisaModal);
                QAction *x = f->findChild<QAction *>(accion);
                ASSERT_TRUE(x) << accion;
                x->trigger();
                espera();
                modales.clear();
            }
        }
        cierraTodas();
    }
    for (const char *v : {"FormSiniestroId", "FormTallerId", "Contrario (Nuevo)"})
        EXPECT_FALSE(abiertas.filter(v).isEmpty())
            << v << ": " << abiertas.join(", ").toStdString();

    // The other windows with lookups, the report and analysis windows with their filter
    // boxes among them: the main window's actions that open them, or the openers of the
    // dialogs that a record or a list shows over itself. Each shows at least one lookup;
    // where a box of choices reconfigures a lookup, each choice is checked.
    const int cliente = codigo("SELECT MIN(Codigo) FROM Cliente");
    const int poliza = codigo("SELECT MIN(Codigo) FROM Poliza");
    const int recibo = codigo("SELECT MIN(Codigo) FROM Recibo");
    struct Abridor
    {
        const char *nombre;
        std::function<void()> abre;
        // The box whose every choice reconfigures a lookup of the window.
        std::function<QComboBox *(QWidget *)> opciones = {};
    };
    const auto accion = [this](const char *a) {
        return [this, a] {
            ui::Action *x = inicio->Accion(QString::fromLatin1(a));
            ASSERT_TRUE(x) << a;
            x->trigger();
        };
    };
    int vistos = 0;
    // A dialog made here shows its lookups to the check.
    const auto revisa = [&](QWidget &w) {
        malos << LookupsSinEsquema(&w, &vistos);
        abiertas << w.windowTitle();
    };
    const Abridor otras[] = {
        {"ActionInfSinCompania", accion("ActionInfSinCompania")},
        {"ActionInfSinAgente", accion("ActionInfSinAgente")},
        {"ActionInfSinProveedor", accion("ActionInfSinProveedor")},
        {"ActionInfPagSinCompania", accion("ActionInfPagSinCompania")},
        {"ActionInfPagSinAgente", accion("ActionInfPagSinAgente")},
        {"ActionInfPagSinProveedor", accion("ActionInfPagSinProveedor")},
        {"ActionInfTomador", accion("ActionInfTomador")},
        {"ActionContacto", accion("ActionContacto")},
        {"ActionCartera", accion("ActionCartera"),
         [](QWidget *w) {
             auto *f = dynamic_cast<TFormIntroCartera *>(w);
             return f ? f->ComboBoxCiaPro : nullptr;
         }},
        {"ActionFacAgente", accion("ActionFacAgente")},
        {"ActionGenerar", accion("ActionGenerar")},
        {"ActionProduccion", accion("ActionProduccion")},
        {"ActionConSubcuenta", accion("ActionConSubcuenta")},
        {"ActionTabComMediador", accion("ActionTabComMediador")},
        {"ActionTabComAgente", accion("ActionTabComAgente")},
        {"ActionBanco", accion("ActionBanco")},
        {"ActionRamo", accion("ActionRamo")},
        {"ActionPoblacion", accion("ActionPoblacion")},
        {"ActionProvincia", accion("ActionProvincia")},
        {"ActionPais", accion("ActionPais")},
        {"ActionInfPolCompania", accion("ActionInfPolCompania")},
        {"ActionInfPolAgente", accion("ActionInfPolAgente")},
        {"ActionInfPolProveedor", accion("ActionInfPolProveedor")},
        {"ActionInfPolInspector", accion("ActionInfPolInspector")},
        {"ActionInfPolApendice", accion("ActionInfPolApendice")},
        {"ActionInfRecCompania", accion("ActionInfRecCompania")},
        {"ActionInfRecAgente", accion("ActionInfRecAgente")},
        {"ActionInfRecProveedor", accion("ActionInfRecProveedor")},
        {"ActionInfRecInspector", accion("ActionInfRecInspector")},
        {"ActionInfArchivex", accion("ActionInfArchivex")},
        {"ActionInfTarea", accion("ActionInfTarea")},
        {"ActionInfCliente", accion("ActionInfCliente")},
        {"ActionAnaCiaFacGloSimple", accion("ActionAnaCiaFacGloSimple")},
        {"ActionAnaAgeFacGloSimple", accion("ActionAnaAgeFacGloSimple")},
        {"ActionAnaProFacGloSimple", accion("ActionAnaProFacGloSimple")},
        {"ActionAnaCiaSitGloSimple", accion("ActionAnaCiaSitGloSimple")},
        {"ActionAnaAgeSitGloSimple", accion("ActionAnaAgeSitGloSimple")},
        {"ActionAnaProSitGloSImple", accion("ActionAnaProSitGloSImple")},
        {"ActionAnaCiaFacCobrador", accion("ActionAnaCiaFacCobrador")},
        {"mandato de un cliente",
         [&] {
             TFormClienteMandato d(inicio.get());
             revisa(d);
         }},
        {"reemplazo de una póliza",
         [&] {
             TFormDlgPolReemplazo d(poliza, inicio.get());
             revisa(d);
         }},
        {"tarea nueva", [&] { NuevaTareaCliente(cliente); }},
        {"anticipo de un recibo", [&] { NuevoAnticipoRecibo(recibo, 0, 0, Money()); }},
        {"entrega de un recibo", [&] { NuevaEntregaRecibo(recibo, cliente, 0, Money()); }},
        {"consulta de cobros", [&] { ConsultaCobAnuComision(inicio.get()); }},
        {"criterios de liquidación de compañía", [] { SeleccionaCriteriosLiqCompania(); }},
        {"criterios de liquidación de proveedor", [] { SeleccionaCriteriosLiqProveedor(); }},
        {"criterios de liquidación de subagente", [] { SeleccionaCriteriosLiqSubagente(); }},
    };
    ui::setModalHook([&](QDialog &dlg) {
        revisa(dlg);
        dlg.reject();
    });
    for (const Abridor &o : otras) {
        SCOPED_TRACE(o.nombre);
        vistos = 0;
        o.abre();
        espera();
        for (QMdiSubWindow *s : subventanas()) {
            revisa(*s->widget());
            QComboBox *c = o.opciones ? o.opciones(s->widget()) : nullptr;
            if (!c)
                continue;
            EXPECT_GT(c->count(), 1);
            for (int i = 0; i < c->count(); ++i) {
                c->setCurrentIndex(i);
                espera();
                revisa(*s->widget());
            }
        }
        EXPECT_GT(vistos, 0) << "no muestra ningún lookup";
        cierraTodas();
    }
    malos.removeDuplicates();
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// The control of a record window a user types an ordinary change into: its notes, else the
// record's name, when shown and open to typing; nullptr when it has neither.
QWidget *Cambiable(TFormRegistro *f)
{
    const auto delMaestro = [f](db::Field *c) {
        return c && f->Mas->FindField(c->FieldName()) == c;
    };
    for (ui::DBMemo *m : f->findChildren<ui::DBMemo *>())
        if (m->isVisible() && m->isEnabled() && !m->isReadOnly() && delMaestro(m->field()))
            return m;
    const QString nombre = f->Parametros().campoNombre;
    for (ui::DBEdit *e : f->findChildren<ui::DBEdit *>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !e->fieldReadOnly() &&
            !nombre.isEmpty() && e->dataField().compare(nombre, Qt::CaseInsensitive) == 0 &&
            delMaestro(e->field()))
            return e;
    return nullptr;
}

// Every record of the demo, opened in the record window the program registers for its kind,
// saves with "Guardar" ("&Arch." in a settlement) as it is and with an ordinary change typed
// (a word added to its notes or its name), refused by no error or warning; the change is
// stored.
TEST_P(DesplegablesDemoTest, CadaRegistroDeLaDemoSeGuardaEnSuVentana)
{
    QStringList malos, sinCambio, revisadas;
    int guardados = 0;
    const auto dichos = [&] {
        QStringList l;
        for (const auto &m : mensajes)
            l << (m.text + " " + m.content).trimmed();
        return l.join(" | ");
    };
    // A refusal: an error or a warning box (a save may tell that it was done).
    const auto rehusado = [&] {
        for (const auto &m : mensajes)
            if (m.icon == ui::Icon::Error || m.icon == ui::Icon::Warning)
                return true;
        return false;
    };
    const auto revisa = [&](TFormRegistro *f, const QString &donde) {
        if (!f || !f->Mas->Active() || f->Mas->IsEmpty()) {
            malos << donde + ": no se abre";
            return;
        }
        mensajes.clear();
        // A record its rules keep from any change (a settled receipt) is not edited at all.
        try {
            f->Mas->Edit();
        } catch (const db::Error &) {
            ++guardados;
            return;
        }
        test::PulsaGuardar(f);
        if (f->Mas->State() != db::DatasetState::Browse || rehusado()) {
            malos << donde + " tal cual: " + dichos();
            if (f->Mas->Editing())
                f->Mas->Cancel();
            return;
        }
        auto *campo = Cambiable(f);
        if (!campo) {
            sinCambio << f->objectName();
            ++guardados;
            return;
        }
        db::Field *dato = qobject_cast<ui::DBMemo *>(campo)
                              ? static_cast<ui::DBMemo *>(campo)->field()
                              : static_cast<ui::DBEdit *>(campo)->field();
        const QString nombre = dato->FieldName(), antes = dato->AsString();
        mensajes.clear();
        QApplication::setActiveWindow(f->window());
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(campo, " rev");
        espera();
        test::PulsaGuardar(f);
        if (f->Mas->State() != db::DatasetState::Browse || rehusado()) {
            malos << donde + " con " + nombre + " cambiado: " + dichos();
            if (f->Mas->Editing())
                f->Mas->Cancel();
            return;
        }
        const ParametrosRegistro &p = f->Parametros();
        const QString guardado = DApp->Base()
                                     .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k")
                                                 .arg(nombre, p.tabla, p.campoClave),
                                             {{":k", f->Mas->FieldByName(p.campoClave).Value()}})
                                     .toString();
        if (guardado == antes || guardado != dato->AsString())
            malos << donde + ": " + nombre + " guardado \"" + guardado + "\"";
        ++guardados;
    };
    const auto revisaLiquidacion = [&](TFormLiquidacion *f, const QString &tabla,
                                       const QString &donde) {
        if (!f || f->Codigo() == 0) {
            malos << donde + ": no se abre";
            return;
        }
        const auto archiva = [&](const QString &como) {
            mensajes.clear();
            QApplication::setActiveWindow(f->window());
            QTest::mouseClick(f->BitBtnArch, Qt::LeftButton);
            espera();
            if (f->Liq().Editing() || rehusado())
                malos << donde + como + dichos();
            if (f->Liq().Editing())
                f->Liq().Cancel();
        };
        f->Liq().Edit();
        archiva(" tal cual: ");
        const QString antes = f->Liq().FieldByName("Nota").AsString();
        f->MemoNota->setFocus();
        QTest::keyClick(f->MemoNota, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f->MemoNota, " rev");
        espera();
        archiva(" con Nota cambiada: ");
        const QString guardado =
            DApp->Base()
                .scalar("SELECT Nota FROM " + tabla + " WHERE Codigo = :c", {{":c", f->Codigo()}})
                .toString();
        if (guardado == antes)
            malos << donde + ": Nota guardada \"" + guardado + "\"";
        ++guardados;
    };
    for (const QString &e : VentanasRegistradas()) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        ASSERT_TRUE(a);
        // The table and key of the entity's window, from a window it opens.
        ParametrosRegistro p;
        const auto toma = [&](QWidget *w) {
            if (auto *r = w ? w->findChild<TFormRegistro *>() : nullptr)
                p = r->Parametros();
            else if (auto *r = dynamic_cast<TFormRegistro *>(w))
                p = r->Parametros();
        };
        modales.push_back([&](QDialog &dlg) {
            if (auto *t = dynamic_cast<TFormPolNueva *>(&dlg)) {
                t->RadioGroupTipo->button(0)->setChecked(true);
                t->BitBtnAce->click();
                return;
            }
            toma(&dlg);
            dlg.reject();
        });
        if (registroDemo(e) && a->abre)
            a->abre(registroDemo(e));
        else if (a->nuevo)
            a->nuevo();
        else if (a->abre)
            a->abre(0);
        else if (a->nuevoModal)
            a->nuevoModal();
        espera();
        modales.clear();
        for (QMdiSubWindow *s : subventanas())
            if (p.tabla.isEmpty())
                toma(s->widget());
        cierraTodas();
        if (e == "LIQSUBAGENTE" || e == "LIQPROVEEDOR") {
            // A settlement's header, saved with "&Arch.".
            const QString tabla = e == "LIQSUBAGENTE" ? "SubLiq" : "ProLiq";
            revisadas << e;
            for (const auto &fila :
                 DApp->Base().select("SELECT Codigo FROM " + tabla + " ORDER BY Codigo").rows) {
                const QString donde = e + " " + fila.value(0).toString();
                if (a->abre) {
                    a->abre(fila.value(0).toInt());
                    espera();
                    revisaLiquidacion(ultimaVentana<TFormLiquidacion>(), tabla, donde);
                    cierraTodas();
                } else if (a->abreModal) {
                    modales.push_back([&](QDialog &dlg) {
                        revisaLiquidacion(dlg.findChild<TFormLiquidacion *>(), tabla, donde);
                        dlg.reject();
                    });
                    a->abreModal(fila.value(0).toInt());
                    espera();
                    modales.clear();
                }
            }
            continue;
        }
        if (p.tabla.isEmpty())
            continue; // no record window of its own (the client management)
        revisadas << e;
        const db::ResultSet claves = DApp->Base().select(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(p.campoClave, p.tabla));
        for (const auto &fila : claves.rows) {
            const QString donde = e + " " + fila.value(0).toString();
            if (a->abre) {
                a->abre(fila.value(0).toInt());
                espera();
                revisa(ultimaVentana<TFormRegistro>(), donde);
                cierraTodas();
            } else if (a->abreModal) {
                modales.push_back([&](QDialog &dlg) {
                    revisa(dlg.findChild<TFormRegistro *>(), donde);
                    dlg.reject();
                });
                a->abreModal(fila.value(0).toInt());
                espera();
                modales.clear();
            }
        }
    }
    EXPECT_GE(revisadas.size(), 15) << revisadas.join(", ").toStdString();
    sinCambio.removeDuplicates();
    EXPECT_EQ(sinCambio, QStringList());
    EXPECT_GT(guardados, 50);
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// In a record window its own letters win over the main menu's: Alt and a letter that a control
// of the window (a button of its bar with a menu, a tab, a caption) shares with a main menu
// reaches the window's control, from the window's first control. In the client window,
// Alt+R opens "Internet", not the main menu's "Recibos".
TEST_P(DesplegablesDemoTest, LasLetrasDeLaVentanaGananALasDelMenu)
{
    AbreCliente(codigo("SELECT MIN(Codigo) FROM Cliente"));
    espera();
    auto *cliente = ultimaVentana<TFormCliente>();
    ASSERT_TRUE(cliente);
    const auto primerControl = [](QWidget *w) -> QWidget * {
        for (QLineEdit *c : w->findChildren<QLineEdit *>())
            if (c->isVisible() && c->isEnabled())
                return c;
        return nullptr;
    };
    QWidget *foco = primerControl(cliente);
    ASSERT_TRUE(foco);
    QApplication::setActiveWindow(inicio.get());
    foco->setFocus();
    espera();
    ASSERT_TRUE(cliente->findChild<QAction *>("ActionInternet"));
    QString abierto;
    QTimer::singleShot(0, [&] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            abierto = m->title();
            m->close();
        }
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    espera();
    EXPECT_EQ(abierto.remove('&'), "Internet");
    if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        m->close();
    cierraTodas();

    // Every registered record window: the key reaches the window's control, never a menu bar.
    QStringList menu;
    for (QMenuBar *b : inicio->findChildren<QMenuBar *>())
        for (QAction *a : b->actions())
            if (a->isVisible() && !QKeySequence::mnemonic(a->text()).isEmpty())
                menu << QKeySequence::mnemonic(a->text()).toString();
    ASSERT_FALSE(menu.isEmpty());
    // The key's shortcut is caught where it arrives and does nothing there.
    QObject *receptor = nullptr;
    struct Atrapa : QObject
    {
        QObject **r;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Shortcut)
                return false;
            *r = o;
            return true;
        }
    } atrapa;
    atrapa.r = &receptor;
    qApp->installEventFilter(&atrapa);
    QStringList malos;
    int probadas = 0;
    for (const QString &e : VentanasRegistradas()) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        if (!a || !a->abre || !registroDemo(e))
            continue;
        a->abre(registroDemo(e));
        espera();
        auto *w = ultimaVentana<TFormRegistro>();
        if (!w) {
            cierraTodas();
            continue;
        }
        // The window's letters that a main menu has too, but its bar's actions (they run by a
        // key of their own; its drop-downs are tried after).
        QStringList propias;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled())
                propias << QKeySequence::mnemonic(b->text()).toString();
        for (QTabBar *t : w->findChildren<QTabBar *>())
            for (int i = 0; t->isVisible() && i < t->count(); ++i)
                propias << QKeySequence::mnemonic(t->tabText(i)).toString();
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy() && l->isVisible())
                propias << QKeySequence::mnemonic(l->text()).toString();
        propias.removeDuplicates();
        QWidget *primero = primerControl(w);
        for (const QString &letra : propias) {
            if (letra.isEmpty() || !menu.contains(letra) || !primero)
                continue;
            QApplication::setActiveWindow(inicio.get());
            primero->setFocus();
            espera();
            receptor = nullptr;
            const QKeySequence k(letra);
            QTest::keyClick(QApplication::focusWidget(), k[0].key(), Qt::AltModifier);
            espera();
            ++probadas;
            if (qobject_cast<QMenuBar *>(receptor) || !receptor ||
                !(receptor == w || w->isAncestorOf(qobject_cast<QWidget *>(receptor))))
                malos << w->objectName() + " " + letra + ": " +
                             (receptor ? receptor->metaObject()->className() + QStringLiteral(" ") +
                                             receptor->objectName()
                                       : QStringLiteral("nadie"));
        }
        // The bar's drop-downs whose letter a main menu has too drop their own list.
        for (ui::WrappingToolBar *barra : w->findChildren<ui::WrappingToolBar *>())
            for (QAction *a : barra->actions()) {
                const QKeySequence k = QKeySequence::mnemonic(a->text());
                if (!a->menu() || !barra->isVisible() || !a->isVisible() || !a->isEnabled() ||
                    !menu.contains(k.toString()) || !primero)
                    continue;
                QApplication::setActiveWindow(inicio.get());
                primero->setFocus();
                espera();
                ++probadas;
                if (MenuTras([&] {
                        QTest::keyClick(QApplication::focusWidget(), k[0].key(), Qt::AltModifier);
                    }) != a->menu())
                    malos << w->objectName() + " " + k.toString() + ": no abre " + a->text();
            }
        cierraTodas();
    }
    qApp->removeEventFilter(&atrapa);
    EXPECT_GE(probadas, 1);
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

// Every button of a tool bar that carries a list, in every registered record window and every
// window of the main window's menu: the list drops down from a click on the button's text, a
// click on its arrow and Alt with its letter. A split button's text runs its own action; its
// arrow and, where its action pops the same list, its text and letter drop the list down.
TEST_P(DesplegablesDemoTest, CadaBotonConListaLaAbrePorTextoFlechaYLetra)
{
    // Split buttons whose text does something else than showing the list.
    const QStringList propias = {"ActionEnviar", "ActionOrdenado"};
    QStringList malos;
    int probados = 0;
    const auto revisa = [&](QWidget *w) {
        QWidget *foco = nullptr;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (qobject_cast<QLineEdit *>(c) && c->isVisible() && c->isEnabled()) {
                foco = c;
                break;
            }
        for (ui::WrappingToolBar *barra : w->findChildren<ui::WrappingToolBar *>()) {
            if (!barra->isVisible())
                continue;
            for (QAction *a : barra->actions()) {
                auto *b = qobject_cast<QToolButton *>(barra->widgetForAction(a));
                if (!a->menu() || !b || !a->isVisible() || !a->isEnabled() ||
                    a->menu()->actions().isEmpty())
                    continue;
                ++probados;
                const QString quien = w->objectName() + " " + a->text() + ": ";
                QApplication::setActiveWindow(w->window());
                const int medio = b->height() / 2;
                const auto clic = [&](int x) {
                    return MenuTras([&] { QTest::mouseClick(b, Qt::LeftButton, {}, {x, medio}); });
                };
                if (clic(b->width() - 4) != a->menu())
                    malos << quien + "la flecha no abre su lista";
                if (propias.contains(a->objectName()))
                    continue;
                if (clic(b->width() / 3) != a->menu())
                    malos << quien + "el texto no abre su lista";
                const QKeySequence k = QKeySequence::mnemonic(a->text());
                if (k.isEmpty()) {
                    malos << quien + "sin letra";
                    continue;
                }
                if (!foco)
                    continue;
                QApplication::setActiveWindow(w->window());
                foco->setFocus();
                espera();
                if (MenuTras([&] {
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k[0].key()),
                                        Qt::AltModifier);
                    }) != a->menu())
                    malos << quien + "Alt+" + QChar(k[0].key()) + " no abre su lista";
            }
        }
    };
    for (const QString &e : VentanasRegistradas()) {
        SCOPED_TRACE(e.toStdString());
        const AbridoresRegistro *a = AbridoresDe(e);
        ASSERT_TRUE(a);
        if (registroDemo(e) && a->abre)
            a->abre(registroDemo(e));
        else if (a->abre)
            a->abre(0);
        espera();
        for (QMdiSubWindow *s : subventanas())
            revisa(s->widget());
        cierraTodas();
    }
    for (const TAccionDef &d : TablaAcciones())
        if (!d.grupo && d.modo != ModoApertura::Ninguno && d.modo != ModoApertura::Modal)
            if (ui::Action *x = inicio->Accion(QString::fromLatin1(d.nombre))) {
                SCOPED_TRACE(d.nombre);
                x->trigger();
                espera();
                for (QMdiSubWindow *s : subventanas())
                    revisa(s->widget());
                cierraTodas();
            }
    EXPECT_GT(probados, 10);
    malos.removeDuplicates();
    EXPECT_EQ(malos, QStringList()) << malos.join("\n").toStdString();
}

} // namespace

TRAMONTA_APP_TEST_SUITE(DesplegablesDemoTest);
