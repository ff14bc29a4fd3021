// Running a program for a test: its exit status and what it printed, with
// a hook to set its environment, channels or limits before it starts.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

struct Ran {
    int status = -1;  // the exit status; -1 when it crashed or did not end in time
    QByteArray out;   // standard output, or both channels when merged
    QString err;

    QString printed() const { return QString::fromUtf8(out); }
};

using ProcessSetUp = std::function<void(QProcess&, QProcessEnvironment&)>;

// standardInput, when given, is written to the program's standard input,
// through a pipe, which is then closed.
inline Ran RunProgram(const QString& program, const QStringList& arguments, const QString& folder = {},
                      const ProcessSetUp& setUp = {}, int timeoutMs = 60000,
                      const std::optional<QByteArray>& standardInput = std::nullopt)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (setUp)
        setUp(process, env);
    process.setProcessEnvironment(env);
    process.start();
    if (standardInput && process.waitForStarted(timeoutMs)) {
        process.write(*standardInput);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    const bool merged = process.processChannelMode() == QProcess::MergedChannels;
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            merged ? QString() : QString::fromUtf8(process.readAllStandardError())};
}

// Both channels as one, in the order they were written.
// git in folder as a newcomer's would run: no system or personal
// configuration, an author of its own, main as the first branch.
inline Ran RunGit(const QString& folder, const QStringList& arguments)
{
    return RunProgram("git",
                      QStringList{"-c", "user.name=t", "-c", "user.email=t@t", "-c", "init.defaultBranch=main"} + arguments,
                      folder, [](QProcess&, QProcessEnvironment& env) {
                          env.insert("GIT_CONFIG_NOSYSTEM", "1");
                          env.insert("HOME", "/nonexistent");
                      });
}

inline void MergeChannels(QProcess& process, QProcessEnvironment&)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}

// A tool run as a person runs it, both its channels as one.
inline Ran RunMerged(const QString& program, const QStringList& arguments)
{
    return RunProgram(program, arguments, {}, MergeChannels);
}

// Runs work in a forked child, to change its user, limits or signals without
// touching the test's own, and returns what it wrote to the pipe it is given.
// status is the child's exit status (0 when work returns), -1 when a signal
// ended it.
inline QByteArray InChild(const std::function<void(int pipe)>& work, int& status)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    QByteArray report;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    close(fds[0]);
    int wait = 0;
    waitpid(child, &wait, 0);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return report;
}
