/*
 * Pushes and pops Qt's override cursor, so each Begin needs one End.
 */
#include "platform/ui/qt/WaitCursorQt.h"

#include <QCursor>
#include <QGuiApplication>

void QtWaitCursorSink::Begin()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtWaitCursorSink::End()
{
    QGuiApplication::restoreOverrideCursor();
}
