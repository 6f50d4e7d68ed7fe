/*
 * Keeps one process-wide hook; Reached loads it once, so clearing it meanwhile cannot cause a null
 * call.
 */
#include "platform/fs/SaveSteps.h"

#include <atomic>

namespace SaveSteps {
namespace {

std::atomic<void (*)(const char*)> g_saveStepHook{nullptr};

}  // namespace

void SetTestHook(void (*hook)(const char* step))
{
    g_saveStepHook = hook;
}

void Reached(const char* step)
{
    if (auto* hook = g_saveStepHook.load())
        hook(step);
}

}  // namespace SaveSteps
