// The search pickers over queries: word search over several fields with its hits and misses,
// mode search by one field, typed texts bound as parameters, cancel gives 0.

#include "UiTest.h"

#include "core/Busqueda.h"
#include "core/DApp.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "ui/FormLisBusca.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace test {
namespace {

// Runs the pickers against a real database with a few clients, risks and policies. The rows are
// chosen so that a policy can be reached by its holder's name, its risk description, its code or
// the insurer's number, and each expected list shows which way matched.
class FormLisBuscaTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it is tested here
        // before any SQL is run.
        if (IsSkipped())
            return;
        sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (1, 'GARCIA LOPEZ, ANA'), "
            "(2, 'LOPEZ GARCIA, JUAN'), (3, 'GARCIA RUIZ, LUIS'), (4, 'D''ARTOIS, ANA')");
        // The first risk belongs to policy 3, whose holder is GARCIA RUIZ: only this description
        // makes that policy match "lopez".
        sql("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Descripcion) VALUES "
            "(1, 3, 'LOPEZ GARCIA CALLE MAYOR'), (2, 4, 'PISO')");
        // Policy 123 and the number '1234-Z' of policy 5 let one typed text match by code and by
        // number. Holder 0 and risk 0 point to no row, so those policies must be found without
        // either.
        sql("INSERT INTO Poliza (Codigo, Poliza, Clase, Sit, Tomador, IDPatrimonio) VALUES "
            "(1, 'A-77', 'I', 'V', 1, 0), (2, 'B-88', 'C', 'V', 2, 0), "
            "(3, 'C-99', 'I', 'A', 3, 1), (4, 'D-11', 'I', 'P', 4, 2), "
            "(123, 'X-1', 'I', 'V', 0, 0), (5, '1234-Z', 'I', 'V', 0, 0)");
    }

    // The codes the word search lists for a text (the box filled and Enter pressed).
    std::vector<int> busca(const DeclaracionBusca &d, const QString &texto,
                           const QString &extra = {})
    {
        // A new picker for each search, so no query, order or text is left over from the one
        // before.
        TFormLisBusca f(d, extra);
        f.show();
        f.EditBus->setText(texto);
        tecla(*f.EditBus, Qt::Key_Return);
        std::vector<int> codigos;
        // The query stays closed when there was nothing to search for, and that counts as an empty
        // result.
        if (!f.consulta().Active())
            return codigos;
        for (f.consulta().First(); !f.consulta().Eof(); f.consulta().Next())
            codigos.push_back(f.consulta().FieldByName(d.clave).AsInteger());
        // The picker lists the rows in its own order, while the expected codes are written in
        // ascending order.
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    }
};

TEST_P(FormLisBuscaTest, BusquedaPorPalabrasEnPolizas)
{
    struct Caso
    {
        QString texto;
        std::vector<int> codigos;
    };
    // Unquoted, "garcia lopez" reaches policies 1 and 2 by the holder and 3 by the risk. Quoted,
    // the words must be together and in that order, which leaves out "LOPEZ GARCIA". The
    // apostrophe in "d'artois" would break the statement if the text were pasted into it instead
    // of bound.
    const Caso casos[] = {
        // Both words in the holder's name in any order, or in the risk description.
        {"garcia lopez", {1, 2, 3}},
        {"\"garcia lopez\"", {1}}, // a quoted phrase is one word
        // The code typed and the insurer numbers starting with it; 0 adds no code.
        {"123", {5, 123}},
        {"b-8", {2}},
        {"d'artois", {4}},
        {"Ruíz", {3}}, // upper case without accents
    };
    for (const Caso &c : casos)
        EXPECT_EQ(busca(lis::Poliza(), c.texto), c.codigos) << c.texto.toStdString();
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormLisBuscaTest, ComodinesTecleadosSonLiterales)
{
    // The rows come in pairs that tell a literal from a wildcard: if "_" matched any character,
    // "x_1" would also bring 202; if "%" did, "50%" would bring 204; if "*" did, "q*" would bring
    // 206. The search for "xa" shows that 202 can be found.
    sql("INSERT INTO Poliza (Codigo, Poliza, Clase, Sit, Tomador, IDPatrimonio) VALUES "
        "(201, 'X_1', 'I', 'V', 0, 0), (202, 'XA1', 'I', 'V', 0, 0), "
        "(203, '50%-B', 'I', 'V', 0, 0), (204, '500-B', 'I', 'V', 0, 0), "
        "(205, 'Q*', 'I', 'V', 0, 0), (206, 'QR', 'I', 'V', 0, 0)");
    struct Caso
    {
        QString texto;
        std::vector<int> codigos;
    };
    const Caso casos[] = {{"x_1", {201}}, {"50%", {203}}, {"q*", {205}}, {"xa", {202}}};
    for (const Caso &c : casos)
        EXPECT_EQ(busca(lis::Poliza(), c.texto), c.codigos) << c.texto.toStdString();
}

