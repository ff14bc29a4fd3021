// The subcommands of zelkara-cli. Each takes its own arguments, the first
// being the subcommand's name, and returns the exit status: 0 done and
// nothing found, 1 findings or differences, 2 anything failed.
#pragma once

#include <QStringList>

int Convert(const QStringList& arguments);
int Render(const QStringList& arguments);
int Check(const QStringList& arguments);
int Diff(const QStringList& arguments);

// The whole command's help, as --help prints it and the man page shows it.
QString CommandHelp();
