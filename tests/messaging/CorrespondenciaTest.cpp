// Correspondence batches: recipients copied from the client and refreshed, the bulk rules of
// the batch window, its rights and questions, the inclusion dialog, the mass SMS dialog's
// costing, and the four reports (labels paged by sheet).

#include "messaging/correspondence/Correspondencia.h"
#include "messaging/FormDlgEnvMasivoSMS.h"
#include "messaging/correspondence/FormCorrespondencia.h"
#include "messaging/correspondence/FormIncCorrespondencia.h"
#include "messaging/correspondence/QRCor.h"

#include "claims/FormSiniestroLista.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/Modal.h"
#include "support/PasarelaParlex.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/FormInformeCriterios.h"
#include "ui/FormLis.h"
#include "ui/FormRegistro.h"
#include "ui/FormVenLista.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FiltroCorrespondencia, PartesValidas)
{
    struct Caso
    {
        const char *desde, *hasta, *fDesde, *fHasta, *filtro;
    };
    const Caso casos[] = {
        {"", "", "", "", ""},
        {"3", "9", "", "", "Codigo>=3 AND Codigo<=9"},
        // An invalid "from" date filters on the "to" date alone.
        {"", "", "31/02/2024", "15/03/2024", "Fecha<='15/03/2024'"},
        {"1 OR 1=1", "", "01/01/2024", "", "Fecha>='01/01/2024'"},
        {"x'", "", "hoy'", "", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(FiltroListaCorrespondencia(c.desde, c.hasta, c.fDesde, c.fHasta),
                  QString::fromUtf8(c.filtro))
            << c.desde << c.fDesde;
    EXPECT_EQ(TextoNumeroClientes(0), QString());
    EXPECT_EQ(TextoNumeroClientes(1), QStringLiteral("1 Cliente"));
    EXPECT_EQ(TextoNumeroClientes(4), QStringLiteral("4 Clientes"));
    EXPECT_EQ(TextoMedioCorrespondencia("M"), QStringLiteral("Parlex SMS"));
    EXPECT_EQ(TextoMedioCorrespondencia("X"), QString());
}

class Correspondencia : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {64, 15, 22, 35, 48, 141, 151}; }

    void SetUp() override
    {
        MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::Database &b = DApp->Base();
        b.exec("INSERT INTO Profesio (Codigo, Profesion) VALUES (4, 'Agricultor')");
        b.exec("INSERT INTO Poblacio (Codigo, Provincia, Poblacion) VALUES (990001, 28, "
               "'Villa Prueba'), (990002, 28, 'Otra Villa')");
        provincia = b.scalar("SELECT Provincia FROM Provinci WHERE Codigo = 28").toString();
        // A tax id wider than the recipient's column.
        b.exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Nif, Via, Direccion, "
               "Postal, Poblacion, Provincia, Profesion, Movil, Email, Persona, ViaCorreo, "
               "DirCorreo, PosCorreo, PobCorreo, PrvCorreo) VALUES "
               "(3, 'Ruiz Luis', 'Luis', 'Ruiz', 'X1234567890ABC', 'CL', 'Mayor 1', '28901', "
               "990001, 28, 4, '600', 'l@x.es', 'Luis', 'AV', 'Sol 2', '28902', 990002, 28), "
               "(4, 'Gil SA', '', 'Gil SA', 'B1', 'PZ', 'Plaza 3', '28001', 990001, 99, 0, '', "
               "'', '', '', '', '', 777, 99)");
    }

    int lote(int codigo, const QString &titulo, const QString &sit = "P")
    {
        DApp->Base().exec(
            "INSERT INTO Correspo (Codigo, Fecha, Titulo, Sit) VALUES "
            "(:c, :f, :t, :s)",
            {{"c", codigo}, {"f", QDate(2025, 3, codigo)}, {"t", titulo}, {"s", sit}});
        return codigo;
    }
    QVariant fila(int codigo, const char *col)
    {
        return DApp->Base().scalar(
            QStringLiteral("SELECT %1 FROM CorDet WHERE Codigo = :c").arg(col), {{"c", codigo}});
    }
    int filas(int l)
    {
        return DApp->Base()
            .scalar("SELECT COUNT(*) FROM CorDet WHERE Cor = :l", {{"l", l}})
            .toInt();
    }

    QString provincia;
};

