#pragma once

// A small hash table from text keys to integers: separate chaining, a bucket
// count fixed at construction, and keys that may repeat (the newest entry of
// a key is the one found). Keys are UTF-8 texts; they are hashed and compared
// in their GBK form, so buckets are those the old client computed. A table
// that ignores case folds only ASCII letters (never the second byte of a
// double-byte character).
//
// A table is copied only through Copy, never by value.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class REPORT_API CHashTable {
public:
    // A bucket count of 30 or less becomes 31. caseSensitive 0: keys that
    // differ only in the case of ASCII letters are one key.
    explicit CHashTable(int nBuckets = 31, int caseSensitive = 0);
    virtual ~CHashTable();

    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;

    // Adds an entry at the head of its bucket, beside any entry of the same
    // key; a null or empty key is ignored.
    void Add(const char* key, int value);
    // 1 and (when value is not null) the value of the newest entry of key.
    int Search(const char* key, int* value) const;
    // Removes the newest entry of key; 1 and its value, or 0.
    int Delete(const char* key, int& value);
    // Iteration: buckets in ascending order, each newest first. FindNext
    // after an iteration that ended (or before any) gives 0.
    int FindFirst(std::string& key, int& value);
    int FindNext(std::string& key, int& value);
    int GetItemCount() const { return m_nCount; }
    // Removes every entry; the buckets stay.
    void Destroy();
    // Destroy, then Add of every entry of other in its iteration order; this
    // table keeps its own bucket count and case rule.
    void Copy(const CHashTable& other);

    int GetBucketCount() const { return m_nBuckets; }

protected:
    // The bucket of key; -1 for a null or empty key.
    int Hash(const char* key) const;

private:
    struct Entry {
        std::string key;     // as given (UTF-8)
        std::string folded;  // GBK form, ASCII letters lower-cased unless case-sensitive
        std::unique_ptr<Entry> next;
        int value = 0;
    };

    std::string Fold(const char* key) const;
    int BucketOf(const std::string& folded) const;
    Entry* Find(const std::string& folded) const;

    int m_nBuckets;
    std::vector<std::unique_ptr<Entry>> m_buckets;
    int m_bCaseSensitive;
    int m_nCount = 0;
    int m_nIterBucket = -1;
    Entry* m_pIterEntry = nullptr;
};
