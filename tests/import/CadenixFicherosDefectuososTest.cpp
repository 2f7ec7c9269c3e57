// Insurer files that are damaged or odd: a record cut short, the same receipt twice, a value
// that does not read, a dBase table cut short or with letters in a number, a policy without
// a sub-agent, an XML file in the Windows code page, a large file that is no insurer's and the
// empty dates. Nothing of a bad record is imported, and what is reported names its line.

#include "DatosCadenix.h"
#include "accounting/core/DCnt.h"
#include "import/CadenixMaestro.h"
#include "import/CadenixRutinas.h"
#include "import/eiac/NodoEiac.h"
#include "import/readers/CadenixAllianz.h"
#include "import/readers/CadenixGenerali.h"
#include "import/readers/CadenixHelvetia.h"
#include "import/readers/CadenixMutuas.h"
#include "import/readers/CadenixNacionalSuiza.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;
using test::LineaColumnas;
using test::LineaFija;

// A Helvetia receipt line of 380 characters.
QString helvetia(const QString &poliza, const QString &recibo, const QString &total = "000012345")
{
    return LineaFija(380, {{1, "C040"},
                           {18, poliza},
                           {50, "P"},
                           {51, "250301"},
                           {57, "260301"},
                           {63, total},
                           {72, "000010000"},
                           {81, "000001000"},
                           {108, "000001500"},
                           {324, recibo},
                           {345, "000001200"},
                           {363, "000000300"}});
}

QString zurich(const QString &poliza, const QString &recibo)
{
    return LineaFija(644, {{1, "04"},
                           {42, recibo},
                           {76, poliza},
                           {98, "20250301"},
                           {106, "20260301"},
                           {122, "2"},
                           {148, "S"},
                           {164, "BD"},
                           {189, "00000000000200000"},
                           {206, "000000000001000"},
                           {221, "000000000012000"},
                           {236, "000000000000000"},
                           {251, "000000000213000"},
                           {271, "000000000030000"},
                           {286, "01500"},
                           {291, "000000000004500"}});
}

QString generali(const QString &poliza, const QString &recibo)
{
    test::Linea1475 l;
    l.poliza = poliza;
    l.recibo = recibo;
    return l.texto();
}

QString allianz(const QString &poliza, const QString &recibo)
{
    std::map<int, QString> c = {
        {1, "10"}, {2, "200"},   {3, "3"},           {4, "AU"},          {5, poliza},
        {6, "0"},  {7, recibo},  {8, "AUTOS"},       {9, "A"},           {10, "C"},
        {11, "C"}, {12, "Ruiz"}, {14, "01/02/2025"}, {15, "01/03/2025"}, {16, "01/03/2026"}};
    for (int g : {18, 26, 34}) {
        const char *importes[] = {"5,00", "100,00", "0", "1,00", "0,50", "6,00", "0,75"};
        for (int i = 0; i < 7; ++i)
            c[g + i] = QString::fromLatin1(importes[i]);
    }
    return LineaColumnas(44, c);
}

// A Generali CSV receipt line: the policy number is 005 and the last nine digits, column 7 the
// effect date and the receipt number after it.
QString generaliCsv(const QString &poliza, const QString &recibo)
{
    return LineaColumnas(15, {{1, "BANCARIO"},
                              {2, "0"},
                              {3, "05"},
                              {4, poliza.right(9)},
                              {7, "20250301" + recibo},
                              {8, "ANUAL"},
                              {11, "100,00"},
                              {12, "121,00"},
                              {13, "15,00"},
                              {14, "2,25"},
                              {15, "12,75"}});
}

const QString kCabeceraGeneraliCsv =
    LineaFija(130, {{1, "Modo de Cobro"}, {56, "Fecha vto.recibo"}, {115, "Prima Total"}});

class CadenixDefectuososTest : public test::CadenixFixture
{
protected:
    void SetUp() override
    {
        CadenixFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *formato : {"2", "3", "12", "32", "34", "38"})
            sys::IniFile(ini()).writeString("Cadenix", formato, QString::number(kCia));
    }

    std::unique_ptr<TCadenixMaestro> maestro()
    {
        auto m = std::make_unique<TCadenixMaestro>(app().Base(), app().DBTemp(), &cnt());
        m->ArchivoIni = ini();
        m->hoy = Fecha(6, 1);
        return m;
    }
    std::unique_ptr<TCadenixMaestro> analiza(const QString &ruta, const char *formato)
    {
        auto m = maestro();
        EXPECT_TRUE(m->IdentificarFichero(ruta)) << formato;
        EXPECT_EQ(m->CodigoFormato, formato);
        m->RecibosElegidos = true;
        m->AnalizarFichero(nullptr);
        return m;
    }
    // The incidents' messages, in the order written.
    QStringList mensajes()
    {
        QStringList m;
        for (const auto &f : app().DBTemp().select("SELECT Mensaje FROM tblCadenixInforme").rows)
            m << f.value(0).toString();
        return m;
    }
    // Where each incident's record is, as its own column keeps it.
    QStringList ubicaciones()
    {
        QStringList u;
        for (const auto &f : app().DBTemp().select("SELECT Ubicacion FROM tblCadenixInforme").rows)
            u << f.value(0).toString();
        return u;
    }
    int recibos() { return app().Base().scalar("SELECT COUNT(*) FROM Recibo").toInt(); }
};

