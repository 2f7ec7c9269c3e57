/*
 * Builds the window of pending actions: one HTML panel of support links and one of suggestions
 * drawn from settings, permissions, row counts and overdue work. A suggestion's link target is a
 * five-character key, followed by a record number where one is needed; the click handler splits it
 * and opens the matching window. Drawing and clicking share the same lookup, so a link appears
 * only when its key has an opener. The panels are rebuilt after a handled click, except for the
 * update action, and when the MDI subwindow is activated. DApp and the current-user values must be
 * set first, because the constructor already runs the queries.
 */
#include "FormAsistenteAccion.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormAppPersonalizar.h"
#include "core/FormConfiguracion.h"
#include "core/FormUsuario.h"
#include "core/Permisos.h"
#include "core/RegistroAsistente.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ErrorReport.h"
#include "reference/FormCompania.h"
#include "ui/AbridoresRegistro.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The opener of a link target (the target's first five characters), empty when none.
std::function<void(int)> abridor(const QString &destino)
{
    const QString clave = destino.left(5);
    // A registered target is looked up first, so it takes precedence over the built-in keys below.
    if (std::function<void(int)> registrado = DestinoAsistenteRegistrado(clave))
        return registrado;
    // Gives an opener only when there is a host and the action is known. The host is asked for
    // again at the click instead of being captured. The lambda keeps the bare name pointer, so
    // callers must pass string literals, as those below do.
    auto accion = [](const char *nombre) -> std::function<void(int)> {
        if (!AnfitrionActual() || !AbridorDe(QLatin1String(nombre)))
            return {};
        return [nombre](int) { AnfitrionActual()->EjecutaAccion(QLatin1String(nombre)); };
    };
    if (clave == QLatin1String("CLINU"))
        return accion("ActionClienteNuevo");
    if (clave == QLatin1String("POLNU"))
        return accion("ActionPolizaNueva");
    // A record opener receives the number behind the key: POLMO57 ends in a call with 57. When no
    // opener is registered, control runs through the remaining tests to the empty function.
    if (clave == QLatin1String("POLMO"))
        if (AbridorRegistro a = AbridorRegistroDe(QStringLiteral("Poliza")))
            return a;
    // The function itself is copied into the lambda, so the link does not depend on the registry
    // entry later. The record number is ignored, since a new product has none.
    if (clave == QLatin1String("PRDNU"))
        if (const AbridoresRegistro *a = AbridoresDe(QStringLiteral("Producto")); a && a->nuevo)
            return [nuevo = a->nuevo](int) { nuevo(); };
    if (clave == QLatin1String("TAREA"))
        if (AbridorRegistro a = AbridorRegistroDe(QStringLiteral("Tarea")))
            return a;
    return {};
}

// Opens a span that the caller has to close. Both panels open one for the title, close it, and
// open a second that lasts until their final closing tag.
QString fuente(int puntos)
{
    return QStringLiteral("<span style=\"font-family: Arial; font-size: %1pt\">").arg(puntos);
}

// An item: its text, then its link, then two line breaks. A link whose window does not
// exist in this build is shown as plain text.
QString enlace(const QString &destino, const QString &etiqueta)
{
    if (!DestinoAsistenteDisponible(destino))
        return etiqueta;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(destino, etiqueta);
}

// texto is inserted as HTML, not as plain text. Values that come from data must be escaped by the
// caller, as the update entry does with its version.
QString item(const QString &texto, const QString &destino, const QString &etiqueta)
{
    return texto + enlace(destino, etiqueta) + QStringLiteral("<br><br>");
}

// The registration happens during static initialisation; the factory runs later, when it is given
// a host.
RegistroVentanaInicio regInicio("FormAsistenteAccion", [](TAnfitrion &f) -> QWidget * {
    auto *w = new TFormAsistenteAccion(f.Ventana());
    QMdiSubWindow *sub = f.MuestraHija(w);
    // Without a subwindow there is no activation to follow. The widget is still returned, already
    // filled by its constructor.
    if (!sub)
        return w;
    // The signal also arrives for other subwindows, and with null when none is active, so only
    // this window's own activation triggers the queries again. Using w as context ends the
    // connection when the widget is destroyed.
    QObject::connect(f.AreaMDI(), &QMdiArea::subWindowActivated, w, [w, sub](QMdiSubWindow *s) {
        if (s == sub)
            ui::guarded(w, [w] { w->Refresca(); });
    });
    return w;
});

} // namespace

bool DestinoAsistenteDisponible(const QString &destino)
{
    const QString clave = destino.left(5);
    // These keys are handled directly in HTMLFormAccionesAnchorClick and are unknown to abridor. A
    // key added there must be added here too, or its link is drawn as plain text.
    static const QStringList propios = {QStringLiteral("PERFD"), QStringLiteral("CORCD"),
                                        QStringLiteral("USUFD"), QStringLiteral("ACTNU"),
                                        QStringLiteral("CIANU")};
    return propios.contains(clave) || bool(abridor(destino));
}

