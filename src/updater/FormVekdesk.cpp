/*
 * Runs an update from a small fixed window: checks that the application is closed, asks the
 * service over HTTP what it offers, fetches the package by FTP and has InstalaActualizacion
 * install it. The whole chain runs inside one click: BitBtnActClick makes the checks and the
 * clean-up, actualiza talks to the service, and DescargaActualizacion downloads and installs. They
 * share m_servicio, m_proxies and Respuesta, which actualiza has to fill before the later steps
 * read them. While the window exists the installation's ini carries Actual=1, and closing it down
 * writes 0.
 */
#include "FormVekdesk.h"

#include "core/Cripta.h"
#include "core/DApp.h"
#include "core/InstanciaUnica.h"
#include "platform/db/Database.h"
#include "platform/net/Errors.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "updater/ClavePublica.h"
#include "updater/Lh5Unit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kConfiguracion = QStringLiteral("Configuracion");
const QString kErrorConexion =
    QStringLiteral("Error en conexión. Vek no se ha podido conectar.  "
                   "Compruebe el funcionamiento de su conexión a internet.");

void info(const QString &texto)
{
    ui::message(ui::Icon::Information, texto, ui::Ok);
}

// An update number names a folder on the service: one plain name.
bool nombreSimple(const QString &n)
{
    // A slash is not in the set, so "12/../9" is refused. "." and ".." are made of allowed
    // characters and need the two tests that follow.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return valido.match(n).hasMatch() && n != QLatin1String(".") && n != QLatin1String("..");
}

} // namespace

