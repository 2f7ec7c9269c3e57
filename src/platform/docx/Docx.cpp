#include "platform/docx/Docx.h"
#include "platform/report/PrintJob.h"
#include "platform/report/RowSource.h"
#include "platform/sys/XmlText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <pugixml.hpp>
#include <utility>
#include <vector>
#include <zip.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace docx {

namespace {

const char *const kCuerpo = "word/document.xml";
// The text Word shows in an empty text field: five en spaces.
const char *const kVacio = "\u2002\u2002\u2002\u2002\u2002";

bool es(const pugi::xml_node &n, const char *nombre)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), nombre) == 0;
}

// A text form field: its runs from the opening to the closing field character.
struct Campo
{
    pugi::xml_node inicio, separador, fin, nombre;
    std::vector<pugi::xml_node> resultado; // the runs shown between separator and end
};

struct Escritor : pugi::xml_writer
{
    QByteArray datos;
    void write(const void *p, size_t n) override
    {
        datos.append(static_cast<const char *>(p), qsizetype(n));
    }
};

} // namespace

struct Documento::Datos
{
    std::vector<std::pair<QString, QByteArray>> entradas; // the package, in its order
    pugi::xml_document xml;
    std::vector<Campo> campos;

    static constexpr std::size_t kNinguno = std::size_t(-1);
    void lee();
    void recorre(pugi::xml_node raiz);
    const Campo &campo(int indice) const
    {
        if (indice < 1 || indice > int(campos.size()))
            throw Error(QStringLiteral("El campo %1 no existe en el documento.").arg(indice));
        return campos[size_t(indice - 1)];
    }
    pugi::xml_node marcador(const QString &nombre) const
    {
        const QByteArray n = nombre.toUtf8();
        return xml.find_node([&](const pugi::xml_node &x) {
            return es(x, "w:bookmarkStart") && QString::fromUtf8(x.attribute("w:name").value())
                                                       .compare(nombre, Qt::CaseInsensitive) == 0;
        });
    }
    pugi::xml_node finMarcador(const pugi::xml_node &inicio) const
    {
        const std::string id = inicio.attribute("w:id").value();
        return xml.find_node([&](const pugi::xml_node &x) {
            return es(x, "w:bookmarkEnd") && id == x.attribute("w:id").value();
        });
    }
};

void Documento::Datos::recorre(pugi::xml_node raiz)
{
    // Walked without recursion: a document nested a million levels deep must not exhaust the
    // stack.
    int nivel = 0;
    std::size_t actual = kNinguno; // the field being read, by index
    pugi::xml_node h = raiz.first_child();
    while (h) {
        if (es(h, "w:r")) {
            bool caracter = false;
            for (pugi::xml_node c = h.first_child(); c; c = c.next_sibling()) {
                if (!es(c, "w:fldChar"))
                    continue;
                caracter = true;
                const std::string tipo = c.attribute("w:fldCharType").value();
                if (tipo == "begin") {
                    // Only a field at the outer level that takes text is a text form field.
                    if (nivel == 0) {
                        const pugi::xml_node ff = c.child("w:ffData");
                        if (ff && ff.child("w:textInput")) {
                            campos.push_back({h, {}, {}, ff.child("w:name"), {}});
                            actual = campos.size() - 1;
                        }
                    }
                    ++nivel;
                } else if (tipo == "separate") {
                    if (nivel == 1 && actual != kNinguno)
                        campos[actual].separador = h;
                } else if (tipo == "end") {
                    if (nivel > 0)
                        --nivel;
                    if (nivel == 0 && actual != kNinguno) {
                        campos[actual].fin = h;
                        actual = kNinguno;
                    }
                }
            }
            if (!caracter && nivel >= 1 && actual != kNinguno && campos[actual].separador)
                campos[actual].resultado.push_back(h);
        } else if (h.type() == pugi::node_element && h.first_child()) {
            h = h.first_child();
            continue;
        }
        while (!h.next_sibling()) {
            h = h.parent();
            if (!h || h == raiz)
                goto fin;
        }
        h = h.next_sibling();
    }
fin:
    // A field left open at the end of the body is not a whole field.
    if (actual != kNinguno)
        campos.pop_back();
}

