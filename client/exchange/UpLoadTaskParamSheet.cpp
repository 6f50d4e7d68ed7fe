/*
 * Builds the three pages of the wizard that installs a task-parameter archive. The pages do not
 * talk to each other but share the sheet's public members: page 1 stores the archive path, page 2
 * the mode and target folder, and page 3 calls InstallParamFile, which turns them into a
 * TaskUnpackRequest. Each page's validatePage guards the way forward, so the install starts from
 * values the earlier pages accepted. The caller sets the current and open task folders beforehand,
 * as page 2 reads the former when it is entered.
 */
#include "client/exchange/UpLoadTaskParamSheet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizardPage>
#include <filesystem>

#include "client/exchange/TaskUnpack.h"
#include "common/fileutil/FileUtil.h"
#include "common/fileutil/ui/DirectoryDialog.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;

namespace {

// The label is a child of the page, which deletes it; callers may ignore the returned pointer. The
// text must be UTF-8.
QLabel* AddTaskParamText(QVBoxLayout* layout, QWidget* page, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

}  // namespace

// First step: the path may be typed or chosen with the button, and reaches the sheet once
// validatePage accepts it.
class CUpLoadTaskParamPage1 : public QWizardPage {
public:
    explicit CUpLoadTaskParamPage1(CUpLoadTaskParamSheet* sheet) : QWizardPage(sheet), m_pSheet(sheet)
    {
        setObjectName(QStringLiteral("113"));
        setTitle(QStringLiteral("装入任务参数(Step 1 of 3)"));
        auto* layout = new QVBoxLayout(this);
        AddTaskParamText(layout, this, "请选择要装入的任务参数文件。\n\n然后单击下一步。");
        m_pFile = new QLineEdit(this);
        m_pFile->setObjectName(QStringLiteral("1021"));
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        browse->setObjectName(QStringLiteral("1018"));
        auto* row = new QHBoxLayout;
        row->addWidget(m_pFile, 1);
        row->addWidget(browse);
        layout->addLayout(row);
        auto* group = new QGroupBox(QStringLiteral("任务简介"), this);
        auto* groupLayout = new QVBoxLayout(group);
        m_pDescription = new QLabel(group);
        m_pDescription->setObjectName(QStringLiteral("1020"));
        groupLayout->addWidget(m_pDescription);
        layout->addWidget(group, 1);
        // When GetFileName returns false, the field and the description stay as they were. The
        // page is the context object, so the connection ends with it.
        connect(browse, &QPushButton::clicked, this, [this] {
            FileDialogRequest request;
            request.filter = "任务参数文件(*.apr)|*.apr||";
            std::string path;
            if (GetFileName(request, path)) {
                m_pFile->setText(QString::fromStdString(path));
                m_pDescription->clear();
            }
        });
    }

