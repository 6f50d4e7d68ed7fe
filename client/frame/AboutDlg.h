#pragma once

// Dialog 100 "关于": the product's name and version, the contact link
// (control 1321, a CHyperLink that opens its address through the desktop)
// and "确定" (1). Opened by command 57664 of the main frame.

#include <QDialog>

// The asset line has a CAboutDlg of its own.
namespace Quarne {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace Quarne
