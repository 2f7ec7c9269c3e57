// The bank files of a remittance: the Norma 19 and SEPA records field by field, their
// counts and totals, the file byte for byte against a kept copy, an independent reading by
// the published layouts (tests/fixtures/remesas/comprueba_remesa.py with python-stdnum),
// the sequence types across two runs, and the refusals that leave the remittance as it was.

#include "receipts/FicheroRemesa.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "receipts/Norma19.h"
#include "receipts/Remesa.h"
#include "receipts/Sepa.h"
#include "support/DatosRemesas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The macro supplies the source directory as a string literal and the compiler joins the two. The
// path ends in a slash, so fixture names are appended directly.
const QString kFixtures = QStringLiteral(TRAMONTA_SOURCE_DIR "/tests/fixtures/remesas/");

// What the bank's reading of a file says: "OK" or the faults; empty when python-stdnum is
// not installed.
QString LecturaIndependiente(const QString &tipo, const QString &ruta)
{
    // An empty result means that no reading was made. Callers must test isEmpty() before comparing
    // with "OK", otherwise a machine without the module would fail the tests.
    if (!QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/stdnum/eu/at_02.py")))
        return {};
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {kFixtures + QStringLiteral("comprueba_remesa.py"), tipo, ruta});
    p.waitForFinished(30000);
    // Standard error is joined to the output so that a Python traceback appears in the text and
    // fails the comparison with "OK". Trimming removes the newline that print adds.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// A file that can't be opened gives an empty array. Split on newlines, that is a single piece, so
// the record count asserted by the callers fails before any record is indexed.
QByteArray Lee(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FicheroRemesaTest : public test::RemesaFixture
{
protected:
    void SetUp() override
    {
        test::RemesaFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        // The town refers to its province by the code 928. DosRecibos later gives both codes to
        // its first client, which is where the "Madrid (Madrid)" of the Norma 19 file comes from.
        d->inserta(QStringLiteral("Provinci"),
                   {{"Codigo", 928}, {"Provincia", QStringLiteral("Madrid")}});
        d->inserta(QStringLiteral("Poblacio"), {{"Codigo", 9001},
                                                {"Provincia", 928},
                                                {"Postal", QStringLiteral("28001")},
                                                {"Poblacion", QStringLiteral("Madrid")}});
    }
    // Each call gives a new writer with a fixed clock. The SEPA header carries the date and the
    // time down to the millisecond, so with the real clock the file could not match the kept copy.
    // Tests that need another firm name or NIF change the returned object before generating.
    TFicheroRemesa fichero()
    {
        TFicheroRemesa f(app().Base(), &cnt());
        f.hoy = QDate(2025, 3, 8);
        f.hora = QTime(9, 30, 15, 250);
        return f;
    }
    // Two clients: one with a long name, town and province, one without a town.
    QList<int> DosRecibos(int tipo)
    {
        // The amounts, 1234.50 and 50.50, add up to 1285.00, the 128500 cents expected in the
        // totals. The accents and the length of the name exercise both the conversion and the cut
        // at 40 characters.
        const int r1 = ReciboBanco(
            {.total = Euros(1234.5),
             .tipo = tipo,
             .cliente = QStringLiteral("Fernández de la Torre y Castellanos, María Asunción"),
             .titular = QStringLiteral("María Asunción Fernández")});
        // The client is reached through the receipt's Tomador, since ReciboBanco returns only the
        // receipt code.
        app().Base().exec(
            QStringLiteral("UPDATE Cliente SET Poblacion = 9001, Provincia = 928 WHERE Codigo = "
                           "(SELECT Tomador FROM Recibo WHERE Codigo = :c)"),
            {{QStringLiteral(":c"), r1}});
        // The bonus of 10 makes the BONIF part appear in the first debit. The second receipt
        // doesn't get one, so its record must leave that part out.
        app().Base().exec(
            QStringLiteral("UPDATE Recibo SET Bonifica = 10, Impuesto = 7.25, Consorcio = 1.1, "
                           "RecExt = 0.5 WHERE Codigo = :c"),
            {{QStringLiteral(":c"), r1}});
        // The account is stored with blanks on purpose: both formats must write it without them.
        const int r2 = ReciboBanco({.total = Euros(50.5),
                                    .tipo = tipo,
                                    .cuenta = QStringLiteral("ES79 2100 0813 6101 2345 6789"),
                                    .cliente = QStringLiteral("Ruiz Sanz, Pedro"),
                                    .titular = QStringLiteral("Pedro Ruiz"),
                                    .matRef = QString()});
        // The order matters: receipts are included in this order and the tests expect the debits
        // in the file to follow it.
        return {r1, r2};
    }
    // Latin-1 turns each byte into one character, so column positions still hold after the
    // conversion. Ñ and ñ have the same codes there as in Windows-1252.
    QString texto(const QByteArray &b) { return QString::fromLatin1(b); }

    QTemporaryDir dir;
};

TEST_P(FicheroRemesaTest, Norma19FieldByFieldAndByteForByte)
{
    const int rb = Remesa(kNorma19);
    // Incluye answers with an error text, and an empty one means that the receipt was accepted.
    for (int r : DosRecibos(kNorma19))
        ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, r), QString());
    const QString ruta = dir.filePath(TFicheroRemesa::NombreNorma19(rb));
    EXPECT_EQ(TFicheroRemesa::NombreNorma19(42), QStringLiteral("Rb000042"));
    TFicheroRemesa f = fichero();
    const ResultadoFicheroRemesa r = f.GeneraNorma19(rb, ruta);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.excluidos.isEmpty());
    EXPECT_EQ(r.adeudos, 2);
    // 1234.50 + 50.50 = 1285.00. The total is kept in whole cents, so it can be compared exactly.
    EXPECT_EQ(r.centimos, 128500);
    // Generating the file also moves the remittance from P to E, which is what blocks the second
    // run at the end of this test.
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Sit").toString(), QStringLiteral("E"));

    const QByteArray bytes = Lee(ruta);
    const QList<QByteArray> l = bytes.split('\n');
    // Two headers, five records for each of the two debits and two totals make 14 records. An
    // assertion is used because the checks below index into the list.
    ASSERT_EQ(l.size(), 4 + 5 * 2 + 1); // the last piece is empty after the final CRLF
    for (int i = 0; i < l.size() - 1; ++i) {
        ASSERT_TRUE(l[i].endsWith('\r'));
        // A record has 162 characters; the carriage return left by splitting on the newline makes
        // 163.
        EXPECT_EQ(l[i].size(), 163) << i;
    }
    // Positions count from 1, as in the published layouts, while mid() counts from 0.
    auto campo = [&](int linea, int pos, int len) { return texto(l[linea].mid(pos - 1, len)); };
    // The record code 5180 is followed by the NIF B12345674 and the suffix 000.
    EXPECT_EQ(campo(0, 1, 16), QStringLiteral("5180B12345674000"));
    // Dates are written as ddMMyy, here 5 March 2025. This isn't the writer's fixed day, 8 March,
    // so the field doesn't follow the clock; the charge date in the next record is 10 March.
    EXPECT_EQ(campo(0, 17, 6), QStringLiteral("050325"));
    EXPECT_EQ(campo(0, 89, 8), QStringLiteral("21000418"));
    EXPECT_EQ(campo(1, 1, 4), QStringLiteral("5380"));
    EXPECT_EQ(campo(1, 23, 6), QStringLiteral("100325"));
    EXPECT_EQ(campo(1, 69, 20), QStringLiteral("21000418450200051332"));
    EXPECT_EQ(campo(1, 97, 2), QStringLiteral("01"));
    // First debit: the 20-digit account of the IBAN, 1234.50 as cents, the cut name.
    EXPECT_EQ(campo(2, 1, 4), QStringLiteral("5680"));
    // The accent is dropped before the cut: the 40 characters end inside "Maria", after "Mar".
    EXPECT_EQ(campo(2, 29, 40), QStringLiteral("Fernandez de la Torre y Castellanos, Mar"));
    EXPECT_EQ(campo(2, 69, 20), QStringLiteral("21000418450200051332"));
    EXPECT_EQ(campo(2, 89, 10), QStringLiteral("0000123450"));
    // Ñ takes a single byte in the file, so it doesn't shift the columns that follow.
    EXPECT_EQ(campo(2, 115, 48).trimmed(), QString::fromUtf8("COMPAÑIA: Aseguradora Norte"));
    EXPECT_TRUE(campo(4, 69, 40).startsWith(QStringLiteral("PRIMA: ")));
    EXPECT_TRUE(campo(4, 69, 40).contains(QStringLiteral("  BONIF: ")));
    EXPECT_EQ(campo(6, 109, 35).trimmed(), QStringLiteral("Madrid (Madrid)"));
    // Second debit: no bonus, no town.
    EXPECT_EQ(campo(7, 69, 20), QStringLiteral("21000813610123456789"));
    EXPECT_EQ(campo(7, 89, 10), QStringLiteral("0000005050"));
    EXPECT_FALSE(campo(9, 69, 40).contains(QStringLiteral("BONIF")));
    EXPECT_EQ(campo(9, 29, 40).trimmed(), QStringLiteral("Turismo"));
    // With no town or province the brackets are still written around nothing.
    EXPECT_EQ(campo(11, 109, 35).trimmed(), QStringLiteral("()"));
    // Totals.
    EXPECT_EQ(campo(12, 1, 4), QStringLiteral("5880"));
    EXPECT_EQ(campo(12, 89, 10), QStringLiteral("0000128500"));
    // Two ten-digit counts: 2 debits and 12 records. The 12 are the 5380 header, the ten debit
    // records and this total itself.
    EXPECT_EQ(campo(12, 105, 20), QStringLiteral("00000000020000000012"));
    EXPECT_EQ(campo(13, 69, 4), QStringLiteral("0001"));
    // The last record counts the whole file, itself included: the 12 above plus the 5180 header
    // and this one make 14.
    EXPECT_EQ(campo(13, 105, 20), QStringLiteral("00000000020000000014"));

    const QString guardado = kFixtures + QStringLiteral("norma19.txt");
    // With the variable set, the kept copy is replaced by the file just generated, so the
    // comparison below holds by construction. The old copy must be removed first because
    // QFile::copy does not overwrite.
    if (qEnvironmentVariableIsSet("TRAMONTA_REESCRIBE_FIXTURES")) {
        QFile::remove(guardado);
        QFile::copy(ruta, guardado);
    }
    EXPECT_EQ(bytes, Lee(guardado));
    const QString lectura = LecturaIndependiente(QStringLiteral("norma19"), ruta);
    if (!lectura.isEmpty())
        EXPECT_EQ(lectura, QStringLiteral("OK"));

    // Sent: a second run is refused.
    EXPECT_EQ(fichero().GeneraNorma19(rb, ruta).error,
              QStringLiteral("Remesa enviada al cobro. Imposible continuar."));
}

