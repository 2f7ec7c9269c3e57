// The demo installation: its made-up portfolio, made through the business routines, keeps
// balanced books that the accounting check finds nothing to correct in, and every main list
// window of the program shows rows of it.

#include "core/CarteraDemo.h"
#include "accounting/books/ComprobacionContable.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/FormInicio.h"
#include "core/NuevaInstalacion.h"
#include "core/Nif.h"
#include "core/Permisos.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/VentanasTest.h"
#include "platform/ui/DatasetModel.h"
#include "ui/FormVenLista.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    EXPECT_TRUE(NifValido(base()
                              .scalar("SELECT CIf FROM Empresa WHERE Codigo = Ejercicio")
                              .toString()));
    EXPECT_GE(cuenta("SELECT Count(*) FROM Compania"), 3);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Ramo"), 4);
    EXPECT_GE(cuenta("SELECT Count(*) FROM RamPri"), 4);
    EXPECT_GE(cuenta("SELECT Count(*) FROM RamCom"), 4);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Subagent"), 3);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Cliente"), 12);
    EXPECT_GE(cuenta("SELECT Count(*) FROM CliMan"), 12);
    EXPECT_GE(cuenta("SELECT Count(*) FROM Patrimo"), 12);
    // Every client's NIF and mandate account are valid.
    for (const auto &f : base().select("SELECT c.Nif, m.NumeroCuenta FROM Cliente c JOIN CliMan m "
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
    EXPECT_EQ(base().scalar("SELECT Sit FROM RecBan WHERE Codigo = :c", {{":c", s_resumen.remesa}})
                  .toString(),
              "T");
    EXPECT_EQ(base().scalar("SELECT Sit FROM CiaLiq WHERE Codigo = :c",
                            {{":c", s_resumen.liquidacion}})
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
        EXPECT_GE(libros.scalar("SELECT Count(*) FROM Asi WHERE TD = :t", {{":t", QString(td)}})
                      .toInt(),
                  1)
            << td;
    for (const auto &f :
         libros
             .select("SELECT a.TD, a.ND, a.Titulo, SUM(l.D), SUM(l.H) FROM Asi a JOIN Asiento l "
                     "ON l.Asiento = a.Codigo GROUP BY a.Codigo, a.TD, a.ND, a.Titulo")
             .rows)
        EXPECT_EQ(Money::fromDouble(f.value(3).toDouble()), Money::fromDouble(f.value(4).toDouble()))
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
    const char *const acciones[] = {"ActionCompania",    "ActionProducto",        "ActionAgente",
                                    "ActionCliente",     "ActionClienteMandato",  "ActionPatrimonioLista",
                                    "ActionPolizaLista", "ActionReciboLista",     "ActionSiniestroLista"};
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

} // namespace
