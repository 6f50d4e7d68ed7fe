#include "asset/commonlib/database/DictionGB.h"

#include "asset/commonlib/database/DictionGBRows.h"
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
    std::size_t count = 0;
    const DictionGBRow* rows = DictionGBRows(count);
    m_codes.assign(count, {});
    m_names.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        m_codes[i] = rows[i].code;
        m_names[i] = rows[i].name;
    }
}

std::string DictionGB::GetItemName(const char* code) const
{
    const std::string text = CountryText(code);
    for (std::size_t i = 0; i < m_codes.size(); ++i) {
        if (m_codes[i] == text)
            return m_names[i];
    }
    return {};
}

std::string DictionGB::GetItemCode(const char* name) const
{
    const std::string text = CountryText(name);
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == text)
            return m_codes[i];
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
int DictionGB::GetSize() const { return static_cast<int>(m_codes.size()); }

void DictionGB::GetRootItems(std::vector<std::string>& out) const
{
    if (m_codes.empty())
        Fill();
    out.insert(out.end(), m_codes.begin(), m_codes.end());
}

std::vector<std::string> DictionGB::GetParentItems(const char* code) const
{
    return {CountryText(code)};
}

void DictionGB::GetChildren(const char*, std::vector<std::string>&) const {}
int DictionGB::GetChildrenCount(const char*) const { return 0; }

std::string DictionGB::Find(const char* prefix) const
{
    const std::string text = CountryText(prefix);
    for (const std::string& code : m_codes) {
        if (code.compare(0, text.size(), text) == 0)
            return code;
    }
    return {};
}

void DictionGB::GetAllItems(IProperties* out) const
{
    if (!out)
        return;
    for (std::size_t i = 0; i < m_codes.size(); ++i)
        out->SetString(m_codes[i], m_names[i].c_str());
}

int DictionGB::LoadAllCodes(bool)
{
    Fill();
    return 1;
}

int DictionGB::IsHasCode(const char* code)
{
    const std::string text = CountryText(code);
    for (const std::string& known : m_codes) {
        if (known == text)
            return 1;
    }
    return 0;
}

int DictionGB::IsCustomItem(const char*) { return 0; }
int DictionGB::GetShow(const char*) { return 1; }
void DictionGB::SetShow(const char*, int) {}
