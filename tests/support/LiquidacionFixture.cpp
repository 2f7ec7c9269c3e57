/*
 * Prepares the database for settlement tests and drives the settlement window as a user would.
 * SetUp adds a client, a policy and the bank sub-account on top of the posting fixture. The free
 * functions work on an open window: a cell of the line grid is found by its field name, typed into
 * through the grid's model, and the line is then saved by the window's own actions. Several of
 * them check steps with EXPECT, which records a failure in the running test and carries on.
 */
#include "LiquidacionFixture.h"

#include "accounting/core/DCnt.h"
#include "core/Moneda.h"
#include "platform/ui/DBGrid.h"
#include "settlements/FormCiaLiquidacion.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

QModelIndex CeldaLinea(TFormLiquidacion &f, const QString &campo)
{
    ui::DatasetModel *m = f.GridLineas->datasetModel();
    // With no current row (a negative number) the first row is taken.
    const int fila = qMax(0, m->currentRow());
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->effectiveColumns().at(c).field.compare(campo, Qt::CaseInsensitive) == 0)
            return m->index(fila, c);
    return {};
}

bool TecleaLinea(TFormLiquidacion &f, const QString &campo, const QString &texto)
{
    const QModelIndex i = CeldaLinea(f, campo);
    // The flag is checked first because setData is called on the model directly, without the
    // editor that would stop a user at a read-only cell.
    if (!(f.GridLineas->model()->flags(i) & Qt::ItemIsEditable))
        return false;
    f.GridLineas->setCurrentIndex(i);
    return f.GridLineas->model()->setData(i, texto);
}

void LiquidacionFixture::SetUp()
{
    ContabilidadFixture::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be checked
    // here before the database is touched.
    if (IsSkipped() || HasFatalFailure())
        return;
    MonedaPesetas = false;
    d = std::make_unique<DatosRecibos>();
    d->inserta("Cliente", {{"Codigo", 1}, {"Cliente", "Ana Gómez"}});
    d->inserta("Poliza", {{"Codigo", 1}, {"Poliza", "POL-1"}, {"Compania", kCiaPoliza}});
    if (!ExisteCuenta(kBanco))
        dbemp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, "
                                    "'Banco', :si)"),
                     {{QStringLiteral(":c"), kBanco}, {QStringLiteral(":si"), true}});
}

int LineaEnVentana(TFormLiquidacion &f, TDCnt &cnt, const QString &concepto)
{
    if (!cnt.EsSubcuenta(QStringLiteral("5720000001")))
        cnt.BasGesEmp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES "
                                            "('5720000001', 'Banco', :si)"),
                             {{QStringLiteral(":si"), true}});
    // The line goes in with code 0, and the code answered is the one c holds after GuardaLinea. A
    // false result from GuardaLinea counts as success here.
    LineaLiquidacion c{0, f.Codigo(), QDate(2025, 3, 5), concepto, eur(50), "5720000001", "P"};
    EXPECT_FALSE(f.Motor().GuardaLinea(c, cnt));
    EXPECT_TRUE(f.Posiciona(c.Liq));
    return c.Codigo;
}

bool InsertaLinea(TFormLiquidacion &f, const QString &fecha, const QString &cuenta)
{
    f.LineaInsertar();
    if (f.Lineas().State() != db::DatasetState::Insert)
        return false;
    EXPECT_TRUE(TecleaLinea(f, QStringLiteral("Fecha"), fecha));
    if (!cuenta.isEmpty())
        EXPECT_TRUE(TecleaLinea(f, QStringLiteral("Cuenta"), cuenta));
    // Saving counts only if the dataset has also left the insert state and is back to browsing.
    return f.LineaArchivar() && f.Lineas().State() == db::DatasetState::Browse;
}

void ConFormaDePago(TFormLiquidacion &f, int pago)
{
    f.resize(1400, 900);
    f.show();
    f.Liq().Edit();
    f.Liq().FieldByName(QStringLiteral("Pago")).SetAsInteger(pago);
    EXPECT_TRUE(f.Guarda());
}

void EscEnCombo(QComboBox *c, bool lista)
{
    if (lista) {
        // With the list open the key goes to the list's view, otherwise to the combo itself, so
        // the two cases exercise different handlers.
        c->showPopup();
        QTest::keyClick(c->view(), Qt::Key_Escape);
    } else {
        QTest::keyClick(c, Qt::Key_Escape);
    }
}

int LiquidacionFixture::filas(const QString &tabla, int l)
{
    // A table name cannot be a bound parameter, so it is put into the SQL text; the settlement's
    // code is bound.
    return app()
        .Base()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Liq = :l").arg(tabla),
                {{QStringLiteral(":l"), l}})
        .toInt();
}

void LiquidacionFixture::compruebaLineas(const QString &td, int nd, const std::vector<L> &esperadas)
{
    const auto a = Asiento(td, nd);
    ASSERT_TRUE(a.has_value()) << td.toStdString() << nd;
    // The sizes must match before the loop, which indexes both lists with the same i. A failed
    // ASSERT leaves only this method, and the calling test goes on.
    ASSERT_EQ(a->lineas.size(), esperadas.size());
    for (size_t i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->lineas[i].cuenta, esperadas[i].cuenta);
        EXPECT_EQ(a->lineas[i].concepto, esperadas[i].concepto);
        EXPECT_EQ(a->lineas[i].d, eur(esperadas[i].d));
        EXPECT_EQ(a->lineas[i].h, eur(esperadas[i].h));
        // The reference is the document type followed by its number: "X" and 7 give "X7".
        EXPECT_EQ(a->lineas[i].doc, td + QString::number(nd));
    }
}

} // namespace test
