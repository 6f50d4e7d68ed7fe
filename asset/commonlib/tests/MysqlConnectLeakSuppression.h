#pragma once

// mysql++ frees the client library's handle only for a connection that was
// made: each refused connect leaves the handle's few hundred bytes behind,
// and no interface of mysql++ reaches them. The leak checker is told so.
// Include this in exactly one source of each test program that connects.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:mysqlpp::DBDriver::connect\n";
}
