#include "catalog/folder_walk.h"

#include <algorithm>
#include <system_error>

namespace kanafix::catalog {

bool WalkNode::Abandoned() const {
    // Every folder above a node the walkers still hold is alive: the
    // searching thread frees a folder only after reading all below it, and
    // keeps an abandoned one (the search stops at it) until the walk ends.
    for (const WalkNode* node = this; node != nullptr; node = node->parent) {
        if (node->abandoned.load(std::memory_order_acquire)) {
            return true;
        }
    }
    return false;
}

FolderWalk::FolderWalk(FolderExpander& expander, unsigned walkers) : expander_(expander) {
    walkers = std::max(walkers, 1u);
    threads_.reserve(walkers);
    for (unsigned i = 0; i < walkers; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The system gives no more threads: fewer walkers (with none,
            // the searching thread walks every folder itself).
            break;
        }
    }
}

FolderWalk::~FolderWalk() {
    Stop();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void FolderWalk::AddRoots(std::vector<std::unique_ptr<WalkNode>> roots) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        Push(root->get());
    }
    for (std::unique_ptr<WalkNode>& root : roots) {
        roots_.push_back(std::move(root));
    }
}

void FolderWalk::Push(WalkNode* node) {
    pending_.push_back(node);
    workReady_.notify_one();
}

void FolderWalk::WaitFor(WalkNode& node) {
    if (node.done.load(std::memory_order_acquire)) {
        // The common case: the walkers are ahead.
        if (unread_.fetch_sub(1, std::memory_order_relaxed) == kMostUnread) {
            std::lock_guard<std::mutex> lock(mutex_);
            workReady_.notify_all();  // walkers that waited for the searching thread go on
        }
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!node.done && !node.taken) {
        // No walker has it yet: the searching thread walks it itself rather
        // than wait (it is usually the last one put, on top).
        const auto place = std::find(pending_.rbegin(), pending_.rend(), &node);
        if (place != pending_.rend()) {
            pending_.erase(std::next(place).base());
            node.taken = true;
            lock.unlock();
            const bool expanded = ExpandUnlessAbandoned(node);
            lock.lock();
            Finish(node, expanded);
            unread_.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
    }
    awaited_ = &node;
    nodeDone_.wait(lock, [&] { return node.done.load(std::memory_order_relaxed); });
    awaited_ = nullptr;
    if (unread_.fetch_sub(1, std::memory_order_relaxed) == kMostUnread) {
        workReady_.notify_all();
    }
}

void FolderWalk::ListHeld(WalkNode& node) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        node.done.store(false, std::memory_order_relaxed);
        node.taken = false;
        node.listHeld = true;
        Push(&node);
    }
    WaitFor(node);
}

void FolderWalk::Abandon(WalkNode& node) {
    node.abandoned.store(true, std::memory_order_release);
}

void FolderWalk::Keep(std::unique_ptr<WalkNode> node) {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_.push_back(std::move(node));
}

void FolderWalk::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_.store(true, std::memory_order_relaxed);
    }
    workReady_.notify_all();
}

bool FolderWalk::Claim(const platform::FileIdentity& identity) {
    // (The set takes the high bits of the mix; the low ones choose the shard.)
    ClaimShard& shard = claims_[IdentitySet::Mix(identity) & (kClaimShards - 1)];
    std::lock_guard<std::mutex> lock(shard.mutex);
    return shard.claimed.Insert(identity);
}

bool FolderWalk::ExpandUnlessAbandoned(WalkNode& node) {
    if (node.Abandoned()) {
        return false;
    }
    expander_.Expand(node, *this);
    return true;
}

void FolderWalk::Finish(WalkNode& node, bool expanded) {
    if (expanded && node.entry == WalkNode::Entry::Walked && !Stopped()) {
        // The first sub-folder on top: it is the next in walk order.
        for (auto step = node.steps.rbegin(); step != node.steps.rend(); ++step) {
            if (auto* child = std::get_if<std::unique_ptr<WalkNode>>(&*step)) {
                Push(child->get());
            }
        }
    }
    // From here on the searching thread may read (and free) the node.
    unread_.fetch_add(1, std::memory_order_relaxed);
    node.done.store(true, std::memory_order_release);
    if (awaited_ == &node) {
        nodeDone_.notify_one();
    }
}

void FolderWalk::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Walkers wait while the searching thread has much to read: what
        // they found is held until it is read.
        workReady_.wait(lock, [&] {
            return Stopped() || (!pending_.empty() && unread_.load(std::memory_order_relaxed) < kMostUnread);
        });
        if (Stopped()) {
            return;
        }
        WalkNode* node = pending_.back();
        pending_.pop_back();
        node->taken = true;
        lock.unlock();
        const bool expanded = ExpandUnlessAbandoned(*node);
        lock.lock();
        Finish(*node, expanded);
    }
}

}  // namespace kanafix::catalog
