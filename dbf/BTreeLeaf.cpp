#include "dbf/BTreeNode.h"

DBF_CORE_BEGIN

using namespace BTreeLayout;

namespace BTreeLeaf {

int Decode(const BTreeNode& leaf, int keyLength, std::uint8_t* keys, std::uint32_t* recs)
{
    const int n = leaf.Count();
    const std::uint8_t* entry = leaf.image + kLeafEntries;
    int top = kNodeSize;
    for (int i = 0; i < n; ++i, entry += 4) {
        std::uint32_t word = Get32(entry);
        int prefix = static_cast<int>(word >> 24);
        int stored = keyLength - prefix;
        top -= stored;
        std::uint8_t* key = keys + static_cast<std::size_t>(i) * keyLength;
        if (prefix > 0)
            std::memcpy(key, key - keyLength, static_cast<std::size_t>(prefix));
        std::memcpy(key + prefix, leaf.image + top, static_cast<std::size_t>(stored));
        recs[i] = word & kMaxRecNo;
    }
    return n;
}

int EncodedSize(const std::uint8_t* keys, int n, int keyLength)
{
    int size = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* key = keys + static_cast<std::size_t>(i) * keyLength;
        int prefix = i == 0 ? 0 : CommonPrefix(key - keyLength, key, keyLength);
        size += 4 + keyLength - prefix;
    }
    return size;
}

void Encode(BTreeNode& leaf, int keyLength, const std::uint8_t* keys, const std::uint32_t* recs, int n)
{
    std::uint8_t kind = leaf.image[0];
    std::memset(leaf.image, 0, sizeof leaf.image);
    leaf.image[0] = kind;
    leaf.image[kLeafMark] = 4;
    leaf.SetCount(n);
    std::uint8_t* entry = leaf.image + kLeafEntries;
    int top = kNodeSize;
    for (int i = 0; i < n; ++i, entry += 4) {
        const std::uint8_t* key = keys + static_cast<std::size_t>(i) * keyLength;
        int prefix = i == 0 ? 0 : CommonPrefix(key - keyLength, key, keyLength);
        int stored = keyLength - prefix;
        top -= stored;
        std::memcpy(leaf.image + top, key + prefix, static_cast<std::size_t>(stored));
        Put32(entry, (recs[i] & kMaxRecNo) | static_cast<std::uint32_t>(prefix) << 24);
    }
    Put16(leaf.image + kLeafFreeWord, static_cast<unsigned>(top - kLeafEntries - 4 * n));
    leaf.encoded = true;
}

bool Append(BTreeNode& leaf, int keyLength, const std::uint8_t* key, std::uint32_t rec, std::uint8_t* last,
            const std::uint8_t* known)
{
    const int n = leaf.Count();
    if (!leaf.encoded || n < 1)
        return false;
    // The last key, built from the last entry backward: each entry holds
    // the bytes from its prefix on, so only the entries whose prefix is
    // shorter than what is still missing are read. The free bytes end where
    // the last entry's stored bytes begin.
    int top = kLeafEntries + 4 * n + FreeBytes(leaf);
    int missing = known ? 0 : keyLength;
    for (int i = n - 1, at = top; i >= 0 && missing > 0; --i) {
        const int shared = i == 0 ? 0 : static_cast<int>(Get32(leaf.image + kLeafEntries + 4 * i) >> 24);
        if (shared < missing) {
            std::memcpy(last + shared, leaf.image + at, static_cast<std::size_t>(missing - shared));
            missing = shared;
        }
        at += keyLength - shared;
    }
    const int prefix = CommonPrefix(known ? known : last, key, keyLength);
    const int stored = keyLength - prefix;
    if (FreeBytes(leaf) < 4 + stored)
        return false;
    top -= stored;
    ShortCopy::CopyFew(leaf.image + top, key + prefix, static_cast<std::size_t>(stored));
    Put32(leaf.image + kLeafEntries + 4 * n, (rec & kMaxRecNo) | static_cast<std::uint32_t>(prefix) << 24);
    leaf.SetCount(n + 1);
    Put16(leaf.image + kLeafFreeWord, static_cast<unsigned>(top - kLeafEntries - 4 * (n + 1)));
    return true;
}

