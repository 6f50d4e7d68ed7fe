#pragma once

// Picks a template in the folder pane of a query design window as a user
// does: opens its group and clicks it. False when the tree, the group or
// the template is not there.

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>

#include "query/ui/QueryFrames.h"

inline bool PickDesignTemplate(Query::CQueryDesignFrame& design, const char* group, const char* name)
{
    auto* tree = design.findChild<QTreeWidget*>(QStringLiteral("103"));
    if (tree == nullptr)
        return false;
    const auto item = [tree](const char* text) {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    if (item(group) == nullptr)
        return false;
    item(group)->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* found = item(name);
    if (found == nullptr)
        return false;
    tree->scrollToItem(found);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found).center());
    QCoreApplication::processEvents();
    return true;
}
