#include "tool/d88info/scan/disk_scan.h"

#include <algorithm>
#include <bitset>
#include <cinttypes>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "tool/common/recognition.h"
#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/text/text_format.h"

namespace {

// "3 on 1, 16 on 2 records", and how many more values there are when they
// are too many to list.
std::string listed(const std::map<int, long>& tally, const char* valueFormat) {
    std::string list;
    std::size_t shown = 0;
    for (const auto& [value, n] : tally) {
        if (shown == kListedValues) break;
        list += format("%s", shown == 0 ? "" : ", ");
        list += format(valueFormat, value);
        list += format(" on %ld", n);
        ++shown;
    }
    list += " records";
    if (tally.size() > shown) list += format(", and %lu more values", static_cast<unsigned long>(tally.size() - shown));
    return list;
}

// A count whose bytes were swapped by a broken converter: 0x1000 for 16.
std::string swappedNote(std::uint16_t count) {
    const auto swapped = static_cast<std::uint16_t>(count >> 8 | (count & 0xFF) << 8);
    if (count <= 0xFF || swapped == 0 || swapped > 0xFF) return "";
    return format(", which is %d with its bytes swapped", swapped);
}

struct WalkDone {
    int track;
    int records;
};

// How many records gave each value: a run of one value costs no lookup, so a
// track whose records agree costs next to nothing.
class ValueTally {
public:
    void add(int value) {
        if (run_ > 0 && value == current_) {
            ++run_;
            return;
        }
        flush();
        current_ = value;
        run_ = 1;
    }
    // Whether more than one value was met: a run ends only where another
    // value follows, so a tally of one value never builds its map.
    bool several() const { return !values_.empty(); }
    const std::map<int, long>& all() {
        flush();
        return values_;
    }

private:
    void flush() {
        if (run_ > 0) values_[current_] += run_;
        run_ = 0;
    }
    int current_ = 0;
    long run_ = 0;
    std::map<int, long> values_;
};

// The digests of record data a disk's scan keeps, for one worker: emptied for
// each disk, never given back between disks, so that they grow once.
struct ScanTables {
    struct RecordData {
        std::array<std::uint8_t, 20> sha1;
        std::uint32_t present;  // the bytes of data the file holds
        bool uniform;           // one byte repeated
    };
    struct SeenData {
        int track;
        SectorHeader header;
        std::array<std::uint8_t, 20> sha1;
    };
    KeyedTable recordIndex;  // by header position, into recordData
    std::vector<RecordData> recordData;
    KeyedTable seenIndex;  // by the first bytes of the digest, into seenData
    std::vector<SeenData> seenData;
    std::vector<std::uint8_t> data;  // record data read for the walk
    // The digest of data that is one byte repeated, by that byte, for the
    // length last met: most records of a real disk are blank, one fill byte.
    struct Uniform {
        std::uint32_t length = 0;  // 0: none yet
        std::array<std::uint8_t, 20> sha1{};
    };
    std::array<Uniform, 256> uniform{};

    void clear() {
        recordIndex.clear();
        recordData.clear();
        seenIndex.clear();
        seenData.clear();
    }
};

// A track's content digest, over one 30-byte piece a record: the pieces are
// gathered and handed to SHA-1 in runs, as one call a record costs as much as
// the piece's own compression.
class TrackContent {
public:
    static constexpr std::size_t kPiece = 10 + 20;
    // Room for the next piece, written in place: a piece put together
    // elsewhere byte by byte and then copied costs a stall on the copy.
    std::uint8_t* next() {
        if (used_ == sizeof pending_) flush();
        std::uint8_t* piece = pending_ + used_;
        used_ += kPiece;
        return piece;
    }
    std::array<std::uint8_t, 20> digest() {
        flush();
        return sha1_.digest();
    }

private:
    void flush() {
        if (used_ > 0) sha1_.add(pending_, used_);
        used_ = 0;
    }
    Sha1 sha1_;
    std::uint8_t pending_[64 * kPiece];
    std::size_t used_ = 0;
};

class Scan {
public:
    using RecordData = ScanTables::RecordData;
    using SeenData = ScanTables::SeenData;

