#pragma once
// The printed analyses: the monthly grid of a party per block (total, net premium, broker
// and ceded commission, result, twelve months and the year), the collector grid of insurers
// and situations, and the page with the window's chart.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QImage>
#include <array>
#include <functional>
#include <vector>

struct DefInformeMensual
{
    QString clase, titulo, campoParte, campoFecha, tablaNombre, campoNombre, cabecera, rotuloTotal;
};

// The six monthly reports.
const DefInformeMensual &InformeMensual(const QString &clase);

class TQRAnaMensual : public report::Report
{
public:
    explicit TQRAnaMensual(const DefInformeMensual &def);

    // One row of amounts by month (index 0 to 11).
    struct Meses
    {
        std::array<Money, 12> to{}, pn{}, cm{}, cc{}, r{};
    };

private:
    void rellena(report::Band &b, const QString &sufijo, const Meses &m, bool numerados);
    DefInformeMensual m_def;
    Meses m_parte, m_total;
    QVariant m_codigo;
};

// The page of the chart: the picture the window draws at each run.
class TQRAnaGrafico : public report::Report
{
public:
    TQRAnaGrafico(const QString &clase, const QString &titulo, const QString &descripcion,
                  std::function<QImage()> grafico);
};

// The percentage texts of the monthly grid: broker commission, ceded commission and result
// as shares of the net premium, 0 when a divisor is zero.
void PorcentajesMes(Money pn, Money cm, Money cc, double *pcm, double *pcc, double *pr);

// The collector report: per collector, the insurers across (nine a row) and the insurer-side
// situations down, with each collector's line and the totals of all. filasCias: rows of nine
// insurers in the layout (at least three; more when the data holds more insurers).
class TQRAnaCiaFacCobrador : public report::Report
{
public:
    explicit TQRAnaCiaFacCobrador(int filasCias = 3);

    // Amounts and counts of one block: index 0 all, 1 P, 2 C, 3 A; one entry per insurer.
    struct Bloque
    {
        std::vector<std::array<Money, 4>> importe;
        std::vector<std::array<int, 4>> recibos;
        void ceros(int n);
    };

private:
    void columnas(report::Band &b, int fila, const QString &prefijo);
    void rellena(report::Band &b, int fila, const QString &prefijo, const Bloque &k, bool pcaDe1);
    QString linea(const Bloque &k) const;
    std::vector<int> m_cias;
    Bloque m_cob, m_total;
    QVariant m_cobrador;
};

// The number of slot rows the collector report needs for these rows.
int FilasCiasCobrador(report::RowSource &filas);
