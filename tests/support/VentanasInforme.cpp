/*
 * Prepares the sample records for tests of the analysis windows and reads back what those windows
 * show. SetUp stores the codes that the tests filter by; a test then opens its window into v, and
 * codigos, campo and condiciones read that window's query and statement. The two Diferencias
 * functions compare a calculated field with its SQL column row by row and check the order of the
 * rows. The walk from the main window works apart from v, on windows that the main window opens
 * itself.
 */
#include "VentanasInforme.h"

#include "TitulosRejilla.h"
#include "VentanasTest.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Query.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/ConsultaInforme.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/MarcosFiltro.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <gtest/gtest.h>
#include <optional>

namespace test {

void VentanasInformeTest::SetUp()
{
    AppTest::SetUp();
    // A skip or a fatal failure in the base only returns from the base, so it has to be looked at
    // here before any record is written.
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
    // The window goes before the base's tear-down runs; abre turned off delete-on-close, so v is
    // still its owner here.
    v.reset();
    AppTest::TearDown();
}

QVariantMap VentanasInformeTest::conCampos(QVariantMap defectos, const QVariantMap &campos)
{
    // With defaults {A: 1, B: 2} and campos {B: 5, C: 3} the result is {A: 1, B: 5, C: 3}; the
    // caller's map is untouched, as defectos is a copy.
    for (auto it = campos.begin(); it != campos.end(); ++it)
        defectos[it.key()] = it.value();
    return defectos;
}

void VentanasInformeTest::elige(TFrameMultiSel *f, const QString &codigo, const QString &nombre)
{
    ListaCodigos::Pon(f->ListBoxMas, codigo, nombre);
    // Textos is rebuilt from the whole list, so it stays in step after several calls.
    f->Textos = ListaCodigos::Items(f->ListBoxMas).join(QStringLiteral(", "));
}

void VentanasInformeTest::fechas(TFrameFilHorFecha *f, const QString &de, const QString &a)
{
    f->MaskEditD->setText(de);
    f->MaskEditA->setText(a);
    f->Valida();
}

QStringList DiferenciasCadaCalculado(TFormInformeCriterios &w, const QString &clave)
{
    QStringList out;
    // Taken once, before the orders: Mas() must go on naming the same query after each Ordena.
    db::Query &q = w.Mas();
    for (const db::CalcFieldDef &c : w.declaracion().calculados) {
        w.Ordena(c.name);
        if (!q.Paged())
            out << c.name + QStringLiteral(": no se lee por páginas");
        if (auto *ci = dynamic_cast<ConsultaInforme *>(&q); !ci || !ci->PorClaves())
            out << c.name + QStringLiteral(": no ordena antes las claves");
        out << DiferenciasCalculado(q, c.name, clave);
    }
    return out;
}

QStringList DiferenciasCalculado(db::Query &q, const QString &campo, const QString &clave)
{
    QStringList out;
    const db::Field *calc = q.FindField(campo);
    const db::Field *sql = q.FindField(CalculoSql::Columna(campo));
    if (!calc || !sql)
        return {campo + QStringLiteral(": sin columna de orden")};
    // Whatever is not text is compared and ordered as a number.
    const bool numero = calc->DataType() != db::FieldType::String;
    int filas = 0;
    std::optional<double> anterior;
    QString ultimo;
    QSet<QString> vistos;
    for (q.First(); !q.Eof(); q.Next(), ++filas) {
        const QString fila = QStringLiteral("%1 %2: ").arg(campo, q.FieldByName(clave).AsString());
        if (numero) {
            // Rounding to whole cents lets 12.341 and 12.339 agree, both being 1234.
            const auto centimos = [](const db::Field &f) { return qRound64(f.AsFloat() * 100); };
            if (calc->IsNull() != sql->IsNull() ||
                (!calc->IsNull() && centimos(*calc) != centimos(*sql)))
                out << fila + QStringLiteral("código %1, SQL %2")
                                  .arg(calc->AsString(), sql->AsString());
            if (calc->IsNull()) {
                if (anterior)
                    out << fila + QStringLiteral("un nulo tras un valor");
            } else {
                // Each value is held against the row just before: in 10, 20, 15, 16 only the 15 is
                // a fault.
                if (anterior && calc->AsFloat() < *anterior)
                    out << fila + QStringLiteral("%1 tras %2").arg(calc->AsFloat()).arg(*anterior);
                anterior = calc->AsFloat();
            }
        } else {
            const QString t = calc->AsString();
            if (t != sql->AsString())
                out << fila + QStringLiteral("código '%1', SQL '%2'").arg(t, sql->AsString());
            // Only a change of text starts a run, so A, A, B, A faults the last A. The first row
            // counts as a change even when blank, because ultimo starts empty too.
            if (filas == 0 || t != ultimo) {
                if (vistos.contains(t))
                    out << fila + QStringLiteral("'%1' en dos tramos").arg(t);
                if (t.isEmpty() && filas > 0)
                    out << fila + QStringLiteral("un blanco tras '%1'").arg(ultimo);
                vistos.insert(t);
                ultimo = t;
            }
        }
    }
    // Without this an empty result would pass with nothing compared.
    if (filas == 0)
        out << campo + QStringLiteral(": ninguna fila");
    return out;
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
    // A missing code fails the test but does not stop it: the value returned is then not that
    // code's.
    EXPECT_TRUE(q.Locate(QStringLiteral("Codigo"), codigo));
    return q.FieldByName(QString::fromLatin1(nombre)).Value();
}

QString VentanasInformeTest::condiciones() const
{
    // Up to the order the rows are read in.
    QString s = v->Sentencia();
    // The last ORDER BY is the statement's own; one inside a subquery stays. The statement must
    // have one, since a position of -1 would leave nothing.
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
        // Run twice on purpose: the second run must find the open window, which the count after
        // the loop proves.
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
        // Every column's title reads whole, also the one sorted by: bold, beside its arrow.
        EXPECT_EQ(TitulosRejillaCortados(w), QStringList{});
        // The sorted column changes with each turn, and with it the title that needs most room.
        for (const ui::GridColumn &c : w->declaracion().columnas) {
            w->Ordena(c.field);
            espera();
            EXPECT_EQ(TitulosRejillaCortados(w), QStringList{}) << c.field.toStdString();
        }
    }
    int informes = 0;
    // A bool adds 0 or 1: three cases must give 3 here, not 6.
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        informes += esMiembro(s->widget());
    EXPECT_EQ(informes, casos.size());
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        s->close();
    // Lets the closed windows be deleted while inicio still exists.
    espera();
}

} // namespace test
