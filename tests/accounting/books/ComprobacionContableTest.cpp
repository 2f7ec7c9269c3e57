// The management and accounting check: documents compared with their entries, wrong or
// missing entries posted again, the journal cleaned, and the report of what was done.

#include "accounting/books/ComprobacionContable.h"
#include "accounting/books/FormComContabilidad.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "platform/db/ExclusiveHold.h"
#include "support/ContabilidadFixture.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class ComprobacionContableTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(12, QStringLiteral("Aseguradora Norte"));
        Subagente(5, QStringLiteral("Luis Pérez"));
        // The report window's text is kept instead of shown.
        ui::setModalHook([this](QDialog &d) {
            if (auto *m = d.findChild<QPlainTextEdit *>())
                informe = m->toPlainText().split('\n');
        });
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        MonedaPesetas = false;
        ContabilidadFixture::TearDown();
    }

    db::Database &seg() { return app().Base(); }

    void Confirma(bool fallo)
    {
        ASSERT_FALSE(fallo);
        cnt().ConfirmaApuntes();
    }
    // A receipt, posted unless told otherwise.
    void Recibo(int codigo, double total, bool contabiliza = true, bool cobCia = false)
    {
        seg().exec(
            "INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, Efecto, "
            "FecCargo, Total, CobBan, CobCia) VALUES (:c, 12, 0, 5, 0, :f, :f, :t, :no, "
            ":cc)",
            {{":c", codigo}, {":f", Fecha(3, 1)}, {":t", total}, {":no", false}, {":cc", cobCia}});
        if (contabiliza)
            Confirma(cnt().ContabilizaRecibo(codigo, 12, 0, 5, 0, Fecha(3, 1), Euros(total), false,
                                             false));
    }
    void Entrega(int codigo, double importe, int recibo, bool contabiliza = true)
    {
        seg().exec("INSERT INTO Entrega (Codigo, Fecha, Concepto, Importe, Subagente, Recibo, "
                   "Cuenta) VALUES (:c, :f, 'Entrega', :i, 5, :r, '5700000001')",
                   {{":c", codigo}, {":f", Fecha(4, 2)}, {":i", importe}, {":r", recibo}});
        if (contabiliza)
            Confirma(cnt().ContabilizaEntrega(codigo, 5, 0, Fecha(4, 2), "Entrega", Euros(importe),
                                              "5700000001"));
    }
    void Liquidacion(int codigo, double cobrados, double comision)
    {
        seg().exec("INSERT INTO CiaLiq (Codigo, Cia, FeLiq, Sit, CTot, ATot, CIr, CCom, STot, "
                   "Anticipo) VALUES (:c, 12, :f, 'T', :t, 0, 0, :com, 0, 0)",
                   {{":c", codigo}, {":f", Fecha(5, 3)}, {":t", cobrados}, {":com", comision}});
        Confirma(cnt().ContabilizaLiqCompania(codigo, 12, Fecha(5, 3), Euros(cobrados), Euros(0),
                                              Euros(0), Euros(comision), Euros(0),
                                              Euros(cobrados - comision), Euros(0)));
    }
    // The entry's lines' amounts, D or H, in order.
    QList<double> Importes(const QString &td, int nd)
    {
        QList<double> v;
        if (auto a = Asiento(td, nd))
            for (const auto &l : a->lineas)
                v << (l.d - l.h).toDouble();
        return v;
    }
    bool Verifica(bool soloModificados = false, const QList<int> &grupos = {})
    {
        TFormComContabilidad f;
        f.EditEjercicio->setText(QString::number(kAnio));
        f.CheckBoxMod->setChecked(soloModificados);
        if (!grupos.isEmpty())
            for (int i = 0; i < f.CheckListBoxVer->count(); ++i)
                f.CheckListBoxVer->item(i)->setCheckState(grupos.contains(i) ? Qt::Checked
                                                                             : Qt::Unchecked);
        informe.clear();
        return f.Verificar();
    }

    QStringList informe;
};

