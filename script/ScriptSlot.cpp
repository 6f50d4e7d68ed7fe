/*
 * Implements the views through which native objects read and write engine values. A ScriptId or
 * ScriptSlot holds only a pointer to the engine's key or value, so a write goes straight to the
 * place the engine reads. The Get methods never convert and fall back to 0, false or null, while
 * the To methods apply the script rules and may run script.
 */
#include "script/ScriptSlot.h"

#include "script/internal/JsUtil.h"

// ScriptId

bool ScriptId::IsIndex() const
{
    return m_id->isInt();
}

int ScriptId::GetIndex() const
{
    // 0 is also a valid index, so ask IsIndex first.
    return m_id->isInt() ? m_id->toInt() : 0;
}

const std::string& ScriptId::GetName() const
{
    // The flag is set before the conversion, so a failed one is reported once and not tried again.
    // An id that is neither integer nor string, such as a symbol, gives the empty text.
    if (!m_bNamed) {
        m_bNamed = true;
        if (m_id->isInt())
            m_name = std::to_string(m_id->toInt());
        else if (m_id->isString() && !ScriptJs::AppendUtf8(m_cx, m_id->toString(), m_name))
            ScriptJs::ReportPendingException(m_cx);
    }
    return m_name;
}

std::uintptr_t ScriptId::GetAtomKey() const
{
    return m_id->isAtom() ? static_cast<std::uintptr_t>(m_id->asRawBits()) : 0;
}

bool ScriptId::NameEquals(std::string_view ascii) const
{
    // Atoms are linear strings, so the comparison needs no flattening and cannot fail.
    return m_id->isAtom() &&
           JS_LinearStringEqualsAscii(JS_ASSERT_STRING_IS_LINEAR(m_id->toString()), ascii.data(), ascii.size());
}

// ScriptSlot

bool ScriptSlot::IsUndefined() const { return m_value->isUndefined(); }
bool ScriptSlot::IsNull() const { return m_value->isNull(); }
bool ScriptSlot::IsBool() const { return m_value->isBoolean(); }
bool ScriptSlot::IsInt() const { return m_value->isInt32(); }
bool ScriptSlot::IsNumber() const { return m_value->isNumber(); }
bool ScriptSlot::IsString() const { return m_value->isString(); }
bool ScriptSlot::IsObject() const { return m_value->isObject(); }

bool ScriptSlot::IsArray() const
{
    if (!m_value->isObject())
        return false;
    bool isArray = false;
    JS::RootedObject obj(m_cx, &m_value->toObject());
    if (!JS::IsArrayObject(m_cx, obj, &isArray)) {
        JS_ClearPendingException(m_cx);  // a revoked proxy: not an array
        return false;
    }
    return isArray;
}

bool ScriptSlot::GetBool() const { return m_value->isBoolean() && m_value->toBoolean(); }
// No rounding takes place: a slot holding 2.5 gives 0 here, where ToInt32 gives 2.
int ScriptSlot::GetInt() const { return m_value->isInt32() ? m_value->toInt32() : 0; }
double ScriptSlot::GetNumber() const { return m_value->isNumber() ? m_value->toNumber() : 0; }
JSObject* ScriptSlot::GetObject() const { return m_value->isObject() ? &m_value->toObject() : nullptr; }

bool ScriptSlot::ToNumber(double& out) const
{
    return JS::ToNumber(m_cx, ScriptSlotAccess::Value(*this), &out);
}

bool ScriptSlot::ToInt32(int& out) const
{
    int32_t value = 0;
    // out is left alone on failure. Large numbers wrap modulo 2^32, so 4294967297 becomes 1.
    if (!JS::ToInt32(m_cx, ScriptSlotAccess::Value(*this), &value))
        return false;
    out = value;
    return true;
}

bool ScriptSlot::ToBoolean() const
{
    return JS::ToBoolean(ScriptSlotAccess::Value(*this));
}

std::string ScriptSlot::ToString() const
{
    return ScriptJs::GetJSString(m_cx, ScriptSlotAccess::Value(*this));
}

void ScriptSlot::SetUndefined()
{
    if (m_bWritable)
        m_value->setUndefined();
}

void ScriptSlot::SetNull()
{
    if (m_bWritable)
        m_value->setNull();
}

void ScriptSlot::SetBool(bool value)
{
    if (m_bWritable)
        m_value->setBoolean(value);
}

void ScriptSlot::SetInt(int value)
{
    if (m_bWritable)
        m_value->setInt32(value);
}

void ScriptSlot::SetNumber(double value)
{
    ScriptSlotAccess::SetNumber(*this, value);
}

bool ScriptSlot::SetString(std::string_view utf8)
{
    // A refused write counts as success, because false is kept for a string that could not be
    // made; the slot then keeps its old value.
    if (!m_bWritable)
        return true;
    JSString* str = ScriptJs::NewString(m_cx, utf8);
    if (!str)
        return false;
    m_value->setString(str);
    return true;
}

void ScriptSlot::SetObject(JSObject* object)
{
    if (m_bWritable)
        m_value->setObjectOrNull(object);
}

void ScriptSlot::Set(const ScriptSlot& other)
{
    // Only this slot has to be writable; the other may be the read-only one of a missing argument.
    if (m_bWritable)
        *m_value = *other.m_value;
}

// ScriptArgs

ScriptSlot ScriptArgs::operator[](unsigned i) const
{
    // The slot points into the argument array itself, so writing to it changes the argument.
    if (i < m_argc)
        return ScriptSlot(m_cx, &m_argv[i], true);
    // The engine's shared undefined; writes to it are refused above.
    static JS::Value undefinedValue = JS::UndefinedValue();
    return ScriptSlot(m_cx, &undefinedValue, false);
}

ScriptSlot ScriptArgs::Result() const
{
    return ScriptSlot(m_cx, m_rval, true);
}
