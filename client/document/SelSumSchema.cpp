/*
 * Fills a schema from a file or from bytes, and frees and counts its node tree without recursion.
 * Load passes the file's bytes to LoadBytes, which empties the schema and lets a SAX reader drive
 * a handler bound to it. If parsing fails, the partly built tree is dropped and the reader's error
 * kept.
 */
#include "client/document/SelSumSchema.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "client/document/ContentHandlerSelSumSchemaImpl.h"
#include "platform/xml/SaxReader.h"

CSelSumSchema::SelSumNode::~SelSumNode()
{
    // Freed node by node: one call per level would run out of stack on a
    // deep tree.
    std::vector<SelSumNode*> pending(children.begin(), children.end());
    children.clear();
    while (!pending.empty()) {
        SelSumNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        // Emptied before the delete, so the node's own destructor finds no children and frees
        // nothing twice.
        node->children.clear();
        delete node;
    }
}

CSelSumSchema::~CSelSumSchema()
{
    Clear();
}

// Leaves the file path and last error alone: LoadBytes stores the error before calling this.
void CSelSumSchema::Clear()
{
    for (SelSumNode* node : m_nodes)
        delete node;
    m_nodes.clear();
    m_strName.clear();
    m_strIdPrefix.clear();
    m_strScript.clear();
    m_strGlobalCondition.clear();
}

bool CSelSumSchema::Load()
{
    std::ifstream in(m_strFilePath, std::ios::binary);
    if (!in) {
        Clear();
        m_strLastError = "无法打开文件 " + m_strFilePath;
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return LoadBytes(bytes.str());
}

bool CSelSumSchema::LoadBytes(const std::string& bytes)
{
    Clear();
    m_strLastError.clear();
    ContentHandlerSelSumSchemaImpl handler(this);
    Xml::SaxReader reader(handler);
    handler.setReader(&reader);
    // Finish runs only after a successful Feed and lets the reader reject input that ends too
    // early.
    const bool ok = reader.Feed(bytes.data(), bytes.size()) && reader.Finish();
    if (!ok) {
        m_strLastError = reader.Error();
        Clear();
    }
    return ok;
}

int CountSchemaNodes(const std::list<CSelSumSchema::SelSumNode*>& nodes)
{
    int count = 0;
    // An explicit stack: a schema nested deeply must not exhaust ours.
    std::vector<const std::list<CSelSumSchema::SelSumNode*>*> pending{&nodes};
    while (!pending.empty()) {
        const auto* level = pending.back();
        pending.pop_back();
        for (const CSelSumSchema::SelSumNode* node : *level) {
            ++count;
            pending.push_back(&node->children);
        }
    }
    return count;
}
