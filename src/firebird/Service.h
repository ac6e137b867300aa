#pragma once

#include <string>
#include <vector>

namespace Firebird {
class IService;
}

namespace rendo::fb {

struct ServiceOptions {
    std::string userName;
    std::string password;
};

// The server's service manager: "service_mgr" runs the services inside this
// process with the embedded engine (the user name is trusted, and only this
// process's attachments are seen); "host:service_mgr" and
// "host/port:service_mgr" ask a server over TCP.
class Service {
public:
    Service();
    ~Service();
    Service(Service&& other) noexcept;
    Service& operator=(Service&& other) noexcept;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void attach(const std::string& serviceManager, const ServiceOptions& options = {});
    // Afterwards the object is detached even when the server did not answer.
    void detach();
    bool isAttached() const;

    // Full validation (validate_db, full, ignore_checksum) of a database that
    // nobody has open; returns the lines of its output. A sound database
    // gives none. The server reports a damaged database as an error instead
    // (335740952 with the counts of its findings), thrown as DatabaseError.
    //
    // When an action fails, the service manager would report the same
    // failure again to the next request; so it is detached before the error
    // is thrown, and must be attached again for further use.
    std::vector<std::string> validateFull(const std::string& database);
    // Online validation, which runs beside other attachments and prints its
    // findings line by line.
    std::vector<std::string> validateOnline(const std::string& database);
    // Backs database up into backupFile, and restores backupFile over
    // database (replacing it); both wait for the end and return the
    // service's lines. A failure is thrown as DatabaseError.
    std::vector<std::string> backup(const std::string& database, const std::string& backupFile);
    std::vector<std::string> restoreReplacing(const std::string& backupFile,
                                              const std::string& database);
    // The names of the databases the server has attached.
    std::vector<std::string> attachedDatabases();

private:
    std::vector<std::string> run(const std::vector<unsigned char>& request);
    Firebird::IService* handle() const;

    Firebird::IService* m_service = nullptr;
};

}  // namespace rendo::fb
