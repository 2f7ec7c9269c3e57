/*
 * Checks how an exception becomes what the user reads and what the log keeps. MensajeExcepcion is
 * tested for the text alone, TrataExcepcion for the box and the entry in log.txt together, and
 * TAplicacion::Entrega for an exception thrown while an event is delivered. Boxes are caught by a
 * hook that stands in for the user, so the tests run unattended. The tests that read the log point
 * the globals DirDatos and DebugLog at a temporary folder and put the former values back at the
 * end.
 */
#include "core/TrataExcepcion.h"
#include "core/Configuracion.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The pointer holds an object of the static type E, so each case must pass its concrete class: an
// exception passed through a reference to its base would be sliced and lose the type that selects
// its message.
template <class E> std::exception_ptr ptr(E e)
{
    return std::make_exception_ptr(std::move(e));
}

// Records the boxes instead of showing them.
struct Cajas
{
    QStringList textos;
    QList<ui::Icon> iconos;
    Cajas()
    {
        // The hook keeps this object's address, so a Cajas has to stay where it was built while
        // the hook is set. Answering Ok at once lets the caller go on without a user.
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            textos << r.text;
            iconos << r.icon;
            return int(ui::Ok);
        });
    }
    // Sets no hook rather than the previous one, so two of these should not be alive together.
    ~Cajas() { ui::setAnswerHook(nullptr); }
};

} // namespace

