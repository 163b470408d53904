#pragma once
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace pellix::core {

struct Error {
    std::string message;
};

// A value or the reason there is none; errors are values, never silent.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return checked(); }
    T& value() & { return const_cast<T&>(checked()); }
    T&& value() && { return std::move(const_cast<T&>(checked())); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<Error>(state_).message;
    }

private:
    const T& checked() const {
        if (!ok()) throw std::logic_error("Result has no value: " + std::get<Error>(state_).message);
        return std::get<T>(state_);
    }
    std::variant<T, Error> state_;
};

// What `work` answers (a Result), or the reason it threw as an error: for work on a queue of its
// own, where an exception would end the process (memory refused while a picture is read).
template <class Work>
auto resultCatching(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Error{"out of memory"};
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
}

}  // namespace pellix::core
