/*
 * Checks who owns the messages, cells and results that audit results hold through raw pointers.
 * Messages that count their living instances pass through constructors, transfers, fetches and
 * moves, and the count is compared along the way. The inner blocks matter: they destroy all the
 * holders before the final count, which must be 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "script/AuditResult.h"

namespace {

// A message that counts its instances, so that a test sees each deleted
// exactly once (a second deletion would also stop the sanitizer build).
class CountedInfo : public CAuditResult::AuditInfo {
public:
    explicit CountedInfo(const char* text) : AuditInfo(text) { ++s_alive; }
    // Overrides a virtual destructor, so a deletion through an AuditInfo pointer is counted too.
    ~CountedInfo() override { --s_alive; }
    static int s_alive;
};

int CountedInfo::s_alive = 0;

// Joins the messages in list order, each followed by ";", so that one comparison checks both
// content and order.
std::string AuditTexts(const std::vector<CAuditResult::AuditInfo*>& infos)
{
    std::string text;
    for (const CAuditResult::AuditInfo* info : infos)
        text += info->m_strMsg + ";";
    return text;
}

// A copy would hold the same raw pointers, and both owners would delete them.
static_assert(!std::is_copy_constructible_v<CAuditResult> && !std::is_copy_assignable_v<CAuditResult>);
static_assert(!std::is_copy_constructible_v<CUnitAuditResult> &&
              !std::is_copy_assignable_v<CUnitAuditResult>);
// Moves promise not to throw, so no exception can leave a transfer half done.
static_assert(std::is_nothrow_move_constructible_v<CAuditResult> &&
              std::is_nothrow_move_assignable_v<CUnitAuditResult>);

TEST(AuditResult, TransfersHandEveryMessageToExactlyOneOwner)
{
    {
        CAuditResult target("T01", {new CountedInfo("e1")}, {new CountedInfo("w1")});
        CAuditResult source;
        source.setTableID("T02");
        source.error(new CountedInfo("e2"));
        source.error(new CountedInfo("e3"));
        source.warning(new CountedInfo("w2"));
        // A null message is ignored: the lists compared below hold no entry for it.
        source.error(nullptr);
        // Five messages live: e1 and w1 in the target, e2, e3 and w2 in the source.
        EXPECT_EQ(5, CountedInfo::s_alive);

        // Appends behind the target's own messages and leaves both table ids as they were. The
        // calls with the source itself and with null must change nothing.
        source.moveResultTo(&target);
        source.moveResultTo(&source);
        source.moveResultTo(nullptr);
        EXPECT_EQ("e1;e2;e3;", AuditTexts(target.getErrors()));
        EXPECT_EQ("w1;w2;", AuditTexts(target.getWarnings()));
        EXPECT_TRUE(source.getErrors().empty());
        EXPECT_EQ("T02", source.getTableID());

        // The caller owns the new result, which carries the table id along with the messages; the
        // target's lists are left empty.
        std::unique_ptr<CAuditResult> fetched(target.fectch());
        EXPECT_EQ("T01", fetched->getTableID());
        EXPECT_EQ("e1;e2;e3;", AuditTexts(fetched->getErrors()));
        EXPECT_TRUE(target.getErrors().empty());
        EXPECT_TRUE(target.getWarnings().empty());

        CAuditResult moved(std::move(*fetched));
        EXPECT_TRUE(fetched->getErrors().empty());
        CAuditResult assigned;
        // Gives the assignment something to replace: the count rises to 6, and falls back to 5
        // only if the old message is deleted.
        assigned.error(new CountedInfo("replaced"));
        assigned = std::move(moved);
        EXPECT_EQ(5, CountedInfo::s_alive);  // "replaced" is gone
        EXPECT_EQ("w1;w2;", AuditTexts(assigned.getWarnings()));
    }
    EXPECT_EQ(0, CountedInfo::s_alive);
}

TEST(AuditResult, UnitResultOwnsItsResults)
{
    {
        CUnitAuditResult unit;
        unit.m_strUnitCode = "110000";
        unit.m_strUnitName = "单位";
        for (const char* id : {"", "T01"}) {
            auto* result = new CAuditResult;
            result->setTableID(id);
            result->error(new CountedInfo(id));
            // From here the unit result owns this one and deletes it together with its message.
            unit.m_results.push_back(result);
        }
        // The pointers change hands without new messages being made, so the count is still 2 after
        // both moves.
        CUnitAuditResult moved(std::move(unit));
        EXPECT_TRUE(unit.m_results.empty());
        ASSERT_EQ(2u, moved.m_results.size());
        EXPECT_EQ("T01", moved.m_results[1]->getTableID());
        CUnitAuditResult assigned;
        assigned = std::move(moved);
        EXPECT_EQ(2, CountedInfo::s_alive);
    }
    EXPECT_EQ(0, CountedInfo::s_alive);
}

TEST(AuditResult, MessagesOwnTheirCells)
{
    CAuditResult::AuditInfo info("m");
    // The column comes before the row, so 2, 3 gives m_nCol 2 and m_nRow 3. A null table and zero
    // positions are stored like any others.
    info.AddCell(nullptr, 2, 3);
    info.AddCell(nullptr, 0, 0);
    ASSERT_EQ(2u, info.m_cells.size());
    EXPECT_EQ(2, info.m_cells[0]->m_nCol);
    EXPECT_EQ(3, info.m_cells[0]->m_nRow);
}

}  // namespace