TEST(TrataExcepcion, EngineErrorsGiveShortSpanishMessages)
{
    struct Caso
    {
        std::exception_ptr error;
        QString esperado;
    };
    // The message comes from the exception's type, and the engine's own wording is dropped where
    // the program has its own. A lock with no known holder keeps the text up to the colon and its
    // space; a named lock puts "Recibo nº 12" in place of "Registro".
    const Caso casos[] = {
        {ptr(db::KeyViolation(QStringLiteral("UNIQUE constraint failed: Poliza.Codigo"),
                              QStringLiteral("INSERT ..."), QStringLiteral("2067"))),
         QStringLiteral("Código duplicado")},
        {ptr(db::RecordLocked(QStringLiteral("Cliente"), QStringLiteral("12"),
                              QStringLiteral("MARTA"))),
         QStringLiteral("Registro ya bloqueado por: MARTA")},
        {ptr(db::RecordLocked(QStringLiteral("Cliente"), QStringLiteral("12"), QString())),
         QStringLiteral("Registro ya bloqueado por: ")},
        {ptr(db::RecordLockedNamed(db::RecordLocked(QStringLiteral("Recibo"), QStringLiteral("12"),
                                                    QStringLiteral("puesto2")),
                                   QStringLiteral("Recibo nº 12"))),
         QStringLiteral("Recibo nº 12 bloqueado por: puesto2")},
        {ptr(db::RecordLockedBySelf(QStringLiteral("Cliente"), QStringLiteral("12"))),
         QStringLiteral("Registro bloqueado.")},
        {ptr(db::Error(QStringLiteral("La fecha de efecto es obligatoria."))),
         QStringLiteral("La fecha de efecto es obligatoria.")},
        {ptr(std::runtime_error("fallo de disco")), QStringLiteral("fallo de disco")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MensajeExcepcion(c.error), c.esperado);

    // Kept out of the table because its text has several lines, of which the fixed points are
    // checked.
    const QString indice = MensajeExcepcion(
        ptr(db::DamagedIndex(QStringLiteral("database disk image is malformed"), QString(),
                             QStringLiteral("11"), QStringLiteral("Recibo"))));
    const QStringList lineas = indice.split(QLatin1Char('\n'));
    // Stops here on another count, since the indexes below reach 7.
    ASSERT_EQ(lineas.size(), 8);
    EXPECT_EQ(
        lineas[0],
        QStringLiteral("Alguno de los índices de la base de datos necesita ser reconstruido."));
    EXPECT_EQ(lineas[3], QStringLiteral("    2. Abrir Tramonta y en la ventana de acceso, hacer "
                                        "clic en botón 'Mantenimiento'."));
    EXPECT_EQ(lineas[6], QString());
    EXPECT_EQ(lineas[7], QStringLiteral("Si el problema persiste contacte con el departamento de "
                                        "SOporte de Kestovanda."));
}

TEST(TrataExcepcion, ShowsTheMessageAndLogsTheOriginalText)
{
    QTemporaryDir dir;
    const QString antes = DirDatos;
    const int debugAntes = DebugLog;
    DirDatos = dir.path();
    DebugLog = 1;
    {
        Cajas cajas;
        TrataExcepcion(ptr(db::KeyViolation(QStringLiteral("UNIQUE constraint failed"),
                                            QStringLiteral("INSERT"), QStringLiteral("2067"))));
        // Abort is silent: a box for it would add a second text below, and a log entry would make
        // the count of dashed rules three.
        TrataExcepcion(ptr(db::Abort{}));
        EXPECT_EQ(cajas.textos, QStringList{QStringLiteral("Código duplicado")});
        // A refusal that reaches the handler never reads as a success's information box.
        EXPECT_EQ(cajas.iconos, QList<ui::Icon>{ui::Icon::Error});
    }
    QFile log(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    // The log has the engine's text, not the "Código duplicado" of the box; the space before it
    // and the line break after it show that it ends its line.
    EXPECT_TRUE(texto.contains(QStringLiteral(" UNIQUE constraint failed\n")));
    EXPECT_EQ(texto.count(QString(60, QLatin1Char('-'))), 2); // header and one entry

    // A log that cannot be written does not stop the message.
    DirDatos = dir.filePath(QStringLiteral("no-existe"));
    {
        // A fresh recorder, so the single text expected below cannot come from the first part. The
        // folder no-existe is never created, which leaves the log nowhere to be written.
        Cajas cajas;
        TrataExcepcion(ptr(db::Error(QStringLiteral("Sin conexión"))));
        EXPECT_EQ(cajas.textos, QStringList{QStringLiteral("Sin conexión")});
    }
    DirDatos = antes;
    DebugLog = debugAntes;
}

// The server dropping the connection is said in the program's words, on one line of the log
// with the server's own; an error without words of its own never makes an empty box.
TEST(TrataExcepcion, ALostConnectionAndAnErrorWithoutWordsAreSaid)
{
    QTemporaryDir dir;
    const QString antes = DirDatos;
    const int debugAntes = DebugLog;
    DirDatos = dir.path();
    DebugLog = 1;
    const QString servidor = QStringLiteral("FATAL:  terminando la conexión debido a una orden "
                                            "del administrador");
    Cajas cajas;
    TrataExcepcion(ptr(db::ConnectionLost(servidor)));
    TrataExcepcion(ptr(db::Error(QString())));
    TrataExcepcion(ptr(db::SqlError(QString(), QStringLiteral("SELECT 1"), QString())));
    // An int is no std::exception and has no what() to take a text from.
    TrataExcepcion(std::make_exception_ptr(7));
    // Goes to the dialog without passing through TrataExcepcion, so the empty text has to be
    // replaced there too.
    ui::message(ui::Icon::Information, QString());
    // Four exceptions and one direct call, a box for each.
    ASSERT_EQ(cajas.textos.size(), 5);
    EXPECT_TRUE(cajas.textos[0].startsWith(
        QStringLiteral("Se ha perdido la conexión con el servidor de datos.")));
    // The server's words are kept from the user and looked for in the log below.
    EXPECT_FALSE(cajas.textos[0].contains(QStringLiteral("FATAL")));
    for (const QString &t : cajas.textos)
        EXPECT_FALSE(t.trimmed().isEmpty());
    QFile log(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // The header, then entries of three lines each: a message of several lines is one line.
    ASSERT_GE(lineas.size(), 6);
    EXPECT_TRUE(lineas[3].contains(QStringLiteral("Se ha perdido la conexión")));
    EXPECT_TRUE(lineas[3].contains(servidor));
    EXPECT_EQ(lineas[5], QString(60, QLatin1Char('-')));
    DirDatos = antes;
    DebugLog = debugAntes;
}

TEST(TrataExcepcion, AnExceptionLeavingAnEventHandlerIsShown)
{
    struct Lanza : QObject
    {
        bool event(QEvent *) override
        {
            throw db::RecordLockedBySelf(QStringLiteral("Poliza"), QStringLiteral("7"));
        }
    } objeto;
    Cajas cajas;
    QEvent e(QEvent::User);
    // The handler is called directly, with no event loop. Entrega must catch what it throws, show
    // it and give false, as for an event nobody handled.
    EXPECT_FALSE(TAplicacion::Entrega([&] { return objeto.event(&e); }));
    EXPECT_EQ(cajas.textos, QStringList{QStringLiteral("Registro bloqueado.")});
}
