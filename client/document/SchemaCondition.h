#pragma once

// The truth of a schema condition's value: the boolean true, or a number
// that is a nonzero integer. Undefined, null, false, 0, a fractional
// number, a text (also "1") and an object count as false, so that a
// condition that forgot to compare admits nothing by accident.

class CScriptValue;

bool IsSchemaConditionTrue(const CScriptValue& value);
