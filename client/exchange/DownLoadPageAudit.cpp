/*
 * Audits the chosen units when the user leaves the page, and turns the results into a report and a
 * summary. validatePage runs the audit while m_bNeedAudit is set and then clears it;
 * initializePage sets it again and drops the old results. FormatAuditReport works on the results
 * without touching widgets; ShowAuditResults puts its text on the page and keeps its error flag in
 * m_bErrorsFound, which validatePage reads to hold the wizard back. The warnings box only formats
 * the held results again, without a new audit.
 */
#include "client/exchange/DownLoadPageAudit.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <sstream>

#include "client/document/FhBaseDoc.h"
#include "client/exchange/DownLoadSheet.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "script/AuditResult.h"
#include "table/Table.h"

namespace {

bool IsHint(const CAuditResult::AuditInfo* info)
{
    // A null entry is not a hint, so the callers test for null themselves.
    return info && info->m_strMsg.find("合理性提示") != std::string::npos;
}

int CountListed(const std::vector<CAuditResult::AuditInfo*>& infos)
{
    int n = 0;
    for (const CAuditResult::AuditInfo* info : infos)
        n += info && !IsHint(info) ? 1 : 0;
    return n;
}

void ListMessages(std::ostream& out, const std::vector<CAuditResult::AuditInfo*>& infos)
{
    // The number is the position in the full list, so gaps show where something was left out: with
    // a hint in second place of three, the lines are numbered 1 and 3 while CountListed gives 2.
    for (std::size_t i = 0; i < infos.size(); ++i)
        if (infos[i] && !IsHint(infos[i]))
            out << "  ->" << i + 1 << ". " << infos[i]->m_strMsg << "\n";
}

std::string TableLabel(CFhBaseDoc* document, const std::string& id)
{
    // The general label is the fallback for an ID that no table of the document bears, and for a
    // missing document.
    if (document)
        for (CTable* table : document->GetTables())
            if (table->GetTableID() == id)
                return table->GetTableName() + "(" + id + ")";
    return "表间审核公式";
}

}  // namespace

CDownLoadPageAudit::CDownLoadPageAudit(CDownLoadSheet* sheet) : QWizardPage(sheet), m_pSheet(sheet)
{
    setObjectName(QStringLiteral("上报数据 - 5步骤之4 - 审核"));
    setTitle(QStringLiteral("上报数据 - 5步骤之4 - 审核"));
    m_pShowWarnings = new QCheckBox(QStringLiteral("显示警告信息"), this);
    m_pShowWarnings->setObjectName(QStringLiteral("1264"));
    m_pAuditData = new QCheckBox(QStringLiteral("审核数据"), this);
    m_pAuditData->setObjectName(QStringLiteral("1265"));
    m_pAuditSumNodes = new QCheckBox(QStringLiteral("审核汇总节点"), this);
    m_pAuditSumNodes->setObjectName(QStringLiteral("1266"));
    m_pIgnoreErrors = new QCheckBox(QStringLiteral("忽略错误，强制上报"), this);
    m_pIgnoreErrors->setObjectName(QStringLiteral("1267"));
    m_pShowWarnings->setChecked(true);
    m_pAuditData->setChecked(true);
    m_pAuditSumNodes->setChecked(true);
    m_pReport = new QTextEdit(this);
    m_pReport->setObjectName(QStringLiteral("1268"));
    m_pReport->setReadOnly(true);
    m_pSummary = new QLabel(this);
    m_pSummary->setObjectName(QStringLiteral("1269"));
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {m_pShowWarnings, m_pAuditData, m_pAuditSumNodes, m_pIgnoreErrors})
        boxes->addWidget(box);
    boxes->addStretch(1);
    layout->addLayout(boxes);
    layout->addWidget(m_pReport, 1);
    layout->addWidget(m_pSummary);
    connect(m_pShowWarnings, &QCheckBox::clicked, this, [this] { OnShowWarnings(); });
}

CDownLoadPageAudit::~CDownLoadPageAudit()
{
    ClearResults();
}

void CDownLoadPageAudit::ClearResults()
{
    for (CUnitAuditResult* result : m_results)
        delete result;
    m_results.clear();
}

