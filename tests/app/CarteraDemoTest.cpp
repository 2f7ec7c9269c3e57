// The demo installation: its made-up portfolio, made through the business routines, keeps
// balanced books that the accounting check finds nothing to correct in, and every main list
// window of the program shows rows of it. Worked on as the program runs on it, its records
// save unchanged in their windows and its office is the one its settings name.

#include "app/CarteraDemo.h"
#include "DemoDePrueba.h"
#include "accounting/books/ComprobacionContable.h"
#include "accounting/core/DCnt.h"
#include "analysis/AnuPriCapital.h"
#include "analysis/FormVenLibReg.h"
#include "analysis/InfEstContable.h"
#include "claims/FormSiniestro.h"
#include "clients/FormCliente.h"
#include "clients/FormPatrimonio.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/Nif.h"
#include "core/Permisos.h"
#include "core/inicio/Arranque.h"
#include "core/inicio/FormInicio.h"
#include "core/inicio/NuevaInstalacion.h"
#include "messaging/DDoc.h"
#include "messaging/FormVenArchivexDocumento.h"
#include "messaging/merge/Combina.h"
#include "platform/db/Dataset.h"
#include "platform/db/Table.h"
#include "platform/docx/Docx.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/Dialogs.h"
#include "policies/FormPoliza.h"
#include "receipts/GeneraRecibos.h"
#include "support/PlantillaDocx.h"
#include "support/VentanasTest.h"
#include "ui/FormVenLista.h"
#include "ui/FrameFilHorFecha.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

class CarteraDemoTest : public ::testing::Test
{
protected:
    // The demo is made once for the program's cases: they only read it.
    static void SetUpTestSuite()
    {
        s_carpeta = new QTemporaryDir;
        s_dirDatos = s_carpeta->filePath("Datos");
        DatosInstalacion d;
        d.clave = "clave";
        d.nombreTitular = "Correduría de demostración";
        d.nif = "B12345674";
        CreaDirectorioDatos(s_dirDatos, d);
        s_resumen = CreaCarteraDemo(s_dirDatos, s_hoy);
    }
    static void TearDownTestSuite()
    {
        delete s_carpeta;
        s_carpeta = nullptr;
    }

    void SetUp() override
    {
        m_dirDatos = DirDatos;
        m_dirPrivado = DirPrivado;
        m_nif = NifMediador;
        DirDatos = s_dirDatos;
        DirPrivado = m_privado.path();
        m_app = std::make_unique<TDApp>();
        DApp = m_app.get();
        ASSERT_TRUE(m_app->Conecta());
        m_dbemp = std::make_unique<db::Database>("DBEMP");
        AbreEjercicio(m_app->Base(), *m_dbemp, s_hoy.year(), false);
        m_cnt = std::make_unique<TDCnt>(m_app->Base());
        DCnt = m_cnt.get();
        ASSERT_FALSE(m_cnt->AbreContabilidad());
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            mensajes << r.text;
            return int(ui::Ok);
        });
    }
    void TearDown() override
    {
        ui::setAnswerHook(nullptr);
        LimpiaPermisos();
        UsuarioActual = 0;
        DCnt = nullptr;
        m_cnt.reset();
        m_dbemp.reset();
        DApp = nullptr;
        m_app.reset();
        DirDatos = m_dirDatos;
        DirPrivado = m_dirPrivado;
        NifMediador = m_nif;
    }

    db::Database &base() { return m_app->Base(); }
    int cuenta(const QString &sql) { return base().scalar(sql).toInt(); }

    static inline QTemporaryDir *s_carpeta = nullptr;
    static inline QString s_dirDatos;
    static inline const QDate s_hoy = QDate::currentDate();
    static inline ResumenDemo s_resumen;

    QTemporaryDir m_privado;
    QString m_dirDatos, m_dirPrivado, m_nif;
    std::unique_ptr<TDApp> m_app;
    std::unique_ptr<db::Database> m_dbemp;
    std::unique_ptr<TDCnt> m_cnt;
    QStringList mensajes;
};

