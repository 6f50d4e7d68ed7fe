/*
 * Checks the helpers that read a query's kind from its settings, pack a list of conditions into
 * one string, and find or make the template and result folders beside a task file. The first two
 * tests work in memory. The folder test works on disk, in a temporary directory named by the
 * process id, and its steps build on one another: the root must be made before group names are
 * tried in it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "query/QueryTemplateFormat.h"
#include "table/Properties.h"

namespace {

namespace fs = std::filesystem;
using namespace QueryTemplateFormat;

TEST(QueryTemplateFormat, KindsReadAsWholeDecimalNumbers)
{
    struct Case {
        const char* value;  // null: the key is absent
        int kind;
    };
    // An absent key gives the default passed in, here 1. A value that is present but no whole
    // number in range, such as "3x" or the eleven digits, gives 0 and not the default.
    const Case cases[] = {{nullptr, 1}, {"2", 2}, {"4", 4}, {"abc", 0}, {"99999999999", 0}, {"", 0}, {"3x", 0},
        {"-1", -1}};
    for (const Case& c : cases) {
        Properties settings;
        if (c.value)
            settings.SetString(KEY_QUERY_KIND, c.value);
        EXPECT_EQ(GetQueryKind(settings, 1), c.kind) << (c.value ? c.value : "(absent)");
    }
    Properties none;
    EXPECT_EQ(GetQueryKind(none, -1), -1);
    EXPECT_EQ(KindName(3), "纵向过录表");
    EXPECT_EQ(KindName(5), "");
}

TEST(QueryTemplateFormat, ConditionsSplitAtTwoBars)
{
    // A single bar inside a condition is no separator, and the empty last condition leaves a
    // trailing "||" that must split back into a third, empty entry.
    const std::vector<std::string> list{"(a>0)", "(b=\"|\")", ""};
    EXPECT_EQ(JoinConditions(list), "(a>0)||(b=\"|\")||");
    EXPECT_EQ(SplitConditions(JoinConditions(list)), list);
    EXPECT_TRUE(SplitConditions("").empty());
}

TEST(QueryTemplateFormat, FoldersLieInTheTaskFolder)
{
    const fs::path task = fs::temp_directory_path() / ("query-format-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; an old group folder would
    // change the names expected below.
    fs::remove_all(task);
    fs::create_directories(task);
    const std::string taskFile = (task / "demo.tsk").string();
    EXPECT_EQ(TemplateRoot(taskFile), task.string() + "/查询/模板/");
    EXPECT_EQ(ResultFolder(taskFile), task.string() + "/查询/结果");

    std::string root;
    ASSERT_TRUE(MakeTemplateRoot(taskFile, root));
    EXPECT_EQ(root, TemplateRoot(taskFile));
    EXPECT_TRUE(fs::is_directory(root));
    ASSERT_TRUE(MakeTemplateRoot(taskFile, root));  // existing folders are no error

    EXPECT_EQ(NewGroupName(root), "新建组1");
    fs::create_directory(root + "新建组1");
    fs::create_directory(root + "新建组3");
    // The lowest free number is taken: with 1 and 3 present the next group is 2, not 4.
    EXPECT_EQ(NewGroupName(root), "新建组2");

    // A file where the query folder belongs: refused, root untouched.
    const fs::path other = task / "other";
    fs::create_directories(other);
    std::ofstream(other / "查询") << "x";
    std::string untouched = "keep";
    EXPECT_FALSE(MakeTemplateRoot((other / "demo.tsk").string(), untouched));
    EXPECT_EQ(untouched, "keep");
    fs::remove_all(task);
}

} // namespace
