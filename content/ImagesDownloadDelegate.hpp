#pragma once

namespace pellix {

// What waits for a lip, hair or eyelash record's pictures (the panels' item cell): told whenever
// the record finds all its pictures present, possibly several times for one download. It looks at
// the record it currently shows; the call does not say which record it is.
class ImagesDownloadDelegate {
public:
    virtual ~ImagesDownloadDelegate() = default;
    virtual void imagesDidDownload() = 0;
};

}  // namespace pellix
