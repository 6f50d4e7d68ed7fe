#pragma once

// The in-memory registry of code dictionaries, filed by ID in ascending byte
// order of the IDs' GBK form (the order books list them in). It owns every
// dictionary registered in it and destroys them in ClearAll, on replacement
// and in its destructor.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "table/Diction.h"
#include "table/GbkKeyLess.h"
#include "table/GrivaneExport.h"

namespace ZelkorTable {

class GRIVANE_API DictionFactoryImpl : public DictionFactory {
public:
    DictionFactoryImpl() = default;
    ~DictionFactoryImpl() override;
    DictionFactoryImpl(const DictionFactoryImpl&) = delete;
    DictionFactoryImpl& operator=(const DictionFactoryImpl&) = delete;

    // Registers under the dictionary's current ID; a different dictionary
    // registered under that ID is destroyed first. Adding one that is
    // registered under its ID already changes nothing.
    void AddDiction(Diction* diction) override;
    void DeleteDiction(const char* id) override;
    // The first dictionary, in ascending ID order, with that display name.
    Diction* GetDiction(const char* name) override;
    Diction* GetDictionByID(const char* id) override;
    // In ascending ID order; one registered under the empty ID is left out.
    std::vector<Diction*> GetAllDictions() override;
    // A new DictionImpl, owned by the caller until it is added.
    Diction* CreateDiction() override;

    // Destroys every registered dictionary.
    virtual void ClearAll();

private:
    std::map<std::string, std::unique_ptr<Diction>, GbkKeyLess> m_dictions;
};

} // namespace ZelkorTable
