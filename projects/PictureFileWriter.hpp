#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Writes project pictures as PNG files. Pictures are redrawn at their sizes on the main queue,
// encoded on every core, and written on a queue of the writer's own; every file is replaced
// atomically. Of several writes of one file the one asked for last wins, whichever finishes first,
// and a removal beats every earlier write.
class PictureFileWriter {
public:
    // true once written; false when nothing was written (no picture, or a later request won).
    using Completion = std::function<void(const core::Result<bool>&)>;

    static PictureFileWriter& shared();
    // The serial queue that writes the sets saved in the background.
    static constexpr const char* setsQueueLabel = "pellix.projects.picture-sets";

    // `size` is in points; zero or the picture's own size keeps the picture, any other size
    // redraws it at the screen scale. `done` runs on the main queue. On success the console gets
    // "<operation> Write Successfull at <path>".
    void writeInBackground(img::ImagePtr picture, core::Size2D size, std::filesystem::path path, std::string operation,
                           Completion done);
    // The same, all on the calling thread; the console gets "<operation> Write Successfull".
    core::Result<bool> writeNow(const img::ImagePtr& picture, core::Size2D size, const std::filesystem::path& path,
                                const std::string& operation);
    // One picture of a set written together: its size as for the writes above, and its file.
    struct PictureFile {
        img::ImagePtr picture;
        core::Size2D size;
        std::filesystem::path path;
    };
    // The save of a stored row that goes with a set of pictures. It is given the set's landing,
    // the name of the file in the pictures' folder that records the set while it is put in place,
    // and stores that name with the row, in the same transaction: a set whose process ended
    // before its landing was removed is kept at the next start when the store holds its name,
    // and put back whole otherwise (`settleSetsLeftByEndedRuns`).
    using RowSave = std::function<core::Result<bool>(const std::string& landing)>;
    // The store a set's row is saved in, which another process may hold for writing. It is taken,
    // without waiting, before any picture of the set moves and kept until the row's save, so that
    // the row never finds it held once the pictures are in place.
    class RowStore {
    public:
        virtual ~RowStore() = default;
        // false, with nothing taken, while another process holds it.
        virtual core::Result<bool> take() = 0;
        // Lets go of it, unless the row's save (which lets it go) did already.
        virtual void letGo() = 0;
        // Off the main thread: returns once no other process holds it.
        virtual void waitUntilFree() const = 0;
        // Why a set that finds it held fails, when the set may not wait.
        virtual std::string heldElsewhere() const = 0;
    };
    // Writes the pictures and runs `andThen` as one step, on the main thread once every earlier
    // write has landed: each picture goes to a temporary file first; only when all are on disk do
    // they replace their files, and then `andThen` runs, in `rowStore` taken before the first
    // picture moved. When a picture cannot be written, or `andThen` fails, every file is as it was
    // before (one there before is put back, a new one removed) and the error says why. The same
    // holds when the process ends in the middle, once the next start has settled the set. A file
    // another process holds locked, or the row's store held by another process, is not waited
    // for: the set fails.
    core::Result<bool> writeTogether(const std::vector<PictureFile>& pictures, const std::string& operation,
                                     const RowSave& andThen, const std::shared_ptr<RowStore>& rowStore);
    // The same without the window waiting: the pictures are drawn at their sizes on the calling
    // (main) thread, encoded and written to their temporary files on a queue of their own, then
    // put in place together with `andThen` on the main queue, where `done` hears the outcome. A
    // later write or removal of one of the files that lands first makes the set moot: nothing of it
    // is put in place and `done` hears false. A set one of whose files another process holds
    // locked, or whose row's store another process holds, waits, off the main thread, until the
    // lock goes, and the sets asked for after it wait behind it. `flush` does not wait for these
    // sets; `flushSets` does.
    void writeTogetherInBackground(const std::vector<PictureFile>& pictures, std::string operation,
                                   RowSave andThen, std::shared_ptr<RowStore> rowStore, Completion done);
    // A row saved alone in line with those sets, as a set of no pictures (its landing is empty):
    // on the main queue once the sets asked for before it are put in place, waiting off the main
    // thread while another process holds its store, the sets asked for after it behind it.
    void saveRowInBackground(RowSave save, std::shared_ptr<RowStore> rowStore, Completion done);
    // true when a file was there and is gone; earlier writes of the path still on their way are dropped.
    core::Result<bool> remove(const std::filesystem::path& path);
    // Main thread: encodes what waits and returns once every write asked for so far has landed.
    void flush();
    // Main thread: returns once every set asked for in the background so far (and any its
    // completion asks for) is put in place or dropped, its completion run, so that a process about
    // to end leaves none of their temporary files behind. A set whose file, or whose row's store,
    // another process holds locked fails then, and its completion hears why.
    void flushSets();
    // Deletes the temporary files that writes of earlier runs left in the folder (a crash or a
    // kill in the middle of a write); this run's own are left alone, and so are those another
    // running instance of the app is writing (it holds each one locked until it is renamed) and
    // those of a set's landing still in the folder, which only settling the set may remove.
    void removeStalePartials(const std::filesystem::path& folder);
    // Settles each set that an ended run of the app was putting in place in the folder when it
    // ended: kept (the new pictures stay) when `recorded` says its row's save stored its landing,
    // put back whole (every picture as before the set) otherwise; its landing then goes. Sets of
    // runs still running are left alone. A set is settled, here as in a run, only while each file
    // it renames or removes is the regular file of one name that its run wrote or kept there;
    // otherwise every file stays, and a warning says why.
    void settleSetsLeftByEndedRuns(const std::filesystem::path& folder,
                                   const std::function<bool(const std::string& landing)>& recorded);
    // For tests of a process that ends while a set is put in place: runs after each picture of a
    // set has taken its file's place (given that file) and after the row's save (given no path);
    // when the set fails after that, after each picture is put back (given its file again).
    void onEachStepOfPuttingASetInPlace(std::function<void(const std::filesystem::path&)> step);

private:
    struct Job {
        std::uint64_t ticket;
        img::ImagePtr picture;
        core::Size2D size;
        std::filesystem::path path;
        std::string operation;
        Completion done;
    };
    struct PathState {
        std::uint64_t landed = 0;  // the newest request that reached the disk (or removed the file)
        int inFlight = 0;
    };

