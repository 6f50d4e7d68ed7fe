#pragma once

// Takes the records of a source table over into a table of the current task
// whose layout may differ (the extraction across tasks): leading fields are
// copied by position, further target fields are filled from expressions
// over the source record. An expression names a field of the source record
// (F) or the field F of the record with the same key in table T of the
// source folder (T!F); numeric ones are evaluated by CExprCalculator, text
// and date fields take a single reference.
//
// Tables are opened by name in the folder, else in its parent (where the
// cover table lies when the folder is a period folder), and stay open,
// keyed by the upper-cased name, until the object is destroyed; a later call
// with another folder still finds a table of the same name among them.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "dbf/Database.h"
#include "report/ReportExport.h"

class REPORT_API CDBFCombine {
public:
    CDBFCombine();
    ~CDBFCombine();
    CDBFCombine(const CDBFCombine&) = delete;
    CDBFCombine& operator=(const CDBFCombine&) = delete;

    // The folder the look-ups search; ReflectCombine sets it as well.
    void SetFolder(const char* folder) { m_strFolder = folder ? folder : ""; }
    const std::string& GetFolder() const { return m_strFolder; }

    // A scalar reference F or T!F: its number (only a 'B' field has one),
    // 0 when the text is no reference or nothing is found.
    double GetNumericScalarValue(const char* reference, const char* key, MnDatabase* current);
    // The same look-up for a text; empty when nothing is found.
    std::string CalcStringExpr(const char* reference, const char* key, MnDatabase* current);
    // A sum "R1+R2" or difference "R1-R2" of two references (names without
    // "_"), else a scalar reference.
    double CalcNumericExpr(const char* expression, const char* key, MnDatabase* current);

    // Combines the source table into the target: for every source record of
    // a listed unit, adds or (with overwrite) rewrites the target record of
    // the same key, copies the first copyCount fields by position and fills
    // the mapped target fields. 1 when the whole source table was walked; 0
    // when it cannot be opened, its name is no plain table name, or an
    // exception ends the walk (records written before stay written).
    int ReflectCombine(MnDatabase& target, const char* sourceTable, int overwrite,
                       std::map<std::string, std::string>& fieldExpressions, std::set<std::string> units,
                       int copyCount, const char* folder, bool withFloat, long floatOffset);

    // The open table of that name, opening it when needed; null when it
    // opens neither in the folder nor in its parent.
    MnDatabase* OpenTable(const std::string& name);

    struct Reference;
    struct Parsed;

private:
    struct OpenEntry;

    const Parsed& Parse(const std::string& expression);
    bool Lookup(const Reference& reference, const char* key, MnDatabase* current, MnDatabase*& table, int& field);

    std::string m_strFolder;
    std::map<std::string, std::unique_ptr<OpenEntry>> m_tables;
    std::map<std::string, std::unique_ptr<Parsed>> m_parsed;
};
