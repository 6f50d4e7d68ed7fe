/*
 * Copies the records of the chosen units from the source task's tables into the target's, one
 * target table at a time. RunExtraction picks the folders and the field map and copies the table
 * itself, then hands a float table to CopyFloatRegions, which pairs its regions with those of the
 * source by position. One combiner serves the whole run. A failed open or copy is noted by name
 * and the run goes on with the next table or region.
 */
#include "client/units/dbmaint/ExtractRun.h"

#include <algorithm>

#include "client/units/DBFMergeJob.h"
#include "client/units/dbmaint/ExtractMapping.h"
#include "dbf/Database.h"
#include "report/combine/DBFCombine.h"
#include "report/database/FhDBFDatabase.h"
#include "table/Table.h"

namespace {

std::string ExtractRegionName(CTable& table, int row)
{
    return CFhDBFDatabase::GetFloatRowDBTableName(&table, table.PhyRowToLogicRow(row + 1));
}

// The suffix-2 fields of the two asset tables whose later source regions
// all go into the first target region.
void AddSecondRegionFields(const std::string& table, std::map<std::string, std::string>& map)
{
    // These entries replace what the field map already holds: afterwards RQ of GDZC3 is filled
    // from H5, whatever fed it before. The first list element fixes the pair type, so the others
    // can be bare braces.
    if (table == "GDZC3") {
        for (const auto& [field, source] : {std::pair{"LKX", "LKX2"}, {"PPMC", "PPMC2"}, {"JTXH", "JTXH2"},
                                            {"RQ", "H5"}, {"J1", "J5"}, {"K1", "K5"}, {"SYZK", "SYZK2"}})
            map[field] = source;
    } else if (table == "UZGD3") {
        for (const auto& [field, source] : {std::pair{"LKX", "LKX2"}, {"PPMC", "PPMC2"}, {"JTXH", "JTXH2"},
                                            {"RQ", "ZYRQ2"}, {"J1", "J5"}, {"SYZK", "SYZK2"}, {"WZZYY", "SYZK2"}})
            map[field] = source;
    }
}

// The float regions of a float table, the n-th target region from the n-th
// source region (the two asset tables take every source region into their
// first one).
void CopyFloatRegions(const ExtractRunInput& input, CDBFCombine& combiner, CTable& target, const std::string& source,
                      std::map<std::string, std::string> map, const std::string& targetFolder,
                      const std::string& sourceFolder, std::vector<std::string>& failed)
{
    const std::string& t = target.GetTableID();
    const bool appends = t == "GDZC3" || t == "UZGD3";
    CTable* sourceTable = nullptr;
    for (CTable* table : input.sources)
        if (table->GetTableID() == source && !sourceTable)
            sourceTable = table;
    // cursor is the source row where the search for the next float template row starts. With
    // template rows 3 and 8 in the target and 2 and 6 in the source, row 3 takes row 2 and moves
    // cursor to 3, then row 8 takes row 6.
    int cursor = 0, passes = 0;
    long offset = 0;
    for (int r = 0; r < target.GetInnerRowCount(); ++r) {
        if (!target.IsFloatTemplRow(r))
            continue;
        // A pass after the first appends behind the records already there.
        if (passes >= 1) {
            // The mark is set again only if this pass finds a source region too. The changed map
            // stays in force for the rest of this table; it is the call's own copy, so the
            // caller's map is untouched.
            passes = 0;
            AddSecondRegionFields(t, map);
        } else {
            offset = 0;
        }
        MnDatabase region;
        if (!region.Open(targetFolder.c_str(), ExtractRegionName(target, r).c_str())) {
            failed.push_back(ExtractRegionName(target, r));  // nothing copied into it
            continue;
        }
        if (!source.empty() && sourceTable) {
            int j = cursor;
            while (j < sourceTable->GetInnerRowCount() && !sourceTable->IsFloatTemplRow(j))
                ++j;
            if (j < sourceTable->GetInnerRowCount()) {
                const std::string from = ExtractRegionName(*sourceTable, j);
                if (!combiner.ReflectCombine(region, from.c_str(), input.overwrite, map, input.units, 3,
                                             sourceFolder.c_str(), true, offset))
                    failed.push_back(ExtractRegionName(target, r));
                // Moves on even after a failed copy, so that later regions keep their partners and
                // the repeated passes of an appending table come to an end.
                cursor = j + 1;
                if (appends) {
                    // If the region holds 5 records after this pass, the next one gets offset 5.
                    offset = region.GetUnitCount();
                    ++passes;
                    ClearInvalidDictCodes(&target, r, region, input.dictionaries);
                    (void)region.Close();
                    --r;  // the same target region takes the next source region
                    continue;
                }
            }
        }
        ClearInvalidDictCodes(&target, r, region, input.dictionaries);
        (void)region.Close();
    }
}

}  // namespace

std::vector<std::string> RunExtraction(const ExtractRunInput& input)
{
    std::vector<std::string> failed;
    CDBFCombine combiner;
    const std::string databaseFolder = input.sourceFolder + "/" + input.sourceDatabase;
    for (CTable* target : input.targets) {
        const std::string& t = target->GetTableID();
        const bool cover = target->IsFaceTable();
        // An empty tabTables lets every target through. Otherwise a table outside it is skipped,
        // except the cover table.
        if (!input.tabTables.empty() && !cover &&
            std::find(input.tabTables.begin(), input.tabTables.end(), t) == input.tabTables.end())
            continue;
        const auto found = input.correspondence.find(t);
        const std::string source = found == input.correspondence.end() ? std::string() : found->second;
        const std::string targetFolder = cover ? input.targetFolder : input.targetFolder + "/" + input.targetPeriod;
        const std::string sourceFolder = cover ? databaseFolder : databaseFolder + "/" + input.sourcePeriod;
        MnDatabase table;
        if (!table.Open(targetFolder.c_str(), t.c_str())) {
            failed.push_back(t);  // the run must not end as if it were copied
            continue;
        }
        std::map<std::string, std::string> map = input.store ? input.store->TableFields(t)
                                                             : std::map<std::string, std::string>();
        // A failure here does not keep the float regions below from being tried, whereas a table
        // that does not open skips its regions as well.
        if (!combiner.ReflectCombine(table, source.c_str(), input.overwrite, map, input.units, cover ? 8 : 2,
                                     sourceFolder.c_str(), false, 0))
            failed.push_back(t);
        (void)table.Close();
        if (target->IsFloatTable())
            CopyFloatRegions(input, combiner, *target, source, map, targetFolder, sourceFolder, failed);
    }
    return failed;
}