TEST_P(FicheroRemesaTest, SepaFieldByFieldAndByteForByte)
{
    // The file names contain the remittance code, so the three remittances must receive the codes
    // 1, 2 and 3 in this order. Creating another one earlier in this test would change the names
    // and also the identifier inside the kept copy.
    for (const auto &[tipo, prefijo, nombre] :
         {std::tuple{kSepaCore, "0119143001", "RBC000001.txt"},
          std::tuple{kSepaCore1, "0119154001", "RB1000002.txt"},
          std::tuple{kSepaB2B, "0119445001", "RBB000003.txt"}}) {
        SCOPED_TRACE(prefijo);
        const int rb = Remesa(tipo);
        EXPECT_EQ(TFicheroRemesa::NombreSepa(tipo, rb), QString::fromLatin1(nombre));
        // Each scheme gets receipts of its own, so the first debit is expected as FRST in all
        // three files.
        for (int r : DosRecibos(tipo))
            ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, r), QString());
        const QString ruta = dir.filePath(QString::fromLatin1(nombre));
        const ResultadoFicheroRemesa r = fichero().GeneraSepa(rb, ruta);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const QByteArray bytes = Lee(ruta);
        const QList<QByteArray> l = bytes.split('\n');
        // Two headers, two debits and three totals, plus the empty piece after the last line end.
        // Here a debit takes a single record.
        ASSERT_EQ(l.size(), 2 + 5 + 1);
        for (int i = 0; i < l.size() - 1; ++i)
            EXPECT_EQ(l[i].size(), 601) << i;
        auto campo = [&](int linea, int pos, int len) { return texto(l[linea].mid(pos - 1, len)); };
        EXPECT_EQ(campo(0, 1, 10), QString::fromLatin1(prefijo));
        // The check digits come from the NIF followed by ES00, with letters turned into numbers
        // (B=11, E=14, S=28): 1112345674142800 leaves 87 when divided by 97, and 98 - 87 = 11. The
        // suffix 000 takes no part in it.
        EXPECT_EQ(campo(0, 11, 35).trimmed(), QStringLiteral("ES11000B12345674"));
        EXPECT_EQ(campo(0, 116, 8), QStringLiteral("20250308"));
        // The identifier is built from the fixed clock, 09:30:15.250 becoming 093015250, and ends
        // in the remittance code.
        EXPECT_EQ(campo(0, 124, 35).trimmed(),
                  QStringLiteral("PRE") + QStringLiteral("20250308") + QStringLiteral("00") +
                      QStringLiteral("093015250") + QStringLiteral("00000000") +
                      QString::number(rb));
        EXPECT_EQ(campo(0, 159, 8), QStringLiteral("21000418"));
        EXPECT_EQ(campo(1, 1, 2), QStringLiteral("02"));
        EXPECT_EQ(campo(1, 46, 8), QStringLiteral("20250310"));
        EXPECT_EQ(campo(1, 266, 34).trimmed(), QStringLiteral("ES9121000418450200051332"));
        // The debit's reference is the receipt code, read back here from the remittance's detail
        // rows.
        EXPECT_EQ(campo(2, 11, 35).trimmed(),
                  QString::number(Campo("RecBanD", "RecBan", rb, "Recibo").toInt()));
        EXPECT_EQ(campo(2, 81, 4), QStringLiteral("FRST"));
        EXPECT_EQ(campo(2, 89, 11), QStringLiteral("00000123450"));
        EXPECT_EQ(campo(2, 100, 8), QStringLiteral("20240101"));
        EXPECT_EQ(campo(2, 403, 1), QStringLiteral("A"));
        EXPECT_EQ(campo(2, 404, 34).trimmed(), QStringLiteral("ES9121000418450200051332"));
        EXPECT_TRUE(campo(2, 442, 140).startsWith(QStringLiteral("Poliza: POL-")));
        EXPECT_TRUE(campo(2, 442, 140).trimmed().endsWith(QStringLiteral("1234ABC Turismo")));
        EXPECT_EQ(campo(3, 404, 34).trimmed(),
                  QStringLiteral("ES7921000813610123456789")); // blanks taken out
        EXPECT_EQ(campo(4, 1, 2), QStringLiteral("04"));
        // The field joins three numbers: 17 digits of cents (128500), 8 of debits (2) and 10 of
        // records (4). The 4 are the creditor header, the two debits and this total.
        EXPECT_EQ(campo(4, 46, 35), QStringLiteral("00000000000128500000000020000000004"));
        // The same amount and debits; the record count grows by one because this total counts
        // itself as well.
        EXPECT_EQ(campo(5, 38, 35), QStringLiteral("00000000000128500000000020000000005"));
        // The general total counts all 7 records, which adds the presenter's header and itself to
        // the 5 above.
        EXPECT_EQ(campo(6, 3, 35), QStringLiteral("00000000000128500000000020000000007"));
        const QString lectura = LecturaIndependiente(QStringLiteral("sepa"), ruta);
        if (!lectura.isEmpty())
            EXPECT_EQ(lectura, QStringLiteral("OK"));
        // Only the CORE file has a kept copy. The other two schemes are covered by the field
        // checks and the independent reading.
        if (tipo == kSepaCore) {
            const QString guardado = kFixtures + QStringLiteral("sepa_core.txt");
            if (qEnvironmentVariableIsSet("TRAMONTA_REESCRIBE_FIXTURES")) {
                QFile::remove(guardado);
                QFile::copy(ruta, guardado);
            }
            EXPECT_EQ(bytes, Lee(guardado));
        }
    }
}

