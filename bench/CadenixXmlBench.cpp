// Identifying large or odd XML files, as the import window does whenever its file name
// changes: an EIAC file of policies of 400 MB, one of receipts only (no policy: its objects are
// all passed over looking for one), one whose first receipt nests 1,000,000 elements and one
// whose header holds an attribute of 200 MB. Each is identified beside one plain read of its
// bytes, with its time and the peak memory of the identification; then the EIAC reading's count
// of the objects of the policy file (the check pass's first step), streaming one object at a
// time. The files are made in a temporary folder at run time; TRAMONTA_BENCH_ROWS sets the size
// of the two large ones in megabytes.

#include "ComunBench.h"
#include "import/CadenixMaestro.h"
#include "import/eiac/NodoEiac.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes the file in pieces: its start, `n` copies of the middle, its end.
void escribe(const QString &ruta, const QByteArray &inicio, const QByteArray &medio, qint64 n,
             const QByteArray &fin)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        bench::falla("No se puede escribir el fichero.");
    f.write(inicio);
    QByteArray bloque;
    for (qint64 i = 0; i < n; ++i) {
        bloque += medio;
        if (bloque.size() > (4 << 20)) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
    f.write(fin);
}

// As many copies of the object as make about mb megabytes.
qint64 copias(const QByteArray &objeto, int mb)
{
    return qint64(mb) * 1024 * 1024 / objeto.size();
}

const QByteArray kCabecera = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProcesosEIAC>"
                             "<Cabecera><Emisor><CodigoDGS>C0072</CodigoDGS></Emisor>"
                             "</Cabecera>\n<Objetos>\n";
const QByteArray kFin = "</Objetos>\n</ProcesosEIAC>\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int mb = bench::filas(400);
    QTemporaryDir dir;
    const QByteArray poliza =
        "<Poliza><DatosGenerales><IdPoliza>1234567</IdPoliza><FechaEfecto>2025-03-01"
        "</FechaEfecto><Tomador><Nif>12345678Z</Nif><Nombre>Ana Ruiz</Nombre></Tomador>"
        "</DatosGenerales></Poliza>\n";
    const QByteArray recibo =
        "<Recibo><DatosRecibo><IdRecibo>R-1234567</IdRecibo><IdPoliza>1234567</IdPoliza>"
        "<FechaEfecto>2025-03-01</FechaEfecto><ImporteTotal>121.50</ImporteTotal>"
        "</DatosRecibo></Recibo>\n";
    struct Fichero
    {
        const char *nombre, *descripcion, *esperado; // the format, "" for none
        QString ruta;
    };
    std::vector<Fichero> ficheros = {
        {"polizas.xml", "policies", "39", {}},
        {"recibos.xml", "receipts only", "39", {}},
        {"hondo.xml", "1,000,000 nested elements", "", {}},
        {"atributo.xml", "an attribute of 200 MB", "", {}},
    };
    for (Fichero &f : ficheros)
        f.ruta = dir.filePath(QString::fromLatin1(f.nombre));
    escribe(ficheros[0].ruta, kCabecera, poliza, copias(poliza, mb), kFin);
    escribe(ficheros[1].ruta, kCabecera, recibo, copias(recibo, mb), kFin);
    constexpr int kNiveles = 1000000;
    escribe(ficheros[2].ruta, kCabecera + "<Recibo>", "<a>", kNiveles, {});
    {
        QFile f(ficheros[2].ruta);
        if (!f.open(QIODevice::Append))
            bench::falla("No se puede escribir el fichero.");
        f.write(QByteArray("</a>").repeated(kNiveles) + "</Recibo>\n<Poliza/>\n" + kFin);
    }
    escribe(ficheros[3].ruta, "<?xml version=\"1.0\"?>\n<ProcesosEIAC><Cabecera Nota=\"",
            QByteArray(1 << 20, 'x'), 200, "\"/>\n<Objetos>\n<Poliza/>\n" + kFin);

    db::Database ninguna(QStringLiteral("BENCH_XML")); // the detectors read no table
    TCadenixMaestro maestro(ninguna, ninguna, nullptr);
    for (const Fichero &f : ficheros) {
        const double tamano = double(QFile(f.ruta).size()) / (1024 * 1024);
        double pico = 0;
        const double ms = bench::mejorMs(3, &pico, [&] {
            const bool reconocido = maestro.DetectaFormato(f.ruta);
            if (QString::fromLatin1(f.esperado) != (reconocido ? maestro.CodigoFormato : QString()))
                bench::falla("Identificación inesperada.");
        });
        const double lee = bench::mejorMs(3, [&] {
            QFile x(f.ruta);
            if (!x.open(QIODevice::ReadOnly))
                bench::falla("No se puede leer el fichero.");
            while (!x.read(1 << 20).isEmpty()) {
            }
        });
        std::printf("identification of %s (%.0f MB, %s): %s in %.1f ms, peak %.1f MB; one plain "
                    "read of its bytes %.1f ms\n",
                    f.nombre, tamano, f.descripcion,
                    *f.esperado ? qPrintable("format " + QString::fromLatin1(f.esperado))
                                : "not recognised",
                    ms, pico, lee);
        std::fflush(stdout);
    }

    // The EIAC reading's count of the policy file's objects, one object held at a time.
    double pico = 0;
    int objetos = 0;
    const double ms =
        bench::mejorMs(1, &pico, [&] { objetos = TFicheroEiac::Cuenta(ficheros[0].ruta); });
    std::printf("EIAC reading of polizas.xml: %d objects counted in %.0f ms, peak %.1f MB\n",
                objetos, ms, pico);
    // The deep file refused by the reading, naming the file.
    try {
        TFicheroEiac::Cuenta(ficheros[2].ruta);
        bench::falla("Fichero hondo leído.");
    } catch (const db::Error &e) {
        std::printf("EIAC reading of hondo.xml: %s\n", qPrintable(e.message()));
    }
    return 0;
}
