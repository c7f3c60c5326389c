/*
 * Builds the parts of an image's source and joins them for display. sourcePart settles isText for
 * each part, and shownChain picks one form for the whole chain by it, so a single unprintable part
 * has every part escaped.
 */
#include "tool/d88info/text/source_chain.h"

#include "platform/name_text.h"
#include "tool/common/escaped_bytes.h"
#include "tool/d88info/text/text_forms.h"

namespace {

constexpr char kJoint[] = " -> ";

}  // namespace

SourcePart sourcePart(const std::string& bytes, bool cp932) {
    SourcePart part;
    part.bytes = bytes;
    if (validUtf8(bytes)) {
        part.text = bytes;
    } else if (!cp932 || !shiftJisToUtf8(bytes, part.text)) {
        // isText is still false here, so shownChain falls back on the bytes.
        part.text.clear();
        return part;
    }
    part.isText = printableText(part.text);
    return part;
}

std::string escapedChain(const SourceChain& chain) {
    std::string all;
    for (std::size_t i = 0; i < chain.size(); ++i) all += (i == 0 ? "" : kJoint) + escapedBytes(chain[i].bytes);
    return all;
}

std::string textChain(const SourceChain& chain) {
    std::string all;
    for (std::size_t i = 0; i < chain.size(); ++i) all += (i == 0 ? "" : kJoint) + chain[i].text;
    return all;
}

bool chainIsText(const SourceChain& chain) {
    for (const SourcePart& part : chain) {
        if (!part.isText) return false;
    }
    // An empty chain also ends here, and is shown as an empty string.
    return true;
}

std::string shownChain(const SourceChain& chain) { return chainIsText(chain) ? textChain(chain) : escapedChain(chain); }
