#pragma once

// The about box of an asset program (the about command, 57664): the
// program's name, its category and the login user.

#include <QDialog>

#include "asset/common/CorvasseExport.h"

class CORVASSE_API CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
