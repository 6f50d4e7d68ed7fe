/*
 * Keeps fixed-length keys with their record numbers in an in-memory B+-tree, for look-up, insert,
 * removal, change and prefix scans. Leaves hold prefix-compressed entries and are chained in key
 * order; an internal entry repeats its child's last key and record number, and searches steer by
 * that copy, so changes must keep it exact. Public calls bring the key to a zero-padded form, then
 * descend from the root. Inserts split full nodes upward; removals drop only emptied nodes. A
 * version counter, raised on each change, shows whether the remembered tail, look-up and scan
 * positions still hold. SetInfo must succeed before keys are accepted.
 */
#include "dbf/BTree.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dbf/BTreeNodePool.h"

DBF_CORE_BEGIN

using namespace BTreeLayout;

CBTree::CBTree() : m_pool(std::make_unique<BTreeNodePool>())
{
    std::memset(m_info, 0, sizeof m_info);
    Put32(m_info + kInfoValueCount, kMaxOwnerValues);
}

CBTree::~CBTree() = default;

// The nodes belong to the pool, so clearing it ends them all at once. The remembered tail and
// look-up keep their old leaf pointers, but the raised version makes their checks fail. The key
// length stays as it was.
void CBTree::DeleteTree()
{
    m_pool->Clear();
    m_root = nullptr;
    m_keyCount = 0;
    m_keys.clear();
    m_recs.clear();
    m_iteration = Iteration{};
    std::memset(m_info, 0, sizeof m_info);
    m_setUp = false;
    m_deleted = true;
    ++m_version;
}

void CBTree::ResetBTree()
{
    DeleteTree();
    m_deleted = false;
    m_keyLength = 0;
}

