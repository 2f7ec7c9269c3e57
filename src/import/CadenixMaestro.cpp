/*
 * Recognises which insurer's format a data file has and runs the check and import passes over it
 * through that format's reader. DetectaFormato tries an ordered list of detectors against the
 * first lines of the file, and the first that accepts sets the format code, content and possible
 * passes. IdentificarFichero then requires a registered reader and looks up the insurer.
 * AnalizarFichero and ImportarFichero each build a new reader from the stored code, so
 * identification has to come first. The results stay in the master's members, which each step
 * reads or overwrites.
 */
#include "import/CadenixMaestro.h"
#include "import/eiac/NodoEiac.h"

#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "import/CadenixDbf.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Each row gives code, name, content, then whether policy and receipt passes are offered. The code
// is also the key of the detectors, of the reader registry and of the stored insurer assignment,
// so changing one breaks all three links. Rows 3 and 39 hold only a starting value, because their
// detectors overwrite content and passes once they have seen the file. There is no code 4.
const TFormatoCadenix kFormatos[] = {
    {"1", "Liberty Seguros", "Recibos", false, true},
    {"2", "Zurich", "Recibos", false, true},
    {"3", "Allianz", "Recibos", false, true},
    {"5", "Plus Ultra/Groupama", "Pólizas/Recibos", true, true},
    {"6", "Mutua Tinerfeña", "Recibos", false, true},
    {"7", "La Estrella Seguros", "Recibos", false, true},
    {"8", "Aegón", "Recibos", false, true},
    {"9", "Winterthur", "Recibos", false, true},
    {"10", "Catalana Occidente", "Recibos", false, true},
    {"11", "Depsa Seguros", "Recibos", false, true},
    {"12", "Aviva", "Recibos", false, true},
    {"13", "Arag", "Recibos", false, true},
    {"14", "Reale", "Recibos", false, true},
    {"15", "Axa", "Recibos", false, true},
    {"16", "Fiatc", "Recibos", false, true},
    {"17", "Vitalicio", "Recibos", false, true},
    {"18", "Seguros Bilbao", "Recibos", false, true},
    {"19", "Caser", "Recibos", false, true},
    {"20", "DKV", "Recibos", false, true},
    {"21", "Winterthur 2007", "Recibos", false, true},
    {"22", "Lagun Aro", "Recibos", false, true},
    {"23", "Generali", "Recibos", false, true},
    {"24", "Caser 2011", "Recibos", false, true},
    {"25", "Chartis", "Recibos", false, true},
    {"26", "Previsión Mallorquina", "Recibos", false, true},
    {"27", "Aviva 2012 C", "Recibos", false, true},
    {"28", "Aviva 2012 B", "Recibos", false, true},
    {"29", "Aviva 2012 A", "Recibos", false, true},
    {"30", "Allianz 2013", "Recibos", false, true},
    {"31", "Liberty Seguros 2013", "Recibos", false, true},
    {"32", "Nacional Suiza", "Recibos", false, true},
    {"33", "Mutua General de Seguros", "Recibos", false, true},
    {"34", "Helvetia Seguros", "Recibos", false, true},
    {"35", "Fiatc 2016", "Recibos", false, true},
    {"36", "Mutua Levante", "Recibos", false, true},
    {"37", "Mutua Propietarios", "Recibos", false, true},
    {"38", "Generali - CSV", "Recibos", false, true},
    {"39", "Fichero EIAC", "Recibos", false, true},
};

// The file as the detectors look at it: its first lines, read once on first need, and no
// more of it than they look at, so that a large file that is no insurer's is found so at once.
class ArchivoDetectado
{
public:
    // What the detectors read of a line: the longest layout they test is far shorter.
    static constexpr int kAncho = 8192;

