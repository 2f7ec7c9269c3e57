#include "BaseEnIni.h"
#include "EstadoBarras.h"
#include "support/AppTest.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "upgrade/FormAppIndice.h"
#include "upgrade/RegeneraIndices.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>

namespace {

const char *kHijo = "TRAMONTA_INDICE_HIJO";

} // namespace

// Another workstation: connected to the data until its input closes.
TEST(OtroPuesto, DISABLED_Conectado)
{
    if (qEnvironmentVariableIsEmpty(kHijo))
        GTEST_SKIP();
    db::Location loc =
        qEnvironmentVariable("TRAMONTA_INDICE_PG").isEmpty()
            ? db::Location::sqlite(qEnvironmentVariable("TRAMONTA_INDICE_CARPETA"))
            : db::Location::postgres(qEnvironmentVariable("TRAMONTA_INDICE_PG"),
                                     qEnvironmentVariable("TRAMONTA_INDICE_ESQUEMA"));
    db::Database d(QStringLiteral("OTRO"));
    d.open(loc);
    QTextStream(stdout) << "listo" << Qt::endl;
    QTextStream in(stdin);
    while (!in.atEnd())
        in.readLine();
}

TEST(CatalogoIndices, EveryTableListedIsDeclaredOrNotKept)
{
    // Tables that other parts of the program have not brought in yet are the only ones the
    // regeneration passes over.
    QStringList sinDeclarar;
    for (const auto *lista :
         {&TRegeneraIndices::EntradasGenerales(), &TRegeneraIndices::EntradasEjercicio()})
        for (const auto &e : *lista)
            if (!db::Catalog::instance().find(QString::fromLatin1(e.tabla)))
                sinDeclarar << QString::fromLatin1(e.tabla);
    EXPECT_LE(sinDeclarar.size(), 3) << sinDeclarar.join(',').toStdString();
    EXPECT_EQ(TRegeneraIndices::EntradasGenerales().size(), 95u);
    EXPECT_EQ(TRegeneraIndices::EntradasEjercicio().size(), 9u);
}

class RegeneraIndicesTest : public test::AppTest
{
protected:
    db::Database &base() { return DApp->Base(); }
    QString flag(const char *clave)
    {
        return sys::IniFile(ArchivoConfiguracion())
            .readString(QStringLiteral("Configuracion"), QString::fromLatin1(clave));
    }
};

TEST_P(RegeneraIndicesTest, DroppedIndexesComeBackAndTheCounterRunsOverTheYears)
{
    ASSERT_TRUE(CreaEjercicio(base(), 2024, TipoPlanPorDefecto(2024), false, {}));
    base().dropIndex(QStringLiteral("Recibo"), QStringLiteral("PolizaEfecto"));
    base().exec(QStringLiteral("CREATE INDEX Recibo_Sobra ON Recibo (Vto)"));
    {
        db::Database anio(QStringLiteral("ANIO"));
        anio.open(UbicacionEjercicio(base().location(), 2024, false));
        anio.dropIndex(QStringLiteral("Asiento"), QStringLiteral("Cuenta"));
    }
    for (bool compactar : {false, true}) {
        TRegeneraIndices r(base());
        r.Compactar = compactar;
        int hechas = -1, total = -1, compactadas = 0;
        r.Contador = [&](int h, int t) {
            hechas = h;
            total = t;
        };
        r.Compactando = [&](bool si) { compactadas += si; };
        r.Ejecuta();
        EXPECT_EQ(hechas, 104);
        EXPECT_EQ(total, 104);
        EXPECT_EQ(compactadas > 0, compactar);
    }
    const QStringList recibo = base().indexNames(QStringLiteral("Recibo"));
    EXPECT_TRUE(recibo.contains(QStringLiteral("recibo_polizaefecto")));
    EXPECT_FALSE(recibo.contains(QStringLiteral("recibo_sobra")));
    // The number searches' indexes on the fold, which the catalog does not list, stay.
    EXPECT_TRUE(base()
                    .indexNames(QStringLiteral("Siniestr"))
                    .contains(QStringLiteral("siniestr_sinciabus")));
    // So do those on the end of the numbers the import's checks search.
    EXPECT_TRUE(recibo.contains(QStringLiteral("recibo_recciafin")));
    EXPECT_TRUE(
        base().indexNames(QStringLiteral("Poliza")).contains(QStringLiteral("poliza_polizafin")));
    db::Database anio(QStringLiteral("ANIO"));
    anio.open(UbicacionEjercicio(base().location(), 2024, false));
    EXPECT_TRUE(
        anio.indexNames(QStringLiteral("Asiento")).contains(QStringLiteral("asiento_cuenta")));
}

