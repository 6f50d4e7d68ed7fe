// The unit data XML: the document's outline for no units and for units with
// cover fields, fixed cells and float regions, and its bytes (data/unit_data*.xml,
// the form packages have always had: indentation, escapes, GB2312, where a
// refused text stops the document); the attachment in Base64 with its
// padding and the temporary archive removed; cancelling; and failures of the
// output.

#include <cstdlib>
#include <filesystem>
#include <list>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xml/SaxReader.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "report/model/DBFFloatTableModel.h"
#include "report/model/DBFTableModel.h"
#include "report/tests/UnitTaskSupport.h"
#include "reportengine/ProgressCallback.h"

namespace {

// The document as indented lines "name attr=value ...", texts as "#text".
class UnitXmlOutline : public Xml::SaxSink {
public:
    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        text += std::string(depth * 2, ' ') + std::string(qname);
        for (const Xml::SaxAttribute& a : attributes)
            text += " " + std::string(a.localName) + "=" + a.value;
        text += "\n";
        ++depth;
    }
    void EndElement(std::string_view) override { --depth; }
    void Characters(std::string_view chars) override
    {
        const std::string t(chars);
        if (t.find_first_not_of(" \t\r\n") != std::string::npos)
            text += std::string(depth * 2, ' ') + "#" + t + "\n";
    }

    std::string text;
    std::size_t depth = 0;
};

std::string UnitXmlParse(const std::string& xml)
{
    UnitXmlOutline outline;
    std::string error;
    EXPECT_TRUE(Xml::SaxReader::ParseBytes(xml, outline, &error)) << error;
    return outline.text;
}

class UnitXmlProgress : public ProgressCallback {
public:
    void SetRange(int r) override { range = r; }
    void SetMessage(const char* text) override { messages.push_back(text); }
    void StepIt() override { ++steps; }
    int CheckCancel() override { return cancelAfter > 0 && ++checks >= cancelAfter; }

    int range = 0;
    int steps = 0;
    int checks = 0;
    int cancelAfter = 0;
    std::vector<std::string> messages;
};

// A period database whose only service is an attachment file of given bytes
// for every unit, made anew for each call as the real one does.
class UnitXmlAttachmentDatabase : public CFhDatabase {
public:
    explicit UnitXmlAttachmentDatabase(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetDBName() const override { return "DB"; }
    int Create(const std::vector<CTable*>&, CTaskTime*) override { return 0; }
    int Delete() override { return 0; }
    int OpenDatabase(const Properties&, std::vector<CTable*>&, const CTaskTime*) override { return 0; }
    int CloseDatabase() override { return 0; }
    int MakeSureDBCreated(std::vector<CTable*>&, CTaskTime*) override { return 0; }
    void DeleteTableData(const char*, CTable*, CTaskTime*) override {}
    int SetUnitAttachment(const char*, CTaskTime*, const char*) override { return 0; }
    std::set<CTable*> GetTablesHasData(const char*, CTaskTime*, const std::vector<CTable*>&) override { return {}; }
    void AppendFloatTable(CTable*, const CTaskTime*, const char*, const std::list<std::string>&) override {}
    std::string GetUnitAttachment(const char* unit, CTaskTime*) override
    {
        if (!bytes.count(unit))
            return {};
        const std::string path = m_folder + "/" + unit + ".zip";
        if (bytes[unit] != "<missing>")
            ReportTest::WriteFile(path, bytes[unit]);
        made.push_back(path);
        return path;
    }

    std::map<std::string, std::string> bytes;
    std::vector<std::string> made;

private:
    std::string m_folder;
};

// The unit task with its models bound: the cover table over the cover file,
// T1 over its data and float tables.
struct UnitXmlTask : ReportTest::UnitTask {
    DBFTableModel coverModel;
    DBFFloatTableModel floatModel;

    UnitXmlTask()
    {
        Open();
        coverModel.Init(cover.get(), CoverFile(), nullptr, Properties());
        cover->SetTableModel(&coverModel);
        floatModel.Init(t1.get(), db->GetTableDatabase(t1.get(), &period), nullptr, Properties());
        t1->SetTableModel(&floatModel);
    }
    ~UnitXmlTask()
    {
        cover->SetTableModel(nullptr);
        t1->SetTableModel(nullptr);
    }