TFormAsistenteAccion::TFormAsistenteAccion(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormAsistenteAccion"));
    setWindowTitle(QStringLiteral("Acciones pendientes (BETA)"));
    // Closing the window destroys it, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto panel = [this](const char *nombre) {
        auto *b = new QTextBrowser(this);
        b->setObjectName(QLatin1String(nombre));
        // Otherwise the browser would try to load a key such as PERFD as a document and replace
        // the panel. With this off, a click only emits anchorClicked.
        b->setOpenLinks(false);
        b->setFrameShape(QFrame::NoFrame);
        return b;
    };
    HTMLFormAcciones = panel("HTMLFormAcciones");
    HTMLFormSoporte = panel("HTMLFormSoporte");
    HTMLFormWeb = panel("HTMLFormWeb");
    // A key has no scheme, so it travels as a relative URL and toString() gives it back unchanged,
    // capitals and number included.
    connect(HTMLFormAcciones, &QTextBrowser::anchorClicked, this, [this](const QUrl &u) {
        ui::guarded(this, [&] { HTMLFormAccionesAnchorClick(u.toString()); });
    });
    // These links are web addresses and not internal keys, so they bypass the key handler and do
    // not cause a refresh.
    connect(HTMLFormSoporte, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &u) { AbreEnlace(this, u.toString()); });

    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QWidget::close);

    auto *paneles = new QHBoxLayout;
    paneles->addWidget(HTMLFormAcciones, 3);
    paneles->addWidget(HTMLFormSoporte, 2);
    paneles->addWidget(HTMLFormWeb, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(BitBtnCerrar);
    auto *v = new QVBoxLayout(this);
    v->addLayout(paneles, 1);
    v->addLayout(abajo);
    resize(900, 520);
    // Comes last because it writes into the panels created above.
    Refresca();
}

// The support text needs no query and is set first, so it is in place even if acciones() throws;
// in that case the actions panel and m_acciones keep their former content.
void TFormAsistenteAccion::Refresca()
{
    m_soporte = soporte();
    HTMLFormSoporte->setHtml(m_soporte);
    m_acciones = acciones();
    HTMLFormAcciones->setHtml(m_acciones);
}

QString TFormAsistenteAccion::soporte() const
{
    const QString web = WebFabricante();
    // Nothing is put between the base address and ruta, so the base has to bring its own trailing
    // slash.
    auto a = [&](const char *ruta, const QString &etiqueta) {
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(web + QLatin1String(ruta), etiqueta);
    };
    return fuente(14) + QStringLiteral("<b>Centro de soporte Tramonta</b></span><br><br>") +
           fuente(10) +
           QStringLiteral("<b>Casos prácticos</b><br>Aprenda a utilizar Tramonta con casos "
                          "prácticos, que le explican los pasos para realizar muchas tareas<ul>") +
           QStringLiteral("<li>") +
           a("casos-practicos/como-buscar-un-cliente-metodo-avanzado/",
             QStringLiteral("¿Cómo buscar un cliente? método avanzado")) +
           QStringLiteral("</li><li>") +
           a("casos-practicos/como-enviar-correo-electronico-a-clientes-desde-tramonta/",
             QStringLiteral("¿Cómo enviar correo electrónico a clientes desde Tramonta?")) +
           QStringLiteral("</li><li>") +
           a("casos-practicos/como-anotar-o-programar-tareas-de-una-poliza/",
             QStringLiteral("¿Cómo añadir o programar tareas en la agenda a una póliza?")) +
           QStringLiteral("</li></ul>") +
           a("casos-practicos/", QStringLiteral("Leer más casos prácticos")) +
           QStringLiteral("<br><br><b>Consultas gratis</b><br>Puede preguntar o leer consultas "
                          "que ha realizado otros usuarios. ") +
           a("consultas/", QStringLiteral("Hacer pregunta / Leer consultas")) +
           QStringLiteral("<br><br><b>Actualizaciones</b><br>") +
           a("actualizaciones/", QStringLiteral("Ver historial de actualizaciones")) +
           QStringLiteral("<br><br><b>Sugerencias</b><br>Si quiere añadir alguna funcionalidad "
                          "nueva a Tramonta o comunicar alguna modificación, vaya ahora a ") +
           a("sugerencias/", QStringLiteral(" Hacer sugerencias")) + QStringLiteral("</span>");
}

