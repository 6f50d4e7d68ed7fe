// The process-wide cell modes under guards that end in any order: the
// newest living guard's modes stay shown, and the values from before the
// first guard come back when the last one goes.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/Cell.h"
#include "table/CellModeGuard.h"

namespace {

struct Modes {
    int disp;
    int draw;
    bool operator==(const Modes&) const = default;
};

Modes Now()
{
    return {CCell::m_nDispContent, CCell::m_nDrawMode};
}

std::ostream& operator<<(std::ostream& out, const Modes& m)
{
    return out << "{" << m.disp << ", " << m.draw << "}";
}

TEST(CellModeGuard, TheNewestLivingGuardsModesStayWhateverOrderGuardsEndIn)
{
    struct Guard {
        int disp;
        int draw;
    };
    const struct {
        const char* name;
        std::vector<Guard> guards;  // made in this order
        std::vector<int> ends;      // indexes of guards, in the order they go
        std::vector<Modes> after;   // the modes after each end
    } cases[] = {
        {"nested", {{1, 2}, {0, 1}}, {1, 0}, {{1, 2}, {4, 3}}},
        // An older window closes while a newer one is open: the newer keeps
        // its modes, and the last to go gives back the first one's find.
        {"older ends first", {{1, 2}, {0, 1}}, {0, 1}, {{0, 1}, {4, 3}}},
        {"middle ends first", {{1, 2}, {0, 1}, {5, 0}}, {1, 2, 0}, {{5, 0}, {1, 2}, {4, 3}}},
        {"middle then newest", {{1, 2}, {0, 1}, {5, 0}}, {1, 0, 2}, {{5, 0}, {5, 0}, {4, 3}}},
        // A guard that leaves the drawing mode alone takes over only the
        // content; the drawing mode goes back with the guard that set it.
        {"content only", {{1, 2}, {0, -1}}, {0, 1}, {{0, 3}, {4, 3}}},
        {"content only, newest first", {{1, 2}, {0, -1}}, {1, 0}, {{1, 2}, {4, 3}}},
        {"draw only between", {{1, -1}, {-1, 2}, {0, -1}}, {0, 2, 1}, {{0, 2}, {4, 2}, {4, 3}}},
        // Two dialogs that show names, one destroyed without being shown.
        {"same modes twice", {{1, 2}, {1, 2}}, {0, 1}, {{1, 2}, {4, 3}}},
    };
    for (const auto& c : cases) {
        CCell::m_nDispContent = 4;
        CCell::m_nDrawMode = 3;
        std::vector<std::unique_ptr<CellModeGuard>> guards;
        for (const Guard& g : c.guards)
            guards.push_back(std::make_unique<CellModeGuard>(g.disp, g.draw));
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            guards[static_cast<std::size_t>(c.ends[i])].reset();
            EXPECT_EQ(Now(), c.after[i]) << c.name << ", end " << i;
        }
    }
    CCell::m_nDispContent = 0;
    CCell::m_nDrawMode = 0;
}

TEST(CellModeGuard, AWindowsOwnToggleIsUndoneByItsGuard)
{
    CCell::m_nDispContent = 1;
    CCell::m_nDrawMode = 2;
    {
        CellModeGuard window(0, 0);
        EXPECT_EQ(Now(), (Modes{0, 0}));
        CCell::m_nDrawMode = 2;  // the window's own command
    }
    EXPECT_EQ(Now(), (Modes{1, 2}));
    CCell::m_nDispContent = 0;
    CCell::m_nDrawMode = 0;
}

}  // namespace