TEST_F(CarteraDemoTest, ElPaqueteTieneDeTodo)
{
    EXPECT_TRUE(
        NifValido(base().scalar("SELECT CIf FROM Empresa WHERE Codigo = Ejercicio").toString()));
    EXPECT_GE(cuenta("SELECT Count(*) FROM Compania"), 3);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Ramo"), 4);
    EXPECT_GE(cuenta("SELECT Count(*) FROM RamPri"), 4);
    EXPECT_GE(cuenta("SELECT Count(*) FROM RamCom"), 4);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Subagent"), 3);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Cliente"), 12);
    EXPECT_GE(cuenta("SELECT Count(*) FROM CliMan"), 12);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Patrimo"), 12);
    // Every client's NIF and mandate account are valid.
    for (const auto &f : base()
                             .select("SELECT c.Nif, m.NumeroCuenta FROM Cliente c JOIN CliMan m "
                                     "ON m.IDCliente = c.Codigo")
                             .rows) {
        EXPECT_TRUE(NifValido(f.value(0).toString())) << f.value(0).toString().toStdString();
        EXPECT_TRUE(IbanValido(f.value(1).toString())) << f.value(1).toString().toStdString();
    }
    // Policies in force, cancelled and a proposal.
    for (const char *sit : {"V", "A", "P"})
        EXPECT_GE(base()
                      .scalar("SELECT Count(*) FROM Poliza WHERE Sit = :s", {{":s", QString(sit)}})
                      .toInt(),
                  1)
            << sit;
    // Receipts pending, collected (by the office, the bank, the insurer), cancelled,
    // returned by the bank, and settled with the insurer.
    EXPECT_GE(cuenta("SELECT Count(*) FROM Recibo WHERE SitA = 'P'"), 1);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Recibo WHERE SitA = 'C'"), 1);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Recibo WHERE SitA IN ('A', 'B')"), 1);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Recibo WHERE SitA IN ('L', 'B')"), 1);
    EXPECT_GE(cuenta("SELECT Count(*) FROM RecBanD WHERE Sit = 'D'"), 1);
    EXPECT_GE(cuenta("SELECT Count(*) FROM RecBanD WHERE Sit = 'C'"), 1);
    EXPECT_EQ(base()
                  .scalar("SELECT Sit FROM RecBan WHERE Codigo = :c", {{":c", s_resumen.remesa}})
                  .toString(),
              "T");
    EXPECT_EQ(
        base()
            .scalar("SELECT Sit FROM CiaLiq WHERE Codigo = :c", {{":c", s_resumen.liquidacion}})
            .toString(),
        "T");
    EXPECT_GE(cuenta("SELECT Count(*) FROM SinPag"), 1);
}

TEST_F(CarteraDemoTest, SusLibrosCuadran)
{
    db::Database &libros = m_cnt->BasGesEmp();
    // Entries of every kind the portfolio made: receipts, the remittance and its return,
    // the claim payment and the settlement.
    for (const char *td : {"SRC", "SCB", "SPS", "SCL"})
        EXPECT_GE(
            libros.scalar("SELECT Count(*) FROM Asi WHERE TD = :t", {{":t", QString(td)}}).toInt(),
            1)
            << td;
    for (const auto &f :
         libros
             .select("SELECT a.TD, a.ND, a.Titulo, SUM(l.D), SUM(l.H) FROM Asi a JOIN Asiento l "
                     "ON l.Asiento = a.Codigo GROUP BY a.Codigo, a.TD, a.ND, a.Titulo")
             .rows)
        EXPECT_EQ(Money::fromDouble(f.value(3).toDouble()),
                  Money::fromDouble(f.value(4).toDouble()))
            << f.value(0).toString().toStdString() << " " << f.value(1).toInt() << " "
            << f.value(2).toString().toStdString();
    // The check of management against accounting, every group, finds nothing to mend.
    std::array<bool, TComprobacionContable::kGrupos> todos;
    todos.fill(true);
    TComprobacionContable c(*m_cnt, s_hoy.year(), false, todos, false);
    ASSERT_TRUE(c.Ejecuta());
    // Its report holds only its headings: nothing corrected, removed, unbalanced or left to
    // verify by hand.
    QStringList hallazgos;
    for (const QString &l : c.Informe)
        if (!l.startsWith(QStringLiteral("\u00B7\u00B7\u00B7 ")))
            hallazgos << l;
    EXPECT_TRUE(hallazgos.isEmpty()) << hallazgos.join('\n').toStdString();
}

