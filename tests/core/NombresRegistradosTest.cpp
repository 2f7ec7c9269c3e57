// Every name the program looks up in one of its registries (record openers, the client
// management services, the receipt window's services, the main window's actions, the windows
// the main window starts, the assistant's links) is registered by someone: the names are
// gathered from the code that looks them up and from the registered declarations, and each
// one nothing registers is named. A lookup whose name this test cannot see fails too, so a
// new registry lookup has to be taught here.

#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/FormAppPersonalizar.h"
#include "core/FormUsuario.h"
#include "core/inicio/FormAsistenteAccion.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecibo.h"
#include "reference/FormPago.h"
#include "ui/FormRegistro.h"
#include "ui/FormVenLista.h"

#include "support/AppTest.h"
#include "support/VentanasTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// The receivers of an action's triggered signal (QObject keeps the count protected).
struct Conexiones : QAction
{
    static int de(QAction *a)
    {
        return static_cast<Conexiones *>(a)->receivers(SIGNAL(triggered(bool)));
    }
};

enum class Registro { Abridor, Gestion, Recibo, Accion, Inicio, Destino };

const char *nombreRegistro(Registro r)
{
    switch (r) {
    case Registro::Abridor:
        return "abridores de registro";
    case Registro::Gestion:
        return "servicios de gestión de clientes";
    case Registro::Recibo:
        return "servicios de la ventana de recibo";
    case Registro::Accion:
        return "acciones de la ventana principal";
    case Registro::Inicio:
        return "ventanas del inicio";
    case Registro::Destino:
        return "destinos del asistente";
    }
    return "";
}

// A function that takes the looked-up name as one of its arguments: the registry's own
// lookups, and the local helpers that pass a name on to them (only in their file).
struct Busqueda
{
    const char *funcion;
    int argumento;
    Registro registro;
    const char *fichero; // nullptr: any file
};

const Busqueda kBusquedas[] = {
    {"AbridoresDe", 0, Registro::Abridor, nullptr},
    {"AbridorRegistroDe", 0, Registro::Abridor, nullptr},
    {"AbridorRegistroModalDe", 0, Registro::Abridor, nullptr},
    {"EnVentana", 2, Registro::Abridor, nullptr},
    {"abreEntidad", 0, Registro::Abridor, "settlements/FormCiaLiquidacion.cpp"},
    {"registrado", 0, Registro::Abridor, "messaging/Archivex.cpp"},
    {"AbreRegistrado", 0, Registro::Abridor, "messaging/Archivex.cpp"},
    {"abreModal", 1, Registro::Abridor, "messaging/agenda/AccionesTarea.cpp"},
    {"abreModal", 0, Registro::Abridor, "messaging/agenda/FormVenTareaAviso.cpp"},
    {"abridor", 3, Registro::Abridor, "claims/FormSiniestro.cpp"},
    {"accion", 2, Registro::Abridor, "ui/ListaTareas.cpp"},
    {"ServicioGestionDe", 0, Registro::Gestion, nullptr},
    {"servicio", 0, Registro::Gestion, "clients/FormVenCliGestion.cpp"},
    {"documento", 0, Registro::Gestion, "clients/FormVenCliGestion.cpp"},
    {"ServicioDeRecibo", 0, Registro::Recibo, nullptr},
    {"servicio", 0, Registro::Recibo, "receipts/FormRecibo.cpp"},
    {"Servicio", 0, Registro::Recibo, "receipts/FormRecibo.cpp"},
    {"AbridorDe", 0, Registro::Accion, nullptr},
    {"EjecutaAccion", 0, Registro::Accion, nullptr},
    {"accion", 0, Registro::Accion, "core/inicio/FormAsistenteAccion.cpp"},
    {"ejecuta", 0, Registro::Accion, "messaging/Archivex.cpp"},
    {"habilitada", 0, Registro::Accion, "messaging/Archivex.cpp"},
    {"CreadorVentanaInicio", 0, Registro::Inicio, nullptr},
    {"DestinoAsistenteDisponible", 0, Registro::Destino, nullptr},
};

// A lookup whose name is not written at the call: where its names come from. A pattern
// gathers them (first group) from the file, from every source file when todos is set, or
// the call is a helper's own body (its callers are gathered above) when patron is null.
struct Indirecta
{
    const char *fichero;
    const char *llamada; // the function and the name's argument as written, blanks collapsed
    const char *patron;
    bool todos = false;
};

