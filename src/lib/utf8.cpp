/*
 * Checks one sequence at a time; validation and repair both step through the text with
 * utf8_sequence_length.
 */
#include "lib/utf8.hpp"

namespace tarvello {

std::optional<std::size_t> utf8_sequence_length(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // Bounds for the second byte only. Some lead bytes narrow them: E0 followed by 80 to 9F would
    // be an overlong form, and F4 followed by 90 or more would pass U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return std::nullopt;
    }
    // Must precede the reads below, which would otherwise run past a cut-off sequence.
    if (text.size() < length)
        return std::nullopt;
    if (byte(1) < low || byte(1) > high)
        return std::nullopt;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return std::nullopt;
    }
    return length;
}

bool is_valid_utf8(std::string_view text)
{
    while (!text.empty()) {
        auto length = utf8_sequence_length(text);
        if (!length)
            return false;
        text.remove_prefix(*length);
    }
    return true;
}

std::string lossy_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto length = utf8_sequence_length(text);
        if (length)
            out.append(text.substr(0, *length));
        else
            out.append("\xEF\xBF\xBD");
        // A bad lead skips one byte, so the loop always advances: the cut-off pair E2 82 gives two
        // replacements.
        text.remove_prefix(length.value_or(1));
    }
    return out;
}

}
