#pragma once

// "绘图属性对话框" (3563): pen, brush and binding of a line, rectangle,
// ellipse or polygon. Line styles 0 to 5 are the pen styles (solid, dash,
// dot, dash-dot, dash-dot-dot, none), fill styles 0 to 6 the brush styles;
// the width takes 1 to 10000. The colour buttons open Qt's colour dialog
// through a door that tests replace.
//
// Controls by object name: "1155" and "1164" the line and fill colour;
// "1005", "1006", "1009", "1010", "1007", "1008" the line styles; "1012",
// "1013", "1016", "1017", "1014", "1015", "1018" the fill styles; "1000" the
// width with its spin "1228"; "1216"/"1217" page or table body; "1209",
// "1021", "1020", "1019", "1210", "1208" the bind positions; "1" and "2".

#include <functional>
#include <memory>

#include "platform/types/Color.h"

class QDialog;
class QWidget;

namespace ZelkorPrint {

// Asks for a colour starting from the given one; false when cancelled.
using ColorChooser = std::function<bool(QWidget* parent, COLORREF& color)>;
// The chooser the colour buttons use (Qt's colour dialog unless replaced);
// returns the one before.
ColorChooser SetColorChooser(ColorChooser chooser);

class MnLineProDlg {
public:
    explicit MnLineProDlg(QWidget* parent = nullptr);
    ~MnLineProDlg();
    MnLineProDlg(const MnLineProDlg&) = delete;
    MnLineProDlg& operator=(const MnLineProDlg&) = delete;

    int DoModal();
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnLineColor();
    void OnFillColor();
    QDialog* GetSafeHwnd() const;

    COLORREF m_crLineColor = 0;
    COLORREF m_crFillColor = 0;
    bool m_bNoTableBinding = false;
    int m_nLineStyle = 0;
    int m_nFillStyle = 0;
    int m_nLineWidth = 1;
    int m_nBindObject = 1;
    int m_nBindPosition = 0;

private:
    bool DoDataExchange(bool save);
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

// The colour door itself, for the text and barcode dialogs' neighbours.
bool ChooseDesignColor(QWidget* parent, COLORREF& color);

} // namespace ZelkorPrint
