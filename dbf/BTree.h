#pragma once

// CBTree: an in-memory B+-tree from fixed-length byte-string keys to record
// numbers, the engine of the persistent key index (MnDbfIndex). Leaves store
// their keys front-compressed in 512-byte node images, internal nodes the last
// key of each child; deleting never merges nodes, a node goes only when it is
// empty. SaveBTree/LoadBTree write and read the tree file: a 1024-byte
// information block, then the node images in depth-first preorder.
//
// Keys are K bytes (1 to 240) compared as zero-terminated byte strings; a
// shorter key is taken as padded with zero bytes, a longer one is cut to K.
// Record numbers must fit in 24 bits: larger ones are refused, never cut.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

struct BTreeNode;
struct BTreeInternal;
class BTreeNodePool;
class BTreeImageSource;
struct BTreeLoad;

class DBF_API CBTree {
public:
    CBTree();
    virtual ~CBTree();
    CBTree(const CBTree&) = delete;
    CBTree& operator=(const CBTree&) = delete;

    // Discards the tree and starts an empty one; 0 (and not set up) when the
    // key length is outside 1..240 or there are more than 6 owner values.
    [[nodiscard]] int SetInfo(int keyLength, const std::vector<std::uint32_t>& values, int permitRepeat);
    void ResetBTree();

    [[nodiscard]] int AddKey(std::string_view key, int recNo);
    [[nodiscard]] int DeleteKey(std::string_view key);
    [[nodiscard]] int ModifyKey(std::string_view oldKey, std::string_view newKey);
    int LookUp(std::string_view key, int& recNo);

    // Prefix iteration; keys come back up to their first zero byte.
    int FindFirst(std::string_view prefix, std::string& key, int& recNo);
    int FindNext(std::string& key, int& recNo);
    // Every entry in key order, as FindFirst("") and FindNext give them
    // (keys up to their first zero byte), to visit until it returns false,
    // without the strings of FindNext: a walk over all keys pays the step
    // alone. visit must not change the tree. The iteration of FindFirst and
    // FindNext stays where it is.
    void ForEachEntry(const std::function<bool(std::string_view key, int recNo)>& visit) const;
    int GetKeyCount(std::string_view prefix);
    int GetKeyNum() const { return static_cast<int>(m_keyCount); }

    int SetPermitRepeat(int permitRepeat);
    int GetPermitRepeat() const { return m_permitRepeat; }

    [[nodiscard]] int SaveBTree(const std::string& fileName);
    [[nodiscard]] int LoadBTree(const std::string& fileName, std::vector<std::uint32_t>& values, int* permitRepeat);
    // The tree file as bytes, and a tree from such bytes (what the two file
    // operations write and read).
    [[nodiscard]] int WriteImage(std::string& bytes);
    [[nodiscard]] int ReadImage(std::string_view bytes, std::vector<std::uint32_t>& values, int* permitRepeat);
    // The same from a tree file of size bytes that read delivers: it fills
    // a buffer from an offset and returns the bytes it read, fewer only at
    // the end or on an error (which refuses the file). Exceptions of read
    // leave the tree empty and not set up.
    using ImageReader = std::function<std::size_t(std::uint64_t offset, void* buffer, std::size_t size)>;
    [[nodiscard]] int ReadImage(std::uint64_t size, const ImageReader& read, std::vector<std::uint32_t>& values,
                  int* permitRepeat);

    void CompressTree();
    void BreadthPriority(const std::string& fileName);

    // 1 when the tree is set up, not empty and its whole structure holds:
    // node kinds, counts, free bytes and prefixes of every leaf, key order
    // along the leaf chain, separators, parent and level links, key count.
    int TravelTree();
    // The same checks for tests and loading; an empty tree passes. problem
    // receives the first violation found.
    bool CheckTree(std::string* problem = nullptr) const;

private:
    struct Position {
        BTreeNode* leaf = nullptr;
        int index = 0;
        int top = 0;  // image offset of the entry's stored key bytes
    };
    // State of a prefix scan: the prefix padded with zero bytes to K, the
    // entry reached and its key. version tells whether the tree changed
    // since, in which case the scan finds its place again by key.
    struct Iteration {
        bool found = false;
        std::size_t prefixLength = 0;
        std::vector<std::uint8_t> prefix;
        std::vector<std::uint8_t> key;
        std::uint32_t rec = 0;
        Position at;
        std::uint64_t version = 0;
    };

    BTreeNode* GetRootPointer() const { return m_root; }
    void SetRootPointer(BTreeNode* root);
    bool IsEmpty() const { return m_root == nullptr; }
    int GetKeyLength() const { return m_keyLength; }
    Position FindMinKey() const;
    void DeleteTree();

