// The claim report windows by insurer and by sub-agent: the selection and its criteria, the
// row's policy, receipts and claim, the print dialog's grouped orders, and the twelve lists
// with their days, follow-up notes and counters.

#include "claims/FormSinInforme.h"
#include "claims/DatosInformeSiniestros.h"
#include "claims/QRSinInforme.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "ui/ComboCodigo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class FormSinInformeTest : public test::InformeSiniestrosTest
{
protected:
    QList<int> seleccionados(TFormSinInforme &w)
    {
        QList<int> l;
        if (!w.Seleccionada())
            return l;
        db::Query &q = w.consulta();
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("Codigo").AsInteger();
        return l;
    }
    // Prints a kind of the window's dialog on a fixed day; answers its text.
    QString imprime(TFormSinInforme &w, int tipo, const QDate &dia = QDate(2024, 3, 31))
    {
        TFormSinCiaImprimir dlg(w);
        dlg.ComboInforme->setCurrentIndex(tipo);
        QString texto;
        dlg.Destino = [&](report::Report &r) {
            r.printDateTime = QDateTime(dia, QTime(9, 0));
            texto = r.prepare()->trace();
        };
        dlg.Imprime(false);
        return texto;
    }
};

TEST_P(FormSinInformeTest, SeleccionPorCriterios)
{
    siniestro({.codigo = 1, .fecSin = QDate(2024, 3, 1), .fecAlta = QDate(2024, 3, 2)});
    siniestro({.codigo = 2, .poliza = polD, .sit = "C", .fecAlta = QDate(2024, 4, 1)});
    // A claim of a motor product whose own type says other lines.
    siniestro({.codigo = 3, .tipo = "D", .fecAlta = QDate(2024, 3, 2)});
    // Its policy is gone: never selected.
    siniestro({.codigo = 4, .poliza = 999});

    TFormSinCompania cia;
    cia.Selecciona();
    EXPECT_EQ(seleccionados(cia), (QList<int>{1, 2, 3}));
    EXPECT_EQ(cia.LabelNumero->text(), "3");

    struct Caso
    {
        const char *tipo, *sit, *altaDesde, *altaHasta;
        QList<int> cia, sub;
    };
    const Caso casos[] = {
        {"A", "", "", "", {1, 3}, {1}}, // product's type / claim's type
        {"D", "", "", "", {2}, {2, 3}},
        {"", "C", "", "", {2}, {2}},
        {"", "", "02/03/2024", "02/03/2024", {1, 3}, {1, 3}}, // that day only
        {"", "", "01/04/2024", "", {2}, {2}},
        {"", "", "31/02/2024", "", {1, 2, 3}, {1, 2, 3}}, // no valid date: no criterion
        {"", "", "01/05/2024", "01/04/2024", {}, {}},     // to before from
    };
    TFormSinSubAgente sub;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + c.sit + c.altaDesde + "-" + c.altaHasta);
        for (TFormSinInforme *w :
             {static_cast<TFormSinInforme *>(&cia), static_cast<TFormSinInforme *>(&sub)}) {
            w->Nuevo();
            w->ComboTipo->setCurrentText(c.tipo);
            w->ComboSit->setCurrentText(c.sit);
            w->EditFecha[2]->setText(c.altaDesde);
            w->EditFecha[3]->setText(c.altaHasta);
            w->Selecciona();
            EXPECT_EQ(seleccionados(*w), w == &cia ? c.cia : c.sub);
            EXPECT_EQ(w->LabelNumero->text(), QString::number(seleccionados(*w).size()));
        }
    }
    // The party: the insurer in one window, the sub-agent in the other.
    cia.Nuevo();
    cia.ComboParte->PonCodigo(cia2);
    cia.Selecciona();
    EXPECT_EQ(seleccionados(cia), (QList<int>{2}));
    sub.Nuevo();
    sub.ComboParte->PonCodigo(this->sub);
    sub.Selecciona();
    EXPECT_EQ(seleccionados(sub), (QList<int>{1, 3}));

    // Without a selection, the row's actions say so; without the right, they refuse.
    cia.Nuevo();
    mensajes.clear();
    cia.Siniestro();
    EXPECT_EQ(ultimo(), "No se han encontrado Siniestros.");
    cia.Selecciona();
    test::permisos(0, {22, 35, 48});
    for (auto accion :
         {&TFormSinInforme::Poliza, &TFormSinInforme::Recibos, &TFormSinInforme::Siniestro}) {
        mensajes.clear();
        (cia.*accion)();
        EXPECT_EQ(ultimo(), "No autorizado a realizar esta operación");
    }
}

