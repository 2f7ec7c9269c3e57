#pragma once
// Links a dataset to the data-aware controls and to detail datasets, telling them of
// state changes, scrolls and field changes.

#include <QObject>

namespace db {

class Dataset;
class Field;

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(Dataset *dataset = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    Dataset *dataset() const { return m_dataset; }
    void setDataset(Dataset *ds);

    // Editing a control puts the dataset into edit state when AutoEdit is on.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }

    // Called by a control before it writes a field: enters edit state if allowed.
    // Answers false when the dataset cannot be edited now.
    bool Edit();

signals:
    void stateChanged();                 // the dataset's state changed
    void dataChanged();                  // the current record moved or was reloaded
    void fieldChanged(db::Field *field); // one field of the current record changed
    void activeChanged(bool active);
    // Before a post: controls write the text the user typed and has not yet written.
    // A control whose text is refused throws (the post is abandoned).
    void updateRecord();

private:
    friend class Dataset;
    Dataset *m_dataset = nullptr;
    bool m_autoEdit = true;
    bool m_enabled = true;
};

} // namespace db
