// The tree file: the 1024-byte information block, then every node image in
// depth-first preorder. The links inside the images mean nothing on disk; the
// structure comes from the order of the images, so loading rebuilds parents,
// positions and level chains while it reads. A file is checked completely
// before it is accepted: a damaged index is refused, never trusted. The
// checks run on each node as it is read, and nodes are read in blocks
// straight into the tree's storage, so that a load costs little more than
// reading the file.

#include "dbf/BTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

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

// The node images of a tree file in order, read block by block into a
// buffer (or taken straight from bytes in memory).
class BTreeImageSource {
public:
    BTreeImageSource(std::uint64_t size, const CBTree::ImageReader& read) : m_size(size), m_read(&read) {}
    explicit BTreeImageSource(std::string_view bytes)
        : m_size(bytes.size()), m_at(reinterpret_cast<const std::uint8_t*>(bytes.data())), m_end(m_at + bytes.size())
    {
        m_offset = m_size;
    }

    std::uint64_t Size() const { return m_size; }
    // The next count bytes (a multiple of the node size, at most a block);
    // null when the file ends before them or cannot be read.
    const std::uint8_t* Next(std::size_t count)
    {
        if (static_cast<std::size_t>(m_end - m_at) < count && !Fill(count))
            return nullptr;
        const std::uint8_t* p = m_at;
        m_at += count;
        return p;
    }
    bool AtEnd() const { return m_at == m_end && m_offset == m_size; }

private:
    static constexpr std::size_t kBlock = std::size_t(128) * kNodeSize;

    bool Fill(std::size_t count)
    {
        if (!m_read || m_at != m_end || m_offset >= m_size)
            return false;  // images never straddle blocks
        if (!m_buffer)
            m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, m_size - m_offset));
        const std::size_t got = (*m_read)(m_offset, m_buffer.get(), want);
        if (got != want || want < count)
            return false;
        m_offset += got;
        m_at = m_buffer.get();
        m_end = m_at + got;
        return true;
    }

    std::uint64_t m_size;
    const CBTree::ImageReader* m_read = nullptr;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_offset = 0;
    const std::uint8_t* m_at = nullptr;
    const std::uint8_t* m_end = nullptr;
};

// What the checks carry from node to node while a tree file is read: the
// last node of every level, the depth of the leaves, the last key met in
// order and the entries counted. keysHold stays true while every key is in
// canonical form, in order, stored with its whole shared prefix, and every
// separator is its child's last key: the checks of CheckTree on the tree
// as it is built.
struct BTreeLoad {
    std::vector<BTreeNode*> lastAtDepth;
    int leafDepth = -1;
    std::uint8_t lastKey[kMaxKeyLength] = {};
    int lastZero = kMaxKeyLength;  // position of the first zero byte of lastKey
    std::uint32_t lastRec = 0;
    bool haveLast = false;
    bool keysHold = true;
    std::uint64_t entries = 0;
};

int CBTree::LoadBTree(const std::string& fileName, std::vector<std::uint32_t>& values, int* permitRepeat)
{
    const std::string path = Path::Resolve(fileName).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ResetBTree();
        return 0;
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const ImageReader read = [fd](std::uint64_t offset, void* buffer, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    };
    int result = 0;
    if (size >= 0) {
        result = ReadImage(static_cast<std::uint64_t>(size), read, values, permitRepeat);
    } else {
        ResetBTree();
    }
    ::close(fd);
    return result;
}

int CBTree::ReadImage(std::string_view bytes, std::vector<std::uint32_t>& values, int* permitRepeat)
{
    BTreeImageSource source(bytes);
    return ReadImage(source, values, permitRepeat);
}

int CBTree::ReadImage(std::uint64_t size, const ImageReader& read, std::vector<std::uint32_t>& values,
                      int* permitRepeat)
{
    BTreeImageSource source(size, read);
    try {
        return ReadImage(source, values, permitRepeat);
    } catch (...) {
        ResetBTree();
        throw;
    }
}