const Indirecta kIndirectas[] = {
    // The helpers' bodies: their callers are gathered by kBusquedas.
    {"settlements/FormCiaLiquidacion.cpp", "AbridorRegistroModalDe(QString::fromLatin1(entidad))",
     nullptr},
    {"messaging/Archivex.cpp", "AbridorRegistroModalDe(QString::fromLatin1(entidad))", nullptr},
    {"messaging/Archivex.cpp", "AbreRegistrado(e)", nullptr},
    {"messaging/agenda/AccionesTarea.cpp", "AbridoresDe(entidad)", nullptr},
    {"messaging/agenda/FormVenTareaAviso.cpp", "AbridoresDe(QString::fromLatin1(entidad))",
     nullptr},
    {"ui/ListaTareas.cpp", "AbridorRegistroDe(entidad)", nullptr},
    {"claims/FormSiniestro.cpp", "AbridorRegistroModalDe(e)", nullptr},
    {"clients/FormVenCliGestion.cpp", "ServicioGestionDe(rutina)", nullptr},
    {"clients/FormVenCliGestion.cpp", "servicio(QString::fromLatin1(rutina))", nullptr},
    {"receipts/FormRecibo.cpp", "ServicioDeRecibo(accion)", nullptr},
    {"receipts/FormRecibo.cpp", "ServicioDeRecibo(n)", nullptr},
    {"receipts/FormRecibo.cpp", "Servicio(n)", nullptr},
    {"core/inicio/FormAsistenteAccion.cpp", "AbridorDe(QLatin1String(nombre))", nullptr},
    {"core/inicio/FormAsistenteAccion.cpp", "EjecutaAccion(QLatin1String(nombre))", nullptr},
    {"messaging/Archivex.cpp", "EjecutaAccion(QString::fromLatin1(nombre))", nullptr},
    {"messaging/Archivex.cpp", "EjecutaAccion(n)", nullptr},
    {"ui/ListaTareas.cpp", "accion(entidadNueva)", nullptr},
    // The journal opens a document's invoice by its type, read from the entry's data; the
    // invoice window registers one opener for each type it books.
    {"accounting/core/FormAsiento.cpp", "AbridorRegistroDe(QStringLiteral(\"Factura\") + td)",
     nullptr},
    {"accounting/books/FormDiario.cpp", "AbridorRegistroDe(QStringLiteral(\"Factura\") + td)",
     nullptr},
    // Names from a table or a declaration.
    {"clients/FormVenCliGestion.cpp", "ServicioGestionDe(QString::fromLatin1(rutina))",
     R"re(\{"Action\w+",\s*"((?!Action)\w+)"\})re"},
    {"messaging/agenda/AccionesTarea.cpp",
     "abreModal(QString::fromLatin1(kRelacionados[enlace - 1].entidad))",
     R"re(\{"[^"]*",\s*"[^"]*",\s*"(\w+)",\s*\d+\})re"},
    {"claims/FormSiniestro.cpp", "AbridorRegistroDe(que)",
     R"re(QStringLiteral\("(Liq\w+PagoSiniestro)"\))re"},
    {"settlements/FormCiaLiquidacion.cpp",
     "abreEntidad(m_decl.entidadDescuento.toLatin1().constData())",
     R"re(entidadDescuento\s*=\s*QStringLiteral\("(\w+)"\))re", true},
    // The lookup fields' Ctrl+Enter runs the main window's action of their entity.
    {"ui/ComboCodigo.cpp", "EjecutaAccion(t.accion)",
     R"re(\b(?:t\.accion|accionParte)\s*=\s*QStringLiteral\("(\w+)"\))re", true},
    {"core/inicio/FormAsistenteAccion.cpp", "DestinoAsistenteDisponible(destino)",
     R"re(QStringLiteral\("([A-Z]{5})"\))re"},
    // Checked below from the registries themselves: the list declarations' entities and
    // every action of the main window's table.
    {"ui/FormVenLista.cpp", "AbridoresDe(m_decl.entidad)", nullptr},
    {"core/inicio/FormInicio.cpp", "AbridorDe(nombre)", nullptr},
    {"core/inicio/FormInicio.cpp", "AbridorDe(a->objectName())", nullptr},
};

