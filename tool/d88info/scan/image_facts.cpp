/*
 * Derives a disk's verdicts from its anomalies and its cut files, and fills a DiskHead from raw
 * header bytes. Both verdicts ask DiskFacts::damaged first, but the dump's then falls back on the
 * anomalies alone, so a disk that is not cut can still be damaged there.
 */
#include "tool/d88info/scan/image_facts.h"

#include <algorithm>

#include "d88/d88_layout.h"
#include "platform/name_text.h"
#include "tool/d88info/text/text_forms.h"

const char* verdictName(DumpVerdict verdict) {
    return verdict == DumpVerdict::Damaged ? "damaged" : verdict == DumpVerdict::Notes ? "notes" : "sound";
}

const char* verdictName(CutVerdict verdict) {
    return verdict == CutVerdict::Damaged ? "damaged" : verdict == CutVerdict::Sound ? "sound" : nullptr;
}

// Relies on the enumerators standing from best to worst; CutVerdict::None is least, so None
// against Sound gives Sound.
DumpVerdict worse(DumpVerdict a, DumpVerdict b) { return a > b ? a : b; }
CutVerdict worse(CutVerdict a, CutVerdict b) { return a > b ? a : b; }

DumpVerdict verdictOf(const AnomalyTally& anomalies) {
    return anomalies.hasDamage() ? DumpVerdict::Damaged : anomalies.empty() ? DumpVerdict::Sound : DumpVerdict::Notes;
}

DumpVerdict DiskFacts::dumpVerdict() const { return damaged() ? DumpVerdict::Damaged : verdictOf(anomalies); }

CutVerdict DiskFacts::cutVerdict() const {
    return handledAs < 0 ? CutVerdict::None : damaged() ? CutVerdict::Damaged : CutVerdict::Sound;
}

bool DiskFacts::damaged() const {
    if (handledAs < 0) return false;
    if (anomalies.hasDamage()) return true;
    return std::any_of(files.begin(), files.end(),
                       [](const FileFacts& file) { return file.state != FileFacts::State::Whole; });
}

DiskHead diskHeadOf(int index, std::int64_t offset, const std::uint8_t* header) {
    DiskHead head;
    head.index = index;
    head.offset = offset;
    // Borrowed, not copied: the bytes must outlive the DiskHead.
    head.header = header;
    head.sizeField = DiskHeader::diskSize(header);
    const std::uint8_t* name = header + DiskHeader::kNameOffset;
    // A name that fills the field has no zero, and the search then stops at the field's end.
    head.nameBytes.assign(name, std::find(name, name + DiskHeader::kNameFieldSize, 0));
    head.nameIsText = shiftJisToUtf8(head.nameBytes, head.nameText) && printableText(head.nameText);
    // A name can decode and still hold a control character, which would leave its text here.
    if (!head.nameIsText) head.nameText.clear();
    head.mediaType = header[DiskHeader::kMediaTypeOffset];
    head.writeProtect = header[DiskHeader::kWriteProtectOffset];
    return head;
}

std::vector<const FileFacts*> DiskFacts::mappedFiles() const {
    std::vector<const FileFacts*> all;
    // These point into the object's own vectors, so changing either can leave them dangling.
    for (const FileFacts& f : files) all.push_back(&f);
    for (const FileFacts& f : systemFiles) all.push_back(&f);
    return all;
}
