// How the EIAC reader reads the XML (missing children read as empty, optional ones tested,
// text of elements, children by position, exact names, both encodings) and the code lists.

#include "DatosEiac.h"
#include "import/eiac/CodigosEiac.h"
#include "platform/db/Errors.h"

#include <QTemporaryDir>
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

TEST(NodoEiacTest, CodificacionesYErrores)
{
    QTemporaryDir dir;
    const QString cuerpo = test::ProcesosEiac(
        QStringLiteral("<Poliza><Nombre>Peñíscola Ñandú</Nombre></Poliza><Otro/><Recibo/>"));
    for (const bool cp1252 : {false, true}) {
        const TDocumentoEiac doc(test::FicheroEiac(dir.filePath("f.xml"), cuerpo, cp1252));
        const auto objetos = doc.Objetos();
        ASSERT_EQ(objetos.size(), 3u);
        EXPECT_EQ(objetos[0].Texto("Nombre"), QString::fromUtf8("Peñíscola Ñandú"));
    }
    // Without a declaration, bytes that are not UTF-8 are read in the Windows code page.
    EXPECT_EQ(TDocumentoEiac(QByteArray("<a>Espa\xf1"
                                        "a</a>"))
                  .Raiz()
                  .Texto(),
              QString::fromUtf8("España"));

    // A fault names its line and column in the file as written.
    QFile roto(dir.filePath("roto.xml"));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    roto.write("<ProcesosEIAC>\r\n<Objetos>\r\n  <Poliza>a&amp;b</Poliza>\r\n</ProcesosEIAC>");
    roto.close();
    EXPECT_TRUE(ErrorDe([&] {
                    TDocumentoEiac x(roto.fileName());
                }).endsWith("no es un documento XML válido: Start-end tags mismatch "
                            "(línea 4, columna 3)"));
    EXPECT_TRUE(ErrorDe([&] {
                    TDocumentoEiac x(dir.filePath("falta.xml"));
                }).startsWith("No se puede abrir el fichero"));
    // A file without Objetos has no records.
    const TDocumentoEiac vacio(
        test::FicheroEiac(dir.filePath("v.xml"), QStringLiteral("<ProcesosEIAC/>")));
    EXPECT_TRUE(vacio.Objetos().empty());
}

TEST(NodoEiacTest, Conversiones)
{
    EXPECT_EQ(FechaEiac("2025-03-01"), QDate(2025, 3, 1));
    for (const char *mala : {"", "01/03/2025", "2025-02-30", "20250301", " 2025-03-01"})
        EXPECT_EQ(ErrorDe([&] { FechaEiac(mala); }),
                  QStringLiteral("'%1' no es una fecha y hora válida").arg(mala));
    EXPECT_EQ(ImporteEiac("1234.5"), Money::fromRaw(12345000));
    EXPECT_EQ(ErrorDe([&] { ImporteEiac("12,5"); }), "'12,5' no es un valor decimal válido");
    EXPECT_EQ(ImporteEiacTolerante("12,5"), Money());
    EXPECT_EQ(ImporteEiacTolerante(""), Money());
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
