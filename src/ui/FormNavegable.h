#pragma once
// The base of the windows that walk one table a record at a time and edit it in place (the
// journal entries, sub-accounts, predefined entries): the pending-edit prompt before moving,
// printing or closing, and closing the window whether it is an MDI child or on its own.

#include "platform/ui/PendingEdit.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace db {
class Dataset;
}

class TFormNavegable : public QWidget, public ui::RowSaver
{
    Q_OBJECT
public:
    explicit TFormNavegable(QWidget *parent = nullptr) : QWidget(parent) {}

    // Whether the record has changes to save; by default the master is being edited.
    virtual bool HayCambios() const;
    // Saves the record (false when refused) and drops its changes.
    virtual bool Guardar() = 0;
    virtual void Cancelar();
    // The pending-edit prompt: Yes saves, No discards, Cancel (or closing the box) stays.
    bool PreguntaGuardar();
    // A row of the table the window walks, left in a grid, is saved by Guardar; a row of
    // another table is posted.
    bool saveRow(db::Dataset &ds) override;
    // Closes the window through its close prompt.
    void Cerrar();
    // The commands of the bottom bar.
    virtual void Nuevo() {}
    virtual void Eliminar() {}
    virtual void Imprimir() {}

    QPushButton *BotonCerrar = nullptr, *BotonImprimir = nullptr, *BotonAyuda = nullptr,
                *BotonOpciones = nullptr, *BotonNuevo = nullptr, *BotonEliminar = nullptr,
                *BotonArchivar = nullptr;

protected:
    // The table the window walks; set once by the window.
    void setMaestro(db::Dataset *maestro) { m_maestro = maestro; }
    db::Dataset *maestro() const { return m_maestro; }
    void closeEvent(QCloseEvent *e) override;
    // The bottom bar: "&Cerrar", "&Impr.", "A&yud." and "&Opc." (disabled) on the left; the
    // window's own buttons, then "&Nuev.", "&Elimin." and "&Arch." on the right. A save by
    // "&Arch." is followed by the information archivado, when there was something to save.
    QHBoxLayout *BarraBotones(const QString &temaAyuda, const QString &archivado,
                              const QList<QPushButton *> &propios = {});

private:
    db::Dataset *m_maestro = nullptr;
};
