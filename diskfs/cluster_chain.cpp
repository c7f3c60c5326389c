#include "diskfs/cluster_chain.h"

Chain ClusterOwners::follow(long start, int file, long most, const std::function<Link(long)>& linkOf) {
    Chain chain;
    const int id = chains_++;
    long at = start;
    while (static_cast<long>(chain.clusters.size()) < most) {
        if (!holds(at)) {
            chain.leaves = true;
            chain.leftAt = at;
            break;
        }
        const auto slot = static_cast<std::size_t>(at);
        if (seen_[slot] == id) {
            chain.loops = true;
            chain.leftAt = at;
            break;
        }
        seen_[slot] = id;
        const Link link = linkOf(at);
        if (link.kind == Link::Free || link.kind == Link::Bad) {
            chain.endsEarly = true;
            chain.leftAt = at;
            break;
        }
        if (link.kind == Link::Reserved) {
            chain.leaves = true;
            chain.leftAt = at;
            break;
        }
        if (owner_[slot] < 0) {
            owner_[slot] = file;
        } else if (owner_[slot] != file) {
            // Another file's cluster: what follows is that file's chain, not
            // this one's, and following it again for every file that joins it
            // would cost the square of the disk.
            chain.sharedWith = owner_[slot];
            chain.sharedCluster = at;
            chain.clusters.push_back(at);
            break;
        }
        chain.clusters.push_back(at);
        if (link.kind == Link::End) {
            chain.ended = true;
            chain.lastSectors = link.lastSectors;
            break;
        }
        if (link.kind != Link::Next) {
            // What the table names past this cluster is no cluster.
            chain.leaves = true;
            chain.leftAt = link.next;
            break;
        }
        at = link.next;
    }
    return chain;
}

long ClusterOwners::lost(const std::function<bool(long)>& inUse) const {
    long count = 0;
    for (long c = first_; c < static_cast<long>(owner_.size()); ++c) {
        if (owner_[static_cast<std::size_t>(c)] < 0 && inUse(c)) ++count;
    }
    return count;
}