    int Write(const std::list<std::string>& units, std::ostream& out, CFhDatabase* database = nullptr,
              ProgressCallback* progress = nullptr)
    {
        UnitDataXMLWriter writer;
        return writer.OutputXML("TASK1", tables, &period, database ? database : db.get(), this->units.get(), units,
                                out, progress);
    }

    // Two units, the first with two float rows, the second without.
    std::string WriteTwoUnits(const char* secondName)
    {
        AddUnit("000001", "甲单位");
        AddUnit("000002", secondName);
        AddData("000001", 2);
        std::ostringstream out;
        EXPECT_EQ(Write({"000001", "000002"}, out), 1);
        return out.str();
    }
};

TEST(UnitDataXMLTest, NoUnitsGiveAnEmptyTaskTime)
{
    UnitXmlTask task;
    std::ostringstream out;
    ASSERT_EQ(task.Write({}, out), 1);
    EXPECT_EQ(out.str().rfind("<?xml version=\"1.0\" encoding=\"gb2312\"?>", 0), 0u);
    EXPECT_EQ(UnitXmlParse(out.str()), "taskModel ID=TASK1\n"
                                       "  taskTime taskTime=2005-03-01T00:00:00+08:00\n");
}

TEST(UnitDataXMLTest, UnitsCarryCoverFieldsFixedCellsAndFloatRegions)
{
    UnitXmlTask task;
    const std::string outline = UnitXmlParse(task.WriteTwoUnits("乙&<单位>"));

    const std::string coverCells = "      table ID=FM\n"
                                   "        cell field=P_CHECK value=\n"
                                   "        cell field=P_PARENT value=\n"
                                   "        cell field=P_SEL value=\n"
                                   "        cell field=P_TABLESET value=\n"
                                   "        cell field=P_TRANS value=\n"
                                   "        cell field=P_TYPE value=\n"
                                   "        cell field=KA value=0000\n"
                                   "        cell field=KB value=01\n"
                                   "        cell field=NAME value=甲单位\n";
    EXPECT_NE(outline.find("    unit ID=000001\n" + coverCells), std::string::npos) << outline;
    // Fixed rows, the float template row among them, then the region by the
    // template's logical row with one row per float row.
    const std::string t1 = "      table ID=T1\n"
                           "        cell field=A1 value=0.00\n";
    EXPECT_NE(outline.find(t1), std::string::npos) << outline;
    const std::string region = "        cell field=A3 value=\n"
                               "        cell field=B3 value=\n"
                               "        cell field=C3 value=0.00\n"
                               "        cell field=A4 value=0.00\n"
                               "        cell field=B4 value=0.00\n"
                               "        cell field=C4 value=0.00\n"
                               "        floatRow ID=3\n"
                               "          row\n"
                               "            cell field=A3 value=000001-1\n"
                               "            cell field=B3 value=\n"
                               "            cell field=C3 value=0.00\n"
                               "          row\n"
                               "            cell field=A3 value=000001-2\n"
                               "            cell field=B3 value=\n"
                               "            cell field=C3 value=0.00\n"
                               "    unit ID=000002\n";
    EXPECT_NE(outline.find(region), std::string::npos) << outline;
    // A unit without a record or float rows has cleared cells and an empty
    // region; texts are escaped.
    EXPECT_NE(outline.find("cell field=NAME value=乙&<单位>\n"), std::string::npos);
    const std::string last = "        cell field=C4 value=\n"
                             "        floatRow ID=3\n";
    EXPECT_EQ(outline.rfind(last), outline.size() - last.size());
    // The tables now show the last unit.
    EXPECT_EQ(task.cover->GetCellValue(0, 2), "乙&<单位>");
}

// The float regions differ in length, so the fixed row after the region
// moves from one unit to the next; a name with the markup characters XML
// escapes.
TEST(UnitDataXMLTest, TheBytesAreThoseOfEveryEarlierPackage)
{
    UnitXmlTask task;
    EXPECT_EQ(task.WriteTwoUnits("乙&<单位>\""), ReportTest::ReadFile(ZK_TEST_DATA "/unit_data.xml"));
}

TEST(UnitDataXMLTest, AttachmentsAreBase64AndTheArchiveGoes)
{
    UnitXmlTask task;
    ReportTest::TempDir tmp;
    UnitXmlAttachmentDatabase attachments(tmp.path.string());
    attachments.bytes = {{"000001", "ABCD"}, {"000002", "ABCDE"}, {"000003", "ABC"}, {"000004", "<missing>"},
                         {"000005", ""}};
    for (const char* unit : {"000001", "000002", "000003", "000004", "000005"})
        task.AddUnit(unit, "单位");
    std::ostringstream out;
    ASSERT_EQ(task.Write({"000001", "000002", "000003", "000004", "000005"}, out, &attachments), 1);
    const std::string outline = UnitXmlParse(out.str());
    EXPECT_NE(outline.find("      attachment name=attachment\n        #QUJDRA==\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("        #QUJDREU=\n"), std::string::npos);
    EXPECT_NE(outline.find("        #QUJD\n"), std::string::npos);
    // An unreadable archive gives no element; an empty one an empty element.
    const std::size_t fourth = outline.find("unit ID=000004");
    const std::size_t fifth = outline.find("unit ID=000005");
    EXPECT_EQ(outline.substr(fourth, fifth - fourth).find("attachment"), std::string::npos);
    EXPECT_NE(outline.substr(fifth).find("attachment name=attachment"), std::string::npos);
    EXPECT_EQ(attachments.made.size(), 5u);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}

TEST(UnitDataXMLTest, TheRealArchiveIsEncodedAndRemoved)
{
    UnitXmlTask task;
    task.AddUnit("000001", "甲单位");
    const std::string folder = task.db->GetAttachmentFolder("000001", &task.period);
    std::filesystem::create_directories(folder);
    ReportTest::WriteFile(folder + "报告.txt", "中文");
    ReportTest::TempDir tmp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.path.c_str(), 1);
    std::ostringstream out;
    const int result = task.Write({"000001"}, out);
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(result, 1);
    // A zip archive begins "PK\3\4".
    EXPECT_NE(UnitXmlParse(out.str()).find("      attachment name=attachment\n        #UEsDB"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}

TEST(UnitDataXMLTest, CancellingAfterTheFirstUnitClosesTheDocument)
{
    UnitXmlTask task;
    for (const char* unit : {"000001", "000002", "000003"})
        task.AddUnit(unit, "单位");
    UnitXmlProgress progress;
    progress.cancelAfter = 1;
    std::ostringstream out;
    EXPECT_EQ(task.Write({"000001", "000002", "000003"}, out, nullptr, &progress), 0);
    const std::string outline = UnitXmlParse(out.str());
    EXPECT_NE(outline.find("unit ID=000001"), std::string::npos);
    EXPECT_EQ(outline.find("unit ID=000002"), std::string::npos);
    EXPECT_EQ(progress.range, 9);  // 3 units x (2 tables + 1)
    EXPECT_EQ(progress.steps, 3);
    EXPECT_EQ(progress.messages, std::vector<std::string>{"上报单位 000001..."});

    UnitXmlProgress patient;
    std::ostringstream all;
    EXPECT_EQ(task.Write({"000001", "000002", "000003"}, all, nullptr, &patient), 1);
    EXPECT_EQ(patient.steps, 9);
}

class UnitXmlFailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(UnitDataXMLTest, AFailingOutputGivesZero)
{
    UnitXmlTask task;
    task.AddUnit("000001", "甲单位");
    UnitXmlFailingBuffer buffer;
    std::ostream refusing(&buffer);
    EXPECT_EQ(task.Write({"000001"}, refusing), 0);

    // A text that an XML document cannot carry fails as well, and the
    // output is no complete document.
    ASSERT_EQ(task.units->SetUnitName("000001", "a\x01" "b"), 1);
    std::ostringstream out;
    EXPECT_EQ(task.Write({"000001"}, out), 0);
    UnitXmlOutline outline;
    EXPECT_FALSE(Xml::SaxReader::ParseBytes(out.str(), outline));
    // It ends before the refused value, inside its start tag.
    EXPECT_EQ(out.str(), ReportTest::ReadFile(ZK_TEST_DATA "/unit_data_refused.xml"));
}

}  // namespace
