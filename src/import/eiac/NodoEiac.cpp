#include "import/eiac/NodoEiac.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <limits>

pugi::xml_node TNodoEiac::hijoDirecto(const QByteArray &nombre, bool crea) const
{
    return hijoDirecto(nombre.constData(), nombre.size(), crea);
}

pugi::xml_node TNodoEiac::hijoDirecto(const char *nombre, qsizetype largo, bool crea) const
{
    if (!m_e)
        return {};
    for (pugi::xml_node n = m_e.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && std::strncmp(n.name(), nombre, size_t(largo)) == 0 &&
            n.name()[largo] == '\0')
            return n;
    if (!crea)
        return {};
    pugi::xml_node padre = m_e;
    return padre.append_child(QByteArray(nombre, largo).constData());
}

bool TNodoEiac::EsDeNombre(const char *nombre) const
{
    return m_e && std::strcmp(m_e.name(), nombre) == 0;
}

TNodoEiac TNodoEiac::Hijo(const QString &ruta) const
{
    // Walked for every field of every object: the path is converted once and cut in place.
    const QByteArray r = ruta.toUtf8();
    pugi::xml_node e = m_e;
    qsizetype desde = 0;
    for (;;) {
        qsizetype hasta = r.indexOf('/', desde);
        if (hasta < 0)
            hasta = r.size();
        e = TNodoEiac(e).hijoDirecto(r.constData() + desde, hasta - desde, true);
        if (!e || hasta == r.size())
            break;
        desde = hasta + 1;
    }
    return TNodoEiac(e);
}

bool TNodoEiac::Tiene(const QString &nombre) const
{
    return bool(hijoDirecto(nombre.toUtf8(), false));
}

QString TNodoEiac::Texto() const
{
    // The document keeps an element's leading text as its value (see carga); any further
    // text, after a comment, is a child of its own.
    const char *valor = m_e.value();
    QByteArray t;
    const char *uno = *valor ? valor : nullptr; // the only text, the usual case: no copy
    int textos = uno ? 1 : 0;
    for (pugi::xml_node n = m_e.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            throw db::Error(QStringLiteral("Element does not contain a single text node"));
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            if (++textos == 1)
                uno = n.value();
            else {
                if (textos == 2)
                    t = uno;
                t += n.value();
            }
        }
    }
    return textos == 1 ? QString::fromUtf8(uno) : QString::fromUtf8(t);
}

