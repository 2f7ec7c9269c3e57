#pragma once
// A drop-down of one master table listed by name that holds a code of its own (bound to no
// record): Enter with the list closed opens the table's pick list on the current code,
// Ctrl+Enter opens the chosen record (or a new one when none is chosen), Escape clears it.
// A large table (the clients) is not listed ahead: the box looks its rows up as the user
// types.

#include <QComboBox>
#include <QStringList>
#include <functional>

class QCompleter;
class QModelIndex;
class QStandardItemModel;
class QKeyEvent;

// The keys of a look-up drop-down over a master table keyed by Codigo, with its list closed:
// Enter opens the table's pick list on the current code, Ctrl+Enter opens the chosen record
// (or a new one when none is chosen), End chooses the highest code, Esc clears the choice.
// Shared by the drop-downs that hold a code of their own and those bound to a record's field.
struct TeclasLookup
{
    QString tabla;
    std::function<int(int)> selecciona; // Enter's pick list; none: Enter does nothing
    QString accion;                     // the main window's action Ctrl+Enter runs first
    // Ctrl+Enter: opens a code / creates one (its code, 0 when none); empty: the table's
    // record windows.
    std::function<void(int)> abre;
    std::function<int()> nuevo;
    bool ultimo = false; // End chooses the highest code
    bool escape = true;  // Esc clears
};
// Handles a key of such a drop-down whose code is codigo: pon stores a code (0 clears) and
// recarga lists the table again. True when the key was taken.
bool TeclaLookup(QKeyEvent *e, const TeclasLookup &t, int codigo,
                 const std::function<void(int)> &pon, const std::function<void()> &recarga);

class TComboCodigo : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboCodigo(QWidget *parent = nullptr);
    TComboCodigo(const QString &tabla, const QString &campoNombre,
                 std::function<int(int)> selecciona, QWidget *parent = nullptr);

    // Lists the table again by name (the first entry empty, code 0), keeping the code.
    void Configura(const QString &tabla, const QString &campoNombre,
                   std::function<int(int)> selecciona);
    // Lists only the rows that meet a condition of the program ("Estado='A' Or Estado='M'").
    void Restringe(const QString &condicion);
    int Codigo() const; // 0 when none
    // The table listed (empty: a fixed list) and the columns of it that the box names.
    QString Tabla() const { return m_tabla; }
    QStringList ColumnasTabla() const { return {QStringLiteral("Codigo"), m_campoNombre}; }
    void PonCodigo(int codigo);
    // Reads only what it shows: the box holds the chosen row alone, and the text typed
    // offers under it the first filas rows whose name starts with it, by name. Editing the
    // text of a chosen row empties the code; leaving the box with a text only one row starts
    // with chooses that row.
    void BuscaAlEscribir(int filas = 15);
    // The rows offered for the text typed last (each: code and name).
    QList<QPair<int, QString>> Sugerencias() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void carga();
    QString donde(const QString &y) const;
    QList<QPair<int, QString>> busca(const QString &texto, int filas) const;
    void alEscribir(const QString &texto);
    void elige(int codigo, const QString &nombre);

    QString m_tabla, m_campoNombre, m_condicion;
    std::function<int(int)> m_selecciona;
    int m_filas = 0; // 0: the whole table is listed
    QCompleter *m_completa = nullptr;
    QStandardItemModel *m_sugerencias = nullptr;
    bool m_elegidoConTecla = false;
};
