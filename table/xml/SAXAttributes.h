#pragma once

// The attributes of one element as the element handlers read them: a small
// bag in document order, keyed by local name (a later attribute of the same
// local name replaces an earlier one). It reads exactly as Properties does
// (trimmed texts, leading integers, "true"/"false" flags), without a node
// per entry, and keeps its buffers from element to element.

#include <string>
#include <utility>
#include <vector>

#include "table/IProperties.h"

class GRIVANE_API SAXAttributes : public IProperties {
public:
    SAXAttributes();
    ~SAXAttributes() override;

    void Clear() { m_nCount = 0; }
    std::size_t GetCount() const { return m_nCount; }
    // The entry of that place in document order, below GetCount().
    const std::string& KeyAt(std::size_t i) const { return m_entries[i].first; }
    const std::string& ValueAt(std::size_t i) const { return m_entries[i].second; }
    // The stored value, untrimmed; null for an absent key.
    const std::string* Find(std::string_view key) const;

    bool Load(const char* path) override;
    void Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    void CopyTo(IProperties* target) const override;
    int GetInt(const std::string& key, int def) const override;
    bool GetBool(const std::string& key, bool def) const override;
    std::string GetString(const std::string& key, const char* def) const override;
    COLORREF GetColor(const std::string& key, COLORREF def) const override;
    void SetInt(const std::string& key, int value) override;
    void SetBool(const std::string& key, bool value) override;
    void SetString(const std::string& key, const char* value) override;
    void SetColor(const std::string& key, COLORREF value) override;
    bool LoadFile(const char* path) override;
    bool Save(const char* path) const override;
    std::string Substitute(const std::string& text) const override;

    // Adds an entry; of entries with equal keys the last one counts.
    void Set(std::string_view key, std::string_view value);

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
    std::size_t m_nCount = 0;
};
