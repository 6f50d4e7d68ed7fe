#pragma once

// The client's four web-service commands: publish a task definition, publish
// a task's script suite, upload unit data, download one unit's data. Each
// runs one call of QuarneService on a worker thread behind the request
// dialog, which shows the progress lines and the server's answer.
//
// The login travels only over https: an http server address is refused
// before anything is sent unless the settings say "server.allowhttp" =
// "true". Settings without a server address give the endpoint
// "services/FrontService", which reaches no server: the command fails as a
// network failure, and nothing is sent. "停止" abandons a request: the worker's socket is shut down and it
// posts nothing more, writes no file and its command fails; the dialog and
// the command may go before the worker ends.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/types/Time.h"
#include "wsclient/QuarneService.h"

class Config;
class CTaskTime;
class QObject;

class QuarneWebService {
public:
    // What a command and its copies on the worker share.
    struct RequestState {
        std::mutex lock;
        QObject* window = nullptr;  // the request dialog, while it exists
        std::atomic<bool> abandoned{false};
        std::atomic<bool> done{false};
        std::atomic<int> success{0};
    };

    class DoService {
    public:
        DoService(std::shared_ptr<QuarneService> client, std::string first, bool allowHttp);
        virtual ~DoService();

        // Runs on the worker thread; ends by posting that it is done.
        virtual void Run() = 0;
        // A copy for the worker, sharing this command's state.
        virtual std::unique_ptr<DoService> Clone() const = 0;

        // Records the dialog that receives the lines (null: none).
        void SetParentWnd(QObject* window);
        // Queues one line for the dialog; nothing once abandoned.
        void PostStatus(const std::string& text);
        void PostDone();
        // Marks the request abandoned and ends its call at once.
        void Abandon();
        bool IsAbandoned() const { return m_state->abandoned; }
        bool IsDone() const { return m_state->done; }
        int GetSuccess() const { return m_state->success; }

    protected:
        // False, with the refusal line posted, when the endpoint is http and
        // the settings do not allow it.
        bool EndpointAllowed();

        std::shared_ptr<QuarneService> m_client;
        std::string m_first;
        bool m_allowHttp = false;
        std::shared_ptr<RequestState> m_state = std::make_shared<RequestState>();
    };

    class RemoteService : public DoService {
    public:
        using DoService::DoService;
        // The answer shown for a call that gave `code` and `result`; sets
        // the success flag.
        std::string FormatResult(int code, const QuarneService::Result& result);
    };

    class PublishTaskService;
    class PublishScriptSuitService;
    class UploadDataService;
    class DownloadDataService;

    explicit QuarneWebService(const Config& settings);
    virtual ~QuarneWebService();
    QuarneWebService(const QuarneWebService&) = delete;
    QuarneWebService& operator=(const QuarneWebService&) = delete;

    int PublishTask(const char* path);
    int PublishScriptSuit(const char* taskID, const char* path);
    int UploadData(const char* path);
    int DownloadData(const char* taskID, const char* unitID, CTaskTime* period, const std::string& path);

    // The endpoint the settings give.
    const std::string& GetEndpoint() const { return m_endpoint; }
    // Waits for workers abandoned by "停止" (the program calls it at exit;
    // each ends within one time-out).
    static void JoinAbandonedWorkers();

private:
    int RunDialog(const char* caption, DoService& command);

    std::string m_endpoint;
    bool m_allowHttp = false;
    std::shared_ptr<QuarneService> m_client;
};

class QuarneWebService::PublishTaskService : public RemoteService {
public:
    using RemoteService::RemoteService;
    void Run() override;
    std::unique_ptr<DoService> Clone() const override { return std::make_unique<PublishTaskService>(*this); }
};

class QuarneWebService::PublishScriptSuitService : public RemoteService {
public:
    PublishScriptSuitService(std::shared_ptr<QuarneService> client, std::string path, bool allowHttp,
                             std::string taskID)
        : RemoteService(std::move(client), std::move(path), allowHttp), m_taskID(std::move(taskID)) {}
    void Run() override;
    std::unique_ptr<DoService> Clone() const override { return std::make_unique<PublishScriptSuitService>(*this); }

private:
    std::string m_taskID;
};

class QuarneWebService::UploadDataService : public RemoteService {
public:
    using RemoteService::RemoteService;
    void Run() override;
    std::unique_ptr<DoService> Clone() const override { return std::make_unique<UploadDataService>(*this); }
};

class QuarneWebService::DownloadDataService : public RemoteService {
public:
    DownloadDataService(std::shared_ptr<QuarneService> client, std::string taskID, bool allowHttp,
                        std::string unitID, CTime begin, std::string output)
        : RemoteService(std::move(client), std::move(taskID), allowHttp), m_unitID(std::move(unitID)),
          m_begin(begin), m_output(std::move(output)) {}
    void Run() override;
    std::unique_ptr<DoService> Clone() const override { return std::make_unique<DownloadDataService>(*this); }

private:
    std::string m_unitID;
    CTime m_begin;
    std::string m_output;
};
