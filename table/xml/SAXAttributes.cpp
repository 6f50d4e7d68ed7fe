/*
 * Holds an element's attributes as pairs of views in document order. The views point either at
 * text that belongs to someone else or at copies kept in m_owned, which Set makes. Lookups go
 * through Find, while files, colours and substitution are left to a temporary Properties filled by
 * CopyTo.
 */
#include "table/xml/SAXAttributes.h"

#include <climits>
#include <cstdlib>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "table/Properties.h"

namespace {

int SaxAttributesLeadingInt(std::string_view value)
{
    const std::string text(value);
    // Numbers out of range are clamped, so "99999999999" gives INT_MAX, where BookValues::Int
    // would give its default. A text without digits gives 0.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

Properties SaxAttributesAsProperties(const SAXAttributes& attrs)
{
    Properties p;
    attrs.CopyTo(&p);
    return p;
}

}  // namespace

SAXAttributes::SAXAttributes() = default;
SAXAttributes::~SAXAttributes() = default;

void SAXAttributes::Clear()
{
    // Pointers returned by Find point into these entries and end here.
    m_entries.clear();
    if (!m_owned.empty())
        m_owned.clear();
}

const std::string_view* SAXAttributes::Find(std::string_view key) const
{
    // The last of equal names wins.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].first == key)
            return &m_entries[i].second;
    }
    return nullptr;
}

void SAXAttributes::Set(std::string_view key, std::string_view value)
{
    const std::string& k = m_owned.emplace_back(key);
    // k is used after this second insertion, so m_owned must be a container that keeps references
    // valid as it grows, as std::deque does and std::vector does not.
    const std::string& v = m_owned.emplace_back(value);
    // Appends without replacing: after setting "a" to 1 and then to 2 there are two entries, and
    // Find gives 2.
    m_entries.emplace_back(k, v);
}

bool SAXAttributes::Load(const char* path)
{
    Properties p;
    if (!p.Load(path))
        return false;
    // Cleared only once the file has loaded, so a failed load leaves the old entries in place.
    Clear();
    p.CopyTo(this);
    return true;
}

void SAXAttributes::Load(std::istream& in)
{
    Properties p;
    p.Load(in);
    Clear();
    p.CopyTo(this);
}

void SAXAttributes::Save(std::ostream& out) const { SaxAttributesAsProperties(*this).Save(out); }

void SAXAttributes::CopyTo(IProperties* target) const
{
    if (!target)
        return;
    // Goes from first to last, so that the last of equal names is also the last one set in the
    // target.
    for (const auto& [key, value] : m_entries)
        target->SetString(std::string(key), std::string(value).c_str());
}

int SAXAttributes::GetInt(const std::string& key, int def) const
{
    const std::string_view* v = Find(key);
    return v ? SaxAttributesLeadingInt(*v) : def;
}

bool SAXAttributes::GetBool(const std::string& key, bool def) const
{
    const std::string_view* v = Find(key);
    if (!v)
        return def;
    if (Text::EqualsNoCase(*v, "true"))
        return true;
    if (Text::EqualsNoCase(*v, "false"))
        return false;
    // A present text such as "yes" gives false, not def.
    return SaxAttributesLeadingInt(*v) != 0;
}

std::string SAXAttributes::GetString(const std::string& key, const char* def) const
{
    const std::string_view* v = Find(key);
    if (!v)
        return def ? std::string(def) : std::string();
    return std::string(Text::Trim(*v));
}

COLORREF SAXAttributes::GetColor(const std::string& key, COLORREF def) const
{
    // The search comes first, so that a missing key does not cost a copy of the whole bag.
    return Find(key) ? SaxAttributesAsProperties(*this).GetColor(key, def) : def;
}

void SAXAttributes::SetInt(const std::string& key, int value) { Set(key, Format("%d", value)); }
void SAXAttributes::SetBool(const std::string& key, bool value) { Set(key, value ? "true" : "false"); }
// A null value is stored as an empty one, and the key then counts as present.
void SAXAttributes::SetString(const std::string& key, const char* value) { Set(key, value ? value : ""); }
void SAXAttributes::SetColor(const std::string& key, COLORREF value)
{
    // Red comes first, as StyleColor reads it: RGB(26, 43, 60) is written as "#1A2B3C".
    Set(key, Format("#%02X%02X%02X", GetRValue(value), GetGValue(value), GetBValue(value)));
}
bool SAXAttributes::LoadFile(const char* path) { return Load(path); }
bool SAXAttributes::Save(const char* path) const { return SaxAttributesAsProperties(*this).Save(path); }
std::string SAXAttributes::Substitute(const std::string& text) const
{
    return SaxAttributesAsProperties(*this).Substitute(text);
}
