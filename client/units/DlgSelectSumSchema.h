#pragma once

// The dialog 463 "选择汇总方案" until the unit-selection package brings it:
// it loads the selective-sum schemas of its folder and owns them; the chosen
// schema stays valid until the dialog goes. DoModal loads the schemas,
// preselects the one of m_strSelectedPath and is answered through s_pRunner
// (IDCANCEL when none is installed).

#include <list>
#include <string>

#include "client/units/SelSumSchema.h"
#include "client/units/SelSumSchemaManager.h"

struct CDlgSelectSumSchema {
    CDlgSelectSumSchema() = default;
    CDlgSelectSumSchema(const CDlgSelectSumSchema&) = delete;
    CDlgSelectSumSchema& operator=(const CDlgSelectSumSchema&) = delete;
    ~CDlgSelectSumSchema() { Clear(); }

    // The folder searched for schema files.
    std::string m_strFolder;
    std::list<CSelSumSchema*> m_schemas;
    CSelSumSchema* m_pSelSchema = nullptr;
    // The file of the schema chosen last time, preselected.
    std::string m_strSelectedPath;

    void LoadSchemas()
    {
        Clear();
        CSelSumSchemaManager(m_strFolder).LoadSchemas(m_schemas, 0);
        for (CSelSumSchema* schema : m_schemas)
            if (schema->GetFilePath() == m_strSelectedPath)
                m_pSelSchema = schema;
    }

    inline static int (*s_pRunner)(CDlgSelectSumSchema& dialog) = nullptr;
    int DoModal()
    {
        LoadSchemas();
        const int result = s_pRunner ? s_pRunner(*this) : 2;
        if (result != 1)
            m_pSelSchema = nullptr;
        return result;
    }

private:
    void Clear()
    {
        m_pSelSchema = nullptr;
        for (CSelSumSchema* schema : m_schemas)
            delete schema;
        m_schemas.clear();
    }
};