    explicit ArchivoDetectado(const QString &ruta) : ruta(ruta)
    {
        // Lower-cased once here, so the detectors can compare with "xml" and "dbf" whatever the
        // case of the file name.
        extension = QFileInfo(ruta).suffix().toLower();
    }
    bool tiene(int n) { return int(primeras().size()) >= n; }
    // Line n, its first kAncho characters.
    QString linea(int n) { return tiene(n) ? primeras()[size_t(n - 1)].first : QString(); }
    // Line n exists and has one of the lengths.
    bool longitud(int n, std::initializer_list<int> admitidas)
    {
        if (!tiene(n))
            return false;
        // Compares the whole length, not that of the kept text: a line of 10000 characters is kept
        // as 8192 but does not pass for a line of 8192.
        const qint64 l = largo(n);
        for (int a : admitidas)
            if (l == a)
                return true;
        return false;
    }
    // The whole length of line n (0 when there is none).
    qint64 largo(int n) { return tiene(n) ? primeras()[size_t(n - 1)].second : 0; }
    // The character at a 1-based position of line n is one of these.
    bool letra(int n, int posicion, const char *letras)
    {
        // The test below 128 is needed: toLatin1 gives 0 for a character outside Latin-1, and
        // strchr finds 0 at the terminator of the list, which would count as a match.
        const QString c = PiezaFija(linea(n), posicion, 1);
        return c.size() == 1 && std::strchr(letras, c.at(0).toLatin1()) && c.at(0).unicode() < 128;
    }
    bool texto(int n, int desde, int hasta, const char *esperado)
    {
        // Both ends are included: 47 to 54 asks for 54 - 47 + 1 = 8 characters, the length of
        // "Producto". The expected text is decoded from UTF-8 first, so "NºPóliza" counts as 8
        // characters although it takes 10 bytes.
        return PiezaFija(linea(n), desde, hasta - desde + 1) == QString::fromUtf8(esperado);
    }
    // The last line that starts with the text (its first kAncho characters and its length);
    // the one detector that asks this walks the whole file, without holding it.
    std::optional<std::pair<QString, qint64>> ultimaQueEmpieza(const QString &comienzo)
    {
        std::optional<std::pair<QString, qint64>> ultima;
        RecorreLineasCadenix(ruta, kAncho, [&](const QString &inicio, qint64 largo) {
            // Each match replaces the one before, so after the walk only the last remains; with no
            // match the result stays empty.
            if (inicio.startsWith(comienzo))
                ultima = std::make_pair(inicio, largo);
            return true;
        });
        return ultima;
    }

    QString ruta, extension;

private:
    // Raise this before writing a detector that looks at a later line.
    static constexpr int kLineas = 3; // the detectors look at lines 1 to 3
    const std::vector<std::pair<QString, qint64>> &primeras()
    {
        // The list is created before the reading, so a file without lines leaves an empty list
        // that counts as read and is not walked again by the next detector.
        if (!m_primeras) {
            m_primeras.emplace();
            RecorreLineasCadenix(ruta, kAncho, [&](const QString &inicio, qint64 largo) {
                m_primeras->emplace_back(inicio, largo);
                // The answer says whether to go on: after the third line the size is 3, the test 3
                // < 3 fails and the walk stops.
                return m_primeras->size() < size_t(kLineas);
            });
        }
        return *m_primeras;
    }
    std::optional<std::vector<std::pair<QString, qint64>>> m_primeras;
};

// An integer other than -1 (text that is not an integer fails).
bool enteroNoMenosUno(const QString &t)
{
    // Blanks around the number are allowed, so " 15 " passes; an empty text, "12a" or a number too
    // large for an int does not. This is what tells a data line from a line of column titles.
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok && v != -1;
}

// Zero is refused as well as text that is no number, so an amount column holding 0 in the line
// tested makes the detector say no.
bool numeroNoCero(const QString &t)
{
    double v = 0;
    return EsNumeroRegional(t, &v) && v != 0;
}

// Takes its own copy of the text because replace works in place. "31.12.2013" with '.' becomes
// "31/12/2013", the separator the regional date test is given.
QString conBarras(QString t, QChar de)
{
    return t.replace(de, QLatin1Char('/'));
}

// An XML file's first elements, read as a stream within the bounds of the XML reader: a
// detector learns what it asks without the rest of the file being read or held. A file that is
// no XML where it is read, or that passes the bounds there, is none of these formats.
using Xml = TXmlEnFlujo;
using Parte = QXmlStreamReader::TokenType;

// Null stands both for another extension and for a file that fails on opening; the callers treat
// either as "not this format". Each call opens its own stream at the start of the file, so one
// detector's reading does not move another's.
std::unique_ptr<Xml> xml(ArchivoDetectado &f)
{
    if (f.extension != QLatin1String("xml"))
        return nullptr;
    try {
        auto x = std::make_unique<Xml>(f.ruta, false);
        return x;
    } catch (const db::Error &) {
        return nullptr;
    }
}

// The next start of an element that is a child of the element open at `nivel` (0: the root
// itself), skipping what lies inside the children passed; false when that element ends first.
bool siguienteHijo(Xml &x, int nivel)
{
    // With nivel 1, a child of the root starts at depth 2 and is returned. The end of that child
    // leaves depth 1 and the walk goes on; the end of the root leaves 0, below nivel, and ends it.
    for (;;) {
        const Parte t = x.Siguiente();
        // A fault in the XML gives the same false as a normal end, so a caller that must tell them
        // apart has to ask the reader for its error.
        if (t == Parte::Invalid || t == Parte::EndDocument)
            return false;
        if (t == Parte::EndElement && x.Profundidad() < nivel)
            return false;
        if (t == Parte::StartElement) {
            if (x.Profundidad() == nivel + 1)
                return true;
            // Reached when the caller left the last child without consuming it: its inner elements
            // start deeper than nivel + 1 and are jumped whole, so a grandchild is not taken for a
            // child.
            if (!x.SaltaElemento())
                return false;
        }
    }
}

