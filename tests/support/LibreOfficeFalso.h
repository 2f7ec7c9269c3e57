#pragma once
// A stand-in for LibreOffice's launcher, first on PATH while the object lives: a shell script
// that fails at once, hangs with a child of its own, or does its job at once keeping a copy of
// the document it was given (a conversion's "PDF" is that copy too, left in its --outdir); it
// notes every process it started so that a test can see that none outlives the job.

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace test {

class LibreOfficeFalso
{
public:
    enum Modo { Falla, Cuelga, Cumple };
    explicit LibreOfficeFalso(Modo modo);
    ~LibreOfficeFalso(); // PATH as it was
    LibreOfficeFalso(const LibreOfficeFalso &) = delete;
    LibreOfficeFalso &operator=(const LibreOfficeFalso &) = delete;

    int ejecuciones() const;           // times the launcher was started
    QList<qint64> procesos() const;    // the launcher's and its child's process numbers
    bool algunoVivo() const;           // after up to 2 s; a zombie counts as ended
    bool esperaArranque(int ms) const; // until the child of a hanging run exists
    // Cumple: each run's arguments after the launcher's own options, and the copy of the
    // document it was given (its last argument), in the order of the runs.
    QStringList argumentos() const;
    QStringList documentos() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace test
