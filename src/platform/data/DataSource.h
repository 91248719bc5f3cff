#pragma once
// The data source connects a data set with the controls that show it, and
// the data link is each control's end of that connection.
//
// TDataSource follows its data set's state (dsInactive without a data set).
// When the state changes, every link hears of it first (ActiveChanged,
// EditingChanged), then OnStateChange runs, then, when the set has just been
// opened, OnDataChange. Every other data event goes to the links first
// (DataSetChanged, DataSetScrolled, LayoutChanged, RecordChanged) and then to
// OnDataChange; the field is set only for a change of one field value. Links
// hear nothing while the source is inactive.
// TDataLink: the notifications are virtual; DataSetScrolled and
// LayoutChanged call DataSetChanged unless overridden, so a link that only
// overrides DataSetChanged sees every movement and every change of layout.
// A link whose data source is destroyed is left without one.
#include "platform/data/DataSet.h"
#include <QObject>
#include <functional>

namespace platform {

class TDataLink;

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const { return m_state; }

    std::function<void(QObject* Sender)> OnStateChange;
    std::function<void(QObject* Sender, TField* Field)> OnDataChange;

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataSet::Event event, const TField* field);
    void updateState();

    TDataSet* m_dataSet = nullptr;
    TDataSetState m_state = TDataSetState::dsInactive;
    QList<TDataLink*> m_links;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return m_source ? m_source->DataSet() : nullptr; }
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}

private:
    friend class TDataSource;
    void dataEvent(TDataSet::Event event, const TField* field);
    void updateState();

    TDataSource* m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
};

} // namespace platform
