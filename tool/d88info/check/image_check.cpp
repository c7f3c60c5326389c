/*
 * Runs the check of one open image from beginImage to endImage. checkImage tells the tap which
 * stretches to hash, judges the image as a whole, then lets checkDisk report each disk to the
 * writer while the verdicts are gathered here, where they only get worse. The fingerprint, the DAT
 * matches, the read error and any change of the file come last, since they concern the image after
 * its reads.
 */
#include "tool/d88info/check/image_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "d88/d88_image.h"
#include "tool/d88info/check/disk_check.h"
#include "tool/d88info/check/image_anomalies.h"
#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/identity/fingerprint_tap.h"
#include "tool/d88info/text/text_format.h"

namespace {

// A time as "2027-01-01 02:12:50.123456789 UTC".
std::string utcText(std::int64_t nanoseconds) {
    std::int64_t seconds = nanoseconds / 1000000000;
    std::int64_t fraction = nanoseconds % 1000000000;
    // Division rounds toward zero, so a time before 1970 leaves a negative fraction. For
    // -1500000000 ns, -1 s and -500000000 ns become -2 s and +500000000 ns.
    if (fraction < 0) {
        fraction += 1000000000;
        --seconds;
    }
    std::tm t{};
    // A time that utcCalendar cannot turn into a date is still told, as plain seconds.
    if (!utcCalendar(seconds, t)) return format("%" PRId64 ".%09" PRId64 " s since 1970", seconds, fraction);
    return format("%04d-%02d-%02d %02d:%02d:%02d.%09" PRId64 " UTC", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, fraction);
}

// How the file under `source` changed since it was opened (its size or its
// time, or another file now at its name), or nothing.
std::string changedWhileRead(const ByteSource& source) {
    const FileStatus before = source.status();
    // Without a known identity there is nothing to compare with, and no change is claimed.
    if (!before.identity.known) return "";
    const FileStatus now = source.statusNow();
    if (now.size == before.size && now.modified == before.modified) return "";
    return format("the file changed while it was read: %" PRIu64 " bytes, modified %s, when opened; %" PRIu64
                  " bytes, modified %s, after",
                  before.size, utcText(before.modified).c_str(), now.size, utcText(now.modified).c_str());
}

}  // namespace

std::string cannotOpenImage(int reason) {
    return std::string("cannot open the image") + (reason != 0 ? ": " : "") +
           (reason != 0 ? std::strerror(reason) : "");
}

CheckResult checkImage(const char* path, D88Image& reader, const InfoOptions& options, ReportWriter& writer) {
    // A plain file is a chain of one link; no tap and no entry means no fingerprints and no member
    // kept in part.
    return checkImage(SourceChain{sourcePart(path, false)}, reader, options, writer);
}

CheckResult checkImage(const SourceChain& source, D88Image& reader, const InfoOptions& options, ReportWriter& writer,
                       FingerprintTap* tap, const EntryContext* entry) {
    CheckResult result;
    std::uint64_t size = 0;
    reader.imageSize(size);
    const std::uint64_t readable = std::min<std::uint64_t>(size, kReadLimit);
    if (tap != nullptr) {
        // A report shows every hash; a summary takes only what the DATs'
        // files of the image's and its disks' sizes are matched by.
        // Each stretch takes the hashes its own size needs: a DAT of disks
        // makes no SHA-1 of the whole file.
        std::vector<FingerprintTap::Stretch> disks;
        const bool byDats = options.summary && options.dats != nullptr;
        const unsigned hashes = !options.summary ? kAllHashes : byDats ? options.dats->hashesFor(size) : 0;
        for (int index = 0; index < reader.diskCount(); ++index) {
            const auto offset = static_cast<std::uint64_t>(reader.diskOffsetOf(index));
            // The hashes are chosen by the bytes the image really has of the disk: at offset 1000
            // with a size field of 5000 in an image of 4000 bytes, that is 3000. The inner min
            // below keeps a disk that starts past the end at 0 instead of wrapping around.
            const std::uint64_t end = std::min<std::uint64_t>(offset + reader.diskSizeOf(index), size);
            unsigned own = !options.summary ? kAllHashes : 0;
            // A disk is matched on its own only in an image of several.
            if (byDats && reader.diskCount() > 1) own = options.dats->hashesFor(end - std::min(offset, end));
            disks.push_back({offset, offset + reader.diskSizeOf(index), own});
        }
        // The tap learns its stretches before the image's anomalies and the disks are read.
        tap->begin(disks, hashes);
    }

    ImageHead image;
    image.source = source;
    for (std::size_t i = 0; i < source.size(); ++i) image.path += (i == 0 ? "" : " -> ") + source[i].bytes;
    image.diskCount = reader.diskCount();
    const bool cut = entry != nullptr && entry->cut;
    imageAnomalies(reader, size, readable, cut, cut ? entry->trueSize : 0, image.anomalies);
    result.damaged = image.anomalies.hasDamage();
    result.verdict = verdictOf(image.anomalies);
    writer.beginImage(image);

    ImageRun run{reader, readable, options, writer, image.path, entry, {}, result.mapErrors};
    // A stopped writer ends the loop early, but endImage is still called below, so each beginImage
    // has its end.
    for (int index = 0; index < reader.diskCount() && !writer.stopped(); ++index) {
        const DiskFacts disk = checkDisk(run, index, tap);
        result.damaged = result.damaged || disk.damaged();
        result.verdict = worse(result.verdict, disk.dumpVerdict());
        result.cut = worse(result.cut, disk.cutVerdict());
    }
    ImageEnd end;
    // Asked for only after the disks were gone through, and left out when the writer stopped
    // midway.
    if (tap != nullptr && !writer.stopped()) end.fingerprint = tap->file();
    if (options.dats != nullptr) {
        end.datsGiven = true;
        if (!source.empty()) {
            // DATs are matched by the bare name of the innermost link, after its last slash or
            // backslash: "disks/a.d88" gives "a.d88".
            const std::string& last = source.back().isText ? source.back().text : source.back().bytes;
            const std::size_t slash = last.find_last_of("/\\");
            end.nameHere = slash == std::string::npos ? last : last.substr(slash + 1);
        }
        // Needs the fingerprint and the name set above; the matches are written straight into
        // `end`.
        options.dats->match(end.fingerprint, end.nameHere, end.datMatches, end.datSameSize);
    }
    // The reader's own error comes first; the tap's is taken only where the reader had none.
    result.readError = reader.readError();
    if (result.readError == 0 && tap != nullptr) result.readError = tap->readError();
    if (entry != nullptr && entry->source != nullptr) result.changed = changedWhileRead(*entry->source);
    end.damaged = result.damaged;
    // Damage to the image itself spoils what is cut from it.
    if (result.damaged && result.cut == CutVerdict::Sound) result.cut = CutVerdict::Damaged;
    end.verdict = result.verdict;
    end.cut = result.cut;
    end.readError = result.readError;
    end.changed = result.changed;
    writer.endImage(end);
    return result;
}
