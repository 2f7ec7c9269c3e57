// The journal and trial-balance windows over a small year computed by hand.
#include "accounting/books/FiltrosContables.h"
#include "accounting/books/FormDiario.h"
#include "accounting/books/FormSumaSaldo.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "platform/db/Query.h"
#include "support/ContabilidadFixture.h"
#include "support/QtPrint.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LibrosTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Opening, two sales, their collection, regularisation (5) and closing (6).
        Entrada(1, 1, Fecha(1, 1), {{"5720000001", 1000, 0}, {"1000000001", 0, 1000}});
        Entrada(2, 2, Fecha(2, 15),
                {{"4300000001", 121, 0}, {"7000000001", 0, 100}, {"4770000001", 0, 21}});
        Entrada(3, 3, Fecha(3, 10),
                {{"4300000002", 60.5, 0}, {"7000000001", 0, 50}, {"4770000001", 0, 10.5}});
        Entrada(4, 4, Fecha(3, 20),
                {{"5720000001", 181.5, 0}, {"4300000001", 0, 121}, {"4300000002", 0, 60.5}});
        Entrada(5, 5, Fecha(12, 31), {{"7000000001", 150, 0}, {"1290000000", 0, 150}});
        Entrada(6, 6, Fecha(12, 31),
                {{"1000000001", 1000, 0},
                 {"1290000000", 150, 0},
                 {"4770000001", 31.5, 0},
                 {"5720000001", 0, 1181.5}});
        app().Base().exec(QStringLiteral("UPDATE Empresa SET AR = 5, AC = 6 WHERE Codigo = :c"),
                          {{":c", kAnio}});
        EjercicioAbierto.AR = 5;
        EjercicioAbierto.AC = 6;
        for (const char *c : {"5720000001", "1000000001", "4300000001", "4300000002", "7000000001",
                              "4770000001", "1290000000"})
            if (!ExisteCuenta(QString::fromLatin1(c)))
                dbemp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES "
                                            "(:c, :t, 1)"),
                             {{":c", QString::fromLatin1(c)},
                              {":t", QStringLiteral("Cuenta ") + QString::fromLatin1(c)}});
    }

    struct L
    {
        const char *cuenta;
        double d, h;
    };
    void Entrada(int codigo, int numero, const QDate &fecha, std::initializer_list<L> lineas)
    {
        dbemp().exec(QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) "
                                    "VALUES (:c, :n, 'N', :f, 'Prueba')"),
                     {{":c", codigo}, {":n", numero}, {":f", fecha}});
        for (const L &l : lineas)
            dbemp().exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, "
                                        "H) VALUES (:a, :f, :c, 'Concepto', :d, :h)"),
                         {{":a", codigo},
                          {":f", fecha},
                          {":c", QString::fromLatin1(l.cuenta)},
                          {":d", l.d},
                          {":h", l.h}});
    }

    // The query's column as texts, in its order.
    static QStringList Columna(db::Query &q, const QString &campo)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(campo).AsString();
        q.First();
        return r;
    }
    QString Pdf(report::Report &r, const QString &nombre)
    {
        r.prepare();
        const QString ruta = QDir::temp().filePath(nombre);
        r.prepared()->writePdf(ruta);
        return ruta;
    }
};

