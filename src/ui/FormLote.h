#pragma once
// The base of the batch windows: a header record with its rows (correspondence batches,
// payment notices, bank remittances). It holds the header table and its source, the
// "Buscar" bar with its orders, the page control beside a column of buttons that opens with
// "&Cerrar" and closes with first, previous, next and last (Alt+Home, Alt+PgUp, Alt+PgDn,
// Alt+End), Enter on a header date picking it from the calendar, and the pending-edit prompt
// asked before searching, moving and closing. A window builds its pages, buttons and rules.

#include "platform/ui/PendingEdit.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TListaCabeceras;

namespace db {
class Dataset;
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

// The header controls of a titled batch page (see TFormLote::ConstruyeFichaTitulada).
struct CamposFichaTitulada
{
    ui::DBEdit *EditCodigo = nullptr, *EditTitulo = nullptr;
    ui::DBDateEdit *EditFecha = nullptr;
    ui::DBComboBox *ComboSit = nullptr;
    ui::DBMemo *MemoNota = nullptr;
    QLabel *LabelNumero = nullptr, *LabelFilas = nullptr;
    QWidget *PaginaFicha = nullptr;
};

// A header being edited is saved or dropped through the pending-edit prompt before a grid of
// the window moves off it (the grid alone would post it as typed, a new one unnumbered).
class TFormLote : public QWidget, public ui::RowSaver
{
    Q_OBJECT
public:
    ~TFormLote() override;

    std::unique_ptr<db::Table> Mas; // the header table, ordered by Codigo until searched
    db::DataSource *dsMas = nullptr;

    int Codigo() const; // the current header, 0 when new or none
    // Stands on the header numbered codigo; false when none is.
    virtual bool Posiciona(int codigo) = 0;
    // Saves the header (false when refused or failed).
    virtual bool Guardar() = 0;
    // The pending-edit prompt: Yes saves as "&Arch." does, No discards, Cancel (or closing
    // the box) stays; false when the user stays.
    bool PreguntaGuardar();
    // The header through PreguntaGuardar; another dataset's row is posted as it stands.
    bool saveRow(db::Dataset &ds) override;
    void Mueve(int como); // 0 first, 1 previous, 2 next, 3 last

    QTabWidget *Paginas = nullptr;
    QComboBox *ComboBusca = nullptr;
    QLineEdit *EditBusca = nullptr;
    QPushButton *BCerrar = nullptr, *BArchivar = nullptr;

signals:
    void cerrado();

protected:
    // One order of the search bar: its caption and the header's index fields
    // ("Fecha;Codigo"). The typed text is read by the first field's type: a number, a date
    // or the text itself.
    struct Orden
    {
        QString titulo, indice;
    };

    // nombre: the object name ("FormAviCobro"); tabla: the header table.
    TFormLote(const QString &nombre, const QString &titulo, const QString &tabla,
              QWidget *parent = nullptr);

    // The search bar, captioned etiqueta, over the page control; the buttons go beside them.
    void ConstruyeBusqueda(const QString &etiqueta, const QList<Orden> &ordenes);
    // The button column, opened by "&Cerrar".
    void ConstruyeBotones();
    // A button of the column; f runs with its errors shown.
    QPushButton *Boton(const QString &texto, const QString &pista, std::function<void()> f);
    void EspacioBotones(int pixels);
    // The four moving buttons after espacio pixels; they close the column.
    void ConstruyeNavegacion(int espacio);
    // The list page's grid over the header table (tituloNumero: its first caption): the row
    // picked there, by a click or by the keys, is the current header, after the prompt; a
    // double click or Enter shows it on the first page.
    TListaCabeceras *ConstruyeLista(const QString &tituloNumero);
    // The deletion's question (Sí / No), naming the current header under it as the list
    // shows it: its number, date and title. True on Sí.
    bool PreguntaEliminar(const QString &pregunta);
    // The "&Ficha" page of a batch headed by its number, date, situation, title and notes
    // (correspondence, payment notices), with a caption line for its rows: the caption on the
    // left, the count on the right. Fills campos; the rows' grid goes into the returned layout.
    // sits: the situation's letters, the first one a new header's; pistaSit: their meaning;
    // columnas: the grid columns the title and the notes span.
    QVBoxLayout *ConstruyeFichaTitulada(CamposFichaTitulada &campos, const QString &rotuloNumero,
                                        const QStringList &sits, const QString &pistaSit,
                                        const QString &rotuloFilas, int columnas);
    // A new header of such a page: number 0 (given when archived), today, the first situation.
    void NuevaCabeceraTitulada(const QString &sit);
    // Enter on the date picks it from the calendar (the header goes into editing).
    void FechaConEnter(ui::DBDateEdit *fecha);
    // After a move button or a search, whether or not the record changed.
    virtual void despuesDeNavegar() {}

    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void busca(const QString &texto);
    QHBoxLayout *m_principal = nullptr;
    QVBoxLayout *m_botones = nullptr;
    QList<Orden> m_ordenes;
    TListaCabeceras *m_lista = nullptr;
    QString m_tituloNumero;
};

// The modal frame of a batch window: closing it goes through the window's prompt, and the
// window's "&Cerrar" closes it.
class TDialogoLote : public QDialog
{
public:
    TDialogoLote(TFormLote *form, const QSize &tamano);
    void done(int r) override;

private:
    TFormLote *m_form;
};
