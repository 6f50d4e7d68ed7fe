/*
 * Sets up a wizard page for choosing units, where a selection core works on m_setSelUnits and a
 * panel shows it. The constructor creates the widgets and callbacks, while initializePage attaches
 * the document's units and conditions, so m_pDocument must be set before then. The scope combo
 * decides whether the selection commands cover the whole tree or its first two levels, and also
 * drives the flag returned by AllUnitData.
 */
#include "client/units/dialogs/PageSelUnits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWizard>

#include "client/document/QuorbinDoc.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "client/units/dialogs/DocUnitQuery.h"
#include "report/ui/UnitList.h"
#include "report/ui/UnitSelectCore.h"
#include "report/ui/UnitSelectPanel.h"
#include "script/JSScriptRuntime.h"

CPageSelUnits::CPageSelUnits(QWidget* parent) : QWizardPage(parent)
{
    setObjectName(QStringLiteral("535"));
    setTitle(QStringLiteral("选择单位"));
    // The core comes before the panel, which is built on it; ExtraRow in turn needs the panel.
    m_pCore = std::make_unique<Report::CUnitSelectCore>(m_setSelUnits);
    Report::UnitSelectIds ids;
    ids.countId = "1583";
    ids.findButton = false;
    m_pPanel = std::make_unique<Report::CUnitSelectPanel>(*this, *m_pCore, ids);
    m_pScope = new QComboBox(this);
    m_pScope->setObjectName(QStringLiteral("1004"));
    m_pPanel->ExtraRow()->addWidget(m_pScope);
    m_pPanel->ExtraRow()->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_pPanel->Layout());
    if (auto* count = findChild<QLabel*>(QStringLiteral("1583")))
        count->setText(QStringLiteral("aaa"));
    m_pPanel->onCondition = [this] { BuildDocUnitCondition(m_pDocument, *m_pPanel); };
    m_pPanel->onQuery = [this] { OnBtnQuery(); };
    m_pPanel->onInvert = [this] { OnBnClickedSelectXor(); };
    m_pPanel->onSelectAll = [this] {
        m_pCore->SelectAll();
        // Within the first two levels while that scope is chosen.
        if (IsSecondLevel()) {
            m_pCore->InvertSecondLevel();
            m_pCore->InvertSecondLevel();
        }
    };
    // The activated signal comes only from a user's choice, so resetting the combo in
    // initializePage does not run the handler.
    QObject::connect(m_pScope, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSelchangeScope(); });
}

// Defined here, where the core and panel types are complete, as unique_ptr needs to delete them.
CPageSelUnits::~CPageSelUnits() = default;

bool& CPageSelUnits::AllUnitData()
{
    static bool own = true;
    // Returns a reference, so an assignment writes straight to the application's flag when one is
    // set, or else to the one shared by all pages.
    return s_pAllUnitData ? *s_pAllUnitData : own;
}

bool CPageSelUnits::IsSecondLevel() const
{
    return m_pScope->currentText() == QStringLiteral("二级数据");
}

void CPageSelUnits::initializePage()
{
    if (wizard())
        wizard()->setWindowTitle(QString::fromStdString(m_strTitle));
    m_pUnitTreeBuilder = m_pDocument ? m_pDocument->GetUnitTreeBuilder() : nullptr;
    m_pCore->SetBuilder(m_pUnitTreeBuilder);
    CQuorbinDoc* document = m_pDocument;
    // Captures the document pointer by value: a document assigned to the page later is used only
    // after initializePage runs again.
    m_pPanel->makeSorter = [document]() -> CallBackUnitSorter* {
        return document ? new FhCallBackUnitSorter(document) : nullptr;
    };
    m_pPanel->Build(m_pPanel->makeSorter());
    m_pScope->clear();
    m_pScope->addItems({QStringLiteral("全部"), QStringLiteral("二级数据")});
    m_pScope->setCurrentIndex(0);
    // Set by hand to match the combo's reset to the first entry.
    AllUnitData() = true;
    const std::string taskDir = m_pDocument ? m_pDocument->GetTaskDir() : std::string();
    m_pPanel->SetTaskDir(taskDir);
    m_pCore->LoadConditions(taskDir);
    m_pPanel->FillConditions(1);
    JSScriptRuntime::GetInstance();
    m_pPanel->RefreshCount();
}

void CPageSelUnits::OnSelchangeScope()
{
    if (IsSecondLevel()) {
        // With A on level 1, B on level 2 and C on level 3 chosen, the first inversion leaves the
        // unchosen units of levels 1 and 2, and the second brings back A and B. C is dropped, and
        // going back to "全部" does not restore it.
        AllUnitData() = false;
        // Twice: exactly the chosen units of the first two levels stay.
        InvertSecondLevel();
        InvertSecondLevel();
    } else {
        AllUnitData() = true;
    }
}

void CPageSelUnits::OnBnClickedSelectXor()
{
    if (IsSecondLevel())
        m_pCore->InvertSecondLevel();
    else
        m_pCore->Invert();
}

void CPageSelUnits::InvertSecondLevel()
{
    m_pCore->InvertSecondLevel();
    m_pPanel->Repaint();
}

void CPageSelUnits::OnBtnQuery()
{
    (void)RunDocUnitQuery(m_pDocument, *m_pCore, *m_pPanel);
}
