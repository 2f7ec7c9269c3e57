// The updater's two long passes, each beside a raw program doing the same work in the same run:
// decoding a 50 MB -lh5- payload beside Debian's lhasa extracting the same stream from the
// archive that jlha made, and patching a 50 MB installed file from an update file beside a
// copy of the file written to the disk and renamed into place, as the patch leaves its file.
// TRAMONTA_BENCH_ROWS sets another size in MB.

#include "ComunBench.h"
#include "updater/FicherosUpd.h"

#include "updater/Act.h"
#include "updater/Crc32.h"
#include "updater/Lh5Unit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Text-like data, as program and data files compress: phrases, numbers and some noise.
QByteArray datos(qint64 n)
{
    static const char *frases[] = {
        "poliza ", "recibo ",   "cobrado ",  "Aseguradora ", "prima neta ",
        "\r\n",    "comision ", "TOMADOR: ", "0000",         "    "};
    QRandomGenerator r(7);
    QByteArray d;
    d.reserve(n + 64);
    while (d.size() < n) {
        d += frases[r.bounded(10)];
        if (r.bounded(4) == 0)
            d += QByteArray::number(r.bounded(100000));
        if (r.bounded(50) == 0)
            d += char(r.bounded(256));
    }
    d.truncate(n);
    return d;
}

void escribe(const QString &ruta, const QByteArray &d)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(d) != d.size())
        bench::falla("no se puede escribir");
}

void lh5(const QString &dir, const QByteArray &original)
{
    escribe(dir + "/d", original);
    QProcess jlha;
    jlha.setWorkingDirectory(dir);
    jlha.start("jlha", {"a", "v.lzh", "d"});
    if (!jlha.waitForFinished(600000) || jlha.exitCode() != 0)
        bench::falla("jlha (jlha-utils)");
    QFile a(dir + "/v.lzh");
    a.open(QIODevice::ReadOnly);
    const QByteArray archivo = a.readAll();
    // Level-2 header: its size, then the packed size at 7.
    const uchar *h = reinterpret_cast<const uchar *>(archivo.constData());
    const int cabecera = qFromLittleEndian<quint16>(h);
    const quint32 comprimido = qFromLittleEndian<quint32>(h + 7);
    const QByteArray flujo = test::Le32(original.size()) + archivo.mid(cabecera, comprimido);

    QByteArray salida;
    double pico = 0;
    const double propio = bench::mejorMs(3, &pico, [&] { salida = test::Expande(flujo); });
    QByteArray otro;
    const double lhasa = bench::mejorMs(3, [&] {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start("lhasa", {"pq", "v.lzh", "d"});
        otro.clear();
        while (p.waitForReadyRead(60000) || p.state() == QProcess::Running)
            otro += p.readAllStandardOutput();
        p.waitForFinished(60000);
        otro += p.readAllStandardOutput();
    });
    if (salida != original || otro != original)
        bench::falla("la descompresión no da el original");
    std::printf("LH5, %lld MB (comprimido %u bytes): %.0f ms, lhasa %.0f ms, razón %.2f; pico de "
                "memoria %.0f MB\n",
                (long long)(original.size() >> 20), comprimido, propio, lhasa, propio / lhasa, pico);
}

// The raw side of a patch: the installed file copied into a new one that is on the disk
// before it takes the old one's name, as an update must leave it (written, synced, renamed,
// the folder synced).
void copiaDuradera(const QString &de, const QString &a)
{
    QFile origen(de);
    if (!origen.open(QIODevice::ReadOnly))
        bench::falla("no se lee el fichero instalado");
    const QByteArray datos = origen.readAll();
    const QString nuevo = a + QStringLiteral(".nuevo");
    const int fd = ::open(QFile::encodeName(nuevo).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, datos.constData(), size_t(datos.size())) != datos.size() ||
        ::fsync(fd) != 0)
        bench::falla("no se escribe la copia");
    ::close(fd);
    if (std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(a).constData()) != 0)
        bench::falla("no se renombra la copia");
    const int carpeta = ::open(QFile::encodeName(QFileInfo(a).path()).constData(), O_RDONLY);
    ::fsync(carpeta);
    ::close(carpeta);
}

void parche(const QString &dir, const QByteArray &viejo)
{
    // Every MiB of the new file differs from the old in 16 bytes; 1,000 bytes are appended.
    constexpr int kBloque = 1 << 20;
    test::Diferencia d;
    QByteArray nuevo;
    for (qint64 i = 0; i < viejo.size(); i += kBloque) {
        const QByteArray v = viejo.mid(i, kBloque);
        const QByteArray literales(16, 'X');
        const int corte = int(v.size()) / 2;
        const QByteArray n = v.left(corte) + literales + v.mid(corte + 16);
        // Copy records move at most 65,535 bytes each.
        std::vector<test::Registro> registros;
        auto copia = [&registros](int desde, int hasta, int largo) {
            for (int k = 0; k < largo; k += 32768)
                registros.push_back({std::min(32768, largo - k), desde + k, hasta + k});
        };
        copia(1, 1, corte);
        copia(corte + 17, corte + 17, int(v.size()) - corte - 16);
        registros.push_back({0, 1, int(n.size()) + 1});
        d.reconstruido(v, n, literales, registros);
        nuevo += n;
    }
    const QByteArray cola = QByteArray(1000, 'Z');
    d.crudo(cola);
    nuevo += cola;
    const QString upd = dir + "/p.upd";
    escribe(upd,
            test::FicheroUpd(test::Entrada("f", Crc32Buffer(viejo), Crc32Buffer(nuevo), d.fin())));
    const QString instalado = dir + "/f", copia = dir + "/copia";
    double propio = 1e18, crudo = 1e18, pico = 0, picoVez = 0;
    for (int i = 0; i < 3; ++i) {
        escribe(instalado, viejo);
        propio = std::min(propio, bench::mejorMs(1, &picoVez, [&] {
                              if (!AplicaFicheroActualizacion(dir, upd))
                                  bench::falla("el parche no se aplica");
                          }));
        pico = std::max(pico, picoVez);
        QFile::remove(copia);
        crudo = std::min(crudo, bench::mejorMs(1, [&] { copiaDuradera(instalado, copia); }));
    }
    QFile f(instalado);
    f.open(QIODevice::ReadOnly);
    if (f.readAll() != nuevo)
        bench::falla("el parche no da el fichero nuevo");
    std::printf("Parche de %lld MB: %.0f ms, copia sincronizada %.0f ms, razón %.2f; pico de memoria %.0f MB\n",
                (long long)(viejo.size() >> 20), propio, crudo, propio / crudo, pico);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mb = bench::filas(50);
    QTemporaryDir dir;
    const QByteArray original = datos(mb << 20);
    lh5(dir.path(), original);
    parche(dir.path(), original);
    return 0;
}
