// A virtual X display for whole-program tests, with helpers to start the
// programs on it and drive them through xdotool. The display is started by
// the test and stopped with it, so the tests need no display of their own.
#pragma once

#include "processes.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class XSession {
public:
    // extra: more of Xvfb's options.
    explicit XSession(const QStringList& extra = {})
    {
        // Xvfb picks a free display itself and writes its number to the
        // pipe: no race with other tests starting theirs at the same time.
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments(QStringList{"-displayfd", QString::number(pipeFds[1]), "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp"}
                              + extra);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        m_server.waitForStarted(10000);
        close(pipeFds[1]);
        QByteArray number;
        pollfd ready{pipeFds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }

    ~XSession()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    bool running() const { return m_server.state() == QProcess::Running; }
    QString display() const { return m_display; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The programs' settings and recoveries in a folder of the session's
        // own: none of the person running the tests reaches them, nor theirs
        // the person.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_config.path() + QStringLiteral("/state"));
        return env;
    }

    // Starts a program of the build in the given directory.
    void start(QProcess& process, const QString& program, const QString& workingDir,
               const QStringList& arguments = {}) const
    {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(workingDir);
        process.setProgram(program);
        process.setArguments(arguments);
        process.start();
    }

    // Runs a command on the display and returns what it printed, trimmed
    // unless asked for the bytes as they are.
    QByteArray run(const QString& program, const QStringList& arguments, bool trimmed = true) const
    {
        const QByteArray out = RunProgram(program, arguments, {}, [this](QProcess&, QProcessEnvironment& env) {
            env = environment();
        }, 20000).out;
        return trimmed ? out.trimmed() : out;
    }

    QByteArray xdotool(const QStringList& arguments) const { return run(QStringLiteral("xdotool"), arguments); }

    // The id of the visible window with this exact title, waiting for it to show.
    QString waitForWindow(const QString& title, int timeoutMs = 15000) const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            const QByteArray found = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
            if (!found.isEmpty())
                return QString::fromLatin1(found.split('\n').constFirst());
            QTest::qWait(100);
        }
        return {};
    }

    // Window geometry as xdotool reports it: X, Y, WIDTH, HEIGHT.
    QRect geometry(const QString& window) const
    {
        QRect r;
        for (const QByteArray& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
            const QList<QByteArray> kv = line.split('=');
            if (kv.size() != 2)
                continue;
            const int v = kv[1].toInt();
            if (kv[0] == "X") r.moveLeft(v);
            if (kv[0] == "Y") r.moveTop(v);
            if (kv[0] == "WIDTH") r.setWidth(v);
            if (kv[0] == "HEIGHT") r.setHeight(v);
        }
        return r;
    }

private:
    QString m_display;
    QProcess m_server;
    QTemporaryDir m_config;
};