void SplitEncoded(BTreeNode& leaf, BTreeNode& right, int keyLength, int keep, std::uint8_t* leftLast,
                  std::uint32_t& leftRec, std::uint8_t* rightLast, std::uint32_t& rightRec)
{
    const int n = leaf.Count();
    const std::size_t K = static_cast<std::size_t>(keyLength);
    // One walk rebuilds the keys the halves need: the left's last, the
    // right's first (stored whole there) and last.
    std::uint8_t first[kMaxKeyLength];
    int keepTop = kNodeSize;  // where the left's stored bytes end
    int firstTop = kNodeSize;  // where the right's first entry's stored bytes begin
    BTreeLeaf::Cursor cursor(leaf, keyLength, rightLast);
    while (cursor.Next()) {
        if (cursor.Index() == keep - 1) {
            std::memcpy(leftLast, cursor.Key(), K);
            leftRec = cursor.Rec();
            keepTop = cursor.Top();
        } else if (cursor.Index() == keep) {
            std::memcpy(first, cursor.Key(), K);
            firstTop = cursor.Top();
        }
        rightRec = cursor.Rec();
    }
    const int endTop = cursor.Top();
    // The right half: its first entry whole, then the others' words and
    // stored bytes as they were.
    const int m = n - keep;
    int top = kNodeSize - keyLength;
    std::memcpy(right.image + top, first, K);
    Put32(right.image + kLeafEntries, Get32(leaf.image + kLeafEntries + 4 * keep) & kMaxRecNo);
    const int rest = firstTop - endTop;
    top -= rest;
    std::memcpy(right.image + top, leaf.image + endTop, static_cast<std::size_t>(rest));
    std::memcpy(right.image + kLeafEntries + 4, leaf.image + kLeafEntries + 4 * (keep + 1),
                4 * static_cast<std::size_t>(m - 1));
    right.SetCount(m);
    Put16(right.image + kLeafFreeWord, static_cast<unsigned>(top - kLeafEntries - 4 * m));
    right.encoded = true;
    // The left half: what follows its entries is cleared.
    std::memset(leaf.image + kLeafEntries + 4 * keep, 0, 4 * static_cast<std::size_t>(m));
    std::memset(leaf.image + endTop, 0, static_cast<std::size_t>(keepTop - endTop));
    leaf.SetCount(keep);
    Put16(leaf.image + kLeafFreeWord, static_cast<unsigned>(keepTop - kLeafEntries - 4 * keep));
}

// The scan keeps m, the length of the prefix that the last entry passed over
// shares with the search key, and never rebuilds a key: an entry that shares
// more with its predecessor than m is less than the search key, one that
// shares less is greater, and only an entry sharing exactly m bytes needs its
// stored bytes compared.
Hit Search(const BTreeNode& leaf, int keyLength, const std::uint8_t* key, std::uint32_t rec, bool compareRec)
{
    const int n = leaf.Count();
    const std::uint8_t* entry = leaf.image + kLeafEntries;
    int top = kNodeSize;
    int m = 0;
    for (int i = 0; i < n; ++i, entry += 4) {
        std::uint32_t word = Get32(entry);
        int prefix = static_cast<int>(word >> 24);
        top -= keyLength - prefix;
        if (prefix > m)
            continue;
        if (prefix < m)
            return {i, false};
        const std::uint8_t* stored = leaf.image + top;
        int j = m;
        while (j < keyLength && stored[j - m] == key[j])
            ++j;
        if (j == keyLength) {
            if (!compareRec)
                return {i, true};
            std::uint32_t entryRec = word & kMaxRecNo;
            if (entryRec == rec)
                return {i, true};
            if (entryRec > rec)
                return {i, false};
            m = keyLength;  // equal key with a smaller record number: go on
            continue;
        }
        if (stored[j - m] > key[j])
            return {i, false};
        m = j;
    }
    return {n, false};
}

Cursor::Cursor(const BTreeNode& leaf, int keyLength, std::uint8_t* keyBuffer)
    : m_leaf(leaf), m_keyLength(keyLength), m_key(keyBuffer)
{
}

bool Cursor::Next()
{
    if (m_index + 1 >= m_leaf.Count())
        return false;
    ++m_index;
    std::uint32_t word = Get32(m_leaf.image + kLeafEntries + 4 * m_index);
    int prefix = m_index == 0 ? 0 : static_cast<int>(word >> 24);
    int stored = m_keyLength - prefix;
    m_top -= stored;
    ShortCopy::CopyFew(m_key + prefix, m_leaf.image + m_top, static_cast<std::size_t>(stored));
    m_rec = word & kMaxRecNo;
    return true;
}

}  // namespace BTreeLeaf

DBF_CORE_END
