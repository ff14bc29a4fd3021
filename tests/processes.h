// Running a program for a test: its exit status and what it printed, with
// a hook to set its environment, channels or limits before it starts.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

struct Ran {
    int status = -1;  // the exit status; -1 when it crashed or did not end in time
    QByteArray out;   // standard output, or both channels when merged
    QString err;

    QString printed() const { return QString::fromUtf8(out); }
};

using ProcessSetUp = std::function<void(QProcess&, QProcessEnvironment&)>;

inline Ran RunProgram(const QString& program, const QStringList& arguments, const QString& folder = {},
                      const ProcessSetUp& setUp = {}, int timeoutMs = 60000)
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
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Both channels as one, in the order they were written.
inline void MergeChannels(QProcess& process, QProcessEnvironment&)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}
