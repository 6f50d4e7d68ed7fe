// What the leak checker is told of the trips' libraries: font configuration
// keeps its caches for the life of the process, which Qt never releases.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
