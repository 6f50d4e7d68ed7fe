/*
 * Checks how a grid window passes drag and drop on to a host's handler, and what becomes of a drop
 * when there is no handler or it refuses. The tests send Qt drag events straight to a widget; a
 * recording handler writes its calls to a log that the test owns, and its answers can be changed
 * between events. The window frees its handler, and the handler still writes to the log as it
 * dies, so a test with a log destroys the window before the log goes out of scope.
 */
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "table/grid/OleDragDrop.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWnd.h"
#include "table/grid/tests/GridTestSupport.h"

namespace {

// A host's handler that writes down what it was asked and answers as set.
struct DropLog {
    std::vector<std::string> calls;
    const QMimeData* data = nullptr;
    DROPEFFECT dropDefault = 0;
    DROPEFFECT dropList = 0;
    CPoint point;
    int destroyed = 0;
};

class RecordingDragDrop : public IOleDragDrop {
public:
    explicit RecordingDragDrop(DropLog* log) : m_log(log) {}
    ~RecordingDragDrop() override { ++m_log->destroyed; }

    DROPEFFECT OnDragEnter(COleDataObject* data, std::uint32_t, CPoint point) override
    {
        Note("enter", data, point);
        return enter;
    }
    DROPEFFECT OnDragOver(COleDataObject* data, std::uint32_t, CPoint point) override
    {
        Note("over", data, point);
        return over;
    }
    bool OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        Note("drop", data, point);
        // OnDropEx writes the same field, so after a drop that reaches both calls it holds the
        // effect given to OnDrop.
        m_log->dropDefault = effect;
        return dropped;
    }
    DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point) override
    {
        Note("dropex", data, point);
        m_log->dropDefault = dropDefault;
        m_log->dropList = dropList;
        return dropEx;
    }
    void OnDragLeave() override { m_log->calls.push_back("leave"); }
    int OnBeginDrag(int, int, int, int) override { return 0; }

    DROPEFFECT enter = DROPEFFECT_COPY;
    DROPEFFECT over = DROPEFFECT_COPY;
    // Not handled by default, so that a drop goes on to OnDrop; with DROPEFFECT_MOVE, for one, it
    // ends at OnDropEx.
    DROPEFFECT dropEx = DROPEFFECT_NOTHANDLED;
    bool dropped = true;

private:
    void Note(const char* what, COleDataObject* data, CPoint point)
    {
        m_log->calls.push_back(what);
        m_log->data = data;
        m_log->point = point;
    }
    DropLog* m_log;
};

// A widget with drag handling of its own, as a view has.
class DropOwnHandlingWidget : public QWidget {
public:
    int enters = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        ++enters;
        event->acceptProposedAction();
    }
};

} // namespace

class DragDropFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GridTest::App();
        m_parent = std::make_unique<GridTest::RecordingParent>();
        m_table = GridTest::MakeTable(10, 5);
        m_wnd = std::make_unique<CTableWnd>();
        ASSERT_TRUE(m_wnd->Create(m_parent.get(), 100));
        m_wnd->GetWindow()->setGeometry(0, 0, 600, 400);
        m_wnd->SetTable(m_table.get());
        m_wnd->Init();
        m_mime.setData("Zelkor Draw Object", "x");
    }
    // The window goes first, while the table and the parent it was given still exist.
    void TearDown() override { m_wnd.reset(); }
    // Enter, then drop, at the point; the drop's action.
    Qt::DropAction EnterAndDrop(QWidget* target, QPoint at, bool* entered = nullptr)
    {
        // No move event is sent between the two, so the handler's log shows no "over".
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (entered)
            *entered = enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    std::unique_ptr<GridTest::RecordingParent> m_parent;
    std::unique_ptr<CTable> m_table;
    std::unique_ptr<CTableWnd> m_wnd;
    QMimeData m_mime;
};

TEST_F(DragDropFixture, WithoutAHandlerNothingIsDroppedAndNoDragStarts)
{
    // The message form carries the address of a COleDropInfo in wParam. Without a handler the
    // calls answer 0, except OnDropEx: its -1 keeps "not handled" apart from an effect of none,
    // which is 0.
    COleDropInfo info;
    info.m_pDataObject = &m_mime;
    const auto wParam = reinterpret_cast<std::uintptr_t>(&info);
    EXPECT_EQ(m_wnd->OnDragEnter(wParam, 0), 0);
    EXPECT_EQ(m_wnd->OnDragOver(wParam, 0), 0);
    EXPECT_EQ(m_wnd->OnDrop(wParam, 0), 0);
    EXPECT_EQ(m_wnd->OnDropEx(wParam, 0), -1);
    EXPECT_EQ(m_wnd->OnDragLeave(0, 0), 0);
    EXPECT_EQ(m_wnd->OnBeginDrag(1, 1, -1, -1), 0);

    // A plain grid takes drops only once a target is set for it.
    EXPECT_FALSE(m_wnd->GetWindow()->acceptDrops());
    // Accepting drops and taking one are separate: after this the widget accepts drops, yet the
    // enter and the drop below are still refused for want of a handler.
    m_wnd->SetOleDropTarget(m_wnd->GetOleDropTarget());
    EXPECT_TRUE(m_wnd->GetWindow()->acceptDrops());
    bool entered = true;
    EXPECT_EQ(EnterAndDrop(m_wnd->GetWindow(), QPoint(200, 100), &entered), Qt::IgnoreAction);
    EXPECT_FALSE(entered);
}

