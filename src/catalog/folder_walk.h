// The folders of a search, walked by several threads at once and read back
// by one in the order of a walk on one thread.
//
// Each folder is a WalkNode. A walker thread opens it (through its parent's
// descriptor, never by path again), lists it and tests its candidates; what
// it saw becomes the node's steps, in the order a walk on one thread would
// meet them, and its sub-folders become new nodes for any walker. The
// searching thread waits for the nodes in walk order (depth first, in
// listing order), takes their steps into the result and reports progress:
// so the result, the reports and the calls of the observer are those of a
// walk on one thread, whatever the walkers did first.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "catalog/identity_set.h"
#include "catalog/revision_catalog.h"
#include "catalog/search_result.h"
#include "platform/platform.h"

namespace kanafix::catalog {

class FolderWalk;
struct WalkNode;

// A symbolic link with a candidate's name, passed over.
struct SkippedLink {
    std::string path;
};

// One thing the walk met, in walk order: a record for the result, a font
// found, or a sub-folder to walk.
using WalkStep = std::variant<ExcludedFolder, UnsearchedFolder, SkippedLink, PassedOver,
                              std::unique_ptr<FoundFont>, std::unique_ptr<WalkNode>>;

struct WalkNode {
    // How the folder was entered.
    enum class Entry {
        Pending,     // not looked at yet
        LeftOut,     // excluded, or on a file system the walk does not enter: not counted
        NotEntered,  // could not be opened or lies too deep: counted as walked
        Walked,      // opened and listed (`steps`)
        Claimed,     // opened, but a walker already lists the same folder (another path to it)
    };

    // What the walker needs. A root has no parent and no name.
    std::string path;  // ends with a separator
    std::string name;  // in the parent folder
    size_t level = 0;  // below its root
    uint64_t device = 0;  // the file system of the parent folder (a root: none yet)
    std::shared_ptr<platform::OpenFolder> parentFolder;  // dropped once the folder is opened
    const WalkNode* parent = nullptr;

    // What the walker found.
    Entry entry = Entry::Pending;
    std::vector<WalkStep> entering;  // records made while entering it
    platform::FileIdentity identity;
    std::vector<WalkStep> steps;  // records and sub-folders of its listing
    // A folder Claimed elsewhere, kept open: the searching thread may find
    // that this path comes first in walk order, and have it listed here.
    std::unique_ptr<platform::OpenFolder> held;

    // Guarded by the pool's lock.
    bool taken = false;  // a thread expands it
    // Set (with the lock held) when the walkers are done with it; read
    // without the lock by the searching thread.
    std::atomic<bool> done{false};
    bool listHeld = false;  // list `held` whatever the claims
    // Set by the searching thread when it will never read the node; walkers
    // then leave it and everything below it alone.
    std::atomic<bool> abandoned{false};

    bool Abandoned() const;
};

// What a walker does with one node: enter it, list it, test its candidates.
// Called on the walker threads, several nodes at once.
class FolderExpander {
public:
    virtual ~FolderExpander() = default;
    // Fills node.entry, node.entering, node.identity and node.steps (and
    // node.held for a folder another walker claimed). `walk` tells which
    // folders were claimed and whether the walk was stopped (a long
    // listing then ends early).
    virtual void Expand(WalkNode& node, FolderWalk& walk) = 0;
};

class FolderWalk {
public:
    // Starts `walkers` threads (at least one).
    FolderWalk(FolderExpander& expander, unsigned walkers);
    // Stops the walkers and waits for them.
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Hands the roots to the walkers, the first to be walked first; the
    // walk owns them.
    void AddRoots(std::vector<std::unique_ptr<WalkNode>> roots);
    // Waits until the walkers are done with `node`, or expands it on the
    // calling thread when no walker has taken it yet.
    void WaitFor(WalkNode& node);
    // Has a Claimed node's held folder listed after all, and waits for it.
    void ListHeld(WalkNode& node);
    // The searching thread will not read `node` (nor anything below it):
    // the walkers leave it alone.
    static void Abandon(WalkNode& node);
    // Keeps an abandoned node until the walk ends (walkers may still hold
    // nodes below it).
    void Keep(std::unique_ptr<WalkNode> node);
    // Ends the walk early: walkers finish the folder in hand and stop.
    void Stop();

    // For the expander: true for the first walker to claim `identity`.
    bool Claim(const platform::FileIdentity& identity);
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

private:
    void Work();
    // Both with the lock held.
    void Push(WalkNode* node);
    void Finish(WalkNode& node, bool expanded);
    bool ExpandUnlessAbandoned(WalkNode& node);

    FolderExpander& expander_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable nodeDone_;
    // Nodes waiting for a walker; the last one is taken first, and the
    // sub-folders of a node are put in reverse listing order, so walkers
    // move roughly in walk order, just ahead of the searching thread.
    std::vector<WalkNode*> pending_;
    const WalkNode* awaited_ = nullptr;
    // Folders the walkers are done with that the searching thread has not
    // read yet; at kMostUnread the walkers wait for it.
    static constexpr long kMostUnread = 1L << 16;
    std::atomic<long> unread_{0};
    std::atomic<bool> stopped_{false};
    // The claimed folders in shards with a lock each: walkers claim a folder
    // each time they open one, and with one lock they would wait for each
    // other at almost every folder.
    struct alignas(64) ClaimShard {
        std::mutex mutex;
        IdentitySet claimed;
    };
    static constexpr size_t kClaimShards = 64;
    std::array<ClaimShard, kClaimShards> claims_;
    std::vector<std::unique_ptr<WalkNode>> roots_;
    std::vector<std::unique_ptr<WalkNode>> abandoned_;
    std::vector<std::thread> threads_;
};

}  // namespace kanafix::catalog
