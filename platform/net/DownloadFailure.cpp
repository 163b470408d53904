/*
 * Maps each failure kind to a fixed English sentence, held in string literals that stay valid for
 * the whole run and must not be freed.
 */
#include "platform/net/DownloadFailure.hpp"

namespace pellix::net {

const char* sentenceFor(DownloadFailureKind kind) {
    switch (kind) {
        case DownloadFailureKind::noConnection: return "No connection to the server.";
        case DownloadFailureKind::notOnServer: return "It is not on the server.";
        case DownloadFailureKind::serverError: return "The server could not send it.";
        case DownloadFailureKind::cutOff: return "The download was cut off.";
        case DownloadFailureKind::diskFull: return "There is not enough room on the disk.";
        case DownloadFailureKind::damaged: return "The server sent a damaged file.";
        case DownloadFailureKind::tooLarge: return "The file on the server is too large.";
        case DownloadFailureKind::stopped: return "The download was stopped.";
        // Leaves the switch for the general sentence below, which also answers any value outside
        // the enumerators. With no default label, compilers can warn about a kind left out.
        case DownloadFailureKind::other: break;
    }
    return "The download failed.";
}

}  // namespace pellix::net
