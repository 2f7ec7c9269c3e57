// The fiscal years window (new year checks, deletion guards, settings refusals, the closing's
// and the reversal's refusals), the posting-accounts dialog's rename of the year's lines, and
// the conversion to the 2008 chart.

#include "accounting/core/FormDlgEjercicio.h"
#include "accounting/core/CierreEjercicio.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormCfgContabilidad.h"
#include "accounting/core/FormDlgSubcuentaSustituir.h"
#include "accounting/core/FormRenAsiento.h"
#include "accounting/core/PlanContable.h"
#include "core/Ejercicio.h"
#include "core/TrataExcepcion.h"
#include "platform/ui/ErrorReport.h"
#include "support/ContabilidadFixture.h"
#include "support/VentanasTest.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

class FormDlgEjercicioTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // As the program: an error no window handles reaches the main window's handler.
        ui::setExceptionHandler(&TrataExcepcion);
    }
    void TearDown() override
    {
        ui::setExceptionHandler(nullptr);
        ui::setModalHook(nullptr);
        m_otro.reset();
        ContabilidadFixture::TearDown();
    }
    // Another workstation: a connection of its own on the data.
    db::Database &OtroPuesto()
    {
        if (!m_otro) {
            m_otro = std::make_unique<db::Database>(QStringLiteral("OTROPUESTO"));
            db::Location l = app().Base().location();
            l.shared = false;
            m_otro->open(l);
        }
        return *m_otro;
    }
    // The other workstation closes ("C") or opens ("A") a year's automatic set.
    void SituacionOtroPuesto(int anio, const QString &sit)
    {
        OtroPuesto().exec("UPDATE Empresa SET Sit = :s WHERE Codigo = :c",
                          {{":s", sit}, {":c", anio}});
    }
    std::unique_ptr<db::Database> m_otro;
    // A balanced entry posted through the posting module in its date's year, its
    // sub-accounts made first.
    void Apunta(const QDate &fecha, const std::vector<TApunte> &lineas)
    {
        db::Database &b = Libros(fecha.year());
        for (const TApunte &a : lineas)
            if (b.scalar("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c", {{":c", a.Cuenta}})
                    .toInt() == 0)
                b.exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :c2, :a)",
                       {{":c", a.Cuenta}, {":c2", "Subcuenta " + a.Cuenta}, {":a", true}});
        ASSERT_FALSE(cnt().ActivaEjercicioFecha(false, fecha));
        cnt().IniciaApuntes();
        cnt().EscribeAsientoNuevo({}, 0, fecha, "Prueba", lineas, "N");
        cnt().ConfirmaApuntes();
    }
    static TApunte D(const char *c, double v) { return {QLatin1String(c), "x", Euros(v), {}}; }
    static TApunte H(const char *c, double v) { return {QLatin1String(c), "x", {}, Euros(v)}; }
    // An expense, an income and a loan in a year.
    void AnioConBeneficio(int anio)
    {
        Apunta(Fecha(3, 10, anio), {D("6000000001", 1000), H("5700000001", 1000)});
        Apunta(Fecha(6, 10, anio), {D("5700000001", 1500), H("7000000001", 1500)});
        Apunta(Fecha(7, 10, anio), {D("5700000001", 200), H("4000000001", 200)});
    }
    // Everything of a year that a refused tool must leave as it was: its row, and every row of
    // every table of its books (entries with their numbers, lines, accounts with their monthly
    // totals ...), each named by its table.
    QStringList Foto(int anio)
    {
        QStringList f;
        auto filas = [&](db::Database &b, const QString &tabla, const QString &sql,
                         const db::Params &p = {}) {
            QStringList t;
            for (const auto &r : b.select(sql, p).rows) {
                QStringList v{tabla};
                for (const QVariant &x : r)
                    v << (x.userType() == qMetaTypeId<Money>() ? x.value<Money>().toString(4)
                                                               : x.toString());
                t << v.join('|');
            }
            t.sort();
            f << t;
        };
        filas(app().Base(), "Empresa", "SELECT * FROM Empresa WHERE Codigo = :c", {{":c", anio}});
        for (const QString &tabla : TablasEjercicio())
            filas(Libros(anio), tabla, "SELECT * FROM " + tabla);
        return f;
    }
    // The chart templates and the map of the conversion to the 2008 charts, where the data
    // directory has them empty.
    void PlanesYConversion()
    {
        for (const PlanContable &p : PlanesContables())
            if (app().Base().scalar("SELECT Count(*) FROM " + p.tabla).toInt() == 0)
                CargaPlanContable(app().Base(), p.tabla, p.recurso);
        if (app().Base().scalar("SELECT Count(*) FROM tblCuenta19902008").toInt() == 0)
            CargaConversionPlan(app().Base());
    }
    // The texts of the error boxes shown so far.
    QStringList Errores() const
    {
        QStringList out;
        for (const ui::MessageRequest &m : mensajes)
            if (m.icon == ui::Icon::Error)
                out << m.text;
        return out;
    }
    // The boxes shown since the last look, as "icon: text".
    QStringList Cajas()
    {
        QStringList out;
        for (const ui::MessageRequest &m : mensajes)
            out << (m.icon == ui::Icon::Error         ? QStringLiteral("error: ")
                    : m.icon == ui::Icon::Information ? QStringLiteral("info: ")
                                                      : QStringLiteral("otro: ")) +
                       m.text;
        mensajes.clear();
        return out;
    }
    QString Celda(TFormDlgEjercicio &w, int codigo, int columna)
    {
        for (int i = 0; i < int(w.Filas().size()); ++i)
            if (w.Filas()[i].codigo == codigo)
                return w.Grid->item(i, columna)->text();
        return {};
    }
    // An entry line written straight into a year's books (header number numero).
    void Linea(int anio, int numero, const QString &cuenta, double d)
    {
        db::Database &b = Libros(anio);
        b.exec(QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha) VALUES (:n, 'N', :f)"),
               {{QStringLiteral(":n"), numero}, {QStringLiteral(":f"), QDate(anio, 2, 1)}});
        b.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D) VALUES "
                              "(:a, :f, :c, 'x', :d)"),
               {{QStringLiteral(":a"), b.lastInsertId()},
                {QStringLiteral(":f"), QDate(anio, 2, 1)},
                {QStringLiteral(":c"), cuenta},
                {QStringLiteral(":d"), d}});
    }
    QStringList CuentasLineas(int anio)
    {
        QStringList out;
        for (const auto &r :
             Libros(anio)
                 .select("SELECT a.Asiento, l.Cuenta FROM Asiento l INNER JOIN Asi a ON "
                         "a.Codigo = l.Asiento ORDER BY l.Codigo")
                 .rows)
            out << r.value(0).toString() + ":" + r.value(1).toString();
        return out;
    }
};

