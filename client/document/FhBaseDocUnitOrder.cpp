// The unit display order: cover-table record numbers in the order the unit
// list shows, kept in "<cover DBF>.tcx" between openings of the database,
// and its sorts by unit name, unit key or a cover-table field.

#include <algorithm>

#include "client/document/FhBaseDoc.h"
#include "client/document/UnitSortFile.h"
#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "report/unit/IUnitManager.h"

namespace {

// "F/FM_0.dbf.tcx" for the keyed table "F/FM".
std::string UnitOrderPath(MnDatabase& cover)
{
    // An empty base name gives an empty path, which both callers take as having no order file.
    const std::string base = cover.GetDBFileName();
    return base.empty() ? std::string() : Path::Resolve(base + "_0.dbf.tcx").string();
}

// A negative field position or a failed read gives empty text, so such records compare as equal in
// the sort.
std::string CurrentFieldText(MnDatabase& cover, int order)
{
    std::string value;
    if (order < 0 || !cover.GetFieldValue(order, value))
        return {};
    return value;
}

}  // namespace

// Returns 1 only when every stored key was found again; 0 tells the caller that no order was taken
// from the file.
int CFhBaseDoc::LoadUnitSortFile()
{
    MnDatabase* cover = GetCoverDBF();
    const std::string path = cover ? UnitOrderPath(*cover) : std::string();
    if (path.empty())
        return 0;
    std::string bytes;
    if (!AtomicFile::ReadBytes(path, bytes))
        return 0;
    UnitSortFile::Contents contents;
    if (!UnitSortFile::Parse(bytes, contents))
        return 0;
    m_nOrderReserved = contents.reserved;
    m_bOrderAscending = contents.direction;
    // The sign is tested before the cast, which would turn a negative count into a huge one. Five
    // entries saved with one key missing give count 5 and 4 keys and are refused here, as is a
    // file whose count differs from the cover table's units.
    if (contents.count < 0 || static_cast<std::size_t>(contents.count) != contents.keys.size() ||
        contents.count != cover->GetUnitCount())
        return 0;
    std::vector<int> order;
    order.reserve(contents.keys.size());
    for (const std::string& key : contents.keys) {
        const int record = cover->FindRec(key.c_str());
        // One key without a record drops the whole order, since a partial one would hide units
        // from the list.
        if (record <= 0) {
            m_unitOrder.clear();
            return 0;
        }
        order.push_back(record);
    }
    // Replaced only after the last key was found, so the member never holds a half-read list.
    m_unitOrder = std::move(order);
    (void)cover->MoveFirst();
    return 1;
}

int CFhBaseDoc::SaveUnitSortFile()
{
    MnDatabase* cover = GetCoverDBF();
    const std::string path = cover ? UnitOrderPath(*cover) : std::string();
    if (path.empty())
        return 0;
    // An entry without a key is counted but not written: such a file is not
    // taken back, and the default order is built then.
    std::vector<std::string> keys;
    // The file holds keys, not record numbers; loading looks each key up again to get its present
    // record.
    for (int record : m_unitOrder) {
        std::string key = GetUnitKeyByRecord(record);
        if (!key.empty())
            keys.push_back(std::move(key));
    }
    const std::string bytes = UnitSortFile::Compose(static_cast<std::int32_t>(m_unitOrder.size()), keys);
    const bool saved = AtomicFile::Save(path, [&bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    });
    return saved ? 1 : 0;
}

