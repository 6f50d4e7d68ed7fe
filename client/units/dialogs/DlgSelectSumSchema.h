#pragma once

// The dialog 463 "选择汇总方案": it loads the selective-sum schemas of its
// folder and owns them; the chosen schema stays valid until the dialog goes.
// DoModal loads the schemas, preselects the one of m_strSelectedPath (the
// first one otherwise) and disables OK when the folder holds none.

#include <list>
#include <string>

#include "client/document/SelSumSchema.h"
#include "client/document/SelSumSchemaManager.h"

class QWidget;

struct CDlgSelectSumSchema {
    explicit CDlgSelectSumSchema(QWidget* parent = nullptr) : m_pParent(parent) {}
    CDlgSelectSumSchema(const CDlgSelectSumSchema&) = delete;
    CDlgSelectSumSchema& operator=(const CDlgSelectSumSchema&) = delete;
    ~CDlgSelectSumSchema() { Clear(); }

    // The folder searched for schema files.
    std::string m_strFolder;
    std::list<CSelSumSchema*> m_schemas;
    CSelSumSchema* m_pSelSchema = nullptr;
    // The file of the schema chosen last time, preselected.
    std::string m_strSelectedPath;
    QWidget* m_pParent = nullptr;

    void LoadSchemas()
    {
        Clear();
        CSelSumSchemaManager(m_strFolder).LoadSchemas(m_schemas, 0);
        for (CSelSumSchema* schema : m_schemas)
            if (schema->GetFilePath() == m_strSelectedPath)
                m_pSelSchema = schema;
    }

    // When set, answers DoModal in place of the window after the schemas
    // are loaded (tests script the dialog with it).
    inline static int (*s_pRunner)(CDlgSelectSumSchema& dialog) = nullptr;
    // Anything but IDOK leaves no schema chosen.
    int DoModal();

private:
    int RunWindow();
    void Clear()
    {
        m_pSelSchema = nullptr;
        for (CSelSumSchema* schema : m_schemas)
            delete schema;
        m_schemas.clear();
    }
};
