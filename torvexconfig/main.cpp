/*
 * Starts Qt, applies the program-wide settings, and runs the program with every argument after the
 * program name.
 */
#include "torvexconfig/mainwindow/program.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    torvex::configureApplication();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return torvex::runProgram(app, arguments);
}