// Compares the local name, so a tag written with a namespace prefix matches too.
bool nombre(const Xml &x, const char *n)
{
    return x.Lector().name() == QLatin1String(n);
}

// Whether the children of the first Objetos of an EIAC file include a Poliza, else a Recibo:
// the objects walked by the EIAC reading (one held at a time, each checked as XML), up to the
// first policy. None of either kind, a fault or a file past the bounds: nullopt.
std::optional<bool> hayPolizasEiac(const QString &ruta)
{
    try {
        TFicheroEiac f(ruta);
        bool recibos = false;
        while (f.Siguiente()) {
            if (f.Objeto().EsDeNombre("Poliza"))
                return true;
            // Receipts do not end the walk, because a policy may still follow and takes
            // precedence. A file of receipts alone is therefore walked to its last object.
            recibos = recibos || f.Objeto().EsDeNombre("Recibo");
        }
        return recibos ? std::optional<bool>(false) : std::nullopt;
    } catch (const db::Error &) {
        // A fault met after some receipts also ends here: what was seen before it is dropped and
        // the file is not accepted.
        return std::nullopt;
    }
}

// Format 39: the root ProcesosEIAC; Poliza or else Recibo among the children of its first
// Objetos; the DGS code of its first Cabecera/Emisor/CodigoDGS.
bool esEiac(ArchivoDetectado &f, TCadenixMaestro &m)
{
    const auto x = xml(f);
    if (!x)
        return false;
    try {
        // At level 0 the only child is the root element itself.
        if (!siguienteHijo(*x, 0) || !nombre(*x, "ProcesosEIAC"))
            return false;
        bool cabecera = false, objetos = false;
        std::optional<bool> polizas;
        QString dgs;
        // The children of the root up to Objetos, and after it while Cabecera is missing.
        while (!(objetos && (cabecera || !polizas || *polizas)) && siguienteHijo(*x, 1)) {
            if (!cabecera && nombre(*x, "Cabecera")) {
                cabecera = true;
                // The first Emisor, and in it the first CodigoDGS.
                bool emisor = false;
                // Goes through all the children of Cabecera up to its end, which leaves the stream
                // ready for the next child of the root.
                while (siguienteHijo(*x, 2)) {
                    if (emisor || !nombre(*x, "Emisor")) {
                        if (!x->SaltaElemento())
                            return false;
                        continue;
                    }
                    // Set before looking inside, so a second Emisor is skipped even when the first
                    // held no CodigoDGS.
                    emisor = true;
                    bool codigo = false;
                    while (siguienteHijo(*x, 3)) {
                        if (!codigo && nombre(*x, "CodigoDGS")) {
                            codigo = true;
                            // Reading the text also consumes the element, which is why this
                            // branch, unlike the other, skips nothing.
                            dgs = x->TextoDelElemento();
                        } else if (!x->SaltaElemento()) {
                            return false;
                        }
                    }
                }
            } else if (!objetos && nombre(*x, "Objetos")) {
                objetos = true;
                // A first policy decides at once; otherwise the objects are walked.
                const bool hijo = siguienteHijo(*x, 2);
                // The object walk opens the file again by its path, so this stream stays on the
                // first child of Objetos and can go on from there.
                if (hijo && nombre(*x, "Poliza"))
                    polizas = true;
                else if (!x->Lector().hasError())
                    polizas = hayPolizasEiac(f.ruta);
                // Three cases end the search: no object of either kind, policies, or receipts with
                // the Cabecera already read. Only a file of receipts goes on past Objetos for a
                // late Cabecera.
                if (!polizas || *polizas || cabecera)
                    break;
                // Receipts, and no Cabecera yet: on past Objetos to look for it.
                if (hijo) {
                    // The stream stands at the start of the first child, so that child is skipped
                    // first and then its siblings, up to the end of Objetos. Without this the next
                    // call for a child of the root would begin inside Objetos.
                    if (!x->SaltaElemento())
                        return false;
                    while (siguienteHijo(*x, 2))
                        if (!x->SaltaElemento())
                            return false;
                }
            } else if (!x->SaltaElemento()) {
                return false;
            }
        }
        // The loop also ends on a fault, which siguienteHijo reports as no more children, so the
        // error is asked for here before anything is accepted.
        if (x->Lector().hasError() || !polizas)
            return false;
        // Written only once the file is accepted, over the values DetectaFormato took from the
        // table. A file offers one pass: policies if it has any, otherwise receipts.
        m.Contenido = *polizas ? QStringLiteral("Pólizas") : QStringLiteral("Recibos");
        m.PolizasPosibles = *polizas;
        m.RecibosPosibles = !*polizas;
        m.CodigoDGS = dgs;
        return true;
    } catch (const db::Error &) {
        return false; // past the bounds of the reading
    }
}

