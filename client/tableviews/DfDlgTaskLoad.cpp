/*
 * Runs the dialog that asks for a task file and a target folder, in wordings that depend on
 * m_nMode. The caller sets the public members, calls DoModal and reads them back; the members and
 * the widgets are separate copies, moved by TakeValues and ShowValues. The browse handlers
 * therefore take the typed text first, change one member and show both again. OnOK trims and
 * checks the values and closes the dialog only when neither is empty. The list of drives is built
 * from the mount table each time the dialog is initialised.
 */
#include "client/tableviews/DfDlgTaskLoad.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "common/fileutil/ui/DirectoryDialog.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

namespace {

// A mount point as the mount table writes it: blanks, tabs, line ends and
// backslashes as three octal digits after a backslash.
std::string TaskLoadMountPoint(const std::string& field)
{
    // A sequence needs all three digits, the first at most 3, which keeps the value within a byte:
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank, and "\377" gives 255. An incomplete or larger
    // sequence is copied as it stands.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at, char high) { return field[at] >= '0' && field[at] <= high; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1, '3') && octal(i + 2, '7') && octal(i + 3, '7')) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // The loop's own increment steps over the fourth character.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Tests for a path strictly below root. With "/media", "/media/usb" passes, while "/media" and
// "/media/" are too short and "/mediaset/x" has no slash at index 6.
bool TaskLoadUnder(const std::string& path, const std::string& root)
{
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

// The dialog must stay the first member: members are built in declaration order, and the widgets
// after it take its address as their parent. Qt's parent then owns them, so the raw pointers are
// not deleted here.
struct DfDlgTaskLoad::Window {
    TableDialog dialog;
    QComboBox* drives;
    QLabel* sourceLabel;
    QLineEdit* source;
    QLabel* targetLabel;
    QLineEdit* target;
    QPushButton* findSource;
    QPushButton* findTarget;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "211", QStringLiteral("装入任务参数"), std::move(onOk)),
          drives(new QComboBox(&dialog)),
          sourceLabel(new QLabel(QStringLiteral("分户任务参数文件:"), &dialog)),
          source(NewTableDialogEdit(&dialog, "1019")),
          targetLabel(new QLabel(QStringLiteral("装入到目标路径:"), &dialog)),
          target(NewTableDialogEdit(&dialog, "1021")),
          findSource(new QPushButton(QStringLiteral("查找"), &dialog)),
          findTarget(new QPushButton(QStringLiteral("查找"), &dialog))
    {
        drives->setObjectName(QStringLiteral("1121"));
        drives->setEditable(false);
        sourceLabel->setObjectName(QStringLiteral("1120"));
        targetLabel->setObjectName(QStringLiteral("1033"));
        findSource->setObjectName(QStringLiteral("1023"));
        findTarget->setObjectName(QStringLiteral("1024"));
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("源驱动器:"), &dialog), 0, 0);
        grid->addWidget(drives, 0, 1, 1, 2);
        grid->addWidget(sourceLabel, 1, 0);
        grid->addWidget(source, 1, 1);
        grid->addWidget(findSource, 1, 2);
        grid->addWidget(targetLabel, 2, 0);
        grid->addWidget(target, 2, 1);
        grid->addWidget(findTarget, 2, 2);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addLayout(NewTableDialogButtons(&dialog, QStringLiteral("装入")));
    }
};

// The handlers capture this, so the object must stay where it is while the window lives; the
// header deletes copying accordingly.
DfDlgTaskLoad::DfDlgTaskLoad(QWidget* parent)
    : m_strTargetDir(QDir::homePath().toStdString()), m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
    QObject::connect(m_pWindow->findSource, &QPushButton::clicked, &m_pWindow->dialog, [this] { OnFindSource(); });
    QObject::connect(m_pWindow->findTarget, &QPushButton::clicked, &m_pWindow->dialog, [this] { OnFindTarget(); });
}

// Defined here because unique_ptr needs the complete Window to destroy it, and the header only
// declares that type.
DfDlgTaskLoad::~DfDlgTaskLoad() = default;

