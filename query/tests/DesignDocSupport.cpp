/*
 * Writes template files into a task folder and drives a design document over them. SetUp registers
 * the fixture's command bars and host globally and routes commands to the document; a test then
 * calls Open and picks templates by name. Open, Select and WriteDesignTemplate use ASSERT, which
 * ends only the helper, so the calling test runs on after a failure there.
 */
#include "query/tests/DesignDocSupport.h"

#include <QComboBox>
#include <QToolBar>

#include "query/IndicatorTable.h"
#include "query/TaskLoading.h"
#include "query/DirectoryTreeBuilder.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace QueryTest {

void WriteDesignTemplate(const QueryTaskFolder& folder, const std::string& relative, int kind,
                         const std::vector<std::string>& indicators, const std::string& condition)
{
    CTaskLoading loader;
    ASSERT_TRUE(loader.LoadTask(folder.TaskPath().c_str(), QueryTaskFolder::DB_NAME));
    Query::STSCALARS scalars;
    // "T01[4,2]" names the cell at physical row 4, column 2 by its field.
    for (const std::string& text : indicators) {
        // Without a bracket, open is npos and substr yields the whole text. A text with no comma
        // or no matching table is passed on unchanged.
        const std::size_t open = text.find('['), comma = text.find(',');
        CTable* task = nullptr;
        for (CTable* t : loader.GetTables())
            if (t->GetTableID() == text.substr(0, open))
                task = t;
        if (comma == std::string::npos || !task) {
            scalars.scalars.push_back(text);
            continue;
        }
        // stoi stops at the first character that is no digit: for "T01[4,2]" it reads "4,2]" as 4
        // and "2]" as 2.
        const int row = std::stoi(text.substr(open + 1)), col = std::stoi(text.substr(comma + 1));
        scalars.scalars.push_back(task->GetTableID() + "[" + task->GetCellDBFieldName(row, col) + "]");
    }
    std::unique_ptr<CTable> table =
        kind == 4 ? Query::BuildIndicatorRowTable(scalars, loader.GetTables(), nullptr)
                  : Query::BuildIndicatorTable(scalars, loader.GetTables(), false, kind != 3, nullptr);
    table->SetTableID("Q1");
    table->SetTableName("利润清单");
    Properties settings;
    settings.SetInt("QueryKind", kind);
    if (!condition.empty())
        settings.SetString("Condition", condition.c_str());
    const std::filesystem::path path = folder.Folder() + "/查询/模板/" + relative;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(Query::WriteTemplateFile(path.string().c_str(), {table.get()}, &settings, nullptr, nullptr));
}

void DesignDocTest::SetUp()
{
    ASSERT_TRUE(folder.ok()) << folder.error();
    g_pQueryParam->SetCommandBars(&bars);
    g_pQueryParam->SetHost(&host);
    (void)Query::UpdateTemplateQuery(&bars, nullptr, nullptr);
    // Reads doc at each call, so commands reach the document the fixture holds at that moment,
    // even after a test replaces it.
    router.SetRouteProvider([this] {
        CommandRoute route;
        route.viewDocument = doc.get();
        return route;
    });
}

void DesignDocTest::TearDown()
{
    // The documents go first, while the bars and host are still registered. The global pointers
    // are then cleared, since both objects die with the fixture.
    doc.reset();
    host.doc.reset();
    g_pQueryParam->SetCommandBars(nullptr);
    g_pQueryParam->SetHost(nullptr);
}

void DesignDocTest::Open()
{
    ASSERT_TRUE(doc->OnOpenDocument(folder.TaskPath().c_str(), QueryTaskFolder::DB_NAME));
    doc->Activate();
}

Query::CQueryDesignDoc::Node* DesignDocTest::Named(const std::string& name) const
{
    std::vector<Query::CQueryDesignDoc::Node*> all;
    // Without a tree the list stays empty and the result is null; among nodes of the same name the
    // first listed wins.
    if (Query::CDirectoryTreeBuilder* tree = doc->GetTemplateTree())
        tree->GetAllNodes(all);
    for (auto* node : all)
        if (node->name == name)
            return node;
    return nullptr;
}

void DesignDocTest::Select(const std::string& name)
{
    Query::CQueryDesignDoc::Node* node = Named(name);
    ASSERT_NE(node, nullptr) << name;
    doc->SelectTemplate(node);
}

std::string DesignDocTest::Combo() const
{
    auto* combo = bars.findChild<QComboBox*>(QStringLiteral("32816"));
    // The fallback text tells a missing combo box from one whose current text is empty.
    return combo ? combo->currentText().toStdString() : "<none>";
}

}  // namespace QueryTest
