#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "database/TDataInfomation.h"
#include "firebird/Attachment.h"

namespace rendo {

// The company databases of a list of data sets read ahead, on worker
// threads, of the one who goes through the list in order: each read waits
// on the disk (attach, transaction, detach), and several of those waits
// overlap. A worker has an attachment of its own and reports nothing; a data
// set whose read failed or was not made comes back empty, and the caller
// reads it the usual way, with the usual reports and data check. The workers
// stay a few data sets ahead of the last one taken, so that stopping wastes
// little.
class DataInfoPrefetch {
public:
    struct Item {
        std::string folder;
        // What the attachment opens (databaseName of the folder).
        std::string database;
    };

    DataInfoPrefetch(std::vector<Item> items, fb::AttachOptions options,
                     const TSeihinVersionList& versions, unsigned workers);
    // Stops the workers and waits for the reads under way.
    ~DataInfoPrefetch();
    DataInfoPrefetch(const DataInfoPrefetch&) = delete;
    DataInfoPrefetch& operator=(const DataInfoPrefetch&) = delete;

    // The read of folder (as given), waiting for it; empty when it failed
    // or the folder is not ahead in the list. The folders before it are
    // given up.
    std::optional<TDataInfomationRec> take(const std::string& folder);

    // The workers a machine gets.
    static unsigned defaultWorkers();

private:
    enum class State { Waiting, Reading, Read, Failed };
    struct Slot {
        Item item;
        State state = State::Waiting;
        TDataInfomationRec record;
    };

    void work();
    bool readOne(const Item& item, TDataInfomationRec& record) const;

    const fb::AttachOptions m_options;
    const TSeihinVersionList& m_versions;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // The next slot a worker takes, and the first one not given up.
    std::size_t m_next = 0;
    std::size_t m_first = 0;
    std::size_t m_ahead = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace rendo
