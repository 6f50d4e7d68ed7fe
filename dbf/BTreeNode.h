#pragma once

// The nodes of CBTree and the byte layout of their 512-byte images. Each node
// keeps its image exactly as the tree file stores it, so saving and loading
// copy images and only the in-memory links (parent, position, level chain,
// children) are rebuilt. Keys inside the tree are held in canonical form: K
// bytes, zero after the first zero byte, so that memcmp over K bytes orders
// them as the zero-terminated comparison of the file format does.

#include <bit>
#include <cstdint>
#include <cstring>

#include "dbf/DbfExport.h"
#include "dbf/ShortCopy.h"

DBF_CORE_BEGIN

namespace BTreeLayout {

constexpr int kNodeSize = 512;
constexpr int kInfoSize = 1024;
constexpr int kMaxKeyLength = 240;
constexpr int kMaxOwnerValues = 6;
constexpr std::uint32_t kMaxRecNo = 0xFFFFFF;  // leaves keep 24 bits

// Internal nodes: entries of K + 8 bytes from offset 12, at most 500 / (K + 8).
constexpr int kInternalEntries = 12;
constexpr int kInternalSpace = 500;
constexpr int kMaxChildren = kInternalSpace / (1 + 8);

// Leaves: free-byte word at 12, 4-byte entries from 24, key bytes from the top.
constexpr int kLeafFreeWord = 12;
constexpr int kLeafMark = 23;
constexpr int kLeafEntries = 24;
constexpr int kLeafSpace = 488;
constexpr int kMaxLeafEntries = kLeafSpace / 4;

// Information block (the first 1,024 bytes of a tree file) offsets.
constexpr int kInfoRoot = 0;
constexpr int kInfoKeyCount = 8;
constexpr int kInfoKeyLength = 12;
constexpr int kInfoRepeat = 14;
constexpr int kInfoValueCount = 16;
constexpr int kInfoValues = 20;

enum Kind : std::uint8_t { kInternal = 0, kInternalRoot = 1, kLeaf = 2, kLeafRoot = 3 };

inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void Put16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint32_t Get32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void Put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline int InternalCapacity(int keyLength) { return kInternalSpace / (keyLength + 8); }

}  // namespace BTreeLayout

struct BTreeInternal;

struct BTreeNode {
    std::uint8_t image[BTreeLayout::kNodeSize];
    BTreeInternal* parent;  // null for the root
    int position;           // index of this node's entry in its parent
    BTreeNode* prev;        // neighbours on the same level
    BTreeNode* next;
    // A leaf whose image is exactly what BTreeLeaf::Encode makes of its
    // entries (zero header and free bytes, every prefix the longest): an
    // entry added at its end may then be written in place.
    bool encoded = false;

    bool IsLeaf() const { return image[0] >= BTreeLayout::kLeaf; }
    int Count() const { return BTreeLayout::Get16(image + 2); }
    void SetCount(int n) { BTreeLayout::Put16(image + 2, static_cast<unsigned>(n)); }
};

struct BTreeInternal : BTreeNode {
    BTreeNode* child[BTreeLayout::kMaxChildren];

    std::uint8_t* Entry(int i, int keyLength) { return image + BTreeLayout::kInternalEntries + i * (keyLength + 8); }
    const std::uint8_t* Entry(int i, int keyLength) const
    {
        return image + BTreeLayout::kInternalEntries + i * (keyLength + 8);
    }
    std::uint32_t Rec(int i, int keyLength) const { return BTreeLayout::Get32(Entry(i, keyLength) + keyLength); }
    void Set(int i, int keyLength, const std::uint8_t* key, std::uint32_t rec)
    {
        std::uint8_t* e = Entry(i, keyLength);
        ShortCopy::CopyFew(e, key, static_cast<std::size_t>(keyLength));
        BTreeLayout::Put32(e + keyLength, rec);
        BTreeLayout::Put32(e + keyLength + 4, 0);  // the child link has no meaning in the image
    }
};

// Leaf images. Entry i keeps a prefix length p(i) (bytes shared with entry
// i - 1) and the remaining K - p(i) key bytes, stored downward from the top.
namespace BTreeLeaf {

// Decodes every entry into keys (count x K bytes) and recs; returns the count.
int Decode(const BTreeNode& leaf, int keyLength, std::uint8_t* keys, std::uint32_t* recs);

// Bytes that n sorted keys take in a leaf: 4 per entry plus the unshared bytes.
int EncodedSize(const std::uint8_t* keys, int n, int keyLength);

// Writes n sorted keys into the image (the kind byte is kept); they must fit.
void Encode(BTreeNode& leaf, int keyLength, const std::uint8_t* keys, const std::uint32_t* recs, int n);
// Adds an entry after the last one of an encoded leaf, as Encode would
// write it, when it fits; false (the leaf unchanged) otherwise. The key must
// follow every key of the leaf; last is a buffer of keyLength bytes, and
// known (when given) the leaf's last key, which then is not rebuilt.
bool Append(BTreeNode& leaf, int keyLength, const std::uint8_t* key, std::uint32_t rec, std::uint8_t* last,
            const std::uint8_t* known = nullptr);

// Splits an encoded leaf of two entries or more: its first keep entries
// stay, the rest move to right (an empty leaf), both left as Encode writes
// them, without decoding or encoding the entries. Gives the last key and
// record number of each half.
void SplitEncoded(BTreeNode& leaf, BTreeNode& right, int keyLength, int keep, std::uint8_t* leftLast,
                  std::uint32_t& leftRec, std::uint8_t* rightLast, std::uint32_t& rightRec);

inline int FreeBytes(const BTreeNode& leaf) { return BTreeLayout::Get16(leaf.image + BTreeLayout::kLeafFreeWord); }

// Eight bytes at a time: the first differing byte of two words is the
// lowest set byte of their difference (the words read little-endian).
inline int CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, int keyLength)
{
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= keyLength; i += 8) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return i + std::countr_zero(x ^ y) / 8;
        }
    }
    while (i < keyLength && a[i] == b[i])
        ++i;
    return i;
}

struct Hit {
    int position;  // first entry not less than the search; count when none
    bool equal;
};

// Finds the first entry that is not less than (key, rec) without decoding the
// leaf; rec takes part only when compareRec is set.
Hit Search(const BTreeNode& leaf, int keyLength, const std::uint8_t* key, std::uint32_t rec, bool compareRec);

// Walks the entries of one leaf in order, rebuilding each key from the one
// before it.
class Cursor {
public:
    Cursor(const BTreeNode& leaf, int keyLength, std::uint8_t* keyBuffer);
    bool Next();  // moves to the following entry; false after the last
    int Index() const { return m_index; }
    std::uint32_t Rec() const { return m_rec; }
    const std::uint8_t* Key() const { return m_key; }
    int Top() const { return m_top; }

private:
    const BTreeNode& m_leaf;
    int m_keyLength;
    std::uint8_t* m_key;
    int m_index = -1;
    int m_top = BTreeLayout::kNodeSize;
    std::uint32_t m_rec = 0;
};

}  // namespace BTreeLeaf

DBF_CORE_END