TEST_P(ComprobacionContableTest, CompleteCheckRepairsAndCleans)
{
    Recibo(1, 100);             // right
    Recibo(2, 50);              // wrong amount below
    Recibo(3, 70, false);       // never posted
    Recibo(4, 30, false, true); // collected by the insurer
    Confirma(cnt().ContabilizaRecibo(4, 12, 0, 5, 0, Fecha(3, 1), Euros(30), false, false));
    Entrega(1, 20, 0);          // right
    Entrega(2, -15, 0);         // negative: passes
    Entrega(3, 40, 0, false);   // missing
    Entrega(4, 10, 777, false); // its receipt is gone
    Liquidacion(1, 200, 20);
    Confirma(cnt().ContabilizaRecibo(9, 12, 0, 5, 0, Fecha(6, 1), Euros(9), false, false));
    db::Database &b = dbemp();
    // Receipt 2's insurer entry changed by hand on both lines (still balanced).
    const qint64 src2 = Asiento("SRC", 2)->codigo;
    b.exec("UPDATE Asiento SET D = 55 WHERE Asiento = :a AND D <> 0", {{":a", src2}});
    b.exec("UPDATE Asiento SET H = 55 WHERE Asiento = :a AND H <> 0", {{":a", src2}});
    // The settlement's entry unbalanced.
    const qint64 scl = Asiento("SCL", 1)->codigo;
    b.exec("UPDATE Asiento SET D = D + 1 WHERE Codigo = (SELECT MIN(Codigo) FROM Asiento WHERE "
           "Asiento = :a)",
           {{":a", scl}});
    // Receipt 9 does not exist: its SRS header is removed by hand, leaving its lines.
    b.exec("DELETE FROM Asi WHERE TD = 'SRS' AND ND = 9");
    // A manual header without lines.
    b.exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) VALUES (900, 'N', :f, 'vacío')",
           {{":f", Fecha(7, 1)}});
    // The totals follow the hand edits, as a recompute leaves them.
    RecalculaSaldos(dbemp(), false);

    EXPECT_TRUE(Verifica());
    EXPECT_EQ(Textos().last(), "Comprobación finalizada correctamente.");
    const QStringList esperado = {
        "··· INFORME COMPROBACIÓN ···",
        "··· Preparar diario de asientos ···",
        "··· Asientos sin apuntes ···",
        "Contabilidad - Eliminado 1 asiento",
        "··· Recibos facturados ···",
        "Contabilidad - Corregidos 2 asientos",
        "··· Entregas a cuenta ···",
        "Entrega nº 4 verificar manualmente",
        "Contabilidad - Corregidos 2 asientos",
        "··· Anticipos ···",
        "··· Liquidaciones compañías ···",
        "Contabilidad - Corregido 1 asiento",
    };
    ASSERT_GE(informe.size(), esperado.size());
    EXPECT_EQ(informe.mid(0, esperado.size()).join('\n').toStdString(),
              esperado.join('\n').toStdString());
    EXPECT_TRUE(informe.contains("Contabilidad - Eliminados 3 asientos"))
        << informe.join('\n').toStdString();
    EXPECT_TRUE(informe.contains("Contabilidad - Eliminados 8 apuntes sin asiento"))
        << informe.join('\n').toStdString();
    EXPECT_FALSE(informe.join('\n').contains("    Asiento Nº")) << informe.join('\n').toStdString();

    EXPECT_EQ(Importes("SRC", 2).size(), 2);
    EXPECT_EQ(std::abs(Importes("SRC", 2)[0]), 50.0);
    EXPECT_EQ(CuentaAsientos("SRC", 3), 1);
    EXPECT_EQ(CuentaAsientos("SRS", 3), 1);
    EXPECT_EQ(CuentaAsientos("SRC", 4), 0); // unclaimed, removed
    EXPECT_EQ(CuentaAsientos("SRC", 9), 0);
    EXPECT_EQ(CuentaAsientos("SEN", 3), 1);
    EXPECT_EQ(CuentaAsientos("SEN", 4), 0);
    EXPECT_EQ(Importes("SEN", 2).size(), 2);
    EXPECT_EQ(Lineas(), Libros()
                            .scalar("SELECT Count(*) FROM Asiento a WHERE EXISTS (SELECT 1 "
                                    "FROM Asi c WHERE c.Codigo = a.Asiento)")
                            .toInt());
    ExpectTodosCuadran();

    // Run again: nothing left to do but the manual line of the payment without its receipt.
    EXPECT_TRUE(Verifica());
    EXPECT_EQ(informe.filter("Corregid").size(), 1) << informe.join('\n').toStdString();
    EXPECT_EQ(informe.filter("verificar manualmente"),
              QStringList{"Entrega nº 4 verificar manualmente"});
}