// The client's data as they are when added, names resolved and texts cut to the recipient's
// widths; refreshing takes the current data and leaves a vanished client's row alone.
TEST_P(Correspondencia, RecipientsCopyTheClientAndAreRefreshed)
{
    db::Database &b = DApp->Base();
    const int l = lote(1, "Campaña");
    const int f = AnadeClienteCorrespondencia(l, 3, 8, 9, 0);
    EXPECT_EQ(fila(f, "Nombre").toString(), "Luis");
    EXPECT_EQ(fila(f, "Nif").toString(), "X12345678");
    EXPECT_EQ(fila(f, "Poblacion").toString(), "Villa Prueba");
    EXPECT_EQ(fila(f, "Provincia").toString(), provincia);
    EXPECT_EQ(fila(f, "Profesion").toString(), "Agricultor");
    EXPECT_EQ(fila(f, "Movil").toString(), "600");
    EXPECT_EQ(fila(f, "Medio").toString(), "C");
    EXPECT_FALSE(fila(f, "Enviado").toBool());
    EXPECT_EQ(fila(f, "Poliza").toInt(), 8);
    EXPECT_EQ(fila(f, "Recibo").toInt(), 9);
    // A client that does not exist: its code and nothing else.
    const int nadie = AnadeClienteCorrespondencia(l, 55);
    EXPECT_EQ(fila(nadie, "Cliente").toInt(), 55);
    EXPECT_TRUE(fila(nadie, "Apellidos").isNull());

    b.exec("UPDATE Cliente SET Direccion = 'Nueva 5', Movil = NULL WHERE Codigo = 3");
    EXPECT_EQ(fila(f, "Direccion").toString(), "Mayor 1");
    EXPECT_EQ(ActualizaClientesCorrespondencia(l), 1);
    EXPECT_EQ(fila(f, "Direccion").toString(), "Nueva 5");
    EXPECT_TRUE(fila(f, "Movil").toString().isEmpty());
    EXPECT_EQ(fila(nadie, "Cliente").toInt(), 55);

    // Postal address and back; codes not found keep the town and province there were.
    ASSERT_TRUE(DireccionClienteCorrespondencia(f, true));
    EXPECT_EQ(fila(f, "Via").toString(), "AV");
    EXPECT_EQ(fila(f, "Direccion").toString(), "Sol 2");
    EXPECT_EQ(fila(f, "Poblacion").toString(), "Otra Villa");
    const int gil = AnadeClienteCorrespondencia(l, 4);
    EXPECT_TRUE(fila(gil, "Provincia").isNull());
    ASSERT_TRUE(DireccionClienteCorrespondencia(gil, true));
    EXPECT_TRUE(fila(gil, "Via").isNull());
    EXPECT_TRUE(fila(gil, "Direccion").isNull());
    EXPECT_TRUE(fila(gil, "Postal").isNull());
    EXPECT_EQ(fila(gil, "Poblacion").toString(), "Villa Prueba");
    ASSERT_TRUE(DireccionClienteCorrespondencia(gil, false));
    EXPECT_EQ(fila(gil, "Direccion").toString(), "Plaza 3");
    EXPECT_FALSE(DireccionClienteCorrespondencia(nadie, false));

    // Bulk rules.
    EXPECT_EQ(MarcaEnviadosCorrespondencia(l), 3);
    EXPECT_EQ(ExcluyeSinMovilCorrespondencia(l), 3);
    AnadeClienteCorrespondencia(l, 3);
    EXPECT_EQ(filas(l), 1);
    EliminaCorrespondencia(l);
    EXPECT_EQ(filas(l), 0);
    EXPECT_FALSE(b.scalar("SELECT Codigo FROM Correspo WHERE Codigo = 1").isValid());
}