// Format 32: the root RECIBOS with a first child whose first three children are NUMERO,
// COD_TIPORECIBO and DES_TIPORECIBO.
bool esNacionalSuiza(ArchivoDetectado &f)
{
    const auto x = xml(f);
    if (!x)
        return false;
    try {
        // Steps into the root and then into its first child; a root without children is refused
        // here.
        if (!siguienteHijo(*x, 0) || !nombre(*x, "RECIBOS") || !siguienteHijo(*x, 1))
            return false;
        QStringList nombres;
        // Each named element is skipped whole, so the next call finds its sibling. A record with
        // fewer than three children gives a shorter list, which fails the comparison.
        while (nombres.size() < 3 && siguienteHijo(*x, 2)) {
            nombres << x->Lector().name().toString();
            if (!x->SaltaElemento())
                return false;
        }
        return nombres == QStringList{"NUMERO", "COD_TIPORECIBO", "DES_TIPORECIBO"};
    } catch (const db::Error &) {
        return false;
    }
}

// A format code and its test. The code must have a row in kFormatos, and the test receives the
// master so that it can replace the row's content and passes when one code covers two kinds of
// file.
struct Detector
{
    const char *codigo;
    std::function<bool(ArchivoDetectado &, TCadenixMaestro &)> reconoce;
};

