// EIAC interchange files: the document, its objects and every element's text.

#include "Entorno.h"
#include "import/eiac/NodoEiac.h"
#include "platform/db/Errors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Parses the input as an EIAC document, visits its nodes and tries the date, integer and amount
// conversions on their texts, then asks for the document's objects.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::PreparaEntorno(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n)
{
    try {
        TDocumentoEiac doc(QByteArray(reinterpret_cast<const char *>(datos), qsizetype(n)));
        // Walked with an explicit stack: the reader must survive any depth.
        std::vector<TNodoEiac> pila{doc.Raiz()};
        int vistos = 0;
        // The cap bounds the time spent on a huge tree; null nodes count towards it as well.
        while (!pila.empty() && ++vistos < 100000) {
            const TNodoEiac nodo = pila.back();
            pila.pop_back();
            if (nodo.EsNulo())
                continue;
            // Caught per node, so that a refused text skips only that node's remaining conversions
            // and its children are still visited.
            try {
                (void)FechaEiac(nodo.Texto());
                (void)EnteroEiacOCero(nodo.Texto());
                (void)ImporteEiacTolerante(nodo.Texto());
            } catch (const db::Error &) {
            }
            for (const TNodoEiac &h : nodo.Hijos())
                pila.push_back(h);
        }
        (void)doc.Objetos();
    } catch (const db::Error &) {
    }
    return 0;
}
