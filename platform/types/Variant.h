#pragma once

// The value that DBF fields and table models exchange: empty, null, a truth
// value, an integer, a double, a text or a date (an OLE date: days since
// 1899-12-30, the time as the fraction).

#include <cstdint>
#include <string>
#include <variant>

#include "platform/Export.h"

class PLATFORM_API Variant {
public:
    enum class Type { Empty, Null, Bool, Int, Double, String, Date };

    Variant() = default;
    Variant(bool v) : m_type(Type::Bool), m_value(v) {}
    Variant(int v) : m_type(Type::Int), m_value(static_cast<std::int64_t>(v)) {}
    Variant(long v) : m_type(Type::Int), m_value(static_cast<std::int64_t>(v)) {}
    Variant(long long v) : m_type(Type::Int), m_value(static_cast<std::int64_t>(v)) {}
    Variant(double v) : m_type(Type::Double), m_value(v) {}
    Variant(std::string v) : m_type(Type::String), m_value(std::move(v)) {}
    Variant(const char* v) : m_type(Type::String), m_value(std::string(v ? v : "")) {}

    static Variant MakeNull();
    static Variant MakeDate(double oleDate);

    Type GetType() const { return m_type; }
    bool IsEmpty() const { return m_type == Type::Empty; }
    bool IsNull() const { return m_type == Type::Null; }
    bool IsNumber() const { return m_type == Type::Int || m_type == Type::Double; }

    // Conversions in the manner of the original variant: numbers from text
    // by strtod, text from numbers with "%g"-like shortest form, truth from
    // any non-zero number or the text "true".
    bool ToBool() const;
    std::int64_t ToInt() const;
    double ToDouble() const;
    std::string ToString() const;

    // Direct access; valid only for the matching type.
    const std::string& GetString() const { return std::get<std::string>(m_value); }
    double GetDate() const { return std::get<double>(m_value); }

    bool operator==(const Variant& other) const { return m_type == other.m_type && m_value == other.m_value; }

private:
    Type m_type = Type::Empty;
    std::variant<std::monostate, bool, std::int64_t, double, std::string> m_value;
};
