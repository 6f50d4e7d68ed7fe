#pragma once

// The units of a DBF file as a tree, linked by a parent field: used when
// the cover data of another task or DBF file are taken over and by the
// plug-in imports. The settings name the fields under a key prefix:
// "<prefix>.UnitIDField", "<prefix>.UnitNameField", "<prefix>.UnitParentField".
// A parent value of 9 characters stands for the aggregate unit "…9".

#include <string>

#include "client/document/UnitNodeMap.h"
#include "dbf/DbfExport.h"

class IProperties;
namespace DbfCore {
class DfDbaseFile;
}
using DbfCore::DfDbaseFile;

class CUnitTreeBuilder_LoadDBF : public IUnitTreeBuilder {
public:
    CUnitTreeBuilder_LoadDBF(IProperties* settings, std::string prefix)
        : m_pSettings(settings), m_strPrefix(std::move(prefix))
    {
    }
    ~CUnitTreeBuilder_LoadDBF() override = default;

    // The open file Build reads (not owned).
    void SetDBFFile(DfDbaseFile* file) { m_pFile = file; }

    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override { m_nodes.RootsByParentKey(nodes); }
    Node* GetNode(const char* key) override { return key ? m_nodes.Find(key) : nullptr; }
    void GetAllNodes(std::vector<Node*>& nodes) override { m_nodes.AllNodes(nodes); }
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}
    virtual int GetNodeCount() { return static_cast<int>(m_nodes.Size()); }

private:
    DfDbaseFile* m_pFile = nullptr;
    CUnitNodeMap m_nodes;
    IProperties* m_pSettings;
    std::string m_strPrefix;
};
