#pragma once
// The search pickers over queries: policies, receipts and bank entities are searched by
// words over several fields at once; remittances, settlements and claims by one field
// chosen in a mode list. Typed values reach SQL only as bound parameters.

#include "FormLis.h"
#include "platform/db/Database.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace db {
class Query;
}

// The word searches.
enum class BusquedaPalabras { Polizas, Recibos, Entidades };

// How a mode search reads its text.
enum class ValorModo {
    Numero,      // a whole number
    Fecha,       // a date in the short date format
    Texto,       // the text as typed
    Mayusculas,  // the text in upper case
    Prefijo,     // the text as typed, as a prefix (LIKE text%)
    PrefijoMayus // the text in upper case, as a prefix
};

struct ModoBusca
{
    QString titulo;
    QString campo; // compared with the value ("Codigo", "Upper (Titulo)", "sin.SinCia")
    ValorModo valor = ValorModo::Numero;
    QString orden; // " ORDER BY ..." field
};

// A code column shown through readable names ("Sit" with "Propuesta=P,...").
struct TextoCodigo
{
    QString campo;
    QStringList pares; // "Nombre=valor"
};

struct DeclaracionBusca
{
    QString nombre, titulo;
    QString base; // word search: the base statement; mode search: the SELECT ending in WHERE
    QString clave = QStringLiteral("Codigo");
    QList<ColumnaLis> columnas;
    QList<TextoCodigo> textos;
    // Word search.
    bool palabras = false;
    BusquedaPalabras tipo = BusquedaPalabras::Polizas;
    QString ordenPalabras; // the initial sort
    QString noEncontrado;
    // Mode search.
    QList<ModoBusca> modos;
    int modoInicial = 0;    // the mode chosen when the window is shown
    bool pideValor = false; // an empty box is answered with a message
};

// The words of a search text: split at blanks, a phrase in double quotes is one word.
QStringList PalabrasBusqueda(const QString &texto);
// "campo IS NOT NULL AND fold LIKE :p0 AND fold LIKE :p1 ...": every word (as compared)
// somewhere in the column's text (ColumnaPalabras), one parameter per word named prefijo + its
// number. The plain test tells the databases that the column's table cannot be missing, so
// that an outer-joined table is read first rather than after joining every row of the list.
QString GrupoPalabras(const QString &campo, const QStringList &palabras, const QString &prefijo,
                      db::Params &params);
// The same, first narrowed to the rows the word index finds (AcotaPalabras) where it serves the
// words; tablaMas is the table of the alias mas.
QString GrupoPalabrasIndexado(const QString &tablaMas, const QString &campo,
                              const QStringList &palabras, const QString &prefijo,
                              db::Params &params);
// The WHERE clause of a word search and its parameters; empty when the text has no word.
QString CondicionPalabras(BusquedaPalabras tipo, const QString &texto, const QString &extra,
                          db::Params &params);

// The search picker window.
class TFormLisBusca : public QDialog
{
    Q_OBJECT
public:
    TFormLisBusca(const DeclaracionBusca &decl, const QString &extra = {},
                  QWidget *parent = nullptr);
    ~TFormLisBusca() override;

    int resultado() const { return m_resultado; }
    // Runs the search of the text in the box (what Enter does).
    void buscar();
    db::Query &consulta() { return *m_consulta; }

    QLineEdit *EditBus = nullptr;     // EditMas in mode search
    QComboBox *ComboBoxMas = nullptr; // mode search only
    ui::DBGrid *DBGrid = nullptr;
    QPushButton *BitBtnAceptar = nullptr;  // BitBtnAce in mode search
    QPushButton *BitBtnCancelar = nullptr; // BitBtnCer in mode search

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void cierraResultado();
    void buscaPalabras(const QString &texto);
    void buscaModo(const QString &texto);
    void abreCon(const QString &sql, const db::Params &params);
    void aplicaTextos(); // coded columns shown by name
    int codigoActual() const;
    void actualizaAceptar();
    void acepta();

    DeclaracionBusca m_decl;
    QString m_extra;
    std::unique_ptr<db::Query> m_consulta;
    std::unique_ptr<db::DataSource> m_fuente;
    int m_resultado = 0;
    QStringList m_nombresParam;
};

int SeleccionaPoliza();
int SeleccionaPolizaIndividual();
int SeleccionaPolizaColectiva(int codigo);
int SeleccionaRecibo(int codigo);
// condicion: an SQL condition over the receipt alias mas, written by the program.
int SeleccionaReciboCondicion(int codigo, const QString &condicion);
int SeleccionaEntidad();
int SeleccionaRemesa();
int SeleccionaLiqCompania();
int SeleccionaLiqSubagente();
int SeleccionaLiqProveedor();
int SeleccionaSiniestro();

namespace lis {
const DeclaracionBusca &Poliza();
const DeclaracionBusca &Recibo();
const DeclaracionBusca &Entidad();
const DeclaracionBusca &Remesa();
const DeclaracionBusca &LiqCompania();
const DeclaracionBusca &LiqSubagente();
const DeclaracionBusca &LiqProveedor();
const DeclaracionBusca &Siniestro();
} // namespace lis