// The first row of each client stays; rows without a client are not duplicates of anything.
TEST_P(Correspondencia, ExcludingDuplicatesKeepsTheFirstRowOfEachClient)
{
    db::Database &b = DApp->Base();
    for (int batch : {1, 2})
        for (int cliente : {5, 0, 5, 7, 0, 7, 7})
            b.exec("INSERT INTO CorDet (Cor, Cliente, Nombre) VALUES (:b, :c, :n)",
                   {{"b", batch}, {"c", cliente}, {"n", QString::number(cliente)}});
    EXPECT_EQ(ExcluyeDuplicadosCorrespondencia(1), 3);
    QStringList quedan;
    for (const auto &r : b.select("SELECT Cliente FROM CorDet WHERE Cor = 1 ORDER BY Codigo").rows)
        quedan << r[0].toString();
    EXPECT_EQ(quedan, QStringList({"5", "0", "7", "0"}));
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM CorDet WHERE Cor = 2").toInt(), 7);
}

// An empty table opens on a new batch; saved with number 0 it takes the next one, and while
// it is new this visit recipients may be added without the modify right.
TEST_P(Correspondencia, NewBatchNumberedAndGraceUntilLeft)
{
    permisos(0b10); // new batches only
    {
        TFormCorrespondencia f;
        f.Abre();
        EXPECT_EQ(f.Mas->State(), db::DatasetState::Insert);
        f.Mas->FieldByName("Titulo").SetAsString("Primera");
        ASSERT_TRUE(f.Guardar());
        EXPECT_EQ(f.Codigo(), 1);
    }
    lote(7, "Otra");
    TFormCorrespondencia f;
    f.Abre();
    f.Nuevo();
    f.Mas->FieldByName("Titulo").SetAsString("Marzo");
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(f.Codigo(), 8);
    EXPECT_EQ(f.Mas->FieldByName("Sit").AsString(), "P");
    f.IncluyeCliente(3, 0, 0, 0);
    EXPECT_EQ(f.NumeroFilas(), 1);
    EXPECT_EQ(f.LabelNumero->text(), "1 Cliente");
    EXPECT_EQ(f.GridDet->item(0, 3)->text(), "Correo postal");
    EXPECT_EQ(f.GridDet->item(0, 4)->text(), "No");
    f.Mueve(0);
    f.Mueve(3);
    EXPECT_FALSE(f.RecienCreado());
    mensajes.clear();
    f.Incluir();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QString::fromUtf8("No autorizado a realizar esta operación"));
    // A typed number is kept.
    permisos(0xff);
    f.Nuevo();
    f.Mas->FieldByName("Codigo").SetAsInteger(20);
    f.Mas->FieldByName("Titulo").SetAsString("Veinte");
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(f.Codigo(), 20);
    // The pending-edit prompt: Yes numbers the new batch as "&Arch." does; No drops it and
    // leaves no grace on the batch it comes back to.
    permisos(0b10);
    f.Nuevo();
    f.Mas->FieldByName("Titulo").SetAsString("Por el aviso");
    respuestas = {ui::Yes};
    ASSERT_TRUE(f.PreguntaGuardar());
    EXPECT_EQ(f.Codigo(), 21);
    EXPECT_TRUE(f.RecienCreado());
    f.Nuevo();
    respuestas = {ui::No};
    ASSERT_TRUE(f.PreguntaGuardar());
    EXPECT_EQ(f.Codigo(), 21);
    EXPECT_FALSE(f.RecienCreado());
}

// The recipients menu: a sent row asks before its medium changes; the questions that go on
// with any answer but No; the buttons' messages without the record they open.
TEST_P(Correspondencia, RecipientsMenuQuestions)
{
    permisos(0xff);
    const int l = lote(1, "Campaña");
    const int a = AnadeClienteCorrespondencia(l, 3, 0, 0, 0);
    AnadeClienteCorrespondencia(l, 3, 0, 0, 0);
    AnadeClienteCorrespondencia(l, 4, 0, 0, 0);
    TFormCorrespondencia f;
    f.Abre();
    ASSERT_EQ(f.Codigo(), l);
    EXPECT_EQ(f.LabelNumero->text(), "3 Clientes");
    f.GridDet->selectRow(0);
    f.Enviado();
    EXPECT_TRUE(fila(a, "Enviado").toBool());
    respuestas = {ui::No};
    mensajes.clear();
    f.Medio("M");
    EXPECT_EQ(mensajes.at(0).text, QString::fromUtf8("Correspondencia enviada. ¿Continuar?"));
    EXPECT_EQ(fila(a, "Medio").toString(), "C");
    respuestas = {ui::Yes};
    f.Medio("M");
    EXPECT_EQ(fila(a, "Medio").toString(), "M");
    EXPECT_EQ(f.GridDet->item(0, 3)->text(), "Parlex SMS");

    mensajes.clear();
    f.AbrirPoliza();
    f.AbrirSiniestro();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text, QString::fromUtf8("Cliente no tiene seleccionada póliza."));
    EXPECT_EQ(mensajes[1].text, QStringLiteral("Cliente no tiene seleccionado siniestro."));

    respuestas = {ui::Close}; // not No: goes on
    f.ExcluirDuplicados();
    EXPECT_EQ(filas(l), 2);
    respuestas = {ui::No};
    f.ExcluirSinMovil();
    EXPECT_EQ(filas(l), 2);
    respuestas = {ui::Yes};
    f.ExcluirSinMovil();
    EXPECT_EQ(filas(l), 1);
    respuestas = {ui::Yes};
    f.ExcluirTodos();
    EXPECT_EQ(f.NumeroFilas(), 0);
    EXPECT_EQ(f.LabelNumero->text(), QString());
    mensajes.clear();
    f.Enviar();
    f.AbrirRecibo();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("No se han encontrado clientes."));
    EXPECT_EQ(mensajes[1].text, QStringLiteral("No se ha encontrado clientes."));
}

