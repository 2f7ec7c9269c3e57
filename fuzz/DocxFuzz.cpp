// Word templates (.docx): the package and the form fields of its body.

#include "Entorno.h"
#include "platform/docx/Docx.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Saves the input as a document, then reads, changes, deletes and adds form fields in it; a
// docx::Error at any of these steps ends the run normally.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::PreparaEntorno(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n)
{
    static QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("p.docx"));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(datos), qint64(n));
    f.close();
    try {
        docx::Documento d(ruta);
        // Fields are numbered from 1, so the count itself is a valid index.
        for (int i = 1; i <= d.NumeroCampos(); ++i) {
            (void)d.NombreCampo(i);
            (void)d.ResultadoCampo(i);
        }
        // With a single field, both calls hit that same field.
        if (d.NumeroCampos() > 0) {
            d.PonResultado(1, QStringLiteral("texto\nnuevo"));
            d.BorraCampo(d.NumeroCampos());
        }
        d.AnadeCampo(QStringLiteral("Nuevo"));
        (void)d.XmlDocumento();
    } catch (const docx::Error &) {
    }
    return 0;
}
