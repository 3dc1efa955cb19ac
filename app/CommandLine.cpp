#include "CommandLine.h"

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--wall")) {
            options.wall = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else {
            options.error = argument.startsWith(QLatin1Char('-'))
                                ? QStringLiteral("Sartelo: unknown option '%1'").arg(argument)
                                : QStringLiteral("Sartelo: unexpected argument '%1'").arg(argument);
            return options;
        }
    }
    return options;
}

QString commandLineUsage()
{
    return QStringLiteral("Usage: Sartelo [--wall]\n"
                          "Shows the service orders in the workshop's yard.\n"
                          "  --wall     fill the whole screen, for a wall screen: the board scales\n"
                          "             to it and the screen saver stays off while it runs\n"
                          "  -h, --help show this help\n");
}
