// The tree file: the 1024-byte information block, then every node image in
// depth-first preorder. The links inside the images mean nothing on disk; the
// structure comes from the order of the images, so loading rebuilds parents,
// positions and level chains while it reads. A file is checked completely
// before it is accepted: a damaged index is refused, never trusted.

#include "dbf/BTree.h"

#include <cstring>
#include <fstream>

#include "dbf/BTreeNodePool.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"

DBF_CORE_BEGIN

using namespace BTreeLayout;

namespace {

// Deeper than any tree of 2^24 records; bounds the recursion on bad files.
constexpr int kMaxDepth = 64;

void AppendSubtree(std::string& bytes, const BTreeNode* node, int keyLength)
{
    bytes.append(reinterpret_cast<const char*>(node->image), kNodeSize);
    if (node->IsLeaf())
        return;
    auto* internal = static_cast<const BTreeInternal*>(node);
    for (int i = 0; i < internal->Count(); ++i)
        AppendSubtree(bytes, internal->child[i], keyLength);
}

// Zeroes the bytes after a key's first zero byte; true when that changed it.
bool CanonicalizeKey(std::uint8_t* key, int keyLength)
{
    auto* zero = static_cast<std::uint8_t*>(std::memchr(key, 0, static_cast<std::size_t>(keyLength)));
    bool changed = false;
    for (std::uint8_t* p = zero ? zero : key + keyLength; p < key + keyLength; ++p) {
        changed = changed || *p != 0;
        *p = 0;
    }
    return changed;
}

// One read into a buffer of the file's size.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

}  // namespace

int CBTree::WriteImage(std::string& bytes)
{
    if (m_deleted || !m_setUp)
        return 0;
    Put32(m_info + kInfoRoot, m_root ? 1 : 0);
    Put32(m_info + kInfoKeyCount, static_cast<std::uint32_t>(m_keyCount));
    bytes.clear();
    bytes.reserve(kInfoSize + kNodeSize * m_pool->Live());
    bytes.append(reinterpret_cast<const char*>(m_info), kInfoSize);
    if (m_root)
        AppendSubtree(bytes, m_root, m_keyLength);
    return 1;
}

int CBTree::SaveBTree(const std::string& fileName)
{
    std::string bytes;
    if (!WriteImage(bytes))
        return 0;
    return AtomicFile::SaveBytes(Path::Resolve(fileName).string(), bytes) ? 1 : 0;
}

int CBTree::LoadBTree(const std::string& fileName, std::vector<std::uint32_t>& values, int* permitRepeat)
{
    std::string bytes;
    if (!ReadWholeFile(Path::Resolve(fileName).string(), bytes)) {
        ResetBTree();
        return 0;
    }
    return ReadImage(bytes, values, permitRepeat);
}

// Reads one node and, for an internal node, the subtrees of its entries;
// leaf images are checked for a consistent encoding. The tree as a whole is
// checked afterwards.
bool CBTree::ParseSubtree(std::string_view bytes, std::size_t& offset, std::size_t end, BTreeInternal* parent,
                          int position, int depth, std::vector<BTreeNode*>& lastAtDepth, int& leafDepth)
{
    if (depth > kMaxDepth || offset + kNodeSize > end)
        return false;
    const auto* image = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset);
    const std::uint8_t kind = image[0];
    const bool isRoot = parent == nullptr;
    if (kind > kLeafRoot || isRoot != (kind == kInternalRoot || kind == kLeafRoot))
        return false;
    BTreeNode* node = kind >= kLeaf ? m_pool->NewLeaf() : static_cast<BTreeNode*>(m_pool->NewInternal());
    std::memcpy(node->image, image, kNodeSize);
    std::memset(node->image + 4, 0, 8);
    offset += kNodeSize;

    node->parent = parent;
    node->position = position;
    if (parent)
        parent->child[position] = node;
    else
        SetRootPointer(node);
    if (lastAtDepth.size() <= static_cast<std::size_t>(depth))
        lastAtDepth.push_back(nullptr);
    if (BTreeNode* prev = lastAtDepth[depth]) {
        prev->next = node;
        node->prev = prev;
    }
    lastAtDepth[depth] = node;

    const int K = m_keyLength;
    const int n = node->Count();
    if (node->IsLeaf()) {
        if (leafDepth < 0)
            leafDepth = depth;
        if (leafDepth != depth || n < 1 || n > kMaxLeafEntries)
            return false;
        int used = 0;
        for (int i = 0; i < n; ++i) {
            int prefix = static_cast<int>(node->image[kLeafEntries + 4 * i + 3]);
            if (prefix > K || (i == 0 && prefix != 0))
                return false;
            used += 4 + K - prefix;
        }
        if (used > kLeafSpace || BTreeLeaf::FreeBytes(*node) != kLeafSpace - used)
            return false;
        return true;
    }

    auto* internal = static_cast<BTreeInternal*>(node);
    if (n < 1 || n > InternalCapacity(K))
        return false;
    for (int i = 0; i < n; ++i)
        Put32(internal->Entry(i, K) + K + 4, 0);
    for (int i = 0; i < n; ++i)
        if (!ParseSubtree(bytes, offset, end, internal, i, depth + 1, lastAtDepth, leafDepth))
            return false;
    return true;
}

