#pragma once

// The trees behind the drop-down of a query parameter whose value is one or
// more codes: ListTreeBuilder turns a list of option texts into a flat tree
// (one root per distinct text, in text order), DictionTreeBuilderCache keeps
// one dictionary tree per dictionary name, bound to the host's dictionary of
// that name, and ListTreeBuilderRegistry keeps the option trees of list
// parameters by parameter name. Both stores live as long as the module and
// never free a builder before that, since grid items point at them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/database/tree/CatalogTreeBuilder.h"
#include "asset/query/KestruneExport.h"

class IProperties;

namespace ZelkorTable {
class DictionFactory;
}

namespace Tessilon {
class Catalog;
class DictionTreeBuilder;
}  // namespace Tessilon

namespace Kestrune {

class KESTRUNE_API ListTreeBuilder : public Tessilon::CatalogTreeBuilder {
public:
    ListTreeBuilder();
    ~ListTreeBuilder() override;

    // The list is fixed by SetItems: building again changes nothing.
    void Build() override {}
    int GetBuilderType() override { return 0; }
    void GetChildren(const char*, NodeList&) override {}
    int GetChildrenCount(const char*) override { return 0; }
    // One root node per distinct text (id and name the text); the second
    // argument is not used.
    virtual void SetItems(const std::vector<std::string>& items, IProperties* props = nullptr);
};

class KESTRUNE_API DictionTreeBuilderCache {
public:
    static DictionTreeBuilderCache& GetInstance();
    DictionTreeBuilderCache();
    ~DictionTreeBuilderCache();
    DictionTreeBuilderCache(const DictionTreeBuilderCache&) = delete;
    DictionTreeBuilderCache& operator=(const DictionTreeBuilderCache&) = delete;

    // The built tree of the dictionary of that name in the factory; a name
    // the factory does not know gets an empty tree, made once.
    Tessilon::DictionTreeBuilder* GetBuilder(const std::string& name, ZelkorTable::DictionFactory* factory);

private:
    struct Entry;
    std::map<std::string, std::unique_ptr<Entry>> m_entries;
};

class KESTRUNE_API ListTreeBuilderRegistry {
public:
    static ListTreeBuilderRegistry& GetInstance();
    ListTreeBuilderRegistry();
    ~ListTreeBuilderRegistry();
    ListTreeBuilderRegistry(const ListTreeBuilderRegistry&) = delete;
    ListTreeBuilderRegistry& operator=(const ListTreeBuilderRegistry&) = delete;

    // The builder becomes the entry of the name; one it replaces stays
    // alive until the registry goes.
    void Register(const std::string& name, std::unique_ptr<ListTreeBuilder> builder);
    // Null for a name never registered.
    ListTreeBuilder* Find(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<ListTreeBuilder>> m_builders;
    std::vector<std::unique_ptr<ListTreeBuilder>> m_retired;
};

}  // namespace Kestrune
