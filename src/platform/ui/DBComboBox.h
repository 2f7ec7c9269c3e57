#pragma once
// A drop-down bound to a field: either fixed items whose text is stored, or
// name=value pairs that show the name and store the value ("Impago (baja)=3").

#include <QComboBox>
#include <QStringList>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    DBComboBox(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    void setDataField(const QString &fieldName);
    void setFieldReadOnly(bool on);
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

    // Fixed items: the chosen text is stored.
    void setItems(const QStringList &items);
    // "Name=Value" pairs: the name is shown, the value stored.
    void setNameValueItems(const QStringList &pairs);
    QStringList values() const { return m_values; }
    // The item whose value the field holds; -1 when none.
    int storedIndex() const;

    // Chooses an item as the user would; false when the dataset could not be
    // edited or the value was refused (the combo then shows the field again).
    bool choose(int index);

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void init();
    void load();
    FieldLink *m_link;
    QStringList m_values; // stored value of each item
    bool m_loading = false;
};

} // namespace ui