QString TFormAsistenteAccion::acciones() const
{
    QString h =
        fuente(14) + QStringLiteral("<b>Acciones pendientes</b></span><br><br>") + fuente(10);
    const TDatosMembrete &m = DatosMembrete;
    // One blank field out of the six is enough for the entry, and it goes away once all are
    // filled. Users without the permission are not told about it.
    if (TienePermiso(97, 0) &&
        (m.Direccion.isEmpty() || m.Telefono1.isEmpty() || m.Email.isEmpty() ||
         m.Postal.isEmpty() || m.Poblacion.isEmpty() || m.Provincia.isEmpty()))
        h += item(QStringLiteral("<b>Personalizar Tramonta</b><br>Faltan sus datos (dirección, "
                                 "teléfono, ...) para personalizar Tramonta. "),
                  QStringLiteral("PERFD"), QStringLiteral("Añadir datos ahora"));
    if (TienePermiso(2, 0) && (ConfigCorreo.Direccion.isEmpty() || ConfigCorreo.Smtp.isEmpty()))
        h += item(QStringLiteral("<b>Enviar correo electrónico</b><br>Configuración incompleta. "
                                 "No puede enviar mensajes de correo. "),
                  QStringLiteral("CORCD"), QStringLiteral("Completar configuración"));
    if (TienePermiso(1, 0) && (NomUsuario.isEmpty() || ApellidosUsuario.isEmpty()))
        h += item(QStringLiteral("<b>Configurar usuario</b><br>Configure los datos de contacto: "
                                 "Nombre, apellidos, ... "),
                  QStringLiteral("USUFD"), QStringLiteral("Añadir datos"));
    // With no check registered there is no entry. Otherwise the check is called on every refresh,
    // so also each time the window is activated, and the panel waits for its answer.
    if (const ComprobacionActualizacion &c = ComprobacionActualizacionRegistrada()) {
        // The check itself is silent when the service cannot be reached; an error it raises
        // (a reply that makes no sense) goes on to the main window's handler.
        QString version, disponible;
        if (c(&version, &disponible))
            h += item(QStringLiteral("<b>Actualizaciones</b><br>Se ha encontrado una nueva "
                                     "actualización ") +
                          TituloAplicacion.toHtmlEscaped() + QLatin1Char(' ') +
                          version.toHtmlEscaped() + QStringLiteral(" disponible ") +
                          disponible.toHtmlEscaped() + QStringLiteral(". "),
                      QStringLiteral("ACTNU"), QStringLiteral("Instalar actualización"));
    }
    // The permission is tested first, so the rows are not counted for users who could not add a
    // company anyway.
    if (TienePermiso(35, 1) && CuentaFilas(QStringLiteral("Compania")) == 0)
        h += item(QStringLiteral("<b>Configure aseguradoras</b><br>Puede introducir la/s "
                                 "aseguradora/s ahora o después al añadir las pólizas. "),
                  QStringLiteral("CIANU"), QStringLiteral("Añadir aseguradora"));
    if (TienePermiso(17, 1) && CuentaFilas(QStringLiteral("Ramo")) == 0)
        h += item(QStringLiteral("<b>Configure producto/s de las aseguradora/s</b><br>Configure "
                                 "producto/s (Coche, hogar, comunidades, ahorro, ..) para la/s "
                                 "asegruadora/s. "),
                  QStringLiteral("PRDNU"), QStringLiteral("Añadir producto"));
    if (TienePermiso(15, 1)) {
        const int n = CuentaFilas(QStringLiteral("Cliente"));
        // The text depends on the count: 0 clients gives the first message, 1 to 4 the second, and
        // from the fifth client on there is no entry.
        if (n == 0)
            h += item(QStringLiteral("<b>Ya puede introducir sus clientes en Tramonta</b><br>"
                                     "Todavía no ha introducido ningún cliente. "),
                      QStringLiteral("CLINU"), QStringLiteral("Añadir un cliente ahora"));
        else if (n <= 4)
            h += item(QStringLiteral("<b>Introduzca clientes</b><br>Ya ha guardado algún cliente, "
                                     "es ahora de introducir alguno más. "),
                      QStringLiteral("CLINU"), QStringLiteral("Nuevo cliente"));
    }
    if (TienePermiso(22, 1)) {
        // Same steps as for clients: a fourth policy still shows the reminder, a fifth removes it.
        const int n = CuentaFilas(QStringLiteral("Poliza"));
        if (n == 0)
            h += item(QStringLiteral("<b>Mi primera póliza</b><br>Ya es ahora de introducir su "
                                     "primera póliza en Tramonta. "),
                      QStringLiteral("POLNU"), QStringLiteral("Añadir póliza"));
        else if (n <= 4)
            h += item(QStringLiteral("<b>Introduzca pólizas</b><br>Introduzca todas las pólizas "
                                     "de su cartera, para tomar el control. "),
                      QStringLiteral("POLNU"), QStringLiteral("Guardar póliza"));
    }

    db::Database &base = DApp->Base();
    // A task is overdue when its state is P and its start lies before this moment, and it is
    // listed if the user stands in either of the two user columns. The same user is bound under
    // two names, one per placeholder. IDTarea settles equal start times, so the order stays the
    // same between refreshes.
    const db::ResultSet tareas =
        base.select(QStringLiteral("SELECT IDTarea, FechaHoraInicio, Tarea FROM tblTarea "
                                   "WHERE Estado = 'P' AND FechaHoraInicio < :ahora "
                                   "AND ((IDUsuario = :u) OR (IDUsuario1 = :u1)) "
                                   "ORDER BY FechaHoraInicio, IDTarea"),
                    {{QStringLiteral("ahora"), QDateTime::currentDateTime()},
                     {QStringLiteral("u"), UsuarioActual},
                     {QStringLiteral("u1"), UsuarioActual}});
    if (!tareas.rows.isEmpty()) {
        h += QStringLiteral("<b>Mis tareas atrasadas</b>");
        // At most ten tasks are shown, oldest first: of 14 overdue ones, the four most recent stay
        // out until earlier ones are dealt with.
        for (int i = 0; i < tareas.rows.size() && i < 10; ++i) {
            // Columns are read by position, so the indexes 0 to 2 must follow the order of the
            // SELECT above.
            const auto &t = tareas.rows[i];
            h += QStringLiteral("<br>") +
                 sys::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), t[1].toDateTime()) +
                 QLatin1Char(' ') + t[2].toString().toHtmlEscaped() + QLatin1Char(' ') +
                 enlace(QStringLiteral("TAREA") + QString::number(t[0].toInt()),
                        QStringLiteral("Abrir tarea"));
        }
        h += QStringLiteral("<br><br>");
    }
    if (TienePermiso(22, 3)) {
        // The comparison is strict, so a receipt that falls due today is not listed yet. A policy
        // without a due date is not listed either, since a comparison with null does not hold in
        // SQL.
        const db::ResultSet polizas = base.select(
            QStringLiteral("SELECT Codigo, Poliza, VtoRecibo FROM Poliza "
                           "WHERE Sit = 'V' AND VtoRecibo < :hoy ORDER BY VtoRecibo, Codigo"),
            {{QStringLiteral("hoy"), QDate::currentDate()}});
        // The heading is written only when at least one policy follows it.
        if (!polizas.rows.isEmpty()) {
            h += QStringLiteral("<b>Pólizas en vigor, falta renovación recibo</b>");
            // The same limit of ten as for the tasks, beginning with the receipts that expired
            // first.
            for (int i = 0; i < polizas.rows.size() && i < 10; ++i) {
                const auto &p = polizas.rows[i];
                h += QStringLiteral("<br>Nº póliza cía: ") + p[1].toString().toHtmlEscaped() +
                     QStringLiteral(" Vto recibo: ") + sys::formatDate(p[2].toDate()) +
                     QLatin1Char(' ') +
                     enlace(QStringLiteral("POLMO") + QString::number(p[0].toInt()),
                            QStringLiteral("Modificar póliza"));
            }
            h += QStringLiteral("<br><br>");
        }
    }
    // Closes the 10-point span opened at the top, which encloses the entries.
    return h + QStringLiteral("</span>");
}

