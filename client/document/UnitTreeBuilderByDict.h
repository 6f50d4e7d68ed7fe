#pragma once

// The units grouped under the items of a code dictionary: each unit hangs
// under the item its dictionary field names, or under "其他". Every item
// with units below it gets an aggregate unit of its own: the prefix
// "codedictnum.<n>.prefix" of codedictsum.properties and the item code,
// fitted to the width of the cover table's code cell, followed by "H".
// Those units live only while the tree does: each Build and the destructor
// delete the ones this builder added, and only those, so an existing "…H"
// unit with data is never taken for one of them.

#include <set>
#include <string>

#include "client/document/UnitNodeMap.h"

class CFhBaseDoc;

class CUnitTreeBuilderByDict : public IUnitTreeBuilder {
public:
    CUnitTreeBuilderByDict(CFhBaseDoc* document, std::string field, int dictionary)
        : m_pDocument(document), m_strField(std::move(field)), m_nDictionary(dictionary)
    {
    }
    ~CUnitTreeBuilderByDict() override;

    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* key) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* units) override { m_pSelUnits = units; }
    int GetBuilderType() override { return 2; }
    void OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed) override;
    void OnUnitNameChanged(const char* key, const char* name) override;

    const std::set<std::string>& GetGeneratedKeys() const { return m_generated; }

private:
    void DeleteGeneratedUnits();
    void AddUnitNode(const std::string& key);
    void RemoveUnitNode(const std::string& key);
    void Prune(std::map<std::string, Node*>& left);
    void CreateAggregateUnits(const std::map<std::string, Node*>& left);

    CFhBaseDoc* m_pDocument;
    std::string m_strField;
    int m_nDictionary;
    std::set<std::string> m_generated;
    CUnitNodeMap m_dictNodes;  // by item code, "innerother" among them
    CUnitNodeMap m_unitNodes;  // by unit key
    std::set<std::string>* m_pSelUnits = nullptr;
};

// The aggregate unit code of a dictionary item: prefix and code, padded on
// the right with "0" or cut to the width.
std::string DictAggregateCode(const std::string& prefix, const std::string& code, int width);
