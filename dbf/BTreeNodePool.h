#pragma once

// Storage of CBTree's nodes: chunks of nodes owned by the pool, handed out
// and taken back through free lists, so that a tree of a million keys is a few
// thousand allocations and discarding a tree frees whole chunks.

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "dbf/BTreeNode.h"

DBF_CORE_BEGIN

// Chunks stay allocated when the pool is cleared and are handed out again,
// so that reloading an index reuses the memory of the tree before it. Nodes
// come back with their links cleared; their images are the caller's to fill.
// Reserve makes room for many nodes at once in one block whose pages are
// made present in one go (huge pages where the system gives them), and bulk
// chunks do the same for nodes whose number is not known: a load of a large
// index would otherwise take a page fault every few nodes.
template <class T>
class BTreeChunkPool {
public:
    BTreeChunkPool() = default;
    BTreeChunkPool(const BTreeChunkPool&) = delete;
    BTreeChunkPool& operator=(const BTreeChunkPool&) = delete;
    ~BTreeChunkPool()
    {
        for (Chunk& chunk : m_chunks)
            Release(chunk);
    }

    T* Allocate()
    {
        T* node;
        if (!m_free.empty()) {
            node = m_free.back();
            m_free.pop_back();
        } else {
            if (m_chunk >= m_chunks.size() || m_used == m_chunks[m_chunk].size) {
                if (m_chunk < m_chunks.size())
                    ++m_chunk;
                if (m_chunk >= m_chunks.size())
                    m_chunks.push_back(m_bulk ? MakeChunk(kBulkChunk) : Chunk {new T[kChunk], kChunk, 0});
                m_used = 0;
            }
            node = &m_chunks[m_chunk].nodes[m_used++];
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
        m_used = 0;
        m_live = 0;
    }
    std::size_t Live() const { return m_live; }

    // While set, new chunks are large and their pages present at once, for
    // a load that takes many nodes; otherwise pages come as nodes are used.
    void SetBulk(bool bulk) { m_bulk = bulk; }

    // Makes sure that count more nodes can be handed out without a new
    // allocation.
    void Reserve(std::size_t count)
    {
        std::size_t available = m_free.size();
        for (std::size_t i = m_chunk; i < m_chunks.size(); ++i)
            available += m_chunks[i].size - (i == m_chunk ? m_used : 0);
        if (available >= count)
            return;
        const std::size_t wanted = count - available;
        if (wanted > kChunk)
            m_chunks.push_back(MakeChunk(wanted));  // after the chunks still to be handed out
    }

private:
    struct Chunk {
        T* nodes;
        std::size_t size;
        std::size_t mapped;  // bytes of a mapped block; 0 for new[]
    };
    // A chunk of count nodes whose pages are present from the start, or,
    // where the system maps no memory, one from new[].
    static Chunk MakeChunk(std::size_t count)
    {
        const std::size_t bytes = (count * sizeof(T) + kPage - 1) / kPage * kPage;
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return Chunk {new T[count], count, 0};
#ifdef MADV_HUGEPAGE
        if (bytes >= kHugePage)
            ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
        ::madvise(block, bytes, MADV_POPULATE_WRITE);  // a hint: pages still come on first touch
#endif
        Chunk chunk {static_cast<T*>(block), bytes / sizeof(T), bytes};
        for (std::size_t i = 0; i < chunk.size; ++i)
            new (chunk.nodes + i) T;  // trivial: starts the nodes' lifetime, writes nothing
        return chunk;
    }
    static void Release(Chunk& chunk)
    {
        if (chunk.mapped)
            ::munmap(chunk.nodes, chunk.mapped);
        else
            delete[] chunk.nodes;
    }

    static constexpr std::size_t kChunk = 128;
    static constexpr std::size_t kBulkChunk = 256;
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    std::vector<Chunk> m_chunks;
    std::vector<T*> m_free;
    std::size_t m_chunk = 0;
    std::size_t m_used = 0;
    std::size_t m_live = 0;
    bool m_bulk = false;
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
    // A load of a tree file of count nodes: room for them as leaves at
    // once (the few internal nodes come in large chunks) until EndLoad.
    void BeginLoad(std::size_t count)
    {
        m_leaves.Reserve(count);
        m_internals.SetBulk(true);
    }
    void EndLoad() { m_internals.SetBulk(false); }

private:
    BTreeChunkPool<BTreeNode> m_leaves;
    BTreeChunkPool<BTreeInternal> m_internals;
};

DBF_CORE_END
