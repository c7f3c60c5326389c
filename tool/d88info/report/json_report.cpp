/*
 * Writes the report of an image as one line of JSON, piece by piece while the image is gone
 * through. The calls must come in order: beginImage leaves the "disks" array open, each disk is a
 * beginDisk, its tracks and an endDisk, and endImage closes the array and the line. Small
 * functions turn the gathered facts into JSON values, and the class writes their members without
 * braces so that the object around them can go on. Two flags, firstDisk_ and tracksOpen_, carry
 * from call to call which comma or bracket is due.
 */
#include "tool/d88info/report/json_report.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "tool/common/catalogue.h"
#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/report/json_line.h"
#include "tool/d88info/report/json_names.h"
#include "tool/d88info/text/text_forms.h"

namespace {

using nlohmann::json;

json place(const SectorPlace& p) { return json{{"track", p.track}, {"c", p.c}, {"h", p.h}, {"r", p.r}}; }

// Serves the image, and each disk, alike. An empty tally gives [] and not null, since the value
// starts as an array.
json anomalies(const AnomalyTally& tally) {
    json all = json::array();
    for (const TalliedAnomaly& a : tally.all()) {
        all.push_back({{"kind", kindInfo(a.kind).name},
                       {"class", className(a.anomalyClass)},
                       {"count", a.count},
                       {"particulars", a.particulars}});
    }
    return all;
}

const char* stateName(FileFacts::State state) {
    switch (state) {
        case FileFacts::State::Whole:
            return "whole";
        case FileFacts::State::Short:
            return "short";
        // Leaves the switch for the return below it, so that the function gives a string on every
        // path.
        case FileFacts::State::Missing:
            break;
    }
    return "missing";
}

json file(const FileFacts& f) {
    json flagged = json::array();
    for (const FlaggedSector& s : f.flagged) {
        // Starts from the object that place() gives and adds to it, so track, c, h and r stand
        // beside the status, not under a key of their own.
        json entry = place(s.place);
        entry["status"] = s.status;
        entry["deleted"] = s.deleted;
        const char* meaning = statusMeaning(s.status);
        entry["status_meaning"] = meaning != nullptr ? json(meaning) : json(nullptr);
        flagged.push_back(entry);
    }
    // Only a short file has "first_missing_or_short". It is null for a missing file as well as for
    // a whole one, so a reader must go by "state" to tell those two apart.
    return json{
        {"name", f.name},
        {"state", stateName(f.state)},
        {"bytes", f.bytes},
        {"length", f.length},
        {"start", place(f.start)},
        {"first_missing_or_short", f.state == FileFacts::State::Short ? place(f.firstMissingOrShort) : json(nullptr)},
        {"flagged_sectors", flagged}};
}

json fingerprint(const Fingerprint& f) {
    if (!f.taken) return nullptr;
    return json{{"bytes", f.size},
                {"crc32", crcText(f.crc32)},
                {"md5", hexOf(f.md5)},
                {"sha1", hexOf(f.sha1)},
                {"whole", f.whole}};
}

// Both lists go through one lambda, so their entries have the same fields, and both arrays are
// there even when empty. The callers put null in place of the whole object where no DAT was
// matched against.
json datMatches(const std::vector<DatCatalog::Match>& matches, const std::vector<DatCatalog::Match>& sameSize) {
    json found = json::array(), size = json::array();
    const auto entry = [](const DatCatalog::Match& m) {
        return json{{"set", datText(m.set)},
                    {"entry", datText(m.entry)},
                    {"rom", datText(m.rom)},
                    {"by", m.by},
                    {"bad_dump", m.badDump}};
    };
    for (const DatCatalog::Match& m : matches) found.push_back(entry(m));
    for (const DatCatalog::Match& m : sameSize) size.push_back(entry(m));
    return json{{"matches", found}, {"same_size", size}};
}

json sectorJson(const SectorRef& at) {
    return json{{"track", at.track}, {"c", at.c}, {"h", at.h}, {"r", at.r}, {"state", sectorStateName(at.state)}};
}

json diskFileJson(const DiskFile& f) {
    json attributes = json::array();
    // Splits at the commas. "a,bc" has its comma at 1, so "a" is taken and from becomes 2; no
    // other comma is found, so end is the size, 4, "bc" is taken and from becomes 5, which ends
    // the loop. An empty string gives an empty array.
    for (std::size_t from = 0; from < f.attributes.size();) {
        const std::size_t comma = f.attributes.find(',', from);
        const std::size_t end = comma == std::string::npos ? f.attributes.size() : comma;
        attributes.push_back(f.attributes.substr(from, end - from));
        from = end + 1;
    }
    // "load" needs hasAddresses and "end" needs hasEnd, while "exec" is given only for a file with
    // addresses and no end, so "exec" and "end" are never both set. A negative firstCluster or
    // firstBad stands for none; otherwise firstBad is an index into pieces and must be below their
    // count.
    return json{{"path", f.path},
                {"name", f.name},
                {"name_bytes", hexOf(f.rawName)},
                {"folder", f.folder},
                {"deleted", f.deleted},
                {"type", f.type},
                {"attributes", attributes},
                {"attribute_byte", f.attributeByte},
                {"size", f.size},
                {"load", f.hasAddresses ? json(f.load) : json(nullptr)},
                {"exec", f.hasAddresses && !f.hasEnd ? json(f.exec) : json(nullptr)},
                {"end", f.hasEnd ? json(f.end) : json(nullptr)},
                {"first_cluster", f.firstCluster >= 0 ? json(f.firstCluster) : json(nullptr)},
                {"whole", f.whole()},
                {"sectors", f.pieces.size()},
                {"crc_errors", f.damaged},
                {"missing", f.missing},
                {"short", f.shortSectors},
                {"deleted_marks", f.deletedMarks},
                {"chain_short", f.cutShort},
                {"first_bad",
                 f.firstBad >= 0 ? sectorJson(f.pieces[static_cast<std::size_t>(f.firstBad)].sector) : json(nullptr)}};
}

json fileSystemJson(const FileSystemListing& l) {
    // Without a system the object has this one member, so a reader must test "system" before it
    // looks for "files" or "geometry".
    if (l.system.empty()) return json{{"system", nullptr}};
    json files = json::array();
    for (const DiskFile& f : l.files) files.push_back(diskFileJson(f));
    // The two counts come from the listing's own methods, not from the length of "files", which
    // has an object for each entry of l.files, those marked deleted too.
    return json{{"system", l.system},
                {"variant", l.variant},
                {"forced", l.forced},
                {"geometry",
                 {{"cylinders", l.geometry.cylinders},
                  {"heads", l.geometry.heads},
                  {"sectors", l.geometry.sectorsPerTrack},
                  {"sector_bytes", l.geometry.sectorBytes()}}},
                {"evidence", l.evidence},
                {"also_claimed", l.alsoClaimed},
                {"head_ignored", l.headIgnored},
                {"file_count", l.liveFiles()},
                {"not_whole", l.filesNotWhole()},
                {"files", files}};
}

}  // namespace

