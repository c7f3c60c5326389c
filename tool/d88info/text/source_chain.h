#ifndef TOOL_D88INFO_TEXT_SOURCE_CHAIN_H
#define TOOL_D88INFO_TEXT_SOURCE_CHAIN_H

#include <string>
#include <vector>

// Where an image was found: the path given or walked, then the name of each
// member inside the archives around it, outermost first.
struct SourcePart {
    std::string bytes;    // as given or stored
    std::string text;     // as UTF-8: the bytes, or their CP932 decoding
    bool isText = false;  // `text` is valid UTF-8 with no control or format character
};
using SourceChain = std::vector<SourcePart>;

// A part whose bytes are the path or name as it stands (UTF-8, or CP932 where
// `cp932` and the bytes are not UTF-8).
SourcePart sourcePart(const std::string& bytes, bool cp932);

// The chain's parts joined by " -> ": their bytes, escaped, and their text.
std::string escapedChain(const SourceChain& chain);
std::string textChain(const SourceChain& chain);
// Whether every part is text.
bool chainIsText(const SourceChain& chain);
// The chain as a person reads it: its text where every part is printable
// text (a name in CP932 or UTF-8 shown as the characters it names), else its
// bytes, escaped.
std::string shownChain(const SourceChain& chain);

#endif
