#pragma once
// The analysis windows of the reports by entity: a page of criteria read in a fixed order,
// each adding its legend line and its bound condition to a statement cut at " WHERE" plus a
// fixed condition; a results page with the grid, who and when, the legend and the totals;
// sorting by a column title, sending to the printed lists with an options dialog, export to
// CSV. A family of windows declares its statement, criteria, columns, calculated fields and
// totals and adds its own actions on the current row.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"
#include "platform/sys/Money.h"
#include "platform/ui/DatasetModel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TFrameFilHorBD;
class TFrameFilHorCombo;
class TFrameFilHorFecha;
class TFrameFilHorMulBD;
class TFrameFilHorValEntero;
class TFrameMultiSel;
class TFrameMultiSelTipRamProducto;
class TFrameMultiSelPobProvincia;
class ConsultaInforme;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace report {
class DatasetRows;
}
namespace ui {
class Action;
class DBGrid;
} // namespace ui

// The conditions and legend being built by an analysis: program text is appended as it is,
// every value a user chose or typed goes in as a bound parameter.
class ConsultaCriterios
{
public:
    // A placeholder bound to the value.
    QString valor(const QVariant &v);
    // Placeholders for each value, joined by ", ".
    QString lista(const QVariantList &valores);
    void condicion(const QString &sql) { m_sql += sql; }
    void leyenda(const QString &linea) { m_leyenda << linea; }

    QString sql() const { return m_sql; }
    QStringList leyendas() const { return m_leyenda; }
    const QList<QPair<QString, QVariant>> &valores() const { return m_valores; }
    bool vacia() const { return m_sql.isEmpty(); }

private:
    QString m_sql;
    QStringList m_leyenda;
    QList<QPair<QString, QVariant>> m_valores;
};

// One criterion: appends its legend and condition when its control is set.
using CriterioInforme = std::function<void(ConsultaCriterios &)>;

// The criteria of the shared frames. `columna` is the column compared ("r.Compania"); the
// legend line is the prefix followed by the frame's text.
namespace Criterio {
// One record: " AND columna=" code.
CriterioInforme Registro(TFrameFilHorBD *f, const QString &prefijo, const QString &columna);
// Several records: " AND columna IN (" codes ")".
CriterioInforme Registros(TFrameMultiSel *f, const QString &prefijo, const QString &columna);
// A code combo: " AND columna IN (" its codes ")".
CriterioInforme Codigos(TFrameFilHorCombo *f, const QString &prefijo, const QString &columna);
// A date range: " AND columna>=" from and " AND columna<=" to, each on its own.
CriterioInforme Fechas(TFrameFilHorFecha *f, const QString &prefijo, const QString &columna);
// A whole-number range, likewise.
CriterioInforme Enteros(TFrameFilHorValEntero *f, const QString &prefijo, const QString &columna);
// A combo of fixed choices: item i > 0 appends legendas[i] and condiciones[i].
CriterioInforme Opciones(QComboBox *c, const QStringList &legendas, const QStringList &condiciones);
// The cancellation motive combo ("Todos", "Impago" ... "Otros"): "Motivo anulación: " and
// its item, " AND columna=" the motive's code.
CriterioInforme MotivoAnula(QComboBox *c, const QString &columna);
// Towns or provinces by the frame's mode: the legend prefix of each mode and
// " AND alias.Poblacion IN (" or " AND alias.Provincia IN (" codes ")".
CriterioInforme PobProvincia(TFrameMultiSelPobProvincia *f, const QString &alias,
                             const QString &leyendaPob, const QString &leyendaPrv);
// The codes of the multi-selection (raw, as stored), for a caller that combines them.
QVariantList CodigosDe(TFrameMultiSel *f);
// Product types, lines of business or products by the frame's mode ("TIPO/S: ", "RAMO/S: ",
// "PRODUCTO/S: "); a two-digit line of business stands for its four-digit lines.
// columnaProducto is the product compared ("p.Ramo").
CriterioInforme TipRamProducto(TFrameMultiSelTipRamProducto *f, const QString &columnaProducto);
// The collection form's own condition ("FORMA COBRO: "), its columns read on the alias's
// table ("p" gives p.Cobrador, p.CobCia, p.CobBan).
CriterioInforme FormaCobro(TFrameFilHorCombo *f, const QString &alias);
// The quoted code list of a combo's Valores ("'P','C'") as values.
QVariantList ValoresDe(const TFrameFilHorCombo *f);
// The date a frame's edit holds, invalid when empty.
QDate FechaDe(const QString &texto);
} // namespace Criterio

