#pragma once

namespace pellix {

// Ends the program with the status, once every store is closed (their files alone then hold every
// project), the process's temporary files are gone and the analytics events it could not write are
// said. The program's threads may still be at work
// (a mask build on the mask queue, the image library's own pool), so the process ends without
// destroying its static objects: the libraries' (OpenCV's thread-local storage among them) would
// be destroyed under those threads, which then abort on them.
[[noreturn]] void endProcess(int status);

}  // namespace pellix