QDialog* DfDlgTaskLoad::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// A mount table that cannot be opened yields no lines, which leaves just "/" and the home folder.
std::vector<std::string> DfDlgTaskLoad::ListDrives(const std::string& mountTable)
{
    std::vector<std::string> volumes;
    std::ifstream table(mountTable);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, point;
        // A line with fewer than two fields has no mount point and is passed over.
        if (!(fields >> device >> point))
            continue;
        const std::string path = TaskLoadMountPoint(point);
        if (TaskLoadUnder(path, "/media") || TaskLoadUnder(path, "/run/media"))
            volumes.push_back(path);
    }
    // Sorting gives the name order and also brings equal paths together, without which unique
    // would miss repeated mounts on one point.
    std::sort(volumes.begin(), volumes.end());
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    std::vector<std::string> drives = {"/", QDir::homePath().toStdString()};
    drives.insert(drives.end(), volumes.begin(), volumes.end());
    return drives;
}

int DfDlgTaskLoad::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

bool DfDlgTaskLoad::OnInitDialog()
{
    Window& w = *m_pWindow;
    // Modes 0 and 1 keep the texts the Window constructor set.
    if (m_nMode == 2) {
        w.dialog.setWindowTitle(QStringLiteral("任务恢复"));
        w.sourceLabel->setText(QStringLiteral("任务备份文件:"));
        w.targetLabel->setText(QStringLiteral("恢复到路径:"));
    } else if (m_nMode == 3) {
        w.dialog.setWindowTitle(QStringLiteral("分户任务 1.0 版转换为 2.0 版"));
        w.sourceLabel->setText(QStringLiteral("1.0 版分户任务文件:"));
        w.targetLabel->setText(QStringLiteral("转换到路径:"));
    }
    // Cleared first, so a second DoModal on the same object does not list the drives twice.
    w.drives->clear();
    for (const std::string& drive : ListDrives())
        w.drives->addItem(QString::fromStdString(drive));
    w.drives->setCurrentIndex(0);
    ShowValues();
    return true;
}

void DfDlgTaskLoad::TakeValues()
{
    m_strTargetDir = TableDialogText(m_pWindow->target);
    m_strSourceFile = TableDialogText(m_pWindow->source);
    m_strSourceDrive = m_pWindow->drives->currentText().toStdString();
}

// The drive is not written back; the combo keeps its own selection.
void DfDlgTaskLoad::ShowValues()
{
    m_pWindow->target->setText(QString::fromStdString(m_strTargetDir));
    m_pWindow->source->setText(QString::fromStdString(m_strSourceFile));
}

void DfDlgTaskLoad::OnFindSource()
{
    // Reads the edits before browsing, because ShowValues rewrites both of them and would
    // otherwise drop a target folder typed but not yet taken. It also fetches the drive chosen
    // now, used as the starting folder.
    TakeValues();
    FileDialogRequest request;
    request.open = true;
    request.initialDir = m_strSourceDrive;
    switch (m_nMode) {
    case 1:
        request.filter = "任务参数文件(*.apr)|*.apr||";
        break;
    case 2:
        request.filter = "任务备份文件(*.abk)|*.abk||";
        break;
    case 3:
        request.filter = "分户任务 1.0 版文件(*.kvt)|*.kvt||";
        break;
    default:
        request.filter = "任务参数文件(*.fpar)|*.fpar||";
        break;
    }
    // On cancel the edits stay untouched.
    std::string path;
    if (!GetFileName(request, path))
        return;
    m_strSourceFile = path;
    ShowValues();
}

void DfDlgTaskLoad::OnFindTarget()
{
    // The folder variable serves as both the starting point and the result, and is copied to the
    // member only when the browser reports success.
    TakeValues();
    std::string folder = m_strTargetDir;
    if (getDirectory(folder))
        m_strTargetDir = folder;
    ShowValues();
}

void DfDlgTaskLoad::OnOK()
{
    // The trimmed text goes to the members, so a path of blanks counts as empty. The target is
    // checked before the source, and a refusal leaves the dialog open. Only emptiness is tested;
    // whether the file or folder exists is left to the caller.
    TakeValues();
    m_strTargetDir = std::string(Text::Trim(m_strTargetDir));
    m_strSourceFile = std::string(Text::Trim(m_strSourceFile));
    if (m_strTargetDir.empty()) {
        MessageBox("目标路径不能为空!", "", MB_OK);
        return;
    }
    if (m_strSourceFile.empty()) {
        MessageBox("请先选择一个分户任务文件!", "", MB_OK);
        return;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