// The list's filter: nothing passes gives the message and no filter; the date range alone.
TEST_P(Correspondencia, ListFilter)
{
    permisos(0xff);
    lote(1, "Uno");
    lote(5, "Cinco");
    TFormCorrespondencia f;
    f.Abre();
    EXPECT_EQ(f.GridLista->model()->rowCount(), 2);
    f.EditFecDesde->setText("31/02/2025");
    f.EditFecHasta->setText("02/03/2025");
    f.AplicarFiltro();
    EXPECT_TRUE(f.BQuitarFiltro->isEnabled());
    EXPECT_EQ(f.GridLista->model()->rowCount(), 1);
    EXPECT_EQ(f.Codigo(), 1);
    f.QuitarFiltro();
    EXPECT_EQ(f.GridLista->model()->rowCount(), 2);
    EXPECT_TRUE(f.EditFecDesde->text().isEmpty());
    mensajes.clear();
    f.EditCodDesde->setText("9");
    f.AplicarFiltro();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QStringLiteral("No se han encontrado fichas."));
    EXPECT_FALSE(f.BQuitarFiltro->isEnabled());
    EXPECT_EQ(f.GridLista->model()->rowCount(), 2);
}

// A batch number that no batch has shows its message and no window; the including opener
// adds the client to the batch before the window shows.
TEST_P(Correspondencia, ModalOpeners)
{
    permisos(0xff);
    lote(1, "Uno");
    int vistas = 0, filasVistas = -1;
    ui::setModalHook([&](QDialog &d) {
        ++vistas;
        if (auto *f = d.findChild<TFormCorrespondencia *>())
            filasVistas = f->NumeroFilas();
    });
    mensajes.clear();
    AbreCorrespondenciaModal(4);
    EXPECT_EQ(vistas, 0);
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QStringLiteral("Correspondencia no existe"));
    IncluyeCorrespondenciaModal(1, 3, 8, 0, 5);
    ui::setModalHook(nullptr);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(filasVistas, 1);
    EXPECT_EQ(DApp->Base().scalar("SELECT Siniestro FROM CorDet WHERE Cor = 1").toInt(), 5);
}

// The inclusion dialog: a new batch on an empty table is number 1; otherwise the chosen one.
TEST_P(Correspondencia, InclusionDialog)
{
    {
        TFormIncCorrespondencia d;
        EXPECT_TRUE(d.RadioNueva->isChecked());
        EXPECT_FALSE(d.BCorr->isEnabled());
        d.EditTitulo->setText("Renovaciones");
        EXPECT_TRUE(d.BCorr->isEnabled());
        d.Acepta();
        EXPECT_EQ(d.Resultado(), 1);
    }
    EXPECT_EQ(DApp->Base().scalar("SELECT Sit FROM Correspo WHERE Codigo = 1").toString(), "P");
    lote(2, "Antigua", "T");
    TFormIncCorrespondencia d;
    d.RadioIncluir->setChecked(true);
    EXPECT_FALSE(d.EditTitulo->isEnabled());
    EXPECT_EQ(d.ComboLote->count(), 2); // the open list shows every batch, by title
    EXPECT_EQ(d.ComboLote->itemText(0), "Antigua");
    EXPECT_FALSE(d.BCorr->isEnabled());
    d.ComboLote->setCurrentIndex(0);
    d.ActualizaBoton();
    d.Acepta();
    EXPECT_EQ(d.Resultado(), 2);
    // The pick list behind Enter lists pending batches only.
    TFormLis pendientes(lis::Correspondencia(), QVariant(), "Sit='P'");
    EXPECT_EQ(pendientes.tabla().RecordCount(), 1);
}

