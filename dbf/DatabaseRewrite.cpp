// MnDatabase: telling, before anything is built, that a rewrite of a record
// would leave it as it is.

#include "dbf/Database.h"

#include <algorithm>
#include <cstring>

#include "dbf/FieldCodec.h"
#include "dbf/SplitTable.h"

DBF_NAMESPACE_BEGIN

#ifdef DBF_CLIENT_LINE
namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The date and unit fields (0 and 1), which every write fills from the texts
// the move to the record read from them.
constexpr int kFilled = 2;

}  // namespace
#endif

void MnDatabase::KeepRewritePattern(const std::string& key, const std::vector<int>& fields,
                                    RewritePattern& pattern) const
{
    pattern.record = m_record;
    pattern.key = key;
    pattern.fields = fields;
#ifndef DBF_CLIENT_LINE
    // The asset line's keys are filled to their full form: not told here.
    pattern.usable = false;
#else
    const std::size_t size = m_record.size();
    const DBASE_FIELD* infos = m_fields.GetData();
    const int count = m_fields.GetSize();
    auto inRecord = [&](int field) {
        return field >= 0 && field < count && std::size_t{infos[field].displacement} + infos[field].length <= size;
    };
    auto isKey = [&](int field) {
        return std::find(m_keyFields.begin(), m_keyFields.end(), static_cast<std::uint32_t>(field)) !=
               m_keyFields.end();
    };
    bool usable = m_bOpen && IsAscii(key) && count >= kFilled;
    for (int field = 0; field < count && usable; ++field)
        usable = infos[field].type != 'M' && (field >= kFilled || inRecord(field));
    for (std::uint32_t field : m_keyFields)
        usable = usable && inRecord(static_cast<int>(field));
    for (int field : fields)
        usable = usable && inRecord(field) && infos[field].type == 'B' && field >= kFilled && !isKey(field);
    pattern.usable = usable;
#endif
}

#ifndef DBF_CLIENT_LINE

bool MnDatabase::RewriteLeavesAsIs(long, const std::string&, const double*, const RewritePattern&,
                                   std::vector<unsigned char>&)
{
    return false;
}

#else

bool MnDatabase::RewriteLeavesAsIs(long record, const std::string& key, const double* values,
                                   const RewritePattern& pattern, std::vector<unsigned char>& scratch)
{
    const std::size_t size = m_record.size();
    if (!m_bOpen || !pattern.usable || pattern.record.size() != size || key.size() != pattern.key.size() ||
        !IsAscii(key))
        return false;
    scratch.resize(2 * size);
    unsigned char* stored = scratch.data();
    unsigned char* rewritten = stored + size;
    if (!m_store->ReadRecord(record, stored, nullptr, 0))
        return false;
    // The rewrite of the pattern's record made it what it is: ClearData's
    // bytes, the parts of the pattern's key, its values and the filled
    // fields. The same rewrite of this record differs in the key's parts
    // and the values, in the order the rewrite writes them; its filled
    // fields are the pattern's when this record holds the pattern's bytes
    // there, which the comparison asks too.
    const DBASE_FIELD* infos = m_fields.GetData();
    std::memcpy(rewritten, pattern.record.data(), size);
    std::size_t at = 0;
    for (std::uint32_t index : m_keyFields) {
        const DBASE_FIELD& info = infos[index];
        const std::string_view part =
            at < key.size() ? std::string_view(key).substr(at, info.length) : std::string_view();
        at += info.length;
        if (index >= kFilled)
            WriteKeyPartAt(rewritten, info, part);
    }
    for (std::size_t i = 0; i < pattern.fields.size(); ++i) {
        const DBASE_FIELD& info = infos[pattern.fields[i]];
        FieldCodec::WriteDouble(rewritten + info.displacement, info.length, values[i]);
    }
    for (int field = 0; field < kFilled; ++field) {
        const DBASE_FIELD& info = infos[field];
        std::memcpy(rewritten + info.displacement, pattern.record.data() + info.displacement, info.length);
    }
    return std::memcmp(stored, rewritten, size) == 0;
}

#endif

DBF_NAMESPACE_END