// Every text field goes out in the bank's character set: accents dropped, "€" as "EUR", any
// other character a blank, widths counted after the conversion; Ñ and the apostrophe stay.
TEST_P(FicheroRemesaTest, TextsInTheCharacterSetTheBanksAccept)
{
    // Makes a receipt whose texts mix accents, an apostrophe, an ordinal sign and a long dash. The
    // insured item's description isn't on the receipt, so it is reached through the policy.
    auto recibo = [&](int tipo) {
        const int r = ReciboBanco({.tipo = tipo,
                                   .cliente = QString::fromUtf8("O'Donnell Güell, Ángela"),
                                   .titular = QString::fromUtf8("Ángela O'Donnell Güell")});
        app().Base().exec(
            QStringLiteral("UPDATE Patrimo SET Patrimonio = :p WHERE IDPatrimonio = (SELECT "
                           "p.IDPatrimonio FROM Poliza p INNER JOIN Recibo r ON r.Poliza = "
                           "p.Codigo WHERE r.Codigo = :r)"),
            {{QStringLiteral(":p"), QString::fromUtf8("Piso 3º Izq. – Ñandú")},
             {QStringLiteral(":r"), r}});
        return r;
    };
    // The two names go to different places: nombre to the headers of both formats, empresa to a
    // field of the Norma 19 debit.
    auto conFirma = [&] {
        TFicheroRemesa f = fichero();
        f.nombre = QString::fromUtf8("Correduría Núñez & Cía. €");
        f.empresa = QString::fromUtf8("Seguros «Éxito»");
        return f;
    };
    // Each byte of a line in the set (Windows-1252: Ñ ñ Ç ç are D1 F1 C7 E7).
    auto enJuego = [](const QByteArray &linea, bool sepa) {
        for (const char ch : linea) {
            // char may be signed, and then 0xD1 would be negative and match none of the letters
            // below.
            const uchar c = uchar(ch);
            const bool basico = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || QByteArray("/-?:().,'+ ").contains(ch);
            const bool letra = c == 0xD1 || c == 0xF1 || c == 0xC7 || c == 0xE7;
            if (!letra && !(sepa ? basico : (c >= 0x20 && c <= 0x7E)))
                return false;
        }
        return true;
    };

    const int rbS = Remesa(kSepaCore);
    ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rbS, recibo(kSepaCore)), QString());
    const QString rutaS = dir.filePath(QStringLiteral("sepa.txt"));
    ASSERT_TRUE(conFirma().GeneraSepa(rbS, rutaS).ok());
    QList<QByteArray> l = Lee(rutaS).split('\n');
    ASSERT_EQ(l.size(), 7);
    for (int i = 0; i < l.size() - 1; ++i) {
        // The carriage return belongs to neither character set, so it has to go before the check.
        l[i].chop(1); // the CR
        EXPECT_EQ(l[i].size(), 600) << i;
        EXPECT_TRUE(enJuego(l[i], true)) << l[i].constData();
    }
    // The list is captured by reference: after l is assigned again below, the same helper reads
    // the Norma 19 records.
    auto campo = [&](int linea, int pos, int len) {
        return QString::fromLatin1(l[linea].mid(pos - 1, len)).trimmed();
    };
    // "&" becomes a blank between the two already there, hence three in a row, and "€" grows to
    // three letters.
    EXPECT_EQ(campo(0, 46, 70), QString::fromUtf8("Correduria Nuñez   Cia. EUR"));
    EXPECT_EQ(campo(1, 54, 70), QString::fromUtf8("Correduria Nuñez   Cia. EUR"));
    EXPECT_EQ(campo(2, 119, 70), QStringLiteral("Angela O'Donnell Guell"));
    EXPECT_TRUE(campo(2, 442, 140).startsWith(QStringLiteral("Poliza: POL-")));
    // "º" and the long dash each turn into one blank and the blanks are not collapsed, so "3º Izq.
    // – Ñandú" ends as "3  Izq.   Ñandu".
    EXPECT_TRUE(campo(2, 442, 140)
                    .endsWith(QString::fromUtf8("Aseguradora Norte 1234ABC Piso 3  Izq.   Ñandu")))
        << campo(2, 442, 140).toStdString();
    // Amounts and counts as before.
    EXPECT_EQ(campo(2, 89, 11), QStringLiteral("00000010000"));
    // One debit of 100.00 gives 10000 cents and 6 records: two headers, the debit and three
    // totals.
    EXPECT_EQ(campo(5, 3, 35), QStringLiteral("00000000000010000000000010000000006"));

    const int rbN = Remesa(kNorma19);
    ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rbN, recibo(kNorma19)), QString());
    const QString rutaN = dir.filePath(QStringLiteral("n19.txt"));
    ASSERT_TRUE(conFirma().GeneraNorma19(rbN, rutaN).ok());
    l = Lee(rutaN).split('\n');
    ASSERT_EQ(l.size(), 4 + 5 + 1);
    for (int i = 0; i < l.size() - 1; ++i) {
        l[i].chop(1);
        EXPECT_EQ(l[i].size(), 162) << i;
        EXPECT_TRUE(enJuego(l[i], false)) << l[i].constData();
    }
    // Here "&" survives, unlike in the SEPA file made from the same firm name.
    EXPECT_EQ(campo(0, 29, 40), QString::fromUtf8("Correduria Nuñez & Cia. EUR"));
    EXPECT_EQ(campo(1, 29, 40), QString::fromUtf8("Correduria Nuñez & Cia. EUR"));
    EXPECT_EQ(campo(2, 29, 40), QStringLiteral("O'Donnell Guell, Angela"));
    EXPECT_EQ(campo(2, 115, 48), QString::fromUtf8("COMPAÑIA: Aseguradora Norte"));
    EXPECT_EQ(campo(4, 29, 40), QString::fromUtf8("1234ABC Piso 3  Izq.   Ñandu"));
    EXPECT_TRUE(campo(4, 69, 40).startsWith(QStringLiteral("PRIMA: ")))
        << campo(4, 69, 40).toStdString();
    // The field must still end in EUR after the conversion: had it been cut by its earlier length,
    // the longer text would lose its end.
    EXPECT_TRUE(campo(4, 69, 40).endsWith(QStringLiteral(" EUR")))
        << campo(4, 69, 40).toStdString();
    EXPECT_TRUE(campo(5, 29, 40).endsWith(QStringLiteral("TOTAL: 100,00 EUR")))
        << campo(5, 29, 40).toStdString();
    EXPECT_EQ(campo(5, 69, 40), QStringLiteral("Seguros  Exito"));
    EXPECT_EQ(campo(6, 29, 40), QStringLiteral("Angela O'Donnell Guell"));
    EXPECT_EQ(campo(2, 89, 10), QStringLiteral("0000010000"));
    // One debit and 9 records: four headers and totals plus the five of the debit.
    EXPECT_EQ(campo(8, 105, 20), QStringLiteral("00000000010000000009"));
}

