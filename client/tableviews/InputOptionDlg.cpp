/*
 * Shows the task's data-entry options as a modal window and hands back the user's choice. DoModal
 * goes to the runner when one is set, otherwise to RunWindow, which builds the controls from the
 * members. One table of check boxes serves both ways, filling the boxes and reading them back. The
 * members are written only when OK passes the check of the row limit, so a cancelled dialog leaves
 * them as they came in.
 */
#include "client/tableviews/InputOptionDlg.h"

#include <climits>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"

int (*CInputOptionDlg::s_pRunner)(CInputOptionDlg&) = nullptr;

CInputOptionDlg::CInputOptionDlg()
{
    // -1 matches none of the label values 0 to 3, so options that were never filled show no radio
    // button as chosen.
    options.nDisplayTag = -1;
    options.nFloatRows = 1000;
}

int CInputOptionDlg::DoModal()
{
    // A runner's result is returned as it is and no widget is made, so the runner itself must
    // write the members it wants changed.
    return s_pRunner != nullptr ? s_pRunner(*this) : RunWindow();
}

namespace {

// The check boxes of the dialog: control ID, caption and the member.
struct OptionCheck {
    const char* id;
    const char* caption;
    // A pointer to member, so that the same entry can be read when the box is made and written on
    // OK.
    int TaskOptions::*member;
};

// The order here sets the place in the two-column grid and also pairs each entry with the box of
// the same index.
const OptionCheck kOptionChecks[] = {
    {"1233", "允许多选运算", &TaskOptions::bMultiItemOperate},
    {"1236", "存盘时自动审核", &TaskOptions::bNeedCheckWhenInput},
    {"1237", "不填数单元格凸出显示", &TaskOptions::bGrayTableHeadWhileInput},
    {"1243", "切换单位时自动存盘", &TaskOptions::bNeedSaveModifiedWhenShiftItem},
    {"1247", "添加单位时先清空数据", &TaskOptions::bClearDataWhenAddItem},
    {"1245", "下一次打开任务时显示单位树", &TaskOptions::bNeedTreeNextTime},
    {"1246", "设置表格数据为只读", &TaskOptions::bBrowseStatus},
    {"1238", "数据修改后自动重算", &TaskOptions::bAutoCalc},
    {"1255", "在行/列 末自动换 行/列", &TaskOptions::bAutoCycle},
    {"1240", "允许多选删除", &TaskOptions::bAllowDelMultiItem},
    {"1241", "自动追加浮动行", &TaskOptions::bAutoAppend},
    {"1242", "上报时检查审核是否通过", &TaskOptions::bConsiderCheckWhileUpload},
    {"1597", "显示横向标尺", &TaskOptions::bShowHRuler},
    {"1342", "显示纵向标尺", &TaskOptions::bShowVRuler},
};

// The label radio buttons in the order of their values 0 to 3.
const char* const kTagIds[] = {"1239", "1015", "1016", "1257"};
const char* const kTagCaptions[] = {"表名", "表标识", "表名与表标识", "表简称"};

// Any value but 0 checks the box, so a 2 is shown as checked and comes back from OK as 1.
QCheckBox* NewOptionCheck(QWidget* parent, const char* id, const char* caption, int value)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(id));
    box->setChecked(value != 0);
    return box;
}

}  // namespace

int CInputOptionDlg::RunWindow()
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("294"));
    dialog.setWindowTitle(QStringLiteral("选项"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* checks = new QGridLayout;
    layout->addLayout(checks);
    std::vector<QCheckBox*> boxes;
    int index = 0;
    for (const OptionCheck& check : kOptionChecks) {
        QCheckBox* box = NewOptionCheck(&dialog, check.id, check.caption, options.*check.member);
        // The read-only box exists but is not offered.
        if (check.member == &TaskOptions::bBrowseStatus)
            box->hide();
        else
            checks->addWidget(box, index / 2, index % 2), ++index;
        // The hidden box is kept too: OK pairs boxes[i] with kOptionChecks[i], and a gap would
        // shift every later option.
        boxes.push_back(box);
    }
    QCheckBox* editable = NewOptionCheck(&dialog, "1321", "允许修改汇总结果", bHzEditable);
    QCheckBox* selected = NewOptionCheck(&dialog, "1373", "允许表选中时自动运算", bCalcWhenTableSelected ? 1 : 0);
    // With 13 boxes placed by the loop, index is 13: this one lands in row 6, column 1, and the
    // next in row 7, column 0.
    checks->addWidget(editable, index / 2, index % 2), ++index;
    checks->addWidget(selected, index / 2, index % 2);

    auto* tags = new QGroupBox(QStringLiteral("表标签显示内容"), &dialog);
    auto* tagRow = new QHBoxLayout(tags);
    auto* tagGroup = new QButtonGroup(&dialog);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kTagCaptions[i]), tags);
        radio->setObjectName(QString::fromLatin1(kTagIds[i]));
        radio->setChecked(options.nDisplayTag == i);
        // The button's ID in the group is the label value itself, which OK reads back with
        // checkedId; with no button chosen that is -1.
        tagGroup->addButton(radio, i);
        tagRow->addWidget(radio);
    }
    layout->addWidget(tags);

    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(new QLabel(QStringLiteral("浮动表中浮动行数大于此值时不自动运算"), &dialog));
    auto* limit = new QLineEdit(QString::number(options.nFloatRows), &dialog);
    limit->setObjectName(QStringLiteral("1262"));
    limitRow->addWidget(limit);
    layout->addLayout(limitRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确 定"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // The limit must be a whole number; the dialog stays otherwise.
        bool number = false;
        // Read as 64 bits so that the range test can see what an int cannot hold: 3000000000
        // parses, but exceeds INT_MAX and is refused. Negative numbers within the range pass.
        const qlonglong rows = limit->text().trimmed().toLongLong(&number);
        if (!number || rows < INT_MIN || rows > INT_MAX) {
            (void)MessageBox("请输入一个整数。", {}, MB_OK | MB_ICONEXCLAMATION);
            limit->setFocus();
            limit->selectAll();
            return;
        }
        options.nFloatRows = static_cast<int>(rows);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            options.*kOptionChecks[i].member = boxes[i]->isChecked() ? 1 : 0;
        options.nDisplayTag = tagGroup->checkedId();
        bHzEditable = editable->isChecked() ? 1 : 0;
        bCalcWhenTableSelected = selected->isChecked();
        dialog.accept();
    });
    // Esc and the window's close button reject the dialog as well, and so give IDCANCEL.
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
