#include "client/document/SchemaCondition.h"

#include <cmath>

#include "script/ScriptValue.h"

bool IsSchemaConditionTrue(const CScriptValue& value)
{
    if (value.IsBool())
        return value.GetBool();
    if (value.IsInt())
        return value.GetInt() != 0;
    // The engine may hand an integral result over as a double (1e10, 2/2).
    if (value.IsNumber()) {
        const double number = value.GetNumber();
        return std::isfinite(number) && number != 0 && std::trunc(number) == number;
    }
    return false;
}
