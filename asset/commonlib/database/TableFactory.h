#pragma once

// A source of stored table forms: hands out the tables of a form by name
// and writes back the forms whose design changed.

#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class IProperties;
class IScript;

class TESSILON_API TableFactory {
public:
    virtual ~TableFactory();

    // Replaces `tables` with the form's tables, which stay the factory's;
    // copies the form's script suite and settings into the given objects
    // when they are not null. False when there is no such form.
    virtual bool GetTables(std::vector<CTable*>& tables, IScript* script, IProperties* settings,
                           const char* name) = 0;
    virtual void SaveModifiedTables() = 0;

protected:
    TableFactory() = default;
};
