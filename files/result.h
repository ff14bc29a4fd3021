// The outcome of reading or writing a file: success, or a failure with a
// message that names the file and the reason, for the caller to show. Every
// reader and writer returns one; ignoring it is a compile-time warning.
#pragma once

#include <QString>

#include <utility>

class [[nodiscard]] Result {
public:
    static Result Ok() { return Result(); }
    static Result Failure(QString message) { return Result(std::move(message)); }

    explicit operator bool() const { return m_ok; }
    const QString& message() const { return m_message; }

private:
    Result() = default;
    explicit Result(QString message) : m_ok(false), m_message(std::move(message)) {}

    bool m_ok = true;
    QString m_message;
};