TEST_P(FormDlgEjercicioTest, NewYearChecksInOrder)
{
    struct Caso
    {
        const char *anio;
        int plan; // 0 PGC 1990, 1 PCG 2008 PYMES, 2 PCG 2008, -1 none
        const char *mensaje;
        bool enPlan;
    };
    const Caso casos[] = {
        {"", 0, "Año especificado no válido.", false},
        {"20x4", -1, "Año especificado no válido.", false},
        {"1989", -1, "Año no puede ser menor de 1990.", false},
        {"2024", -1, "Elija un Plan contable para crear el nuevo ejercicio.", true},
        {"2007", 1, "PCG 2008 sólo se puede utilizar para ejercicio 2008 y sucesivos.", false},
        {"2007", 2, "PCG 2008 sólo se puede utilizar para ejercicio 2008 y sucesivos.", false},
        {"2007", 0, "", false},
        {"2008", 2, "", false},
    };
    for (const Caso &c : casos) {
        bool enPlan = !c.enPlan;
        EXPECT_EQ(TFormDlgEjercicioNuevo::Comprueba(QString::fromUtf8(c.anio), c.plan, &enPlan),
                  QString::fromUtf8(c.mensaje))
            << c.anio << " " << c.plan;
        EXPECT_EQ(enPlan, c.enPlan) << c.anio;
    }

    // Through the window: a manual PYMES year, listed as such.
    TFormDlgEjercicio w(app().Base());
    ui::setModalHook([](QDialog &d) {
        auto &n = dynamic_cast<TFormDlgEjercicioNuevo &>(d);
        n.EditAnio->setText(QStringLiteral("2030"));
        n.ComboContabilidad->setCurrentIndex(1);
        n.ComboPlan->setCurrentIndex(1);
        n.ButtonAceptar->click();
    });
    w.Nuevo();
    EXPECT_EQ(Celda(w, 20301, 0), "Manual");
    EXPECT_EQ(Celda(w, 20301, 2), "PGC 2008 PYMES");
    EXPECT_EQ(Celda(w, 20301, 5), "Abierto");
    EXPECT_EQ(Celda(w, kAnio, 0), "Automática");
    // Conversion is offered from 2008 on.
    EXPECT_TRUE(w.Selecciona(20301));
    EXPECT_TRUE(w.ButtonConvertir->isEnabled());
    CreaEjercicio(2007);
    w.Refresca();
    EXPECT_TRUE(w.Selecciona(2007));
    EXPECT_FALSE(w.ButtonConvertir->isEnabled());

    // The settings are for open automatic sets only.
    w.Selecciona(20301);
    w.Abrir();
    PonSituacion(2007, QStringLiteral("C"));
    w.Refresca();
    w.Selecciona(2007);
    w.Abrir();
    EXPECT_EQ(Textos(), (QStringList{"Opción disponible sólo para ejercicios < A >.",
                                     "Imposible continuar. Ejercicio cerrado."}));
}

