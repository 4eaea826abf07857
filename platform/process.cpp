/*
 * Runs a program through QProcess::startDetached, turning each argument into a QString and the
 * outcome into a Status that names the program on failure.
 */
#include "process.h"

#include <QProcess>
#include <QStringList>

namespace platform {

Status SystemProcessStarter::startDetached(const std::string& program,
                                           const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    if (QProcess::startDetached(QString::fromStdString(program), list)) return Status::done();
    return Status::failed(program + " could not be run");
}

}  // namespace platform