TEST_P(FormSinInformeTest, ListadosAgrupadosDevuelvenElOrdenDeLaVentana)
{
    siniestro({.codigo = 1, .fecSin = QDate(2024, 3, 9)});
    siniestro({.codigo = 2, .poliza = polD, .fecSin = QDate(2024, 3, 1)});
    siniestro({.codigo = 3, .fecSin = QDate(2024, 3, 5), .fecAlta = QDate(2024, 3, 1)});
    TFormSinCompania w;
    w.consulta().SetPageSize(2); // more rows than a page
    w.ComboOrden->setCurrentIndex(4); // F. Sntro.
    w.Selecciona();
    EXPECT_TRUE(w.consulta().Paged());
    EXPECT_EQ(seleccionados(w), (QList<int>{2, 3, 1}));

    // By insurer, each insurer's claims by loss date, a count per insurer and in all.
    const QString t = imprime(w, 2);
    EXPECT_LT(t.indexOf("Aseguradora Norte"), t.indexOf("Mutua Sur"));
    EXPECT_LT(t.indexOf("| 3 |"), t.indexOf("| 1 |"));
    EXPECT_EQ(t.count("GroupFooter"), 2);
    EXPECT_TRUE(t.contains("Nº Sntros. | 1")) << qPrintable(t);
    EXPECT_TRUE(t.contains("SummaryBand: Nº Sntros. | 3"));
    // Days from opening to the print date: 1 March to 31 March is 30.
    EXPECT_TRUE(t.contains("Colisión | 1 | A | 30\n"));
    // The window's own order and its grid are back.
    EXPECT_EQ(w.consulta().SQLText().split('\n').last(), "ORDER BY sin.FecSin");
    EXPECT_EQ(seleccionados(w), (QList<int>{2, 3, 1}));
    EXPECT_EQ(w.Grid->dataSource(), w.Fuente);

    // Also after a failure while printing.
    TFormSinCiaImprimir dlg(w);
    dlg.ComboInforme->setCurrentIndex(3);
    dlg.Destino = [](report::Report &) { throw db::Error("Impresora no disponible"); };
    dlg.Imprime(false);
    EXPECT_EQ(w.consulta().SQLText().split('\n').last(), "ORDER BY sin.FecSin");
    EXPECT_EQ(w.Grid->dataSource(), w.Fuente);
    EXPECT_EQ(LineaOrdenAgrupada("sin.Compania", 6), "ORDER BY sin.Compania");
    EXPECT_EQ(LineaOrdenAgrupada("sin.Clave", 1), "ORDER BY sin.Clave, pol.Poliza");

    // The legends say the criteria; a party chosen heads the page.
    w.ComboSit->setCurrentText("A");
    w.ComboParte->PonCodigo(cia);
    w.Selecciona();
    const QString l = imprime(w, 1);
    EXPECT_TRUE(l.contains("| 3 | Aseguradora Norte |"));
    EXPECT_TRUE(l.contains("PageFooterBand: Abiertos | F. Sntro.: __/__/____ - __/__/____"));
}

TEST_P(FormSinInformeTest, SeguimientoUltimasTresNotasYContadores)
{
    siniestro({.codigo = 1, .fecAlta = QDate(2024, 3, 1)});
    siniestro(
        {.codigo = 2, .sit = "C", .fecAlta = QDate(2024, 3, 1), .fecBaja = QDate(2024, 3, 11)});
    for (int i = 1; i <= 5; ++i)
        d->inserta("SinSeg", {{"Siniestro", 1},
                              {"Fecha", QDate(2024, 3, i)},
                              {"Hora", QTime(10, i)},
                              {"Des", QString("Nota %1").arg(i)}});
    TFormSinSubAgente w;
    w.Selecciona();
    const QString t = imprime(w, 5);
    EXPECT_FALSE(t.contains("Nota 2"));
    EXPECT_TRUE(t.contains("Nota 3"));
    EXPECT_TRUE(t.contains("Nota 5"));
    EXPECT_LT(t.indexOf("Nota 3"), t.indexOf("Nota 5"));
    // The closed claim: its days between opening and closing, one empty note line.
    EXPECT_TRUE(t.contains("| C | 10 | 11/03/2024\n")) << qPrintable(t);
    EXPECT_TRUE(t.contains("| A | 30\n"));
    EXPECT_EQ(t.count("SubDetailSeg"), 4);
    EXPECT_TRUE(t.contains("Sntros. | 2 | Abiertos | 1 | Termindos | 0 | Cerrados | 1 | "
                           "Anulados | 0"));
    // A second run counts afresh.
    EXPECT_EQ(imprime(w, 5).count("Sntros. | 2 |"), 1);

    w.ComboSit->setCurrentText("C");
    w.Selecciona();
    EXPECT_TRUE(imprime(w, 5).contains("Sit.: Cerrados "));
    TFormSinCompania c;
    c.ComboSit->setCurrentText("C");
    c.Selecciona();
    EXPECT_TRUE(imprime(c, 5).contains("Sit.: Cerradors "));
}

TRAMONTA_APP_TEST_SUITE(FormSinInformeTest);

} // namespace
