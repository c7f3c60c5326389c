/*
 * Runs d88info's image check inside the test process and keeps what it reports. collect writes the
 * bytes to a scratch file and passes it to collectFile, where checkImage drives a Collector that
 * copies each event into a Collected. reportOf runs the same check with the real text or JSON
 * writer instead and returns what was printed.
 */
#include "tests/support/info_collect.h"

#include <cstdio>

#include "d88/d88_image.h"
#include "tests/support/scratch_dir.h"
#include "tool/common/console.h"
#include "tool/d88info/identity/fingerprint_tap.h"
#include "tool/d88info/report/json_report.h"
#include "tool/d88info/report/text_report.h"

namespace {

class Collector : public ReportWriter {
public:
    explicit Collector(Collected& into) : into_(into) {}
    void beginImage(const ImageHead& head) override { into_.image = head; }
    void beginDisk(const DiskHead&) override {}
    void endDisk(const DiskFacts& disk) override { into_.disks.push_back(disk); }
    void endImage(const ImageEnd& end) override { into_.end = end; }
    // A shared track leaves only its number and the track it equals, a walked one its IDs, joins
    // and unlisted count. Places are kept whatever the walk was.
    void track(const TrackReport& t) override {
        if (t.walk == TrackReport::Walk::Shared) into_.shared.push_back({t.track, t.sameAs});
        if (t.walk == TrackReport::Walk::Walked) {
            into_.tracks.push_back({t.track, {}});
            for (const auto& id : t.ids) into_.tracks.back().second.push_back({id[0], id[1], id[2], id[3]});
            for (const TrackReport::Join& j : t.joins) {
                // `j.track` lands in `listedBy`; the first field is the track whose walk joins.
                into_.joins.push_back({t.track, j.after, j.disk, j.track, j.position, j.records});
            }
            into_.unlisted += t.unlisted;
        }
        for (const TrackReport::Place& p : t.places) {
            into_.places.push_back({t.track, p.kind, p.anomalyClass, p.particulars});
        }
    }

private:
    Collected& into_;
};

}  // namespace

std::string Collected::describe() const {
    std::string all;
    const auto add = [&all](const AnomalyTally& tally) {
        for (const TalliedAnomaly& a : tally.all()) {
            // An anomaly with no particulars adds no line.
            for (const std::string& p : a.particulars) all += std::string(kindInfo(a.kind).name) + ": " + p + "\n";
        }
    };
    add(image.anomalies);
    for (const DiskFacts& disk : disks) add(disk.anomalies);
    return all;
}

// Searches the image's own tally before those of the disks, in disk order; null if no tally has
// the kind.
const TalliedAnomaly* Collected::find(AnomalyKind kind) const {
    for (const TalliedAnomaly& a : image.anomalies.all()) {
        if (a.kind == kind) return &a;
    }
    for (const DiskFacts& disk : disks) {
        for (const TalliedAnomaly& a : disk.anomalies.all()) {
            if (a.kind == kind) return &a;
        }
    }
    return nullptr;
}

Collected collectFile(const std::filesystem::path& image, const InfoOptions& options) {
    Collected collected;
    D88Image reader;
    auto tap = std::make_unique<FingerprintTap>(fileSource(image.u8string().c_str(), kReadLimit));
    // Taken before the move below, because checkImage still needs the tap once the reader has been
    // given it.
    FingerprintTap* fingerprints = tap.get();
    // A file that cannot be opened gives a Collected with nothing filled in.
    if (!reader.openSource(std::move(tap))) return collected;
    Collector collector(collected);
    collected.result =
        checkImage(SourceChain{sourcePart("image.d88", false)}, reader, options, collector, fingerprints);
    return collected;
}

Collected collect(const testimage::Bytes& image, const InfoOptions& options) {
    const testimage::ScratchDir dir;
    return collectFile(dir.write("image.d88", image), options);
}

std::map<std::string, std::size_t> sizesD88cutWrites(const Collected& collected) {
    std::map<std::string, std::size_t> sizes;
    for (const DiskFacts& disk : collected.disks) {
        for (const FileFacts& file : disk.files) {
            // Assignment lets a later disk replace an earlier size: 100 bytes, then 60 under the
            // same name, leaves 60. A missing file is skipped, so it does not disturb the size
            // already there.
            if (file.state != FileFacts::State::Missing) sizes[file.name] = static_cast<std::size_t>(file.bytes);
        }
    }
    return sizes;
}

std::string reportOf(const testimage::Bytes& image, const InfoOptions& options,
                     void (*damage)(const std::filesystem::path&)) {
    const testimage::ScratchDir dir;
    D88Image reader;
    const std::filesystem::path path = dir.write("image.d88", image);
    auto tap = std::make_unique<FingerprintTap>(fileSource(path.u8string().c_str(), kReadLimit));
    FingerprintTap* fingerprints = tap.get();
    if (!reader.openSource(std::move(tap))) return "<cannot open>";
    // The reader is already open here, so the check meets a file that changed behind it.
    if (damage != nullptr) damage(path);
    std::FILE* stream = std::tmpfile();
    {
        Console out(stream, "d88info");
        TextReport text(out);
        JsonReport json(out, options.listTracks);
        // Both writers exist, but only the chosen one receives the events. The cast gives the two
        // branches a common type.
        checkImage(SourceChain{sourcePart("image.d88", false)}, reader, options,
                   options.json ? static_cast<ReportWriter&>(json) : text, fingerprints);
        out.finish();
    }
    // The position after the last write is the report's length, so this must follow finish() and
    // precede the rewind. The resize then keeps only the bytes really read back.
    std::string all(static_cast<std::size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    all.resize(std::fread(all.data(), 1, all.size(), stream));
    std::fclose(stream);
    return all;
}
