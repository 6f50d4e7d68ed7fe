#pragma once

// The TB exchange converter: writes the data of the units chosen in the TB
// conversion dialog into the files of a TB installation, which this program
// never reads. ExportTB and ExportTBByUnit write one data file for all the
// units (header fields from tbfhconfig.properties or tbfh.properties) and
// put it into a folder or onto a set of numbered disks; CollectMailFiles
// writes one packed file per unit and table for the TB mail. One object
// lives for one command; everything runs on the UI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/exchange/tb/DlgToTB.h"
#include "client/exchange/tb/TbFormat.h"
#include "dbf/DbfExport.h"

class CFhDBFDatabase;
DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END
class CQuorbinDoc;
class CTable;
class ITbDiskDrive;

// The TB task a file or a disk set belongs to.
struct TBTaskInfo {
    std::string strName;        // GBK, at most 28 bytes kept by the exports
    char chKind = 'C';
    std::string strCode;        // GBK
    char chPeriodKind = 0;      // 'N' yearly, 'Y' monthly, else 0
    std::string strYear;        // "%04d"
    std::string strExtra;
    int bAlternate = 1;
    std::string strPath = "$$$$$$$$.$$$";
    std::string strAlternatePath;

    virtual ~TBTaskInfo() = default;
    // The 72-byte archive form.
    virtual void Serialize(std::string& out) const;
    std::string GetTaskDir() const { return bAlternate ? strAlternatePath : strPath; }
    std::string GetCodeDir() const { return bAlternate ? GetTaskDir() + "/code" : GetTaskDir(); }
    std::string GetDataDir() const { return bAlternate ? GetTaskDir() + "/data" : GetTaskDir(); }
};

class RqAndTb {
public:
    explicit RqAndTb(CQuorbinDoc* document);
    virtual ~RqAndTb();
    RqAndTb(const RqAndTb&) = delete;
    RqAndTb& operator=(const RqAndTb&) = delete;

    virtual bool ExportTB();
    // The full paths of the packed mail files; false (the caller sends no
    // data) when the dialog was cancelled or a file could not be written.
    virtual bool CollectMailFiles(std::vector<std::string>& files);
    virtual bool ExportTBByUnit();

    // --- disk sets (RqAndTbDisks.cpp) ----------------------------------------
    // The files of the source folder into the target folder, spread over
    // numbered disks with their lists when the target lies on a floppy drive.
    bool CopyToDisks(const std::string& source, const std::string& target, int kind);
    bool WriteDiskList(const std::string& path, const std::vector<std::string>* names, int number, int first);
    bool CheckFloppyDisk(const std::string& path);

    // The drive behind floppy targets; null takes the mounted drive of the
    // settings (tests set a fake).
    inline static ITbDiskDrive* s_pDiskDrive = nullptr;

    const TBTaskInfo& GetTaskInfo() const { return m_taskInfo; }
    const std::vector<FIELDDEFINE>& GetFieldDefines() const { return m_fieldDefines; }

protected:
    // One cell field of a selected table: where its value comes from.
    struct CellField {
        int row, col;
        std::string dbfName;
        int decimals;
    };
    struct SelectedTable {
        CTable* table;
        std::string letter;
        std::vector<CellField> cells;
        std::vector<int> orders;  // the cells' fields in the table's DBF, found once
        MnDatabase* dbf = nullptr;  // the table's DBF of the current period, while a file is written
    };
    // One header field of the map: its cover-table field and width.
    struct HeaderField {
        std::string tbName;  // GBK
        std::string coverField;
        int width;
        int order = -1;  // of coverField in the cover's DBF table, found once per file
    };

    bool Export(bool byUnit);
    // The site's scramble constants into m_constants; false, the user told,
    // when they are not set.
    bool LoadConstants();
    // The data file of what the dialog left (units, tables, modulus), with
    // the constants loaded, written and put into the save path.
    bool ExportChosen(bool byUnit);
    // The dialog's choice into m_choice; false when it was not confirmed.
    bool RunDialog(int settingsChoice, int mailMode);
    bool FillTaskInfo();
    bool SelectTables();
    bool LoadFieldMap(bool config, std::vector<HeaderField>& fields);
    bool WriteTBFile(const std::string& path) { return WriteDataFile(path, false); }
    bool WriteTBConfigFile(const std::string& path) { return WriteDataFile(path, true); }
    bool WriteDataFile(const std::string& path, bool config);
    // Fills a zeroed record of the file's record length from the cover's DBF
    // table (null: the code alone) and the tables' DBF tables.
    void BuildRecord(const std::string& key, const std::string& code, MnDatabase* cover,
                     const std::vector<HeaderField>& fields, char* record, bool& scramble);
    bool WriteUnitTableFiles(const std::string& folder);
    std::string DataFileName() const;
    bool CheckPeriod();

    CQuorbinDoc* m_pDocument;
    TBTaskInfo m_taskInfo;
    TbChoice m_choice;
    std::vector<FIELDDEFINE> m_fieldDefines;
    std::vector<SelectedTable> m_selTables;
    TBFileHeader m_header;
    TbScrambleConstants m_constants;

private:
    // Disk set state of one copy.
    struct DiskSet;
    bool CloseDisk(DiskSet& set);
    bool CopyPiece(const std::string& source, std::uint64_t offset, std::uint64_t size, const std::string& target,
                   bool whole);
    ITbDiskDrive& Drive(const std::string& target);
    std::unique_ptr<ITbDiskDrive> m_pOwnDrive;
};
