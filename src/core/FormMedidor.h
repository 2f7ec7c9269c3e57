#pragma once
// The progress windows that keep the screen alive while a long operation runs in the GUI
// thread, and the box that shows a printable list of lines.

#include "core/TrabajoEnCurso.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;

// The shared progress window: created once by the main window and reused by every operation.
class TFormMedidor : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMedidor(QWidget *owner = nullptr);

    // Each one processes the pending window messages after its change.
    void PonTexto(const QString &texto);
    void Reinicia();
    void PonMaximo(int maximo);
    void Avanza(); // beyond the maximum the bar stays full

    QLabel *LabelMensaje;
    QProgressBar *Medidor;
};

extern TFormMedidor *FormMedidor; // owned by the main window

// A bar whose job was cut before its end (a failure, a lost connection): empty, with
// "Interrumpido" written on it, so that what it had reached is never read as done.
// QuitaInterrumpido gives it back its plain look for the next run.
void MarcaInterrumpido(QProgressBar *barra);
void QuitaInterrumpido(QProgressBar *barra);

// A small modeless box that tells the user that work is going on; released when it closes.
class TFormMed : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMed(QWidget *owner = nullptr);
    ~TFormMed() override;

    void Mensaje(const QString &texto);
    void Avanza();
    void IniciaAnimacion();

    QLabel *LabelM;
    QProgressBar *Animate; // runs on its own while work goes on
    QProgressBar *Med;
};

extern TFormMed *FormMed; // the last one made by IniciaProgreso; null once it has closed

// Makes a TFormMed owned by owner, with the title and the bar's maximum, and shows it
// without waiting.
TFormMed *IniciaProgreso(QWidget *owner, const QString &titulo, int maximo);

// The progress window of one step of work: made by IniciaProgreso with the owner's title and
// shown with its first message (when one is given), closed when the step ends however it ends.
// get() is null once the user has closed it meanwhile. The owner cannot be closed under the
// step (TrabajoEnCurso).
class ProgresoPaso
{
public:
    ProgresoPaso(QWidget *owner, int maximo, const QString &mensaje = {});
    ~ProgresoPaso();
    ProgresoPaso(const ProgresoPaso &) = delete;
    ProgresoPaso &operator=(const ProgresoPaso &) = delete;

    TFormMed *get() const { return m_med; }

private:
    TrabajoEnCurso m_trabajo;
    QPointer<TFormMed> m_med;
};

// Modal box with a list of lines (errors or results of a batch) and a print button.
class TFormMensaje1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMensaje1(QWidget *owner = nullptr);

    QStringList Lineas() const;
    // Prints every line as one text line in the printer's default font; the job is closed
    // also when nothing is printed or something fails. Throws report::Error naming the
    // printer when the print service does not accept the job.
    void Imprime(QPrinter &printer) const;

    QPlainTextEdit *MemoMsg;
    QPushButton *ButtonCerrar;
    QPushButton *ButtonImprimir;

private:
    void ImprimirClick();
};

void MuestraMensajeLista(const QString &titulo, const QStringList &lineas,
                         QWidget *owner = nullptr);
