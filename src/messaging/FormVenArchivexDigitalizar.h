#pragma once
// "Digitalizar": pages scanned from a SANE device, shown as thumbnails and saved as one A4
// PDF handed to the document window, which files it under a record.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class TFormVenArchivexDigitalizar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormVenArchivexDigitalizar(QWidget *parent = nullptr);

    int IDDocumentoEnlace = 0;
    int IDEnlace = 0;
    QList<QImage> Paginas; // in the order they were scanned

    // The resolution asked for each quality: the worse the paper, the finer the scan.
    static int Ppp(int calidad);

    void CambiaDispositivo();
    void ActivaOpciones();
    void ActualizaGuardar();
    void Digitalizar();
    // Writes the PDF in the private folder and hands it to the document window; answers
    // the file written (empty when nothing was).
    QString Guardar();
    // Every page on an A4 portrait page, JPEG-compressed, in one file.
    static void EscribePdf(const QList<QImage> &paginas, const QString &fichero);

    QListWidget *VistaPaginas = nullptr;
    QComboBox *ComboBoxDispositivo = nullptr, *ComboBoxCalidad = nullptr;
    QRadioButton *RadioButtonDispositivo = nullptr, *RadioButtonPrograma = nullptr;
    QCheckBox *CheckBoxDobleCara = nullptr, *CheckBoxAlimentador = nullptr;
    QPushButton *BitBtnDigitalizar = nullptr, *BitBtnGuardar = nullptr, *BitBtnCancelar = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void anadePagina(const QImage &img);
    QStringList m_nombres; // SANE's names of the listed devices
    bool m_dobleCara = false;
    bool m_avisado = false;
};

extern QPointer<TFormVenArchivexDigitalizar> FormVenArchivexDigitalizar;
