#pragma once

// The attributes of one element as the element handlers read them: a small
// bag in document order, keyed by local name (a later attribute of the same
// local name replaces an earlier one). It reads exactly as Properties does
// (trimmed texts, leading integers, "true"/"false" flags), without a node
// per entry, and keeps its buffers from element to element.
//
// The reader's attributes are viewed where the parser holds them (Borrow),
// not copied: an element's names and values are read while its start is
// handled and never again, and a book has some twenty of them on each of
// thousands of elements. Entries added by Set are copies the bag owns.

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/IProperties.h"

class GRIVANE_API SAXAttributes : public IProperties {
public:
    SAXAttributes();
    ~SAXAttributes() override;

    void Clear();
    std::size_t GetCount() const { return m_entries.size(); }
    // The entry of that place in document order, below GetCount().
    std::string_view KeyAt(std::size_t i) const { return m_entries[i].first; }
    std::string_view ValueAt(std::size_t i) const { return m_entries[i].second; }
    // The stored value, untrimmed; null for an absent key.
    const std::string_view* Find(std::string_view key) const;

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
    // Adds an entry without a copy: the bytes must stay as they are until
    // the next Clear.
    void Borrow(std::string_view key, std::string_view value) { m_entries.emplace_back(key, value); }

private:
    std::vector<std::pair<std::string_view, std::string_view>> m_entries;
    // The bytes of the entries Set added; a deque, so that adding one moves
    // none of those the views already point into.
    std::deque<std::string> m_owned;
};