// The order is part of the rules, since the first detector that accepts wins. For example, formats
// 9 and 21 both want a first line of 160 characters with a date at 1, and a line that meets both
// is taken as 9 because it comes first. A new detector belongs before any looser one that would
// accept its files. The list is built once, on first use.
const std::vector<Detector> &detectores()
{
    static const std::vector<Detector> d = {
        {"39", esEiac},
        {"1",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // The eight-digit date fills positions 33 to 40 and the letter follows at 41.
             return f.longitud(1, {233}) && f.letra(1, 41, "CP") && EsFechaAAAAMMDD(f.linea(1), 33);
         }},
        {"31",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {268}) && f.texto(1, 47, 54, "Producto") &&
                    f.texto(1, 82, 90, "Tipo Lote") && f.texto(1, 168, 176, "Impuestos");
         }},
        {"2",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // The last "04" line decides: if it has 643 characters the file is refused, even when
             // earlier ones have 644. Every file that the three detectors above refuse is walked
             // to its end here before the next detector is tried.
             const auto l = f.ultimaQueEmpieza(QStringLiteral("04"));
             return l && l->second == 644 && EsFechaAAAAMMDD(l->first, 98);
         }},
        {"30",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {601}) && f.texto(1, 1, 8, "SUCURSAL") &&
                    f.texto(1, 29, 32, "RAMO") && f.texto(1, 34, 39, "POLIZA");
         }},
        {"3",
         [](ArchivoDetectado &f, TCadenixMaestro &m) {
             // A header longer than what is read of it is none of these.
             if (!f.tiene(1) || f.largo(1) > ArchivoDetectado::kAncho)
                 return false;
             // The split needs the complete header, as a cut one would give fewer items. 44 items
             // with the receipt titles mean receipts, and 64 with the policy titles mean policies.
             const QStringList items = ListaDelimitada(f.linea(1));
             if (items.size() == 44 && items.at(0) == QLatin1String("SUCURSAL") &&
                 items.at(3) == QLatin1String("RAMO")) {
                 m.Contenido = QStringLiteral("Recibos");
                 m.PolizasPosibles = false;
                 m.RecibosPosibles = true;
                 return true;
             }
             if (items.size() == 64 && items.at(10) == QLatin1String("TLF TOMADOR") &&
                 items.at(13) == QLatin1String("FH NACIMIENTO TOMADOR") &&
                 items.at(62) == QLatin1String("BIC")) {
                 m.Contenido = QStringLiteral("Pólizas");
                 m.PolizasPosibles = true;
                 m.RecibosPosibles = false;
                 return true;
             }
             return false;
         }},
        {"5",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {526}) && f.letra(1, 15, "ABCT") &&
                    EsFechaAAAAMMDD(f.linea(1), 94);
         }},
        {"6",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             if (!f.longitud(1, {125}) || !f.letra(1, 31, "C"))
                 return false;
             const QString l = f.linea(1);
             // The date is two-digit year at 32, month at 34 and day at 36. The year is widened to
             // four digits and held within 1 to 9999, because QDate by itself also accepts
             // negative years.
             const int anio = AnioCuatroCifras(EnteroPieza(PiezaFija(l, 32, 2)));
             return anio >= 1 && anio <= 9999 &&
                    QDate::isValid(anio, EnteroPieza(PiezaFija(l, 34, 2)),
                                   EnteroPieza(PiezaFija(l, 36, 2)));
         }},
        {"7",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // Formats 7, 17 and 23 share the length 1475 and the date at 29; only the first
             // character, "5", "1" or "G", tells them apart.
             return f.longitud(1, {1475}) && f.letra(1, 1, "5") && EsFechaAAAAMMDD(f.linea(1), 29);
         }},
        {"8",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {199, 201, 202}) && EsFechaAAAAMMDD(f.linea(1), 107);
         }},
        {"9",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // The blank at position 9, right after the date, is what this format asks for; format
             // 21, of the same length, asks for a "1" at 74 instead.
             return f.longitud(1, {160}) && f.letra(1, 9, " ") && EsFechaAAAAMMDD(f.linea(1), 1);
         }},
        {"10",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // Accepts a first line made of whole blocks of 128 characters, as when records follow
             // one another without line breaks: 128 or 1280 pass, 200 does not. The test l > 0 is
             // needed because 0 % 128 is also 0.
             const qint64 l = f.largo(1);
             return f.tiene(1) && l > 0 && l % 128 == 0 && f.letra(1, 18, "123456789") &&
                    EsFechaDDMMAA(f.linea(1), 63);
         }},
        {"11",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // Two adjacent six-digit dates, at 65 to 70 and 71 to 76.
             return f.longitud(1, {145}) && EsFechaDDMMAA(f.linea(1), 65) &&
                    EsFechaDDMMAA(f.linea(1), 71);
         }},
        {"12",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             if (f.extension != QLatin1String("dbf"))
                 return false;
             const auto campos = CamposDbf(f.ruta);
             if (!campos)
                 return false;
             // All four columns must be there, in any order and any case; other columns do not
             // matter.
             for (const char *c : {"NCli", "NPOL", "DESC", "COMENTA"})
                 if (!campos->contains(QString::fromLatin1(c), Qt::CaseInsensitive))
                     return false;
             return true;
         }},
        {"13",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // The third line is required first; then the three lines must begin with 1, 2 and 3
             // in that order.
             return f.longitud(1, {111, 126}) && f.tiene(3) &&
                    f.linea(1).startsWith(QLatin1Char('1')) &&
                    f.linea(2).startsWith(QLatin1Char('2')) &&
                    f.linea(3).startsWith(QLatin1Char('3')) && EsFechaDDMMAA(f.linea(1), 82);
         }},
        {"14",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             const QString l = f.linea(1);
             // There is no fixed length to test, so the content of three columns decides: an
             // integer, a date written with dots and an amount other than 0.
             return l.contains(QLatin1Char(';')) && enteroNoMenosUno(CampoPuntoComa(l, 2)) &&
                    EsFechaRegional(conBarras(CampoPuntoComa(l, 7), QLatin1Char('.'))) &&
                    numeroNoCero(CampoPuntoComa(l, 9));
         }},
        {"15",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {725, 726}) && f.letra(1, 44, "134") && f.letra(1, 111, "012") &&
                    EsFechaAAAAMMDD(f.linea(1), 658);
         }},
        {"16",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {253}) && EsFechaAAMMDD(f.linea(1), 47) &&
                    EsFechaAAMMDD(f.linea(1), 120);
         }},
        {"35",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(2, {350}) && f.letra(2, 203, "12") &&
                    EsFechaAAAAMMDD(f.linea(2), 179) && EsFechaAAAAMMDD(f.linea(2), 195);
         }},
        {"17",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {1475}) && f.letra(1, 1, "1") && EsFechaAAAAMMDD(f.linea(1), 29);
         }},
        {"18",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {221, 331}) && EsFechaAAAAMMDD(f.linea(1), 179) &&
                    EsFechaAAAAMMDD(f.linea(1), 187) && f.letra(1, 204, "CEPS") &&
                    f.letra(1, 205, "ACP");
         }},
        {"24",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // Differs from the test of format 19, next, only in where the date's parts lie in the
             // column: 1, 4 and 7 here, 2, 5 and 8 there.
             return f.tiene(2) && EsFechaPiezas(CampoCsvComillas(f.linea(2), 7), 1, 4, 7, 4) &&
                    f.letra(1, 16, ",");
         }},
        {"19",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.tiene(2) && EsFechaPiezas(CampoCsvComillas(f.linea(2), 7), 2, 5, 8, 4) &&
                    f.letra(1, 16, ",");
         }},
        {"20",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(3, {188}) && EsFechaDDMMAAAA(f.linea(3), 21) &&
                    EsFechaDDMMAAAA(f.linea(3), 29);
         }},
        {"21",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {160}) && f.letra(1, 74, "1") && EsFechaAAAAMMDD(f.linea(1), 1);
         }},
        {"22",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.tiene(1) && enteroNoMenosUno(PiezaFija(f.linea(1), 46, 4)) &&
                    f.letra(1, 102, "CN") && f.letra(1, 103, "AP") &&
                    EsFechaPiezas(f.linea(1), 54, 57, 60, 4);
         }},
        {"38",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             // Recognised by three column titles at fixed places of the header; a second line must
             // exist, but its content is not looked at.
             return f.tiene(2) && f.texto(1, 1, 13, "Modo de Cobro") &&
                    f.texto(1, 56, 71, "Fecha vto.recibo") && f.texto(1, 115, 125, "Prima Total");
         }},
        {"23",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {1475}) && f.letra(1, 1, "G") && EsFechaAAAAMMDD(f.linea(1), 29);
         }},
        {"25",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.tiene(2) && f.longitud(1, {126}) && f.texto(1, 1, 8, "NºPóliza") &&
                    f.texto(1, 10, 17, "NºRecibo") && EsFechaPiezas(f.linea(2), 21, 24, 27, 4);
         }},
        {"26",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {330}) && EsFechaAAAAMMDD(f.linea(2), 29);
         }},
        {"27",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {283}) && EsFechaAAAAMMDD(f.linea(2), 76);
         }},
        {"28",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {306}) && EsFechaAAAAMMDD(f.linea(2), 27);
         }},
        {"29",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.longitud(1, {282}) && EsFechaAAAAMMDD(f.linea(2), 27);
         }},
        {"32", [](ArchivoDetectado &f, TCadenixMaestro &) { return esNacionalSuiza(f); }},
        {"33",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             if (!f.linea(1).contains(QLatin1Char(';')) || !f.tiene(2))
                 return false;
             // The first line only has to contain a semicolon; the values are tested in the
             // second. Its date is written with dashes, which become slashes for the regional
             // test.
             const QString l = f.linea(2);
             return enteroNoMenosUno(CampoDelimitado(l, QLatin1Char(';'), 0)) &&
                    EsFechaRegional(
                        conBarras(CampoDelimitado(l, QLatin1Char(';'), 2), QLatin1Char('-'))) &&
                    numeroNoCero(CampoDelimitado(l, QLatin1Char(';'), 6));
         }},
        {"37",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             const QString l = f.linea(1);
             return f.tiene(1) && CampoFijo(l, 3, 3) == QLatin1String("CIA") &&
                    CampoFijo(l, 7, 9) == QLatin1String("CODAGERAM") &&
                    CampoFijo(l, 44, 6) == QLatin1String("NUMPOL");
         }},
        {"34",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             return f.tiene(1) && CampoFijo(f.linea(1), 1, 4) == QLatin1String("C040") &&
                    f.letra(1, 50, "CP");
         }},
        {"36",
         [](ArchivoDetectado &f, TCadenixMaestro &) {
             if (!f.tiene(1))
                 return false;
             // No length or title identifies this format, only an amount, two dates and one of two
             // period words in the first line. Being last in the list, it sees only files that all
             // the others refused.
             const QString l = f.linea(1);
             const QString periodo = CampoPuntoComa(l, 23).toUpper();
             Money importe;
             return Money::parse(CampoPuntoComa(l, 2).trimmed(), &importe) &&
                    EsFechaRegional(CampoPuntoComa(l, 6)) &&
                    EsFechaRegional(CampoPuntoComa(l, 7)) &&
                    (periodo == QLatin1String("SEMESTRAL") || periodo == QLatin1String("ANUAL"));
         }},
    };
    return d;
}

} // namespace