// A record cut short, in a fixed-width or a delimited format, is an incident naming its line
// beside its message, and the receipt (or, failing it, the policy) it still carries whole;
// nothing of it reaches the work table, the policy or the receipts.
TEST_P(CadenixDefectuososTest, RecordCutShortIsAnIncidentAndNothingOfItIsImported)
{
    struct Caso
    {
        const char *formato, *fichero;
        std::function<QString(const QString &, const QString &)> linea;
        int corte;           // the record's length, or its items for a delimited one
        QString prefijo;     // of the policy numbers as the broker keeps them
        QString antesDelRecibo; // what the receipt number starts with in the record
        QStringList antes, despues;
        const char *ubicacion, *referencia, *mensaje;
    };
    const QString cabeceraAllianz = LineaColumnas(44, {{1, "SUCURSAL"}, {4, "RAMO"}});
    const auto helvetia = [](const QString &p, const QString &r) { return ::helvetia(p, r); };
    // Ending where its last field ends, without the blanks after it.
    const auto helvetia371 = [](const QString &p, const QString &r) {
        return ::helvetia(p, r).left(371);
    };
    const std::vector<Caso> casos = {
        {"34",
         "helvetia.txt",
         helvetia,
         200,
         "",
         "",
         {},
         {},
         "Línea 2",
         "000054321",
         "Registro incompleto: tiene 200 caracteres y el formato necesita 371."},
        {"34",
         "helvetia60.txt",
         helvetia,
         60,
         "",
         "",
         {},
         {},
         "Línea 2",
         "000054321",
         "Registro incompleto: tiene 60 caracteres y el formato necesita 371."},
        // One character short (a transfer cut, a last blank trimmed by an editor): the last
        // field would lose its last digit. The line of the whole length still imports.
        {"34",
         "helvetia370.txt",
         helvetia371,
         370,
         "",
         "",
         {},
         {},
         "Línea 2",
         "R-CORTA",
         "Registro incompleto: tiene 370 caracteres y el formato necesita 371."},
        {"3",
         "allianz.csv",
         allianz,
         20,
         "",
         "",
         {cabeceraAllianz},
         {"0000002"},
         "Línea 3",
         "R-CORTA",
         "Registro incompleto: tiene 20 columnas y el formato necesita 40."},
        // Ten columns of fifteen: the seventh holds the receipt's number.
        {"38",
         "generali.csv",
         generaliCsv,
         10,
         "005",
         "20250301",
         {kCabeceraGeneraliCsv},
         {},
         "Línea 3",
         "20250301R-CORTA",
         "Registro incompleto: tiene 10 columnas y el formato necesita 15."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fichero);
        app().Base().exec("DELETE FROM Recibo");
        app().Base().exec("DELETE FROM Poliza");
        const int buena = poliza((c.prefijo + "000012345").toUtf8().constData());
        const int cortada = poliza((c.prefijo + "000054321").toUtf8().constData());
        app().Base().exec(
            "UPDATE Poliza SET RecCia = 'ANTERIOR', Total = :t, Comision = :c",
            {{":t", QVariant::fromValue(eur(121))}, {":c", QVariant::fromValue(eur(15))}});
        QString corta = c.linea("000054321", "R-CORTA");
        if (corta.contains(';'))
            corta = corta.section(';', 0, c.corte - 1);
        else
            corta.truncate(c.corte);
        const QString entera = c.linea("000012345", "R-BUENA");
        auto m = analiza(fichero(c.fichero, QStringList(c.antes) << entera << corta << c.despues),
                         c.formato);
        ASSERT_EQ(mensajes(), QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_EQ(ubicaciones(), QStringList{QString::fromUtf8(c.ubicacion)});
        EXPECT_EQ(app().DBTemp().scalar("SELECT Referencia FROM tblCadenixInforme").toString(),
                  c.referencia);
        EXPECT_EQ(m->Importables, 1);
        EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 1);
        m->ImportarFichero(nullptr, Fecha(6, 15));
        EXPECT_EQ(m->Importados, 1);
        EXPECT_EQ(recibos(), 1);
        EXPECT_EQ(d->lee("Poliza", buena, "RecCia").toString(), c.antesDelRecibo + "R-BUENA");
        // The policy of the record cut short keeps its figures.
        EXPECT_EQ(d->lee("Poliza", cortada, "RecCia").toString(), "ANTERIOR");
        EXPECT_EQ(Money::fromDouble(d->lee("Poliza", cortada, "Total").toDouble()), eur(121));
        EXPECT_EQ(Money::fromDouble(d->lee("Poliza", cortada, "Comision").toDouble()), eur(15));
    }
    ExpectTodosCuadran();
}