TEST_F(CarteraDemoTest, CadaListaMuestraFilas)
{
    UsuarioActual = 1;
    LimpiaPermisos();
    CargaPermisos(1);
    TFormInicio inicio;
    FormInicio = &inicio;
    inicio.show();
    test::espera();
    // The main window maximizes itself on its first turn; the grabs are taken at 1400x900.
    inicio.showNormal();
    inicio.resize(1400, 900);
    test::espera();
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots/demo");
    QDir().mkpath(carpeta);
    const char *const acciones[] = {
        "ActionCompania",       "ActionProducto",        "ActionAgente",      "ActionCliente",
        "ActionClienteMandato", "ActionPatrimonioLista", "ActionPolizaLista", "ActionReciboLista",
        "ActionSiniestroLista", "ActionTaller"};
    for (const char *accion : acciones) {
        AbridorDe(QString::fromLatin1(accion))(inicio);
        test::espera();
        QMdiSubWindow *s = inicio.MDIArea->activeSubWindow();
        auto *l = s ? qobject_cast<TFormVenLista *>(s->widget()) : nullptr;
        ASSERT_TRUE(l) << accion;
        s->showMaximized();
        // A list over a query opens empty: the user asks for every row.
        if (l->EsConsulta())
            l->CambiaModo("(Todos)");
        test::espera();
        s->showMaximized();
        test::espera();
        inicio.grab().save(carpeta + "/" + accion + ".png");
        EXPECT_GT(l->DBAdvGridMas->datasetModel()->rowCount(), 0) << accion;
        s->close();
        test::espera();
    }
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(" | ").toStdString();
    FormInicio = nullptr;
}

// The demo as the program uses it: made on this test's database (SQLite or PostgreSQL) the
// way --crear-demo makes it, then the settings read as the start-up reads them.
class DemoEnUsoTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        // The demo in a database of its own in place of a new data directory, made by
        // --crear-demo's steps while nothing else holds it.
        test::UsaDemo(m_demo);
        MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        permisos(-1);
    }
    void TearDown() override
    {
        MdiTest::TearDown();
        m_demo.reset();
    }
    std::vector<int> areas() const override
    {
        return {22, 121, 67, 114, 59, 64, 35, 48, 31, 14, 15};
    }

    db::Database &base() { return DApp->Base(); }
    // The error list of the last save refused.
    std::string errores() const
    {
        for (auto it = mensajes.rbegin(); it != mensajes.rend(); ++it)
            if (it->text.startsWith("No se puede guardar"))
                return (it->text + " " + it->content).toStdString();
        return {};
    }
    int luis()
    {
        return base()
            .scalar("SELECT Codigo FROM Subagent WHERE Subagente = "
                    "'Pardo Núñez, Luis'")
            .toInt();
    }

    std::optional<test::DemoDePrueba> m_demo;
};

// The office is the sub-agent of the code the settings hold, and none of the demo's
// sub-agents is taken for it.
TEST_P(DemoEnUsoTest, LaOficinaEsLaDeSusAjustes)
{
    ASSERT_GT(CodigoMediador, 0);
    EXPECT_EQ(
        base()
            .scalar("SELECT Subagente FROM Subagent WHERE Codigo = :c", {{":c", CodigoMediador}})
            .toString(),
        QString("Correduría de demostración"));
    EXPECT_NE(luis(), CodigoMediador);
    EXPECT_EQ(
        base()
            .scalar("SELECT Count(*) FROM Poliza WHERE SubAgente = :c", {{":c", CodigoMediador}})
            .toInt(),
        base()
            .scalar("SELECT Count(*) FROM Poliza WHERE SubAgente <> :l", {{":l", luis()}})
            .toInt());
    // The start-up finds the office and adds none.
    const int subagentes = base().scalar("SELECT Count(*) FROM Subagent").toInt();
    CreaOficinaPropia();
    EXPECT_EQ(base().scalar("SELECT Count(*) FROM Subagent").toInt(), subagentes);
}

