#pragma once
// The read-only text grids of the header-and-rows windows (bank remittances, payment
// notices): their cells, and the "&Lista" page of every header.

#include <QTableWidget>

namespace db {
struct ResultSet;
}

// A cell of such a grid; numbers go right-aligned.
QTableWidgetItem *CeldaTexto(const QString &texto, bool derecha = false);
// A date as dd/mm/yyyy; empty for none.
QString TextoFecha(const QVariant &fecha);

// Number, date, title and situation of every header; a double click asks for that one.
class TListaCabeceras : public QTableWidget
{
    Q_OBJECT
public:
    // tituloNumero: the first column's caption ("Nº R.B.", "Nº Avis.").
    explicit TListaCabeceras(const QString &tituloNumero, QWidget *parent = nullptr);
    // Rows of number, date, title and situation, in that column order.
    void Llena(const db::ResultSet &filas);

signals:
    void elegida(int codigo);
};
