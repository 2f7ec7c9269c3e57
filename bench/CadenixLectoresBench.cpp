// Each receipt reader family's own work in its check pass: 50,000 records of its layout
// parsed into its work-table fields and the work rows written, beside a raw program that cuts
// the same pieces from the same records, converts them plainly and writes the same rows with
// a statement prepared once. Same run, printed as a ratio per family (the policy search that
// follows is every reader's, measured with the 1475-character file in bench_cadenix). Then the
// identification of a 5 MB file of one line beside one read of its bytes.

#include "ComunBench.h"
#include "import/CadenixLector.h"
#include "import/CadenixMaestro.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

using bench::Preparada;

// Lays each piece over a line of blanks at its 1-based position, so {98, "20250301"} fills columns
// 98 to 105 and what no piece covers stays blank. Pieces go in by ascending position, so where two
// overlap the later one wins. A piece running past `largo` would lengthen the record, so positions
// and widths must fit.
QString fija(int largo, const std::map<int, QString> &piezas)
{
    QString s(largo, QLatin1Char(' '));
    for (const auto &[pos, texto] : piezas)
        s.replace(pos - 1, texto.size(), texto);
    return s;
}

// Pads with zeros on the left to n digits: cifras(225, 10) gives "0000000225". It pads but does
// not cut: a number with more digits than n comes out longer and would run over the next piece.
QString cifras(int i, int n)
{
    return QStringLiteral("%1").arg(i, n, 10, QLatin1Char('0'));
}

// One reader to measure: `formato` is the key CreaLectorCadenix takes, `nombre` serves only for
// the printed line, and `registro` makes the record for a number that starts at 1.
struct Familia
{
    const char *formato;
    const char *nombre;
    std::function<QString(int)> registro; // record i as the reader is handed it
};