// The code must match exactly: "01" does not find "1". The pointer leads into the constant table,
// so it stays valid and must not be freed; it is null for an unknown code.
const TFormatoCadenix *FormatoCadenix(const QString &codigo)
{
    for (const TFormatoCadenix &f : kFormatos)
        if (codigo == QLatin1String(f.codigo))
            return &f;
    return nullptr;
}

// Built from the list that detection itself walks, so it follows any change of order; it begins
// 39, 1, 31, 2.
QStringList OrdenDetectoresCadenix()
{
    QStringList orden;
    for (const Detector &d : detectores())
        orden << QString::fromLatin1(d.codigo);
    return orden;
}

TCadenixMaestro::TCadenixMaestro() : TCadenixMaestro(DApp->Base(), DApp->DBTemp(), DCnt) {}

// The configuration file's name is asked for only when there is a data directory; otherwise
// ArchivoIni stays empty.
TCadenixMaestro::TCadenixMaestro(db::Database &base, db::Database &tmp, TDCnt *cnt)
    : ArchivoIni(DirDatos.isEmpty() ? QString() : ArchivoConfiguracion()),
      codigoMediador(CodigoMediador), m_base(base), m_tmp(tmp), m_cnt(cnt)
{
}

bool TCadenixMaestro::DetectaFormato(const QString &ruta)
{
    // Clears what an earlier file left, so that a failed detection does not show the previous
    // format or insurer.
    CodigoCompania.clear();
    CodigoDGS.clear();
    PolizasPosibles = false;
    RecibosPosibles = false;
    CodigoFormato.clear();
    Fichero = ruta;
    // One object serves all the detectors, which is what makes the first lines be read once and
    // not once per format.
    ArchivoDetectado f(ruta);
    for (const Detector &d : detectores()) {
        // The table's content and passes first: the two detectors that tell content apart
        // set their own.
        const TFormatoCadenix *formato = FormatoCadenix(QString::fromLatin1(d.codigo));
        // The row is used without a null test, which holds as long as each detector's code is in
        // kFormatos.
        Contenido = QString::fromUtf8(formato->contenido);
        PolizasPosibles = formato->polizas;
        RecibosPosibles = formato->recibos;
        if (d.reconoce(f, *this)) {
            CodigoFormato = QString::fromLatin1(d.codigo);
            NombreFormato = QString::fromUtf8(formato->nombre);
            return true;
        }
        // The next turn rewrites the content and both pass flags but not the DGS code, so that one
        // is cleared here.
        CodigoDGS.clear();
    }
    // The flags still hold the row of the last detector tried, which offers receipts; without this
    // an unknown file would seem to have a receipt pass.
    PolizasPosibles = false;
    RecibosPosibles = false;
    return false;
}

