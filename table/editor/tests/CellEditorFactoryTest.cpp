/*
 * Checks how a cell is matched to the editor that serves it, in two steps: GetEditorKey turns the
 * cell's attributes, style keys, dictionary and the table's design mode into a number, and
 * GetCellEditor returns what is registered under that number, or null. The first test pins the
 * numbers down with a table of cases. The next ones use a windowless probe to check null results,
 * ownership and listeners. The last registers the library's real editors under keys 0 to 4 and
 * runs a start and a stop through them.
 */
#include <gtest/gtest.h>

#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/editor/CellEditorFactory.h"
#include "table/editor/ComboboxCellEditor.h"
#include "table/editor/DateCellEditor.h"
#include "table/editor/DefaultCellEditor.h"
#include "table/editor/DesignCellEditor.h"
#include "table/editor/TreeComboboxCellEditor.h"
#include "table/editor/tests/EditorTestSupport.h"

// The one source of this test program that tells the leak checker about fonts.
#include "platform/gdi/tests/FontLeakSuppression.h"

using ZelkorTable::CellEditorFactory;

namespace {

// An editor that only counts as one: it has no window.
class FactoryProbeEditor : public ZelkorTable::CellEditor {
public:
    // The counter is optional and belongs to the test, which must keep it alive longer than the
    // probe.
    explicit FactoryProbeEditor(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~FactoryProbeEditor() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    bool CreateEditor(QWidget*, unsigned) override { return true; }
    std::string GetValue() const override { return "v"; }

private:
    int* m_destroyed;
};

// One cell set-up and the number GetEditorKey must give for it. The attributes are the bits to
// switch on; an empty dictionary means the cell names none.
struct FactoryKeyCase {
    const char* what;
    std::map<std::string, std::string> keys;
    std::uint32_t attributes;
    bool design;
    const char* dictionary;
    int key;
};

} // namespace

TEST(CellEditorFactory, ChoosesTheKeyByAttributesModeInputAndDataType)
{
    ZelkorTable::DictionFactoryImpl dictions;
    auto* flat = new ZelkorTable::DictionImpl("D1", "flat");
    // The number of levels decides between two editors: {2} is one level and leads to key 1, {2,
    // 4} is two levels and leads to key 2.
    flat->SetLevels({2});
    auto* deep = new ZelkorTable::DictionImpl("D2", "deep");
    deep->SetLevels({2, 4});
    dictions.AddDiction(flat);
    dictions.AddDiction(deep);

    // Rows that set two things at once fix the precedence. Host bits beat design mode, design mode
    // beats the cell's input, and a known dictionary beats the date type: "a" = "date" with "l" =
    // "2" and D1 gives 1, while the date cell without "l" gives 3. Key 7 stands for a cell that is
    // not edited.
    const FactoryKeyCase cases[] = {
        {"plain text", {}, 0, false, "", 0},
        {"numeric", {{"a", "numeric"}}, 0, false, "", 0},
        {"host bit 0x80 over a dictionary", {{"l", "2"}}, CCell::ATTR_EDITOR5, false, "D1", 5},
        {"host bit 0x100", {{"l", "6"}}, CCell::ATTR_EDITOR6, false, "", 6},
        {"both host bits: 0x80 first", {}, CCell::ATTR_EDITOR5 | CCell::ATTR_EDITOR6, true, "", 5},
        {"design mode over a date picker", {{"l", "6"}}, 0, true, "", 4},
        {"design mode over a dictionary", {{"l", "2"}}, 0, true, "D2", 4},
        {"one level", {{"l", "2"}}, 0, false, "D1", 1},
        {"two levels", {{"l", "2"}}, 0, false, "D2", 2},
        {"unknown dictionary", {{"l", "2"}}, 0, false, "NOPE", 7},
        {"no dictionary name", {{"l", "2"}}, 0, false, "", 7},
        {"date cell with a dictionary", {{"a", "date"}, {"l", "2"}}, 0, false, "D1", 1},
        {"input none", {{"l", "5"}}, 0, false, "", 7},
        {"date picker over numbers", {{"a", "numeric"}, {"l", "6"}}, 0, false, "", 3},
        {"date picker over text", {{"l", "6"}}, 0, false, "", 3},
        {"date cell", {{"a", "date"}}, 0, false, "", 3},
        {"date cell, input none", {{"a", "date"}, {"l", "5"}}, 0, false, "", 7},
    };
    for (const FactoryKeyCase& c : cases) {
        auto table = EditorTest::MakeTable();
        table->SetDictionFactory(&dictions);
        EditorTest::StyleCell(*table, 0, 0, c.keys);
        table->GetCell(0, 0).SetAttribute(c.attributes, true);
        table->GetCell(0, 0).SetDictName(c.dictionary);
        table->SetDesignMode(c.design);
        CellEditorFactory factory;
        EXPECT_EQ(factory.GetEditorKey(table.get(), 0, 0), c.key) << c.what;
        // The dictionaries serve all rows from the stack, so this row's table lets go of them
        // before it is destroyed.
        table->SetDictionFactory(nullptr);
    }

    // Without a dictionary factory a dictionary cell is not edited.
    auto table = EditorTest::MakeTable();
    EditorTest::StyleCell(*table, 0, 0, {{"l", "2"}});
    table->GetCell(0, 0).SetDictName("D1");
    CellEditorFactory factory;
    EXPECT_EQ(factory.GetEditorKey(table.get(), 0, 0), 7);
}

TEST(CellEditorFactory, CoveredCellsAndKeysWithoutAnEditorGetNone)
{
    auto table = EditorTest::MakeTable();
    CellEditorFactory factory;
    auto* text = new FactoryProbeEditor;
    ASSERT_EQ(factory.RegisterCellEditor(0, text), 1);
    EXPECT_EQ(factory.GetCellEditor(table.get(), 0, 0), text);
    table->GetCell(0, 1).SetAttribute(CCell::ATTR_EFFECTIVE, false);
    EXPECT_EQ(factory.GetCellEditor(table.get(), 0, 1), nullptr);
    EXPECT_EQ(factory.GetCellEditor(table.get(), 5, 5), nullptr);
    EXPECT_EQ(factory.GetCellEditor(nullptr, 0, 0), nullptr);
    // Input "5" leads to key 7, as the test above shows, and here nothing but key 0 is registered.
    EditorTest::StyleCell(*table, 1, 0, {{"l", "5"}});
    EXPECT_EQ(factory.GetCellEditor(table.get(), 1, 0), nullptr);
}

// RegisterCellEditor returns 1 when it takes the editor over and 0 when it refuses; after a 0 the
// caller still has to destroy the editor.
TEST(CellEditorFactory, RegistrationKeepsTheFirstEditorAndOwnsIt)
{
    int destroyed = 0;
    // On the stack, so a factory that deleted a refused editor would break here. It is declared
    // after the counter because its own destructor still adds to it.
    FactoryProbeEditor second(&destroyed);
    {
        CellEditorFactory factory;
        auto* first = new FactoryProbeEditor(&destroyed);
        EXPECT_EQ(factory.RegisterCellEditor(3, first), 1);
        EXPECT_EQ(factory.RegisterCellEditor(3, &second), 0);
        EXPECT_EQ(factory.RegisterCellEditor(4, nullptr), 0);
        factory.RemoveCellEditor(9);  // never registered: nothing changes
        auto* ninth = new FactoryProbeEditor(&destroyed);
        EXPECT_EQ(factory.RegisterCellEditor(9, ninth), 1);
        factory.RemoveCellEditor(9);
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2);  // the first on the factory's end; the refused one is still ours
}

TEST(CellEditorFactory, ListenersAreHeldOnceAndReachLaterEditors)
{
    CellEditorFactory factory;
    EditorTest::RecordingListener listener;
    auto* early = new FactoryProbeEditor;
    ASSERT_EQ(factory.RegisterCellEditor(0, early), 1);
    factory.AddCellEditorListener(&listener);
    factory.AddCellEditorListener(&listener);
    auto* late = new FactoryProbeEditor;
    late->AddCellEditorListener(&listener);  // already carried: registration leaves it once
    ASSERT_EQ(factory.RegisterCellEditor(1, late), 1);
    early->StopCellEditing();
    late->CancelCellEditing();
    // One event per call proves the single registration: an editor that held the listener twice
    // would record its event twice.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"stop:v", "cancel"}));
    factory.RemoveCellEditorListener(&listener);
    // Removal from the factory also reaches the editors already registered, so these two stops
    // leave the count at 2.
    early->StopCellEditing();
    late->StopCellEditing();
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST(CellEditorFactory, TheLibrarysEditorsServeTheirCells)
{
    EditorTest::App();
    ZelkorTable::DictionFactoryImpl dictions;
    auto* flat = new ZelkorTable::DictionImpl("D1", "flat");
    flat->SetLevels({2});
    flat->AddDictItem("01", "A");
    auto* deep = new ZelkorTable::DictionImpl("D2", "deep");
    deep->SetLength(4);
    deep->SetLevels({2, 4});
    deep->AddDictItem("0101", "B");
    dictions.AddDiction(flat);
    dictions.AddDiction(deep);
    // Parent and flag are declared before the factory, so the factory destroys its editors while
    // both still exist.
    EditorTest::RecordingParent parent;
    int displayCode = 1;
    CellEditorFactory factory;
    // The position in this array is the key the editor is registered under, and the cases below
    // use it as the expected result.
    ZelkorTable::CellEditor* editors[] = {new ZelkorTable::DefaultCellEditor, new ZelkorTable::ComboboxCellEditor(&displayCode),
                                          new ZelkorTable::TreeComboboxCellEditor, new ZelkorTable::DateCellEditor,
                                          new ZelkorTable::DesignCellEditor};
    for (int key = 0; key < 5; ++key) {
        ASSERT_TRUE(editors[key]->CreateEditor(&parent, static_cast<unsigned>(key + 1)));
        ASSERT_EQ(factory.RegisterCellEditor(key, editors[key]), 1);
    }
    struct Served {
        std::map<std::string, std::string> keys;
        const char* dictionary;
        const char* value;
        int editor;  // -1 for none
    };
    const Served cases[] = {
        {{{"a", "text"}}, "", "x", 0},
        {{{"l", "2"}}, "D1", "01", 1},
        {{{"l", "2"}}, "D2", "0101", 2},
        {{{"l", "2"}}, "NOPE", "01", -1},
        {{{"a", "date"}}, "", "2004-05-01", 3},
        {{{"a", "date"}, {"l", "2"}}, "D1", "01", 1},
    };
    for (const Served& c : cases) {
        auto table = EditorTest::MakeTable();
        table->SetDictionFactory(&dictions);
        EditorTest::StyleCell(*table, 0, 0, c.keys);
        table->GetCell(0, 0).SetDictName(c.dictionary);
        table->SetCellValue(0, 0, c.value);
        ZelkorTable::CellEditor* editor = factory.GetCellEditor(table.get(), 0, 0);
        EXPECT_EQ(editor, c.editor < 0 ? nullptr : editors[c.editor]) << c.dictionary;
        if (editor) {
            // Opening and stopping without a change must hand the cell's own value back, whichever
            // editor serves it.
            EXPECT_NE(editor->ActiveEditor(table.get(), 0, 0, CRect(0, 0, 80, 20)), nullptr) << c.dictionary;
            editor->StopCellEditing();
            EXPECT_EQ(editor->GetValue(), c.value) << c.dictionary;
        }
        table->SetDictionFactory(nullptr);
    }
}