// "garcia" finds policies 1, 2 and 3, numbered A-77, B-88 and C-99. By holder they run 1, 3, 2, so
// the sort moves policy 3 from the last place to the middle and the test can tell whether the
// current row followed it.
TEST_P(FormLisBuscaTest, OrdenPorTituloDeColumnaYTextosDeCodigos)
{
    TFormLisBusca f(lis::Poliza());
    f.show();
    f.EditBus->setText("garcia");
    f.buscar();
    ASSERT_TRUE(f.consulta().Active());
    // First sorted by the insurer policy number.
    EXPECT_EQ(f.consulta().FieldByName("Poliza").AsString(), "A-77");
    // The field stores 'V'; its display text is the word for that code. It is checked again after
    // the sorts, which must not lose it.
    EXPECT_EQ(f.consulta().FieldByName("Sit").DisplayText(), "Vigente");
    f.consulta().Last(); // C-99, policy 3
    auto *cabecera = f.DBGrid->horizontalHeader();
    // Emits the header's signal in place of a mouse click. The 4 is the column's position, so it
    // changes if the declaration gains or moves columns.
    emit cabecera->sectionClicked(4); // Tomador, ascending
    EXPECT_EQ(f.consulta().FieldByName("Codigo").AsInteger(), 3); // the row stays current
    f.consulta().First();
    EXPECT_EQ(f.consulta().FieldByName("TomadorNombre").AsString(), "GARCIA LOPEZ, ANA");
    emit cabecera->sectionClicked(4); // descending
    f.consulta().First();
    EXPECT_EQ(f.consulta().FieldByName("TomadorNombre").AsString(), "LOPEZ GARCIA, JUAN");
    EXPECT_EQ(f.consulta().FieldByName("Sit").DisplayText(), "Vigente");
}

TEST_P(FormLisBuscaTest, SinResultadoAvisaYTextoEnBlancoNoBusca)
{
    EXPECT_TRUE(busca(lis::Poliza(), "zzz").empty());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se han encontrado pólizas para el argumento especificado.");
    // Blanks alone count as no text: nothing is searched and no notice is added, so the count
    // stays at the one left by "zzz".
    EXPECT_TRUE(busca(lis::Poliza(), "   ").empty());
    EXPECT_EQ(mensajes.size(), 1u);
}

TEST_P(FormLisBuscaTest, CondicionExtraDeLasColectivas)
{
    // The extra condition is written over the alias "mas" and narrows the search: "garcia" alone
    // gives 1, 2 and 3, and only 2 has class C.
    EXPECT_EQ(busca(lis::Poliza(), "garcia", "mas.Clase = 'C'"), std::vector<int>{2});
    // The steps are handed over before the picker is opened, because the call that opens it does
    // not return until the dialog closes.
    conduce([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Pólizas colectivas");
        auto &f = static_cast<TFormLisBusca &>(d);
        f.EditBus->setText("garcia");
        f.buscar();
        f.BitBtnAceptar->click();
    });
    // No policy has code 99, so the 2 can only come from the accepted row.
    EXPECT_EQ(SeleccionaPolizaColectiva(99), 2);
}

