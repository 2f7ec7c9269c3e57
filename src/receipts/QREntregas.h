#pragma once
// The vouchers and lists of payments on account and of advances, their data modules, and the
// small print dialog (report type, order, "Imprimir &todo") that they share with the
// invoices to sub-agents and collectors.

#include "platform/report/Report.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

// Payments on account of a filter in an order, with the names and amounts as printed.
class TDEnt
{
public:
    TDEnt(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"));
    report::MemoryRowSource Ent;
    int Numero = 0;
    QString Total, TotalContra; // the sum of the amounts, and its counter-value
};

// Advances of a filter in an order.
class TDAnt
{
public:
    TDAnt(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"));
    report::MemoryRowSource Ant;
    int Numero = 0;
    QString Total, TotalContra;
};

class TQREntFic : public report::Report
{
public:
    explicit TQREntFic(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"));

private:
    TDEnt m_datos;
};

class TQREntLis : public report::Report
{
public:
    // leyenda: the criteria lines printed at the foot of every page.
    TQREntLis(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"),
              const QStringList &leyenda = {});

private:
    TDEnt m_datos;
};

class TQRAntFic : public report::Report
{
public:
    explicit TQRAntFic(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"));

private:
    TDAnt m_datos;
};

class TQRAntLis : public report::Report
{
public:
    TQRAntLis(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"),
              const QStringList &leyenda = {});

private:
    TDAnt m_datos;
};

// The print dialog of one kind of document: "Ficha" or "Listado", an order, and the current
// record or ("Imprimir &todo") every record of the caller's filter.
class TFormDocImprimir : public QDialog
{
    Q_OBJECT
public:
    // The report of a choice: listado false for "Ficha"; filtro "Codigo=n" or the caller's.
    using Fabrica = std::function<std::unique_ptr<report::Report>(
        bool listado, const QString &filtro, const QString &orden)>;
    TFormDocImprimir(QWidget *parent, const QString &titulo,
                     const QList<QPair<QString, QString>> &ordenes, int codigo,
                     const QString &filtroTodo, Fabrica fabrica);

    std::unique_ptr<report::Report> CreaInforme() const;
    bool Ejecuta(bool previsualizar); // true when printed

    QComboBox *ComboInforme, *ComboOrden, *ComboDestino;
    QCheckBox *CheckTodo;
    QPushButton *BImprimir, *BPrevisualizar, *BCerrar, *BAyuda;

private:
    QList<QPair<QString, QString>> m_ordenes;
    int m_codigo;
    QString m_filtroTodo;
    Fabrica m_fabrica;
};

// The criteria lines of the lists, read from the window open (or, with none, the receipt of
// the record printed).
QStringList LeyendaEntregas(int codigo);
QStringList LeyendaAnticipos(int codigo);

// The print dialogs of the payments and the advances on a record and the caller's filter.
void ImprimeEntregas(int codigo, const QString &filtro);
void ImprimeAnticipos(int codigo, const QString &filtro);
