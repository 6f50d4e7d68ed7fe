#pragma once

// Dialog 478 "转换TB数据": the TB tables and units taking part, the unit
// choice and the save path, kept in the task's TB settings file
// (tbconfig.properties, or tbfconfig.properties for the per-unit export).
// OK writes the file whole with only its own keys and hands the caller the
// lists.

#include <memory>
#include <set>
#include <string>
#include <vector>

class CQuorbinDoc;
class QDialog;
class QWidget;

// What the dialog hands its caller on OK, taken as one value: the tables
// with their TB letters (parallel lists, filled when the dialog opens), the
// units' keys and codes (parallel, in the order of the selected units), the
// modulus and the save path; the reserved code stays empty.
struct TbChoice {
    std::vector<std::string> tableIDs, tbLetters;
    std::vector<std::string> unitKeys, unitCodes;
    float modulus = 1.0f;
    std::string savePath;
    std::string code;
};

class CDlgToTB {
public:
    explicit CDlgToTB(QWidget* parent = nullptr);
    ~CDlgToTB();
    CDlgToTB(const CDlgToTB&) = delete;
    CDlgToTB& operator=(const CDlgToTB&) = delete;

    CQuorbinDoc* m_pDocument = nullptr;
    int m_nMailMode = 0;
    int m_nSettingsChoice = 1;  // 1 tbconfig.properties, 0 tbfconfig.properties
    std::set<std::string> m_selUnits;
    TbChoice m_choice;

    // IDOK when the user confirmed and the settings were saved.
    int DoModal();
    // The dialog window (object name "478"); null outside DoModal.
    QDialog* GetSafeHwnd() const { return m_pDialog; }

    // When set, answers DoModal in place of the event loop, with the window
    // built and filled (tests and benchmarks script it).
    inline static int (*s_pRunner)(CDlgToTB& dialog) = nullptr;
    // The unit selection dialog over the document's unit tree: IDOK with the
    // chosen keys. The program installs it at start-up.
    inline static int (*s_pUnitChooser)(CQuorbinDoc& document, std::set<std::string>& units) = nullptr;

    void OnSelectUnits();
    void OnBrowse();
    // True when the checks passed and the settings file was written.
    bool OnOK();

    // The settings file of the choice in the task folder.
    std::string GetSettingsPath() const;

private:
    struct Controls;
    void OnInitDialog();
    void ShowUnits();

    QWidget* m_pParent;
    QDialog* m_pDialog = nullptr;
    std::unique_ptr<Controls> m_p;
};
