/*
 * Sorts tree nodes or unit keys by the text of one cover field. Each item's text is fetched once,
 * before sorting, through Find, which moves the cover's current record.
 */
#include "report/unit/UnitSorter.h"

#include <algorithm>
#include <utility>

#include "platform/text/Text.h"

CDBFUnitSorter::CDBFUnitSorter(MnDatabase* cover, const char* field, int ascending)
    : m_pCover(cover), m_nAscending(ascending)
{
    if (m_pCover && field && *field)
        m_nField = m_pCover->GetFieldOrderFromName(field);
}

std::string CDBFUnitSorter::SortText(const std::string& key)
{
    // A key not found keeps the empty text: first when ascending, last when descending.
    std::string text;
    if (m_pCover->Find(key.c_str()))
        m_pCover->GetFieldValue(m_nField, text);
    // In GBK, byte order puts the common Chinese characters in pinyin order. Numbers compare as
    // text too, "10" before "9".
    return Text::Utf8ToGbk(text);
}

namespace {

// Sorts items by a text each gets once; a and b swap for descending order.
template <class Item, class KeyOf>
void UnitSorterOrder(std::vector<Item>& items, int ascending, KeyOf keyOf)
{
    std::vector<std::pair<std::string, Item>> keyed;
    keyed.reserve(items.size());
    for (Item& item : items)
        keyed.emplace_back(keyOf(item), std::move(item));
    // Swapping the operands keeps the order strict, as std::sort requires; items with equal texts
    // may end up in any order.
    std::sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

}  // namespace

void CDBFUnitSorter::Sort(std::vector<ITreeNodeBuilder::Node*>& nodes)
{
    if (m_nField < 0 || nodes.size() < 2)
        return;
    UnitSorterOrder(nodes, m_nAscending, [this](ITreeNodeBuilder::Node* node) {
        // A null node sorts as an empty text.
        return node ? SortText(node->code) : std::string();
    });
}

void CDBFUnitSorter::SortKeys(std::vector<std::string>& keys)
{
    if (m_nField < 0 || keys.size() < 2)
        return;
    UnitSorterOrder(keys, m_nAscending, [this](const std::string& key) { return SortText(key); });
}
