// The report service's operations from the same message header, serving
// HTTPS on 127.0.0.1 for the client's round-trip test. Arguments: a PEM file
// holding the certificate and its key, the file the port is written to, and
// the file every request decoded is appended to (one line per operation:
// its name and each value in brackets, "-" for an absent one). Each reply
// carries errCode 7 and the content "<operation>:<first value>". It serves
// until it is killed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "soapFrontServiceService.h"

// The runtime refers to the default table by name.
__attribute__((visibility("default")))
#include "FrontService.nsmap"

namespace {

// Set once in main before the first connection is accepted. It points into argv, which lives as
// long as the process.
const char* g_capture = nullptr;

// An empty value gives "[]" and an absent one a bare dash, so a sent dash, "[-]", stays distinct.
// The null test must come first, as a std::string cannot be built from a null pointer.
std::string Field(const char* value)
{
    return value ? "[" + std::string(value) + "]" : "-";
}

// Writes six of the date's members; day, minutes and seconds are left out, so a wrong value there
// does not show in the capture. A date with only its time set reads "[time=1117555200 year=0
// month=0 date=0 hours=0 timezoneOffset=0]".
std::string DateField(const ns2__Date* date)
{
    if (!date)
        return "-";
    return "[time=" + std::to_string(date->time) + " year=" + std::to_string(date->year) + " month=" +
           std::to_string(date->month) + " date=" + std::to_string(date->date) + " hours=" +
           std::to_string(date->hours) + " timezoneOffset=" + std::to_string(date->timezoneOffset) + "]";
}

// Records the request and makes its reply.
ns1__ServiceResult* Served(struct soap* soap, const char* operation, std::initializer_list<std::string> fields,
                           const char* first)
{
    // For an upload of ZA== the finished line reads "uploadData [ZA==]", followed by the user name
    // and password in brackets.
    std::string line = operation;
    for (const std::string& field : fields)
        line += " " + field;
    // The temporary stream closes at the end of the statement, so the line is in the file before
    // the reply goes out and a client can read it as soon as its call returns.
    std::ofstream(g_capture, std::ios::app) << line << "\n";
    // The context owns the result and its text until the main loop calls destroy, after the reply
    // has been written. Neither may be deleted by hand.
    auto* result = soap_new_ns1__ServiceResult(soap);
    result->errCode = 7;
    // The joined string is a temporary, so it is copied into the context's memory. An absent first
    // value leaves just the name and colon, as in "uploadData:".
    result->content = soap_strdup(soap, (std::string(operation) + ":" + (first ? first : "")).c_str());
    return result;
}

// The client's namespace URIs, as the deployment sets them.
Namespace g_namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns1", NUVESSA_NS1, nullptr, nullptr},
    {"ns2", "http://util.java", nullptr, nullptr},
    {"ns3", NUVESSA_NS3, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// The generated service sets its built-in table before every request; this
// one puts the deployment's back.
class CapturingService : public FrontServiceService {
public:
    // A virtual call made while the base constructor runs does not reach the override below, so
    // the table is also set here.
    CapturingService() : FrontServiceService(SOAP_C_UTFSTRING) { soap_set_namespaces(soap, g_namespaces); }
    void FrontServiceService_init(soap_mode imode, soap_mode omode) override
    {
        // The base must run first, because it installs the built-in table; in the other order that
        // table would stay in force.
        FrontServiceService::FrontServiceService_init(imode, omode);
        soap_set_namespaces(soap, g_namespaces);
    }
};

}  // namespace

// The operations share one pattern: the fields are captured in parameter order, and the value
// passed last to Served is the one echoed. SOAP_OK means the reply is to be sent, although it
// carries errCode 7.
int FrontServiceService::publishDictionary(char* content, char* username, char* password,
                                           ns3__publishDictionaryResponse& r)
{
    r.publishDictionaryReturn =
        Served(soap, "publishDictionary", {Field(content), Field(username), Field(password)}, content);
    return SOAP_OK;
}

int FrontServiceService::publishTask(char* definition, char* username, char* password, ns3__publishTaskResponse& r)
{
    r.publishTaskReturn = Served(soap, "publishTask", {Field(definition), Field(username), Field(password)}, definition);
    return SOAP_OK;
}

// The echoed value is the task, not the script, so a call with an empty task returns
// "publishScriptSuit:" and the script is seen only in the capture.
int FrontServiceService::publishScriptSuit(char* taskID, char* script, char* username, char* password,
                                           ns3__publishScriptSuitResponse& r)
{
    r.publishScriptSuitReturn = Served(soap, "publishScriptSuit",
                                       {Field(taskID), Field(script), Field(username), Field(password)}, taskID);
    return SOAP_OK;
}

int FrontServiceService::deleteDictionary(char* id, char* username, char* password, ns3__deleteDictionaryResponse& r)
{
    r.deleteDictionaryReturn = Served(soap, "deleteDictionary", {Field(id), Field(username), Field(password)}, id);
    return SOAP_OK;
}

int FrontServiceService::deleteTask(char* taskID, char* username, char* password, ns3__deleteTaskResponse& r)
{
    r.deleteTaskReturn = Served(soap, "deleteTask", {Field(taskID), Field(username), Field(password)}, taskID);
    return SOAP_OK;
}

// suitName is not part of the reply, so swapping it with taskID on the way shows in both the echo
// and the capture, but a wrong suitName alone only in the capture.
int FrontServiceService::deleteScriptSuit(char* taskID, char* suitName, char* username, char* password,
                                          ns3__deleteScriptSuitResponse& r)
{
    r.deleteScriptSuitReturn = Served(soap, "deleteScriptSuit",
                                      {Field(taskID), Field(suitName), Field(username), Field(password)}, taskID);
    return SOAP_OK;
}

int FrontServiceService::downloadDictionary(char* id, char* username, char* password,
                                            ns3__downloadDictionaryResponse& r)
{
    r.downloadDictionaryReturn = Served(soap, "downloadDictionary", {Field(id), Field(username), Field(password)}, id);
    return SOAP_OK;
}

int FrontServiceService::downloadTask(char* id, char* username, char* password, ns3__downloadTaskResponse& r)
{
    r.downloadTaskReturn = Served(soap, "downloadTask", {Field(id), Field(username), Field(password)}, id);
    return SOAP_OK;
}

int FrontServiceService::downloadScriptSuit(char* taskID, char* suitName, char* username, char* password,
                                            ns3__downloadScriptSuitResponse& r)
{
    r.downloadScriptSuitReturn = Served(soap, "downloadScriptSuit",
                                        {Field(taskID), Field(suitName), Field(username), Field(password)}, taskID);
    return SOAP_OK;
}

// The whole data is echoed and captured, so a large upload also makes a large reply and a long
// line.
int FrontServiceService::uploadData(char* data, char* username, char* password, ns3__uploadDataResponse& r)
{
    r.uploadDataReturn = Served(soap, "uploadData", {Field(data), Field(username), Field(password)}, data);
    return SOAP_OK;
}

// The date stands third in the capture, between the unit and the user name, as in the parameter
// list.
int FrontServiceService::downloadData(char* taskID, char* unitID, ns2__Date* date, char* username, char* password,
                                      ns3__downloadDataResponse& r)
{
    r.downloadDataReturn = Served(
        soap, "downloadData", {Field(taskID), Field(unitID), DateField(date), Field(username), Field(password)}, taskID);
    return SOAP_OK;
}

// Takes the same parameters as downloadData, so the operation name is what tells the two apart in
// the capture and the reply.
int FrontServiceService::downloadDataByTree(char* taskID, char* unitID, ns2__Date* date, char* username,
                                            char* password, ns3__downloadDataByTreeResponse& r)
{
    r.downloadDataByTreeReturn =
        Served(soap, "downloadDataByTree",
               {Field(taskID), Field(unitID), DateField(date), Field(username), Field(password)}, taskID);
    return SOAP_OK;
}

// Returns 2 for wrong arguments and 1 when the TLS context or the socket cannot be set up; past
// that point the loop has no exit.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s certificate-and-key.pem port-file capture-file\n", argv[0]);
        return 2;
    }
    g_capture = argv[3];
    // Without this, writing to a connection the client has already closed would end the process.
    std::signal(SIGPIPE, SIG_IGN);
    soap_ssl_init();
    CapturingService service;
    // One PEM file supplies both key and certificate. The null arguments leave out a key password
    // and CA files.
    if (soap_ssl_server_context(service.soap, SOAP_SSL_DEFAULT | SOAP_TLSv1_2, argv[1], nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr)) {
        service.soap_print_fault(stderr);
        return 1;
    }
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the number is read
    // back below.
    if (!soap_valid_socket(service.bind("127.0.0.1", 0, 8))) {
        service.soap_print_fault(stderr);
        return 1;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(service.soap->master, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string portFile = argv[2];
    // The port is written under a temporary name and then renamed, so a waiting reader finds
    // either no file or a complete one. The stream is closed by the end of this statement, before
    // the rename.
    std::ofstream(portFile + ".part") << ntohs(address.sin_port) << "\n";
    std::rename((portFile + ".part").c_str(), portFile.c_str());
    for (;;) {
        if (!soap_valid_socket(service.accept()))
            continue;
        // A client that rejects the certificate makes the handshake fail; the loop then skips
        // serving and goes on to the next connection.
        if (service.ssl_accept() == SOAP_OK)
            service.serve();
        // Frees what the request allocated, including the results made by Served, so it must come
        // after serve has sent the reply.
        service.destroy();
    }
}