void CDownLoadPageAudit::initializePage()
{
    // The sheet's caption names the step, as on the first two pages.
    if (wizard())
        wizard()->setWindowTitle(title());
    m_pReport->clear();
    m_pSummary->clear();
    ClearResults();
    // Without this reset, errors from an earlier visit would still block the page when the audit
    // box is unticked this time, as no new audit would set the flag.
    m_bErrorsFound = false;
    m_bNeedAudit = true;
}

void CDownLoadPageAudit::FormatAuditReport(const std::list<CUnitAuditResult*>& results, CFhBaseDoc* document,
                                           bool showWarnings, std::string& report, std::string& summary,
                                           bool& errorsFound)
{
    std::ostringstream out;
    int errors = 0, warnings = 0;
    errorsFound = false;
    for (const CUnitAuditResult* unit : results) {
        // The unit's heading waits for its first result with something to list, so a unit without
        // findings does not appear in the report.
        bool unitWritten = false;
        for (const CAuditResult* result : unit->m_results) {
            if (!result)
                continue;
            const int e = CountListed(result->getErrors());
            // Hidden warnings count as zero in the summary too: one error and three hidden
            // warnings give "1条错误，0条警告, 不能上报数据。".
            const int w = showWarnings ? CountListed(result->getWarnings()) : 0;
            if (e == 0 && w == 0)
                continue;
            if (!unitWritten) {
                out << unit->m_strUnitName << "(" << unit->m_strUnitCode << ")\n";
                unitWritten = true;
            }
            out << TableLabel(document, result->getTableID()) << "\n";
            if (e > 0) {
                errorsFound = true;
                out << "  " << e << "条错误:\n";
                ListMessages(out, result->getErrors());
            }
            if (w > 0) {
                out << "  " << w << "条警告:\n";
                ListMessages(out, result->getWarnings());
            }
            out << "\n";
            errors += e;
            warnings += w;
        }
    }
    // Only errors block. Two warnings alone are listed, followed by "全部通过审核。", and the summary
    // reads "0条错误，2条警告, 可以上报数据。". With nothing listed the summary stays empty.
    if (errorsFound) {
        summary = Format("%d条错误，%d条警告, 不能上报数据。", errors, warnings);
    } else {
        out << "全部通过审核。";
        summary = warnings > 0 ? Format("%d条错误，%d条警告, 可以上报数据。", errors, warnings) : std::string();
    }
    report = out.str();
}

void CDownLoadPageAudit::ShowAuditResults()
{
    std::string report, summary;
    // The error flag is worked out anew on each display, but the warnings choice does not enter
    // into it, so ticking the box cannot open or close the way on.
    FormatAuditReport(m_results, m_pSheet->m_pDoc, m_pShowWarnings->isChecked(), report, summary, m_bErrorsFound);
    m_pReport->setPlainText(QString::fromStdString(report));
    m_pReport->moveCursor(QTextCursor::Start);
    m_pSummary->setText(QString::fromStdString(summary));
}

void CDownLoadPageAudit::OnShowWarnings()
{
    m_pSummary->clear();
    m_pReport->clear();
    // Before the audit there are no results, and formatting the empty list would claim that
    // everything passed.
    if (!m_bNeedAudit)
        ShowAuditResults();
}

bool CDownLoadPageAudit::validatePage()
{
    if (m_bNeedAudit) {
        if (m_pAuditData->isChecked() && m_pSheet->m_pDoc) {
            // AuditUnits fills the list with objects the page must delete, so the old ones go
            // first.
            ClearResults();
            if (m_pSheet->m_pDoc->AuditUnits(m_pSheet->m_units, &m_results) != 0)
                ShowAuditResults();
            else
                ClearResults();
        }
        // Cleared whatever the outcome, so a second press after errors does not audit again but
        // goes straight to the checks below, where the user may by then have ticked the override.
        m_bNeedAudit = false;
    }
    if (m_bErrorsFound) {
        if (!m_pIgnoreErrors->isChecked()) {
            (void)MessageBox("没有通过审核不能上报。", {}, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // Any answer but yes keeps the user on the page; the question returns at the next press.
        if (MessageBox("没有通过审核，确认要强制上报吗？", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    return true;
}
