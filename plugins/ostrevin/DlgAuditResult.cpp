/*
 * Shows the audit's outcome in a modal dialog, with a unit tree on the left and a read-only report
 * on the right. Selecting a unit rewrites the report for it, unless the all-units box is ticked;
 * clicking that box rewrites it for every unit or for the selected one. Both panes read the same
 * auditor by reference, so it must outlive the dialog. Export and print work on the report's
 * document, and so put out what is on show at that moment.
 */
#include "plugins/ostrevin/DlgAuditResult.h"

#include <memory>

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "plugins/ostrevin/AuditReport.h"
#include "plugins/ostrevin/TaskAuditor.h"
#include "report/ui/AuditReportOutput.h"
#include "report/ui/AuditResultControls.h"
#include "report/ui/UnitTree.h"

namespace Ostrevin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QTextCharFormat ReportFormat(AuditFormat format)
{
    const AuditFormatLook& look = LookOf(format);
    QTextCharFormat result;
    // "宋体" stands for the system's CJK serif where it is missing.
    result.setFontFamilies({QString::fromUtf8(kAuditReportFace), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("WenQuanYi Micro Hei")});
    // A twip is a twentieth of a point: 200 gives 10 points and 235 gives 11.75. The divisor is a
    // floating-point number so that the fraction survives.
    result.setFontPointSize(look.twips / 20.0);
    result.setForeground(QColor(GetRValue(look.colour), GetGValue(look.colour), GetBValue(look.colour)));
    result.setFontWeight(look.bold ? QFont::Bold : QFont::Normal);
    return result;
}

// The report pane: the differences of one unit or of all, rewritten whole.
class CAuditResultTextView : public QTextEdit {
public:
    CAuditResultTextView(const CTaskAuditor& auditor, QWidget* parent) : QTextEdit(parent), m_auditor(auditor)
    {
        setObjectName(QStringLiteral("report"));
        setReadOnly(true);
    }

    void ShowReport(const std::string& code, bool all)
    {
        const std::vector<AuditReportRun> runs = AuditReportRuns(m_auditor, code, all);
        // Painting is held back while the document is emptied and refilled run by run, so the
        // half-built report does not flicker.
        setUpdatesEnabled(false);
        clear();
        QTextCursor cursor(document());
        for (const AuditReportRun& run : runs) {
            cursor.movePosition(QTextCursor::End);
            // Each CR LF is one line break of the document.
            QString text = Q(run.text);
            text.remove(QLatin1Char('\r'));
            cursor.insertText(text, ReportFormat(run.format));
        }
        // Puts the cursor back at the top, so a long report is read from its first unit.
        moveCursor(QTextCursor::Start);
        setUpdatesEnabled(true);
        viewport()->update();
    }

private:
    const CTaskAuditor& m_auditor;
};