// Returns 0 for a key length outside 1 to kMaxKeyLength or for too many values. The reset comes
// before these checks, so a refused call also leaves the tree empty and not set up.
int CBTree::SetInfo(int keyLength, const std::vector<std::uint32_t>& values, int permitRepeat)
{
    ResetBTree();
    if (keyLength < 1 || keyLength > kMaxKeyLength || values.size() > static_cast<std::size_t>(kMaxOwnerValues))
        return 0;
    m_keyLength = keyLength;
    m_permitRepeat = permitRepeat ? 1 : 0;
    Put16(m_info + kInfoKeyLength, static_cast<unsigned>(keyLength));
    m_info[kInfoRepeat] = static_cast<std::uint8_t>(m_permitRepeat);
    Put32(m_info + kInfoValueCount, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        Put32(m_info + kInfoValues + 4 * i, values[i]);
    // Scratch arrays for a decoded leaf, shared by SplitLeaf, LeafInsert and RemoveFirst. Any of
    // these may overwrite them, so nothing in them can be kept across such a call.
    m_keys.assign(static_cast<std::size_t>(2 * kMaxLeafEntries + 2) * keyLength, 0);
    m_recs.assign(2 * kMaxLeafEntries + 2, 0);
    m_setUp = true;
    return 1;
}

void CBTree::SetRootPointer(BTreeNode* root)
{
    // Without a root there is no last leaf, so the tail must not be followed. All ones is a
    // version that the counter does not reach in practice.
    if (!root)
        m_tail.version = ~std::uint64_t{0};
    m_root = root;
    // The info block records only whether a root exists, not where it is.
    Put32(m_info + kInfoRoot, root ? 1 : 0);
}

// Allowed only while the tree is empty. With repeats, equal keys are ordered by record number;
// without them they are refused, so a switch in a filled tree would mix both rules.
int CBTree::SetPermitRepeat(int permitRepeat)
{
    if (m_root)
        return 0;
    m_permitRepeat = permitRepeat ? 1 : 0;
    m_info[kInfoRepeat] = static_cast<std::uint8_t>(m_permitRepeat);
    return 1;
}

namespace {

std::uint64_t Word(const void* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

using ShortCopy::HasZeroByte;

// a > b for keys of 8 to 16 bytes, as memcmp orders them: two words each,
// the second overlapping the first, read little-endian and compared as
// big-endian numbers.
bool GreaterShort(const std::uint8_t* a, const std::uint8_t* b, std::size_t length)
{
    std::uint64_t x = __builtin_bswap64(Word(a));
    std::uint64_t y = __builtin_bswap64(Word(b));
    if (x == y) {
        // The first eight bytes are equal here, so the overlap cannot change the result. For
        // length 10 this word covers bytes 2 to 9, of which only 8 and 9 can still differ.
        x = __builtin_bswap64(Word(a + length - 8));
        y = __builtin_bswap64(Word(b + length - 8));
    }
    return x > y;
}

}  // namespace

// Writes the stored form of a key: cut to m_keyLength bytes, ended at its first zero byte and
// filled up with zeros, so that memcmp over the full length orders keys. With a length of 5, "AB",
// a zero and "C" become "AB" and three zeros. The buffer must hold m_keyLength bytes, and the
// result points to it.
const std::uint8_t* CBTree::Canonical(std::string_view key, std::uint8_t* buffer) const
{
    std::size_t n = std::min(key.size(), static_cast<std::size_t>(m_keyLength));
    // A key of 8 to 16 bytes without a zero byte (the usual one): two
    // overlapping words copy it, and the length's rest is zeros.
    if (n >= 8 && n <= 16) {
        // For n = 10 the head is bytes 0 to 7 and the tail bytes 2 to 9. Together they cover the
        // whole key, so two tests find a zero anywhere in it.
        const std::uint64_t head = Word(key.data());
        const std::uint64_t tail = Word(key.data() + n - 8);
        if (!HasZeroByte(head) && !HasZeroByte(tail)) {
            std::memcpy(buffer, &head, 8);
            std::memcpy(buffer + n - 8, &tail, 8);
            for (std::size_t i = n; i < static_cast<std::size_t>(m_keyLength); ++i)
                buffer[i] = 0;
            return buffer;
        }
    }
    const void* zero = std::memchr(key.data(), 0, n);
    if (zero)
        n = static_cast<std::size_t>(static_cast<const char*>(zero) - key.data());
    std::memcpy(buffer, key.data(), n);
    std::memset(buffer + n, 0, static_cast<std::size_t>(m_keyLength) - n);
    return buffer;
}

// Orders by key bytes and, with compareRec, by record number within equal keys. Without it all
// repeats of a key count as equal, so a search lands on the first of them.
int CBTree::Compare(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb,
                    bool compareRec) const
{
    int c = std::memcmp(a, b, static_cast<std::size_t>(m_keyLength));
    if (c != 0 || !compareRec)
        return c;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Binary search for the first entry not less than the key. As an entry is its child's last key,
// that child is the one that can hold the key. With entries 10, 20 and 30, key 20 gives 1, key 25
// gives 2 and key 35 gives 3, the count, which callers clamp to the last child.
int CBTree::InternalSearch(const BTreeInternal& node, const std::uint8_t* key, std::uint32_t rec,
                           bool compareRec) const
{
    int lo = 0;
    int hi = node.Count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (Compare(node.Entry(mid, m_keyLength), node.Rec(mid, m_keyLength), key, rec, compareRec) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Gives null only for an empty tree; a key above all others ends in the rightmost leaf.
BTreeNode* CBTree::DescendToLeaf(const std::uint8_t* key, std::uint32_t rec, bool compareRec) const
{
    BTreeNode* node = m_root;
    while (node && !node->IsLeaf()) {
        auto* internal = static_cast<BTreeInternal*>(node);
        int i = std::min(InternalSearch(*internal, key, rec, compareRec), internal->Count() - 1);
        node = internal->child[i];
    }
    return node;
}

CBTree::Position CBTree::FindMinKey() const
{
    BTreeNode* node = m_root;
    while (node && !node->IsLeaf())
        node = static_cast<BTreeInternal*>(node)->child[0];
    // The first key of a leaf is stored whole at the end of the node, so its top lies one key
    // length below kNodeSize.
    return {node, 0, node ? kNodeSize - m_keyLength : 0};
}

BTreeNode* CBTree::NewLeaf(std::uint8_t kind)
{
    BTreeNode* leaf = m_pool->NewLeaf();
    std::memset(leaf->image, 0, sizeof leaf->image);
    leaf->image[0] = kind;
    leaf->image[kLeafMark] = 4;
    Put16(leaf->image + kLeafFreeWord, kLeafSpace);
    return leaf;
}

BTreeInternal* CBTree::NewInternal(std::uint8_t kind)
{
    BTreeInternal* node = m_pool->NewInternal();
    std::memset(node->image, 0, sizeof node->image);
    node->image[0] = kind;
    return node;
}

void CBTree::FreeNode(BTreeNode* node) { m_pool->Free(node); }

void CBTree::LinkAfter(BTreeNode* node, BTreeNode* added)
{
    added->prev = node;
    added->next = node->next;
    if (node->next)
        node->next->prev = added;
    node->next = added;
}

void CBTree::Unlink(BTreeNode* node)
{
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

// Compressed keys can be rebuilt only in order, so this walks the whole leaf, with the cursor
// leaving the current key in the caller's buffer.
void CBTree::LeafLastKey(const BTreeNode& leaf, std::uint8_t* key, std::uint32_t& rec)
{
    BTreeLeaf::Cursor cursor(leaf, m_keyLength, key);
    while (cursor.Next())
        rec = cursor.Rec();
}

// Gives node's entry in its parent the node's new last key, and so on upward
// while the node is its parent's last child.
void CBTree::SetSeparator(BTreeNode* node, const std::uint8_t* key, std::uint32_t rec)
{
    while (BTreeInternal* parent = node->parent) {
        parent->Set(node->position, m_keyLength, key, rec);
        // Only a last child's key is also its parent's last key, so for any other child nothing
        // higher up changes.
        if (node->position != parent->Count() - 1)
            break;
        node = parent;
    }
}

// Must run whenever children shift or move to another node, because splits, removals and
// SetSeparator find a node's entry through its parent and position.
void CBTree::Renumber(BTreeInternal* node, int from)
{
    for (int i = from; i < node->Count(); ++i) {
        node->child[i]->parent = node;
        node->child[i]->position = i;
    }
}

// Gives a node without a parent a one-entry root, so that a split can go on as it does lower down.
// The caller then adds the other half with InternalInsert.
BTreeInternal* CBTree::MakeRootAbove(BTreeNode* node, const std::uint8_t* lastKey, std::uint32_t lastRec)
{
    BTreeInternal* root = NewInternal(kInternalRoot);
    root->SetCount(1);
    root->Set(0, m_keyLength, lastKey, lastRec);
    root->child[0] = node;
    node->parent = root;
    node->position = 0;
    SetRootPointer(root);
    return root;
}

// Puts child and its last key at position, splitting the node first if it is full. A split can
// climb to the root and change parent links on the way, so node->parent must be read again
// afterwards.
void CBTree::InternalInsert(BTreeInternal* node, int position, const std::uint8_t* key, std::uint32_t rec,
                            BTreeNode* child)
{
    const int K = m_keyLength;
    const std::size_t entrySize = static_cast<std::size_t>(K) + 8;
    const int capacity = InternalCapacity(K);
    const int n = node->Count();
    if (n < capacity) {
        std::memmove(node->Entry(position + 1, K), node->Entry(position, K), (n - position) * entrySize);
        std::memmove(node->child + position + 1, node->child + position, (n - position) * sizeof(BTreeNode*));
        node->Set(position, K, key, rec);
        node->child[position] = child;
        node->SetCount(n + 1);
        Renumber(node, position);
        // An entry added at the end is the node's new last key, so the copies above must follow.
        if (position == n && node->parent)
            SetSeparator(node, key, rec);
        return;
    }

    // Full: the first half stays, the rest moves to a new node after it.
    const int keep = (capacity + 1) / 2;
    // With a capacity of 5, keep is 3 and moved is 2. A new entry for position 2 then goes into
    // the left node, and one for position 4 into the right node at 1.
    const int moved = capacity - keep;
    BTreeInternal* right = NewInternal(kInternal);
    std::memcpy(right->Entry(0, K), node->Entry(keep, K), moved * entrySize);
    std::memcpy(right->child, node->child + keep, moved * sizeof(BTreeNode*));
    std::memset(node->Entry(keep, K), 0, moved * entrySize);
    right->SetCount(moved);
    node->SetCount(keep);
    Renumber(right, 0);
    LinkAfter(node, right);
    node->image[0] = kInternal;
    // The left half now ends with a smaller key. Correcting the direct parent is enough, since the
    // right half keeps the old last key that the higher levels show.
    if (!node->parent)
        MakeRootAbove(node, node->Entry(keep - 1, K), node->Rec(keep - 1, K));
    else
        node->parent->Set(node->position, K, node->Entry(keep - 1, K), node->Rec(keep - 1, K));
    InternalInsert(node->parent, node->position + 1, right->Entry(moved - 1, K), right->Rec(moved - 1, K), right);
    // Both halves have room now, so this call takes the short path above and the recursion ends.
    if (position < keep)
        InternalInsert(node, position, key, rec, child);
    else
        InternalInsert(right, position - keep, key, rec, child);
}

// Splits a leaf in two halves and returns the half that (key, rec) belongs in.
BTreeNode* CBTree::SplitLeaf(BTreeNode* leaf, const std::uint8_t* key, std::uint32_t rec)
{
    const int K = m_keyLength;
    std::uint8_t* keys = m_keys.data();
    std::uint32_t* recs = m_recs.data();
    const int n = leaf->Count();
    // Five entries split into 3 and 2. There must be at least two, or the right half would have no
    // last key.
    const int keep = (n + 1) / 2;
    m_tail.version = ~std::uint64_t{0};  // the leaf's last key moves
    std::uint8_t leftLast[kMaxKeyLength];
    std::uint8_t rightLast[kMaxKeyLength];
    std::uint32_t leftRec = 0;
    std::uint32_t rightRec = 0;
    BTreeNode* right = NewLeaf(kLeaf);
    leaf->image[0] = kLeaf;
    if (leaf->encoded) {
        BTreeLeaf::SplitEncoded(*leaf, *right, K, keep, leftLast, leftRec, rightLast, rightRec);
    } else {
        BTreeLeaf::Decode(*leaf, K, keys, recs);
        std::memcpy(leftLast, keys + static_cast<std::size_t>(keep - 1) * K, static_cast<std::size_t>(K));
        std::memcpy(rightLast, keys + static_cast<std::size_t>(n - 1) * K, static_cast<std::size_t>(K));
        leftRec = recs[keep - 1];
        rightRec = recs[n - 1];
        BTreeLeaf::Encode(*right, K, keys + static_cast<std::size_t>(keep) * K, recs + keep, n - keep);
        BTreeLeaf::Encode(*leaf, K, keys, recs, keep);
    }
    LinkAfter(leaf, right);
    if (!leaf->parent)
        MakeRootAbove(leaf, leftLast, leftRec);
    else
        leaf->parent->Set(leaf->position, K, leftLast, leftRec);
    InternalInsert(leaf->parent, leaf->position + 1, rightLast, rightRec, right);
    // A key that falls between the halves goes to the right one, as its first entry.
    return Compare(key, rec, leftLast, leftRec, m_permitRepeat) <= 0 ? leaf : right;
}

void CBTree::LeafInsert(BTreeNode* leaf, int position, const std::uint8_t* key, std::uint32_t rec)
{
    const std::size_t K = static_cast<std::size_t>(m_keyLength);
    std::uint8_t* keys = m_keys.data();
    std::uint32_t* recs = m_recs.data();
    // Keys that come in order (the rows of a unit) go to the end of a leaf:
    // written in place, without decoding and encoding the whole leaf.
    const std::uint8_t* last = m_tail.version == m_version && m_tail.leaf == leaf ? m_tail.key : nullptr;
    // last is the leaf's last key while the tail is current, otherwise null. If Append returns
    // false, the entry goes in by decoding below.
    if (position == leaf->Count() && BTreeLeaf::Append(*leaf, m_keyLength, key, rec, keys, last)) {
        if (leaf->parent)
            SetSeparator(leaf, key, rec);
        return;
    }
    // An entry put in the middle changes what the following key shares with the one before it, so
    // the whole leaf is decoded, shifted and encoded again.
    const int n = BTreeLeaf::Decode(*leaf, m_keyLength, keys, recs);
    std::memmove(keys + (position + 1) * K, keys + position * K, (n - position) * K);
    std::memmove(recs + position + 1, recs + position, (n - position) * sizeof *recs);
    std::memcpy(keys + position * K, key, K);
    recs[position] = rec;
    BTreeLeaf::Encode(*leaf, m_keyLength, keys, recs, n + 1);
    if (position == n && leaf->parent)
        SetSeparator(leaf, key, rec);
}

// Returns false when the key is already there or, with repeats permitted, when the same key and
// record number are. The place comes from the tail, the last look-up or a walk from the root, in
// that order. The key must be in the form Canonical gives.
bool CBTree::Insert(const std::uint8_t* key, std::uint32_t rec)
{
    const bool compareRec = m_permitRepeat != 0;
    if (!m_root) {
        BTreeNode* leaf = NewLeaf(kLeafRoot);
        BTreeLeaf::Encode(*leaf, m_keyLength, key, &rec, 1);
        SetRootPointer(leaf);
        ++m_version;
    } else {
        BTreeNode* node = m_root;
        BTreeLeaf::Hit hit{0, false};
        if (FollowsTail(key)) {
            // After every key, with or without its record number: the end
            // of the rightmost leaf, where the walk below would end too.
            node = m_tail.leaf;
            hit.position = node->Count();
        } else if (!compareRec && RecallLookUp(key)) {
            // The walk of the look-up just made, unchanged since.
            if (m_lookUp.equal)
                return false;
            // A look-up that missed has gone down to a leaf, so leaf and position are set. Only a
            // hit in an internal node leaves leaf null, and that was refused above. With repeats
            // this path is closed, as the place then depends on the record number too.
            node = m_lookUp.leaf;
            hit.position = m_lookUp.position;
        } else {
            while (!node->IsLeaf()) {
                auto* internal = static_cast<BTreeInternal*>(node);
                // An equal entry here already proves a duplicate, since it copies an entry of a
                // leaf below.
                int i = InternalSearch(*internal, key, rec, compareRec);
                if (i < internal->Count() &&
                    Compare(internal->Entry(i, m_keyLength), internal->Rec(i, m_keyLength), key, rec, compareRec) == 0)
                    return false;
                node = internal->child[std::min(i, internal->Count() - 1)];
            }
            hit = BTreeLeaf::Search(*node, m_keyLength, key, rec, compareRec);
            if (hit.equal)
                return false;
        }
        // A leaf with less than K + 4 free bytes is split first. One split
        // can leave both halves that short when their keys were highly
        // compressed, so the half chosen is split again until the entry fits;
        // the entry's place is then found again in the half.
        bool split = false;
        // K + 4 is the most an entry can take, a key sharing nothing with the one before it plus
        // its four-byte word: 14 bytes for a key length of 10.
        while (BTreeLeaf::FreeBytes(*node) < m_keyLength + 4 && node->Count() >= 2) {
            node = SplitLeaf(node, key, rec);
            split = true;
        }
        if (split)
            hit = BTreeLeaf::Search(*node, m_keyLength, key, rec, compareRec);
        LeafInsert(node, hit.position, key, rec);
        ++m_version;
        // The raised version has outdated the tail. It is renewed only when the new entry is the
        // last of the rightmost leaf, so after an insert elsewhere the next one at the end has to
        // walk again.
        if (!node->next && hit.position == node->Count() - 1) {
            m_tail.leaf = node;
            ShortCopy::CopyFew(m_tail.key, key, static_cast<std::size_t>(m_keyLength));
            m_tail.length = m_keyLength;
            m_tail.version = m_version;
        }
    }
    ++m_keyCount;
    return true;
}

// An equal key gives false, because its record number then decides its place. False means only
// that the ordinary walk is needed.
bool CBTree::FollowsTail(const std::uint8_t* key) const
{
    static_assert(sizeof m_tail.key >= kMaxKeyLength);
    if (m_tail.version != m_version || m_tail.length != m_keyLength)
        return false;
    // Swapped words compare like memcmp only when read little-endian; other machines and key
    // lengths use memcmp itself.
    if constexpr (std::endian::native == std::endian::little) {
        if (m_keyLength >= 8 && m_keyLength <= 16)
            return GreaterShort(key, m_tail.key, static_cast<std::size_t>(m_keyLength));
    }
    return std::memcmp(key, m_tail.key, static_cast<std::size_t>(m_keyLength)) > 0;
}

int CBTree::AddKey(std::string_view key, int recNo)
{
    if (!m_setUp || m_deleted)
        return 0;
    // A larger record number would be cut to 24 bits and point at another record.
    if (recNo < 0 || static_cast<std::uint32_t>(recNo) > kMaxRecNo)
        return 0;
    std::uint8_t buffer[kMaxKeyLength];
    return Insert(Canonical(key, buffer), static_cast<std::uint32_t>(recNo)) ? 1 : 0;
}

// Parent and position are read first because the node is gone after FreeNode. If the parent held
// only this child, RemoveEntry calls back here for the parent, and so on up; when the root goes,
// the tree is empty.
void CBTree::RemoveNode(BTreeNode* node)
{
    BTreeInternal* parent = node->parent;
    int position = node->position;
    Unlink(node);
    FreeNode(node);
    if (parent)
        RemoveEntry(parent, position);
    else
        SetRootPointer(nullptr);
}

// Thin nodes are not merged with their neighbours, and a root left with one child stays.
void CBTree::RemoveEntry(BTreeInternal* node, int position)
{
    const int K = m_keyLength;
    const std::size_t entrySize = static_cast<std::size_t>(K) + 8;
    const int n = node->Count();
    if (n == 1) {
        RemoveNode(node);
        return;
    }
    // With 4 entries and position 1, two entries move down and slot 3 is cleared.
    std::memmove(node->Entry(position, K), node->Entry(position + 1, K), (n - position - 1) * entrySize);
    std::memmove(node->child + position, node->child + position + 1, (n - position - 1) * sizeof(BTreeNode*));
    std::memset(node->Entry(n - 1, K), 0, entrySize);
    node->SetCount(n - 1);
    Renumber(node, position);
    if (position == n - 1 && node->parent)
        SetSeparator(node, node->Entry(n - 2, K), node->Rec(n - 2, K));
}

// Removes the first entry with this key, which among repeats has the lowest record number, and
// hands that number out unless rec is null.
bool CBTree::RemoveFirst(const std::uint8_t* key, std::uint32_t* rec)
{
    BTreeNode* leaf = DescendToLeaf(key, 0, false);
    if (!leaf)
        return false;
    BTreeLeaf::Hit hit = BTreeLeaf::Search(*leaf, m_keyLength, key, 0, false);
    if (!hit.equal)
        return false;
    const std::size_t K = static_cast<std::size_t>(m_keyLength);
    std::uint8_t* keys = m_keys.data();
    std::uint32_t* recs = m_recs.data();
    const int n = BTreeLeaf::Decode(*leaf, m_keyLength, keys, recs);
    const int at = hit.position;
    if (rec)
        *rec = recs[at];
    // An emptied leaf is removed, since its entry in the parent would have no last key to show.
    if (n == 1) {
        RemoveNode(leaf);
    } else {
        std::memmove(keys + at * K, keys + (at + 1) * K, (n - at - 1) * K);
        std::memmove(recs + at, recs + at + 1, (n - at - 1) * sizeof *recs);
        BTreeLeaf::Encode(*leaf, m_keyLength, keys, recs, n - 1);
        if (at == n - 1 && leaf->parent)
            SetSeparator(leaf, keys + (n - 2) * K, recs[n - 2]);
    }
    --m_keyCount;
    ++m_version;
    return true;
}

int CBTree::DeleteKey(std::string_view key)
{
    if (!m_setUp || m_deleted || !m_root)
        return 0;
    std::uint8_t buffer[kMaxKeyLength];
    return RemoveFirst(Canonical(key, buffer), nullptr) ? 1 : 0;
}

// Gives the first entry with oldKey the new key by a removal and an insert, as the new key may
// belong in another leaf. The tests come before the removal, so a missing old key or, without
// repeats, an existing new key changes nothing. Two keys with the same stored form count as
// success.
int CBTree::ModifyKey(std::string_view oldKey, std::string_view newKey)
{
    if (!m_setUp || m_deleted || !m_root)
        return 0;
    std::uint8_t oldBuffer[kMaxKeyLength];
    std::uint8_t newBuffer[kMaxKeyLength];
    const std::uint8_t* from = Canonical(oldKey, oldBuffer);
    const std::uint8_t* to = Canonical(newKey, newBuffer);
    BTreeNode* leaf = DescendToLeaf(from, 0, false);
    if (!BTreeLeaf::Search(*leaf, m_keyLength, from, 0, false).equal)
        return 0;
    if (std::memcmp(from, to, static_cast<std::size_t>(m_keyLength)) == 0)
        return 1;
    if (!m_permitRepeat && BTreeLeaf::Search(*DescendToLeaf(to, 0, false), m_keyLength, to, 0, false).equal)
        return 0;
    std::uint32_t rec = 0;
    RemoveFirst(from, &rec);
    if (Insert(to, rec))
        return 1;
    // Only a duplicate (key, record) pair can refuse the new key: put the
    // old entry back rather than lose it.
    Insert(from, rec);
    return 0;
}

// recNo is set only on success. A walk is remembered even when it misses, so that without repeats
// an AddKey of the same key right after can skip its own.
int CBTree::LookUp(std::string_view key, int& recNo)
{
    if (!m_setUp || m_deleted || !m_root)
        return 0;
    std::uint8_t buffer[kMaxKeyLength];
    const std::uint8_t* k = Canonical(key, buffer);
    const std::size_t K = static_cast<std::size_t>(m_keyLength);
    // After every key (a record appended after all others): not there, and
    // an insert of it finds its place from the tail as well.
    if (FollowsTail(k))
        return 0;
    if (!RecallLookUp(k)) {
        // Stale while it is being filled; the current version is entered last, so a half-filled
        // record is not recalled.
        m_lookUp.version = ~std::uint64_t{0};
        m_lookUp.key.assign(k, k + K);
        m_lookUp.leaf = nullptr;
        m_lookUp.equal = false;
        BTreeNode* node = m_root;
        while (!node->IsLeaf()) {
            auto* internal = static_cast<BTreeInternal*>(node);
            int i = InternalSearch(*internal, k, 0, false);
            if (i < internal->Count() && std::memcmp(internal->Entry(i, m_keyLength), k, K) == 0) {
                m_lookUp.equal = true;
                m_lookUp.rec = internal->Rec(i, m_keyLength);
                break;
            }
            node = internal->child[std::min(i, internal->Count() - 1)];
        }
        if (!m_lookUp.equal) {
            BTreeLeaf::Hit hit = BTreeLeaf::Search(*node, m_keyLength, k, 0, false);
            m_lookUp.leaf = node;
            m_lookUp.position = hit.position;
            m_lookUp.equal = hit.equal;
            if (hit.equal)
                m_lookUp.rec = Get32(node->image + kLeafEntries + 4 * hit.position) & kMaxRecNo;
        }
        m_lookUp.version = m_version;
    }
    if (!m_lookUp.equal)
        return 0;
    recNo = static_cast<int>(m_lookUp.rec);
    return 1;
}

bool CBTree::RecallLookUp(const std::uint8_t* key) const
{
    return m_lookUp.version == m_version && m_lookUp.key.size() == static_cast<std::size_t>(m_keyLength) &&
           std::memcmp(m_lookUp.key.data(), key, m_lookUp.key.size()) == 0;
}

// Only the first prefixLength bytes count, so a length of zero matches every entry.
bool CBTree::Matches(const Iteration& it) const
{
    return std::memcmp(it.key.data(), it.prefix.data(), it.prefixLength) == 0;
}

// Puts the scan on entry index of leaf (the next leaf's first entry when index
// is past the end) and tells whether that entry begins with the prefix.
bool CBTree::Land(Iteration& it, BTreeNode* leaf, int index) const
{
    while (leaf && index >= leaf->Count()) {
        leaf = leaf->next;
        index = 0;
    }
    it.found = false;
    if (!leaf)
        return false;
    // An entry leaves out the bytes it shares with the key before it, so the key is rebuilt from
    // the leaf's first entry up to index.
    BTreeLeaf::Cursor cursor(*leaf, m_keyLength, it.key.data());
    while (cursor.Index() < index)
        cursor.Next();
    it.rec = cursor.Rec();
    it.at = {leaf, index, cursor.Top()};
    it.version = m_version;
    it.found = Matches(it);
    return it.found;
}

// Lands on the first entry not less than the zero-padded prefix. Zero is the lowest byte, so if
// any key begins with the prefix, this one does.
bool CBTree::StartScan(Iteration& it, std::string_view prefix) const
{
    it.found = false;
    if (!m_setUp || m_deleted || !m_root)
        return false;
    if (prefix.empty())
        prefix = std::string_view("", 0);  // memchr and memcpy want a pointer also for no bytes
    if (const void* zero = std::memchr(prefix.data(), 0, prefix.size()))
        prefix = prefix.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - prefix.data()));
    if (prefix.size() > static_cast<std::size_t>(m_keyLength))
        return false;
    it.prefixLength = prefix.size();
    it.prefix.assign(static_cast<std::size_t>(m_keyLength), 0);
    std::memcpy(it.prefix.data(), prefix.data(), prefix.size());
    it.key.assign(static_cast<std::size_t>(m_keyLength), 0);
    BTreeNode* leaf = DescendToLeaf(it.prefix.data(), 0, false);
    return Land(it, leaf, BTreeLeaf::Search(*leaf, m_keyLength, it.prefix.data(), 0, false).position);
}

// Matching keys lie side by side, so the first mismatch ends the scan, and found stays false until
// StartScan runs again.
bool CBTree::Step(Iteration& it) const
{
    if (!it.found)
        return false;
    if (it.version != m_version) {
        // The tree changed under the scan: find the first entry after the
        // last one returned.
        BTreeNode* leaf = DescendToLeaf(it.key.data(), it.rec, true);
        BTreeLeaf::Hit hit = BTreeLeaf::Search(*leaf, m_keyLength, it.key.data(), it.rec, true);
        // If the last entry returned is still there, the scan goes one past it; if it was removed,
        // its position already holds the next one.
        return Land(it, leaf, hit.equal ? hit.position + 1 : hit.position);
    }
    BTreeNode* leaf = it.at.leaf;
    int next = it.at.index + 1;
    if (next >= leaf->Count())
        return Land(it, leaf->next, 0);
    // The high byte counts the bytes shared with the key before, and the low 24 bits are the
    // record number. With a key length of 10, the word 0x03000007 keeps 3 bytes, lowers top by 7,
    // copies 7 bytes in behind them and gives record 7.
    std::uint32_t word = Get32(leaf->image + kLeafEntries + 4 * next);
    int prefix = static_cast<int>(word >> 24);
    it.at.top -= m_keyLength - prefix;
    std::memcpy(it.key.data() + prefix, leaf->image + it.at.top, static_cast<std::size_t>(m_keyLength - prefix));
    it.rec = word & kMaxRecNo;
    it.at.index = next;
    it.found = Matches(it);
    return it.found;
}

namespace {

std::string KeyText(const std::vector<std::uint8_t>& key)
{
    const char* text = reinterpret_cast<const char*>(key.data());
    const void* zero = std::memchr(text, 0, key.size());
    return std::string(text, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : key.size());
}

}  // namespace

// FindFirst and FindNext share m_iteration, so a tree has one such scan at a time, and a new
// FindFirst replaces it.
int CBTree::FindFirst(std::string_view prefix, std::string& key, int& recNo)
{
    if (!StartScan(m_iteration, prefix))
        return 0;
    key = KeyText(m_iteration.key);
    recNo = static_cast<int>(m_iteration.rec);
    return 1;
}

int CBTree::FindNext(std::string& key, int& recNo)
{
    // The tree may have been emptied since FindFirst. Step needs a leaf to find its place again,
    // so the scan ends here.
    if (!m_setUp || m_deleted || !m_root || !Step(m_iteration))
        return 0;
    key = KeyText(m_iteration.key);
    recNo = static_cast<int>(m_iteration.rec);
    return 1;
}

// Stops early when visit returns false. The scan is its own, so a FindFirst in progress goes on
// undisturbed. The text given to visit points into the scan's key buffer, which the next step
// overwrites, so it must be copied to be kept.
void CBTree::ForEachEntry(const std::function<bool(std::string_view key, int recNo)>& visit) const
{
    Iteration it;
    for (bool found = StartScan(it, std::string_view()); found; found = Step(it)) {
        const char* text = reinterpret_cast<const char*>(it.key.data());
        const void* zero = std::memchr(text, 0, it.key.size());
        const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : it.key.size();
        if (!visit(std::string_view(text, length), static_cast<int>(it.rec)))
            return;
    }
}

// Walks through all matching entries, so the cost grows with their number. An empty prefix gives
// 0, not the total.
int CBTree::GetKeyCount(std::string_view prefix)
{
    if (prefix.empty() || prefix[0] == '\0')
        return 0;
    Iteration it;
    int count = 0;
    for (bool found = StartScan(it, prefix); found; found = Step(it))
        ++count;
    return count;
}

DBF_CORE_END
