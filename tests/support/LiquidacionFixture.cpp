#include "LiquidacionFixture.h"

#include "core/Moneda.h"
#include "platform/ui/DBGrid.h"
#include "settlements/FormCiaLiquidacion.h"

#include <gtest/gtest.h>

namespace test {

QModelIndex CeldaLinea(TFormLiquidacion &f, const QString &campo)
{
    ui::DatasetModel *m = f.GridLineas->datasetModel();
    const int fila = qMax(0, m->currentRow());
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->effectiveColumns().at(c).field.compare(campo, Qt::CaseInsensitive) == 0)
            return m->index(fila, c);
    return {};
}

bool TecleaLinea(TFormLiquidacion &f, const QString &campo, const QString &texto)
{
    const QModelIndex i = CeldaLinea(f, campo);
    if (!(f.GridLineas->model()->flags(i) & Qt::ItemIsEditable))
        return false;
    f.GridLineas->setCurrentIndex(i);
    return f.GridLineas->model()->setData(i, texto);
}

void LiquidacionFixture::SetUp()
{
    ContabilidadFixture::SetUp();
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

int LiquidacionFixture::filas(const QString &tabla, int l)
{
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
    ASSERT_EQ(a->lineas.size(), esperadas.size());
    for (size_t i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->lineas[i].cuenta, esperadas[i].cuenta);
        EXPECT_EQ(a->lineas[i].concepto, esperadas[i].concepto);
        EXPECT_EQ(a->lineas[i].d, eur(esperadas[i].d));
        EXPECT_EQ(a->lineas[i].h, eur(esperadas[i].h));
        EXPECT_EQ(a->lineas[i].doc, td + QString::number(nd));
    }
}

} // namespace test
