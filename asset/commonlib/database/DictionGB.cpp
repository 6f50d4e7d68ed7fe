/*
 * Answers dictionary queries from a fixed table of rows by scanning it in order. Fill points
 * m_pRows at that table and sets m_nRows; until then the row count is 0 and searches find nothing.
 * Of the const queries only GetRootItems fills on demand, so other callers must fill first, as the
 * registry does by calling AddDictItem. Editing calls are accepted and ignored.
 */
#include "asset/commonlib/database/DictionGB.h"

#include <string_view>

#include "table/IProperties.h"

namespace {

std::string CountryText(const char* text)
{
    return text ? text : "";
}

}  // namespace

DictionGB::DictionGB() = default;
DictionGB::~DictionGB() = default;

std::string DictionGB::GetName() const { return m_strGBName; }
void DictionGB::SetName(const char* name) { m_strGBName = CountryText(name); }
std::string DictionGB::GetID() const { return m_strGBID; }
void DictionGB::SetID(const char* id) { m_strGBID = CountryText(id); }
int DictionGB::GetLength() const { return m_nGBLength; }
void DictionGB::SetLength(int length) { m_nGBLength = length; }
int DictionGB::IsOnlyLeafSelectable() const { return 1; }
void DictionGB::SetSelectFlag(int) {}
std::vector<int> DictionGB::GetLevels() const { return {1}; }
void DictionGB::SetLevels(const std::vector<int>&) {}

void DictionGB::Fill() const
{
    // The call also sets m_nRows through its argument, so pointer and count change together.
    // Filling again is harmless.
    m_pRows = DictionGBRows(m_nRows);
}

std::string DictionGB::GetItemName(const char* code) const
{
    const std::string_view text = code ? code : "";
    for (std::size_t i = 0; i < m_nRows; ++i) {
        if (m_pRows[i].code == text)
            return m_pRows[i].name;
    }
    // An unknown code and an unfilled table both end here with an empty text.
    return {};
}

std::string DictionGB::GetItemCode(const char* name) const
{
    const std::string_view text = name ? name : "";
    for (std::size_t i = 0; i < m_nRows; ++i) {
        if (m_pRows[i].name == text)
            return m_pRows[i].code;
    }
    return {};
}

int DictionGB::AddDictItem(const char*, const char*)
{
    Fill();
    return 1;
}

int DictionGB::SetDictionName(const char*, const char*) { return 0; }
void DictionGB::DeleteItem(const char*) {}
int DictionGB::GetSize() const { return static_cast<int>(m_nRows); }

void DictionGB::GetRootItems(std::vector<std::string>& out) const
{
    // The result is appended, so whatever the caller's vector already holds stays in front.
    if (m_nRows == 0)
        Fill();
    out.reserve(out.size() + m_nRows);
    for (std::size_t i = 0; i < m_nRows; ++i)
        out.emplace_back(m_pRows[i].code);
}

// In a flat table a code's chain is the code itself; it is returned without checking that it
// exists, and null gives one empty text.
std::vector<std::string> DictionGB::GetParentItems(const char* code) const
{
    return {CountryText(code)};
}

void DictionGB::GetChildren(const char*, std::vector<std::string>&) const {}
int DictionGB::GetChildrenCount(const char*) const { return 0; }

std::string DictionGB::Find(const char* prefix) const
{
    // An empty or null prefix matches the first row, so a filled table then returns its first
    // code.
    const std::string_view text = prefix ? prefix : "";
    for (std::size_t i = 0; i < m_nRows; ++i) {
        if (std::string_view(m_pRows[i].code).starts_with(text))
            return m_pRows[i].code;
    }
    return {};
}

void DictionGB::GetAllItems(IProperties* out) const
{
    if (!out)
        return;
    for (std::size_t i = 0; i < m_nRows; ++i)
        out->SetString(m_pRows[i].code, m_pRows[i].name);
}

int DictionGB::LoadAllCodes(bool)
{
    Fill();
    return 1;
}

// Before the table is filled this is 0 even for a code the table contains.
int DictionGB::IsHasCode(const char* code)
{
    const std::string_view text = code ? code : "";
    for (std::size_t i = 0; i < m_nRows; ++i) {
        if (m_pRows[i].code == text)
            return 1;
    }
    return 0;
}

int DictionGB::IsCustomItem(const char*) { return 0; }
int DictionGB::GetShow(const char*) { return 1; }
void DictionGB::SetShow(const char*, int) {}
