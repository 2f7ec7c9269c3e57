#include "import/readers/CadenixNacionalSuiza.h"

#include "import/eiac/NodoEiac.h"
#include "platform/db/Errors.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

using namespace campo;

namespace {

const QChar kSeparador(0x1f);
const char *const kElementos[] = {
    "NUMERO_POLIZA", "NUMERO",          "EFECTO", "VENCIMIENTO", "IMPORTE_PRIMA_NETA_COMIS",
    "IMPORTE_TOTAL", "IMPORTE_COMISION"};

} // namespace

QStringList RecibosNacionalSuiza(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero %1.").arg(fichero));
    QDomDocument doc;
    QString mensaje;
    int linea = 0, columna = 0;
    // The bytes decoded as the detector decodes them (Windows-1252 when they are not UTF-8
    // and no encoding is declared): what was recognised is what is read.
    if (!doc.setContent(XmlEnUtf8(f.readAll()), &mensaje, &linea, &columna))
        throw db::Error(
            QStringLiteral("El fichero %1 no es un XML válido (línea %2, columna %3): %4")
                .arg(QDir::toNativeSeparators(fichero))
                .arg(linea)
                .arg(columna)
                .arg(mensaje));
    QStringList recibos;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        QStringList textos;
        for (const char *nombre : kElementos)
            textos << e.firstChildElement(QString::fromLatin1(nombre)).text();
        recibos << textos.join(kSeparador);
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