    PictureFileWriter();
    std::uint64_t claim(const std::filesystem::path& path);
    void settle(const std::filesystem::path& path);
    core::Result<bool> store(std::uint64_t ticket, const std::filesystem::path& path,
                             const std::vector<std::uint8_t>& png);
    using Encoded = core::Result<std::vector<std::uint8_t>>;
    using Drawn = core::Result<img::ImagePtr>;
    void encodeWaitingJobs();
    std::deque<Job> takeWaitingJobs();
    // Main thread: each job's picture at its size (zero or its own keeps it, another redraws it).
    static std::vector<Drawn> drawAll(const std::deque<Job>& jobs);
    // Any thread: PNG bytes of drawn pictures, deflated on every core.
    static std::vector<Encoded> encodeDrawn(const std::vector<Drawn>& drawn);
    // Main thread: both of the above.
    static std::vector<Encoded> encodeAll(const std::deque<Job>& jobs);

    // A set written together: its pictures' tickets claimed in the order asked for, each picture
    // written to its temporary file (any thread), then put in place with the row's save (main).
    struct StagedSet;
    std::deque<Job> claimSet(const std::vector<PictureFile>& pictures, const std::string& operation);
    std::shared_ptr<StagedSet> stage(std::deque<Job> jobs, const std::vector<Encoded>& encoded) const;
    // Has the sets' queue stage a set (`staging` makes it there), and the main queue then put it in
    // place in turn.
    template <class Staging>
    void queueSet(Staging staging, RowSave andThen, std::shared_ptr<RowStore> rowStore, Completion done);
    // What a commit does when a file of the set is locked by another process, whose lock the
    // main thread never waits for.
    enum class WhenLocked { waits, fails };
    // The set's outcome; none when it waits for a lock (`StagedSet::heldElsewhere`), as it was.
    std::optional<core::Result<bool>> commit(StagedSet& set, const RowSave& andThen,
                                             const std::shared_ptr<RowStore>& rowStore, WhenLocked whenLocked);
    // Main thread: commits the sets written in the background that wait, in the order asked for.
    void commitStagedSets(WhenLocked whenLocked);
    // Main thread: the set, first in line, is committed again once the lock that held it back goes.
    void waitForLock(const std::shared_ptr<StagedSet>& set);
    // Hands each job's bytes to the writer's queue, or reports why it has none.
    void queueStores(std::deque<Job> jobs, std::vector<Encoded> encoded);
    static void deliver(const Completion& done, core::Result<bool> result);

    // Temporary files are ".<file>.<run>-<ticket><role>.partial": names of this run never meet one
    // left by another.
    std::filesystem::path partialPath(const std::filesystem::path& path, std::uint64_t ticket,
                                      std::string_view role = "") const;
    // A set's landing is ".<run>-<ticket of its first picture>.landing" in its pictures' folder.
    std::filesystem::path landingPath(const std::filesystem::path& folder, std::uint64_t ticket) const;

    const std::string run_;
    std::mutex mutex_;
    std::uint64_t lastTicket_ = 0;
    std::map<std::filesystem::path, PathState> paths_;
    std::deque<Job> waiting_;
    // Sets written in the background: how many are on their way, and those written to their
    // temporary files that wait for the main queue to put them in place.
    struct SetToCommit {
        std::shared_ptr<StagedSet> set;
        RowSave andThen;
        std::shared_ptr<RowStore> rowStore;
        Completion done;
    };
    int setsOnTheirWay_ = 0;
    std::deque<SetToCommit> stagedSets_;
    std::shared_ptr<StagedSet> setWaitingForLock_;  // main thread
    std::function<void(const std::filesystem::path&)> stepOfPuttingASetInPlace_;
    core::DispatchQueue& queue_;
    core::DispatchQueue& setsQueue_;  // sets written in the background, one after the other
    core::DispatchQueue& lockQueue_;  // waits for the lock another process holds on a set's file or store
};

}  // namespace pellix