// The main window's actions that have no window of their own, each for its reason.
const QSet<QString> kAccionesSinVentana = {};

// Record window actions the windows hide by design: products and insured objects are no
// recipients of e-mail or SMS (the message dialogs know no such record), and an insured object
// is neither printed nor sent on its own.
const QSet<QString> kAccionesOcultas = {
    "FormProducto.ActionEnviarCorreo",   "FormProducto.ActionEnviarSMS",
    "FormPatrimonio.ActionEnviarCorreo", "FormPatrimonio.ActionEnviarSMS",
    "FormPatrimonio.ActionImprimir",     "FormPatrimonio.ActionEnviar"};

QString fuenteDir()
{
    return QStringLiteral(TRAMONTA_SOURCE_DIR "/src");
}

// The source without comments, blanks collapsed, so that a call reads as one line.
QString limpia(const QString &texto)
{
    QString s;
    s.reserve(texto.size());
    bool cadena = false, caracter = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (!cadena && !caracter && c == QLatin1Char('/') && i + 1 < texto.size() &&
            texto.at(i + 1) == QLatin1Char('/')) {
            while (i < texto.size() && texto.at(i) != QLatin1Char('\n'))
                ++i;
            s += QLatin1Char(' ');
            continue;
        }
        if ((cadena || caracter) && c == QLatin1Char('\\') && i + 1 < texto.size()) {
            s += c;
            s += texto.at(++i);
            continue;
        }
        if (!caracter && c == QLatin1Char('"'))
            cadena = !cadena;
        else if (!cadena && c == QLatin1Char('\''))
            caracter = !caracter;
        s += c;
    }
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    s.replace(blancos, QStringLiteral(" "));
    // "( x" and "x )" as written without blanks.
    static const QRegularExpression abre(QStringLiteral("\\( "));
    static const QRegularExpression cierra(QStringLiteral(" \\)"));
    s.replace(abre, QStringLiteral("("));
    s.replace(cierra, QStringLiteral(")"));
    return s;
}

struct Fuente
{
    QString relativa;
    QString texto;
};

QList<Fuente> fuentes()
{
    QList<Fuente> l;
    QDirIterator it(fuenteDir(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        l.append({QDir(fuenteDir()).relativeFilePath(ruta), limpia(QString::fromUtf8(f.readAll()))});
    }
    return l;
}

// The arguments of the call whose "(" is at abre, split at the top level; empty when the
// parentheses do not close.
QStringList argumentos(const QString &s, int abre, int *fin)
{
    QStringList args;
    int nivel = 0;
    bool cadena = false;
    QString actual;
    for (int i = abre; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (cadena) {
            actual += c;
            if (c == QLatin1Char('\\') && i + 1 < s.size())
                actual += s.at(++i);
            else if (c == QLatin1Char('"'))
                cadena = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            cadena = true;
            actual += c;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            if (nivel++ == 0)
                continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--nivel == 0) {
                args << actual.trimmed();
                *fin = i;
                return args;
            }
        } else if (c == QLatin1Char(',') && nivel == 1) {
            args << actual.trimmed();
            actual.clear();
            continue;
        }
        actual += c;
    }
    return {};
}