    Scan(D88Image& reader, const DiskHead& head, std::uint64_t readable, std::uint64_t fileSize, ScanListener* listener,
         ListedRecords* listed, TrackVisitor* visitor, const SearchedTracks& searched, DiskScan& out,
         ScanTables& tables)
        : reader_(reader),
          head_(head),
          listed_(listed),
          diskOffset_(static_cast<std::uint64_t>(head.offset)),
          diskEnd_(static_cast<std::uint64_t>(head.offset) + head.sizeField),
          readable_(std::min(readable, diskEnd_)),
          fileSize_(fileSize),
          listener_(listener),
          visitor_(visitor),
          searched_(searched),
          out_(out),
          recordIndex_(tables.recordIndex),
          recordData_(tables.recordData),
          seenIndex_(tables.seenIndex),
          seenData_(tables.seenData),
          data_(tables.data),
          uniform_(tables.uniform) {
        tables.clear();
    }

    void run() {
        headerFacts();
        std::vector<int> tracks;
        trackTable(tracks);
        walkTracks(tracks);
        missingNumbers();
        diskTotals();
    }

private:
    // An instance of `kind`: its particulars are made only where they are
    // kept or heard.
    template <typename Describe>
    void found(int track, AnomalyKind kind, AnomalyClass anomalyClass, Describe describe) {
        const bool keep = out_.anomalies.keeps(kind);
        if (!keep && (listener_ == nullptr || quiet_)) {
            out_.anomalies.count(kind, anomalyClass);
            return;
        }
        std::string text = describe();
        if (listener_ != nullptr && !quiet_) placeOn(track).places.push_back({kind, anomalyClass, text});
        if (keep) {
            out_.anomalies.add(kind, anomalyClass, text);
        } else {
            out_.anomalies.count(kind, anomalyClass);
        }
    }
    template <typename Describe>
    void found(int track, AnomalyKind kind, Describe describe) {
        found(track, kind, kindInfo(kind).anomalyClass, describe);
    }
    // The report that a place of `track` goes into: the one at hand, or, for a
    // track that is not walked, one of its own.
    TrackReport& placeOn(int track) {
        if (!reports_.empty() && reports_.back().track == track) return reports_.back();
        reports_.emplace_back();
        reports_.back().track = track;
        reports_.back().walk = TrackReport::Walk::NotWalked;
        return reports_.back();
    }
    void handOver() {
        if (listener_ != nullptr) {
            for (const TrackReport& report : reports_) listener_->track(report);
        }
        reports_.clear();
    }
    TrackReport& begin(int track, TrackReport::Walk walk) {
        reports_.clear();
        reports_.emplace_back();
        reports_.back().track = track;
        reports_.back().walk = walk;
        return reports_.back();
    }

    void headerFacts() {
        const DiskHead& facts = head_;

        if (diskOffset_ + facts.sizeField > fileSize_) {
            out_.anomalies.add(AnomalyKind::Truncated,
                               format("the file ends %" PRIu64 " bytes before this disk's end (offset %" PRIu64
                                      " + size field %" PRIu32 ")",
                                      diskOffset_ + facts.sizeField - fileSize_, diskOffset_, facts.sizeField));
        }
        if (facts.writeProtect != 0) {
            out_.anomalies.add(AnomalyKind::WriteProtected, format("write-protect byte 0x%02X", facts.writeProtect));
        }
        if (mediaName(facts.mediaType) == kUnknownMedia) {
            out_.anomalies.add(AnomalyKind::UnknownMedia, format("media type 0x%02X", facts.mediaType));
        }
        if (facts.nameBytes.size() == DiskHeader::kNameFieldSize) {
            out_.anomalies.add(AnomalyKind::LongName,
                               "no zero byte in the 17 bytes of the name field: the name runs into the reserved bytes");
        }
    }

