#pragma once

// The window that the node sum (297) and node check (469) dialogs share: the
// unit tree 1251 on the left, filled from the caller's builder in the
// document's unit order; on the right the dialog's option boxes, then OK "1"
// "确认" and Cancel "2" at the bottom. Only the two dialogs' .cpp files
// include this header.

#include <initializer_list>
#include <string>

#include <QDialog>

#include "report/ui/UnitTree.h"

class CQuorbinDoc;
class IUnitTreeBuilder;
class QPushButton;
class QRadioButton;

namespace NodeDialog {

struct Window {
    Window(QWidget* parent, const char* id, const char* title);

    // After the option boxes, so that Tab reaches the buttons last.
    void LayOut(std::initializer_list<QWidget*> boxes, const char* cancelText, int width, int height);
    void FillTree(IUnitTreeBuilder* builder, CQuorbinDoc* document, const std::string& currentUnit);
    // The current node when it has subordinate units; otherwise null after
    // the message that says which is missing.
    const Report::CNodeTreeCtrl::Node* ParentNode(const char* noNode, const char* noChildren) const;
    // IDOK or IDCANCEL; the tree's items go before the builder's nodes can
    // change.
    int Run();

    QDialog dialog;
    Report::CUnitTree unitTree;
    QTreeWidget* tree;
    QPushButton* ok = nullptr;
};

QRadioButton* NewRadio(QDialog& dialog, const char* id, const char* text);

}  // namespace NodeDialog
