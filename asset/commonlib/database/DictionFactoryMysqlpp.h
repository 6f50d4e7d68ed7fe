#pragma once

// The asset line's registry of code dictionaries: one MySQL dictionary for
// each row of `allcodedesc` (read by position: ID, code table, name, code
// length, -, levels, only-leaf flag), and the built-in country dictionary
// "国别" under the ID "10", whatever that table holds under it. Loading reads
// the registry table only: each dictionary reads its own table at its first
// use. The registry owns every dictionary in it, filed by ID in the byte
// order of the IDs' GBK form.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "table/Diction.h"
#include "table/GbkKeyLess.h"

namespace mysqlpp {
class Connection;
}

class TESSILON_API DictionFactoryMysqlpp : public ZelkorTable::DictionFactory {
public:
    DictionFactoryMysqlpp();
    // Copies duplicate the dictionaries: a copy shares none with its source.
    DictionFactoryMysqlpp(const DictionFactoryMysqlpp& other);
    DictionFactoryMysqlpp& operator=(const DictionFactoryMysqlpp& other);
    ~DictionFactoryMysqlpp() override;

    // Registers under the dictionary's ID, deleting a different one
    // registered there; the object already registered under its ID stays.
    void AddDiction(ZelkorTable::Diction* diction) override;
    void DeleteDiction(const char* id) override;
    // The first of that name in ID order.
    ZelkorTable::Diction* GetDiction(const char* name) override;
    ZelkorTable::Diction* GetDictionByID(const char* id) override;
    // In ID order; one registered under the empty ID is deleted first.
    std::vector<ZelkorTable::Diction*> GetAllDictions() override;
    // A new, empty DictionMysqlpp, owned by the caller until added.
    ZelkorTable::Diction* CreateDiction() override;

    // Registers a dictionary for each row of `allcodedesc` and the country
    // dictionary, replacing those registered under the same IDs; 1. A
    // failed statement throws mysqlpp::BadQuery and registers nothing.
    int LoadAllDictionary(mysqlpp::Connection* connection);
    // A new, unnamed country dictionary, owned by the caller.
    ZelkorTable::Diction* CreateGBDiction();

private:
    void CopyFrom(const DictionFactoryMysqlpp& other);

    std::map<std::string, std::unique_ptr<ZelkorTable::Diction>, GbkKeyLess> m_dictions;
    mysqlpp::Connection* m_pConnection = nullptr;
};
