// Entry point of every test program: a QApplication (offscreen in tests) so that
// widgets and Qt SQL work, then GoogleTest.
#include "core/Configuracion.h"
#include "core/Cripta.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ProgramStyle.h"
#include "support/CarpetaPrograma.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The program's settings live in globals that fixtures and the code under test set. The
// cases of a program share one process (or a few shards), so each case finds them as the
// first found them.
struct Globales
{
    QString DirPrograma, DirDatos, DirDocumentos, DirRegCom, DirArchivex, DirPrivado;
    QString TituloAplicacion, VersionAplicacion, DescripcionAplicacion, VersionBD,
        TextoVersionPrograma;
    int DebugLog, NumeroRegistroMax, CodigoMediador;
    float Iva, Ips;
    QString CuentaCompra, CuentaVenta, CuentaTesCaj, CuentaTesBan;
    double GPolN, GRecN, GSinN;
    QChar SeparadorDecimalConfigurado;
    QString NombreTitular, NombreComercial, NifMediador;
    TDatosMembrete DatosMembrete;
    TConfigCorreo ConfigCorreo;
    int UsuarioActual;
    QString NombreUsuario, NomUsuario, ApellidosUsuario, MovilUsuario, PuestoUsuario,
        DepartamentoUsuario;
    bool MonedaPesetas, ActualizarAlSalir;
    sys::RegionalFormats formatos;
    TParametrosCripta cripta;
};

#define TRAMONTA_GLOBALES(X)                                                                       \
    X(DirPrograma)                                                                                 \
    X(DirDatos) X(DirDocumentos) X(DirRegCom) X(DirArchivex) X(DirPrivado) X(TituloAplicacion)     \
        X(VersionAplicacion) X(DescripcionAplicacion) X(VersionBD) X(TextoVersionPrograma)         \
            X(DebugLog) X(NumeroRegistroMax) X(CodigoMediador) X(Iva) X(Ips) X(CuentaCompra)       \
                X(CuentaVenta) X(CuentaTesCaj) X(CuentaTesBan) X(GPolN) X(GRecN) X(GSinN)          \
                    X(SeparadorDecimalConfigurado) X(NombreTitular) X(NombreComercial)             \
                        X(NifMediador) X(DatosMembrete) X(ConfigCorreo) X(UsuarioActual)           \
                            X(NombreUsuario) X(NomUsuario) X(ApellidosUsuario) X(MovilUsuario)     \
                                X(PuestoUsuario) X(DepartamentoUsuario) X(MonedaPesetas)           \
                                    X(ActualizarAlSalir)

class RestauraGlobales : public ::testing::EmptyTestEventListener
{
    std::optional<Globales> m_guardadas;

    void OnTestStart(const ::testing::TestInfo &) override
    {
        Globales g;
#define GUARDA(n) g.n = ::n;
        TRAMONTA_GLOBALES(GUARDA)
#undef GUARDA
        g.formatos = sys::formats();
        g.cripta = ParametrosCripta();
        m_guardadas = std::move(g);
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (!m_guardadas)
            return;
        const Globales &g = *m_guardadas;
#define RESTAURA(n) ::n = g.n;
        TRAMONTA_GLOBALES(RESTAURA)
#undef RESTAURA
        sys::formats() = g.formatos;
        EstableceParametrosCripta(g.cripta);
        // A case's answers to message boxes and dialogs end with it (they may point into it).
        ui::setAnswerHook(nullptr);
        ui::setModalHook(nullptr);
        m_guardadas.reset();
    }
};

// CTest runs a program in shards through GoogleTest's environment variables. GoogleTest has
// chosen this shard's cases before the program starts: the variables go then, so that a
// case that starts this program again to play a second workstation runs what it names.
class OlvidaFragmento : public ::testing::EmptyTestEventListener
{
    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Before anything makes a temporary folder; the last to go.
    test::CarpetaPrograma carpeta(QString::fromLocal8Bit(argv[0]));
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The windows under test paint as the program's do.
    ui::setProgramStyle();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestauraGlobales);
    ::testing::UnitTest::GetInstance()->listeners().Append(new OlvidaFragmento);
    return RUN_ALL_TESTS();
}
