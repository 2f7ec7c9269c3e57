// A stand-in for libFuzzer's driver where the compiler has none (g++): runs each file named,
// every file of each folder named, and with -mutaciones=N that many random byte flips of each
// (a crash stops the run and leaves the input in fuzz-fallo.bin).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

void prueba(const QByteArray &b)
{
    // Written first, so that the input of a crash is kept.
    QFile f(QStringLiteral("fuzz-fallo.bin"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(b);
    f.close();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long mutaciones = 0;
    QList<QByteArray> semillas;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-mutaciones=", 12) == 0) {
            mutaciones = std::strtol(argv[i] + 12, nullptr, 10);
            continue;
        }
        const QString ruta = QFile::decodeName(argv[i]);
        QStringList ficheros;
        if (QFileInfo(ruta).isDir())
            for (const QString &n : QDir(ruta).entryList(QDir::Files))
                ficheros << QDir(ruta).filePath(n);
        else
            ficheros << ruta;
        for (const QString &r : ficheros) {
            QFile f(r);
            if (f.open(QIODevice::ReadOnly))
                semillas << f.readAll();
        }
    }
    if (semillas.isEmpty())
        semillas << QByteArray();
    QRandomGenerator azar(12345);
    long hechas = 0;
    for (const QByteArray &s : semillas) {
        prueba(s);
        ++hechas;
        for (long m = 0; m < mutaciones; ++m) {
            QByteArray b = s;
            const int cambios = 1 + int(azar.bounded(8));
            for (int k = 0; k < cambios; ++k) {
                const quint32 que = azar.bounded(4);
                if (b.isEmpty() || que == 0)
                    b.insert(b.isEmpty() ? 0 : qsizetype(azar.bounded(quint32(b.size()))),
                             char(azar.bounded(256)));
                else if (que == 1)
                    b.remove(qsizetype(azar.bounded(quint32(b.size()))), 1);
                else
                    b[qsizetype(azar.bounded(quint32(b.size())))] = char(azar.bounded(256));
            }
            prueba(b);
            ++hechas;
        }
    }
    QFile::remove(QStringLiteral("fuzz-fallo.bin"));
    std::printf("%ld entradas sin fallo\n", hechas);
    return 0;
}
