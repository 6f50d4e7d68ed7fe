#pragma once

// Shared pieces of the grid tests: the application, a parent window that
// answers and writes down what the grid tells it, and clicks and keys at
// table points.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "platform/types/Geometry.h"
#include "platform/ui/qt/CommandHook.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"

namespace GridTest {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "grivane_grid_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The owner of the grid: every notification and mouse message is written
// down; replies are scripted by code.
class RecordingParent : public QWidget, public CommandHook {
public:
    RecordingParent()
    {
        resize(600, 400);
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
    }

    long OnChildNotify(const NotifyHeader& header, void* record) override
    {
        codes.push_back(header.code);
        if ((header.code == TWN_RETURN || header.code == TWN_KEYMOVE) && record)
            moves.push_back(*static_cast<NMHDR_CELLMOVE*>(record));
        if ((header.code == WM_LBUTTONUP || header.code == WM_RBUTTONDOWN || header.code == WM_CONTEXTMENU) && record)
            mouse.push_back(*static_cast<TABLEWND_MOUSEMSG*>(record));
        const auto it = replies.find(header.code);
        return it == replies.end() ? 0 : it->second;
    }
    void Clear()
    {
        codes.clear();
        moves.clear();
        mouse.clear();
    }

    std::vector<int> codes;
    std::vector<NMHDR_CELLMOVE> moves;
    std::vector<TABLEWND_MOUSEMSG> mouse;
    std::map<int, long> replies;
};

inline std::unique_ptr<CTable> MakeTable(int rows, int cols, int headRows = 0, int headCols = 0)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    table->OnNewTable(rows, cols, headRows, headCols);
    return table;
}

inline void StyleCell(CTable& table, int row, int col, const std::map<std::string, std::string>& keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value.c_str());
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

inline QPoint ToQt(CPoint p) { return QPoint(p.x, p.y); }

// The device point of a table point.
inline QPoint At(const CTableWnd& wnd, CPoint table) { return ToQt(wnd.PtToScreen(table)); }

// The device point in the middle of a cell.
inline QPoint CellCentre(const CTableWnd& wnd, const CTable& table, int col, int row)
{
    const CRect box = table.GetRectOnBox(CPoint(col, row));
    return At(wnd, CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
}

inline void Click(CTableWnd& wnd, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(wnd.GetWindow(), Qt::LeftButton, mods, at);
}

// A double click as the platform gives it: a click, then the double click.
inline void DoubleClick(CTableWnd& wnd, QPoint at)
{
    Click(wnd, at);
    QTest::mouseDClick(wnd.GetWindow(), Qt::LeftButton, Qt::NoModifier, at);
}

inline void Drag(CTableWnd& wnd, QPoint from, QPoint to)
{
    QWidget* w = wnd.GetWindow();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

inline void Key(CTableWnd& wnd, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(wnd.GetWindow(), key, mods);
}

} // namespace GridTest
