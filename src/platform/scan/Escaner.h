#pragma once
// Scanners over SANE: the devices attached, and the pages of one acquisition as images.
// The program asks for colour, a resolution, the document feeder and both sides; a device
// that cannot do one of them scans as it can.

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace scan {

struct Dispositivo
{
    QString nombre; // SANE's device name ("test:0")
    QString fabricante, modelo;
    QString texto() const; // what the user sees: maker and model
};

// The devices SANE finds now (local ones and those of the network backends).
QList<Dispositivo> Dispositivos();

struct Ajustes
{
    bool predeterminados = false; // leave the device's own settings as they are
    bool alimentador = true;      // the automatic document feeder, when the device has one
    bool dobleCara = false;
    int ppp = 170;
};

class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Escaner
{
public:
    explicit Escaner(const QString &nombre); // throws Error when it cannot be opened
    ~Escaner();
    Escaner(const Escaner &) = delete;
    Escaner &operator=(const Escaner &) = delete;

    bool AdmiteDobleCara() const;
    bool TieneAlimentador() const;
    // Scans until the feeder is empty (one page without it). progreso gets the number of the
    // page being read and how much of it is read (0 to 100, -1 when the device does not say):
    // before each page and after each chunk of it the device delivers, so that a single page
    // shows its progress too. It answers false to stop: the page being read is dropped, the
    // pages already read are kept.
    QList<QImage> Adquiere(const Ajustes &a, const std::function<bool(int, int)> &progreso = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace scan