TEST_P(LibrosTest, DiarioPorRangos)
{
    TFormDiario w;
    struct Caso
    {
        const char *asiD, *asiA, *fecD, *fecA, *ctaD, *ctaA;
        int orden;
        int lineas;
        double d, h;
    };
    const Caso casos[] = {
        // The whole year: every entry balances.
        {"", "", "", "", "", "", 0, 17, 2694.5, 2694.5},
        // Only "A" of the entry numbers: entries 1 to 3.
        {"", "3", "", "", "", "", 0, 8, 1181.5, 1181.5},
        // March.
        {"", "", "01/03", "31/03", "", "", 1, 6, 242, 242},
        // The customers' sub-accounts.
        {"", "", "", "", "4300000001", "4300000002", 2, 4, 181.5, 181.5},
        // Entries 2 to 4 of February and March on sales only.
        {"2", "4", "01/02", "31/03", "7000000001", "7000000001", 3, 2, 0, 150},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lineas);
        TFormDiaSeleccion sel;
        sel.FrameCmpFilAsiento->EditD->setText(QString::fromLatin1(c.asiD));
        sel.FrameCmpFilAsiento->EditA->setText(QString::fromLatin1(c.asiA));
        sel.FrameFilFecConta->MaskEditD->setText(QString::fromLatin1(c.fecD));
        sel.FrameFilFecConta->MaskEditA->setText(QString::fromLatin1(c.fecA));
        sel.FrameCmpFilCta->EditD->setText(QString::fromLatin1(c.ctaD));
        sel.FrameCmpFilCta->EditA->setText(QString::fromLatin1(c.ctaA));
        sel.ComboBoxOrd->setCurrentIndex(c.orden);
        ASSERT_TRUE(sel.FrameCmpFilAsiento->Valida() && sel.FrameFilFecConta->Valida() &&
                    sel.FrameCmpFilCta->Valida());
        ASSERT_TRUE(w.Consulta(sel));
        EXPECT_EQ(w.Con().RecordCount(), c.lineas);
        EXPECT_EQ(w.TotalD, Euros(c.d));
        EXPECT_EQ(w.TotalH, Euros(c.h));
        EXPECT_TRUE(w.BitBtnEnviar->isEnabled());
    }
    EXPECT_EQ(w.LabelS->text(), FormateaImporte(Euros(-150)));

    // By entry: within an entry the debit lines come first.
    TFormDiaSeleccion sel;
    sel.FrameCmpFilAsiento->EditD->setText(QStringLiteral("2"));
    sel.FrameCmpFilAsiento->EditA->setText(QStringLiteral("2"));
    ASSERT_TRUE(w.Consulta(sel));
    EXPECT_EQ(Columna(w.Con(), QStringLiteral("Cuenta")),
              (QStringList{"4300000001", "4770000001", "7000000001"}));
    EXPECT_FALSE(w.BitBtnFactura->isEnabled()); // a normal entry has no invoice

    // Nothing found: the message, the query closed and its buttons off.
    sel.FrameCmpFilAsiento->EditD->setText(QStringLiteral("50"));
    sel.FrameCmpFilAsiento->EditA->setText(QStringLiteral("60"));
    EXPECT_FALSE(w.Consulta(sel));
    EXPECT_EQ(Textos().last(), QStringLiteral("No se han encontrado Asientos"));
    EXPECT_FALSE(w.Con().Active());
    EXPECT_FALSE(w.BitBtnEnviar->isEnabled());
    EXPECT_FALSE(w.BitBtnActualizar->isEnabled());
}

// "A" of the accounts left empty on purpose runs the journal from "De" to the last account.
// Entering an empty "A" proposes the account of "De"; the focus coming back to it from the
// sub-account list (Intro, closed with no choice) is no entering, and brings no proposal.
TEST_P(LibrosTest, CuentaHastaVaciadaLlegaALaUltima)
{
    TFormDiario w;
    TFormDiaSeleccion sel;
    sel.show();
    TFrameCmpFilCta *cuentas = sel.FrameCmpFilCta;
    test::Escribe(cuentas->EditD, "430");
    QTest::keyClick(cuentas->EditD, Qt::Key_Tab);
    test::espera();
    ASSERT_TRUE(cuentas->EditA->hasFocus());
    EXPECT_EQ(cuentas->EditD->text(), QString("4300000001"));
    EXPECT_EQ(cuentas->EditA->text(), QString("4300000001"));
    test::Escribe(cuentas->EditA, "");
    // The list takes the keyboard and is closed; the selection gets it back, as on a desktop.
    bool lista = false;
    ui::setModalHook([&](QDialog &d) {
        lista = true;
        QApplication::setActiveWindow(&d);
        test::espera();
        EXPECT_FALSE(cuentas->EditA->hasFocus());
        d.reject();
    });
    QTest::keyClick(cuentas->EditA, Qt::Key_Return);
    ui::setModalHook(nullptr);
    EXPECT_TRUE(lista) << "Intro no abre la lista de subcuentas";
    test::espera();
    QApplication::setActiveWindow(&sel);
    test::espera();
    ASSERT_TRUE(cuentas->EditA->hasFocus());
    EXPECT_EQ(cuentas->EditA->text(), QString());
    QTest::mouseClick(sel.BitBtnAceptar, Qt::LeftButton);
    EXPECT_EQ(sel.result(), QDialog::Accepted);
    ASSERT_TRUE(w.Consulta(sel));
    QStringList vistas = Columna(w.Con(), QStringLiteral("Cuenta"));
    vistas.removeDuplicates();
    vistas.sort();
    EXPECT_EQ(vistas,
              (QStringList{"4300000001", "4300000002", "4770000001", "5720000001", "7000000001"}));
}

TEST_P(LibrosTest, DiarioImpresoLlevaLasSumasDePaginaAPagina)
{
    // Enough lines for three pages.
    for (int i = 0; i < 60; ++i)
        Entrada(100 + i, 100 + i, Fecha(6, 1), {{"5720000001", 10, 0}, {"7000000001", 0, 10}});
    TFormDiario w;
    TFormDiaSeleccion sel;
    ASSERT_TRUE(w.Consulta(sel));
    TQRDiaLis informe(w.Con());
    const QString pdf = Pdf(informe, QStringLiteral("diario_%1.pdf").arg(int(GetParam())));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_GE(informe.pageCount(), 3);
    // The sums printed under the header of a page are the footer sums of the page before.
    const auto textos = [&](int pagina) {
        QStringList t;
        for (const auto &e : informe.prepared()->pages[pagina].items)
            t << e.text;
        return t;
    };
    const QStringList p2 = textos(1), p3 = textos(2);
    ASSERT_GE(p2.size(), 4);
    // Header sums come first on a page, footer sums last.
    const QString pieD = p2[p2.size() - 3], pieH = p2[p2.size() - 1];
    EXPECT_TRUE(p3.contains(pieD));
    EXPECT_TRUE(p3.contains(pieH));
    QFile::remove(pdf);
}