    bool validatePage() override
    {
        const std::string path = m_pFile->text().toStdString();
        if (path.empty()) {
            MessageBox("请先选择任务参数文件.");
            return false;
        }
        // Refuses a missing path and a folder alike; a symbolic link to a regular file passes. The
        // content is not looked at here: a damaged archive is reported by the install in step 3.
        if (!fs::is_regular_file(path)) {
            MessageBox("要装入的任务参数文件不存在. 无法继续.\n\n 请检查文件名是否正确.");
            return false;
        }
        m_pSheet->m_strParamFile = path;
        return true;
    }

private:
    // The sheet is also the page's parent and outlives it, so the pointer needs no check.
    CUpLoadTaskParamSheet* m_pSheet;
    QLineEdit* m_pFile;
    QLabel* m_pDescription;
};

// Second step: a new task folder or an update of the current task. The choice is kept in the
// sheet's m_nMode, not in the page, and SetMode brings the controls in line with it.
class CUpLoadTaskParamPage2 : public QWizardPage {
public:
    explicit CUpLoadTaskParamPage2(CUpLoadTaskParamSheet* sheet) : QWizardPage(sheet), m_pSheet(sheet)
    {
        setObjectName(QStringLiteral("115"));
        setTitle(QStringLiteral("装入任务参数(Step 2 of 3)"));
        auto* layout = new QVBoxLayout(this);
        AddTaskParamText(layout, this, "请选择任务装入到的目标位置。\n\n然后单击下一步开始装入。");
        m_pNew = new QRadioButton(QStringLiteral("装入并新建任务"), this);
        m_pNew->setObjectName(QStringLiteral("1244"));
        m_pUpdate = new QRadioButton(QStringLiteral("更新当前任务参数"), this);
        m_pUpdate->setObjectName(QStringLiteral("1245"));
        m_pFolder = new QLineEdit(this);
        m_pFolder->setObjectName(QStringLiteral("1023"));
        m_pBrowse = new QPushButton(QStringLiteral("..."), this);
        m_pBrowse->setObjectName(QStringLiteral("1003"));
        layout->addWidget(m_pNew);
        auto* row = new QHBoxLayout;
        row->addWidget(m_pFolder, 1);
        row->addWidget(m_pBrowse);
        layout->addLayout(row);
        layout->addWidget(m_pUpdate);
        m_pGroup = new QGroupBox(QStringLiteral("当前任务"), this);
        auto* groupLayout = new QVBoxLayout(m_pGroup);
        m_pCurrent = new QLabel(m_pGroup);
        m_pCurrent->setObjectName(QStringLiteral("1243"));
        groupLayout->addWidget(m_pCurrent);
        layout->addWidget(m_pGroup, 1);
        // The Part's "C:\": the user's home folder.
        m_pFolder->setText(QString::fromStdString(fs::path(::getenv("HOME") ? ::getenv("HOME") : "/").string()));
        // clicked is emitted for the user's action and not by setChecked, so SetMode can check a
        // button without being called again.
        connect(m_pNew, &QRadioButton::clicked, this, [this] { SetMode(0); });
        connect(m_pUpdate, &QRadioButton::clicked, this, [this] { SetMode(1); });
        connect(m_pBrowse, &QPushButton::clicked, this, [this] {
            std::string folder = m_pFolder->text().toStdString();
            // The chooser works on a local copy, and a result of 0 leaves the field unchanged. A
            // caller can replace the dialog by setting m_chooseFolder.
            const int chosen = m_pSheet->m_chooseFolder ? m_pSheet->m_chooseFolder(folder) : getDirectory(folder);
            if (chosen)
                m_pFolder->setText(QString::fromStdString(folder));
        });
    }

    void initializePage() override
    {
        // Read on entering the page rather than in the constructor, because the caller sets the
        // folder after the sheet is built. For "/data/T1" the name shown is "T1".
        const std::string& current = m_pSheet->m_strCurrentTaskDir;
        m_pCurrent->setText(QString::fromStdString(
            Format(" 名称: %s \n\n 位置: %s \n\n ", fs::path(current).filename().string().c_str(), current.c_str())));
        // Without a current task there is nothing to update, so both the choice and the box
        // describing the task are hidden.
        m_pUpdate->setVisible(!current.empty());
        m_pGroup->setVisible(!current.empty());
        // Shows the mode the sheet already holds, so an earlier choice survives going back and
        // forth.
        SetMode(m_pSheet->m_nMode);
    }