TEST_P(ComprobacionContableTest, OnlyModifiedSkipsMarkedReceiptsAndStopAsked)
{
    Recibo(1, 100);
    Entrega(1, 20, 0);
    EXPECT_TRUE(Verifica()); // marks every entry
    // Both entries changed behind the module's back, marks kept: only the payment is caught.
    for (const char *td : {"SRC", "SEN"}) {
        const qint64 a = Asiento(td, 1)->codigo;
        dbemp().exec("UPDATE Asiento SET D = 7 WHERE Asiento = :a AND D <> 0", {{":a", a}});
        dbemp().exec("UPDATE Asiento SET H = 7 WHERE Asiento = :a AND H <> 0", {{":a", a}});
    }
    RecalculaSaldos(dbemp(), false);
    EXPECT_TRUE(Verifica(true));
    EXPECT_FALSE(informe.contains("··· Preparar diario de asientos ···"));
    EXPECT_EQ(informe.filter("Corregid"), QStringList{"Contabilidad - Corregido 1 asiento"});
    EXPECT_EQ(std::abs(Importes("SRC", 1)[0]), 7.0);
    EXPECT_EQ(std::abs(Importes("SEN", 1)[0]), 20.0);
    // A receipt re-posted through the module is checked again.
    Confirma(cnt().ContabilizaRecibo(1, 12, 0, 5, 0, Fecha(3, 1), Euros(8), false, false));
    EXPECT_TRUE(Verifica(true, {0}));
    EXPECT_EQ(informe.filter("Corregid"), QStringList{"Contabilidad - Corregido 1 asiento"});
    EXPECT_EQ(std::abs(Importes("SRC", 1)[0]), 100.0);
    ExpectTodosCuadran();
}

TEST_P(ComprobacionContableTest, StopsBetweenDocumentsWhenConfirmed)
{
    for (int i = 1; i <= 3; ++i)
        Recibo(i, 10 * i, false);
    std::array<bool, TComprobacionContable::kGrupos> grupos{};
    grupos[0] = true;
    TComprobacionContable c(cnt(), kAnio, false, grupos, false);
    int preguntas = 0;
    c.Detener = [&] { return ++preguntas == 4; }; // after the first receipt's two passes
    EXPECT_FALSE(c.Ejecuta());
    EXPECT_EQ(CuentaAsientos("SRC", 1), 1);
    EXPECT_EQ(CuentaAsientos("SRC", 2), 0);
    EXPECT_EQ(c.Informe.last(), "Contabilidad - Corregido 1 asiento");
}

TEST_P(ComprobacionContableTest, StartGuards)
{
    TFormComContabilidad f;
    for (const char *anio : {"", "25", "1999"}) {
        f.EditEjercicio->setText(anio);
        EXPECT_FALSE(f.Verificar());
    }
    EXPECT_EQ(Textos().size(), 3);
    EXPECT_EQ(Textos().first(), "No se han encontrados los ficheros del ejercicio especificado. "
                                "Imposible continuar");
    respuestas = {ui::Cancel};
    f.EditEjercicio->setText(QString::number(kAnio));
    EXPECT_FALSE(f.Verificar());
    EXPECT_EQ(Textos().last(), "¿Iniciar proceso de comprobación?");
    PonSituacion(kAnio, "C");
    EXPECT_FALSE(f.Verificar());
    EXPECT_EQ(Textos().last(), "No se puede realizar verificación, ejercicio contable cerrado.");
    PonSituacion(kAnio, "A");

    // Another session on the data refuses the start; alone, the data is held for the run and
    // given back before the report is read.
    {
        db::Database otra(QStringLiteral("DBOTRA"));
        otra.open(seg().location());
        EXPECT_FALSE(f.Verificar());
        EXPECT_EQ(Textos().last(), "Para realizar este proceso no debe haber ningún usuario "
                                   "utilizando la aplicación Tramonta");
    }
    Recibo(1, 100, false);
    bool fuera = false, retenido = true;
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        if (r.text == "¿Iniciar proceso de comprobación?") {
            db::Database tarde(QStringLiteral("DBTARDE"));
            EXPECT_THROW(tarde.open(seg().location()), db::DataInUse);
            fuera = !tarde.isOpen();
        }
        return int(ui::Ok);
    });
    ui::setModalHook([&](QDialog &) { retenido = db::holdsExclusive(seg()); });
    EXPECT_TRUE(f.Verificar());
    EXPECT_TRUE(fuera);
    EXPECT_FALSE(retenido);
    EXPECT_FALSE(db::holdsExclusive(seg()));
    db::Database despues(QStringLiteral("DBDESPUES"));
    despues.open(seg().location());
    EXPECT_TRUE(despues.isOpen());
}

TRAMONTA_APP_TEST_SUITE(ComprobacionContableTest);

} // namespace
