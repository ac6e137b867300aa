/*
 * Sets the locale and the installed settings, then passes the arguments (without the program name)
 * to runSampleCommand with the standard streams and its default setup; its result is the exit
 * status.
 */
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "platform/InstalledSettings.h"
#include "sample/SampleCommand.h"

int main(int argc, char** argv)
{
    // The client converts file names through the locale's character set.
    std::setlocale(LC_ALL, "");
    rendo::platform::applyInstalledSettings();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return rendo::sample::runSampleCommand(arguments, std::cout, std::cerr,
                                           rendo::sample::defaultSampleCommandSetup());
}
