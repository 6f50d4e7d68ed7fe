/*
 * A Qt dialog that lists the vendor tasks named in a settings file and runs an upload job for the
 * chosen one inside the click handler. The settings are loaded once, while the dialog is built,
 * and the same reader is passed to each job. Start refuses incomplete input before it touches the
 * temp folder, then clears that folder before and after the job, so a run does not begin on the
 * files of an earlier one.
 */
#include "plugins/ravmuth/DlgJioUpload.h"

#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "plugins/ravmuth/JioDialogParts.h"
#include "plugins/template/PercentProgressBar.h"
#include "plugins/template/PluginEntry.h"
#include "plugins/template/PropertiesReader.h"

namespace Ravmuth {

namespace {

class CDlgJioUpload : public QDialog {
public:
    CDlgJioUpload(const JioFolders& folders, JioClock clock)
        : m_folders(folders), m_settingsFile(folders.settingsPath), m_clock(std::move(clock))
    {
        // Start calls the clock without a test, and calling an empty std::function throws, so a
        // default is put in here.
        if (!m_clock)
            m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
        setWindowTitle(QStringLiteral("上报久其数据"));
        setObjectName(QStringLiteral("449"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("选择要上报数据的任务："), this));
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("1001"));
        m_list->setSortingEnabled(true);
        layout->addWidget(m_list);
        m_parts = BuildJioDialogParts(*this, *layout, "单击“开始”，开始传出：");
        connect(m_parts.start, &QPushButton::clicked, this, [this] { Start(); });
        Load();
    }

private:
    // Splits the setting at semicolons, trims spaces at both ends and drops blank entries: " A ;
    // ;B" lists "A" and "B". A missing setting leaves the list empty, and Start then asks for a
    // task.
    void Load()
    {
        m_settingsFile.LoadFile();
        std::stringstream list(m_settingsFile.GetString("tasklist", ""));
        std::string item;
        while (std::getline(list, item, ';')) {
            const std::size_t first = item.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            const std::size_t last = item.find_last_not_of(' ');
            m_list->addItem(QString::fromStdString(item.substr(first, last - first + 1)));
        }
        // The list sorts itself, so row 0 is the first name in sort order, not the first in the
        // setting.
        if (m_list->count() > 0)
            m_list->setCurrentRow(0);
    }

    void Start()
    {
        JioJobRequest request;
        if (!ReadOutputPath(m_parts, request.outputFolder, request.fileName)) {
            MessageBox("请指定上报数据文件");
            return;
        }
        QListWidgetItem* chosen = m_list->currentItem();
        if (!chosen || !chosen->isSelected()) {
            MessageBox("请指定要上报的任务名");
            return;
        }
        request.taskName = chosen->text().toStdString();
        request.split = m_parts.split->isChecked();
        request.capacity = JioCapacityOfItem(m_parts.sizes->currentIndex());
        // With splitting on, 65535 is refused and 65536 accepted. A capacity of 0 or less passes
        // this test and goes to the job as it is.
        if (request.split && request.capacity > 0 && request.capacity < 65536) {
            MessageBox("分盘大小不能小于64K");
            return;
        }
        const std::int64_t start = m_clock();
        ShowJioStart(m_parts, "生成上报数据...", start);
        dfDeleteFiles(m_folders.tempFolder);
        CJioUploadJob job(m_folders, m_settingsFile);
        job.SetProgress(m_parts.progress);
        // The job keeps the event loop waiting until it returns, so a changed label would not be
        // drawn by itself; repaint draws it at once.
        job.SetStatus([this](const std::string& text) {
            m_parts.status->setText(QString::fromStdString(text));
            m_parts.status->repaint();
        });
        bool done = false;
        ZvTemplate::GuardEntry([&] {
            done = job.Run(request);
            return 1;
        });
        // A failed run passes its start time as the end, which makes the elapsed time zero and
        // leaves the clock unread.
        ShowJioOutcome(m_parts, done, start, done ? m_clock() : start);
        dfDeleteFiles(m_folders.tempFolder);
        if (done)
            MessageBox("上报数据完成");
    }

    JioFolders m_folders;
    ZvTemplate::CFilePropertiesReader m_settingsFile;
    JioClock m_clock;
    QListWidget* m_list;
    JioDialogParts m_parts;
};

}  // namespace

std::unique_ptr<QDialog> CreateJioUploadDialog(const JioFolders& folders, JioClock clock)
{
    return std::make_unique<CDlgJioUpload>(folders, std::move(clock));
}

}  // namespace Ravmuth
