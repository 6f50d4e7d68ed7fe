#pragma once

// The tree of a parsed catalogue: one node per item, numbered "_0", "_1",
// ... depth first, each item before its children, afresh at every build.
// A node carries its item's parameters and, as "Type", its item's type.

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/CatalogTreeBuilder.h"

class IProperties;

namespace Tessilon {

class Catalog;

class TESSILON_API CustomTreeBuilder : public CatalogTreeBuilder {
public:
    CustomTreeBuilder();
    ~CustomTreeBuilder() override;

    // Does nothing before Init or without a catalogue.
    void Build() override;
    int GetBuilderType() override;
    void GetChildren(const char* id, NodeList& out) override;
    int GetChildrenCount(const char* id) override;

    // Keeps the catalogue (not owned) and marks the builder initialised;
    // the settings are not used.
    virtual void Init(Catalog* catalog, IProperties* props);

protected:
    // The catalogue's items as nodes, without clearing first.
    void BuildCatalogNodes();
    void MakeNodeTree(const char* parentId, Catalog* item, int& counter);

    Catalog* m_pCatalog = nullptr;
};

}  // namespace Tessilon
