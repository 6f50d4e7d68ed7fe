#include "report/database/UnitRecordFinder.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace UnitRecordFinder {

namespace {

bool FinderIsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// FindAll over either list of keys.
template <typename Keys>
std::vector<long> FinderFindAll(MnDatabase& file, const Keys& keys)
{
    constexpr long kUnknown = -1;
    std::vector<long> records(keys.size(), kUnknown);
    const auto length = static_cast<std::size_t>(std::max(file.GetKeyLen(), 0));
    // The keys the walk tells of, by their bytes, with their places; a key
    // reads up to a zero byte, as FindRec reads it.
    std::vector<std::pair<std::string_view, std::size_t>> wanted;
    wanted.reserve(keys.size());
    std::size_t place = 0;
    for (const std::string& key : keys) {
        const std::string_view text(key.c_str());
        if (!text.empty() && text.size() <= length && FinderIsAscii(text))
            wanted.emplace_back(text, place);
        ++place;
    }
    const auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (!std::is_sorted(wanted.begin(), wanted.end(), byKey))
        std::stable_sort(wanted.begin(), wanted.end(), byKey);

    // A walk that reaches its end has told of every key: one it passed
    // without meeting is not in the index. It stops early at a key of record
    // 0 (FindRecNext's end) and at keys out of byte order, which leave the
    // keys not yet met to FindRec. The keys come as the index holds them:
    // an ASCII key (the only ones wanted) is its own UTF-8, and one of other
    // bytes is no ASCII in either form.
    std::size_t next = 0;
    std::size_t visited = 0;
    bool ordered = true;
    // Whether the walk ended where FindRecNext gives 0: past the last key or
    // at a key of record 0.
    bool atZero = true;
    std::string last;
    if (!wanted.empty()) {
        (void)file.ForEachIndexKey([&](std::string_view key, int record) {
            if (record <= 0)
                return false;
            if (next >= wanted.size()) {
                atZero = false;
                return false;
            }
            ++visited;
            if (!FinderIsAscii(key))
                return true;
            if (visited > 1 && !last.empty() && key <= std::string_view(last)) {
                ordered = false;
                return false;
            }
            // One comparison a wanted key: before the walk's key it is
            // missing, equal it has the key's record.
            for (; next < wanted.size(); ++next) {
                const int order = wanted[next].first.compare(key);
                if (order > 0)
                    break;
                records[wanted[next].second] = order < 0 ? 0 : record;
            }
            last.assign(key);
            return true;
        });
    }
    const bool whole =
        ordered && atZero && visited == static_cast<std::size_t>(std::max(file.GetUnitCount(), 0));
    if (whole)
        for (; next < wanted.size(); ++next)
            records[wanted[next].second] = 0;

    place = 0;
    for (const std::string& key : keys) {
        if (records[place] == kUnknown)
            records[place] = file.FindRec(key.c_str());
        ++place;
    }
    return records;
}

}  // namespace

bool WorthAWalk(MnDatabase& file, std::size_t keys)
{
    // A walk steps over every key of the index; a search costs some ten
    // steps and more. Short lists keep their searches.
    constexpr std::size_t kFewest = 64;
    const auto indexed = static_cast<std::size_t>(std::max(file.GetUnitCount(), 0));
    return keys >= kFewest && keys * 4 >= indexed;
}

std::vector<long> FindAll(MnDatabase& file, const std::list<std::string>& keys)
{
    return FinderFindAll(file, keys);
}

std::vector<long> FindAll(MnDatabase& file, const std::vector<std::string>& keys)
{
    return FinderFindAll(file, keys);
}

}  // namespace UnitRecordFinder
