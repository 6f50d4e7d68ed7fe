/*
 * Maps text keys to integers in chained buckets, optionally ignoring the case of ASCII letters.
 * Each key is converted to GBK and folded once; bucket choice and comparison use that folded form,
 * while the original spelling is kept for the iteration to return. Adding, searching and deleting
 * all go through the same folding. FindFirst and FindNext share one cursor inside the table, so
 * only one iteration can run at a time.
 */
#include "report/ui/HashTable.h"

#include <cstdint>

#include "platform/text/Text.h"

namespace {

// Lower-cases the ASCII letters of GBK bytes, leaving both bytes of a
// double-byte character alone.
std::string HashTableGbkLower(std::string gbk)
{
    // The second byte of a GBK character can have the same value as a capital letter, so the byte
    // after a lead byte is skipped; changing it would turn the character into another one.
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (Text::IsGbkLeadByte(c))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            gbk[i] = static_cast<char>(c - 'A' + 'a');
    }
    return gbk;
}

}  // namespace

// Any count up to 30, zero and negatives included, becomes 31, so the modulo in BucketOf never
// divides by zero.
CHashTable::CHashTable(int nBuckets, int caseSensitive)
    : m_nBuckets(nBuckets <= 30 ? 31 : nBuckets), m_buckets(static_cast<std::size_t>(m_nBuckets)),
      m_bCaseSensitive(caseSensitive)
{
}

CHashTable::~CHashTable()
{
    Destroy();
}

std::string CHashTable::Fold(const char* key) const
{
    std::string gbk = Text::Utf8ToGbk(key);
    return m_bCaseSensitive ? gbk : HashTableGbkLower(std::move(gbk));
}

// Example with 31 buckets and the folded key "ab" (bytes 97 and 98): 97 * 31 + 98 = 3105, and 3105
// % 31 = 5. The unsigned type lets long keys wrap around in a defined way. An empty key has no
// bucket and gives -1.
int CHashTable::BucketOf(const std::string& folded) const
{
    if (folded.empty())
        return -1;
    std::uint32_t h = 0;
    for (unsigned char b : folded)
        h = h * static_cast<std::uint32_t>(m_nBuckets) + b;
    return static_cast<int>(h % static_cast<std::uint32_t>(m_nBuckets));
}

int CHashTable::Hash(const char* key) const
{
    if (!key || !*key)
        return -1;
    return BucketOf(Fold(key));
}

CHashTable::Entry* CHashTable::Find(const std::string& folded) const
{
    const int bucket = BucketOf(folded);
    if (bucket < 0)
        return nullptr;
    for (Entry* entry = m_buckets[static_cast<std::size_t>(bucket)].get(); entry; entry = entry->next.get())
        if (entry->folded == folded)
            return entry;
    return nullptr;
}

// Existing keys are not looked for: a second Add of the same key makes a second entry at the head
// of the chain. Search then finds the newer value, and Delete removes that one and brings the
// older back. Null and empty keys are ignored.
void CHashTable::Add(const char* key, int value)
{
    if (!key || !*key)
        return;
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->folded = Fold(key);
    entry->value = value;
    std::unique_ptr<Entry>& head = m_buckets[static_cast<std::size_t>(BucketOf(entry->folded))];
    entry->next = std::move(head);
    head = std::move(entry);
    ++m_nCount;
}

int CHashTable::Search(const char* key, int* value) const
{
    if (!key || !*key)
        return 0;
    const Entry* entry = Find(Fold(key));
    if (!entry)
        return 0;
    if (value)
        *value = entry->value;
    return 1;
}

// Walks along the owning pointers rather than the entries, so unlinking the head of a chain and
// one in the middle is the same assignment. When nothing matches, value is left untouched.
int CHashTable::Delete(const char* key, int& value)
{
    if (!key || !*key)
        return 0;
    const std::string folded = Fold(key);
    std::unique_ptr<Entry>* link = &m_buckets[static_cast<std::size_t>(BucketOf(folded))];
    while (*link && (*link)->folded != folded)
        link = &(*link)->next;
    if (!*link)
        return 0;
    value = (*link)->value;
    if (m_pIterEntry == link->get()) {
        // An iteration that stands on the deleted entry ends here.
        m_pIterEntry = nullptr;
        m_nIterBucket = -1;
    }
    // The entry is held here while its successor takes its place; it is freed on return, after the
    // chain is whole again.
    std::unique_ptr<Entry> removed = std::move(*link);
    *link = std::move(removed->next);
    --m_nCount;
    return 1;
}

// Starts over at the first filled bucket. Entries come by bucket and, within one, newest first,
// not in the order they were added.
int CHashTable::FindFirst(std::string& key, int& value)
{
    m_pIterEntry = nullptr;
    for (m_nIterBucket = 0; m_nIterBucket < m_nBuckets; ++m_nIterBucket) {
        if (Entry* head = m_buckets[static_cast<std::size_t>(m_nIterBucket)].get()) {
            m_pIterEntry = head;
            key = head->key;
            value = head->value;
            return 1;
        }
    }
    m_nIterBucket = -1;
    return 0;
}

int CHashTable::FindNext(std::string& key, int& value)
{
    if (!m_pIterEntry || m_nIterBucket < 0)
        return 0;
    // First the rest of the current chain, then the heads of later buckets. An entry added during
    // the iteration goes to the head of its chain, so it is met only if its bucket is still ahead.
    Entry* next = m_pIterEntry->next.get();
    while (!next && ++m_nIterBucket < m_nBuckets)
        next = m_buckets[static_cast<std::size_t>(m_nIterBucket)].get();
    m_pIterEntry = next;
    if (!next) {
        m_nIterBucket = -1;
        return 0;
    }
    key = next->key;
    value = next->value;
    return 1;
}

void CHashTable::Destroy()
{
    for (std::unique_ptr<Entry>& head : m_buckets) {
        // Unlinked one by one: a long chain must not recurse in destructors.
        while (head)
            head = std::move(head->next);
    }
    m_nCount = 0;
    m_pIterEntry = nullptr;
    m_nIterBucket = -1;
}

void CHashTable::Copy(const CHashTable& other)
{
    // Copying a table onto itself would otherwise empty it in Destroy before anything was read.
    if (&other == this)
        return;
    Destroy();
    for (std::size_t b = 0; b < other.m_buckets.size(); ++b)
        for (const Entry* entry = other.m_buckets[b].get(); entry; entry = entry->next.get())
            Add(entry->key.c_str(), entry->value);
}

