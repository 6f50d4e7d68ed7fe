// CompressTree: packs the nodes of each level into as few as they fit in,
// leaves first, then each internal level, then drops roots of one child.

#include "dbf/BTree.h"

#include <algorithm>
#include <cstring>

#include "dbf/BTreeNodePool.h"

// Compacts the tree in place, from the bottom up. On each level a node draws entries from its
// right neighbour, following the sibling chain and not the parent, so entries may cross from one
// parent to another. Emptied neighbours are removed before the level above is packed, so that
// level is handled with its final entries. The leaf pass needs m_keys and m_recs to hold two
// decoded leaves at once.
DBF_CORE_BEGIN

using namespace BTreeLayout;

void CBTree::PackLeaves()
{
    const int K = m_keyLength;
    const std::size_t keySize = static_cast<std::size_t>(K);
    std::uint8_t* keys = m_keys.data();
    std::uint32_t* recs = m_recs.data();
    BTreeNode* leaf = FindMinKey().leaf;
    while (leaf) {
        BTreeNode* next = leaf->next;
        // A whole key costs K + 4 bytes, so past this test the neighbour's first entry fits
        // whatever it shares, and each round makes progress.
        if (!next || BTreeLeaf::FreeBytes(*leaf) <= K + 4) {
            leaf = next;
            continue;
        }
        const int kept = BTreeLeaf::Decode(*leaf, K, keys, recs);
        const int offered = BTreeLeaf::Decode(*next, K, keys + kept * keySize, recs + kept);
        int used = kLeafSpace - BTreeLeaf::FreeBytes(*leaf);
        int moved = 0;
        while (moved < offered) {
            const std::uint8_t* key = keys + (kept + moved) * keySize;
            // The cost depends on the new predecessor: with K = 10 and 6 shared bytes an entry
            // takes 4 + 10 - 6 = 8, though it may have been stored whole in next.
            int cost = 4 + K - BTreeLeaf::CommonPrefix(key - keySize, key, K);
            if (used + cost > kLeafSpace)
                break;
            used += cost;
            ++moved;
        }
        const int total = kept + moved;
        BTreeLeaf::Encode(*leaf, K, keys, recs, total);
        // The leaf now ends in a larger key, which its parent entry must show; next keeps its last
        // key.
        SetSeparator(leaf, keys + (total - 1) * keySize, recs[total - 1]);
        if (moved == offered) {
            RemoveNode(next);  // emptied: try the same leaf again
            continue;
        }
        BTreeLeaf::Encode(*next, K, keys + total * keySize, recs + total, offered - moved);
        leaf = next;
    }
}

void CBTree::PackLevel(BTreeNode* first)
{
    const int K = m_keyLength;
    const std::size_t entrySize = static_cast<std::size_t>(K) + 8;
    const int capacity = InternalCapacity(K);
    auto* node = static_cast<BTreeInternal*>(first);
    while (node) {
        auto* next = static_cast<BTreeInternal*>(node->next);
        if (!next || node->Count() >= capacity) {
            node = next;
            continue;
        }
        const int n = node->Count();
        const int m = next->Count();
        // With K = 10 the capacity is 500 / 18 = 27; nodes of 20 and 12 move 7 and leave 5.
        const int moved = std::min(m, capacity - n);
        std::memcpy(node->Entry(n, K), next->Entry(0, K), moved * entrySize);
        std::memcpy(node->child + n, next->child, moved * sizeof(BTreeNode*));
        node->SetCount(n + moved);
        Renumber(node, n);
        SetSeparator(node, node->Entry(n + moved - 1, K), node->Rec(n + moved - 1, K));
        if (moved == m) {
            RemoveNode(next);
            continue;
        }
        std::memmove(next->Entry(0, K), next->Entry(moved, K), (m - moved) * entrySize);
        std::memmove(next->child, next->child + moved, (m - moved) * sizeof(BTreeNode*));
        // The image is saved as it stands, so the vacated slots are zeroed.
        std::memset(next->Entry(m - moved, K), 0, moved * entrySize);
        next->SetCount(m - moved);
        Renumber(next, 0);
        node = next;
    }
}

void CBTree::CompressTree()
{
    if (!m_setUp || m_deleted || !m_root)
        return;
    PackLeaves();
    // The leftmost node of each level is an ancestor of the leftmost leaf and
    // survives the packing, so the levels can be found from the root.
    std::vector<BTreeNode*> leftmost;
    for (BTreeNode* node = m_root; node && !node->IsLeaf(); node = static_cast<BTreeInternal*>(node)->child[0])
        leftmost.push_back(node);
    // Stops before depth 0, since the root has no neighbour.
    for (std::size_t depth = leftmost.size(); depth-- > 1;)
        PackLevel(leftmost[depth]);
    while (!m_root->IsLeaf() && m_root->Count() < 2) {
        BTreeNode* child = static_cast<BTreeInternal*>(m_root)->child[0];
        FreeNode(m_root);
        child->parent = nullptr;
        child->position = 0;
        // The kind byte tells roots apart, so the promoted child needs its root form.
        child->image[0] = child->IsLeaf() ? kLeafRoot : kInternalRoot;
        SetRootPointer(child);
    }
    ++m_version;
}

DBF_CORE_END