    // Which tracks are walked, in table order; the others are said.
    void trackTable(std::vector<int>& walked) {
        std::uint32_t firstTrack = UINT32_MAX;
        const int entries = trackTableEntries(head_.header, firstTrack);
        if (entries < kTrackCount) {
            out_.anomalies.add(AnomalyKind::ShortTrackTable,
                               format("the first track starts at 0x%03" PRIX32 ", below byte 688: the table holds "
                                      "%d entries, and the entries from there on are track data",
                                      firstTrack, entries));
        }
        std::uint32_t previous = 0;
        int previousTrack = -1;
        bool orderSaid = false;
        for (int track = 0; track < entries; ++track) {
            const std::uint32_t at = DiskHeader::trackOffset(head_.header, track);
            if (at == 0) continue;
            const char* why = outOfRange(track, at, firstTrack);
            if (why != nullptr) {
                found(track, AnomalyKind::TrackOffsetOutOfRange,
                      [&] { return format("track %d at offset %" PRIu32 ": %s", track, at, why); });
                continue;
            }
            if (at < previous && !orderSaid) {
                out_.anomalies.add(AnomalyKind::TrackOrder, format("track %d (offset %" PRIu32
                                                                   ") is stored before track %d (offset %" PRIu32 ")",
                                                                   track, at, previousTrack, previous));
                orderSaid = true;
            }
            previous = at;
            previousTrack = track;
            walked.push_back(track);
            starts_.push_back(diskOffset_ + at);
        }
        handOver();
        std::sort(starts_.begin(), starts_.end());
    }

    // Why the check walks no track at `at`, or nullptr. Beside the reader's
    // own rule, a track in the header or past the file is out of range too.
    const char* outOfRange(int track, std::uint32_t at, std::uint32_t firstTrack) const {
        if (at < firstTrack && at < static_cast<std::uint32_t>(kDiskHeaderSize)) return "inside the header";
        switch (reader_.trackPlace(track)) {
            case D88Image::TrackPlace::DiskTooLarge:
                return "the disk's size field is 2 GiB or more: no track of it is read";
            case D88Image::TrackPlace::BeyondSizeField:
                return "beyond the size field";
            case D88Image::TrackPlace::AtSizeField:
                return "at the size field, the first byte past the disk (it holds no record of the disk)";
            case D88Image::TrackPlace::Absent:
            case D88Image::TrackPlace::Inside:
                break;
        }
        if (diskOffset_ + at >= readable_) return "beyond the end of the file";
        return nullptr;
    }

    void walkTracks(const std::vector<int>& tracks) {
        std::unordered_map<std::uint64_t, WalkDone> walks;  // by start
        for (const int track : tracks) {
            if (listener_ != nullptr && listener_->stopped()) {
                out_.stopped = true;
                return;
            }
            std::uint64_t start = 0;
            if (!reader_.trackStart(track, start)) continue;  // not reached: out-of-range tracks are left out
            const auto done = walks.find(start);
            if (done != walks.end()) {
                const WalkDone& first = done->second;
                out_.walked[static_cast<std::size_t>(track)] = true;
                begin(track, TrackReport::Walk::Shared).sameAs = first.track;
                found(track, AnomalyKind::TrackStartShared, [&] {
                    return format("track %d starts where track %d does (at %" PRIu64 ")", track, first.track, start);
                });
                handOver();
                if (visitor_ != nullptr) visitor_->sharedTrack(track, first.track);
                out_.runOnFrom[track] = out_.runOnFrom[first.track];
                if (first.records > 0) {
                    ++out_.tracksPresent;
                    out_.records += first.records;
                    trackDigests_[track] = trackDigests_[first.track];
                    contentOrder_.push_back(track);
                }
                continue;
            }
            const auto next = std::upper_bound(starts_.begin(), starts_.end(), start);
            const std::uint64_t boundary = next == starts_.end() ? UINT64_MAX : *next;
            out_.walked[static_cast<std::size_t>(track)] = true;
            if (visitor_ != nullptr) visitor_->beginTrack(track, boundary);
            walks.emplace(start, WalkDone{track, walk(track, boundary)});
        }
    }

