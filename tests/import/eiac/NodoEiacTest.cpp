// How the EIAC reader reads the XML (missing children read as empty, optional ones tested,
// text of elements, children by position, exact names, both encodings) and the code lists.

#include "DatosEiac.h"
#include "import/eiac/CodigosEiac.h"
#include "platform/db/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QString ErrorDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::Error &e) {
        return e.message();
    }
    return QStringLiteral("sin error");
}

TEST(NodoEiacTest, ReglasDeLectura)
{
    test::XmlEiac x(QStringLiteral(
        "<Poliza>\n  <!-- cabecera -->\n  <DatosPoliza>\n    <IdPoliza>P-1</IdPoliza>\n"
        "    <!-- aplicación -->\n    <IdAplicacion/>\n  </DatosPoliza>\n  <x:Tomador "
        "xmlns:x=\"urn:x\"><Nombre>Ana</Nombre></x:Tomador>\n  <Tomador><Nombre>Eva</Nombre>"
        "</Tomador>\n  <Texto><![CDATA[a<b]]></Texto>\n</Poliza>"));
    const TNodoEiac p = x.raiz();

    // Children by position: elements only, comments and blanks between them are none.
    const auto hijos = p.Hijos();
    ASSERT_EQ(hijos.size(), 4u);
    EXPECT_EQ(hijos[0].Nombre(), "DatosPoliza");
    EXPECT_EQ(hijos[1].Nombre(), "x:Tomador");
    // Names compare exactly: a prefixed element is not the one of the plain name.
    EXPECT_EQ(p.Texto("Tomador/Nombre"), "Eva");
    EXPECT_EQ(p.Texto("DatosPoliza/IdPoliza"), "P-1");
    EXPECT_EQ(p.Texto("Texto"), "a<b");
    // An optional element is tested without being created; an empty one is present.
    EXPECT_TRUE(p.Hijo("DatosPoliza").Tiene("IdAplicacion"));
    EXPECT_EQ(p.Texto("DatosPoliza/IdAplicacion"), "");
    EXPECT_FALSE(p.Tiene("DatosAnulacion"));
    EXPECT_FALSE(p.Tiene("datospoliza"));
    // A missing element reads as empty and is there afterwards.
    EXPECT_EQ(p.Texto("DatosAnulacion/MotivoAnulacion"), "");
    EXPECT_TRUE(p.Tiene("DatosAnulacion"));
    EXPECT_EQ(p.Hijos().size(), 5u);
    // An element holding elements has no text.
    EXPECT_EQ(ErrorDe([&] { p.Texto("DatosPoliza"); }),
              "Element does not contain a single text node");

    // Text around comments and sections is joined; text beside an element is none.
    struct Caso
    {
        const char *xml, *texto;
    };
    const Caso casos[] = {
        {"<a>uno<!-- c -->dos</a>", "unodos"},
        {"<a><!-- c -->uno<![CDATA[<dos>]]>tres</a>", "uno<dos>tres"},
        {"<a><![CDATA[x]]></a>", "x"},
        {"<a></a>", ""},
        {"<a>uno<b/></a>", nullptr},
        {"<a><b/>uno</a>", nullptr},
    };
    for (const Caso &c : casos) {
        const TDocumentoEiac doc{QByteArray(c.xml)};
        QString t;
        const QString error = ErrorDe([&] { t = doc.Raiz().Texto(); });
        if (c.texto)
            EXPECT_EQ(t, QString::fromUtf8(c.texto)) << c.xml;
        else
            EXPECT_EQ(error, "Element does not contain a single text node") << c.xml;
    }
}

// The objects of a file read one at a time: every one of them, in order, with its line.
std::vector<std::pair<QString, int>> ObjetosDe(const QString &ruta)
{
    std::vector<std::pair<QString, int>> v;
    TFicheroEiac f(ruta);
    while (f.Siguiente()) {
        EXPECT_EQ(f.Numero(), int(v.size()) + 1);
        v.emplace_back(f.Objeto().Nombre(), f.Linea());
    }
    return v;
}

QByteArray Escribe(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return bytes;
}

