#include "Arranque.h"

#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/InstanciaUnica.h"
#include "core/Log.h"
#include "core/Permisos.h"
#include "core/TrataExcepcion.h"
#include "core/Version.h"
#include "core/inicio/FormAcceso.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "upgrade/FormDlgActualiza.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kSeccionConfiguracion = QStringLiteral("Configuracion");

// The settings files that may hold the busy flag: the one the updater and the index
// regeneration write, and the one older installations kept beside it.
QStringList ficherosOcupado()
{
    return {ArchivoConfiguracion(), DirDatos + QStringLiteral("/Vek.ini")};
}

bool mismoFichero(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

void CreaDirectorio(const QString &carpeta)
{
    QDir().mkpath(carpeta);
}

QStringList CarpetasDocumentos()
{
    return {QStringLiteral("Anticipo"),
            QStringLiteral("Aviso de cobro"),
            QStringLiteral("Cliente - Tomador"),
            QStringLiteral("Compañía"),
            QStringLiteral("Correspondencia"),
            QStringLiteral("Entrega a cuenta"),
            QStringLiteral("Inspector"),
            QStringLiteral("Mandato bancario"),
            QStringLiteral("Perito"),
            QStringLiteral("Propuesta y póliza"),
            QStringLiteral("Propuesta y póliza - Apéndice"),
            QStringLiteral("Propuesta y póliza - Asegurado"),
            QStringLiteral("Propuesta y póliza - Riesgo"),
            QStringLiteral("Proveedor"),
            QStringLiteral("Recibo"),
            QStringLiteral("Remesa banco"),
            QStringLiteral("Siniestro"),
            QStringLiteral("Siniestro - Contrario"),
            QStringLiteral("Siniestro - Pago"),
            QStringLiteral("Colaborador"),
            QStringLiteral("Taller o empresa de servicios")};
}

void CreaCarpetasDocumentos()
{
    CreaDirectorio(DirRegCom);
    CreaDirectorio(DirDocumentos);
    for (const QString &c : CarpetasDocumentos())
        CreaDirectorio(DirDocumentos + QLatin1Char('/') + c);
}

void ImportaPersonalizacion()
{
    const QString personal = DirDatos + QStringLiteral("/personal.ini");
    if (!QFileInfo::exists(personal))
        return;
    {
        const sys::IniFile p(personal);
        auto toma = [&p](const char *seccion, const char *clave, QString &destino) {
            const QString v =
                p.readString(QString::fromLatin1(seccion), QString::fromLatin1(clave));
            if (!v.isEmpty())
                destino = v;
        };
        toma("Aplicacion", "Titulo", TituloAplicacion);
        toma("Aplicacion", "Version", VersionAplicacion);
        toma("Personalizar", "Nombre", NombreTitular);
        toma("Personalizar", "Empresa", NombreComercial);
        toma("Personalizar", "Nif", NifMediador);
    }
    // Written before the file goes, so that a failed write leaves it for the next start.
    sys::IniFile ini(ArchivoConfiguracion(), sys::IniFile::Mode::Buffered);
    ini.writeString(QStringLiteral("Aplicacion"), QStringLiteral("Titulo"), TituloAplicacion);
    ini.writeString(QStringLiteral("Aplicacion"), QStringLiteral("Version"), VersionAplicacion);
    ini.writeString(QStringLiteral("Personalizacion"), QStringLiteral("Nombre"), NombreTitular);
    ini.writeString(QStringLiteral("Personalizacion"), QStringLiteral("Empresa"), NombreComercial);
    ini.writeString(QStringLiteral("Personalizacion"), QStringLiteral("Nif"), NifMediador);
    ini.flush();
    QFile::remove(personal);
}

void CreaOficinaPropia()
{
    db::Table t(&DApp->Base(), QStringLiteral("Subagent"));
    t.SetIndexFieldNames(QStringLiteral("Codigo"));
    t.Open();
    if (!t.FindKey({CodigoMediador})) {
        t.Insert();
        t.FieldByName(QStringLiteral("Codigo")).SetAsInteger(CodigoMediador);
        t.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
        t.FieldByName(QStringLiteral("Nif")).SetAsString(NifMediador);
        t.FieldByName(QStringLiteral("Apellidos")).SetAsString(NombreTitular);
        t.FieldByName(QStringLiteral("Subagente")).SetAsString(NombreTitular);
        t.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
        // Of no type, as an office's own network is: typed an external assistant, the
        // statutory books would count the office's own policies as an assistant's.
        t.FieldByName(QStringLiteral("Tipo")).Clear();
        t.Post();
    }
    t.Close();
}

TArranque::TArranque(OpcionesArranque opciones) : m_opciones(std::move(opciones)) {}

TArranque::~TArranque()
{
    if (m_dappPropio && DApp) {
        delete DApp;
        DApp = nullptr;
    }
}

bool TArranque::IniciaEntorno()
{
    // Program and data directories.
    QString programa = m_opciones.dirPrograma.isEmpty() ? QCoreApplication::applicationDirPath()
                                                        : m_opciones.dirPrograma;
    programa = QDir::cleanPath(QFileInfo(programa).absoluteFilePath());
    DirPrograma = programa.endsWith(QLatin1Char('/')) ? programa : programa + QLatin1Char('/');
    DirDatos = m_opciones.dirDatos.isEmpty()
                   ? DirPrograma + QStringLiteral("Datos")
                   : QDir::cleanPath(QFileInfo(m_opciones.dirDatos).absoluteFilePath());
    if (!QFileInfo::exists(ArchivoConfiguracion())) {
        ui::error(QStringLiteral("No se ha encontrado la base de datos."));
        return false;
    }
    m_idInstalacion = sys::installationId(DirPrograma);

    LeeConfiguracion();
    ImportaPersonalizacion();
    LeeConfiguracion();

    // Folders, built from the data directory as found before the recorded path may
    // replace it.
    DirDocumentos = DirDatos + QStringLiteral("/Documentos");
    DirRegCom = DirDatos + QStringLiteral("/RegCom");
    DirArchivex = DirDatos + QStringLiteral("/Archivex");
    CreaDirectorio(DirArchivex);
    CreaCarpetasDocumentos();
    DirPrivado = sys::privateFolder(m_idInstalacion, m_opciones.basePrivada);

    // One path for the data on every workstation: a workstation that reaches the data over
    // the network records its path; the others use the recorded one when it leads to the
    // same settings file here.
    DirDatos = QFileInfo(QFileInfo(ArchivoConfiguracion()).canonicalFilePath()).path();
    sys::IniFile ini(ArchivoConfiguracion());
    const QString dirDat =
        sys::fromStoredPath(ini.readString(kSeccionConfiguracion, QStringLiteral("DirDat")));
    if (dirDat != DirDatos && EnRed(DirDatos)) {
        ini.writeString(kSeccionConfiguracion, QStringLiteral("DirDat"), DirDatos);
    } else if (!dirDat.isEmpty() &&
               mismoFichero(dirDat + QStringLiteral("/Tramonta.ini"), ArchivoConfiguracion())) {
        DirDatos = dirDat;
    }
    MonedaPesetas = false;
    return true;
}

bool TArranque::CompruebaInstancia()
{
    return !::CompruebaInstancia(TituloAplicacion + m_idInstalacion, TituloAplicacion, &m_instancia,
                                 m_opciones.carpetaInstancia);
}

bool TArranque::CompruebaVersionDatos()
{
    if (NumeroVersion(VersionBD) >= NumeroVersion(VersionAplicacion))
        return true;
    TFormDlgActualiza dlg;
    const int r =
        m_opciones.muestraActualiza ? m_opciones.muestraActualiza(dlg) : ui::EjecutaModal(dlg);
    return r != QDialog::Rejected;
}

bool TArranque::ConectaDatos()
{
    if (!DApp) {
        DApp = new TDApp;
        m_dappPropio = true;
    }
    bool conectada = false;
    try {
        conectada = DApp->Conecta();
    } catch (const db::DataInUse &e) {
        // Another workstation has the data alone: who and where, before the login window.
        ui::error(e.message());
        return false;
    } catch (const db::ConnectionLost &) {
        // The server's own words go to the log; the user is told what to do.
        try {
            AnotaLog(TextoExcepcion(std::current_exception()));
        } catch (...) {
        }
        ui::error(MensajeServidorNoResponde());
        throw db::Abort(); // the run ends as on any error of the start, told once
    }
    if (!conectada) {
        ui::error(QStringLiteral("No se ha podido inicializar conexión con base de datos.\n\n"
                                 "Contacte con Kestovanda para más información."));
        return false;
    }
    return true;
}

bool TArranque::CompruebaOcupado()
{
    QStringList conBandera;
    for (const QString &f : ficherosOcupado())
        if (QFileInfo::exists(f) &&
            sys::IniFile(f).readInteger(kSeccionConfiguracion, QStringLiteral("Actual")) != 0)
            conBandera << f;
    if (conBandera.isEmpty())
        return true;
    if (DApp->CuentaUsuariosBDE() != 1) {
        ui::info(QStringLiteral("Vek no esta disponible temporalmente. Se están realizando "
                                "procesos en el sistema."));
        return false;
    }
    // Alone: the flag was left by a process that did not finish.
    for (const QString &f : conBandera)
        sys::IniFile(f).writeInteger(kSeccionConfiguracion, QStringLiteral("Actual"), 0);
    return true;
}

bool TArranque::Acceso()
{
    TFormAcceso acceso(DApp->Base());
    const int r =
        m_opciones.muestraAcceso ? m_opciones.muestraAcceso(acceso) : ui::EjecutaModal(acceso);
    if (r != QDialog::Accepted)
        return false;
    // The name other sessions see on the records this one locks.
    DApp->Base().setUserName(NombreUsuario);
    return true;
}

void TArranque::PreparaUsuario()
{
    CreaOficinaPropia();
    CargaPermisos(UsuarioActual);
}

void TArranque::CompruebaIndicesPalabras()
{
    db::Database &base = DApp->Base();
    const QStringList tablas = IndicesPalabrasDesfasados(base);
    if (tablas.isEmpty())
        return;
    struct Medidor
    {
        ~Medidor()
        {
            if (FormMedidor)
                FormMedidor->hide();
        }
    } medidor;
    try {
        // Alone: no other workstation waits on the tables while their rows are read whole.
        db::ExclusiveHold solo(base);
        db::Transaction t(base);
        int hechas = 0;
        CreaIndicesPalabras(base, [&](const QString &tabla) {
            if (!FormMedidor)
                return;
            if (hechas++ == 0) {
                FormMedidor->setWindowTitle(QStringLiteral("Índices de búsqueda"));
                FormMedidor->PonMaximo(int(tablas.size()));
                FormMedidor->Reinicia();
            } else {
                FormMedidor->Avanza();
            }
            FormMedidor->PonTexto(
                QStringLiteral("Rehaciendo el índice de búsqueda por palabras de ") + tabla +
                QLatin1Char('.'));
            FormMedidor->show();
        });
        t.commit();
        for (const QString &tabla : tablas)
            AnotaLog(QStringLiteral("Índice de búsqueda por palabras de ") + tabla +
                     QStringLiteral(" rehecho al arrancar."));
    } catch (const db::DataInUse &) {
        AnotaLog(QStringLiteral("Índice de búsqueda por palabras desfasado (") +
                 tablas.join(QStringLiteral(", ")) +
                 QStringLiteral("): se rehará al arrancar sin otros puestos conectados o al "
                                "regenerar índices."));
    } catch (const db::Error &e) {
        // The searches read without it; the next start tries again.
        AnotaLog(QStringLiteral("No se ha podido rehacer el índice de búsqueda por palabras (") +
                 tablas.join(QStringLiteral(", ")) + QStringLiteral("): ") + e.message());
    }
}

bool TArranque::Inicia()
{
    if (!IniciaEntorno() || !CompruebaInstancia() || !CompruebaVersionDatos() || !ConectaDatos() ||
        !CompruebaOcupado() || !Acceso())
        return false;
    // The main window gives the normal cursor back when it is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PreparaUsuario();
    return true;
}

int TArranque::Ejecuta()
{
    ActualizarAlSalir = false;
    ui::setExceptionHandler(&TrataExcepcion);
    int codigo = 0;
    try {
        if (!Inicia()) {
            // Only the main window's "Actualizar aplicación" asks for the updater; a start
            // that never reached it must not run it.
            ActualizarAlSalir = false;
            Termina();
            return 0;
        }
        {
            TFormInicio ventana;
            FormInicio = &ventana;
            CompruebaIndicesPalabras();
            ventana.show();
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            codigo = QApplication::exec();
            FormInicio = nullptr;
        }
    } catch (...) {
        // An error while starting (the database engine's, for example) is shown with its
        // own text and ends the run.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        TrataExcepcion(std::current_exception());
        ActualizarAlSalir = false;
        codigo = 1;
    }
    Termina();
    return codigo;
}

bool TArranque::Termina()
{
    if (m_dappPropio && DApp) {
        delete DApp;
        DApp = nullptr;
    }
    m_dappPropio = false;
    if (!ActualizarAlSalir)
        return false;
    ActualizarAlSalir = false;
    const QString actualizador = DirPrograma + QStringLiteral("vek5c");
    if (!QFileInfo(actualizador).isExecutable())
        return false;
    return QProcess::startDetached(actualizador, ArgumentosActualizador());
}

QStringList ArgumentosActualizador()
{
    return {QStringLiteral("1001"), QStringLiteral("Tramonta"), DirDatos};
}
