#pragma once
// The desktop's program for files, as the tests have it: while it lives it notes every file
// the program asks the desktop to open. Without it a test machine has no program for them.

#include <QList>
#include <QObject>
#include <QUrl>

namespace test {

class AbridorFicheros : public QObject
{
    Q_OBJECT
public:
    AbridorFicheros();
    ~AbridorFicheros() override;
    QList<QUrl> abiertos;
public slots:
    void abre(const QUrl &u);
};

} // namespace test
