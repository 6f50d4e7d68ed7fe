#pragma once

// Font configuration keeps its caches for the life of the process and Qt
// never releases them: the leak checker is told so. Include this in exactly
// one source of each test program that draws text.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
