// The outcome of a file operation: success, or a failure with a message that
// names the file and the reason, for the window to show.
#pragma once

#include <string>
#include <utility>

class Result {
public:
    static Result Ok() { return Result(); }
    static Result Failure(std::string message) { return Result(std::move(message)); }

    explicit operator bool() const { return m_ok; }
    const std::string& message() const { return m_message; }

private:
    Result() = default;
    explicit Result(std::string message) : m_ok(false), m_message(std::move(message)) {}

    bool m_ok = true;
    std::string m_message;
};
