#pragma once
// "Diseñar documento": the merge fields of one template for the record kind it is meant
// for: the fields the kind offers, those the template holds, and the template's fields the
// kind does not offer, with their insertion, deletion, renaming and correction.

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TDDoc;
namespace docx {
class Documento;
}

class TFormDocComponer : public QDialog
{
    Q_OBJECT
public:
    // doc: the template, opened by the caller and kept open until the dialog closes.
    TFormDocComponer(QWidget *owner, docx::Documento &doc);
    ~TFormDocComponer() override;

    // The replacement of an obsolete field name: a name, kBorrarCampo, or empty (none).
    static QString CampoCorregido(const QString &nombre);
    static const QString kBorrarCampo;

    // Opens the tables of the chosen type and refills the lists.
    void EligeTipo(const QString &tipo);
    void MuestraTablas();
    void MuestraCamposTabla();
    void MuestraCamposDocumento();
    void MuestraErrores();
    // A field of the table list ticked (inserted) or cleared (its first form field deleted).
    void MarcaCampo(const QString &nombre, bool incluido);
    void InsertarTodos();
    void EliminarTodos();
    void Corregir();      // the selected error
    void CorregirTodos(); // every error, after the question
    void Eliminar();      // the selected error's form field
    void EliminarErroresTodos();
    void Guardar();
    void Mostrar();

    QComboBox *ComboBoxTip;
    QLabel *LabelDoc;
    QTreeWidget *ListViewTab, *ListViewDoc, *ListViewCmp, *ListViewErr;
    QTabWidget *Carpeta;
    QWidget *TabErrores;
    QPushButton *BitBtnCerrar, *BitBtnMostrar, *BitBtnGuardar;

protected:
    void done(int r) override;

private:
    // Corrects one form field by its name; false (with the message) when it has no correction.
    bool corrige(const QString &nombre);
    QString descripcion(const QString &nombre) const;
    bool esCampoModulo(const QString &nombre) const; // of any table, open or not
    void refresca();                                 // the three lists
    docx::Documento &m_doc;
    std::unique_ptr<TDDoc> m_ddoc;
    bool m_llenando = false;
};