// The office is of no type, as an office's own network is: the policies book marks its
// policies as the office's own, only the sub-agent's as an assistant's. The document store
// has classes to file a first document under.
TEST_P(DemoEnUsoTest, LaOficinaEsRedPropiaYElArchivoTieneClases)
{
    EXPECT_TRUE(base()
                    .scalar("SELECT Tipo FROM Subagent WHERE Codigo = :c", {{":c", CodigoMediador}})
                    .toString()
                    .isEmpty());
    ASSERT_TRUE(TAnuPriCapital(base()).Ejecuta()); // the book's policies come from the year's
    TFormVenLibReg libro(DefLibRegPoliza());
    const QString anio = QString::number(QDate::currentDate().year());
    libro.FrameFilHorFecha->MaskEditD->setText("01/01/" + anio);
    libro.FrameFilHorFecha->MaskEditA->setText("31/12/" + anio);
    libro.Analizar();
    auto *m = static_cast<QStandardItemModel *>(libro.DBGridMas->model());
    int propias = 0, externas = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString red = m->item(r, 8)->text();
        propias += red == "Propia";
        externas += red == "Externo";
    }
    EXPECT_EQ(propias + externas, m->rowCount());
    EXPECT_GT(externas, 0); // the sub-agent's
    EXPECT_GT(propias, externas);

    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath("DNI.pdf");
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    const int cliente = base().scalar("SELECT MIN(Codigo) FROM Cliente").toInt();
    std::unique_ptr<TFormVenArchivexDocumento> doc(
        TFormVenArchivexDocumento::CreateNuevo(nullptr, fichero, 1, cliente, true));
    ASSERT_TRUE(doc);
    const int clase = doc->ComboClase->findText("Documentación del cliente");
    ASSERT_GE(clase, 0);
    doc->ComboClase->setCurrentIndex(clase);
    doc->SalirClase();
    mensajes.clear();
    EXPECT_TRUE(doc->Archivar()) << (mensajes.empty() ? "" : mensajes.back().text.toStdString());
    EXPECT_EQ(base().scalar("SELECT Documento FROM tblDocumento").toString(),
              "Documentación del cliente");
}

// Every demo policy, the office's among them, opens and saves as it is, with no message at
// all: its usual drivers are people with a driving licence date.
TEST_P(DemoEnUsoTest, CadaPolizaSeGuardaTalCual)
{
    const db::ResultSet polizas =
        base().select("SELECT Codigo, Poliza FROM Poliza ORDER BY Codigo");
    ASSERT_GE(polizas.rows.size(), 10);
    for (const auto &fila : polizas.rows) {
        const QString numero = fila.value(1).toString();
        mensajes.clear();
        AbrePoliza(fila.value(0).toInt());
        TFormPoliza *f = ultima<TFormPoliza>();
        ASSERT_TRUE(f) << numero.toStdString();
        f->Mas->Edit();
        EXPECT_TRUE(f->Guardar()) << numero.toStdString() << ": " << errores();
        for (const ui::MessageRequest &m : mensajes)
            ADD_FAILURE() << numero.toStdString() << ": " << m.text.toStdString() << " "
                          << m.content.toStdString();
        f->close();
        test::espera();
    }
}