// The tree pane: the audited units, without a context menu.
class CAuditResultLeftView : public QWidget {
public:
    CAuditResultLeftView(const CTaskAuditor& auditor, QWidget* parent)
        : QWidget(parent), m_auditor(auditor), m_tree(this)
    {
        QTreeWidget* tree = m_tree.GetSafeHwnd();
        tree->setObjectName(QStringLiteral("1025"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tree);
        // Connected before SetReport has supplied a report, which is why OnSelChanged checks for
        // null.
        QObject::connect(tree, &QTreeWidget::currentItemChanged, this,
                         [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelChanged(item); });
    }

    void SetReport(CAuditResultTextView* report, QCheckBox* allUnits)
    {
        m_report = report;
        m_allUnits = allUnits;
    }
    void Refresh()
    {
        // The tree is given a bare pointer, so the view keeps the builder as a member. The type 0
        // passes the factory's test of the low three bits, hence the result is used without a null
        // check.
        m_builder = NewAuditUnitTreeBuilder(m_auditor, 0);
        // The nodes must exist before BuildTree asks the builder for them.
        m_builder->Build();
        m_tree.Init(0, m_builder.get(), nullptr);
        m_tree.BuildTree();
    }
    // The unit of the selected node; empty without one.
    std::string SelectedCode() const
    {
        // In Qt the current item may be unselected, for instance after a deselecting click, so
        // both states are checked.
        QTreeWidgetItem* item = m_tree.GetSafeHwnd()->currentItem();
        const Report::CNodeTreeCtrl::Node* node = item && item->isSelected() ? Report::CNodeTreeCtrl::ItemNode(item)
                                                                             : nullptr;
        return node ? node->code : std::string();
    }

private:
    void OnSelChanged(QTreeWidgetItem* item)
    {
        // With the box ticked the report already covers every unit, and a new selection changes
        // nothing in it.
        if (!m_report || (m_allUnits && m_allUnits->isChecked()))
            return;
        // The item is null when the tree loses its current item; the report then stays as it was.
        if (const Report::CNodeTreeCtrl::Node* node = item ? Report::CNodeTreeCtrl::ItemNode(item) : nullptr)
            m_report->ShowReport(node->code, false);
    }

    const CTaskAuditor& m_auditor;
    Report::CUnitTree m_tree;
    std::unique_ptr<CAuditUnitTreeBuilder> m_builder;
    CAuditResultTextView* m_report = nullptr;
    QCheckBox* m_allUnits = nullptr;
};

// Enter and Escape do not end the dialog: only "关闭" and the close box do.
class CDlgAuditResult : public QDialog {
public:
    explicit CDlgAuditResult(const CTaskAuditor& auditor)
    {
        const Report::AuditResultControls controls = Report::BuildAuditResultControls(*this, "默认公式方案");
        m_allUnits = controls.allUnits;
        // The audit of two tasks has no warnings, errors or live data apart:
        // the boxes show what is always shown.
        for (QCheckBox* box : {controls.warnings, controls.errors, controls.values}) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        controls.onlyErrors->setChecked(false);
        controls.onlyErrors->setEnabled(false);
        // Both panes get the splitter as their parent, and Qt deletes them with it; the members
        // here only borrow them.
        m_left = new CAuditResultLeftView(auditor, controls.splitter);
        m_report = new CAuditResultTextView(auditor, controls.splitter);
        Report::SetAuditResultPanes(controls, m_left, m_report);

        // The report is attached before the tree is filled, so a selection made during the filling
        // already reaches it.
        m_left->SetReport(m_report, m_allUnits);
        m_left->Refresh();
        m_allUnits->setChecked(false);
        // Qt emits clicked for the user's action but not for setChecked, so setting the box in
        // code does not rewrite the report.
        QObject::connect(m_allUnits, &QCheckBox::clicked, this, [this] { OnAllUnits(); });
        QObject::connect(controls.exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
        QObject::connect(controls.printButton, &QPushButton::clicked, this, [this] { OnPrint(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QDialog would close on Escape and press the default button on Enter. Accepting the event
        // ends it here, while other keys keep their usual handling.
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    // Ticked, every unit; unticked, the selected one. Without a selected
    // node the report stays as it is.
    void OnAllUnits()
    {
        const std::string code = m_left->SelectedCode();
        // The box decides between one unit and all; when it is ticked the code is not used for
        // filtering. If A is shown, the box ticked, B selected and the box unticked, the report
        // shows B, because the selection is read at the click.
        if (!code.empty())
            m_report->ShowReport(code, m_allUnits->isChecked());
    }

    void OnExport()
    {
        Report::AuditExportLook look;
        look.filter = "rtf文件(*.rtf)|*.rtf|所有文件(*.*)|*.*||";
        look.refuseMissingFolder = true;
        (void)Report::SaveAuditReportRtf(*m_report->document(), look);
    }

    void OnPrint()
    {
        std::string unwritten;
        // A message appears only when printing failed and named a file it could not write; a
        // failure without a file name ends silently.
        if (!Report::PrintAuditReport(*m_report->document(), &unwritten) && !unwritten.empty())
            (void)MessageBox(Format("保存文件%s失败!", unwritten.c_str()), {}, MB_OK | MB_ICONERROR);
    }

    CAuditResultLeftView* m_left;
    CAuditResultTextView* m_report;
    QCheckBox* m_allUnits;
};

}  // namespace

void RunAuditResult(const CTaskAuditor& auditor)
{
    // The dialog lives on the stack and exec blocks until it closes, so the borrowed auditor is
    // needed only for the length of this call.
    CDlgAuditResult dialog(auditor);
    dialog.setWindowState(Qt::WindowMaximized);
    (void)dialog.exec();
}

}  // namespace Ostrevin
