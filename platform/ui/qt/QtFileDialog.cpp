/*
 * Turns a FileDialogRequest into Qt's title, start path and filter string, runs the matching
 * static QFileDialog call and hands the choice back as std::string paths. Both dialogs share the
 * same helpers for filter and start path.
 */
#include "platform/ui/qt/QtFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

// The request's filter in Qt's form, "name (*.a *.b);;...".
QString QtFileDialogFilter(const FileDialogRequest& request)
{
    QStringList filters;
    for (const auto& [name, patterns] : SplitFileFilter(request.filter)) {
        QString list = QString::fromStdString(patterns);
        // Qt separates patterns by spaces: "*.txt;*.log" under the name "Text" ends as "Text
        // (*.txt *.log)".
        list.replace(';', ' ');
        // A name that shows its patterns already ("电子表格文件(*.xlsx)",
        // "所有文件 (*.*)") is what Qt reads them from; appending them again
        // would show them twice.
        const QString shown = QString::fromStdString(name);
        if (shown.endsWith('(' + list + ')'))
            filters << shown;
        else
            filters << shown + QStringLiteral(" (") + list + ')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtFileDialogStart(const FileDialogRequest& request)
{
    QString start = request.initialDir.empty() ? QDir::homePath() : QString::fromStdString(request.initialDir);
    // A start path that ends in a file name makes Qt preselect that name. An absolute fileName
    // replaces the folder, as QDir::filePath returns it unchanged.
    if (!request.fileName.empty())
        start = QDir(start).filePath(QString::fromStdString(request.fileName));
    return start;
}

}  // namespace

// Looked up for each dialog; null, and so no parent, when no window of the program is active.
QWidget* QtFileDialog::Owner() const
{
    return m_pParent ? m_pParent : QApplication::activeWindow();
}

bool QtFileDialog::Show(const FileDialogRequest& request, std::string& path)
{
    const QString title = QString::fromStdString(request.title);
    const QString start = QtFileDialogStart(request);
    const QString filter = QtFileDialogFilter(request);
    const QString chosen = request.open ? QFileDialog::getOpenFileName(Owner(), title, start, filter)
                                        : QFileDialog::getSaveFileName(Owner(), title, start, filter);
    // Cancelling gives an empty name; path is then left untouched.
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

// Chosen files are appended and the result tells whether paths holds any, so pass an empty vector.
bool QtFileDialog::ShowFiles(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    const QStringList chosen = QFileDialog::getOpenFileNames(Owner(), QString::fromStdString(request.title),
                                                             QtFileDialogStart(request), QtFileDialogFilter(request));
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());
    return !paths.empty();
}
