/*
 * Drives scanners through SANE: lists the devices, opens one, sets its mode, source and
 * resolution, and reads pages into images. A scan settles the options first, then asks the device
 * which source is in effect to decide between one page and a batch. Each page is read in chunks
 * and may arrive as several colour frames, which are merged into one image. The progress callback
 * can stop the work between pages or within one, and the pages already finished are still
 * returned. A count shared by all scanner objects keeps SANE from being restarted while one is
 * open.
 */
#include "Escaner.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace scan {

namespace {

// SANE is started when first needed and started again when the devices are listed while
// none is open (the standard allows no restart with a device open): the list then shows a
// scanner plugged in since, and the configuration as it is now.
bool iniciado = false;
int abiertos = 0;

// Does nothing when SANE is already running, so both listing and opening can call it without
// caring which comes first.
void inicia()
{
    if (iniciado)
        return;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        throw Error("No se ha podido iniciar el acceso a los dispositivos de digitalización.");
    iniciado = true;
}

// What the user reads of a device's failure.
QString texto(SANE_Status s)
{
    switch (s) {
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("El dispositivo está ocupado.");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("Se ha atascado el papel en el alimentador.");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("No hay documentos en el alimentador.");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("La tapa del dispositivo está abierta.");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("Error de comunicación con el dispositivo.");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("No hay memoria suficiente para digitalizar.");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("Acceso denegado al dispositivo.");
    default:
        return QStringLiteral("Error del dispositivo de digitalización (%1).")
            .arg(QString::fromUtf8(sane_strstatus(s)));
    }
}

bool contiene(const char *valor, const char *parte)
{
    return QString::fromUtf8(valor).contains(QLatin1String(parte), Qt::CaseInsensitive);
}

} // namespace

QString Dispositivo::texto() const
{
    return (fabricante + QLatin1Char(' ') + modelo).trimmed();
}

QList<Dispositivo> Dispositivos()
{
    if (iniciado && abiertos == 0) {
        sane_exit();
        iniciado = false;
    }
    inicia();
    const SANE_Device **lista = nullptr;
    QList<Dispositivo> r;
    // A failed listing gives an empty list, the same as having no devices; only a failed start
    // throws.
    if (sane_get_devices(&lista, SANE_FALSE) != SANE_STATUS_GOOD || !lista)
        return r;
    // SANE ends the array with a null pointer and keeps ownership of it, so the strings are copied
    // out.
    for (int i = 0; lista[i]; ++i)
        r.append({QString::fromUtf8(lista[i]->name), QString::fromUtf8(lista[i]->vendor),
                  QString::fromUtf8(lista[i]->model)});
    return r;
}

struct Escaner::Impl
{
    SANE_Handle h = nullptr;