// The formats that tell their records by length: only a line of a record's length (Zurich: of
// type 04 too) is one; a line of another length, a record cut short or run on included, is
// passed over without a row or an incident, and the other records are imported.
TEST_P(CadenixDefectuososTest, LineOfAnotherLengthIsPassedOverWithoutAnIncident)
{
    using Linea = std::function<QString(const QString &poliza, const QString &recibo)>;
    struct Caso
    {
        const char *formato;
        int largo;           // the length of a whole record of the fixture
        int roto;            // the broken line's length
        Linea linea;         // a record of that policy number (as stored) and receipt
        QStringList pasadas; // lines the format passes over
        QString prefijo;     // of the stored policy numbers
    };
    const Linea generali = [](const QString &p, const QString &r) {
        test::Linea1475 l;
        l.cia = p.left(1);
        l.ramo = p.mid(1, 2);
        l.poliza = p.mid(3);
        l.recibo = r.leftJustified(10);
        return l.texto();
    };
    const Linea liberty = [](const QString &p, const QString &r) {
        return LineaFija(233, {{1, r},
                               {11, p.rightJustified(12, '0')},
                               {33, "20250301C20260301"},
                               {50, "000000100000000001060000000001500" + QString(33, '0')},
                               {116, "00000001000" + QString(22, '0')},
                               {218, "000000000000000"}});
    };
    const Linea groupama = [](const QString &p, const QString &r) {
        QString l = LineaFija(526, {{1, "PU01"},
                                    {15, "A"},
                                    {16, "000123"},
                                    {22, "000123"},
                                    {28, "HOGAR"},
                                    {58, "30"},
                                    {62, p.rightJustified(12, '0')},
                                    {74, r},
                                    {86, "20250101"},
                                    {94, "20250301"},
                                    {102, "20260101"},
                                    {110, "A"},
                                    {111, "00000"},
                                    {116, "000000000000"}});
        QString importes;
        for (int g = 0; g < 3; ++g)
            importes += "00000010000000000100000000005000000002000000001350";
        importes += "000000015000000040500000003000000000003000000004000000000060";
        return l.replace(316, 210, importes);
    };
    const Linea mutuaTiner = [](const QString &p, const QString &r) {
        return LineaFija(125, {{1, p.rightJustified(10, '0')},
                               {11, r},
                               {31, "C250301260301"},
                               {44, "000010600000010000000000600000000000"},
                               {89, "000001500000000000"},
                               {116, "000000000"}});
    };
    const Linea aegon = [](const QString &p, const QString &r) {
        return LineaFija(199, {{11, r},
                               {23, p.rightJustified(12, '0')},
                               {107, "2025030120260301"},
                               {123, "     106.00     100.00       6.00       0.00"},
                               {167, "       0.00       0.00      15.00"}});
    };
    // The branch is the policy number's first two characters.
    const Linea winterthur = [](const QString &p, const QString &r) {
        return LineaFija(160, {{1, "20250301"},
                               {10, p.left(2)},
                               {12, p.mid(2)},
                               {27, "00010000"},
                               {43, "00010600"},
                               {59, "00001500"},
                               {125, r},
                               {142, "00010000"}});
    };
    // The policy number ends with its check letter.
    const Linea depsa = [](const QString &p, const QString &r) {
        return LineaFija(145, {{1, "000123M"},
                               {8, r},
                               {20, p.chopped(1).rightJustified(11)},
                               {31, p.right(1)},
                               {65, "250301250301260301"},
                               {83, "000010000000000600000000000000010600"},
                               {119, "000001500000001200000009100"}});
    };
    const Linea axa = [](const QString &p, const QString &r) {
        return LineaFija(725, {{17, r},
                               {34, "00000100001"},
                               {63, "0000010600"},
                               {111, "0"},
                               {260, "0000000600"},
                               {658, "20250301"},
                               {672, p},
                               {681, "20260301"}});
    };
    const Linea bilbao = [](const QString &p, const QString &r) {
        return LineaFija(221, {{3, p},
                               {24, r},
                               {44, "00000000010000"},
                               {134, "00000000010600"},
                               {164, "00000000001500"},
                               {179, "20250301"},
                               {187, "2025030120260301"},
                               {203, "1CP"}});
    };
    const Linea lagunAro = [](const QString &p, const QString &r) {
        std::map<int, QString> c = {{46, "0012"},
                                    {54, "15/01/2024"},
                                    {84, p.rightJustified(12, '0')},
                                    {102, "CA"},
                                    {104, r},
                                    {138, "Domiciliado"},
                                    {158, "Anual"},
                                    {188, "01/03/202501/03/2026"}};
        for (int pos = 288; pos <= 400; pos += 16)
            c[pos] = "0000000000000000";
        c[288] = "0000000000010600";
        c[368] = "0000000000010000";
        c[384] = "0000000000001500";
        return LineaFija(491, c);
    };
    const Linea zurich = [](const QString &p, const QString &r) { return ::zurich(p, r); };
    const std::vector<Caso> casos = {
        {"23", 1475, 1200, generali, {}, "G01"},
        {"1", 233, 234, liberty, {}},
        {"1", 233, 232, liberty, {}},
        {"5", 526, 300, groupama, {}},
        {"5", 526, 525, groupama, {}},
        {"5", 526, 527, groupama, {}},
        {"6", 125, 124, mutuaTiner, {}},
        {"8", 199, 150, aegon, {LineaFija(201, {{11, "R9"}, {23, "POL"}})}},
        {"9", 160, 161, winterthur, {}},
        {"11", 145, 80, depsa, {}},
        {"15", 725, 724, axa, {"RELACION DE RECIBOS AXA", LineaFija(700, {{1, "TOTAL"}})}},
        {"18", 221, 222, bilbao, {}},
        {"22", 491, 490, lagunAro, {}},
        {"22", 491, 492, lagunAro, {}},
        {"2", 644, 643, zurich, {"01 cabecera", "09 fin"}},
        {"2", 644, 645, zurich, {"01 cabecera", "09 fin"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.formato) + " " + std::to_string(c.roto));
        sys::IniFile(ini()).writeString("Cadenix", c.formato, QString::number(kCia));
        app().Base().exec("DELETE FROM Recibo");
        app().Base().exec("DELETE FROM Poliza");
        // Numbers every layout holds whole; Depsa's last character is its check letter.
        QStringList numeros;
        std::vector<int> polizas;
        for (const char *n : {"111111111", "222222222", "333333333"}) {
            numeros << c.prefijo + n;
            polizas.push_back(poliza(numeros.last().toUtf8().constData()));
        }
        app().Base().exec("UPDATE Poliza SET RecCia = 'ANTERIOR'");
        QString rota = c.linea(numeros[1], QString(c.formato) == "2" ? "ZR0000000062" : "R2");
        ASSERT_EQ(rota.size(), c.largo);
        rota = rota.leftJustified(c.roto, QLatin1Char('9'), true);
        const QString nombre = QStringLiteral("f%1.txt").arg(c.formato);
        auto m = analiza(fichero(nombre, QStringList{c.linea(numeros[0], "R1"), rota, "", " "}
                                             << c.pasadas << c.linea(numeros[2], "R3")),
                         c.formato);
        EXPECT_EQ(mensajes(), QStringList());
        EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 2);
        EXPECT_EQ(m->Importables, 2);
        m->ImportarFichero(nullptr, Fecha(6, 15));
        EXPECT_EQ(m->Importados, 2);
        EXPECT_EQ(recibos(), 2);
        EXPECT_EQ(d->lee("Poliza", polizas[0], "RecCia").toString(), "R1");
        EXPECT_EQ(d->lee("Poliza", polizas[1], "RecCia").toString(), "ANTERIOR");
        EXPECT_EQ(d->lee("Poliza", polizas[2], "RecCia").toString(), "R3");
    }

    // A format that reads a receipt number once: a broken line does not take the number from
    // the whole line of that receipt after it.
    app().Base().exec("DELETE FROM Recibo");
    const int p2 =
        app().Base().scalar("SELECT Codigo FROM Poliza WHERE Poliza = '222222222'").toInt();
    auto m = analiza(fichero("axa.txt", {axa("111111111", "R1"), axa("222222222", "R2").left(500),
                                         axa("222222222", "R2")}),
                     "15");
    EXPECT_EQ(m->ContarIncidencias(), 0);
    EXPECT_EQ(m->Importables, 2);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(recibos(), 2);
    EXPECT_EQ(d->lee("Poliza", p2, "RecCia").toString(), "R2");

    // The policy pass of a file of policies and receipts: the broken line is no policy.
    auto g = maestro();
    ASSERT_TRUE(g->IdentificarFichero(
        fichero("g.txt", {groupama("444444444", "R1"), groupama("555555555", "R2").left(300)})));
    g->PolizasElegidas = true;
    g->AnalizarFichero(nullptr);
    EXPECT_EQ(g->ContarIncidencias(), 0);
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixPoliza").toInt(), 1);
    EXPECT_EQ(g->Importables, 1);
    ExpectTodosCuadran();
}