// False has two meanings that CodigoFormato tells apart: empty when no detector accepted the file,
// set when the format is known but has no reader. The insurer is looked up only on success.
bool TCadenixMaestro::IdentificarFichero(const QString &ruta)
{
    if (!DetectaFormato(ruta))
        return false;
    // A format whose reader is not built offers no pass.
    if (!LectorCadenixDisponible(CodigoFormato)) {
        PolizasPosibles = false;
        RecibosPosibles = false;
        return false;
    }
    AsignarCompania();
    return true;
}

// Finds the insurer by one of two routes: format 39 carries a DGS code in the file, and the other
// formats use the code stored for the format in the configuration file. When nothing matches, code
// and name are both left empty.
void TCadenixMaestro::AsignarCompania()
{
    NombreCompania.clear();
    if (CodigoFormato == QLatin1String("39")) {
        // Both sides are upper-cased, so case does not matter. If several insurers share the code,
        // the order makes the lowest Codigo the one chosen.
        const db::ResultSet rs = m_base.select(
            QStringLiteral("SELECT Codigo, Compania FROM Compania WHERE UPPER(CodDGS) = :d "
                           "ORDER BY Codigo"),
            {{QStringLiteral(":d"), CodigoDGS.toUpper()}});
        if (rs.rows.isEmpty()) {
            CodigoCompania.clear();
            return;
        }
        CodigoCompania = QString::number(rs.rows[0].value(0).toInt());
        NombreCompania = rs.rows[0].value(1).toString();
        return;
    }
    CodigoCompania = sys::IniFile(ArchivoIni)
                         .readString(QStringLiteral("Cadenix"), CodigoFormato, QStringLiteral("0"));
    // The stored value is an insurer's code: anything else assigns none.
    bool ok = false;
    const int codigo = CodigoCompania.trimmed().toInt(&ok);
    const db::ResultSet rs =
        ok ? m_base.select(QStringLiteral("SELECT Compania FROM Compania WHERE Codigo = :c"),
                           {{QStringLiteral(":c"), codigo}})
           : db::ResultSet();
    // A stored code whose insurer is not in the table is dropped here, as is the default "0" when
    // no insurer has that code.
    if (rs.rows.size() == 1) {
        // Written back from the number, so a stored " 007 " becomes "7".
        CodigoCompania = QString::number(codigo);
        NombreCompania = rs.rows[0].value(0).toString();
    } else {
        CodigoCompania.clear();
    }
}

// Stores the choice where AsignarCompania will look for it: in the insurer's row for format 39,
// otherwise under the format code in section Cadenix, which holds one insurer per format. Saving
// again replaces the earlier value.
void TCadenixMaestro::GuardarAsignacion()
{
    if (CodigoFormato == QLatin1String("39")) {
        m_base.exec(QStringLiteral("UPDATE Compania SET CodDGS = :d WHERE Codigo = :c"),
                    {{QStringLiteral(":d"), TextoAncho(CodigoDGS.toUpper(), 5)},
                     {QStringLiteral(":c"), CodigoCompania.toInt()}});
        return;
    }
    sys::IniFile(ArchivoIni).writeString(QStringLiteral("Cadenix"), CodigoFormato, CodigoCompania);
}

