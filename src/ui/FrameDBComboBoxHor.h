#pragma once
// A labelled drop-down that edits a coded field (a letter, number or word) through readable
// names: "Activo=A","Mantenimiento=M","Cancelado=C". The field itself shows the names, so a
// grid over the same field shows them too.

#include <QStringList>
#include <QWidget>

class QLabel;

namespace db {
class DataSource;
}
namespace ui {
class DBComboBox;
}

class TFrameDBComboBoxHor : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameDBComboBoxHor(QWidget *parent = nullptr);

    // pares: "Nombre=valor" entries; an empty first pair "=" offers an empty value.
    void Configura(db::DataSource *fuente, const QString &campo, const QString &caption,
                   const QStringList &pares);
    void SoloLectura(bool flag);

    QLabel *LabelEti = nullptr;
    ui::DBComboBox *AdvDBComboBoxMas = nullptr;

private:
    QString m_campo;
    QStringList m_pares;
};
