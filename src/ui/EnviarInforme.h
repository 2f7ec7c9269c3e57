#pragma once
// The report send window: prints or previews a report over the rows a window has already
// loaded (a copy of them, in the same order and with the same filter), with the date, time
// and user of the data, a free annotation and the criteria in the report's header.

#include "platform/report/Report.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TFormEnviar : public QDialog
{
    Q_OBJECT
public:
    TFormEnviar(QWidget *owner, report::RowSource *datos, const QString &usuario,
                const QString &condiciones, const QDateTime &fecha, const QDateTime &hora,
                const QString &destino, const QList<report::ReportClass> &informes,
                QDialog *opciones);
    ~TFormEnviar() override;

    QString fecha() const { return m_fecha; }
    QString hora() const { return m_hora; }
    report::Report *informe(int modelo) const;
    report::Report *informeSeleccionado() const;

    // The message branch: sends the text to the destination through the SMS gateway and
    // writes the communications-register row; true when the gateway accepted it. While no
    // sender is set the message kind has no send button.
    std::function<bool(const QString &destino, const QString &texto, bool acuse)> EnviaMensaje;
    // Where to write the PDF file when the destination is "Archivo PDF"; empty cancels.
    std::function<QString(QWidget *parent, const QString &title)> PideArchivoPdf;

    QComboBox *ComboBoxTip, *ComboBoxDis, *ComboBoxDes;
    QLineEdit *EditDes, *EditNot;
    QListWidget *ListBoxMod;
    QPlainTextEdit *MemoMen;
    QLabel *LabelMod, *LabelNot, *LabelCar;
    QCheckBox *CheckBoxAcu;
    QPushButton *ButtonOpciones, *ButtonEnviar, *ButtonPresentacion, *ButtonCancelar;

    void MuestraTipo();
    void MuestraDispositivo();
    void Ejecuta(bool previsualizar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cambiaMensaje();
    void ejecutaInforme(bool previsualizar);
    void enviaMensaje();

    report::RowSource *m_datos;
    QString m_usuario, m_condiciones, m_fecha, m_hora;
    QList<report::ReportClass> m_clases;
    QDialog *m_opciones;
    std::vector<std::unique_ptr<report::Report>> m_informes;
};

// The message branch of the send windows: sends texto to destino through the SMS gateway and
// writes its register row for the client cliente; set by the messaging subsystem.
std::function<bool(const QString &destino, const QString &texto, bool acuse, int cliente)> &
EnvioMensajeInforme();

// Shows the send window modally over the main window's active child window. datos: the
// caller's loaded rows (or nullptr); the caller keeps them and the options form.
void EnviarInforme(report::RowSource *datos, const QString &usuario, const QString &condiciones,
                   const QDateTime &fecha, const QDateTime &hora, const QString &destino,
                   const QList<report::ReportClass> &informes, QDialog *opciones);