// The table is built at the first call and kept for the whole run, so the reference stays valid.
// Its order is the order of the printed lines. Records come in two shapes: fixed width, made by
// `fija`, or columns joined by a separator.
const std::vector<Familia> &familias()
{
    static const std::vector<Familia> f = {
        {"2", "Zurich",
         [](int i) {
             // Amounts are bare digits with no decimal mark. The i % 997 makes the first one vary
             // from record to record: for i = 1 it is 100001, padded to 17 digits.
             return fija(644, {{1, "04"},
                               {42, "R" + cifras(i, 11)},
                               {76, cifras(i, 14)},
                               {98, "20250301"},
                               {106, "20260301"},
                               {122, "2"},
                               {148, "A"},
                               {164, "BC"},
                               {189, cifras(100000 + i % 997, 17)},
                               {206, cifras(1000, 15)},
                               {221, cifras(12000, 15)},
                               {236, cifras(0, 15)},
                               {251, cifras(113000, 15)},
                               {271, cifras(15000, 15)},
                               {286, "01500"},
                               {291, cifras(2250, 15)}});
         }},
        {"8", "Aegón",
         [](int i) {
             // Here the amounts carry a decimal point and are right-aligned in 11 characters, so
             // they follow each other every 11 columns from 123, and the last ends at column 199,
             // the record's end.
             return fija(199, {{11, "R" + cifras(i, 11)},
                               {23, cifras(i, 12)},
                               {107, "20250301"},
                               {115, "20260301"},
                               {123, "     123.45"},
                               {134, "     100.00"},
                               {145, "       6.00"},
                               {156, "       0.50"},
                               {167, "       1.00"},
                               {178, "       3.00"},
                               {189, "      15.00"}});
         }},
        {"11", "Depsa Seguros",
         [](int i) {
             // The three six-digit dates take columns 65 to 82. The seven nine-digit amounts
             // follow from 83 and end at 145, the exact length of the record.
             return fija(145, {{1, "000123M"},
                               {8, cifras(i, 11)},
                               {19, "K"},
                               {20, cifras(i, 11)},
                               {31, "B"},
                               {65, "250101250301260301"},
                               {83, cifras(10000 + i % 997, 9) + cifras(600, 9) + cifras(0, 9) +
                                        cifras(10600, 9) + cifras(1500, 9) + cifras(1200, 9) +
                                        cifras(9100, 9)}});
         }},
        {"15", "Axa",
         [](int i) {
             return fija(725, {{17, cifras(i, 8)},
                               {34, cifras(10000, 10)},
                               {44, "1"},
                               {63, cifras(12000, 10)},
                               {111, "0"},
                               {260, cifras(2000, 10)},
                               {613, cifras(225, 10)},
                               {648, cifras(1500, 10)},
                               {658, "20250101"},
                               {666, cifras(i, 15)},
                               {681, "20260101"},
                               {697, "12.345-67Z"}});
         }},
        {"35", "Fiatc 2016",
         [](int i) {
             // The modulus holds the number at 37 to its seven digits, since `cifras` would not
             // cut a longer one and it would spill into the amount at 44.
             return fija(350, {{3, cifras(i, 15)},
                               {37, cifras(i % 10000000, 7)},
                               {44, cifras(10000, 15)},
                               {59, cifras(500, 15)},
                               {89, cifras(300, 15)},
                               {134, cifras(11000, 15)},
                               {149, cifras(1500, 15)},
                               {187, "2025010120260101"},
                               {203, "2C"}});
         }},
        {"3", "Allianz",
         [](int i) {
             // Columns count by their place, so adding or dropping one here shifts all those after
             // it. These first ones number 16.
             QStringList c;
             c << "10"
               << "200"
               << "3"
               << "AU" << cifras(i, 9) << "0"
               << "R" + cifras(i, 8) << "AUTOS"
               << "A"
               << "C"
               << "C"
               << "Ruiz"
               << "x"
               << "01/02/2025"
               << "01/03/2025"
               << "01/03/2026";
             // Three groups of eight columns, a label and seven amounts, starting at columns 17,
             // 25 and 33.
             for (int g = 0; g < 3; ++g) {
                 c << "S" + QString::number(g);
                 for (const char *v : {"5,00", "100,00", "0", "1,00", "0,50", "6,00", "0,75"})
                     c << QString::fromLatin1(v);
             }
             // Four closing columns bring the record to 44.
             c << "x"
               << "x"
               << "x"
               << "x";
             return c.join(QLatin1Char(';'));
         }},
        {"14", "Reale",
         [](int i) {
             // A single arg(i) fills both %1 marks, so policy and receipt share the number. The
             // closing semicolon leaves an empty fifteenth column when the line is split.
             return QStringLiteral("x;BA;12;P%1;R%1;ANA RUIZ;TRIMESTRAL;01.03.2025;01.06.2025;"
                                   "100,50;0;6,03;106,53;15;")
                 .arg(i);
         }},
        {"18", "Seguros Bilbao",
         [](int i) {
             return fija(331, {{3, cifras(i, 15)},
                               {24, "R" + cifras(i, 19)},
                               {44, cifras(10000 + i % 997, 14)},
                               {89, cifras(600, 14)},
                               {105, cifras(50, 14)},
                               {134, cifras(10650, 14)},
                               {164, cifras(1500, 14)},
                               {187, "2025030120250601"},
                               {203, "1C"}});
         }},
        {"22", "Lagun Aro",
         [](int i) {
             std::map<int, QString> p = {
                 {84, cifras(i, 12)},          {96, "000001"},       {102, "CA"},
                 {104, "R" + cifras(i, 11)},   {138, "Domiciliado"}, {158, "Semestral"},
                 {188, "01/03/202501/09/2025"}};
             // Eight amounts of 16 digits, one every 16 columns from 288 to 415. Each differs by
             // its position: for i = 1 the first is 1000 + 288 + 1 = 1289.
             for (int pos = 288; pos <= 400; pos += 16)
                 p[pos] = cifras(1000 + pos + i % 997, 16);
             return fija(491, p);
         }},
        {"25", "Chartis",
         [](int i) {
             return QStringLiteral("P%1;R%1;01/03/2025;01/09/2025;ANA RUIZ;PRODUCCION;ORDINARIO;"
                                   "100,50;121,00;0,50;0,25;6,00;1,25;15,75")
                 .arg(i);
         }},
        {"28", "Aviva 2012 B",
         [](int i) {
             return fija(306, {{9, cifras(i, 8)},
                               {18, cifras(i, 8)},
                               {27, "2025030120260301"},
                               {47, "V"},
                               {92, cifras(10000 + i % 997, 9) + cifras(500, 9) + cifras(0, 9) +
                                        cifras(300, 9) + cifras(1200, 9) + cifras(0, 9) +
                                        cifras(11000, 9) + cifras(1500, 9)}});
         }},
        {"1", "Liberty",
         [](int i) {
             // The pieces from 33 to 148 touch each other: two dates around a letter, four amounts
             // of 11 digits and 55 zeros, the room of five more. The last piece ends at 233, the
             // record's length.
             return fija(233, {{1, cifras(i, 10)},
                               {11, cifras(i, 12)},
                               {23, cifras(0, 10)},
                               {33, "20250301C20260301"},
                               {50, cifras(10000 + i % 997, 11) + cifras(10600, 11) +
                                        cifras(1500, 11) + cifras(600, 11) + QString(55, '0')},
                               {149, "ANA RUIZ"},
                               {209, "12345678Z1010000012000034"}});
         }},
        {"31", "Liberty 2013",
         [](int i) {
             return QStringLiteral("x;x;7;AUT;P%1;R%1;NB;DOMICILIAD;20250301;4;x;100,50;6,00;0;"
                                   "106,50;15,00;2,25")
                 .arg(i);
         }},
        {"32", "Nacional Suiza",
         [](int i) {
             // The only family joined by character 0x1f instead of a semicolon; `crudo` picks its
             // separator by looking for that character in the record.
             return QStringList{QStringLiteral("P%1").arg(i),
                                QStringLiteral("R%1").arg(i),
                                "01/03/2025",
                                "01/03/2026",
                                "100,50",
                                "106,50",
                                "15,00"}
                 .join(QChar(0x1f));
         }},
        {"33", "Mutua General",
         [](int i) {
             return QStringLiteral("12;P%1;01-03-2025;01-03-2026;R%1;ANA RUIZ;1.106,50;1.000,50;"
                                   "150,00")
                 .arg(i);
         }},
        {"36", "Mutua Levante",
         [](int i) {
             // The x columns only hold places, so that each value falls where it should: SEMESTRAL
             // lands in column 24.
             return QStringLiteral("x;P%1;106,50;100,50;x;13,00;01/09/2025;01/03/2025;R%1;x;S;"
                                   "15,00;2,25;x;x;x;x;x;x;x;x;x;x;SEMESTRAL")
                 .arg(i);
         }},
        {"37", "Mutua Propietarios",
         [](int i) {
             return fija(789, {{41, cifras(i, 9)},
                               {50, cifras(i, 11)},
                               {63, " 4"},
                               {150, "01/03/2025"},
                               {169, "01/06/2025"},
                               {209, "     100,50"},
                               {222, "       6,00"},
                               {235, "      15,00"},
                               {248, "       2,25"},
                               {292, "P"},
                               {789, "S"}});
         }},
    };
    return f;
}

