#pragma once

// Joins a parsed catalogue with the tree builder chosen for it: fills the
// builder as its kind needs (units, dictionary codes, custom items), and
// for a selected node gives the SQL condition fragments that select the
// node's records ("Include", "Equal"), the node's id filled into the
// catalogue's templates. The value filled in is escaped as string-literal
// content by the connection (which knows its character set); the
// template's own text, its quotes included, stays as written.
//
// Made on the stack for each build and each selection; holds nothing of
// its own. Database errors of an "InitValue" query are not caught here.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class IUnit;
class Properties;

namespace ZelkorTable {
class DictionFactory;
}
namespace mysqlpp {
class Connection;
}

namespace Tessilon {

class Catalog;
class CatalogTreeBuilder;

class TESSILON_API CatalogHelper {
public:
    using FilterCodes = std::map<std::string, std::set<std::string>>;

    // None of the pointers is owned; the connection may be null when only
    // conditions are wanted.
    CatalogHelper(Catalog* catalog, CatalogTreeBuilder* builder, ZelkorTable::DictionFactory* dictions, IUnit* units,
                  mysqlpp::Connection* connection);
    virtual ~CatalogHelper();
    CatalogHelper(const CatalogHelper&) = delete;
    CatalogHelper& operator=(const CatalogHelper&) = delete;

    void Build();
    // By the builder's type: 0 units, 1 dictionary, 2 custom; any other
    // type builds nothing.
    void Rebuild();

    virtual void BuildCustomBuilder(Catalog* catalog, CatalogTreeBuilder* builder);
    // A dictionary built before is reused as it stands; a "dictname" that
    // names no dictionary gives an empty tree.
    virtual void BuildDictionBuilder(Catalog* catalog, CatalogTreeBuilder* builder,
                                     ZelkorTable::DictionFactory* dictions);
    virtual void BuildUnitBuilder(Catalog* catalog, CatalogTreeBuilder* builder, IUnit* units);

    // "Include" and "Equal" for the node; nothing for an unknown id.
    void GetConditions(const std::string& id, Properties& out);
    // "Include" and "Equip" from the catalogue's templates for a code.
    virtual void GetDictionCondition(const std::string& code, Properties& out);
    // The node's "Include" and "Equip" as they stand; nothing for an
    // unknown id.
    virtual void GetCustomCondition(const std::string& id, Properties& out);
    virtual void GetUnitCondition(const std::string& id, Properties& out);

protected:
    // The node's own id (for a dictionary node of type above 0 its code)
    // followed by those of all nodes below it, depth first.
    void GetChildIDs(const std::string& id, std::vector<std::string>& ids);
    // The codes each item's "InitValue" query allows, with their ancestor
    // codes at every level, under the item's name; needs a connection.
    void GetFilterCodes(Catalog* catalog, FilterCodes& filter, const std::vector<int>& levels);

private:
    // The template with "id" filled in, escaped; empty for an empty template.
    std::string FillTemplate(const std::string& text, const std::string& id) const;

    Catalog* m_pCatalog;
    CatalogTreeBuilder* m_pBuilder;
    ZelkorTable::DictionFactory* m_pDictions;
    IUnit* m_pUnits;
    mysqlpp::Connection* m_pConnection;
};

}  // namespace Tessilon