std::vector<TNodoEiac> TNodoEiac::Hijos() const
{
    std::vector<TNodoEiac> h;
    for (pugi::xml_node n = m_e.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            h.emplace_back(n);
    return h;
}

// Named (not anonymous): the reader's state below holds them.
namespace lectura_eiac {

// What an XML file's first bytes say of its encoding: Windows-1252 when the declaration names
// it (or Latin-1); without a declaration, the caller decides from the bytes.
struct Declaracion
{
    bool hay = false, cp1252 = false;
    qsizetype inicio = 0, largo = 0; // where the encoding's name is
};

Declaracion LeeDeclaracion(const QByteArray &inicio)
{
    static const QRegularExpression declaracion(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = declaracion.match(QString::fromLatin1(inicio.left(200)));
    Declaracion d;
    if (!m.hasMatch())
        return d;
    const QString cod = m.captured(1).toLower();
    d.hay = true;
    d.cp1252 = cod == QLatin1String("windows-1252") || cod == QLatin1String("cp1252") ||
               cod == QLatin1String("iso-8859-1") || cod == QLatin1String("latin1") ||
               cod == QLatin1String("iso-8859-15") || cod == QLatin1String("iso8859-1");
    d.inicio = m.capturedStart(1);
    d.largo = m.capturedLength(1);
    return d;
}

// Windows-1252 bytes as UTF-8; the declaration, when given, made to say so (the text is
// decoded: it must not ask for another decoding). One character a byte: the declaration's
// place is the same in the text.
QByteArray Cp1252EnUtf8(const QByteArray &bytes, const Declaracion *d)
{
    QString texto = sys::fromCp1252(bytes);
    if (d && d->hay)
        texto.replace(d->inicio, d->largo, QStringLiteral("UTF-8"));
    return texto.toUtf8();
}

// The line (from 1) and the place of the last line break before it, of a place in a text
// whose start is at line `linea` after a break at `salto`.
struct Lugar
{
    int linea;
    qint64 salto;
};

Lugar Avanza(Lugar desde, const char *texto, qsizetype hasta, qint64 base)
{
    const char *p = texto, *fin = texto + hasta;
    while (p < fin) {
        const void *n = std::memchr(p, '\n', size_t(fin - p));
        if (!n)
            break;
        p = static_cast<const char *>(n);
        ++desde.linea;
        desde.salto = base + (p - texto);
        ++p;
    }
    return desde;
}

QString ErrorXml(const QString &ruta, const char *descripcion, int linea, qint64 columna)
{
    return QStringLiteral("El fichero ") + QDir::toNativeSeparators(ruta) +
           QStringLiteral(" no es un documento XML válido: %1 (línea %2, columna %3)")
               .arg(QString::fromUtf8(descripcion), QString::number(linea),
                    QString::number(columna));
}

constexpr unsigned kFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_embed_pcdata;

// Whether a file's bytes are not UTF-8 somewhere: read through once, a block at a time, a
// character cut by a block's end carried over; the file is left at its start.
bool NoEsUtf8(QFile &fichero)
{
    constexpr qint64 kBloque = 1 << 20;
    bool no = false;
    QByteArray resto;
    for (;;) {
        QByteArray b = resto + fichero.read(kBloque);
        if (b.size() == resto.size()) {
            no = !resto.isEmpty() && !QByteArrayView(resto).isValidUtf8();
            break;
        }
        qsizetype corte = b.size();
        for (int k = 0; k < 3 && corte > 0 && (uchar(b.at(corte - 1)) & 0xC0) == 0x80; ++k)
            --corte;
        if (corte > 0 && uchar(b.at(corte - 1)) >= 0xC0)
            --corte;
        if (!QByteArrayView(b).first(corte).isValidUtf8()) {
            no = true;
            break;
        }
        resto = b.mid(corte);
    }
    fichero.seek(0);
    return no;
}

} // namespace lectura_eiac

using namespace lectura_eiac;

QByteArray XmlEnUtf8(const QByteArray &bytes)
{
    const Declaracion d = LeeDeclaracion(bytes);
    const bool cp1252 = d.hay ? d.cp1252 : !bytes.isValidUtf8();
    return cp1252 ? Cp1252EnUtf8(bytes, &d) : bytes;
}

TDocumentoEiac::TDocumentoEiac(const QByteArray &bytes)
    : m_doc(std::make_unique<pugi::xml_document>())
{
    m_texto = XmlEnUtf8(bytes);
    // Recoding keeps the line breaks: the lines of the text parsed are the file's. Counted
    // before parsing, which writes over the text.
    for (qsizetype i = m_texto.indexOf('\n'); i >= 0; i = m_texto.indexOf('\n', i + 1))
        m_saltos.push_back(qint64(i));
    // Parsed where it lies, and an element's text kept in the element rather than in a node
    // of its own.
    const pugi::xml_parse_result r = m_doc->load_buffer_inplace(
        m_texto.data(), size_t(m_texto.size()), kFlags, pugi::encoding_utf8);
    if (!r) {
        // The line and column of the fault, counted in the text read.
        const qint64 donde = qint64(r.offset);
        const auto antes = std::lower_bound(m_saltos.begin(), m_saltos.end(), donde);
        const int linea = int(antes - m_saltos.begin()) + 1;
        m_doc.reset();
        m_texto.clear();
        throw db::Error(ErrorXml(QString(), r.description(), linea,
                                 donde - (antes == m_saltos.begin() ? -1 : *(antes - 1))));
    }
}

std::vector<TNodoEiac> TDocumentoEiac::Objetos() const
{
    return Raiz().Hijo(QStringLiteral("Objetos")).Hijos();
}

int TDocumentoEiac::Linea(const TNodoEiac &nodo) const
{
    const qint64 donde = nodo.Desplazamiento();
    if (donde < 0)
        return 0;
    return int(std::lower_bound(m_saltos.begin(), m_saltos.end(), donde) - m_saltos.begin()) + 1;
}

// ---- The file read one object at a time ----
//
// A light scan finds where each child of Objetos starts and ends (markup counted by depth:
// comments, sections, instructions and quoted attribute values skipped); each object is then
// parsed alone. The text around the objects (the declaration, the root, Objetos' own tags and
// what follows them) is parsed at the end as one small document, its faults placed in the
// file: the faults met are the ones a parse of the whole file would meet, in the same order.

struct TFicheroEiac::Flujo
{
    QFile fichero;
    bool cp1252 = false;
    Declaracion declaracion;
    bool primero = true;  // the first block: its declaration is rewritten
    bool agotado = false; // the file is read to its end
    QByteArray buf;       // the text read (UTF-8), from the place `base` of the text
    qint64 base = 0;
    qsizetype pos = 0;    // where the scan is, in buf
    Lugar contado{1, -1}; // the line at `hasta`
    qint64 hasta = 0;
    enum Fase { Prologo, Raiz, EnObjetos, Hecho } fase = Prologo;
    int profundidad = 0; // of the elements open around the scan before Objetos
    QByteArray marco;    // the text up to Objetos' start tag, and the names open there
    QList<QByteArray> abiertos;

    static constexpr qint64 kBloque = 1 << 20;
    QString ruta;
    qsizetype pieza = 0; // where the piece being read starts in buf: what is held from there

    // The line of a place of the text still held, without moving the count.
    int lineaDe(qsizetype i) const
    {
        return Avanza(contado, buf.constData() + (hasta - base), i - qsizetype(hasta - base), hasta)
            .linea;
    }

    // Reads the next block onto the text; false at the file's end. A piece longer than the
    // bounds is refused before more of it is held.
    bool lee()
    {
        if (agotado)
            return false;
        if (buf.size() - pieza > kXmlTamanoMaximo)
            XmlFueraDeLimites(ruta, false, lineaDe(pieza));
        if (cp1252) {
            const QByteArray bloque = fichero.read(kBloque);
            if (bloque.isEmpty()) {
                agotado = true;
                return false;
            }
            buf += Cp1252EnUtf8(bloque, primero ? &declaracion : nullptr);
            primero = false;
            return true;
        }
        // UTF-8: read straight onto the text held, without a copy between.
        const qsizetype antes = buf.size();
        buf.resize(antes + kBloque);
        const qint64 n = fichero.read(buf.data() + antes, kBloque);
        buf.resize(antes + qMax<qint64>(n, 0));
        if (n <= 0) {
            agotado = true;
            return false;
        }
        return true;
    }

    // The line of a place of the text still held.
    Lugar lugar(qint64 donde)
    {
        contado =
            Avanza(contado, buf.constData() + (hasta - base), qsizetype(donde - hasta), hasta);
        hasta = donde;
        return contado;
    }

    // The text before i is no longer needed: dropped once it is half a block, so that a
    // block is not moved for every object.
    void suelta(qsizetype i)
    {
        lugar(base + i);
        if (i < kBloque / 2 && i < buf.size())
            return;
        buf.remove(0, i);
        base += i;
        pos -= i;
        pieza = qMax<qsizetype>(0, pieza - i);
    }

    // Whether n bytes are there from i, reading on as needed.
    bool hay(qsizetype i, qsizetype n)
    {
        while (buf.size() - i < n)
            if (!lee())
                return false;
        return true;
    }

    bool empieza(qsizetype i, const char *con)
    {
        const qsizetype n = qsizetype(std::strlen(con));
        return hay(i, n) && std::memcmp(buf.constData() + i, con, size_t(n)) == 0;
    }

    // The place after `fin` found from i; -1 when the file ends first.
    qsizetype busca(qsizetype i, const char *fin)
    {
        const QByteArrayView f(fin);
        for (;;) {
            const qsizetype j = QByteArrayView(buf).indexOf(f, i);
            if (j >= 0)
                return j + f.size();
            i = qMax(i, buf.size() - f.size() + 1);
            if (!lee())
                return -1;
        }
    }

    // The next '<' from i; -1 when the file ends first.
    qsizetype menor(qsizetype i)
    {
        for (;;) {
            const void *p = i < buf.size()
                                ? std::memchr(buf.constData() + i, '<', size_t(buf.size() - i))
                                : nullptr;
            if (p)
                return static_cast<const char *>(p) - buf.constData();
            i = buf.size();
            if (!lee())
                return -1;
        }
    }

    enum Clase { Comentario, Seccion, Instruccion, Declarativa, Cierre, Apertura, Rara };

    Clase clase(qsizetype i)
    {
        if (!hay(i, 2))
            return Rara; // the file ends after '<'
        const uchar c = uchar(buf.at(i + 1));
        switch (c) {
        case '/':
            return Cierre;
        case '?':
            return Instruccion;
        case '!':
            if (empieza(i, "<!--"))
                return Comentario;
            if (empieza(i, "<![CDATA["))
                return Seccion;
            return Declarativa;
        default:
            break;
        }
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
            return Apertura;
        return c == '_' || c == ':' || c >= 0x80 ? Apertura : Rara;
    }

    // The place after the tag or declaration starting at i in the text held: up to '>' outside
    // quotes (and brackets, in a declaration); -1 when the text held ends first.
    qsizetype finDeMarca(qsizetype i, Clase k) const
    {
        const char *const b = buf.constData(), *const e = b + buf.size();
        const char *p = b + i + 1;
        if (k != Declarativa) {
            // A tag: its '>', skipping quoted values (a tag without attributes has none).
            for (;;) {
                const char *g = static_cast<const char *>(std::memchr(p, '>', size_t(e - p)));
                if (!g)
                    return -1;
                const char *q = nullptr;
                for (const char *r = p; r < g; ++r)
                    if (*r == '"' || *r == '\'') {
                        q = r;
                        break;
                    }
                if (!q)
                    return g - b + 1;
                const char *cierra =
                    static_cast<const char *>(std::memchr(q + 1, *q, size_t(e - q - 1)));
                if (!cierra)
                    return -1;
                p = cierra + 1;
            }
        }
        char comilla = 0;
        int corchetes = 0;
        for (; p < e; ++p) {
            const char c = *p;
            if (comilla) {
                if (c == comilla)
                    comilla = 0;
            } else if (c == '"' || c == '\'') {
                comilla = c;
            } else if (c == '[') {
                ++corchetes;
            } else if (c == ']') {
                --corchetes;
            } else if (c == '>' && corchetes <= 0) {
                return p - b + 1;
            }
        }
        return -1;
    }

    // The place after the markup starting at i of that kind; -1 when the file ends first.
    qsizetype finDe(qsizetype i, Clase k)
    {
        switch (k) {
        case Comentario:
            return busca(i + 4, "-->");
        case Seccion:
            return busca(i + 9, "]]>");
        case Instruccion:
            return busca(i + 2, "?>");
        default:
            break;
        }
        // Read on until the text held holds the whole tag (tags are short: scanned again).
        for (;;) {
            const qsizetype fin = finDeMarca(i, k);
            if (fin >= 0)
                return fin;
            if (!lee())
                return -1;
        }
    }

    // The name of the tag starting at i.
    QByteArray nombre(qsizetype i, qsizetype fin)
    {
        qsizetype j = i + 1;
        if (j < fin && buf.at(j) == '/')
            ++j;
        const qsizetype desde = j;
        while (j < fin && !std::strchr(" \t\r\n/>", buf.at(j)))
            ++j;
        return buf.mid(desde, j - desde);
    }

    static bool vacia(const QByteArray &b, qsizetype fin)
    {
        return fin >= 2 && b.at(fin - 2) == '/';
    }
};

TFicheroEiac::TFicheroEiac(const QString &ruta) : m_ruta(ruta), m_flujo(std::make_unique<Flujo>())
{
    Flujo &f = *m_flujo;
    f.ruta = ruta;
    f.fichero.setFileName(ruta);
    if (!f.fichero.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") +
                        QDir::toNativeSeparators(ruta) + QLatin1Char('.'));
    f.declaracion = LeeDeclaracion(f.fichero.peek(200));
    f.cp1252 = f.declaracion.cp1252;
    if (!f.declaracion.hay)
        f.cp1252 = NoEsUtf8(f.fichero);
}

TFicheroEiac::~TFicheroEiac() = default;

void TFicheroEiac::falla(const char *descripcion, qint64 donde, const QByteArray &texto,
                         qint64 inicio, int linea, qint64 salto)
{
    // donde: in the text, which starts at the place `inicio` of the file's text, on that line.
    const Lugar l = Avanza({linea, salto}, texto.constData(), qsizetype(donde), inicio);
    throw db::Error(ErrorXml(m_ruta, descripcion, l.linea, inicio + donde - l.salto));
}

void TFicheroEiac::compruebaMarco(const QByteArray &marco, qint64 corte, qint64 reanuda, int linea,
                                  qint64 salto, bool final)
{
    // marco: the text around the objects; what is from `corte` on stood at `reanuda` in the
    // file, on that line. Before the objects (final false) only a fault ahead of `corte`
    // counts: the closing tags after it were added to make a whole document.
    QByteArray texto = marco;
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer_inplace(texto.data(), size_t(texto.size()), kFlags, pugi::encoding_utf8);
    if (r)
        return;
    const qint64 donde = qint64(r.offset);
    if (donde < corte)
        falla(r.description(), donde, marco, 0, 1, -1);
    if (final)
        falla(r.description(), donde - corte, marco.mid(corte), reanuda, linea, salto);
}

bool TFicheroEiac::Siguiente()
{
    Flujo &f = *m_flujo;
    m_doc.reset();
    m_objeto.clear();
    using F = Flujo;

    // The text around the objects, from `desde` to the end: parsed with the frame.
    auto cierra = [&](qsizetype desde) {
        while (f.lee()) {
        }
        const Lugar l = f.lugar(f.base + desde);
        const QByteArray resto = f.buf.mid(desde);
        f.fase = F::Hecho;
        if (f.marco.isEmpty()) {
            // Objetos never opened: the frame is the whole text.
            compruebaMarco(f.buf, std::numeric_limits<qint64>::max(), 0, 1, -1, true);
        } else {
            compruebaMarco(f.marco + resto, f.marco.size(), f.base + desde, l.linea, l.salto, true);
        }
        f.buf.clear();
        return false;
    };

    // Before the objects: the text is kept whole until Objetos opens.
    while (f.fase == F::Prologo || f.fase == F::Raiz) {
        const qsizetype i = f.menor(f.pos);
        if (i < 0)
            return cierra(f.buf.size());
        const F::Clase k = f.clase(i);
        if (k == F::Rara || (f.fase == F::Prologo && k == F::Cierre))
            return cierra(f.buf.size()); // the whole text is the frame: its parse names the fault
        const qsizetype fin = f.finDe(i, k);
        if (fin < 0)
            return cierra(f.buf.size());
        f.pos = fin;
        if (k == F::Apertura) {
            const bool vacia = F::vacia(f.buf, fin);
            const QByteArray nombre = f.nombre(i, fin);
            if (f.fase == F::Raiz && f.abiertos.size() == 1 && nombre == "Objetos") {
                if (vacia)
                    return cierra(f.buf.size()); // no objects
                f.abiertos << nombre;
                f.marco = f.buf.left(fin);
                f.fase = F::EnObjetos;
                // A fault before the objects is named before them.
                QByteArray entero = f.marco;
                for (auto it = f.abiertos.crbegin(); it != f.abiertos.crend(); ++it)
                    entero += "</" + *it + '>';
                compruebaMarco(entero, f.marco.size(), 0, 1, -1, false);
                break;
            }
            if (!vacia) {
                f.abiertos << nombre;
                if (f.abiertos.size() > kXmlProfundidadMaxima)
                    XmlFueraDeLimites(m_ruta, true, f.lineaDe(i));
            }
            f.fase = F::Raiz;
            if (vacia && f.abiertos.isEmpty())
                return cierra(f.buf.size()); // an empty root
        } else if (k == F::Cierre) {
            f.abiertos.removeLast();
            if (f.abiertos.isEmpty())
                return cierra(f.buf.size()); // the root closed without Objetos
        }
    }
    if (f.fase == F::Hecho)
        return false;

    // Between objects: blanks, comments and instructions; Objetos' end tag (or anything a
    // parse would refuse) ends them.
    f.suelta(f.pos);
    f.pieza = f.pos;
    qsizetype inicio;
    for (;;) {
        inicio = f.menor(f.pos);
        if (inicio < 0)
            return cierra(f.buf.size());
        const F::Clase k = f.clase(inicio);
        if (k == F::Apertura)
            break;
        if (k != F::Comentario && k != F::Seccion && k != F::Instruccion)
            return cierra(inicio);
        const qsizetype fin = f.finDe(inicio, k);
        if (fin < 0)
            return cierra(inicio);
        f.pos = fin;
    }

    // The object, up to the end tag that closes it (or the file's end: its parse names it).
    f.pieza = inicio;
    qsizetype fin = inicio;
    int nivel = 0;
    do {
        const qsizetype i = nivel == 0 ? inicio : f.menor(fin);
        if (i < 0) {
            fin = f.buf.size();
            break;
        }
        const F::Clase k = f.clase(i);
        if (k == F::Rara) {
            // Up to the file's end: the parse meets the fault where a parse of all would.
            while (f.lee()) {
            }
            fin = f.buf.size();
            break;
        }
        fin = f.finDe(i, k);
        if (fin < 0) {
            fin = f.buf.size();
            break;
        }
        if (k == F::Apertura && !F::vacia(f.buf, fin)) {
            // Objetos and the root are open around the object.
            if (++nivel + 2 > kXmlProfundidadMaxima)
                XmlFueraDeLimites(m_ruta, true, f.lineaDe(i));
        } else if (k == F::Cierre)
            --nivel;
    } while (nivel > 0);

    const Lugar l = f.lugar(f.base + inicio);
    m_linea = l.linea;
    ++m_numero;
    m_objeto = f.buf.mid(inicio, fin - inicio);
    f.pos = fin;
    const pugi::xml_parse_result r = m_doc.load_buffer_inplace(
        m_objeto.data(), size_t(m_objeto.size()), kFlags, pugi::encoding_utf8);
    if (!r)
        falla(r.description(), qint64(r.offset), f.buf.mid(inicio, fin - inicio), f.base + inicio,
              l.linea, l.salto);
    return true;
}

void XmlFueraDeLimites(const QString &ruta, bool profundidad, qint64 linea)
{
    throw db::Error(QStringLiteral("El fichero ") + QDir::toNativeSeparators(ruta) +
                    (profundidad
                         ? QStringLiteral(" no se puede leer: tiene elementos anidados a más de %1 "
                                          "niveles (línea %2).")
                               .arg(kXmlProfundidadMaxima)
                         : QStringLiteral(" no se puede leer: tiene un elemento de más de %1 MB "
                                          "(línea %2).")
                               .arg(kXmlTamanoMaximo / (1024 * 1024)))
                        .arg(linea));
}

// ---- The file read as a stream of parts ----

struct TXmlEnFlujo::Declaracion : lectura_eiac::Declaracion
{
};

TXmlEnFlujo::TXmlEnFlujo(const QString &ruta, bool todoElFichero)
    : m_ruta(ruta), m_declaracion(std::make_unique<Declaracion>())
{
    m_fichero.setFileName(ruta);
    if (!m_fichero.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") +
                        QDir::toNativeSeparators(ruta) + QLatin1Char('.'));
    static_cast<lectura_eiac::Declaracion &>(*m_declaracion) = LeeDeclaracion(m_fichero.peek(200));
    m_cp1252 = m_declaracion->cp1252;
    if (!m_declaracion->hay) {
        if (todoElFichero)
            m_cp1252 = NoEsUtf8(m_fichero);
        else
            m_porBloques = true;
    }
}

TXmlEnFlujo::~TXmlEnFlujo() = default;

void TXmlEnFlujo::alimenta()
{
    constexpr qint64 kBloque = 1 << 20;
    QByteArray b = m_fichero.read(kBloque);
    if (b.isEmpty()) {
        m_agotado = true;
        // What was left of a cut character is given as it is: the reader names the fault.
        if (!m_resto.isEmpty())
            m_xml.addData(m_porBloques ? Cp1252EnUtf8(m_resto, nullptr) : m_resto);
        m_resto.clear();
        return;
    }
    if (m_cp1252) {
        b = Cp1252EnUtf8(b, m_primero ? m_declaracion.get() : nullptr);
    } else if (m_porBloques) {
        // Each block on its own: UTF-8 when its bytes are, else Windows-1252. A character cut
        // by the block's end waits for the next.
        b.prepend(m_resto);
        m_resto.clear();
        qsizetype corte = b.size();
        for (int k = 0; k < 3 && corte > 0 && (uchar(b.at(corte - 1)) & 0xC0) == 0x80; ++k)
            --corte;
        if (corte > 0 && uchar(b.at(corte - 1)) >= 0xC0)
            --corte;
        if (QByteArrayView(b).first(corte).isValidUtf8()) {
            m_resto = b.mid(corte);
            b.truncate(corte);
        } else {
            b = Cp1252EnUtf8(b, nullptr);
        }
    }
    m_primero = false;
    // The characters given (the reader counts its place in them): the bytes that start one.
    for (const char c : std::as_const(b))
        m_dados += (uchar(c) & 0xC0) != 0x80;
    m_xml.addData(b);
}

QXmlStreamReader::TokenType TXmlEnFlujo::Siguiente()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::Invalid) {
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return t;
            // Fed a block at a time, the reader cannot tell the file's end from a pause.
            if (m_agotado)
                return m_raizCerrada ? QXmlStreamReader::EndDocument : t;
            // More of the file is needed: not past the bounds of one part, which is what the
            // reader holds after the last part it gave.
            if (m_dados - m_finUltima > kXmlTamanoMaximo)
                XmlFueraDeLimites(m_ruta, false, m_xml.lineNumber());
            alimenta();
            continue;
        }
        m_finUltima = m_xml.characterOffset();
        // A text the reader gives in pieces is still one piece of the file.
        m_texto = t == QXmlStreamReader::Characters ? m_texto + m_xml.text().size() : 0;
        if (m_texto > kXmlTamanoMaximo)
            XmlFueraDeLimites(m_ruta, false, m_xml.lineNumber());
        if (t == QXmlStreamReader::StartElement && ++m_profundidad > kXmlProfundidadMaxima)
            XmlFueraDeLimites(m_ruta, true, m_xml.lineNumber());
        if (t == QXmlStreamReader::EndElement && --m_profundidad == 0)
            m_raizCerrada = true;
        return t;
    }
}

