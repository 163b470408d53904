/*
 * Does by hand the little a normal exit would have done, since std::_Exit runs no destructors and
 * no atexit handlers.
 */
#include "app/ProcessEnd.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/cloud/Analytics.hpp"
#include "platform/core/Paths.hpp"
#include "platform/support/ZVKeyedContext.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace pellix {

void endProcess(int status) {
    cloud::Analytics::processEnds();
    support::ZVKeyedContext::sharedInstance().closeAll();
    core::Paths::removeTemporary();
    // A null stream flushes all open output streams; std::_Exit need not.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // as the sanitizer does at a normal exit
#endif
    std::_Exit(status);
}

}  // namespace pellix
