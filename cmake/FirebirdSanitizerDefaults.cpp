// The Firebird client and its embedded engine keep converters and ICU tables
// for the life of the process, and the leak checker's scan of their dynamic
// thread-local storage crashes; neither is a fault of ours.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfbclient.so\n"
           "leak:libEngine12.so\n"
           "leak:libicuuc.so\n"
           "leak:__gconv_lookup_cache\n";
}