namespace {

// Whether a text as the parser holds it (UTF-8) may carry a character XML 1.0 forbids: a
// control character, or a lead byte of a surrogate or of U+FFFE and U+FFFF.
bool sospechoso(const char *t)
{
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(t); *c; ++c)
        if ((*c < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') || *c == 0xED || *c == 0xEF)
            return true;
    return false;
}

// A character a template carried as a reference (&#1;), which the parser takes in but XML 1.0
// forbids, is dropped so that it is never written back. Walked without recursion, as recorre.
void limpia(pugi::xml_node raiz)
{
    const auto limpio = [](const char *t, auto &&pon) {
        if (!sospechoso(t))
            return;
        const QString antes = QString::fromUtf8(t);
        const QString despues = sys::xmlText(antes);
        if (despues != antes)
            pon(despues.toUtf8());
    };
    pugi::xml_node h = raiz.first_child();
    while (h) {
        if (h.type() == pugi::node_pcdata || h.type() == pugi::node_cdata)
            limpio(h.value(), [&](const QByteArray &v) { h.set_value(v.constData()); });
        for (pugi::xml_attribute a = h.first_attribute(); a; a = a.next_attribute())
            limpio(a.value(), [&](const QByteArray &v) { a.set_value(v.constData()); });
        if (h.first_child()) {
            h = h.first_child();
            continue;
        }
        while (!h.next_sibling()) {
            h = h.parent();
            if (!h || h == raiz)
                return;
        }
        h = h.next_sibling();
    }
}

} // namespace

void Documento::Datos::lee()
{
    campos.clear();
    campos.reserve(64);
    recorre(xml.child("w:document"));
}

namespace {

// What a document may hold, uncompressed: no part above kLimiteEntrada, all of them together
// no more than kLimiteTotal. A template with pictures stays far below.
constexpr zip_uint64_t kLimiteEntrada = zip_uint64_t(128) << 20;
constexpr zip_uint64_t kLimiteTotal = zip_uint64_t(256) << 20;
// Deflate cannot shrink data more than about 1:1032; a part that claims more is not real.
constexpr zip_uint64_t kRazonDeflate = 1100;

struct ZipCierra
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFicheroCierra
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// One part of the package, read in pieces and never beyond what it declared.
bool leeEntrada(zip_t *z, const zip_stat_t &st, zip_uint64_t indice, QByteArray *datos)
{
    std::unique_ptr<zip_file_t, ZipFicheroCierra> f(zip_fopen_index(z, indice, 0));
    if (!f)
        return false;
    datos->clear();
    char pieza[65536];
    for (;;) {
        const zip_int64_t leidos = zip_fread(f.get(), pieza, sizeof pieza);
        if (leidos < 0)
            return false;
        if (leidos == 0)
            break;
        if (zip_uint64_t(datos->size()) + zip_uint64_t(leidos) > st.size)
            return false;
        datos->append(pieza, qsizetype(leidos));
    }
    return zip_uint64_t(datos->size()) == st.size;
}

} // namespace

Documento::Documento(const QString &ruta) : d(std::make_unique<Datos>()), m_ruta(ruta)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCierra> z(
        zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &error));
    if (!z)
        throw Error(QStringLiteral("No se puede abrir el documento ") + ruta + QLatin1Char('.'));
    const auto danado = [&] {
        return Error(QStringLiteral("El documento ") + ruta + QStringLiteral(" está dañado."));
    };
    const zip_uint64_t tamanoFichero = zip_uint64_t(std::max<qint64>(QFileInfo(ruta).size(), 0));
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    bool cuerpo = false;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0)
            continue;
        // The sizes the directory declares are checked against the file before anything is
        // read: a few bytes cannot claim gigabytes.
        const zip_uint64_t comprimido = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (!(st.valid & ZIP_STAT_SIZE) || !st.name || comprimido > tamanoFichero ||
            st.size > comprimido * kRazonDeflate + 1024)
            throw danado();
        total += st.size;
        if (st.size > kLimiteEntrada || total > kLimiteTotal)
            throw Error(QStringLiteral("El documento ") + ruta +
                        QStringLiteral(" es demasiado grande para leerlo (más de %1 MB).")
                            .arg(qulonglong(
                                (st.size > kLimiteEntrada ? kLimiteEntrada : kLimiteTotal) >> 20)));
        QByteArray datos;
        bool leido = false;
        try {
            leido = leeEntrada(z.get(), st, zip_uint64_t(i), &datos);
        } catch (const std::bad_alloc &) {
            leido = false;
        }
        if (!leido)
            throw danado();
        const QString nombre = QString::fromUtf8(st.name);
        if (nombre == QLatin1String(kCuerpo)) {
            cuerpo = true;
            // Blanks are text in a document: every one is kept.
            if (!d->xml.load_buffer(datos.constData(), size_t(datos.size()),
                                    pugi::parse_default | pugi::parse_ws_pcdata |
                                        pugi::parse_declaration))
                cuerpo = false;
            else
                limpia(d->xml);
        }
        d->entradas.emplace_back(nombre, std::move(datos));
    }
    z.reset();
    if (!cuerpo)
        throw Error(QStringLiteral("El fichero ") + ruta +
                    QStringLiteral(" no es un documento de Word (.docx)."));
    d->lee();
}

