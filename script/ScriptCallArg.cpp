/*
 * Each factory tags the argument through the private constructor and moves its payload into the
 * one member for that type; the others stay empty or 0, so check GetType before choosing a getter.
 */
#include "script/ScriptCallArg.h"

CScriptCallArg CScriptCallArg::Text(std::string text)
{
    CScriptCallArg arg(Type::Text);
    arg.m_text = std::move(text);
    return arg;
}

CScriptCallArg CScriptCallArg::Number(double number)
{
    CScriptCallArg arg(Type::Number);
    arg.m_number = number;
    return arg;
}

CScriptCallArg CScriptCallArg::TextArray(std::vector<std::string> texts)
{
    CScriptCallArg arg(Type::TextArray);
    arg.m_texts = std::move(texts);
    return arg;
}

CScriptCallArg CScriptCallArg::Values(std::vector<CScriptCallArg> items)
{
    CScriptCallArg arg(Type::Values);
    arg.m_items = std::move(items);
    return arg;
}
