#pragma once

// Storage of CBTree's nodes: chunks of nodes owned by the pool, handed out
// and taken back through free lists, so that a tree of a million keys is a few
// thousand allocations and discarding a tree frees whole chunks.

#include <cstddef>
#include <memory>
#include <vector>

#include "dbf/BTreeNode.h"

DBF_CORE_BEGIN

// Chunks stay allocated when the pool is cleared and are handed out again,
// so that reloading an index reuses the memory of the tree before it. Nodes
// come back with their links cleared; their images are the caller's to fill.
template <class T>
class BTreeChunkPool {
public:
    T* Allocate()
    {
        T* node;
        if (!m_free.empty()) {
            node = m_free.back();
            m_free.pop_back();
        } else {
            if (m_used == kChunk) {
                if (++m_chunk >= m_chunks.size()) {
                    m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
                    m_chunk = m_chunks.size() - 1;
                }
                m_used = 0;
            }
            node = &m_chunks[m_chunk][m_used++];
        }
        node->parent = nullptr;
        node->position = 0;
        node->prev = node->next = nullptr;
        ++m_live;
        return node;
    }
    void Free(T* node)
    {
        m_free.push_back(node);
        --m_live;
    }
    void Clear()
    {
        m_free.clear();
        m_chunk = 0;
        m_used = m_chunks.empty() ? kChunk : 0;
        m_live = 0;
    }
    std::size_t Live() const { return m_live; }

private:
    static constexpr std::size_t kChunk = 128;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::vector<T*> m_free;
    std::size_t m_chunk = 0;
    std::size_t m_used = kChunk;
    std::size_t m_live = 0;
};

class BTreeNodePool {
public:
    BTreeNode* NewLeaf() { return m_leaves.Allocate(); }
    BTreeInternal* NewInternal() { return m_internals.Allocate(); }
    void Free(BTreeNode* node)
    {
        if (node->IsLeaf())
            m_leaves.Free(node);
        else
            m_internals.Free(static_cast<BTreeInternal*>(node));
    }
    void Clear()
    {
        m_leaves.Clear();
        m_internals.Clear();
    }
    std::size_t Live() const { return m_leaves.Live() + m_internals.Live(); }

private:
    BTreeChunkPool<BTreeNode> m_leaves;
    BTreeChunkPool<BTreeInternal> m_internals;
};

DBF_CORE_END
