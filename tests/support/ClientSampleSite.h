#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"

namespace rendo::test {

// Which database server serves a client sample installation.
enum class SampleServer {
    // A server of the site's own: a test may stop or kill it (ownServer()).
    Own,
    // The private server of the test run (testServer()): no start-up cost,
    // but it is everybody's and must never be stopped.
    Shared,
};

// A client/server sample installation: a SampleSite made for a server
// (SampleSiteExtras::serverHost) inside a folder that server may open, so
// that rendo-export --client and the wizard's client logon reach its system
// database and data sets through the server. The settings file's [SERVER]
// names the server and the system folder, and APPLICATION CONNECT is "1".
//
// Without a server (none started, or no private server for Shared) ok() is
// false and skipReason() says why: the test skips.
class ClientSampleSite {
public:
    ClientSampleSite(SampleServer server, int dataSets, int assets, bool consolidated = false);
    ~ClientSampleSite();
    ClientSampleSite(const ClientSampleSite&) = delete;
    ClientSampleSite& operator=(const ClientSampleSite&) = delete;

    bool ok() const { return m_site != nullptr; }
    const std::string& skipReason() const { return m_skipReason; }

    const SampleSite& site() const { return *m_site; }
    const sample::SampleLayout& layout() const { return m_site->layout(); }
    const sample::SampleSummary& summary() const { return m_site->summary(); }
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return m_site->environment();
    }
    // "127.0.0.1/<port>", as the settings file names the server.
    const std::string& host() const { return m_host; }
    // The site's own server; nullptr on the shared one.
    OwnServer* ownServer() { return m_ownServer.get(); }
    // A folder beside the installation for a test's own files (output files,
    // password files).
    const std::filesystem::path& workFolder() const { return m_work; }
    // SQL on the system database through the server, in a transaction of
    // its own; queryNumber answers the first column of the first row (-1
    // without a row).
    void runSql(const std::string& sql) const;
    long long queryNumber(const std::string& sql) const;

private:
    std::unique_ptr<OwnServer> m_ownServer;
    // Below the shared server's root: removed at the end.
    std::filesystem::path m_sharedFolder;
    std::unique_ptr<SampleSite> m_site;
    std::string m_host;
    std::filesystem::path m_work;
    std::string m_skipReason;
};

}  // namespace rendo::test
