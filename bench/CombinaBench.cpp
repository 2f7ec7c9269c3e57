// One Word template of a letter merged with 10,000 records, one document written per record,
// through the document engine (fields found, results set, package written) beside writing the
// same document XML raw (the body cut at the fields and joined with each record's values, the
// same package entries zipped), in the same run, printed as a ratio.

#include "ComunBench.h"
#include "platform/docx/Docx.h"
#include "support/PlantillaDocx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>
#include <zip.h>

namespace {

const QStringList kCampos{"CliNombre",    "CliApellidos", "CliDireccion", "CliPostal",
                          "CliPoblacion", "CliProvincia", "PolPoliza",    "PolFecEfe",
                          "PolPrima",     "CiaCompania",  "MemEmpresa",   "MemFecha"};

QString valor(int registro, int campo)
{
    return QStringLiteral("%1 valor %2 & <%3>").arg(kCampos[campo]).arg(registro).arg(campo);
}

QByteArray escapa(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

// The package's entries, read as the engine reads them.
std::vector<std::pair<QByteArray, QByteArray>> entradas(const QString &ruta)
{
    std::vector<std::pair<QByteArray, QByteArray>> r;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray b(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, b.data(), st.size);
        zip_fclose(f);
        r.emplace_back(QByteArray(st.name), b);
    }
    zip_discard(z);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = bench::filas(10000);
    QTemporaryDir dir;
    const QString plantilla = dir.filePath("Carta.docx");
    QString cuerpo;
    for (int i = 0; i < kCampos.size(); ++i)
        cuerpo += test::parrafoDocx(
            QStringLiteral("<w:r><w:t xml:space=\"preserve\">Texto de la carta, línea %1: </w:t>"
                           "</w:r>")
                .arg(i) +
            test::campoDocx(kCampos[i], QStringLiteral("Campo|vacío"), i));
    test::escribeDocx(plantilla, cuerpo);

    // Each run writes into a folder of its own, emptied afterwards, so neither pays for the
    // other's files.
    QString salida;
    auto carpeta = [&](const char *nombre) {
        salida = dir.filePath(QString::fromLatin1(nombre));
        QDir(salida).removeRecursively();
        QDir().mkpath(salida);
    };
    // Raw: the body cut where each field's result goes, then joined per record.
    const auto paquete = entradas(plantilla);
    QByteArray base;
    for (const auto &[nombre, datos] : paquete)
        if (nombre == "word/document.xml")
            base = datos;
    std::vector<QByteArray> trozos;
    qsizetype desde = 0;
    for (int c = 0; c < kCampos.size(); ++c) {
        const qsizetype sep = base.indexOf("w:fldCharType=\"separate\"", desde);
        const qsizetype finSep = base.indexOf("</w:r>", sep) + 6;
        const qsizetype fin = base.indexOf("<w:r><w:fldChar w:fldCharType=\"end\"", finSep);
        trozos.push_back(base.mid(desde, finSep - desde));
        desde = fin;
    }
    trozos.push_back(base.mid(desde));
    carpeta("crudo");
    const double crudo = bench::mejorMs(1, [&] {
        for (int r = 0; r < n; ++r) {
            QByteArray xml = trozos[0];
            for (int c = 0; c < kCampos.size(); ++c)
                xml += "<w:r><w:t xml:space=\"preserve\">" + escapa(valor(r, c)) + "</w:t></w:r>" +
                       trozos[size_t(c + 1)];
            int error = 0;
            const QByteArray ruta =
                QFile::encodeName(QDir(salida).filePath(QStringLiteral("c%1.docx").arg(r)));
            zip_t *z = zip_open(ruta.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            for (const auto &[nombre, datos] : paquete) {
                const QByteArray &b = nombre == "word/document.xml" ? xml : datos;
                zip_file_add(z, nombre.constData(),
                             zip_source_buffer(z, b.constData(), zip_uint64_t(b.size()), 0),
                             ZIP_FL_ENC_UTF_8);
            }
            zip_close(z);
        }
    });
    QDir(salida).removeRecursively();
    carpeta("motor");
    double pico = 0;
    const double motor = bench::mejorMs(1, &pico, [&] {
        docx::Documento d(plantilla);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < kCampos.size(); ++c)
                d.PonResultado(c + 1, valor(r, c));
            d.GuardaComo(QDir(salida).filePath(QStringLiteral("%1.docx").arg(r)));
        }
    });

    QDir(salida).removeRecursively();
    std::printf("merge of one template with %d records: raw %.0f ms, engine %.0f ms, ratio %.2f; "
                "engine peak memory %.0f MB (files only, no database)\n",
                n, crudo, motor, motor / crudo, pico);
    return 0;
}
