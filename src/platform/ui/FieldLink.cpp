/*
 * Stands between a control and its data source: notices of the source become reload and
 * stateChanged for the control, and a change by the user becomes a request to edit. The field is
 * looked up by name at each call, so no field pointer outlives a reopened dataset. While edit()
 * runs, m_empezando holds back the reloads that the start of the edit itself would cause.
 */
#include "FieldLink.h"
#include "PendingEdit.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

namespace ui {

FieldLink::FieldLink(QObject *parent) : QObject(parent)
{
    listenToButtonLetters();
}

void FieldLink::setDataSource(db::DataSource *source)
{
    // Setting the same source again must not connect twice, or each notice would arrive double.
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &db::DataSource::dataChanged, this, &FieldLink::recarga);
        connect(m_source, &db::DataSource::fieldChanged, this, &FieldLink::onFieldChanged);
        connect(m_source, &db::DataSource::updateRecord, this, &FieldLink::updateRecord);
        // stateChanged goes out before the reload, so the control knows whether it may modify by
        // the time it shows the value.
        connect(m_source, &db::DataSource::stateChanged, this, [this] {
            emit stateChanged();
            recarga();
        });
        connect(m_source, &db::DataSource::activeChanged, this, [this] {
            emit stateChanged();
            recarga();
        });
        // Qt clears QPointers before it emits destroyed, so m_source already reads null here and
        // field() answers nullptr to a control that reloads.
        connect(m_source, &QObject::destroyed, this, [this] {
            emit stateChanged();
            emit reload();
        });
    }
    emit stateChanged();
    emit reload();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    emit stateChanged();
    emit reload();
}

void FieldLink::setReadOnly(bool on)
{
    m_readOnly = on;
    emit stateChanged();
}

db::Dataset *FieldLink::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

db::Field *FieldLink::field() const
{
    db::Dataset *ds = dataset();
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

bool FieldLink::editing() const
{
    db::Dataset *ds = dataset();
    return ds && ds->Editing();
}

bool FieldLink::canModify() const
{
    db::Field *f = field();
    // A field that was found implies a data source, so m_source needs no test of its own after !f.
    if (m_readOnly || !f || f->ReadOnly() || f->Calculated() || !m_source->Enabled() ||
        !f->dataset().CanModify())
        return false;
    return editing() || m_source->AutoEdit();
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    // The control that starts the edit holds what the user is typing (the key that started
    // it, over the selection): the edit's start does not put the field's text back in it. A
    // start refused shows the field again.
    m_empezando = true;
    bool ok = false;
    // The flag must come down on the throwing path too; left set, recarga() and onFieldChanged()
    // would hold back later reloads.
    try {
        ok = m_source->Edit();
    } catch (...) {
        m_empezando = false;
        emit reload();
        throw;
    }
    m_empezando = false;
    if (!ok)
        emit reload();
    return ok;
}

void FieldLink::recarga()
{
    if (!m_empezando)
        emit reload();
}

void FieldLink::onFieldChanged(db::Field *f)
{
    // A calculated field is worked out again from whatever field changed.
    if (m_empezando)
        return;
    // A null f stands for no field in particular and reloads. Otherwise a change of field A
    // reloads a link to A or to a calculated field, but not a link to a plain field B.
    db::Field *propio = field();
    if (!f || f == propio || (propio && propio->Calculated()))
        emit reload();
}

} // namespace ui
