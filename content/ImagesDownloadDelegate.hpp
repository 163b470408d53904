#pragma once
#include "platform/net/DownloadFailure.hpp"

namespace pellix {

// What waits for a lip, hair or eyelash record's pictures (the panels' item cell): told whenever
// the record finds all its pictures present, possibly several times for one download, and when a
// download ends without them. It looks at the record it currently shows; the call does not say
// which record it is.
class ImagesDownloadDelegate {
public:
    virtual ~ImagesDownloadDelegate() = default;
    virtual void imagesDidDownload() = 0;
    // The downloads ended and a picture is still missing: why (the last failure seen).
    virtual void imagesDidFailToDownload(const net::DownloadFailure& failure) {}
};

}  // namespace pellix
