// The entry of libWennecot.so and its two dialogs: the choice of mapping
// file ("Dialog", list 2005) when ".referfilename" names several, and the
// import dialog "准备导入数据：", whose 确定 runs the import, tells how it
// went and opens the load log.

#include <filesystem>
#include <system_error>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/plugin/ZvPluginAbi.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/DlgChooseRef.h"
#include "plugins/template/PercentProgressBar.h"
#include "plugins/template/PluginEntry.h"
#include "plugins/wennecot/DbfImportConverter.h"
#include "report/ui/DesktopOpen.h"

namespace Wennecot {
namespace {

QPushButton* DialogButton(QDialog& dialog, QBoxLayout& row, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(QString::fromLatin1(id));
    row.addWidget(button);
    return button;
}

class CDlgDataImport : public QDialog {
public:
    CDlgDataImport(CDataConverter& converter, std::string source, std::string period)
        : m_converter(converter), m_source(std::move(source)), m_period(std::move(period))
    {
        setWindowTitle(QStringLiteral("准备导入数据："));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("当前进度:"), this));
        m_progress = new ZvTemplate::CPercentProgressBar(this);
        m_progress->setObjectName(QStringLiteral("2003"));
        m_progress->setMinimumSize(260, 20);
        layout->addWidget(m_progress);
        auto* row = new QHBoxLayout;
        row->addStretch();
        QPushButton* ok = DialogButton(*this, *row, "1", "确定");
        QPushButton* cancel = DialogButton(*this, *row, "2", "取消");
        layout->addLayout(row);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { Import(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

private:
    void Import()
    {
        m_converter.SetProgress(m_progress);
        // The import never empties target tables first. Nothing may leave a
        // handler of Qt's event loop: a failure inside counts as a failed run.
        int result = 1;
        ZvTemplate::GuardEntry([&] {
            result = m_converter.Run(m_source, m_period, false);
            return result;
        });
        m_converter.ClearProgress();
        if (result != 0)
            MessageBox("数据导入失败!", "", MB_OK | MB_ICONERROR);
        else if (m_converter.GetFailedCount() > 0)
            MessageBox("部分数据未能导入，请查看日志!", "", MB_OK | MB_ICONWARNING);
        else
            MessageBox("数据导入成功!", "", MB_OK | MB_ICONINFORMATION);
        const std::string& log = m_converter.GetLogPath();
        std::error_code ec;
        if (!log.empty() && std::filesystem::is_regular_file(log, ec))
            (void)Report::OpenWithDesktop(log);
        accept();
    }

    CDataConverter& m_converter;
    std::string m_source;
    std::string m_period;
    ZvTemplate::CPercentProgressBar* m_progress;
};

int ImportData(const std::string& sourceFolder, const std::string& taskFile, const std::string& periodFolder,
               const std::string& conversion, const std::vector<std::string>& units)
{
    CDataConverter converter;
    for (const std::string& unit : units)
        converter.InsertUnitKey(unit);
    converter.SetMappingChooser([](const std::vector<std::string>& names, std::string& chosen) {
        return ZvTemplate::CDlgChooseRef::Choose(names, chosen, {"2002", "Dialog", "2005", true});
    });
    std::string folder, name;
    ZvTemplate::SplitTaskFilePath(taskFile, folder, name);
    if (converter.LoadSettings(folder, name, conversion) != 0)
        return 0;
    std::string source = sourceFolder;
    while (source.size() > 1 && (source.back() == '/' || source.back() == '\\'))
        source.pop_back();
    CDlgDataImport dialog(converter, source, periodFolder);
    dialog.exec();
    // 1 exactly when the target changed: after a Cancel, or an import that
    // wrote nothing, the client puts back what it removed before the call.
    return converter.HasChangedTarget() ? 1 : 0;
}

}  // namespace
}  // namespace Wennecot

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(ToZVData)(const char* sourcePath, const char* taskFileBase,
                                               const char* periodFolder, const char* conversionName,
                                               const char* const* units, size_t unitCount)
{
    return ZvTemplate::GuardEntry([&] {
        return Wennecot::ImportData(ZvTemplate::EntryText(sourcePath), ZvTemplate::EntryText(taskFileBase),
                                    ZvTemplate::EntryText(periodFolder), ZvTemplate::EntryText(conversionName),
                                    ZvTemplate::EntryTexts(units, unitCount));
    });
}
