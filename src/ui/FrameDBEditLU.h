#pragma once
// The lookup field: a labelled reference (an integer field of the host record) to a row of
// another table, found by typing the beginning of its name or chosen from a drop-down, with
// the actions new, open, extended search, clear and last through the table dispatch.

#include "DespachoTablas.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QStandardItemModel;

namespace db {
class DataSource;
class Field;
class Query;
} // namespace db

namespace ui {
class Action;
}

class TFrameDBEditLU : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameDBEditLU(QWidget *parent = nullptr);
    ~TFrameDBEditLU() override;

    // modo 0: type-ahead; any other value: drop-down. Small client, insured-object and
    // mandate tables are always offered as a drop-down.
    void Configura(const QString &caption, const QString &tabla, const QString &campoDatos,
                   const QString &campoClave, const QString &campoDisplay,
                   const QStringList &camposLista, db::DataSource *fuente, bool habilitado,
                   int modo);
    // An extra SQL condition on the referenced table, written by the program.
    void EstableceFiltro(const QString &filtro);
    void SoloLectura(bool flag);
    void Enfoca();
    // The type-ahead search that leaving the edit runs (when the user changed its text).
    void FrameEnter();
    void FrameExit();
    void BuscaTecleo();

    int Modo() const { return m_modo; }
    QString Caption() const { return m_caption; }
    QString Tabla() const { return m_tabla; }
    // The columns of its table the lookup names: key, shown and listed.
    QStringList ColumnasTabla() const;
    QString Filtro() const { return m_filtro; }
    bool EsSoloLectura() const { return m_soloLectura; }
    // The rows the drop-down offers now (each: the list fields' display texts).
    int FilasLista() const;
    // The host's field the frame edits; nullptr while the host is closed.
    db::Field *CampoDatos() const { return campo(); }

    QLabel *LabelMas = nullptr;
    QLineEdit *AdvEditMas = nullptr;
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
    void creaLista();
    void liberaLista();
    void abreLista(const QString &texto);
    void cargaCombo();
    bool refrescaSiCambio(); // drop-down mode: true when the list was read again
    void muestraActual();
    void refrescaNombre();
    void alCambiarCampo();
    void alElegirCombo(int indice);
    void alCerrarCombo();
    void alCambiarTexto(const QString &texto);
    void mostrarCombo();
    db::Field *campo() const;
    bool editaAnfitrion(); // edit state, as the host's own edit would
    void escribe(int valor);
    int valorCampo() const;
    QString textoCampo() const;
    Anfitrion anfitrion() const;

    void accionNuevo();
    void accionAbrir();
    void accionBuscar();
    void accionVaciar();
    void accionBuscarUltimo();

    QString m_caption, m_tabla, m_campoDatos, m_campoClave, m_campoDisplay, m_select;
    QStringList m_camposLista;
    QString m_filtro;
    int m_modo = 0;
    bool m_soloLectura = false;
    bool m_cargando = false;
    quint64 m_escrituras = 0; // the data's write count when the list was read
    QPointer<db::DataSource> m_fuente;
    std::unique_ptr<db::Query> m_lista;
    QStandardItemModel *m_modelo = nullptr;
};