QString TXmlEnFlujo::TextoDelElemento()
{
    const int nivel = m_profundidad;
    QString texto;
    for (;;) {
        const QXmlStreamReader::TokenType t = Siguiente();
        if (t == QXmlStreamReader::Invalid)
            return {};
        if (t == QXmlStreamReader::Characters) {
            texto += m_xml.text();
            // Texts split by the element's children, together.
            if (texto.size() > kXmlTamanoMaximo)
                XmlFueraDeLimites(m_ruta, false, m_xml.lineNumber());
        }
        if ((t == QXmlStreamReader::EndElement && m_profundidad < nivel) ||
            t == QXmlStreamReader::EndDocument)
            return texto;
    }
}

bool TXmlEnFlujo::SaltaElemento()
{
    const int nivel = m_profundidad;
    for (;;) {
        const QXmlStreamReader::TokenType t = Siguiente();
        if (t == QXmlStreamReader::Invalid)
            return false;
        if ((t == QXmlStreamReader::EndElement && m_profundidad < nivel) ||
            t == QXmlStreamReader::EndDocument)
            return true;
    }
}

QString TXmlEnFlujo::Error() const
{
    if (!m_xml.hasError())
        return {};
    return QStringLiteral("El fichero %1 no es un XML válido (línea %2, columna %3): %4")
        .arg(QDir::toNativeSeparators(m_ruta), QString::number(m_xml.lineNumber()),
             QString::number(m_xml.columnNumber()), m_xml.errorString());
}

