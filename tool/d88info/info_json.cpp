/*
 * Turns the gathered facts of one image into a single line of JSON without reading the image
 * again. writeInfoJson builds the outer object and calls disk() for each disk, which in turn uses
 * file(), anomalies() and place() for the nested parts. A value that is not known is mostly
 * written as null, but a disk with an unreadable header and tracks that were not listed leave
 * their fields out.
 */
#include "info_json.h"

#include <nlohmann/json.hpp>
#include <string>

#include "catalogue.h"

namespace {

using nlohmann::json;

json place(const SectorPlace& p) { return json{{"track", p.track}, {"c", p.c}, {"h", p.h}, {"r", p.r}}; }

json anomalies(const std::vector<Anomaly>& list) {
    // Begun as an array because a default json value is null; an empty list must come out as [].
    json all = json::array();
    for (const Anomaly& a : list) {
        all.push_back({{"kind", a.kind}, {"class", className(a.anomalyClass)}, {"particulars", a.particulars}});
    }
    return all;
}

// The letter goes in as a string because the library would store a bare char as a number. The sign
// is tested first, since a negative value must not index the table.
json letterOf(int known) { return known < 0 ? json(nullptr) : json(std::string(1, kKnownDisks[known].letter)); }

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0x8A would be negative and index before the digits;
        // unsigned, it gives "8a".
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
    return "missing";
}

json file(const FileFacts& f) {
    json flagged = json::array();
    for (const FlaggedSector& s : f.flagged) {
        json entry = place(s.place);
        entry["status"] = s.status;
        entry["deleted"] = s.deleted;
        const char* meaning = statusMeaning(s.status);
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

json disk(const DiskFacts& d) {
    json out{{"index", d.index}, {"offset", d.offset}, {"header_readable", d.headerReadable}};
    // Nothing further was gathered, so readers of the JSON must look at header_readable before
    // expecting other fields.
    if (!d.headerReadable) return out;
    out["size_field"] = d.sizeField;
    // The name is null when it is no text to show, while name_bytes still gives what was stored.
    out["name"] = d.nameIsText ? json(d.nameText) : json(nullptr);
    out["name_bytes"] = hex(d.nameBytes);
    out["media_type"] = d.mediaType;
    out["media_name"] = mediaName(d.mediaType);
    out["write_protected"] = d.writeProtected;
    out["tracks_present"] = d.tracksPresent;
    out["records"] = d.records;
    if (!d.trackIds.empty()) {
        json tracks = json::array();
        for (const auto& [track, ids] : d.trackIds) {
            json list = json::array();
            // Four bare numbers in braces are not name and value pairs, so each ID becomes an
            // inner array such as [1,0,3,1].
            for (const auto& id : ids) list.push_back({id[0], id[1], id[2], id[3]});
            tracks.push_back({{"track", track}, {"ids", list}});
        }
        out["tracks"] = tracks;
    }
    out["boot_sum"] = d.bootSum;
    out["recognised_as"] = letterOf(d.recognisedAs);
    out["handled_as"] = letterOf(d.handledAs);
    out["handled_by_letter"] = d.forced;
    out["anomalies"] = anomalies(d.anomalies);
    json files = json::array();
    for (const FileFacts& f : d.files) files.push_back(file(f));
    out["files"] = files;
    return out;
}

}  // namespace

void writeInfoJson(std::FILE* out, const ImageFacts& facts) {
    json disks = json::array();
    for (const DiskFacts& d : facts.disks) disks.push_back(disk(d));
    const json image{{"image", facts.path},
                     {"anomalies", anomalies(facts.anomalies)},
                     {"damaged", facts.damaged()},
                     {"disks", disks}};
    // A path that is not UTF-8 is kept readable rather than refused.
    const std::string line = image.dump(-1, ' ', false, json::error_handler_t::replace);
    // An indent of -1 puts no line breaks in the dump, and breaks inside strings are escaped, so
    // this newline ends exactly one record.
    std::fprintf(out, "%s\n", line.c_str());
}
