/*
 * Builds the title page and copies its three edits into public strings as UTF-8. The strings are
 * updated before Notify, because the dialog reads them while rendering.
 */
#include "charts/dialog/DlgTitleProp.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "charts/dialog/DialogUnits.h"

namespace ZelkorChart {

QWidget* CDlgTitleProp::Create(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("7002"));
    const DialogUnits du(parent);
    du.Place(new QLabel(QStringLiteral("图表标题："), page), "", 5, 8, 100, 10);
    m_pTitle = new QLineEdit(page);
    du.Place(m_pTitle, "7006", 5, 20, 133, 13);
    du.Place(new QLabel(QStringLiteral("分类（x）轴："), page), "", 5, 40, 100, 10);
    m_pXTitle = new QLineEdit(page);
    du.Place(m_pXTitle, "7007", 5, 52, 133, 13);
    du.Place(new QLabel(QStringLiteral("分类（y）轴："), page), "", 5, 72, 100, 10);
    m_pYTitle = new QLineEdit(page);
    du.Place(m_pYTitle, "7043", 5, 84, 133, 13);
    // textChanged also reports changes made in code, so a setText on one of the edits would notify
    // too.
    for (QLineEdit* edit : {m_pTitle, m_pXTitle, m_pYTitle})
        QObject::connect(edit, &QLineEdit::textChanged, page, [this] {
            m_strTitle = m_pTitle->text().toStdString();
            m_strXTitle = m_pXTitle->text().toStdString();
            m_strYTitle = m_pYTitle->text().toStdString();
            Notify();
        });
    return page;
}

void CDlgTitleProp::SetChartType(const std::string& kind)
{
    if (!m_pTitle)
        return;
    // Only the edits are disabled; their text and the stored strings remain for the next kind that
    // has axes.
    m_pXTitle->setEnabled(kind != "pie");
    m_pYTitle->setEnabled(kind != "pie");
}

}  // namespace ZelkorChart