TEST_P(FormDlgEjercicioTest, DeleteGuardsThenBooksAndRow)
{
    CreaEjercicio(2024);
    TFormDlgEjercicio w(app().Base());
    // The working set, and any set while accounting windows are open, are refused.
    w.Selecciona(kAnio);
    w.Eliminar();
    cnt().VentanasAbiertas = 1;
    w.Selecciona(2024);
    w.Eliminar();
    cnt().VentanasAbiertas = 0;
    respuestas = {ui::Yes, ui::No};
    w.Eliminar();
    EXPECT_EQ(Textos(),
              (QStringList{"Ejercicio activo. Imposible modificar.",
                           "Para realizar este proceso cierre todas las ventanas activas.",
                           "Se va ha eliminar el ejercicio seleccionado. ¿Continuar?",
                           "Confirmar eliminación. ¿Continuar?"}));
    EXPECT_EQ(w.Filas().size(), 2u);

    respuestas = {ui::Yes, ui::Yes};
    w.Selecciona(2024);
    w.Eliminar();
    EXPECT_EQ(w.Filas().size(), 1u);
    EXPECT_EQ(app().Base().scalar("SELECT Count(*) FROM Empresa WHERE Codigo = 2024").toInt(), 0);
    if (GetParam() == db::Dialect::SQLite)
        EXPECT_FALSE(QDir(QDir(dirDatos()).filePath(CarpetaEjercicio(2024, false))).exists());
    else
        EXPECT_EQ(app()
                      .Base()
                      .scalar("SELECT Count(*) FROM pg_namespace WHERE nspname = :s",
                              {{":s", UbicacionEjercicio(app().Base().location(), 2024, false)
                                          .schema.toLower()}})
                      .toInt(),
                  0);
    // The year can be made again.
    CreaEjercicio(2024);
}

TEST_P(FormDlgEjercicioTest, RenamedPrefixMovesLinesButNotTheOpeningEntry)
{
    Linea(kAnio, 1, "4001000023", 10);
    Linea(kAnio, 2, "4001000023", 20);
    Linea(kAnio, 3, "4002000007", 30);
    Libros().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('4001000023', 'Aseguradora "
                  "Norte', 1), ('4002000007', 'Mediador', 1)");
    // An empty setting must not sweep every line.
    app().Base().exec("UPDATE Empresa SET CtaProFactura = NULL WHERE Codigo = :c", {{":c", kAnio}});
    const QStringList antes = LeeCuentasAutomaticas(app().Base(), kAnio);
    QStringList despues = antes;
    despues[TCuentasContables::Campos().indexOf("CtaCiaFactura")] = "40015";
    despues[TCuentasContables::Campos().indexOf("CtaProFactura")] = "40029";
    AplicaCuentasAutomaticas(app().Base(), kAnio, antes, despues);

    EXPECT_EQ(CuentasLineas(kAnio), (QStringList{"1:4001000023", "2:4001500023", "3:4002000007"}));
    EXPECT_EQ(CampoCuenta("4001500023", "Titulo").toString(), "Aseguradora Norte");
    EXPECT_TRUE(CampoCuenta("4001500023", "Aux").toBool());
    EXPECT_EQ(CampoCuenta("40015", "Titulo").toString(), "Facturación recibos compañías");
    EXPECT_FALSE(CampoCuenta("40015", "Aux").toBool());
    EXPECT_EQ(LeeCuentasAutomaticas(app().Base(), kAnio), despues);

    // Duplicates, two empty settings among them.
    QStringList dos = despues;
    dos[2] = dos[1];
    QStringList vacias = despues;
    vacias[3] = vacias[4] = QString();
    EXPECT_FALSE(CuentasRepetidas(despues));
    EXPECT_TRUE(CuentasRepetidas(dos));
    EXPECT_TRUE(CuentasRepetidas(vacias));

    // In the dialog a repeated value is refused and the edit goes back.
    TFormCfgContabilidad d(app().Base(), kAnio);
    QLineEdit *liquida = d.Edits[2];
    liquida->setText(d.Edits[1]->text());
    emit liquida->editingFinished();
    EXPECT_EQ(Textos().last(), "Cuenta duplicada.");
    EXPECT_EQ(liquida->text(), antes[2]);
    EXPECT_FALSE(d.ButtonAplicar->isEnabled());
}

TEST_P(FormDlgEjercicioTest, ConvertsA1990YearToThe2008Chart)
{
    PlanesYConversion();
    const int anio = 2009;
    ASSERT_TRUE(::CreaEjercicio(app().Base(), anio, 1, false));
    Libros(anio).exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux, D2) VALUES ('2200000005', 'Solar', "
                      "1, 5), ('2210000005', 'Nave', 1, 6), ('2110000005', 'Nave 2008', 1, 0), "
                      "('4373000015', 'Entregas', 1, 7)");
    Linea(anio, 2, "2200000005", 5);
    Linea(anio, 3, "2210000005", 6);
    Linea(anio, 4, "4373000015", 7);

    TFormDlgEjercicio w(app().Base());
    w.Selecciona(anio);
    ui::setModalHook([](QDialog &d) {
        auto &c = dynamic_cast<TFormDlgEjercicioConvertir &>(d);
        EXPECT_EQ(c.IDTipo(), 3); // PYMES comes chosen
        c.ButtonAceptar->click();
    });
    w.Convertir();
    EXPECT_EQ(Textos(), QStringList{"Proceso realizado."});

    // Remapped where free; an occupied number keeps the old row, and the lines move anyway.
    EXPECT_EQ(CuentasLineas(anio), (QStringList{"2:2100000005", "3:2110000005", "4:4383000015"}));
    EXPECT_FALSE(ExisteCuenta("2200000005", anio));
    EXPECT_EQ(CampoCuenta("2100000005", "D2", anio).toDouble(), 5.0);
    EXPECT_TRUE(ExisteCuenta("2210000005", anio));
    EXPECT_TRUE(ExisteCuenta("4383000015", anio));
    // The group accounts are the template's.
    EXPECT_EQ(CampoCuenta("129", "Titulo", anio).toString(), "Resultado del ejercicio");
    EXPECT_EQ(app().Base().scalar("SELECT IDTipo FROM Empresa WHERE Codigo = 2009").toInt(), 3);
    EXPECT_EQ(w.Filas().front().idTipo, 3);
}