TEST(NodoEiacTest, CodificacionesYErrores)
{
    QTemporaryDir dir;
    const QString cuerpo = test::ProcesosEiac(
        QStringLiteral("<Poliza><Nombre>Peñíscola Ñandú</Nombre></Poliza><Otro/><Recibo/>"));
    for (const bool cp1252 : {false, true}) {
        TFicheroEiac f(test::FicheroEiac(dir.filePath("f.xml"), cuerpo, cp1252));
        ASSERT_TRUE(f.Siguiente());
        EXPECT_EQ(f.Objeto().Texto("Nombre"), QString::fromUtf8("Peñíscola Ñandú"));
        EXPECT_EQ(ObjetosDe(dir.filePath("f.xml")).size(), 3u);
        EXPECT_EQ(TFicheroEiac::Cuenta(dir.filePath("f.xml")), 3);
    }
    // Without a declaration, bytes that are not UTF-8 are read in the Windows code page, also
    // when the first of them comes after the first megabyte.
    EXPECT_EQ(TDocumentoEiac(QByteArray("<a>Espa\xf1"
                                        "a</a>"))
                  .Raiz()
                  .Texto(),
              QString::fromUtf8("España"));
    Escribe(dir.filePath("sin.xml"), "<ProcesosEIAC><!--" + QByteArray(3 << 20, 'x') +
                                         "--><Objetos><Poliza>Espa\xf1"
                                         "a</Poliza></Objetos></ProcesosEIAC>");
    TFicheroEiac sin(dir.filePath("sin.xml"));
    ASSERT_TRUE(sin.Siguiente());
    EXPECT_EQ(sin.Objeto().Texto(), QString::fromUtf8("España"));

    // A fault names its line and column in the file as written.
    Escribe(dir.filePath("roto.xml"),
            "<ProcesosEIAC>\r\n<Objetos>\r\n  <Poliza>a&amp;b</Poliza>\r\n</ProcesosEIAC>");
    EXPECT_TRUE(ErrorDe([&] { ObjetosDe(dir.filePath("roto.xml")); })
                    .endsWith("no es un documento XML válido: Start-end tags mismatch "
                              "(línea 4, columna 3)"));
    EXPECT_TRUE(ErrorDe([&] {
                    TFicheroEiac x(dir.filePath("falta.xml"));
                }).startsWith("No se puede abrir el fichero"));
    // A file without Objetos has no records.
    EXPECT_TRUE(
        ObjetosDe(test::FicheroEiac(dir.filePath("v.xml"), QStringLiteral("<ProcesosEIAC/>")))
            .empty());
}

// Read one object at a time, a file gives the objects, lines and faults of a parse of the
// whole document, wherever they are: in an object, between objects, around them, across the
// blocks the file is read in.
TEST(NodoEiacTest, PorObjetosComoEntero)
{
    QTemporaryDir dir;
    QByteArray muchos; // over two read blocks, an object across each block's end
    for (int i = 0; i < 6000; ++i)
        muchos += "<Poliza n=\"" + QByteArray::number(i) + "\">\n  <Texto>" +
                  QByteArray(400, char('a' + i % 26)) + "</Texto>\n</Poliza>\n";
    const QByteArray casos[] = {
        // Well formed.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><ProcesosEIAC>\n<Cabecera "
        "a='<Objetos>'><Objetos><Falso/></Objetos></Cabecera>\n<Objetos>\n<!-- <Poliza> -->"
        "<?pi <Poliza>?>\n<Poliza a=\"/>\" b='>'><X><![CDATA[</Poliza>]]></X><Objetos><Y/>"
        "</Objetos></Poliza>\n  <Recibo/><Otro\n/>\n</Objetos>\n<Objetos><Tarde/></Objetos>"
        "</ProcesosEIAC>\n<!-- fin -->\n",
        "\xEF\xBB\xBF<ProcesosEIAC><Objetos>\n<Poliza>\xC3\xB1</Poliza></Objetos></ProcesosEIAC>",
        "<ProcesosEIAC><Objetos/></ProcesosEIAC>",
        "<ProcesosEIAC><Otro><Poliza/></Otro></ProcesosEIAC>",
        "<ProcesosEIAC/>",
        "<ProcesosEIAC>\n<Objetos>\n" + muchos + "</Objetos>\n</ProcesosEIAC>\n",
        // Faults.
        "",
        "<ProcesosEIAC><Objetos><Poliza></Objetos>",
        "<ProcesosEIAC><Objetos>\n<Poliza/>\n<Poliza><a x=\"1>2\">\n</b></Poliza></Objetos>"
        "</ProcesosEIAC>",
        "<?xml version=\"1.0\"?>\n<ProcesosEIAC><Cabecera><X></Y></Cabecera><Objetos><Poliza/>"
        "</Objetos></ProcesosEIAC>",
        "<ProcesosEIAC><Objetos><Poliza/>\n< Recibo/></Objetos></ProcesosEIAC>",
        "<ProcesosEIAC><Objetos><Poliza/>\n<Recibo>",
        "<ProcesosEIAC><Objetos><Poliza/></Objetos></Procesos>",
        "<ProcesosEIAC><Objetos><Poliza/></Objetos></ProcesosEIAC><",
        "<ProcesosEIAC><Objetos><Poliza><!-- </Poliza> --><b>x</c></Poliza></Objetos>"
        "</ProcesosEIAC>",
        "<ProcesosEIAC><Objetos><Poliza><a b=\"x\" b=\"y\"/></Poliza></Objetos></ProcesosEIAC>",
        "<ProcesosEIAC><Objetos><Poliza><!DOCTYPE x></Poliza></Objetos></ProcesosEIAC>",
        "<ProcesosEIAC><Objetos><Poliza/><!x></Objetos></ProcesosEIAC>",
        "<ProcesosEIAC>\n<Objetos>\n" + muchos + "<Poliza><a></b>\n</Objetos>\n</ProcesosEIAC>\n",
    };
    const QString ruta = dir.filePath("f.xml");
    for (const QByteArray &c : casos) {
        Escribe(ruta, c);
        const QString caso = QString::fromUtf8(c.left(120));
        // The whole document: its objects and lines, or its fault.
        std::vector<std::pair<QString, int>> esperados;
        QString fallo;
        try {
            const TDocumentoEiac doc(c);
            for (const TNodoEiac &o : doc.Objetos())
                esperados.emplace_back(o.Nombre(), doc.Linea(o));
        } catch (const db::Error &e) {
            fallo = e.message().replace(QStringLiteral("El fichero  no"),
                                        QStringLiteral("El fichero ") + ruta + " no");
        }
        std::vector<std::pair<QString, int>> leidos;
        QString error = ErrorDe([&] { leidos = ObjetosDe(ruta); });
        if (fallo.isEmpty()) {
            EXPECT_EQ(error, "sin error") << caso.toStdString();
            EXPECT_EQ(leidos, esperados) << caso.toStdString();
        } else {
            EXPECT_EQ(error, fallo) << caso.toStdString();
        }
    }
}

