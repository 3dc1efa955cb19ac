/*
 * Turns the program's arguments into a CommandLine value and supplies the texts that answer it.
 * The argv overload decodes the arguments and hands them to the list overload, which walks them
 * once from left to right and stops at the first one it can't accept. Qt's options are recognised
 * so that they don't count as errors, and only the display and the platform are kept from them.
 * The error and its argument are stored, and errorText() words them later.
 */
#include "CommandLine.h"

#include <array>

namespace {

// Qt's own options, which QGuiApplication, QApplication and the xcb platform take out of
// the arguments themselves, with one dash or two: those that are followed by a value…
constexpr std::array qtOptionsWithValue{
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "display",
    "geometry",
    "title",
    "icon",
    "name",
    "visual",
    "style",
    "stylesheet",
    "session",
};
// … and those that stand alone.
constexpr std::array qtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The option's name without its dashes, where it is spelt as one of Qt's: "-name" or "--name".
QString qtSpelling(const QString& argument)
{
    // Two dashes are tested first, because "--display" also starts with one dash and would
    // otherwise become "-display", which matches no name.
    if (argument.startsWith(QLatin1String("--")))
        return argument.mid(2);
    if (argument.startsWith(QLatin1Char('-')))
        return argument.mid(1);
    // A word without a dash yields an empty name, so a bare "display" is not taken for Qt's option
    // and ends as an unexpected argument.
    return {};
}

template <std::size_t N> bool isOneOf(const QString& name, const std::array<const char*, N>& names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine options;
    // Flags set before the error stay set: "--wall foo" returns wall as true together with
    // UnexpectedArgument and "foo".
    auto fail = [&options](CommandLine::Error error, const QString& argument) {
        options.error = error;
        options.wrongArgument = argument;
        return options;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString qtName = qtSpelling(argument);
        if (argument == QLatin1String("--wall")) {
            options.wall = true;
        } else if (argument == QLatin1String("--overdue")) {
            options.overdue = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else if (isOneOf(qtName, qtOptionsWithValue)) {
            // With "-display" as the last of two arguments, i is 1 and 2 >= 2 holds, so the value
            // is reported missing.
            if (i + 1 >= arguments.size())
                return fail(CommandLine::Error::MissingValue, argument);
            // Advancing i consumes the value unexamined: in "-title --help" the second word is the
            // title and help stays false. A repeated option keeps its last value.
            const QString& value = arguments.at(++i);
            if (qtName == QLatin1String("display"))
                options.display = value;
            else if (qtName == QLatin1String("platform"))
                options.platform = value;
        } else if (isOneOf(qtName, qtFlags) || qtName.startsWith(QLatin1String("qmljsdebugger="))) {
            // Qt's, and none of the board's business.
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // Comes after all known names; a lone "-" ends here too.
            return fail(CommandLine::Error::UnknownOption, argument);
        } else {
            return fail(CommandLine::Error::UnexpectedArgument, argument);
        }
    }
    return options;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parseCommandLine(arguments);
}

QString CommandLine::errorText() const
{
    switch (error) {
    case Error::None:
        return {};
    case Error::UnknownOption:
        return tr("Sartelo: unknown option '%1'").arg(wrongArgument);
    case Error::UnexpectedArgument:
        return tr("Sartelo: unexpected argument '%1'").arg(wrongArgument);
    case Error::MissingValue:
        return tr("Sartelo: option '%1' needs a value").arg(wrongArgument);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString commandLineUsage()
{
    return CommandLine::tr("Usage: Sartelo [--wall]\n"
                           "Shows the service orders in the workshop's yard.\n"
                           "  --wall     fill the whole screen, for a wall screen: the board scales\n"
                           "             to it and the screen saver stays off while it runs\n"
                           "  --overdue  mark the late cars: open or awaiting approval, and promised\n"
                           "             for a day before today; the legend counts them\n"
                           "  -h, --help show this help\n"
                           "  --version  show the program's version\n");
}

QString versionText()
{
    // SARTELO_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    return QStringLiteral("Sartelo " SARTELO_VERSION "\n");
}