// Checks the keys of a leaf as it is read, against each other and against
// the last key before the leaf; a failure only clears keysHold, and the
// whole tree is then checked the slow way.
void CBTree::CheckLeafAsRead(const BTreeNode& leaf, BTreeLoad& load) const
{
    const int K = m_keyLength;
    const int n = leaf.Count();
    const std::uint8_t* entry = leaf.image + kLeafEntries;
    std::uint8_t* key = load.lastKey;  // holds the key before each entry
    int zero = load.lastZero;
    int top = kNodeSize;
    for (int i = 0; i < n; ++i, entry += 4) {
        const std::uint32_t word = Get32(entry);
        const int prefix = static_cast<int>(word >> 24);
        const std::uint32_t rec = word & kMaxRecNo;
        const int stored = K - prefix;
        top -= stored;
        const std::uint8_t* bytes = leaf.image + top;
        if (i == 0) {
            // The first entry stores its whole key: compare it as a whole.
            if (load.haveLast) {
                const int c = std::memcmp(key, bytes, static_cast<std::size_t>(K));
                if (c > 0 || (c == 0 && (!m_permitRepeat || rec <= load.lastRec)))
                    load.keysHold = false;
            }
            std::memcpy(key, bytes, static_cast<std::size_t>(K));
            const void* z = std::memchr(key, 0, static_cast<std::size_t>(K));
            zero = z ? static_cast<int>(static_cast<const std::uint8_t*>(z) - key) : K;
        } else if (prefix == K) {
            // Equal to the key before: only duplicates with a greater number.
            if (!m_permitRepeat || rec <= load.lastRec)
                load.keysHold = false;
        } else {
            // The shared prefix is whole when the next byte differs, and the
            // key is greater when that byte is.
            if (bytes[0] <= key[prefix])
                load.keysHold = false;
            std::memcpy(key + prefix, bytes, static_cast<std::size_t>(stored));
            if (zero >= prefix) {
                const void* z = std::memchr(bytes, 0, static_cast<std::size_t>(stored));
                zero = z ? prefix + static_cast<int>(static_cast<const std::uint8_t*>(z) - bytes) : K;
            }
        }
        // Canonical form: nothing but zero bytes after the first zero byte.
        for (int j = zero; j < K; ++j)
            if (key[j] != 0) {
                load.keysHold = false;
                break;
            }
        load.lastRec = rec;
        load.haveLast = true;
    }
    load.lastZero = zero;
    load.entries += static_cast<std::uint64_t>(n);
}

// Reads one node and, for an internal node, the subtrees of its entries.
// The structure of leaves and internal nodes is checked here and refuses
// the file; the keys are checked as they come (CheckLeafAsRead).
bool CBTree::ParseSubtree(BTreeImageSource& source, BTreeInternal* parent, int position, int depth, BTreeLoad& load)
{
    if (depth > kMaxDepth)
        return false;
    const std::uint8_t* image = source.Next(kNodeSize);
    if (!image)
        return false;
    const std::uint8_t kind = image[0];
    const bool isRoot = parent == nullptr;
    if (kind > kLeafRoot || isRoot != (kind == kInternalRoot || kind == kLeafRoot))
        return false;
    BTreeNode* node = kind >= kLeaf ? m_pool->NewLeaf() : static_cast<BTreeNode*>(m_pool->NewInternal());
    std::memcpy(node->image, image, kNodeSize);
    std::memset(node->image + 4, 0, 8);
    node->encoded = false;  // another writer's bytes may differ from what Encode makes

    node->parent = parent;
    node->position = position;
    if (parent)
        parent->child[position] = node;
    else
        SetRootPointer(node);
    if (load.lastAtDepth.size() <= static_cast<std::size_t>(depth))
        load.lastAtDepth.push_back(nullptr);
    if (BTreeNode* prev = load.lastAtDepth[depth]) {
        prev->next = node;
        node->prev = prev;
    }
    load.lastAtDepth[depth] = node;

    const int K = m_keyLength;
    const int n = node->Count();
    if (node->IsLeaf()) {
        if (load.leafDepth < 0)
            load.leafDepth = depth;
        if (load.leafDepth != depth || n < 1 || n > kMaxLeafEntries)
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
        if (load.keysHold)
            CheckLeafAsRead(*node, load);
        return true;
    }

    auto* internal = static_cast<BTreeInternal*>(node);
    if (n < 1 || n > InternalCapacity(K))
        return false;
    for (int i = 0; i < n; ++i)
        Put32(internal->Entry(i, K) + K + 4, 0);
    for (int i = 0; i < n; ++i) {
        if (!ParseSubtree(source, internal, i, depth + 1, load))
            return false;
        if (load.keysHold && (std::memcmp(internal->Entry(i, K), load.lastKey, static_cast<std::size_t>(K)) != 0 ||
                              internal->Rec(i, K) != load.lastRec))
            load.keysHold = false;
    }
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

int CBTree::ReadImage(BTreeImageSource& source, std::vector<std::uint32_t>& values, int* permitRepeat)
{
    ResetBTree();
    const std::uint64_t size = source.Size();
    if (size < static_cast<std::uint64_t>(kInfoSize) || (size - kInfoSize) % kNodeSize != 0)
        return 0;
    const std::uint8_t* info = source.Next(kInfoSize);
    if (!info)
        return 0;
    const std::uint64_t nodes = (size - kInfoSize) / kNodeSize;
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
        // Room for every node at once; the few internal nodes leave some of
        // it unused.
        m_pool->BeginLoad(static_cast<std::size_t>(nodes));
        BTreeLoad load;
        bool ok = false;
        try {
            ok = ParseSubtree(source, nullptr, 0, 0, load) && source.AtEnd();
        } catch (...) {
            m_pool->EndLoad();
            throw;
        }
        m_pool->EndLoad();
        m_keyCount = keyCount;
        // Keys that another writer left in another form (bytes after a key's
        // end, prefixes shorter than shared) are brought to this tree's form
        // and the tree checked as a whole; so are trees that failed a check.
        if (ok && !(load.keysHold && load.entries == keyCount))
            ok = CheckTree() || (Canonicalize() && CheckTree());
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