// The report windows and the receipt and claim windows reach the batches through these.
TEST_P(Correspondencia, ServicesRegistered)
{
    const ServiciosCorrespondencia *s = ServiciosCorrespondencia::registrados();
    ASSERT_TRUE(s);
    lote(1, "Uno");
    s->anadeCliente(1, 3, 8, 9, 0);
    EXPECT_EQ(filas(1), 1);
    EXPECT_TRUE(AbridorRegistroDe("CorrespondenciaSiniestro"));
}

// The claim list: "Incluir todos en ..." asks with the count and adds every claim with its
// holder and without the policy, then opens the batch; "Enviar" passes the listed keys.
TEST_P(Correspondencia, ListWindowIncludesAndSendsItsRows)
{
    permisos(0xff);
    lote(1, "Uno");
    DApp->Base().exec("INSERT INTO Siniestr (Codigo, Poliza, Tomador, SinCia) VALUES "
                      "(11, 8, 3, 'A'), (12, 9, 4, 'B')");
    TFormVenLista w(DeclaracionSiniestroLista());
    w.CambiaModo("(Todos)");
    ASSERT_TRUE(w.ActionIncluirTodosCorrespondencia);
    ASSERT_EQ(w.datos().RecordCount(), 2);
    int abiertos = 0;
    ui::setModalHook([&](QDialog &d) {
        if (auto *l = qobject_cast<TFormLis *>(&d)) {
            l->tabla().Locate("Codigo", 1);
            QMetaObject::invokeMethod(l->BitBtnAceptar, "click");
        } else if (d.findChild<TFormCorrespondencia *>()) {
            ++abiertos;
        }
    });
    respuestas = {ui::Yes};
    mensajes.clear();
    w.IncluirTodosCorrespondencia();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes[0].text, QString::fromUtf8("Se van ha incluir 2 siniestros. ¿Continuar?"));
    EXPECT_EQ(abiertos, 1);
    const db::ResultSet rs =
        DApp->Base().select("SELECT Cliente, Poliza, Siniestro FROM CorDet ORDER BY Siniestro");
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toInt(), 3);
    EXPECT_EQ(rs.rows[0][1].toInt(), 0);
    EXPECT_EQ(rs.rows[1][2].toInt(), 12);

    QString filtro;
    ServiciosEnlace antes = ServiciosDeEnlace();
    ServiciosDeEnlace().enviaCombinado = [&](QWidget *, const QString &tabla, const QVariant &,
                                             const QString &f) { filtro = tabla + ": " + f; };
    w.Enviar();
    ServiciosDeEnlace() = antes;
    ui::setModalHook(nullptr);
    EXPECT_EQ(filtro, "Siniestr: Codigo=11 OR Codigo=12");
}

// The mass SMS dialog shows the run's costing as it opens.
TEST_P(Correspondencia, MassSmsDialogShowsTheCosting)
{
    permisos(0xff);
    const int l = lote(1, "Campaña");
    AnadeClienteCorrespondencia(l, 3);
    AnadeClienteCorrespondencia(l, 4); // without mobile
    test::PasarelaParlex g({"OK   10 0", "OK", "OK   10 0"});
    g.escribe(dirDatos() + "/Tramonta.ini");
    TFormDlgEnvMasivoSMS d(nullptr, "1", 5);
    EXPECT_EQ(d.LabelEnviarA->text(), "Enviar a 1 destinatarios");
    EXPECT_EQ(d.LabelSaldoActual->text(), "10 puntos");
    EXPECT_EQ(d.LabelCoste->text(), "0 puntos");
    EXPECT_TRUE(d.LabelEstado->text().isEmpty());
    d.MemoMensaje->setPlainText(QString(155, 'x') + " [CorNombre]");
    EXPECT_EQ(d.MemoPrevio->toPlainText().size(), 160);
    EXPECT_EQ(d.LabelContador->text(), "160/800");
    EXPECT_TRUE(d.Preparar());
    EXPECT_EQ(d.LabelCoste->text(), "1 puntos");
    EXPECT_EQ(d.LabelSaldo->text(), "9 puntos");
    EXPECT_EQ(d.LabelEstado->text(), QString::fromUtf8("Envío preparado"));
    EXPECT_FALSE(d.BitBtnProbar->isEnabled());
    d.EditPrueba->setText("699");
    EXPECT_TRUE(d.BitBtnProbar->isEnabled());
}

