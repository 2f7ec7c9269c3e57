#pragma once
// The one-record filter of the report windows: a record of a master table found by its code
// or by part of its name, published as its code and a legend "code name".

#include <QString>
#include <QStringList>
#include <QWidget>

class ComboLookup;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QToolButton;

class TFrameFilHorBD : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameFilHorBD(QWidget *parent = nullptr);

    void Configura(const QString &campoCodigo, const QString &campoNombre, const QString &tabla,
                   const QString &caption);
    // The table searched and its code and name columns.
    QString Tabla() const { return m_tabla; }
    QStringList ColumnasTabla() const { return {m_campoCodigo, m_campoNombre}; }
    void Limpia();
    // The search that leaving the edit after a change, Enter or "&Buscar" runs.
    void Busca();
    void BusquedaExtendida();

    QString Codigo; // the chosen record's code (a number written by the program), or empty
    QString Texto;  // code + " " + name

    QLabel *LabelEti = nullptr;
    QLineEdit *EditMas = nullptr;
    ComboLookup *DBLookupComboBoxMas = nullptr;
    QToolButton *SpeedButtonDet = nullptr;
    QMenu *pmMas = nullptr;
    QAction *ActionTitulo = nullptr;
    QAction *ActionBuscar = nullptr;
    QAction *ActionBusquedaExtendida = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void elige(const QString &codigo, const QString &nombre);
    void alElegirCombo(int fila);
    void alCerrarCombo();

    QString m_campoCodigo, m_campoNombre, m_tabla, m_caption;
    QStandardItemModel *m_modelo = nullptr;
};
