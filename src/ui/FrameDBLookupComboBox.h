#pragma once
// A labelled drop-down that fills an integer reference from the rows of a small master
// table (insurers, products, towns...), with the actions new, open, extended search, clear
// and last through the table dispatch.

#include "DespachoTablas.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QStandardItemModel;

namespace db {
class DataSource;
class Field;
class Table;
} // namespace db

namespace ui {
class Action;
}

class TFrameDBLookupComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameDBLookupComboBox(QWidget *parent = nullptr);
    ~TFrameDBLookupComboBox() override;

    // camposTabla: the fields read (the first names the order, an index of the table);
    // columnas: the list's columns, the first one shown in the closed control.
    void Configura(db::DataSource *fuente, const QString &tabla, const QString &campoDatos,
                   const QString &caption, const QString &campoClave,
                   const QStringList &camposTabla, const QStringList &columnas);
    // An engine filter for the list ("Estado='A' OR Codigo=3"), applied at the next focus.
    void EstableceFiltro(const QString &expresion);
    QString Filtro() const { return m_filtro; }
    // The table the lookup reads and the columns of it that it names (key, order, shown and
    // listed), without those it works out itself.
    QString Tabla() const { return m_tabla; }
    QStringList ColumnasTabla() const;
    void SoloLectura(bool flag);
    void Enfoca();

    db::Table &Lista() { return *m_lista; }
    int FilasLista() const;
    // The host's field the frame edits; nullptr while the host is closed.
    db::Field *CampoDatos() const { return campo(); }

    QLabel *LabelMas = nullptr;
    QComboBox *AdvDBLookupComboBoxMas = nullptr;
    QToolButton *BitBtnMenu = nullptr;
    QMenu *pmMas = nullptr;
    ui::Action *ActionNuevo = nullptr;
    ui::Action *ActionAbrir = nullptr;
    ui::Action *ActionVaciar = nullptr;
    ui::Action *ActionBuscarUltimo = nullptr;
    ui::Action *ActionBuscar = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void cargaCombo();
    bool refrescaSiCambio(); // true when the list was read again
    int filaActual() const;  // the list row of the field's value; -1: none
    void alCambiarCampo();
    void alElegir(int indice);
    void aplicaFiltro();
    db::Field *campo() const;
    int valorCampo() const;
    QString textoCampo() const;
    bool editaAnfitrion();
    void escribe(int valor);
    void habilitaAcciones();

    void accionNuevo();
    void accionAbrir();
    void accionBuscar();
    void accionVaciar();
    void accionBuscarUltimo();

    QString m_tabla, m_campoDatos, m_caption, m_campoClave, m_campoDisplay, m_filtro;
    QStringList m_camposTabla, m_columnas;
    bool m_soloLectura = false;
    bool m_cargando = false;
    quint64 m_escrituras = 0; // the data's write count when the list was read
    QPointer<db::DataSource> m_fuente;
    std::unique_ptr<db::Table> m_lista;
    std::unique_ptr<db::DataSource> m_fuenteLista;
    QStandardItemModel *m_modelo = nullptr;
};
