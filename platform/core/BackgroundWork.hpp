#pragma once
#include <functional>

namespace pellix::core {

// The threads that work for the whole process (the serial queues' workers, the image downloader's)
// may still be at work as the program ends. Their work is over before the program's static objects
// go: the libraries' go then too (OpenCV's thread-local storage among them), and a thread that
// meets them gone aborts the process.

// Registers how one of them ends: `end` drops the work it has not started, and returns once what
// it had in hand is over. Ends run at the latest as the program exits (`std::exit`, or a return
// from `main`), before the static objects made up to now go, which that work may use. A worker
// registered once the work has ended is ended at once.
void addBackgroundWorker(std::function<void()> end);

// Ends every worker registered, the latest first; once they are ended, later calls have nothing
// to do. A program ends them itself where static objects of its own that the work uses go before
// the exit's turn (those made after the last worker started). Workers of the process this one was
// forked from are left alone: their threads are not in this process.
void endBackgroundWork();

}  // namespace pellix::core
