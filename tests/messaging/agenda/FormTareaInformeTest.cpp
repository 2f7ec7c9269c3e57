// The task report: its criteria, the users that must exist, the search that finds nothing,
// ordering by a column, the CSV export and the listing.

#include "FixtureAgenda.h"

#include "messaging/agenda/FormTareaInforme.h"
#include "messaging/agenda/QRTarea.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Action.h"
#include "ui/FrameComboBoxVer.h"
#include "ui/FrameMultiSelVer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The five tasks seeded here are the data for both tests, so the expected id lists depend on their
// dates, users, statuses and links together. Changing one task can shift several expectations.
class FormTareaInformeTest : public test::AgendaFixture
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before any task is inserted.
        test::AgendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Start dates deliberately run against the ids: task 2 starts at t, task 3 a day later and
        // task 1 two days later. A listing by start therefore gives 2, 3, 1, which cannot be
        // mistaken for id order.
        const QDateTime t(QDate(2026, 3, 2), QTime(9, 0));
        tarea({.id = 1, .texto = "Dice \"hola\"; y se va", .inicio = t.addDays(2), .cliente = 7});
        tarea({.id = 2, .texto = "Póliza", .inicio = t, .estado = "G", .enlace = 1, .codigo = 3});
        tarea({.id = 3,
               .texto = "Recibo",
               .inicio = t.addDays(1),
               .propietario = 2,
               .asignado = 2,
               .estado = "T",
               .enlace = 2,
               .codigo = 4});
        // Tasks 4 and 5 each have one good user and one missing user, number 9, so the assignee
        // and the owner are tested separately.
        tarea({.id = 4, .texto = "Sin asignado", .inicio = t, .asignado = 9});
        tarea({.id = 5, .texto = "Sin creador", .inicio = t, .propietario = 9});
    }
    // Applies the criteria currently set in the form and collects the ids in dataset order. A
    // search that fails gives an empty list without touching the dataset, which is closed by then.
    QList<int> encontradas(TFormTareaInforme &f)
    {
        QList<int> l;
        if (!f.AplicarFiltro())
            return l;
        for (f.qTarea->First(); !f.qTarea->Eof(); f.qTarea->Next())
            l << f.qTarea->FieldByName("IDTarea").AsInteger();
        // Back to the first row, because callers go on to check fields and actions that follow the
        // current task.
        f.qTarea->First();
        return l;
    }
};

TEST_P(FormTareaInformeTest, CriteriosYUsuariosQueFaltan)
{
    TFormTareaInforme f;
    EXPECT_FALSE(f.ActionAbrir->isEnabled());
    // Ordered by start; tasks whose users are gone never show.
    EXPECT_EQ(encontradas(f), (QList<int>{2, 3, 1}));
    EXPECT_TRUE(f.ActionAbrir->isEnabled());
    // The current row is task 2, with status "G" and link type 1. The link's name also becomes the
    // caption of the related-item action.
    EXPECT_EQ(f.qTarea->FieldByName("EstadoNombre").AsString(), QStringLiteral("Gestionándose"));
    EXPECT_EQ(f.qTarea->FieldByName("EnlaceNombre").AsString(), QStringLiteral("Póliza"));
    EXPECT_EQ(f.ActionRelacionado->text(), QStringLiteral("&Póliza"));
    EXPECT_FALSE(f.ActionCliente->isVisible());

    struct Caso
    {
        int estado, enlace;
        const char *cliente;
        QList<int> ids;
    };
    // Combo index 0 leaves a criterion open. The pair 1, 1 finds nothing because status 1 keeps
    // only task 1 while link 1 keeps only task 2.
    for (const Caso &c : {Caso{1, 0, "", {1}}, Caso{2, 0, "", {3}}, Caso{0, 2, "", {3}},
                          Caso{1, 1, "", {}}, Caso{0, 0, "7", {1}}}) {
        // The trace number identifies the failing case: status 1 with link 1 shows as 11, and link
        // 2 alone as 2.
        SCOPED_TRACE(c.estado * 10 + c.enlace);
        f.QuitarFiltro();
        f.FrameEstado->ComboBoxMas->setCurrentIndex(c.estado);
        f.FrameEnlace->ComboBoxMas->setCurrentIndex(c.enlace);
        if (*c.cliente) {
            f.FrameCliente->EditMas->setText(QString::fromLatin1(c.cliente));
            f.FrameCliente->Busca();
        }
        // Emptied before each search so that ultimo() cannot be satisfied by a message from an
        // earlier one.
        mensajes.clear();
        EXPECT_EQ(encontradas(f), c.ids);
        if (c.ids.isEmpty()) {
            // The policy task is in hand ("G"): only "(Todos)" finds it.
            EXPECT_EQ(
                ultimo(),
                QStringLiteral("No se han encontrado tareas para los argumentos especificados."));
            EXPECT_FALSE(f.qTarea->Active());
            EXPECT_FALSE(f.ActionImprimir->isEnabled());
        }
    }
    EXPECT_TRUE(f.ActionCliente->isVisible()) << "the last one has a client";
}

TEST_P(FormTareaInformeTest, OrdenExportacionYListado)
{
    TFormTareaInforme f;
    ASSERT_EQ(encontradas(f), (QList<int>{2, 3, 1}));
    f.Ordena("UsuarioAsignado");
    QList<int> orden;
    for (f.qTarea->First(); !f.qTarea->Eof(); f.qTarea->Next())
        orden << f.qTarea->FieldByName("IDTarea").AsInteger();
    // Task 1 comes before task 2 although it starts two days later, so the start order no longer
    // decides between rows with the same assignee.
    EXPECT_EQ(orden, (QList<int>{1, 2, 3})) << "ANA, ANA, LUIS";

    QTemporaryDir dir;
    const QString csv = dir.filePath("tareas.csv");
    // Supplies the path in place of asking the user. The lambda holds csv by reference, so csv
    // must outlive the export.
    f.PideArchivo = [&](QWidget *) { return csv; };
    f.Exportar();
    QFile fichero(csv);
    ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(fichero.readAll());
    // The text contains both the separator and quotes, so the field has to be quoted and its inner
    // quotes doubled.
    EXPECT_TRUE(texto.contains("\"Dice \"\"hola\"\"; y se va\"")) << texto.toStdString();
    EXPECT_EQ(texto.count('\n'), 4) << "the titles and three tasks";

    // The rows read from the form's dataset and the report keeps to those rows, so form, rows and
    // report must all stay alive until printing ends.
    report::DatasetRows filas(*f.qTarea);
    TQRTareaInformeListado r(&filas);
    r.prepare();
    const QString pdf = dir.filePath("tareas.pdf");
    report::ReportPrinter p(r.prepared(), -1);
    p.setOutputFile(pdf);
    p.print();
    const QString listado = test::textoPdf(pdf);
    // Takes in the title, column headings and task values. "Terminada" is the name for status "T",
    // so codes must reach the page translated.
    for (const char *t : {"Listado tareas", "Nº tarea", "Asignado", "Relacionada", "LUIS",
                          "García López, Ana", "Terminada", "Recibo"})
        EXPECT_TRUE(listado.contains(QString::fromUtf8(t))) << t << "\n" << listado.toStdString();
}

TRAMONTA_APP_TEST_SUITE(FormTareaInformeTest);

} // namespace
