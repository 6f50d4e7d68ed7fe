/*
 * Asks for the code and name of the unit that receives a sum. Selecting a listed unit copies its
 * code and name into the two edits, where they can still be changed, and OK validates what the
 * edits hold at that moment. The members are written only after both checks pass, so a refused or
 * cancelled entry leaves them as the caller set them. The sum itself is not computed here.
 */
#include "client/units/dialogs/DlgSum.h"

#include <algorithm>

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/units/dialogs/GbkLineEdit.h"
#include "client/units/dialogs/UnitDialogButton.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

int CDlgSum::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("3605"));
    dialog.setWindowTitle(QString::fromStdString(GetCaption()));
    auto* code = new QLineEdit(QString::fromStdString(m_strCode), &dialog);
    code->setObjectName(QStringLiteral("1425"));
    LimitGbkLength(code, m_nCodeLength);
    auto* name = new QLineEdit(QString::fromStdString(m_strName), &dialog);
    name->setObjectName(QStringLiteral("1017"));
    auto* superior = new QCheckBox(QStringLiteral("汇总至上级"), &dialog);
    superior->setObjectName(QStringLiteral("1044"));
    superior->setChecked(m_bToSuperior != 0);
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("1426"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("主键"), QStringLiteral("名称")});
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 250);
    for (std::size_t i = 0; i < m_vecCodes.size(); ++i) {
        // The two vectors are matched by index. With three codes and two names the third row gets
        // an empty name, where a direct access would read past the end.
        const std::string itemName = i < m_vecNames.size() ? m_vecNames[i] : std::string();
        new QTreeWidgetItem(list, {QString::fromStdString(m_vecCodes[i]), QString::fromStdString(itemName)});
    }

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("汇总单位代码："), &dialog), 0, 0);
    fields->addWidget(code, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("汇总单位名称："), &dialog), 1, 0);
    fields->addWidget(name, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(superior);
    buttons->addStretch(1);
    QPushButton* ok = NewUnitDialogButton(dialog, "1", "确认");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(NewUnitDialogButton(dialog, "2", "取消"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("请输入汇总单位信息."), &dialog));
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("选择已经存在的汇总单位："), &dialog));
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    dialog.resize(420, 360);

    // A row just selected gives its code without the kind character and its
    // name.
    QObject::connect(list, &QTreeWidget::currentItemChanged, &dialog, [=, this](QTreeWidgetItem* item) {
        // The signal also fires with a null item when the list loses its current row; the edits
        // then keep their text.
        if (!item)
            return;
        // With a code length of 4, a listed "10019" becomes "1001". A negative length is raised to
        // 0 first, as the cast to std::size_t would otherwise turn it into a huge number.
        code->setText(QString::fromStdString(
            Text::GbkTruncate(item->text(0).toStdString(), static_cast<std::size_t>(std::max(m_nCodeLength, 0)))));
        name->setText(item->text(1));
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        const std::string typedCode = code->text().toStdString();
        const std::string typedName = name->text().toStdString();
        // Only codes that are too short are refused here, because the edit was given the same
        // number as its upper limit. For a length of 4, "123" is refused and "1234" passes; for a
        // length of 0, even an empty code passes. The cast keeps the comparison signed.
        if (static_cast<int>(Text::GbkLength(typedCode)) < m_nCodeLength) {
            (void)MessageBox(Format("单位代码长度必须为%d位。", m_nCodeLength), {}, MB_OK);
            code->setFocus();
            // Returning without accept() keeps the window open, with the cursor in the field to be
            // corrected.
            return;
        }
        if (typedName.empty()) {
            (void)MessageBox("请输入汇总单位名称。", {}, MB_OK);
            name->setFocus();
            return;
        }
        m_strCode = typedCode;
        m_strName = typedName;
        m_bToSuperior = superior->isChecked() ? 1 : 0;
        dialog.accept();
    });
    // No variable was kept for the cancel button, so it is looked up by object name. This relies
    // on NewUnitDialogButton using the id "2" as that name.
    QObject::connect(dialog.findChild<QPushButton*>(QStringLiteral("2")), &QPushButton::clicked, &dialog,
                     &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
