/*
 * Connects the task document to the web service by filling two static hooks of CQuorbinDoc, and
 * installs the form table stylesheets. Publishing and downloading go through these hooks, so
 * Install has to run before either is used.
 */
#include "client/exchange/TaskExchangeServices.h"

#include <string>

#include "client/document/QuorbinDoc.h"
#include "client/exchange/FormTableXSLT.h"
#include "client/exchange/QuarneWebService.h"
#include "common/config/Config.h"

namespace TaskExchangeServices {

void Install()
{
    CFormTableXSLT::Install();
    CQuorbinDoc::s_pTaskPublisher = [](Config& settings, const std::string& path) {
        // Built anew for each call from the caller's settings, so no service object outlives the
        // call.
        QuarneWebService service(settings);
        return service.PublishTask(path.c_str());
    };
    CQuorbinDoc::s_pDataDownloader = [](Config& settings, const std::string& taskID, const std::string& unit,
                                        CTaskTime* period, const std::string& replyPath) {
        QuarneWebService service(settings);
        return service.DownloadData(taskID.c_str(), unit.c_str(), period, replyPath);
    };
}

}  // namespace TaskExchangeServices
