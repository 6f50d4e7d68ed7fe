#pragma once

// The trees of units that views and node operations work on. A builder owns
// its nodes; every list of nodes it hands out stays valid until it is built
// again, changed or destroyed.

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/ReportExport.h"
#include "table/Properties.h"

class REPORT_API ITreeNodeBuilder {
public:
    struct Node {
        std::string code;        // the unit key
        std::string name;        // the text a tree shows
        std::string parentCode;  // empty for a unit without a parent
        Properties properties;   // extra attributes some builders fill
        std::list<Node*> children;
    };

    virtual ~ITreeNodeBuilder() = default;
    // (Re)creates all nodes and links them.
    virtual void Build() = 0;
    // Appends the nodes without a parent inside this tree.
    virtual void GetRootNodes(std::list<Node*>& nodes) = 0;
    // Null when there is no node of the code.
    virtual Node* GetNode(const char* code) = 0;
    virtual void GetAllNodes(std::vector<Node*>& nodes) = 0;
    // Restricts the next Build to these units (null: all); not owned.
    virtual void SetSelUnits(std::set<std::string>* units) = 0;
    virtual int GetBuilderType() = 0;
};

class REPORT_API IUnitTreeBuilder : public ITreeNodeBuilder {
public:
    IUnitTreeBuilder() = default;
    IUnitTreeBuilder(const IUnitTreeBuilder&) {}
    IUnitTreeBuilder& operator=(const IUnitTreeBuilder&) { return *this; }

    // Brings the tree up to date after units were removed, added or changed.
    virtual void OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed) = 0;
    virtual void OnUnitNameChanged(const char* code, const char* name) = 0;
    // Brings the tree up to date after the unit `added` was added and the
    // units listed were moved under other parents (each with its parent as
    // the unit manager now gives it), to the tree a new Build would make.
    // False, with the tree as it was, when this builder cannot tell that
    // tree: the caller then builds it again.
    virtual bool OnUnitsMoved(const std::string& added, const std::vector<std::pair<std::string, std::string>>& moved)
    {
        (void)added;
        (void)moved;
        return false;
    }
};