void TFormAsistenteAccion::HTMLFormAccionesAnchorClick(const QString &destino)
{
    const QString clave = destino.left(5);
    // TAREA12 gives the key TAREA and the number 12. A key alone, such as CLINU, leaves an empty
    // rest that converts to 0, which the openers for new records ignore.
    const int codigo = destino.mid(5).toInt();
    if (clave == QLatin1String("PERFD"))
        AbrePersonalizar(this);
    else if (clave == QLatin1String("CORCD"))
        AbreConfiguracion(this, true);
    else if (clave == QLatin1String("USUFD"))
        AbreUsuarios(this, UsuarioActual);
    else if (clave == QLatin1String("ACTNU")) {
        // Without a host the click has no effect.
        if (AnfitrionActual())
            AnfitrionActual()->EjecutaAccion(QStringLiteral("ActionActualizar"));
        // Leaves without Refresca, so the entry stays on the panel and the update check is not run
        // again straight after the action.
        return;
    } else if (clave == QLatin1String("CIANU"))
        NuevaCompania();
    else if (const auto abre = abridor(destino))
        abre(codigo);
    else
        return;
    // Reached once a handled key has run its opener, so that a suggestion just completed
    // disappears. Unknown keys have returned before this. Changes made in a window that stays open
    // show up at the next activation.
    Refresca();
}
