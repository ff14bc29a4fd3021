// The subcommands of zelkara-cli in one table: the name and the summary
// from which the command's help is made (each synopsis is its options'),
// and the function that parses a subcommand's arguments and runs it.
#pragma once

#include <QString>
#include <QStringList>


struct Subcommand {
    const char* name;
    const char* summary;   // one line for the command's help
    int (*main)(QStringList arguments);  // its arguments, its name first
};

// The subcommand of that name, or null.
const Subcommand* FindSubcommand(const QString& name);
QStringList SubcommandNames();

// The whole command's help, as --help prints it and the man page shows it.
QString CommandHelp();
