#pragma once
// What the two document-store lists share: the documents read into a grid, the current one,
// the buttons and the deletion of a document with its file.

#include "platform/db/Database.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;

class TListaArchivex : public QWidget
{
    Q_OBJECT
public:
    struct Documento
    {
        int id = 0, enlace = 0, idEnlace = 0;
        QDateTime fechaHora;
    };
    QList<Documento> Filas;
    QDateTime FechaLista;    // when the rows were last read
    db::ResultSet Resultado; // the rows as read
    QTableWidget *Grid = nullptr;

    int Fila() const; // current row, -1 when none

protected:
    // columnas: the grid's titles; the grid shows the statement's columns in that order.
    TListaArchivex(const QStringList &columnas, QWidget *parent);
    // Reads the rows: the statement names IDDocumento, FechaHora, IDDocumentoEnlace and
    // IDEnlace among its columns; the current row is kept where it can be.
    void Lee(const QString &sql, const db::Params &params);
    void Vacia();
    QPushButton *boton(const char *nombre, const char *texto, const char *pista = "");
    // "¿Eliminar documento seleccionado?", then the row and its file; true when deleted.
    bool EliminaActual();
    // The actions' states: the subclasses' own.
    virtual void Acciones() = 0;
};
