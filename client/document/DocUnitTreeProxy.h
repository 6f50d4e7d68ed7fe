#pragma once

// The unit tree as the task's script objects see it: every call goes to the
// document's tree of the moment, which the document rebuilds and drops as
// databases and selections change. A script object holding the tree itself
// would keep a pointer to a tree long gone.

#include "report/unit/ITreeNodeBuilder.h"

class CFhBaseDoc;

class DocUnitTreeProxy : public IUnitTreeBuilder {
public:
    explicit DocUnitTreeProxy(CFhBaseDoc& document) : m_document(document) {}

    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* code) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* units) override;
    int GetBuilderType() override;
    void OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed) override;
    void OnUnitNameChanged(const char* code, const char* name) override;

private:
    IUnitTreeBuilder* Tree();
    CFhBaseDoc& m_document;
};
