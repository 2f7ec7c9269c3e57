// The import master's recognition of insurers' files: one synthesised file per detector, the
// look-alike files decided by the order of the detectors, and files no detector knows.

#include "import/CadenixMaestro.h"
#include "import/eiac/NodoEiac.h"
#include "platform/db/Database.h"
#include "platform/sys/Cp1252.h"
#include "support/QtPrint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// A line of the given length with texts at 1-based positions, blanks elsewhere.
QString L(int longitud, const std::map<int, QString> &piezas = {})
{
    // The pieces overwrite blanks, so the line keeps its length as long as the texts end within
    // it. One that ran past the end would lengthen the line, and a detector that goes by length
    // would see another layout.
    QString s(longitud, QLatin1Char(' '));
    for (const auto &[pos, texto] : piezas)
        s.replace(pos - 1, texto.size(), texto);
    return s;
}

// Builds a semicolon line of total items. Unlike L, it counts from 0, and items not given are
// filled with their number, as in x4, so that none is left out.
QString items(const std::map<int, QString> &dados, int total)
{
    QStringList l;
    for (int i = 0; i < total; ++i)
        l << (dados.count(i) ? dados.at(i) : QStringLiteral("x%1").arg(i));
    return l.join(QLatin1Char(';'));
}

// Writes a dBASE header with no records, enough to present the field names. Its length is 32
// bytes, 32 more per field and one terminator: five fields give 193, stored low byte first at
// bytes 8 and 9.
QByteArray dbf(const QStringList &campos)
{
    QByteArray cab(32, '\0');
    cab[0] = 0x03;
    const int largo = 32 + 32 * int(campos.size()) + 1;
    cab[8] = char(largo & 0xff);
    cab[9] = char(largo >> 8);
    for (const QString &c : campos) {
        QByteArray d(32, '\0');
        const QByteArray n = c.toLatin1();
        // The name overwrites as many zeros as it has characters, which keeps the descriptor at 32
        // bytes. It has to end before byte 11, which holds the field type.
        d.replace(0, n.size(), n);
        d[11] = 'C';
        d[16] = 10;
        cab += d;
    }
    cab += '\r';
    return cab;
}

// One file to detect. When bruto is not empty it is the whole content and lineas is ignored; when
// both are empty the file has no bytes.
struct Caso
{
    const char *codigo; // expected; "" for none
    QStringList lineas;
    const char *extension = "txt";
    QByteArray bruto = {}; // the whole file when given
};

// Writes each case to its own file in a temporary directory and asks the master for its format.
// GoogleTest builds a new fixture per test, so files and numbering do not pass from one test to
// another.
class CadenixDetectores : public ::testing::Test
{
protected:
    QString fichero(const Caso &c)
    {
        const QString ruta = m_dir.filePath(QStringLiteral("f%1.%2").arg(m_n++).arg(c.extension));
        // Closed when fichero returns, so the bytes are written out before the master opens the
        // path.
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        if (!c.bruto.isEmpty())
            f.write(c.bruto);
        else
            for (const QString &l : c.lineas)
                f.write(sys::toCp1252(l) + "\r\n");
        return ruta;
    }
    QString detecta(const Caso &c)
    {
        // A new master per file keeps the result of one detection out of the next. The null
        // QString returned for no match compares equal to the empty code the cases expect.
        TCadenixMaestro m(m_base, m_tmp, nullptr);
        return m.DetectaFormato(fichero(c)) ? m.CodigoFormato : QString();
    }

    QTemporaryDir m_dir;
    int m_n = 0;
    db::Database m_base{QStringLiteral("DBSEG_DETECTORES")};
    db::Database m_tmp{QStringLiteral("DBTMP_DETECTORES")};
};

const QString kEiacPoliza = QStringLiteral(
    "<?xml version=\"1.0\"?><ProcesosEIAC><Cabecera><Emisor><CodigoDGS>c0072</CodigoDGS>"
    "</Emisor></Cabecera><Objetos><Recibo/><Poliza/></Objetos></ProcesosEIAC>");

