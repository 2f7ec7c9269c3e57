/*
 * Ties a source to one dataset at a time, registering on it and leaving it on a change or
 * destruction, and lets controls ask for edit state.
 */
#include "DataSource.h"

#include "Dataset.h"

namespace db {

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent)
{
    setDataset(dataset);
}

DataSource::~DataSource()
{
    if (m_dataset)
        m_dataset->removeDataSource(this);
}

void DataSource::setDataset(Dataset *ds)
{
    if (ds == m_dataset)
        return;
    if (m_dataset)
        m_dataset->removeDataSource(this);
    m_dataset = ds;
    if (m_dataset)
        m_dataset->addDataSource(this);
    emit activeChanged(m_dataset && m_dataset->Active());
    emit dataChanged();
}

bool DataSource::Edit()
{
    if (!m_dataset || !m_dataset->Active())
        return false;
    // An edit under way is accepted even with AutoEdit off or the source disabled.
    if (m_dataset->Editing())
        return true;
    if (!m_autoEdit || !m_enabled)
        return false;
    m_dataset->Edit();
    return m_dataset->Editing();
}

} // namespace db
