/*
 * Keeps one DictionTreeBuilder per dictionary and forwards the tree calls to the one Init chose
 * last; before the first Init, lists stay untouched and lookups give null or zero.
 */
#include "asset/commonlib/database/tree/DictionTreeBuilderManager.h"

namespace Tessilon {

DictionTreeBuilderManager::DictionTreeBuilderManager() = default;
DictionTreeBuilderManager::~DictionTreeBuilderManager() = default;

void DictionTreeBuilderManager::Init(Catalog* catalog, ZelkorTable::Diction* diction, IProperties* props)
{
    // A dictionary met before gets its old builder back, with the nodes and filter it had. The new
    // catalogue shows only after the next Build.
    auto found = m_builders.find(diction);
    if (found != m_builders.end()) {
        m_pCurrent = found->second.get();
        m_pCurrent->Init(catalog, diction, props);
        m_bInit = true;
        return;
    }
    auto builder = std::make_unique<DictionTreeBuilder>();
    // This pointer stays good after the move below, since the map then owns the same object.
    m_pCurrent = builder.get();
    m_pCurrent->Init(catalog, diction, props);
    m_builders.emplace(diction, std::move(builder));
    m_bInit = false;
}

void DictionTreeBuilderManager::SetFilterCodes(DictionTreeBuilder::FilterCodes* filter)
{
    // The filter goes to the current builder alone and does not follow a switch to another
    // dictionary.
    if (m_pCurrent)
        m_pCurrent->SetFilterCodes(filter);
    else
        delete filter;  // taken over all the same, so the caller never leaks it
}

void DictionTreeBuilderManager::Build()
{
    if (m_pCurrent)
        m_pCurrent->Build();
}

void DictionTreeBuilderManager::GetRootNodes(NodeList& out)
{
    if (m_pCurrent)
        m_pCurrent->GetRootNodes(out);
}

ITreeNodeBuilder::Node* DictionTreeBuilderManager::GetNode(const char* id)
{
    return m_pCurrent ? m_pCurrent->GetNode(id) : nullptr;
}

void DictionTreeBuilderManager::GetAllNodes(NodeVector& out)
{
    if (m_pCurrent)
        m_pCurrent->GetAllNodes(out);
}

int DictionTreeBuilderManager::GetBuilderType()
{
    // The fallback is the value DictionTreeBuilder gives, so the answer is the same before and
    // after Init.
    return m_pCurrent ? m_pCurrent->GetBuilderType() : 1;
}

void DictionTreeBuilderManager::GetChildren(const char* id, NodeList& out)
{
    if (m_pCurrent)
        m_pCurrent->GetChildren(id, out);
}

int DictionTreeBuilderManager::GetChildrenCount(const char* id)
{
    return m_pCurrent ? m_pCurrent->GetChildrenCount(id) : 0;
}

}  // namespace Tessilon