// The name when the argument is a literal ("X", QStringLiteral("X"), QLatin1String("X") ...).
QString literal(const QString &arg)
{
    static const QRegularExpression re(QStringLiteral(
        R"re(^(?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|QString)\()?"([^"]*)"\)?$)re"));
    const QRegularExpressionMatch m = re.match(arg);
    return m.hasMatch() ? m.captured(1) : QString();
}

struct Buscado
{
    Registro registro;
    QString nombre;
    QString donde;
};

struct Recogida
{
    QList<Buscado> nombres;
    QStringList desconocidas; // lookups whose names this test cannot see
};

Recogida recoge()
{
    Recogida r;
    const QList<Fuente> todas = fuentes();
    QSet<QString> indirectasVistas;
    for (const Fuente &f : todas) {
        if (f.relativa == QLatin1String("ui/AbridoresRegistro.cpp"))
            continue; // the registry itself
        for (const Busqueda &b : kBusquedas) {
            if (b.fichero && f.relativa != QLatin1String(b.fichero))
                continue;
            // A local helper is called plainly; a registry's lookup also as a member.
            const QRegularExpression re(
                QString::fromLatin1(b.fichero ? "(?<![\\w.>])%1\\(" : "(?<!\\w)%1\\(")
                    .arg(QLatin1String(b.funcion)));
            {
                auto it = re.globalMatch(f.texto);
                while (it.hasNext()) {
                    const QRegularExpressionMatch m = it.next();
                    int fin = 0;
                    const QStringList args = argumentos(f.texto, m.capturedEnd() - 1, &fin);
                    if (args.size() <= b.argumento)
                        continue; // a declaration without arguments, or another overload
                    const QString arg = args.at(b.argumento);
                    // Declarations and definitions of the function itself: a type and a
                    // parameter's name.
                    static const QRegularExpression parametro(
                        QStringLiteral(R"re(^(const )?[\w:<>]+( ?[*&]+ ?| )\w+( = .*)?$)re"));
                    if (arg.isEmpty() || parametro.match(arg).hasMatch())
                        continue;
                    if (const QString n = literal(arg); !n.isEmpty()) {
                        r.nombres.append({b.registro, n, f.relativa});
                        continue;
                    }
                    const QString llamada =
                        QLatin1String(b.funcion) + QLatin1Char('(') + arg + QLatin1Char(')');
                    bool conocida = false;
                    for (const Indirecta &i : kIndirectas)
                        if (f.relativa == QLatin1String(i.fichero) &&
                            llamada == QString::fromUtf8(i.llamada)) {
                            conocida = true;
                            indirectasVistas.insert(QString::fromUtf8(i.fichero) + QLatin1Char('|') +
                                                    QString::fromUtf8(i.llamada));
                        }
                    if (!conocida)
                        r.desconocidas << f.relativa + QStringLiteral(": ") + llamada;
                }
            }
        }
    }
    // The names of the indirect lookups, each in the registry of the call's function.
    for (const Indirecta &i : kIndirectas) {
        const QString clave =
            QString::fromUtf8(i.fichero) + QLatin1Char('|') + QString::fromUtf8(i.llamada);
        if (!indirectasVistas.contains(clave)) {
            r.desconocidas << QStringLiteral("ya no existe: ") + clave;
            continue;
        }
        if (!i.patron)
            continue;
        const QString funcion = QString::fromUtf8(i.llamada).section(QLatin1Char('('), 0, 0);
        Registro registro = Registro::Abridor;
        for (const Busqueda &b : kBusquedas)
            if (funcion == QLatin1String(b.funcion) &&
                (!b.fichero || QLatin1String(b.fichero) == QLatin1String(i.fichero)))
                registro = b.registro;
        const QRegularExpression re(QString::fromUtf8(i.patron));
        for (const Fuente &f : todas) {
            if (!i.todos && f.relativa != QLatin1String(i.fichero))
                continue;
            auto it = re.globalMatch(f.texto);
            while (it.hasNext())
                r.nombres.append({registro, it.next().captured(1), f.relativa});
        }
    }
    return r;
}

bool registrado(const Buscado &b)
{
    switch (b.registro) {
    case Registro::Abridor:
        return AbridoresDe(b.nombre) != nullptr;
    case Registro::Gestion:
        return bool(ServicioGestionDe(b.nombre));
    case Registro::Recibo:
        return bool(ServicioDeRecibo(b.nombre));
    case Registro::Accion: {
        const TAccionDef *def = BuscaAccion(b.nombre);
        return bool(AbridorDe(b.nombre)) || (def && def->grupo) ||
               kAccionesSinVentana.contains(b.nombre);
    }
    case Registro::Inicio:
        return bool(CreadorVentanaInicio(b.nombre));
    case Registro::Destino:
        return DestinoAsistenteDisponible(b.nombre);
    }
    return false;
}

// The names nothing registers, one line each.
QStringList sinRegistrar(const QList<Buscado> &nombres)
{
    QStringList faltan;
    for (const Buscado &b : nombres)
        if (!registrado(b))
            faltan << QStringLiteral("%1 «%2» (%3)")
                          .arg(QLatin1String(nombreRegistro(b.registro)), b.nombre, b.donde);
    faltan.removeDuplicates();
    return faltan;
}

class NombresRegistrados : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The assistant's links to the main window's actions need the main window.
        inicio = std::make_unique<TFormInicio>();
    }
    void TearDown() override
    {
        inicio.reset();
        test::AppTest::TearDown();
    }
    // Opens a new record of each entity of kFichas in its modal window, with every right,
    // and hands each window (and its help topic) to mira; answers the windows opened.
    QStringList recorreFichas(const std::function<void(TFormRegistro &, const QString &)> &mira);
    std::unique_ptr<TFormInicio> inicio;
};