// The statistical report of the year, after the annual premiums are rebuilt, counts the
// "Vida riesgo" policies as life: their share in model 2.1.1, their line in model 2.3 and
// not in the non-life lines of model 2.2.
TEST_P(DemoEnUsoTest, SuInformeEstadisticoCuentaLaVidaComoVida)
{
    const int y = QDate::currentDate().year();
    ASSERT_TRUE(TAnuPriCapital(base()).Ejecuta());
    const db::Params py{{":y", y}};
    const double total =
        base()
            .scalar("SELECT SUM(a.Total) FROM tblPolizaAnual a WHERE a.Ejercicio = :y", py)
            .toDouble();
    const double vida = base()
                            .scalar("SELECT SUM(a.Total) FROM tblPolizaAnual a, Poliza p, Ramo r, "
                                    "Grupo g WHERE a.Ejercicio = :y AND p.Codigo = a.IDPoliza AND "
                                    "r.Codigo = p.Ramo AND g.Codigo = r.Grupo AND g.Grupo = "
                                    "'Vida riesgo'",
                                    py)
                            .toDouble();
    ASSERT_GT(vida, 0);
    ASSERT_GT(total, vida);
    TInfEstContable(base(), DApp->DBTemp()).GenerarModelos(y, TInfEstContable::Anual, false);
    db::Database &temp = DApp->DBTemp();
    const db::ResultSet m211 =
        temp.select("SELECT Tipo, Prima, PorVid, PorNVid FROM modelo211 ORDER BY Tipo DESC");
    ASSERT_EQ(m211.rows.size(), 2);
    EXPECT_EQ(m211.rows[0].value(0).toString(), "Volumen total");
    EXPECT_NEAR(m211.rows[0].value(1).toDouble(), total, 0.005);
    EXPECT_NEAR(m211.rows[0].value(2).toDouble(), vida * 100 / total, 1e-6);
    EXPECT_NEAR(m211.rows[0].value(3).toDouble(), (total - vida) * 100 / total, 1e-6);
    // The demo's policies all started this year: new production has its life share too.
    EXPECT_GT(m211.rows[1].value(2).toDouble(), 0);
    EXPECT_NEAR(m211.rows[1].value(2).toDouble() + m211.rows[1].value(3).toDouble(), 100, 1e-6);
    // Non-life lines only in 2.2, and their shares add to the whole.
    const db::ResultSet m22 = temp.select("SELECT IDRamoDGS, Ramo, TPrima, TPorPri FROM modelo22");
    double noVida = 0, porcentaje = 0;
    for (const auto &f : m22.rows) {
        EXPECT_FALSE(f.value(1).toString().contains("Vida")) << f.value(1).toString().toStdString();
        noVida += f.value(2).toDouble();
        porcentaje += f.value(3).toDouble();
    }
    EXPECT_NEAR(noVida, total - vida, 0.005);
    EXPECT_NEAR(porcentaje, 100, 1e-6);
    // The life lines in 2.3: the whole life premium, on the line of "Vida riesgo".
    const db::ResultSet m23 =
        temp.select("SELECT IDRamoDGS, Ramo, TPrima, TPorPri FROM modelo23 ORDER BY IDRamoDGS");
    ASSERT_EQ(m23.rows.size(), 2);
    EXPECT_EQ(m23.rows[0].value(0).toInt(), 23);
    EXPECT_EQ(m23.rows[0].value(1).toString(), "Vida riesgo");
    EXPECT_NEAR(m23.rows[0].value(2).toDouble(), vida, 0.005);
    EXPECT_NEAR(m23.rows[0].value(3).toDouble(), 100, 1e-6);
    EXPECT_EQ(m23.rows[1].value(0).toInt(), 24);
    EXPECT_NEAR(m23.rows[1].value(2).toDouble(), 0, 0.005);
}

// The next receipt of a policy of the demo's sub-agent, by the receipt engine (a policy's
// "Facturar recibo") and by the batch ("Introducir cartera" and "Generar recibos"), carries
// his commission of the product's row for his group and the policy's year.
TEST_P(DemoEnUsoTest, ElSiguienteReciboDelSubagenteLlevaSuComision)
{
    const int sub = luis();
    ASSERT_GT(sub, 0);
    const int pol = base()
                        .scalar("SELECT MIN(Codigo) FROM Poliza WHERE SubAgente = :s AND "
                                "Sit = 'V'",
                                {{":s", sub}})
                        .toInt();
    ASSERT_GT(pol, 0);
    for (const bool lote : {false, true}) {
        int recibo = 0;
        if (lote) {
            base().exec("UPDATE Poliza SET GenRec = :v WHERE Codigo = :p",
                        {{":v", true}, {":p", pol}});
            GeneraRecibos g(base());
            g.contabilidad = nullptr;
            ASSERT_EQ(g.Ejecuta().generados, 1);
            recibo = base()
                         .scalar("SELECT MAX(Codigo) FROM Recibo WHERE Poliza = :p", {{":p", pol}})
                         .toInt();
        } else {
            recibo = DApp->CreaRecibo(pol);
        }
        ASSERT_GT(recibo, 0) << lote;
        const db::ResultSet r = base().select(
            "SELECT r.PorS, r.ComS, r.Emision, r.SitS, c.A1, c.A2, c.A3, c.A4, c.A5, c.A6, c.A7, "
            "c.A8 FROM Recibo r, Subagent s, RamCom c WHERE r.Codigo = :r AND s.Codigo = "
            "r.SubAgente AND c.Ramo = r.Ramo AND c.GruCom = s.GruCom",
            {{":r", recibo}});
        ASSERT_EQ(r.rows.size(), 1) << lote;
        const int anio = std::clamp(r.rows[0].value(2).toInt(), 1, 8);
        const double porS = r.rows[0].value(3 + anio).toDouble();
        EXPECT_GT(porS, 0) << lote;
        EXPECT_DOUBLE_EQ(r.rows[0].value(0).toDouble(), porS) << lote;
        EXPECT_GT(r.rows[0].value(1).toDouble(), 0) << lote;
        EXPECT_EQ(r.rows[0].value(3).toString(), "P") << lote;
    }
}