TFormVekdesk::TFormVekdesk(const TContextoActualizador &contexto, OpcionesVekdesk opciones,
                           QWidget *parent)
    : QDialog(parent), m_contexto(contexto), m_opciones(std::move(opciones))
{
    // An empty path in the options stands for the user's own settings file; it is settled here
    // because both reading and saving use it.
    if (m_opciones.ficheroProxy.isEmpty())
        m_opciones.ficheroProxy = FicheroProxy();
    setObjectName(QStringLiteral("FormVekdesk"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setWindowTitle(kTituloActualizador);

    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    auto *banda = new QFrame(this);
    banda->setAutoFillBackground(true);
    QPalette p = banda->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    banda->setPalette(p);
    banda->setFixedWidth(64);
    auto *icono = new QLabel(banda);
    icono->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(40, 40));
    auto *bl = new QVBoxLayout(banda);
    bl->addWidget(icono, 0, Qt::AlignHCenter | Qt::AlignTop);
    fila->addWidget(banda);

    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(10, 10, 10, 10);
    fila->addLayout(cuerpo);
    auto *intro = new QLabel(QStringLiteral("Utilice Vek para descargar e instalar revisiones y "
                                            "actualizaciones. Haga clic en 'Actualizar' para "
                                            "comenzar."),
                             this);
    intro->setWordWrap(true);
    QFont fuerte = intro->font();
    fuerte.setBold(true);
    intro->setFont(fuerte);
    intro->setMinimumWidth(380);
    cuerpo->addWidget(intro);

    auto *producto = new QHBoxLayout;
    auto *etiquetaProducto = new QLabel(QStringLiteral("Producto instalado"), this);
    etiquetaProducto->setFont(fuerte);
    LabelApp = new QLabel(this);
    LabelApp->setObjectName(QStringLiteral("LabelApp"));
    LabelApp->setFont(fuerte);
    LabelApp->setStyleSheet(QStringLiteral("color: blue"));
    producto->addWidget(etiquetaProducto);
    producto->addWidget(LabelApp);
    producto->addStretch();
    cuerpo->addSpacing(6);
    cuerpo->addLayout(producto);

    // The three labels are the stages of a run: negrita turns each one bold when its stage begins,
    // and BitBtnActClick puts all three back to normal before the next run.
    auto *pasos = new QGridLayout;
    LabelCon = new QLabel(QStringLiteral("Conexión"), this);
    LabelDes = new QLabel(QStringLiteral("Descarga"), this);
    LabelDesRec = new QLabel(QStringLiteral("0 / 0"), this);
    LabelIns = new QLabel(QStringLiteral("Instalar"), this);
    LabelCon->setObjectName(QStringLiteral("LabelCon"));
    LabelDes->setObjectName(QStringLiteral("LabelDes"));
    LabelDesRec->setObjectName(QStringLiteral("LabelDesRec"));
    // Room for the counter of a large download, so that the window keeps its size.
    LabelDesRec->setMinimumWidth(LabelDesRec->fontMetrics().horizontalAdvance(
        QStringLiteral("Recibidos 999999 Kb de 999999 Kb")));
    LabelIns->setObjectName(QStringLiteral("LabelIns"));
    pasos->addWidget(LabelCon, 0, 0);
    pasos->addWidget(LabelDes, 0, 1);
    pasos->addWidget(LabelIns, 0, 2);
    pasos->addWidget(LabelDesRec, 1, 1, 1, 2);
    cuerpo->addSpacing(6);
    cuerpo->addLayout(pasos);
    Med = new QProgressBar(this);
    Med->setObjectName(QStringLiteral("Med"));
    // A percentage, as ActualizaProgreso computes it.
    Med->setRange(0, 100);
    Med->setValue(0);
    Med->setTextVisible(false);
    cuerpo->addWidget(Med);

    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    cuerpo->addWidget(linea);
    auto *botones = new QHBoxLayout;
    BitBtnCon = new QPushButton(QStringLiteral("C&onfigurar"), this);
    BitBtnCon->setToolTip(QStringLiteral("Configurar PROXY"));
    BitBtnAct = new QPushButton(QStringLiteral("&Actualizar"), this);
    BitBtnAct->setToolTip(QStringLiteral("Actualizar"));
    BitBtnSal = new QPushButton(QStringLiteral("&Salir"), this);
    BitBtnSal->setToolTip(QStringLiteral("Salir de Vek"));
    BitBtnAct->setDefault(true);
    botones->addWidget(BitBtnCon);
    botones->addStretch();
    botones->addWidget(BitBtnAct);
    botones->addWidget(BitBtnSal);
    cuerpo->addLayout(botones);
    connect(BitBtnCon, &QPushButton::clicked, this, &TFormVekdesk::BitBtnConClick);
    connect(BitBtnAct, &QPushButton::clicked, this, &TFormVekdesk::BitBtnActClick);
    connect(BitBtnSal, &QPushButton::clicked, this, &TFormVekdesk::BitBtnSalClick);
    // The window always takes the size its layout asks for, so a label that grew would resize it;
    // hence the width reserved for the counter above.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // FormCreate.
    LabelApp->setText(m_contexto.Nombre);
    escribeActual(QStringLiteral("1"));
    // Read once. BitBtnConClick changes this copy and saves it, and actualiza derives the proxies
    // from it at the start of each run, so a change counts from the next click on.
    ConfigProxy = LeeProxy(m_opciones.ficheroProxy);
}

TFormVekdesk::~TFormVekdesk()
{
    // Destructors are noexcept by default: an exception leaving this one would end the program
    // through std::terminate.
    try {
        escribeActual(QStringLiteral("0"));
    } catch (...) {
        // Nothing more can be done while closing.
    }
}

// Opens the ini anew for each write and flushes at once, so that no copy read earlier is held
// while an installation runs.
void TFormVekdesk::escribeActual(const QString &valor)
{
    sys::IniFile ini(m_contexto.Ini(), sys::IniFile::Mode::Buffered);
    ini.writeString(kConfiguracion, QStringLiteral("Actual"), valor);
    ini.flush();
}

void TFormVekdesk::negrita(QLabel *l, bool si)
{
    QFont f = l->font();
    f.setBold(si);
    l->setFont(f);
}

// The transfers and the installation run in the window's own thread, so nothing is redrawn unless
// events are processed here. Clicks and keys are held back until the normal event loop is running
// again, so they cannot start or close anything in the middle of a step.
void TFormVekdesk::repinta()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A total of 0 or less means the size is not known: the bar stays where it is and the division by
// zero is avoided. Otherwise the percentage is rounded to the nearest, so 3 of 8, which is 37.5,
// shows as 38.
void TFormVekdesk::ActualizaProgreso(qint64 valor, qint64 total)
{
    if (total <= 0)
        return;
    Med->setValue(int(std::llround(double(valor) * 100.0 / double(total))));
    repinta();
}

// Override cursors are stacked, so all of them are taken off; otherwise the wait cursor would stay
// over the message. They are not put back: after the message the callers give up the run.
void TFormVekdesk::MuestraError(const QString &texto)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ui::message(ui::Icon::Error, texto, ui::Ok, this);
}