// Elements nested deeper than the bound, or one piece of the file longer than it (a tag, a
// text, an object, the text before the objects), make the file unreadable: read one object at
// a time or as a stream of parts, it is refused naming the file and the line, before more of
// it is held. At the bound it is read.
TEST(NodoEiacTest, BoundsOfTheReading)
{
    QTemporaryDir dir;
    // The root, Objetos and the policy, and n elements inside it, on line 3.
    const auto anidado = [](int n) {
        return "<ProcesosEIAC><Objetos>\n<Poliza/>\n<Poliza>" + QByteArray("<a>").repeated(n) +
               QByteArray("</a>").repeated(n) + "</Poliza></Objetos></ProcesosEIAC>";
    };
    const QByteArray grande(17 << 20, 'x');
    struct Caso
    {
        const char *nombre;
        QByteArray bytes;
        const char *fallo; // none: read whole
    };
    const std::vector<Caso> casos = {
        {"limite.xml", anidado(kXmlProfundidadMaxima - 3), nullptr},
        {"hondo.xml", anidado(kXmlProfundidadMaxima - 2),
         "tiene elementos anidados a más de 200 niveles (línea 3)."},
        {"atributo.xml",
         "<ProcesosEIAC><Objetos>\n<Poliza/>\n<Poliza a=\"" + grande +
             "\"/></Objetos>"
             "</ProcesosEIAC>",
         "tiene un elemento de más de 16 MB (línea 3)."},
        {"texto.xml",
         "<ProcesosEIAC><Objetos>\n<Poliza/>\n<Poliza>" + grande +
             "</Poliza></Objetos>"
             "</ProcesosEIAC>",
         "tiene un elemento de más de 16 MB (línea 3)."},
        {"cabecera.xml",
         "<ProcesosEIAC>\n<Cabecera>" + grande +
             "</Cabecera><Objetos><Poliza/></Objetos>"
             "</ProcesosEIAC>",
         "tiene un elemento de más de 16 MB (línea "},
        {"cola.xml",
         "<ProcesosEIAC><Objetos><Poliza/></Objetos>\n<!--" + grande + "--></ProcesosEIAC>",
         "tiene un elemento de más de 16 MB (línea "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QString::fromLatin1(c.nombre));
        Escribe(ruta, c.bytes);
        const QString porObjetos = ErrorDe([&] { TFicheroEiac::Cuenta(ruta); });
        // As a stream of parts, to the end.
        const QString enFlujo = ErrorDe([&] {
            TXmlEnFlujo x(ruta, true);
            for (QXmlStreamReader::TokenType t = x.Siguiente(); t != QXmlStreamReader::EndDocument;
                 t = x.Siguiente())
                if (t == QXmlStreamReader::Invalid)
                    throw db::Error(x.Error());
        });
        if (!c.fallo) {
            EXPECT_EQ(porObjetos, "sin error");
            EXPECT_EQ(enFlujo, "sin error");
            continue;
        }
        const QString inicio = "El fichero " + ruta + " no se puede leer: ";
        for (const QString &error : {porObjetos, enFlujo}) {
            EXPECT_TRUE(error.startsWith(inicio + QString::fromUtf8(c.fallo).section('(', 0, 0)))
                << error.toStdString();
            if (QByteArray(c.fallo).endsWith(")."))
                EXPECT_EQ(error, inicio + QString::fromUtf8(c.fallo));
        }
    }
}

