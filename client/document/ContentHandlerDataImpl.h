#pragma once

// Loads unit-data XML (the form UnitDataXMLWriter writes) into a task
// database for one period: the task identity is checked, the database is
// made and opened, units are added or skipped as the merge choices say, the
// tables are filled cell by cell with their float rows appended, the
// attachments are stored, and each unit's tables are saved.
//
// Names from the file never become paths or keys unchecked: a unit ID that
// is no plain key of the unit manager's length is not taken in (it counts
// as refused, with the units the manager would not add). The handler binds
// models of its own to the given tables while it reads; its destructor
// leaves every table without a model and closes the database, so the
// caller binds the task's own models again afterwards.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "table/Properties.h"
#include "table/xml/ContentHandlerImplBase.h"

class CBusinessFactory;
class CFhDatabase;
class CTable;
class CTaskTime;
class DfCodeDef;
class IUnitManager;
struct UnitMergeChoices;

namespace ZelkorTable {
class TableModel;
}

// Feeds the file through the SAX reader to the handler; false, with the
// reader's text (or that the file did not open) in error, when the parse
// failed or the handler refused the document.
bool ReadSaxFile(ContentHandlerImplBase& handler, const std::string& path, std::string& error);

class ContentHandlerDataImpl : public ContentHandlerImplBase {
public:
    ContentHandlerDataImpl(const char* taskID, const std::vector<CTable*>& tables, CTaskTime* time,
                           CFhDatabase* database, DfCodeDef* codeDef, CBusinessFactory* factory);
    ~ContentHandlerDataImpl() override;
    ContentHandlerDataImpl(const ContentHandlerDataImpl&) = delete;
    ContentHandlerDataImpl& operator=(const ContentHandlerDataImpl&) = delete;

    // Not owned; null or empty loads every unit under its own key.
    void SetUnitChoices(UnitMergeChoices* choices) { m_pChoices = choices; }

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;

    // Reads the file through the SAX reader; false when it could not be
    // read or parsed or the handler refused it (GetLastError tells).
    bool ReadFile(const std::string& path);
    const std::string& GetLastError() const { return m_strLastError; }
    // Units of the file that were not taken in because their ID is no key
    // of the database or the unit manager did not add them.
    int GetRefusedUnits() const { return m_nRefusedUnits; }
    int GetLoadedUnits() const { return m_nLoadedUnits; }

    // The day of a taskTime text: its part before the first "T" as year,
    // month and day between "-" or "/"; false when that is no real day.
    static bool ParseTaskDay(const std::string& text, int& year, int& month, int& day);

private:
    struct CellPos {
        int row;
        int col;
    };
    using FieldMap = std::map<std::string, CellPos>;

    bool PrepareDatabase();
    void ReleaseModels();
    void StartUnit(const std::string& id);
    void StartTable(const std::string& id);
    void StartCell(const std::string& field, const std::string& value);
    void StartFloatRow(const std::string& id);
    void StartRow();
    void EndTable();
    int EndAttachment();
    // The method the choices give the current table (0 when none).
    int TableMode() const;
    void RememberNumbers();
    void AddRememberedNumbers();
    std::string KeyPrefix(const std::string& key) const;

    std::string m_strTaskID;
    std::vector<CTable*> m_tables;
    CTaskTime* m_pTime;
    CFhDatabase* m_pDatabase;
    DfCodeDef* m_pCodeDef;
    CBusinessFactory* m_pFactory;
    UnitMergeChoices* m_pChoices = nullptr;

    std::map<std::string, CTable*> m_tableByID;
    std::map<CTable*, FieldMap> m_fieldMaps;

    std::string m_strUnit;
    bool m_bUnitAccepted = false;
    bool m_bTempCode = false;
    // The choice the merge choices hold for the unit, -1 without one.
    int m_nUnitChoice = -1;
    CTable* m_pCurTable = nullptr;
    const FieldMap* m_pFieldMap = nullptr;
    bool m_bTableAccepted = false;
    int m_nTableMode = 0;
    bool m_bInFloatRow = false;
    int m_nTemplateRow = -1;
    int m_nInsertRow = 0;
    Properties m_coverProperties;
    std::map<std::string, std::string> m_tempCodes;
    std::map<int, double> m_remembered;

    std::vector<std::unique_ptr<ZelkorTable::TableModel>> m_models;
    std::unique_ptr<IUnitManager> m_pUnitManager;
    bool m_bDatabaseOpen = false;

    std::string m_strLastError;
    int m_nRefusedUnits = 0;
    int m_nLoadedUnits = 0;
};
