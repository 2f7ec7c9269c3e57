#include "VentanasInforme.h"

#include "VentanasTest.h"
#include "core/FormInicio.h"
#include "platform/db/Query.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/MarcosFiltro.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace test {

void VentanasInformeTest::SetUp()
{
    AppTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    d = std::make_unique<DatosRecibos>();
    ciaA = d->compania({.nombre = "Aseguradora Alfa"});
    ciaB = d->compania({.nombre = "Aseguradora Beta"});
    prov = d->proveedor({.nombre = "Proveedor Uno"});
    sub7 = d->subagente({.codigo = 7, .nombre = "Sub Siete"});
    cob9 = d->subagente({.codigo = 9, .nombre = "Cobrador Nueve"});
    tomador = d->cliente(QStringLiteral("Ana \"La\" Ruiz"));
}

void VentanasInformeTest::TearDown()
{
    v.reset();
    AppTest::TearDown();
}

QVariantMap VentanasInformeTest::conCampos(QVariantMap defectos, const QVariantMap &campos)
{
    for (auto it = campos.begin(); it != campos.end(); ++it)
        defectos[it.key()] = it.value();
    return defectos;
}

void VentanasInformeTest::elige(TFrameMultiSel *f, const QString &codigo, const QString &nombre)
{
    ListaCodigos::Pon(f->ListBoxMas, codigo, nombre);
    f->Textos = ListaCodigos::Items(f->ListBoxMas).join(QStringLiteral(", "));
}

void VentanasInformeTest::fechas(TFrameFilHorFecha *f, const QString &de, const QString &a)
{
    f->MaskEditD->setText(de);
    f->MaskEditA->setText(a);
    f->Valida();
}

QList<int> VentanasInformeTest::codigos() const
{
    QList<int> out;
    db::Query &q = v->Mas();
    if (!q.Active())
        return out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("Codigo")).AsInteger();
    return out;
}

QVariant VentanasInformeTest::campo(int codigo, const char *nombre) const
{
    db::Query &q = v->Mas();
    EXPECT_TRUE(q.Locate(QStringLiteral("Codigo"), codigo));
    return q.FieldByName(QString::fromLatin1(nombre)).Value();
}

QString VentanasInformeTest::condiciones() const
{
    // Up to the order the rows are read in.
    QString s = v->Sentencia();
    s.truncate(s.lastIndexOf(QStringLiteral(" ORDER BY")));
    return s.mid(s.indexOf(QStringLiteral(" WHERE")));
}

void VentanasInformeTest::abreDesdeVentanaPrincipal(
    const QList<AccionVentana> &casos, const QString &carpeta,
    const std::function<bool(QWidget *)> &esMiembro,
    const std::function<void(TFormInformeCriterios &)> &analiza)
{
    QDir().mkpath(carpeta);
    TFormInicio inicio;
    inicio.resize(1400, 900);
    inicio.show();
    for (const AccionVentana &c : casos) {
        SCOPED_TRACE(c.accion);
        ASSERT_TRUE(inicio.EjecutaAccion(QString::fromLatin1(c.accion)));
        ASSERT_TRUE(inicio.EjecutaAccion(QString::fromLatin1(c.accion)));
        QMdiSubWindow *s = ui::findMdiChild(inicio.MDIArea, QString::fromLatin1(c.ventana));
        ASSERT_NE(s, nullptr);
        auto *w = qobject_cast<TFormInformeCriterios *>(s->widget());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(esMiembro(w));
        s->showMaximized();
        espera();
        const QString nombre = carpeta + QLatin1Char('/') + QString::fromLatin1(c.ventana);
        EXPECT_TRUE(w->grab().save(nombre + QStringLiteral("1.png")));
        EXPECT_TRUE(RotulosCortados(w).isEmpty()) << RotulosCortados(w).join(", ").toStdString();
        analiza(*w);
        ASSERT_TRUE(w->Analizar());
        espera();
        EXPECT_TRUE(w->grab().save(nombre + QStringLiteral("2.png")));
    }
    int informes = 0;
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        informes += esMiembro(s->widget());
    EXPECT_EQ(informes, casos.size());
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        s->close();
    espera();
}

} // namespace test