// Brings every key to canonical form (bytes after a zero byte are zero),
// re-encoding the leaves whose keys or prefixes change; the file of another
// writer may carry bytes after a key's end.
bool CBTree::Canonicalize()
{
    const int K = m_keyLength;
    std::vector<BTreeNode*> stack{m_root};
    while (!stack.empty()) {
        BTreeNode* node = stack.back();
        stack.pop_back();
        if (node->IsLeaf()) {
            std::uint8_t* keys = m_keys.data();
            std::uint32_t* recs = m_recs.data();
            int n = BTreeLeaf::Decode(*node, K, keys, recs);
            for (int i = 0; i < n; ++i)
                CanonicalizeKey(keys + static_cast<std::size_t>(i) * K, K);
            if (BTreeLeaf::EncodedSize(keys, n, K) > kLeafSpace)
                return false;
            BTreeLeaf::Encode(*node, K, keys, recs, n);
            continue;
        }
        auto* internal = static_cast<BTreeInternal*>(node);
        for (int i = 0; i < internal->Count(); ++i) {
            CanonicalizeKey(internal->Entry(i, K), K);
            stack.push_back(internal->child[i]);
        }
    }
    return true;
}

int CBTree::ReadImage(std::string_view bytes, std::vector<std::uint32_t>& values, int* permitRepeat)
{
    ResetBTree();
    if (bytes.size() < static_cast<std::size_t>(kInfoSize) || (bytes.size() - kInfoSize) % kNodeSize != 0)
        return 0;
    const auto* info = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t nodes = (bytes.size() - kInfoSize) / kNodeSize;
    const std::uint32_t keyCount = Get32(info + kInfoKeyCount);
    const int keyLength = Get16(info + kInfoKeyLength);
    const std::uint8_t repeat = info[kInfoRepeat];
    const std::uint32_t valueCount = Get32(info + kInfoValueCount);
    if (repeat > 1 || valueCount > static_cast<std::uint32_t>(kMaxOwnerValues) ||
        (Get32(info + kInfoRoot) != 0) != (nodes > 0) || (nodes == 0 && keyCount != 0))
        return 0;
    std::vector<std::uint32_t> owner(valueCount);
    for (std::uint32_t i = 0; i < valueCount; ++i)
        owner[i] = Get32(info + kInfoValues + 4 * i);
    if (!SetInfo(keyLength, owner, repeat))
        return 0;

    if (nodes > 0) {
        std::size_t offset = kInfoSize;
        std::vector<BTreeNode*> lastAtDepth;
        int leafDepth = -1;
        bool ok = ParseSubtree(bytes, offset, bytes.size(), nullptr, 0, 0, lastAtDepth, leafDepth) &&
                  offset == bytes.size();
        m_keyCount = keyCount;
        if (ok && !CheckTree())
            ok = Canonicalize() && CheckTree();
        if (!ok) {
            ResetBTree();
            return 0;
        }
    }
    values = std::move(owner);
    if (permitRepeat)
        *permitRepeat = repeat;
    return 1;
}

DBF_CORE_END
