// The batch-window base on a small window of its own over the correspondence headers: the
// search by each order's type, the list read in the chosen order, the moving buttons and the
// prompt before them, Enter on a header date, and the close prompt (of the window and of its
// modal frame) saving a new header numbered as "&Arch." does.

#include "ui/FormLote.h"

#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/Modal.h"
#include "support/AppTest.h"
#include "ui/ListaCabeceras.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class LotePrueba : public TFormLote
{
public:
    LotePrueba()
        : TFormLote(QStringLiteral("FormLotePrueba"), QStringLiteral("Lotes"),
                    QStringLiteral("Correspo"))
    {
        ConstruyeBusqueda(QStringLiteral("&Buscar"),
                          {{QStringLiteral("Nº"), QStringLiteral("Codigo")},
                           {QStringLiteral("Fecha"), QStringLiteral("Fecha;Codigo")},
                           {QStringLiteral("Título"), QStringLiteral("Titulo")}});
        auto *ficha = new QWidget;
        auto *v = new QVBoxLayout(ficha);
        EditFecha = new ui::DBDateEdit(dsMas, QStringLiteral("Fecha"));
        v->addWidget(EditFecha);
        Paginas->addTab(ficha, QStringLiteral("&Ficha"));
        Lista = ConstruyeLista(QStringLiteral("Nº"));
        Paginas->addTab(Lista, QStringLiteral("&Lista"));
        ConstruyeBotones();
        BArchivar =
            Boton(QStringLiteral("&Arch."), QStringLiteral("Archivar"), [this] { Guardar(); });
        ConstruyeNavegacion(8);
        FechaConEnter(EditFecha);
        Mas->OnNewRecord = [](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
            ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate(2025, 1, 1));
        };
        Mas->Open();
    }
    bool Guardar() override
    {
        if (!Mas->Editing())
            return true;
        emit dsMas->updateRecord();
        GuardaConCodigo(*Mas, QStringLiteral("Correspo"), QStringLiteral("Codigo"),
                        [&] { Mas->Post(); });
        return true;
    }
    bool Posiciona(int codigo) override { return Mas->Locate(QStringLiteral("Codigo"), codigo); }
    QPushButton *boton(const char *texto) const
    {
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->text() == QString::fromUtf8(texto))
                return b;
        return nullptr;
    }
    QString titulo() const { return Mas->FieldByName(QStringLiteral("Titulo")).AsString(); }
    QStringList titulosLista() const
    {
        QStringList t;
        for (int i = 0; i < Lista->model()->rowCount(); ++i)
            t << Lista->model()->index(i, 2).data().toString();
        return t;
    }

    ui::DBDateEdit *EditFecha = nullptr;
    TListaCabeceras *Lista = nullptr;
    int navegados = 0;

protected:
    void despuesDeNavegar() override { ++navegados; }
};

class FormLoteTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Codes, dates and titles in three different orders.
        for (const auto &[c, d, t] :
             {std::tuple{1, QDate(2025, 3, 9), "Carta"}, std::tuple{5, QDate(2025, 1, 2), "Aviso"},
              std::tuple{9, QDate(2025, 2, 4), "Boletín"}})
            DApp->Base().exec(
                "INSERT INTO Correspo (Codigo, Fecha, Titulo, Sit) VALUES (:c, :f, :t, 'P')",
                {{"c", c}, {"f", d}, {"t", QString::fromUtf8(t)}});
    }
    void teclea(LotePrueba &w, const QString &texto)
    {
        w.EditBusca->setText(texto);
        emit w.EditBusca->textEdited(texto);
    }
};

// Each order searches by its first field's type and lists the headers in its order (Codigo
// last); a text that is not of that type stays where it is.
TEST_P(FormLoteTest, BuscaPorElTipoDeCadaOrden)
{
    LotePrueba w;
    EXPECT_EQ(w.titulosLista(), QStringList({"Carta", "Aviso", QString::fromUtf8("Boletín")}));
    teclea(w, "6");
    EXPECT_EQ(w.titulo(), QString::fromUtf8("Boletín"));
    teclea(w, "x");
    EXPECT_EQ(w.titulo(), QString::fromUtf8("Boletín"));

    w.ComboBusca->setCurrentIndex(1);
    EXPECT_TRUE(w.EditBusca->text().isEmpty());
    EXPECT_EQ(w.titulosLista(), QStringList({"Aviso", QString::fromUtf8("Boletín"), "Carta"}));
    teclea(w, "01/03/2025");
    EXPECT_EQ(w.titulo(), "Carta");
    teclea(w, "40/03");
    EXPECT_EQ(w.titulo(), "Carta");

    w.ComboBusca->setCurrentIndex(2);
    EXPECT_EQ(w.titulosLista(), QStringList({"Aviso", QString::fromUtf8("Boletín"), "Carta"}));
    teclea(w, "B");
    EXPECT_EQ(w.titulo(), QString::fromUtf8("Boletín"));
    EXPECT_EQ(w.navegados, 5); // each typed search, found or not

    // Picking a row of the list stands on that header; Enter shows its card.
    w.Paginas->setCurrentIndex(1);
    w.Lista->setCurrentIndex(w.Lista->model()->index(2, 0));
    EXPECT_EQ(w.titulo(), "Carta");
    QTest::keyClick(w.Lista, Qt::Key_Return);
    EXPECT_EQ(w.Paginas->currentIndex(), 0);
}