TEST_P(FormLisBuscaTest, EntidadesYRecibos)
{
    sql("INSERT INTO Entidad (Entidad, Nombre) VALUES (49, 'BANCO SANTANDER'), "
        "(2100, 'CAIXABANK'), (182, 'BANCO BILBAO')");
    // One box serves both for the name and for the code: "banco" matches two names, and "2100"
    // matches a code.
    EXPECT_EQ(busca(lis::Entidad(), "banco"), (std::vector<int>{49, 182}));
    EXPECT_EQ(busca(lis::Entidad(), "2100"), std::vector<int>{2100});
    EXPECT_TRUE(busca(lis::Entidad(), "ing").empty());
    EXPECT_EQ(mensajes.back().text,
              "No se han encontrado entidades bancarias para el argumento especificado.");

    sql("INSERT INTO Recibo (Codigo, Poliza, RecCia, Tomador, SitS, TipRec) VALUES "
        "(10, 1, 'R-500', 1, 'P', 'P'), (11, 3, 'R-501', 3, 'C', 'C')");
    // A receipt is found by its own number, by the number of its policy ("a-7" is the start of
    // A-77, the policy of receipt 10) or by its holder. The last search finds receipt 11, which
    // the extra condition then drops because its state is 'C'.
    EXPECT_EQ(busca(lis::Recibo(), "r-50"), (std::vector<int>{10, 11}));
    EXPECT_EQ(busca(lis::Recibo(), "a-7"), std::vector<int>{10}); // the policy's number
    EXPECT_EQ(busca(lis::Recibo(), "ruiz"), std::vector<int>{11});
    EXPECT_EQ(busca(lis::Recibo(), "ruiz", "mas.SitS = 'P'"), std::vector<int>{});
}

