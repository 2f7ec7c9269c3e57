/*
 * Writes SANE's two configuration files into one temporary folder, then points SANE_CONFIG_DIR at
 * it. A later call truncates and rewrites both files in the same folder.
 */
#include "SaneDePrueba.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {

void ConfiguraSane(const QByteArray &backends, const QByteArray &mas)
{
    // Static, so the folder outlives the call and goes when the program ends.
    static QTemporaryDir sane;
    auto escribe = [&](const char *nombre, const QByteArray &datos) {
        QFile f(sane.filePath(QString::fromLatin1(nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    };
    escribe("dll.conf", backends);
    escribe("test.conf", "number_of_devices 2\nmode Gray\nresolution 50.0\n"
                         "test-picture \"Color pattern\"\ngeometry_min 0.0\n"
                         "geometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\n"
                         "br_x 40.0\nbr_y 60.0\n" +
                             mas);
    qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
}

} // namespace test
