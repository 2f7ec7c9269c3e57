#pragma once
// What the two lookup frames share: their five actions with the popup menu, and the
// captions those actions take from the field's caption.

#include <QComboBox>
#include <QString>
#include <functional>

class QMenu;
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

// A drop-down that tells when its list closes.
class ComboLookup : public QComboBox
{
public:
    explicit ComboLookup(QWidget *parent = nullptr);
    std::function<void()> alCerrar;
    std::function<void()> alAbrir;
    void showPopup() override;
    void hidePopup() override;
};