Documento::Documento() : d(std::make_unique<Datos>())
{
    static const char *const kTipos =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    static const char *const kRelaciones =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>";
    // An A4 page with margins of 2.5 cm.
    static const char *const kCuerpoVacio =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
        "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1417\" w:left=\"1417\" "
        "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    d->entradas.emplace_back(QStringLiteral("[Content_Types].xml"), QByteArray(kTipos));
    d->entradas.emplace_back(QStringLiteral("_rels/.rels"), QByteArray(kRelaciones));
    d->entradas.emplace_back(QString::fromLatin1(kCuerpo), QByteArray(kCuerpoVacio));
    d->xml.load_string(kCuerpoVacio,
                       pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration);
    d->lee();
    m_modificado = true;
}

Documento::~Documento() = default;

QString Documento::Nombre() const
{
    return QFileInfo(m_ruta).fileName();
}

int Documento::NumeroCampos() const
{
    return int(d->campos.size());
}

QString Documento::NombreCampo(int indice) const
{
    return QString::fromUtf8(d->campo(indice).nombre.attribute("w:val").value());
}

int Documento::IndiceCampo(const QString &nombre) const
{
    for (int i = 1; i <= NumeroCampos(); ++i)
        if (NombreCampo(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QString Documento::ResultadoCampo(int indice) const
{
    QString r;
    for (const pugi::xml_node &run : d->campo(indice).resultado)
        for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
            if (es(c, "w:t"))
                r += QString::fromUtf8(c.text().get());
            else if (es(c, "w:br") || es(c, "w:cr"))
                r += QLatin1Char('\n');
            else if (es(c, "w:tab"))
                r += QLatin1Char('\t');
        }
    return r;
}

void Documento::RenombraCampo(int indice, const QString &nombre)
{
    const Campo &c = d->campo(indice);
    const QString anterior = NombreCampo(indice);
    pugi::xml_node n = c.nombre;
    if (!n) {
        n = c.inicio.child("w:fldChar").child("w:ffData").prepend_child("w:name");
        d->campos[size_t(indice - 1)].nombre = n;
    }
    const QByteArray nuevo = sys::xmlUtf8(nombre);
    if (!n.attribute("w:val"))
        n.append_attribute("w:val");
    n.attribute("w:val").set_value(nuevo.constData());
    if (!anterior.isEmpty())
        if (pugi::xml_node m = d->marcador(anterior))
            m.attribute("w:name").set_value(nuevo.constData());
    m_modificado = true;
}

void Documento::PonResultado(int indice, const QString &texto)
{
    d->campo(indice);
    Campo &c = d->campos[size_t(indice - 1)];
    for (pugi::xml_node &run : c.resultado)
        run.parent().remove_child(run);
    c.resultado.clear();
    if (!c.separador) {
        c.separador = c.fin.parent().insert_child_before("w:r", c.fin);
        c.separador.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate";
    }
    // The text takes the look of the field's opening run.
    pugi::xml_node run = c.fin.parent().insert_child_before("w:r", c.fin);
    if (pugi::xml_node rpr = c.inicio.child("w:rPr"))
        run.append_copy(rpr);
    // A line break and a tab keep their meaning as Word's own elements; what XML cannot
    // carry is dropped.
    const QStringList lineas = sys::xmlText(texto)
                                   .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                   .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                   .split(QLatin1Char('\n'));
    for (int i = 0; i < lineas.size(); ++i) {
        if (i > 0)
            run.append_child("w:br");
        const QStringList trozos = lineas[i].split(QLatin1Char('\t'));
        for (int j = 0; j < trozos.size(); ++j) {
            if (j > 0)
                run.append_child("w:tab");
            if (trozos[j].isEmpty() && trozos.size() > 1)
                continue;
            pugi::xml_node t = run.append_child("w:t");
            t.append_attribute("xml:space") = "preserve";
            t.text().set(trozos[j].toUtf8().constData());
        }
    }
    c.resultado.push_back(run);
    m_modificado = true;
}

void Documento::BorraCampo(int indice)
{
    const Campo c = d->campo(indice);
    const QString nombre = NombreCampo(indice);
    // Every run from the opening to the closing character, the result included.
    std::vector<pugi::xml_node> runs{c.inicio};
    bool dentro = false;
    d->xml.find_node([&](const pugi::xml_node &x) {
        if (x == c.inicio)
            dentro = true;
        else if (dentro && es(x, "w:r"))
            runs.push_back(x);
        return dentro && x == c.fin;
    });
    for (pugi::xml_node &r : runs)
        r.parent().remove_child(r);
    if (!nombre.isEmpty())
        if (pugi::xml_node m = d->marcador(nombre)) {
            if (pugi::xml_node f = d->finMarcador(m))
                f.parent().remove_child(f);
            m.parent().remove_child(m);
        }
    d->lee();
    m_modificado = true;
}

namespace {

// A new paragraph at the end of the body, before the page settings.
pugi::xml_node nuevoParrafo(pugi::xml_document &xml)
{
    pugi::xml_node cuerpo = xml.child("w:document").child("w:body");
    if (!cuerpo)
        throw Error(QStringLiteral("El documento no tiene cuerpo."));
    pugi::xml_node sect = cuerpo.child("w:sectPr");
    return sect ? cuerpo.insert_child_before("w:p", sect) : cuerpo.append_child("w:p");
}

// The next free bookmark number.
long siguienteMarcador(const pugi::xml_document &xml)
{
    long id = 0;
    xml.find_node([&](const pugi::xml_node &x) {
        if (es(x, "w:bookmarkStart"))
            id = std::max(id, std::strtol(x.attribute("w:id").value(), nullptr, 10) + 1);
        return false;
    });
    return id;
}

void anadeTexto(pugi::xml_node p, const QString &texto)
{
    if (texto.isEmpty())
        return;
    pugi::xml_node t = p.append_child("w:r").append_child("w:t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(sys::xmlUtf8(texto).constData());
}

// A text form field as Word writes it, inside its bookmark, at the end of the paragraph.
void anadeCampoEn(pugi::xml_node p, const QString &nombre, long id, const QString &resultado)
{
    const std::string sid = std::to_string(id);
    const QByteArray n = sys::xmlUtf8(nombre);
    pugi::xml_node bs = p.append_child("w:bookmarkStart");
    bs.append_attribute("w:id") = sid.c_str();
    bs.append_attribute("w:name") = n.constData();
    pugi::xml_node inicio = p.append_child("w:r").append_child("w:fldChar");
    inicio.append_attribute("w:fldCharType") = "begin";
    pugi::xml_node ff = inicio.append_child("w:ffData");
    ff.append_child("w:name").append_attribute("w:val") = n.constData();
    ff.append_child("w:enabled");
    ff.append_child("w:calcOnExit").append_attribute("w:val") = "0";
    ff.append_child("w:textInput");
    pugi::xml_node instr = p.append_child("w:r").append_child("w:instrText");
    instr.append_attribute("xml:space") = "preserve";
    instr.text().set(" FORMTEXT ");
    p.append_child("w:r").append_child("w:fldChar").append_attribute("w:fldCharType") = "separate";
    anadeTexto(p, resultado);
    p.append_child("w:r").append_child("w:fldChar").append_attribute("w:fldCharType") = "end";
    p.append_child("w:bookmarkEnd").append_attribute("w:id") = sid.c_str();
}

} // namespace

void Documento::AnadeCampo(const QString &nombre)
{
    pugi::xml_node p = nuevoParrafo(d->xml);
    anadeCampoEn(p, nombre, siguienteMarcador(d->xml), QString::fromUtf8(kVacio));
    d->lee();
    m_modificado = true;
}

void Documento::AnadeParrafo(const QString &texto)
{
    pugi::xml_node p = nuevoParrafo(d->xml);
    long id = siguienteMarcador(d->xml);
    qsizetype desde = 0;
    for (;;) {
        const qsizetype abre = texto.indexOf(QChar(0x00AB), desde);
        const qsizetype cierra = abre < 0 ? -1 : texto.indexOf(QChar(0x00BB), abre + 1);
        if (cierra < 0) {
            anadeTexto(p, texto.mid(desde));
            break;
        }
        anadeTexto(p, texto.mid(desde, abre - desde));
        const QString nombre = texto.mid(abre + 1, cierra - abre - 1);
        anadeCampoEn(p, nombre, id++, nombre);
        desde = cierra + 1;
    }
    d->lee();
    m_modificado = true;
}

QByteArray Documento::XmlDocumento() const
{
    Escritor e;
    d->xml.save(e, "", pugi::format_raw, pugi::encoding_utf8);
    return e.datos;
}

QString Documento::GuardaComo(const QString &ruta)
{
    QString destino = ruta;
    if (QFileInfo(destino).suffix().isEmpty())
        destino += QStringLiteral(".docx");
    const QByteArray cuerpo = XmlDocumento();
    // Written beside the destination and moved over it, so a failure leaves no half file.
    const QString temporal = destino + QStringLiteral(".tmp");
    QFile::remove(temporal);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(temporal).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw Error(QStringLiteral("No se puede escribir el documento ") + destino +
                    QLatin1Char('.'));
    bool ok = true;
    for (const auto &[nombre, datos] : d->entradas) {
        const QByteArray &b = nombre == QLatin1String(kCuerpo) ? cuerpo : datos;
        zip_source_t *s = zip_source_buffer(z, b.constData(), zip_uint64_t(b.size()), 0);
        if (!s || zip_file_add(z, nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
    }
    // A failed close leaves the archive open: it is discarded.
    if (!ok || zip_close(z) != 0) {
        zip_discard(z);
        QFile::remove(temporal);
        throw Error(QStringLiteral("No se puede escribir el documento ") + destino +
                    QLatin1Char('.'));
    }
    QFile::remove(destino);
    if (!QFile::rename(temporal, destino)) {
        QFile::remove(temporal);
        throw Error(QStringLiteral("No se puede escribir el documento ") + destino +
                    QLatin1Char('.'));
    }
    // The package read now holds the body written.
    for (auto &[nombre, datos] : d->entradas)
        if (nombre == QLatin1String(kCuerpo))
            datos = cuerpo;
    m_ruta = destino;
    m_modificado = false;
    return destino;
}

void Documento::Guarda()
{
    if (m_ruta.isEmpty())
        throw Error(QStringLiteral("El documento nuevo no tiene todavía un fichero donde "
                                   "guardarlo."));
    GuardaComo(m_ruta);
}

namespace {

enum class Final { Hecho, Fallo, Tiempo };

// Ends the process and everything it started: LibreOffice's launcher hands the work to a
// child of its own, which outlives the launcher when only the launcher is killed.
void TerminaGrupo(QProcess &p, qint64 grupo)
{
    if (grupo > 0)
        ::kill(-pid_t(grupo), SIGKILL);
    p.waitForFinished(5000);
}

// Runs LibreOffice without a window on one document, in a process group of its own.
Final EjecutaLibreOffice(const QStringList &argumentos, const Espera &espera)
{
    QString programa = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (programa.isEmpty())
        programa = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (programa.isEmpty())
        throw Error(QStringLiteral("No se encuentra LibreOffice para imprimir el documento."));
    // A profile of this program's own, so that conversions never wait on a desktop session's
    // lock. LibreOffice spends most of a first start making its profile: the profile is made
    // once and kept for the rest of the run, and the conversions take turns on it.
    static QTemporaryDir perfil;
    static std::mutex turno;
    const std::lock_guard<std::mutex> enTurno(turno);
    QProcess p;
    p.setProgram(programa);
    p.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") +
                                   QUrl::fromLocalFile(perfil.path()).toString(),
                               QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                   argumentos);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([] { ::setsid(); });
    p.start();
    if (!p.waitForStarted(30000)) {
        TerminaGrupo(p, p.processId());
        return Final::Fallo;
    }
    const qint64 grupo = p.processId(); // the group's number: setsid made it its leader
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        if (p.waitForFinished(100))
            break;
        if (p.state() == QProcess::NotRunning)
            break;
        if (espera.cancelado && espera.cancelado()) {
            TerminaGrupo(p, grupo);
            throw Cancelado();
        }
        if (reloj.elapsed() > espera.limiteMs) {
            TerminaGrupo(p, grupo);
            return Final::Tiempo;
        }
    }
    const bool bien = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Whatever the launcher left behind goes with it.
    TerminaGrupo(p, grupo);
    return bien ? Final::Hecho : Final::Fallo;
}

QString Segundos(int ms)
{
    return QString::number((ms + 999) / 1000);
}

} // namespace

QString ConviertePdf(const QString &documento, const QString &carpeta, const Espera &espera)
{
    const Final f = EjecutaLibreOffice({QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                        QStringLiteral("--outdir"), carpeta, documento},
                                       espera);
    const QString pdf =
        QDir(carpeta).filePath(QFileInfo(documento).completeBaseName() + QStringLiteral(".pdf"));
    if (f == Final::Tiempo)
        throw Error(QStringLiteral("LibreOffice no ha convertido el documento %1 a PDF en %2 "
                                   "segundos y se ha detenido.")
                        .arg(QFileInfo(documento).fileName(), Segundos(espera.limiteMs)));
    if (f != Final::Hecho || !QFileInfo::exists(pdf))
        throw Error(QStringLiteral("No se ha podido convertir el documento ") +
                    QFileInfo(documento).fileName() + QStringLiteral(" a PDF."));
    return pdf;
}

void Imprime(const QString &documento, const QString &impresora, int copias, const Espera &espera)
{
    if (impresora.trimmed().isEmpty())
        throw Error(QStringLiteral("No hay ninguna impresora elegida para imprimir el documento."));
    // LibreOffice only makes the PDF: its own printing ends well whether or not a job reached
    // the printer. The print service takes the PDF and says whether it accepted each copy.
    // A printer that cannot take it is said before the document is converted.
    try {
        report::requirePrinterTakesJobs(impresora);
    } catch (const report::Error &e) {
        throw Error(e.message());
    }
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw Error(QStringLiteral("No se puede preparar el documento para la impresora ") +
                    impresora + QLatin1Char('.'));
    QString pdf;
    try {
        pdf = ConviertePdf(documento, carpeta.path(), espera);
    } catch (const Cancelado &) {
        throw;
    } catch (const Error &e) {
        throw Error(QStringLiteral("No se ha podido imprimir en la impresora %1. %2")
                        .arg(impresora, QString::fromUtf8(e.what())));
    }
    const QString titulo = QFileInfo(documento).fileName();
    for (int i = 0; i < copias; ++i) {
        try {
            report::submitPrintJob(impresora, pdf, titulo);
        } catch (const report::Error &e) {
            throw Error(e.message());
        }
    }
}

} // namespace docx
