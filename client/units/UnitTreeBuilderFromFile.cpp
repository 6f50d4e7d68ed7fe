/*
 * Parses a unit-data XML file into nodes and links them into a tree by their parent codes. Build
 * clears the earlier result, runs ContentHandlerUnitData over the file and then links what it
 * gathered. The handler collects the configured cover fields between the start and the end of a
 * unit element and puts the finished node straight into the builder's map. A wrong task identifier
 * clears the builder's match flag, which makes Build return before linking.
 */
#include "client/units/UnitTreeBuilderFromFile.h"

#include <map>

#include "client/document/ContentHandlerDataImpl.h"
#include "platform/ui/MessageSink.h"
#include "platform/xml/SaxReader.h"
#include "report/ui/ProgressDlg.h"
#include "table/xml/ContentHandlerImplBase.h"

namespace {

// An absent attribute gives an empty text; of several with the same local name the last one
// counts.
std::string UnitDataAttribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    std::string value;
    for (const Xml::SaxAttribute& attribute : attributes)
        if (attribute.localName == name)
            value = attribute.value;
    return value;
}

}  // namespace

class CUnitTreeBuilderFromFile::ContentHandlerUnitData : public ContentHandlerImplBase {
public:
    ContentHandlerUnitData(CUnitTreeBuilderFromFile& builder, const Properties& settings) : m_builder(builder)
    {
        m_strCoverId = settings.GetString("fmid", "");
        m_strTaskId = settings.GetString("taskid", "");
        // Captured looks its keys up with at, which throws for an unknown one, so a key it asks
        // for has to be listed here.
        for (const char* key : {"unitid", "unitname", "parentid", "groupid", "defaultparent", "reporttype"})
            m_fields[key] = settings.GetString(key, "");
    }

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        if (qname == "taskModel") {
            if (UnitDataAttribute(attributes, "ID") != m_strTaskId) {
                (void)MessageBox("所接收的数据与本任务标识不一致, 接收数据失败!", {}, MB_OK | MB_ICONERROR);
                m_builder.m_bTaskMatched = false;
                stop("所接收的数据与本任务标识不一致, 接收数据失败!");
                return 1;
            }
        } else if (qname == "unit") {
            m_strUnit = UnitDataAttribute(attributes, "ID");
            // Otherwise a unit whose cover lacks a field would take over the previous unit's
            // value.
            m_captured.clear();
            m_bInCover = false;
        } else if (qname == "table") {
            m_bInCover = UnitDataAttribute(attributes, "ID") == m_strCoverId;
        } else if (qname == "cell") {
            if (m_bInCover) {
                const std::string field = UnitDataAttribute(attributes, "field");
                // Values are kept under the field name, so two settings that name the same field
                // share one value. A setting without a name captures nothing, not even from a cell
                // that has no field attribute.
                for (const auto& [key, name] : m_fields)
                    if (!name.empty() && name == field)
                        m_captured[name] = UnitDataAttribute(attributes, "value");
            }
        } else if (qname == "taskTime") {
            m_strTaskTime = UnitDataAttribute(attributes, "taskTime");
        }
        return 0;
    }

    int endElement(std::string_view qname) override
    {
        if (qname != "unit")
            return 0;
        auto node = std::make_unique<Node>();
        node->code = m_strUnit;
        const std::string parent = Captured("parentid");
        // A parent "123" gives "1239", while the default parent is taken as it stands; with
        // neither, the parent code is empty.
        node->parentCode = parent.empty() ? Captured("defaultparent") : parent + "9";
        node->name = Captured("unitname");
        (void)m_builder.m_nodes.Replace(m_strUnit, std::move(node));
        return 0;
    }

    const std::string& TaskTime() const { return m_strTaskTime; }

private:
    std::string Captured(const char* key) const
    {
        const std::string& name = m_fields.at(key);
        if (name.empty())
            return {};
        const auto it = m_captured.find(name);
        return it == m_captured.end() ? std::string() : it->second;
    }

    CUnitTreeBuilderFromFile& m_builder;
    std::string m_strCoverId;
    std::string m_strTaskId;
    std::map<std::string, std::string> m_fields;    // setting key -> cover field name
    std::map<std::string, std::string> m_captured;  // cover field name -> value
    std::string m_strUnit;
    bool m_bInCover = false;
    std::string m_strTaskTime;
};

CUnitTreeBuilderFromFile::CUnitTreeBuilderFromFile(std::string path, const Properties& settings)
    : m_strPath(std::move(path))
{
    settings.CopyTo(&m_settings);
}

CUnitTreeBuilderFromFile::~CUnitTreeBuilderFromFile() = default;

void CUnitTreeBuilderFromFile::Build()
{
    m_nodes.Clear();
    m_strTaskTime.clear();
    m_strLastError.clear();
    Report::CProgressDlg progress;
    (void)progress.Create();
    progress.HideCancelBtn();
    progress.SetStatus("正在分析数据...");

    // Has to be set before the parse, because the handler can only clear it.
    m_bTaskMatched = true;
    ContentHandlerUnitData handler(*this, m_settings);
    (void)ReadSaxFile(handler, m_strPath, m_strLastError);
    m_strTaskTime = handler.TaskTime();
    if (!m_bTaskMatched)
        return;
    // One more than the number of nodes, so the range is not empty even for a file without units.
    progress.SetRange(0, static_cast<int>(m_nodes.Size()) + 1);
    progress.SetStep(1);
    progress.SetStatus("正在创建单位树...");
    progress.StepIt();
    m_nodes.LinkByParentKey();
}
