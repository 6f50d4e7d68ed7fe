/*
 * Runs the unit manager on the table files of a newly opened task and checks both what its calls
 * return and what the cover, data and float region files hold afterwards. Small helpers turn those
 * files into vectors and maps, so a whole state is compared at once. Changes to parents, keys and
 * properties are read back through the manager or straight from the files. The bulk reads are held
 * against the base class versions, which serve as the reference, and one bulk rewrite is held
 * against a plain loop by comparing every file's bytes. A task must be opened before its units are
 * used.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report/tests/UnitTaskSupport.h"
#include "report/unit/ParentCodeCheck.h"
#include "table/Properties.h"

using ReportTest::UnitTask;

namespace {

std::vector<std::string> UnitManagerKeys(CDBFUnitManager& units)
{
    std::vector<std::string> keys;
    units.GetAllUnits(keys);
    return keys;
}

// A float row's key is the unit's key followed by a nine-digit number, as in B00001000000001, so
// the keys listed under a unit number as many as its float rows.
std::vector<std::string> UnitManagerRegionKeys(MnDatabase* region, const std::string& unit)
{
    std::vector<std::string> keys;
    region->GetSubKeyList(unit, keys);
    return keys;
}

// Every file under a folder, by its path in the folder, with its bytes.
std::map<std::string, std::string> UnitManagerFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode keeps the bytes untranslated, which a byte-for-byte comparison relies on.
        std::ifstream in(entry.path(), std::ios::binary);
        // The path relative to the folder is the map's key, so the files of two tasks in different
        // temporary folders can compare equal.
        files[std::filesystem::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

}  // namespace

TEST(UnitManager, AddUnitRefusesWrongLengthsExistingKeysAndNamesThatAreNoPlainNames)
{
    UnitTask task;
    task.Open();
    EXPECT_EQ(task.units->GetKeyLen(), 6);
    EXPECT_EQ(task.units->AddUnit("P00001"), 1);
    // The keys with a slash, a backslash, two dots or a control character are all six long, so
    // their length cannot be what refuses them. The last literal is split because \x01 would
    // otherwise take the digits after it into the escape.
    for (const char* key : {"P0001", "P000011", "P00001", "", "P0/001", "P0\\001", "P0..01", "P0\x01" "001"})
        EXPECT_EQ(task.units->AddUnit(key), 0) << key;
    // A refused key leaves no record behind: the one accepted key is still the whole list.
    EXPECT_EQ(UnitManagerKeys(*task.units), std::vector<std::string>{"P00001"});
    EXPECT_EQ(task.units->GetUnitCount(), 1);
    EXPECT_NE(task.units->IsUnitExisted("P00001"), 0);
    EXPECT_EQ(task.units->IsUnitExisted(""), 0);
    // The key cells' fields hold the key.
    EXPECT_EQ(task.units->GetProperty("P00001", "KA"), "P000");
    // The six characters are divided over the key fields in order: P00001 gives P000 to KA and 01
    // to KB.
    EXPECT_EQ(task.units->GetProperty("P00001", "KB"), "01");
}

TEST(UnitManager, ParentIsTheSuperiorsSummaryUnitOrPParent)
{
    UnitTask task;
    task.Open();
    task.AddUnit("A00001", "甲", "1234", "0", "P00009");
    task.AddUnit("A00002", "乙", "", "0", "P00009");
    // A superior code overrides P_PARENT: 1234 followed by 9 gives 12349, although P00009 is
    // stored. No unit has that key, so the result is not checked for existence.
    EXPECT_EQ(task.units->GetParentUnit("A00001"), "12349");
    EXPECT_EQ(task.units->GetParentUnit("A00002"), "P00009");
    // An unknown unit reads as an empty parent, the same answer as for a unit without one;
    // IsUnitExisted tells the two apart.
    EXPECT_EQ(task.units->GetParentUnit("NOSUCH"), "");
    EXPECT_EQ(task.units->GetUnitName("A00002"), "乙");
    EXPECT_EQ(task.units->GetUnitReportType("A00001"), "0");
    EXPECT_EQ(task.units->GetGroupUnit("A00001"), "");  // no top-code field named
    EXPECT_EQ(task.units->SetGroupUnit("A00001", "X"), 0);
    EXPECT_EQ(task.units->SetUnitName("NOSUCH", "x"), 0);
}

TEST(UnitManager, ModifyParentUnitAttachesOrphansButNotTheParentOrGroupingUnits)
{
    UnitTask task;
    task.Open();
    task.AddUnit("P00009", "汇总", "", "9", "");
    task.AddUnit("A00001", "无上级", "", "0", "");
    task.AddUnit("A00002", "上级缺失", "", "0", "ZZZZZZ");
    task.AddUnit("A00003", "有上级", "", "0", "A00001");
    task.AddUnit("A0000H", "分组", "", "H", "");
    task.AddUnit("A00004", "小写", "", "0", "p00009");  // names no unit: keys are exact
    // An empty old parent selects units whose parent is empty or names no unit. A00001, A00002 and
    // A00004 move; A00003 keeps its existing parent, and the new parent itself and the unit of
    // type H are passed over.
    EXPECT_EQ(task.units->ModifyParentUnit("", "P00009"), 1);
    const std::vector<std::pair<const char*, const char*>> expected{
        {"P00009", ""}, {"A00001", "P00009"}, {"A00002", "P00009"},
        {"A00003", "A00001"}, {"A0000H", ""}, {"A00004", "P00009"}};
    for (const auto& [unit, parent] : expected)
        EXPECT_EQ(task.units->GetProperty(unit, "P_PARENT"), parent) << unit;

    // Parents differing only in case are the same parent.
    ASSERT_EQ(task.units->SetParentUnit("A00004", "p00009"), 1);
    // The call succeeds but rewrites nothing, so the lower-case spelling stays. Old and new parent
    // are compared without regard to case, whereas the search for a parent's unit above is exact.
    EXPECT_EQ(task.units->ModifyParentUnit("p00009", "P00009"), 1);
    EXPECT_EQ(task.units->GetProperty("A00004", "P_PARENT"), "p00009");
    // With an old parent given, its children move even though that parent exists: A00003 goes from
    // A00001 to P00009.
    EXPECT_EQ(task.units->ModifyParentUnit("A00001", "P00009"), 1);
    EXPECT_EQ(task.units->GetProperty("A00003", "P_PARENT"), "P00009");
}

TEST(UnitManager, ModifyParentUnitListsTheUnitsItMovedWithTheParentsTheyNowHave)
{
    UnitTask task;
    task.Open();
    task.AddUnit("P00009", "汇总", "", "9", "");
    task.AddUnit("A00001", "无上级", "", "0", "");
    task.AddUnit("A00002", "上级缺失", "", "0", "乙单位");  // GBK bytes that name no unit
    task.AddUnit("A00003", "有上级", "", "0", "A00001");
    task.AddUnit("A0000H", "分组", "", "H", "");
    task.AddUnit("A00005", "有上级代码", "1234", "0", "");  // its parent is read from the superior code
    std::vector<std::pair<std::string, std::string>> moved;
    ASSERT_TRUE(task.units->ModifyParentUnitListing("", "P00009", moved));
    // The list carries the parent that GetParentUnit now reports, not the one asked for: A00005 is
    // listed with 12349 because its superior code still decides.
    EXPECT_EQ(moved, (std::vector<std::pair<std::string, std::string>>{
                         {"A00001", "P00009"}, {"A00002", "P00009"}, {"A00005", "12349"}}));
    for (const auto& [unit, parent] : moved)
        EXPECT_EQ(task.units->GetParentUnit(unit.c_str()), parent) << unit;
    EXPECT_EQ(task.units->GetProperty("A00002", "P_PARENT"), "P00009");
    EXPECT_EQ(task.units->GetProperty("A00003", "P_PARENT"), "A00001");
    EXPECT_EQ(task.units->GetProperty("A0000H", "P_PARENT"), "");

    // Nothing is left to move, and the empty list is as certain.
    ASSERT_TRUE(task.units->ModifyParentUnitListing("", "P00009", moved));
    EXPECT_TRUE(moved.empty());
}

// The parents are rewritten where the walk reads them, in runs; the files
// end byte for byte as the walk that collects the records and then rewrites
// them one at a time leaves them.
TEST(UnitManager, ModifyParentUnitLeavesTheFilesAsRewritesOneAtATime)
{
    UnitTask ours;
    UnitTask plain;
    for (UnitTask* task : {&ours, &plain}) {
        task->Open();
        task->AddUnit("P00009", "汇总", "", "9", "");
        for (int i = 0; i < 400; ++i) {
            // The parents repeat every five units: none, an existing unit, a missing unit, none,
            // the new parent. Every seventh unit is of type H, so units to move and units to leave
            // alternate in short, uneven runs.
            const char* parents[] = {"", "A00000", "ZZZZZZ", "", "P00009"};
            task->AddUnit(Format("A%05d", i).c_str(), Format("单位%d", i).c_str(), "", i % 7 == 3 ? "H" : "0",
                          parents[i % 5]);
        }
    }
    EXPECT_EQ(ours.units->ModifyParentUnit("", "P00009"), 1);

    MnDatabase& cover = *plain.CoverFile();
    const int parent = cover.GetFieldOrderFromName("P_PARENT");
    const int type = cover.GetFieldOrderFromName("BBLX");
    // The reference rewrite takes two passes: record numbers are collected first and edited only
    // after the walk has ended, so no edit can disturb the walk.
    std::vector<long> records;
    for (bool on = cover.MoveFirst(); on && !cover.IsEOF(); on = cover.MoveNext()) {
        std::string code, kind;
        cover.GetFieldValue(parent, code);
        cover.GetFieldValue(type, kind);
        // The rule of ModifyParentUnit for an empty old parent, written out by hand. Whoever
        // changes that rule must change this condition too, or the files will differ.
        if (cover.Key() != "P00009" && kind != "H" && cover.FindRec(code.c_str()) == 0)
            records.push_back(static_cast<long>(cover.GetCurRecordNum()));
    }
    // Keeps the comparison from passing on too few rewrites. 240 of the 400 units have an empty or
    // missing parent, and 35 of those are of type H, which leaves 205.
    ASSERT_GT(records.size(), 100u);
    for (long record : records) {
        ASSERT_TRUE(cover.MoveToEdit(record));
        cover.SetFieldValue(parent, std::string("P00009"));
        ASSERT_TRUE(cover.Update());
    }
    EXPECT_EQ(ours.units->GetParentUnit("A00002"), "P00009");
    // Both databases are closed before their files are read, so the comparison sees the final
    // bytes.
    ASSERT_EQ(ours.db->CloseDatabase(), 1);
    ASSERT_EQ(plain.db->CloseDatabase(), 1);
    const auto files = UnitManagerFiles(ours.dir.path);
    // Two empty maps would be equal, so an empty folder must fail here.
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(files == UnitManagerFiles(plain.dir.path));
}

TEST(UnitManager, UpdateUnitRenamesEverywhereOrNowhere)
{
    UnitTask task;
    task.Open();
    task.AddUnit("A00001", "甲");
    task.AddUnit("A00002", "乙");
    task.AddUnit("A00003", "丙", "", "0", "A00001");
    task.AddData("A00001", 2);
    task.AddData("A00002", 1);

    // Refused: the new key exists, has another length or is no plain name.
    for (const char* key : {"A00002", "A0001", "A/0001", "A..001"})
        EXPECT_EQ(task.units->UpdateUnit("A00001", key), 0) << key;
    EXPECT_EQ(task.units->UpdateUnit("NOSUCH", "B00001"), 0);
    // Refused: an open period still holds float rows of the new key.
    MnDatabase* region = task.RegionFile();
    // Plants a float row for a key that has no unit in the cover file, so only the region file can
    // give the reason for the refusal.
    ASSERT_TRUE(region->AddRecord("", "B00001"));
    region->SetKeyFields("B00001" + Format("%09d", 1));
    ASSERT_TRUE(region->Update());
    EXPECT_EQ(task.units->UpdateUnit("A00001", "B00001"), 0);
    // The refusal must come before anything is changed: cover, data and region files all still
    // hold the old key, and the one row under B00001 is the planted one.
    EXPECT_NE(task.units->IsUnitExisted("A00001"), 0);
    EXPECT_EQ(task.units->IsUnitExisted("B00001"), 0);
    EXPECT_NE(task.DataFile()->FindRec("A00001"), 0);
    EXPECT_EQ(UnitManagerRegionKeys(region, "A00001").size(), 2u);
    EXPECT_EQ(UnitManagerRegionKeys(region, "B00001").size(), 1u);
    // Without this the rename below would be refused again.
    ASSERT_TRUE(region->DeleteAll("B00001"));

    // Renaming a unit to its own key succeeds, although that key exists.
    EXPECT_EQ(task.units->UpdateUnit("A00001", "A00001"), 1);
    EXPECT_EQ(task.units->UpdateUnit("A00001", "B00001"), 1);
    EXPECT_EQ(task.units->IsUnitExisted("A00001"), 0);
    EXPECT_EQ(task.units->GetUnitName("B00001"), "甲");
    EXPECT_EQ(task.units->GetProperty("B00001", "KA"), "B000");
    EXPECT_EQ(task.DataFile()->FindRec("A00001"), 0);
    EXPECT_NE(task.DataFile()->FindRec("B00001"), 0);
    EXPECT_EQ(UnitManagerRegionKeys(region, "A00001").size(), 0u);
    EXPECT_EQ(UnitManagerRegionKeys(region, "B00001").size(), 2u);
    EXPECT_EQ(UnitManagerRegionKeys(region, "A00002").size(), 1u);
    // The rename also reaches other units: A00003 named A00001 as its parent and now names B00001.
    EXPECT_EQ(task.units->GetProperty("A00003", "P_PARENT"), "B00001");
}

TEST(UnitManager, DeleteUnitRemovesTheUnitFromEveryFile)
{
    UnitTask task;
    task.Open();
    task.AddUnit("A00001", "甲");
    task.AddUnit("A00002", "乙");
    task.AddUnit("A00003", "丙");
    task.AddData("A00001", 3);
    task.AddData("A00002", 1);
    EXPECT_EQ(task.units->DeleteUnit("A00001"), 1);
    EXPECT_EQ(task.units->DeleteUnit("A00003"), 1);  // no data anywhere
    EXPECT_EQ(task.units->DeleteUnit("A00001"), 0);  // gone already
    EXPECT_EQ(UnitManagerKeys(*task.units), std::vector<std::string>{"A00002"});
    EXPECT_EQ(task.DataFile()->FindRec("A00001"), 0);
    EXPECT_EQ(UnitManagerRegionKeys(task.RegionFile(), "A00001").size(), 0u);
    // Only the deleted unit's rows go; the neighbour in the same region file keeps its row.
    EXPECT_EQ(UnitManagerRegionKeys(task.RegionFile(), "A00002").size(), 1u);
}

TEST(UnitManager, PropertiesReadPrivateFieldsAndNeverWriteKeyFields)
{
    UnitTask task;
    task.Open();
    task.AddUnit("A00001", "甲", "", "0", "P00009");
    Properties bag;
    // Both key fields are offered with wrong values. They must be skipped while the rest of the
    // bag is stored, since writing them would detach the record from its key.
    bag.SetString("P_MAINCODE", "ZZZZZZ");
    bag.SetString("KA", "ZZZZ");
    bag.SetString("P_TYPE", "1");
    bag.SetString("NAME", "新名");
    bag.SetString("AMT", "12.75");
    bag.SetString("NOFIELD", "x");
    task.units->SetProperties("A00001", bag);
    EXPECT_NE(task.units->IsUnitExisted("A00001"), 0);
    EXPECT_EQ(task.units->GetProperty("A00001", "P_MAINCODE"), "A00001");
    EXPECT_EQ(task.units->GetProperty("A00001", "KA"), "A000");
    EXPECT_EQ(task.units->GetUnitName("A00001"), "新名");
    // The fraction does not survive: 12.75 reads back as 12.
    EXPECT_EQ(task.units->GetProperty("A00001", "AMT"), "12");
    EXPECT_EQ(task.units->GetProperty("A00001", "NOFIELD"), "");

    Properties read;
    // GetProperties replaces the bag's content, so this entry must not be among those read.
    read.SetString("stale", "x");
    task.units->GetProperties("A00001", read);
    std::vector<std::pair<std::string, std::string>> entries(read.begin(), read.end());
    // Fields without a value are listed as empty. P_MAINCODE is left out despite its prefix, as
    // are NAME and AMT.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"P_CHECK", ""}, {"P_PARENT", "P00009"}, {"P_SEL", ""}, {"P_TABLESET", ""}, {"P_TRANS", ""}, {"P_TYPE", "1"}};
    EXPECT_EQ(entries, expected);
    task.units->GetProperties("NOSUCH", read);
    EXPECT_TRUE(read.IsEmpty());
}

TEST(UnitManager, SetParentReadsBackAndCyclesAreFoundWithoutLooping)
{
    UnitTask task;
    task.Open();
    task.AddUnit("P00009", "集团", "", "9");
    task.AddUnit("A00001", "甲", "P0000", "0");
    task.AddUnit("A00002", "乙", "", "0", "A00001");
    // The superior code follows the parent, so the written parent wins.
    for (const char* parent : {"Q00009", "Z0000X", ""}) {
        EXPECT_EQ(task.units->SetParentUnit("A00001", parent), 1) << parent;
        EXPECT_EQ(task.units->GetParentUnit("A00001"), parent);
    }
    EXPECT_EQ(task.units->SetParentUnit("NOSUCH", "P00009"), 0);
    EXPECT_EQ(task.units->SetParentUnit("A00001", "P00009"), 1);

    // A00002 -> A00001 -> P00009; then a cycle stored on disk by hand.
    const struct {
        const char *unit, *parent;
        bool cycle;
    } cases[] = {
        {"P00009", "P00009", true},   // itself
        {"P00009", "A00002", true},   // a grandchild
        {"A00001", "A00002", true},   // a child
        {"A00002", "P00009", false},  // an ancestor
        {"A00001", "MISSING", false},  // no such unit: allowed
        {"A00001", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsParentCycle(*task.units, c.unit, c.parent), c.cycle) << c.unit << " " << c.parent;
    // SetParentUnit stores a cycle without complaint, so a caller that wants none has to ask
    // IsParentCycle first.
    ASSERT_EQ(task.units->SetParentUnit("P00009", "A00002"), 1);
    // B00001 is not on the loop A00002, A00001, P00009, A00002, so meeting the unit cannot end the
    // walk.
    EXPECT_FALSE(IsParentCycle(*task.units, "B00001", "A00002"));  // the walk ends at a code seen
}

TEST(UnitManager, UnitsOfReportTypeAreWhatEachUnitReadsOnItsOwn)
{
    UnitTask task;
    task.Open();
    task.AddUnit("A00001", "甲", "", "0", "");
    task.AddUnit("P00007", "汇总甲", "", "7", "");
    task.AddUnit("A00002", "乙", "", "0", "");
    task.AddUnit("A0000H", "分组", "", "H", "");
    task.AddUnit("P00017", "", "", "7", "");
    // Leaves a deleted unit of type 0 in the middle, which neither way of reading may return.
    ASSERT_EQ(task.units->DeleteUnit("A00002"), 1);
    for (const std::string type : {"7", "H", "0", "", "9"}) {
        std::vector<std::string> codes;
        std::vector<std::string> names;
        task.units->GetUnitsOfReportType(type, codes, names);
        std::vector<std::string> eachCodes;
        std::vector<std::string> eachNames;
        // The qualified name bypasses the override and runs the base class version, the reference
        // for the result.
        task.units->IUnitManager::GetUnitsOfReportType(type, eachCodes, eachNames);
        EXPECT_EQ(codes, eachCodes) << type;
        EXPECT_EQ(names, eachNames) << type;
    }
    std::vector<std::string> codes;
    std::vector<std::string> names;
    // Fixed expectations as well, since two versions wrong in the same way would still agree. The
    // unit without a name keeps its empty entry, so codes and names stay paired by index.
    task.units->GetUnitsOfReportType("7", codes, names);
    EXPECT_EQ(codes, (std::vector<std::string>{"P00007", "P00017"}));
    EXPECT_EQ(names, (std::vector<std::string>{"汇总甲", ""}));
}

TEST(UnitManager, ParentsAndNamesOfOneWalkAreWhatEachUnitReadsOnItsOwn)
{
    UnitTask task;
    task.Open();
    task.AddUnit("P00009", "汇总", "", "9", "");
    task.AddUnit("A00001", "甲", "1234", "0", "P00009");  // the superior code comes first
    task.AddUnit("A00002", "乙", "", "0", "P00009");
    task.AddUnit("A00003", "", "", "0", "A00002");
    task.AddUnit("A00004", "丁", "", "0", "");
    // The codes are out of order, one is unknown and one comes twice; the results must still match
    // them index by index.
    const std::vector<std::string> codes{"A00003", "NOSUCH", "A00001", "P00009", "A00001", "A00002", "A00004"};
    auto check = [&](const char* when) {
        // An old entry in the output vector must be replaced, not added to.
        std::vector<std::string> parents{"old"};
        std::vector<std::string> names;
        task.units->GetParentsAndNames(codes, parents, names);
        std::vector<std::string> eachParents;
        std::vector<std::string> eachNames;
        task.units->IUnitManager::GetParentsAndNames(codes, eachParents, eachNames);
        EXPECT_EQ(parents, eachParents) << when;
        EXPECT_EQ(names, eachNames) << when;
        return parents;
    };
    EXPECT_EQ(check("as added"), (std::vector<std::string>{"A00002", "", "12349", "", "12349", "P00009", ""}));

    // Every change of a unit shows in the next walk.
    ASSERT_EQ(task.units->SetParentUnit("A00004", "A00001"), 1);
    ASSERT_EQ(task.units->SetUnitName("A00003", "丙"), 1);
    ASSERT_EQ(task.units->UpdateUnit("A00002", "B00002"), 1);
    ASSERT_EQ(task.units->DeleteUnit("A00001"), 1);
    ASSERT_EQ(task.units->AddUnit("NOSUCH"), 1);
    // A00003 follows the renamed parent to B00002, and the old key A00002 reads as empty. A00004
    // still names A00001: deleting a unit does not clear it from its children.
    EXPECT_EQ(check("after changes"), (std::vector<std::string>{"B00002", "", "", "", "", "", "A00001"}));
}
