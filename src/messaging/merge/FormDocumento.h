#pragma once
// "Documentos combinados": the templates under the documents folder, two folders side by
// side; copying, moving, duplicating and deleting templates, making and removing folders,
// and opening, printing or designing a template.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;

// The folder entries of the documents folder: "Documentos" and "Documentos\" + each folder
// in it, sorted.
QStringList ListaCarpetasDocumentos();
// The full path of a folder entry.
QString RutaCarpetaDocumentos(const QString &entrada);
// The templates of a folder, by name.
QStringList ListaDocumentos(const QString &carpeta);
// A name typed for a file or folder: one path component (no separator, not "." or "..").
bool NombreDocumentoValido(const QString &nombre);

class TFormDocumento : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDocumento(QWidget *parent = nullptr);

    QString CarpetaA, CarpetaB;

    void ActualizaBotones();
    void EligeCarpeta(int panel, int indice); // 0: A, 1: B
    void Copiar(bool mover);
    void Duplicar();
    void Eliminar();
    void CrearDirectorio();
    void EliminarDirectorio();
    void Abrir();
    void Imprimir();
    void Disenar();

    // The text prompt; empty when cancelled. Tests answer it.
    std::function<QString(const QString &titulo, const QString &rotulo, const QString &valor)>
        PideTexto;

    QComboBox *ComboBoxIzq, *ComboBoxDer;
    QListWidget *ListBoxIzq, *ListBoxDer;
    QPushButton *BitBtnCopiar, *BitBtnMover, *BitBtnDuplicar, *BitBtnEliminar, *BitBtnCrearDir,
        *BitBtnEliminarDir, *BitBtnAbrir, *BitBtnImprimir, *BitBtnDisenar, *BitBtnCerrar;

private:
    void llenaCarpetas();
    void llenaLista(int panel);
    // The pane holding exactly one selected file, -1 when none; its path.
    int panelConSeleccion() const;
    QString unicoSeleccionado() const;
    QListWidget *lista(int panel) const { return panel == 0 ? ListBoxIzq : ListBoxDer; }
    QComboBox *combo(int panel) const { return panel == 0 ? ComboBoxIzq : ComboBoxDer; }
    QString &carpeta(int panel) { return panel == 0 ? CarpetaA : CarpetaB; }
};

extern QPointer<TFormDocumento> FormDocumento;
