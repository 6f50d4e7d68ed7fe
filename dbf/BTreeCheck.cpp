// Structure checks and the level-by-level dump of CBTree.

#include "dbf/BTree.h"

#include <cstring>

#include "dbf/BTreeNodePool.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"

// Verifies the whole tree without changing it, and writes its keys out level by level. CheckTree
// starts the recursive CheckNode at the root and afterwards tests what only the finished walk can
// show: the end of each level chain and the key total. CheckNode visits nodes depth first, left to
// right, and carries the last key, the last node of each level and the entry count by reference,
// so neighbouring leaves are compared across parents. TravelTree turns the verdict into 1 or 0.
DBF_CORE_BEGIN

using namespace BTreeLayout;

// Returns at the first violation, leaving its text in problem. On success lastKey and lastRec hold
// the last entry of this subtree, which the caller needs for its separator check.
bool CBTree::CheckNode(const BTreeNode* node, int depth, int& leafDepth, std::vector<const BTreeNode*>& lastAtDepth,
                       std::vector<std::uint8_t>& lastKey, std::uint32_t& lastRec, bool& haveLast,
                       std::uint64_t& entries, std::string& problem) const
{
    const int K = m_keyLength;
    const bool isRoot = node == m_root;
    const std::uint8_t kind = node->image[0];
    const int n = node->Count();
    auto fail = [&](const char* what) {
        problem = Format("depth %d: %s", depth, what);
        return false;
    };
    if (isRoot ? (kind != kInternalRoot && kind != kLeafRoot) : (kind != kInternal && kind != kLeaf))
        return fail("wrong node kind");
    // Depth grows by one per call, so one added slot is enough for a level met for the first time.
    if (lastAtDepth.size() <= static_cast<std::size_t>(depth))
        lastAtDepth.push_back(nullptr);
    // Both directions of the link are tested here; the first node of a level must have a null
    // prev.
    if (node->prev != lastAtDepth[depth] || (lastAtDepth[depth] && lastAtDepth[depth]->next != node))
        return fail("level chain broken");
    lastAtDepth[depth] = node;

    if (node->IsLeaf()) {
        if (leafDepth < 0)
            leafDepth = depth;
        if (depth != leafDepth)
            return fail("leaves at different depths");
        if (n < 1 || n > kMaxLeafEntries)
            return fail("leaf entry count");
        int used = 0;
        for (int i = 0; i < n; ++i) {
            int prefix = node->image[kLeafEntries + 4 * i + 3];
            if (prefix > K || (i == 0 && prefix != 0))
                return fail("leaf prefix length");
            // Each entry takes 4 bytes plus the key bytes it doesn't share: with K = 10, prefixes
            // 0 and 3 give 14 + 11 = 25 used bytes.
            used += 4 + K - prefix;
        }
        if (used > kLeafSpace || BTreeLeaf::FreeBytes(*node) != kLeafSpace - used)
            return fail("leaf free bytes");
        std::uint8_t key[kMaxKeyLength];
        std::uint8_t previous[kMaxKeyLength];
        const std::size_t size = static_cast<std::size_t>(K);
        BTreeLeaf::Cursor cursor(*node, K, key);
        while (cursor.Next()) {
            int i = cursor.Index();
            // A prefix shorter than the real shared length fails too. The first entry has no
            // predecessor in this leaf, so previous is not read for it.
            if (i > 0 && BTreeLeaf::CommonPrefix(previous, key, K) != node->image[kLeafEntries + 4 * i + 3])
                return fail("leaf prefix not the shared length");
            const void* zero = std::memchr(key, 0, size);
            // With K = 4, A B 0 0 passes and A B 0 C fails. A key without a zero byte skips the
            // loop.
            for (auto* p = static_cast<const std::uint8_t*>(zero); p && p < key + K; ++p)
                if (*p != 0)
                    return fail("key bytes after its end");
            if (haveLast) {
                // With repeats permitted, equal keys must have rising record numbers: 5 then 7
                // passes, 5 then 5 fails. Otherwise an equal key is refused whatever its number.
                int c = Compare(lastKey.data(), lastRec, key, cursor.Rec(), m_permitRepeat != 0);
                if (c >= 0 || (!m_permitRepeat && std::memcmp(lastKey.data(), key, size) == 0))
                    return fail("keys out of order");
            }
            std::memcpy(lastKey.data(), key, size);
            lastRec = cursor.Rec();
            haveLast = true;
            std::memcpy(previous, key, size);
            ++entries;
        }
        return true;
    }

    auto* internal = static_cast<const BTreeInternal*>(node);
    if (n < 1 || n > InternalCapacity(K))
        return fail("internal entry count");
    for (int i = 0; i < n; ++i) {
        const BTreeNode* child = internal->child[i];
        if (!child || child->parent != internal || child->position != i)
            return fail("child link");
        if (!CheckNode(child, depth + 1, leafDepth, lastAtDepth, lastKey, lastRec, haveLast, entries, problem))
            return false;
        // Must follow the recursive call, which has just left the child's last entry in lastKey
        // and lastRec.
        if (std::memcmp(internal->Entry(i, K), lastKey.data(), static_cast<std::size_t>(K)) != 0 ||
            internal->Rec(i, K) != lastRec)
            return fail("separator is not the child's last key");
    }
    return true;
}

