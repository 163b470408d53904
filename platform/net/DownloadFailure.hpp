#pragma once
#include <string>

namespace pellix::net {

// What kept a download from bringing what was asked for, as far as a person can act on it.
enum class DownloadFailureKind {
    noConnection,  // the server could not be reached (or the computer is offline)
    notOnServer,   // the server has no such file (HTTP 404), or it has no location there
    serverError,   // the server answered with another error
    cutOff,        // the transfer broke off or stalled before the whole file came
    diskFull,      // the bytes could not be written
    damaged,       // what came is not what was asked for: no archive, no picture
    tooLarge,      // more than the file may have
    stopped,       // stopped on purpose
    other,         // a transfer that could not even start
};

// A failed download: its kind, and what went wrong in full (with the location), for the console.
struct DownloadFailure {
    DownloadFailureKind kind = DownloadFailureKind::other;
    std::string detail;
};

// The one short sentence a person reads for each kind, wherever a download failed.
const char* sentenceFor(DownloadFailureKind kind);

}  // namespace pellix::net
