/*
 * Keeps a type tag beside separate scalar and text fields, and converts by switching on the tag.
 * Each setter changes the tag and its own field; the scalar setters also clear the text, but other
 * scalars keep their old values. After SetInt(5) and SetNull(), GetInt() still returns 5, so
 * callers must test the type first.
 */
#include "script/ScriptValue.h"

#include <cmath>

#include "script/internal/JsApi.h"

double CScriptValue::GetNumber() const
{
    if (m_type == Type::Int)
        return m_int;
    if (m_type == Type::Double)
        return m_double;
    return 0;
}

std::string CScriptValue::ToString() const
{
    switch (m_type) {
    case Type::Undefined:
        return "undefined";
    case Type::Null:
        return "null";
    case Type::Bool:
        return m_bool ? "true" : "false";
    case Type::Int:
        return std::to_string(m_int);
    case Type::Double: {
        // The buffer has the engine's stated maximum length for a number's text, and the result
        // follows script notation, so 0.5 gives "0.5".
        char text[JS::MaximumNumberToStringLength];
        JS::NumberToString(m_double, text);
        return text;
    }
    // An object's text was supplied when the value was set, so no script conversion runs here.
    case Type::String:
    case Type::Object:
        return m_text;
    }
    return {};
}

Variant CScriptValue::ToVariant() const
{
    switch (m_type) {
    case Type::Undefined:
        return {};
    // Null stays distinct from undefined, which becomes a default-constructed variant.
    case Type::Null:
        return Variant::MakeNull();
    case Type::Bool:
        return Variant(m_bool);
    case Type::Int:
        return Variant(m_int);
    case Type::Double:
        return Variant(m_double);
    case Type::String:
    case Type::Object:
        return Variant(m_text);
    }
    return {};
}

void CScriptValue::SetUndefined()
{
    m_type = Type::Undefined;
    m_text.clear();
}

void CScriptValue::SetNull()
{
    m_type = Type::Null;
    m_text.clear();
}

void CScriptValue::SetBool(bool value)
{
    m_type = Type::Bool;
    m_bool = value;
    m_text.clear();
}

void CScriptValue::SetInt(int value)
{
    m_type = Type::Int;
    m_int = value;
    m_text.clear();
}

void CScriptValue::SetDouble(double value)
{
    m_type = Type::Double;
    m_double = value;
    m_text.clear();
}

void CScriptValue::SetString(std::string text)
{
    m_type = Type::String;
    m_text = std::move(text);
}

void CScriptValue::SetObject(std::string text)
{
    m_type = Type::Object;
    m_text = std::move(text);
}
