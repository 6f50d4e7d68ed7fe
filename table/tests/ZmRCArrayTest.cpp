// Row and column descriptors: header labels and the logical numbering that
// insertions, deletions and empty toggles keep consistent.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "table/ZmRCArray.h"

namespace {

std::vector<int> Orders(const ZmRCArray& a)
{
    std::vector<int> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].GetOrder());
    return out;
}

// The invariants every operation keeps: empty descriptors have order 0, the
// others 1, 2, 3 ... in physical order, and the logical index lists them.
void ExpectConsistent(const ZmRCArray& a)
{
    std::vector<int> index;
    int next = 1;
    for (int i = 0; i < a.GetSize(); ++i) {
        if (a[i].IsEmpty()) {
            EXPECT_EQ(a[i].GetOrder(), 0) << "at " << i;
        } else {
            // The counter advances only for non-empty descriptors, so empty, full, empty, full
            // must read 0, 1, 0, 2 with logical index {1, 3}. EXPECT_EQ evaluates its arguments
            // once, so the increment happens once.
            EXPECT_EQ(a[i].GetOrder(), next++) << "at " << i;
            index.push_back(i);
        }
    }
    EXPECT_EQ(a.GetLogicIndexes(), index);
}

// With no empty head, Init numbers the descriptors 1 to order, so the last one carries the wanted
// number. The order must be at least 1; the copy outlives the local array.
ZmRC WithOrder(int order, bool floatTempl = false)
{
    ZmRCArray a;
    a.Init(order, 0);
    ZmRC rc = a[order - 1];
    rc.SetAttribute(ZmRC::RC_FLOAT_TEMPL, floatTempl);
    return rc;
}

TEST(ZmRCTest, Labels)
{
    struct {
        int order;
        const char* column;
    } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    // Column letters count in base 26 without a zero digit: 52 is 1*26 + 26, giving AZ, and 703 is
    // the first to need three letters, after 702 = 26*26 + 26.
    for (const auto& c : columns)
        EXPECT_EQ(WithOrder(c.order).GetLabel(1, false), c.column) << c.order;
    EXPECT_EQ(WithOrder(1).GetLabel(1, true), "A(1)");
    EXPECT_EQ(WithOrder(28).GetLabel(1, true), "AB(28)");
    EXPECT_EQ(WithOrder(5).GetLabel(0, false), "5");
    EXPECT_EQ(WithOrder(5, true).GetLabel(0, false), "~5");
    EXPECT_EQ(WithOrder(5).GetLabel(2, false), "");

    ZmRC empty = WithOrder(3, true);
    empty.SetAttribute(ZmRC::RC_EMPTY, true);  // raw: the order stays 3
    EXPECT_EQ(empty.GetOrder(), 3);
    EXPECT_EQ(empty.GetLabel(0, false), "");
    EXPECT_EQ(empty.GetLabel(1, true), "");
    // The empty flag overrides both the kept order and the float flag that was set before it.
    EXPECT_EQ(empty.IsFloatTempl(), 0);
    EXPECT_EQ(ZmRC().GetLabel(0, false), "");
}

TEST(ZmRCArrayTest, InitNumbersAfterTheEmptyHead)
{
    ZmRCArray a;
    a.Init(5, 2);
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(a.GetLogicCount(), 3);
    EXPECT_EQ(a.GetLogicIndexes(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(a.GetLogicIndex(0), 2);
    EXPECT_THROW(a.GetLogicIndex(3), std::out_of_range);

    a[4].SetColWidth(270);
    a.Init(6, 0);  // sizes of kept descriptors stay
    EXPECT_EQ(a[4].GetColWidth(), 270u);
    ExpectConsistent(a);
}

TEST(ZmRCArrayTest, InsertionRenumbers)
{
    ZmRCArray a;
    a.Init(5, 2);
    // The result is the new descriptor's order: inserted at position 3, after two empty ones and
    // order 1, it becomes 2 and the old 2 and 3 move up.
    EXPECT_EQ(a.InsertAt(3, false), 2);
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 0, 1, 2, 3, 4}));
    ExpectConsistent(a);

    ZmRCArray b;
    b.Init(5, 2);
    EXPECT_EQ(b.InsertAt(1, false), 1);  // at an empty position
    EXPECT_EQ(Orders(b), (std::vector<int>{0, 1, 0, 2, 3, 4}));
    ExpectConsistent(b);

    EXPECT_EQ(b.InsertAt(0, true), 0);
    EXPECT_EQ(b.InsertAt(b.GetSize(), false), 5);  // appending
    EXPECT_EQ(b[b.GetSize() - 1].GetAttributes(), 0u);
    ExpectConsistent(b);
    EXPECT_THROW(b.InsertAt(-1, false), std::out_of_range);
    EXPECT_THROW(b.InsertAt(b.GetSize() + 1, false), std::out_of_range);
}

