/*
 * Keeps the installed services in one unowned pointer, null until Install sets it and replaced
 * without deletion.
 */
#include "print/PrintHostServices.h"

namespace Pelandro {

namespace {
PrintHostServices* g_pServices = nullptr;
}

PrintHostServices::~PrintHostServices() = default;

PrintHostServices* PrintHostServices::Get()
{
    return g_pServices;
}

void PrintHostServices::Install(PrintHostServices* services)
{
    g_pServices = services;
}

}  // namespace Pelandro
