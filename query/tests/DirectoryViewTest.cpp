/*
 * Drives the template tree control and its view with real Qt widgets over a small folder on disk.
 * The folder fixture installs its tree as the shared template tree, from which the view is filled.
 * Selections travel from the widget to the document, and document hints travel back to the view.
 * Menu states and a rendered window are checked last. Qt needs a QApplication before the first
 * widget is created.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/QueryDoc.h"
#include "query/ui/DirectoryTreeCtrl.h"
#include "query/ui/DirectoryView.h"
#include "query/ui/DlgQueryConditions.h"
#include "table/Properties.h"

namespace fs = std::filesystem;

namespace {

using Node = ITreeNodeBuilder::Node;

void TouchTemplate(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<ZelkorBook/>";
}

// The design document as the view sees it: it records the nodes selected.
struct FakeDesignDoc : Query::CQueryDoc, Query::ITemplateSelector {
    // Stores the name and not the pointer, so the record does not depend on how long the node
    // lives. The node must not be null. Making it current in the tree lets a later rebuild find
    // the selection again.
    void SelectTemplate(Node* node) override
    {
        selected.push_back(node->name);
        if (Query::CDirectoryTreeBuilder* tree = Query::GetTemplateTree())
            tree->SetCurrentNode(node);
    }
    std::vector<std::string> selected;
};

// A template folder shaped like the demo's "查询/模板/".
struct DemoTemplateFolder {
    // The tree is scanned before it is handed over, and SetTemplateTree takes ownership of it.
    // Tests therefore reach it through GetTemplateTree.
    DemoTemplateFolder()
    {
        TouchTemplate(root / "各单位资产合计.template");
        TouchTemplate(root / "高工资职工.template");
        TouchTemplate(root / "财务分析" / "利润清单.template");
        auto tree = std::make_unique<Query::CDirectoryTreeBuilder>(root.string().c_str());
        tree->Build();
        Query::SetTemplateTree(std::move(tree));
    }
    // Runs before the members are destroyed, so the shared tree is gone before the folder object
    // it was built from, and the next test starts without one.
    ~DemoTemplateFolder() { Query::SetTemplateTree(nullptr); }
    // Returns the first match at any depth, or nullptr, which the callers do not check.
    Node* Named(const std::string& name)
    {
        std::vector<Node*> all;
        Query::GetTemplateTree()->GetAllNodes(all);
        for (Node* node : all)
            if (node->name == name)
                return node;
        return nullptr;
    }
    ZkTest::TempDir dir;
    fs::path root = dir.path / "查询" / "模板";
};

// findItems looks at top-level items only unless told to recurse, and 利润清单 sits inside a group.
QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& name)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// A template has image 5 whether selected or not. A group has 0, and 1 when selected, and an
// unknown key is treated like a group.
TEST(DirectoryTreeCtrl, ImagesFollowTheNodeKind)
{
    DemoTemplateFolder folder;
    Query::CDirectoryTreeCtrl ctrl;
    ctrl.SetTreeBuilder(Query::GetTemplateTree());
    const std::string group = folder.Named("财务分析")->code;
    const std::string file = folder.Named("利润清单")->code;
    EXPECT_EQ(5, ctrl.GetImageIndex(file, nullptr));
    EXPECT_EQ(0, ctrl.GetImageIndex(group, nullptr));
    EXPECT_EQ(0, ctrl.GetImageIndex("99", nullptr));
    EXPECT_EQ(5, ctrl.GetSelectedImageIndex(file, nullptr));
    EXPECT_EQ(1, ctrl.GetSelectedImageIndex(group, nullptr));
    EXPECT_EQ(1, ctrl.GetSelectedImageIndex("99", nullptr));

    // A new template beside a template lands in its group.
    Node* added = Query::GetTemplateTree()->NewTemplateNode("t", file.c_str());
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(group, added->parentCode);
}

// Only a change of selection may reach the document. Filling the tree must stay silent, or opening
// the view would already select a template.
TEST(DirectoryView, SelectionsReachTheDocumentButFillingDoesNot)
{
    DemoTemplateFolder folder;
    FakeDesignDoc doc;
    Query::CDirectoryView view;
    // One object plays both roles, as the document that sends hints and as the selector that
    // receives nodes.
    view.SetDocument(&doc, &doc);
    view.OnInitialUpdate();
    QTreeWidget* tree = view.GetTreeCtrl()->GetSafeHwnd();
    EXPECT_EQ(QStringLiteral("103"), tree->objectName());
    ASSERT_EQ(3, tree->topLevelItemCount());
    EXPECT_TRUE(doc.selected.empty());

    tree->setCurrentItem(ItemNamed(tree, QStringLiteral("高工资职工")));
    EXPECT_EQ(std::vector<std::string>{"高工资职工"}, doc.selected);

    // Hint 2 rebuilds the tree and selects the builder's current node.
    Query::GetTemplateTree()->SetCurrentNode(folder.Named("利润清单"));
    doc.UpdateAllViews(Query::CQueryDoc::HINT_TREE);
    ASSERT_NE(nullptr, tree->currentItem());
    EXPECT_EQ(QStringLiteral("利润清单"), tree->currentItem()->text(0));
    // Exactly one entry is added, for the restored node. Clearing and refilling the tree must not
    // report selections of their own.
    EXPECT_EQ((std::vector<std::string>{"高工资职工", "利润清单"}), doc.selected);
    // Other hints leave the tree alone.
    doc.UpdateAllViews(Query::CQueryDoc::HINT_SELECTION);
    EXPECT_EQ(2u, doc.selected.size());
}

// With nothing selected all five entries are enabled. A selected template disables 32807 and a
// selected group disables 40507.
TEST(DirectoryView, TheMenuGreysWhatDoesNotApply)
{
    DemoTemplateFolder folder;
    Query::CDirectoryView view;
    view.OnInitialUpdate();
    Query::CDirectoryTreeCtrl* ctrl = view.GetTreeCtrl();
    QTreeWidget* tree = ctrl->GetSafeHwnd();
    // The menu is created anew on each call, so it reflects the selection at that moment. Names
    // and states are copied because the actions go with the menu.
    auto enabled = [&] {
        std::vector<std::pair<std::string, bool>> items;
        const std::unique_ptr<QMenu> menu = ctrl->CreateDirectoryMenu();
        for (QAction* action : menu->actions())
            items.emplace_back(action->objectName().toStdString(), action->isEnabled());
        return items;
    };
    using Items = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ((Items{{"40493", true}, {"40507", true}, {"32806", true}, {"32807", true}, {"32808", true}}),
              enabled());
    tree->setCurrentItem(ItemNamed(tree, QStringLiteral("各单位资产合计")));
    EXPECT_EQ((Items{{"40493", true}, {"40507", true}, {"32806", true}, {"32807", false}, {"32808", true}}),
              enabled());
    tree->setCurrentItem(ItemNamed(tree, QStringLiteral("财务分析")));
    EXPECT_EQ((Items{{"40493", true}, {"40507", false}, {"32806", true}, {"32807", true}, {"32808", true}}),
              enabled());
}

// Places the tree view and the conditions dialog side by side in one window and checks the
// rendered picture as well as the widgets.
TEST(DirectoryView, ScreenshotAt1024x768ShowsTheFolderBesideTheConditions)
{
    DemoTemplateFolder folder;
    QWidget host;
    host.resize(1024, 768);
    auto* layout = new QHBoxLayout(&host);
    Query::CDirectoryView view(&host);
    view.OnInitialUpdate();
    layout->addWidget(view.GetSafeHwnd(), 1);

    // The dialog keeps a pointer to these properties, so they are declared before it and outlive
    // it.
    Properties props;
    // Three conditions separated by "||". The expression below uses the first and the third, so
    // two of the three must be ticked.
    props.SetString("Conditions", "T01[F12]>0||T02[F3]=\"1\"||FM[DWDM]<>\"\"");
    props.SetString("Condition", "(T01[F12]>0)and (FM[DWDM]<>\"\")");
    Query::CDlgQueryConditions conditions(&host);
    conditions.m_pProperties = &props;
    conditions.OnInitDialog();
    QDialog* dialog = conditions.GetSafeHwnd();
    // Turns the dialog from a window of its own into an ordinary child, so that the layout can
    // place it and the grab includes it.
    dialog->setWindowFlags(Qt::Widget);
    layout->addWidget(dialog, 1);
    host.show();
    QTreeWidget* tree = view.GetTreeCtrl()->GetSafeHwnd();
    // Opens the group, otherwise 利润清单 would not be drawn. The events processed next let layout and
    // painting catch up before the grab.
    tree->expandAll();
    QApplication::processEvents();

    const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pixel count below uses widget coordinates as image coordinates, which holds only if the
    // picture has the window's size.
    ASSERT_EQ(QSize(1024, 768), shot.size());
    for (const char* name : {"各单位资产合计", "高工资职工", "财务分析", "利润清单"}) {
        QTreeWidgetItem* item = ItemNamed(tree, QString::fromUtf8(name));
        ASSERT_NE(nullptr, item) << name;
        EXPECT_FALSE(item->icon(0).isNull()) << name;
    }
    // QFontInfo reports the font really used, not the one requested, so a silent substitution
    // shows up here.
    const QString family = QFontInfo(tree->font()).family();
    EXPECT_TRUE(family == "Noto Serif CJK SC" || family == "WenQuanYi Micro Hei") << family.toStdString();
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1006"));
    ASSERT_NE(nullptr, list);
    int ticked = 0;
    for (int i = 0; i < list->count(); ++i)
        ticked += list->item(i)->checkState() == Qt::Checked;
    EXPECT_EQ(2, ticked);

    // Counts the pixels of a widget with a gray value below 110 of 255, as a sign that text was
    // drawn. The area is clipped to the picture so that no pixel outside it is read. The loops use
    // "<=" because bottom() and right() of a QRect are still inside it.
    auto darkPixels = [&](QWidget* w) {
        const QRect area = QRect(w->mapTo(&host, QPoint(0, 0)), w->size()).intersected(shot.rect());
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 110;
        return dark;
    };
    EXPECT_GT(darkPixels(tree), 200);  // the four names
    EXPECT_GT(darkPixels(list), 200);
    // The picture is written only when the variable names a folder. The result of the test does
    // not depend on it.
    if (const char* keep = std::getenv("ZK_KEEP_SCREENSHOTS"))
        shot.save(QString::fromLocal8Bit(keep) + QStringLiteral("/query-template-folder.png"));
}

}  // namespace
