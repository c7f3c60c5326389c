#ifndef DISKFS_CLUSTER_CHAIN_H
#define DISKFS_CLUSTER_CHAIN_H

#include <cstdint>
#include <functional>
#include <vector>

// What an allocation table says of a cluster, in the terms every system
// here shares.
struct Link {
    enum Kind {
        Next,      // the chain goes on at `next`
        End,       // the last cluster, `lastSectors` of it used (0: all)
        Free,      // not in use
        Bad,       // marked bad
        Reserved,  // the system's own
        Outside,   // a value that names no cluster
    };
    Kind kind = Outside;
    long next = 0;
    int lastSectors = 0;
};

// A chain as it was followed.
struct Chain {
    std::vector<long> clusters;
    int lastSectors = 0;  // of the last cluster, as its end mark says (0: all)
    bool ended = false;   // met its end mark
    bool loops = false;
    bool leaves = false;     // named a cluster that is not the files' to hold
    bool endsEarly = false;  // ran into a free or bad cluster
    long leftAt = -1;        // the cluster that was not followed
    int sharedWith = -1;     // the other file whose cluster it met (the chain ends there)
    long sharedCluster = -1;
};

// Who holds each cluster of a disk: every chain followed once, so that a loop
// ends it, two files on one cluster are found, and clusters in use that no
// chain holds are counted.
class ClusterOwners {
public:
    // Clusters `first` to `count` - 1 may hold data.
    ClusterOwners(long first, long count)
        : first_(first), owner_(static_cast<std::size_t>(count), -1), seen_(static_cast<std::size_t>(count), -1) {}

    // Follows the chain from `start` for file `file`, at most `most` clusters.
    Chain follow(long start, int file, long most, const std::function<Link(long)>& linkOf);
    // Clusters that `inUse` says are used but no chain holds.
    long lost(const std::function<bool(long)>& inUse) const;
    bool holds(long cluster) const { return cluster >= first_ && cluster < static_cast<long>(owner_.size()); }

private:
    long first_;
    std::vector<int> owner_;  // the first file to hold each cluster, -1 for none
    std::vector<int> seen_;   // the last chain that passed each cluster
    int chains_ = 0;
};

#endif
