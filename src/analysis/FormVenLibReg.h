#pragma once
// The statutory register books (collaborators, policies and supplements, premiums collected,
// claims handled): a period, the book's rows in a grid that sorts by any column, the record
// behind a line, and the book's "Oficial" report. The four windows share this implementation
// and differ in their definition.

#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QTabWidget;
class TFrameBotInforme;
class TFrameFilComboBox;
class TFrameFilHorFecha;

struct ColumnaLibro
{
    QString campo, titulo;
    int ancho = 90;
    bool visible = true;
};

struct DefLibro
{
    QString clase, titulo, rotuloFecha, informe, noEncontrado, ordenInicial;
    int ayuda = 0;
    QString sql; // with :desde and :hasta (and :iCod, :sTipo for the first)
    std::vector<ColumnaLibro> columnas;
    QString resumen;            // caption of the row count
    bool sumaTotal = false;     // a second summary row with the sum of Total
    bool colaboradores = false; // the "Tipo" choice
    QString campoAbrir;         // the key the "Abrir" opener takes
    std::function<void(int)> abrir;
    // The yearly table the book reads, filled by "Anualizar primas y capitales": when it
    // holds nothing for the period the message says to run that first.
    QString tablaAnual;
};

const DefLibro &DefLibRegColaborador();
const DefLibro &DefLibRegPoliza();
const DefLibro &DefLibRegPrima();
const DefLibro &DefLibRegSiniestro();

class TFormVenLibReg : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenLibReg(const DefLibro &def, QWidget *parent = nullptr);
    ~TFormVenLibReg() override;

    void Analizar();
    void Limpiar();
    void Abrir();
    void Enviar();
    void Ordena(int columna);
    bool Abierto() const { return m_abierto; }
    // The rows in the grid's order, as the report receives them.
    report::MemoryRowSource &Filas() { return *m_filas; }

    TFrameBotInforme *FrameBotInforme;
    TFrameFilHorFecha *FrameFilHorFecha;
    TFrameFilComboBox *FrameFilComboBox = nullptr;
    QTableView *DBGridMas;
    QPlainTextEdit *MemoLey;
    QTableWidget *StringGridRes;
    QDateTime Consulta;

private:
    void cierra();
    void carga();
    DefLibro m_def;
    db::ResultSet m_rs;
    QStandardItemModel *m_modelo;
    std::unique_ptr<report::MemoryRowSource> m_filas;
    bool m_abierto = false;
    int m_orden = -1;
};

// The book's "Oficial" report over the window's rows.
class TQRLibRegOficial : public report::Report
{
public:
    explicit TQRLibRegOficial(const QString &clase);
};
