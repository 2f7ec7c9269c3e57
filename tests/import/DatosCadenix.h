#pragma once
// Insurer files the import tests build: a file of lines in the Windows code page, and one
// record of the 1475-character layout.

#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace test {

// Writes the lines, each ended by CR LF, in the Windows code page; answers the path.
QString FicheroCadenix(const QString &ruta, const QStringList &lineas);
// The message of the error f ends with, or "sin error".
QString ErrorDe(const std::function<void()> &f);
// A fixed-width line of that length with texts at 1-based positions, blanks elsewhere.
QString LineaFija(int longitud, const std::map<int, QString> &piezas = {});
// An Aviva dBase table written by Debian's python3-dbf (an independent writer): three rows,
// policies 12345, 999 (deleted) and 777; without its PT column when asked.
QString TablaAvivaDbf(const QString &ruta, bool sinPt = false);
// A line of n delimited items, x1, x2... but for the ones given (by 1-based column).
QString LineaColumnas(int n, const std::map<int, QString> &dadas, QChar separador = ';');

// A 526-character line of the Groupama layout (policy and receipt in one record): the
// texts of mas at their 1-based positions, -1 for the collecting agent.
QString LineaGroupama(const QString &poliza, const QString &recibo, const QString &efecto,
                      const std::map<int, QString> &mas = {});

// One record of the layout; amounts as the 15 characters of the file.
struct Linea1475
{
    QString cia = "G", ramo = "01", poliza = "000012345", aplicacion = "APL001";
    QString recibo = "123456789X";
    QString efecto = "20250301", cargo = "20250301", vto = "20260301";
    QString agente = "00012", cobrador = "00012";
    QString comisiones[5] = {"000000000001500", "000000000000500", "000000000000000",
                             "000000000000000", "000000000000000"};
    QString retenciones[5] = {"000000000000225", "000000000000075", "000000000000000",
                              "000000000000000", "000000000000000"};
    QString extorno = "N";
    QString priNet = "000000000030000", impuesto = "000000000002000", recargo = "000000000000500",
            consorcio = "000000000000300", total = "000000000032800";

    QString texto() const;
};

// The posting fixture with the insurer of the files (12, "Generali Prueba") assigned to the
// 1475-character format in Tramonta.ini, the broker's office (1), a sub-agent (5) and a
// product.
class CadenixFixture : public ContabilidadFixture
{
protected:
    static constexpr int kCia = 12;
    static constexpr int kSub = 5;

    void SetUp() override;

    QString ini() const { return dirDatos() + "/Tramonta.ini"; }
    // A policy of the insurer with that number, started on 1 January.
    int poliza(const char *numero);
    // A file of the data directory.
    QString fichero(const QString &nombre, const QStringList &lineas)
    {
        return FicheroCadenix(dirDatos() + "/" + nombre, lineas);
    }

    std::unique_ptr<DatosRecibos> d;
    int ramo = 0;
};

} // namespace test
