#include "query/ui/CreateQueryDocTemplate.h"

#include <memory>

#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/QueryWindows.h"

namespace Query {

bool CCreateQueryDocTemplate::OpenTemplateQuery(QWidget*& frame, const char* taskPath, const char* dbName,
                                                QMainWindow* bars)
{
    frame = nullptr;
    if (CQueryParam* env = g_pQueryParam) {
        env->SetCommandBars(bars);
        env->SetTaskPath(taskPath);
        env->SetDBName(dbName);
    }
    auto document = std::make_unique<CQueryDesignDoc>();
    if (!document->OnOpenDocument(taskPath, dbName))
        return false;
    frame = new CQueryDesignWindow(std::move(document));
    return true;
}

bool CCreateQueryDocTemplate::OpenVertTemplateQuery(QWidget*& frame, const char* taskPath, const char* dbName,
                                                    QMainWindow* bars)
{
    return OpenTemplateQuery(frame, taskPath, dbName, bars);
}

bool CCreateQueryDocTemplate::OpenHoriTemplateQuery(QWidget*& frame, const char* taskPath, const char* dbName,
                                                    QMainWindow* bars)
{
    return OpenTemplateQuery(frame, taskPath, dbName, bars);
}

bool CCreateQueryDocTemplate::OpenResultTemplateQuery(QWidget*& frame, QMainWindow* bars,
                                                      ZelkorTable::DictionFactory* dictions)
{
    if (CQueryParam* env = g_pQueryParam) {
        env->SetCommandBars(bars);
        env->SetDictFactory(dictions);
    }
    frame = new CQueryResultWindow(std::make_unique<CQueryResultDoc>());
    return true;
}

}  // namespace Query
