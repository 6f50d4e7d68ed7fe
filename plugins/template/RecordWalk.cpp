// The walk over the source records of a table mapping that the load and the
// audit share: which records count, which unit each belongs to, and where
// the other sources stand.

#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "plugins/template/DataConverter.h"

namespace ZvTemplate {

int CDataConverter::WalkRecords(CTableMapping& table, SourceMap& sources, const WalkRules& rules,
                                const RecordVisit& visit)
{
    auto found = sources.find(table.m_sourceTable);
    if (found == sources.end())
        return 0;
    MnDatabase& main = *found->second;
    const std::vector<ChosenUnit>& units = m_unitKeys.units();
    const int keyField = main.GetFieldOrderFromName("P_MAINCODE");
    const bool keyless = rules.keylessFollowsPrevious && keyField < 0;
    const int mainCodeField = MainCodeField(main);
    // A main code that only names the source's own unit field, with no
    // dictionary over it, gives the target the source's key: read once.
    const bool keyIsMainCode = keyField >= 0 && mainCodeField == keyField && m_mainCode.m_translateDict.empty() &&
                               m_mainCode.m_validateDict.empty();
    // Source records come in key order: the chosen units are walked beside
    // them, and a key out of that order is searched for.
    std::size_t unitAt = 0;
    auto isChosen = [&](const std::string& key) {
        auto indexOf = [&] { return static_cast<std::size_t>(m_unitKeys.lower_bound(key) - units.begin()); };
        if (unitAt != 0 && !(units[unitAt - 1].code < key)) {
            unitAt = indexOf();
        } else {
            for (int steps = 0; unitAt < units.size() && units[unitAt].code < key; ++steps) {
                if (steps == 4) {
                    unitAt = indexOf();
                    break;
                }
                ++unitAt;
            }
        }
        return unitAt < units.size() && units[unitAt].code == key;
    };
    if (!FirstSourceRecord(main))
        return 0;
    std::string text, sourceKey, unitKey, previous;
    do {
        double number = 0;
        int kind = 0;
        if (table.m_filter.IsCompiled()) {
            if (table.m_filter.Evaluate(text, number, kind) != 0)
                return 1;
            if (kind == CDbfFormulaEngine::KIND_TEXT ? text.empty() : number == 0)
                continue;
        }
        // Records of units not chosen are passed before anything of them is
        // evaluated, so their codes leave nothing in the log; a source
        // without a unit field evaluates every code, the next record's unit.
        sourceKey = keyless ? previous : SourceKeyOf(main);
        if (!keyless && !isChosen(sourceKey))
            continue;
        if (keyIsMainCode) {
            unitKey = sourceKey;
        } else {
            const int outcome = EvaluateMainCode(main, mainCodeField, text, number, kind);
            if (outcome == 3 && rules.logMainCode)
                LogNotInDictionary("单位代码", text);
            if (outcome != 0)
                continue;
            unitKey = kind == CDbfFormulaEngine::KIND_TEXT || !rules.fixedNumberKeys ? text : Format("%f", number);
            if (keyless)
                previous = unitKey;
        }
        if (keyless && !isChosen(sourceKey))
            continue;
        if (sources.size() > 1)
            for (auto& [name, other] : sources)
                if (other != &main)
                    PositionSource(*other, sourceKey);
        visit(sourceKey, unitKey);
    } while (NextSourceRecord(main));
    return 0;
}

}  // namespace ZvTemplate
