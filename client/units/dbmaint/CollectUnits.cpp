// The unit list of the load page: every record of every source's cover,
// for the temporary codes the databases hold and the units that more than
// one source holds, which the duplicates dialog lists with each source's
// name of them.
//
// A package of thousands of units usually meets a target that holds none
// of them, so the list is made for that case: the records go into one
// vector, kept in the GBK order of their keys and, within a key, in the
// order they were read (a unit's first key and each source's first record
// of it count), and a name stays the stored bytes its field reads from
// until the dialog wants it. Decoding every name and a map node for every
// unit and source cost more than the walk over the records.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/document/FhBaseDoc.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "dbf/Database.h"
#include "dbf/DatabaseWalk.h"
#include "dbf/FieldCodec.h"
#include "platform/fs/FileException.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/task/DfCodeDef.h"
#include "report/unit/UnitFieldBytes.h"
#include "table/GbkKeyLess.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// One record of a source's cover: its key and its unit's name, the name as
// the cover reads it (GetFieldValue) or, until it is wanted, as the stored
// bytes of a text field that read makes it of.
struct CollectedUnit {
    std::string key;
    std::string name;
    std::size_t source = 0;
    bool stored = false;  // name holds the field's bytes

    std::string Name() const
    {
        if (!stored)
            return name;
        // The field's own read, over the kept bytes.
        std::string text;
        FieldCodec::ReadText(text, reinterpret_cast<const unsigned char*>(name.data()), name.size(), true);
        return text;
    }
};

bool CollectedKeyLess(const CollectedUnit& a, const CollectedUnit& b)
{
    return GbkKeyLess::Compare(a.key, b.key) < 0;
}

}  // namespace

bool CDlgDBUploadPage2::CollectUnits()
{
    m_sameUnits.clear();
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    CTable* cover = document->GetCoverTable();
    const std::string nameField = Text::AsciiUpper(document->GetCodeDef().GetMainNameFieldName());
    std::vector<CollectedUnit> units;
    for (std::size_t i = 0; i < m_pSheet->m_vecSourceRoots.size(); ++i) {
        const std::string& folder = m_pSheet->m_vecSourceRoots[i];
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            (void)MessageBox("文件格式不一致,导入失败!", {}, MB_OK | MB_ICONERROR);
            return false;
        }
        MnDatabase table;
        bool open = false;
        try {
            open = table.Open(folder.c_str(), cover->GetTableID().c_str());
        } catch (const FileException&) {
            open = false;
        }
        if (!open)
            continue;
        const int nameOrder = nameField.empty() ? -1 : table.GetFieldOrderFromName(nameField);
        const UnitFieldBytes names(table, nameOrder);
        const std::size_t first = units.size();
        // The records as a walk of moves lands on them, read in large windows.
        (void)table.WalkRecordsOf(
            [](std::string_view) { return true; },
            [&] {
                std::string key;
                (void)table.GetFieldValue(1, key);
                // A temporary code a database already holds is never handed
                // out again, or a second unit would land on the first.
                if (key.starts_with("##") && key.size() > 2)
                    m_dlgSameUnits.m_setTempCodes.insert(key.substr(0, key.size() - 1));
                std::string name;
                if (names.FromBytes())
                    name = names.Of(table);
                else if (nameOrder >= 0)
                    (void)table.GetFieldValue(nameOrder, name);
                units.push_back(CollectedUnit{std::move(key), std::move(name), i, names.FromBytes()});
            });
        (void)table.Close();
        // A cover lists its units in key order as a rule, which the check
        // finds; the sources' runs are merged, the earlier source's records
        // of a key before the later's.
        const auto run = units.begin() + static_cast<std::ptrdiff_t>(first);
        if (!std::is_sorted(run, units.end(), CollectedKeyLess))
            std::stable_sort(run, units.end(), CollectedKeyLess);
        std::inplace_merge(units.begin(), run, units.end(), CollectedKeyLess);
    }
    for (std::size_t begin = 0, end = 0; begin < units.size(); begin = end) {
        for (end = begin + 1; end < units.size() && GbkKeyLess::Compare(units[begin].key, units[end].key) == 0;)
            ++end;
        if (end - begin < 2)
            continue;
        // Each source's first record of the unit, by the source's name.
        std::map<std::string, const CollectedUnit*, GbkKeyLess> sources;
        for (std::size_t r = begin; r < end; ++r)
            (void)sources.try_emplace(m_pSheet->m_vecSourceNames[units[r].source], &units[r]);
        if (sources.size() < 2)
            continue;
        // Listed under the sources other than the target.
        const auto target = sources.find(m_pSheet->m_strTargetName);
        std::map<std::string, SameUnitCodeEntry, GbkKeyLess>& same = m_sameUnits[units[begin].key];
        for (auto it = sources.begin(); it != sources.end(); ++it)
            if (it != target)
                same.emplace_hint(same.end(), it->first, SameUnitCodeEntry{it->second->Name(), 0, {}});
    }
    return true;
}
