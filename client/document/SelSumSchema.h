#pragma once

// A selective-sum schema: a tree of nodes, each naming one aggregate unit
// (its id followed by "H") and the script condition that admits a reporting
// unit to it, plus a script put in front of every condition and a global
// condition tried before any node. Schemas are read from "*.sumschema" and
// "*.grpcaliber" files of the task folder (SelSumSchemaManager.h).

#include <list>
#include <string>

class CSelSumSchema {
public:
    struct SelSumNode {
        SelSumNode() = default;
        virtual ~SelSumNode();
        SelSumNode(const SelSumNode&) = delete;
        SelSumNode& operator=(const SelSumNode&) = delete;

        std::string name;
        std::string id;
        std::string logicExpr;
        std::list<SelSumNode*> children;  // owned
    };

    CSelSumSchema() = default;
    virtual ~CSelSumSchema();
    CSelSumSchema(const CSelSumSchema&) = delete;
    CSelSumSchema& operator=(const CSelSumSchema&) = delete;

    // Reads the file of the file path. False when the file cannot be read or
    // is not well-formed: then the schema holds nothing of it (a truncated
    // schema would sum fewer units without a word) and GetLastError tells
    // where the parse stopped.
    bool Load();

    std::string GetName() const { return m_strName; }
    std::string GetScript() const { return m_strScript; }
    std::string GetGlobalConditionScript() const { return m_strGlobalCondition; }
    const std::string& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const std::string& path) { m_strFilePath = path; }
    const std::string& GetIdPrefix() const { return m_strIdPrefix; }
    const std::list<SelSumNode*>& GetNodes() const { return m_nodes; }
    const std::string& GetLastError() const { return m_strLastError; }

    // Reads the schema from bytes as Load reads the file.
    bool LoadBytes(const std::string& bytes);

private:
    friend class ContentHandlerSelSumSchemaImpl;
    void Clear();

    std::string m_strName;
    std::string m_strFilePath;
    std::string m_strIdPrefix;
    std::string m_strScript;
    std::string m_strGlobalCondition;
    std::list<SelSumNode*> m_nodes;  // owned
    std::string m_strLastError;
};

// The number of nodes of the schema's tree, all levels.
int CountSchemaNodes(const std::list<CSelSumSchema::SelSumNode*>& nodes);
