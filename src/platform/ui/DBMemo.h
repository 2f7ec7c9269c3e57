#pragma once
// A multi-line text bound to a memo (or text) field, written when the focus
// leaves.

#include <QPlainTextEdit>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    DBMemo(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    void setDataField(const QString &fieldName);
    void setFieldReadOnly(bool on);
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

    bool pending() const { return m_pending; }
    bool commit(); // writes pending text; false when refused
    void reset();  // shows the field again

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void init();
    void load();
    void updateReadOnly();
    bool ensureEditing();
    FieldLink *m_link;
    bool m_pending = false;
    bool m_loading = false;
    bool m_committing = false;
};

} // namespace ui
