/*
 * Finds where the program and its settings live, and joins and tests paths with "/" as separator.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

std::string programDir() {
    // Without an application object there is no program path to ask for, so the current directory
    // is used.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    return QDir::currentPath().toStdString();
}

std::string settingsDir(const std::string& appName) {
    const QString dir = QString::fromStdString(programDir());
    const QFileInfo info(dir);
    if (info.isDir() && info.isWritable()) return dir.toStdString();
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty answer falls back to ~/.config.
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    const QString own = config + "/" + QString::fromStdString(appName);
    QDir().mkpath(own);
    return own.toStdString();
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    // With dir "a/" and name "b" the result is "a/b", not "a//b".
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool fileExists(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

}  // namespace platform