// Tries to take the same lock itself; not getting it means that the program is running. The lock's
// name has to match the one the program uses, character by character.
bool TFormVekdesk::FicheroEnUso()
{
    // The main program holds its single-instance lock while it runs.
    const sys::IniFile ini(m_contexto.Ini());
    QString titulo = ini.readString(QStringLiteral("Aplicacion"), QStringLiteral("Titulo"));
    // An ini without a title falls back to the application's name.
    if (titulo.isEmpty())
        titulo = m_contexto.Nombre;
    // The id is made from the folder, so its spelling is evened out first: "/opt/x", "/opt/x/" and
    // "/opt/./x" all become "/opt/x/". The root folder already ends in a slash and gets no second
    // one.
    QString dirApp = QDir::cleanPath(QFileInfo(m_contexto.DirApp).absoluteFilePath());
    if (!dirApp.endsWith(QLatin1Char('/')))
        dirApp += QLatin1Char('/');
    const InstanciaUnica prueba(titulo + sys::installationId(dirApp), m_opciones.carpetaInstancia);
    return !prueba.Adquirida();
}

bool TFormVekdesk::BloqueosEnUso()
{
    // Any other program connected to the installation's data holds it.
    db::Database base(QStringLiteral("DBVEK"));
    base.open(TDApp::UbicacionDatos(m_contexto.DirDatos));
    // The connection just opened counts as one session, so only a second one means that somebody
    // else is using the data. An exception on the way goes up to BitBtnActClick, which shows it
    // and does not start the update.
    const bool enUso = base.sessionCount() > 1;
    base.close();
    return enUso;
}

void TFormVekdesk::BitBtnSalClick()
{
    close();
}

void TFormVekdesk::BitBtnConClick()
{
    vek::TFormConfiguracion dlg(ConfigProxy, this);
    if (ui::EjecutaModal(dlg) == QDialog::Accepted)
        GuardaProxy(m_opciones.ficheroProxy, ConfigProxy);
}

// The version is read from the ini at each call. Both the query and the download notice come
// before the installation, so both name the version still installed.
TInstalacionActualizable TFormVekdesk::instalacion() const
{
    return {m_contexto.Aplicacion, m_contexto.Nombre,
            sys::IniFile(m_contexto.Ini())
                .readString(QStringLiteral("Aplicacion"), QStringLiteral("Version"))};
}

// Goes from the general to the particular, each failure with its own message: an internet
// connection, the service's identity file and then its command address. On false the user has
// already been told why, so the caller just returns.
bool TFormVekdesk::CompruebaServidor()
{
    if (!HayConexionInternet()) {
        MuestraError(QStringLiteral("No se ha encontrado una conexión a Internet válida."));
        return false;
    }
    net::TransferOptions o;
    o.proxy = m_proxies.Http;
    QByteArray identidad;
    try {
        identidad = net::httpGet(m_servicio.FicheroIdentidad(), o);
    } catch (const net::Error &) {
        MuestraError(kErrorConexion);
        return false;
    }
    // The content is compared byte for byte, because a request can succeed and still bring
    // something else, such as the login page of a public network. That counts as a service out of
    // order, not as a failed connection.
    if (identidad != QByteArray(kIdentidadFichero)) {
        MuestraError(QStringLiteral("Kestovanda le informa que el Servidor de Vekaria está fuera "
                                    "de servicio temporalmente. Disculpen las molestías."));
        return false;
    }
    try {
        // The reply is not looked at; what matters is that the request did not fail.
        net::httpGet(m_servicio.DireccionComandos() + QStringLiteral("?Cmd=Vek5"), o);
    } catch (const net::Error &) {
        MuestraError(kErrorConexion);
        return false;
    }
    return true;
}

