#pragma once
// The bank remittance reports: the record report "Ficha recibos banco" (each remittance with
// its charges and its own totals) and the list "Listado recibos banco", their data module and
// the print dialog "Recibos banco · Imprimir".

#include "platform/report/Report.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

// The remittances of a filter in an order, with their charges and mandates.
class TDRb
{
public:
    // filtro: an engine filter over RecBan ("Codigo=12"); empty: every remittance.
    // orden: the index fields ("Codigo", "Fecha", "Titulo").
    TDRb(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"));
    report::MemoryRowSource Rb;
    report::MemoryRowSource Det;
};

class TQRRecBanFic : public report::Report
{
public:
    explicit TQRRecBanFic(const QString &filtro = {},
                          const QString &orden = QStringLiteral("Codigo"));

private:
    TDRb m_datos;
};

class TQRRecBanLis : public report::Report
{
public:
    explicit TQRRecBanLis(const QString &filtro = {},
                          const QString &orden = QStringLiteral("Codigo"));

private:
    TDRb m_datos;
};

class TFormRecBanImprimir : public QDialog
{
    Q_OBJECT
public:
    TFormRecBanImprimir(QWidget *parent, int remesa, const QString &filtroLista);

    // The report of the choices made (its filter and order).
    std::unique_ptr<report::Report> CreaInforme() const;
    // Prints (true when printed) or previews.
    bool Ejecuta(bool previsualizar);

    QComboBox *ComboInforme, *ComboOrden, *ComboDestino;
    QCheckBox *CheckTodo;
    QPushButton *BImprimir, *BPrevisualizar, *BCerrar, *BAyuda;

private:
    int m_remesa;
    QString m_filtroLista;
};

// The print dialog of the remittance window on a remittance.
void ImprimeRemesasBanco(int remesa);
