#pragma once

// All groups of one top-level float region, one per distinct key text, in
// GBK key order (RegionGroups.h). The tree owns its groups and refers to its
// region, which must outlive it. Not copyable.

#include <memory>
#include <string_view>

#include "reportengine/OndrasseExport.h"

class FloatRegion;
class RegionGroups;
class CTable;
class RegionValue;
class RecordCells;

class ONDRASSE_API RegionValueTree {
public:
    explicit RegionValueTree(FloatRegion* region);
    RegionValueTree(const RegionValueTree&) = delete;
    RegionValueTree& operator=(const RegionValueTree&) = delete;
    virtual ~RegionValueTree();

    // The group of the key, made empty on first use (a null key reads as
    // the empty text).
    RegionValue* GetRegion(const char* key);
    // The same for a record being added: a group made for the key takes the
    // record's values as it is made (RegionGroups::Add).
    RegionValue* GetRegion(std::string_view key, RecordCells& first, bool* filled);
    const RegionGroups& GetValues() const { return *m_values; }
    FloatRegion* GetFloatRegion() const { return m_pRegion; }

    // The lines of all groups; a tree without groups keeps its region's
    // design lines once.
    int GetRegionRowsOrCols() const;
    int GetAppendedRowsOrCols() const;

    // Writes every group in key order from result line *line (a tree without
    // groups writes its band once, with labels and empty stored cells) and
    // moves *line past them.
    void FillTable(CTable* result, int* line);

private:
    FloatRegion* m_pRegion;
    std::unique_ptr<RegionGroups> m_values;
};