// Labels: 16 to a 105 x 37,5 sheet and 24 to a 70 x 37,5 one; a recipient without first
// name prints the surnames alone. The record sheet and the list to PDF.
TEST_P(Correspondencia, ReportsAndLabels)
{
    const int l = lote(1, "Campaña");
    lote(2, "Otra");
    AnadeClienteCorrespondencia(l, 4);
    for (int i = 1; i < 25; ++i)
        AnadeClienteCorrespondencia(l, 3);
    {
        TDCor d(l, "Codigo", true);
        d.Det.first();
        EXPECT_EQ(d.Det.value("Cli").toString(), "Gil SA");
        d.Det.next();
        EXPECT_EQ(d.Det.value("Cli").toString(), "Luis Ruiz");
    }
    DApp->Base().exec("DELETE FROM CorDet WHERE Codigo > 17");
    auto paginas = [](report::Report &&r) {
        r.prepare();
        return r.pageCount();
    };
    EXPECT_EQ(paginas(TQRCorEtiA4105x37(l)), 2);
    DApp->Base().exec("DELETE FROM CorDet WHERE Codigo > 16");
    EXPECT_EQ(paginas(TQRCorEtiA4105x37(l)), 1);
    for (int i = 16; i < 25; ++i)
        AnadeClienteCorrespondencia(l, 3);
    EXPECT_EQ(paginas(TQRCorEtiA470x37(l)), 2);
    DApp->Base().exec("DELETE FROM CorDet WHERE Codigo = (SELECT MAX(Codigo) FROM CorDet)");
    EXPECT_EQ(paginas(TQRCorEtiA470x37(l)), 1);
    // Every batch: the labels are those of the first in the chosen order.
    EXPECT_EQ(paginas(TQRCorEtiA470x37(0, "Titulo")), 1);
    {
        TQRCorEtiA470x37 r(0, "Titulo");
        r.prepare();
        EXPECT_TRUE(r.prepared()->trace().contains("Luis Ruiz"));
    }

    QTemporaryDir dir;
    TFormCorImprimir dlg(nullptr, l);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Correspondencia · Imprimir"));
    auto imprime = [&](const QString &nombre) {
        const QString pdf = dir.filePath(nombre);
        dlg.ComboDestino->setCurrentText(DestinoArchivoPdf());
        EXPECT_TRUE(ImprimeInforme(
            &dlg, *dlg.CreaInforme(), false, dlg.ComboDestino,
            [&](QWidget *, const QString &) { return pdf; }, [] {}));
        return test::textoPdf(pdf);
    };
    const QString ficha = imprime("ficha.pdf");
    for (const char *t :
         {"Correspondencia", "Campaña", "Gil SA", "Villa Prueba", "Observaciones", "Nº Cliente"})
        EXPECT_TRUE(ficha.contains(QString::fromUtf8(t))) << t << "\n" << ficha.toStdString();
    EXPECT_FALSE(ficha.contains("Otra"));
    dlg.ComboInforme->setCurrentIndex(1);
    dlg.ComboOrden->setCurrentIndex(2);
    dlg.CheckTodo->setChecked(true);
    const QString lista = imprime("lista.pdf");
    EXPECT_LT(lista.indexOf(QString::fromUtf8("Campaña")), lista.indexOf("Otra"));
    dlg.ComboInforme->setCurrentIndex(2);
    const QString etiquetas = imprime("etiquetas.pdf");
    EXPECT_TRUE(etiquetas.contains("Plaza 3"));
}

TRAMONTA_APP_TEST_SUITE(Correspondencia);

} // namespace
