#include "table/DictionImpl.h"

#include "platform/text/Text.h"
#include "table/Properties.h"

namespace ZelkorTable {

namespace {

std::string Str(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The ancestor code of a level: the code's first `level` bytes, counted in
// its GBK form as dictionary lengths are, padded with "0" to `length` bytes.
std::string AncestorCode(const std::string& code, std::size_t level, std::size_t length)
{
    std::string ancestor = Text::GbkTruncate(code, level);
    const std::size_t size = Text::GbkLength(ancestor);
    if (length > size)
        ancestor.append(length - size, '0');
    return ancestor;
}

} // namespace

DictionImpl::DictionImpl(const char* id, const char* name) : m_strName(Str(name)), m_strID(Str(id))
{
}

void DictionImpl::SetName(const char* name)
{
    m_strName = Str(name);
}

void DictionImpl::SetID(const char* id)
{
    m_strID = Str(id);
}

void DictionImpl::SetLevels(const std::vector<int>& levels)
{
    m_levels = levels;
    m_children.clear();
    m_roots.clear();
    for (const auto& item : m_items)
        PlaceCode(item.first);
}

std::string DictionImpl::GetItemName(const char* code) const
{
    auto it = m_items.find(Str(code));
    return it == m_items.end() ? std::string() : it->second;
}

std::string DictionImpl::GetItemCode(const char* name) const
{
    const std::string wanted = Str(name);
    for (const auto& item : m_items) {
        if (item.second == wanted)
            return item.first;
    }
    return {};
}

int DictionImpl::AddDictItem(const char* code, const char* name)
{
    auto [it, inserted] = m_items.emplace(Str(code), Str(name));
    if (!inserted)
        return 0;
    // A short code added after codes below it: they were placed under the
    // padded form of it, or at the top while it was missing, so the
    // hierarchy is laid out again.
    if (ShadowsPaddedNode(it->first) || HeadsShortCode(it->first))
        SetLevels(m_levels);
    else
        PlaceCode(it->first);
    return 1;
}

int DictionImpl::SetDictionName(const char* code, const char* name)
{
    auto it = m_items.find(Str(code));
    if (it == m_items.end())
        return 0;
    it->second = Str(name);
    PlaceCode(it->first);
    return 1;
}

void DictionImpl::DeleteItem(const char* rawCode)
{
    const std::string code = Str(rawCode);
    const bool isNode = m_children.count(code) != 0;
    if (!isNode && m_items.count(code) == 0)
        return;

    if (isNode)
        DeleteChildrenItem(code);

    // The parent is the one placing determined: the last element of the
    // chain other than the code itself.
    std::vector<std::string> chain = GetParentNodes(code.c_str());
    if (!chain.empty() && chain.back() == code)
        chain.pop_back();
    if (!chain.empty()) {
        auto parent = m_children.find(chain.back());
        if (parent != m_children.end())
            parent->second.erase(code);
    }

    m_children.erase(code);
    m_items.erase(code);
    m_roots.erase(code);
}

void DictionImpl::GetRootItems(std::vector<std::string>& out) const
{
    out.insert(out.end(), m_roots.begin(), m_roots.end());
}

std::vector<std::string> DictionImpl::GetParentItems(const char* rawCode) const
{
    std::vector<std::string> parents;
    const std::string code = Str(rawCode);
    if (code.empty())
        return parents;
    for (std::size_t k = 0; k + 1 < m_levels.size(); ++k) {
        const std::size_t level = m_levels[k] < 0 ? 0 : static_cast<std::size_t>(m_levels[k]);
        if (level >= Text::GbkLength(code))
            break;
        std::string ancestor = LevelAncestor(code, level);
        if (ancestor == code)
            break;
        if (m_items.count(ancestor))
            parents.push_back(std::move(ancestor));
    }
    return parents;
}

void DictionImpl::GetChildren(const char* code, std::vector<std::string>& out) const
{
    auto it = m_children.find(Str(code));
    if (it != m_children.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
}

int DictionImpl::GetChildrenCount(const char* code) const
{
    auto it = m_children.find(Str(code));
    return it == m_children.end() ? 0 : static_cast<int>(it->second.size());
}

std::string DictionImpl::Find(const char* rawPrefix) const
{
    const std::string prefix = Str(rawPrefix);
    // Codes beginning with the prefix sort together, from the prefix on.
    auto it = m_items.lower_bound(prefix);
    if (it != m_items.end() && it->first.compare(0, prefix.size(), prefix) == 0)
        return it->first;
    return {};
}

void DictionImpl::GetAllItems(IProperties* out) const
{
    if (!out)
        return;
    for (const auto& item : m_items)
        out->SetString(item.first, item.second.c_str());
}

void DictionImpl::AddDictItems(const IProperties& items)
{
    Properties copy;
    items.CopyTo(&copy);
    for (const auto& [code, name] : copy)
        AddDictItem(code.c_str(), name.c_str());
}

void DictionImpl::ClearDictItems()
{
    m_items.clear();
    m_levels.clear();
    m_children.clear();
    m_roots.clear();
    m_nSelectFlag = 1;
    m_strID.clear();
    m_strName.clear();
}

std::string DictionImpl::LevelAncestor(const std::string& code, std::size_t level) const
{
    // A dictionary stored as "1", "101" names its upper levels by their
    // short codes; one stored as "100", "101" by codes padded with "0".
    std::string prefix = Text::GbkTruncate(code, level);
    if (prefix != code && m_items.count(prefix))
        return prefix;
    return AncestorCode(code, level, m_nLength > 0 ? static_cast<std::size_t>(m_nLength) : 0);
}

bool DictionImpl::IsLevelCode(const std::string& code) const
{
    const std::size_t size = Text::GbkLength(code);
    if (m_nLength >= 0 && size == static_cast<std::size_t>(m_nLength))
        return true;
    if (m_nLength < 0 || size > static_cast<std::size_t>(m_nLength))
        return false;
    for (int level : m_levels)
        if (level > 0 && size == static_cast<std::size_t>(level))
            return true;
    return false;
}

std::vector<std::string> DictionImpl::GetParentNodes(const char* rawCode) const
{
    const std::string code = Str(rawCode);
    std::vector<std::string> chain;
    if (m_levels.size() < 2 || m_nLength < 0 || !IsLevelCode(code)) {
        chain.push_back(code);
        return chain;
    }
    const std::size_t size = Text::GbkLength(code);
    for (int rawLevel : m_levels) {
        const std::size_t level = rawLevel < 0 ? 0 : static_cast<std::size_t>(rawLevel);
        if (level >= size) {
            chain.push_back(code);
            break;
        }
        std::string node = LevelAncestor(code, level);
        const bool last = node == code;
        // A code shorter than the full length is in the short form of its
        // levels: an upper level that is no item of the dictionary is left
        // out, so that such a code without any stands at the top instead of
        // under a padded code no one defined.
        if (!last && size < static_cast<std::size_t>(m_nLength) && m_items.count(node) == 0)
            continue;
        chain.push_back(std::move(node));
        if (last)
            break;
    }
    if (chain.empty())
        chain.push_back(code);
    return chain;
}

bool DictionImpl::ShadowsPaddedNode(const std::string& code) const
{
    if (m_levels.size() < 2 || m_nLength <= 0)
        return false;
    const std::size_t size = Text::GbkLength(code);
    if (size >= static_cast<std::size_t>(m_nLength))
        return false;
    const std::string padded = AncestorCode(code, size, static_cast<std::size_t>(m_nLength));
    return padded != code && m_children.count(padded) != 0;
}

bool DictionImpl::HeadsShortCode(const std::string& code) const
{
    if (m_levels.size() < 2 || m_nLength <= 0)
        return false;
    // The code and its padded form name the same upper level: its stem is
    // the code less the padding.
    std::string stem = code;
    while (stem.size() > 1 && stem.back() == '0')
        stem.pop_back();
    for (auto it = m_items.lower_bound(stem); it != m_items.end() && it->first.compare(0, stem.size(), stem) == 0; ++it)
        if (it->first != code && Text::GbkLength(it->first) < static_cast<std::size_t>(m_nLength))
            return true;
    return false;
}

void DictionImpl::DeleteChildrenItem(const char* code)
{
    DeleteChildrenItem(Str(code));
}

void DictionImpl::PlaceCode(const std::string& code)
{
    if (m_levels.size() < 2) {
        m_children.try_emplace(code);
        m_roots.insert(code);
        return;
    }
    const std::vector<std::string> chain = GetParentNodes(code.c_str());
    if (m_children.try_emplace(chain[0]).second)
        m_roots.insert(chain[0]);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (m_children.try_emplace(chain[i]).second)
            m_children[chain[i - 1]].insert(chain[i]);
    }
    if (chain.back() != code && m_children.try_emplace(code).second)
        m_children[chain.back()].insert(code);
}

void DictionImpl::DeleteChildrenItem(const std::string& code)
{
    auto it = m_children.find(code);
    if (it == m_children.end())
        return;
    // Take the set out first: the recursion erases entries of the map.
    const std::set<std::string, GbkKeyLess> children = std::move(it->second);
    it->second.clear();
    for (const std::string& child : children) {
        DeleteChildrenItem(child);
        m_children.erase(child);
        m_items.erase(child);
    }
}

} // namespace ZelkorTable
