#pragma once
// Self-inverse scrambling of stored credentials: CodificaTexto for values of the settings
// file, CodificaClave for the passwords of old user records. It hides values from a casual
// look; it is not encryption.

#include <QByteArray>
#include <QString>

namespace sys {
class IniFile;
}

// The parameters of both scramblers. They belong to the stored data (every stored value
// depends on them), so they are settings: section [Cripta] of the data directory's
// Tramonta.ini, keys ClaveTexto, ClaveClave (16-bit, 1..65535, different), Multiplicador
// and Incremento (the 32-bit generator, odd increment and multiplier = 1 mod 4 for a full
// period). Missing keys take the values below; LeeConfiguracion reads them.
struct TParametrosCripta
{
    quint32 ClaveTexto = 0x4B21;
    quint32 ClaveClave = 0x3A14;
    quint32 Multiplicador = 134775813u;
    quint32 Incremento = 1u;
};

const TParametrosCripta &ParametrosCripta();
void EstableceParametrosCripta(const TParametrosCripta &p);
// Reads [Cripta] of the settings file; a value out of range throws db::Error.
TParametrosCripta LeeParametrosCripta(const sys::IniFile &ini);

// Both take and give Windows-1252 text of the same length; applied twice they give the
// text back. A character outside the code page becomes '?' first.
QString CodificaTexto(const QString &text);
QString CodificaClave(const QString &text);
// The same on the single-byte form.
QByteArray CodificaTextoBytes(const QByteArray &bytes);
QByteArray CodificaClaveBytes(const QByteArray &bytes);

// Scrambled settings values as the file holds them. A scrambled byte can be 0, a line
// break, a leading blank or a quote, none of which survives a settings line, so the file
// holds the scrambled bytes as upper-case hexadecimal ("4F1A..."); an empty value stays
// empty. A stored value that is not such hexadecimal is taken as the scrambled text itself.
QString CodificaValor(const QString &plain);    // plain -> stored form
QString DecodificaValor(const QString &stored); // stored form -> plain
QString LeeValorCodificado(const sys::IniFile &ini, const QString &section, const QString &key);
void EscribeValorCodificado(sys::IniFile &ini, const QString &section, const QString &key,
                            const QString &plain);
