#pragma once

// The key/value bag that the whole system passes around: settings files,
// the attributes of an XML element, the cell properties of an edit command,
// the parameters of a table book. Keys and values are UTF-8 text; the file
// and stream forms carry the GBK bytes of the settings-file format.

#include <iosfwd>
#include <string>

#include "platform/types/Color.h"
#include "table/GrivaneExport.h"

class GRIVANE_API IProperties {
public:
    virtual ~IProperties();

    // Replaces the content by the file's entries. A file that cannot be read
    // leaves the bag unchanged and gives false.
    virtual bool Load(const char* path) = 0;
    // Removes every entry, then reads the settings-file bytes of the stream.
    virtual void Load(std::istream& in) = 0;
    // Writes the settings-file bytes of every entry, in key order.
    virtual void Save(std::ostream& out) const = 0;
    // Sets every entry in the target (its other keys stay).
    virtual void CopyTo(IProperties* target) const = 0;

    // Getters give the default for an absent key.
    virtual int GetInt(const std::string& key, int def) const = 0;
    virtual bool GetBool(const std::string& key, bool def) const = 0;
    // The value trimmed of white space at both ends; a null default reads as empty.
    virtual std::string GetString(const std::string& key, const char* def) const = 0;
    // "#RRGGBB" (the "#" may be missing); fewer than six digits read as black.
    virtual COLORREF GetColor(const std::string& key, COLORREF def) const = 0;

    // Setters create the key or replace its value.
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
    // A null text is stored as the empty text.
    virtual void SetString(const std::string& key, const char* value) = 0;
    virtual void SetColor(const std::string& key, COLORREF value) = 0;

    // The same as Load(path), under the name later callers use.
    virtual bool LoadFile(const char* path) = 0;
    // Replaces the file with the bag's settings-file form through a temporary
    // file; false (the old file untouched) when it cannot be written.
    virtual bool Save(const char* path) const = 0;
    // Expands ${name} references in a text by the rule the loader uses.
    virtual std::string Substitute(const std::string& text) const = 0;

protected:
    IProperties() = default;
    IProperties(const IProperties&) = default;
    IProperties& operator=(const IProperties&) = default;
};