// The same receipt twice in one file is imported once; the second is an incident that says
// where the first was. Records of one receipt that add up are still one receipt.
TEST_P(CadenixDefectuososTest, SameReceiptTwiceInAFileIsImportedOnce)
{
    poliza("000012345");
    poliza("000054321");
    auto m =
        analiza(fichero("helvetia.txt", {helvetia("000012345", "R1"), helvetia("000054321", "R2"),
                                         helvetia("000012345", "R1"),
                                         helvetia("000054321", "0000R2", "000099999")}),
                "34");
    EXPECT_EQ(mensajes(),
              (QStringList{"Recibo nº R1 repetido en el fichero (ya leído en línea 1) y no será "
                           "importado de nuevo.",
                           "Recibo nº 0000R2 repetido en el fichero (ya leído en línea 2) y no "
                           "será importado de nuevo."}));
    EXPECT_EQ(ubicaciones(), (QStringList{"Línea 3", "Línea 4"}));
    EXPECT_EQ(m->Importables, 2);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(recibos(), 2);
    EXPECT_EQ(Money::fromDouble(app().Base().scalar("SELECT SUM(Total) FROM Recibo").toDouble()),
              eur(246.9));
    ExpectTodosCuadran();
}

// The checks' messages are stored whole, as the wizard and the report show them: the line of
// the record is a column of its own. A sixteen-character receipt number already in the
// broker's receipts makes the longest of them.
TEST_P(CadenixDefectuososTest, MessagesAreStoredWholeWithTheLineApart)
{
    poliza("005000012345");
    poliza("005000054321");
    const QString numero = "20250301R-000001"; // the receipt number, sixteen characters
    d->recibo({.poliza = poliza("005000099999")});
    app().Base().exec("UPDATE Recibo SET RecCia = :r", {{":r", numero}});
    auto m =
        analiza(fichero("generali.csv", {kCabeceraGeneraliCsv, generaliCsv("000054321", "R-000002"),
                                         generaliCsv("000012345", "R-000001"),
                                         generaliCsv("000077777", "R-000003")}),
                "38");
    const QString duplicado =
        "Recibo nº " + numero +
        " ya existe en compañía nº 12 y no será importado. Puede eliminar el recibo que ya "
        "existe o ignorar este error y el recibo no será importado para evitar una duplicidad.";
    ASSERT_LE(duplicado.size(), 200);
    EXPECT_EQ(mensajes(),
              (QStringList{duplicado, "Póliza nº 005000077777 compañía nº 12 no encontrada."}));
    EXPECT_EQ(ubicaciones(), (QStringList{"Línea 3", "Línea 4"}));
    EXPECT_EQ(m->Importables, 1);
}