TEST_P(FormDlgEjercicioTest, ClosingAndReversalFromTheWindow)
{
    Linea(kAnio, 2, "5700000001", 0);
    TFormDlgEjercicio w(app().Base());
    w.Selecciona(kAnio);
    w.InvertirCierre(); // open: nothing to reverse
    cnt().VentanasAbiertas = 1;
    ui::setModalHook([](QDialog &d) { dynamic_cast<TFormDlgEjercicioCierre &>(d).accept(); });
    w.CerrarEjercicio();
    cnt().VentanasAbiertas = 0;
    w.CerrarEjercicio();
    EXPECT_EQ(Cajas(), (QStringList{"error: El ejercicio 2025 no está cerrado.",
                                    "error: Para realizar este proceso cierre todas las ventanas "
                                    "activas.",
                                    "info: Ejercicio cerrado."}));
    // The working year is the next one, which the list now shows.
    EXPECT_EQ(EjercicioActual, kAnio + 1);
    EXPECT_EQ(Celda(w, kAnio, 5), "Cerrado");
    EXPECT_EQ(Celda(w, kAnio + 1, 5), "Abierto");

    respuestas = {ui::Yes};
    w.Selecciona(kAnio);
    w.InvertirCierre();
    EXPECT_EQ(Cajas(), (QStringList{"otro: ¿Invertir cierre del ejercicio?",
                                    "info: Cierre de ejercicio invertido."}));
    EXPECT_EQ(EjercicioActual, kAnio);
    EXPECT_EQ(Celda(w, kAnio, 5), "Abierto");
}

// An office with 2026 kept and closed (its closing entries on 129, 2027 opened); then
// 2025, empty or with entries, is closed from the window. A closed year takes nothing from
// another year's closing: the closing is refused, before its question, as an error naming both
// years, and neither year changes.
TEST_P(FormDlgEjercicioTest, ClosingAYearWhoseNextYearIsClosedIsRefusedAndChangesNothing)
{
    const int siguiente = kAnio + 1;
    CreaEjercicio(siguiente);
    AnioConBeneficio(siguiente);
    TCierreEjercicio(app().Base()).Cierra(siguiente);
    ASSERT_TRUE(ExisteCuenta("1290000000", siguiente));
    ASSERT_GT(Libros(siguiente)
                  .scalar("SELECT Count(*) FROM Asiento WHERE Cuenta = '1290000000'")
                  .toInt(),
              0);
    const QString rechazo = "error: No se puede cerrar el ejercicio 2025: el ejercicio 2026 está "
                            "cerrado. Invierta antes su cierre.";

    for (bool conAsientos : {false, true}) {
        SCOPED_TRACE(conAsientos ? "con asientos" : "vacío");
        if (conAsientos)
            AnioConBeneficio(kAnio);
        const QStringList antes = Foto(kAnio), antesSiguiente = Foto(siguiente);
        TFormDlgEjercicio w(app().Base());
        w.resize(1400, 900);
        ASSERT_TRUE(w.Selecciona(kAnio));
        int preguntas = 0;
        ui::setModalHook([&preguntas](QDialog &d) {
            ++preguntas;
            dynamic_cast<TFormDlgEjercicioCierre &>(d).ButtonAceptar->click();
        });
        mensajes.clear();
        w.ButtonCierre->click();
        EXPECT_EQ(Cajas(), QStringList{rechazo});
        EXPECT_EQ(preguntas, 0);
        EXPECT_EQ(Celda(w, kAnio, 5), "Abierto");
        EXPECT_EQ(Foto(kAnio), antes);
        EXPECT_EQ(Foto(siguiente), antesSiguiente);
        ExpectTodosCuadran(siguiente);
    }

    // Reversed, 2026 holds no entry the refused closings left; 2025 then closes as usual.
    TCierreEjercicio(app().Base()).Invierte(siguiente);
    EXPECT_EQ(Libros(siguiente).scalar("SELECT Count(*) FROM Asi WHERE Asiento = 1").toInt(), 0);
    TFormDlgEjercicio w(app().Base());
    w.Selecciona(kAnio);
    ui::setModalHook([](QDialog &d) { dynamic_cast<TFormDlgEjercicioCierre &>(d).accept(); });
    w.ButtonCierre->click();
    EXPECT_EQ(Cajas(), QStringList{"info: Ejercicio cerrado."});
    EXPECT_EQ(Celda(w, kAnio, 5), "Cerrado");
}