int TFicheroEiac::Cuenta(const QString &ruta)
{
    TFicheroEiac f(ruta);
    int n = 0;
    while (f.Siguiente())
        ++n;
    return n;
}

namespace {

// Read for every date and amount of every object: by hand rather than by a pattern.
bool Cifra(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The ASCII digits from i (at least one, at most `hasta`) as a number; i moved past them.
bool Cifras(const QString &t, qsizetype &i, int minimo, int maximo, int *valor)
{
    int v = 0, n = 0;
    while (i < t.size() && n < maximo && Cifra(t.at(i))) {
        v = v * 10 + (t.at(i).unicode() - '0');
        ++i;
        ++n;
    }
    *valor = v;
    return n >= minimo;
}

} // namespace

QDate FechaEiac(const QString &texto)
{
    // yyyy-m-d, month and day of one or two digits; a line break may close it.
    qsizetype i = 0;
    int a = 0, m = 0, d = 0;
    QDate f;
    if (Cifras(texto, i, 4, 4, &a) && i < texto.size() && texto.at(i) == QLatin1Char('-') &&
        Cifras(texto, ++i, 1, 2, &m) && i < texto.size() && texto.at(i) == QLatin1Char('-') &&
        Cifras(texto, ++i, 1, 2, &d) &&
        (i == texto.size() || (i + 1 == texto.size() && texto.at(i) == QLatin1Char('\n'))))
        f = QDate(a, m, d);
    if (!f.isValid())
        throw db::Error(QStringLiteral("'%1' no es una fecha y hora válida").arg(texto));
    return f;
}

namespace {

bool importe(const QString &texto, Money *m)
{
    // Blanks around, a sign, digits with one decimal point (digits on at least one side).
    qsizetype i = 0, fin = texto.size();
    while (i < fin && texto.at(i).isSpace())
        ++i;
    while (fin > i && texto.at(fin - 1).isSpace())
        --fin;
    qsizetype j = i;
    if (j < fin && (texto.at(j) == QLatin1Char('-') || texto.at(j) == QLatin1Char('+')))
        ++j;
    int cifras = 0, puntos = 0;
    for (; j < fin; ++j) {
        if (Cifra(texto.at(j)))
            ++cifras;
        else if (texto.at(j) == QLatin1Char('.') && ++puntos == 1)
            continue;
        else
            return false;
    }
    if (cifras == 0)
        return false;
    bool ok = false;
    const double v = QStringView(texto).sliced(i, fin - i).toDouble(&ok);
    if (!ok)
        return false;
    *m = Money::fromDouble(v);
    return true;
}

} // namespace

Money ImporteEiac(const QString &texto)
{
    Money m;
    if (!importe(texto, &m))
        throw db::Error(QStringLiteral("'%1' no es un valor decimal válido").arg(texto));
    return m;
}

Money ImporteEiacOVacio(const QString &texto)
{
    return texto.trimmed().isEmpty() ? Money() : ImporteEiac(texto);
}

int EnteroEiac(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
    return v;
}

int EnteroEiacOCero(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}