// The number's start is a range on the index of the number's upper case, apart from the word
// searches: the same rows as before (upper case on both sides, accents kept, "_" and "%" plain
// characters), and a plan that reads that index, in both pickers.
TEST_P(FormLisBuscaTest, ElNumeroDePolizaLeeSuIndice)
{
    // Numbers with an accent, with "Ñ" and in lower case with "_" and "%", to cover what the index
    // on the upper case could treat differently from the typed text.
    sql("INSERT INTO Poliza (Codigo, Poliza, Clase, Sit, Tomador, IDPatrimonio) VALUES "
        "(301, 'Ñ-5', 'I', 'V', 0, 0), (302, 'É-7', 'I', 'V', 0, 0), (303, 'q_1%', 'I', 'V', 0, "
        "0)");
    // Receipt 22 has no number of its own, so only its policy's number can find it; receipt 23 is
    // the opposite, found by its own number while its policy is A-77.
    sql("INSERT INTO Recibo (Codigo, Poliza, RecCia, Tomador, SitS, TipRec) VALUES "
        "(20, 301, 'X-1', 0, 'P', 'P'), (21, 302, 'é-9', 0, 'P', 'P'), (22, 303, NULL, 0, 'P', "
        "'P'), "
        "(23, 1, 'q_1%b', 1, 'P', 'P')");
    struct Caso
    {
        const DeclaracionBusca *decl;
        QString texto;
        std::vector<int> codigos;
    };
    // "ñ-" finds 'Ñ-5' because the fold keeps the letter, whereas "e-9" misses 'é-9', whose upper
    // case keeps the accent. "q_1%z" finds nothing, which shows that the characters after "_" and
    // "%" still count.
    const Caso casos[] = {
        {&lis::Poliza(), "ñ-", {301}},
        {&lis::Poliza(), "É-7", {}}, // the text is folded, the number is not
        {&lis::Poliza(), "Q_1%", {303}},
        {&lis::Poliza(), "q_1%z", {}},
        {&lis::Recibo(), "ñ-5", {20}},
        {&lis::Recibo(), "q_1%", {22, 23}}, // by the policy's number and by its own
        {&lis::Recibo(), "x-", {20}},
        {&lis::Recibo(), "e-9", {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(busca(*c.decl, c.texto), c.codigos) << c.texto.toStdString();

    const bool sqlite = DApp->Base().dialect() == db::Dialect::SQLite;
    for (const DeclaracionBusca *d : {&lis::Poliza(), &lis::Recibo()}) {
        QString sentencia;
        db::Params params;
        // Keeps the last statement with a UNION and its parameters, exactly as the picker ran it,
        // so that the plan examined belongs to the real search.
        DApp->Base().setTrace([&](const QString &s, const db::Params &p) {
            if (s.contains(QStringLiteral("UNION"))) {
                sentencia = s;
                params = p;
            }
        });
        busca(*d, "ñ-5");
        // The trace writes to variables of this loop pass, so it is removed before they go out of
        // scope.
        DApp->Base().setTrace({});
        ASSERT_FALSE(sentencia.isEmpty()) << d->nombre.toStdString();
        if (!sqlite) {
            // The values written in, longest names first (prefijo2 before prefijo).
            std::sort(params.begin(), params.end(),
                      [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
            // The colon is taken off the name and put back, so names match the placeholders
            // whether or not they carry it.
            for (const auto &[nombre, valor] : params)
                sentencia.replace(QLatin1Char(':') +
                                      QString(nombre).remove(0, nombre.startsWith(':')),
                                  QLatin1Char('\'') + valor.toString() + QLatin1Char('\''));
            // No placeholders remain in the text, so nothing may be bound to it any more.
            params.clear();
            sql("SET enable_seqscan = off"); // tables this small are read whole otherwise
        }
        QString plan;
        // SQLite returns the description of each plan step in its fourth column, PostgreSQL
        // returns each plan line in a single one.
        for (const auto &r :
             DApp->Base()
                 .select(QStringLiteral("EXPLAIN ") +
                             (sqlite ? QStringLiteral("QUERY PLAN ") : QString()) + sentencia,
                         params)
                 .rows)
            plan += r.value(sqlite ? 3 : 0).toString() + QLatin1Char('\n');
        // The setting lasts for the whole session and would otherwise affect the statements that
        // follow.
        if (!sqlite)
            sql("RESET enable_seqscan");
        // PostgreSQL turns unquoted names into lower case, so the index name is compared without
        // regard to case.
        EXPECT_TRUE(plan.contains(QStringLiteral("Poliza_PolizaMay"), Qt::CaseInsensitive))
            << d->nombre.toStdString() << "\n"
            << plan.toStdString();
    }
}

// The word searches skip the accents' fold where a text has nothing to fold: every text is
// still found by the same patterns as the program folds it (TextoBusqueda), and on SQLite as the
// folded column of the indexes and the searches by the start. (On PostgreSQL that column folds
// by the server's collation, which leaves "ß" as it is.)
TEST_P(FormLisBuscaTest, LasPalabrasSeComparanComoElTextoPlegado)
{
    const db::Dialect d = DApp->Base().dialect();
    const QString t = QStringLiteral("x.t");
    // Returns two flags for one text and one pattern: whether the word search column matches, and
    // whether the folded column does. The inner SELECT turns the bound text into a column named
    // x.t, as both expressions are built over a column, and the CAST limits the texts to 80
    // characters.
    const QString sentencia =
        QStringLiteral("SELECT CASE WHEN %1 LIKE :p ESCAPE '!' THEN 1 ELSE 0 END, CASE WHEN %2 "
                       "LIKE :p ESCAPE '!' THEN 1 ELSE 0 END FROM (SELECT CAST(:t AS "
                       "VARCHAR(80)) AS t) x")
            .arg(ColumnaPalabras(d, t), ColumnaBusqueda(t));
    // Plain and accented texts, letters that are not simple accented vowels, and one made of the
    // wildcards and the escape character "!" itself.
    const QStringList textos{"García López", "garcia lopez", "Ñandú PEÑA", "ñandu",
                             "ÀÁÄÂÃ èéëê ìíïî òóöôõ ùúüû çÇ", "Straße, Ørsted, Œuvre",
                             "50%_!", "mixed Ascii y ÑAND"};
    QStringList patrones{"GARCIA", "LOPEZ", "ÑANDU", "NANDU", "AAAAA EEEE", "STRASSE", "ØRSTED",
                         "50%_!", "ASCII", "XYZ"};
    // Each text's own fold joins the patterns, so every text has at least one that must match.
    // With 8 texts and 18 patterns this makes 144 comparisons.
    for (const QString &texto : textos)
        patrones << TextoBusqueda(texto);
    int hallados = 0;
    for (const QString &texto : textos)
        for (const QString &patron : patrones) {
            const auto filas =
                DApp->Base()
                    .select(sentencia, {{QStringLiteral("t"), texto},
                                        {QStringLiteral("p"), db::sql::likeContains(patron)}})
                    .rows;
            ASSERT_EQ(filas.size(), 1u);
            // The program's own fold decides the expected answer, so the SQL expression is held to
            // it and not to a list written by hand.
            EXPECT_EQ(filas[0].value(0).toInt(), TextoBusqueda(texto).contains(patron) ? 1 : 0)
                << texto.toStdString() << " / " << patron.toStdString();
            if (d == db::Dialect::SQLite) {
                EXPECT_EQ(filas[0].value(0).toInt(), filas[0].value(1).toInt())
                    << texto.toStdString() << " / " << patron.toStdString();
            }
            hallados += filas[0].value(0).toInt();
        }
    // The comparisons above would also agree if nothing ever matched; this count rules that out.
    EXPECT_GE(hallados, textos.size()); // each text's own fold at least
}

TEST_P(FormLisBuscaTest, AceptarSoloConResultadoYCancelarDevuelveCero)
{
    conduce([](QDialog &d) {
        auto &f = static_cast<TFormLisBusca &>(d);
        EXPECT_FALSE(f.BitBtnAceptar->isEnabled());
        f.EditBus->setText("d'art");
        f.buscar();
        EXPECT_TRUE(f.BitBtnAceptar->isEnabled());
        f.BitBtnAceptar->click();
    });
    EXPECT_EQ(SeleccionaPoliza(), 4);
    // Ways of leaving without accepting: 0 presses Cancel, 1 presses Escape and 2 does nothing
    // after the search. A row has been found each time, so the 0 returned comes from not accepting
    // and not from an empty result.
    for (int forma = 0; forma < 3; ++forma) {
        conduce([forma](QDialog &d) {
            auto &f = static_cast<TFormLisBusca &>(d);
            f.EditBus->setText("d'art");
            f.buscar();
            if (forma == 0)
                f.BitBtnCancelar->click();
            else if (forma == 1)
                tecla(f, Qt::Key_Escape);
        });
        EXPECT_EQ(SeleccionaPoliza(), 0);
    }
}

// Here the combo chooses one field and the text is compared with that field alone, by its type:
// codes, dates, states or texts.
TEST_P(FormLisBuscaTest, BusquedaPorModos)
{
    sql("INSERT INTO RecBan (Codigo, Titulo, Fecha, Entidad, Sit) VALUES "
        "(1, 'REMESA \"MARZO\"', '2024-03-25', 49, 'P'), (2, 'ABRIL', '2024-04-25', 182, 'C')");
    sql("INSERT INTO Siniestr (Codigo, Poliza, Tomador, SinCia, FecSin, Sit) VALUES "
        "(7, 1, 1, 'S-2024-1', '2024-01-10', 'A'), (8, 3, 3, 'S-2023-9', '2023-05-02', 'C')");
    struct Caso
    {
        const DeclaracionBusca *decl;
        QString modo, texto;
        int codigo; // 0: nothing found
    };
    // "garcia l" is taken as one text, so it matches GARCIA LOPEZ but not GARCIA RUIZ, LUIS, which
    // a search word by word would also find. A quote mark is likewise a plain character. "dos" is
    // no number, so a search by code finds nothing instead of failing.
    const Caso casos[] = {
        {&lis::Remesa(), "Título", "remesa \"mar", 1},
        {&lis::Remesa(), "ID Remesa", "2", 2},
        {&lis::Remesa(), "ID Remesa", "dos", 0},
        {&lis::Remesa(), "Fecha", "25/03/2024", 1},
        {&lis::Remesa(), "Situación", "c", 2},
        {&lis::Remesa(), "Entidad", "182", 2},
        {&lis::Siniestro(), "Nº Siniestro cía.", "S-2023", 8},
        {&lis::Siniestro(), "Tomador", "garcia l", 7},
        {&lis::Siniestro(), "ID Póliza", "3", 8},
        {&lis::Siniestro(), "Nº Póliza cía.", "A-", 7},
        {&lis::Siniestro(), "Situación", "c", 0}, // compared as typed
    };
    for (const Caso &c : casos) {
        // Each case that finds nothing expects exactly one notice, so those of earlier cases are
        // dropped.
        mensajes.clear();
        TFormLisBusca f(*c.decl);
        f.show();
        const int i = f.ComboBoxMas->findText(c.modo);
        // findText gives -1 for a missing mode; stopping here keeps the search from running under
        // no mode at all.
        ASSERT_GE(i, 0) << c.modo.toStdString();
        f.ComboBoxMas->setCurrentIndex(i);
        f.EditBus->setText(c.texto);
        tecla(*f.EditBus, Qt::Key_Return);
        if (c.codigo == 0) {
            EXPECT_FALSE(f.consulta().Active());
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text, "No se ha encontrado información para la consulta solicitada");
            continue;
        }
        ASSERT_TRUE(f.consulta().Active()) << c.modo.toStdString();
        // With a single row, the code read next needs no positioning.
        EXPECT_EQ(f.consulta().RecordCount(), 1);
        EXPECT_EQ(f.consulta().FieldByName("Codigo").AsInteger(), c.codigo) << c.modo.toStdString();
        EXPECT_TRUE(f.BitBtnAceptar->isEnabled());
    }
}

TEST_P(FormLisBuscaTest, LiquidacionesDeLasTresClases)
{
    // The settlement tables belong to the settlements; the columns the lists read suffice.
    sql("INSERT INTO Subagent (Codigo, Subagente) VALUES (5, 'OFICINA CENTRO')");
    sql("INSERT INTO Proveedo (Codigo, Proveedor) VALUES (6, 'GRUAS NORTE')");
    sql("INSERT INTO Compania (Codigo, Compania) VALUES (7, 'MAPFRE')");
    // Each settlement table with the column that names its party.
    const QList<QPair<QString, QString>> tablas{{"CiaLiq", "Cia"}, {"SubLiq", "Sub"}, {"ProLiq", "Pro"}};
    for (const auto &t : tablas) {
        if (!DApp->Base().tableExists(t.first))
            sql(QString("CREATE TABLE %1 (Codigo INTEGER, Fecha DATE, %2 INTEGER, FeLiq DATE, "
                        "Sit VARCHAR(1))")
                    .arg(t.first, t.second));
        // The party's code fixes the settlement's code as 30 + p: company 7 gives 37, subagent 5
        // gives 35 and supplier 6 gives 36. A result therefore tells which table it came from.
        const int p = t.second == "Cia" ? 7 : t.second == "Sub" ? 5 : 6;
        sql(QString("INSERT INTO %1 (Codigo, %2, Sit) VALUES (:c, :p, 'L')").arg(t.first, t.second),
            {{"c", 30 + p}, {"p", p}});
    }
    struct Caso
    {
        int (*rutina)();
        QString modo, texto;
        int codigo;
    };
    const Caso casos[] = {{SeleccionaLiqCompania, "Compañía", "map", 37},
                          {SeleccionaLiqSubagente, "Sub/agente o cobrador", "oficina", 35},
                          {SeleccionaLiqProveedor, "ID Proveedor", "6", 36},
                          {SeleccionaLiqSubagente, "Situación", "l", 35}};
    for (const Caso &c : casos) {
        // Enter has two meanings: with no rows yet it searches, and once rows are found it
        // accepts, so the same key pressed twice returns the code.
        conduce([&](QDialog &d) {
            auto &f = static_cast<TFormLisBusca &>(d);
            EXPECT_FALSE(f.BitBtnAceptar->isEnabled());
            f.ComboBoxMas->setCurrentIndex(f.ComboBoxMas->findText(c.modo));
            f.EditBus->setText(c.texto);
            tecla(*f.EditBus, Qt::Key_Return); // searches
            EXPECT_TRUE(f.BitBtnAceptar->isEnabled());
            tecla(*f.EditBus, Qt::Key_Return); // rows found: accepts
        });
        EXPECT_EQ(c.rutina(), c.codigo) << c.modo.toStdString();
        // The same search again, left with Escape while a row is found: the routine must return 0
        // and not the current row.
        conduce([&](QDialog &d) {
            auto &f = static_cast<TFormLisBusca &>(d);
            f.ComboBoxMas->setCurrentIndex(f.ComboBoxMas->findText(c.modo));
            f.EditBus->setText(c.texto);
            tecla(*f.EditBus, Qt::Key_Return);
            tecla(f, Qt::Key_Escape);
        });
        EXPECT_EQ(c.rutina(), 0);
    }
    EXPECT_TRUE(mensajes.empty());
}

TRAMONTA_APP_TEST_SUITE(FormLisBuscaTest);

} // namespace
} // namespace test
