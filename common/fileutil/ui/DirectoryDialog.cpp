/*
 * Runs a modal folder chooser, hands the focus back to the window it covered, and writes path only
 * once a choice is certain.
 */
#include "common/fileutil/ui/DirectoryDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

int getDirectory(std::string& path)
{
    // The window can be destroyed while exec runs its own event loop; the QPointer then turns
    // null, hence the test before it is used again.
    QPointer<QWidget> owner = QApplication::activeWindow();
    QFileDialog dialog(owner, QStringLiteral("请选择目录"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (owner) {
        owner->setEnabled(true);
        owner->raise();
        owner->activateWindow();
    }
    const QStringList files = dialog.selectedFiles();
    if (!chosen || files.isEmpty() || files.front().isEmpty())
        return 0;
    path = files.front().toStdString();
    return 1;
}
