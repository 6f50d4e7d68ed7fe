/*
 * Builds the output, disk and status controls into a caller's dialog and updates them while a job
 * runs. BuildJioDialogParts hands back plain pointers to widgets the dialog owns, and the other
 * functions work through them, so the struct must not be used after the dialog is gone. Leaving
 * the output edit or using the browse button also settles a delivery cut short in the folder
 * concerned. For a job, ReadOutputPath gives the target, ShowJioStart opens the status display and
 * ShowJioOutcome closes it.
 */
#include "plugins/ravmuth/JioDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "plugins/ravmuth/JioDelivery.h"
#include "plugins/template/PercentProgressBar.h"

namespace Ravmuth {
namespace {

QString JioTimeText(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The plug-in comes to the folder of an output path: a delivery into it that
// was cut short is finished or taken back before the user looks there.
void JioRecoverOutputOf(const QString& path)
{
    const std::string text = path.trimmed().toStdString();
    const std::size_t cut = text.find_last_of("/\\");
    // A bare file name has no folder to recover and is passed over. The separator stays with the
    // folder, so "/X.jio" gives "/" and not an empty string.
    if (cut != std::string::npos)
        RecoverJioOutputFolder(text.substr(0, cut + 1));
}

template <class W>
W* JioNamed(W* widget, const char* id)
{
    // Returns the widget with its own type, so that creating, naming and storing it fit in one
    // expression.
    widget->setObjectName(QString::fromLatin1(id));
    return widget;
}

}  // namespace

JioDialogParts BuildJioDialogParts(QDialog& dialog, QBoxLayout& layout, const char* startText)
{
    JioDialogParts parts;
    auto* prompt = new QLabel(QStringLiteral("请输入此传出文件的名称(&T)："), &dialog);
    layout.addWidget(prompt);
    auto* fileRow = new QHBoxLayout;
    parts.output = JioNamed(new QLineEdit(&dialog), "1379");
    // The buddy makes the &T shortcut in the label move the focus to the edit.
    prompt->setBuddy(parts.output);
    auto* browse = JioNamed(new QToolButton(&dialog), "1382");
    browse->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton));
    fileRow->addWidget(parts.output);
    fileRow->addWidget(browse);
    layout.addLayout(fileRow);

    auto* diskRow = new QHBoxLayout;
    parts.split = JioNamed(new QCheckBox(QStringLiteral("分盘传出"), &dialog), "1380");
    parts.sizeLabel = JioNamed(new QLabel(QStringLiteral("大小(字节) :"), &dialog), "1383");
    parts.sizes = JioNamed(new QComboBox(&dialog), "1381");
    for (const char* item : {"自动探测", "200K", "500K", "1.2M", "1.44M"})
        parts.sizes->addItem(QString::fromUtf8(item));
    // Counted from zero, this is the last of the five entries; reordering the list above changes
    // the default.
    parts.sizes->setCurrentIndex(4);
    // toggled fires on a change and not for the initial state, so the look of the unchecked box
    // has to be set by hand here.
    parts.sizeLabel->setEnabled(false);
    parts.sizes->setEnabled(false);
    diskRow->addWidget(parts.split);
    diskRow->addWidget(parts.sizeLabel);
    diskRow->addWidget(parts.sizes);
    diskRow->addStretch();
    layout.addLayout(diskRow);
    layout.addWidget(new QLabel(QString::fromUtf8(startText), &dialog));

