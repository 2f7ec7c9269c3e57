#pragma once
// What the two lookup frames share: their five actions with the popup menu, and the
// captions those actions take from the field's caption.

#include <QComboBox>
#include <QString>
#include <functional>

class QMenu;
class QStandardItemModel;
class QWidget;
class QToolButton;

namespace ui {
class Action;
}
namespace db {
class DataSource;
class Field;
} // namespace db

struct AccionesLookup
{
    ui::Action *nuevo, *abrir, *vaciar, *buscarUltimo, *buscar;
    QMenu *menu;
};

// Creates the actions on the frame (shortcuts while the focus is inside it) and the menu.
AccionesLookup CreaAccionesLookup(QWidget *marco, QToolButton *boton);
// "Nuevo " / "Nueva " + caption and the other captions.
void TituloAccionesLookup(const AccionesLookup &a, const QString &caption);
// Whether the caption names a person or firm (the hints then ask for a surname).
bool CaptionDePersona(const QString &caption);

// The host's field a frame edits through its data source; nullptr while the host dataset is
// closed or lacks the field.
db::Field *CampoAnfitrion(const db::DataSource *fuente, const QString &campo);

// A pick of the user's written into the host's record: edita puts the record in edit (false:
// refused), escribe writes the pick. A pick refused (no right, the record locked or gone)
// calls muestra, which shows the field as stored again, so that the box never shows what was
// not stored. Whether it was written.
bool EscribeEleccion(const std::function<bool()> &edita, const std::function<void()> &escribe,
                     const std::function<void()> &muestra);

// The insured-object kinds as name=value pairs, as the lookups show them.
const QString &TiposPatrimonio();

// Appends to a lookup's list the row of table whose key is codigo, one item per column (the
// key kept as the first item's data), read apart from the list: a record made after the
// list was read, or left out by a filter, still shows by name once it is chosen.
// The new row's index; -1 when the table has no such row.
int AnadeFilaLookup(QStandardItemModel &modelo, const QString &tabla, const QString &campoClave,
                    const QStringList &columnas, int codigo);

// A drop-down that tells when its list opens and closes; the row a user takes stays taken
// when the list is read again while it closes.
class ComboLookup : public QComboBox
{
public:
    explicit ComboLookup(QWidget *parent = nullptr);
    std::function<void()> alCerrar;
    std::function<void()> alAbrir;
    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
