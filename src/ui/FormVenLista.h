#pragma once
// The browse window of one kind of record over its table: a search bar (mode and text), a
// read-only grid read page by page, and the actions that open, create, print or send the
// records shown. Each entity's list is a declaration (DeclaracionLista) given to this one
// window; the main window's action opens it once and brings it to the front afterwards.

#include "platform/report/Report.h"
#include "platform/ui/DatasetModel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace db {
class DataSource;
class Dataset;
class Table;
} // namespace db
namespace ui {
class Action;
class DBGrid;
} // namespace ui

// How a search mode narrows the table.
enum class BusquedaLista {
    Clave,        // key range: start and end the typed text
    Nombre,       // name range on an index: from the text to the text + fin
    Prefijo,      // the field begins with the text
    Estado,       // Estado equals the text's first letter in upper case
    Cercano,      // nearest name in another table, then the rows linked to it
    PrimeraLetra, // range on an index: the text's first letter in upper case
    Fecha,        // the date field equals the typed date
};

struct ModoLista
{
    QString titulo;
    BusquedaLista tipo = BusquedaLista::Nombre;
    QString campo; // the index or field searched (the link field for Cercano)
    QString fin = QStringLiteral("z");
    // Cercano: the table searched, its name index and its key.
    QString relTabla, relIndice, relClave = QStringLiteral("Codigo");
    bool porDefecto = false;
};

// A display name computed from a code of the row: "EstadoNombre" from "Estado", a looked-up
// name from another table, "Sí"/"No" from a flag.
struct NombreLista
{
    QString campo;  // the calculated field
    QString origen; // the field of the row it reads
    int tamano = 16;
    QHash<QString, QString> textos; // fixed texts by value; empty: looked up
    QString tabla, clave = QStringLiteral("Codigo"), resultado; // the looked-up name
};

struct DeclaracionLista
{
    QString nombre; // object name ("FormVenProveedorLista")
    QString titulo; // caption
    QString tabla, clave = QStringLiteral("Codigo");
    int area = 0;
    QList<ui::GridColumn> columnas;
    QList<NombreLista> nombres;
    QList<ModoLista> modos;
    // Record openers; empty: the entity's registered record window (AbridoresDe(entidad)).
    QString entidad;
    std::function<void()> nuevo;
    std::function<void(int clave)> abre;
    QList<report::ReportClass> informes; // empty: no Imprimir
    bool enviar = false;                 // merged documents for the listed records
    QString ayuda;
    QString pista;        // the grid hint's first line
    QString noEncontrado; // the not-found message
    // Hints of Nuevo, Abrir, Imprimir, Enviar, Cerrar, Ayuda, Actualizar.
    QStringList pistas;
};

class TFormVenLista : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenLista(const DeclaracionLista &decl, QWidget *owner = nullptr);
    ~TFormVenLista() override;

    const DeclaracionLista &declaracion() const { return m_decl; }
    db::Table &tabla() const { return *m_tabla; }

    // Chooses a mode by its caption (or index) and resets the search as the user would.
    void CambiaModo(int indice);
    void CambiaModo(const QString &titulo);
    // Runs the search of the current mode; false when nothing was found (the whole table
    // shows again) or the text is empty.
    bool Busca();
    // The keys of the listed rows, in the list's order.
    report::CodeFilter FiltroCodigos() const;
    void Abrir();
    void Nuevo();
    void Imprimir();
    void Actualizar();

    QComboBox *ComboBoxBus;
    QLineEdit *EditBus;
    ui::DBGrid *DBAdvGridMas;
    QToolBar *ToolBar2;
    ui::Action *ActionNuevo, *ActionAbrir, *ActionActualizar, *ActionImprimir, *ActionEnviar,
        *ActionCerrar, *ActionAyuda;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void aplicaPermisos();
    void reinicia();
    void habilitaAcciones(bool abierta);
    void cargaNombres();
    int claveActual() const;
    const ModoLista &modo() const;

    DeclaracionLista m_decl;
    std::unique_ptr<db::Table> m_tabla;
    db::DataSource *m_fuente;
    QHash<QString, QHash<QString, QString>> m_buscados; // looked-up names by field
    bool m_mostrada = false;
};

// Opens the list of a declaration in its global, or brings the open one to the front.
void AbreLista(QPointer<TFormVenLista> &global, const DeclaracionLista &decl);
