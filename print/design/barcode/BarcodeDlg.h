#pragma once

// "条码属性" (3614): a barcode's symbology, angle, value, readable text and
// its place, bar sizes and binding; and the designer's edit of a barcode
// through it, one undoable step.
//
// Controls by object name: "1044" the symbology; "1007" the angle; "1039"
// the value; "1003" "可读字符"; "1006" its alignment; "1010" "字符在上";
// "1005", "1002", "1011" height, narrow and wide; "1216"/"1217" page or
// table body; "1209", "1021", "1020", "1019", "1210", "1208" the bind
// positions; "1" and "2".

#include <memory>
#include <string>

class CDrawBarCode;
class CTablePrintSetup;
class QDialog;
class QWidget;

namespace Pelandro {

class CBarcodeDlg {
public:
    explicit CBarcodeDlg(QWidget* parent = nullptr);
    ~CBarcodeDlg();
    CBarcodeDlg(const CBarcodeDlg&) = delete;
    CBarcodeDlg& operator=(const CBarcodeDlg&) = delete;

    int DoModal();
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    QDialog* GetSafeHwnd() const;

    std::string m_strText;
    int m_nNarrow = 6;
    int m_nWide = 18;
    int m_nHeight = 300;
    int m_nType = 2;
    int m_nRotate = 0;
    int m_nRead = 4;
    bool m_bReadable = true;
    int m_nAbove = 0;
    int m_nBindObject = 0;
    int m_nBindPosition = 0;
    bool m_bNoTableBinding = false;

private:
    bool DoDataExchange(bool save);
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

// Opens the dialog on the barcode; after OK applies the values, queues one
// step (already done) and marks the layout modified. True when changed.
bool EditBarCodeProperties(QWidget* parent, CTablePrintSetup* setup, CDrawBarCode* object);

} // namespace Pelandro