    auto* group = new QGroupBox(&dialog);
    auto* grid = new QGridLayout(group);
    parts.status = JioNamed(new QLabel(group), "1384");
    parts.place = JioNamed(new QLabel(group), "1385");
    parts.time = JioNamed(new QLabel(group), "1386");
    parts.time->setMinimumHeight(2 * parts.time->fontMetrics().height());
    parts.place->setWordWrap(true);
    parts.progress = JioNamed(new ZvTemplate::CPercentProgressBar(group), "1013");
    parts.progress->setMinimumSize(260, 18);
    // Stays hidden until ShowJioStart shows it.
    parts.progress->hide();
    // Captions and values are paired by position, so a new row needs an entry in both arrays and a
    // higher loop bound.
    const char* captions[] = {"状态：", "位置：", "时间：", "进度："};
    QWidget* values[] = {parts.status, parts.place, parts.time, parts.progress};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[row]), group), row, 0, Qt::AlignTop);
        grid->addWidget(values[row], row, 1);
    }
    grid->setColumnStretch(1, 1);
    layout.addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    parts.start = JioNamed(new QPushButton(QStringLiteral("开始"), &dialog), "1");
    parts.close = JioNamed(new QPushButton(QStringLiteral("关闭"), &dialog), "2");
    parts.start->setDefault(true);
    buttons->addWidget(parts.start);
    buttons->addWidget(parts.close);
    layout.addLayout(buttons);

    QObject::connect(parts.close, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The lambda copies the two pointers, because parts is a local that is gone by the time the
    // signal fires. Naming the dialog as context ends the connection with it.
    QObject::connect(parts.split, &QCheckBox::toggled, &dialog, [label = parts.sizeLabel, list = parts.sizes](bool on) {
        label->setEnabled(on);
        list->setEnabled(on);
    });
    QObject::connect(parts.output, &QLineEdit::editingFinished, &dialog,
                     [edit = parts.output] { JioRecoverOutputOf(edit->text()); });
    QObject::connect(browse, &QToolButton::clicked, &dialog, [edit = parts.output] {
        // Done before the file dialog opens, so that it lists the settled folder.
        JioRecoverOutputOf(edit->text());
        FileDialogRequest request;
        request.open = false;
        request.defaultExt = "jio";
        request.fileName = edit->text().toStdString();
        request.filter = "久其上报数据 (*.jio;*.JIO)|*.jio;*.JIO||";
        std::string path;
        if (GetFileName(request, path)) {
            edit->setText(QString::fromStdString(path));
            // The chosen path may lie in another folder, and setText does not emit
            // editingFinished, so the recovery has to be called explicitly.
            JioRecoverOutputOf(edit->text());
        }
    });
    return parts;
}

bool ReadOutputPath(const JioDialogParts& parts, std::string& folder, std::string& name)
{
    const std::string path = parts.output->text().trimmed().toStdString();
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos)
        return false;
    // "/out/X.jio" gives "/out/" and "X.jio". Both outputs are written as soon as a separator is
    // found, even when the result is then false.
    folder = path.substr(0, cut + 1);
    name = path.substr(cut + 1);
    // "." and ".." name directories, never a file to write.
    return !folder.empty() && !name.empty() && name != "." && name != "..";
}

std::string JioElapsedText(std::int64_t startMs, std::int64_t endMs)
{
    // Adding 500 rounds to the nearest second: 3725600 ms become 3726 s, shown as 1 hour, 2
    // minutes, 6 seconds. The start and end texts are cut to the second instead, so the duration
    // can differ by one from their difference.
    const std::int64_t seconds = (endMs - startMs + 500) / 1000;
    return Format("开始：%s \n结束：%s \n耗时：%d时%d分%d秒", JioTimeText(startMs).toStdString().c_str(),
                  JioTimeText(endMs).toStdString().c_str(), static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

void ShowJioStart(const JioDialogParts& parts, const char* status, std::int64_t startMs)
{
    parts.progress->show();
    parts.status->setText(QString::fromUtf8(status));
    parts.place->setText(parts.output->text());
    parts.time->setText(JioTimeText(startMs));
}

void ShowJioOutcome(const JioDialogParts& parts, bool done, std::int64_t startMs, std::int64_t endMs)
{
    // Success leaves the path and the progress bar in view; a failure takes the group back to an
    // idle look with the status text alone.
    if (done) {
        parts.status->setText(QStringLiteral("完成"));
        parts.time->setText(QString::fromStdString(JioElapsedText(startMs, endMs)));
        return;
    }
    parts.progress->hide();
    parts.status->setText(QStringLiteral("失败"));
    parts.place->clear();
    parts.time->clear();
}

}  // namespace Ravmuth