// The years change after the window looked, as another workstation changes them (done here
// on the data): 2024 is deleted; while the question is on the screen 2026 gets closed; then
// 2025, closed here, gets reversed and posted to. The tools read the years again and refuse, as
// errors naming the year; nothing changes.
TEST_P(FormDlgEjercicioTest, AJobFindingTheYearsChangedElsewhereRefusesAsAnError)
{
    const int siguiente = kAnio + 1;
    AnioConBeneficio(kAnio);
    CreaEjercicio(siguiente);
    AnioConBeneficio(siguiente);
    CreaEjercicio(kAnio - 1);
    TFormDlgEjercicio w(app().Base());
    w.resize(1400, 900);
    EliminaEjercicio(app().Base(), kAnio - 1, false);
    ASSERT_TRUE(w.Selecciona(kAnio - 1));
    mensajes.clear();
    w.ButtonCierre->click();
    EXPECT_EQ(Cajas(), QStringList{"error: Ejercicio contable 2024 no existe."});
    ui::setModalHook([&](QDialog &d) {
        TCierreEjercicio(app().Base()).Cierra(siguiente);
        dynamic_cast<TFormDlgEjercicioCierre &>(d).ButtonAceptar->click();
    });
    QStringList antes = Foto(kAnio);
    ASSERT_TRUE(w.Selecciona(kAnio));
    mensajes.clear();
    w.ButtonCierre->click();
    EXPECT_EQ(Cajas(), QStringList{"error: No se puede cerrar el ejercicio 2025: el ejercicio "
                                   "2026 está cerrado. Invierta antes su cierre."});
    EXPECT_EQ(Foto(kAnio), antes);
    EXPECT_EQ(Celda(w, kAnio, 5), "Abierto");

    TCierreEjercicio(app().Base()).Invierte(siguiente);
    ui::setModalHook([](QDialog &d) { dynamic_cast<TFormDlgEjercicioCierre &>(d).accept(); });
    w.Selecciona(kAnio);
    w.ButtonCierre->click();
    ASSERT_EQ(Cajas(), QStringList{"info: Ejercicio cerrado."});
    TCierreEjercicio(app().Base()).Invierte(kAnio);
    Apunta(Fecha(12, 1), {D("1290000000", 30), H("5700000001", 30)});
    antes = Foto(kAnio);
    respuestas = {ui::Yes};
    ASSERT_TRUE(w.Selecciona(kAnio));
    ASSERT_EQ(Celda(w, kAnio, 5), "Cerrado");
    w.ButtonInvertir->click();
    EXPECT_EQ(Cajas(), QStringList{"error: El ejercicio 2025 no está cerrado."});
    respuestas.clear();
    EXPECT_EQ(Foto(kAnio), antes);
    EXPECT_EQ(Debe("1290000000", 12), Euros(30));

    // Closed there again, while the list here still shows it open.
    ASSERT_EQ(Celda(w, kAnio, 5), "Abierto");
    TCierreEjercicio(app().Base()).Cierra(kAnio);
    antes = Foto(kAnio);
    w.ButtonCierre->click();
    EXPECT_EQ(Cajas(), QStringList{"error: El ejercicio 2025 ya está cerrado."});
    EXPECT_EQ(Foto(kAnio), antes);
    EXPECT_EQ(Celda(w, kAnio, 5), "Cerrado");
}

// An office converts its 2025 books, kept on the 1990 chart, to "PGC 2008": 2150000001 maps
// onto 2060000001, which the year has already, and 6820000001 and 2820000001 onto free numbers. A
// closed year is refused as an error naming it, before the question when the list shows it closed,
// after the answer when another workstation closed it while the question was on the screen; no
// table of the year changes and the list shows the year as it is.
TEST_P(FormDlgEjercicioTest, ConvertingAClosedYearIsRefusedAndChangesNothing)
{
    PlanesYConversion();
    app().Base().exec("UPDATE Empresa SET IDTipo = 1 WHERE Codigo = :c", {{":c", kAnio}});
    AnioConBeneficio(kAnio);
    Apunta(Fecha(9, 10), {D("2150000001", 300), H("5700000001", 300)});
    Apunta(Fecha(12, 10), {D("5700000001", 300), H("2150000001", 300)});
    Apunta(Fecha(10, 10), {D("6820000001", 40), H("2820000001", 40)});
    const QString rechazo =
        "error: No se puede convertir el ejercicio 2025: el ejercicio está cerrado.";

    for (bool cerradoAlMirar : {true, false}) {
        SCOPED_TRACE(cerradoAlMirar ? "cerrado en la lista" : "cerrado durante la pregunta");
        if (cerradoAlMirar)
            TCierreEjercicio(app().Base()).Cierra(kAnio);
        else
            TCierreEjercicio(app().Base()).Invierte(kAnio);
        QStringList antes = Foto(kAnio);
        TFormDlgEjercicio w(app().Base());
        w.resize(1400, 900);
        ASSERT_TRUE(w.Selecciona(kAnio));
        ASSERT_EQ(Celda(w, kAnio, 5), cerradoAlMirar ? "Cerrado" : "Abierto");
        int preguntas = 0;
        ui::setModalHook([&](QDialog &d) {
            ++preguntas;
            auto &c = dynamic_cast<TFormDlgEjercicioConvertir &>(d);
            if (!cerradoAlMirar) {
                TCierreEjercicio(app().Base()).Cierra(kAnio);
                antes = Foto(kAnio);
            }
            c.ListPlan->setCurrentRow(0);
            c.ButtonAceptar->click();
        });
        mensajes.clear();
        ASSERT_TRUE(w.ButtonConvertir->isEnabled());
        w.ButtonConvertir->click();
        EXPECT_EQ(Cajas(), QStringList{rechazo});
        EXPECT_EQ(preguntas, cerradoAlMirar ? 0 : 1);
        EXPECT_EQ(Foto(kAnio), antes);
        EXPECT_EQ(Celda(w, kAnio, 2), "PGC 1990");
        EXPECT_EQ(Celda(w, kAnio, 5), "Cerrado");
        EXPECT_TRUE(ExisteCuenta("6820000001"));
        ExpectTodosCuadran(kAnio);
    }
}

