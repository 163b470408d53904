#pragma once

namespace pellix {

// Ends the program with the status, once every store is closed (their files alone then hold every
// project), the process's temporary files are gone and the analytics events it could not write are
// said. The program's threads may still be at work (a mask build on the mask queue): the process
// ends without waiting for work whose result nobody would use, and so without destroying its static
// objects, which that work may still use (the libraries' too, OpenCV's thread-local storage among
// them).
[[noreturn]] void endProcess(int status);

}  // namespace pellix
