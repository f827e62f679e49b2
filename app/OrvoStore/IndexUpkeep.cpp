// The full-text index rows that deleted meetings left behind, paid on the
// writer after the deletion was announced, and the write-ahead log's
// checkpoints, which the same thread runs off the committing writers.

#include "OrvoStore/OrvoStore.h"

#include <array>

namespace OrvoStore {
namespace {

constexpr std::int64_t kBatch = 2000;

// The external-content indexes, whose deletion needs the old text (kept in
// the debt), each with its indexed column.
constexpr std::array<std::pair<const char*, const char*>, 2> kTextIndexes = {{
    {"transcript_fts", "search_text"},
    {"summary_fts", "text"},
}};

// The indexes keyed by a key table's rowid. Such a rowid given to a new key
// meanwhile was cleared by that key's own trigger, which wrote the new row:
// the debt then has nothing left to take away.
constexpr std::array<std::pair<const char*, const char*>, 4> kKeyedIndexes = {{
    {"meetings_trigrams", "meetings_trigram_keys"},
    {"meetings_short_grams", "meetings_trigram_keys"},
    {"action_items_trigrams", "action_items_trigram_keys"},
    {"action_items_short_grams", "action_items_trigram_keys"},
}};

}  // namespace

std::int64_t OrvoStore::indexDebts() {
    return read(
        [](Connection& c) { return c.scalarInt("SELECT count(*) FROM search_index_debts"); });
}

std::int64_t OrvoStore::payIndexDebtBatch() {
    return write([](Connection& c) -> std::int64_t {
        const std::int64_t last = c.scalarInt(
            "SELECT coalesce(max(id), 0) FROM (SELECT id FROM search_index_debts ORDER BY id "
            "LIMIT ?)",
            {kBatch});
        if (last == 0) return 0;
        // Table names from the lists above only.
        for (const auto& [index, column] : kTextIndexes) {
            c.run(std::string("INSERT INTO ") + index + " (" + index + ", rowid, " + column +
                      ") SELECT 'delete', index_rowid, old_text FROM search_index_debts WHERE "
                      "index_name = ? AND id <= ?",
                  {std::string(index), last});
        }
        for (const auto& [index, keys] : kKeyedIndexes) {
            c.run(std::string("DELETE FROM ") + index +
                      " WHERE rowid IN (SELECT index_rowid FROM search_index_debts WHERE "
                      "index_name = ? AND id <= ? AND index_rowid NOT IN (SELECT rowid FROM " +
                      keys + "))",
                  {std::string(index), last});
        }
        c.run("DELETE FROM search_index_debts WHERE id <= ?", {last});
        return c.changes();
    });
}

std::int64_t OrvoStore::payIndexDebts() {
    std::int64_t paid = 0;
    for (;;) {
        const auto batch = payIndexDebtBatch();
        if (batch == 0) return paid;
        paid += batch;
        std::lock_guard lock(upkeepMutex_);
        if (upkeepStopping_) return paid;
    }
}

void OrvoStore::setIndexUpkeepDelay(std::optional<double> seconds) {
    {
        std::lock_guard lock(upkeepMutex_);
        if (seconds) {
            upkeepDelay_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(std::max(*seconds, 0.0)));
        } else {
            upkeepDelay_.reset();
        }
        if (upkeepDue_ && upkeepDelay_)
            upkeepDue_ = std::chrono::steady_clock::now() + *upkeepDelay_;
    }
    upkeepWake_.notify_all();
}

void OrvoStore::scheduleIndexUpkeep() {
    {
        std::lock_guard lock(upkeepMutex_);
        if (upkeepStopping_) return;
        // The first deletion of a burst sets the time; the later ones are
        // paid with it.
        if (!upkeepDue_)
            upkeepDue_ = std::chrono::steady_clock::now() +
                         upkeepDelay_.value_or(std::chrono::steady_clock::duration::zero());
        if (!upkeep_.joinable()) upkeep_ = std::thread([this] { runIndexUpkeep(); });
    }
    upkeepWake_.notify_all();
}

void OrvoStore::setLogCheckpoints(LogCheckpoints pages) {
    upkeepCheckpointPages_ = pages.upkeepPages;
    writerCheckpointPages_ = pages.writerPages;
}

void OrvoStore::traceCheckpoints(CheckpointTrace trace) {
    std::lock_guard lock(checkpointTraceMutex_);
    checkpointTrace_ = std::move(trace);
}

void OrvoStore::afterLogCommit(int logPages) {
    // Inside the writer's COMMIT, where nothing may be thrown.
    try {
        if (logPages >= writerCheckpointPages_) {
            checkpointLog(Checkpointer::writer);
        } else if (logPages >= upkeepCheckpointPages_) {
            requestCheckpoint();
        }
    } catch (const std::exception& error) {
        log_.error("log checkpoint not started: {}", platform::pub(error.what()));
    }
}

void OrvoStore::requestCheckpoint() {
    {
        std::lock_guard lock(upkeepMutex_);
        if (upkeepStopping_ || checkpointWanted_) return;
        checkpointWanted_ = true;
        if (!upkeep_.joinable()) upkeep_ = std::thread([this] { runIndexUpkeep(); });
    }
    upkeepWake_.notify_all();
}

void OrvoStore::checkpointLog(Checkpointer who) {
    const auto trace = [&](std::optional<bool> complete) {
        CheckpointTrace traced;
        {
            std::lock_guard lock(checkpointTraceMutex_);
            traced = checkpointTrace_;
        }
        if (traced) traced(who, complete);
    };
    trace(std::nullopt);
    bool complete = false;
    try {
        if (who == Checkpointer::writer) {
            // The writer's lock is held already; should the upkeep be
            // checkpointing just now, SQLite finds it busy and returns.
            complete = writer_->checkpointPassive().complete;
        } else {
            {
                std::lock_guard lock(checkpointMutex_);
                complete = checkpointer_->checkpointPassive().complete;
            }
            if (!complete) {
                // Writes came in meanwhile. Their few pages are copied with
                // the writer held off, or the log, never copied whole while
                // the library is busy, would not start afresh.
                std::lock_guard writing(writerMutex_);
                std::lock_guard lock(checkpointMutex_);
                complete = checkpointer_->checkpointPassive().complete;
            }
        }
    } catch (const StoreError& error) {
        // Nothing is lost: the log keeps every commit, and the next
        // checkpoint copies it.
        log_.error("log checkpoint failed: {}", platform::pub(error.logDescription()));
    }
    trace(complete);
}

void OrvoStore::runIndexUpkeep() {
    std::unique_lock lock(upkeepMutex_);
    while (!upkeepStopping_) {
        if (checkpointWanted_) {
            checkpointWanted_ = false;
            lock.unlock();
            checkpointLog(Checkpointer::upkeep);
            lock.lock();
            continue;
        }
        if (!upkeepDue_ || !upkeepDelay_) {
            upkeepWake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < *upkeepDue_) {
            upkeepWake_.wait_until(lock, *upkeepDue_);
            continue;
        }
        upkeepDue_.reset();
        lock.unlock();
        try {
            payIndexDebts();
        } catch (const StoreError& error) {
            // The debts stay, and searches keep leaving their rows out; the
            // next deletion or opening tries again.
            log_.error("index upkeep failed: {}", platform::pub(error.logDescription()));
        }
        // A round follows a burst of writes, whose log it copies while the
        // library is quiet.
        checkpointLog(Checkpointer::upkeep);
        lock.lock();
    }
}

}  // namespace OrvoStore
