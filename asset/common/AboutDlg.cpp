/*
 * Builds a small dialog entirely in its constructor: the category name comes from the application
 * manager's settings and the user from the core engine, so both texts are fixed once the box is
 * made.
 */
#include "asset/common/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/common/AppManager.h"
#include "asset/common/EquipCoreEngine.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("57664");
    setWindowTitle(QString::fromUtf8("关于"));
    auto* layout = new QVBoxLayout(this);
    const std::string module = CAppManager::GetInstance()->GetString("moduleName");
    auto* name = new QLabel(QString::fromUtf8(("资产管理 " + module).c_str()), this);
    layout->addWidget(name);
    const std::string user = COMMON::CEquipCoreEngine::GetInstance()->GetCurrentLoginUser();
    // With nobody logged in the row is left out rather than shown with a blank name.
    if (!user.empty())
        layout->addWidget(new QLabel(QString::fromUtf8(("用户: " + user).c_str()), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
