/*
 * Defines the kinds of trouble a listing can report, and a constant table that gives each kind its
 * short name, its weight and its explanation. A format's code records an FsAnomaly with a kind and
 * its own particulars; fsAnomalyInfo supplies the fixed part by using the kind as an index. The
 * enum and the table must therefore keep the same order.
 */
#ifndef DISKFS_FS_ANOMALY_H
#define DISKFS_FS_ANOMALY_H

#include <string>

// What is wrong with a file system's own structures.
enum class FsAnomalyKind {
    FatCopiesDiffer,
    ChainLoops,
    ChainLeavesDisk,
    ChainEndsEarly,
    ClusterShared,
    EntryOutside,
    LostClusters,
    SizeBeyondChain,
    HeadIgnored,
    FileNotWhole,
    // This must stay the last kind, because the count below is worked out from it.
    ListingBound,
};

struct FsAnomalyInfo {
    FsAnomalyKind kind;
    const char* name;
    bool damage;  // loses or spoils a file's data; else only unusual
    const char* what;
};

inline constexpr FsAnomalyInfo kFsAnomalies[] = {
    {FsAnomalyKind::FatCopiesDiffer, "fat-copies-differ", true,
     "the copies of the allocation table disagree (the first copy that reads whole is taken)"},
    {FsAnomalyKind::ChainLoops, "chain-loops", true, "a file's chain of clusters comes back to a cluster it passed"},
    {FsAnomalyKind::ChainLeavesDisk, "chain-leaves-disk", true,
     "a file's chain names a cluster the disk does not have, or one the system reserves"},
    {FsAnomalyKind::ChainEndsEarly, "chain-ends-early", true,
     "a file's chain reaches a free or bad cluster before its end mark or its size"},
    {FsAnomalyKind::ClusterShared, "cluster-shared", true, "two files' chains hold the same cluster"},
    {FsAnomalyKind::EntryOutside, "entry-outside", true,
     "a directory entry whose first cluster is not on the disk, or is free"},
    {FsAnomalyKind::LostClusters, "lost-clusters", false,
     "clusters the allocation table marks as used that no file's chain holds"},
    {FsAnomalyKind::SizeBeyondChain, "size-beyond-chain", true,
     "a file's size is more than its chain of clusters holds"},
    {FsAnomalyKind::HeadIgnored, "head-ignored", false,
     "sectors of the file system found only by a search that ignores the head number of their IDs"},
    {FsAnomalyKind::FileNotWhole, "file-not-whole", true,
     "a file with a sector that has a CRC error, is missing, or is short in the dump"},
    {FsAnomalyKind::ListingBound, "listing-bound", true,
     "the listing stopped at a bound: 4,096 entries a disk, or folders 16 deep"},
};
constexpr int kFsAnomalyKindCount = static_cast<int>(FsAnomalyKind::ListingBound) + 1;
// This compares only the number of rows: two rows swapped would still compile, and fsAnomalyInfo
// would then describe the wrong kind.
static_assert(sizeof kFsAnomalies / sizeof kFsAnomalies[0] == kFsAnomalyKindCount, "a row for every kind");
constexpr const FsAnomalyInfo& fsAnomalyInfo(FsAnomalyKind kind) { return kFsAnomalies[static_cast<int>(kind)]; }

struct FsAnomaly {
    FsAnomalyKind kind;
    // The text for this one case, such as the file's path and the cluster number.
    std::string particulars;
};

#endif