// Claims are saved with a key of their kind: the demo has keys of both kinds, and its
// claim opens and saves as it is.
TEST_P(DemoEnUsoTest, SuSiniestroSeGuardaConSuClave)
{
    for (const char *tipo : {"A", "D"})
        EXPECT_GE(
            base()
                .scalar("SELECT Count(*) FROM SinCla WHERE Tipo = :t", {{":t", QString(tipo)}})
                .toInt(),
            2)
            << tipo;
    const int siniestro = base().scalar("SELECT MIN(Codigo) FROM Siniestr").toInt();
    ASSERT_GT(siniestro, 0);
    AbreSiniestroVentana(siniestro);
    test::espera();
    TFormSiniestro *f = ultima<TFormSiniestro>();
    ASSERT_TRUE(f);
    f->Mas->Edit();
    EXPECT_TRUE(f->Guardar()) << errores();
    EXPECT_EQ(base()
                  .scalar("SELECT k.Tipo FROM Siniestr s, SinCla k WHERE k.Codigo = s.Clave "
                          "AND s.Codigo = :c",
                          {{":c", siniestro}})
                  .toString(),
              base()
                  .scalar("SELECT Tipo FROM Siniestr WHERE Codigo = :c", {{":c", siniestro}})
                  .toString());
}

// Its clients and insured objects live in Spain, their codes among those their windows
// offer; the client and object windows give a new record on it the same country.
TEST_P(DemoEnUsoTest, SusClientesYBienesEstanEnEspana)
{
    const int espana = base().scalar("SELECT IDPais FROM tblPais WHERE Pais = 'España'").toInt();
    ASSERT_GT(espana, 0);
    const db::Params p{{":p", espana}};
    EXPECT_EQ(base()
                  .scalar("SELECT Count(*) FROM Cliente c JOIN Provinci v ON v.Codigo = "
                          "c.Provincia AND v.IDPais = :p WHERE c.IDPais = :p AND "
                          "c.IDNacionalidad = :p AND c.Sexo IN ('N', 'H', 'M') AND c.Estado IN "
                          "('N', 'S', 'C', 'V', 'D', 'E')",
                          p)
                  .toInt(),
              base().scalar("SELECT Count(*) FROM Cliente").toInt());
    EXPECT_EQ(base()
                  .scalar("SELECT Count(*) FROM Patrimo o JOIN Provinci v ON v.Codigo = "
                          "o.IDProvincia AND v.IDPais = :p WHERE o.IDPais = :p",
                          p)
                  .toInt(),
              base().scalar("SELECT Count(*) FROM Patrimo").toInt());
    // Every address of the demo with a province has that province's country.
    const std::pair<const char *, const char *> direcciones[][2] = {
        {{"Cliente", "IDPais"}, {"Provincia", "Codigo"}},
        {{"Patrimo", "IDPais"}, {"IDProvincia", "IDPatrimonio"}},
        {{"Compania", "IDPaisSocial"}, {"PrvSocial", "Codigo"}},
        {{"Subagent", "IDPais"}, {"Provincia", "Codigo"}},
        {{"Siniestr", "IDPais"}, {"Provincia", "Codigo"}},
    };
    for (const auto &d : direcciones) {
        const QString sql =
            QString("SELECT t.%4 FROM %1 t JOIN Provinci v ON v.Codigo = t.%3 WHERE "
                    "COALESCE(t.%2, 0) <> v.IDPais")
                .arg(d[0].first, d[0].second, d[1].first, d[1].second);
        EXPECT_TRUE(base().select(sql).rows.isEmpty()) << d[0].first << "." << d[0].second;
    }

    NuevoPatrimonio();
    TFormPatrimonio *o = ultima<TFormPatrimonio>();
    ASSERT_TRUE(o);
    const QStringList tipos = o->DBComboBoxTipo->values();
    for (const auto &f : base().select("SELECT Tipo, Patrimonio FROM Patrimo").rows)
        EXPECT_TRUE(tipos.contains(f.value(0).toString()))
            << f.value(1).toString().toStdString() << ": " << f.value(0).toString().toStdString();
    // An object of a client of the demo takes the client's address.
    EXPECT_EQ(o->Mas->FieldByName("IDPais").AsInteger(), 0);
    o->Mas->FieldByName("IDCliente").SetAsInteger(1);
    EXPECT_EQ(o->Mas->FieldByName("IDPais").AsInteger(), espana);
    EXPECT_EQ(o->Mas->FieldByName("IDProvincia").AsInteger(), 28);

    // A new client has no country until the postal code gives the demo's.
    NuevoCliente();
    TFormCliente *c = ultima<TFormCliente>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Mas->FieldByName("IDPais").AsInteger(), 0);
    c->Mas->FieldByName("Postal").SetAsString("28001");
    EXPECT_EQ(c->Mas->FieldByName("IDPais").AsInteger(), espana);
}