TEST_F(CadenixDetectores, EachFormatByItsOwnLines)
{
    const QString fecha = QStringLiteral("20240115");
    const QString csv1 = QStringLiteral("\"aaaaaaaaaaaaa\",\"b\"");
    // Where layouts are close, the rows differ in the deciding detail: 24 and 19 in the blank
    // before the seventh item's date, 28 and 29 in the first line's length, 306 against 282.
    // Records may also follow heading lines, as in 2, 35 and 20.
    const std::vector<Caso> casos = {
        {"39", {kEiacPoliza}, "xml"},
        {"39",
         {QStringLiteral("<ProcesosEIAC><Objetos><Recibo/></Objetos></ProcesosEIAC>")},
         "XML"},
        {"1", {L(233, {{41, "C"}, {33, fecha}})}},
        {"31", {L(268, {{47, "Producto"}, {82, "Tipo Lote"}, {168, "Impuestos"}})}},
        {"2", {"01 cabecera", L(644, {{1, "04"}, {98, fecha}}), "09 fin"}},
        {"30", {L(601, {{1, "SUCURSAL"}, {29, "RAMO"}, {34, "POLIZA"}})}},
        {"3", {items({{0, "SUCURSAL"}, {3, "RAMO"}}, 44)}},
        {"3",
         {items({{10, "\"TLF TOMADOR\""}, {13, "\"FH NACIMIENTO TOMADOR\""}, {62, "BIC"}}, 64)}},
        {"5", {L(526, {{15, "T"}, {94, fecha}})}},
        {"6", {L(125, {{31, "C"}, {32, "000115"}})}}, // 00 widens to 2000
        {"7", {L(1475, {{1, "5"}, {29, fecha}})}},
        {"8", {L(201, {{107, fecha}})}},
        {"9", {L(160, {{1, fecha}})}},
        {"10", {L(256, {{18, "3"}, {63, "150124"}})}},
        {"11", {L(145, {{65, "150124"}, {71, "160124"}})}},
        {"12", {}, "dbf", dbf({"NCLI", "NPOL", "DESC", "COMENTA", "OTRO"})},
        {"13", {L(111, {{1, "1"}, {82, "150124"}}), "2 linea", "3 linea"}},
        {"14", {"a;b;5;c;d;e;f;15.01.2024;h;12,5"}},
        {"15", {L(725, {{44, "3"}, {111, "2"}, {658, fecha}})}},
        {"16", {L(253, {{47, "240115"}, {120, "240215"}})}},
        {"35", {"cabecera", L(350, {{203, "1"}, {179, fecha}, {195, "20241231"}})}},
        {"17", {L(1475, {{1, "1"}, {29, fecha}})}},
        {"18", {L(331, {{179, fecha}, {187, "20241231"}, {204, "S"}, {205, "P"}})}},
        {"24", {csv1, "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"15/01/2024\""}},
        {"19", {csv1, "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\" 15/01/2024\""}},
        {"20", {"cabecera", "otra", L(188, {{21, "15012024"}, {29, "16012024"}})}},
        {"21", {L(160, {{1, fecha}, {9, "X"}, {74, "1"}})}},
        {"22",
         {L(110, {{46, "0012"}, {102, "N"}, {103, "P"}, {54, "15"}, {57, "01"}, {60, "2024"}})}},
        {"38",
         {L(130, {{1, "Modo de Cobro"}, {56, "Fecha vto.recibo"}, {115, "Prima Total"}}), "datos"}},
        {"23", {L(1475, {{1, "G"}, {29, fecha}})}},
        {"25",
         {L(126, {{1, QStringLiteral("NºPóliza")}, {10, QStringLiteral("NºRecibo")}}),
          L(40, {{21, "15"}, {24, "01"}, {27, "2024"}})}},
        {"26", {L(330), L(40, {{29, fecha}})}},
        {"27", {L(283), L(90, {{76, fecha}})}},
        {"28", {L(306), L(40, {{27, fecha}})}},
        {"29", {L(282), L(40, {{27, fecha}})}},
        {"32",
         {QStringLiteral("<RECIBOS><RECIBO><NUMERO>1</NUMERO><COD_TIPORECIBO>C</COD_TIPORECIBO>"
                         "<DES_TIPORECIBO>Cartera</DES_TIPORECIBO></RECIBO></RECIBOS>")},
         "xml"},
        {"33", {"CAB;X", "123;x;15-01-2024;a;b;c;12,50"}},
        {"37", {L(60, {{3, "CIA"}, {7, "CODAGERAM"}, {44, "NUMPOL"}})}},
        {"34", {L(60, {{1, "C040"}, {50, "P"}})}},
        {"36", {items({{2, "125,50"}, {6, "01/01/2024"}, {7, "31/12/2024"}, {23, "Anual"}}, 25)}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(detecta(c), QString::fromLatin1(c.codigo))
            << "expected " << c.codigo << ": " << c.lineas.value(0).left(60).toStdString();
}

// detecta does not look at the expected code inside the case, so it is left empty here and the
// answer is compared directly.
TEST_F(CadenixDetectores, LookAlikesAreDecidedByTheOrder)
{
    const QString fecha = QStringLiteral("20240115");
    // 160 characters, a blank at 9 and "1" at 74: format 9, not 21.
    EXPECT_EQ(detecta({"", {L(160, {{1, fecha}, {74, "1"}})}}), "9");
    // 601 characters that also split into the 44 items of format 3: format 30.
    QString l30 = QStringLiteral("SUCURSAL;AAAAAAAAA;BBBBBBBB;RAMO;POLIZA");
    // The opening text puts SUCURSAL, RAMO and POLIZA at positions 1, 29 and 34, as in the row for
    // format 30, and RAMO at item 3, as in the row for format 3. Items 5 to 43 complete the 44.
    for (int i = 5; i < 44; ++i)
        l30 += QStringLiteral(";x");
    // The text has 117 characters so far, so 484 are added. They contain no semicolon, so the last
    // item grows and the count stays at 44.
    l30 += QString(601 - l30.size(), QLatin1Char('z'));
    ASSERT_EQ(l30.size(), 601);
    EXPECT_EQ(detecta({"", {l30}}), "30");
    // The first character tells apart the three 1475-character layouts.
    EXPECT_EQ(detecta({"", {L(1475, {{1, "5"}, {29, fecha}})}}), "7");
    EXPECT_EQ(detecta({"", {L(1475, {{1, "1"}, {29, fecha}})}}), "17");
    EXPECT_EQ(detecta({"", {L(1475, {{1, "G"}, {29, fecha}})}}), "23");
}

TEST_F(CadenixDetectores, FilesNoDetectorKnows)
{
    EXPECT_EQ(detecta({"", {}, "txt", QByteArray()}), "");                    // empty
    EXPECT_EQ(detecta({"", {"una sola línea"}}), "");                         // one line
    EXPECT_EQ(detecta({"", {L(145, {{65, "150100"}, {71, "160124"}})}}), ""); // year 00
    // One character short of the 1475 in the row for format 23, with the same contents otherwise.
    EXPECT_EQ(detecta({"", {L(1474, {{1, "G"}, {29, "20240115"}})}}), "");
    // An EIAC file with neither policies nor receipts is not one.
    EXPECT_EQ(detecta({"",
                       {QStringLiteral("<ProcesosEIAC><Objetos><Otro/></Objetos></ProcesosEIAC>")},
                       "xml"}),
              "");
    EXPECT_EQ(detecta({"", {}, "dbf", dbf({"NCLI", "NPOL"})}), ""); // lacks two fields
}

// An XML file is recognised by its first elements, read as a stream: what follows the answer
// is not read (a fault there is for the reading to name). Elements nested past the bound, or a
// piece past the size bound, met before the answer make the file none of these formats.
TEST_F(CadenixDetectores, XmlByItsFirstElements)
{
    const QString noXml = QStringLiteral("<<< lo que sigue no es XML");
    // The nesting alone reaches kXmlProfundidadMaxima, and it is placed inside other elements, so
    // the total depth goes past the bound.
    const QString hondo = QStringLiteral("<a>").repeated(kXmlProfundidadMaxima) +
                          QStringLiteral("</a>").repeated(kXmlProfundidadMaxima);
    // 17 << 20 is 17,825,792 characters, used as a single attribute value or text to pass the size
    // bound.
    const QString grande(17 << 20, QLatin1Char('x'));
    const QString ns = QStringLiteral("<RECIBOS><RECIBO><NUMERO>1</NUMERO><COD_TIPORECIBO>1"
                                      "</COD_TIPORECIBO><DES_TIPORECIBO>x</DES_TIPORECIBO>");
    // The answer comes at the first Poliza, or once the three fields of a RECIBO are read. A
    // Recibo alone does not settle it, because a Poliza may still follow and decide the content;
    // that is why deep nesting inside Recibo counts as before the answer.
    const std::vector<Caso> casos = {
        {"39", {"<ProcesosEIAC><Objetos><Poliza>", noXml}, "xml"},
        {"39", {"<ProcesosEIAC><Objetos><Poliza>" + hondo + "</Poliza>", noXml}, "xml"},
        {"39", {"<ProcesosEIAC><Objetos><Recibo/><Otro/><Recibo/><Poliza/>", noXml}, "xml"},
        {"32", {ns + "</RECIBO>", noXml}, "xml"},
        {"32", {ns + hondo + "</RECIBO>", noXml}, "xml"},
        // Before the answer.
        {"",
         {"<ProcesosEIAC><Cabecera>" + hondo +
          "</Cabecera><Objetos><Poliza/></Objetos>"
          "</ProcesosEIAC>"},
         "xml"},
        {"",
         {"<ProcesosEIAC><Objetos><Recibo>" + hondo +
          "</Recibo><Poliza/></Objetos>"
          "</ProcesosEIAC>"},
         "xml"},
        {"",
         {"<ProcesosEIAC><Cabecera a=\"" + grande +
          "\"/><Objetos><Poliza/></Objetos>"
          "</ProcesosEIAC>"},
         "xml"},
        {"",
         {QString(ns).replace("<NUMERO>1", "<NUMERO>" + grande) + "</RECIBO></RECIBOS>"},
         "xml"},
        // A fault before the answer.
        {"", {"<ProcesosEIAC><Objetos><Recibo></Poliza>", noXml}, "xml"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(detecta(c), c.codigo) << c.lineas.join("").left(120).toStdString();

    // The issuer's code is read wherever the header is, after the objects too.
    TCadenixMaestro m(m_base, m_tmp, nullptr);
    // With receipts alone, the objects have to be read to their end to know that no policy
    // follows, and the header after them is still reached.
    ASSERT_TRUE(m.DetectaFormato(
        fichero({"",
                 {"<ProcesosEIAC><Objetos><Recibo/></Objetos><Cabecera><Emisor><CodigoDGS>C0099"
                  "</CodigoDGS></Emisor></Cabecera></ProcesosEIAC>"},
                 "xml"})));
    EXPECT_EQ(m.Contenido, "Recibos");
    EXPECT_EQ(m.CodigoDGS, "C0099");
}

TEST_F(CadenixDetectores, EiacOffersThePolicyPassAndReadsTheIssuer)
{
    TCadenixMaestro m(m_base, m_tmp, nullptr);
    // The file has both a Recibo and a Poliza. The policy decides, so just the policy pass is
    // offered, and the issuer's code keeps its lower-case c.
    ASSERT_TRUE(m.DetectaFormato(fichero({"", {kEiacPoliza}, "xml"})));
    EXPECT_EQ(m.CodigoFormato, "39");
    EXPECT_EQ(m.NombreFormato, "Fichero EIAC");
    EXPECT_EQ(m.Contenido, QStringLiteral("Pólizas"));
    EXPECT_TRUE(m.PolizasPosibles);
    EXPECT_FALSE(m.RecibosPosibles);
    EXPECT_EQ(m.CodigoDGS, "c0072");

    // The same master detects a second file, so CodigoDGS has to be emptied; otherwise c0072 from
    // the first file would be attributed to one that names no issuer.
    ASSERT_TRUE(m.DetectaFormato(fichero({"", {L(1475, {{1, "G"}, {29, "20240115"}})}})));
    EXPECT_EQ(m.NombreFormato, "Generali");
    EXPECT_EQ(m.Contenido, "Recibos");
    EXPECT_TRUE(m.RecibosPosibles);
    EXPECT_EQ(m.CodigoDGS, "");
    // EachFormatByItsOwnLines has 40 rows for 38 codes, as 39 and 3 appear twice. A new detector
    // changes this count and needs a row there.
    EXPECT_EQ(OrdenDetectoresCadenix().size(), 38);
}

} // namespace
