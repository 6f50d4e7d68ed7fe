/*
 * Builds the whole dialog in its constructor: two text lines, the contact link and one button that
 * accepts it. The object names are control numbers, by which code and tests can find the widgets.
 * Qt's parent links own them all, so nothing is deleted here.
 */
#include "client/frame/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/frame/DialogFont.h"
#include "report/ui/HyperLink.h"

namespace {

// The contact address a site shows its users; the link opens it.
constexpr const char* kAboutContactUrl = "https://www.kailan.example/";

}  // namespace

namespace Quarne {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("关于"));
    UseDialogFont(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("凯岚通用报表管理系统 版本 1.0"), this));
    layout->addWidget(new QLabel(QStringLiteral("技术支持:"), this));
    auto* link = new CHyperLink(this);
    link->setObjectName(QStringLiteral("1321"));
    link->SetURL(kAboutContactUrl);
    link->PreSubclassWindow();
    layout->addWidget(link);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Ties the window's size to the layout's size hint, so it fits its text in any font and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace Quarne
