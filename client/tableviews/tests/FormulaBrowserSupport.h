#pragma once

// The formula browser tests' task: the demo task, or a variant of it, open
// with its scripts compiled, and a browser over it.

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/FormulaBrowse.h"
#include "client/tableviews/FormulaView.h"
#include "client/tableviews/ScintillaWnd.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/FormulaSetManagerNew.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Table.h"

namespace FormulaBrowserTest {

using Sci = QsciScintillaBase;

struct FormulaTask {
    // change runs on the made folder before the task opens.
    explicit FormulaTask(const std::function<void(const std::filesystem::path&)>& change = {})
    {
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.path.string(), &error)) << error;
        if (change)
            change(dir.path);
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask((dir.path / "demo.kvt").string()));
        doc.InitScripts(0);
    }
    // The formulas of the default set as the file holds them.
    std::unique_ptr<CNewTaskScript> StoredSet(const std::string& name = CFormulaSetManager::DEFAULT_FORMULASET)
    {
        CFormulaSetManager::m_basePath = dir.path.string();
        auto manager = CFormulaSetManagerFactory::getInstance()->getFormulaSetManager(1);
        return dynamic_cast<CFormulaSetManagerNew&>(*manager).loadFormulaSet_new(name);
    }
    std::string Texts(const std::string& tableID, ENKIND kind) const
    {
        std::string out;
        for (const STFORMULA* f : doc.GetNewTaskScript()->GetTableFormulas(tableID, kind))
            out += f->formula + ";";
        return out;
    }
    ZkTest::TempDir dir;
    CQuorbinDoc doc;
};

// The demo task with "formulaeditable" taken out of its settings.
inline void NotEditable(const std::filesystem::path& dir)
{
    Properties config;
    ASSERT_TRUE(config.Load((dir / "config.properties").string().c_str()));
    config.RemoveKey("formulaeditable");
    ASSERT_TRUE(config.Save((dir / "config.properties").string().c_str()));
}

struct Browser {
    Browser(FormulaTask& task, int node) : browse(node, &task.doc)
    {
        browse.resize(1024, 768);
        browse.show();
        QApplication::processEvents();
    }
    Quarne::CFormulaView& View() { return *browse.GetFormulaView(); }
    Quarne::CScintillaWnd& Editor() { return *View().GetEditor(); }
    Quarne::CScintillaWnd& Output() { return *browse.GetOutputView()->GetEditor(); }
    std::string Text() { return Editor().GetText(); }
    // Types the whole text as the user would (a modification).
    void Type(const std::string& text)
    {
        Editor().SendEditor(Sci::SCI_SELECTALL);
        Editor().SendEditor(Sci::SCI_REPLACESEL, 0, text.c_str());
    }
    bool Modified() { return Editor().SendEditor(Sci::SCI_GETMODIFY) != 0; }
    void Select(int node) { browse.GetTreeView()->setCurrentItem(browse.GetTreeView()->FindNode(node)); }
    std::string Current()
    {
        QTreeWidgetItem* item = browse.GetTreeView()->currentItem();
        return item ? item->text(0).toStdString() : std::string();
    }
    Quarne::CFormulaBrowse browse;
};

// Runs steps on the next modal dialog once it is up.
inline void OnNextModal(std::function<void(QDialog&)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
    });
}

}  // namespace FormulaBrowserTest