// The same office's open year: the lines of 2150000001 move onto 2060000001, and the totals go
// with them in the conversion itself; every account's monthly totals equal its lines when it
// ends, the renumbered sub-accounts' among them.
TEST_P(FormDlgEjercicioTest, ConvertingAnOpenYearLeavesEveryTotalEqualToItsLines)
{
    PlanesYConversion();
    app().Base().exec("UPDATE Empresa SET IDTipo = 1 WHERE Codigo = :c", {{":c", kAnio}});
    AnioConBeneficio(kAnio);
    Apunta(Fecha(3, 10), {D("2060000001", 50), H("5700000001", 50)});
    Apunta(Fecha(6, 10), {D("5700000001", 50), H("2060000001", 50)});
    Apunta(Fecha(9, 10), {D("2150000001", 300), H("5700000001", 300)});
    Apunta(Fecha(12, 10), {D("5700000001", 300), H("2150000001", 300)});
    Apunta(Fecha(10, 10), {D("6820000001", 40), H("2820000001", 40)});
    ExpectTodosCuadran(kAnio);

    TFormDlgEjercicio w(app().Base());
    w.resize(1400, 900);
    ASSERT_TRUE(w.Selecciona(kAnio));
    ui::setModalHook([](QDialog &d) {
        auto &c = dynamic_cast<TFormDlgEjercicioConvertir &>(d);
        c.ListPlan->setCurrentRow(0);
        c.ButtonAceptar->click();
    });
    mensajes.clear();
    w.ButtonConvertir->click();
    EXPECT_EQ(Cajas(), QStringList{"info: Proceso realizado."});
    EXPECT_EQ(Celda(w, kAnio, 2), "PGC 2008");

    // The old row stays, with nothing left on it; the row it merged onto holds both.
    ASSERT_TRUE(ExisteCuenta("2150000001"));
    for (int mes : {9, 12}) {
        EXPECT_TRUE(Debe("2150000001", mes).isZero()) << mes;
        EXPECT_TRUE(Haber("2150000001", mes).isZero()) << mes;
    }
    EXPECT_EQ(Debe("2060000001", 3), Euros(50));
    EXPECT_EQ(Haber("2060000001", 6), Euros(50));
    EXPECT_EQ(Debe("2060000001", 9), Euros(300));
    EXPECT_EQ(Haber("2060000001", 12), Euros(300));
    EXPECT_FALSE(ExisteCuenta("6820000001"));
    EXPECT_EQ(Debe("6810000001", 10), Euros(40));
    EXPECT_EQ(Haber("2810000001", 10), Euros(40));
    ExpectTodosCuadran(kAnio);
}