std::string sourceMembers(const SourceChain& source) {
    // Each part adds one element to both arrays, so the same index is the same part in each. Bytes
    // that are not UTF-8 may be put in a JSON string here because jsonText replaces them when it
    // dumps; a plain dump() would throw on them.
    json texts = json::array(), escaped = json::array();
    for (const SourcePart& part : source) {
        texts.push_back(part.isText ? part.text : part.bytes);
        escaped.push_back(escapedBytes(part.bytes));
    }
    return jsonMembers(json{{"source", texts}}) + "," + jsonMembers(json{{"source_escaped", escaped}});
}

// Gives in one go the outline that beginImage and endImage give in steps, with "anomalies" and
// "disks" present but empty. "damaged" is false here, so a reader must go by the verdict.
std::string unreadableReportJson(const SourceChain& source, const std::string& reason) {
    json tail{{"damaged", false},     {"verdict", "unreadable"}, {"cut_verdict", nullptr},
              {"read_error", reason}, {"fingerprint", nullptr},  {"dat", nullptr}};
    return jsonLine({jsonMembers(json{{"image", chainIsText(source) ? textChain(source) : escapedChain(source)}}),
                     jsonMembers(json{{"image_escaped", escapedChain(source)}}), sourceMembers(source),
                     "\"anomalies\":[],\"disks\":[]", jsonMembers(tail)});
}

void JsonReport::beginImage(const ImageHead& head) {
    // Set back for each image: left false by the image before, it would make the first disk of
    // this one open with a comma.
    firstDisk_ = true;
    out_.write(jsonLineOpening());
    // nlohmann's objects sort their keys, so members dumped from one object would come in the
    // order of the alphabet, "anomalies" first. Dumping them one by one keeps the image's name in
    // front. The text ends inside the open array.
    out_.write(jsonMembers(json{{"image", chainIsText(head.source) ? textChain(head.source) : head.path}}) + "," +
               jsonMembers(json{{"image_escaped", escapedChain(head.source)}}) + "," + sourceMembers(head.source) +
               ",\"anomalies\":" + jsonText(anomalies(head.anomalies)) + ",\"disks\":[");
}

