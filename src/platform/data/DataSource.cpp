/*
 * Keeps a data source's state in step with its data set and passes each data event first to the
 * registered links and then to OnDataChange. TDataLink keeps itself in its source's m_links list
 * and works out its active and editing flags from the source's state. Every loop over the links
 * walks a copy of the list, because a handler may attach or detach links while it runs. On a
 * change of state the order is: each link's updateState, then OnStateChange, then OnDataChange,
 * the last only when the source was inactive before.
 */
#include "platform/data/DataSource.h"

namespace platform {

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

// The source unregisters from its set so that the set stops notifying it. The links are walked on
// a copy because SetDataSource(nullptr) removes each link from m_links.
TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->DetachSource(this);
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links)
        link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->DetachSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AttachSource(this);
    // The state is brought up to date first, because dataEvent drops every event while m_state is
    // dsInactive.
    updateState();
    // A different set behind an active source: the links show new data.
    if (m_state != TDataSetState::dsInactive)
        dataEvent(TDataSet::Event::DataSetChange, nullptr);
}

void TDataSource::updateState()
{
    const TDataSetState state = m_dataSet ? m_dataSet->State() : TDataSetState::dsInactive;
    // No change, no notification: switching from one browsing set to another reaches the links
    // only through the DataSetChange sent below.
    if (state == m_state)
        return;
    const TDataSetState prior = m_state;
    m_state = state;
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links)
        link->updateState();
    if (OnStateChange)
        OnStateChange(this);
    // A source that leaves dsInactive reports fresh data with a null field.
    if (prior == TDataSetState::dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::dataEvent(TDataSet::Event event, const TField* field)
{
    if (event == TDataSet::Event::UpdateState) {
        updateState();
        return;
    }
    if (m_state == TDataSetState::dsInactive)
        return;
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links)
        if (m_links.contains(link))
            link->dataEvent(event, field);
    if (OnDataChange)
        OnDataChange(this, event == TDataSet::Event::FieldChange ? const_cast<TField*>(field) : nullptr);
}

TDataLink::~TDataLink()
{
    if (m_source)
        m_source->m_links.removeAll(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->m_links.removeAll(this);
    m_source = source;
    if (m_source)
        m_source->m_links.append(this);
    // A null source turns both flags off, so ActiveChanged and EditingChanged fire where they were
    // on.
    updateState();
}

void TDataLink::updateState()
{
    const TDataSetState state = m_source ? m_source->State() : TDataSetState::dsInactive;
    const bool active = state != TDataSetState::dsInactive;
    // ActiveChanged always comes before EditingChanged; for example, going from dsInactive to
    // dsInsert fires both, in that order.
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::dataEvent(TDataSet::Event event, const TField* field)
{
    if (!m_active)
        return;
    switch (event) {
    case TDataSet::Event::DataSetChange:
        DataSetChanged();
        break;
    case TDataSet::Event::DataSetScroll:
        DataSetScrolled(0);
        break;
    case TDataSet::Event::LayoutChange:
        LayoutChanged();
        break;
    case TDataSet::Event::RecordChange:
    case TDataSet::Event::FieldChange:
        RecordChanged(const_cast<TField*>(field));
        break;
    // The source handles UpdateState itself and returns early, so this case is never reached from
    // there.
    case TDataSet::Event::UpdateState:
        break;
    }
}

} // namespace platform
