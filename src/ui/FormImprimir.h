#pragma once
// The print/send dialog of record and list windows: the user picks one of the window's
// report models and a printer, then previews or prints it over the window's filter.

#include "platform/report/Report.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormImprimir : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally and returns when it has closed. filtro: "Codigo=12" or a
    // list window's "Codigo=12 OR Codigo=15"; empty prints every row of the report.
    static void CreateFiltro(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                             const QString &filtro, const QString &leyenda,
                             const QList<report::ReportClass> &informes, QDialog *opciones);
    // The same over a list of keys (the rows a list window shows), bound as values.
    static void CreateCodigos(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                              const report::CodeFilter &codigos, const QString &leyenda,
                              const QList<report::ReportClass> &informes, QDialog *opciones);
    static void CreateLeyenda(QWidget *owner, const QString &leyenda,
                              const QList<report::ReportClass> &informes, QDialog *opciones);

    TFormImprimir(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                  const QString &filtro, const QString &leyenda,
                  const QList<report::ReportClass> &informes, QDialog *opciones);
    ~TFormImprimir() override;

    QString fecha() const { return m_fecha; }
    QString hora() const { return m_hora; }
    // The report instance of a model (in the order of the classes), or nullptr.
    report::Report *informe(int modelo) const;
    report::Report *informeSeleccionado() const;

    // Asks where to write the PDF file when the destination is "Archivo PDF"; empty
    // cancels. Replaceable so that tests need no file dialog.
    std::function<QString(QWidget *parent, const QString &title)> PideArchivoPdf;

    QComboBox *ComboBoxTip, *ComboBoxDis, *ComboBoxDes;
    QListWidget *ListBoxMod;
    QLabel *LabelMod, *LabelNot;
    QLineEdit *EditNot;
    QPushButton *ButtonOpciones, *ButtonEnviar, *ButtonPresentacion, *ButtonCancelar;

    // The showing steps (run once before the dialog is shown).
    void MuestraTipo();
    void SeleccionaModelo();
    void Ejecuta(bool previsualizar);

private:
    static void muestra(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                        const QString &filtro, const report::CodeFilter *codigos,
                        const QString &leyenda, const QList<report::ReportClass> &informes,
                        QDialog *opciones);

    QString m_fecha, m_hora, m_filtro, m_leyenda;
    std::optional<report::CodeFilter> m_codigos;
    QList<report::ReportClass> m_clases;
    QDialog *m_opciones;
    std::vector<std::unique_ptr<report::Report>> m_informes;
};

// The entry "Archivo PDF" that follows the installed printers in the destination lists.
QString DestinoArchivoPdf();

// What the print/send dialog and the report send window share.
// The models of the report classes, created once, listed by their model name.
void CargaModelos(QListWidget *lista, const QList<report::ReportClass> &clases,
                  std::vector<std::unique_ptr<report::Report>> &informes);
// The installed printers and then DestinoArchivoPdf(); the current printer selected.
void RellenaDestinos(QComboBox *destinos);
// The file dialog that asks where a report printed to PDF goes.
QString PideArchivoPdfDialogo(QWidget *parent, const QString &title);
// Prepares the report (after rotula has set its captions) and previews it, or prints it to
// the chosen destination. Answers true when it was printed; an empty PDF file name stops.
bool ImprimeInforme(QWidget *dialogo, report::Report &r, bool previsualizar,
                    const QComboBox *destinos,
                    const std::function<QString(QWidget *, const QString &)> &pidePdf,
                    const std::function<void()> &rotula);
