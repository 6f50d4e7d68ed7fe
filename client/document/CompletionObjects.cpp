/*
 * Maps lowercase names to an engine and a path in one process-wide map, which a task fills in a
 * single pass. A lookup copies the entry out, so clearing the map later does not touch what the
 * caller holds.
 */
#include "client/document/CompletionObjects.h"

#include <map>

#include "table/Table.h"

namespace Quarne {

namespace {

std::map<std::string, CompletionObject>& CompletionRegistry()
{
    static std::map<std::string, CompletionObject> registry;
    return registry;
}

std::string CompletionLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

void ClearCompletionObjects()
{
    CompletionRegistry().clear();
}

void RegisterCompletionObject(const std::string& name, CScriptEngine* engine, const std::string& path)
{
    if (!engine || name.empty())
        return;
    // Names that differ only in ASCII case share one entry, and the last registration replaces the
    // one before.
    CompletionRegistry()[CompletionLower(name)] = CompletionObject{engine, path};
}

bool LookupCompletionObject(const std::string& name, CompletionObject* object)
{
    const auto& registry = CompletionRegistry();
    // Searched as given, without lower-casing: a name with a capital A to Z is not found.
    const auto found = registry.find(name);
    if (found == registry.end())
        return false;
    if (object)
        *object = found->second;
    return true;
}

void RegisterTaskCompletionObjects(CScriptEngine* engine, const std::vector<CTable*>& tables)
{
    ClearCompletionObjects();
    for (const CTable* table : tables)
        if (table) {
            const std::string id = CompletionLower(table->GetTableID());
            RegisterCompletionObject(id, engine, id);
        }
}

}  // namespace Quarne
