/*
 * Runs a pool of worker threads that read data-set records into slots in list order, while take
 * hands them to the caller one folder at a time. All shared state (slot states, m_next, m_first,
 * m_stopping) is guarded by m_mutex, and every change is announced on m_changed, which both
 * workers and take wait on. Workers claim the slot at m_next, read it without the lock, then
 * publish Read or Failed. Moving m_first forward in take both skips slots and lets the workers go
 * further.
 */
#include "database/DataInfoPrefetch.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "firebird/Transaction.h"

namespace rendo {

DataInfoPrefetch::DataInfoPrefetch(std::vector<Item> items, fb::AttachOptions options,
                                   const TSeihinVersionList& versions, unsigned workers)
    : m_options(std::move(options)), m_versions(versions)
{
    m_slots.reserve(items.size());
    for (Item& item : items) {
        m_slots.push_back(Slot{std::move(item), State::Waiting, {}});
    }
    // There is at least one worker and at most one per slot: 20 items with 8 requested start 8
    // threads, and zero items still start one, which returns at once.
    workers = std::max(1u, std::min(workers, static_cast<unsigned>(m_slots.size())));
    // Workers stay within twice their number of slots past m_first; with 4 workers that is slots
    // m_first to m_first+7.
    m_ahead = std::size_t{workers} * 2;
    for (unsigned w = 0; w < workers; ++w) {
        m_workers.emplace_back([this] { work(); });
    }
}

DataInfoPrefetch::~DataInfoPrefetch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

unsigned DataInfoPrefetch::defaultWorkers()
{
    // A read mostly waits for the disk, so more than one a processor.
    return std::clamp(std::thread::hardware_concurrency() * 2, 2u, 8u);
}

std::optional<TDataInfomationRec> DataInfoPrefetch::take(const std::string& folder)
{
    std::unique_lock lock(m_mutex);
    std::size_t index = m_first;
    while (index < m_slots.size() && m_slots[index].item.folder != folder) {
        ++index;
    }
    if (index == m_slots.size()) {
        return std::nullopt;
    }
    // The workers go on from here; the caller waits for a read not begun
    // rather than making the slower full read beside them.
    m_first = index;
    // Wakes workers held back by the window, which now starts at index, and lets them skip the
    // slots given up.
    m_changed.notify_all();
    Slot& slot = m_slots[index];
    m_changed.wait(lock,
                   [&slot] { return slot.state == State::Read || slot.state == State::Failed; });
    // Stepping past the taken slot opens one more slot of the window for the workers.
    m_first = index + 1;
    m_changed.notify_all();
    if (slot.state == State::Failed) {
        return std::nullopt;
    }
    return std::move(slot.record);
}

void DataInfoPrefetch::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Slots behind m_first were given up by take and are never read.
        m_next = std::max(m_next, m_first);
        if (m_stopping || m_next >= m_slots.size()) {
            return;
        }
        if (m_next >= m_first + m_ahead) {
            m_changed.wait(lock);
            continue;
        }
        Slot& slot = m_slots[m_next++];
        slot.state = State::Reading;
        // Copied so the read runs without the lock; the slot reference stays valid because m_slots
        // is filled only in the constructor.
        const Item item = slot.item;
        lock.unlock();
        TDataInfomationRec record;
        const bool read = readOne(item, record);
        lock.lock();
        slot.record = std::move(record);
        slot.state = read ? State::Read : State::Failed;
        m_changed.notify_all();
    }
}

bool DataInfoPrefetch::readOne(const Item& item, TDataInfomationRec& record) const
{
    try {
        fb::Attachment attachment;
        attachment.attach(item.database, m_options);
        fb::Transaction transaction(attachment);
        transaction.start();
        const bool read = readDataInfoAtOnce(transaction, m_versions, record);
        transaction.commit();
        attachment.detach();
        return read;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace rendo