bool CBTree::CheckTree(std::string* problem) const
{
    std::string found;
    bool ok = true;
    if (!m_root) {
        if (m_keyCount != 0) {
            found = "empty tree with a key count";
            ok = false;
        }
    } else if (m_root->parent) {
        found = "root has a parent";
        ok = false;
    } else {
        int leafDepth = -1;
        std::vector<const BTreeNode*> lastAtDepth;
        std::vector<std::uint8_t> lastKey(static_cast<std::size_t>(m_keyLength));
        std::uint32_t lastRec = 0;
        bool haveLast = false;
        std::uint64_t entries = 0;
        ok = CheckNode(m_root, 0, leafDepth, lastAtDepth, lastKey, lastRec, haveLast, entries, found);
        // CheckNode tests a next link only when the following node arrives, so the last node of
        // each level is still unchecked.
        for (std::size_t d = 0; ok && d < lastAtDepth.size(); ++d)
            if (lastAtDepth[d]->next) {
                found = "level chain runs past its last node";
                ok = false;
            }
        if (ok && entries != m_keyCount) {
            found = Format("key count %llu, entries %llu", static_cast<unsigned long long>(m_keyCount),
                           static_cast<unsigned long long>(entries));
            ok = false;
        }
    }
    // problem stays untouched when the tree passes.
    if (!ok && problem)
        *problem = found;
    return ok;
}

int CBTree::TravelTree()
{
    if (!m_setUp || m_deleted || !m_root)
        return 0;
    return CheckTree() ? 1 : 0;
}

// Each level is its number and a colon, then its keys, each ended by CR LF. Keys are written at
// their full K bytes, padding zeros included, without record numbers. A tree that is empty or not
// set up gives empty text.
void CBTree::BreadthPriority(const std::string& fileName)
{
    std::string text;
    const int K = m_keyLength;
    std::vector<std::uint8_t> key(static_cast<std::size_t>(K));
    int level = 0;
    for (const BTreeNode* first = m_setUp ? m_root : nullptr; first; ++level) {
        text += Format("%d:", level);
        for (const BTreeNode* node = first; node; node = node->next) {
            if (node->IsLeaf()) {
                BTreeLeaf::Cursor cursor(*node, K, key.data());
                while (cursor.Next()) {
                    text.append(reinterpret_cast<const char*>(key.data()), key.size());
                    text += "\r\n";
                }
            } else {
                auto* internal = static_cast<const BTreeInternal*>(node);
                for (int i = 0; i < internal->Count(); ++i) {
                    text.append(reinterpret_cast<const char*>(internal->Entry(i, K)), static_cast<std::size_t>(K));
                    text += "\r\n";
                }
            }
        }
        // The leftmost child starts the next level's chain; the leaf level ends the loop.
        first = first->IsLeaf() ? nullptr : static_cast<const BTreeInternal*>(first)->child[0];
    }
    AtomicFile::SaveBytes(fileName, text);
}

DBF_CORE_END