TEST_F(DragDropFixture, DropEventsReachTheHandlerWithTheDragsData)
{
    DropLog log;
    // The window owns the handler once it is set; the raw pointer is kept only to change its
    // answers.
    auto* handler = new RecordingDragDrop(&log);
    m_wnd->SetOleDragDrop(handler);
    m_wnd->SetOleDropTarget(new COleDropTargetEx());

    bool entered = false;
    EXPECT_EQ(EnterAndDrop(m_wnd->GetWindow(), QPoint(200, 100), &entered), Qt::CopyAction);
    EXPECT_TRUE(entered);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"enter", "dropex", "drop"}));
    EXPECT_EQ(log.data, &m_mime);
    EXPECT_EQ(log.point, CPoint(200, 100));
    EXPECT_EQ(log.dropDefault, DROPEFFECT_COPY);
    // The event offers copy and move, and the list keeps both, while the default is copy alone.
    EXPECT_EQ(log.dropList, DROPEFFECT_COPY | DROPEFFECT_MOVE);

    // A handled extended drop ends it; a refused plain drop takes nothing.
    log.calls.clear();
    // The effect returned here becomes the action of the drop event, so a move comes out although
    // copy was the default.
    handler->dropEx = DROPEFFECT_MOVE;
    EXPECT_EQ(EnterAndDrop(m_wnd->GetWindow(), QPoint(10, 10)), Qt::MoveAction);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"enter", "dropex"}));
    handler->dropEx = DROPEFFECT_NOTHANDLED;
    handler->dropped = false;
    EXPECT_EQ(EnterAndDrop(m_wnd->GetWindow(), QPoint(10, 10)), Qt::IgnoreAction);

    // Where the handler allows nothing, a drop is a leave.
    log.calls.clear();
    handler->enter = DROPEFFECT_NONE;
    EXPECT_EQ(EnterAndDrop(m_wnd->GetWindow(), QPoint(10, 10)), Qt::IgnoreAction);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"enter", "leave"}));
    // The handler goes with the window, while its log still exists.
    m_wnd.reset();
}

TEST_F(DragDropFixture, ReplacingTheHandlerFreesTheOldOneOnlyWhenItChanges)
{
    DropLog first;
    DropLog second;
    auto* handler = new RecordingDragDrop(&first);
    m_wnd->SetOleDragDrop(handler);
    // Setting the handler already in place must not free it, or the window would be left with a
    // dangling pointer.
    m_wnd->SetOleDragDrop(handler);
    EXPECT_EQ(first.destroyed, 0);
    EXPECT_EQ(m_wnd->GetOleDragDrop(), handler);
    m_wnd->SetOleDragDrop(new RecordingDragDrop(&second));
    EXPECT_EQ(first.destroyed, 1);
    m_wnd.reset();
    EXPECT_EQ(second.destroyed, 1);
}

TEST_F(DragDropFixture, ATargetOnAWidgetThatIsNoGridKeepsItsOwnHandling)
{
    DropOwnHandlingWidget view;
    view.resize(100, 100);
    COleDropTargetEx target;
    ASSERT_TRUE(target.Register(&view));
    // A target holds one registration at a time, so a second one fails while the first stands,
    // even for the same widget.
    EXPECT_FALSE(target.Register(&view));
    EnterAndDrop(&view, QPoint(5, 5));
    EXPECT_EQ(view.enters, 1);
    target.Revoke();
    EXPECT_FALSE(view.acceptDrops());
}

TEST_F(DragDropFixture, TheEditingGridRegistersItsTargetWhenCreated)
{
    // Nothing sets a target here, unlike for the plain grid: Create alone has to do it, and on
    // this very window.
    CTableEditWnd edit;
    ASSERT_TRUE(edit.Create(m_parent.get(), 101));
    EXPECT_TRUE(edit.GetWindow()->acceptDrops());
    EXPECT_EQ(edit.GetOleDropTarget()->GetWindow(), edit.GetWindow());
}

TEST(GridDataSource, OffersTheCachedFormatsAsMimeTypes)
{
    GridTest::App();
    COleDataSource source;
    // The explicit length keeps the zero byte in the middle; taken as a C string the data would
    // end after one character.
    source.CacheData("KW_TABLE_V5.0", std::string("a\0b", 3));
    std::unique_ptr<QMimeData> mime(source.CreateMimeData());
    EXPECT_EQ(mime->data("KW_TABLE_V5.0"), QByteArray("a\0b", 3));
    source.Empty();
    // The caller owns what CreateMimeData returns. An emptied source still gives an object, only
    // one without formats.
    mime.reset(source.CreateMimeData());
    EXPECT_TRUE(mime->formats().isEmpty());
}