void JsonReport::beginDisk(const DiskHead& d) {
    out_.write(firstDisk_ ? "{" : ",{");
    firstDisk_ = false;
    tracksOpen_ = false;
    // Index and offset are dumped apart for the same reason, to stand before the sorted members of
    // head. The disk's object stays open for track and endDisk.
    out_.write(jsonMembers(json{{"index", d.index}}) + "," + jsonMembers(json{{"offset", d.offset}}) + ",");
    json head{{"size_field", d.sizeField},
              {"name", d.nameIsText ? json(d.nameText) : json(nullptr)},
              {"name_bytes", hexOf(d.nameBytes)},
              {"media_type", d.mediaType},
              {"media_name", mediaName(d.mediaType)},
              {"write_protected", d.writeProtect != 0}};
    out_.write(jsonMembers(head));
}

void JsonReport::track(const TrackReport& t) {
    // The first track of a disk opens the array, after a comma because the disk's head stands
    // before it; a later one needs the comma alone.
    out_.print("%s{\"track\":%d", tracksOpen_ ? "," : ",\"tracks\":[", t.track);
    tracksOpen_ = true;
    if (t.walk == TrackReport::Walk::Shared) out_.print(",\"same_as\":%d", t.sameAs);
    if (t.walk == TrackReport::Walk::Walked) {
        out_.write(",\"ids\":[");
        for (std::size_t i = 0; i < t.ids.size(); ++i) {
            const auto& id = t.ids[i];
            out_.print("%s[%d,%d,%d,%d]", i == 0 ? "" : ",", id[0], id[1], id[2], id[3]);
        }
        out_.write("]");
        // Joins, unlisted and anomalies are left out where there are none, while a walked track
        // has its "ids" even when that array is empty.
        if (!t.joins.empty()) {
            json joins = json::array();
            for (const TrackReport::Join& j : t.joins) {
                joins.push_back(json{{"after", j.after},
                                     {"disk", j.disk},
                                     {"track", j.track},
                                     {"at", j.position},
                                     {"records", j.records}});
            }
            out_.write(",\"joins\":" + jsonText(joins));
        }
        if (t.unlisted > 0) out_.print(",\"unlisted\":%ld", t.unlisted);
    }
    if (!t.places.empty()) {
        json places = json::array();
        for (const TrackReport::Place& p : t.places) {
            places.push_back(json{
                {"kind", kindInfo(p.kind).name}, {"class", className(p.anomalyClass)}, {"particulars", p.particulars}});
        }
        out_.write(",\"anomalies\":" + jsonText(places));
    }
    out_.write("}");
}

void JsonReport::endDisk(const DiskFacts& d) {
    // The array is closed only when tracks are to be listed, so track() must not be called on a
    // report made without listTracks. A listed disk that had no track still gets an empty array.
    if (listTracks_) out_.write(tracksOpen_ ? "]" : ",\"tracks\":[]");
    json files = json::array();
    for (const FileFacts& f : d.files) files.push_back(file(f));
    json rest{{"tracks_present", d.tracksPresent},
              {"records", d.records},
              {"anomalies", anomalies(d.anomalies)},
              {"boot_sum", d.bootSum},
              {"recognised_as", letterJson(d.recognisedAs)},
              {"handled_as", letterJson(d.handledAs)},
              {"handled_by_letter", d.forced},
              {"files", files},
              {"fingerprint", fingerprint(d.fingerprint)},
              {"content_sha1", hexOf(d.content)},
              {"uniform_records", d.uniformRecords},
              {"dat", d.datsMatched ? datMatches(d.datMatches, d.datSameSize) : json(nullptr)}};
    rest["verdict"] = verdictName(d.dumpVerdict());
    rest["cut_verdict"] = cutVerdictJson(d.cutVerdict());
    // These two are left out where there is nothing to give, unlike "dat" and "fingerprint", which
    // are then null.
    if (!d.mapName.empty()) rest["map"] = d.mapName;
    if (d.fileSystem != nullptr) rest["file_system"] = fileSystemJson(*d.fileSystem);
    out_.write("," + jsonMembers(rest));
    out_.write("," + jsonMembers(json{{"read_failed", d.readFailed}}) + "}");
}

void JsonReport::endImage(const ImageEnd& end) {
    // A read error's number goes before the note in changed: with both set, only the error's text
    // is given. strerror's text is copied into the JSON value at once, before a later call can
    // overwrite it.
    json tail{{"damaged", end.damaged},
              {"verdict", verdictName(end.verdict)},
              {"cut_verdict", cutVerdictJson(end.cut)},
              {"read_error", end.readError != 0     ? json(std::strerror(end.readError))
                             : !end.changed.empty() ? json(end.changed)
                                                    : json(nullptr)},
              {"fingerprint", fingerprint(end.fingerprint)},
              {"dat", end.datsGiven ? datMatches(end.datMatches, end.datSameSize) : json(nullptr)}};
    out_.write("]," + jsonMembers(tail) + "}\n");
}
