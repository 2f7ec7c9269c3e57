#include "import/CadenixComprobarRegistro.h"

#include "import/CadenixTablas.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <climits>

namespace {

QString alReves(const QString &s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

} // namespace

void TIndiceSufijos::anade(const QString &texto, int dato)
{
    m_textos.emplace_back(alReves(texto), dato);
}

void TIndiceSufijos::ordena()
{
    std::sort(m_textos.begin(), m_textos.end());
}

std::vector<int> TIndiceSufijos::terminanEn(const QString &sufijo) const
{
    std::vector<int> datos;
    const QString r = alReves(sufijo);
    auto it = std::lower_bound(m_textos.begin(), m_textos.end(), std::make_pair(r, INT_MIN));
    for (; it != m_textos.end() && it->first.startsWith(r); ++it)
        datos.push_back(it->second);
    return datos;
}

bool TIndiceSufijos::algunoTerminaEn(const QString &sufijo) const
{
    const QString r = alReves(sufijo);
    auto it = std::lower_bound(m_textos.begin(), m_textos.end(), std::make_pair(r, INT_MIN));
    return it != m_textos.end() && it->first.startsWith(r);
}

bool TIndiceSufijos::algunoIgual(const QString &texto) const
{
    const QString r = alReves(texto);
    auto it = std::lower_bound(m_textos.begin(), m_textos.end(), std::make_pair(r, INT_MIN));
    return it != m_textos.end() && it->first == r;
}

QString SinCerosIzquierda(const QString &numero)
{
    qsizetype i = 0;
    while (i < numero.size() && numero.at(i) == QLatin1Char('0'))
        ++i;
    return numero.mid(i);
}

// The insurer's policies and receipt numbers, read once.
struct TCadenixComprobarRegistro::Cartera
{
    struct Poliza
    {
        int codigo = 0;
        QString sit, certificado;
    };
    std::vector<Poliza> polizas;
    TIndiceSufijos numerosPoliza; // dato: index in polizas
    TIndiceSufijos numerosRecibo;
};

TCadenixComprobarRegistro::TCadenixComprobarRegistro(db::Database &base, db::Database &tmp)
    : m_base(base), m_tmp(tmp)
{
}

TCadenixComprobarRegistro::~TCadenixComprobarRegistro() = default;

TCadenixComprobarRegistro::Cartera &TCadenixComprobarRegistro::cartera(const QString &compania)
{
    auto &c = m_carteras[compania];
    if (c)
        return *c;
    c = std::make_shared<Cartera>();
    // The insurer's code is a number; anything else names no insurer.
    bool ok = false;
    const int codigo = compania.trimmed().toInt(&ok);
    if (!ok)
        return *c;
    const db::Params p{{QStringLiteral(":c"), codigo}};
    // Ordered by code: of several policies ending alike, the receipt goes to the oldest.
    const db::ResultSet pol = m_base.select(
        QStringLiteral("SELECT Codigo, Sit, Poliza, Certificado FROM Poliza WHERE Compania = :c "
                       "ORDER BY Codigo"),
        p);
    c->polizas.reserve(pol.rows.size());
    for (const auto &f : pol.rows) {
        c->numerosPoliza.anade(f.value(2).toString(), int(c->polizas.size()));
        c->polizas.push_back({f.value(0).toInt(), f.value(1).toString(), f.value(3).toString()});
    }
    c->numerosPoliza.ordena();
    const db::ResultSet rec =
        m_base.select(QStringLiteral("SELECT RecCia FROM Recibo WHERE Compania = :c"), p);
    for (const auto &f : rec.rows)
        c->numerosRecibo.anade(f.value(0).toString(), 0);
    c->numerosRecibo.ordena();
    return *c;
}

void TCadenixComprobarRegistro::AnotarIncidencia(int tipo, const QString &referencia,
                                                 const QString &mensaje, const QString &detalle,
                                                 const QStringList &registro)
{
    const QString registroTexto = registro.join(QStringLiteral("\r\n"));
    m_tmp.exec(
        QStringLiteral("INSERT INTO tblCadenixInforme (Tipo, Referencia, Mensaje, Detalle, "
                       "Registro) VALUES (?, ?, ?, ?, ?)"),
        {{QString(), tipo},
         {QString(), TextoAncho(referencia, 20)},
         {QString(),
          TextoAncho(m_ubicacion.isEmpty() ? mensaje : m_ubicacion + QStringLiteral(": ") + mensaje,
                     200)},
         {QString(), TextoAncho(detalle, 200)},
         {QString(), registroTexto.isEmpty() ? QVariant() : QVariant(registroTexto)}});
    ++m_incidencias;
}

bool TCadenixComprobarRegistro::ComprobarPolizaDuplicada(const QStringList &registro,
                                                         const QString &poliza,
                                                         const QString &compania)
{
    const QString numero = SinCerosIzquierda(poliza);
    // A number of only zeros names no policy.
    if (numero.isEmpty() || !cartera(compania).numerosPoliza.algunoTerminaEn(numero))
        return true;
    AnotarIncidencia(4, poliza,
                     QStringLiteral("Póliza nº ") + poliza + QStringLiteral(" compañía nº ") +
                         compania + QStringLiteral(" ya existe."),
                     QStringLiteral("La póliza no será importada para evitar duplicidad."),
                     registro);
    return false;
}

int TCadenixComprobarRegistro::BuscarPolizaRecibo(const QStringList &registro,
                                                  const QString &poliza, const QString &certificado,
                                                  const QString &recibo, const QString &compania)
{
    const QString numero = SinCerosIzquierda(poliza);
    const Cartera &c = cartera(compania);

    // The lowest code among the insurer's policies that end with the number (and carry the
    // certificate, or end with number/certificate).
    int encontrada = -1;
    auto considera = [&](int i) {
        if (encontrada < 0 || c.polizas[i].codigo < c.polizas[encontrada].codigo)
            encontrada = i;
    };
    if (!numero.isEmpty()) {
        if (certificado.isEmpty()) {
            for (int i : c.numerosPoliza.terminanEn(numero))
                considera(i);
        } else {
            for (int i : c.numerosPoliza.terminanEn(numero))
                if (c.polizas[i].certificado == certificado)
                    considera(i);
            for (int i : c.numerosPoliza.terminanEn(numero + QLatin1Char('/') + certificado))
                considera(i);
        }
    }

    if (encontrada < 0) {
        QString mensaje = QStringLiteral("Póliza nº ") + poliza;
        if (!certificado.isEmpty())
            mensaje += QStringLiteral(" colectivo nº ") + certificado;
        mensaje += QStringLiteral(" compañía nº ") + compania + QStringLiteral(" no encontrada.");
        AnotarIncidencia(
            5, recibo, mensaje,
            QStringLiteral("El recibo no será importado. Puede añadir la póliza o comprobar que "
                           "exista la misma verificando que el nº de póliza este introducido "
                           "correctamente o ignorar este error y el recibo no será importado."),
            registro);
        return 0;
    }

    int resultado = c.polizas[encontrada].codigo;
    QString mensaje, detalle;
    if (c.polizas[encontrada].sit == QLatin1String("A")) {
        mensaje = QStringLiteral("Póliza nº ") + poliza + QStringLiteral(" en compañía nº ") +
                  compania + QStringLiteral(" está Anulada.");
        detalle = QStringLiteral("El recibo será importado. Esto es sólo un aviso.");
    }
    // A number of only zeros, or none, is compared whole: it must not match every receipt.
    const QString numRecibo = SinCerosIzquierda(recibo);
    const bool existe = numRecibo.isEmpty() ? c.numerosRecibo.algunoIgual(recibo)
                                            : c.numerosRecibo.algunoTerminaEn(numRecibo);
    if (existe) {
        resultado = 0;
        mensaje = QStringLiteral("Recibo nº ") + recibo +
                  QStringLiteral(" ya existe en compañía nº ") + compania +
                  QStringLiteral(" y no será importado.") +
                  QStringLiteral(" Puede eliminar el recibo que ya existe o ignorar este error y "
                                 "el recibo no será importado para evitar una duplicidad.");
        detalle.clear();
    }
    if (!mensaje.isEmpty())
        AnotarIncidencia(5, recibo, mensaje, detalle, registro);
    return resultado;
}

bool TCadenixComprobarRegistro::ReciboRepetido(const QStringList &registro, const QString &recibo,
                                               const QString &registroEntero)
{
    const QString numero = SinCerosIzquierda(recibo.trimmed());
    const QString clave = numero.isEmpty() ? QStringLiteral("\n") + registroEntero : numero;
    const auto it = m_aceptados.constFind(clave);
    if (it == m_aceptados.constEnd()) {
        m_aceptados.insert(clave, m_ubicacion);
        return false;
    }
    QString mensaje =
        QStringLiteral("Recibo nº ") + recibo + QStringLiteral(" repetido en el fichero");
    if (!it->isEmpty())
        mensaje += QStringLiteral(" (ya leído en ") + it->toLower() + QLatin1Char(')');
    mensaje += QStringLiteral(" y no será importado de nuevo.");
    AnotarIncidencia(5, recibo, mensaje,
                     QStringLiteral("El recibo se importa una sola vez, con el primer registro "
                                    "del fichero."),
                     registro);
    return true;
}
