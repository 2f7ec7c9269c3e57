#pragma once
// The notices window: the current user's due task alarms, from the main window's due-alarm
// table, with their postponement and the task, the record and the client they concern. The
// main window's clock creates, raises and frees it.

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class TAnfitrion;
namespace db {
class DataSource;
}
namespace ui {
class DBGrid;
}

class TFormVenTareaAviso : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenTareaAviso(TAnfitrion &inicio, QWidget *parent = nullptr);

    // "Avisos", "1 Aviso", "3 Avisos".
    static QString Titulo(int avisos);

    // The buttons' work on the current alarm.
    void Posponer();
    void IrA();
    void Mostrar();
    void Contacto();
    // Caption, texts and buttons from the current alarm.
    void Actualiza();

    QLabel *LabelTarea = nullptr, *LabelInicio = nullptr;
    ui::DBGrid *DBGridAvi = nullptr;
    QComboBox *ComboBoxPosponer = nullptr;
    QPushButton *ButtonPosponer = nullptr, *ButtonIrA = nullptr, *ButtonMostrar = nullptr,
                *ButtonContacto = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void relee();
    TAnfitrion &m_inicio;
    db::DataSource *m_fuente = nullptr;
    bool m_activa = false; // it had the focus since it was last shown
};
