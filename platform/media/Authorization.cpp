/*
 * Keeps each media service's access status as an integer in the standard settings and settles an
 * undetermined one by asking a replaceable prompt. A request runs on the global queue: it reads
 * the status, consults the prompt only for notDetermined, stores a definite answer and then calls
 * the completion. One prompt serves both services, and one mutex guards it.
 */
#include "platform/media/Authorization.hpp"

#include <mutex>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix::media {
namespace {

const char* settingKey(MediaService service) {
    return service == MediaService::camera ? "CameraAuthorization" : "PhotoLibraryAuthorization";
}

std::mutex promptMutex;
MediaAuthorization::Prompt& installedPrompt() {
    static MediaAuthorization::Prompt prompt;
    return prompt;
}

}  // namespace

AuthorizationStatus MediaAuthorization::status(MediaService service) {
    auto& settings = core::UserDefaults::standard();
    // A missing key reads as access, so a prompt is consulted only where the stored integer reads
    // as 0.
    if (!settings.hasKey(settingKey(service))) return AuthorizationStatus::authorized;
    const auto raw = settings.integerForKey(settingKey(service));
    // A value no status has is read as a refusal rather than as access.
    if (raw < 0 || raw > static_cast<int>(AuthorizationStatus::limited)) return AuthorizationStatus::denied;
    return static_cast<AuthorizationStatus>(raw);
}

void MediaAuthorization::setStatus(MediaService service, AuthorizationStatus status) {
    core::UserDefaults::standard().setValue(settingKey(service), static_cast<int>(status));
}

void MediaAuthorization::setPrompt(Prompt prompt) {
    std::lock_guard lock(promptMutex);
    installedPrompt() = std::move(prompt);
}

void MediaAuthorization::requestAccess(MediaService service, std::function<void(AuthorizationStatus)> completion) {
    core::DispatchQueue::global().async([service, completion = std::move(completion)] {
        AuthorizationStatus answer = status(service);
        if (answer == AuthorizationStatus::notDetermined) {
            Prompt prompt;
            {
                // The prompt is copied under the lock and called outside it, so it may take its
                // time or call setPrompt itself without a deadlock.
                std::lock_guard lock(promptMutex);
                prompt = installedPrompt();
            }
            answer = prompt ? prompt(service) : AuthorizationStatus::authorized;
            // An answer of notDetermined is not stored, so the next request asks again.
            if (answer != AuthorizationStatus::notDetermined) setStatus(service, answer);
        }
        if (completion) completion(answer);
    });
}

}  // namespace pellix::media