// Its letters: a letter to a client and a receipt notice, Word documents in the folders of
// their record kinds whose fields the merge fills for a record of the demo.
TEST_P(DemoEnUsoTest, SusCartasSeCombinan)
{
    const int recibo = base().scalar("SELECT MIN(Codigo) FROM Recibo WHERE Tomador = 1").toInt();
    const QString poliza =
        base()
            .scalar("SELECT p.Poliza FROM Poliza p, Recibo r WHERE p.Codigo = r.Poliza AND "
                    "r.Codigo = :r",
                    {{":r", recibo}})
            .toString();
    struct Caso
    {
        const char *plantilla;
        int tipo;
        QVariant clave;
        QStringList textos;
    } casos[] = {
        {"Cliente - Tomador/Carta al cliente.docx",
         1,
         1,
         {"Lucía Marín Torres", "Estimado/a Lucía:", "28013 Madrid"}},
        {"Recibo/Aviso de recibo.docx",
         8,
         recibo,
         {"Lucía Marín Torres", poliza, "Aseguradora Atlántica", "Autos Atlántica"}},
    };
    for (const Caso &c : casos) {
        const QString ruta = DirDatos + "/Documentos/" + QString::fromUtf8(c.plantilla);
        ASSERT_TRUE(QFileInfo::exists(ruta)) << c.plantilla;
        docx::Documento doc(ruta);
        EXPECT_GE(doc.NumeroCampos(), 8) << c.plantilla;
        // Word's reader sees its paragraphs with the fields showing their names.
        EXPECT_TRUE(test::textoDocx(ruta).contains("CliNomApe")) << c.plantilla;
        TDDoc ddoc;
        ASSERT_TRUE(ddoc.AbreTipo(c.tipo, c.clave)) << c.plantilla;
        EXPECT_EQ(CamposNoDisponibles(ddoc, doc), QStringList()) << c.plantilla;
        CombinaDocumento(ddoc, doc);
        const QString combinado = test::textoDocx(doc.GuardaComo(m_demo->dir() + "/combinado"));
        for (const QString &t : c.textos)
            EXPECT_TRUE(combinado.contains(t)) << c.plantilla << ": " << t.toStdString() << "\n"
                                               << combinado.toStdString();
        EXPECT_FALSE(combinado.contains("CliNomApe")) << c.plantilla;
    }
}

TRAMONTA_APP_TEST_SUITE(DemoEnUsoTest);

} // namespace