// Every tool that moves entry lines between accounts or changes a year's chart or state, used as
// a user uses it on 2025 with entries. On the year it works on, every account's monthly totals
// equal its lines when it ends, month by month. On a year in the other state, closed (or, for
// the reversal, open) before it starts or by another workstation while it waits (its question,
// or its button not yet pressed), it is refused in its own words and no table of the year
// changes, nor the year's row with its settings.
TEST_P(FormDlgEjercicioTest, EveryToolThatMovesLinesKeepsTotalsEqualToLinesAndRefusesAClosedYear)
{
    PlanesYConversion();
    AnioConBeneficio(kAnio);
    // The receipts' billing account of the posting settings, in two months.
    Apunta(Fecha(3, 5), {D("5615000001", 3796.77), H("4000000001", 3796.77)});
    Apunta(Fecha(12, 5), {D("4000000001", 4218.04), H("5615000001", 4218.04)});
    Apunta(Fecha(5, 2), {D("5700000001", 10), H("7000000002", 10)});
    // Lines the conversion moves, one of them onto an account the year has.
    Apunta(Fecha(3, 10), {D("2060000001", 50), H("5700000001", 50)});
    Apunta(Fecha(9, 10), {D("2150000001", 300), H("5700000001", 300)});
    Apunta(Fecha(10, 10), {D("6820000001", 40), H("2820000001", 40)});
    ExpectTodosCuadran(kAnio);

    // Where the tool waits for the user: the other workstation acts then.
    std::function<void()> alEsperar;
    auto espera = [&] {
        if (auto f = std::exchange(alEsperar, nullptr))
            f();
    };
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        if (r.icon == ui::Icon::Question)
            espera();
        if (respuestas.empty())
            return int(ui::Ok);
        const int b = respuestas.front();
        respuestas.pop_front();
        return b;
    });
    ui::setModalHook([&](QDialog &d) {
        espera();
        if (auto *c = dynamic_cast<TFormDlgEjercicioCierre *>(&d)) {
            c->ButtonAceptar->click();
        } else if (auto *c = dynamic_cast<TFormDlgEjercicioConvertir *>(&d)) {
            c->ListPlan->setCurrentRow(0);
            c->ButtonAceptar->click();
        } else if (auto *c = dynamic_cast<TFormCfgContabilidad *>(&d)) {
            test::Escribe(c->Edits[0], "5616000001"); // "Facturación recibos"
            c->ButtonAceptar->click();
            if (c->isVisible())
                c->ButtonCancelar->click();
        }
    });
    auto enVentana = [this](auto boton) {
        TFormDlgEjercicio w(app().Base());
        w.resize(1400, 900);
        ASSERT_TRUE(w.Selecciona(kAnio));
        (w.*boton)->click();
    };
    const QString cambiar =
        "No se pueden cambiar las cuentas del ejercicio 2025: el ejercicio está cerrado.";
    struct Herramienta
    {
        const char *nombre;
        std::function<void()> usa;
        QString rechazo, rechazoAlEsperar;
        QString trabaja = "A"; // the state it works on
        std::function<void()> prepara = {};
    };
    const Herramienta herramientas[] = {
        {"Ejercicios › Abrir (cuentas de asientos automáticos)",
         [&] { enVentana(&TFormDlgEjercicio::ButtonAbrir); },
         "Imposible continuar. Ejercicio cerrado.", cambiar},
        {"Sustituir subcuentas",
         [&] {
             TFormDlgSubcuentaSustituir d;
             d.EditOrigen->setText("7000000001");
             d.EditDestino->setText("7000000002");
             respuestas = {ui::Yes};
             d.BotonSustituir->click();
         },
         cambiar, cambiar},
        {"Renumerar asientos",
         [&] {
             TFormRenAsiento d;
             espera();
             d.ButtonEjecutar->click();
         },
         "No se pueden renumerar los asientos del ejercicio 2025: el ejercicio está cerrado.",
         "No se pueden renumerar los asientos del ejercicio 2025: el ejercicio está cerrado."},
        {"Actualizar saldos",
         [&] {
             TFormCtaActSaldo d;
             espera();
             d.ButtonEjecutar->click();
         },
         "No se pueden actualizar los saldos del ejercicio 2025: el ejercicio está cerrado.",
         "No se pueden actualizar los saldos del ejercicio 2025: el ejercicio está cerrado."},
        {"Convertir a PCG 2008", [&] { enVentana(&TFormDlgEjercicio::ButtonConvertir); },
         "No se puede convertir el ejercicio 2025: el ejercicio está cerrado.",
         "No se puede convertir el ejercicio 2025: el ejercicio está cerrado.", "A",
         // Kept on the 1990 chart.
         [&] {
             app().Base().exec("UPDATE Empresa SET IDTipo = 1 WHERE Codigo = :c", {{":c", kAnio}});
         }},
        {"Cerrar ejercicio", [&] { enVentana(&TFormDlgEjercicio::ButtonCierre); },
         "El ejercicio 2025 ya está cerrado.", "El ejercicio 2025 ya está cerrado."},
        {"Invertir cierre",
         [&] {
             respuestas = {ui::Yes};
             enVentana(&TFormDlgEjercicio::ButtonInvertir);
         },
         "El ejercicio 2025 no está cerrado.", "El ejercicio 2025 no está cerrado.", "C"},
    };
    for (const Herramienta &h : herramientas) {
        SCOPED_TRACE(h.nombre);
        if (h.prepara)
            h.prepara();
        const QString otro = h.trabaja == "A" ? "C" : "A";
        for (bool alEsperarle : {false, true}) {
            SCOPED_TRACE(alEsperarle ? "cambiado mientras espera" : "cambiado antes");
            SituacionOtroPuesto(kAnio, alEsperarle ? h.trabaja : otro);
            QStringList antes = Foto(kAnio);
            if (alEsperarle)
                alEsperar = [&] {
                    SituacionOtroPuesto(kAnio, otro);
                    antes = Foto(kAnio);
                };
            mensajes.clear();
            h.usa();
            EXPECT_EQ(Errores(), QStringList{alEsperarle ? h.rechazoAlEsperar : h.rechazo});
            EXPECT_EQ(Foto(kAnio), antes);
            EXPECT_FALSE(alEsperar) << "the tool never waited";
            alEsperar = nullptr;
            respuestas.clear();
        }
        SituacionOtroPuesto(kAnio, h.trabaja);
        mensajes.clear();
        h.usa();
        EXPECT_EQ(Errores(), QStringList{});
        respuestas.clear();
        ExpectTodosCuadran(kAnio);
    }
}

// 2027 was made with "Nuevo" on "PGC 2008 PYMES": its material and intangible assets stand on
// 281 and 280 of that chart, which the 1990 map would move onto other accounts. Converting it
// is refused in words naming the year and its chart, before the question when the list shows
// the chart, after the answer when another workstation converted it while the question waited;
// nothing of the year changes.
TEST_P(FormDlgEjercicioTest, AYearOnA2008ChartIsNotConvertedAgain)
{
    PlanesYConversion();
    const int anio = 2027;
    ASSERT_TRUE(::CreaEjercicio(app().Base(), anio, 3, false));
    Linea(anio, 2, "2810000001", 40);
    Linea(anio, 3, "2800000001", 20);
    for (bool alMirar : {true, false}) {
        SCOPED_TRACE(alMirar ? "en la lista" : "durante la pregunta");
        OtroPuesto().exec("UPDATE Empresa SET IDTipo = :t WHERE Codigo = :c",
                          {{":t", alMirar ? 3 : 1}, {":c", anio}});
        QStringList antes = Foto(anio);
        TFormDlgEjercicio w(app().Base());
        w.resize(1400, 900);
        ASSERT_TRUE(w.Selecciona(anio));
        int preguntas = 0;
        ui::setModalHook([&](QDialog &d) {
            ++preguntas;
            if (!alMirar) {
                OtroPuesto().exec("UPDATE Empresa SET IDTipo = 3 WHERE Codigo = :c",
                                  {{":c", anio}});
                antes = Foto(anio);
            }
            dynamic_cast<TFormDlgEjercicioConvertir &>(d).ButtonAceptar->click();
        });
        mensajes.clear();
        w.ButtonConvertir->click();
        EXPECT_EQ(Cajas(), QStringList{"error: No se puede convertir el ejercicio 2027: su plan "
                                       "contable ya es PGC 2008 PYMES."});
        EXPECT_EQ(preguntas, alMirar ? 0 : 1);
        EXPECT_EQ(Foto(anio), antes);
        EXPECT_EQ(Celda(w, anio, 2), "PGC 2008 PYMES");
    }
}

