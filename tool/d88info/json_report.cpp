/*
 * Writes an image's report as one line of JSON while the check is still calling in, so the whole
 * report is not built up as one value. Braces and brackets that span several calls are written by
 * hand, with flags and openTrack_ remembering what is open; the values inside are built and
 * escaped by nlohmann::json. Calls must nest: beginImage, then for each disk beginDisk, its tracks
 * and endDisk, and at last endImage.
 */
#include "json_report.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "catalogue.h"
#include "text_forms.h"

namespace {

using nlohmann::json;

// A JSON value as one line of UTF-8; bytes that are not UTF-8 become U+FFFD.
std::string text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json place(const SectorPlace& p) { return json{{"track", p.track}, {"c", p.c}, {"h", p.h}, {"r", p.r}}; }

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

// A negative index means no known disk and becomes null; it must not reach the table.
json letterOf(int known) { return known < 0 ? json(nullptr) : json(std::string(1, kKnownDisks[known].letter)); }

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // A plain char may be signed, and a byte such as 0x83 would then give a negative index.
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

const char* stateName(FileFacts::State state) {
    switch (state) {
        case FileFacts::State::Whole:
            return "whole";
        case FileFacts::State::Short:
            return "short";
        case FileFacts::State::Missing:
            break;
    }
    // Missing breaks out of the switch to here, so that every path returns a string.
    return "missing";
}

// first_missing_or_short is null unless the file is short, so the default place in a whole or
// missing file isn't taken for a real one.
json file(const FileFacts& f) {
    json flagged = json::array();
    for (const FlaggedSector& s : f.flagged) {
        json entry = place(s.place);
        entry["status"] = s.status;
        entry["deleted"] = s.deleted;
        const char* meaning = statusMeaning(s.status);
        // A status without a meaning gives a null pointer, which is turned into a JSON null and
        // not read as a string.
        entry["status_meaning"] = meaning != nullptr ? json(meaning) : json(nullptr);
        flagged.push_back(entry);
    }
    return json{
        {"name", f.name},
        {"state", stateName(f.state)},
        {"bytes", f.bytes},
        {"length", f.length},
        {"start", place(f.start)},
        {"first_missing_or_short", f.state == FileFacts::State::Short ? place(f.firstMissingOrShort) : json(nullptr)},
        {"flagged_sectors", flagged}};
}

// The members of an object, without its braces, to go on with more.
std::string members(const json& object) {
    // {"index":0} gives "index":0, and an empty object, just two characters, gives nothing. The
    // caller writes the commas between groups. nlohmann::json sorts keys by name, so the order
    // within a group is not that of the source.
    const std::string all = text(object);
    return all.size() > 2 ? all.substr(1, all.size() - 2) : std::string();
}

}  // namespace

// Leaves the object and its "disks" array open for the disks that follow; endImage closes both.
void JsonReport::beginImage(const ImageHead& head) {
    firstDisk_ = true;
    out_.print("{\"format_version\":%d,", kJsonFormatVersion);
    out_.write(members(json{{"image", head.path}}) + "," + members(json{{"image_escaped", escapedBytes(head.path)}}) +
               ",\"anomalies\":" + text(anomalies(head.anomalies)) + ",\"disks\":[");
}

void JsonReport::beginDisk(const DiskHead& d) {
    out_.write(firstDisk_ ? "{" : ",{");
    firstDisk_ = false;
    tracksOpen_ = false;
    json head{{"index", d.index}, {"offset", d.offset}, {"header_readable", d.headerReadable}};
    out_.write(members(head));
    // An unreadable header leaves the disk with its three first fields, and endDisk then adds just
    // read_error.
    if (!d.headerReadable) return;
    // The name is null where it isn't valid text; name_bytes still carries the stored bytes.
    json more{{"size_field", d.sizeField},
              {"name", d.nameIsText ? json(d.nameText) : json(nullptr)},
              {"name_bytes", hex(d.nameBytes)},
              {"media_type", d.mediaType},
              {"media_name", mediaName(d.mediaType)},
              {"write_protected", d.writeProtected}};
    out_.write("," + members(more));
}

// Opened on first need, so a disk with no track to show can go without the field. Further calls do
// nothing until the next beginDisk.
void JsonReport::openTracks() {
    if (tracksOpen_) return;
    out_.write(",\"tracks\":[");
    tracksOpen_ = true;
    firstTrack_ = true;
    openTrack_ = -1;
}

