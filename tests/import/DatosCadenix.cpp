/*
 * Builds what the import tests feed on: fixed-width and delimited lines, a dBase table, and the
 * stored records an import looks up. The record builders lay default texts at 1-based positions
 * over a blank line, so a test names only what it changes, and FicheroCadenix writes such lines to
 * disk. CadenixFixture::SetUp has to run before poliza(), which uses the product and the
 * DatosRecibos made there.
 */
#include "DatosCadenix.h"

#include "core/Configuracion.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace test {

QString FicheroCadenix(const QString &ruta, const QStringList &lineas)
{
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &l : lineas)
        f.write(sys::toCp1252(l) + "\r\n");
    return ruta;
}

QString ErrorDe(const std::function<void()> &f)
{
    // Only exceptions derived from std::exception become text; anything else thrown goes on to the
    // caller.
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("sin error");
}

QString LineaFija(int longitud, const std::map<int, QString> &piezas)
{
    QString s(longitud, QLatin1Char(' '));
    // The map goes by rising position, so where two texts overlap the later position wins. Each
    // text replaces as many characters as it has, which keeps the length unless it runs past the
    // end.
    for (const auto &[pos, texto] : piezas)
        s.replace(pos - 1, texto.size(), texto);
    return s;
}

QString LineaColumnas(int n, const std::map<int, QString> &dadas, QChar separador)
{
    QStringList l;
    // With n = 3 and column 2 given as "A" the line is x1;A;x3: an item not given shows its own
    // column.
    for (int i = 1; i <= n; ++i)
        l << (dadas.count(i) ? dadas.at(i) : QStringLiteral("x%1").arg(i));
    return l.join(separador);
}

QString TablaAvivaDbf(const QString &ruta, bool sinPt)
{
    // Without PT the column is named PX instead of being dropped, so the rows still fit with their
    // 25 values. The deleted row is only marked: its record stays in the file.
    const QString script = QStringLiteral(R"(
import dbf, datetime, sys
campos = 'NCli C(8); NPOL C(9); NRec C(9); Pri D; Fin D; RA C(4); PV C(1); Sit C(2); FSit D; OG C(3); OA C(4); GA C(1); DCob C(30); PN N(10,2); BON N(10,2); OM N(10,2); CON N(10,2); Imp N(10,2); RE N(10,2); %1 N(10,2); Comi N(10,2); PRE N(10,2); DESC C(10); COMENTA C(10); ACT L'
t = dbf.Table(sys.argv[1], campos, codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('C1', '12345', 'R1', datetime.date(2025, 3, 1), datetime.date(2026, 3, 1), 'AU', 'N', 'PE', None, '001', '0002', '3', 'Calle Ñandú', 100.5, 2, 0, 0.5, 6, 1, 110, 15, 1, 'd', 'c', True))
t.append(('C2', '999', 'R2', datetime.date(2025, 3, 1), datetime.date(2026, 3, 1), 'AU', 'N', 'PE', None, '1', '2', '3', '', 1, 0, 0, 0, 0, 0, 1, 0, 0, 'd', 'c', False))
t.append(('C3', '777', 'R3', datetime.date(2025, 4, 1), None, 'AU', 'N', 'PE', None, '', '', '', '', 1, 0, 0, 0, 0, 0, 1, 0, 0, 'd', 'c', None))
dbf.delete(t[1])
t.close()
)")
                               .arg(sinPt ? "PX" : "PT");
    QProcess p;
    // The path reaches the script as sys.argv[1]; no shell comes between, so it needs no quoting.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"), script, ruta});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return ruta;
}

QString Linea1475::texto() const
{
    QString s(1475, QLatin1Char(' '));
    // A short text leaves blanks after it: recibo "R1" fills positions 19 and 20, and 21 to 28
    // stay blank.
    auto pon = [&](int pos, const QString &t) { s.replace(pos - 1, t.size(), t); };
    pon(1, cia);
    pon(2, ramo);
    pon(4, poliza);
    pon(13, aplicacion);
    pon(19, recibo);
    pon(29, efecto);
    pon(37, cargo);
    pon(45, vto);
    pon(56, agente);
    pon(64, cobrador);
    const int com[] = {69, 134, 199, 264, 329}, ret[] = {99, 164, 229, 294, 359};
    for (int i = 0; i < 5; ++i) {
        pon(com[i], comisiones[i]);
        pon(ret[i], retenciones[i]);
    }
    pon(391, extorno);
    pon(1187, priNet);
    pon(1202, impuesto);
    pon(1217, recargo);
    pon(1232, consorcio);
    pon(1247, total);
    return s;
}

void CadenixFixture::SetUp()
{
    ContabilidadFixture::SetUp();
    // A skip or failure in the base ends only the base's SetUp, so it has to be looked at here
    // before going on.
    if (IsSkipped() || HasFatalFailure())
        return;
    CodigoMediador = 1;
    d = std::make_unique<DatosRecibos>();
    d->subagente({.codigo = 1, .nombre = "Oficina"});
    Compania(kCia, "Generali Prueba");
    d->subagente({.codigo = kSub, .nombre = "Luis Pérez", .comision = "N"});
    ramo = d->producto({.compania = kCia, .pnt = "P"});
    sys::IniFile(ini()).writeString("Cadenix", "23", QString::number(kCia));
}

int CadenixFixture::poliza(const char *numero)
{
    return d->poliza({.poliza = numero,
                      .compania = kCia,
                      .ramo = ramo,
                      .tomador = d->cliente(),
                      .subAgente = kSub,
                      .fecAlta = {2025, 1, 1},
                      .prima = eur(100)});
}

QString LineaGroupama(const QString &poliza, const QString &recibo, const QString &efecto,
                      const std::map<int, QString> &mas)
{
    std::map<int, QString> p = {{1, "PU01"},
                                {15, "A"},
                                {16, "000123"},
                                {22, "000123"},
                                {28, "HOGAR"},
                                {58, "30"},
                                {60, "01"},
                                {62, poliza},
                                {74, recibo},
                                {86, "20250101"},
                                {94, efecto},
                                {102, "20260101"},
                                {110, "A"},
                                {111, "00000"},
                                {116, "000000000000"},
                                {128, "11111111H"},
                                {140, "RUIZ PEREZ, ANA"},
                                {180, "C/ MAYOR 5"},
                                {220, "MADRID"},
                                {260, "28001"},
                                {277, "VIVIENDA"}};
    for (const auto &[k, v] : mas)
        p[k] = v;
    QString l = LineaFija(526, p);
    // Each group 10.00 net, 1.00 surcharge, 0.50 Consorcio, 2.00 tax; bonus 1.50.
    const char *grupo[] = {"0000001000", "0000000100", "0000000050", "0000000200", "0000001350"};
    // Fifteen amounts of 10 characters fill positions 317 to 466, and the six below go on to 526,
    // the end of the line. 10.00 + 1.00 + 0.50 + 2.00 gives the 13.50 of the fifth amount, and
    // three groups give the 40.50 below.
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 5; ++i)
            l.replace(316 + 50 * g + 10 * i, 10, QString::fromLatin1(grupo[i]));
    const char *resto[] = {"0000000150", "0000004050", "0000003000",
                           "0000000030", "0000000400", "0000000060"};
    for (int i = 0; i < 6; ++i)
        l.replace(466 + 10 * i, 10, QString::fromLatin1(resto[i]));
    // Goes over the default 000123 at positions 22 to 27. It must be 6 characters long, or all
    // that follows would shift.
    if (mas.count(-1)) // the collecting agent
        l.replace(21, 6, mas.at(-1));
    return l;
}

} // namespace test