// The year's state as it stands when the button is pressed, whatever the list shows: another
// workstation closes and opens 2025 behind the window. A close of a closed year and a reversal
// of an open one are refused before their question in words that say why, and the list is drawn
// again; a row shown closed whose close was reversed elsewhere is closed; "Sustituir subcuentas"
// refuses a closed year before its question.
TEST_P(FormDlgEjercicioTest, ClosingAndReversalReadTheYearAndSayWhatStopsThem)
{
    AnioConBeneficio(kAnio);
    Subcuenta("7000000002");
    SituacionOtroPuesto(kAnio, "C");
    {
        TFormDlgSubcuentaSustituir d;
        d.EditOrigen->setText("7000000001");
        d.EditDestino->setText("7000000002");
        respuestas = {ui::Yes};
        mensajes.clear();
        d.BotonSustituir->click();
        EXPECT_EQ(Cajas(), QStringList{"error: No se pueden cambiar las cuentas del ejercicio "
                                       "2025: el ejercicio está cerrado."});
        respuestas.clear();
    }
    SituacionOtroPuesto(kAnio, "A");

    TFormDlgEjercicio w(app().Base());
    w.resize(1400, 900);
    int preguntas = 0;
    ui::setModalHook([&](QDialog &d) {
        ++preguntas;
        dynamic_cast<TFormDlgEjercicioCierre &>(d).ButtonAceptar->click();
    });
    const QString yaCerrado = "error: El ejercicio 2025 ya está cerrado.",
                  noCerrado = "error: El ejercicio 2025 no está cerrado.";
    struct Caso
    {
        const char *nombre;
        const char *otroPuesto; // what the other workstation leaves, "" nothing
        QPushButton *boton;
        QStringList cajas;
        const char *estado; // the row's state afterwards
        int preguntas;
    };
    const Caso casos[] = {
        {"cerrar, cerrado en otro puesto", "C", w.ButtonCierre, {yaCerrado}, "Cerrado", 0},
        {"cerrar, mostrado cerrado", "", w.ButtonCierre, {yaCerrado}, "Cerrado", 0},
        {"cerrar, invertido en otro puesto",
         "A",
         w.ButtonCierre,
         {"info: Ejercicio cerrado."},
         "Cerrado",
         1},
        {"invertir, abierto en otro puesto", "A", w.ButtonInvertir, {noCerrado}, "Abierto", 0},
        {"invertir, mostrado abierto", "", w.ButtonInvertir, {noCerrado}, "Abierto", 0},
        {"invertir, cerrado en otro puesto",
         "C",
         w.ButtonInvertir,
         {"otro: ¿Invertir cierre del ejercicio?", "info: Cierre de ejercicio invertido."},
         "Abierto",
         0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (*c.otroPuesto)
            SituacionOtroPuesto(kAnio, c.otroPuesto);
        ASSERT_TRUE(w.Selecciona(kAnio));
        preguntas = 0;
        respuestas = {ui::Yes};
        mensajes.clear();
        c.boton->click();
        EXPECT_EQ(Cajas(), c.cajas);
        EXPECT_EQ(preguntas, c.preguntas);
        EXPECT_EQ(Celda(w, kAnio, 5), c.estado);
        respuestas.clear();
    }
    ExpectTodosCuadran(kAnio);
}

// "Ayuda" of the window and of both of its dialogs opens the fiscal years' help topic.
TEST_P(FormDlgEjercicioTest, EachAyudaOpensTheFiscalYearsTopic)
{
    TFormDlgEjercicio w(app().Base());
    TFormDlgEjercicioNuevo nuevo;
    TFormDlgEjercicioConvertir convertir;
    const std::pair<const char *, QPushButton *> botones[] = {
        {"Ejercicios contables", w.ButtonAyuda},
        {"Crear nuevo ejercicio contable", nuevo.ButtonAyuda},
        {"Convertir ejercicio contable", convertir.ButtonAyuda}};
    for (const auto &[ventana, boton] : botones) {
        test::Navegador navegador;
        boton->click();
        ASSERT_EQ(navegador.abiertas.size(), 1) << ventana;
        EXPECT_EQ(test::TemaAyuda(navegador.abiertas.first()), "ejercicios-contables") << ventana;
    }
}

TRAMONTA_APP_TEST_SUITE(FormDlgEjercicioTest);

} // namespace
