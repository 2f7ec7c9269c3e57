#include "import/eiac/NodoEiac.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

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

QByteArray XmlEnUtf8(const QByteArray &bytes)
{
    // The declaration's encoding, when there is one.
    static const QRegularExpression declaracion(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QString inicio = QString::fromLatin1(bytes.left(200));
    const QRegularExpressionMatch m = declaracion.match(inicio);
    const QString cod = m.hasMatch() ? m.captured(1).toLower() : QString();
    bool cp1252 = cod == QLatin1String("windows-1252") || cod == QLatin1String("cp1252") ||
                  cod == QLatin1String("iso-8859-1") || cod == QLatin1String("latin1") ||
                  cod == QLatin1String("iso-8859-15") || cod == QLatin1String("iso8859-1");
    if (!m.hasMatch())
        cp1252 = !bytes.isValidUtf8();
    if (!cp1252)
        return bytes;
    QString texto = sys::fromCp1252(bytes);
    // The text is decoded: its declaration must not ask for another decoding.
    if (m.hasMatch())
        texto.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("UTF-8"));
    return texto.toUtf8();
}

TDocumentoEiac::TDocumentoEiac(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") +
                        QDir::toNativeSeparators(ruta) + QLatin1Char('.'));
    carga(f.readAll(), ruta);
}

TDocumentoEiac::TDocumentoEiac(const QByteArray &bytes)
{
    carga(bytes, QString());
}

void TDocumentoEiac::carga(QByteArray bytes, const QString &ruta)
{
    m_doc = std::make_unique<pugi::xml_document>();
    m_texto = XmlEnUtf8(bytes);
    bytes = QByteArray(); // the text is held once, by the document
    // Recoding keeps the line breaks: the lines of the text parsed are the file's. Counted
    // before parsing, which writes over the text.
    m_saltos.clear();
    for (qsizetype i = m_texto.indexOf('\n'); i >= 0; i = m_texto.indexOf('\n', i + 1))
        m_saltos.push_back(qint64(i));
    // A file of tens of thousands of policies: parsed where it lies, without a second copy,
    // and an element's text kept in the element rather than in a node of its own.
    const pugi::xml_parse_result r = m_doc->load_buffer_inplace(
        m_texto.data(), size_t(m_texto.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_embed_pcdata,
        pugi::encoding_utf8);
    if (!r) {
        // The line and column of the fault, counted in the text read.
        const qint64 donde = qint64(r.offset);
        const auto antes = std::lower_bound(m_saltos.begin(), m_saltos.end(), donde);
        const int linea = int(antes - m_saltos.begin()) + 1;
        const int columna = int(donde - (antes == m_saltos.begin() ? -1 : *(antes - 1)));
        m_doc.reset();
        m_texto.clear();
        throw db::Error(QStringLiteral("El fichero ") + QDir::toNativeSeparators(ruta) +
                        QStringLiteral(" no es un documento XML válido: %1 (línea %2, columna %3)")
                            .arg(QString::fromUtf8(r.description()))
                            .arg(linea)
                            .arg(columna));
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

QDate FechaEiac(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = forma.match(texto);
    QDate d;
    if (m.hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        throw db::Error(QStringLiteral("'%1' no es una fecha y hora válida").arg(texto));
    return d;
}

namespace {

bool importe(const QString &texto, Money *m)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!forma.match(texto).hasMatch())
        return false;
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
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

Money ImporteEiacTolerante(const QString &texto)
{
    Money m;
    return importe(texto, &m) ? m : Money();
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