// Answers false when the download folder cannot be made or the installation fails. A failed
// transfer is not caught here: its exception goes up to BitBtnActClick, which shows it and
// restores the window.
bool TFormVekdesk::DescargaActualizacion()
{
    negrita(LabelDes, true);
    repinta();
    const QString temp = m_contexto.DirDescarga();
    if (!QDir().mkpath(temp)) {
        MuestraError(QStringLiteral("Error creando directorio temporal. Imposible continuar.  "
                                    "Contacte con Kestovanda Soporte si el problema persiste."));
        return false;
    }
    // The number comes from the service and becomes part of the FTP paths below, so it is checked
    // before any path is built from it.
    if (!nombreSimple(Respuesta.Numero))
        throw net::Error(QStringLiteral("El servidor de actualizaciones ha indicado una "
                                        "actualización no válida."));
    // The service's FTP server takes its user, password and paths in single-byte text.
    net::FtpServer ftp{m_servicio.HostFtp, m_servicio.PuertoFtp,
                       sys::toCp1252(Respuesta.UsuarioFtp), sys::toCp1252(Respuesta.ClaveFtp)};
    net::TransferOptions o;
    o.proxy = m_proxies.Ftp;
    o.progress = [this](qint64 hecho, qint64 total) {
        // A report without a total keeps the last one known, so the counter does not drop back to
        // 0 halfway. With 2560 of 10240 bytes it reads "Recibidos 2 Kb de 10 Kb", as 2.5 goes to
        // the even 2.
        if (total > 0)
            m_tamano = total;
        // Rounded to the nearest, halves to even.
        LabelDesRec->setText(QStringLiteral("Recibidos %1 Kb de %2 Kb")
                                 .arg(qint64(std::nearbyint(double(hecho) / 1024.0)))
                                 .arg(qint64(std::nearbyint(double(m_tamano) / 1024.0))));
        repinta();
    };
    // For application 1001 and update "57" this gives "1001/57/", relative to the folder the FTP
    // login leads to.
    const QString carpeta = QString::number(m_contexto.Aplicacion) + QLatin1Char('/') +
                            Respuesta.Numero + QLatin1Char('/');
    const QString firma = QLatin1String(kExtensionFirma);
    // Each file is followed by its signature, of the same name plus kExtensionFirma. All are left
    // in DirDescarga under the names they have on the service, since InstalaActualizacion is given
    // only the context and the key, not the paths.
    for (const QString &nombre : {QStringLiteral("Actual.ini"), m_contexto.Paquete()}) {
        // Forgets the size of the previous file, which would otherwise show until the first report
        // that brings a total.
        m_tamano = 0;
        net::ftpDownload(ftp, sys::toCp1252(carpeta + nombre), temp + QLatin1Char('/') + nombre, o);
        net::ftpDownload(ftp, sys::toCp1252(carpeta + nombre + firma),
                         temp + QLatin1Char('/') + nombre + firma, o);
    }
    net::TransferOptions h;
    h.proxy = m_proxies.Http;
    // Sent once both files and both signatures are there and before anything is installed. If it
    // fails, the exception ends the run with the installation untouched.
    net::httpGet(DireccionAvisoDescarga(m_servicio, instalacion(), Respuesta.Numero), h);
    negrita(LabelIns, true);
    repinta();
    // A key given in the options takes the place of the one built into the program.
    const QString clave =
        m_opciones.clavePublica.isEmpty() ? ClavePublicaActualizaciones() : m_opciones.clavePublica;
    return InstalaActualizacion(m_contexto, clave,
                                [this](qint64 v, qint64 t) { ActualizaProgreso(v, t); });
}

// Everything that can refuse the update comes first, while no button or cursor has been changed,
// so those paths can simply return. The two checks differ: FicheroEnUso looks for the program
// itself, started from this folder, and BloqueosEnUso for any other connection to its data.
void TFormVekdesk::BitBtnActClick()
{
    const QString nombre = m_contexto.Nombre;
    const QString reinicie = QStringLiteral("Vuelva a intentarlo de nuevo. Si el problema persiste "
                                            "reinicie el ordenador \nque tiene la instalación "
                                            "principal (Servidor).");
    if (FicheroEnUso()) {
        ui::message(ui::Icon::Error,
                    QStringLiteral("Algunos ficheros de ") + nombre +
                        QStringLiteral(" están en uso.\n") +
                        QStringLiteral("Compruebe que tiene cerrado ") + nombre +
                        QStringLiteral(".\n") + reinicie,
                    ui::Ok, this);
        return;
    }
    bool bloqueos = false;
    try {
        bloqueos = BloqueosEnUso();
    } catch (const std::exception &e) {
        ui::error(QString::fromUtf8(e.what()), this);
        return;
    }
    if (bloqueos) {
        ui::message(ui::Icon::Error,
                    QStringLiteral("Los ficheros de bloqueo para la base de datos están en uso.\n"
                                   "Compruebe que tiene cerrado ") +
                        nombre + QStringLiteral(".\n") + reinicie,
                    ui::Ok, this);
        return;
    }
    if (ui::message(ui::Icon::Information,
                    QStringLiteral("Haga copia de seguridad antes de realizar este proceso. "
                                   "¿Continuar?"),
                    ui::Yes | ui::No, this) != ui::Yes)
        return;

    // From here on the run ends with the buttons enabled and the normal cursor back.
    struct Fin
    {
        TFormVekdesk *f;
        ~Fin()
        {
            for (QPushButton *b : {f->BitBtnCon, f->BitBtnAct, f->BitBtnSal})
                b->setEnabled(true);
            // Takes off as many cursors as there are, possibly none: MuestraError and actualiza
            // may have removed them already.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
    } fin{this};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPushButton *b : {BitBtnCon, BitBtnAct, BitBtnSal})
        b->setEnabled(false);
    // Clears what an earlier run left in the window: bold labels, counter and bar.
    for (QLabel *l : {LabelCon, LabelDes, LabelIns})
        negrita(l, false);
    LabelDesRec->setText(QStringLiteral("0 / 0"));
    Med->setValue(0);
    repinta();
    try {
        actualiza();
    } catch (const ELh5TablaInconsistente &) {
        // A stream the decoder cannot read ends the updater with exit code 1.
        escribeActual(QStringLiteral("0"));
        // ArranqueActualizador returns this as the program's exit code once the window has closed.
        // The failures handled below leave it alone and keep the window open for another try.
        m_codigoSalida = 1;
        close();
    } catch (const std::exception &e) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ui::error(QString::fromUtf8(e.what()), this);
    }
}

