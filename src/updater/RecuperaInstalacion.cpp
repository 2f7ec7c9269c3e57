#include "RecuperaInstalacion.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "upgrade/ReestructuraTabla.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool renombra(const QString &de, const QString &a)
{
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) == 0;
}

// The field changes of the installation, those not in the tables yet, in one transaction.
bool aplicaCampos(const DiarioInstalacion &d)
{
    if (d.campos.isEmpty())
        return true;
    try {
        db::Database base(QStringLiteral("DBRECUPERA"));
        db::Location ubicacion = TDApp::UbicacionDatos(d.dirDatos);
        ubicacion.shared = false;
        base.open(ubicacion);
        db::Transaction t(base);
        // A field added by a change that already committed is there: applying it again
        // would fail.
        for (const QString &linea : d.campos)
            if (!CampoYaAnadido(base, linea))
                ReestructuraTabla(base, linea);
        t.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Every file back as it was before the installation, last change first.
void deshaz(const DiarioInstalacion &d)
{
    for (auto it = d.cambios.crbegin(); it != d.cambios.crend(); ++it) {
        if (!it->respaldo.isEmpty()) {
            // Moved aside: back in place over whatever took it.
            if (QFileInfo::exists(it->respaldo))
                renombra(it->respaldo, it->destino);
        } else if (!QFileInfo::exists(it->preparado)) {
            // A new file already moved in.
            QFile::remove(it->destino);
        }
        QFile::remove(it->preparado);
    }
}

// Every file in its place and the old ones dropped.
void completa(const DiarioInstalacion &d)
{
    for (const auto &c : d.cambios) {
        if (QFileInfo::exists(c.preparado))
            renombra(c.preparado, c.destino);
        if (!c.respaldo.isEmpty())
            QFile::remove(c.respaldo);
    }
}

void limpiaTemporales(const QString &carpeta)
{
    if (carpeta.isEmpty())
        return;
    const QDir d(carpeta);
    for (const QString &n : d.entryList({QStringLiteral("$UpdTmp$*")}, QDir::Files | QDir::Hidden))
        QFile::remove(d.filePath(n));
}

} // namespace

QString RutaDiarioInstalacion(const TContextoActualizador &c)
{
    return c.DirDatos + QStringLiteral("/Instalacion.diario");
}

RecuperacionInstalacion RecuperaInstalacion(const TContextoActualizador &c)
{
    const QString ruta = RutaDiarioInstalacion(c);
    RecuperacionInstalacion r = RecuperacionInstalacion::Nada;
    DiarioInstalacion d;
    bool conserva = false;
    if (QFileInfo::exists(ruta) && LeeDiarioInstalacion(ruta, &d)) {
        // Finished only when every file had reached its place and the tables take their
        // changes; otherwise put back, files and tables together (the tables' transaction
        // never committed).
        if (d.colocado && aplicaCampos(d)) {
            completa(d);
            r = RecuperacionInstalacion::Completada;
            // The version last: until it is recorded the journal stays for the next start.
            if (!d.version.isEmpty()) {
                try {
                    RegistraVersion(d.ficheroIni, d.version);
                } catch (const std::runtime_error &) {
                    conserva = true;
                }
            }
        } else {
            deshaz(d);
            r = RecuperacionInstalacion::Deshecha;
        }
    }
    if (!conserva)
        QFile::remove(ruta);
    QFile::remove(ruta + QStringLiteral(".nuevo"));
    for (const QString &carpeta : {c.DirApp, c.DirDatos, c.DirDocumentos()})
        limpiaTemporales(carpeta);
    return r;
}
