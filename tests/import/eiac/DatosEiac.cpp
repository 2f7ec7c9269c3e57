/*
 * Produces the EIAC files that the import tests read, and the database state they start from.
 * Objects given as text gain their envelope in ProcesosEiac and reach the disk through
 * FicheroEiac, which has xmllint check the result before any test uses it.
 */
#include "DatosEiac.h"

#include "core/DApp.h"
#include "import/CadenixTablas.h"
#include "platform/db/Database.h"
#include "platform/sys/Cp1252.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace test {

QString FicheroEiac(const QString &ruta, const QString &texto, bool cp1252)
{
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString decl = cp1252
                             ? QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n")
                             : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Declaration and body are encoded together, so the bytes agree with the encoding named: ñ is
    // F1 in Windows-1252 and C3 B1 in UTF-8.
    f.write(cp1252 ? sys::toCp1252(decl + texto) : (decl + texto).toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), ruta});
    // Also false when xmllint cannot be started, so the tests need it installed.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return ruta;
}

QString ProcesosEiac(const QString &objetos)
{
    return QStringLiteral("<ProcesosEIAC><Cabecera><Emisor><CodigoDGS>C0072</CodigoDGS></Emisor>"
                          "</Cabecera><Objetos>") +
           objetos + QStringLiteral("</Objetos></ProcesosEIAC>");
}

void EiacTest::SetUp()
{
    AppTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // tested again here.
    if (IsSkipped() || HasFatalFailure())
        return;
    RecreaInformeCadenix(app().DBTemp());
}

db::Database &EiacTest::base()
{
    return app().Base();
}

int EiacTest::cuenta(const QString &tabla)
{
    return base().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt();
}

} // namespace test
