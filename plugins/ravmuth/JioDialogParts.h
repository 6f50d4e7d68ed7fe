#pragma once

// The controls both upload dialogs share below their choice of data: the
// output file (edit 1379 with the icon button 1382), the disk options (1380,
// 1383, 1381), the status group (1384, 1385, 1386, progress bar 1013) and the
// buttons 开始 (1) and 关闭 (2).

#include <cstdint>
#include <string>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ZvTemplate {
class CPercentProgressBar;
}

namespace Ravmuth {

struct JioDialogParts {
    QLineEdit* output = nullptr;
    QCheckBox* split = nullptr;
    QLabel* sizeLabel = nullptr;
    QComboBox* sizes = nullptr;
    QLabel* status = nullptr;
    QLabel* place = nullptr;
    QLabel* time = nullptr;
    ZvTemplate::CPercentProgressBar* progress = nullptr;
    QPushButton* start = nullptr;
    QPushButton* close = nullptr;
};

// Adds the controls to the layout, wires the icon button and the check box,
// and sets them up as the dialogs open (sizes disabled, "1.44M" chosen).
JioDialogParts BuildJioDialogParts(QDialog& dialog, QBoxLayout& layout, const char* startText);

// Splits edit 1379 at its last separator into the folder (with it) and the
// file name; false when either is empty.
bool ReadOutputPath(const JioDialogParts& parts, std::string& folder, std::string& name);

// "开始：%s \n结束：%s \n耗时：%d时%d分%d秒" for two times in milliseconds
// ("yyyy-MM-dd HH:mm:ss", each part of the time rounded to the second).
std::string JioElapsedText(std::int64_t startMs, std::int64_t endMs);
// The status group as a job starts: the status, the output path and the
// start time, the progress bar shown.
void ShowJioStart(const JioDialogParts& parts, const char* status, std::int64_t startMs);
// "完成" with the times, or "失败" with the bar hidden and the rest empty.
void ShowJioOutcome(const JioDialogParts& parts, bool done, std::int64_t startMs, std::int64_t endMs);

}  // namespace Ravmuth