// The record windows opened by entity, with the help topic of their Parts ("F1 Ayuda"); a
// context number of the help file stands as its topic.
const std::pair<const char *, const char *> kFichas[] = {
    {"Cliente", "clientes"},
    {"Compania", "companias"},
    {"Producto", "productos"},
    {"Colaborador", "colaboradores-subagentes-y-cobradores"},
    {"Proveedor", "14000"},
    {"Perito", "peritos"},
    {"Taller", "talleres-y-empresas-de-servicios"},
    {"Inspector", "15000"},
    {"Patrimonio", "Patrimonio"},
};

void todosLosPermisos()
{
    std::vector<int> areas(160);
    std::iota(areas.begin(), areas.end(), 1);
    test::permisos(0xFFFF, areas);
}

QStringList
NombresRegistrados::recorreFichas(const std::function<void(TFormRegistro &, const QString &)> &mira)
{
    todosLosPermisos();
    QStringList abiertas;
    QString tema;
    ui::setModalHook([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormRegistro *>();
        if (!f)
            return;
        abiertas << f->objectName();
        mira(*f, tema);
        if (f->Mas->Active() && f->Mas->Editing())
            f->Mas->Cancel();
    });
    for (const auto &[entidad, ayuda] : kFichas) {
        const AbridoresRegistro *a = AbridoresDe(QString::fromLatin1(entidad));
        EXPECT_TRUE(a && a->nuevoModal) << entidad;
        if (!a || !a->nuevoModal)
            continue;
        tema = QString::fromLatin1(ayuda);
        respuestas.assign(8, ui::No);
        a->nuevoModal();
    }
    ui::setModalHook(nullptr);
    return abiertas;
}

TEST_P(NombresRegistrados, EveryNameLookedUpInTheCodeIsRegistered)
{
    const Recogida r = recoge();
    EXPECT_TRUE(r.desconocidas.isEmpty())
        << "búsquedas cuyo nombre no se ve:\n" << r.desconocidas.join('\n').toStdString();
    // The gathering itself reaches every registry (a broken pattern finds nothing).
    QSet<Registro> vistos;
    for (const Buscado &b : r.nombres)
        vistos.insert(b.registro);
    EXPECT_EQ(vistos.size(), 6);
    const QStringList faltan = sinRegistrar(r.nombres);
    EXPECT_TRUE(faltan.isEmpty()) << "sin registrar:\n" << faltan.join('\n').toStdString();
}

// The list declarations open their records through their entity, and every action of the
// main window's table has a window (or stands for a menu).
TEST_P(NombresRegistrados, EveryDeclaredListAndMainWindowActionReachesItsWindow)
{
    QList<Buscado> nombres;
    const auto listas = ListasRegistradas();
    EXPECT_FALSE(listas.isEmpty());
    for (auto it = listas.cbegin(); it != listas.cend(); ++it) {
        const DeclaracionLista &d = it.value()();
        if (!d.entidad.isEmpty() && (!d.abre || !d.nuevo))
            nombres.append({Registro::Abridor, d.entidad, it.key()});
    }
    for (const TAccionDef &a : TablaAcciones())
        nombres.append({Registro::Accion, QString::fromLatin1(a.nombre), "TablaAcciones"});
    const QStringList faltan = sinRegistrar(nombres);
    EXPECT_TRUE(faltan.isEmpty()) << "sin registrar:\n" << faltan.join('\n').toStdString();
}

