#pragma once
// The numbered steps that bring the tables of an older data directory up to the program's
// version, with their log and error lists. The upgrade window drives it; tests run it alone.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Database;
}

class TActualizaDatos
{
public:
    // dirDatos: the data directory (Tramonta.ini, actual.txt, bk).
    explicit TActualizaDatos(const QString &dirDatos);
    ~TActualizaDatos();

    // The steps in their order: "7.88" ... "8.41". The newest is the version of a new data
    // directory.
    static const QStringList &Pasos();
    // Whether step paso runs for the program's version and the data's: version >= paso and
    // versionBD < paso, compared as numbers (a missing or unreadable text is 0).
    static bool PasoCorre(const QString &paso, const QString &version, const QString &versionBD);
    // The class of cancellation of a motive row (1 replacement ... 10 other).
    static int ClaseAnulacion(int codigo, const QString &motivo, const QString &tipo);

    // What the window shows: the text of what is being done, and the bar.
    std::function<void(const QString &texto)> Texto;
    std::function<void(int posicion, int maximo)> Progreso;

    // Runs every step above [Aplicacion] VersionBD and not above version. Each step is one
    // transaction; its number is written into VersionBD (file and global) after it commits,
    // and only while no error is listed (a step that would not record its number leaves
    // nothing). Once the data reaches the newest step, the catalog's tables and reference rows
    // are laid over it. At the end, also when a failure stops the run (which then propagates),
    // actual.txt and, with listed errors, ActualError.txt are written.
    void Ejecuta(const QString &version);

    QStringList Anotaciones; // the log
    QStringList Errores;     // listed failures: opening the data, backing up a table
    // What the user is told at the end without failing the run (a word index the database
    // would not make).
    QStringList Avisos;

private:
    void ejecutaPasos(const QString &version);
    void paso788();
    void paso792();
    void paso810();
    void paso825();
    void paso832();
    void paso833();
    void paso834();
    void paso835();
    void paso836();
    void paso837();
    void paso838();
    void paso839();
    void paso840();
    void paso841();
    void avisa(const QString &aviso);
    void convierteTabla(const QString &tabla);
    void completaPersonas();
    void clasificaAnulaciones(const QString &tabla, bool marcaMotivo);
    void creaIndice(const QString &tabla, const QString &indice);
    void anadeCampo(const QString &tabla, const QString &campo, bool aCero = false);
    void anota(const QString &linea);
    void texto(const QString &t);
    void maximo(int m);
    void avanza(const QString &linea);
    void escribeFicheros();

    QString m_dirDatos;
    std::unique_ptr<db::Database> m_base;
    QString m_carpetaCopia; // bk/<date and time> of this run
    int m_posicion = 0, m_maximo = 0;
};