TEST_P(FicheroRemesaTest, SequenceTypesAcrossTwoRunsOfOneMandate)
{
    const int rb = Remesa(kSepaCore);
    const int r1 = ReciboBanco();
    const int m = MandatoDe(r1);
    // The second receipt shares the first one's mandate, so the sequence type has to change within
    // a single file: FRST, then RCUR.
    const int r2 = ReciboBanco({.mandato = m});
    for (int r : {r1, r2})
        ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, r), QString());
    ASSERT_TRUE(fichero().GeneraSepa(rb, dir.filePath(QStringLiteral("a.txt"))).ok());
    QList<QByteArray> l = Lee(dir.filePath(QStringLiteral("a.txt"))).split('\n');
    EXPECT_EQ(l[2].mid(80, 4), QByteArray("FRST"));
    EXPECT_EQ(l[3].mid(80, 4), QByteArray("RCUR"));

    const int rb2 = Remesa(kSepaCore);
    // A new remittance on the same mandate must not start again with FRST, because the mandate was
    // already used in the previous file.
    ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb2, ReciboBanco({.mandato = m})), QString());
    ASSERT_TRUE(fichero().GeneraSepa(rb2, dir.filePath(QStringLiteral("b.txt"))).ok());
    l = Lee(dir.filePath(QStringLiteral("b.txt"))).split('\n');
    EXPECT_EQ(l[2].mid(80, 4), QByteArray("RCUR"));

    // Written again while sent: the same types, the collection not repeated.
    ASSERT_TRUE(fichero().GeneraSepa(rb, dir.filePath(QStringLiteral("c.txt"))).ok());
    EXPECT_EQ(Lee(dir.filePath(QStringLiteral("c.txt"))).split('\n')[3].mid(80, 4),
              QByteArray("RCUR"));
    // 100.00 is the receipt's full amount: writing the file again must leave it collected once.
    EXPECT_EQ(Campo("Recibo", "Codigo", r1, "Cobrado").toDouble(), 100.0);
}

