#pragma once

#include <QWidget>

class QTextBrowser;

namespace platform {

// A help collection is a directory of HTML pages: index.html holds the
// contents, and each topic is <topic>.html (e.g. "Overview.html", "362.html").
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the topic ("" or "contents" for the contents page); false when the
    // page does not exist (the viewer then says so on its page).
    bool showTopic(const QString& helpPath, const QString& topic);
    static QString topicFile(const QString& helpPath, const QString& topic);

private:
    QTextBrowser* browser_;
};

}  // namespace platform
