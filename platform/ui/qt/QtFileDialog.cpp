#include "platform/ui/qt/QtFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

bool QtFileDialog::Show(const FileDialogRequest& request, std::string& path)
{
    QStringList filters;
    for (const auto& [name, patterns] : SplitFileFilter(request.filter)) {
        QString list = QString::fromStdString(patterns);
        list.replace(';', ' ');
        filters << QString::fromStdString(name) + QStringLiteral(" (") + list + ')';
    }
    QString start = request.initialDir.empty() ? QDir::homePath() : QString::fromStdString(request.initialDir);
    if (!request.fileName.empty())
        start = QDir(start).filePath(QString::fromStdString(request.fileName));
    const QString title = QString::fromStdString(request.title);
    const QString filter = filters.join(QStringLiteral(";;"));
    const QString chosen = request.open ? QFileDialog::getOpenFileName(m_pParent, title, start, filter)
                                        : QFileDialog::getSaveFileName(m_pParent, title, start, filter);
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}
