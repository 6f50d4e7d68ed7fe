#pragma once

// Keeps one dictionary tree for each dictionary and passes every call on to
// the one chosen last, so that each dictionary's tree (and its "InitValue"
// queries) is built once however often its catalogues are selected. After
// Init, IsInit tells whether the chosen tree was built before.

#include <map>
#include <memory>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/DictionTreeBuilder.h"

namespace Tessilon {

class TESSILON_API DictionTreeBuilderManager : public CatalogTreeBuilder {
public:
    DictionTreeBuilderManager();
    ~DictionTreeBuilderManager() override;

    void Build() override;
    void GetRootNodes(NodeList& out) override;
    Node* GetNode(const char* id) override;
    void GetAllNodes(NodeVector& out) override;
    // 1 without a current tree.
    int GetBuilderType() override;
    void GetChildren(const char* id, NodeList& out) override;
    int GetChildrenCount(const char* id) override;

    // Chooses (or makes) the dictionary's tree and initialises it. A tree
    // kept from before stays as it was built, whatever the catalogue.
    virtual void Init(Catalog* catalog, ZelkorTable::Diction* diction, IProperties* props);
    // Hands the filter to the current tree (deleted without one).
    void SetFilterCodes(DictionTreeBuilder::FilterCodes* filter);

private:
    std::map<ZelkorTable::Diction*, std::unique_ptr<DictionTreeBuilder>> m_builders;
    DictionTreeBuilder* m_pCurrent = nullptr;
};

}  // namespace Tessilon
