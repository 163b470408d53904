/*
 * Turns a source's text into a JSON value, testing size first, then nesting, then syntax, so the
 * parser never gets text beyond either limit.
 */
#include "platform/cloud/DatabaseDocument.hpp"

namespace pellix::cloud {

std::string tooLargeMessage(const std::string& where, std::size_t limitBytes) {
    // A limit of 134217728 bytes reads "128 MiB"; 1500000 is no multiple of 1048576 and is given
    // in bytes.
    const bool wholeMiB = limitBytes % (std::size_t{1} << 20) == 0;
    return "the database document at " + where + " is refused: it is larger than " +
           (wholeMiB ? std::to_string(limitBytes >> 20) + " MiB" : std::to_string(limitBytes) + " bytes");
}

core::Result<DatabaseValue> parseDocument(std::string_view text, const std::string& where, DocumentLimits limits) {
    if (text.size() > limits.bytes) return core::Error{tooLargeMessage(where, limits.bytes)};
    if (core::jsonNestingDepth(text, limits.depth) > limits.depth)
        return core::Error{"the database document at " + where + " is refused: it nests more than " +
                           std::to_string(limits.depth) + " levels deep"};
    // With exceptions off, bad syntax yields a discarded value.
    auto document = DatabaseValue::parse(text, nullptr, false);
    if (document.is_discarded()) return core::Error{"the database document at " + where + " is not valid JSON"};
    return document;
}

}  // namespace pellix::cloud
