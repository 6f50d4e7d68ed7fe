// Listeners of a table: registration, order of delivery, and the events that
// the design operations fire.

#include <gtest/gtest.h>

#include "TableTestSupport.h"

using TableTest::MakeTable;
using TableTest::RecordingListener;

namespace {

using EventLog = std::vector<std::string>;

// A listener that cares about one event overrides that one alone.
class ValueListener : public ZelkorTable::TableEventListener {
public:
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override
    {
        m_values.push_back(event->GetCellNewValue());
    }
    std::vector<std::string> m_values;
};

TEST(TableEventTest, ListenerHearsOnlyWhatItOverrides)
{
    auto table = MakeTable(2, 2);
    ValueListener listener;
    table->AddEventListener(&listener);
    // Inserting a row fires an insert-row event as well; this listener inherits the base handling
    // for it, so m_values stays empty until the value event.
    table->InsertRow(0);
    table->FireEventCellValueChanged(CPoint(0, 0), "", "1");
    EXPECT_EQ(listener.m_values, std::vector<std::string>{"1"});
}

TEST(TableEventTest, ListenersHearEachEventOnceInOrderOfRegistration)
{
    auto table = MakeTable(3, 3);
    EventLog shared;
    RecordingListener first, second, stranger;
    first.m_strName = "1";
    second.m_strName = "2";
    table->AddEventListener(&first);
    table->AddEventListener(&second);
    table->AddEventListener(&first);  // again: moved to the end, still once
    // Removing a listener that was not registered must leave the registered ones in place.
    table->RemoveEventListener(&stranger);

    table->FireEventMiscTableDesign(5);
    // Only the 5 was passed; the 0 and the empty rectangle are the defaults of the other
    // arguments.
    EXPECT_EQ(second.m_log, EventLog({"2: design 5 0 (0,0,0,0)"}));
    EXPECT_EQ(first.m_log, EventLog({"1: design 5 0 (0,0,0,0)"}));

    table->RemoveEventListener(&second);
    table->FireEventCellValueChanged(CPoint(2, 1), "旧", "新");
    EXPECT_EQ(first.m_log.back(), "1: value (2,1) 旧->新");
    // Still the design event alone, since the value event came after this listener was removed.
    EXPECT_EQ(second.m_log.size(), 1u);

    // By now the first log holds two entries, design and value; the row event below must not
    // become a third.
    table->ClearEventListener();
    table->FireEventInsertRow(0);
    EXPECT_EQ(first.m_log.size(), 2u);
}

TEST(TableEventTest, DesignOperationsFireAfterTheChange)
{
    auto table = MakeTable(3, 3);
    struct CountingListener : RecordingListener {
        CTable* table = nullptr;
        std::vector<int> rowsSeen;
        // Notes the row count at the moment of delivery, then calls the recording base; without
        // that call "insertRow 1" would be missing from m_log.
        void OnEventInsertRow(ZelkorTable::EventInsertRow* e) override
        {
            rowsSeen.push_back(e->GetTable()->GetRowCount());
            RecordingListener::OnEventInsertRow(e);
        }
    } listener;
    table->AddEventListener(&listener);

    table->InsertRow(1);
    table->DeleteRow(0);
    table->InsertCol(3);
    table->DeleteCol(0);
    // Fired by hand, not by a design operation; the log joins the two strings with a bar.
    table->FireEventDeleteFloatRow(2, 5, {"a", "b"});
    EXPECT_EQ(listener.m_log, EventLog({"insertRow 1", "deleteRow 0", "insertCol 3", "deleteCol 0", "deleteFloat 2 5 a|b"}));
    EXPECT_EQ(listener.rowsSeen, std::vector<int>({4}));  // the row exists when it is announced
}

} // namespace