    // The option of that name, -1 when the device has none or it cannot be set.
    int opcion(const char *nombre) const
    {
        // Option 0 holds the number of options in SANE, so the search begins at 1 and ends at the
        // first missing descriptor.
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, i);
            if (!o)
                return -1;
            if (o->name && qstrcmp(o->name, nombre) == 0)
                return SANE_OPTION_IS_SETTABLE(o->cap) && SANE_OPTION_IS_ACTIVE(o->cap) ? i : -1;
        }
    }
    // The first value of a text option's list that contains every one of partes.
    QByteArray valorConTodas(int i, std::initializer_list<const char *> partes,
                             std::initializer_list<const char *> sin = {}) const
    {
        // An index of -1 from opcion() is accepted and gives an empty value, so callers need not
        // check it first.
        const SANE_Option_Descriptor *o = i > 0 ? sane_get_option_descriptor(h, i) : nullptr;
        if (!o || o->constraint_type != SANE_CONSTRAINT_STRING_LIST)
            return {};
        for (int k = 0; o->constraint.string_list[k]; ++k) {
            const char *v = o->constraint.string_list[k];
            bool ok = true;
            for (const char *p : partes)
                ok = ok && contiene(v, p);
            for (const char *p : sin)
                ok = ok && !contiene(v, p);
            if (ok)
                return QByteArray(v);
        }
        return {};
    }
    QByteArray fuente(bool alimentador, bool dobleCara) const
    {
        const int i = opcion(SANE_NAME_SCAN_SOURCE);
        // Two-sided scanning is tried first. If no source offers it, the one-sided feeder is used
        // when alimentador is set; otherwise the result is empty.
        if (dobleCara) {
            QByteArray v = valorConTodas(i, {"duplex"});
            if (!v.isEmpty())
                return v;
        }
        if (!alimentador)
            return {};
        // Names with "duplex" are excluded here, or a one-sided request could select a two-sided
        // source.
        for (const char *p : {"adf", "feeder"}) {
            QByteArray v = valorConTodas(i, {p}, {"duplex"});
            if (!v.isEmpty())
                return v;
        }
        return {};
    }
    void ponTexto(const char *nombre, const QByteArray &valor) const
    {
        const int i = opcion(nombre);
        // An empty value means nothing suitable was found, and the device keeps its present
        // setting.
        if (i < 0 || valor.isEmpty())
            return;
        const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, i);
        QByteArray buf = valor;
        // The device may use the whole declared size of the option, so the buffer is at least that
        // long, padded with zeros and always with room for the final one.
        buf.resize(std::max<int>(o->size, int(valor.size()) + 1), '\0');
        sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
    }
    void resolucion(int ppp) const
    {
        const int i = opcion(SANE_NAME_SCAN_RESOLUTION);
        if (i < 0)
            return;
        const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, i);
        // The option may be a plain integer or SANE's fixed-point number with 16 fractional bits:
        // 300 is sent as 300 or as 300 * 65536 = 19660800. Limits and list entries use the same
        // form.
        const bool fija = o->type == SANE_TYPE_FIXED;
        auto aValor = [fija](double x) {
            return fija ? SANE_Word(SANE_FIX(x)) : SANE_Word(std::lround(x));
        };
        auto deValor = [fija](SANE_Word w) { return fija ? SANE_UNFIX(w) : double(w); };
        SANE_Word w = aValor(ppp);
        // The nearest resolution the device offers.
        if (o->constraint_type == SANE_CONSTRAINT_RANGE) {
            // The wanted value is already in the option's own form, so it can be clamped directly
            // against the range.
            const SANE_Range *r = o->constraint.range;
            w = std::clamp(w, r->min, r->max);
        } else if (o->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            const SANE_Word *l = o->constraint.word_list;
            double mejor = 1e18;
            // Entry 0 of a word list is its length. For 75, 150, 300, 600 and a request of 200 the
            // distances are 125, 50, 100 and 400, so 150 is chosen; on a tie the earlier entry
            // stays.
            for (int k = 1; k <= l[0]; ++k)
                if (std::abs(deValor(l[k]) - ppp) < mejor) {
                    mejor = std::abs(deValor(l[k]) - ppp);
                    w = l[k];
                }
        }
        sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, nullptr);
    }

    // One page: every frame of it read and put together as an RGB or grey image. sigue gets
    // how much of the page is read after each chunk (-1 when the device does not say) and
    // answers false to stop: the page is then dropped (a null image).
    QImage pagina(const std::function<bool(int)> &sigue)
    {
        QImage img;
        for (;;) {
            SANE_Parameters p;
            SANE_Status s = sane_get_parameters(h, &p);
            if (s != SANE_STATUS_GOOD)
                throw Error(texto(s).toStdString());
            // This is the size of one frame, so on a three-pass device the percentage starts again
            // for each colour.
            const qint64 total = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
            QByteArray datos;
            SANE_Byte buf[65536];
            SANE_Int n = 0;
            bool cancelada = false;
            while ((s = sane_read(h, buf, sizeof buf, &n)) == SANE_STATUS_GOOD) {
                datos.append(reinterpret_cast<const char *>(buf), n);
                // With 1000 lines of 2550 bytes, 1275000 bytes read give 50. The cap holds the
                // figure at 100 if more data comes than announced.
                const int leido =
                    total > 0 ? int(std::min<qint64>(100, datos.size() * 100 / total)) : -1;
                // Once cancelled, the loop goes on reading until the device reports an end, but
                // the callback is not asked again.
                if (!cancelada && sigue && !sigue(leido)) {
                    // The device stops; its reads end with SANE_STATUS_CANCELLED.
                    cancelada = true;
                    sane_cancel(h);
                }
            }
            if (cancelada || s == SANE_STATUS_CANCELLED)
                return {};
            if (s != SANE_STATUS_EOF)
                throw Error(texto(s).toStdString());
            const int ancho = p.pixels_per_line;
            // The height comes from the bytes received, not from the announced lines, which may be
            // unknown before the scan.
            const int alto = p.bytes_per_line > 0 ? int(datos.size() / p.bytes_per_line) : 0;
            if (ancho <= 0 || alto <= 0)
                throw Error("El dispositivo no ha entregado ninguna imagen.");
            // Only the first frame creates the image; later colour bands have to find the earlier
            // ones in it.
            if (img.isNull())
                img = QImage(ancho, alto, QImage::Format_RGB32);
            compone(img, p, datos, alto);
            if (p.last_frame)
                break;
            s = sane_start(h); // the next colour band of a three-pass device
            if (s != SANE_STATUS_GOOD)
                throw Error(texto(s).toStdString());
        }
        return img;
    }

    static void compone(QImage &img, const SANE_Parameters &p, const QByteArray &datos, int alto)
    {
        const auto *b = reinterpret_cast<const uchar *>(datos.constData());
        const int canales = p.format == SANE_FRAME_RGB ? 3 : 1;
        // Gives channel c of pixel x as 0 to 255. At depth 1, pixel 10 is in byte 1 under mask
        // 0x80 >> 2 = 0x20. In RGB data the green of pixel 2 is sample 2 * 3 + 1 = 7.
        auto muestra = [&](const uchar *fila, int x, int c) -> int {
            if (p.depth == 1) // line art: a set bit is black
                return (fila[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
            if (p.depth == 16) // the most significant byte, in the machine's order
                return reinterpret_cast<const quint16 *>(fila)[x * canales + c] >> 8;
            return fila[x * canales + c];
        };
        // The image has the first frame's size, so a later band of another size is cut to what
        // fits.
        for (int y = 0; y < std::min(alto, img.height()); ++y) {
            // Rows are stepped by bytes_per_line, since a device may pad them beyond the pixels.
            const uchar *fila = b + qsizetype(y) * p.bytes_per_line;
            auto *dest = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < std::min(p.pixels_per_line, img.width()); ++x) {
                // A single-colour frame replaces its own channel and carries over the other two
                // from the earlier passes.
                const QRgb antes = dest[x];
                switch (p.format) {
                case SANE_FRAME_RGB:
                    dest[x] = qRgb(muestra(fila, x, 0), muestra(fila, x, 1), muestra(fila, x, 2));
                    break;
                case SANE_FRAME_RED:
                    dest[x] = qRgb(muestra(fila, x, 0), qGreen(antes), qBlue(antes));
                    break;
                case SANE_FRAME_GREEN:
                    dest[x] = qRgb(qRed(antes), muestra(fila, x, 0), qBlue(antes));
                    break;
                case SANE_FRAME_BLUE:
                    dest[x] = qRgb(qRed(antes), qGreen(antes), muestra(fila, x, 0));
                    break;
                default: {
                    const int g = muestra(fila, x, 0);
                    dest[x] = qRgb(g, g, g);
                }
                }
            }
        }
    }
};