// Removing one registration is seen: the test above would name it.
TEST_P(NombresRegistrados, ARemovedRegistrationIsNamed)
{
    const Recogida r = recoge();
    struct Caso
    {
        Registro registro;
        const char *nombre;
        std::function<void()> quita, repone;
    };
    const ServicioGestion tarea = ServicioGestionDe("NuevaTareaCliente");
    const ServicioRecibo imprimir = ServicioDeRecibo("ActionEntregaEnviar");
    const AbridorRegistro recibos = AbridorRegistroDe("RecibosPoliza");
    const AbridorAccion entrega = AbridorDe("ActionEntrega");
    const Caso casos[] = {
        {Registro::Abridor, "RecibosPoliza",
         [] { RegistraAbridorRegistro("RecibosPoliza", {}); },
         [&] { RegistraAbridorRegistro("RecibosPoliza", recibos); }},
        {Registro::Gestion, "NuevaTareaCliente",
         [] { RegistraServicioGestion("NuevaTareaCliente", {}); },
         [&] { RegistraServicioGestion("NuevaTareaCliente", tarea); }},
        {Registro::Recibo, "ActionEntregaEnviar",
         [] { RegistraServicioRecibo("ActionEntregaEnviar", {}); },
         [&] { RegistraServicioRecibo("ActionEntregaEnviar", imprimir); }},
        {Registro::Accion, "ActionEntrega", [] { RegistraAccion("ActionEntrega", {}); },
         [&] { RegistraAccion("ActionEntrega", entrega); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(sinRegistrar(r.nombres).isEmpty());
        c.quita();
        const QStringList faltan = sinRegistrar(r.nombres);
        c.repone();
        ASSERT_FALSE(faltan.isEmpty());
        EXPECT_TRUE(faltan.first().contains(QStringLiteral("«%1»").arg(c.nombre)))
            << faltan.join('\n').toStdString();
    }
}

// Every action a record window declares runs something: none is left hidden for want of its
// service, and each visible one is connected.
TEST_P(NombresRegistrados, EveryRecordWindowActionHasItsHandler)
{
    QStringList sinEfecto;
    const QStringList abiertas = recorreFichas([&](TFormRegistro &f, const QString &) {
        for (QAction *a : f.findChildren<QAction *>()) {
            if (a->objectName().isEmpty() || a->menu() || a->isSeparator())
                continue;
            const QString nombre = f.objectName() + QLatin1Char('.') + a->objectName();
            if ((a->property("sinServicio").toBool() || Conexiones::de(a) == 0) &&
                !kAccionesOcultas.contains(nombre))
                sinEfecto << nombre;
        }
    });
    EXPECT_EQ(abiertas.size(), int(std::size(kFichas))) << abiertas.join(' ').toStdString();
    sinEfecto.removeDuplicates();
    EXPECT_TRUE(sinEfecto.isEmpty()) << sinEfecto.join('\n').toStdString();
}

// What the list windows' Parts give them: whether they print, their help topic and the items
// of their "Acceso &directo" drop-down (none: no such button). Every registered list is here,
// so that a new one says what it offers.
struct ListaEsperada
{
    const char *accion;
    bool imprime;
    const char *ayuda;
    QStringList accesoDirecto;
};

const ListaEsperada kListas[] = {
    {"ActionCliente", true, "clientes", {"ActionGestionCliente", "ActionCorrespondencia"}},
    {"ActionAgente", true, "colaboradores-subagentes-y-cobradores", {}},
    {"ActionPatrimonioLista", false, "patrimonio", {}},
    {"ActionProveedor", true, "14000", {}},
    {"ActionInspector", true, "15500", {}},
    {"ActionCompania", true, "companias", {}},
    {"ActionPerito", true, "peritos", {}},
    {"ActionTaller", true, "talleres-y-empresas-de-servicios", {}},
    {"ActionProducto", true, "productos", {}},
    {"ActionVinPoliza", true, "vinculos-de-polizas", {}},
    {"ActionClienteMandato", false, "mandatos-bancarios", {}},
    {"ActionPolizaLista",
     true,
     "polizas",
     {"ActionGestionCliente", "ActionRecibos", "ActionSiniestros", "ActionCorrespondencia"}},
    {"ActionReciboLista",
     true,
     "recibos",
     {"ActionGestionCliente", "ActionPoliza", "ActionSiniestro", "ActionCobro", "ActionEmiteRecibo",
      "ActionBuscarLiquidacion", "ActionCorrespondencia"}},
    {"ActionSiniestroLista",
     true,
     "siniestros",
     {"ActionGestionCliente", "ActionPoliza", "ActionCorrespondencia"}},
};

// What a list window shows against what its Part gives it; empty when they agree.
QStringList diferenciasLista(TFormVenLista &w, const ListaEsperada &e)
{
    QStringList d;
    if (w.ActionImprimir->isVisible() != e.imprime)
        d << QStringLiteral("&Imprimir %1").arg(e.imprime ? "oculto" : "visible");
    test::Navegador navegador;
    if (!w.ActionAyuda->isVisible() || !w.ActionAyuda->execute())
        d << QStringLiteral("F1 Ayuda oculto");
    else if (navegador.abiertas.size() != 1 ||
             test::TemaAyuda(navegador.abiertas.first()) != QLatin1String(e.ayuda))
        d << QStringLiteral("F1 Ayuda no abre «%1»").arg(QLatin1String(e.ayuda));
    QStringList menu;
    if (w.MenuAccesoDirecto)
        for (QAction *a : w.MenuAccesoDirecto->actions())
            if (a->isVisible())
                menu << a->objectName();
    const bool boton = w.ActionAccesoDirecto && w.ActionAccesoDirecto->isVisible() &&
                       w.ToolBar2->widgetForAction(w.ActionAccesoDirecto);
    if (boton != !e.accesoDirecto.isEmpty() || menu != e.accesoDirecto)
        d << QStringLiteral("Acceso directo: %1").arg(menu.join(' '));
    return d;
}

// Each list window offers the printing, the help and the shortcuts its Part gives it, none
// hidden for want of a report or a topic.
TEST_P(NombresRegistrados, EveryListShowsWhatItsPartGivesIt)
{
    todosLosPermisos();
    const auto listas = ListasRegistradas();
    QStringList sinTabla = listas.keys(), problemas;
    for (const ListaEsperada &e : kListas) {
        sinTabla.removeAll(QLatin1String(e.accion));
        const auto declaracion = listas.value(QLatin1String(e.accion));
        if (!declaracion) {
            problemas << QStringLiteral("%1: no registrada").arg(QLatin1String(e.accion));
            continue;
        }
        TFormVenLista w(declaracion());
        w.show();
        test::espera();
        for (const QString &p : diferenciasLista(w, e))
            problemas << QLatin1String(e.accion) + QStringLiteral(": ") + p;
    }
    EXPECT_TRUE(sinTabla.isEmpty()) << "listas sin su fila: " << sinTabla.join(' ').toStdString();
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join('\n').toStdString();
}

// Each record window's "F1 Ayuda" shows and opens the topic its Part gives it.
TEST_P(NombresRegistrados, EveryRecordWindowOpensItsHelpTopic)
{
    QStringList problemas;
    const QStringList abiertas = recorreFichas([&](TFormRegistro &f, const QString &tema) {
        auto *ayuda = f.findChild<ui::Action *>(QStringLiteral("ActionAyuda"));
        test::Navegador navegador;
        if (!ayuda || !ayuda->isVisible() || !ayuda->execute())
            problemas << f.objectName() + QStringLiteral(": F1 Ayuda oculto");
        else if (navegador.abiertas.size() != 1 ||
                 test::TemaAyuda(navegador.abiertas.first()) != tema)
            problemas << f.objectName() + QStringLiteral(": F1 Ayuda no abre «%1»").arg(tema);
    });
    EXPECT_EQ(abiertas.size(), int(std::size(kFichas))) << abiertas.join(' ').toStdString();
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join('\n').toStdString();
}

// The windows whose help is a context number of the help file: their help button opens it.
TEST_P(NombresRegistrados, EveryHelpButtonOpensItsWindowsContext)
{
    struct Caso
    {
        const char *tema;
        std::function<QWidget *()> crea;
    };
    const Caso casos[] = {
        {"82300", [] { return new TFormUsuario; }},
        {"82660", [] { return new TFormAppPersonalizar; }},
        {"10400", [] { return new TFormPago; }},
    };
    for (const Caso &c : casos) {
        std::unique_ptr<QWidget> w(c.crea());
        QAbstractButton *ayuda = nullptr;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->text()
                    .remove(QLatin1Char('&'))
                    .remove(QStringLiteral("F1 "))
                    .startsWith(QLatin1String("Ayud")))
                ayuda = b;
        ASSERT_TRUE(ayuda) << c.tema;
        test::Navegador navegador;
        ayuda->click();
        ASSERT_EQ(navegador.abiertas.size(), 1) << c.tema;
        EXPECT_EQ(test::TemaAyuda(navegador.abiertas.first()), QLatin1String(c.tema));
    }
}

TRAMONTA_APP_TEST_SUITE(NombresRegistrados);

} // namespace
