#pragma once
// The printed invoices ("Ficha factura", "Listado facturas") and due dates, the book of
// issued and received invoices with its summary by VAT rate, the operations with third
// parties above a threshold, and the small windows and print dialogs that run them.

#include "accounting/core/AsientoFactura.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class Database;
}

// An invoice row as the reports print it, with its derived amounts and titles.
struct TFilaFactura
{
    int Codigo = 0, Asiento = 0;
    QString Tipo, Factura, TipR, Concepto, CliPro, Cuenta, CueRet;
    QDate Fecha, FecFra;
    std::array<Money, 3> Bas{}, TotIva{};
    std::array<double, 3> Iva{}, Rec{};
    double Ret = 0;
    Money RetTot, Total;
    QString CPTit, CPNif, CtaTit, CRTit;
};

// The invoice data of the reports: the invoices of the working set that pass an engine
// filter (empty: all), in the order of an index of Factura.
class TDFac
{
public:
    explicit TDFac(db::Database &libros) : m_libros(libros) {}
    std::vector<TFilaFactura> Lee(const QString &filtro, const QString &indice);

private:
    db::Database &m_libros;
};

// The invoice window's list filter as the list report's footer prints it.
struct TCriteriosFactura
{
    QString desde, hasta, tipo, fechaDesde, fechaHasta;
};

class TQRFacFic : public report::Report
{
public:
    TQRFacFic(db::Database &libros, const QString &filtro, const QString &indice);

private:
    report::MemoryRowSource m_fac;
};

class TQRFacLis : public report::Report
{
public:
    TQRFacLis(db::Database &libros, const QString &filtro, const QString &indice,
              const TCriteriosFactura &criterios);

private:
    report::MemoryRowSource m_fac;
};

// The due dates that pass filtro, with the window's legend in the footer.
class TQRConVtoLis : public report::Report
{
public:
    TQRConVtoLis(db::Database &libros, const QString &filtro, const QString &leyenda);
    Money Pagos, Cobros;

private:
    report::MemoryRowSource m_vto;
};

// One slot of the invoice book's summary.
struct TTramoIva
{
    double Iva = 0;
    Money Base, Cuota;
};

// The book of issued (emitidas) or received invoices recorded between two dates typed as
// dd/mm/yyyy (an invalid one sets no limit), in invoice-date order.
class TQRLibFactura : public report::Report
{
public:
    TQRLibFactura(db::Database &libros, bool emitidas, const QString &fechaDesde,
                  const QString &fechaHasta);
    // The summary rows by rate: the first four laid out in the summary's slots, then one
    // row for each further rate.
    std::vector<TTramoIva> Tramos;
    int Facturas = 0;

private:
    report::MemoryRowSource m_fac;
};

// The clients (ventas) or providers whose invoice totals of the period exceed umbral
// (working currency), with the count and the grand total.
class TQROpeTercero : public report::Report
{
public:
    TQROpeTercero(db::Database &libros, bool ventas, const QString &fechaDesde,
                  const QString &fechaHasta, Money umbral);
    int Numero = 0;
    Money Total;

private:
    report::MemoryRowSource m_ter;
};

// The threshold typed in the working currency, in euros; false when it is not a number.
bool LeeUmbral(const QString &texto, Money *euros);

// "Facturas emitidas y recibidas": dates and kind, then print or preview the book.
class TFormLibFactura : public QDialog
{
    Q_OBJECT
public:
    explicit TFormLibFactura(QWidget *parent = nullptr);
    bool Imprime(bool previsualizar);

    QLineEdit *EditDesde, *EditHasta;
    QRadioButton *RadioEmitidas, *RadioRecibidas;
    QPushButton *BotonImprimir, *BotonPrevisualizar;
};

// "Operaciones con terceros": dates, threshold and kind, then print or preview.
class TFormOpeTercero : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOpeTercero(QWidget *parent = nullptr);
    bool Imprime(bool previsualizar);
    void MuestraEtiqueta();

    QLineEdit *EditDesde, *EditHasta, *EditUmbral;
    QLabel *LabelUmbral;
    QRadioButton *RadioVentas, *RadioCompras;
    QPushButton *BotonImprimir, *BotonPrevisualizar;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

// "Factura · Imprimir" and "Vencimientos · Imprimir" on the current record (the window's
// filter for "Imprimir todo").
void ImprimeFactura(int codigo, QWidget *owner = nullptr);
void ImprimeVencimientos(int codigo, QWidget *owner = nullptr);