// Gives a new reader with its environment filled, which must happen before any pass because the
// passes take their databases, posting and progress bar from it. An unknown code throws, so
// callers need no null test.
std::unique_ptr<TCadenixLector> TCadenixMaestro::lector(QProgressBar *barra)
{
    auto l = CreaLectorCadenix(CodigoFormato);
    if (!l)
        throw db::Error(QStringLiteral("Formato de fichero no implementado."));
    l->Entorno.base = &m_base;
    l->Entorno.tmp = &m_tmp;
    l->Entorno.cnt = m_cnt;
    l->Entorno.barra = barra;
    l->Entorno.codigoMediador = codigoMediador;
    l->Entorno.hoy = hoy;
    return l;
}

// The result is true when the check left incidents, not when it went well. How many rows can be
// imported is left in Importables.
bool TCadenixMaestro::AnalizarFichero(QProgressBar *barra)
{
    // Starts the incident table afresh, so the count at the end covers this analysis alone.
    RecreaInformeCadenix(m_tmp);
    Importables = 0;
    {
        auto l = lector(barra);
        if (PolizasElegidas && l->TienePolizas())
            l->ComprobarPolizas(Fichero, CodigoCompania);
        if (RecibosElegidos)
            l->ComprobarRecibos(Fichero, CodigoCompania);
    }
    // The table is looked for first because a format without policies does not run the policy
    // check that fills it.
    if (PolizasElegidas && m_tmp.tableExists(kTablaCadenixPoliza))
        Importables = m_tmp
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM tblCadenixPoliza WHERE "
                                                 "Correcto = :v"),
                                  {{QStringLiteral(":v"), true}})
                          .toInt();
    // A row with IDPoliza 0 is one for which no policy was found, so it does not count as
    // importable.
    if (RecibosElegidos && m_tmp.tableExists(kTablaCadenixRecibo))
        Importables = m_tmp
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM tblCadenixRecibo WHERE "
                                                 "IDPoliza <> 0"))
                          .toInt();
    return ContarIncidencias() != 0;
}

// Imports with a charge date whose accounting year must exist and be open. A year that fails shows
// a message and gives false; a missing posting module or reader throws. These checks come before
// the first pass, so none of them can stop an import halfway.
bool TCadenixMaestro::ImportarFichero(QProgressBar *barra, const QDate &cargo)
{
    const int anio = cargo.year();
    const db::ResultSet ej = m_base.select(
        QStringLiteral("SELECT Sit FROM Empresa WHERE Ejercicio = :a ORDER BY Codigo"),
        {{QStringLiteral(":a"), anio}});
    if (ej.rows.isEmpty()) {
        ui::error(QStringLiteral("Ejercicio contable ") + QString::number(anio) +
                  QStringLiteral(" no existe. "));
        return false;
    }
    // Only the first company row of the year, by Codigo, is looked at; "A" is the state that lets
    // the import go on.
    if (ej.rows[0].value(0).toString() != QLatin1String("A")) {
        ui::error(QStringLiteral("Ejercicio contable ") + QString::number(anio) +
                  QStringLiteral(" necesita abrirse para realizar este proceso."));
        return false;
    }
    // Every receipt is posted: without the posting module nothing is imported.
    if (!m_cnt)
        throw db::Error(QStringLiteral("La contabilidad no está abierta."));
    Importados = 0;
    Fallos.clear();
    auto l = lector(barra);
    bool resultado = false;
    auto recoge = [&] {
        Importados += l->Importados;
        Fallos.insert(Fallos.end(), l->Fallos.begin(), l->Fallos.end());
    };
    try {
        if (PolizasElegidas && l->TienePolizas()) {
            resultado = l->ImportarPolizas(Fichero, CodigoCompania, cargo);
            recoge();
        }
        if (RecibosElegidos) {
            resultado = l->ImportarRecibos(Fichero, CodigoCompania, cargo);
            recoge();
        }
    } catch (...) {
        // The counts and failures are gathered on an error too, so the caller can still show what
        // was imported before it; the error then continues to the caller.
        recoge();
        throw;
    }
    return resultado;
}

// Counts 0 when the incident table does not exist, so it can be called before any analysis.
int TCadenixMaestro::ContarIncidencias()
{
    if (!m_tmp.tableExists(kTablaCadenixInforme))
        return 0;
    return m_tmp.scalar(QStringLiteral("SELECT COUNT(*) FROM tblCadenixInforme")).toInt();
}