// The conversation with the service, from its address to the result of the installation. It
// returns normally at every point where the user has been told the outcome or has declined; other
// failures leave as exceptions for BitBtnActClick.
void TFormVekdesk::actualiza()
{
    {
        // Read again at each run, so an address the administrator fills in while the window is
        // open counts at the next click.
        const sys::IniFile ini(m_contexto.Ini());
        m_servicio = LeeServicioActualizacion(ini);
    }
    // Without the service's address there is nobody to ask: the administrator is told what to
    // fill in, rather than the user's connection blamed.
    if (!m_servicio.Configurado()) {
        MuestraError(QStringLiteral("No hay ningún servicio de actualización configurado. El "
                                    "administrador debe indicar la dirección del servicio en "
                                    "ServidorHttp, sección [Actualizacion] de ") +
                     QDir::toNativeSeparators(QFileInfo(m_contexto.Ini()).absoluteFilePath()) +
                     QLatin1Char('.'));
        return;
    }
    // Has to come before CompruebaServidor, whose requests already go through the HTTP proxy; the
    // FTP one is for the package files.
    m_proxies = AplicaProxy(ConfigProxy);
    negrita(LabelCon, true);
    repinta();
    if (!CompruebaServidor())
        return;
    QByteArray texto;
    try {
        net::TransferOptions o;
        o.proxy = m_proxies.Http;
        texto = net::httpGet(DireccionConsulta(m_servicio, instalacion()), o);
    } catch (const net::Error &) {
        MuestraError(kErrorConexion);
        return;
    }
    Respuesta = LeeRespuestaActualizacion(texto, 10);
    // The order of the tests matters: first whether this updater is recent enough for the
    // application, then number "0" for nothing new, then available "0" for an update announced for
    // a later date. Only after these is the update offered.
    if (Respuesta.VersionMinima > kVersionActualizador) {
        MuestraError(QStringLiteral("Esta versión de Vek no puede actualizar la versión de su "
                                    "aplicación.\nContacte con Kestovanda para más información."));
        return;
    }
    // info, unlike MuestraError, leaves the cursor as it is, so the wait cursor set by
    // BitBtnActClick is taken off before the messages and the question below.
    QApplication::restoreOverrideCursor();
    if (Respuesta.Numero == QLatin1String("0")) {
        info(QStringLiteral("No se ha encontrado ninguna actualización nueva de su aplicación."));
        return;
    }
    if (Respuesta.Disponible == QLatin1String("0")) {
        info(QStringLiteral("Se ha encontrado una nueva actualización (") + Respuesta.Version +
             QStringLiteral(").\n\nEsta actualización estará disponible el ") + Respuesta.Fecha +
             QStringLiteral(" a las ") + Respuesta.Hora + QLatin1Char('.'));
        return;
    }
    // The label is what the main program compares at its next start: without one the update
    // could not be told apart from the installed version.
    if (Respuesta.Version.trimmed().isEmpty()) {
        MuestraError(QStringLiteral("La actualización ofrecida no indica su versión. No se ha "
                                    "descargado nada."));
        return;
    }
    if (ui::message(ui::Icon::Question,
                    QStringLiteral("Actualización v") + Respuesta.Version +
                        QStringLiteral(" disponible. ¿Descargar e instalar ahora?"),
                    ui::Yes | ui::No, this) != ui::Yes)
        return;
    // Back to the wait cursor for the long part. If the download throws, the loop below is skipped
    // and Fin in BitBtnActClick removes it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool instalada = DescargaActualizacion();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The installation recorded the version its signed manifest names.
    if (instalada) {
        info(QStringLiteral("Instalación realizada."));
    } else {
        info(QStringLiteral("Error: Proceso no completado.\nInténtelo de nuevo, si el problema "
                            "persiste contacte con Kestovanda."));
    }
}