TEST(NodoEiacTest, Conversiones)
{
    EXPECT_EQ(FechaEiac("2025-03-01"), QDate(2025, 3, 1));
    EXPECT_EQ(FechaEiac("2025-3-1"), QDate(2025, 3, 1));
    EXPECT_EQ(FechaEiac("2025-03-01\n"), QDate(2025, 3, 1));
    for (const char *mala :
         {"", "01/03/2025", "2025-02-30", "20250301", " 2025-03-01", "2025-03-01 ", "2025-003-01",
          "02025-03-01", "2025-03-", "2025-03-1x", "2025-03-01\n\n", "+2025-03-01"})
        EXPECT_EQ(ErrorDe([&] { FechaEiac(mala); }),
                  QStringLiteral("'%1' no es una fecha y hora válida").arg(mala));
    EXPECT_EQ(ImporteEiac("1234.5"), Money::fromRaw(12345000));
    // Blanks around, a sign, one decimal point with digits on at least one side.
    struct Caso
    {
        const char *texto;
        double valor; // NaN: malformed
    };
    const double mal = std::nan("");
    const Caso importes[] = {{" 12.50 ", 12.5},  {"-.5", -0.5}, {"+3", 3},      {"5.", 5},
                             {"0.0001", 0.0001}, {".", mal},    {"1.2.3", mal}, {"- 1", mal},
                             {"1e3", mal},       {"", mal},     {"--1", mal},   {"1 2", mal}};
    for (const Caso &c : importes) {
        const QString t = QString::fromLatin1(c.texto);
        if (std::isnan(c.valor))
            EXPECT_EQ(ErrorDe([&] { ImporteEiac(t); }),
                      QStringLiteral("'%1' no es un valor decimal válido").arg(t))
                << c.texto;
        else
            EXPECT_EQ(ImporteEiac(t), Money::fromDouble(c.valor)) << c.texto;
    }
    EXPECT_EQ(ErrorDe([&] { ImporteEiac("12,5"); }), "'12,5' no es un valor decimal válido");
    // An empty amount reads as 0; a text that is no amount stays an error.
    EXPECT_EQ(ImporteEiacOVacio(""), Money());
    EXPECT_EQ(ImporteEiacOVacio("  "), Money());
    EXPECT_EQ(ImporteEiacOVacio("12.5"), Money::fromRaw(125000));
    EXPECT_EQ(ErrorDe([&] { ImporteEiacOVacio("5OO,00"); }),
              "'5OO,00' no es un valor decimal válido");
    EXPECT_EQ(ErrorDe([&] { EnteroEiac("1A"); }), "'1A' no es un valor entero válido");
}

TEST(CodigosEiacTest, Listas)
{
    struct Caso
    {
        int (*rutina)(const QString &);
        const char *codigo;
        int valor;
    };
    const Caso casos[] = {
        {ClaseVehiculoEiac, "AU", 1},  {ClaseVehiculoEiac, "au", 0},
        {ClaseVehiculoEiac, " AU", 0}, {ClaseVehiculoEiac, "IN", 0},
        {ClaseVehiculoEiac, "TU", 10}, {ClaseVehiculoEiac, "QD", 5},
        {UsoVehiculoEiac, "OS", 2},    {UsoVehiculoEiac, "SP", 3},
        {CombustibleEiac, "GA", 1},    {CombustibleEiac, "", 0},
        {CombustibleEiac, "HI", 6},    {ZonaEiac, "UR", 3},
        {ClaseComunidadEiac, "EW", 3}, {ClaseComunidadEiac, "EV", 3},
        {ClaseComunidadEiac, "CO", 0}, {ClaseComunidadEiac, "EG", 14},
        {ClaseInmuebleEiac, "GA", 8},  {ClaseInmuebleEiac, "UP", 17},
        {ClaseInmuebleEiac, "PK", 14}, {UsoInmuebleEiac, "SE", 1},
        {SexoEiac, "MU", 2},           {SexoEiac, "M", 0},
        {ClaseObraEiac, "GA", 14},     {ClaseObraEiac, "VU", 2},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.rutina(QString::fromLatin1(c.codigo)), c.valor) << c.codigo;

    QString t = "x";
    MedioTransporteEiac("MA", t);
    EXPECT_EQ(t, QString::fromUtf8("Marítimo"));
    ClaseEmbarcacionEiac("MA", t);
    EXPECT_EQ(t, QString::fromUtf8("Moto acuática"));
    MedioTransporteEiac("ZZ", t);
    EXPECT_EQ(t, "");
    ClaseEmbarcacionEiac("ma", t);
    EXPECT_EQ(t, "");
}

} // namespace
