/*
 * Checks that CDBFUnitSorter orders unit keys, or tree nodes by their codes, by a field of each
 * unit's record in the cover file. SorterTask opens a task with three named units, and Sorted
 * sorts a copy of the keys with a new sorter, so the cases share only the file.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/tests/UnitTaskSupport.h"
#include "report/unit/UnitSorter.h"

using ReportTest::UnitTask;

namespace {

struct SorterTask : UnitTask {
    void OpenUnits()
    {
        Open();
        AddUnit("A00001", "上海");
        AddUnit("A00002", "北京");
        AddUnit("A00003", "天津");
    }

    std::vector<std::string> Sorted(const char* field, int ascending, std::vector<std::string> keys)
    {
        CDBFUnitSorter sorter(CoverFile(), field, ascending);
        sorter.SortKeys(keys);
        return keys;
    }
};

}  // namespace

TEST(UnitSorter, OrdersByTheFieldsGbkBytesWithMissingRecordsAsEmpty)
{
    SorterTask task;
    task.OpenUnits();
    const std::vector<std::string> keys{"A00001", "NOSUCH", "A00003", "A00002"};
    // 北 B1B1, 上 C9CF, 天 CCEC in GBK.
    EXPECT_EQ(task.Sorted("NAME", 1, keys), (std::vector<std::string>{"NOSUCH", "A00002", "A00001", "A00003"}));
    // Descending is the exact reverse, so the key without a record moves from first to last.
    EXPECT_EQ(task.Sorted("NAME", 0, keys), (std::vector<std::string>{"A00003", "A00001", "A00002", "NOSUCH"}));
    // A field that cannot be found leaves the keys in the order given, as does the null field
    // below.
    for (const char* field : {"", "NOFIELD"})
        EXPECT_EQ(task.Sorted(field, 1, keys), keys) << field;
    CDBFUnitSorter none(task.CoverFile(), nullptr, 1);
    std::vector<std::string> same = keys;
    none.SortKeys(same);
    EXPECT_EQ(same, keys);
    EXPECT_TRUE(task.Sorted("NAME", 1, {}).empty());
    EXPECT_EQ(task.Sorted("NAME", 1, {"A00003"}), std::vector<std::string>{"A00003"});
}

TEST(UnitSorter, SortsTreeNodesByTheirCodes)
{
    SorterTask task;
    task.OpenUnits();
    // The nodes carry nothing but codes, so the expected order can only come from NAME in the
    // file.
    ITreeNodeBuilder::Node shanghai{"A00001", "", "", {}, {}};
    ITreeNodeBuilder::Node beijing{"A00002", "", "", {}, {}};
    ITreeNodeBuilder::Node tianjin{"A00003", "", "", {}, {}};
    std::vector<ITreeNodeBuilder::Node*> nodes{&tianjin, &shanghai, &beijing};
    CDBFUnitSorter sorter(task.CoverFile(), "NAME", 1);
    IUnitSorter& sorting = sorter;
    sorting.Sort(nodes);
    EXPECT_EQ(nodes, (std::vector<ITreeNodeBuilder::Node*>{&beijing, &shanghai, &tianjin}));
    EXPECT_EQ(CallBackUnitSorter().NewUnitSorter(), nullptr);
}