// A value that does not read names the line, the field and the value; the incidents of the
// checks name their line too.
TEST_P(CadenixDefectuososTest, MessagesNameTheLineTheFieldAndTheValue)
{
    poliza("G01000012345");
    test::Linea1475 mala;
    mala.priNet = "0000000001O0000";
    auto m = maestro();
    ASSERT_TRUE(m->IdentificarFichero(fichero(
        "generali.txt", {generali("000012345", "R1"), generali("000099999", "R2"), mala.texto()})));
    m->RecibosElegidos = true;
    EXPECT_EQ(test::ErrorDe([&] { m->AnalizarFichero(nullptr); }),
              "Línea 3, campo PriNet: '0000000001O0000' no es un valor numérico válido.");
    EXPECT_EQ(mensajes(), QStringList{"Póliza nº G01000099999 compañía nº 12 no encontrada."});
    EXPECT_EQ(ubicaciones(), QStringList{"Línea 2"});

    // An item a delimited record lacks, outside a check pass.
    TCadenixMutuaGeneral g;
    EXPECT_EQ(test::ErrorDe([&] { g.LeerRecibo("1;P;;;R;T;1;1"); }),
              "falta la columna 9 (el registro tiene 8)");
}

// A dBase table shorter than its header says is an error naming the file; letters in a
// numeric column make that row an incident instead of an amount of 0.
TEST_P(CadenixDefectuososTest, DbfCutShortOrWithLettersInANumber)
{
    poliza("12345");
    poliza("777");
    const QString ruta = test::TablaAvivaDbf(dirDatos() + "/aviva.dbf");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray cab = f.read(12);
    const int largoCabecera = quint8(cab[8]) | quint8(cab[9]) << 8;
    const int largoRegistro = quint8(cab[10]) | quint8(cab[11]) << 8;
    // The net premium (PN) of the first row: after the flag and 95 characters of fields.
    f.seek(largoCabecera + 1 + 95);
    f.write("    1O0.50");
    f.close();
    auto m = analiza(ruta, "12");
    EXPECT_EQ(mensajes(), QStringList{"Valor no válido: campo PN: '1O0.50' no es un valor "
                                      "numérico válido."});
    EXPECT_EQ(ubicaciones(), QStringList{"Registro 1"});
    EXPECT_EQ(m->Importables, 1);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(recibos(), 1);
    EXPECT_EQ(app().Base().scalar("SELECT RecCia FROM Recibo").toString(), "R3");

    // Three rows declared, the file ending inside the second.
    ASSERT_TRUE(QFile::resize(ruta, largoCabecera + largoRegistro + largoRegistro / 2));
    auto c = maestro();
    ASSERT_TRUE(c->IdentificarFichero(ruta));
    c->RecibosElegidos = true;
    EXPECT_EQ(test::ErrorDe([&] { c->AnalizarFichero(nullptr); }),
              "El fichero " + ruta +
                  " está incompleto: su cabecera indica 3 registros y termina en el registro 2.");
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 0);
}

