#pragma once
// The task dialog: one agenda task with its start and end, text (with the predefined texts
// of its link kind), alarm and lead time, state, assigned user, and the client and record it
// concerns; its three openers; and the editor of the predefined texts.

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TFrameDBComboBoxHor;
class TFrameDBEditLU;
class TFrameDBLookupComboBox;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBCheckBox;
class DBComboEdit;
class DBDateTimeEdit;
class DBMemo;
} // namespace ui

class TFormDlgTarea : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgTarea(QWidget *owner = nullptr);
    ~TFormDlgTarea() override;

    // Opens the task; false when no task has that number.
    bool AbreTarea(int id);
    // A new task with the defaults, then the client, link, record and text given.
    void NuevaTarea(int cliente, int enlace, int id, const QString &tarea);

    // The save: the rules in their order, the number of a new task and the claim's agenda
    // date, in one transaction; false (the dialog stays) when a rule refused it.
    bool Guardar();
    // Reads the predefined texts of the task's link kind into the "Tarea" list.
    void CargaTareasPredefinidas();
    // "Configurar tareas predefinidas": edits the file, then reads it again.
    void ConfiguraTareasPredefinidas();

    // The moment taken as now by the rules (replaceable by tests).
    std::function<QDateTime()> Ahora = [] { return QDateTime::currentDateTime(); };
    // Set by "G&uardar y nueva": the opener then starts a new task on the same record.
    bool GuardarYNueva = false;

    std::unique_ptr<db::Table> Mas;
    db::DataSource *dsMas = nullptr;
    ui::DBDateTimeEdit *DateTimeInicio = nullptr, *DateTimeFin = nullptr;
    ui::DBComboEdit *ComboTarea = nullptr;
    QPushButton *ButtonPredefinidas = nullptr;
    ui::DBCheckBox *CheckAviso = nullptr;
    QComboBox *ComboBoxAviso = nullptr;
    TFrameDBComboBoxHor *FrameEstado = nullptr;
    TFrameDBLookupComboBox *FrameUsuario = nullptr, *FramePropietario = nullptr;
    QWidget *PanelCliente = nullptr, *PanelEnlace = nullptr;
    TFrameDBEditLU *FrameCliente = nullptr;
    QLineEdit *EditTelefonos = nullptr, *EditMovil = nullptr, *EditCorreo = nullptr;
    QLabel *LabelNumero = nullptr;
    QLineEdit *EditNumero = nullptr, *EditRiesgo = nullptr;
    ui::DBMemo *MemoNota = nullptr;
    QPushButton *ButtonGuardar = nullptr, *ButtonCancelar = nullptr, *ButtonGuardarNueva = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void construye();
    void reglasAlGuardar();
    void muestraPaneles();
    void alCambiarInicio();
    void alGuardar(bool nueva);
    void muestraPlazo();
    bool avisoCambiado() const;
    QDateTime avisoDelPlazo(const QDateTime &inicio) const;
    bool m_guardando = false;
    // The alarm as the task was read: its tick, start, alarm time and the lead shown for it
    // (-1 when the alarm matches no lead).
    struct AvisoLeido
    {
        bool aviso = false;
        QDateTime inicio, fecha;
        int plazo = -1;
    } m_leido;
};

// The text editor of one predefined-text file.
class TFormTareaPredefinida : public QDialog
{
    Q_OBJECT
public:
    TFormTareaPredefinida(int enlace, QWidget *owner = nullptr);
    void Aceptar(); // writes the memo back to the file
    QPlainTextEdit *Memo = nullptr;
    QPushButton *ButtonAceptar = nullptr, *ButtonCancelar = nullptr;

private:
    int m_enlace;
};

// The openers: the dialog modally over the active window. AbreTarea tells a number that
// does not exist ("Tarea no existe") and opens nothing.
void AbreTarea(int id);
void NuevaTareaCliente(int cliente, const QString &tarea = {});
void NuevaTareaEnlace(int cliente, int enlace, int id, const QString &tarea = {});
