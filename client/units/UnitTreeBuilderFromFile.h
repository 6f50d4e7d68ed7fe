#pragma once

// The units of a received unit-data XML file as a tree, for the receive
// wizard. The settings name the cover table ("fmid"), the expected task
// ("taskid") and the cover fields that give a unit's name ("unitname"), its
// parent ("parentid", "…9" appended) and the parent used when that is
// empty ("defaultparent"). A file of another task shows
// "所接收的数据与本任务标识不一致, 接收数据失败!", clears IsTaskMatched and
// leaves the nodes read so far unlinked.

#include <string>

#include "client/document/UnitNodeMap.h"
#include "table/Properties.h"

class CUnitTreeBuilderFromFile : public ITreeNodeBuilder {
public:
    CUnitTreeBuilderFromFile(std::string path, const Properties& settings);
    ~CUnitTreeBuilderFromFile() override;

    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override { m_nodes.RootsByParentKey(nodes); }
    Node* GetNode(const char* key) override { return key ? m_nodes.Find(key) : nullptr; }
    void GetAllNodes(std::vector<Node*>& nodes) override { m_nodes.AllNodes(nodes); }
    void SetSelUnits(std::set<std::string>* units) override { m_pSelUnits = units; }
    int GetBuilderType() override { return 7; }

    // The period text ("taskTime") of the file the last Build read, the
    // last one when it names several; empty when it names none.
    const std::string& GetTaskTime() const { return m_strTaskTime; }
    bool IsTaskMatched() const { return m_bTaskMatched; }
    // What stopped the last parse; empty when it read through.
    const std::string& GetLastError() const { return m_strLastError; }

    class ContentHandlerUnitData;

private:
    CUnitNodeMap m_nodes;
    std::set<std::string>* m_pSelUnits = nullptr;
    std::string m_strPath;
    Properties m_settings;
    bool m_bTaskMatched = true;
    std::string m_strTaskTime;
    std::string m_strLastError;
};
