#pragma once
// The several-records criteria of the query-builder windows: a sorted list of code=name
// items, filled by searching a master table by code or name (a leading "-" takes a record
// out) or by choosing from a fixed list, published as " AND field IN (codes)" and a legend.

#include <QString>
#include <QStringList>
#include <QWidget>

class ComboLookup;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStandardItemModel;

// Shared by both forms: the list, "&Quitar", "Quitar todos" and the results.
class TFrameMultiSelBase : public QWidget
{
    Q_OBJECT
public:
    QString Condicion, Leyenda;
    bool CodigosComoTexto = false; // the codes are texts: each is written in single quotes

    QLabel *LabelMas = nullptr;
    QListWidget *ListBoxMas = nullptr;
    QAction *ActionQuitar = nullptr;
    QAction *ActionQuitarTodos = nullptr;
    QMenu *pmLis = nullptr;

    void Quitar();
    void QuitarTodos();

protected:
    explicit TFrameMultiSelBase(QWidget *parent);
    void incluye(const QString &codigo, const QString &nombre);
    void recalcula();
    virtual void estadoAcciones();

    QString m_caption, m_campo;
};

class TFrameMultiSelVer : public TFrameMultiSelBase
{
    Q_OBJECT
public:
    explicit TFrameMultiSelVer(QWidget *parent = nullptr);

    void Configura(const QString &caption, const QString &tabla, const QString &clave,
                   const QString &nombre, const QString &campoFiltrado);
    // The table searched and its key and name columns.
    QString Tabla() const { return m_tabla; }
    QStringList ColumnasTabla() const { return {m_clave, m_nombre}; }
    void Limpia();
    // The search that leaving the edit after a change, Enter or "&Buscar" runs.
    void Busca();
    void BusquedaExtendida();

    QLineEdit *EditMas = nullptr;
    ComboLookup *DBLookupComboBoxMas = nullptr;
    QAction *ActionBuscar = nullptr;
    QAction *ActionBusquedaExtendida = nullptr;
    QMenu *pmMas = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void aplica(const QString &codigo, const QString &nombre);
    void alElegirCombo(int fila);
    void alCerrarCombo();

    QString m_tabla, m_clave, m_nombre;
    bool m_excluir = false;
    QStandardItemModel *m_modelo = nullptr;
};

class TFrameMultiSelVerC : public TFrameMultiSelBase
{
    Q_OBJECT
public:
    explicit TFrameMultiSelVerC(QWidget *parent = nullptr);

    // pares: "name=code" entries, the shown name first.
    void Configura(const QString &caption, const QString &campo, const QStringList &pares);
    void Limpia();
    // A click on a name of the combo includes it.
    void Incluye(int item);

    QComboBox *ComboBoxMas = nullptr;

protected:
    void estadoAcciones() override;
};