// A folder or file whose name holds "%" and digits ("cartera %1", "aviva 2%3.dbf") is named in
// the messages as it is.
TEST_P(CadenixDefectuososTest, MessagesNameAFileWithPercentAndDigitsAsItIs)
{
    const QString dir = dirDatos() + "/cartera %1 %2";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString nativo = QDir::toNativeSeparators(dir);
    struct Caso
    {
        const char *nombre;
        std::function<QString()> error;
        QString esperado; // a pattern of the whole message
    };
    const std::vector<Caso> casos = {
        {"dBase table cut short",
         [&] {
             poliza("12345");
             const QString ruta = test::TablaAvivaDbf(dir + "/aviva 2%3.dbf");
             QFile f(ruta);
             if (!f.open(QIODevice::ReadOnly))
                 return QStringLiteral("sin fichero");
             const QByteArray cab = f.read(12);
             f.close();
             const int largoCabecera = quint8(cab[8]) | quint8(cab[9]) << 8;
             const int largoRegistro = quint8(cab[10]) | quint8(cab[11]) << 8;
             QFile::resize(ruta, largoCabecera + largoRegistro + largoRegistro / 2);
             auto m = maestro();
             if (!m->IdentificarFichero(ruta))
                 return QStringLiteral("no identificado");
             m->RecibosElegidos = true;
             return test::ErrorDe([&] { m->AnalizarFichero(nullptr); });
         },
         QRegularExpression::escape("El fichero " + dir +
                                    "/aviva 2%3.dbf está incompleto: su "
                                    "cabecera indica 3 registros y termina en el registro 2.")},
        {"XML not well formed",
         [&] {
             TCadenixNacionalSuiza n;
             return test::ErrorDe([&] {
                 n.Definicion().carga(
                     test::FicheroCadenix(dir + "/recibos %1.xml", {"<RECIBOS><RECIBO>"}));
             });
         },
         QRegularExpression::escape("El fichero " + nativo + QDir::separator() +
                                    "recibos %1.xml no es un XML válido (línea ") +
             "\\d+, columna \\d+\\): .+"},
        {"line of the branch list beside a policy file",
         [&] {
             test::FicheroCadenix(dir + "/ramosc.csv", {"0201;\"HOGAR\"", "1201"});
             TCadenixAllianz a;
             a.Entorno.base = &app().Base();
             a.Entorno.tmp = &app().DBTemp();
             return test::ErrorDe([&] {
                 a.ImportarPolizas(dir + "/polizas.csv", QString::number(kCia), Fecha(6, 15));
             });
         },
         QRegularExpression::escape("Fichero " + nativo + QDir::separator() +
                                    "ramosc.csv, línea 2: falta la columna 2 (la línea "
                                    "tiene 1).")},
    };
    for (const Caso &c : casos) {
        const QString error = c.error();
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.esperado))
                        .match(error)
                        .hasMatch())
            << c.nombre << ": " << error.toStdString();
    }
}

