#include "import/eiac/NodoEiac.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

QDomElement TNodoEiac::hijoDirecto(const QString &nombre, bool crea) const
{
    if (m_e.isNull())
        return {};
    for (QDomNode n = m_e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement() && n.nodeName() == nombre)
            return n.toElement();
    if (!crea)
        return {};
    QDomElement nuevo = m_e.ownerDocument().createElement(nombre);
    QDomElement padre = m_e;
    padre.appendChild(nuevo);
    return nuevo;
}

TNodoEiac TNodoEiac::Hijo(const QString &ruta) const
{
    QDomElement e = m_e;
    for (const QString &nombre : ruta.split(QLatin1Char('/'))) {
        e = TNodoEiac(e).hijoDirecto(nombre, true);
        if (e.isNull())
            break;
    }
    return TNodoEiac(e);
}

bool TNodoEiac::Tiene(const QString &nombre) const
{
    return !hijoDirecto(nombre, false).isNull();
}

QString TNodoEiac::Texto() const
{
    QString t;
    for (QDomNode n = m_e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement())
            throw db::Error(QStringLiteral("Element does not contain a single text node"));
        if (n.isText() || n.isCDATASection())
            t += n.nodeValue();
    }
    return t;
}

std::vector<TNodoEiac> TNodoEiac::Hijos() const
{
    std::vector<TNodoEiac> h;
    for (QDomNode n = m_e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement())
            h.emplace_back(n.toElement());
    return h;
}

TNodoEiac TNodoEiac::PrimerHijo() const
{
    for (QDomNode n = m_e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement())
            return TNodoEiac(n.toElement());
    return TNodoEiac();
}

bool CargaXmlEiac(const QByteArray &bytes, QDomDocument *doc, QString *error)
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
    QString mensaje;
    int linea = 0, columna = 0;
    bool ok;
    if (cp1252) {
        QString texto = sys::fromCp1252(bytes);
        // The text is decoded already: its declaration must not ask for another decoding.
        if (m.hasMatch())
            texto.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("UTF-8"));
        ok = doc->setContent(texto, false, &mensaje, &linea, &columna);
    } else {
        ok = doc->setContent(bytes, false, &mensaje, &linea, &columna);
    }
    if (!ok && error)
        *error = QStringLiteral("%1 (línea %2, columna %3)").arg(mensaje).arg(linea).arg(columna);
    return ok;
}

TDocumentoEiac::TDocumentoEiac(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") +
                        QDir::toNativeSeparators(ruta) + QLatin1Char('.'));
    QString error;
    if (!CargaXmlEiac(f.readAll(), &m_doc, &error))
        throw db::Error(QStringLiteral("El fichero ") + QDir::toNativeSeparators(ruta) +
                        QStringLiteral(" no es un documento XML válido: ") + error);
}

std::vector<TNodoEiac> TDocumentoEiac::Objetos() const
{
    return Raiz().Hijo(QStringLiteral("Objetos")).Hijos();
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
