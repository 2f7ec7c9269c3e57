#pragma once
// A picture bound to a binary field: shows the JPEG or PNG it holds, loads one
// from a file and clears it. Double click or Enter asks the window to attach a
// picture (activated()).

#include <QFrame>
#include <QPixmap>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBImage : public QFrame
{
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);
    DBImage(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    void setDataField(const QString &fieldName);
    void setFieldReadOnly(bool on);
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

    // Puts the dataset into edit state and stores the file (a JPEG or PNG
    // picture) in the field; false, after a message, when the file is not such a
    // picture or cannot be read.
    bool loadFromFile(const QString &path);
    // Asks for a file ("Adjuntar") and loads it; false when cancelled or refused.
    bool attachFromDialog();
    // Puts the dataset into edit state and empties the field ("Borrar").
    bool clearPicture();

    bool hasPicture() const { return !m_pixmap.isNull(); }
    QPixmap pixmap() const { return m_pixmap; }

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    QSize sizeHint() const override { return QSize(160, 120); }

private:
    void load();
    FieldLink *m_link;
    QPixmap m_pixmap;
};

} // namespace ui
