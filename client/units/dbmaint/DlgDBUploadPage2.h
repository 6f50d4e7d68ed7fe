#pragma once

// Page "装入数据" of the receive and merge sheets. Its "下一步" unpacks and
// checks every chosen package into the task's temp folder (receive mode),
// finds the units that more than one source holds, lets the user decide
// about them (CDlgLoadSameUnitCode) and merges every source into the target
// with DBFMergeJob; then only "完成" stays, and field 1163 tells what was
// loaded. The temp folder is emptied before and after.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWizardPage>

#include "client/units/dbmaint/DlgLoadSameUnitCode.h"

class CFhBaseDoc;
class CSheetDataBaseCombine;
class ProgressCallback;
class QLabel;
class QProgressBar;

class CDlgDBUploadPage2 : public QWizardPage {
public:
    explicit CDlgDBUploadPage2(CSheetDataBaseCombine* sheet);
    ~CDlgDBUploadPage2() override;

    void initializePage() override;
    // Runs the load once; always stays on the page.
    bool validatePage() override;
    void OnWizardNext();

    // What a run met, for its closing text.
    struct Outcome {
        int notLoaded = 0;       // packages passed over
        int refusedUnits = 0;    // units the loader did not take in
        bool cancelled = false;  // the duplicates dialog was not confirmed
        std::string failedSource;
    };
    static std::string OutcomeText(const Outcome& outcome);

    // The work folder followed by "/" and the smallest free number.
    static std::string NextFreeSubfolder(const std::string& folder);
    // The first subfolder by the GBK bytes of its name; "" when there is
    // none; false when the folder cannot be listed.
    static bool FindFirstSubfolder(const std::string& folder, std::string& name);
    // The source names: each package's file name, " (2)", " (3)" … after
    // names met before (ASCII letters without case).
    static std::vector<std::string> SourceNames(const std::vector<std::string>& files);

    // One package into the sheet's sources; false when it was passed over.
    bool ReceivePackage(const std::string& file, const std::string& sourceName, const std::string& workFolder,
                        Outcome& outcome);
    // A ".fap" (or any file not ending in ".fdt"): its "db_*.xml" members
    // loaded into database "0" of the unpack folder. Throws CZipException
    // for an archive that does not read.
    bool LoadXmlPackage(const std::string& file, const std::string& unpackFolder, const std::string& workFolder,
                        Outcome& outcome);
    bool UnzipPackage(const std::string& file, const std::string& unpackFolder);

    CDlgLoadSameUnitCode m_dlgSameUnits;
    CDlgLoadSameUnitCode::SameUnits m_sameUnits;

private:
    // The units of every source; false after its message when a source
    // folder cannot be listed.
    bool CollectUnits();
    void FillSourceChoices(const std::string& sourceName, UnitMergeChoices& choices) const;
    bool MergeSources(const std::vector<std::string>& tableIDs, Outcome& outcome);

    CSheetDataBaseCombine* m_pSheet;
    QProgressBar* m_pProgress;
    QLabel* m_pText;
    bool m_bDone = false;
};
