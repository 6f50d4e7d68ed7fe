/*
 * Supplies the host that cancels its dialogs, keeps the pointer to the installed host, and turns a
 * finished print dialog into a drawing context.
 */
#include "platform/gdi/PrintDialogHost.h"

#include <cstdlib>
#include <utility>

#include "platform/gdi/Dc.h"

int PrintDialogHost::RunPrintDialog(PrintDialogData&, unsigned* error)
{
    // Error 0 together with IDCANCEL reads as a plain cancel, not as a dialog failure.
    if (error)
        *error = 0;
    return IDCANCEL;
}

int PrintDialogHost::RunPageSetupDialog(PrintDialogData&, unsigned* error)
{
    if (error)
        *error = 0;
    return IDCANCEL;
}

int PrintDialogHost::RunScaleOptionDialog(ScaleOptionData&)
{
    return IDCANCEL;
}

std::unique_ptr<CDC> PrintDialogHost::CreatePrinterDC(const DevSettings& settings)
{
    return CreateSystemPrinterDC(settings);
}

std::unique_ptr<CDC> ChoosePrinterDC(PrintDialogData& data)
{
    PrintDialogHost& host = GetPrintDialogHost();
    unsigned error = 0;
    if (host.RunPrintDialog(data, &error) != IDOK)
        return nullptr;
    // The move leaves data.dc null, so the caller alone owns the context.
    std::unique_ptr<CDC> dc = std::move(data.dc);
    if (!dc)
        dc = host.CreatePrinterDC(data.dev);
    return dc;
}

std::string DefaultPdfPath(const std::string& name)
{
    std::string safe = name.empty() ? std::string("打印") : name;
    for (std::size_t i = 0; i < safe.size(); ++i) {
        // Taken as unsigned so that the bytes of UTF-8 names, 0x80 and above, do not count as
        // control characters. The name ".a/b" becomes "_a_b".
        const unsigned char c = static_cast<unsigned char>(safe[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || (i == 0 && c == '.'))
            safe[i] = '_';
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + safe + ".pdf";
}

namespace {
PrintDialogHost* g_zkDialogHost = nullptr;
} // namespace

PrintDialogHost* SetPrintDialogHost(PrintDialogHost* host)
{
    // Handing back the former host lets a caller put it back later.
    return std::exchange(g_zkDialogHost, host);
}

PrintDialogHost& GetPrintDialogHost()
{
    static PrintDialogHost cancelling;
    return g_zkDialogHost ? *g_zkDialogHost : cancelling;
}
