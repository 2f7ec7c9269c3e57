#pragma once
// The link between one data-aware control and one field of a data source's
// dataset: finds the field, tells the control when to reload and whether the
// user may change the value, and puts the dataset into edit state for it.

#include "platform/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace ui {

class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }
    // A read-only control shows the field and never edits it.
    void setReadOnly(bool on);
    bool readOnly() const { return m_readOnly; }

    db::Dataset *dataset() const; // nullptr without a data source or dataset
    db::Field *field() const;     // nullptr unless the dataset is open and has the field
    bool editing() const;         // the dataset is in edit or insert state
    // The user may change the value now: the dataset is editing, or may be put
    // into edit state by the control (auto-edit on, source enabled); never for
    // read-only controls, fields, datasets or data sources.
    bool canModify() const;
    // Puts the dataset into edit state for a change of the user; false when that
    // is not allowed. Errors of the dataset (a record locked elsewhere)
    // propagate.
    bool edit();

signals:
    void reload();       // the control must show the field's value again
    void stateChanged(); // whether the control may modify has possibly changed
    // The dataset is about to post: the control writes pending text, and throws db::Abort
    // (after showing why) when it was refused.
    void updateRecord();

private:
    void onFieldChanged(db::Field *f);
    void recarga(); // reload, unless this control is starting the edit
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_empezando = false; // inside edit(): the dataset is being put into edit state
};

} // namespace ui