    std::uint32_t presentOf(std::uint64_t dataPosition, std::uint16_t dataSize) const {
        if (dataPosition >= readable_) return 0;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize, readable_ - dataPosition));
    }

    // What is taken of a record's data: the content and the notes on data use
    // it.
    // From the windows the walk just read; else as kept, or read for it.
    // `keep`: a record that another walk passes again (one that a track runs
    // on over): its own track's walk, later, finds it kept where the windows
    // no longer hold it.
    // Written into `taken`, where the caller keeps it.
    void dataOf(std::uint64_t headerPosition, std::uint16_t dataSize, bool keep, RecordData& taken) {
        taken.uniform = false;
        const std::uint64_t at = headerPosition + kSectorHeaderSize;
        taken.present = presentOf(at, dataSize);
        // A record with no data has the digest of nothing, taken once.
        static const std::array<std::uint8_t, 20> kNothing = Sha1::of(nullptr, 0);
        if (taken.present == 0) {
            taken.sha1 = kNothing;
            return;
        }
        const std::uint8_t* data = reader_.bytesInView(at, taken.present);
        if (data == nullptr) {
            const std::uint64_t kept = recordIndex_.find(headerPosition);
            if (kept != KeyedTable::kNoValue) {
                taken = recordData_[static_cast<std::size_t>(kept)];
                return;
            }
            if (data_.empty()) data_.resize(65536);
            taken.present = static_cast<std::uint32_t>(reader_.readImageBytes(at, data_.data(), taken.present));
            data = data_.data();
        }
        // A read that failed may have delivered nothing.
        // Most records of random data differ in their first two bytes: no call for them.
        taken.uniform = taken.present > 0 && (taken.present == 1 || data[0] == data[1]) &&
                        std::memcmp(data, data + 1, taken.present - 1) == 0;
        if (taken.uniform) {
            ScanTables::Uniform& known = uniform_[data[0]];
            if (known.length != taken.present) {
                known.sha1 = Sha1::of(data, taken.present);
                known.length = taken.present;
            }
            taken.sha1 = known.sha1;
        } else {
            Sha1::into(data, taken.present, taken.sha1.data());
        }
        if (keep && recordData_.size() < kMaxDataDigests) {
            // Where memory runs short the record is read again when it is met again.
            try {
                recordData_.push_back(taken);
                if (!recordIndex_.put(headerPosition, recordData_.size() - 1)) recordData_.pop_back();
            } catch (const std::bad_alloc&) {
            }
        }
    }

    // What the content and the notes on data take of each record walked.
    void takeData(int track, const WalkedRecord& rec, bool runOn, TrackContent& trackContent) {
        const SectorHeader& h = rec.header;
        RecordData data;
        dataOf(rec.headerPosition, h.dataSize, runOn, data);
        // The record's ID, flags and length, then its data's digest, in one
        // piece: a crafted track may pass 65,535 records.
        std::uint8_t* taken = trackContent.next();
        taken[0] = h.c;
        taken[1] = h.h;
        taken[2] = h.r;
        taken[3] = h.n;
        taken[4] = h.deleted;
        taken[5] = h.status;
        for (int i = 0; i < 4; ++i) taken[6 + i] = static_cast<std::uint8_t>(data.present >> (8 * i));
        std::memcpy(taken + 10, data.sha1.data(), data.sha1.size());
        if (data.present == 0) return;
        if (data.uniform) {
            ++out_.uniformRecords;
            return;
        }
        // Data met before under another ID: the same bytes, not the same record.
        // Keyed by the digest's first 8 bytes; a candidate is then compared whole.
        std::uint64_t key;
        std::memcpy(&key, data.sha1.data(), sizeof key);
        // Kept where it is new and there is room; else only looked up.
        std::uint64_t seen = KeyedTable::kNoValue;
        bool added = false;
        if (seenData_.size() < kMaxDataDigests) {
            try {
                SeenData& entry = seenData_.emplace_back();
                entry.track = track;
                entry.header = h;
                entry.sha1 = data.sha1;
                seen = seenIndex_.findOrPut(key, seenData_.size() - 1, added);
                if (!added) seenData_.pop_back();
            } catch (const std::bad_alloc&) {
                seen = seenIndex_.find(key);
            }
        } else {
            seen = seenIndex_.find(key);
        }
        if (seen == KeyedTable::kNoValue) return;
        const SeenData& first = seenData_[static_cast<std::size_t>(seen)];
        const SectorHeader& f = first.header;
        // The same ID is a copy of its record, or the record itself walked again.
        if (first.sha1 != data.sha1 || (f.c == h.c && f.h == h.h && f.r == h.r && f.n == h.n)) {
            return;
        }
        found(track, AnomalyKind::SameDataOtherId, [&] {
            return format("%s holds the same %" PRIu32 " bytes as %s", placeOf(track, h).c_str(), data.present,
                          placeOf(first.track, f).c_str());
        });
    }

    bool sameData(const WalkedRecord& first, const WalkedRecord& copy) {
        RecordData a, b;
        dataOf(first.headerPosition, first.header.dataSize, false, a);
        dataOf(copy.headerPosition, copy.header.dataSize, false, b);
        return a.present == b.present && a.sha1 == b.sha1;
    }

    // One walk of `track`, until `boundary`, where another track starts; how
    // many records it passed.
    int walk(int track, std::uint64_t boundary) {
        ValueTally counts;
        int passed = 0;
        std::uint64_t afterLast = 0;  // where the header after the last record passed lies
        long beyond = 0;
        std::uint16_t lastCountBefore = 0, lastCount = 0;
        TrackReport& report = begin(track, TrackReport::Walk::Walked);
        TrackContent trackContent;
        // With a listing: where the walk goes over records listed already.
        long joinedBy = -1, shared = 0;
        std::uint64_t joinedAt = 0;
        const auto endJoin = [&] {
            if (shared > 0) {
                report.joins.push_back({report.ids.size(), static_cast<int>(joinedBy >> 8),
                                        static_cast<int>(joinedBy & 0xFF), joinedAt, shared});
            }
            shared = 0;
        };
        VisitorOf visitor([&](const WalkedRecord& rec, const WalkedRecord* firstCopy) {
            const SectorHeader& h = rec.header;
            if (listener_ != nullptr) {
                if (listener_->stopped()) {
                    out_.stopped = true;
                    return false;
                }
                const long by = listed_ != nullptr ? listed_->listedBy(rec.headerPosition) : -1;
                quiet_ = by >= 0;
                if (by >= 0 && (shared == 0 || by != joinedBy)) {
                    endJoin();
                    joinedBy = by;
                    joinedAt = rec.headerPosition;
                }
                if (by >= 0) {
                    ++shared;
                } else {
                    endJoin();
                    if (listed_ == nullptr || listed_->list(rec.headerPosition, head_.index, track)) {
                        report.ids.push_back({h.c, h.h, h.r, h.n});
                    } else {
                        quiet_ = true;
                        ++report.unlisted;
                    }
                }
            }
            if (visitor_ != nullptr) visitor_->record(rec, firstCopy);
            ++passed;
            afterLast = rec.nextHeader();
            if (rec.headerPosition < boundary) numbers_[static_cast<std::size_t>(track)].set(h.r);
            takeData(track, rec, rec.headerPosition >= boundary, trackContent);
            counts.add(h.sectorCount);
            ++densities_[h.density];
            lastCount = h.sectorCount;
            if (rec.headerPosition >= boundary) {
                ++beyond;
            } else {
                lastCountBefore = h.sectorCount;
            }
            if (h.n <= 7 && h.dataSize != (128u << h.n)) {
                found(track, AnomalyKind::SizeCodeMismatch, [&] {
                    return format("%s: data size %d, not %d", placeOf(track, h).c_str(), h.dataSize, 128 << h.n);
                });
            }
            if (h.c != cylinderOfTrack(track) || h.h != headOfTrack(track)) {
                found(track, AnomalyKind::IdSlotMismatch, [&] {
                    return format("%s in the slot of C %d, H %d", placeOf(track, h).c_str(), cylinderOfTrack(track),
                                  headOfTrack(track));
                });
            }
            if (firstCopy != nullptr) {
                found(track, AnomalyKind::DuplicateId, [&] {
                    return format("%s twice; the copies' data %s, the first is read", placeOf(track, h).c_str(),
                                  sameData(*firstCopy, rec) ? "are the same" : "differ");
                });
            }
            if (statusIsError(h.status)) {
                StatusTally& status = statuses_[h.status];
                if (status.count++ == 0) status.first = placeOf(track, h);
                if (listener_ != nullptr && !quiet_) {
                    const char* meaning = statusMeaning(h.status);
                    report.places.push_back({AnomalyKind::SectorStatus, AnomalyClass::Damage,
                                             format("%s: status 0x%02X%s%s", placeOf(track, h).c_str(), h.status,
                                                    meaning != nullptr ? " " : "", meaning != nullptr ? meaning : "")});
                }
            }
            if (h.deleted != 0 || h.status == kDeletedDataStatus) {
                found(track, AnomalyKind::DeletedData, [&] {
                    return h.deleted != 0
                               ? format("%s: deleted-data byte 0x%02X", placeOf(track, h).c_str(), h.deleted)
                               : format("%s: status 0x10, deleted data read without error", placeOf(track, h).c_str());
                });
            }
            return true;
        });
        // Up to where the next track starts, the records are met by this
        // walk alone: where no search follows, none is kept.
        const WalkEnd end = searched_[static_cast<std::size_t>(track)] ? reader_.walkTrack(track, visitor)
                                                                       : reader_.walkTrack(track, visitor, boundary);
        quiet_ = false;
        if (listener_ != nullptr) endJoin();
        if (passed > 0) {
            ++out_.tracksPresent;
            out_.records += passed;
            trackDigests_[track] = trackContent.digest();
            contentOrder_.push_back(track);
        }
        if ((end == WalkEnd::EndOfFile || end == WalkEnd::CountZero) && passed > 0 && passed < lastCount) {
            cutShort_.set(static_cast<std::size_t>(track));
            found(track, AnomalyKind::TrackCutShort, [&] {
                // The file may end before the disk does, or go on past it.
                const char* why = end != WalkEnd::EndOfFile                  ? "count 0"
                                  : afterLast + kSectorHeaderSize > diskEnd_ ? "end of the disk"
                                                                             : "end of the file";
                return format("track %d: the walk ends (%s) after %d of the %d records its headers declare", track, why,
                              passed, lastCount);
            });
        }
        if (counts.several()) {
            found(track, AnomalyKind::CountMismatch,
                  [&] { return format("track %d: sector counts %s", track, listed(counts.all(), "%d").c_str()); });
        }
        if (beyond > 0) {
            out_.runOnFrom[track] = boundary;
            found(track, AnomalyKind::TrackOverrun, [&] {
                return format("track %d: the walk runs on past the start of another track (at %" PRIu64
                              ") over %ld of its records; the last record before it counts %d%s",
                              track, boundary, beyond, lastCountBefore, swappedNote(lastCountBefore).c_str());
            });
        }
        handOver();
        return passed;
    }

    // The disk's own geometry: the run of record numbers (R) that most of
    // its tracks hold whole. A track that holds numbers only inside that run
    // and lacks some of them lost those sectors, whatever its own headers'
    // counts say (15 records that declare 15, where the disk's tracks hold
    // 16).
    void missingNumbers() {
        std::map<std::pair<int, int>, int> runs;  // first and last R of a whole run -> tracks
        int withRecords = 0;
        for (const auto& numbers : numbers_) {
            if (numbers.none()) continue;
            ++withRecords;
            const auto [first, last] = rangeOf(numbers);
            if (static_cast<int>(numbers.count()) == last - first + 1) ++runs[{first, last}];
        }
        if (runs.empty()) return;
        const auto usual = std::max_element(runs.begin(), runs.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
        // Only where most tracks agree, and at least two.
        if (usual->second < 2 || 2 * usual->second < withRecords) return;
        const auto [first, last] = usual->first;
        for (int track = 0; track < kTrackCount; ++track) {
            const auto& numbers = numbers_[static_cast<std::size_t>(track)];
            // A walk cut short is said as such.
            if (numbers.none() || cutShort_.test(static_cast<std::size_t>(track))) continue;
            const auto [low, high] = rangeOf(numbers);
            if (low < first || high > last || static_cast<int>(numbers.count()) == last - first + 1) continue;
            std::string missing;
            int more = 0;
            for (int r = first; r <= last; ++r) {
                if (numbers.test(static_cast<std::size_t>(r))) continue;
                if (missing.size() < 60) {
                    missing += format("%s%d", missing.empty() ? "" : ", ", r);
                } else {
                    ++more;
                }
            }
            if (more > 0) missing += format(" and %d more", more);
            const std::string text = format("track %d: R %s missing, which the disk's other tracks hold (R %d to %d)",
                                            track, missing.c_str(), first, last);
            if (out_.anomalies.keeps(AnomalyKind::SectorMissing)) {
                out_.anomalies.add(AnomalyKind::SectorMissing, AnomalyClass::Damage, text);
            } else {
                out_.anomalies.count(AnomalyKind::SectorMissing, AnomalyClass::Damage);
            }
        }
    }
    static std::pair<int, int> rangeOf(const std::bitset<256>& numbers) {
        int low = 0, high = 255;
        while (!numbers.test(static_cast<std::size_t>(low))) ++low;
        while (!numbers.test(static_cast<std::size_t>(high))) --high;
        return {low, high};
    }

    void diskTotals() {
        Sha1 content;
        const auto media = static_cast<std::uint8_t>(head_.mediaType);
        content.add(&media, 1);
        for (const int track : contentOrder_) {
            const auto number = static_cast<std::uint8_t>(track);
            content.add(&number, 1);
            content.add(trackDigests_[track].data(), trackDigests_[track].size());
        }
        out_.content = content.digest();
        for (const auto& [value, status] : statuses_) {
            const char* meaning = statusMeaning(static_cast<std::uint8_t>(value));
            out_.anomalies.add(
                AnomalyKind::SectorStatus, AnomalyClass::Damage,
                format("%ld record%s with status 0x%02X%s%s, the first %s", status.count, status.count == 1 ? "" : "s",
                       value, meaning != nullptr ? " " : "", meaning != nullptr ? meaning : "", status.first.c_str()),
                status.count);
        }
        std::map<int, long> densities;
        for (int value = 0; value < 256; ++value) {
            if (densities_[value] > 0) densities[value] = densities_[value];
        }
        if (densities.size() > 1) {
            out_.anomalies.add(AnomalyKind::MixedDensity,
                               format("density bytes %s", listed(densities, "0x%02X").c_str()));
        }
    }

    struct StatusTally {
        long count = 0;
        std::string first;
    };

    D88Image& reader_;
    const DiskHead& head_;
    ListedRecords* listed_;
    bool quiet_ = false;  // the record at hand is not listed: nor are its places
    std::uint64_t diskOffset_;
    std::uint64_t diskEnd_;   // its size field
    std::uint64_t readable_;  // where the disk's bytes end: its size field, or the file's end before it
    std::uint64_t fileSize_;  // where the file itself ends, which a member kept in part goes past
    ScanListener* listener_;
    TrackVisitor* visitor_;
    const SearchedTracks& searched_;
    DiskScan& out_;

    std::array<std::bitset<256>, kTrackCount> numbers_{};  // the record numbers each track's walk holds
    std::bitset<kTrackCount> cutShort_;                    // the tracks whose walk ended before their count
    std::vector<std::uint64_t> starts_;                    // of the tracks walked, sorted
    std::vector<TrackReport> reports_;                     // of the track at hand, or of tracks not walked
    KeyedTable& recordIndex_;
    std::vector<RecordData>& recordData_;
    KeyedTable& seenIndex_;
    std::vector<SeenData>& seenData_;
    std::vector<std::uint8_t>& data_;
    std::array<ScanTables::Uniform, 256>& uniform_;
    std::array<std::uint8_t, 20> trackDigests_[kTrackCount] = {};
    std::vector<int> contentOrder_;  // tracks with records, in the order of the table
    std::map<int, StatusTally> statuses_;
    long densities_[256] = {};
};

}  // namespace

std::string placeOf(int track, const SectorHeader& h) {
    return format("track %d (C %d, H %d, R %d, N %d)", track, h.c, h.h, h.r, h.n);
}

DiskScan scanDisk(D88Image& reader, const DiskHead& head, std::uint64_t readableSize, ScanListener* listener,
                  ListedRecords* listed, std::uint64_t fileSize, TrackVisitor* visitor,
                  const SearchedTracks& searched) {
    DiskScan out;
    std::fill(std::begin(out.runOnFrom), std::end(out.runOnFrom), UINT64_MAX);
    // Each worker's own, kept from disk to disk.
    static thread_local ScanTables tables;
    Scan(reader, head, readableSize, fileSize == 0 ? readableSize : fileSize, listener, listed, visitor, searched, out,
         tables)
        .run();
    return out;
}
