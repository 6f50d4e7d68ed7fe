#pragma once

// The script objects the completion lists members of: a process-wide
// registry from a lowercase name to a script engine and the property path
// of the object in it. No engine value is held here; the completion reads
// the object through the engine when it asks, so an object that is gone
// reads as not registered. The task document empties the registry and
// registers its tables each time it makes its script engine, and empties
// it when the task closes.

#include <string>
#include <vector>

class CScriptEngine;
class CTable;

namespace Quarne {

struct CompletionObject {
    CScriptEngine* engine = nullptr;
    std::string path;
};

void ClearCompletionObjects();
// The name is lower-cased (ASCII letters only).
void RegisterCompletionObject(const std::string& name, CScriptEngine* engine, const std::string& path);
// False when the (lowercase) name is not registered.
bool LookupCompletionObject(const std::string& name, CompletionObject* object);
// Empties the registry and registers every table under its lowercase table
// ID, the name of its object in the engine.
void RegisterTaskCompletionObjects(CScriptEngine* engine, const std::vector<CTable*>& tables);

}  // namespace Quarne
