#pragma once

// The one implementation of IProperties, and the text format of every
// ".properties" file of the system:
//
//   key=value            split at the first "="; key and value trimmed
//   # comment            only when "#" is the first byte of the line
//   value ending in \    continues on the next line, taken verbatim
//   ${name}              an environment variable, else a key of an earlier
//                        line, else nothing; "${${}" is a literal "${"
//   ${=n} ${=r}          in a value, a line feed and a carriage return; in a
//   ${:n} ${:r} ${:e}    key, those and an "=": how Save writes them
//
// Of duplicate keys the first wins. Files are GBK with CR LF line ends; the
// stream forms carry those bytes too, so every caller reads and writes the
// same file format. Lines may be of any length.
//
// A bag whose entries are still those of its last Load saves the loaded
// bytes unchanged, comments and continuations included, so that reading and
// writing back an untouched settings file never alters it. Any change of an
// entry drops them, and Save then writes one "key=value" line per entry.

#include <cstddef>
#include <map>  // for includers that took std::map from here
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/IProperties.h"
#include "table/PropertyEntries.h"

class GRIVANE_API Properties : public IProperties {
public:
    using Map = PropertyEntries;
    using const_iterator = Map::const_iterator;

    // Inline: bags are made by the thousand (a catalogue's items, a tree's
    // nodes), and an empty one needs nothing but its members set.
    Properties() = default;
    Properties(const Properties& other);
    Properties& operator=(const Properties& other);
    ~Properties() override;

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

    // Reads settings-file bytes held in memory (what both Load forms do).
    void LoadBytes(std::string_view bytes);
    // The settings-file bytes that Save writes.
    std::string SaveBytes() const;

    // The entries, in key order.
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    std::size_t GetCount() const { return m_map.size(); }
    bool IsEmpty() const { return m_map.empty(); }
    bool Contains(const std::string& key) const { return m_map.find(key) != m_map.end(); }
    // SetString of every entry, one after another (the last of one key
    // wins), at the cost of one sort: for bags written with many keys.
    // Entries handed over are taken, leaving the vector empty; into an empty
    // bag, their block becomes the bag's.
    void SetStrings(std::vector<std::pair<std::string, std::string>>&& entries);
    void SetStrings(const std::vector<std::pair<std::string, std::string>>& entries);
    // The stored value, untrimmed; false for an absent key.
    bool Lookup(const std::string& key, std::string& value) const;
    // The stored value; an absent key is added with the empty value.
    std::string& operator[](const std::string& key);
    bool RemoveKey(const std::string& key);
    void RemoveAll();

    // The names some callers use for GetString, GetInt and SetString.
    std::string GetProperty(const std::string& key, const char* def) const { return GetString(key, def); }
    int GetIntProperty(const std::string& key, int def) const { return GetInt(key, def); }
    void SetProperty(const std::string& key, const char* value) { SetString(key, value); }

protected:
    // Rewrites ${name} references in place (environment first, then keys).
    virtual void Expand(std::string& value) const;

private:
    void Store(const std::string& key, std::string value);
    void Parse(std::string_view text);
    void DropLoadedBytes();

    Map m_map;
    // The bytes of the last Load, while the entries are still theirs; none
    // otherwise. Held apart: most bags are never loaded from a file, and are
    // made by the thousand (a catalogue's items, a tree's nodes).
    std::unique_ptr<std::string> m_pLoadedBytes;
};