    const std::uint8_t* Canonical(std::string_view key, std::uint8_t* buffer) const;
    int Compare(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb,
                bool compareRec) const;
    // First entry of an internal node not less than (key, rec); count when none.
    int InternalSearch(const BTreeInternal& node, const std::uint8_t* key, std::uint32_t rec,
                       bool compareRec) const;
    BTreeNode* DescendToLeaf(const std::uint8_t* key, std::uint32_t rec, bool compareRec) const;

    BTreeNode* NewLeaf(std::uint8_t kind);
    BTreeInternal* NewInternal(std::uint8_t kind);
    void FreeNode(BTreeNode* node);
    void LinkAfter(BTreeNode* node, BTreeNode* added);
    void Unlink(BTreeNode* node);
    void LeafLastKey(const BTreeNode& leaf, std::uint8_t* key, std::uint32_t& rec);
    void SetSeparator(BTreeNode* node, const std::uint8_t* key, std::uint32_t rec);
    void Renumber(BTreeInternal* node, int from);
    BTreeInternal* MakeRootAbove(BTreeNode* node, const std::uint8_t* lastKey, std::uint32_t lastRec);
    void InternalInsert(BTreeInternal* node, int position, const std::uint8_t* key, std::uint32_t rec,
                        BTreeNode* child);
    BTreeNode* SplitLeaf(BTreeNode* leaf, const std::uint8_t* key, std::uint32_t rec);
    void LeafInsert(BTreeNode* leaf, int position, const std::uint8_t* key, std::uint32_t rec);
    void RemoveNode(BTreeNode* node);
    void RemoveEntry(BTreeInternal* node, int position);
    bool RemoveFirst(const std::uint8_t* key, std::uint32_t* rec);
    bool Insert(const std::uint8_t* key, std::uint32_t rec);
    bool RecallLookUp(const std::uint8_t* key) const;

    bool StartScan(Iteration& it, std::string_view prefix) const;
    bool Land(Iteration& it, BTreeNode* leaf, int index) const;
    bool Step(Iteration& it) const;
    bool Matches(const Iteration& it) const;

    void PackLeaves();
    void PackLevel(BTreeNode* first);

    bool Canonicalize();
    [[nodiscard]] int ReadImage(BTreeImageSource& source, std::vector<std::uint32_t>& values, int* permitRepeat);
    bool ParseSubtree(BTreeImageSource& source, BTreeInternal* parent, int position, int depth, BTreeLoad& load);
    void CheckLeafAsRead(const BTreeNode& leaf, BTreeLoad& load) const;
    bool CheckNode(const BTreeNode* node, int depth, int& leafDepth, std::vector<const BTreeNode*>& lastAtDepth,
                   std::vector<std::uint8_t>& lastKey, std::uint32_t& lastRec, bool& haveLast,
                   std::uint64_t& entries, std::string& problem) const;

    std::uint8_t m_info[1024];
    std::unique_ptr<BTreeNodePool> m_pool;
    BTreeNode* m_root = nullptr;
    std::uint64_t m_keyCount = 0;
    int m_keyLength = 0;
    int m_permitRepeat = 0;
    bool m_setUp = false;
    bool m_deleted = false;
    std::uint64_t m_version = 0;  // counts changes, so an iteration can find its place again
    Iteration m_iteration;
    // The last key looked up and where it was found or would go, while the
    // tree has not changed since: a look-up that is followed by the same
    // look-up or by inserting that key (a record added after its key was
    // found missing) walks the tree once.
    struct LookUpMemo {
        std::uint64_t version = ~std::uint64_t{0};
        std::vector<std::uint8_t> key;
        BTreeNode* leaf = nullptr;  // null when an internal entry matched
        int position = 0;           // the leaf's hit
        bool equal = false;
        std::uint32_t rec = 0;
    };
    LookUpMemo m_lookUp;
    // The last key of the rightmost leaf, while the tree has not changed
    // since an insert put it there: keys that come in order (rows appended
    // after every other key) find their place, the end of that leaf, and
    // are written there without a search or a rebuild of the leaf's last key.
    struct TailMemo {
        std::uint64_t version = ~std::uint64_t{0};
        BTreeNode* leaf = nullptr;
        int length = 0;              // of the key, which fills the first bytes
        std::uint8_t key[240] = {};  // the longest key length
    };
    TailMemo m_tail;
    bool FollowsTail(const std::uint8_t* key) const;
    // Scratch space for decoded leaves (two leaves and one entry more).
    std::vector<std::uint8_t> m_keys;
    std::vector<std::uint32_t> m_recs;
};

DBF_CORE_END
