// What the leak checker is told of this program's libraries: mysql++ frees
// the client library's handle only for a connection that was made (each
// refused connect leaves a few hundred bytes behind), and font configuration
// keeps its caches for the life of the process, which Qt never releases.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:mysqlpp::DBDriver::connect\n"
           "leak:libfontconfig.so\n";
}