// The legend lines as one comma-delimited text with a blank as the quote character: a line
// with a blank, a comma or a control character goes between blanks, its blanks doubled.
QString TextoLeyendaInforme(const QStringList &lineas);

// The correspondence batches, as the messaging subsystem offers them to the analysis and
// list windows: choose a new or pending batch (0: cancelled), choose one from the pick list
// standing on a batch (0: cancelled), add a recipient, open the batch's window modally (0:
// no particular batch), open it modally after adding one recipient. Absent until that
// subsystem registers them.
struct ServiciosCorrespondencia
{
    std::function<int()> selecciona;
    std::function<void(int lote, int cliente, int poliza, int recibo, int siniestro)> anadeCliente;
    std::function<void(int lote)> abre;
    std::function<int(int lote)> eligeLote;
    std::function<void(int lote, int cliente, int poliza, int recibo, int siniestro)> incluye;

    static void registra(const ServiciosCorrespondencia &s); // empty: none
    static const ServiciosCorrespondencia *registrados();    // nullptr when none
};
// "Incluir en correspondencia ...": the batch picked, then the recipient's dialog for it.
void IncluyeEnCorrespondencia(int cliente, int poliza, int recibo, int siniestro);

// Fields of a dataset found by name once per opening: the calculated fields and totals of a
// large result look them up for every row. Names are string literals (kept by address).
class CamposFila
{
public:
    db::Field &operator()(const db::Dataset &ds, const char *nombre);

private:
    const db::Dataset *m_ds = nullptr;
    const db::Field *m_primero = nullptr;
    int m_n = -1;
    QHash<const char *, db::Field *> m_campos;
};

// A totals box of the results page: its caption and, written over the result's columns, the
// amount in euros each row adds or (cuenta) the condition of the rows it counts. The database
// adds them over the whole result, so that the window holds only the rows on screen; the
// text is asked for at each analysis (it may follow a criterion, such as a reading mode).
struct TotalInforme
{
    QString titulo;            // "Prima neta"
    QString nombre;            // "LabelPri"
    std::function<QString()> sql; // "COALESCE(Prima,0)+COALESCE(Bonifica,0)", "Sit='A'"
    bool cuenta = false;
};

// A result column: the field and its title (the field's name when none).
ui::GridColumn ColumnaInforme(const char *campo, const char *titulo = nullptr);

// SQL that gives, over a result's columns, what a window's calculated field gives in code, so
// that the database can sort by it and the rows are still read a page at a time. Each window
// writes a field's SQL beside the code that computes it, from the same tables of values.
namespace CalculoSql {
// "CASE columna WHEN 'k' THEN 'v' ... END": the text of each code, null for any other.
QString Caso(const QString &columna, const QHash<QString, QString> &valores);
QString Caso(const QString &columna, const QHash<int, QString> &valores);
// The whole days from the date in fecha (a date column or expression) to the day hasta,
// negative when it is later; null when it has none.
QString Dias(const QString &fecha, const QDate &hasta);
// A number as a double, and the whole part of a double (toward zero) as an integer.
QString Real(const QString &expr);
QString Entero(const QString &real);
// An amount to the cent.
QString Importe(const QString &expr);
// An order term as every analysis sorts: texts without regard to case, blanks first.
QString Termino(const QString &termino, bool texto);
// The statement with the calculated fields' SQL (name, SQL) added after the columns of ds,
// as "tramonta_<name>", for an order by them; the columns keep their places. Empty when ds
// has no columns yet.
QString ConCalculados(const QString &sentencia, const db::Dataset &ds,
                      const QList<QPair<QString, QString>> &calculados);
// The result column that holds a calculated field's SQL.
QString Columna(const QString &campo);
} // namespace CalculoSql

// The actions an analysis of policies or receipts offers on its current row, as its window
// declares them: the policy (under area 22, on campoPoliza), the receipt or receipts, the
// policy's claims, the collections, cancellations and commissions, the holder ("IDTomador")
// in client management (area 59) and in its record (area 15), and the result's holders to a
// correspondence batch.
struct AccionesFilaInforme
{
    QString campoPoliza;
    std::function<void(int)> abrePoliza;
    bool polizaCallada = false; // refused without a word
    QString textoRecibo, pistaRecibo;
    std::function<void()> recibo;
    std::function<void(int)> siniestros;
    std::function<void()> cobAnuComision;
    QString pistaGestion;
    std::function<void(int)> gestionCliente, cliente;
    bool clienteCallado = false;
    std::function<void()> correspondencia;
};

