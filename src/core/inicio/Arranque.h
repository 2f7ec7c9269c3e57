#pragma once
// The start-up and shut-down of Tramonta: each step of the program entry as a routine that
// answers whether the start goes on, so that the whole sequence can be run step by step.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class InstanciaUnica;
class QWidget;
class TFormAcceso;
class TFormDlgActualiza;

// Creates the folder and every missing parent; a failure is ignored.
void CreaDirectorio(const QString &carpeta);
// The 21 folders of DirDocumentos, in the order they are created.
QStringList CarpetasDocumentos();
// Creates DirRegCom, DirDocumentos and its 21 subfolders.
void CreaCarpetasDocumentos();
// Consumes DirDatos/personal.ini once: its non-empty values replace title, version, holder,
// trade name and NIF, which are then written into Tramonta.ini.
void ImportaPersonalizacion();
// Makes sure the broker's own office (CodigoMediador) exists as a sub-agent record.
void CreaOficinaPropia();
// The command line the program gives the updater at exit: its application number, its name
// and the data folder it runs on, which need not lie beside the program.
QStringList ArgumentosActualizador();

// What the program entry may be told (the command line) and what tests replace.
struct OpcionesArranque
{
    QString dirPrograma;      // the program's folder; empty: where the executable is
    QString dirDatos;         // the data directory; empty: DirPrograma + "Datos"
    QString basePrivada;      // tests: replaces the user's cache folder
    QString carpetaInstancia; // tests: where the single-instance lock lives
    // How the modal windows of the start are shown (tests answer them); exec() when empty.
    std::function<int(TFormDlgActualiza &)> muestraActualiza;
    std::function<int(TFormAcceso &)> muestraAcceso;
};

class TArranque
{
public:
    explicit TArranque(OpcionesArranque opciones = {});
    ~TArranque(); // frees DApp when the start made it
    TArranque(const TArranque &) = delete;
    TArranque &operator=(const TArranque &) = delete;

    // The steps, in their order; false ends the start (after the step's own message).
    bool IniciaEntorno();         // directories, settings, personal.ini, folders, data path
    bool CompruebaInstancia();    // a second copy of this installation is refused
    bool CompruebaVersionDatos(); // brings older data up to the program's version
    bool ConectaDatos();          // TDApp and its databases
    bool CompruebaOcupado();      // the busy flag of a maintenance process
    bool Acceso();                // the login
    void PreparaUsuario();        // own office and permissions of the user logged in
    // Once the main window is made, before it is shown: the word indexes found missing or
    // out of step are made again, with the shared progress window and a line in the log,
    // when no other workstation is connected (else they wait for a start alone or the
    // regeneration; the searches read without them meanwhile).
    void CompruebaIndicesPalabras();

    // Every step up to the user's permissions; false when the start ended.
    bool Inicia();
    // The whole run: Inicia, the main window, the message loop and Termina. Exit code.
    int Ejecuta();
    // After the main window has closed: frees DApp and starts the updater when asked.
    // Answers whether the updater was started.
    bool Termina();

    QString IdInstalacion() const { return m_idInstalacion; }

private:
    OpcionesArranque m_opciones;
    QString m_idInstalacion;
    std::unique_ptr<InstanciaUnica> m_instancia;
    bool m_dappPropio = false;
};
