#include "support/ClientSampleSite.h"

#include <system_error>

#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"
#include "support/ScopedEnvironment.h"

namespace rendo::test {

ClientSampleSite::ClientSampleSite(SampleServer server, int dataSets, int assets, bool consolidated)
{
    std::filesystem::path root;
    if (server == SampleServer::Own) {
        // The server loads the file plugin its procedures need from here.
        ScopedEnvironment environment;
        environment.set("RENDO_UDR_DIR", RENDO_UDR_DIR);
        m_ownServer = std::make_unique<OwnServer>();
        if (!m_ownServer->ok()) {
            m_skipReason = "the Firebird server of the test's own did not start";
            return;
        }
        m_host = m_ownServer->host();
        // It opens databases below its own folder only.
        root = std::filesystem::path(m_ownServer->dataFolder()).parent_path();
    } else {
        const auto shared = fb::test::testServer();
        if (!shared) {
            m_skipReason = fb::test::kNoServerReason;
            return;
        }
        m_host = shared->host + "/" + shared->port;
        // Beside its data folder, whose name "data" would be taken for the
        // data folders' own; the server opens anything below its root.
        m_sharedFolder = std::filesystem::path(shared->dataDir).parent_path() / "sites" /
                         fb::test::uniqueName("client-site");
        root = m_sharedFolder;
    }
    m_work = root / "work";
    std::filesystem::create_directories(m_work);
    SampleSiteExtras extras;
    extras.consolidated = consolidated;
    extras.serverHost = m_host;
    m_site = std::make_unique<SampleSite>(root / "site", dataSets, assets, extras);
}

ClientSampleSite::~ClientSampleSite()
{
    m_site.reset();
    // The own server's folder goes with it; on the shared server the site
    // is ours to clear away.
    m_ownServer.reset();
    if (!m_sharedFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_sharedFolder, ignored);
    }
}

void ClientSampleSite::runSql(const std::string& sql) const
{
    test::runSql(m_host + ":" + layout().systemDatabase, sql, fb::test::serverOptions());
}

long long ClientSampleSite::queryNumber(const std::string& sql) const
{
    return test::queryNumber(m_host + ":" + layout().systemDatabase, sql,
                             fb::test::serverOptions());
}

}  // namespace rendo::test
