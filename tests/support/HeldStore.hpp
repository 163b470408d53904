#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <utility>

namespace pellix::test {

// Holds a write transaction on an SQLite file through a connection of its own, as another program
// does (`sqlite3 FILE 'BEGIN EXCLUSIVE; ...'`), until `release`. It waits its turn for the file
// while a writer has it (the program under test saving at that moment).
class HeldStore {
public:
    // How the other program keeps the file: as it is (a store with a write-ahead log goes on being
    // read meanwhile), or switched to a rollback journal first, while no other connection has it
    // open, whose exclusive lock keeps out the file's readers too.
    enum class Journal { asItIs, rollback };

    explicit HeldStore(const std::filesystem::path& file, Journal journal = Journal::asItIs) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
        sqlite3_busy_timeout(db_, 60 * 1000);
        if (journal == Journal::rollback &&
            sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldStore() {
        release();
        sqlite3_close(db_);
    }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    bool held() const { return held_; }
    void release() {
        if (std::exchange(held_, false)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace pellix::test
