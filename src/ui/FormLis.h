#pragma once
// The table picker: a modal window listing one master table in a chosen order, moving to
// the nearest row while the user types, and answering the key of the row chosen. Each
// entity's picker is a declaration (DeclaracionLis) given to this one window.

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace db {
class Database;
class DataSource;
class Table;
} // namespace db

namespace ui {
class DBGrid;
}

// One column of the list: a field of the table (or of a looked-up name) and its title.
struct ColumnaLis
{
    QString campo;
    QString titulo; // empty: the field name
};

// A display column taken from another table: the name whose key equals the link field.
struct NombreLis
{
    QString campo;    // calculated field of the list ("lCia")
    QString tabla;    // table holding the names ("Compania")
    QString clave;    // its key ("Codigo")
    QString resultado; // its name field ("Compania")
    QString enlace;   // field of the listed table holding the key ("Compania")
    int ancho = 40;
};

// How typing works in a search mode.
enum class TipoModoLis {
    Orden,    // nearest row in the mode's order
    Fecha,    // the first row with exactly the typed date; an invalid date does nothing
    Relacion, // nearest name in a related table, then the first row linked to it
};

struct ModoLis
{
    QString titulo;
    QString orden; // fields of the order; empty: the key
    TipoModoLis tipo = TipoModoLis::Orden;
    // Relacion: the related table, its key and name order, and the link field here.
    QString relTabla, relClave = QStringLiteral("Codigo"), relNombre, enlace;
};

// What mode 0 ("Auto") does with the typed text.
enum class ReglaAuto {
    Ninguna,        // no Auto mode
    NumeroNombre,   // a whole number other than 0: number order, else name order
    ReciboRelacion, // a leading digit: the receipt with that number, else a name
};

struct DeclaracionLis
{
    QString nombre; // window name ("FormLisCompania")
    QString titulo; // caption
    QString tabla;
    QString clave = QStringLiteral("Codigo");
    QString campoNombre; // the name the Nombre routines answer
    QList<ColumnaLis> columnas;
    QList<NombreLis> nombres;
    QList<ModoLis> modos; // empty: no mode list, typing searches ordenInicial
    ReglaAuto regla = ReglaAuto::Ninguna;
    QString ordenNumero; // Auto with a number (empty: the key)
    QString ordenNombre; // Auto with other text
    int relacionAuto = -1; // ReciboRelacion: the mode whose relation a name searches
    int modoInicial = 0;
    QString ordenInicial; // empty: the key
    bool posicionaSiempre = false; // moves to the entry code even when it is 0 or less
    QString filtroFijo;            // engine filter always in force ("Aux")
    bool deEjercicio = false;      // the table lives on the working year's books (DBEMP)
    QString nombreBusqueda = QStringLiteral("EditBus"); // the search box's name
};

// The picker window. Used through the Selecciona routines; tests reach its parts by name.
class TFormLis : public QDialog
{
    Q_OBJECT
public:
    // entrada: the key to show first (invalid or 0: none); filtro: an engine filter.
    TFormLis(const DeclaracionLis &decl, const QVariant &entrada, const QString &filtro = {},
             QWidget *parent = nullptr);
    ~TFormLis() override;

    // The key chosen, invalid when none (also before the window closes).
    QVariant resultado() const { return m_resultado; }
    // The name of the current row (campoNombre).
    QString nombreActual() const;
    db::Table &tabla() { return *m_tabla; }

    QLineEdit *EditBus = nullptr;
    QComboBox *ComboBoxBus = nullptr; // nullptr for pickers without modes
    ui::DBGrid *DBGrid = nullptr;
    QPushButton *BitBtnAceptar = nullptr;
    QPushButton *BitBtnCerrar = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void construye();
    void abre(const QVariant &entrada, const QString &filtro);
    void ordena(const QString &campos);
    void cercano(const QString &texto);
    void busca(const QString &texto);
    void buscaRelacion(const ModoLis &modo, const QString &texto);
    void alCambiarModo(int indice);
    void acepta();

    DeclaracionLis m_decl;
    db::Database *m_base = nullptr;
    std::unique_ptr<db::Table> m_tabla;
    std::unique_ptr<db::DataSource> m_fuente;
    QVariant m_resultado;
    QString m_campoOrden; // first field of the current order
};

// Orders a table by these fields: the catalog index of that name when there is one (it
// carries the index's case rule), else the fields themselves. Answers the order's first field.
QString OrdenaTabla(db::Table &t, const QString &campos);

// Runs a picker of this declaration; answers the chosen key (invalid when none) and, when
// nombre is given, the chosen row's name.
QVariant EjecutaLis(const DeclaracionLis &decl, const QVariant &entrada,
                    const QString &filtro = {}, QString *nombre = nullptr);
