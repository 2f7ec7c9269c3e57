#include "import/eiac/NodoEiac.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

pugi::xml_node TNodoEiac::hijoDirecto(const QByteArray &nombre, bool crea) const
{
    if (!m_e)
        return {};
    for (pugi::xml_node n = m_e.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && std::strcmp(n.name(), nombre.constData()) == 0)
            return n;
    if (!crea)
        return {};
    pugi::xml_node padre = m_e;
    return padre.append_child(nombre.constData());
}

bool TNodoEiac::EsDeNombre(const char *nombre) const
{
    return m_e && std::strcmp(m_e.name(), nombre) == 0;
}

TNodoEiac TNodoEiac::Hijo(const QString &ruta) const
{
    pugi::xml_node e = m_e;
    for (const QString &nombre : ruta.split(QLatin1Char('/'))) {
        e = TNodoEiac(e).hijoDirecto(nombre.toUtf8(), true);
        if (!e)
            break;
    }
    return TNodoEiac(e);
}

bool TNodoEiac::Tiene(const QString &nombre) const
{
    return bool(hijoDirecto(nombre.toUtf8(), false));
}

QString TNodoEiac::Texto() const
{
    QByteArray t;
    for (pugi::xml_node n = m_e.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            throw db::Error(QStringLiteral("Element does not contain a single text node"));
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            t += n.value();
    }
    return QString::fromUtf8(t);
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
    if (!m.hasMatch()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(bytes));
        cp1252 = utf8.hasError();
    }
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

void TDocumentoEiac::carga(const QByteArray &bytes, const QString &ruta)
{
    m_doc = std::make_unique<pugi::xml_document>();
    const QByteArray utf8 = XmlEnUtf8(bytes);
    const pugi::xml_parse_result r =
        m_doc->load_buffer(utf8.constData(), size_t(utf8.size()),
                           pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    // Recoding keeps the line breaks: the lines of the text parsed are the file's.
    m_saltos.clear();
    for (qsizetype i = utf8.indexOf('\n'); i >= 0; i = utf8.indexOf('\n', i + 1))
        m_saltos.push_back(qint64(i));
    if (!r) {
        // The line and column of the fault, counted in the text read.
        const QByteArray antes = utf8.left(qsizetype(r.offset));
        const int linea = int(antes.count('\n')) + 1;
        const int columna = int(antes.size() - antes.lastIndexOf('\n'));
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
