#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/core/JsonNesting.hpp"
#include "platform/core/Result.hpp"

namespace pellix::cloud {

// What the database accepts from a source: a document (or the answer for one location) of at most
// `bytes` bytes whose objects and arrays nest at most `depth` levels, as hosted realtime databases
// allow 32. Anything larger or deeper is refused before it is parsed, so a hostile or broken
// answer can neither exhaust memory nor overflow the stack of the code that walks values.
struct DocumentLimits {
    std::size_t bytes = std::size_t{128} << 20;
    int depth = core::kDeepestJsonNesting;
};

// The JSON document in the text, or why it is refused: too large, too deep or not JSON.
// `where` names the document in the message.
core::Result<DatabaseValue> parseDocument(std::string_view text, const std::string& where, DocumentLimits limits);

// The message for a document whose size alone is refused.
std::string tooLargeMessage(const std::string& where, std::size_t limitBytes);

}  // namespace pellix::cloud