TEST_P(LibrosTest, SumasYSaldosDeMarzoConAcumulado)
{
    TFormSumaSaldo w;
    TFormSumSalSeleccion sel;
    EXPECT_TRUE(sel.CheckBoxNivel[3]->isChecked());
    EXPECT_TRUE(sel.CheckBoxNivel[10]->isChecked());
    sel.CheckBoxAcu->setChecked(true);
    sel.FrameFilFecConta->MaskEditD->setText(QStringLiteral("01/03"));
    sel.FrameFilFecConta->MaskEditA->setText(QStringLiteral("31/03"));
    ASSERT_TRUE(sel.FrameFilFecConta->Valida());
    w.Calcula(sel);
    // By hand: March moves 430, 477, 572 and 700 by 242 on each side; from 1 January the
    // sums are 1,363 (the regularisation and the closing never count in the accumulated).
    EXPECT_EQ(w.TotalD, Euros(242));
    EXPECT_EQ(w.TotalH, Euros(242));
    EXPECT_EQ(w.TotalDA, Euros(1363));
    EXPECT_EQ(w.TotalHA, Euros(1363));
    EXPECT_EQ(w.Leyenda, QStringLiteral("01/03/2025 - 31/03/2025"));
    EXPECT_EQ(Columna(w.Bal(), QStringLiteral("Cuenta")),
              (QStringList{"100", "1000000001", "430", "4300000001", "4300000002", "477",
                           "4770000001", "572", "5720000001", "700", "7000000001"}));
    w.Bal().First();
    w.Bal().Next(); // 1000000001: moved only in January
    EXPECT_EQ(w.Bal().FieldByName(QStringLiteral("D")).AsFloat(), 0);
    EXPECT_EQ(w.Bal().FieldByName(QStringLiteral("SA")).AsFloat(), -1000);
    EXPECT_TRUE(w.BitBtnEnviar->isEnabled());

    TQRSumSal informe(w.Bal(), w.Leyenda, {});
    const QString pdf = Pdf(informe, QStringLiteral("sumsal_%1.pdf").arg(int(GetParam())));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(informe.pageCount(), 1);
    QFile::remove(pdf);
}

TEST_P(LibrosTest, SumasYSaldosPorAsientos)
{
    TFormSumaSaldo w;
    struct Caso
    {
        int asientos;
        double d;
        int filas;
    };
    // Opening; the whole period (without regularisation and closing); regularisation;
    // closing. Levels 3 and 10 listed.
    const Caso casos[] = {{0, 1000, 4}, {1, 1363, 11}, {2, 150, 4}, {3, 1181.5, 8}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.asientos);
        TFormSumSalSeleccion sel;
        sel.ComboBoxPer->setCurrentIndex(c.asientos);
        EXPECT_EQ(sel.FrameFilFecConta->isEnabled(), c.asientos == 1);
        w.Calcula(sel);
        EXPECT_EQ(w.TotalD, Euros(c.d));
        EXPECT_EQ(w.TotalH, Euros(c.d));
        EXPECT_EQ(w.Bal().RecordCount(), c.filas);
        EXPECT_TRUE(w.Leyenda.isEmpty());
    }
    // Level 10 not ticked: the same totals, no sub-account listed.
    TFormSumSalSeleccion sel;
    sel.CheckBoxNivel[10]->setChecked(false);
    w.Calcula(sel);
    EXPECT_EQ(w.TotalD, Euros(1363));
    EXPECT_EQ(Columna(w.Bal(), QStringLiteral("Cuenta")),
              (QStringList{"100", "430", "477", "572", "700"}));
}

TEST_P(LibrosTest, SumasYSaldosPideNiveles)
{
    TFormSumSalSeleccion sel;
    for (int k = 1; k <= 10; ++k)
        sel.CheckBoxNivel[k]->setChecked(false);
    sel.CheckBoxNivel[11]->setChecked(true);
    sel.done(QDialog::Accepted);
    EXPECT_EQ(Textos().last(),
              QStringLiteral("No se ha especificado los niveles para el balance."));
    EXPECT_NE(sel.result(), QDialog::Accepted);
}

TRAMONTA_APP_TEST_SUITE(LibrosTest);

} // namespace