TEST(ZmRCArrayTest, DeletionRenumbers)
{
    ZmRCArray a;
    a.Init(5, 2);
    EXPECT_EQ(a.DeleteAt(2), 1);
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 0, 1, 2}));
    // Removing an empty descriptor returns its order, 0, and leaves the other numbers alone.
    EXPECT_EQ(a.DeleteAt(0), 0);
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 1, 2}));
    ExpectConsistent(a);
    EXPECT_THROW(a.DeleteAt(-1), std::out_of_range);
    // Three descriptors remain, so 3 is past the end. Insertion differs: it accepts the size as a
    // position, for appending.
    EXPECT_THROW(a.DeleteAt(3), std::out_of_range);
}

TEST(ZmRCArrayTest, EmptyToggleAndHiding)
{
    ZmRCArray a;
    a.Init(5, 2);
    EXPECT_EQ(a.SetEmpty(3), 2);
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 0, 1, 0, 2}));
    ExpectConsistent(a);
    // Toggling returns the order lost or gained: position 3 gave up 2 above and gets 2 back here.
    EXPECT_EQ(a.SetEmpty(3), 2);
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(a.SetEmpty(0), 1);
    ExpectConsistent(a);
    // A position past the end yields -1 here, not the exception that insertion and deletion throw.
    EXPECT_EQ(a.SetEmpty(5), -1);
    EXPECT_EQ(a.SetEmpty(99), -1);

    std::vector<int> before = Orders(a);
    a[3].SetHide(true);
    a[4].SetHide(true);
    // Hidden descriptors keep their numbers; only empty ones drop out of the numbering.
    EXPECT_EQ(Orders(a), before);
    EXPECT_EQ(a.GetHideNum(), 2);
    ExpectConsistent(a);
}

TEST(ZmRCArrayTest, OrdersAndAreas)
{
    // E N N E N N N E
    ZmRCArray a;
    a.Init(8, 0);
    for (int i : {0, 3, 7})
        a[i].SetAttribute(ZmRC::RC_EMPTY, true);
    // Setting the attribute directly does not renumber, so the logical numbering has to be rebuilt
    // before it is read.
    a.CreateLogicRC();
    EXPECT_EQ(Orders(a), (std::vector<int>{0, 1, 2, 0, 3, 4, 5, 0}));
    ExpectConsistent(a);

    EXPECT_EQ(a.GetOrder(-1), 1);
    EXPECT_EQ(a.GetOrder(0), 1);  // nothing before: 1
    EXPECT_EQ(a.GetOrder(3), 2);  // the nearest before
    EXPECT_EQ(a.GetOrder(7), 5);

    // An area is a run of non-empty descriptors, and an empty one counts with the run after it:
    // position 3 belongs to area 1. Position 7 gets 2 although no run follows.
    const int areaIndex[] = {0, 0, 0, 1, 1, 1, 1, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.GetAreaIndex(i), areaIndex[i]) << i;
    EXPECT_THROW(a.GetAreaIndex(8), std::out_of_range);

    CRect r(9, 9, 9, 9);
    a.GetArea(0, r);
    EXPECT_EQ(r, CRect(1, 9, 2, 9));  // top and bottom untouched
    // The area starts at the position asked for, not at the start of its run: 2 gives 2 to 2,
    // though the run is 1 to 2. An empty position skips ahead, so 3 gives 4 to 6, and 7 finds
    // nothing and gives -1.
    a.GetArea(2, r);
    EXPECT_EQ(r, CRect(2, 9, 2, 9));
    a.GetArea(3, r);
    EXPECT_EQ(r, CRect(4, 9, 6, 9));
    a.GetArea(7, r);
    EXPECT_EQ(r, CRect(-1, 9, -1, 9));

    ZmRCArray copy;
    copy = a;
    EXPECT_EQ(Orders(copy), Orders(a));
    EXPECT_EQ(copy.GetLogicIndexes(), a.GetLogicIndexes());
    EXPECT_THROW(a.Init(-1, 0), std::out_of_range);
    EXPECT_THROW(a.GetAt(8), std::out_of_range);
}

}  // namespace
