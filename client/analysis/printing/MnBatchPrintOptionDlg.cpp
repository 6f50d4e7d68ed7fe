/*
 * Lets the user choose which units and tables a print job covers, and installs the print dialogs
 * behind hooks of the table view and the task document. RunPrintOptionsDialog copies the
 * document's options into the dialog, DoModal sets the controls from those members, and the OK
 * handler reads the controls back into them. Only an accepted dialog is copied back to the
 * document. A radio's position in its group is both its button id and the stored range value, so
 * the order of the texts carries meaning.
 */
#include "client/analysis/printing/MnBatchPrintOptionDlg.h"

#include <list>

#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/analysis/printing/TablePrintPropertySheet.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/TableDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace Quarne {

// The member order matters: dialog is built before the list that takes it as parent, and destroyed
// after the button groups.
struct MnBatchPrintOptionDlg::Window {
    TableDialog dialog;
    QButtonGroup units;
    QButtonGroup tables;
    QListWidget* list;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "314", QStringLiteral("报表打印选项"), std::move(onOk)), list(new QListWidget(&dialog))
    {
        list->setObjectName(QStringLiteral("1251"));
        auto* layout = new QVBoxLayout(&dialog);
        // Ids count from 0 in text order, so the third table radio is named "tableRange2" and has
        // id 2, the value that the list and the OK handler test for.
        const auto group = [this, layout](QButtonGroup& buttons, const char* name,
                                          std::initializer_list<const char*> texts) {
            auto* box = new QGroupBox(&dialog);
            auto* column = new QVBoxLayout(box);
            int index = 0;
            for (const char* text : texts) {
                auto* radio = new QRadioButton(QString::fromUtf8(text), box);
                radio->setObjectName(QString::fromLatin1(name) + QString::number(index));
                buttons.addButton(radio, index++);
                column->addWidget(radio);
            }
            layout->addWidget(box);
        };
        group(units, "unitRange", {"当前单位", "所有选中的单位", "空白表样"});
        group(tables, "tableRange", {"当前表", "所有显示的表", "选表打印"});
        layout->addWidget(list, 1);
        layout->addLayout(NewTableDialogButtons(&dialog));
        // idClicked answers the user's clicks and not setChecked, so DoModal sets the list's first
        // state itself.
        QObject::connect(&tables, &QButtonGroup::idClicked, &dialog, [this](int id) { list->setEnabled(id == 2); });
    }
};

MnBatchPrintOptionDlg::MnBatchPrintOptionDlg(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] {
          // "选表打印" takes the ticked tables; the other ranges keep the set.
          if (m_pWindow->tables.checkedId() == 2) {
              // The set is rebuilt from the list alone, so an ID without an item, such as that of
              // a table no longer shown, drops out.
              m_tableIDs.clear();
              for (int i = 0; i < m_pWindow->list->count(); ++i) {
                  const QListWidgetItem* item = m_pWindow->list->item(i);
                  if (item->checkState() == Qt::Checked)
                      m_tableIDs.insert(item->data(Qt::UserRole).toString().toStdString());
              }
          }
          // checkedId gives -1 when no radio is checked, which is stored as 0.
          m_nUnitRange = std::max(m_pWindow->units.checkedId(), 0);
          m_nTableRange = std::max(m_pWindow->tables.checkedId(), 0);
          m_pWindow->dialog.Close(QDialog::Accepted);
      }))
{
}

// Defined here because unique_ptr needs the complete Window type to delete it.
MnBatchPrintOptionDlg::~MnBatchPrintOptionDlg() = default;

QDialog* MnBatchPrintOptionDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int MnBatchPrintOptionDlg::DoModal()
{
    Window& w = *m_pWindow;
    // button returns null for a range outside 0 to 2, which leaves that group's radios as they
    // are.
    if (QAbstractButton* unit = w.units.button(m_nUnitRange))
        unit->setChecked(true);
    if (QAbstractButton* table = w.tables.button(m_nTableRange))
        table->setChecked(true);
    // Emptied first so that a second DoModal on the same object does not list the tables twice.
    w.list->clear();
    if (m_pDocument != nullptr && m_pDocument->GetMode() == 1) {
        std::list<CTable*> shown;
        m_pDocument->GetInputModeTables(shown);
        const int mode = m_pDocument->GetOptions().nDisplayTag;
        for (const CTable* table : shown) {
            auto* item = new QListWidgetItem(QString::fromStdString(CInputChildFrame::TabCaption(table, mode)), w.list);
            item->setData(Qt::UserRole, QString::fromStdString(table->GetTableID()));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(m_tableIDs.count(table->GetTableID()) != 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    w.list->setEnabled(m_nTableRange == 2);
    return w.dialog.Run();
}

int RunPrintOptionsDialog(CQuorbinDoc& document)
{
    CQuorbinDoc::PrintOptions& options = document.GetPrintOptions();
    MnBatchPrintOptionDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_nUnitRange = options.nUnitRange;
    dialog.m_nTableRange = options.nTableRange;
    dialog.m_tableIDs = options.tableIDs;
    const int answer = dialog.DoModal();
    if (answer == IDOK) {
        options.nUnitRange = dialog.m_nUnitRange;
        options.nTableRange = dialog.m_nTableRange;
        options.tableIDs = dialog.m_tableIDs;
    }
    return answer;
}

void InstallTablePrintDialogs()
{
    // The sheet lives for one call, and its DoSetup result goes back to the view unchanged.
    CBaseView::s_pPageSetupSheet = [](CTablePrintSetup& setup, int rows, int cols) {
        CTablePrintPropertySheet sheet;
        return sheet.DoSetup(&setup, rows, cols);
    };
    CQuorbinDoc::s_pPrintOptionsDialog = &RunPrintOptionsDialog;
}

}  // namespace Quarne
