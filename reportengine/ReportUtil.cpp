/*
 * Fills placeholders from a property bag and builds report templates from a script suite. The
 * scanner finds the names, and the callback given to it supplies the text that replaces each one.
 */
#include "reportengine/ReportUtil.h"

#include "reportengine/ReplaceParamFlexLexer.h"
#include "reportengine/ReportTemplate.h"
#include "table/IProperties.h"
#include "table/IScript.h"
#include "table/Table.h"

std::string ReportUtil::ReplaceParam(const char* text, IProperties* params)
{
    // An empty std::function tests false, so the long form leaves the values unescaped.
    return ReplaceParam(text, params, Escape());
}

std::string ReportUtil::ReplaceParam(const char* text, IProperties* params, const Escape& escape)
{
    std::string out;
    if (!text)
        return out;
    ReplaceParamFlexLexer::Scan(text, [&](std::string_view name) {
        std::string value = params ? params->GetString(std::string(name), "") : std::string();
        return escape ? escape(value) : value;
    }, out);
    return out;
}

std::unique_ptr<ReportTemplate> ReportUtil::MakeReportTemplate(std::vector<const CTable*> tables,
                                                               IProperties* properties, IScript* scripts)
{
    auto result = std::make_unique<ReportTemplate>();
    result->SetTemplates(tables);
    result->SetProperties(properties);
    // Tables and bag are already set here, so a template without a suite still carries both.
    if (!scripts)
        return result;
    result->SetCommonScript(scripts->getCommonScript().c_str());
    // The null ID selects the cross-table script; the loop below asks by table ID.
    result->SetCommonCalcScript(scripts->getCalcScript(nullptr).c_str());
    // A null table stays in the list set above; only its scripts are skipped, as it has no ID.
    for (const CTable* table : tables) {
        if (!table)
            continue;
        const std::string& id = table->GetTableID();
        result->SetTemplateCondition(table, scripts->getAuditScript(id.c_str()).c_str());
        result->SetTemplateCalcScript(table, scripts->getCalcScript(id.c_str()).c_str());
    }
    return result;
}
