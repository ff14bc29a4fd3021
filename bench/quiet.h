// Keeps the offscreen platform's notices about window hints it does not
// support out of the benchmarks' output; every other message goes through.
#pragma once

#include <QString>
#include <QtGlobal>

inline void KeepPlatformNoticesOut()
{
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.contains(QLatin1String("does not support propagateSizeHints")))
                return;
            previous(type, context, message);
        });
}