// An open anomaly list has to end before the track's own brace. Without an open track (-1) nothing
// is written.
void JsonReport::closeTrack() {
    if (openTrack_ < 0) return;
    if (placesOpen_) out_.write("]");
    out_.write("}");
    openTrack_ = -1;
    placesOpen_ = false;
}

void JsonReport::openTrack(int track) {
    openTracks();
    closeTrack();
    out_.print("%s{\"track\":%d", firstTrack_ ? "" : ",", track);
    firstTrack_ = false;
    openTrack_ = track;
}

void JsonReport::beginTrack(int track) {
    openTrack(track);
    out_.write(",\"ids\":[");
    firstId_ = true;
}

// The count of IDs is what joined later records as a join's position in the list.
void JsonReport::record(const SectorHeader& h) {
    out_.print("%s[%d,%d,%d,%d]", firstId_ ? "" : ",", h.c, h.h, h.r, h.n);
    firstId_ = false;
    ++idsListed_;
}

// Ends the ID list but not the track's object, so place can still add anomalies to it; the next
// openTrack or endDisk closes it.
void JsonReport::endTrack() {
    out_.write("]");
    if (!joins_.empty()) {
        json joins = json::array();
        for (const Join& j : joins_) {
            joins.push_back(json{
                {"after", j.after}, {"disk", j.disk}, {"track", j.track}, {"at", j.position}, {"records", j.records}});
        }
        out_.write(",\"joins\":" + text(joins));
        joins_.clear();
    }
    if (unlisted_ > 0) out_.print(",\"unlisted\":%ld", unlisted_);
    unlisted_ = 0;
    idsListed_ = 0;
}

// Held back until endTrack, as the ID array is still open here. A join after two listed IDs gets
// "after" 2: the third ID is the first one past it.
void JsonReport::joined(int disk, int track, std::uint64_t position, long records) {
    joins_.push_back(Join{idsListed_, disk, track, position, records});
}

// Kept for endTrack to write once the ID array is closed.
void JsonReport::unlisted(long records) { unlisted_ = records; }

// Takes the place of beginTrack and endTrack: the object has no ID list and stays open for
// anomalies.
void JsonReport::sharedTrack(int track, int sameAs) {
    openTrack(track);
    out_.print(",\"same_as\":%d", sameAs);
}

// Two anomalies on track 5, not yet open, give {"track":5,"anomalies":[first,second, with the
// brackets left to closeTrack. For a listed track this must come after endTrack, or it would land
// inside the ID list.
void JsonReport::place(int track, AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars) {
    if (openTrack_ != track) openTrack(track);
    out_.write(placesOpen_ ? "," : ",\"anomalies\":[");
    placesOpen_ = true;
    out_.write(
        text(json{{"kind", kindInfo(kind).name}, {"class", className(anomalyClass)}, {"particulars", particulars}}));
}

void JsonReport::endDisk(const DiskFacts& d) {
    if (d.head.headerReadable) {
        // With the listing asked for, a disk without tracks still gets an empty array.
        if (listTracks_) openTracks();
        if (tracksOpen_) {
            closeTrack();
            out_.write("]");
        }
        json files = json::array();
        for (const FileFacts& f : d.files) files.push_back(file(f));
        json rest{{"tracks_present", d.tracksPresent},
                  {"records", d.records},
                  {"anomalies", anomalies(d.anomalies)},
                  {"boot_sum", d.bootSum},
                  {"recognised_as", letterOf(d.recognisedAs)},
                  {"handled_as", letterOf(d.handledAs)},
                  {"handled_by_letter", d.forced},
                  {"files", files}};
        // The leading comma is right because beginDisk has already written fields, whatever came
        // between.
        out_.write("," + members(rest));
    }
    out_.write("," + members(json{{"read_error", d.readError}}) + "}");
}

void JsonReport::endImage(bool damaged, int readError) {
    json tail{{"damaged", damaged}, {"read_error", readError != 0 ? json(std::strerror(readError)) : json(nullptr)}};
    // The newline ends the image's record, as JSON Lines needs.
    out_.write("]," + members(tail) + "}\n");
}