// The moving buttons ask first: Cancel keeps the edit where it is, No drops it and moves.
// Entering the search bar asks the same.
TEST_P(FormLoteTest, MoverYBuscarPreguntanAntes)
{
    LotePrueba w;
    w.boton(">|")->click();
    EXPECT_EQ(w.titulo(), QString::fromUtf8("Boletín"));
    w.Mas->Edit();
    w.Mas->FieldByName("Titulo").SetAsString("Cambiado");
    respuestas = {ui::Cancel};
    w.boton("|<")->click();
    EXPECT_TRUE(w.Mas->Editing());
    EXPECT_EQ(w.titulo(), "Cambiado");
    respuestas = {ui::Cancel};
    mensajes.clear();
    QFocusEvent foco(QEvent::FocusIn);
    QApplication::sendEvent(w.EditBusca, &foco);
    EXPECT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(w.Mas->Editing());
    respuestas = {ui::No};
    w.boton("|<")->click();
    EXPECT_FALSE(w.Mas->Editing());
    EXPECT_EQ(w.titulo(), "Carta");
    EXPECT_EQ(LeeTexto("Correspo", "Codigo", 9, "Titulo"), QString::fromUtf8("Boletín"));
    w.boton("<")->click(); // already first: nothing moves, the window still hears of it
    EXPECT_EQ(w.titulo(), "Carta");
    EXPECT_EQ(w.navegados, 3);
}

// Enter on a header date picks it from the calendar and puts the header into editing; a
// read-only date does not open it.
TEST_P(FormLoteTest, EnterEnLaFechaAbreElCalendario)
{
    LotePrueba w;
    int abiertos = 0;
    ui::setModalHook([&](QDialog &d) {
        ++abiertos;
        if (auto *c = qobject_cast<TFormCalendarioFecha *>(&d)) {
            c->Fecha = QDate(2025, 7, 15);
            c->accept();
        }
    });
    QTest::keyClick(w.EditFecha->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(abiertos, 1);
    EXPECT_TRUE(w.Mas->Editing());
    EXPECT_EQ(w.Mas->FieldByName("Fecha").AsDate(), QDate(2025, 7, 15));
    w.Mas->Cancel();
    w.EditFecha->setFieldReadOnly(true);
    QTest::keyClick(w.EditFecha->lineEdit(), Qt::Key_Enter);
    ui::setModalHook(nullptr);
    EXPECT_EQ(abiertos, 1);
    EXPECT_FALSE(w.Mas->Editing());
}

// Closing asks: Cancel keeps the window and the new header; Yes saves it numbered as "&Arch."
// does, the next one too (both were posted as number 0). The modal frame asks the same.
TEST_P(FormLoteTest, CerrarGuardaLaCabeceraNuevaNumerada)
{
    auto *w = new LotePrueba;
    QPointer<LotePrueba> vivo = w;
    w->show();
    w->Mas->Insert();
    w->Mas->FieldByName("Titulo").SetAsString("Nueva");
    respuestas = {ui::Cancel};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->Mas->State(), db::DatasetState::Insert);
    respuestas = {ui::Yes};
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vivo);
    EXPECT_EQ(LeeTexto("Correspo", "Codigo", 10, "Titulo"), "Nueva");

    auto *f = new LotePrueba;
    TDialogoLote d(f, QSize(600, 400));
    f->Mas->Insert();
    f->Mas->FieldByName("Titulo").SetAsString("Otra");
    bool cerrado = false;
    ui::setModalHook([&](QDialog &dlg) {
        respuestas = {ui::Cancel};
        dlg.reject();
        EXPECT_TRUE(dlg.isVisible());
        respuestas = {ui::Yes};
        f->BCerrar->click();
        cerrado = !dlg.isVisible();
    });
    EXPECT_EQ(ui::EjecutaModal(d), QDialog::Accepted);
    ui::setModalHook(nullptr);
    EXPECT_TRUE(cerrado);
    EXPECT_EQ(LeeTexto("Correspo", "Codigo", 11, "Titulo"), "Otra");
}

TRAMONTA_APP_TEST_SUITE(FormLoteTest);

} // namespace
