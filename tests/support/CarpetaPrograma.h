#pragma once
// A test program leaves nothing behind in the temporary folder, however it ends. Every folder
// it makes there goes into a folder of its own (TMPDIR points into it while it runs, and the
// programs it starts, a second workstation among them, inherit that), and the PostgreSQL
// servers started in there are stopped before the folder is removed. When the program ends
// without doing so (killed, crashed), a watcher outside it does: a shell of a session of its
// own, no child of the program, that waits on a socket only the program holds open.
//
// The folder the templates of a run share (Plantillas.h) stays where TMPDIR first pointed
// (CarpetaTemporalCompartida()).

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace test {

class CarpetaPrograma
{
public:
    explicit CarpetaPrograma(const QString &nombre); // the program's name
    ~CarpetaPrograma();
    CarpetaPrograma(const CarpetaPrograma &) = delete;
    CarpetaPrograma &operator=(const CarpetaPrograma &) = delete;

    QString ruta() const { return m_dir ? m_dir->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_vigia = -1; // this end of the watcher's socket
};

// The temporary folder as the first test program of a run found it.
QString CarpetaTemporalCompartida();

// Whether the process of that number is a PostgreSQL server's that has not ended.
bool PostgresVivo(qint64 pid);

// Stops (immediate shutdown) every PostgreSQL server whose data folder lies in carpeta,
// waiting for each to end.
void DetieneServidoresEn(const QString &carpeta);

} // namespace test
