#pragma once
// The multi-selection filters of the report windows: a sorted list of code=name items, each
// included through its table's picker, published as a code list for an IN list and the
// items as a legend. TFrameFilHorMulBD takes any master table; TFrameMultiSelPobProvincia
// towns or provinces; TFrameMultiSelTipRamProducto product types, lines of business or
// products.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;

// The list, its menu and the empty-list label that the three frames share.
class TFrameMultiSel : public QWidget
{
    Q_OBJECT
public:
    // Empties the results and the list.
    void Limpia();
    void Excluir();
    void ExcluirTodos();

    QString Codigos; // ready for " AND column IN (" + Codigos + ")"
    QString Textos;  // the items joined by ", "

    QLabel *LabelSel = nullptr;
    QToolButton *SpeedButtonDet = nullptr;
    QListWidget *ListBoxMas = nullptr;
    QMenu *MenMas = nullptr;
    QAction *ActionIncluir = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionExcluirTodos = nullptr;

protected:
    TFrameMultiSel(const QString &nombre, const QString &textoVacio, QWidget *parent);
    // Reads the row of a chosen code and sets its item (steps shared by the three frames).
    void ponFila(const QString &sql, const QVariant &codigo);
    virtual void incluir() = 0;
    virtual void recalcula() = 0;
    void actualiza(); // results, menu and label after a change of the list
    void estadoMenu();

private:
    QString m_textoVacio;
};

class TFrameFilHorMulBD : public TFrameMultiSel
{
    Q_OBJECT
public:
    explicit TFrameFilHorMulBD(QWidget *parent = nullptr);

    void Configura(const QString &campoCodigo, const QString &campoNombre, const QString &tabla,
                   const QString &caption);
    // The table the items come from and its code and name columns.
    QString Tabla() const { return m_tabla; }
    QStringList ColumnasTabla() const { return {m_campoCodigo, m_campoNombre}; }

    // The picker of a table that has none among the program's own (0: nothing chosen); the
    // subsystem that owns the table registers it.
    using Selector = std::function<int()>;
    static void RegistraSelector(const QString &tabla, Selector selector);

    QLabel *LabelEti = nullptr;

protected:
    void incluir() override;
    void recalcula() override;

private:
    QString m_campoCodigo, m_campoNombre, m_tabla;
};

class TFrameMultiSelPobProvincia : public TFrameMultiSel
{
    Q_OBJECT
public:
    explicit TFrameMultiSelPobProvincia(QWidget *parent = nullptr);

    QComboBox *ComboBoxMas = nullptr; // 0 'Poblaciones', 1 'Provincias'

protected:
    void incluir() override;
    void recalcula() override;
};

class TFrameMultiSelTipRamProducto : public TFrameMultiSel
{
    Q_OBJECT
public:
    explicit TFrameMultiSelTipRamProducto(QWidget *parent = nullptr);

    // Mode 'Ramos': two-digit families as " AND (prd.Grupo BETWEEN '1000' AND '1099' ...)".
    QString CondicionGrupo;

    QComboBox *ComboBoxCmp = nullptr; // 0 'Tipos', 1 'Ramos', 2 'Productos'
    QMenu *MenuIncluir = nullptr;     // mode 'Tipos': "&Autos", "&Diversos"
    QAction *ActionAutos = nullptr;
    QAction *ActionDiversos = nullptr;

protected:
    void incluir() override;
    void recalcula() override;

private:
    void alCambiarModo();
};
