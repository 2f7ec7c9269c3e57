#pragma once
// The printed journal entries ("Listado asientos", the detailed list with their lines) and
// sub-accounts ("Ficha subcuenta", "Listado subcuentas"), with the small print dialog both
// windows open: report, order, everything or the current record, printer or preview.

#include "platform/report/Report.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace db {
class Database;
}

// The page footer of the accounting lists, alto mm high: a rule and the date and time of
// printing; the report adds its legend to the band it answers.
report::Band &PieInformeContable(report::Report &r, double alto);

// The journal window's filter as the report's footer prints it.
struct TCriteriosAsiento
{
    QString tipo, fechaDesde, fechaHasta, desde, hasta;
};

// The entries whose Codigo is codigo (todo false) or that pass filtro (an engine filter of
// the entry headers; empty: all), ordered by number (orden 0) or date (1).
class TQRAsiLis : public report::Report
{
public:
    TQRAsiLis(db::Database &libros, bool detallado, qint64 codigo, bool todo, const QString &filtro,
              int orden, const TCriteriosAsiento &criterios);

private:
    report::MemoryRowSource m_asi, m_ast;
};
// The detailed list: each entry with its lines, every amount also in the other currency.
class TQRAsiLisDet : public TQRAsiLis
{
public:
    using TQRAsiLis::TQRAsiLis;
};

// One block per sub-account with its address and the twelve months in pesetas and euros;
// or one line per sub-account with its totals. codigo alone (todo false) or the rows that
// pass filtro, ordered by code (orden 0) or title (1).
class TQRSubCtaFic : public report::Report
{
public:
    TQRSubCtaFic(db::Database &libros, const QString &codigo, bool todo, const QString &filtro,
                 int orden);

private:
    report::MemoryRowSource m_cta;
};
class TQRSubCtaLis : public report::Report
{
public:
    TQRSubCtaLis(db::Database &libros, const QString &codigo, bool todo, const QString &filtro,
                 int orden, const QString &leyenda);

private:
    report::MemoryRowSource m_cta;
};

// The print dialog: "I&nforme" and "Ordenado" lists, "Imprimir &todo", the destination, and
// "&Impr.", "Pre&v.", "&Cerrar", "A&yud.". crea builds the chosen report for a run.
class TFormContableImprimir : public QDialog
{
    Q_OBJECT
public:
    using CreaInforme =
        std::function<std::unique_ptr<report::Report>(int informe, int orden, bool todo)>;
    TFormContableImprimir(QWidget *owner, const QString &titulo, const QStringList &informes,
                          const QStringList &ordenes, CreaInforme crea);

    // Prints (closing the dialog) or previews the chosen report; false when nothing printed.
    bool Imprime(bool previsualizar);

    QComboBox *ComboInforme, *ComboOrden, *ComboDestino;
    QCheckBox *CheckTodo;
    QPushButton *BotonImprimir, *BotonPrevisualizar, *BotonCerrar, *BotonAyuda;
    std::function<QString(QWidget *, const QString &)> PideArchivoPdf;

private:
    CreaInforme m_crea;
};

// "Asiento · Imprimir" on the entry of that Codigo (the journal window's filter for "todo").
void ImprimirAsiento(qint64 codigo, QWidget *owner = nullptr);
// "Subcuenta · Imprimir" on the sub-account of that code (the sub-account window's filter
// and legend for "todo").
void ImprimirSubcuenta(const QString &codigo, QWidget *owner = nullptr);
