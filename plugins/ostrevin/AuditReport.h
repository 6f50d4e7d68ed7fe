#pragma once

// What the result dialog of the audit shows, apart from its windows: the
// unit tree's builder over the engine's units, and the report of the
// differences as runs of text in the report's five formats.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/types/Color.h"
#include "report/unit/ITreeNodeBuilder.h"


namespace Ostrevin {

class CTaskAuditor;

// One node per unit of the engine's name map; a unit is a root when its
// parent is no unit of the map (or its parent's chain leads back to it).
class CAuditUnitTreeBuilder : public IUnitTreeBuilder {
public:
    explicit CAuditUnitTreeBuilder(const CTaskAuditor& auditor) : m_auditor(auditor) {}
    ~CAuditUnitTreeBuilder() override;
    CAuditUnitTreeBuilder(const CAuditUnitTreeBuilder&) = delete;
    CAuditUnitTreeBuilder& operator=(const CAuditUnitTreeBuilder&) = delete;

    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* code) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* units) override { m_pSelUnits = units; }
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed) override;
    void OnUnitNameChanged(const char* code, const char* name) override;

private:
    Node* NewNode(const std::string& code);
    bool IsLinked(const Node* node) const;
    void Link();
    void Clear();

    const CTaskAuditor& m_auditor;
    std::map<std::string, Node*> m_nodes;
    std::set<std::string>* m_pSelUnits = nullptr;
};

// The builder of a type: the audit's for a type whose low three bits are
// all zero, none otherwise.
std::unique_ptr<CAuditUnitTreeBuilder> NewAuditUnitTreeBuilder(const CTaskAuditor& auditor, int type);

// The report's character formats.
enum class AuditFormat { Message, Second, Third, TableLine, UnitLine };

struct AuditFormatLook {
    int twips;
    COLORREF colour;
    bool bold;
};
const AuditFormatLook& LookOf(AuditFormat format);
// The face of every format.
extern const char* const kAuditReportFace;

struct AuditReportRun {
    std::string text;
    AuditFormat format;
};

// The report of the unit with the code, or of every unit when all is set:
// for each unit in ascending code order its line "name(code)", then for each
// table with differences of the unit (ascending table IDs) the table line
// and the unit's difference lines there.
std::vector<AuditReportRun> AuditReportRuns(const CTaskAuditor& auditor, const std::string& code, bool all);

}  // namespace Ostrevin