Escaner::Escaner(const QString &nombre) : d(std::make_unique<Impl>())
{
    inicia();
    const SANE_Status s = sane_open(nombre.toUtf8().constData(), &d->h);
    if (s != SANE_STATUS_GOOD)
        throw Error(QStringLiteral("No se ha podido abrir el dispositivo %1: %2")
                        .arg(nombre, texto(s))
                        .toStdString());
    // Counted only after a successful open: a constructor that throws runs no destructor to take
    // it back.
    ++abiertos;
    // Some backends set their options up while the frontend reads their descriptions.
    for (int i = 0; sane_get_option_descriptor(d->h, i); ++i) {
    }
}

Escaner::~Escaner()
{
    if (d->h) {
        sane_close(d->h);
        --abiertos;
    }
}

bool Escaner::AdmiteDobleCara() const
{
    return !d->valorConTodas(d->opcion(SANE_NAME_SCAN_SOURCE), {"duplex"}).isEmpty();
}

bool Escaner::TieneAlimentador() const
{
    return !d->fuente(true, false).isEmpty();
}

QList<QImage> Escaner::Adquiere(const Ajustes &a, const std::function<bool(int, int)> &progreso)
{
    const QByteArray fuente =
        a.predeterminados ? QByteArray() : d->fuente(a.alimentador, a.dobleCara);
    if (!a.predeterminados) {
        // Each option is looked up again by name just before it is set, because in SANE setting
        // one option can make others active or inactive.
        d->ponTexto(SANE_NAME_SCAN_MODE,
                    d->valorConTodas(d->opcion(SANE_NAME_SCAN_MODE), {"color"}));
        d->ponTexto(SANE_NAME_SCAN_SOURCE, fuente);
        d->resolucion(a.ppp);
    }
    // With a feeder the pages come until it is empty; otherwise one.
    const SANE_Option_Descriptor *o = nullptr;
    if (const int i = d->opcion(SANE_NAME_SCAN_SOURCE); i > 0)
        o = sane_get_option_descriptor(d->h, i);
    QByteArray actual;
    // The source is read back from the device instead of trusting the request, since it may have
    // been left unchanged. The buffer starts as zeros with one spare byte, so the text is
    // terminated, and it reads as empty if there is no such option.
    if (o && o->type == SANE_TYPE_STRING) {
        actual.resize(o->size + 1, '\0');
        sane_control_option(d->h, d->opcion(SANE_NAME_SCAN_SOURCE), SANE_ACTION_GET_VALUE,
                            actual.data(), nullptr);
    }
    const bool lote = contiene(actual.constData(), "adf") ||
                      contiene(actual.constData(), "feeder") ||
                      contiene(actual.constData(), "duplex");
    QList<QImage> paginas;
    // The destructor ends the scan on every way out, exceptions included; SANE needs the cancel
    // after a finished page too before the device is idle again.
    struct Cancela
    {
        SANE_Handle h;
        ~Cancela() { sane_cancel(h); }
    } cancela{d->h};
    for (;;) {
        const int numero = int(paginas.size()) + 1;
        if (progreso && !progreso(numero, 0))
            break;
        const SANE_Status s = sane_start(d->h);
        // An empty feeder is the normal end once a batch has a page. Before the first page it
        // falls through to the error below, so the user learns that there is no paper.
        if (s == SANE_STATUS_NO_DOCS && (lote && !paginas.isEmpty()))
            break;
        if (s == SANE_STATUS_CANCELLED)
            break;
        if (s != SANE_STATUS_GOOD)
            throw Error(texto(s).toStdString());
        const QImage img =
            d->pagina([&](int leido) { return !progreso || progreso(numero, leido); });
        if (img.isNull())
            break; // stopped while it was read
        paginas.append(img);
        if (!lote)
            break;
    }
    return paginas;
}

} // namespace scan
