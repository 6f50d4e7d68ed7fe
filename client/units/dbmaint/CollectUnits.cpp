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
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/doc/FhBaseDoc.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "dbf/Database.h"
#include "dbf/DatabaseWalk.h"
#include "dbf/DbaseField.h"
#include "dbf/TdoFieldSetter.h"
#include "platform/fs/FileException.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/task/DfCodeDef.h"
#include "table/GbkKeyLess.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// One record of a source's cover: its key and its unit's name, the name as
// the cover reads it (GetFieldValue) or, until it is wanted, as the stored
// bytes that read gives it from.
struct CollectedUnit {
    std::string key;
    std::string name;
    std::size_t source = 0;
    char stored = 0;  // the type of the field the bytes are of; 0: name is the text

    std::string Name() const
    {
        if (!stored || name.empty())
            return name;
        // The field's own read, over the kept bytes.
        DBASE_FIELD field = MakeEmptyField();
        field.type = stored;
        field.length = static_cast<std::uint8_t>(name.size());
        std::vector<unsigned char> bytes(name.begin(), name.end());
        CTdoFieldSetter reader;
        reader.Init(bytes.data(), &field, 1);
        std::string text;
        (void)reader.GetFieldValue(0, text);
        return text;
    }
};

bool CollectedKeyLess(const CollectedUnit& a, const CollectedUnit& b)
{
    return GbkKeyLess::Compare(a.key, b.key) < 0;
}

// The name field of a cover. A text field reads from its bytes alone,
// which are kept; any other field is read as it is met.
class CollectedNameField {
public:
    CollectedNameField(MnDatabase& table, int order) : m_nOrder(order)
    {
        DBASE_FIELD info{};
        if (order >= 0 && table.GetFieldInfo(order, info) && info.type == 'C') {
            m_type = info.type;
            m_nDisplacement = info.displacement;
            m_nLength = info.length;
        }
    }

    char Stored() const { return m_type; }

    // The name of the table's current record; its bytes when Stored().
    std::string Read(MnDatabase& table) const
    {
        std::string name;
        if (!m_type) {
            if (m_nOrder >= 0)
                (void)table.GetFieldValue(m_nOrder, name);
            return name;
        }
        // Without what the read drops anyway: the bytes from the first zero
        // byte on and the trailing blanks.
        const char* bytes = reinterpret_cast<const char*>(table.GetRecordBuffer()) + m_nDisplacement;
        std::size_t end = 0;
        while (end < m_nLength && bytes[end] != '\0')
            ++end;
        while (end > 0 && bytes[end - 1] == ' ')
            --end;
        name.assign(bytes, end);
        return name;
    }

private:
    int m_nOrder;
    char m_type = 0;
    std::size_t m_nDisplacement = 0;
    std::size_t m_nLength = 0;
};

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
        const CollectedNameField names(table, nameOrder);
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
                units.push_back(CollectedUnit{std::move(key), names.Read(table), i, names.Stored()});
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