    bool validatePage() override
    {
        // Hiding the button does not rule out mode 1, since m_nMode is public and can be set from
        // outside; hence the test for an empty folder. The target folder field plays no part in
        // this mode.
        if (m_pSheet->m_nMode == 1) {
            if (m_pSheet->m_strCurrentTaskDir.empty()) {
                MessageBox("没有当前任务,不能更新任务参数.");
                return false;
            }
            return true;
        }
        const std::string folder = m_pFolder->text().toStdString();
        if (folder.empty()) {
            MessageBox("请选择任务要装入的目标路径.");
            return false;
        }
        if (!fs::is_directory(folder)) {
            if (MessageBox(Format(" 目录\"%s\" 不存在.\n\n 要创建吗?", folder.c_str()), {},
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            std::error_code ec;
            fs::create_directories(folder, ec);
            // The folder is looked at again instead of reading ec, so what counts is whether a
            // directory is there now. Missing parents are created too.
            if (!fs::is_directory(folder)) {
                MessageBox(Format(" 目录\"%s\" 不正确.\n\n 请重新输入目录.", folder.c_str()));
                return false;
            }
        }
        // This is the parent folder: the install adds the archive's root name below it, so "/data"
        // with root "T1" becomes "/data/T1".
        m_pSheet->m_strTargetDir = folder;
        return true;
    }

private:
    // Keeps the sheet's mode, the checked button and the folder row in step; change the mode
    // through here while the page is in use. Checking one button unchecks the other, as radio
    // buttons of one parent exclude each other.
    void SetMode(int mode)
    {
        m_pSheet->m_nMode = mode;
        (mode == 1 ? m_pUpdate : m_pNew)->setChecked(true);
        m_pFolder->setEnabled(mode == 0);
        m_pBrowse->setEnabled(mode == 0);
    }

    CUpLoadTaskParamSheet* m_pSheet;
    QRadioButton* m_pNew;
    QRadioButton* m_pUpdate;
    QLineEdit* m_pFolder;
    QPushButton* m_pBrowse;
    QGroupBox* m_pGroup;
    QLabel* m_pCurrent;
};

// Last step: lists the parts of the package and runs the install when the user goes on.
class CUpLoadTaskParamPage3 : public QWizardPage {
public:
    explicit CUpLoadTaskParamPage3(CUpLoadTaskParamSheet* sheet) : QWizardPage(sheet), m_pSheet(sheet)
    {
        setObjectName(QStringLiteral("114"));
        setTitle(QStringLiteral("装入任务参数(Step 3 of 3)"));
        auto* layout = new QVBoxLayout(this);
        AddTaskParamText(layout, this, "请指定要装入哪几项参数。\n\n 然后单击下一步开始装入.");
        m_pItems = new QListWidget(this);
        m_pItems->setObjectName(QStringLiteral("1002"));
        layout->addWidget(m_pItems, 1);
    }

    void initializePage() override
    {
        // The install always takes the whole package; the ticks are shown only.
        m_pItems->clear();
        // The list is emptied first because the page can be entered again after going back, and
        // each visit would otherwise add three more rows. Every item is inserted into the list by
        // its constructor and belongs to it.
        for (const char* text : {"基本表格式", "基本表公式", "测算表参数"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(text), m_pItems);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }

    // Returns false even after a successful install, so the wizard stays on this page in its
    // finish-only state; the next click then passes without installing twice. After a failure the
    // state is unchanged, and another click tries again.
    bool validatePage() override
    {
        if (m_pSheet->IsFinishOnly())
            return true;
        if (m_pSheet->InstallParamFile())
            m_pSheet->SetFinishOnly();
        return false;
    }

private:
    CUpLoadTaskParamSheet* m_pSheet;
    QListWidget* m_pItems;
};

// The pages receive the sheet while it is still being constructed, so their constructors may store
// the pointer but should not rely on a finished sheet. As child objects they are deleted by Qt,
// not through these members. The order of the addPage calls is the order of the steps.
CUpLoadTaskParamSheet::CUpLoadTaskParamSheet(QWidget* parent)
    : CWizardSheet(parent), m_pPage1(new CUpLoadTaskParamPage1(this)), m_pPage2(new CUpLoadTaskParamPage2(this)),
      m_pPage3(new CUpLoadTaskParamPage3(this))
{
    setWindowTitle(QStringLiteral("装入任务参数"));
    addPage(m_pPage1);
    addPage(m_pPage2);
    addPage(m_pPage3);
}

CUpLoadTaskParamSheet::~CUpLoadTaskParamSheet() = default;

bool CUpLoadTaskParamSheet::InstallParamFile()
{
    // Cleared before each attempt, so GetTaskFile does not report the file of an earlier install
    // after a failure.
    m_strTaskFile.clear();
    TaskUnpackRequest request;
    request.archive = m_strParamFile;
    request.mode = m_nMode;
    // Mode 1 passes the task folder itself, mode 0 the folder that will contain the new one;
    // UnpackTask reads the field accordingly.
    request.folder = m_nMode == 1 ? m_strCurrentTaskDir : m_strTargetDir;
    request.currentTaskFolder = m_strOpenTaskDir;
    request.closeDocuments = m_closeDocuments;
    request.progressParent = this;
    return InstallTaskParamFile(request, m_strTaskFile);
}
