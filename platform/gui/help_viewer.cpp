/*
 * Shows a help collection in one top-level window holding a text browser. topicFile turns a topic
 * into a page path. showTopic loads that page, or an in-page notice when it is missing, and brings
 * the window to the front either way.
 */
#include "help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpViewer");
    setWindowTitle(tr("Help"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    // Links to web addresses open in the desktop's browser instead of inside the viewer.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 520);
}

QString HelpViewer::topicFile(const QString& helpPath, const QString& topic) {
    // "" or "contents" gives <helpPath>/index.html; "362" gives <helpPath>/362.html.
    const QString page = topic.isEmpty() || topic == "contents" ? QString("index") : topic;
    return QDir(helpPath).filePath(page + ".html");
}

bool HelpViewer::showTopic(const QString& helpPath, const QString& topic) {
    const QString file = topicFile(helpPath, topic);
    const bool found = QFileInfo(file).isFile();
    if (found) {
        // Points relative links and images at the collection's directory.
        browser_->setSearchPaths({helpPath});
        browser_->setSource(QUrl::fromLocalFile(file));
    } else {
        browser_->setHtml(
            tr("<p>The help page <b>%1</b> was not found.</p>").arg(file.toHtmlEscaped()));
    }
    show();
    raise();
    activateWindow();
    return found;
}

}  // namespace platform