// Kind -1 gives plain record order, 0 sorts by unit name, 1 by unit key and 2 by m_strOrderField.
// The records come from m_unitOrder when m_bSortCurrentOrder is set, else from a walk through the
// cover table. The result goes to the caller's vector.
int CFhBaseDoc::SortUnits(int kind, std::vector<int>& order)
{
    if (kind < -1 || kind > 2)
        return 0;
    MnDatabase* cover = GetCoverDBF();
    const bool overOrder = m_bSortCurrentOrder != 0;
    const int units = GetUnitCount();
    // Nothing to sort counts as success with an empty result, and is decided before the cover
    // table is needed.
    if (overOrder ? m_unitOrder.empty() : units <= 0) {
        order.clear();
        return 1;
    }
    // Only the table walk depends on the cursor; a sort over the current order fetches its values
    // by record number.
    if (!cover || (!overOrder && !cover->MoveFirst()))
        return 0;

    if (kind == -1) {
        order.clear();
        if (overOrder) {
            order = m_unitOrder;
            // Record order is ascending here whatever m_bOrderAscending says.
            std::sort(order.begin(), order.end());
            return 1;
        }
        for (int n = 0; n < units && !cover->IsEOF(); ++n) {
            order.push_back(static_cast<int>(cover->GetCurRecordNum()));
            (void)cover->MoveNext();
        }
        (void)cover->MoveFirst();
        return 1;
    }

    const std::string field = kind == 0   ? m_codeDef.GetMainNameFieldName()
                              : kind == 1 ? std::string("P_MAINCODE")
                                          : m_strOrderField;
    struct Element {
        std::string text;
        int record;
        int seen;
    };
    std::vector<Element> elements;
    if (overOrder) {
        for (int record : m_unitOrder) {
            const std::string text = kind == 0 ? GetUnitNameByRecord(record)
                                     : kind == 1 ? GetUnitKeyByRecord(record)
                                                 : GetFieldValueByRecord(record, field);
            // Comparing GBK bytes puts common Chinese characters in pinyin order, which UTF-8
            // bytes would not.
            elements.push_back({Text::Utf8ToGbk(text), record, static_cast<int>(elements.size())});
        }
    } else {
        // An unknown or empty field gives every record empty text, so the tie rule alone decides:
        // records 1, 2, 3 come out as 3, 2, 1 ascending.
        const int fieldOrder = field.empty() ? -1 : cover->GetFieldOrderFromName(Text::AsciiUpper(field));
        for (int n = 0; n < units && !cover->IsEOF(); ++n) {
            elements.push_back({Text::Utf8ToGbk(CurrentFieldText(*cover, fieldOrder)),
                                static_cast<int>(cover->GetCurRecordNum()), n});
            (void)cover->MoveNext();
        }
        (void)cover->MoveFirst();
    }
    // A unit met later comes before an equal one met earlier.
    std::sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
        const int compared = a.text.compare(b.text);
        // The tie on seen also makes the result definite, as std::sort does not keep equal
        // elements in order.
        return compared != 0 ? compared < 0 : a.seen > b.seen;
    });
    order.assign(elements.size(), 0);
    // Descending fills the result from its end: of three elements, the smallest goes to index 2.
    // Ties are reversed with it, so the unit met earlier then comes first.
    for (std::size_t i = 0; i < elements.size(); ++i)
        order[m_bOrderAscending ? i : elements.size() - 1 - i] = elements[i].record;
    return 1;
}

int CFhBaseDoc::SortUnitOrder(int kind)
{
    if (kind < -1 || kind > 2 || (kind == 2 && m_strOrderField.empty()))
        return 0;
    // Sorted into a local list because SortUnits may still be reading m_unitOrder, and a failure
    // must leave the current order as it was.
    std::vector<int> order;
    if (!SortUnits(kind, order))
        return 0;
    m_unitOrder = std::move(order);
    return 1;
}

void CFhBaseDoc::InitUnitOrder()
{
    // Cleared first so that the whole cover table is walked; sorting over an empty current order
    // would succeed with no units.
    m_bSortCurrentOrder = 0;
    if (SortUnitOrder(-1))
        return;
    m_unitOrder.clear();
    MnDatabase* cover = GetCoverDBF();
    const int units = GetUnitCount();
    if (!cover || units <= 0 || !cover->MoveFirst())
        return;
    for (int n = 0; n < units && !cover->IsEOF(); ++n) {
        m_unitOrder.push_back(static_cast<int>(cover->GetCurRecordNum()));
        (void)cover->MoveNext();
    }
    (void)cover->MoveFirst();
}

int CFhBaseDoc::MoveUnitOrder(int position, int direction)
{
    const int size = static_cast<int>(m_unitOrder.size());
    if (position < 0 || position >= size)
        return 0;
    // Direction 1 swaps with the next entry, 0 with the previous one; other values give -1 and
    // fail the range check, as does moving position 0 up.
    const int other = direction == 1 ? position + 1 : direction == 0 ? position - 1 : -1;
    if (other < 0 || other >= size)
        return 0;
    std::swap(m_unitOrder[position], m_unitOrder[other]);
    return 1;
}

int CFhBaseDoc::GetUnitOrderAt(int position) const
{
    return position >= 0 && position < static_cast<int>(m_unitOrder.size()) ? m_unitOrder[position] : -1;
}

void CFhBaseDoc::AppendUnitOrder(const std::string& key)
{
    // A key without a record adds nothing; the order changes in memory only, until
    // SaveUnitSortFile runs.
    const int record = FindUnitRecord(key);
    if (record > 0)
        m_unitOrder.push_back(record);
}
