/*
 * Builds the controls of the audit result dialog, lays them out and returns pointers to them, then
 * lets the caller put its tree and report into the splitter. BuildAuditResultControls has to run
 * first, since SetAuditResultPanes fills the splitter it made. The dialog is the Qt parent and
 * deletes the widgets, so the returned pointers must not outlive it. Only the close button is
 * connected here; the other buttons and the boxes get their behaviour from the caller.
 */
#include "report/ui/AuditResultControls.h"

#include <initializer_list>

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace Report {
namespace {

// The box starts unchecked, so a caller that wants another state has to set it.
QCheckBox* AuditResultBox(QWidget* parent, const char* id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

// No button is an automatic default: Enter presses none of them.
QPushButton* AuditResultButton(QWidget* parent, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(id));
    // Qt makes push buttons in a dialog automatic defaults, so this has to be switched off for
    // each one.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

AuditResultControls BuildAuditResultControls(QDialog& dialog, const std::string& scheme)
{
    dialog.setObjectName(QStringLiteral("450"));
    dialog.setWindowTitle(QString::fromUtf8("审核结果"));
    AuditResultControls c;
    auto* schemeLabel = new QLabel(QString::fromUtf8("当前审核公式方案："), &dialog);
    c.scheme = new QLabel(QString::fromStdString(scheme), &dialog);
    c.scheme->setObjectName(QStringLiteral("1503"));
    c.allUnits = AuditResultBox(&dialog, "1508", "显示所有单位信息");
    c.warnings = AuditResultBox(&dialog, "1507", "显示警告信息");
    c.errors = AuditResultBox(&dialog, "1342", "显示错误信息");
    c.values = AuditResultBox(&dialog, "1502", "显示现场数据");
    c.onlyErrors = AuditResultBox(&dialog, "1562", "只显示有错误的结点");
    c.exportButton = AuditResultButton(&dialog, "1504", "导出");
    c.printButton = AuditResultButton(&dialog, "1505", "打印");
    c.closeButton = AuditResultButton(&dialog, "1506", "关闭");
    c.line = new QFrame(&dialog);
    c.line->setObjectName(QStringLiteral("1491"));
    c.line->setFrameShape(QFrame::HLine);
    // Still empty here; the panes come later.
    c.splitter = new QSplitter(Qt::Horizontal, &dialog);
    c.splitter->setObjectName(QStringLiteral("splitter"));

    // The boxes on a line of their own below the scheme and the buttons, so
    // the dialog fits a screen 1,024 wide.
    auto* top = new QHBoxLayout;
    top->addWidget(schemeLabel);
    top->addWidget(c.scheme);
    top->addStretch();
    top->addWidget(c.exportButton);
    top->addWidget(c.printButton);
    top->addWidget(c.closeButton);
    auto* boxes = new QHBoxLayout;
    // The order in the list is the order on the screen, from left to right.
    for (QWidget* control :
         std::initializer_list<QWidget*>{c.allUnits, c.warnings, c.errors, c.values, c.onlyErrors})
        boxes->addWidget(control);
    // Takes up the spare width, so the boxes stay together on the left.
    boxes->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addWidget(c.line);
    // The only entry with a stretch, so extra height goes to the panes and not to the rows above.
    layout->addWidget(c.splitter, 1);
    // Closing counts as accepting: exec returns Accepted after this button.
    QObject::connect(c.closeButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    return c;
}

// Call this once per dialog, as a second call would add further panes beside the first two.
void SetAuditResultPanes(const AuditResultControls& controls, QWidget* tree, QWidget* report)
{
    // The order sets the places: the tree gets index 0 on the left, the report index 1. The
    // splitter becomes the parent of both.
    controls.splitter->addWidget(tree);
    controls.splitter->addWidget(report);
    // Index 1 must exist by now, so this has to follow both addWidget calls.
    controls.splitter->setStretchFactor(1, 3);
    // Wide enough for the unit names of a tree three levels deep.
    controls.splitter->setSizes({240, 780});
}

}  // namespace Report