// The broker's own business: a policy without sub-agent imports its receipt, and nothing is
// posted for a sub-agent side it does not have (nor kept from an earlier posting).
TEST_P(CadenixDefectuososTest, PolicyWithoutSubAgentImportsItsReceipt)
{
    const int p = poliza("000012345");
    app().Base().exec("UPDATE Poliza SET SubAgente = 0, Cobrador = 0 WHERE Codigo = :c",
                      {{":c", p}});
    auto m = analiza(fichero("helvetia.txt", {helvetia("000012345", "R1")}), "34");
    EXPECT_EQ(m->Importables, 1);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 1);
    ASSERT_EQ(recibos(), 1);
    const int codigo = app().Base().scalar("SELECT Codigo FROM Recibo").toInt();
    EXPECT_TRUE(Asiento("SRC", codigo).has_value());
    EXPECT_FALSE(Asiento("SRS", codigo).has_value());
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM Cuenta WHERE Cuenta = '4303000000'").toInt(), 0);

    // A receipt posted with a sub-agent and then without one loses that side's entry.
    ASSERT_FALSE(
        cnt().ContabilizaRecibo(codigo, kCia, 0, kSub, 0, Fecha(6, 15), eur(50), false, false));
    cnt().ConfirmaApuntes();
    EXPECT_TRUE(Asiento("SRS", codigo).has_value());
    ASSERT_FALSE(
        cnt().ContabilizaRecibo(codigo, kCia, 0, 0, 0, Fecha(6, 15), eur(50), false, false));
    cnt().ConfirmaApuntes();
    EXPECT_FALSE(Asiento("SRS", codigo).has_value());
    EXPECT_TRUE(Asiento("SRC", codigo).has_value());
    ExpectTodosCuadran();
}

// A Windows code page XML file without declaration is read as it was recognised.
TEST_P(CadenixDefectuososTest, NacionalSuizaXmlInTheWindowsCodePage)
{
    poliza("PÑ-1");
    const QString ruta = fichero(
        "ns.xml", {"<RECIBOS>",
                   "<RECIBO><NUMERO>R1</NUMERO><COD_TIPORECIBO>1</COD_TIPORECIBO>"
                   "<DES_TIPORECIBO>Cartera año</DES_TIPORECIBO>"
                   "<NUMERO_POLIZA>PÑ-1</NUMERO_POLIZA><EFECTO>01/03/2025</EFECTO>"
                   "<VENCIMIENTO>01/03/2026</VENCIMIENTO><IMPORTE_TOTAL>121,50</IMPORTE_TOTAL>"
                   "<IMPORTE_PRIMA_NETA_COMIS>100,00</IMPORTE_PRIMA_NETA_COMIS>"
                   "<IMPORTE_COMISION>15,25</IMPORTE_COMISION></RECIBO>",
                   "</RECIBOS>"});
    auto m = analiza(ruta, "32");
    EXPECT_EQ(m->ContarIncidencias(), 0);
    EXPECT_EQ(m->Importables, 1);
    EXPECT_EQ(app().DBTemp().scalar("SELECT PolCia FROM tblCadenixRecibo").toString(), "PÑ-1");
}