TEST_P(FicheroRemesaTest, EmptySepaRemittanceAndChargesLeftOut)
{
    const int vacia = Remesa(kSepaCore);
    const QString ruta = dir.filePath(QStringLiteral("vacia.txt"));
    ASSERT_TRUE(fichero().GeneraSepa(vacia, ruta).ok());
    const QList<QByteArray> l = Lee(ruta).split('\n');
    // Five records and the empty piece: with no debits, the two headers and three totals are still
    // written.
    ASSERT_EQ(l.size(), 6);
    // Zero cents, zero debits and 2 records, the creditor header and this total. The general total
    // below reaches 5.
    EXPECT_EQ(l[2].mid(45, 35), QByteArray("00000000000000000000000000000000002"));
    EXPECT_EQ(l[4].mid(2, 35), QByteArray("00000000000000000000000000000000005"));
    EXPECT_EQ(Campo("RecBan", "Codigo", vacia, "Sit").toString(), QStringLiteral("E"));

    // A charge the collection pass cannot collect stays out of the file and is named.
    const int rb = Remesa(kSepaCore);
    const int r1 = ReciboBanco({.total = Euros(30)});
    const int r2 = ReciboBanco({.total = Euros(20)});
    for (int r : {r1, r2})
        ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, r), QString());
    // The change comes after the inclusion, so the receipt is already in the remittance when the
    // collection pass meets it.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Entrega = 5 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), r2}});
    const ResultadoFicheroRemesa r =
        fichero().GeneraSepa(rb, dir.filePath(QStringLiteral("x.txt")));
    // A receipt left out doesn't make the run fail. Callers have to look at excluidos to learn of
    // it; the counts cover only the 30.00 written.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.adeudos, 1);
    EXPECT_EQ(r.centimos, 3000);
    ASSERT_EQ(r.excluidos.size(), 1);
    EXPECT_TRUE(r.excluidos[0].startsWith(QString::fromUtf8("Recibo nº %1: no cobrado").arg(r2)));
}