// The reader's parse and work rows, as its check pass makes them.
double cadenix(TCadenixLectorRecibos &l, db::Database &tmp, const QStringList &registros)
{
    QElapsedTimer t;
    // The clock starts before the table is made, so that cost is part of this side's time.
    t.start();
    l.CrearTablaRecibos();
    // The column list and the row built in the loop must keep the same order: the policy code
    // first, then the layout's fields as Definicion lists them.
    QStringList columnas{QStringLiteral("IDPoliza")};
    for (const TCampoCadenix &c : l.Definicion().campos)
        columnas << c.nombre;
    db::BulkWriter w(tmp, kTablaCadenixRecibo, columnas);
    QVariantList fila;
    for (const QString &r : registros) {
        const TRegistroCadenix v = l.LeerRecibo(r);
        fila.clear();
        // The policy is not searched here, so its code goes in as 0.
        fila << 0;
        for (const QVariant &x : v.valores)
            fila << x;
        w.add(fila);
    }
    // Called before the clock is read, so the cost of finishing the writer counts too.
    w.finish();
    return double(t.nsecsElapsed()) / 1e6;
}

// The same pieces cut by hand and converted plainly, the same rows written.
double crudo(const TCadenixLectorRecibos &l, db::Database &tmp, const QStringList &registros,
             const db::ResultSet &filas)
{
    const std::vector<TCampoCadenix> &campos = l.Definicion().campos;
    // A layout with `divide` set has its records split into columns; the others are cut by
    // position and length.
    const bool columnas = bool(l.Definicion().divide);
    RecreaTablaCadenix(tmp, l.TablaRecibos());
    QElapsedTimer t;
    t.start();
    bench::Insercion ins(tmp, kTablaCadenixRecibo, filas);
    QSqlDatabase c = tmp.connection();
    // The inserts share explicit transactions instead of committing row by row.
    c.transaction();
    // Gathers the converted values, so that the conversions have a use.
    double suma = 0;
    for (int i = 0; i < registros.size(); ++i) {
        const QString &r = registros.at(i);
        const QChar separador = r.contains(QChar(0x1f)) ? QChar(0x1f) : QChar(QLatin1Char(';'));
        const QStringList items = columnas ? r.split(separador) : QStringList();
        for (const TCampoCadenix &f : campos) {
            if (f.conversion == TConversionCadenix::Calculado)
                continue;
            // Layout positions and columns count from 1, hence the - 1: position 98 with length 8
            // is r.mid(97, 8). A column or position beyond the record gives an empty piece, not an
            // error.
            const QString pieza =
                (columnas ? items.value(f.columna - 1) : r.mid(f.posicion - 1, f.longitud))
                    .trimmed();
            if (f.tipo == db::FieldType::Currency || f.tipo == db::FieldType::Integer)
                suma += QString(pieza).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            else if (f.tipo == db::FieldType::Date)
                suma += QDate::fromString(pieza, pieza.contains(QLatin1Char('/'))
                                                     ? QStringLiteral("dd/MM/yyyy")
                                                     : QStringLiteral("yyyyMMdd"))
                            .day();
        }
        // What is written is the reader's own row, not the values converted above, so both sides
        // store the same data. Row i must belong to record i, which the caller ensures by ordering
        // and counting the rows.
        ins.fila(tmp, filas.rows[i]);
        // Commits after records 5,000, 10,000 and so on, opening the next transaction at once. The
        // commit after the loop closes the last one, which is empty when the count is a multiple
        // of 5,000.
        if (i % 5000 == 4999) {
            c.commit();
            c.transaction();
        }
    }
    c.commit();
    // The output depends on the sum, so the compiler cannot drop the conversions as unused work.
    if (suma < 0)
        std::printf(" ");
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which is when Qt chooses its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = bench::filas(50000);
    // Declared before the database so that it is destroyed after it: the folder is removed once
    // `tmp` is gone.
    QTemporaryDir dir;
    db::Database tmp(QStringLiteral("DBTMP"));
    tmp.open(db::Location::scratch(dir.path()));
    // The work tables live in the private database, at the durability the program gives it.
    tmp.ensureSchema(db::Scope::Private);
    std::printf("Durability: %s\n", qPrintable(bench::durabilidad(tmp)));
    for (const Familia &f : familias()) {
        auto lector = CreaLectorCadenix(QString::fromLatin1(f.formato));
        // Gives null both when there is no reader and when it is not a receipt reader. `lector`
        // keeps ownership; `l` is valid for this turn of the loop only.
        auto *l = dynamic_cast<TCadenixLectorRecibos *>(lector.get());
        if (!l)
            bench::falla("Lector no disponible.");
        l->Entorno.tmp = &tmp;
        QStringList registros;
        // The records are made before either side's clock starts, so building them is in neither
        // time.
        for (int i = 1; i <= n; ++i)
            registros << f.registro(i);
        bench::Pico pico;
        const double ms = cadenix(*l, tmp, registros);
        const double picoMotor = pico.mb();
        // Read back before `crudo` runs, since that makes the table again. The order by row id
        // gives the rows as they were inserted, matching the records one to one.
        const db::ResultSet filas =
            tmp.select(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                           .arg(kTablaCadenixRecibo, QString::fromLatin1(db::kRowIdColumn)));
        // Also guards `crudo`, which indexes these rows by record number.
        if (filas.rows.size() != n)
            bench::falla("Faltan filas.");
        const double crudoMs = crudo(*l, tmp, registros, filas);
        std::printf("%-14s %d records: raw %.0f ms, Cadenix %.0f ms, ratio %.2fx, Cadenix peak "
                    "memory %.0f MB\n",
                    f.nombre, n, crudoMs, ms, ms / crudoMs, picoMotor);
        std::fflush(stdout);
    }

    // Identifying a large file that is no insurer's, beside reading its bytes once: the
    // detectors read only the lines they test.
    const QString grande = dir.filePath(QStringLiteral("grande.txt"));
    {
        // The block closes the file, so its bytes are all written before anything reads it.
        QFile f(grande);
        if (!f.open(QIODevice::WriteOnly))
            bench::falla("No se puede escribir el fichero.");
        // 5,242,880 semicolons without a line break: a reader that takes whole lines would load
        // the entire file.
        f.write(QByteArray(5 * 1024 * 1024, ';'));
    }
    TCadenixMaestro maestro(tmp, tmp, nullptr);
    const double identifica = bench::mejorMs(3, [&] {
        // A recognised file would stop the search early, and the time would not be that of trying
        // the detectors in vain.
        if (maestro.DetectaFormato(grande))
            bench::falla("Fichero reconocido.");
    });
    const double lee = bench::mejorMs(3, [&] {
        QFile f(grande);
        if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
            bench::falla("No se puede leer el fichero.");
    });
    std::printf("identification of a 5 MB line: raw read %.1f ms, Cadenix %.1f ms, ratio %.2fx\n",
                lee, identifica, identifica / lee);
    return 0;
}