// An XML file recognised by its first elements that goes past the reading's bounds further on
// (elements nested too deep, an element too long) is refused by the check pass, naming the
// file and the line; nothing of it is imported.
TEST_P(CadenixDefectuososTest, XmlPastTheBoundsIsRefusedNamingTheFile)
{
    poliza("P-1");
    const QString recibo = "<RECIBO><NUMERO>R1</NUMERO><COD_TIPORECIBO>1</COD_TIPORECIBO>"
                           "<DES_TIPORECIBO>Cartera</DES_TIPORECIBO>"
                           "<NUMERO_POLIZA>P-1</NUMERO_POLIZA><EFECTO>01/03/2025</EFECTO>"
                           "<VENCIMIENTO>01/03/2026</VENCIMIENTO>"
                           "<IMPORTE_TOTAL>121,50</IMPORTE_TOTAL></RECIBO>";
    // RECIBOS and RECIBO, then the elements inside it.
    const QString hondo = QStringLiteral("<a>").repeated(kXmlProfundidadMaxima - 1) +
                          QStringLiteral("</a>").repeated(kXmlProfundidadMaxima - 1);
    struct Caso
    {
        const char *nombre;
        QStringList lineas;
        const char *codigo, *fallo;
    };
    const std::vector<Caso> casos = {
        {"hondo.xml",
         {"<RECIBOS>", recibo, "<RECIBO>" + hondo + "</RECIBO>", "</RECIBOS>"},
         "32",
         "tiene elementos anidados a más de 200 niveles (línea 3)."},
        {"largo.xml",
         {"<RECIBOS>", recibo,
          "<RECIBO><Nota>" + QString(17 << 20, QLatin1Char('x')) + "</Nota></RECIBO>",
          "</RECIBOS>"},
         "32",
         "tiene un elemento de más de 16 MB (línea 3)."},
        {"eiac.xml",
         {"<ProcesosEIAC><Objetos>", "<Poliza/>", "<Poliza>" + hondo + "</Poliza>",
          "</Objetos></ProcesosEIAC>"},
         "39",
         "tiene elementos anidados a más de 200 niveles (línea 3)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = fichero(c.nombre, c.lineas);
        auto m = maestro();
        ASSERT_TRUE(m->IdentificarFichero(ruta));
        EXPECT_EQ(m->CodigoFormato, c.codigo);
        m->PolizasElegidas = m->PolizasPosibles;
        m->RecibosElegidos = m->RecibosPosibles;
        EXPECT_EQ(test::ErrorDe([&] { m->AnalizarFichero(nullptr); }),
                  "El fichero " + ruta + " no se puede leer: " + QString::fromUtf8(c.fallo));
        test::ErrorDe([&] { m->ImportarFichero(nullptr, Fecha(6, 15)); });
        EXPECT_EQ(recibos(), 0);
        EXPECT_EQ(app().Base().scalar("SELECT RecCia FROM Poliza").toString(), "");
    }
}

TRAMONTA_APP_TEST_SUITE(CadenixDefectuososTest);

// The lines as the detectors walk them are the file's lines: every line end, a pair cut by
// the reading, the NUL that ends the text, a last line with or without its break.
TEST(CadenixRecorreLineas, SameLinesAsTheWholeFile)
{
    QTemporaryDir dir;
    const QByteArray largo(70000, 'x');
    const std::vector<QByteArray> casos = {
        "a\r\nb\rc\nd",         "a\n\nb\r\n",         QByteArray(65535, 'y') + "\r\n" + "z",
        "uno\r\ndos\0tres\r\n", largo + "\n" + largo, "",
        "\xd1" "and\xfa\r\n",
    };
    for (const QByteArray &bytes : casos) {
        const QString ruta = dir.filePath("f.txt");
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.constData(), bytes.size());
        f.close();
        const QStringList todas = LeeLineasCadenix(ruta);
        QStringList vistas;
        std::vector<qint64> largos;
        RecorreLineasCadenix(ruta, 100000, [&](const QString &l, qint64 n) {
            vistas << l;
            largos.push_back(n);
            return true;
        });
        EXPECT_EQ(vistas, todas) << bytes.left(20).toStdString();
        for (qsizetype i = 0; i < todas.size(); ++i)
            EXPECT_EQ(largos[size_t(i)], todas.at(i).size());
        // Read narrow: the first characters and the whole length.
        int k = 0;
        RecorreLineasCadenix(ruta, 3, [&](const QString &l, qint64 n) {
            EXPECT_EQ(l, todas.at(k).left(3));
            EXPECT_EQ(n, todas.at(k).size());
            return ++k < 2;
        });
        EXPECT_EQ(k, qMin<qsizetype>(2, todas.size()));
    }
}

// A large file of one line is no insurer's; one whose records of 128 characters follow each
// other on one long line still is.
TEST(CadenixRecorreLineas, IdentificationLooksAtWhatItNeeds)
{
    QTemporaryDir dir;
    const QString grande = dir.filePath("grande.txt");
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5 * 1024 * 1024, ';'));
    f.close();
    db::Database ninguna(QStringLiteral("DETECTA")); // the detectors read no table
    TCadenixMaestro m(ninguna, ninguna, nullptr);
    EXPECT_FALSE(m.DetectaFormato(grande));

    QString registros;
    for (int i = 0; i < 100; ++i)
        registros += LineaFija(128, {{18, "1"}, {63, "010325"}});
    const QString catalana = test::FicheroCadenix(dir.filePath("catalana.txt"), {registros});
    EXPECT_TRUE(m.DetectaFormato(catalana));
    EXPECT_EQ(m.CodigoFormato, "10");
}

// An empty or unreadable date, and the zero date some files write for it, is kept one way:
// as no date.
TEST(CadenixFechasVacias, OneWayForEveryReader)
{
    TCadenixMutuaGeneral g;
    TCadenixHelvetia h;
    TCadenixGenerali e;
    test::Linea1475 cero;
    cero.efecto = cero.vto = "18991230";
    const std::vector<std::pair<TCadenixLectorRecibos *, QString>> casos = {
        {&g, ";P;xx;;R;T;;1;2"},
        {&g, ";P;30/12/1899;30-12-1899;R;T;;1;2"},
        {&h, helvetia("1", "R").replace(50, 12, "991399      ")},
        {&e, cero.texto()},
    };
    for (const auto &[lector, linea] : casos) {
        const TRegistroCadenix r = lector->LeerRecibo(linea);
        for (const char *campo : {"FecEfe", "FecVto"}) {
            EXPECT_TRUE(r.valor(campo).isNull()) << linea.left(30).toStdString() << campo;
            EXPECT_FALSE(r.fecha(campo).isValid());
        }
    }
    EXPECT_TRUE(EsFechaVaciaCadenix(QDate(1899, 12, 30)));
    EXPECT_TRUE(EsFechaVaciaCadenix(QDate()));
    EXPECT_FALSE(EsFechaVaciaCadenix(QDate(1899, 12, 31)));
}

} // namespace