struct DeclaracionInforme
{
    QString nombre, titulo, ayuda;
    QString consulta;      // the select with its joins (anything after " WHERE" is dropped)
    QString condicionBase; // " WHERE r.Codigo>=0"
    QString campoInicial;  // the order every analysis starts with
    QString clave = QStringLiteral("Codigo"); // the result column that tells rows apart
    QString claveSql;      // its expression in the statement ("p.Codigo"), when not the name
    QString noEncontrado;  // the message when nothing matches
    QList<ui::GridColumn> columnas;
    QList<db::CalcFieldDef> calculados;
    std::function<void(db::Dataset &)> calcula;
    // Display formats of fields (field, format: "0 Días"), set each time the rows open.
    QList<QPair<QString, QString>> formatos;
    // The SQL of the calculated fields the database can give (see CalculoSql), asked for at
    // each sort (it may follow the reading mode or the day the rows count to). A calculated
    // field not here is sorted in the rows read, every one of them.
    QList<QPair<QString, std::function<QString()>>> calculadosSql;
    QList<TotalInforme> totales; // after "Nº"
    QList<report::ReportClass> informes;
    // Makes the options dialog of a sending (owned by the window), nullptr for none.
    std::function<QDialog *(QWidget *owner)> opciones;
};

class TFormInformeCriterios : public QWidget
{
    Q_OBJECT
public:
    explicit TFormInformeCriterios(QWidget *owner = nullptr);
    ~TFormInformeCriterios() override;

    // The declaration is given once, after the criteria controls exist; Construye lays out
    // the pages, the buttons and the grid.
    void Construye(const DeclaracionInforme &decl);
    const DeclaracionInforme &declaracion() const { return m_decl; }

    // The criteria page: controls in pairs (left, right), a null right for a single one.
    void AgregaPar(QWidget *izquierda, QWidget *derecha);
    // Criteria controls named as the windows name them: a multi-selection of a master
    // table, a date range with its label, and a labelled combo of fixed choices in its own
    // box (caja), the label at least anchoEtiqueta pixels wide.
    static TFrameFilHorMulBD *CreaMultiple(const char *nombre, const QString &campoCodigo,
                                           const QString &campoNombre, const QString &tabla,
                                           const QString &caption);
    static TFrameFilHorFecha *CreaFecha(const char *nombre, const QString &etiqueta);
    static QComboBox *CreaCombo(QWidget *&caja, const char *nombre, const QString &etiqueta,
                                const QStringList &items, int anchoEtiqueta = 0);
    // The criteria in the order they are read.
    void AgregaCriterio(CriterioInforme c) { m_criterios << std::move(c); }

    // Builds the statement; false (after the message) when no criterion is set.
    bool Analizar();
    void Nuevo();
    void Enviar();
    void Exportar(const QString &archivo = {});
    void Ordena(const QString &campo);
    // The fields the rows are in order of, the key last (the order of the printed lists
    // after their groups).
    QStringList OrdenFilas() const;
    // Carries the result's rows into a correspondence batch the user picks (client, policy
    // and receipt read from the fields named, an empty name for none), then opens the
    // batch's window, also when none was picked.
    void LlevaACorrespondencia(const QString &campoCliente, const QString &campoPoliza,
                               const QString &campoRecibo);
    // The statement and its values as the last analysis ran them.
    QString Sentencia() const;
    const ConsultaCriterios &Condiciones() const { return m_condiciones; }
    QStringList Leyenda() const;
    QList<Money> Totales() const { return m_sumas; }

    db::Query &Mas() const { return *m_mas; }
    // The result as the printed lists read it.
    report::DatasetRows &Filas() const { return *m_filas; }
    QDialog *Opciones() const { return m_opciones; }
    QDateTime FechaInforme;

