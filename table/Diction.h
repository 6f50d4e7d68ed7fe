#pragma once

// Code dictionaries: named lists of fixed-length codes with names, from which
// dictionary cells take their values (the cell stores the code and shows the
// name). The leading characters of a code encode its place in a hierarchy
// given by the level lengths: with code length 3 and levels {1, 2, 3} the
// code "111" lies under "110", which lies under "100".
//
// `Diction` is one dictionary, `DictionFactory` a registry of dictionaries
// looked up by ID or by display name. The table library implements both in
// memory (DictionImpl.h, DictionFactoryImpl.h); other subsystems implement
// them over a database. A factory owns the dictionaries registered in it;
// tables, editors and tree controls only borrow them.

#include <string>
#include <vector>

#include "table/GrivaneExport.h"

class IProperties;

namespace ZelkorTable {

class GRIVANE_API Diction {
public:
    virtual ~Diction() = default;

    // Display name.
    virtual std::string GetName() const = 0;
    virtual void SetName(const char* name) = 0;

    // The ID by which factories and cells refer to the dictionary.
    virtual std::string GetID() const = 0;
    virtual void SetID(const char* id) = 0;

    // Length of a full code, in characters.
    virtual int GetLength() const = 0;
    virtual void SetLength(int length) = 0;

    // Non-zero: only items without children may be chosen.
    virtual int IsOnlyLeafSelectable() const = 0;
    virtual void SetSelectFlag(int flag) = 0;

    // Level lengths: level k is the number of leading characters a code
    // shares with its ancestor at depth k. Setting them rebuilds the
    // hierarchy.
    virtual std::vector<int> GetLevels() const = 0;
    virtual void SetLevels(const std::vector<int>& levels) = 0;

    // The item's name; empty when there is no such item.
    virtual std::string GetItemName(const char* code) const = 0;
    // The lowest code whose name equals `name` exactly; empty when none.
    virtual std::string GetItemCode(const char* name) const = 0;

    // Adds an item; 0 (and nothing changes) when the code exists already.
    virtual int AddDictItem(const char* code, const char* name) = 0;
    // Renames an existing item; 0 when there is no such item.
    virtual int SetDictionName(const char* code, const char* name) = 0;
    // Removes the item and everything under it.
    virtual void DeleteItem(const char* code) = 0;

    // Number of items.
    virtual int GetSize() const = 0;
    // Appends the top-level codes, in ascending order.
    virtual void GetRootItems(std::vector<std::string>& out) const = 0;
    // The existing ancestors of a code, top first.
    virtual std::vector<std::string> GetParentItems(const char* code) const = 0;
    // Appends the direct children of a code, in ascending order.
    virtual void GetChildren(const char* code, std::vector<std::string>& out) const = 0;
    virtual int GetChildrenCount(const char* code) const = 0;
    // The lowest code that begins with `prefix`; empty when none.
    virtual std::string Find(const char* prefix) const = 0;
    // Sets every item into `out` (key code, value name), in ascending order.
    virtual void GetAllItems(IProperties* out) const = 0;

    std::string operator[](const char* code) const { return GetItemName(code); }
    std::string operator[](const std::string& code) const { return GetItemName(code.c_str()); }

protected:
    Diction() = default;
    Diction(const Diction&) = default;
    Diction& operator=(const Diction&) = default;
};

class GRIVANE_API DictionFactory {
public:
    virtual ~DictionFactory() = default;

    // Registers the dictionary under its current ID; the factory owns it
    // from then on.
    virtual void AddDiction(Diction* diction) = 0;
    // Unregisters and destroys the dictionary registered under `id`.
    virtual void DeleteDiction(const char* id) = 0;
    // By display name; null when none.
    virtual Diction* GetDiction(const char* name) = 0;
    // By ID; null when none.
    virtual Diction* GetDictionByID(const char* id) = 0;
    // All registered dictionaries; they stay owned by the factory.
    virtual std::vector<Diction*> GetAllDictions() = 0;
    // A new, empty dictionary of the factory's kind, owned by the caller
    // until it is passed to AddDiction.
    virtual Diction* CreateDiction() = 0;

protected:
    DictionFactory() = default;
    DictionFactory(const DictionFactory&) = default;
    DictionFactory& operator=(const DictionFactory&) = default;
};

} // namespace ZelkorTable
