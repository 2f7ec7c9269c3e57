/*
 * Scrambles and unscrambles text by XOR with a key stream seeded from its length, and converts
 * settings values to and from their stored form. Both scramblers end in codifica and differ only
 * in the key they pass. The parameters sit in one shared variable: LeeParametrosCripta only reads
 * and checks them, and they take effect once EstableceParametrosCripta stores them, so that call
 * has to come before a value is decoded.
 */
#include "Cripta.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"

#include <cctype>

namespace {

TParametrosCripta g_parametros; // part of the configuration, replaced by LeeConfiguracion

// The generator is restarted from the length at every call, so scrambling and
// unscrambling run the same key stream.
QByteArray codifica(const QByteArray &in, quint32 clave)
{
    const TParametrosCripta &p = g_parametros;
    QByteArray out = in;
    // The length is the seed, so a value has to be unscrambled whole: a cut or padded one runs a
    // different stream.
    quint32 state = static_cast<quint32>(in.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        state = state * p.Multiplicador + p.Incremento;
        // The high half of the 64-bit product scales the state to 0..clave-1. With the default
        // parameters a lone "A" gives state 134775814, draw 603 and key byte 0x7B, so 0x41 becomes
        // 0x3A.
        const quint32 draw = static_cast<quint32>((quint64(state) * clave) >> 32);
        const auto key = static_cast<char>((draw | clave) & 0xFF);
        out[i] = static_cast<char>(out[i] ^ key);
    }
    return out;
}

quint32 leeParametro(const sys::IniFile &ini, const char *key, quint32 defaultValue, quint64 max)
{
    const QString text = ini.readString(QStringLiteral("Cripta"), QLatin1String(key));
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    // Parsed as decimal: "19233" is accepted, while "0x4B21" or "0" throws.
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v == 0 || v > max)
        throw db::Error(
            QStringLiteral("El valor '%1' de [Cripta] %2 del archivo de configuración no es "
                           "válido.")
                .arg(text, QLatin1String(key)));
    return static_cast<quint32>(v);
}

} // namespace

const TParametrosCripta &ParametrosCripta()
{
    return g_parametros;
}

void EstableceParametrosCripta(const TParametrosCripta &p)
{
    // Values stored under other parameters no longer decode after this.
    g_parametros = p;
}

TParametrosCripta LeeParametrosCripta(const sys::IniFile &ini)
{
    const TParametrosCripta d;
    TParametrosCripta p;
    p.ClaveTexto = leeParametro(ini, "ClaveTexto", d.ClaveTexto, 0xFFFF);
    p.ClaveClave = leeParametro(ini, "ClaveClave", d.ClaveClave, 0xFFFF);
    p.Multiplicador = leeParametro(ini, "Multiplicador", d.Multiplicador, 0xFFFFFFFFu);
    p.Incremento = leeParametro(ini, "Incremento", d.Incremento, 0xFFFFFFFFu);
    return p;
}

QByteArray CodificaTextoBytes(const QByteArray &bytes)
{
    return codifica(bytes, g_parametros.ClaveTexto);
}

QByteArray CodificaClaveBytes(const QByteArray &bytes)
{
    return codifica(bytes, g_parametros.ClaveClave);
}

QString CodificaTexto(const QString &text)
{
    return sys::fromCp1252(CodificaTextoBytes(sys::toCp1252(text)));
}

QString CodificaClave(const QString &text)
{
    return sys::fromCp1252(CodificaClaveBytes(sys::toCp1252(text)));
}

QString CodificaValor(const QString &plain)
{
    return QString::fromLatin1(CodificaTextoBytes(sys::toCp1252(plain)).toHex().toUpper());
}

QString DecodificaValor(const QString &stored)
{
    if (stored.isEmpty())
        return stored;
    const QByteArray latin = stored.toLatin1();
    // toLatin1 gives one byte per character, so i addresses the same character in both strings.
    // Odd length or one non-hexadecimal character selects the raw form.
    bool hex = stored.size() % 2 == 0;
    for (qsizetype i = 0; hex && i < stored.size(); ++i)
        hex = isxdigit(static_cast<unsigned char>(latin[i])) && stored[i].unicode() < 0x80;
    if (!hex)
        return CodificaTexto(stored);
    return sys::fromCp1252(CodificaTextoBytes(QByteArray::fromHex(latin)));
}

QString LeeValorCodificado(const sys::IniFile &ini, const QString &section, const QString &key)
{
    return DecodificaValor(ini.readString(section, key));
}

void EscribeValorCodificado(sys::IniFile &ini, const QString &section, const QString &key,
                            const QString &plain)
{
    ini.writeString(section, key, CodificaValor(plain));
}