    QTabWidget *PageControl = nullptr;
    QScrollArea *ScrollBoxCon = nullptr;
    ui::DBGrid *DBGridMas = nullptr;
    QLabel *LabelUsu = nullptr, *LabelFec = nullptr, *LabelNum = nullptr;
    QList<QLabel *> LabelTotales;
    QPlainTextEdit *MemoLey = nullptr;
    QMenu *MenMas = nullptr;
    ui::Action *ActionAnalizar = nullptr, *ActionNuevo = nullptr, *ActionEnviar = nullptr,
               *ActionExportar = nullptr, *ActionMas = nullptr, *ActionOrdenar = nullptr,
               *ActionAyuda = nullptr, *ActionCerrar = nullptr;

protected:
    // An action of the column of buttons (before "&Más ->" when boton) and, when menu, of
    // the grid's menu; enabled only with a result.
    ui::Action *AgregaAccion(const QString &texto, const QString &pista,
                             std::function<void()> ejecuta, bool boton, bool menu);
    // An action on the code in campo of the current row, under bit 0 of a permission area;
    // a refusal says "No autorizado a realizar esta operación" unless callado.
    ui::Action *AgregaAccionPermiso(const QString &texto, const QString &pista, int area,
                                    const QString &campo, std::function<void(int)> abre, bool boton,
                                    bool menu, bool callado = false);
    void SeparadorMenu();
    // The row actions of an analysis of policies or receipts, answered in the order of the
    // declaration: the policy, the receipts and the claims as buttons; in the grid's menu the
    // policy, the receipts and the collections, the claims, the holder, and the
    // correspondence, each group apart.
    void AgregaAccionesFila(const AccionesFilaInforme &d, ui::Action *&poliza, ui::Action *&recibo,
                            ui::Action *&siniestro, ui::Action *&cobAnuComision,
                            ui::Action *&gestionCliente, ui::Action *&cliente,
                            ui::Action *&correspondencia);
    // Hooks of a family: before building the statement (false stops), when clearing, and
    // before a sending (the options dialog exists).
    std::function<bool()> AntesDeAnalizar;
    std::function<void()> AlLimpiar;
    std::function<void(QDialog *)> AntesDeEnviar;
    // Clearing operations of the criteria controls.
    QList<std::function<void()>> Limpiezas;

    void HabilitaAcciones(bool flag);

private:
    void ejecutaConsulta();
    void alEntrarCriterios();
    // Whether the database can order the rows by the field: a column of the result, or a
    // calculated field the declaration gives as SQL.
    bool ordenableEnSql(const QString &campo) const;
    // The SQL of a calculated field, empty when it has none.
    QString calculadoSql(const QString &campo) const;
    // Opens the result ordered by these fields and the key, read a page at a time, or with
    // an indice (calculated fields) read whole and sorted here; the current row stays
    // current when it can.
    void abreOrdenado(const QStringList &campos, const QString &indice = {});
    // The statement ordered by these fields and the key, its values bound.
    void ponSentencia(const QStringList &campos);
    // The printed lists' order (see report::RowSource::orderBy).
    bool ordenaParaInforme(const QStringList &campos);
    // The number of rows and the totals, added by the database over the whole result;
    // amplio: SQLite reads the base table in place rather than through a criterion's index.
    void sumaTotales(int *filas, QList<qint64> *cuentas, bool amplio);
    // SQLite: whether the criteria keep many rows (a bounded count through the plan SQLite
    // chooses); true on PostgreSQL, whose plans need no help.
    bool muchasFilas();
    // SQLite: whether rows that many of the statement's base table are read sooner walking
    // its key than through a criterion's index (see ponSentencia).
    bool recorreClave(int filas);
    // The statement with its base table read in key order, no index of its own; empty when
    // the base table is not found.
    QString cuerpoPorClave() const;

    DeclaracionInforme m_decl;
    QList<CriterioInforme> m_criterios;
    ConsultaCriterios m_condiciones;
    QString m_cuerpo;      // the statement without its order
    QStringList m_orden;   // the order the user chose, before the key
    QStringList m_ordenSql; // the order the rows are read in now, before the key
    bool m_porClave = false; // the analysis keeps so many rows that the key is walked
    QList<Money> m_sumas;
    std::unique_ptr<db::Query> m_mas;
    ConsultaInforme *m_consulta = nullptr; // m_mas, read by its keys first when sorted so
    db::DataSource *m_fuente = nullptr;
    std::unique_ptr<report::DatasetRows> m_filas;
    QDialog *m_opciones = nullptr;
    QGridLayout *m_pares = nullptr;
    QWidget *m_botones = nullptr;
    QList<ui::Action *> m_acciones;
    int m_fila = 0;
};
