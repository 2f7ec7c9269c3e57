/*
 * Describes a fixed-width receipt line by character positions and registers its reader under the
 * key 26. Numbers, dates and amounts are read directly, calcula turns one digit into the payment
 * period, and the assignments carry the result to the policy. Policy amounts the layout lacks are
 * set to zero.
 */
#include "import/readers/CadenixPreMallo.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Previsión Mallorquina");
    d.campos = {Texto("PolCia", 15, 6),
                FechaAAAAMMDD("FecEfe", 29),
                FechaAAAAMMDD("FecVto", 37),
                Calculado("Periodo", db::FieldType::String, 1),
                Texto("RecCia", 108, 8),
                Calculado("TipRec", db::FieldType::String, 1),
                Importe("PrimaNeta", 63, 7),
                Importe("Impuesto", 70, 6),
                Importe("PrimaTotal", 82, 7),
                Importe("Comision", 89, 6),
                Calculado("CobCia", db::FieldType::Boolean)};
    d.calcula = [](TRegistroCadenix &r) {
        static const char *const periodos = "ASTBM";
        const QString digito = PiezaFija(r.linea, 45, 1);
        // The digits 1 to 5 pick a letter of ASTBM by index: 3 gives index 2, T. The size test
        // protects at(0) when the piece is empty, and the range test keeps 0, 6 or a letter from
        // reading outside the table; those cases become A.
        const int n = digito.size() == 1 ? digito.at(0).unicode() - '1' : -1;
        r.pon(QStringLiteral("Periodo"), QString(QLatin1Char(n >= 0 && n < 5 ? periodos[n] : 'A')));
    };
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PrimaNeta"), poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Impuesto", "Impuesto"), poliza::Copia("Total", "PrimaTotal"),
                        poliza::Copia("ForPago", "Periodo")});
    for (auto &a : poliza::Ceros({"Bonifica", "RecExt", "Consorcio"}))
        d.asignaPoliza.push_back(std::move(a));
    // No type and the policy's collection side: CrearReciboDePoliza decides both.
    return d;
}

RegistroLectorCadenix reg("26", [] { return std::make_unique<TCadenixPreMallo>(); });

} // namespace

TCadenixPreMallo::TCadenixPreMallo() : TCadenixLectorRecibos(definicion()) {}
