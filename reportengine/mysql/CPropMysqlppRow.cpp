#include "reportengine/mysql/CPropMysqlppRow.h"

#include <algorithm>
#include <climits>
#include <exception>

#include <mysql++/datetime.h>
#include <mysql++/mystring.h>
#include <mysql++/result.h>
#include <mysql++/row.h>

#include "reportengine/mysql/MysqlColumnValue.h"
#include "reportengine/mysql/MysqlStoredResult.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"

namespace {

// An integer as a script integer when it fits 32 bits, else as a floating
// number of the same value.
void MysqlSetInteger(ScriptSlot& vp, long double value)
{
    if (value >= INT_MIN && value <= INT_MAX)
        vp.SetInt(static_cast<int>(value));
    else
        vp.SetNumber(static_cast<double>(value));
}

// The entries of the column cache looked at from a key's slot.
constexpr std::size_t kMysqlColumnProbes = 4;

// Only ASCII names are compared character by character.
bool MysqlAsciiName(const std::string& name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

CPropMysqlppRow::CPropMysqlppRow(MysqlppReportDatasource* source) : m_pSource(source)
{
    const std::size_t columns = source ? source->GetColumnCount() : 0;
    if (source)
        m_columns = MysqlColumnsByName(*source);
    m_kinds.assign(columns, MysqlValueKind::Unknown);
    m_dates.Resize(columns);
    // Room for every column four times over, so that neighbours seldom
    // collide; a very wide result keeps the columns it reads most lately.
    std::size_t slots = 16;
    while (slots < 4 * columns && slots < 4096)
        slots *= 2;
    m_columnCache.resize(slots);
}

CPropMysqlppRow::~CPropMysqlppRow() = default;

std::size_t CPropMysqlppRow::FindColumn(const ScriptId& id)
{
    const std::uintptr_t key = id.GetAtomKey();
    const std::size_t mask = m_columnCache.size() - 1;
    const std::size_t home = ScriptId::AtomKeySlot(key, m_columnCache.size());
    if (key) {
        for (std::size_t probe = 0; probe < kMysqlColumnProbes; ++probe) {
            const ColumnCacheEntry& entry = m_columnCache[(home + probe) & mask];
            if (entry.key == key && entry.name && id.NameEquals(*entry.name))
                return entry.index;
        }
    }
    auto found = m_columns.find(id.GetName());
    if (found == m_columns.end())
        return kNoColumn;
    const std::string& name = found->first;
    if (key && MysqlAsciiName(name)) {
        // The first free entry after the home one, or the home one itself;
        // an entry of the same key (its name changed) is replaced in place.
        std::size_t slot = home;
        for (std::size_t probe = 0; probe < kMysqlColumnProbes; ++probe) {
            const ColumnCacheEntry& entry = m_columnCache[(home + probe) & mask];
            if (!entry.name || entry.key == key) {
                slot = (home + probe) & mask;
                break;
            }
        }
        m_columnCache[slot] = {key, &name, found->second};
    }
    return found->second;
}

int CPropMysqlppRow::getProperty(JSContext* cx, JSObject*, const ScriptId& id, ScriptSlot vp)
{
    if (!m_pSource)
        return 1;
    const std::size_t index = FindColumn(id);
    return index == kNoColumn ? 1 : ReadColumn(cx, index, vp);
}

int CPropMysqlppRow::ReadColumn(JSContext* cx, std::size_t index, ScriptSlot vp)
{
    std::string_view bytes;
    bool null = false;
    // Before the first row, or a value the library cannot convert: no value.
    if (!m_pSource || index >= m_kinds.size())
        return 1;
    m_pSource->NoteColumnRead(index);
    const MysqlStoredResult* stored = m_pSource->GetCurrentStoredRows();
    if (!(stored ? stored->GetValue(index, bytes, null) : m_pSource->GetValue(index, bytes, null)))
        return 1;
    try {
        // Every value of a column has the column's type: it is classified on
        // the column's first read.
        MysqlValueKind& known = m_kinds[index];
        if (known == MysqlValueKind::Unknown)
            known = MysqlKindOf(m_pSource->GetColumnType(index));
        const MysqlValueKind kind = known;
        // Numbers straight from the value's bytes; conv, with its string
        // stream, only for the texts it alone decides.
        auto value = [&] { return mysqlpp::String(bytes.data(), bytes.size(), m_pSource->GetColumnType(index), null); };
        if (MysqlIsNumberKind(kind)) {
            long double number = 0;
            if (!MysqlReadNumber(kind, bytes, null, number)) {
                if (kind == MysqlValueKind::Floating)
                    number = value().conv(0.0);
                else if (kind == MysqlValueKind::Signed)
                    number = static_cast<long double>(value().conv(0LL));
                else
                    number = static_cast<long double>(value().conv(0ULL));
            }
            if (kind == MysqlValueKind::Floating)
                vp.SetNumber(static_cast<double>(number));
            else
                MysqlSetInteger(vp, number);
            return 1;
        }
        return ReadOtherColumn(cx, index, kind, bytes, null, vp);
    } catch (const std::exception&) {
        return 1;
    }
}

// Dates, times and texts: what is not a number.
int CPropMysqlppRow::ReadOtherColumn(JSContext* cx, std::size_t index, MysqlValueKind kind, std::string_view bytes,
                                     bool null, ScriptSlot vp)
{
    switch (kind) {
    case MysqlValueKind::Date:
    case MysqlValueKind::Time:
    case MysqlValueKind::DateTime: {
        int year = 1900, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0;
        if (!null) {
            const std::string text(bytes);
            if (kind == MysqlValueKind::Time) {
                const mysqlpp::Time time(text.c_str());
                hours = time.hour();
                minutes = time.minute();
                seconds = time.second();
            } else if (kind == MysqlValueKind::Date) {
                const mysqlpp::Date date(text.c_str());
                year = date.year();
                month = date.month();
                day = date.day();
            } else {
                const mysqlpp::DateTime moment(text.c_str());
                year = moment.year();
                month = moment.month();
                day = moment.day();
                hours = moment.hour();
                minutes = moment.minute();
                seconds = moment.second();
            }
        }
        return m_dates.SetDate(cx, index, year, month, day, hours, minutes, seconds, vp) ? 1 : 0;
    }
    default:
        if (!vp.SetString(null ? std::string_view() : bytes))
            return 0;
        return 1;
    }
}
