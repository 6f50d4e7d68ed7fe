#pragma once

// The units grouped under the nodes of a selective-sum schema: each unit
// hangs under the deepest node whose condition admits it (conditions are
// tried deepest first), or under "其他" when none does or the global
// condition refuses it. A schema node whose aggregate unit does not exist
// still groups units but carries an empty key. Only nodes with units below
// them stay in the tree.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/document/UnitNodeMap.h"

class CFhBaseDoc;
class CompiledScript;
class CScriptEngine;
class CSelSumSchema;

class CUnitTreeBuilderBySumSchema : public IUnitTreeBuilder {
public:
    CUnitTreeBuilderBySumSchema(CFhBaseDoc* document, CSelSumSchema* schema)
        : m_pDocument(document), m_pSchema(schema)
    {
    }
    ~CUnitTreeBuilderBySumSchema() override;

    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* key) override { return key ? m_nodes.Find(key) : nullptr; }
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* units) override { m_pSelUnits = units; }
    int GetBuilderType() override { return 1; }
    void OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed) override;
    void OnUnitNameChanged(const char* key, const char* name) override;

private:
    void ClearScripts();
    void MakeSchemaNodes();
    void CompileConditions();
    // Loads the unit and hangs it where the conditions say; false when the
    // unit could not be loaded or is one of the schema's own units.
    bool PlaceUnit(const std::string& key);
    void RemoveNode(const std::string& key);
    void Prune();
    CScriptEngine* Engine() const;

    CFhBaseDoc* m_pDocument;
    CSelSumSchema* m_pSchema;
    CUnitNodeMap m_nodes;
    std::vector<std::string> m_schemaKeys;  // post-order: deeper nodes first
    std::set<std::string> m_schemaKeySet;
    std::map<std::string, std::string> m_conditionTexts;
    std::map<std::string, CompiledScript*> m_conditions;
    // The compiled conditions in the order they are tried (m_schemaKeys'),
    // so that placing a unit looks none up.
    std::vector<std::pair<std::string, CompiledScript*>> m_tryOrder;
    CompiledScript* m_pGlobalCondition = nullptr;
    CScriptEngine* m_pCompiledBy = nullptr;
    std::set<std::string>* m_pSelUnits = nullptr;
};
