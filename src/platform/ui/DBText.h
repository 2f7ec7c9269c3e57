#pragma once
// A read-only display of a field's display text (labels of calculated or
// looked-up values).

#include <QLabel>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    DBText(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    void setDataField(const QString &fieldName);
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

private:
    void load();
    FieldLink *m_link;
};

// Same control under the name the record windows use for their value labels.
using DBLabel = DBText;

} // namespace ui