TEST_P(RegeneraIndicesTest, WindowMarksMaintenanceAndRefusesWhileAnotherWorkstationIsIn)
{
    const db::Location loc = base().location();
    ApuntaIniABase(ArchivoConfiguracion(), loc);
    QProcess otro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHijo), QStringLiteral("1"));
    env.insert(QStringLiteral("TRAMONTA_INDICE_CARPETA"), loc.folder);
    if (loc.dialect == db::Dialect::PostgreSQL) {
        env.insert(QStringLiteral("TRAMONTA_INDICE_PG"), loc.connection);
        env.insert(QStringLiteral("TRAMONTA_INDICE_ESQUEMA"), loc.schema);
    }
    otro.setProcessEnvironment(env);
    otro.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=OtroPuesto.DISABLED_Conectado"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(otro.waitForStarted());
    while (!otro.readAllStandardOutput().contains("listo"))
        ASSERT_TRUE(otro.waitForReadyRead(30000));

    base().dropIndex(QStringLiteral("Poliza"), QStringLiteral("Tomador"));
    {
        TFormAppIndice f;
        EXPECT_EQ(flag("Actual"), QStringLiteral("2"));
        f.BitBtnIndClick();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text,
                  QStringLiteral("Para realizar este proceso no debe haber ningún "
                                 "usuario utilizando la aplicación Tramonta"));
        EXPECT_FALSE(
            base().indexNames(QStringLiteral("Poliza")).contains(QStringLiteral("poliza_tomador")));
        EXPECT_EQ(flag("Actual"), QStringLiteral("2"));

        otro.closeWriteChannel();
        ASSERT_TRUE(otro.waitForFinished(30000));
        mensajes.clear();
        f.CheckBoxCom->setChecked(true);
        // As its callers do: the program's own session closed, the rebuild holds the data.
        base().close();
        f.BitBtnIndClick();
        base().open(loc);
        ASSERT_EQ(mensajes.size(), 2u);
        EXPECT_EQ(mensajes[0].text, QStringLiteral("¿Regenerar índices de ficheros?"));
        EXPECT_EQ(mensajes[1].text, QStringLiteral("Proceso completado."));
        EXPECT_EQ(f.LabelNumInd->text(), QStringLiteral("95/95"));
        // Last, the word searches' indexes: on PostgreSQL the tables' rebuild dropped them, and
        // they are made again with their progress.
        EXPECT_EQ(f.LabelInd->text(), loc.dialect == db::Dialect::PostgreSQL
                                          ? QStringLiteral("Índice de búsqueda por palabras de "
                                                           "Entidad")
                                          : QStringLiteral("ARCHIVEX / Clasificación"));
        EXPECT_EQ(flag("Iniciar"), QStringLiteral("1"));
    }
    EXPECT_EQ(flag("Actual"), QStringLiteral("0"));
    EXPECT_TRUE(
        base().indexNames(QStringLiteral("Poliza")).contains(QStringLiteral("poliza_tomador")));
}

// A run cut by a database error part of the way (a table missing from its database): the
// window shows how far it got.
TEST_P(RegeneraIndicesTest, ACutRunShowsTheSectionsEndedTheOneCutAndTheRestNotStarted)
{
    ASSERT_TRUE(CreaEjercicio(base(), 2024, TipoPlanPorDefecto(2024), false, {}));
    const db::Location loc = base().location();
    ApuntaIniABase(ArchivoConfiguracion(), loc);
    const QString terminada = QStringLiteral("terminada"), cortada = QStringLiteral("Interrumpido"),
                  sinEmpezar = QStringLiteral("sin empezar");
    struct Caso
    {
        const char *tabla;
        bool enEjercicio;    // in the year's books
        QStringList estados; // Generales, Pólizas, Recibos, Siniestros, Mediador, Contabilidad
    };
    const Caso casos[] = {
        // The first table of its section: nothing of it had ended.
        {"Recibo", false, {terminada, terminada, cortada, sinEmpezar, sinEmpezar, sinEmpezar}},
        // Part of its section had ended.
        {"SinPag", false, {terminada, terminada, terminada, cortada, sinEmpezar, sinEmpezar}},
        // The year's books, after the data's tables.
        {"Factura", true, {terminada, terminada, terminada, terminada, terminada, cortada}},
    };
    TFormAppIndice f;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        const QString tabla = QString::fromLatin1(c.tabla);
        auto renombra = [&](const QString &de, const QString &a) {
            db::Database anio(QStringLiteral("ANIO"));
            if (c.enEjercicio)
                anio.open(UbicacionEjercicio(loc, 2024, false));
            (c.enEjercicio ? anio : base())
                .exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(de, a));
        };
        renombra(tabla, tabla + QStringLiteral("Aparte"));
        // As its callers do: the program's own session closed, the rebuild holds the data.
        base().close();
        mensajes.clear();
        f.BitBtnInd->click();
        base().open(loc);
        renombra(tabla + QStringLiteral("Aparte"), tabla);
        ASSERT_EQ(mensajes.size(), 2u);
        EXPECT_EQ(mensajes[0].text, QStringLiteral("¿Regenerar índices de ficheros?"));
        EXPECT_EQ(f.LabelInd->text(), QStringLiteral("Proceso interrumpido."));
        EXPECT_EQ(EstadoBarras(f), c.estados.join(" | ").toStdString());
    }
    // The next run goes to its end: every section reads as ended.
    base().close();
    mensajes.clear();
    f.BitBtnInd->click();
    base().open(loc);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, QStringLiteral("Proceso completado."));
    EXPECT_EQ(EstadoBarras(f), QStringList(6, terminada).join(" | ").toStdString());
}

TRAMONTA_APP_TEST_SUITE(RegeneraIndicesTest);