TEST_P(FicheroRemesaTest, RefusalsLeaveTheRemittanceAsItWas)
{
    // The receipt's own tipo is overwritten with the case's, sql may be null, and mensaje is only
    // a fragment, since the full error also names the receipt.
    struct Caso
    {
        const char *nombre;
        int tipo;
        test::ReciboBancoPrueba recibo;
        const char *sql;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"IBAN",
         kSepaCore,
         {.cuenta = QStringLiteral("ES0021000418450200051332")},
         nullptr,
         "cuenta bancaria del mandato no válida"},
        {"firma",
         kSepaCore,
         {},
         "UPDATE CliMan SET FechaMandato = NULL",
         "mandato sin fecha de firma."},
        {"pago",
         kSepaB2B,
         {.tipoPago = 0},
         nullptr,
         "mandato sin tipo de pago (único o recurrente)."},
        {"cuenta N19",
         kNorma19,
         {.cuenta = QStringLiteral("FR7630006000011234567890189")},
         nullptr,
         "cuenta bancaria del mandato no válida"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int rb = Remesa(c.tipo);
        test::ReciboBancoPrueba p = c.recibo;
        p.tipo = c.tipo;
        const int rec = ReciboBanco(p);
        ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, rec), QString());
        if (c.sql)
            app().Base().exec(QString::fromLatin1(c.sql));
        // The cases share one path, so a file left by any of them would also make the later
        // existence checks fail.
        const QString ruta = dir.filePath(QStringLiteral("r.txt"));
        const ResultadoFicheroRemesa r =
            c.tipo == kNorma19 ? fichero().GeneraNorma19(rb, ruta) : fichero().GeneraSepa(rb, ruta);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8("Recibo nº %1: ").arg(rec)))
            << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.mensaje))) << r.error.toStdString();
        EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Sit").toString(), QStringLiteral("P"));
        EXPECT_EQ(Campo("Recibo", "Codigo", rec, "SitS").toString(), QStringLiteral("P"));
        EXPECT_FALSE(QFile::exists(ruta));
    }

    // A file the bank would refuse is not written: the firm's NIF and the creditor account
    // are checked before any receipt is collected.
    struct Acreedor
    {
        const char *nombre;
        int tipo;
        const char *nif;
        const char *sql; // run on the remittance (:c)
        const char *mensaje;
    };
    const Acreedor acreedores[] = {
        {"sin NIF", kSepaCore, "", nullptr,
         "No se puede generar la remesa: falta el NIF de la correduría."},
        {"NIF SEPA", kSepaCore, "B12345678", nullptr,
         "No se puede generar la remesa: el NIF de la correduría (B12345678) no es válido."},
        {"NIF N19", kNorma19, "12345678A", nullptr,
         "No se puede generar la remesa: el NIF de la correduría (12345678A) no es válido."},
        {"IBAN de abono", kSepaB2B, "B12345674", "UPDATE RecBan SET Pdc = 'ES00' WHERE Codigo = :c",
         "No se puede generar la remesa: la cuenta de abono de la remesa (ES00 "
         "21000418450200051332) no es válida."},
        {"cuenta de abono N19", kNorma19, "B12345674",
         "UPDATE RecBan SET Control = 44 WHERE Codigo = :c",
         "No se puede generar la remesa: la cuenta de abono de la remesa (21000418440200051332) "
         "no es válida."},
    };
    for (const Acreedor &c : acreedores) {
        SCOPED_TRACE(c.nombre);
        const int rb = Remesa(c.tipo);
        const int rec = ReciboBanco({.tipo = c.tipo});
        ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, rec), QString());
        if (c.sql)
            app().Base().exec(QString::fromLatin1(c.sql), {{QStringLiteral(":c"), rb}});
        TFicheroRemesa f = fichero();
        f.nif = QString::fromLatin1(c.nif);
        // The check can be asked on its own and gives the same text that the writer returns below,
        // without changing the remittance.
        EXPECT_EQ(f.CompruebaSituacion(rb), QString::fromUtf8(c.mensaje));
        const QString ruta = dir.filePath(QStringLiteral("a.txt"));
        const ResultadoFicheroRemesa r =
            c.tipo == kNorma19 ? f.GeneraNorma19(rb, ruta) : f.GeneraSepa(rb, ruta);
        EXPECT_EQ(r.error, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Sit").toString(), QStringLiteral("P"));
        // The remittance, its detail row and the receipt each hold a state of their own, so all
        // three must still be pending and nothing collected.
        EXPECT_EQ(Campo("RecBanD", "RecBan", rb, "Sit").toString(), QStringLiteral("P"));
        EXPECT_EQ(Campo("Recibo", "Codigo", rec, "SitS").toString(), QStringLiteral("P"));
        EXPECT_EQ(Campo("Recibo", "Codigo", rec, "Cobrado").toDouble(), 0.0);
        EXPECT_FALSE(QFile::exists(ruta));
    }

    // A file that cannot be written: the error, the remittance still pending.
    const int rb = Remesa(kSepaCore);
    ASSERT_EQ(TRemesa(app().Base(), &cnt()).Incluye(rb, ReciboBanco()), QString());
    const ResultadoFicheroRemesa r =
        fichero().GeneraSepa(rb, dir.filePath(QStringLiteral("no/existe/r.txt")));
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("No se ha podido escribir el fichero")))
        << r.error.toStdString();
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Sit").toString(), QStringLiteral("P"));

    // Terminated: refused by every writer.
    app().Base().exec(QStringLiteral("UPDATE RecBan SET Sit = 'T' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), rb}});
    // State T is final even for SEPA, which would still write again a remittance in state E.
    EXPECT_EQ(fichero().GeneraSepa(rb, dir.filePath(QStringLiteral("t.txt"))).error,
              QStringLiteral("Remesa terminada. Imposible continuar."));
}

// Writers on their own: the creditor identifier and field cutting keep every record's width.
TEST(SepaTest, CreditorIdentifierAndWidths)
{
    // 1112345678142800 leaves 1 when divided by 97, and 98 - 1 = 97.
    EXPECT_EQ(TSepaCore::IdentificadorAcreedor(QStringLiteral("B12345678"), QStringLiteral("000")),
              QStringLiteral("ES97000B12345678"));
    // Lower case, dots and hyphens are normalised first, and the suffix 001 changes the text but
    // not the check digits.
    EXPECT_EQ(
        TSepaCore::IdentificadorAcreedor(QStringLiteral("b-12.345.678"), QStringLiteral("001")),
        QStringLiteral("ES97001B12345678"));
    // A remainder above 88 gives a check below 10, written with its zero.
    QString conCero;
    // Tries successive eight-digit numbers until one gives a check starting with 0; a remainder of
    // 89, for example, gives 98 - 89 = 09.
    for (int n = 0; n < 2000 && conCero.isEmpty(); ++n) {
        const QString id = TSepaCore::IdentificadorAcreedor(
            QStringLiteral("%1A").arg(n, 8, 10, QLatin1Char('0')), QStringLiteral("000"));
        if (id.mid(2, 1) == QLatin1String("0"))
            conCero = id;
    }
    ASSERT_FALSE(conCero.isEmpty());
    // Two letters, two check digits, three of suffix and nine of NIF; without the leading zero it
    // would be 15.
    EXPECT_EQ(conCero.size(), 16);

    TSepaCore w;
    // Longer than any SEPA text field tested above, the widest being 140, so a field that was
    // padded but not cut would push its record past 600.
    const QString largo(200, QLatin1Char('x'));
    w.AnadeCabeceraPresentador(QStringLiteral("B12345678"), QStringLiteral("000"), largo,
                               QStringLiteral("2100"), QStringLiteral("0418"), 1234567,
                               QDate(2025, 1, 2), QTime(1, 2, 3));
    w.AnadeCabeceraAcreedor(QStringLiteral("B12345678"), largo, QDate(2025, 1, 3), largo);
    w.AnadeAdeudo(largo, largo, QDate(2024, 1, 1), 1, largo, largo, largo, QStringLiteral("RCUR"));
    // The totals are added from the inside out, date, creditor and general, because each one also
    // counts the records before it.
    w.AnadeTotalFecha(w.Acreedor(), QDate(2025, 1, 3));
    w.AnadeTotalAcreedor(w.Acreedor());
    w.AnadeTotalGeneral();
    for (const QString &l : w.Lineas())
        EXPECT_EQ(l.size(), 600);
    EXPECT_EQ(w.Lineas()[0].mid(123, 35).size(), 35);
    EXPECT_EQ(RellenaDerecha(QStringLiteral("ab"), 4), QStringLiteral("ab  "));

    PresentadorNorma19 p;
    // Thirteen characters where a NIF has nine, to show that an overlong identifier doesn't widen
    // the record either.
    p.nif = QStringLiteral("B123456789012");
    p.nombre = largo;
    TNorma19 n(p);
    AdeudoNorma19 a;
    a.cliente = a.compania = a.poliza = a.recCia = a.titular = a.direccion = a.poblacion = largo;
    a.importe = Money::fromDouble(99999.995); // rounds half away from zero
    a.total = Money::fromDouble(123456789.12);
    n.AnadeAdeudo(a);
    for (const QString &l : n.Lineas())
        EXPECT_EQ(l.size(), 162);
    // 99999.995 rounds to 100000.00, that is 10000000 cents. The sum comes from importe alone: the
    // much larger total of the debit doesn't enter it.
    EXPECT_EQ(n.Centimos(), 10000000);
}

// TEST_P bodies run only when their suite is instantiated with parameters. SepaTest uses plain
// TEST and needs none.
TRAMONTA_APP_TEST_SUITE(FicheroRemesaTest);

} // namespace
