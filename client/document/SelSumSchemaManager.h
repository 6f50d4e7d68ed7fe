#pragma once

// Finds the schema files of a folder: kind 0 "*.sumschema", kind 1
// "*.grpcaliber", the extension compared ignoring ASCII case, the files
// taken in ascending byte order of their names so that the list is the same
// on every file system.

#include <list>
#include <string>

class CSelSumSchema;

class CSelSumSchemaManager {
public:
    explicit CSelSumSchemaManager(std::string folder) : m_strFolder(std::move(folder)) {}
    virtual ~CSelSumSchemaManager() = default;

    // Appends every schema of the kind that reads and has a name; the caller
    // owns them. Another kind shows "无法识别的模式" and adds nothing.
    void LoadSchemas(std::list<CSelSumSchema*>& schemas, int kind);

private:
    std::string m_strFolder;
};
