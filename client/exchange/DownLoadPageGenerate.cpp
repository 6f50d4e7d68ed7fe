#include "client/exchange/DownLoadPageGenerate.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

#include "client/app/doc/FhBaseDoc.h"
#include "client/exchange/DataTransferOut.h"
#include "platform/text/Text.h"
#include "table/Table.h"

CDownLoadPageGenerate::CDownLoadPageGenerate(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName("1142");
    m_pInfo->setWordWrap(true);
    m_pProgressText = new QLabel(QStringLiteral("点击下一步开始上报文件。"), this);
    m_pProgressText->setObjectName("1270");
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("1301");
    m_pProgress->setValue(0);
    layout->addWidget(m_pInfo);
    layout->addStretch(1);
    layout->addWidget(m_pProgressText);
    layout->addWidget(m_pProgress);
}

int CDownLoadPageGenerate::WritePackage(CFhBaseDoc* document, const std::list<std::string>& units,
                                        const char* packagePath, int needDesc,
                                        const std::vector<std::string>& tableIDs)
{
    if (!document || !packagePath)
        return 0;
    const std::string path = packagePath;
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    const bool fdt = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                     && Text::EqualsNoCase(path.substr(dot), ".fdt");
    std::unique_ptr<CDataTransferOut> writer;
    if (fdt)
        writer = std::make_unique<CDBFDataTransferOut>();
    else
        writer = std::make_unique<CXMLDataTransferOut>();

    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> models;
    if (fdt) {
        for (CTable* table : document->GetTables()) {
            models.emplace_back(table, table->GetTableModel());
            table->SetTableModel(nullptr);
        }
    }
    writer->m_pDoc = document;
    writer->m_pProgressBar = m_pProgress;
    writer->m_pStatusText = m_pProgressText;
    writer->m_units = units;
    writer->m_bNeedDesc = needDesc;
    writer->m_tableIDs = tableIDs;
    writer->m_bAllLevels = m_bAllLevels;
    const bool written = writer->Transfer(packagePath);
    writer.reset();
    for (auto& [table, model] : models)
        table->SetTableModel(model);
    return written ? 1 : 0;
}
