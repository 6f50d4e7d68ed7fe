#pragma once

// The client of the report server's SOAP service "FrontService": one
// blocking request and reply per call, over HTTPS (or HTTP where the caller
// allows it). Values go into the requests as given; the caller hands over
// Base64 text. Everything a call decodes stays with the object until it is
// destroyed.
//
// Transport: an https endpoint is checked strictly (the system's
// certificate store plus an optional PEM file, and the host name); a failed
// check ends the call, never asks and never sends again. Proxies come from
// https_proxy/http_proxy, skipped for no_proxy hosts and loopback.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/types/Time.h"
#include "wsclient/NuvessaExport.h"

struct soap;

class NUVESSA_API QuarneService {
public:
    struct Result {
        int errCode = 0;
        std::string content;
    };

    QuarneService(const char* endpoint, const char* username, const char* password);
    // A copy has a context of its own and no fault received.
    QuarneService(const QuarneService& other);
    QuarneService& operator=(const QuarneService& other);
    virtual ~QuarneService();

    // Each gives 0 when a reply with a result was read into `result`, else
    // the runtime's nonzero error code with `result` as it was.
    int publishDictionary(const char* content, Result& result);
    int publishTask(const char* definition, Result& result);
    int publishScriptSuit(const char* taskID, const char* script, Result& result);
    int deleteDictionary(const char* id, Result& result);
    int deleteTask(const char* taskID, Result& result);
    int deleteScriptSuit(const char* taskID, const char* suitName, Result& result);
    int downloadDictionary(const char* id, Result& result);
    int downloadTask(const char* id, Result& result);
    int downloadScriptSuit(const char* taskID, const char* suitName, Result& result);
    int uploadData(const char* data, Result& result);
    int downloadDataByTree(const char* taskID, const char* unitID, const CTime& date, Result& result);
    int downloadData(const char* taskID, const char* unitID, const CTime& date, Result& result);

    // The code and text of the last fault received; null when none was.
    // Valid until the object goes.
    const char* getErrorCode();
    const char* getErrorString();

    // The window that owns the transport's dialogs, for every object of the
    // process. This transport shows none; the handle is kept for callers.
    static void setParentWnd(void* window);
    static void* getParentWnd();
    // The namespace URIs of the result type (ns1) and of the operations
    // (ns3) for every object made afterwards; null or empty keeps the
    // built-in default.
    static void setNamespaces(const char* ns1, const char* ns3);

    // The URL every request is posted to.
    const std::string& getEndpoint() const { return m_endpoint; }
    // A PEM file of authorities trusted besides the system's; empty: none.
    void setCaFile(const std::string& path);
    // Abandons a running call from another thread: its socket is shut down,
    // so the blocked call returns at once with an error. Later calls of this
    // object fail at once too.
    void abort();

private:
    friend struct QuarneServiceHooks;
    template <class Send>
    int Call(const char* operation, Send send, Result& result);
    int Prepare();
    void MakeContext();
    void FreeContext();

    struct soap* m_soap = nullptr;
    std::string m_endpoint;
    std::string m_username;
    std::string m_password;
    std::string m_caFile;
    // In the context's memory, which lives until the object goes.
    const char* m_faultCode = nullptr;
    const char* m_faultString = nullptr;
    // The socket of the running call, for abort() on another thread.
    std::mutex m_socketLock;
    int m_socket = -1;
    std::atomic<bool> m_aborted{false};
};
