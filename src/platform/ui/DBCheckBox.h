#pragma once
// A check box bound to a Boolean (0/1) field: checking it stores 1, clearing it
// 0; a NULL field shows unchecked.

#include <QCheckBox>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &text = {}, QWidget *parent = nullptr);
    DBCheckBox(const QString &text, db::DataSource *source, const QString &fieldName,
               QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    void setDataField(const QString &fieldName);
    void setFieldReadOnly(bool on);
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

protected:
    void nextCheckState() override;

private:
    void init();
    void load();
    FieldLink *m_link;
};

} // namespace ui
