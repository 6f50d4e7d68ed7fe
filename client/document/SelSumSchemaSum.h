#pragma once

// Runs a selective-sum schema over the open database: creates the schema's
// aggregate units ("<id>H", each under its enclosing node's unit), finds the
// members of every node by its condition with each unit's data loaded, and
// sums the members into the node's unit. An aggregate unit that neither
// exists nor can be added is never named, parented or summed; the codes
// refused are shown once, after the creation step. The data source is left
// on the last unit loaded: the caller reloads the current unit.

#include <map>
#include <string>

class CScriptDataSource;
class CScriptEngine;
class CSelSumSchema;
class IUnitManager;
class IUnitSum;

class CSelSumSchemaSum {
public:
    CSelSumSchemaSum(CSelSumSchema* schema, IUnitManager* units, IUnitSum* sum, CScriptDataSource* dataSource,
                     CScriptEngine* engine)
        : m_pSchema(schema), m_pUnitManager(units), m_pUnitSum(sum), m_pDataSource(dataSource), m_pEngine(engine)
    {
    }
    virtual ~CSelSumSchemaSum() = default;

    virtual void Sum();

private:
    CSelSumSchema* m_pSchema;
    IUnitManager* m_pUnitManager;
    IUnitSum* m_pUnitSum;
    CScriptDataSource* m_pDataSource;
    CScriptEngine* m_pEngine;
};
