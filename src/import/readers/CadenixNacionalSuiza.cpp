#include "import/readers/CadenixNacionalSuiza.h"

#include "import/eiac/NodoEiac.h"
#include "platform/db/Errors.h"

#include <vector>

using namespace campo;

namespace {

const QChar kSeparador(0x1f);
const char *const kElementos[] = {
    "NUMERO_POLIZA", "NUMERO",          "EFECTO", "VENCIMIENTO", "IMPORTE_PRIMA_NETA_COMIS",
    "IMPORTE_TOTAL", "IMPORTE_COMISION"};

} // namespace

QStringList RecibosNacionalSuiza(const QString &fichero)
{
    // Read as a stream, one receipt at a time, within the XML reader's bounds; the bytes
    // decoded as the detector decodes them (Windows-1252 when they are not UTF-8 and no
    // encoding is declared): what was recognised is what is read.
    TXmlEnFlujo x(fichero, true);
    using Parte = QXmlStreamReader::TokenType;
    QStringList recibos;
    QStringList textos;
    for (;;) {
        const Parte t = x.Siguiente();
        if (t == Parte::Invalid)
            throw db::Error(x.Error());
        if (t == Parte::EndDocument)
            break;
        if (t != Parte::StartElement)
            continue;
        if (x.Profundidad() == 2) {
            // A receipt: the text of the first child of each name.
            textos = QStringList(qsizetype(std::size(kElementos)));
            std::vector<bool> leido(std::size(kElementos));
            for (;;) {
                const Parte h = x.Siguiente();
                if (h == Parte::Invalid)
                    throw db::Error(x.Error());
                if (h == Parte::EndElement && x.Profundidad() < 2)
                    break;
                if (h != Parte::StartElement)
                    continue;
                const auto nombre = x.Lector().name();
                size_t i = 0;
                while (i < std::size(kElementos) && nombre != QLatin1String(kElementos[i]))
                    ++i;
                const bool sirve = i < std::size(kElementos) && !leido[i];
                if (sirve) {
                    leido[i] = true;
                    textos[qsizetype(i)] = x.TextoDelElemento();
                } else if (!x.SaltaElemento()) {
                    throw db::Error(x.Error());
                }
                if (x.Lector().hasError())
                    throw db::Error(x.Error());
            }
            recibos << textos.join(kSeparador);
        }
    }
    return recibos;
}

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Nacional Suiza");
    d.campos = {Columna(1, Texto("PolCia", 0, 0, 18)),
                FechaTexto("FecEfe", 3),
                FechaTexto("FecVto", 4),
                Columna(2, Texto("RecCia", 0, 0, 18)),
                VacioNulo(ImporteComa("PrimaNeta", 5)),
                VacioNulo(ImporteComa("PrimaTotal", 6)),
                VacioNulo(ImporteComa("Comision", 7)),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("TipRec", db::FieldType::String, 1)};
    d.ordenLectura = {"PolCia",    "RecCia",     "FecEfe",  "FecVto",
                      "PrimaNeta", "PrimaTotal", "Comision"};
    d.carga = RecibosNacionalSuiza;
    d.divide = [](const QString &l) { return l.split(kSeparador); };
    // A missing commission stays empty on the policy; the receipt counts it as 0.
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PrimaNeta"), poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Total", "PrimaTotal")});
    return d;
}

RegistroLectorCadenix reg("32", [] { return std::make_unique<TCadenixNacionalSuiza>(); });

} // namespace

TCadenixNacionalSuiza::TCadenixNacionalSuiza() : TCadenixLectorRecibos(definicion()) {}
