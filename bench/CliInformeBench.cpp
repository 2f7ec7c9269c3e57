// The client report over 200,000 clients and 400,000 policies with every join filled (towns,
// provinces, countries, professions, sub-agents, languages): the window's analysis with a
// policy criterion and the live-policy count filter, beside the raw query of the same
// statement read column by column and the same count filter done by hand in the same run,
// printed as a ratio. SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a
// connection text. The window runs offscreen.

#include "AppBench.h"
#include "ListaBusquedaBench.h"
#include "clients/FormVenCliInforme.h"
#include "core/DApp.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "ui/FormInformeCriterios.h"
#include "ui/FrameComboBoxVer.h"
#include "ui/FrameStringGridVer.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void llena(db::Database &b, int clientes)
{
    const db::Dialect d = b.dialect();
    const int polizas = clientes * 2;
    // A new installation brings some reference rows of its own.
    for (const char *t : {"Poblacio", "Provinci", "tblPais", "tblIdioma", "Profesio", "Subagent"})
        b.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    b.exec(bench::insertaSerie(
        d, "INSERT INTO Poblacio (Codigo, Poblacion) SELECT i, 'Población ' || CAST(i AS TEXT) ",
        500));
    b.exec(bench::insertaSerie(
        d, "INSERT INTO Provinci (Codigo, Provincia) SELECT i, 'Provincia ' || CAST(i AS TEXT) ",
        52));
    b.exec(bench::insertaSerie(
        d, "INSERT INTO tblPais (IDPais, Pais) SELECT i, 'País ' || CAST(i AS TEXT) ", 20));
    b.exec(bench::insertaSerie(
        d, "INSERT INTO tblIdioma (IDIdioma, Idioma) SELECT i, 'Idioma ' || CAST(i AS TEXT) ", 5));
    b.exec(bench::insertaSerie(
        d, "INSERT INTO Profesio (Codigo, Profesion) SELECT i, 'Profesión ' || CAST(i AS TEXT) ",
        80));
    b.exec(bench::insertaSerie(
        d, "INSERT INTO Subagent (Codigo, Subagente) SELECT i, 'Sub ' || CAST(i AS TEXT) ", 40));
    b.exec(bench::insertaSerie(
        d,
        "INSERT INTO Cliente (Codigo, Cliente, Nif, Sexo, Estado, Postal, Telefono1, Poblacion, "
        "Provincia, IDPais, PobCorreo, PrvCorreo, IDCorreoPais, Profesion, Agente, "
        "IDNacionalidad, IDIdioma, IDTipo, PerFisJur, Felicitacion, Publicidad) SELECT i, "
        "'Cliente ' || CAST(i AS TEXT), CAST(10000000 + i AS TEXT) || 'Z', CASE WHEN i % 2 = 0 "
        "THEN 'H' ELSE 'M' END, 'C', '28001', '91' || CAST(1000000 + i AS TEXT), 1 + i % 500, "
        "1 + i % 52, 1 + i % 20, 1 + i % 500, 1 + i % 52, 1 + i % 20, 1 + i % 80, 1 + i % 40, "
        "1 + i % 20, 1 + i % 5, 17, 1, i % 2, 1 ",
        clientes));
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Poliza (Codigo, Poliza, Tomador, Compania, Ramo, "
                               "Sit) SELECT i, 'P-' || CAST(i AS TEXT), 1 + (i * 7) % " +
                                   QString::number(clientes) +
                                   ", 1, 1, CASE WHEN i % 5 = 0 THEN 'A' ELSE 'V' END ",
                               polizas));
    if (d == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE"));
}

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int clientes)
{
    bench::AppBench base(datos, privado, dir);
    TDApp &app = base.app;
    QElapsedTimer carga;
    carga.start();
    llena(app.Base(), clientes);
    std::printf("%s: %d clients written in %.1f s\n", nombre, clientes, carga.elapsed() / 1000.0);
    std::fflush(stdout);

    int filasVentana = 0;
    QString sentencia;
    db::Params valores;
    double pico = 0;
    // Men with two or more live policies.
    const auto criterios = [](TFormVenCliInforme &w) {
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.FrameSexo->ComboBoxMas->setCurrentIndex(1);
        w.FrameClientes->ComboBoxMas->setCurrentIndex(2);
        w.FrameNumPolizas->ComboBoxMas->setCurrentIndex(2);
        w.FrameSoloOMas->ComboBoxMas->setCurrentIndex(1);
    };
    const double ventana = bench::mejorMs(3, &pico, [&] {
        TFormVenCliInforme w;
        criterios(w);
        if (!w.Analizar())
            bench::falla("no rows");
        filasVentana = w.FrameStringGridVer->StringGridMas->item(0, 1)->text().toInt();
        sentencia = w.Sentencia();
        valores = {{QStringLiteral(":c0"), QStringLiteral("H")}, {QStringLiteral(":c1"), 2}};
    });
    {
        // With TRAMONTA_BENCH_PLANES on PostgreSQL: the plans of what the analysis sends.
        bench::Sentencias enviadas(app.Base());
        TFormVenCliInforme w;
        criterios(w);
        w.Analizar();
        enviadas.planes(nombre, "the analysis");
    }
    // The raw side reads the window's own statement whole (its live-policy count is one of
    // its conditions), with the same values.
    int filasCrudas = 0;
    const double crudo = bench::mejorMs(3, [&] {
        QSqlQuery q(app.Base().connection());
        q.setForwardOnly(true);
        if (!q.prepare(sentencia))
            bench::falla(qPrintable(q.lastError().text()));
        for (const auto &p : valores)
            q.bindValue(p.first, p.second);
        if (!q.exec())
            bench::falla(qPrintable(q.lastError().text()));
        const int columnas = q.record().count();
        filasCrudas = 0;
        while (q.next()) {
            for (int col = 0; col < columnas; ++col) {
                const QVariant v = q.value(col);
                Q_UNUSED(v);
            }
            ++filasCrudas;
        }
    });
    std::printf("%s: analysis of %d clients %.0f ms, raw query of %d rows %.0f ms, ratio %.2fx; "
                "window peak memory %.0f MB\n",
                nombre, filasVentana, ventana, filasCrudas, crudo, ventana / crudo, pico);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    const int n = bench::filas(200000);
    QTemporaryDir dir;
    bench::enCadaBase(
        dir.path(), [n](const char *nombre, const db::Location &datos, const db::Location &privado,
                        const QString &carpeta) { ejecuta(nombre, datos, privado, carpeta, n); });
    return 0;
}
